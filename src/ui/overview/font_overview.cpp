/*
 * Runs the overview of one font: a category tree and a glyph grid in a splitter, the glyph windows
 * opened from the grid, and the panels that hold such a frame with its font manager. A category
 * announced by the tree is executed into a result set, which becomes the grid's rows. Font changes
 * arrive between BeginDispatch and EndDispatch: the handlers mainly gather flags, and EndDispatch
 * turns them into one refresh. The grid's selection and the manager's glyph list mirror each
 * other, with fSyncingSelection breaking the loop. The manager is set before Initialize, and the
 * frame must go before its manager.
 */
#include "ui/overview/font_overview.h"

#include "document/document_name.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/application_settings.h"
#include "foundation/performance_manager.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layers.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "ui/dialogs/dialog_scaling.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/overview/categories.h"
#include "ui/overview/category_frame.h"
#include "ui/overview/glyph_list_view.h"
#include "ui/overview/overview_selection_helper.h"
#include "ui/overview/result_set.h"
#include "ui/shell/active_form_event.h"
#include "ui/shell/qt_text.h"
#include "variation/base_layers.h"
#include "variation/layer_instances.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace qm {

namespace {

constexpr TSnippetRec kSaveChanges{u"Frames.FrameFont.SaveChanges",
                                   u"Do you want to save changes you made to project \u201c%s\u201d?"};

// The name the question shows: a project opened from a font file is named without the extension.
std::u16string ProjectNameForQuestion(const TTrueTypeFontManager& aManager) {
    const TQuillmoorProject* project = aManager.Project();
    std::u16string name = DocumentDisplayName(aManager);
    if (project != nullptr && project->State() == TQMProjectState::psProjectFromFont) {
        // Only a dot behind the last slash counts as the start of an extension: "fonts/Demo.ttf"
        // becomes "fonts/Demo", while "v1.2/Demo" stays whole because its dot stands in the folder
        // part.
        const size_t slash = name.find_last_of(u"/\\");
        const size_t dot = name.rfind(u'.');
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) {
            name.resize(dot);
        }
    }
    return name;
}

} // namespace

// ---- the glyph windows of a font

