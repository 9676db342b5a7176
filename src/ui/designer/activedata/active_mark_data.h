#pragma once
// The mark-to-base, mark-to-mark, mark-to-ligature or cursive attachment subtable under edit: the class
// and glyph on each side (left: the attached-to base, ligature, first mark or exit glyph; right: the
// attaching mark, second mark or entry glyph), the anchor class, the ligature component, both glyphs'
// anchors at the layer shown with copies of them for "Reset", and the glyphs' outline layers there.
//
// Anchors live in the anchor store of the lookup's feature set (the designer's working copy, which the
// font manager made with AssignQM14): an edit there reaches the font only when the designer applies the
// copy, and Cancel drops it. They are stored only on a master's own layer; elsewhere the anchors shown
// are copies the store interpolates, and writing them changes nothing. Coordinates typed in are held to
// -32768 .. 32767.
//
// For the mark subtables the pair at position i of the subtable's fPairs belongs to the mark class at
// position i of fMarks: every removal of a mark class removes its pair at the same position.

#include "ui/designer/activedata/active_data.h"

#include <memory>

namespace qm {

class TAnchorClass;
class TAnchorClassList;
class TGlyphAnchors;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TGlyphLayerNew;
class TGPOSXXXLookupSub;
class TLayerInstance;
class TMarkBaseSetAnchorPairList;
class TOTGPOSAnchor;
class TVarAnchorLayerInstance;
class TVarAnchorLayerMaster;

enum class TMarkDataChange : uint8_t {
    mdcRebuildMarkListBox,
    mdcRebuildAnchorCombo,
    mdcRebuildMarkComboLeft,
    mdcRebuildMarkComboRight,
    mdcRebuildComponentIndex,
    mdcAnchor,
    mdcGroupLeft,
    mdcGroupRight,
    mdcGlyphLeft,
    mdcGlyphRight,
    mdcValueLeft,
    mdcValueRight
};
using TMarkDataChanges = TSet<TMarkDataChange, 16>;

// Which list Selection refers to.
enum class TSelectionPart : uint8_t { spNone, spBase, spMark };

class TActiveGPOSMarkData : public TActiveData {
    QM_CLASS(TActiveGPOSMarkData, TActiveData)
public:
    explicit TActiveGPOSMarkData(TBaseLayer* aLayer);
    ~TActiveGPOSMarkData() override;

    const TMarkDataChanges& RequiredAdditionalUpdatesUI() const { return fRequiredAdditionalUpdatesUI; }
    // The classes AddMark takes its anchor class from: those of the lookup's feature set (the working
    // copy), whose anchors are edited; the list the window gave only while no lookup is set.
    TAnchorClassList* AnchorClasses() const;
    void SetAnchorClasses(TAnchorClassList* aValue) { fAnchorClasses = aValue; }
    // The current subtable when it is a mark or cursive attachment one (and a lookup is set).
    TGPOSXXXLookupSub* SubTable() const;
    bool IsCursive() const { return fIsCursive; }

    TAnchorClass* AnchorClass() const { return fAnchorClass; }
    // Always asks for mdcAnchor and rebuilds both sides, even for the class already current.
    void SetAnchorClass(TAnchorClass* aValue);
    // The left glyph's ligature components: 1 unless it is a ligature of a mark-to-ligature lookup; 0
    // before a glyph and an anchor class were chosen.
    int32_t ComponentCount() const { return fComponentCount; }
    int32_t ComponentIndex() const { return fComponentIndex; }
    // A negative index, or one at or beyond the component count, changes nothing.
    void SetComponentIndex(int32_t aValue);

    TGlyphContainer* GlyphLeft() const { return fGlyphLeft; }
    TGlyphContainer* GlyphRight() const { return fGlyphRight; }
    void SetGlyphLeft(TGlyphContainer* aValue);
    void SetGlyphRight(TGlyphContainer* aValue);
    TGlyphClass* GroupLeft() const { return fGroupLeft; }
    TGlyphClass* GroupRight() const { return fGroupRight; }
    void SetGroupLeft(TGlyphClass* aValue);
    // Also for the class already current: re-derives the anchor class from fPairs (the cursive class of
    // a cursive subtable) and shows the class's first glyph, or clears both for an empty class.
    void SetGroupRight(TGlyphClass* aValue);

    // The layers inside the anchor instances, and the glyphs' outline layers; nullptr without.
    TVarAnchorLayerMaster* AnchorLayerLeft() const;
    TVarAnchorLayerMaster* AnchorLayerRight() const;
    TGlyphLayerNew* LayerLeft() const;
    TGlyphLayerNew* LayerRight() const;
    // The anchors of both sides at the current layer; nullptr when the glyph has no anchor there.
    TOTGPOSAnchor* ValueLeft() const { return fValueLeft; }
    TOTGPOSAnchor* ValueRight() const { return fValueRight; }
    // The anchor shown is a master's own, stored one.
    bool IsMasterLeft() const;
    bool IsMasterRight() const;

