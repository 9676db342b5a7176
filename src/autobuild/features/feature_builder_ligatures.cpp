// Ligature features from glyphs whose names join their components with "_": standard and
// discretionary ligatures per script, historical ligatures for Latin.
#include "autobuild/features/feature_builder.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/lookups/gsub/gsub_simple_items.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"

namespace qm {

namespace {

// The usual Latin ligatures: the target by code point (0 for none), else by name, and its components.
struct TPresetLigature {
    int64_t CodePoint;
    const char16_t* Name;
    std::initializer_list<int64_t> Components;
};

// The rows with a code point also carry a name, so a font without the encoded glyph can still
// supply f_i by name. The rows with 0 are searched by name only.
const TPresetLigature kPresetLatinLigatures[] = {
    {0xFB03, u"f_f_i", {'f', 'f', 'i'}},
    {0xFB04, u"f_f_l", {'f', 'f', 'l'}},
    {0xFB00, u"f_f", {'f', 'f'}},
    {0xFB01, u"f_i", {'f', 'i'}},
    {0xFB02, u"f_l", {'f', 'l'}},
    {0, u"T_h", {'T', 'h'}},
    {0, u"c_t", {'c', 't'}},
    {0, u"s_p", {'s', 'p'}},
    {0, u"s_t", {'s', 't'}},
};

} // namespace

// Adds the glyph at most once for as long as fLigatures is not cleared. The glyph is recorded only
// after its item was made, so one that failed can be tried again. Callers must clear fLigatures
// before they start a new lookup.
bool TOpenTypeFeatureBuilder::AddLigatureOnce(TAbstractGSUBSimpleLookupSub* aSubTable,
                                              TGlyphContainer* aGlyph, const TComplexGlyphName& aName,
                                              int32_t aCount, bool aExact) {
    if (fLigatures.Contains(aGlyph) || !AddLigatureFromName(aSubTable, aGlyph, aName, aCount, aExact)) {
        return false;
    }
    fLigatures.Add(aGlyph);
    return true;
}

// With aInclude false the lookups are still renewed but then deleted, so the call also removes
// liga lookups made before.
void TOpenTypeFeatureBuilder::AddLigaturesLiga(bool aInclude) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    for (TOpenTypeScript* script : *fScripts) {
        BuildLigatures(FeatureTag("liga"), script->OpenTypeScriptEnum(), aInclude);
    }
}

void TOpenTypeFeatureBuilder::AddLigaturesDlig() {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    for (TOpenTypeScript* script : *fScripts) {
        BuildLigatures(FeatureTag("dlig"), script->OpenTypeScriptEnum(), true);
    }
}

// Fills one lookup for one script and feature, first from the preset table (Latin liga only) and
// then from glyph names ending in the tag. The lookup is attached only if it has items and
// aInclude is set, and is deleted otherwise.
void TOpenTypeFeatureBuilder::BuildLigatures(uint32_t aTag, uint32_t aScript, bool aInclude) {
    // Cleared for each script, because a Common glyph used for one script must be available again
    // for the next.
    fLigatures.Clear();
    if (!IsKnownScriptCode(aScript)) {
        return;
    }
    const std::u16string tagText = TOpenTypeFeatureTagRec(aTag).ToWideString();
    TAbstractFeatureSetLookup* lookup =
        RenewLookup(&TGSUBLigatureLookup::Create, TOpenTypeScriptTag(aScript).ToString() + u"_" + tagText);
    SetIgnoreMarksAndDirection(lookup, aScript);
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    if (aScript == ScriptTag("latn") && aTag == FeatureTag("liga")) {
        for (const TPresetLigature& preset : kPresetLatinLigatures) {
            // The encoded glyph comes first and the name is the second choice. Both calls work
            // with fLigatures, the same list that AddLigatureOnce checks in the scan below.
            if (preset.CodePoint != 0 &&
                AddCompositionByCodePoint(subTable, fLigatures, false, preset.CodePoint, preset.Components)) {
                continue;
            }
            AddCompositionByName(subTable, fLigatures, false, preset.Name, preset.Components);
        }
    }
    for (TGlyphContainer* glyph : *fFontContainer) {
        // A cheap text search before parsing. It also lets through names that have the tag
        // elsewhere, so the last suffix is checked below.
        if (glyph->Name().find(tagText) == std::u16string::npos) {
            continue;
        }
        // Common and Inherited glyphs (exclam_exclam.dlig) serve every script.
        const auto glyphScript = static_cast<uint32_t>(glyph->GetScriptEnum());
        if (glyphScript != ScriptCodeCommon && glyphScript != ScriptCodeInherited && glyphScript != aScript) {
            continue;
        }
        TComplexGlyphName name(glyph->Name());
        if (!name.LastSuffixEquals(tagText)) {
            continue;
        }
        // Without the suffix only the joined components are left: f_j.liga becomes f_j, to be read
        // as f and j.
        name.RemoveLastSuffix();
        AddLigatureOnce(subTable, glyph, name, 2, false);
    }
    if (aInclude && subTable->Items().Count() > 0) {
        lookup->SortItems();
        AttachLookup(aScript, aTag, lookup);
    } else {
        fFeatureSet->DeleteLookup(lookup);
    }
}

void TOpenTypeFeatureBuilder::AddLigaturesHlig(bool aInclude) {
    const TFeatureSetUpdateGuard batch(*fFeatureSet);
    fLigatures.Clear();
    TAbstractFeatureSetLookup* lookup = RenewLookup(&TGSUBLigatureLookup::Create, u"latn_hlig");
    auto* subTable = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    // Long s and t give U+FB05. This comes before the scan, so a glyph recorded here is not added
    // again by its name.
    AddCompositionByCodePoint(subTable, fLigatures, false, 0xFB05, {0x017F, 0x0074});
    for (TGlyphContainer* glyph : *fFontContainer) {
        const std::u16string& glyphName = glyph->Name();
        // Names with longs pass as well, since such a ligature counts as historical even without
        // the hlig suffix.
        if (glyphName.find(u"hlig") == std::u16string::npos &&
            glyphName.find(u"longs") == std::u16string::npos) {
            continue;
        }
        TComplexGlyphName name(glyphName);
        if (!name.GlyphIsBasicScript()) {
            continue;
        }
        if (name.LastSuffixEquals(u"hlig")) {
            name.RemoveLastSuffix();
            // Long s must be the first of at least two components: longs_t qualifies, f_longs does
            // not. The count is tested first, so index 0 exists when it is read.
            AddLigatureOnce(subTable, glyph, name, 2, false);
        } else if (name.Ligatures().Count() > 1 && name.Ligatures()[0] == u"longs") {
            AddLigatureOnce(subTable, glyph, name, 2, false);
        }
    }
    // Switching the feature off takes the same path as finding nothing: the renewed lookup is
    // removed.
    if (aInclude && subTable->Items().Count() > 0) {
        lookup->SortItems();
        AttachLookup(ScriptTag("latn"), "hlig", lookup);
    } else {
        fFeatureSet->DeleteLookup(lookup);
    }
}

} // namespace qm