void ReleaseFontManagerAtIdle(std::unique_ptr<TTrueTypeFontManager> aFontManager) {
    if (aFontManager == nullptr) {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no event loop to wait for. The manager is still owned by the
    // parameter, so it is destroyed as the call ends.
    if (app == nullptr) {
        return;
    }
    // The call holds the only reference: the manager goes when the call has run, or with the
    // application's pending events when the program ends first; either way on the main thread.
    std::shared_ptr<TTrueTypeFontManager> held(std::move(aFontManager));
    QTimer::singleShot(0, app, [held]() mutable { held.reset(); });
}

// Compares addresses only and never looks into the frame, so it may be called for a frame that is
// already being destroyed, and a second call for the same frame does nothing.
void TFontOverviewWindowMgr::Remove(const TFrameGlyph* aFrame) {
    std::erase_if(fItems, [aFrame](const TEntry& aEntry) { return aEntry.Frame == aFrame; });
}

// Only flags the entries; TakeDeleted collects them later, once the dispatch has ended. Answers
// whether at least one open window shows a glyph of the list.
bool TFontOverviewWindowMgr::MarkDeleted(const TGlyphListEx& aGlyphs) {
    // The glyphs go into a set first, so a long list costs one pass and one lookup per window. The
    // glyphs are compared by address and not read.
    std::unordered_set<const TGlyphContainer*> deleted;
    for (int32_t i = 0; i < aGlyphs.Count(); ++i) {
        deleted.insert(aGlyphs.Items(i));
    }
    bool marked = false;
    for (TEntry& entry : fItems) {
        if (deleted.contains(entry.Glyph)) {
            entry.GlyphDeleted = true;
            marked = true;
        }
    }
    return marked;
}

// Hands out the flagged frames and drops their entries in the same call, so a window is given out
// for closing once. The frames themselves are left alive; closing them is the caller's work.
std::vector<TFrameGlyph*> TFontOverviewWindowMgr::TakeDeleted() {
    std::vector<TFrameGlyph*> frames;
    for (const TEntry& entry : fItems) {
        if (entry.GlyphDeleted) {
            frames.push_back(entry.Frame);
        }
    }
    std::erase_if(fItems, [](const TEntry& aEntry) { return aEntry.GlyphDeleted; });
    return frames;
}

// update() only schedules a repaint, but it is called on the raw frame pointer. An entry therefore
// has to leave the list before its frame is gone.
void TFontOverviewWindowMgr::InvalidateAll() const {
    for (const TEntry& entry : fItems) {
        entry.Frame->update();
    }
}

// The limits given to the panel rule are 100 and a third of the frame: a frame 1200 wide passes
// 400.
int32_t ClampCategoryWidth(int32_t aPPI, int32_t aWidth, int32_t aFrameWidth) {
    return ClampPanelSize(aPPI, aWidth, 100, aFrameWidth / 3);
}

// A stored width under 250 is replaced by 250 scaled to the pixel density, while a larger one is
// taken as stored. At 96 pixels per inch 180 gives 250 and 320 stays 320.
int32_t InitialCategoryWidth(int32_t aPPI, int32_t aStoredWidth) {
    return aStoredWidth < 250 ? ScaleFrom96DPI(250, aPPI) : aStoredWidth;
}

// ---- TFrameFont

namespace {

// Qt lays out in device-independent pixels: the frame is always at 96 pixels per inch.
constexpr int32_t kFramePPI = 96;

// The handle of the overview's splitter: the pane's width follows the mouse through the frame's rule
// (the splitter's own would stop at the pane's minimum size instead of collapsing it).
class TCategorySplitterHandle : public QSplitterHandle {
public:
    TCategorySplitterHandle(QSplitter* aSplitter, std::function<void(int32_t)> aMoved)
        : QSplitterHandle(Qt::Horizontal, aSplitter), fMoved(std::move(aMoved)) {}

protected:
    void mousePressEvent(QMouseEvent* aEvent) override {
        if (aEvent->button() == Qt::LeftButton) {
            // Remembers where inside the handle the button went down, so that the pane does not
            // jump by that distance at the first move.
            fPressOffset = aEvent->position().toPoint().x();
        }
        aEvent->accept();
    }
    void mouseMoveEvent(QMouseEvent* aEvent) override {
        if ((aEvent->buttons() & Qt::LeftButton) == 0 || !fMoved) {
            return;
        }
        // The handle itself travels during the drag, so a position relative to it would shift
        // under the mouse. The global position is mapped to the splitter instead: pressed 3 pixels
        // into the handle and now at 253, the pane is asked to be 250 wide.
        const QPoint at = splitter()->mapFromGlobal(aEvent->globalPosition().toPoint());
        fMoved(at.x() - fPressOffset);
        aEvent->accept();
    }
    void mouseReleaseEvent(QMouseEvent* aEvent) override { aEvent->accept(); }

private:
    std::function<void(int32_t)> fMoved;
    int32_t fPressOffset = 0;
};

// QSplitter asks createHandle for a handle when a widget is inserted, so the callback is stored by
// the constructor, before the first pane comes in.
class TCategorySplitter : public QSplitter {
public:
    TCategorySplitter(QWidget* aParent, std::function<void(int32_t)> aMoved)
        : QSplitter(Qt::Horizontal, aParent), fMoved(std::move(aMoved)) {}

protected:
    // The splitter takes ownership of the handle, which gets its own copy of the callback.
    QSplitterHandle* createHandle() override { return new TCategorySplitterHandle(this, fMoved); }

private:
    std::function<void(int32_t)> fMoved;
};

} // namespace

// Builds the widgets and wires their callbacks, with no font yet. The rows and the categories come
// with SetFontManager and Initialize.
TFrameFont::TFrameFont(QWidget* aParent) : TZtBaseFrame(aParent) {
    setObjectName(QStringLiteral("FrameFont"));
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fSplitter = new TCategorySplitter(this, [this](int32_t aWidth) { SplitterMoved(aWidth); });
    fSplitter->setObjectName(QStringLiteral("splCategory"));
    fSplitter->setChildrenCollapsible(true);
    fSplitter->setOpaqueResize(true);
    fFrameCategory = CreateZtFrame<TFrameCategory>(fSplitter);
    fFrameCategory->setObjectName(QStringLiteral("FrameCategory1"));
    // The splitter's rule decides the pane's width, down to collapsing it.
    fFrameCategory->setMinimumWidth(1);
    fPanel1 = new QWidget(fSplitter);
    fPanel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(fPanel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    fGlyphListView = new TGlyphListView(fPanel1);
    fGlyphListView->setObjectName(QStringLiteral("fGlyphListView"));
    panelLayout->addWidget(fGlyphListView);
    fSplitter->addWidget(fFrameCategory);
    fSplitter->addWidget(fPanel1);
    fSplitter->setStretchFactor(0, 0);
    fSplitter->setStretchFactor(1, 1);
    // Starting sizes for a frame without a manager; Initialize replaces them with the stored
    // width.
    fSplitter->setSizes({217, 670});
    layout->addWidget(fSplitter);

    fGlyphListView->fOnItemSelectionsChanged = [this] { GlyphListSelectionChanged(); };
    fGlyphListView->fOnItemDblClick = [this](int32_t aItem) { GlyphListItemDblClick(aItem); };
    fGlyphListView->fOnZoomChanged = [this](TGlyphListView&) { GlyphListZoomChanged(); };
    fGlyphListView->fOnKeyAction = [this](int32_t aKey, Qt::KeyboardModifiers aModifiers) {
        GlyphListKeyAction(aKey, aModifiers);
    };
    // The grid asks for the busy state each time instead of keeping a copy, so it follows a
    // manager assigned later.
    fGlyphListView->fIsBusy = [this] { return Busy(); };
    fFrameCategory->SetListView(fGlyphListView);
    fFrameCategory->SetOnCategoryChange(
        [this](TFrameCategory*, TAbstractCategory* aCategory) { CategoryChanged(aCategory); });
    fFrameCategory->SetDragFontFiles([this](TObjectEx*, const TStringList& aFiles) {
        // Dropped files are ignored while the manager is busy or when the host has set no handler.
        if (fDragFontFiles && !Busy()) {
            std::vector<std::u16string> files;
            for (int32_t i = 0; i < aFiles.Count(); ++i) {
                files.push_back(aFiles.Strings(i));
            }
            fDragFontFiles(files);
        }
    });
    // The frame takes no focus of its own: its children's focus tells the main window.
    fGlyphListView->installEventFilter(this);
    fFrameCategory->Tree()->installEventFilter(this);
    fFrameCategory->SetOnCategoryPopupInit(
        [](TFrameCategory*, TAbstractCategory*, TCategoryPopupAction, bool& aEnabled) {
            // Only an incomplete Unicode-block category offers its two items; the tree has none yet.
            aEnabled = false;
        });
    ReinitDPIAwareness();
}

// The order matters: the frame stops listening first, so that closing windows cannot start a
// refresh through a font event. Then the windows go, the category frame lets go of the helper
// before the helper is freed, and the rows are dropped last. The font manager must still be alive
// through all of it.
TFrameFont::~TFrameFont() {
    fAvailable = false;
    if (fFontManager != nullptr && fFontManager->FontContainer() != nullptr) {
        fFontManager->FontContainer()->Events()->RemoveListener(this);
    }
    CloseAllGlyphWindows();
    fFrameCategory->SetSelectionHelper(nullptr);
    fSelectionHelper.reset();
    // The rows point at the font's glyphs: they go while the font still exists.
    fGlyphListView->SetResultSet(nullptr);
}

// Null without a manager as well as for a manager without a font, so one test of the answer also
// proves that fFontManager is set.
TFontContainer* TFrameFont::Font() const {
    return fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
}

bool TFrameFont::Busy() const {
    return fFontManager != nullptr && fFontManager->Busy();
}

// The old manager must still exist when this is called: the frame takes itself off the old font's
// listeners and empties the rows before it switches the pointer. Null detaches the frame.
// Initialize has to follow for the new font, since the selection helper is built there with the
// manager.
void TFrameFont::SetFontManager(TTrueTypeFontManager* aFontManager) {
    if (Font() != nullptr) {
        Font()->Events()->RemoveListener(this);
    }
    fGlyphListView->SetResultSet(nullptr);
    fFontManager = aFontManager;
    fFrameCategory->SetFontManager(aFontManager);
    if (Font() != nullptr) {
        Font()->Events()->AddListener(this);
    }
}

void TFrameFont::Initialize() {
    TFontContainer* font = Font();
    if (fFontManager != nullptr) {
        TAppSettings& settings = fFontManager->MutableAppSettings();
        fFrameCategory->SetAppSettings(&settings);
        fGlyphListView->SetAppSettings(&settings);
        const int32_t width = InitialCategoryWidth(kFramePPI, settings.OverviewCategoryWidth);
        // Before the first layout the splitter may be narrower than the stored pane, so the total
        // is at least one more than the pane and the grid gets a positive share. With a splitter
        // 900 wide and a pane of 250 the sizes are 250 and 650.
        const int32_t total = std::max(width + 1, fSplitter->width());
        fSplitter->setSizes({width, total - width});
    }
    ApplyOverviewSettings();
    fSelectionHelper =
        std::make_unique<TFontOverViewFrmSelectionHelper>(fFrameCategory, fFontManager, fGlyphListView);
    fFrameCategory->SetSelectionHelper(fSelectionHelper.get());
    fAvailable = true;
    InvalidateCaption();
    if (font != nullptr) {
        // The grid gets its font before the categories are calculated, because the tree then
        // announces a category and CategoryChanged fills the grid at once.
        fGlyphListView->AssignFont(font);
        fFrameCategory->Initialize();
        // The grid is held for the whole calculation, and the catch block pairs the EndUpdate, so
        // that a failure does not leave the grid locked.
        fGlyphListView->BeginUpdate();
        try {
            fFrameCategory->RecalculateCategories(*font, true);
        } catch (...) {
            fGlyphListView->EndUpdate();
            throw;
        }
        fGlyphListView->EndUpdate();
    }
    // Comes last, when the grid has its rows, so that the manager's list can be matched against
    // them.
    SelectionToView();
}

void TFrameFont::ApplyOverviewSettings() {
    if (fFontManager == nullptr) {
        return;
    }
    // Carries the stored settings into the grid as one update. The outline mode is not a plain
    // setting: it is worked out from the manager's open-contour mode together with the stored fill
    // mode.
    const TAppSettings& settings = fFontManager->AppSettings();
    fGlyphListView->BeginUpdate();
    fGlyphListView->SetGridZoomFactor(settings.OverviewGridZoom);
    fGlyphListView->SetFontZoomFactor(settings.OverviewFontZoom);
    fGlyphListView->SetSampleFont(settings.OverviewSampleFont);
    fGlyphListView->SetShowSamples(settings.OverviewShowSample);
    fGlyphListView->SetAutoCaption(settings.GlyphCaptionAuto);
    fGlyphListView->SetCaptionType(settings.GlyphCaptionType);
    fGlyphListView->SetGlyphDrawMode(settings.GlyphDrawMode);
    fGlyphListView->SetFilledOutlines(true);
    const TOpenContours open = fFontManager->OpenContours();
    fGlyphListView->SetGlyphOutlineMode(TFontContainer::OutlineMode(open, settings.GlyphOutlineFillMode));
    fGlyphListView->SetOpenContours(open);
    fGlyphListView->EndUpdate();
    fGlyphListView->viewport()->update();
}

// Two sources count: the project's own dirty mark and the undo history. Either one is enough, and
// a missing one counts as unchanged.
bool TFrameFont::Modified() const {
    if (fFontManager == nullptr) {
        return false;
    }
    const TQuillmoorProject* project = fFontManager->Project();
    const TztcUndoRedoRepeatStreamer* history = fFontManager->UndoRedoRepeat();
    return (project != nullptr && project->IsDirty()) || (history != nullptr && history->Modified());
}

// Answers whether the font may be closed, asking only when there are changes. Yes depends on the
// host's save: a failed save, or a host without a save handler, gives false. No closes without
// saving, and Cancel or a dismissed question keeps the font open.
bool TFrameFont::CheckFormClose(bool aForce) {
    bool answer = true;
    if (fFontManager != nullptr && Modified()) {
        const std::u16string question = FormatSnippet(kSaveChanges, {ProjectNameForQuestion(*fFontManager)});
        const TMsgDlgButtons buttons =
            aForce ? TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}
                   : TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
        const TModalResult result = ShowMessageDialog(question, TMsgDlgType::mtConfirmation, buttons, 0);
        if (result == mrYes) {
            answer = fSaveToProject ? fSaveToProject(*this, false) : false;
        } else if (result == mrNo) {
            answer = true;
        } else {
            answer = false;
        }
        // A forced close offers no Cancel button and goes on whatever the save answered.
        if (aForce) {
            answer = true;
        }
    }
    // The frame counts as unavailable as soon as it has agreed to close, and becomes available
    // again when the closing was turned down.
    fAvailable = !answer;
    return answer;
}

void TFrameFont::PerformUndo(int32_t aCount) {
    if (fFontManager != nullptr && !Busy()) {
        fFontManager->PerformUndo(aCount);
        // After an undo the manager's list is the leading one, so the grid is set from it and not
        // the other way round.
        SelectionToView();
        InvalidateFontModified();
    }
}

void TFrameFont::PerformRedo(int32_t aCount) {
    if (fFontManager != nullptr && !Busy()) {
        fFontManager->PerformRedo(aCount);
        SelectionToView();
        InvalidateFontModified();
    }
}

// Composes the caption anew and then tells the host. A document "Demo" with the font "Demo Sans"
// gives "Demo - Demo Sans"; without a font name the document name stands alone, and without a
// manager the caption is empty.
void TFrameFont::InvalidateCaption() {
    std::u16string caption;
    if (fFontManager != nullptr) {
        caption = DocumentDisplayName(*fFontManager);
        if (Font() != nullptr) {
            const std::u16string display = Font()->DisplayName();
            if (!display.empty()) {
                caption += u" - ";
                caption += display;
            }
        }
    }
    fCaption = caption;
    if (fCaptionChanged) {
        fCaptionChanged(*this);
    }
}

void TFrameFont::InvalidateFontModified() {
    // Uses the same callback as the caption but leaves fCaption as it is, for changes that touch
    // only the modified state.
    if (fCaptionChanged) {
        fCaptionChanged(*this);
    }
}

void TFrameFont::UpdateTheOverview() {
    ApplyOverviewSettings();
    fFrameCategory->StyleChanged();
}

void TFrameFont::InvalidateGlyphWindows() {
    fWindowManager.InvalidateAll();
}

bool TFrameFont::IsFirstGlyph(int32_t aGlyphIndex) const {
    // RowOf gives null for an empty grid, so the answer is then false. The question is about the
    // grid's order under the present category and sorting, not about the font's glyph order.
    const TRow* row = fGlyphListView->RowOf(0);
    return row != nullptr && row->RowData()->GlyphIndex() == aGlyphIndex;
}

bool TFrameFont::IsLastGlyph(int32_t aGlyphIndex) const {
    const TRow* row = fGlyphListView->RowOf(fGlyphListView->ItemCount() - 1);
    return row != nullptr && row->RowData()->GlyphIndex() == aGlyphIndex;
}

// The focused cell wins when it belongs to the selection; otherwise the first selected cell is
// taken. Null without a selection.
TGlyphContainer* TFrameFont::BestSelectedGlyph() const {
    if (fGlyphListView->SelectedCount() == 0) {
        return nullptr;
    }
    const int32_t focused = fGlyphListView->FocusedItem();
    const int32_t item =
        fGlyphListView->IsSelected(focused) ? focused : fGlyphListView->SelectedItems().front();
    return fGlyphListView->RowOf(item)->RowData()->GlyphContainer();
}

TGlyphContainer* TFrameFont::SingleSelectedGlyph() const {
    // Counts cells, not glyphs: one glyph selected in two cells is no single selection.
    if (fGlyphListView->SelectedCount() != 1) {
        return nullptr;
    }
    return fGlyphListView->RowOf(fGlyphListView->SelectedItems().front())->RowData()->GlyphContainer();
}

void TFrameFont::SelectGlyph(int32_t aGlyphIndex) {
    SelectRows({aGlyphIndex});
}

// Despite the name, the values are glyph indexes and not row numbers. Every cell showing a wanted
// glyph is selected, and glyphs outside the present category are passed over.
void TFrameFont::SelectRows(const std::vector<int32_t>& aRows) {
    const std::unordered_set<int32_t> wanted(aRows.begin(), aRows.end());
    fGlyphListView->BeginUpdate();
    fGlyphListView->ClearSelection();
    int32_t first = -1;
    for (int32_t i = 0; i < fGlyphListView->ItemCount(); ++i) {
        if (wanted.contains(fGlyphListView->RowOf(i)->RowData()->GlyphIndex())) {
            fGlyphListView->SetSelected(i, true);
            // The focus goes to the first cell of the first wanted glyph, not to the first cell
            // selected. For 40 and 12 both are selected, but glyph 40 gets the focus even when 12
            // stands above it.
            if (first < 0 && !aRows.empty() &&
                fGlyphListView->RowOf(i)->RowData()->GlyphIndex() == aRows.front()) {
                first = i;
            }
        }
    }
    if (first >= 0) {
        fGlyphListView->SetFocusedItem(first);
        fGlyphListView->ScrollNodeIntoView(first);
    }
    fGlyphListView->EndUpdate();
}

void TFrameFont::SelectAll() {
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->SelectAll();
    }
}

