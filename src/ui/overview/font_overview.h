#pragma once
// The font overview: one dock panel per open font (TDockPanelFont), holding the overview frame
// (TFrameFont, made through CreateZtFrame), and the list of the open panels (TFontPanels). The frame shows
// the category tree at the left of a splitter and the glyph grid of the selected category at the right. It
// follows the font container's events and turns each dispatch into one refresh of categories, grid,
// captions and glyph windows; it opens the glyph windows of its font (TFontOverviewWindowMgr) and closes
// those whose glyph is deleted; it hands the glyphs selected in it to the font manager, undoes through the
// manager and tells the main window what changed through its events.

#include "fontcontainer/font_container_events.h"
#include "fontdata/kinds/model_changes.h"
#include "fontdata/kinds/state_flags.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/overview/glyph_list_view.h"
#include "ui/shell/base_frame.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSplitter;
class QSplitterHandle;

namespace qm {

class TAbstractCategory;
class TBaseLayer;
class TDockPanelGlyph;
class TFontMaster;
class TFontOverViewFrmSelectionHelper;
class TFrameCategory;
class TFrameGlyph;
class TGlyphContainer;
class TGlyphListView;
class TTrueTypeFontManager;
class TVarTuple;
class TObjectEx;

// The glyph windows opened from one font, in opening order, each with the glyph it was opened on; the
// frames are not owned. A window leaves the list when it is destroyed.
class TFontOverviewWindowMgr {
public:
    struct TEntry {
        TFrameGlyph* Frame = nullptr;
        TGlyphContainer* Glyph = nullptr;
        // The glyph was deleted: the window closes at the end of the dispatch.
        bool GlyphDeleted = false;
    };
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    const TEntry& Items(int32_t aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }
    void Add(TFrameGlyph* aFrame, TGlyphContainer* aGlyph) { fItems.push_back({aFrame, aGlyph, false}); }
    void Remove(const TFrameGlyph* aFrame);
    // Marks the windows of these glyphs; true when one was marked.
    bool MarkDeleted(const TGlyphListEx& aGlyphs);
    // The windows marked, taken off the list.
    std::vector<TFrameGlyph*> TakeDeleted();
    // Repaints every window in list order.
    void InvalidateAll() const;

private:
    std::vector<TEntry> fItems;
};

// Frees the manager on the main thread once the events queued now are handled; at once without an
// application object.
void ReleaseFontManagerAtIdle(std::unique_ptr<TTrueTypeFontManager> aFontManager);

// The category pane's width while the splitter moves: at least 100 and at most a third of the frame's
// width, both scaled from 96 pixels per inch; below half the minimum the pane collapses to 0.
int32_t ClampCategoryWidth(int32_t aPPI, int32_t aWidth, int32_t aFrameWidth);
// The category pane's width at start: the stored width, or 250 scaled when that is below 250.
int32_t InitialCategoryWidth(int32_t aPPI, int32_t aStoredWidth);

class TFrameFont : public TZtBaseFrame, public IFontContainerEventListener, public IControllerFontActions {
public:
    explicit TFrameFont(QWidget* aParent);
    TFrameFont(const TFrameFont&) = delete;
    TFrameFont& operator=(const TFrameFont&) = delete;
    ~TFrameFont() override;

    // The manager stays the panel's.
    void SetFontManager(TTrueTypeFontManager* aFontManager);
    // Prepares the overview once its manager is set.
    void Initialize();

