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
class QDockWidget;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace qm {

class TAppSettings;
class TDockPanelGlyph;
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
    // Docks a document's dock panel as a tabbed document: its page joins the document area (its tab is
    // InsertDocumentTab's).
    void DockAsTabbedDoc(QWidget* aPanel);
    // Inside one update bracket of the document tab strip: a tab for the docked panel at aPosition
    // (clamped to the strip), its data the panel, then the strip repainted. Answers the tab's index.
    int32_t InsertDocumentTab(int32_t aPosition, QWidget* aPanel, const QString& aCaption);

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

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    void showEvent(QShowEvent* aEvent) override;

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