void TFrameFont::DeselectSelection() {
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->DeselectSelection();
    }
}

void TFrameFont::Invert() {
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->Invert();
    }
}

void TFrameFont::Delete() {
    if (fSelectionHelper == nullptr || fSelection == 0 || Busy()) {
        return;
    }
    fSelectionHelper->Delete();
    // The list holds glyph indexes, which may no longer fit after a deletion, so it is emptied
    // together with the count before the host is told.
    fFontManager->SelectedGlyphList()->Clear();
    fSelection = 0;
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

void TFrameFont::Cut() {
    if (fSelectionHelper == nullptr || fSelection == 0 || Busy()) {
        return;
    }
    fSelectionHelper->Cut();
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

void TFrameFont::Copy() {
    if (fSelectionHelper != nullptr && fSelection > 0 && !Busy()) {
        fSelectionHelper->Copy();
    }
}

void TFrameFont::Paste() {
    if (fFontManager == nullptr || Busy()) {
        return;
    }
    // The grid's selection is carried to the manager first, because the paste works on the
    // manager's selected glyphs.
    SelectionFromView();
    fFontManager->PasteSelectedGlyphs(false);
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

// ---- the grid's selection and the manager's

void TFrameFont::SelectionFromView() {
    // Does nothing while SelectionToView or a restore is writing to the grid, since a half-built
    // selection would then overwrite the manager's list. While the manager is busy, list and count
    // stay as they were.
    if (fSyncingSelection || fFontManager == nullptr || Busy()) {
        return;
    }
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->SyncNeeded();
    } else {
        // Before Initialize there is no helper, so the list is filled directly, translating cells
        // into glyph indexes.
        TSelectedGlyphList* list = fFontManager->SelectedGlyphList();
        list->Clear();
        for (int32_t item : fGlyphListView->SelectedItems()) {
            list->SetSelected(fGlyphListView->RowOf(item)->RowData()->GlyphIndex(), true);
        }
    }
    fSelection = fFontManager->SelectedGlyphList()->Count();
}

void TFrameFont::SelectionToView() {
    if (fFontManager == nullptr) {
        return;
    }
    // Selecting cells makes the grid report changes. With the flag set those reports are ignored;
    // without it they would rewrite the very list being shown.
    fSyncingSelection = true;
    TSelectedGlyphList* list = fFontManager->SelectedGlyphList();
    // The indexes are copied before the grid is touched, so that SelectRows works from a list that
    // stays the same.
    std::vector<int32_t> glyphs;
    for (int32_t i = 0; i < list->Count(); ++i) {
        glyphs.push_back(list->Items(i));
    }
    try {
        SelectRows(glyphs);
    } catch (...) {
        fSyncingSelection = false;
        throw;
    }
    fSyncingSelection = false;
    // Counts the cells really selected, which may differ from the manager's list when some of its
    // glyphs are not in the grid.
    fSelection = fGlyphListView->SelectedCount();
}

void TFrameFont::GlyphListSelectionChanged() {
    if (fSyncingSelection) {
        return;
    }
    SelectionFromView();
    if (fGlyphSelectionChanged) {
        fGlyphSelectionChanged();
    }
}

// ---- listening to the font container

void TFrameFont::BeginDispatch(TFontContainerEventManager*) {
    // Each dispatch starts with no flags, so what EndDispatch sees comes from this round alone.
    // fResultSetRenewed records whether the grid got new rows during it.
    fInDispatch = true;
    fInvalidateEvents = {};
    fResultSetRenewed = false;
}

void TFrameFont::FontChanged(TFontContainerEventManager*, TFontChangeStates aStates) {
    using E = TFontInvalidateEvent;
    using S = TFontChangeState;
    fInvalidateEvents += TFontInvalidateEvents{E::ieFont, E::ieGlyphs, E::ieMenuItems};
    if (aStates.Contains(S::fsSettings) || aStates.Contains(S::fsOptions)) {
        fInvalidateEvents.Include(E::ieCaption);
    }
    // These states can change which glyphs belong to a category, so the whole tree is
    // recalculated. A change of fsMasters alone asks for that; a change of fsAxes alone does not.
    if (!(aStates * TFontChangeStates{S::fsOptions, S::fsSettings, S::fsEncoding, S::fsValidation,
                                      S::fsOpenTypeFeatures, S::fsMasters})
             .IsEmpty()) {
        fInvalidateEvents.Include(E::ieCategoriesFull);
    }
    // New masters or axes can make the shown instance outdated. The font's layer instance is
    // copied to the manager's selected one and to the grid's, so that the three agree before
    // anything is drawn.
    if ((aStates.Contains(S::fsMasters) || aStates.Contains(S::fsAxes)) && Font() != nullptr &&
        Font()->LayerInstance() != nullptr) {
        if (fFontManager->SelectedLayerInstance() != nullptr) {
            fFontManager->SelectedLayerInstance()->Assign(*Font()->LayerInstance());
        }
        fGlyphListView->LayerInstance().Assign(*Font()->LayerInstance());
        fGlyphListView->viewport()->update();
    }
}

void TFrameFont::GlyphsInserted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) {
    using E = TFontInvalidateEvent;
    fInvalidateEvents += TFontInvalidateEvents{E::ieCategoriesFull, E::ieGlyphSelection, E::iePosition};
    if (aGlyphs != nullptr) {
        if (fSelectionHelper != nullptr) {
            // The helper gets the new glyphs here, ahead of the Store and Restore calls that
            // FullRefresh makes at the end of the dispatch.
            fSelectionHelper->Store(
                std::vector<TGlyphContainer*>(aGlyphs->Vector().begin(), aGlyphs->Vector().end()));
        }
    }
}

void TFrameFont::GlyphsChanged(TFontContainerEventManager*, TGlyphListEx*) {
    using E = TFontInvalidateEvent;
    fInvalidateEvents += TFontInvalidateEvents{E::ieGlyphs, E::ieGlyphsChange, E::ieMenuItems,
                                               E::ieCategoriesOutlines, E::iePosition};
}

void TFrameFont::GlyphsDeleted(TFontContainerEventManager*, TGlyphListEx* aGlyphs) {
    using E = TFontInvalidateEvent;
    fInvalidateEvents += TFontInvalidateEvents{E::ieGlyphsChange, E::ieCategoriesFull, E::iePosition};
    if (aGlyphs != nullptr) {
        // The windows are only marked here. They are closed from EndDispatch, when all events of
        // the round have been handled.
        fWindowManager.MarkDeleted(*aGlyphs);
    }
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->StoreEmpty();
    }
}

