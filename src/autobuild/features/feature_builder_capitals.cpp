// Small and petite capitals (smcp, c2sc, pcap, c2pc) from glyph-name suffixes, and capital spacing
// (cpsp), all for Latin.
#include "autobuild/features/builder_helpers.h"
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/script_tags.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_single.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/glyph_class_list.h"
#include "outline/outline_metrics.h"
#include "variation/font_masters.h"

#include <algorithm>

namespace qm {

using feature_build::HasCategory;
using feature_build::UnicodeInfo;

namespace {

// Builds capital substitutions and capital spacing by scanning the glyphs of the font and reading
// their names and Unicode data. AddCapitals picks a table row by feature tag, collects base glyphs
// and their small forms in two parallel lists and only then makes a single substitution lookup
// from them. AddCapitalSpacing likewise gathers its glyphs first, then writes a positioning item
// for each one whose amount is positive. Both leave the feature set without a new lookup when
// nothing was collected, and both attach what they build to the latn script.
struct TCapitalsRow {
    uint32_t Tag;
    // The tag's own suffix, that of the counterpart feature, and a short one shared by both. Any
    // match qualifies, so their order gives no priority.
    const char16_t* Suffixes[3];
    // Asks for an extra pass that looks the base up under the upper-cased name, so a.sc can serve
    // a in smcp and A in c2sc.
    bool UpperCasePass;
    // Keeps two rows apart although they share suffixes: A.sc stays out of smcp because A is an
    // upper-case letter, and a.sc stays out of the plain c2sc pass because a is a lower-case one.
    // Other categories pass in both, so one.sc can serve the digit in either feature.
    TGeneralCategory ExcludedBaseCategory;
    const char16_t* LookupName;
};

const TCapitalsRow kCapitalsRows[] = {
    {FeatureTag("smcp"), {u"smcp", u"c2sc", u"sc"}, false, TGeneralCategory::gcUppercaseLetter, u"latn_smcp"},
    {FeatureTag("c2sc"), {u"c2sc", u"smcp", u"sc"}, true, TGeneralCategory::gcLowercaseLetter, u"latn_c2sc"},
    {FeatureTag("pcap"), {u"pcap", u"c2pc", u"pc"}, false, TGeneralCategory::gcUppercaseLetter, u"latn_pcap"},
    {FeatureTag("c2pc"), {u"c2pc", u"pcap", u"pc"}, true, TGeneralCategory::gcLowercaseLetter, u"latn_c2pc"},
};

bool LastSuffixIsOneOf(const TComplexGlyphName& aName, const TCapitalsRow& aRow) {
    return std::any_of(std::begin(aRow.Suffixes), std::end(aRow.Suffixes),
                       [&](const char16_t* aSuffix) { return aName.LastSuffixEquals(aSuffix); });
}

// A category other than aExcluded (a glyph without one has none other).
bool HasCategoryOtherThan(TGlyphContainer* aGlyph, TGeneralCategory aExcluded) {
    return aGlyph != nullptr && UnicodeInfo(aGlyph) != nullptr && aGlyph->GeneralCategory() != aExcluded;
}

// The decompositions whose capitals are spaced: none, canonical and <compat>.
bool HasSpacedDecomposition(TGlyphContainer* aGlyph) {
    // Fullwidth A (U+FF21, <wide>) is left out by this test, while the digraph U+01C4 (<compat>)
    // passes.
    const TUnicodeMapping* info = UnicodeInfo(aGlyph);
    return info != nullptr && (info->DecompositionType == TDecompositionType::dtNone ||
                               info->DecompositionType == TDecompositionType::dtCanonical ||
                               info->DecompositionType == TDecompositionType::dtCompatibility);
}

bool IsSpacedCase(TGlyphContainer* aGlyph, TGeneralCategory aCategory) {
    return HasCategory(aGlyph, aCategory) && HasSpacedDecomposition(aGlyph);
}

} // namespace

void TOpenTypeFeatureBuilder::AddCapitals(uint32_t aTag) {
    // Lives until the method returns, so the early returns below are covered as well.
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    const TCapitalsRow* row = nullptr;
    for (const TCapitalsRow& candidate : kCapitalsRows) {
        if (candidate.Tag == aTag) {
            row = &candidate;
        }
    }
    if (row == nullptr) {
        return;
    }
    // Names without any of the row's suffixes are not parsed.
    const auto mayCarrySuffix = [row](const std::u16string& aName) {
        // A substring test is only a first filter: "sc" may also occur inside a base name, so
        // LastSuffixIsOneOf still decides on the parsed name.
        return std::any_of(std::begin(row->Suffixes), std::end(row->Suffixes), [&](const char16_t* aSuffix) {
            return aName.find(aSuffix) != std::u16string::npos;
        });
    };
    // Parallel lists: forms[i] replaces bases[i], so an Add to one needs an Add to the other.
    TGlyphContainerList bases;
    TGlyphContainerList forms;
    const auto collect = [&](bool aUpperCase, TGeneralCategory aExcluded) {
        for (TGlyphContainer* glyph : *fFontContainer) {
            if (!mayCarrySuffix(glyph->Name())) {
                continue;
            }
            TComplexGlyphName name(glyph->Name());
            // When ToUpperCase reports false, the glyph is left to the plain pass that follows.
            if (aUpperCase && !name.ToUpperCase()) {
                continue;
            }
            if (!LastSuffixIsOneOf(name, *row)) {
                continue;
            }
            // Only the last suffix comes off, so a.ss01.sc becomes the form of a.ss01 and not of
            // a. The first form found for a base wins, since a single substitution has one output
            // for each input.
            TGlyphContainer* base = GlyphNamed(name.GlyphNameWithoutLastSuffix());
            if (base == nullptr || bases.Contains(base)) {
                continue;
            }
            // The category is read from the name without any suffix, because an alternate such as
            // a.ss01 may have no code point of its own to tell its case.
            if (!HasCategoryOtherThan(GlyphNamed(name.GlyphNameWithoutSuffix()), aExcluded)) {
                continue;
            }
            bases.Add(base);
            forms.Add(glyph);
        }
    };
    // Runs before the plain pass, so where both a.sc and A.sc exist, A takes the form found
    // through the upper-cased name and the later pass skips it.
    if (row->UpperCasePass) {
        collect(true, TGeneralCategory::gcLowercaseLetter);
    }
    collect(false, row->ExcludedBaseCategory);

    if (aTag == FeatureTag("smcp") || aTag == FeatureTag("pcap")) {
        // Dotless i takes the small capital of i, final sigma that of sigma; every pair is looked at, so
        // i and i.ss01 both give their dotless forms theirs.
        const int32_t pairs = bases.Count();
        for (int32_t i = 0; i < pairs; ++i) {
            TComplexGlyphName baseName(bases[i]->Name());
            const std::u16string plain = baseName.GlyphNameWithoutSuffix();
            if (plain == u"i") {
                // Only the base part changes and the suffixes stay, so i.ss01 leads to
                // idotless.ss01.
                baseName.SetBase(u"idotless");
            } else if (plain == u"sigma-grek") {
                baseName.SetBase(u"finalsigma");
            } else {
                continue;
            }
            TGlyphContainer* extra = GlyphNamed(baseName.GlyphName());
            // A dotless i or final sigma that has a small capital of its own is already in bases
            // and keeps it.
            if (extra != nullptr && !bases.Contains(extra)) {
                bases.Add(extra);
                forms.Add(forms[i]);
            }
        }
    }
    if (bases.Count() == 0) {
        return;
    }
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBSingleLookup::Create, row->LookupName);
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    AttachLookup(ScriptTag("latn"), aTag, lookup);
    FillSingleSubstitution(subTable, bases, forms);
    lookup->SortItems();
}

