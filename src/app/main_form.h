#pragma once
// TMainFormQuillmoor: the editor's single main window. A dock site of thirteen tool panels around the
// document tabs (one font overview per open font, glyph windows), a menu bar and a status bar. It puts
// itself where it was last time, stores its place when it closes, closes the fonts from the right-most
// tab (a Cancel keeps the window open), and on destruction saves the settings and finalises the
// process-wide services.

#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/model_changes.h"
#include "shell/command_states.h"
#include "shell/open_queue.h"
#include "ui/overview/font_overview.h"
#include "ui/panels/active_document_info.h"
#include "ui/shell/active_form_event.h"
#include "ui/shell/base_form.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <exception>
#include <functional>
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
class QToolBar;

namespace qm {

class TAppSettings;
class TDockPanelGlyph;
class TStream;
class TTrueTypeFontManager;

inline constexpr std::u16string_view kMainWindowPlacementName = u"Main Window";
// The toolbars' places between runs, under the registry store's position keys.
inline constexpr std::u16string_view kToolbarsKey = u"Software\\Zantrel\\Quillmoor\\15.0\\Position\\Toolbars";
// The dock layout in the settings folder.
inline constexpr std::u16string_view kDockLayoutFileName = u"layout.xml";

// The font manager that was active when a control got the focus, and that control: its edit is committed
// when the focus leaves it.
struct TActiveControlInfo {
    TTrueTypeFontManager* FontManager = nullptr;
    QPointer<QWidget> Control;
};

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
    // The overview: exactly its composite glyphs become selected.
    void EditSelectComposites();
    // Completes composite glyphs of that kind: the overview's selected glyphs, or the glyph a glyph
    // window shows (whatever the overview had selected).
    void DoCompleteComposites(TCompleteCompositesAction aKind);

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
    // The command bracket: control changes are ignored while it is open; opening it at depth 0 commits
    // the pending edit first.
    void BeginCommand();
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
    // ---- the active document and the edits of the tool panels (main_form_focus.cpp)

    // Finds the active document from the focused control: the same font refreshes [mcGlyph], another
    // [mcAny]; without a document the first font panel becomes active.
    void ActiveFormChange();
    // The focus moved: commits the edit of the control that lost it and refreshes the menus.
    void ControlChange();
    // Commits the edit of the control that had the focus, when the same font manager is still active and
    // the focus moved (or aForce), outside the command bracket and not while the panels are filled.
    void ProcessControlChange(bool aForce);
    void ForceProcessControl() { ProcessControlChange(true); }
    // The focused control loses the focus (to the main window).
    void ClearActiveControl();
    // Enter commits the edit; Escape (with a font active) fills the panels again from the model and drops
    // the edit. True when the key was taken.
    bool GenericKeyPress(int aKey);
    // Every line edit, combo box and spin box inside aComponent gets GenericKeyPress for its keys.
    void SetAllGenericKeyPress(QWidget* aComponent);
    // Posts message 1327: ActiveFormChange runs once the events already queued are handled.
    void PostActiveFormChange();
    // What committing the edit of a panel control does (the panels register their boxes); null removes.
    void SetControlCommit(QWidget* aControl, std::function<void()> aCommit);
    // A panel filler: RefreshUserInterface runs it with the change set while fUpdatingPanels holds.
    void AddPanelFiller(std::function<void(const TModelChanges&)> aFiller);
    bool UpdatingPanels() const { return fUpdatingPanels; }
    const TActiveControlInfo& ActiveControlInfo() const { return fActiveControlInfo; }
    // The document panel (font or glyph) holding the widget, or null.
    static QWidget* FindDockPanel(QWidget* aControl);
    // What other subsystems call when the model changed under the window.
    void UpdateMenuAndToolWindows(const TModelChanges& aChanges) { RefreshUserInterface(aChanges); }
    // Repaints the active font's overview and glyph windows, then refreshes everything.
    void InvalidateActiveFont();
    // Repaints the glyph windows of the active font (of every open font).
    void UpdateActiveGlyphForms();
    void UpdateAllGlyphForms() { fFontPanels.UpdateFrameGlyphs(); }
    // Flips a compatibility display option of the active font's project, then the glyph windows and the
    // menus follow.
    void ToggleCompatibility(TCompatibilityOption aOption);
    // A tool panel's title: the caption and, with a glyph selected, " (" its display name ")".
    void UpdatePanelCaption(QDockWidget* aPanel, const QString& aCaption);
    // A tool panel's title: the caption and, with a font active, " - " its project's name.
    void UpdatePanelCaptionProject(QDockWidget* aPanel, const QString& aCaption);