void TFrameFont::GlyphPropertiesChanged(TFontContainerEventManager*, TGlyphListEx*) {
    using E = TFontInvalidateEvent;
    fInvalidateEvents +=
        TFontInvalidateEvents{E::ieGlyphs, E::ieCategoriesFull, E::ieMenuItems, E::iePosition};
}

void TFrameFont::GlyphOutlineSelectionChanged(TFontContainerEventManager*, TGlyphListEx*) {
    fInvalidateEvents.Include(TFontInvalidateEvent::ieElementSelection);
}

void TFrameFont::GlyphSyncSelection(TFontContainerEventManager*) {
    fInvalidateEvents.Include(TFontInvalidateEvent::ieGlyphSelection);
    // The manager's side has changed its selection, so the helper is asked to carry it in the
    // opposite direction to SyncNeeded.
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->ReverseSync();
    }
}

// Decides by comparing the whole set, so a short path is taken only when its flag stands alone. An
// empty set ends here, and so does a lone element selection after its callback. The lone
// glyph-change and glyph-selection cases do their own step and then continue to FullRefresh, as
// every mixed set does.
void TFrameFont::EndDispatch(TFontContainerEventManager*) {
    using E = TFontInvalidateEvent;
    // Clears fInDispatch on every way out, by return or exception. The flag stays set through
    // FullRefresh, so CategoryChanged does not jump to the first cell while the refresh is
    // carrying the selection over.
    struct TDispatchEnd {
        TFrameFont& Frame;
        ~TDispatchEnd() { Frame.fInDispatch = false; }
    } end{*this};
    // Runs even when no flags were gathered, so no window stays open on a glyph that has been
    // deleted.
    CloseDeletedGlyphWindows();
    const TFontInvalidateEvents events = fInvalidateEvents;
    if (events == TFontInvalidateEvents{E::ieGlyphsChange}) {
        InvalidateGlyphWindows();
    } else if (events.IsEmpty()) {
        return;
    } else if (events == TFontInvalidateEvents{E::ieGlyphSelection}) {
        if (fGlyphSelectionChanged) {
            fGlyphSelectionChanged();
        }
    } else if (events == TFontInvalidateEvents{E::ieElementSelection}) {
        if (fElementSelectionChanged) {
            fElementSelectionChanged();
        }
        return;
    }
    FullRefresh();
    InvalidateFontModified();
}

