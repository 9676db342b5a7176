#pragma once
// TFontOverViewFrmSelectionHelper: the door between the cells selected in the overview's glyph grid and
// the font manager. Every edit command first pushes the grid's selection into the manager's selected-glyph
// list, with the layer location the overview shows, then runs one font manager operation. The helper also
// selects cells by criteria, and keeps the selection across a rebuild of the grid: Store before it,
// Restore after it. While the font manager is busy (a thread works on the font) the edits do nothing.

#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "foundation/base_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TCharacterRange;
class TFrameCategory;
class TGlyphContainer;
class TGlyphListView;
class TSelectedGlyphList;
class TTrueTypeFontManager;
enum class TBezierCurve : uint8_t;
enum class TGlyphExportOption : uint8_t;
enum class TSelectionTarget : uint8_t;

class TFontOverViewFrmSelectionHelper : public TObjectEx {
    QM_CLASS(TFontOverViewFrmSelectionHelper, TObjectEx)
public:
    // None of the three is owned; the category frame may be null (SelectGlyph then only selects).
    TFontOverViewFrmSelectionHelper(TFrameCategory* aFrameCategory, TTrueTypeFontManager* aFontManager,
                                    TGlyphListView* aListView);
    TFontOverViewFrmSelectionHelper(const TFontOverViewFrmSelectionHelper&) = delete;
    TFontOverViewFrmSelectionHelper& operator=(const TFontOverViewFrmSelectionHelper&) = delete;
    ~TFontOverViewFrmSelectionHelper() override;

    // The number of selected cells.
    int32_t Count() const;

    // ---- selection transfer
    // The grid's selection into the manager's selected-glyph list; the manager's layer instance takes the
    // font's.
    void SyncNeeded();
    void GetSelectedItems(TSelectedGlyphList& aList) const;
    // A cell standing for a character adds it; any other every character mapped to its glyph.
    void GetSelectedCharacters(TCharacterRange& aRange) const;

    // ---- commands through the font manager
    void AddCompositeGlyphMember();
    void ClearMask();
    void Colorize();
    void ColrToMono();
    void ColrToSvg();
    void CompleteComposites(TCompleteCompositesAction aAction);
    void CompositesAutoAttach(bool aActivate);
    void ContoursOperation(TMSIOperation aOperation);
    void Copy();
    void Cut();
    void CustomFormula();
    void CustomTagColor(uint32_t aTagColor, TSelectionTarget aTarget);
    void Decolorize();
    void Delete();
    void GlyphsDecompose();
    void IncludeExports(TGlyphExportOption aTag);
    void MakeGlyphsEmpty();
    void OptimizeContours();
    void SelectedGlyphsConvertGlyphOutlines(TBezierCurve aConvertTo);
    void SetAsMask();
    void SetType(TGlyphOpenTypeType aType);
    void ShowInsertGlyphs();
    void SwapWithMask();
    // -1: no tag.
    void Tag(int32_t aTag, bool aToggle, TSelectionTarget aTarget);
    void Transform();
    // Only with exactly one cell selected.
    void ImportImage();
    // Removes the code points of the selected cells, not their glyphs.
    void CharacterDelete();
    // Into exactly these glyphs; the grid's selection is not read.
    bool ImportFromFiles(const std::vector<int32_t>& aGlyphIndexes,
                         const std::vector<std::u16string>& aFileNames);
    // By the clipboard's content: whole glyphs, contours, or (one cell selected) a drawing.
    void Paste();
    void PasteSpecial();

    // ---- selection commands on the grid
    void SelectAll();
    void Invert();
    void DeselectSelection();
    void SelectComposites();
    void SelectTaggedGlyphs(int32_t aTagId);
    // Switches to "Glyphs" unless it is the selected category, then selects, focuses and shows the cells
    // of the glyph alone.
    void SelectGlyph(TGlyphContainer* aGlyph);

    // ---- keeping the selection across a rebuild
    // Nothing when a selection is stored already (the earlier store wins).
    void Store(bool aStoreFocused);
    // Adds the glyphs to the store, also when one is stored already; the stored focus stays.
    void Store(const std::vector<TGlyphContainer*>& aGlyphs);
    // A store of nothing: the restore selects only what was stored before.
    void StoreEmpty();
    // The store becomes the manager's selected-glyph list, in its order.
    void ReverseSync();
    // Selects the cells of the stored glyphs and focuses the stored focus (else the first selected cell),
    // then empties the store.
    void Restore();
    bool IsStored() const { return fIsStored; }
    const TGlyphListEx& SelectStore() const { return fSelectStore; }
    TGlyphContainer* FocusedStore() const { return fFocusedStore; }

private:
    // False while the font manager is busy: the edit is refused.
    bool Ready() const;
    // Ready, then SyncNeeded.
    bool Synced();
    void AppendToStore(TGlyphContainer* aGlyph);

    TFrameCategory* fFrameCategory;
    TTrueTypeFontManager* fFontManager;
    TGlyphListView* fListView;
    // In store order; the glyphs are not owned.
    TGlyphListEx fSelectStore{false};
    // The same glyphs, for the membership test of Restore.
    TGlyphListEx fSelectStoreKeys{false};
    bool fIsStored = false;
    TGlyphContainer* fFocusedStore = nullptr;
};

} // namespace qm