    // Asks to save a modified project: Yes saves through fSaveToProject and answers its result, No
    // answers true, Cancel false; forced (Yes and No only) it always answers true. fAvailable becomes
    // the opposite of the answer.
    bool CheckFormClose(bool aForce);
    // Modified since it was last saved (the project or the undo history says so).
    bool Modified() const;
    void PerformUndo(int32_t aCount = 1);
    void PerformRedo(int32_t aCount = 1);
    // The frame's caption: project name, " - ", the font's display name.
    void InvalidateCaption();
    void InvalidateFontModified();
    // Applies the overview settings to the grid again.
    void UpdateTheOverview();
    // Repaints every glyph window of this font.
    void InvalidateGlyphWindows();
    // What the edit controllers of this font's glyph windows ask of it.
    void UpdateAllGlyphForms() override { InvalidateGlyphWindows(); }
    // The main window's script and language for this font's features (fGetScriptLanguageInfo), its
    // alternate index (fAlternateIndex) and its mask toggle (fToggleShowMask); without them: none, 0,
    // nothing.
    TScriptLanguageInfo GetScriptLanguageInfo() override;
    int32_t AlternateIndex() override { return fAlternateIndex ? fAlternateIndex() : 0; }
    void ToggleShowMask() override {
        if (fToggleShowMask) {
            fToggleShowMask();
        }
    }
    // Whether the first (last) cell of the grid shows that glyph; false on an empty grid.
    bool IsFirstGlyph(int32_t aGlyphIndex) const;
    bool IsLastGlyph(int32_t aGlyphIndex) const;
    // One cell: its glyph has a layer for the shown layer; several: the shown layer is a master; none: false.
    bool AllowAddCompositeGlyphMember() const;
    // Selects exactly the cell of that glyph and shows it.
    void SelectGlyph(int32_t aGlyphIndex);
    // Selects the cells of these glyph indexes (tests and the find); the first is focused and shown.
    void SelectRows(const std::vector<int32_t>& aRows);
    // Null without a selection; the focused cell's glyph when it is selected, else the first selected one.
    TGlyphContainer* BestSelectedGlyph() const;
    // The glyph of the only selected cell; null unless exactly one is selected.
    TGlyphContainer* SingleSelectedGlyph() const;

    // The grid's cells show aLayer (a master or an instance) when it differs from what the font's layer
    // instance holds; the grid is repainted.
    void UpdateLayer(TBaseLayer* aLayer);
    // The cells show the design-space location aTuple when it differs from the shown layer's.
    void UpdateTupleEx(const TVarTuple& aTuple);
    // Fires fOnLayerChanged with aLayer, then shows and selects the glyph alone.
    void SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer);
    // Regroup or resort the grid, keeping the selection and showing the focused (else the first selected)
    // cell.
    void SetGroupColumn(TGroupColumn aGroup);
    void SetSortColumn(TSortColumn aColumn);
    void ReverseSorting();
    // The font's layer instance into the manager's, then the grid's selection into the manager's list.
    void SyncNeeded();
    // Commands of the selection helper.
    void ShowInsertGlyphs();
    void AddCompositeGlyphMember();
    void ImportImage();
    bool AllowCutAndCopyToClipboard() const { return fGlyphListView->SelectedCount() > 0; }
    // Exactly one cell selected, and its glyph has a layer for the shown layer.
    bool AllowImportImage() const;
    // Rescales the category pane for the pixel density (always 96: Qt lays out in logical pixels).
    void ReinitDPIAwareness();
    void LanguageChanged() override;

    // ---- glyph windows

    // Opens a new window on the glyph, its tab right after aParentPanel's (null: the font's) plus aIndex.
    // Nothing opens while the font manager is busy. Answers the window's panel, or null.
    TDockPanelGlyph* OpenGlyphWindow(TGlyphContainer* aGlyph, QWidget* aParentPanel, int32_t aIndex);
    // A glyph window asks for another glyph: a new window whose tab follows the asking window's.
    TDockPanelGlyph* GlyphWindowEditGlyph(TFrameGlyph* aSender, TGlyphContainer* aGlyph);
    // "Edit": windows for the selected glyphs in selection order, as many as keep this font at ten.
    void OpenSelectedGlyphWindows();
    // The next (previous) glyph of the grid after aIndex for a glyph window; at the last (first) cell it
    // beeps and stays. When no cell shows aIndex, aIndex + 1 (- 1).
    int32_t NextVisibleGlyph(int32_t aIndex) const;
    int32_t PrevVisibleGlyph(int32_t aIndex) const;
    const TFontOverviewWindowMgr& WindowManager() const { return fWindowManager; }
    TGlyphGridStates GlyphGridStates() const { return fGlyphGridStates; }