void TFrameFont::CloseDeletedGlyphWindows() {
    for (TFrameGlyph* frame : fWindowManager.TakeDeleted()) {
        // The panel is released after the event being handled: the window may be the one that edits.
        QPointer<QWidget> panel = frame->parentWidget();
        auto close = fCloseGlyphWindow;
        QTimer::singleShot(0, this, [panel, close] {
            auto* glyphPanel = dynamic_cast<TDockPanelGlyph*>(panel.data());
            if (glyphPanel == nullptr) {
                return;
            }
            // A slot of the event loop: a failure is logged, never passed on.
            try {
                if (close) {
                    close(glyphPanel);
                } else {
                    delete glyphPanel;
                }
            } catch (const std::exception& e) {
                qWarning("font overview: closing a glyph window: %s", e.what());
            } catch (...) {
                qWarning("font overview: closing a glyph window failed");
            }
        });
    }
}

void TFrameFont::FullRefresh() {
    using E = TFontInvalidateEvent;
    TFontContainer* font = Font();
    QScrollBar* bar = fGlyphListView->verticalScrollBar();
    // A new result set may move the scroll bar, so the position is kept here and put back once the
    // rows and the selection are in place.
    const int32_t scroll = bar->value();
    // True for any change that asks for a full recalculation, insertions and property changes
    // included, not only for deletions.
    const bool glyphsDeleted = fInvalidateEvents.Contains(E::ieCategoriesFull);
    fGlyphListView->BeginUpdate();
    try {
        fInvalidateEvents.Include(E::ieGlyphSelection);
        if (fSelectionHelper != nullptr) {
            // The selection is stored before the rows are replaced and restored after they have
            // been sorted again, since cell numbers do not survive a new result set.
            fSelectionHelper->Store(true);
        }
        if (font != nullptr) {
            const bool full = fInvalidateEvents.Contains(E::ieCategoriesFull);
            if (full || fInvalidateEvents.Contains(E::ieCategoriesOutlines)) {
                // The tree announces its category again: the grid gets a new result set of it.
                fFrameCategory->RecalculateCategories(*font, full);
            }
            // CategoryChanged sets fResultSetRenewed when the tree announced a category. If it did
            // not, the old rows would still point at glyphs that may be gone, so the grid is
            // filled here directly.
            if (glyphsDeleted && !fResultSetRenewed) {
                // Rows hold raw glyphs: no result set from before a deletion may stay.
                RefillGrid();
            }
        }
        // CategoryChanged removes this flag when it fills the grid, so rows that are already new
        // are not sorted a second time.
        if (fInvalidateEvents.Contains(E::ieGlyphs)) {
            ++fRefreshCount;
            fGlyphListView->Sorter().Refresh();
        }
        if (fSelectionHelper != nullptr) {
            // The reports caused by the restore are held back, and one SelectionFromView
            // afterwards brings the manager's list in line with the final selection.
            fSyncingSelection = true;
            fSelectionHelper->Restore();
            fSyncingSelection = false;
            SelectionFromView();
        }
        bar->setValue(scroll);
        TModelChanges changes;
        if (fInvalidateEvents.Contains(E::ieFont)) {
            changes.Include(TModelChange::mcFontProperties);
        }
        if (fInvalidateEvents.Contains(E::ieMenuItems)) {
            changes.Include(TModelChange::mcGlyph);
        }
        // The host hears of the change only after rows, selection and scroll position are settled,
        // so it may read them from its handler.
        if (!changes.IsEmpty() && fOnFontChanged) {
            fOnFontChanged(changes);
        }
        if (fInvalidateEvents.Contains(E::ieCaption)) {
            InvalidateCaption();
        }
    } catch (...) {
        fSyncingSelection = false;
        fGlyphListView->EndUpdate();
        throw;
    }
    fGlyphListView->EndUpdate();
    fGlyphListView->viewport()->update();
}

// Executes the selected category again without touching the selection; FullRefresh restores that
// itself.
void TFrameFont::RefillGrid() {
    TFontContainer* font = Font();
    if (font == nullptr) {
        fGlyphListView->SetResultSet(nullptr);
        return;
    }
    ++fRefreshCount;
    fResultSetRenewed = true;
    fGlyphListView->SetResultSet(ExecuteCategory(fFrameCategory->GetSelectedCategory(), *font));
}

