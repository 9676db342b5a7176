#pragma once
// The font overview: one dock panel per open font (TDockPanelFont), holding the overview frame
// (TFrameFont, made through CreateZtFrame), and the list of the open panels (TFontPanels). The overview lists
// the font's glyphs as rows of glyph index and name in the font's order; it follows the font container's
// events, hands the glyphs selected in it to the font manager, undoes through the manager and tells the main
// window what changed through its events.

#include "fontcontainer/font_container_events.h"
#include "fontdata/kinds/model_changes.h"
#include "ui/shell/base_frame.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListView;

namespace qm {

class TBaseLayer;
class TFontMaster;
class TGlyphRowsModel;
class TTrueTypeFontManager;
class TObjectEx;

class TFrameFont : public TZtBaseFrame, public IFontContainerEventListener {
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
    void UpdateTheOverview();
    void InvalidateGlyphWindows() {}
    // The first and the last glyph of the overview's order.
    bool IsFirstGlyph(int32_t aGlyphIndex) const { return aGlyphIndex == 0; }
    bool IsLastGlyph(int32_t aGlyphIndex) const;
    bool AllowAddCompositeGlyphMember() const { return fSelection > 0; }
    // Selects exactly the glyph of that index.
    void SelectGlyph(int32_t aGlyphIndex);
    // Selects the glyphs at these rows (tests and the find).
    void SelectRows(const std::vector<int32_t>& aRows);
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
    QListView* GlyphListView() const { return fGlyphListView; }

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

    // How often the rows were rebuilt from the font (one per dispatch that changed glyphs).
    int32_t RefreshCount() const { return fRefreshCount; }

private:
    void SelectionFromView();
    void SelectionToView();
    void Refresh();

    QListView* fGlyphListView = nullptr;
    TGlyphRowsModel* fModel = nullptr;
    std::u16string fCaption;
    bool fRowsChanged = false;
    bool fSyncingSelection = false;
    int32_t fRefreshCount = 0;
};

// The dock panel of one font: it owns the font manager and holds the overview frame.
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
