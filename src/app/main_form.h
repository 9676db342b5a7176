#pragma once
// TMainFormQuillmoor: the editor's single main window. A dock site of thirteen tool panels around the
// document tabs (one font overview per open font, glyph windows), a menu bar and a status bar. It puts
// itself where it was last time, stores its place when it closes, closes the fonts from the right-most
// tab (a Cancel keeps the window open), and on destruction saves the settings and finalises the
// process-wide services.

#include "fontdata/kinds/model_changes.h"
#include "shell/command_states.h"
#include "shell/open_queue.h"
#include "ui/overview/font_overview.h"
#include "ui/panels/active_document_info.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QDockWidget;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace qm {

class TAppSettings;
class TDockPanelGlyph;
class TStream;
class TTrueTypeFontManager;

inline constexpr std::u16string_view kMainWindowPlacementName = u"Main Window";

class TMainFormQuillmoor : public TZtBaseForm<QMainWindow> {
public:
    explicit TMainFormQuillmoor(TAppSettings& aSettings);
    ~TMainFormQuillmoor() override;

    void AfterConstruction() override;
    TAppSettings& Settings() const { return fSettings; }

    // ---- documents

    // Shows the manager's font as the last document tab and makes it active; the panel owns the manager.
    TDockPanelFont* AddFontPanel(std::unique_ptr<TTrueTypeFontManager> aFontManager, bool aTemplate);
    // Opens a glyph window of the font as the last document tab.
    TDockPanelGlyph* OpenGlyphWindow(TFrameFont* aFrameFont, int32_t aGlyphIndex);
    // Closes the font's panel and its glyph windows when the frame agrees; false when it refused.
    bool CloseFontPanel(TDockPanelFont* aPanel, bool aForce);
    // Closes the fonts from the right-most tab to the left, stopping at the first refusal. With
    // aRemember, FilesFromLastTime2 becomes the closed fonts (templates excepted) in tab order, left to
    // right. True when every font closed.
    bool CloseFontPanels(bool aRemember, bool aForce);
    void CloseGlyphWindow(TDockPanelGlyph* aPanel);
    // Closes the active document tab (File > Close on a font, Ctrl+W on a glyph window).
    void CloseActiveDocument();
    // Activates the next (or previous) document tab, wrapping around.
    void NextDocumentTab(bool aBackwards);

    const TFontPanels& FontPanels() const { return fFontPanels; }
    const TActiveDocumentInfo& ActiveFormInfo() const { return fActiveFormInfo; }
    QTabBar* DocumentTabs() const { return fTabs; }
    QDockWidget* Panel(const QString& aName) const;
    QAction* Action(const QString& aName) const;

    // ---- refreshing

    // The window follows a model change: caption, panels and menus; a selection change alone waits for
    // idle, where changes that arrive meanwhile are handled together.
    void NotifyModelChange(const TModelChanges& aChanges);
    void RefreshUserInterface(const TModelChanges& aChanges);
    // Applies ComputeCommandStates over the active document to every action and the status bar.
    void UpdateMenuItems();
    // The record the command states are computed from.
    TCommandStateInput CommandStateInput() const;
    // How many times the menus were updated (tests count the refreshes).
    int32_t MenuUpdateCount() const { return fMenuUpdateCount; }

    // ---- edit commands: a focused text box takes them first, else the active document

    void EditCut();
    void EditCopy();
    void EditPaste();
    void EditDelete();
    void EditSelectAll();
    void EditClearSelection();
    void EditInvertSelection();

    // ---- saving

    // Writes the frame's project, asking for a name when forced, for a project never saved as such or
    // one whose folder is gone (".qmp" added to a name without extension). True when written.
    bool SaveToProject(TFrameFont& aFrame, bool aForceDialog);
    void SaveAll();
    // The folder of the file when it exists, else the last save folder; never the system fonts folder.
    std::u16string GetExportFolder(const std::u16string& aFileName) const;

    // ---- opening

    // Every way of opening a font ends here. A collection without an index opens every member and
    // stops at the first that fails. A call while another open runs is refused with a beep.
    void OpenFontFile(const std::u16string& aFileName, int32_t aFontIndex);
    // File > Open: the file dialog, then OpenFontFile for each chosen file.
    void ShowOpenFontDialog();
    // Asks before opening ten or more fonts when the setting says so.
    bool ConfirmOpenFonts(int32_t aCount);
    void AddRecentFile(const std::u16string& aFileName, int32_t aFontIndex, bool aIsProject);
    void RemoveRecentFile(const std::u16string& aFileName, int32_t aFontIndex, bool aIsProject);
    // With OnStartupOpenFonts, the fonts open at the end of the last run join the open queue.
    void QueueFilesFromLastTime();
    // The open queue's timer fired: empties the queue unless a command runs.
    void OpenFilesTimer();
    // The command bracket: control changes are ignored while it is open.
    void BeginCommand() { ++fIgnoreControlChangeCount; }
    void EndCommand() { --fIgnoreControlChangeCount; }
    bool IgnoringControlChanges() const { return fIgnoreControlChangeCount > 0; }
    TOpenQueue& OpenQueue() { return fOpenQueue; }
    QTimer* OpenFilesTimerObject() const { return fOpenFilesTimer; }