void TFrameFont::CategoryChanged(TAbstractCategory* aCategory) {
    TFontContainer* font = Font();
    // While a thread works on the font, nothing of it is read: the grid keeps its rows.
    if (font == nullptr || Busy()) {
        return;
    }
    // The rows are about to be new, so a refresh still pending in this dispatch need not sort the
    // old ones.
    fInvalidateEvents.Exclude(TFontInvalidateEvent::ieGlyphs);
    ++fRefreshCount;
    fResultSetRenewed = true;
    fGlyphListView->BeginUpdate();
    try {
        std::unique_ptr<TResultSet> resultSet;
        {
            const TPerformanceTimerScope timer(u"CategoryChanged.aCat.Execute");
            // The result is complete before the grid is touched: if the category fails to execute,
            // the grid keeps its present rows.
            resultSet = ExecuteCategory(aCategory, *font);
        }
        const TPerformanceTimerScope timer(u"CategoryChanged.SetResultSet");
        fGlyphListView->SetResultSet(std::move(resultSet));
    } catch (...) {
        fGlyphListView->EndUpdate();
        throw;
    }
    fGlyphListView->EndUpdate();
    // A category picked by the user starts at its first cell. Within a dispatch the same call is
    // only a refresh, and FullRefresh brings back the former selection.
    if (!fInDispatch) {
        fGlyphListView->SelectFirst();
    }
}

// ---- shown layer, grouping and sorting, commands

void TFrameFont::UpdateLayer(TBaseLayer* aLayer) {
    TFontContainer* font = Font();
    // An unchanged layer is left alone, which avoids a needless repaint. Otherwise the font's
    // instance and the grid's are set together, because each holds its own.
    if (font == nullptr || font->LayerInstance() == nullptr || aLayer == font->LayerInstance()->Layer()) {
        return;
    }
    font->LayerInstance()->SetLayer(aLayer);
    fGlyphListView->LayerInstance().SetLayer(aLayer);
    fGlyphListView->viewport()->update();
}

void TFrameFont::UpdateTupleEx(const TVarTuple& aTuple) {
    TFontContainer* font = Font();
    if (font == nullptr || font->LayerInstance() == nullptr) {
        return;
    }
    const TBaseLayer* shown = fGlyphListView->LayerInstance().Layer();
    // Compares by value with the tuple of the layer the grid shows, so an equal tuple in another
    // object also counts as no change.
    if (shown != nullptr && shown->Tuple() != nullptr && shown->Tuple()->Equals(&aTuple)) {
        return;
    }
    font->LayerInstance()->SetInstance(aTuple);
    fGlyphListView->LayerInstance().SetInstance(aTuple);
    fGlyphListView->viewport()->update();
}

void TFrameFont::SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
    // The host learns of the layer before the glyph is selected, so that handlers of the selection
    // already find the new layer.
    if (fOnLayerChanged) {
        fOnLayerChanged(aLayer);
    }
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->SelectGlyph(aGlyph);
    }
}

namespace {

// The focused cell when it is selected, else the first selected one; -1 without a selection.
int32_t CellToShow(const TGlyphListView& aGrid) {
    // The same preference as BestSelectedGlyph, but it answers with the cell number, which is what
    // scrolling needs.
    if (aGrid.IsSelected(aGrid.FocusedItem())) {
        return aGrid.FocusedItem();
    }
    const std::vector<int32_t> selected = aGrid.SelectedItems();
    return selected.empty() ? -1 : selected.front();
}

} // namespace

void TFrameFont::SetGroupColumn(TGroupColumn aGroup) {
    fGlyphListView->BeginUpdate();
    try {
        if (fSelectionHelper != nullptr) {
            // Regrouping moves the cells, so the selection is stored before it and restored after
            // it, also when the sorter fails. The outer catch then releases the grid, which keeps
            // BeginUpdate and EndUpdate paired.
            fSelectionHelper->Store(true);
        }
        try {
            fGlyphListView->Sorter().SetGroupColumn(aGroup);
        } catch (...) {
            if (fSelectionHelper != nullptr) {
                fSelectionHelper->Restore();
            }
            throw;
        }
        if (fSelectionHelper != nullptr) {
            fSelectionHelper->Restore();
        }
    } catch (...) {
        fGlyphListView->EndUpdate();
        throw;
    }
    fGlyphListView->EndUpdate();
    // Scrolling waits until EndUpdate, when the cells have their new places.
    if (const int32_t cell = CellToShow(*fGlyphListView); cell >= 0) {
        fGlyphListView->ScrollNodeIntoView(cell);
    }
}

void TFrameFont::SetSortColumn(TSortColumn aColumn) {
    fGlyphListView->BeginUpdate();
    try {
        fGlyphListView->Sorter().SetSortColumn(aColumn);
    } catch (...) {
        fGlyphListView->EndUpdate();
        throw;
    }
    fGlyphListView->EndUpdate();
    if (const int32_t cell = CellToShow(*fGlyphListView); cell >= 0) {
        fGlyphListView->ScrollNodeIntoView(cell);
    }
}

void TFrameFont::ReverseSorting() {
    TGlyphListViewSorter& sorter = fGlyphListView->Sorter();
    sorter.SetItemSortDirection(sorter.ItemSortDirection() == TSortDirection::sdAscending
                                    ? TSortDirection::sdDescending
                                    : TSortDirection::sdAscending);
    if (fGlyphListView->FocusedItem() >= 0) {
        fGlyphListView->ScrollNodeIntoView(fGlyphListView->FocusedItem());
    }
}

void TFrameFont::SyncNeeded() {
    SelectionFromView();
}

void TFrameFont::ShowInsertGlyphs() {
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->ShowInsertGlyphs();
    }
}

void TFrameFont::AddCompositeGlyphMember() {
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->AddCompositeGlyphMember();
    }
}

void TFrameFont::ImportImage() {
    if (fSelectionHelper != nullptr) {
        fSelectionHelper->ImportImage();
    }
}

// Needs exactly one selected cell, and its glyph must really have the shown layer. A glyph without
// that layer offers no import.
bool TFrameFont::AllowImportImage() const {
    const TGlyphContainer* glyph = SingleSelectedGlyph();
    const TBaseLayer* shown = fGlyphListView->LayerInstance().Layer();
    return glyph != nullptr && shown != nullptr && glyph->Layers() != nullptr &&
           glyph->Layers()->FindByLayer(shown) != nullptr;
}

bool TFrameFont::AllowAddCompositeGlyphMember() const {
    const int32_t count = fGlyphListView->SelectedCount();
    if (count == 0) {
        return false;
    }
    if (count == 1) {
        return AllowImportImage();
    }
    // With several cells selected the individual glyphs are not examined; it is enough that the
    // shown layer is a font master. With one cell the stricter test of AllowImportImage applies.
    return dynamic_cast<const TFontMaster*>(fGlyphListView->LayerInstance().Layer()) != nullptr;
}

TScriptLanguageInfo TFrameFont::GetScriptLanguageInfo() {
    return fGetScriptLanguageInfo ? fGetScriptLanguageInfo() : TScriptLanguageInfo{};
}

