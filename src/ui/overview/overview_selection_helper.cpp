/*
 * Edits run on glyphs held by the font manager, while the user picks cells in a grid; this code
 * carries the choice from one to the other. A command first asks whether the manager is free, then
 * copies the selected cells into the manager's lists, and only then starts the operation, which
 * reads those lists rather than the grid. The grid commands work the other way round and rewrite
 * the selected state of the cells without touching the manager. For a rebuild, the selection is
 * held as glyph pointers, because rows and item numbers may differ afterwards, and is matched
 * against the new rows by glyph.
 */
#include "ui/overview/overview_selection_helper.h"

#include "document/clipboard_utils.h"
#include "document/font_manager.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/character_ranges.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/color_tag_type.h"
#include "fontdata/kinds/selection_modes.h"
#include "foundation/performance_manager.h"
#include "platform/clipboard.h"
#include "ui/overview/categories.h"
#include "ui/overview/category_frame.h"
#include "ui/overview/glyph_list_view.h"
#include "ui/overview/result_set.h"
#include "variation/layer_instances.h"

namespace qm {

TFontOverViewFrmSelectionHelper::TFontOverViewFrmSelectionHelper(TFrameCategory* aFrameCategory,
                                                                 TTrueTypeFontManager* aFontManager,
                                                                 TGlyphListView* aListView)
    : fFrameCategory(aFrameCategory), fFontManager(aFontManager), fListView(aListView) {}

TFontOverViewFrmSelectionHelper::~TFontOverViewFrmSelectionHelper() = default;

// Counts cells, not glyphs: two cells that stand for the same glyph give 2, which is enough to
// keep ImportImage and the drawing branch of Paste from running.
int32_t TFontOverViewFrmSelectionHelper::Count() const {
    return fListView->SelectedCount();
}

// ---- selection transfer

void TFontOverViewFrmSelectionHelper::GetSelectedItems(TSelectedGlyphList& aList) const {
    const TPerformanceTimerScope timer(u"TFontOverViewFrmSelectionHelper.GetSelectedItems");
    // The list is emptied first, so it ends up holding this selection alone, and an empty grid
    // selection leaves an empty list.
    aList.Clear();
    for (const int32_t item : fListView->SelectedItems()) {
        if (TRow* row = fListView->RowOf(item)) {
            aList.SetSelected(row->GlyphIndex(), true);
        }
    }
}

// Works in code points where GetSelectedItems works in glyph indexes. Cells without a row, and
// cells that have neither a character nor a glyph, add nothing.
void TFontOverViewFrmSelectionHelper::GetSelectedCharacters(TCharacterRange& aRange) const {
    const TPerformanceTimerScope timer(u"TFontOverViewFrmSelectionHelper.GetSelectedItems");
    aRange.Clear();
    TFontContainer* font = fListView->FontContainer();
    for (const int32_t item : fListView->SelectedItems()) {
        TRow* row = fListView->RowOf(item);
        if (row == nullptr) {
            continue;
        }
        // A character cell adds just its own character. Without the continue, the other characters
        // of the same glyph would be added too, and CharacterDelete would remove more than was
        // selected.
        if (TCharacterContainer* character = row->RowData()->CharacterContainer()) {
            aRange.Add(character);
            continue;
        }
        TGlyphContainer* glyph = row->RowData()->GlyphContainer();
        if (glyph == nullptr || font == nullptr) {
            continue;
        }
        // Every entry of the character list that maps one of the glyph's code points to the glyph.
        TCharacterList& characters = *font->Characters();
        // Glyph cells need a search through the font's character list, because the glyph knows
        // only its code points and not the entries that map them.
        for (int32_t i = 0; i < glyph->Codepoints().Count(); ++i) {
            const int64_t codepoint = glyph->Codepoints().Items(i);
            int32_t at = 0;
            if (!characters.Find(codepoint, at)) {
                continue;
            }
            // Several entries can share a code point, and Find may land on any one of them.
            // Stepping back to the first lets the loop below see the whole run: with entries 65,
            // 65, 65 at positions 4 to 6 and a hit at 5, it goes back to 4 and then reads 4, 5 and
            // 6. This needs equal code points to stand side by side in the list.
            while (at > 0 && characters.Items(at - 1)->Codepoint() == codepoint) {
                --at;
            }
            for (; at < characters.Count() && characters.Items(at)->Codepoint() == codepoint; ++at) {
                // An entry with the same code point may map another glyph, so the glyph is
                // compared as well.
                if (characters.Items(at)->Glyph() == glyph) {
                    aRange.Add(characters.Items(at));
                }
            }
        }
    }
}

// Uses the manager without a null test, so the commands here call it only once Ready has returned
// true.
void TFontOverViewFrmSelectionHelper::SyncNeeded() {
    GetSelectedItems(*fFontManager->SelectedGlyphList());
    // Without a font or a layer instance, the manager keeps the layer location it had; the glyph
    // list has been replaced by then all the same.
    if (TFontContainer* font = fListView->FontContainer();
        font != nullptr && font->LayerInstance() != nullptr) {
        fFontManager->SelectedLayerInstance()->Assign(*font->LayerInstance());
    }
}

// A missing manager counts as not ready. The null test has to stand first, since Busy is called
// through the pointer.
bool TFontOverViewFrmSelectionHelper::Ready() const {
    return fFontManager != nullptr && !fFontManager->Busy();
}

// More than a query: a true result means the manager's selected-glyph list has just been
// overwritten. It is also true when no cell is selected, in which case the operation runs on an
// empty list. When it is false, the manager's lists are as they were.
bool TFontOverViewFrmSelectionHelper::Synced() {
    if (!Ready()) {
        return false;
    }
    SyncNeeded();
    return true;
}

// ---- commands through the font manager

void TFontOverViewFrmSelectionHelper::AddCompositeGlyphMember() {
    // The simple commands from here down to Transform share this form. The test and the transfer
    // happen in one call, so an operation can't start on a list left over from an earlier command.
    if (Synced()) {
        fFontManager->ShowAddCompositeGlyphMember();
    }
}

void TFontOverViewFrmSelectionHelper::ClearMask() {
    if (Synced()) {
        fFontManager->ActionOutlineClearMask(TSelectionTarget::stGlyphs);
    }
}

void TFontOverViewFrmSelectionHelper::Colorize() {
    if (Synced()) {
        fFontManager->ActionGlyphColorize();
    }
}

void TFontOverViewFrmSelectionHelper::ColrToMono() {
    if (Synced()) {
        fFontManager->ActionGlyphCOLRtoMono();
    }
}

void TFontOverViewFrmSelectionHelper::ColrToSvg() {
    if (Synced()) {
        fFontManager->ActionGlyphCOLRtoSVG();
    }
}

void TFontOverViewFrmSelectionHelper::CompleteComposites(TCompleteCompositesAction aAction) {
    if (Synced()) {
        fFontManager->CompleteComposites(aAction);
    }
}

void TFontOverViewFrmSelectionHelper::CompositesAutoAttach(bool aActivate) {
    if (Synced()) {
        fFontManager->CompositesAutoAttach(aActivate);
    }
}

void TFontOverViewFrmSelectionHelper::ContoursOperation(TMSIOperation aOperation) {
    if (Synced()) {
        // Passes stAllLayers, where the other commands with a fixed target pass stGlyphs.
        fFontManager->ContoursOperation(aOperation, TSelectionTarget::stAllLayers, true);
    }
}

void TFontOverViewFrmSelectionHelper::Copy() {
    if (Synced()) {
        fFontManager->CopySelectedGlyphs();
    }
}

void TFontOverViewFrmSelectionHelper::Cut() {
    if (Synced()) {
        fFontManager->CutSelectedGlyphs();
    }
}

void TFontOverViewFrmSelectionHelper::CustomFormula() {
    if (Synced()) {
        fFontManager->CustomFormula();
    }
}

void TFontOverViewFrmSelectionHelper::CustomTagColor(uint32_t aTagColor, TSelectionTarget aTarget) {
    // The target comes from the caller, here and in Tag, so the same tag command can serve
    // different scopes; the glyph list is filled in either case.
    if (Synced()) {
        fFontManager->ActionGlyphTagCustom(aTagColor, aTarget);
    }
}

void TFontOverViewFrmSelectionHelper::Decolorize() {
    if (Synced()) {
        fFontManager->ActionGlyphDecolorize();
    }
}

void TFontOverViewFrmSelectionHelper::Delete() {
    if (Synced()) {
        fFontManager->DeleteSelectedGlyphs();
    }
}

void TFontOverViewFrmSelectionHelper::GlyphsDecompose() {
    if (Synced()) {
        fFontManager->ActionGlyphDecompose(TSelectionTarget::stGlyphs);
    }
}

void TFontOverViewFrmSelectionHelper::IncludeExports(TGlyphExportOption aTag) {
    if (Synced()) {
        // The manager takes the option as a plain number, so the enumerator values of
        // TGlyphExportOption are part of this call.
        fFontManager->ActionGlyphExportChange(static_cast<int32_t>(aTag));
    }
}

void TFontOverViewFrmSelectionHelper::MakeGlyphsEmpty() {
    if (Synced()) {
        fFontManager->ActionGlyphMakeEmpty(TSelectionTarget::stGlyphs);
    }
}

void TFontOverViewFrmSelectionHelper::OptimizeContours() {
    if (Synced()) {
        fFontManager->OptimizeContours();
    }
}

void TFontOverViewFrmSelectionHelper::SelectedGlyphsConvertGlyphOutlines(TBezierCurve aConvertTo) {
    if (Synced()) {
        fFontManager->ActionConvertCurves(aConvertTo, TSelectionTarget::stGlyphs);
    }
}

void TFontOverViewFrmSelectionHelper::SetAsMask() {
    if (Synced()) {
        fFontManager->ActionOutlineSetAsMask(TSelectionTarget::stGlyphs);
    }
}

void TFontOverViewFrmSelectionHelper::SetType(TGlyphOpenTypeType aType) {
    if (Synced()) {
        fFontManager->ActionGlyphType(aType);
    }
}

void TFontOverViewFrmSelectionHelper::ShowInsertGlyphs() {
    if (Synced()) {
        fFontManager->ShowInsertGlyphs();
    }
}

void TFontOverViewFrmSelectionHelper::SwapWithMask() {
    if (Synced()) {
        fFontManager->ActionOutlineSwapWithMask(TSelectionTarget::stGlyphs);
    }
}

void TFontOverViewFrmSelectionHelper::Tag(int32_t aTag, bool aToggle, TSelectionTarget aTarget) {
    if (Synced()) {
        fFontManager->ActionGlyphTagIndex(aTag, aToggle, aTarget);
    }
}

void TFontOverViewFrmSelectionHelper::Transform() {
    if (Synced()) {
        fFontManager->Transform();
    }
}

void TFontOverViewFrmSelectionHelper::ImportImage() {
    // The count is tested before Synced, so with zero or several cells selected the command leaves
    // the manager's list untouched.
    if (Count() == 1 && Synced()) {
        fFontManager->ImportImage();
    }
}

void TFontOverViewFrmSelectionHelper::CharacterDelete() {
    if (!Ready()) {
        return;
    }
    // Fills the character list instead of the glyph list, which is why this command uses Ready and
    // not Synced: the manager's selected glyphs stay as they were.
    GetSelectedCharacters(*fFontManager->SelectedCharacterList());
    fFontManager->DeleteSelectedCharacters();
}

// False means either that the manager was not ready or that its import returned false; the caller
// can't tell the two apart.
bool TFontOverViewFrmSelectionHelper::ImportFromFiles(const std::vector<int32_t>& aGlyphIndexes,
                                                      const std::vector<std::u16string>& aFileNames) {
    if (!Ready()) {
        return false;
    }
    // The list is filled from the given indexes. SyncNeeded can't be used here, because it would
    // replace them with the grid's selection; its layer step is therefore repeated below.
    TSelectedGlyphList& selected = *fFontManager->SelectedGlyphList();
    selected.Clear();
    for (const int32_t index : aGlyphIndexes) {
        selected.SetSelected(index, true);
    }
    if (TFontContainer* font = fListView->FontContainer();
        font != nullptr && font->LayerInstance() != nullptr) {
        fFontManager->SelectedLayerInstance()->Assign(*font->LayerInstance());
    }
    return fFontManager->ActionOutlineImportFromFiles(aFileNames, true, false);
}

void TFontOverViewFrmSelectionHelper::Paste() {
    if (!Ready()) {
        return;
    }
    // The order of the tests sets the priority: a clipboard that offers both glyph and contour
    // data is pasted as whole glyphs. Each branch syncs for itself, so when none applies the
    // manager's selection is not changed.
    if (ClipboardHasFormat(kClipGlyphData)) {
        SyncNeeded();
        fFontManager->PasteSelectedGlyphs(false);
    } else if (ClipboardHasFormat(kClipContourData)) {
        SyncNeeded();
        fFontManager->PasteSelectedContours();
    } else if (Count() == 1) {
        SyncNeeded();
        fFontManager->ImportGlyphOutlineFromClipBoard();
    }
}

void TFontOverViewFrmSelectionHelper::PasteSpecial() {
    // Takes glyph data only and has no fallback to contours or a drawing. The true passed on is
    // what sets it apart from the glyph branch of Paste.
    if (Ready() && ClipboardHasFormat(kClipGlyphData)) {
        SyncNeeded();
        fFontManager->PasteSelectedGlyphs(true);
    }
}

// ---- selection commands on the grid

void TFontOverViewFrmSelectionHelper::SelectAll() {
    // The loops over all items run between BeginUpdate and EndUpdate, so that the view handles the
    // changes as one batch. The two calls must stay paired on every path.
    fListView->BeginUpdate();
    for (int32_t i = 0; i < fListView->ItemCount(); ++i) {
        fListView->SetSelected(i, true);
    }
    fListView->EndUpdate();
}

void TFontOverViewFrmSelectionHelper::Invert() {
    fListView->BeginUpdate();
    for (int32_t i = 0; i < fListView->ItemCount(); ++i) {
        // Each item is visited once and its old state is read before the new one is written, so
        // one pass is enough and no copy of the selection is needed.
        fListView->SetSelected(i, !fListView->IsSelected(i));
    }
    fListView->EndUpdate();
}

void TFontOverViewFrmSelectionHelper::DeselectSelection() {
    fListView->ClearSelection();
}

void TFontOverViewFrmSelectionHelper::SelectComposites() {
    fListView->BeginUpdate();
    for (int32_t i = 0; i < fListView->ItemCount(); ++i) {
        TRow* row = fListView->RowOf(i);
        // Writes false as well as true, so the result replaces the previous selection instead of
        // adding to it. A glyph without a default master reports gtEmpty and is left out.
        fListView->SetSelected(i, row != nullptr &&
                                      row->RowData()->MasterOutlineType() == TGlyphType::gtComposite);
    }
    fListView->EndUpdate();
}

void TFontOverViewFrmSelectionHelper::SelectTaggedGlyphs(int32_t aTagId) {
    fListView->BeginUpdate();
    for (int32_t i = 0; i < fListView->ItemCount(); ++i) {
        TRow* row = fListView->RowOf(i);
        // The tag type is tested along with the number, because the number identifies a tag only
        // for ttIndex. For tag 3, a glyph whose tag has another type is not selected even if its
        // data is also 3.
        fListView->SetSelected(i, row != nullptr && row->RowData()->GlyphTagType() == TTagType::ttIndex &&
                                      row->RowData()->GlyphTagData() == aTagId);
    }
    fListView->EndUpdate();
}

void TFontOverViewFrmSelectionHelper::SelectGlyph(TGlyphContainer* aGlyph) {
    // The category switch has to come before the loop, which reads ItemCount and the rows of the
    // refilled grid.
    if (fFrameCategory != nullptr) {
        TAbstractCategory* glyphs = fFrameCategory->GetGlyphsCategory();
        if (glyphs != nullptr && fFrameCategory->GetSelectedCategory() != glyphs) {
            // Announced through the manager: the host refills the grid with every glyph.
            glyphs->NeedExecute();
        }
    }
    fListView->BeginUpdate();
    int32_t first = -1;
    for (int32_t i = 0; i < fListView->ItemCount(); ++i) {
        TRow* row = fListView->RowOf(i);
        const bool match = row != nullptr && row->RowData()->GlyphContainer() == aGlyph;
        fListView->SetSelected(i, match);
        // Several cells can show the glyph. All are selected, but focus, anchor and scrolling go
        // to the first. If none matches, the selection ends up empty and the focus is not moved.
        if (match && first < 0) {
            first = i;
        }
    }
    if (first >= 0) {
        fListView->SetFocusedItem(first);
        fListView->SetAnchorItem(first);
    }
    fListView->EndUpdate();
    // Scrolling waits until EndUpdate has closed the batch.
    if (first >= 0) {
        fListView->ScrollNodeIntoView(first);
    }
}

// ---- keeping the selection across a rebuild

void TFontOverViewFrmSelectionHelper::AppendToStore(TGlyphContainer* aGlyph) {
    // Null glyphs are dropped here, so callers can pass on whatever a row returns. Both lists must
    // be filled and cleared together: one keeps the order for SelectStore, the other answers the
    // lookup in Restore.
    if (aGlyph == nullptr) {
        return;
    }
    fSelectStore.Add(aGlyph);
    fSelectStoreKeys.AddUnique(aGlyph);
}

void TFontOverViewFrmSelectionHelper::Store(bool aStoreFocused) {
    // A second call before Restore must not read the grid, which may be half rebuilt by then and
    // would mix its cells into the stored selection.
    if (fIsStored) {
        return;
    }
    fIsStored = true;
    for (const int32_t item : fListView->SelectedItems()) {
        if (TRow* row = fListView->RowOf(item)) {
            AppendToStore(row->RowData()->GlyphContainer());
        }
    }
    fFocusedStore = nullptr;
    const int32_t focused = fListView->FocusedItem();
    // The focus is kept only if the focused cell is also selected. Otherwise it stays null and
    // Restore falls back to the first selected cell.
    if (aStoreFocused && focused >= 0 && fListView->IsSelected(focused)) {
        if (TRow* row = fListView->RowOf(focused)) {
            fFocusedStore = row->RowData()->GlyphContainer();
        }
    }
}

void TFontOverViewFrmSelectionHelper::Store(const std::vector<TGlyphContainer*>& aGlyphs) {
    fIsStored = true;
    for (TGlyphContainer* glyph : aGlyphs) {
        AppendToStore(glyph);
    }
}

void TFontOverViewFrmSelectionHelper::StoreEmpty() {
    // Setting the flag alone makes a later Store(bool) return at once. If nothing else is added,
    // Restore then deselects every cell.
    fIsStored = true;
}

void TFontOverViewFrmSelectionHelper::ReverseSync() {
    // Starts from an empty store, unlike the Store overloads, so a selection stored earlier is
    // dropped. The flag is set even when there is no font, and Restore then clears the selection.
    fSelectStore.Clear();
    fSelectStoreKeys.Clear();
    fFocusedStore = nullptr;
    fIsStored = true;
    TFontContainer* font = fListView->FontContainer();
    const TSelectedGlyphList& selected = *fFontManager->SelectedGlyphList();
    if (font == nullptr) {
        return;
    }
    for (int32_t i = 0; i < selected.Count(); ++i) {
        const int32_t index = selected.Items(i);
        // The manager's indexes may not fit the font the grid shows. With 100 glyphs, index 99 is
        // kept, while -1 and 100 are skipped.
        if (index >= 0 && index < font->Count()) {
            AppendToStore(font->Items(index));
        }
    }
}

void TFontOverViewFrmSelectionHelper::Restore() {
    const TPerformanceTimerScope timer(u"TFontOverViewFrmSelectionHelper.Restore %d", {fSelectStore.Count()});
    fListView->BeginUpdate();
    int32_t focused = -1;
    int32_t firstSelected = -1;
    for (int32_t i = 0; i < fListView->ItemCount(); ++i) {
        TRow* row = fListView->RowOf(i);
        TGlyphContainer* glyph = row != nullptr ? row->RowData()->GlyphContainer() : nullptr;
        // Matching is by glyph, so every cell of a stored glyph is selected, including one that
        // was not selected before. Cells without a glyph are deselected.
        const bool selected = glyph != nullptr && fSelectStoreKeys.ExistsEx(glyph);
        fListView->SetSelected(i, selected);
        if (selected && firstSelected < 0) {
            firstSelected = i;
        }
        if (glyph != nullptr && glyph == fFocusedStore && focused < 0) {
            focused = i;
        }
    }
    // If the focused glyph has no cell any more and cells 4 and 7 are selected, the focus goes to
    // 4. With no cell selected, -1 is passed on.
    if (focused < 0) {
        focused = firstSelected;
    }
    fListView->SetFocusedItem(focused);
    fListView->SetAnchorItem(focused);
    fListView->EndUpdate();
    // The store is emptied only after the loop has used it. Resetting the flag is what lets the
    // next Store(bool) take a selection again.
    fSelectStore.Clear();
    fSelectStoreKeys.Clear();
    fFocusedStore = nullptr;
    fIsStored = false;
}

} // namespace qm
