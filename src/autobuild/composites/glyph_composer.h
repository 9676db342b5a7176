#pragma once
// TGlyphComposer: which existing glyphs of a font one glyph should be composed of, in drawing order
// (base first). It reads the glyph's recipe in the decomposition set (TAnchorComposites) and turns its
// members into glyphs, preferring precomposed and stacked-mark glyphs for runs of members and the font's
// variants (".case", ".narrow", ".cap", the glyph's own suffix); a glyph without recipe whose name joins
// mark glyph names with "_" is composed of those marks. The font is not changed.

#include "foundation/base_object.h"
#include "foundation/integer_list.h"
#include "rtl/lists.h"
#include "rtl/string_list.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TCommonComposite;
class TCommonCompositeMember;
class TFontContainer;
class TGlyphContainer;

// The result of a glyph search.
struct TCompositeInfo {
    bool Valid = false;
    TGlyphContainer* Glyph = nullptr;
    bool IsMark = false;

    void Done(TGlyphContainer* aGlyph, bool aIsMark) {
        Valid = true;
        Glyph = aGlyph;
        IsMark = aIsMark;
    }
};

// One component of a composition.
class TGlyphComponent {
public:
    TGlyphComponent() = default;
    TGlyphComponent(const TGlyphComponent&) = delete;
    TGlyphComponent& operator=(const TGlyphComponent&) = delete;

    // Filled from a recipe member; with aToLowerCase only the lower-case form of its first code point.
    void BasedOn(TCommonCompositeMember& aCommonCompositeMember, bool aToLowerCase);
    // The member can be supplied by this component: a shared code point, else a shared glyph name.
    bool Matches(const TCommonCompositeMember& aCommonCompositeMember) const;
    int32_t FirstCodePoint() const { return CodePoints.Count() > 0 ? CodePoints.Items(0) : -1; }

    TGlyphContainer* Glyph = nullptr;
    int32_t MasterCodePoint = -1;
    bool IsMark = false;
    TStringList GlyphNames;
    TIntegerList CodePoints;
};

class TComposition : public TObjectList<TGlyphComponent> {
public:
    explicit TComposition(TFontContainer* aFontContainer) : fFontContainer(aFontContainer) {}

    // One glyph of the font standing for all components from aIndex to the last: a recipe's glyph, else
    // a stacked-mark glyph named after the components' glyph names.
    TCompositeInfo FindComposite(int32_t aIndex, bool aBaseAsSmallCap) const;
    // The nearest component before aIndex whose first code point is no mark; nullptr when none (or a
    // component without code points comes first).
    TGlyphComponent* GetFirstNonMarkBefore(int32_t aIndex) const;

    TFontContainer* fFontContainer;
};

class TGlyphComposer : public TObjectEx {
    QM_CLASS(TGlyphComposer, TObjectEx)
public:
    TGlyphComposer(TFontContainer* aFontContainer, int32_t aNarrowWidth);
    ~TGlyphComposer() override;
    TGlyphComposer(const TGlyphComposer&) = delete;
    TGlyphComposer& operator=(const TGlyphComposer&) = delete;

    // Analyses the name and code point of the glyph at aIndex and chooses CommonComposite; IsValid stays
    // false and the composition empty.
    void ComposeByGlyph(int32_t aIndex);
    // Fills the composition from CommonComposite (when set).
    void ComposeByComposite();
    // Fills the composition from a name of mark glyph names joined by "_"; valid only when every part
    // is an existing mark glyph.
    void ComposeByLigatureName(int32_t aIndex);
    TCompositeInfo FindGlyph(const TGlyphComponent& aGlyphComponent) const;
    // Every component is a mark (true for an empty composition).
    bool IsMark() const;

    bool IsValid() const { return fIsValid; }
    TComposition& Composition() const { return *fComposition; }
    int32_t MasterCodepoint() const { return fMasterCodepoint; }
    const std::u16string& GlyphNameSuffix() const { return fGlyphNameSuffix; }
    bool BaseAsSmallCap() const { return fBaseAsSmallCap; }
    TCommonComposite* CommonComposite() const { return fCommonComposite; }

private:
    // The font has the glyph for aCodePoint with an advance width above 0 and below the narrow width.
    bool IsNarrowBase(int32_t aCodePoint) const;
    // The font's glyph aName + "." + aSuffix; nullptr when it has none.
    TGlyphContainer* Variant(const std::u16string& aName, const std::u16string& aSuffix) const;
    // Whether a capital form of the mark should follow the base before position aSplit.
    bool WantsCaseForm(const TComposition& aWork, int32_t aSplit, int32_t aCombiningClass) const;

    bool fIsValid = false;
    TFontContainer* fFontContainer;
    std::unique_ptr<TComposition> fComposition;
    int32_t fMasterCodepoint = -1;
    std::u16string fGlyphNameBase;
    std::u16string fGlyphNameSuffix;
    bool fBaseAsSmallCap = false;
    TCommonComposite* fCommonComposite = nullptr;
    int32_t fNarrowWidth;
};

// The Unicode data's general category of the code point is a nonspacing mark.
bool IsNonspacingMarkCodePoint(int32_t aCodePoint);

} // namespace qm