    // ---- recent files, drops, new fonts, exports and closing (main_form_files.cpp)

    // The Reopen submenu: "Clear recent file lists", then the projects, then the fonts, newest first;
    // a separator shows only above a list that has entries.
    void UpdateReopenMenu();
    void ClearRecentFiles();
    QMenu* ReopenMenu() const { return fReopenMenu; }
    // A Reopen slot was clicked: the font list's (or the project list's) entry of that position opens.
    void ReopenItemClick(bool aProject, int32_t aSlot);
    // Files dropped on the window join the open queue; nothing is taken while a modal dialog is up.
    bool AcceptsFileDrops() const;
    void DropFiles(const std::vector<std::u16string>& aFileNames);
    // File > New: the new-font dialog, then a font made from the template of the chosen style.
    void NewFontProject();
    // The font of the template resource ("UnicodeRegular.ttf", ...), shown as a new tab named
    // "Font%d.ttf"; aConvert 1 makes it cubic. Null when it cannot be loaded (reported).
    TTrueTypeFontManager* NewFontFromTemplate(const QString& aResourceName, int32_t aConvert,
                                              bool aIncludeOutlines);
    TTrueTypeFontManager* OpenFontFromStream(TStream& aStream, int32_t aConvert, bool aIncludeOutlines);
    // File > Open Installed Font.
    void OpenInstalledFont();
    // The export settings dialog of the frame's project; true on OK.
    bool ShowExportSettings(TFrameFont& aFrame, int32_t aStyle);
    // Writes the font files as the project's export settings say; the settings come first when asked
    // or when their folder does not exist.
    void ExportFontDesktop(TFrameFont& aFrame, bool aAsk);
    void ExportFontWeb(TFrameFont& aFrame, bool aAsk);
    void ExportActiveFontDesktop(bool aAsk);
    void ExportActiveFontWeb(bool aAsk);
    void ExportAllFonts(bool aDesktop, bool aWeb);
    // File > Close: the active font with its glyph windows, when it agrees.
    void CloseActiveFont();
    int32_t TemplateCount() const { return fTemplateCount; }

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    void showEvent(QShowEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;

private:
    void BuildMenus();
    void BuildPanels();
    void BuildDocumentArea();
    void ApplyFirstShowLayout();
    QAction* AddAction(QMenu* aMenu, const char* aName, const QString& aCaption,
                       const QKeySequence& aShortcut);
    void ActivateDocument(int32_t aTab);
    void RemoveDocumentTab(QWidget* aPage);
    void UpdateTabCaption(TFrameFont& aFrame);
    void OnIdle();
    void ScheduleIdle();

    TAppSettings& fSettings;
    TActiveDocumentInfo fActiveFormInfo;
    TFontPanels fFontPanels;
    std::vector<TDockPanelGlyph*> fGlyphPanels;
    TOpenQueue fOpenQueue;
    QTabBar* fTabs = nullptr;
    QStackedWidget* fDocuments = nullptr;
    QLabel* fSbp1 = nullptr;
    QLabel* fSbp2 = nullptr;
    QLabel* fSbp3 = nullptr;
    std::map<QString, QDockWidget*> fPanels;
    std::map<QString, QAction*> fActions;
    bool fNotFirstShow = false;
    bool fAvailable = true;
    bool fInUpdateMenuItems = false;
    bool fSelectionUpdateRequired = false;
    TModelChanges fSelectionUpdateChanges;
    bool fIdleScheduled = false;
    int32_t fMenuUpdateCount = 0;
    QString fCaptionBase;
    QTimer* fOpenFilesTimer = nullptr;
    bool fWeAreOpeningAFontFile = false;
    int32_t fIgnoreControlChangeCount = 0;
    // File > New, Reopen, Export (main_form_files.cpp).
    void BuildFileCommands();
    QMenu* fReopenMenu = nullptr;
    QAction* fReopenProjects = nullptr;
    QAction* fReopenFonts = nullptr;
    std::vector<QAction*> fProjectSlots;
    std::vector<QAction*> fFontSlots;
    int32_t fTemplateCount = 0;
};

// Opens the main window's command bracket for its lifetime, also when the command raises.
class TCommandBracket {
public:
    explicit TCommandBracket(TMainFormQuillmoor& aForm) : fForm(aForm) { fForm.BeginCommand(); }
    TCommandBracket(const TCommandBracket&) = delete;
    TCommandBracket& operator=(const TCommandBracket&) = delete;
    ~TCommandBracket() { fForm.EndCommand(); }

private:
    TMainFormQuillmoor& fForm;
};

// The main window of the running program; null before it exists and after it is gone.
extern TMainFormQuillmoor* MainFormQuillmoor;

} // namespace qm
