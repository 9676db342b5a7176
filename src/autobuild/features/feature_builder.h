#pragma once
// TOpenTypeFeatureBuilder: generates OpenType layout for a font from its glyph names, the Unicode
// properties of its glyphs and its glyph anchors, straight into a layout feature set. A caller creates a
// builder for one command, runs the Add operations the user chose and frees it; from creation to
// destruction the font is in a fast glyph-name lookup period, so its glyph list and names must not change
// meanwhile. The builder brackets nothing for undo or change events (its caller does) and leaves the
// reference counters to be recomputed by its caller afterwards.
//
// Conventions every feature operation shares:
// - RenewLookup gives a fresh empty lookup that takes the place of an older one of the same name (its
//   position in the lookup list, its features and the context rules that call it); a first lookup of a
//   name is appended.
// - Lookups are wired through TOpenTypeFeatureSet::AddLookupToFeature: every language system of the
//   script, and for latn the DFLT script too when the set has one.
// - Per-script operations visit fScripts in order and skip codes that are no known script.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "layout/model/feature_set.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractGSUBSimpleLookupSub;
class TComplexGlyphName;
class TFontContainer;
class TGlyphClass;
class TGlyphContainer;
class TGSUBSimpleItem;
class TOpenTypeScripts;
class TAnchorClass;

// Category masks of CollectSuffixVariants: bit n for general category n.
inline constexpr uint32_t kCategoryMaskLetters = 3;
inline constexpr uint32_t kCategoryMaskNonspacingMark = 32;