void TOpenTypeFeatureBuilder::AddCapitalSpacing(int32_t aCPSPKind, double aCPSPFactor) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    const int32_t unitsPerEm =
        fFontContainer->GlobalMetrics() != nullptr ? fFontContainer->GlobalMetrics()->fUnitsPerEm : 0;
    // With a nonzero kind all glyphs share one amount, a part of the em: 1000 units and a factor
    // of 0.1 give 1000 * 0.5 * 0.1 = 50 for each side.
    const int32_t emShare = aCPSPKind != 0 ? RoundToInt(unitsPerEm * 0.5 * aCPSPFactor) : 0;

    TGlyphContainerList candidates;
    for (TGlyphContainer* glyph : *fFontContainer) {
        TOutlineMetrics* metrics = glyph->DefaultMetrics();
        // Skips glyphs without an advance, such as zero-width marks. It also ensures that
        // DefaultMetrics is not null when the candidates are measured below.
        if (metrics == nullptr || metrics->IntValueAW() <= 0) {
            continue;
        }
        bool spaced = false;
        if (IsEuropeanScript(static_cast<uint32_t>(glyph->GetScriptEnum())) &&
            IsSpacedCase(glyph, TGeneralCategory::gcUppercaseLetter)) {
            spaced = true;
        } else {
            const TComplexGlyphName name(glyph->Name());
            if (name.LastSuffixEquals(u"case")) {
                TGlyphContainer* base = GlyphNamed(name.GlyphNameWithoutLastSuffix());
                spaced = base != nullptr && IsEuropeanScript(static_cast<uint32_t>(base->GetScriptEnum())) &&
                         IsSpacedCase(base, TGeneralCategory::gcLowercaseLetter);
            } else if (!name.ContainsSuffix(u"smcp") && name.Ligatures().Count() > 0) {
                // A ligature is spaced only if all its components are capitals: T_H qualifies, T_h
                // stops the loop at h.
                spaced = true;
                for (int32_t i = 0; i < name.Ligatures().Count() && spaced; ++i) {
                    spaced =
                        IsSpacedCase(GlyphNamed(name.Ligatures()[i]), TGeneralCategory::gcUppercaseLetter);
                }
            }
        }
        if (spaced) {
            candidates.Add(glyph);
        }
    }
    if (candidates.Count() == 0) {
        return;
    }
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGPOSSingleLookup::Create, u"latn_cpsp");
    AttachLookup(ScriptTag("latn"), "cpsp", lookup);
    auto* subTable = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
    TFontMaster* defaultMaster =
        fFontContainer->FontMasters() != nullptr ? fFontContainer->FontMasters()->DefaultMaster() : nullptr;
    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    for (TGlyphContainer* candidate : candidates) {
        // Kind 0 scales with the glyph's own advance: a width of 600 and a factor of 0.1 give 30
        // for each side.
        const int64_t v =
            aCPSPKind == 0 ? RoundToInt(candidate->DefaultMetrics()->ValueAW() * 0.5 * aCPSPFactor) : emShare;
        if (v <= 0) {
            continue;
        }
        auto item = std::make_unique<TGPOSSingle>(fFeatureSet, classes->ForceByGlyph(candidate));
        TGPOSValueLayerMasterPrimary* layer = item->Layers().AddMaster(defaultMaster);
        // The value record's fields are 16-bit: a larger share stops at the largest value.
        layer->Value()->fXPlacement = ClampToInt16(v);
        // The doubling is done in 64 bits before the clamp, so a v of 20000 gives 40000 and then
        // 32767, while the placement stays at 20000.
        layer->Value()->fXAdvance = ClampToInt16(2 * v);
        subTable->Items().Add(std::move(item));
    }
}

} // namespace qm