void TFrameFont::ReinitDPIAwareness() {
    fFrameCategory->ReinitDPIAwareness(kFramePPI);
}

void TFrameFont::LanguageChanged() {
    TZtBaseFrame::LanguageChanged();
    fFrameCategory->Tree()->viewport()->update();
}

// ---- glyph windows

TDockPanelGlyph* TFrameFont::GlyphWindowEditGlyph(TFrameGlyph* aSender, TGlyphContainer* aGlyph) {
    // The flag is set while the window opens, and the small guard removes it on return or
    // exception.
    fGlyphGridStates.Include(TGlyphGridState::gsOpenEditWindows);
    struct TOpening {
        TGlyphGridStates& States;
        ~TOpening() { States.Exclude(TGlyphGridState::gsOpenEditWindows); }
    } opening{fGlyphGridStates};
    return OpenGlyphWindow(aGlyph, aSender != nullptr ? aSender->parentWidget() : nullptr, 0);
}

TDockPanelGlyph* TFrameFont::OpenGlyphWindow(TGlyphContainer* aGlyph, QWidget* aParentPanel, int32_t aIndex) {
    // Null glyph, no manager or a busy font: no window is made and the caller gets null.
    if (aGlyph == nullptr || fFontManager == nullptr || Busy()) {
        return nullptr;
    }
    auto* panel = new TDockPanelGlyph(nullptr, this, fFontManager, aGlyph->GlyphIndex(), this);
    TFrameGlyph* frame = panel->FrameGlyph();
    // Registered before anything else can happen to the window, so a glyph deleted from now on
    // finds its entry.
    fWindowManager.Add(frame, aGlyph);
    // Two ways lead to the removal: the frame's own callback and Qt's destroyed signal. Whichever
    // comes first takes the entry out, and the other finds nothing.
    frame->fOnFrameGlyphDestroy = [this](TFrameGlyph& aSender) { fWindowManager.Remove(&aSender); };
    QObject::connect(frame, &QObject::destroyed, this, [this, frame] { fWindowManager.Remove(frame); });
    frame->fUpdateAllGlyphs = [this] { InvalidateGlyphWindows(); };
    // These two handlers are copied as they are now, and the ones below are wired only if the host
    // has set them. The host therefore has to assign its callbacks before windows are opened;
    // later ones do not reach all parts of an open window.
    frame->fResetToolBar = fResetToolBar;
    frame->fOnTextToolChange = fOnTextToolChange;
    if (fUpdateZoomFactor) {
        frame->fUpdateZoomFactor = [this](double) { fUpdateZoomFactor(); };
    }
    if (fUpdateStatusBar) {
        frame->fUpdateStatusBar = [this](const std::u16string& aHint1, const std::u16string& aInfo,
                                         const std::u16string&) { fUpdateStatusBar(aHint1, aInfo); };
    }
    if (TControllerGlyph* controller = frame->Controller()) {
        // The previous and next glyphs of a window are the grid's neighbours of its glyph.
        controller->fGetNextGlyph = [this](TObjectEx*, int32_t aCurrent, int32_t& aNext) {
            aNext = NextVisibleGlyph(aCurrent);
        };
        controller->fGetPrevGlyph = [this](TObjectEx*, int32_t aCurrent, int32_t& aPrev) {
            aPrev = PrevVisibleGlyph(aCurrent);
        };
        if (fOnGlyphChanged) {
            controller->fGlyphChanged = [this](TObjectEx*) { fOnGlyphChanged(); };
        }
        if (fSetPreviewText) {
            controller->FSetPreviewText = [this](TObjectEx*, const std::u16string& aText, bool aAppend) {
                fSetPreviewText(aText, aAppend);
            };
        }
    }
    if (fDockGlyphWindow) {
        const TPerformanceTimerScope timer(u"OpenGlyphEditWindow.Initialize");
        // The host places the panel, next to aParentPanel when one is given. Without a docking
        // host the panel is simply shown.
        fDockGlyphWindow(panel, aParentPanel, aIndex);
    } else {
        panel->show();
    }
    return panel;
}

void TFrameFont::OpenSelectedGlyphWindows() {
    TFontContainer* font = Font();
    if (font == nullptr || fGlyphListView->SelectedCount() == 0 || Busy()) {
        return;
    }
    // The glyphs are taken from the manager's list, so the grid's selection is written there
    // first.
    SelectionFromView();
    std::vector<int32_t> glyphs;
    const TSelectedGlyphList* list = fFontManager->SelectedGlyphList();
    for (int32_t i = 0; i < list->Count(); ++i) {
        glyphs.push_back(list->Items(i));
    }
    // At most ten windows are open after this command. With 7 open and 5 glyphs selected the room
    // is 3, so the first three are opened; with ten or more open it is 0 and none is.
    const int32_t room = std::max(0, 10 - fWindowManager.Count());
    const int32_t n = std::min(static_cast<int32_t>(glyphs.size()), room);
    fGlyphGridStates.Include(TGlyphGridState::gsOpenEditWindows);
    struct TOpening {
        TGlyphGridStates& States;
        ~TOpening() { States.Exclude(TGlyphGridState::gsOpenEditWindows); }
    } opening{fGlyphGridStates};
    for (int32_t i = 0; i < n; ++i) {
        // The list holds plain indexes, so each is checked against the font's glyph count before
        // use.
        if (glyphs[static_cast<size_t>(i)] >= 0 && glyphs[static_cast<size_t>(i)] < font->Count()) {
            OpenGlyphWindow(font->Items(glyphs[static_cast<size_t>(i)]), nullptr, i);
        }
    }
}

void TFrameFont::GlyphListItemDblClick(int32_t aItem) {
    const TRow* row = fGlyphListView->RowOf(aItem);
    if (row != nullptr) {
        OpenGlyphWindow(row->RowData()->GlyphContainer(), nullptr, 0);
    }
}

// Walks the grid's order, not the font's. At the last cell it beeps and stays on the same glyph. A
// glyph can fill several cells, so a neighbour showing the same glyph is skipped: with cells 5, 5,
// 9 the next after 5 is 9. A glyph that is not in the grid gets aIndex + 1, which is not checked
// against the glyph count.
int32_t TFrameFont::NextVisibleGlyph(int32_t aIndex) const {
    int32_t next = aIndex + 1;
    const int32_t count = fGlyphListView->ItemCount();
    for (int32_t i = 0; i < count; ++i) {
        if (fGlyphListView->RowOf(i)->RowData()->GlyphIndex() != aIndex) {
            continue;
        }
        if (i + 1 >= count) {
            MessageBeep();
            return aIndex;
        }
        next = fGlyphListView->RowOf(i + 1)->RowData()->GlyphIndex();
        if (next != aIndex) {
            return next;
        }
    }
    return next;
}