    TSelectionPart SelectionPart() const { return fSelectionPart; }
    void SetSelectionPart(TSelectionPart aValue) { fSelectionPart = aValue; }

    void SetValueLeftCoord(int32_t aXCoord, int32_t aYCoord);
    void SetValueRightCoord(int32_t aXCoord, int32_t aYCoord);
    void ClearValues();
    void ResetValues();
    void AnchorFirstAsNull();
    void AnchorSecondAsNull();
    // Every glyph of the class on that side gets the current anchor's coordinates, on the current master.
    void SameFirst();
    void SameSecond();
    // The right class's anchor class in fPairs becomes aAnchorClass.
    void ChangeAnchor(TAnchorClass* aAnchorClass);
    void ReinitAnchor();
    void AddBase(TGlyphClass* aGroup);
    void AddMark(TGlyphClass* aGroup);
    void DeleteBase();
    void DeleteMark();
    // Right glyphs within the right class, then right classes, then left glyphs within the left class,
    // then left classes; classes without glyphs are passed over.
    void SelectNext();
    void SelectPrevious();

    void ClearChanges() override;
    void Init() override;
    void UpdateTuple(TBaseLayer* aLayer) override;
    void AddLayer(TFontMaster* aMaster) override;
    void DeleteLayer(TFontMaster* aMaster) override;
    // "/left/right" when both glyphs are set.
    std::u16string SelectionToPreviewText() override;
    void SelectionDelete() override;

private:
    using TActiveData::AddChange;
    void AddChange(TMarkDataChange aChange) { fRequiredAdditionalUpdatesUI.Include(aChange); }
    TGlyphAnchors* Anchors() const;
    TMarkBaseSetAnchorPairList* Pairs() const { return fIsCursive ? nullptr : fPairs; }
    // The anchor class a mark class takes: the cursive class, or its pair's.
    TAnchorClass* AnchorClassOf(const TGlyphClass* aMarkClass) const;
    TAnchorClass* CursiveClass() const;
    void ResetComponentIndex();
    void UpdateLeft();
    void UpdateRight();
    void UpdateSide(bool aLeft);
    void UpdateResetValues();
    // Writes one side: into the master's own anchor, or into the master's anchor made for it.
    void SetSideCoord(bool aLeft, int32_t aXCoord, int32_t aYCoord);
    void AnchorAsNull(bool aLeft);
    void SameSide(bool aLeft);
    // Both sides' instances go before the anchor layers they may show change.
    void DropAnchorInstances();
    // Sets the right glyph at a position of the right class (the position remembered for walking).
    void WalkGlyphRight(int32_t aPosition);
    void WalkGlyphLeft(int32_t aPosition);
    // The position of the current glyph in its class: the one remembered while it still holds it.
    int32_t PositionOf(const TGlyphClass* aClass, const TGlyphContainer* aGlyph, int32_t aRemembered) const;

    TMarkDataChanges fRequiredAdditionalUpdatesUI;
    bool fIsCursive = false;
    TMarkBaseSetAnchorPairList* fPairs = nullptr;
    TAnchorClassList* fAnchorClasses = nullptr;
    TAnchorClass* fAnchorClass = nullptr;
    TGlyphContainer* fGlyphLeft = nullptr;
    TGlyphContainer* fGlyphRight = nullptr;
    TGlyphClass* fGroupLeft = nullptr;
    TGlyphClass* fGroupRight = nullptr;
    TOTGPOSAnchor* fValueRight = nullptr;
    TOTGPOSAnchor* fValueLeft = nullptr;
    std::unique_ptr<TOTGPOSAnchor> fResetLeft;
    std::unique_ptr<TOTGPOSAnchor> fResetRight;
    int32_t fComponentIndex = 0;
    int32_t fComponentCount = 0;
    std::unique_ptr<TVarAnchorLayerInstance> fInstanceAnchorLeft;
    std::unique_ptr<TVarAnchorLayerInstance> fInstanceAnchorRight;
    std::unique_ptr<TLayerInstance> fInstanceOutlineLeft;
    std::unique_ptr<TLayerInstance> fInstanceOutlineRight;
    TSelectionPart fSelectionPart = TSelectionPart::spNone;
    // Where each glyph stands in its class and each class in its list, as last chosen: a class may hold
    // a glyph twice, and a list a class, and the walk must not turn back to the first occurrence.
    int32_t fPositionLeft = -1;
    int32_t fPositionRight = -1;
    int32_t fPositionBase = -1;
    int32_t fPositionMark = -1;
};

} // namespace qm