class TOpenTypeFeatureBuilder : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureBuilder, TObjectEx)
public:
    explicit TOpenTypeFeatureBuilder(TFontContainer* aFontContainer);
    TOpenTypeFeatureBuilder(const TOpenTypeFeatureBuilder&) = delete;
    TOpenTypeFeatureBuilder& operator=(const TOpenTypeFeatureBuilder&) = delete;
    ~TOpenTypeFeatureBuilder() override;

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    // The set written to; the font's own unless a caller points the builder at another before running.
    void SetFeatureSet(TOpenTypeFeatureSet* aValue) { fFeatureSet = aValue; }
    TFontContainer* FontContainer() const { return fFontContainer; }
    const TOpenTypeScripts& Scripts() const { return *fScripts; }
    // The Latin mark class of the anchor class "top" once AddAnchorBased made its mark lookup; nil before.
    TGlyphClass* ClassMarkTop() const { return fClassMarkTop; }
    // The widest rounded ink width of the marks that have "narrow" variants; -1 when none is above 0.
    int32_t NarrowWidth() const { return fNarrowWidth; }
    // The glyphs that already received an item in the ligature or historical-forms lookup being built.
    TGlyphContainerList& Ligatures() { return fLigatures; }

    // Mark to base, mark to mark and mark to ligature for every anchor class and script (features mark
    // and mkmk), then the composition steps that hang off them.
    void AddAnchorBased();
    // Cursive attachment from entry and exit anchors (feature curs), one lookup per script.
    void AddCursivePositioning();

    // The composition (ccmp) steps that AddAnchorBased runs per script after its anchor classes: for
    // latn first the dotless, narrow, case and cap mark forms, then the stacked marks. Nothing is built
    // here yet; a composer sets this to build them.
    using TCompositionStep = void (*)(TOpenTypeFeatureBuilder& aBuilder, uint32_t aScript);
    void SetCompositionStep(TCompositionStep aStep) { fCompositionStep = aStep; }

    // ---- shared operations of the feature builds

    // A fresh empty lookup of the class and name (see the head of this file).
    TAbstractFeatureSetLookup* RenewLookup(TFeatureSetLookupClass aLookupClass, const std::u16string& aName);
    void DeleteLookupByName(std::u16string_view aName);
    // A fresh empty named class: an existing class of the name is removed first.
    TGlyphClass* RenewClass(const std::u16string& aName);
    // Pairs every glyph whose last suffix is aSuffix with its base glyph (name without the last suffix):
    // each base once, and with aCategoryMask not 0 only a base whose category has its bit set.
    void CollectSuffixVariants(TGlyphContainerList& aBases, TGlyphContainerList& aVariants,
                               std::u16string_view aSuffix, uint32_t aCategoryMask);
    // One single-substitution item per position of the two lists; nothing when their lengths differ.
    void FillSingleSubstitution(TAbstractGSUBSimpleLookupSub* aSubTable, const TGlyphContainerList& aInputs,
                                const TGlyphContainerList& aOutputs);
    // The glyph of ligature component aIndex: the component with the name's suffixes, else the bare
    // component when it is a mark (a suffixed ligature borrows no unsuffixed letter), else, when neither
    // name exists, the glyph of the component text alone.
    TGlyphContainer* FindComponentGlyph(const TComplexGlyphName& aName, int32_t aIndex);
    // An item of one input class per component glyph and aGlyph's class as output: false, adding
    // nothing, when a component has no glyph, the first component is a mark, or the component count
    // is not aCount (with aExact) or below it (without).
    bool AddLigatureFromName(TAbstractGSUBSimpleLookupSub* aSubTable, TGlyphContainer* aGlyph,
                             const TComplexGlyphName& aName, int32_t aCount, bool aExact);
    // An item from the glyphs of the component code points to aGlyph (listed in aDone once); false,
    // adding nothing, when aGlyph is nil, a code point has no glyph, or aGlyph is done already and
    // repeats are not allowed.
    bool AddComposition(TAbstractGSUBSimpleLookupSub* aSubTable, TGlyphContainerList& aDone, bool aRepeat,
                        TGlyphContainer* aGlyph, std::initializer_list<int64_t> aComponents);
    // The same with the target given by name or by code point.
    bool AddCompositionByName(TAbstractGSUBSimpleLookupSub* aSubTable, TGlyphContainerList& aDone,
                              bool aRepeat, const std::u16string& aName,
                              std::initializer_list<int64_t> aComponents);
    bool AddCompositionByCodePoint(TAbstractGSUBSimpleLookupSub* aSubTable, TGlyphContainerList& aDone,
                                   bool aRepeat, int64_t aCodePoint,
                                   std::initializer_list<int64_t> aComponents);
    // The first item with exactly one input class holding the same glyphs as aClass; nil when none.
    static TGSUBSimpleItem* FindItemBySingleInput(const TAbstractGSUBSimpleLookupSub* aSubTable,
                                                  const TGlyphClass* aClass);
    // Sets ignore marks, and right to left for a right-to-left script.
    static void SetIgnoreMarksAndDirection(TAbstractFeatureSetLookup* aLookup, uint32_t aScript);

    // The glyph of that exact name; nil when none.
    TGlyphContainer* GlyphNamed(const std::u16string& aName);

private:
    // The mark, mark-to-mark and mark-to-ligature build of one anchor class for one script.
    // aScriptHasAnchors: some glyph of exactly that script carries anchors.
    void BuildAnchorClass(uint32_t aScript, TAnchorClass* aAnchorClass, bool aScriptHasAnchors);
    void BuildCursive(uint32_t aScript);
    void AttachLookup(uint32_t aScript, const char (&aFeature)[5], TAbstractFeatureSetLookup* aLookup);

    TFontContainer* fFontContainer;
    TGlyphContainerList fLigatures;
    std::unique_ptr<TOpenTypeScripts> fScripts;
    TGlyphClass* fClassMarkTop = nullptr;
    int32_t fNarrowWidth = -1;
    TOpenTypeFeatureSet* fFeatureSet;
    TCompositionStep fCompositionStep = nullptr;
    // Holds the font's fast glyph-name lookup period open from creation to destruction.
    std::optional<TFastGlyphNameSearchScope> fFastNames;
};

} // namespace qm