// The mirror image of NextVisibleGlyph, searching from the end. For a glyph outside the grid the
// answer is aIndex - 1, which is -1 for glyph 0.
int32_t TFrameFont::PrevVisibleGlyph(int32_t aIndex) const {
    int32_t prev = aIndex - 1;
    for (int32_t i = fGlyphListView->ItemCount() - 1; i >= 0; --i) {
        if (fGlyphListView->RowOf(i)->RowData()->GlyphIndex() != aIndex) {
            continue;
        }
        if (i == 0) {
            MessageBeep();
            return aIndex;
        }
        prev = fGlyphListView->RowOf(i - 1)->RowData()->GlyphIndex();
        if (prev != aIndex) {
            return prev;
        }
    }
    return prev;
}

void TFrameFont::CloseAllGlyphWindows() {
    // From the last to the first; each window leaves the list as it goes.
    while (fWindowManager.Count() > 0) {
        TFrameGlyph* frame = fWindowManager.Items(fWindowManager.Count() - 1).Frame;
        // The entry is removed before the window is closed. The loop thus gets shorter on every
        // turn, even when the frame has no glyph panel around it, and a removal by the closing
        // window itself does no harm.
        fWindowManager.Remove(frame);
        auto* panel = dynamic_cast<TDockPanelGlyph*>(frame->parentWidget());
        if (panel == nullptr) {
            continue;
        }
        if (fCloseGlyphWindow) {
            fCloseGlyphWindow(panel);
        } else {
            delete panel;
        }
    }
}

// ---- keys, zoom, splitter and focus

void TFrameFont::GlyphListKeyAction(int32_t aVirtualKey, Qt::KeyboardModifiers aModifiers) {
    constexpr int32_t kVkReturn = 13;
    // Return opens the selected glyphs; with Ctrl or Alt held it is left alone, while Shift makes
    // no difference.
    if (aVirtualKey == kVkReturn && (aModifiers & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        OpenSelectedGlyphWindows();
    }
}

void TFrameFont::GlyphListZoomChanged() {
    if (fFontManager != nullptr) {
        // The new zoom is stored before the other overviews are told, so that they read the new
        // values from the settings.
        TAppSettings& settings = fFontManager->MutableAppSettings();
        settings.OverviewGridZoom = fGlyphListView->GridZoomFactor();
        settings.OverviewFontZoom = fGlyphListView->FontZoomFactor();
    }
    if (fUpdateAllOverviewForms) {
        fUpdateAllOverviewForms();
    }
}

int32_t TFrameFont::ClampCategoryPane(int32_t aWidth) const {
    return ClampCategoryWidth(kFramePPI, aWidth, width());
}

void TFrameFont::SplitterMoved(int32_t aWidth) {
    // Without two panes there is nothing to divide, so the call ends.
    const QList<int> sizes = fSplitter->sizes();
    if (sizes.size() < 2) {
        return;
    }
    const int32_t clamped = ClampCategoryPane(aWidth);
    // Both panes keep their common width: 250 and 750 with a new pane of 300 become 300 and 700.
    // The clamped width is also what the settings remember for the next Initialize.
    fSplitter->setSizes({clamped, std::max(0, sizes[0] + sizes[1] - clamped)});
    if (fFontManager != nullptr) {
        fFontManager->MutableAppSettings().OverviewCategoryWidth = clamped;
    }
}

void TFrameFont::PostActiveFormChange() {
    // Posted and not sent, so the main window handles it after the focus change is complete. Qt
    // owns and frees the event. A frame that is its own window has nobody to tell.
    if (QWidget* form = window(); form != nullptr && form != this) {
        QCoreApplication::postEvent(form, new QEvent(static_cast<QEvent::Type>(kActiveFormChangeEvent)));
    }
}

void TFrameFont::focusInEvent(QFocusEvent* aEvent) {
    TZtBaseFrame::focusInEvent(aEvent);
    PostActiveFormChange();
}

bool TFrameFont::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::FocusIn) {
        PostActiveFormChange();
    }
    // The focus event is only observed, and the base class decides as usual whether it goes on to
    // the child.
    return TZtBaseFrame::eventFilter(aWatched, aEvent);
}

TDockPanelFont::TDockPanelFont(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("DockPanelFont"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The frame is deleted by hand because Qt would delete it as a child only after the members, and
// with them the manager, had gone. The manager is then released from the event loop, so code of it
// still running further up the call chain can finish.
TDockPanelFont::~TDockPanelFont() {
    // The frame stops listening before the manager and its font go.
    delete fFrameFont;
    fFrameFont = nullptr;
    ReleaseFontManagerAtIdle(std::move(fFontManager));
}

// Makes the frame at the first call and gives back the same one afterwards. A manager assigned
// earlier is passed on, but Initialize is left to the caller.
TFrameFont* TDockPanelFont::CreateFrameFont() {
    if (fFrameFont == nullptr) {
        fFrameFont = CreateZtFrame<TFrameFont>(this);
        layout()->addWidget(fFrameFont);
        if (fFontManager != nullptr) {
            fFrameFont->SetFontManager(fFontManager.get());
        }
    }
    return fFrameFont;
}

void TDockPanelFont::SetFontManager(std::unique_ptr<TTrueTypeFontManager> aFontManager) {
    if (fFrameFont != nullptr) {
        // The frame switches over first, while the old manager is still alive, because it has to
        // leave the old font's listeners. Only then does the assignment free the old manager.
        fFrameFont->SetFontManager(aFontManager.get());
    }
    fFontManager = std::move(aFontManager);
}

// A panel without a frame has nothing to ask about and may close.
bool TDockPanelFont::CanClose(bool aForce) {
    return fFrameFont == nullptr || fFrameFont->CheckFormClose(aForce);
}

// Takes the pointer out of the list and leaves the panel itself alive; an unknown panel changes
// nothing.
void TFontPanels::Remove(TDockPanelFont* aPanel) {
    fItems.erase(std::remove(fItems.begin(), fItems.end(), aPanel), fItems.end());
}

int32_t TFontPanels::IndexOf(const TDockPanelFont* aPanel) const {
    const auto it = std::find(fItems.begin(), fItems.end(), aPanel);
    return it == fItems.end() ? -1 : static_cast<int32_t>(it - fItems.begin());
}

// Panels whose frame has not been made yet hold null, so a null aFrame finds the first of those.
TDockPanelFont* TFontPanels::FindByFrame(const TFrameFont* aFrame) const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FrameFont() == aFrame) {
            return panel;
        }
    }
    return nullptr;
}

TDockPanelFont* TFontPanels::FindByManager(const TTrueTypeFontManager* aManager) const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FontManager() == aManager) {
            return panel;
        }
    }
    return nullptr;
}

// Panels without a frame are skipped. The others read the settings again and refresh the colours
// of their tree.
void TFontPanels::UpdateFrameFonts() const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FrameFont() != nullptr) {
            panel->FrameFont()->UpdateTheOverview();
        }
    }
}

void TFontPanels::UpdateFrameGlyphs() const {
    for (TDockPanelFont* panel : fItems) {
        if (panel->FrameFont() != nullptr) {
            panel->FrameFont()->InvalidateGlyphWindows();
        }
    }
}

void TFontPanels::InvalidateValidationIssues() const {}

} // namespace qm