    // ---- the category pane and the grid

    // A category was selected in the tree: a new result set of it fills the grid.
    void CategoryChanged(TAbstractCategory* aCategory);
    TFrameCategory* FrameCategory() const { return fFrameCategory; }
    // The selection helper; null before Initialize.
    TFontOverViewFrmSelectionHelper* SelectionHelper() const { return fSelectionHelper.get(); }
    QSplitter* Splitter() const { return fSplitter; }
    // The splitter's rule for the category pane (see ClampCategoryWidth), at the frame's width.
    int32_t ClampCategoryPane(int32_t aWidth) const;
    bool InDispatch() const { return fInDispatch; }
    // The font manager is running a long job: grid and tree keep their last picture and take no edits,
    // drops or opening.
    bool Busy() const;
    // The overview's selection commands.
    void SelectAll();
    void DeselectSelection();
    void Invert();
    // Deletes the selected glyphs through the font manager (one undoable step).
    void Delete();
    // The clipboard commands on the selected glyphs, through the font manager.
    void Cut();
    void Copy();
    void Paste();

    const std::u16string& Caption() const { return fCaption; }
    TGlyphListView* GlyphListView() const { return fGlyphListView; }

    bool fAvailable = true;
    bool fIsTemplate = false;
    TTrueTypeFontManager* fFontManager = nullptr;
    // The number of glyphs selected.
    int32_t fSelection = 0;
    // The document tab that shows the frame, as its index in the main window's tab bar.
    int32_t fChromeTab = -1;

    // Events (the main window connects them when it adds the panel).
    std::function<void()> fGlyphSelectionChanged;
    std::function<void()> fElementSelectionChanged;
    std::function<void(const std::u16string& aHint, const std::u16string& aHintInfo)> fUpdateStatusBar;
    std::function<void()> fOnTextToolChange;
    std::function<void()> fUpdateZoomFactor;
    std::function<void()> fUpdateAllOverviewForms;
    std::function<void(const std::u16string& aText, bool aAppend)> fSetPreviewText;
    std::function<void()> fResetToolBar;
    std::function<void(const TModelChanges& aChanges)> fOnFontChanged;
    std::function<void()> fOnGlyphChanged;
    std::function<void(const std::vector<std::u16string>& aFileNames)> fDragFontFiles;
    std::function<void(TBaseLayer* aLayer)> fOnLayerChanged;
    std::function<void(int32_t aStep)> fOnLayerChange;
    // The main window's SaveToProject (frame, save as): true when saved.
    std::function<bool(TFrameFont& aFrame, bool aSaveAs)> fSaveToProject;
    // The caption or the modified mark changed.
    std::function<void(TFrameFont& aFrame)> fCaptionChanged;
    // The main window docks a new glyph window's panel as a tabbed document, its tab right after the tab
    // of aParentPanel plus aIndex, and shows it.
    std::function<void(TDockPanelGlyph* aPanel, QWidget* aParentPanel, int32_t aIndex)> fDockGlyphWindow;
    // The main window closes a glyph window's panel (after the current event).
    std::function<void(TDockPanelGlyph* aPanel)> fCloseGlyphWindow;
    std::function<TScriptLanguageInfo()> fGetScriptLanguageInfo;
    std::function<int32_t()> fAlternateIndex;
    std::function<void()> fToggleShowMask;

