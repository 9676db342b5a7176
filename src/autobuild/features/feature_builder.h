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
// - The generating operations edit the feature set in one batch each (TFeatureSetUpdateGuard): the
//   lookups they renew and delete are counted once, when the operation ends, not at every deletion.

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
class TGSUBSimpleList;
class TOpenTypeFeature;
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
    // latn first the dotless, narrow, case and cap mark forms, then the stacked marks
    // (BuildComposition). A caller may put another step in their place.
    using TCompositionStep = void (*)(TOpenTypeFeatureBuilder& aBuilder, uint32_t aScript);
    void SetCompositionStep(TCompositionStep aStep) { fCompositionStep = aStep; }
    // The standard composition step: the Latin mark forms for latn, then the stacked marks of aScript.
    void BuildComposition(uint32_t aScript);

    // ---- substitutions from glyph-name suffixes (feature_builder_substitutions.cpp)

    // x.T becomes the form of x for feature T, per script of the script loop: S_T, or common_T when
    // no base is of exactly that script.
    void AddGenericSubst(uint32_t aTag);
    // ss00 ... ss99, swsh, salt (which also takes latn_ss01), cv00 ... cv99 (alternates).
    void AddStylisticSets();
    void AddSwash();
    void AddSalt();
    void AddCharacterVariants();
    // s -> long s and the .hist forms; with aInclude false the lookup goes.
    void AddHist(bool aInclude);
    void AddOrnaments();
    // The numero ligature and the ordinal forms after figures (with aOrdinalsExt also after ordinals).
    void AddOrdinals(bool aOrdinalsExt);

    // ---- fractions (feature_builder_fractions.cpp)

    // numr and dnom, then frac: contextual diagonal fractions from the numerator and denominator forms
    // (aMathProof: the variant that leaves dates alone and takes parentheses), else ligatures onto the
    // precomposed fractions.
    void AddFractions(bool aMathProof);
    // afrc: ligatures onto the glyphs named like "onehalf.afrc".
    void AddAltFractions();

    // ---- ligatures (feature_builder_ligatures.cpp)

    void AddLigaturesLiga(bool aInclude);
    void AddLigaturesDlig();
    void AddLigaturesHlig(bool aInclude);

    // ---- positional and localised forms (feature_builder_forms.cpp)

    // init, medi, fina, isol for every script; med2, fin2, fin3 for syrc only.
    void AddIMF(uint32_t aTag);
    // Glyphs with a "locl..." suffix, one lookup per language.
    void AddLoclCustom();
    // The fixed Catalan, Dutch, Romanian and Turkish sets.
    void AddLoclCommon();
    // The lookup in the locl feature of that language system, made when missing; the feature.
    TOpenTypeFeature* AddLoclLookup(uint32_t aScript, uint32_t aLanguage, TAbstractFeatureSetLookup* aLookup);
    // The lookup in the language system's own locl feature when it has one, else aFeature shared.
    void ShareLoclFeature(uint32_t aScript, uint32_t aLanguage, TOpenTypeFeature* aFeature,
                          TAbstractFeatureSetLookup* aLookup);

    // ---- access all alternates (feature_builder_alternates.cpp)

    // Every single and alternate substitution present gathered into aalt_substitutes and
    // aalt_alternates, attached to aalt everywhere. Runs last; running it again gives the same lookups.
    void AddAalt();

    // ---- capitals (feature_builder_capitals.cpp)

    // smcp, c2sc, pcap or c2pc from the suffixes of small and petite capitals.
    void AddCapitals(uint32_t aTag);
    // cpsp: capitals spaced by aCPSPFactor of their advance (aCPSPKind 0) or of the em (otherwise),
    // half on each side.
    void AddCapitalSpacing(int32_t aCPSPKind, double aCPSPFactor);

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
    bool AddLigatureFromName(TGSUBSimpleList& aItems, TGlyphContainer* aGlyph, const TComplexGlyphName& aName,
                             int32_t aCount, bool aExact);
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
    // Some glyph name carries aSuffix as one of its suffixes (the names are read once, on first use).
    bool SuffixOccurs(std::u16string_view aSuffix);
    // The glyph mapped to the code point; nil when none.
    TGlyphContainer* GlyphOfCodePoint(int64_t aCodePoint);
    // Pairs glyphs of one script (or of the undetermined scripts) with their forms for feature aTag.
    void CollectSuffixPairs(uint32_t aScript, uint32_t aTag, std::u16string_view aSuffix,
                            uint32_t aCategoryMask, TGlyphContainerList& aBases,
                            TGlyphContainerList& aVariants);
    // Appends the glyphs of both code points when both exist.
    void AddCodePointPair(TGlyphContainerList& aBases, TGlyphContainerList& aVariants, int64_t aCodePoint,
                          int64_t aVariantCodePoint);
    void AttachLookup(uint32_t aScript, uint32_t aFeatureTag, TAbstractFeatureSetLookup* aLookup);

private:
    // The mark, mark-to-mark and mark-to-ligature build of one anchor class for one script.
    // aScriptHasAnchors: some glyph of exactly that script carries anchors.
    void BuildAnchorClass(uint32_t aScript, TAnchorClass* aAnchorClass, bool aScriptHasAnchors);
    void BuildCursive(uint32_t aScript);
    void BuildGenericSubst(uint32_t aTag, uint32_t aScript);
    void BuildCharacterVariant(uint32_t aTag);
    void BuildOrdinalLookups(TGlyphContainerList& aBases, TGlyphContainerList& aForms, bool aOrdinalsExt);
    bool BuildContextualFractions(bool aMathProof);
    void BuildPrecomposedFractions();
    void BuildLigatures(uint32_t aTag, uint32_t aScript, bool aInclude);
    // The wrapper of AddLigatureFromName that gives every glyph one item per lookup (fLigatures).
    bool AddLigatureOnce(TAbstractGSUBSimpleLookupSub* aSubTable, TGlyphContainer* aGlyph,
                         const TComplexGlyphName& aName, int32_t aCount, bool aExact);
    void BuildPositionalForms(uint32_t aTag, uint32_t aScript);
    void BuildLoclLanguage(const std::u16string& aLanguage);
    void BuildDotlessComposition();
    // The narrow, case and cap builds of the Latin mark forms.
    enum class TMarkFormKind : uint8_t { mfNarrow, mfCase, mfCap };
    void BuildMarkFormComposition(TMarkFormKind aKind);
    void BuildStackedMarks(uint32_t aScript);
    // Drops every item after the first one with the same single input, with a warning naming the
    // lookup: a single substitution can map a glyph only once.
    void DropRepeatedInputs(TAbstractFeatureSetLookup* aLookup, TAbstractGSUBSimpleLookupSub* aSubTable);
    void AttachLookup(uint32_t aScript, const char (&aFeature)[5], TAbstractFeatureSetLookup* aLookup);

    TFontContainer* fFontContainer;
    TGlyphContainerList fLigatures;
    std::unique_ptr<TOpenTypeScripts> fScripts;
    TGlyphClass* fClassMarkTop = nullptr;
    int32_t fNarrowWidth = -1;
    TOpenTypeFeatureSet* fFeatureSet;
    TCompositionStep fCompositionStep;
    // Every suffix of the font's glyph names; the names stay as they are while the builder lives.
    struct TSuffixIndex;
    std::unique_ptr<TSuffixIndex> fSuffixIndex;
    // Holds the font's fast glyph-name lookup period open from creation to destruction.
    std::optional<TFastGlyphNameSearchScope> fFastNames;
};

} // namespace qm