    // ---- dock layout, toolbars and themes (main_form_layout.cpp)

    // Reads layout.xml from the settings folder and repairs the floating panels; false with factory
    // defaults, without the file, or when it cannot be read.
    bool LoadDockLayout();
    // Writes layout.xml; errors are ignored.
    void SaveDockLayout();
    // The toolbars' places from the Toolbars key (unless factory defaults), the status bar, the lock.
    void RestoreToolbars();
    void SaveToolbars();
    // Toolbars can be dragged exactly when LockToolbars is off.
    void ApplyToolbarLock();
    // Shows a hidden panel (or any with aForce), kept on the screen when it floats; hides a shown one.
    void TogglePanel(QDockWidget* aPanel, bool aForce);
    void ToggleToolbar(QToolBar* aToolbar);
    void ApplyTheme();
    // What closing the window stores: toolbars, status bar, dock layout.
    void SaveWindowState();
    QToolBar* Toolbar(const QString& aName) const;
    static std::u16string DockLayoutFileName();

    // ---- the undo and redo drop-downs of the toolbar (main_form_undo.cpp)

    // Fills the drop-down when it opens: the names of the last (at most 20) undo or redo groups.
    void FillUndoRedoList(bool aRedo);
    // Hovering step k highlights steps 1 .. k and the last line tells how many actions a click undoes.
    void HighlightUndoRedoSteps(bool aRedo, int32_t aSteps);
    // Undoes (redoes) that many steps in the active document.
    void PerformUndoRedoSteps(bool aRedo, int32_t aSteps);
    int32_t UndoRedoSelectedIndex() const { return fUndoRedoSelectedIndex; }

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    void showEvent(QShowEvent* aEvent) override;
    void dragEnterEvent(QDragEnterEvent* aEvent) override;
    void dragMoveEvent(QDragMoveEvent* aEvent) override;
    void dropEvent(QDropEvent* aEvent) override;
    bool event(QEvent* aEvent) override;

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
    void BuildToolbars();
    void ConnectFocusTracking();
    void ConnectClipboardTracking();
    void CreateUndoRedoList(bool aRedo);
    void BuildCompositeCommands();
    // The slots' way of telling a failure: the hint panel and a beep.
    void ReportError(const std::exception& aError);
    int32_t TabOfPage(const QWidget* aPage) const;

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
    TActiveControlInfo fActiveControlInfo;
    bool fUpdatingPanels = false;
    std::map<QWidget*, std::function<void()>> fControlCommits;
    std::vector<std::function<void(const TModelChanges&)>> fPanelFillers;
    std::map<QString, QToolBar*> fToolbars;
    QObject* fKeyPressFilter = nullptr;
    // Cut first when the window goes: its controls change the focus while they are destroyed.
    QMetaObject::Connection fFocusConnection;
    QMetaObject::Connection fClipboardConnection;
    int32_t fUndoRedoSelectedIndex = 0;
    // The clipboard changed: whether it holds glyphs is asked again at the next menu update, not at
    // every one (asking the desktop's clipboard may wait on another program).
    bool fCheckPasteFromClipboard = true;
    bool fClipboardHasGlyphs = false;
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