    // The font container's events.
    void BeginDispatch(TFontContainerEventManager* aSender) override;
    void EndDispatch(TFontContainerEventManager* aSender) override;
    void FontChanged(TFontContainerEventManager* aSender, TFontChangeStates aFontChangeStates) override;
    void GlyphsInserted(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphsChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphsDeleted(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphPropertiesChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphOutlineSelectionChanged(TFontContainerEventManager* aSender, TGlyphListEx* aGlyphs) override;
    void GlyphSyncSelection(TFontContainerEventManager* aSender) override;

    // How often the grid was refilled or regrouped (one per dispatch that changed glyphs).
    int32_t RefreshCount() const { return fRefreshCount; }
    TFontInvalidateEvents InvalidateEvents() const { return fInvalidateEvents; }

protected:
    void focusInEvent(QFocusEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // The focus entered the frame: the main window is asked to find the active document again.
    void PostActiveFormChange();

private:
    void ApplyOverviewSettings();
    void SelectionFromView();
    void SelectionToView();
    void GlyphListSelectionChanged();
    void GlyphListItemDblClick(int32_t aItem);
    void GlyphListZoomChanged();
    void GlyphListKeyAction(int32_t aVirtualKey, Qt::KeyboardModifiers aModifiers);
    // The splitter handle was dragged to make the pane aWidth wide: the clamped width is taken and stored.
    void SplitterMoved(int32_t aWidth);
    void CloseDeletedGlyphWindows();
    void FullRefresh();
    void RefillGrid();
    void CloseAllGlyphWindows();
    TFontContainer* Font() const;

    QSplitter* fSplitter = nullptr;
    TFrameCategory* fFrameCategory = nullptr;
    QWidget* fPanel1 = nullptr;
    TGlyphListView* fGlyphListView = nullptr;
    std::u16string fCaption;
    TFontInvalidateEvents fInvalidateEvents;
    TGlyphGridStates fGlyphGridStates;
    TFontOverviewWindowMgr fWindowManager;
    bool fInDispatch = false;
    bool fSyncingSelection = false;
    // A result set was set during the dispatch running now.
    bool fResultSetRenewed = false;
    int32_t fRefreshCount = 0;
    std::unique_ptr<TFontOverViewFrmSelectionHelper> fSelectionHelper;
};

// The dock panel of one font: it owns the font manager and holds the overview frame. When the panel goes,
// the manager is freed on the main thread once the events then queued are handled: views that still
// name it (a closing glyph window, a queued refresh) never meet a freed font.
class TDockPanelFont : public QWidget {
public:
    explicit TDockPanelFont(QWidget* aOwner);
    TDockPanelFont(const TDockPanelFont&) = delete;
    TDockPanelFont& operator=(const TDockPanelFont&) = delete;
    ~TDockPanelFont() override;

    // Creates the overview frame inside the panel.
    TFrameFont* CreateFrameFont();
    TFrameFont* FrameFont() const { return fFrameFont; }
    // The panel owns the manager from now on.
    void SetFontManager(std::unique_ptr<TTrueTypeFontManager> aFontManager);
    TTrueTypeFontManager* FontManager() const { return fFontManager.get(); }
    bool CanClose(bool aForce);

private:
    TFrameFont* fFrameFont = nullptr;
    std::unique_ptr<TTrueTypeFontManager> fFontManager;
};

// The open font panels, in the order they were added.
class TFontPanels {
public:
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    TDockPanelFont* Items(int32_t aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }
    void Add(TDockPanelFont* aPanel) { fItems.push_back(aPanel); }
    void Remove(TDockPanelFont* aPanel);
    int32_t IndexOf(const TDockPanelFont* aPanel) const;
    // The panel whose frame or manager this is; null when none.
    TDockPanelFont* FindByFrame(const TFrameFont* aFrame) const;
    TDockPanelFont* FindByManager(const TTrueTypeFontManager* aManager) const;

    void UpdateFrameFonts() const;
    void UpdateFrameGlyphs() const;
    void InvalidateValidationIssues() const;

private:
    std::vector<TDockPanelFont*> fItems;
};

} // namespace qm
