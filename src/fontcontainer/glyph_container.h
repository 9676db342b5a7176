#pragma once
// TGlyphContainer: one glyph of the font document: its drawing (the layers per master), its name, the
// code points mapped to it, its metric expressions, and the change states and usage flags the font
// container collects between its update brackets. The font owns its glyphs; a glyph knows its font and
// its index in the font's glyph list.

#include "fontdata/font_data_enums.h"
#include "fontdata/state_flags.h"
#include "foundation/base_object.h"
#include "foundation/enum_ordinals.h"
#include "foundation/integer_list.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TFontContainer;
class TGlyphLayers;
class TOutlineBase;

// Usage flags of a glyph. Ordinals matter (bit i = member i): only ever append.
enum class TGlyphContainerFlag : uint8_t {
    gfOTLFGPOS,
    gfOTLFGSUB,
    gfIsCompositeGlyphMember,
    gfIsColorGlyphMember,
    gfUsedBy,
    gfMatch,
    gfUVS
};
using TGlyphContainerFlags = TSet<TGlyphContainerFlag>;
QM_ENUM_COUNT_FROM_LAST(TGlyphContainerFlag, gfUVS)

class TGlyphContainer : public TObjectEx {
    QM_CLASS(TGlyphContainer, TObjectEx)
public:
    // A glyph of no font, not marked new.
    TGlyphContainer();
    explicit TGlyphContainer(std::u16string name);
    // A glyph of aFontContainerList (not owned, may be null). Unless aTemp it enters gsNew.
    TGlyphContainer(TFontContainer* aFontContainerList, bool aTemp);
    TGlyphContainer(const TGlyphContainer&) = delete;
    TGlyphContainer& operator=(const TGlyphContainer&) = delete;
    ~TGlyphContainer() override;

    // The code point that best stands for the glyph when text is made of it: the lowest one that is
    // neither a control character nor in the Private Use Area U+E000 .. U+F8FF. Failing that, the last
    // code point looked at, except that a control character after one of NUL, tab, line feed or
    // carriage return keeps that earlier one. -1 for an unmapped glyph. Sorts fCodepoints ascending,
    // and they stay sorted.
    int32_t PreferredCodePoint();

    TFontContainer* FontContainer() const { return fFontContainer; }
    TGlyphLayers* Layers() const { return fLayers.get(); }
    // The glyph's index (glyph id) in its font, as the font last numbered it.
    int32_t GlyphIndex() const { return fGlyphIndex; }
    void SetGlyphIndex(int32_t aValue) { fGlyphIndex = aValue; }

    // fStates := (fStates + aEnter) - aLeave.
    void DoStateChange(TGlyphContainerStates aEnter, TGlyphContainerStates aLeave);
    // fFlags := (fFlags + aEnter) - aLeave.
    void DoFlagChange(TGlyphContainerFlags aEnter, TGlyphContainerFlags aLeave);
    void ClearFlags() { fFlags = TGlyphContainerFlags(); }

    // The metric expressions. The setters trim the value and always mark gsPropertyChanged.
    const std::u16string& ExpressionLSB() const { return fExpressionLSB; }
    const std::u16string& ExpressionRSB() const { return fExpressionRSB; }
    const std::u16string& ExpressionAW() const { return fExpressionAW; }
    const std::u16string& ExpressionTSB() const { return fExpressionTSB; }
    const std::u16string& ExpressionBSB() const { return fExpressionBSB; }
    const std::u16string& ExpressionAH() const { return fExpressionAH; }
    void SetExpressionLSB(const std::u16string& aValue);
    void SetExpressionRSB(const std::u16string& aValue);
    void SetExpressionAW(const std::u16string& aValue);
    void SetExpressionTSB(const std::u16string& aValue);
    void SetExpressionBSB(const std::u16string& aValue);
    void SetExpressionAH(const std::u16string& aValue);
    // All six set to empty through the setters.
    void ClearExpressions();

    // The lowest code point; -1 for an unmapped glyph.
    int32_t FirstCodePoint() const;

    // The counter of references to the glyph: composite use, and the scratch count of the layout
    // model's set tests.
    void Reference() { ++fReferenceCounter; }
    void Dereference() { --fReferenceCounter; }
    void ClearReferences() { fReferenceCounter = 0; }

    // The glyph's OpenType class: the user's choice, or the calculated one while the choice is gotAuto.
    TGlyphOpenTypeType OTTypeUsed() const {
        return fOTType == TGlyphOpenTypeType::gotAuto ? fOTTypeCalc : fOTType;
    }
    // Stores the calculated class without marking the glyph changed.
    void SetOTTypeCalc(TGlyphOpenTypeType aValue) { fOTTypeCalc = aValue; }
    // Prepares the glyph for the calculation of its OpenType class: the calculated ligature component
    // count starts again at 0. The class itself is derived from the glyph's code point and name by the
    // glyph naming services; until they are part of the font, aRecalcOTType changes nothing more.
    void InitOTTypeCalc(bool aRecalcOTType);

    // The outline of the default master layer; null without one.
    TOutlineBase* MainOutline() const;
    // True for the glyph's own index, else when any layer uses that glyph as a component, directly or
    // through nested components.
    bool UsesGlyph(int32_t aGlyphIndex) const;

    std::unique_ptr<TGlyphLayers> fLayers;
    TIntegerList fCodepoints;
    TFontContainer* fFontContainer = nullptr;
    std::u16string fName;
    TGlyphContainerStates fStates;
    int32_t fGlyphIndex = -1;
    std::u16string fExpressionLSB;
    std::u16string fExpressionRSB;
    std::u16string fExpressionAW;
    std::u16string fExpressionTSB;
    std::u16string fExpressionBSB;
    std::u16string fExpressionAH;
    TGlyphContainerFlags fFlags;
    int32_t fReferenceCounter = 0;
    TGlyphOpenTypeType fOTType = TGlyphOpenTypeType::gotAuto;
    TGlyphOpenTypeType fOTTypeCalc = TGlyphOpenTypeType::gotUnassigned;
    int32_t fLigaCompCount = 2;
    int32_t fLigaCompCountCalc = 0;
};

} // namespace qm
