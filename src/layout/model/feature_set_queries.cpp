// The feature set's queries about features and lookups, and its per-master operations.

#include "layout/model/feature_set.h"

#include "fontcontainer/glyph_name_data.h"
#include "fontdata/unicode/script_tags.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "outline/glyph_anchors.h"
#include "rtl/format.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

namespace {

// The suffix order of glyph-name suggestions: these tags, then ss00 ... ss99, then cv01 ... cv99.
constexpr std::array<std::u16string_view, 24> kSuffixOrder = {
    u"liga", u"dlig", u"hlig", u"rlig", u"smcp", u"pcap", u"c2sc", u"c2pc",
    u"sups", u"subs", u"tnum", u"onum", u"numr", u"case", u"lnum", u"pnum",
    u"dnom", u"frac", u"salt", u"init", u"fina", u"medi", u"isol", u"locl"};

} // namespace

bool TOpenTypeFeatureSet::FeatureInRTL(const TOpenTypeFeature* aFeature) const {
    for (TOpenTypeFeatureScript* script : *fScripts) {
        if (IsRightToLeftScript(script->Tag().Signature) && script->ContainsFeature(aFeature)) {
            return true;
        }
    }
    return false;
}

TOpenTypeFeature* TOpenTypeFeatureSet::FindFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                                   TOpenTypeFeatureTagRec aFeatureTag) const {
    TOpenTypeFeatureScript* script = fScripts->FindByTag(aScript);
    if (script == nullptr) {
        return nullptr;
    }
    // A query finds; it does not add an empty language system to the script the way ForceLanguage
    // would, which would change the model (and the font written from it) behind the caller's back.
    TOpenTypeFeatureLanguage* language = aLanguage.Signature == DefaultLanguageTag
                                             ? script->DefaultLanguage()
                                             : script->Languages()->FindByTag(aLanguage);
    return language != nullptr ? language->Features()->FindByTag(aFeatureTag) : nullptr;
}

int32_t TOpenTypeFeatureSet::GetMaxContext() const {
    return fLookups->GetMaxContext();
}

std::u16string TOpenTypeFeatureSet::PreferredFeatureSuffix(const std::u16string& aCurrent,
                                                           const std::u16string& aOther) {
    // The preferred glyph-name suffixes, then ss00 ... ss99, then cv01 ... cv99.
    for (std::u16string_view tag : PreferredGlyphNameSuffixes()) {
        if (aCurrent == tag || aOther == tag) {
            return std::u16string(tag);
        }
    }
    for (int32_t prefix = 0; prefix < 2; ++prefix) {
        for (int32_t number = prefix == 0 ? 0 : 1; number <= 99; ++number) {
            const std::u16string tag = Format(prefix == 0 ? u"ss%.2d" : u"cv%.2d", {number});
            if (aCurrent == tag || aOther == tag) {
                return tag;
            }
        }
    }
    return aCurrent;
}

bool TOpenTypeFeatureSet::GetSuggestedGlyphNameInfo(TGlyphNameData* aGlyphNameData) {
    if (aGlyphNameData == nullptr) {
        return false;
    }
    return GetSuggestedGlyphNameInfos(std::span<TGlyphNameData* const>(&aGlyphNameData, 1)) > 0;
}

int32_t TOpenTypeFeatureSet::GetSuggestedGlyphNameInfos(std::span<TGlyphNameData* const> aGlyphNameData) {
    if (aGlyphNameData.empty()) {
        return 0;
    }
    // The entries of each glyph to be named.
    std::unordered_map<const TGlyphContainer*, std::vector<size_t>> entriesOfGlyph;
    for (size_t d = 0; d < aGlyphNameData.size(); ++d) {
        entriesOfGlyph[aGlyphNameData[d]->Glyph()].push_back(d);
    }
    // Per entry: the suffix so far (it carries over from lookup to lookup), whether any lookup made a
    // suggestion, and the subtable of the current lookup that made one (the first such subtable is the
    // lookup's only one, -1 for none yet).
    std::vector<std::u16string> suffixes(aGlyphNameData.size());
    std::vector<bool> suggested(aGlyphNameData.size(), false);
    std::vector<int32_t> subTableOfLookup(aGlyphNameData.size(), -1);
    std::vector<size_t> suggestedInLookup;
    // The trimmed tags of the features that reach each lookup, in feature order: what the walk of one
    // glyph finds by counting one feature's references at a time, counted once for all lookups. The counts
    // serve as scratch here; everything that reads them later (the subtables asked below, the optimiser,
    // the writers, the panels) needs the counts of the whole model again.
    std::vector<std::vector<std::u16string>> tagsOfLookup(static_cast<size_t>(fLookups->Count()));
    for (TOpenTypeFeature* feature : *fFeatures) {
        fLookups->ClearReferences();
        feature->ReferenceLookups(true);
        const std::u16string tag = FeatureTagToTrimmedString(feature->Tag().Signature);
        for (int32_t l = 0; l < fLookups->Count(); ++l) {
            if (fLookups->Items(l)->RefCount() > 0) {
                tagsOfLookup[static_cast<size_t>(l)].push_back(tag);
            }
        }
    }
    UpdateReferenceCounters();
    for (int32_t l = 0; l < fLookups->Count(); ++l) {
        TAbstractFeatureSetLookup* lookup = fLookups->Items(l);
        suggestedInLookup.clear();
        int32_t s = 0;
        for (TAbstractFeatureSetLookupSub* subTable : lookup->SubTables()) {
            const bool listed = subTable->ListSuggestedGlyphNames(
                [&](const TGlyphContainer* aNamed, bool aSingle, std::span<TGlyphContainer* const> aSources) {
                    const auto found = entriesOfGlyph.find(aNamed);
                    if (found == entriesOfGlyph.end()) {
                        return;
                    }
                    for (const size_t d : found->second) {
                        if (subTableOfLookup[d] < 0) {
                            subTableOfLookup[d] = s;
                            suggestedInLookup.push_back(d);
                        } else if (subTableOfLookup[d] != s) {
                            continue;
                        }
                        TGNDSubst* source = aSingle ? aGlyphNameData[d]->AddFromSingle()
                                                    : aGlyphNameData[d]->AddFromLigature();
                        for (TGlyphContainer* glyph : aSources) {
                            source->Glyphs.Add(glyph);
                        }
                    }
                });
            if (!listed) {
                for (size_t d = 0; d < aGlyphNameData.size(); ++d) {
                    if (subTableOfLookup[d] < 0 && subTable->GetSuggestedGlyphNameInfo(aGlyphNameData[d])) {
                        subTableOfLookup[d] = s;
                        suggestedInLookup.push_back(d);
                    }
                }
            }
            ++s;
        }
        for (const size_t d : suggestedInLookup) {
            subTableOfLookup[d] = -1;
            suggested[d] = true;
            std::u16string& suffix = suffixes[d];
            for (const std::u16string& tag : tagsOfLookup[static_cast<size_t>(l)]) {
                if (suffix.empty()) {
                    suffix = tag;
                } else if (suffix != tag) {
                    suffix = PreferredFeatureSuffix(suffix, tag);
                }
            }
            aGlyphNameData[d]->SetSuffix(suffix);
        }
    }
    for (TGlyphNameData* data : aGlyphNameData) {
        data->SortByPreferredPrefix();
    }
    return static_cast<int32_t>(std::count(suggested.begin(), suggested.end(), true));
}

// ---------------------------------------------------------------------------------------------------
// Masters

void TOpenTypeFeatureSet::ImportMaster(TFontMaster* aDstMaster, TOpenTypeFeatureSet* aSrcFeatureSet,
                                       TFontMaster* aSrcMaster) {
    if (aSrcFeatureSet == nullptr) {
        return;
    }
    fAnchors->ImportMaster(aDstMaster, *aSrcFeatureSet->Anchors(), aSrcMaster);
    for (TAbstractFeatureSetLookup* source : *aSrcFeatureSet->Lookups()) {
        TAbstractFeatureSetLookup* lookup = fLookups->FindByName(source->Name());
        if (lookup != nullptr && lookup->GetLookupType() == source->GetLookupType()) {
            lookup->ImportMaster(aDstMaster, source, aSrcMaster);
        }
    }
}

void TOpenTypeFeatureSet::Reinterpolate(TFontMaster* aFontMaster) {
    fAnchors->Reinterpolate(aFontMaster);
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        lookup->Reinterpolate(aFontMaster);
    }
}

void TOpenTypeFeatureSet::ForceDefault(TFontMaster* aMaster) {
    fLookups->ForceDefault(aMaster);
    fAnchors->ForceDefault(aMaster);
}

void TOpenTypeFeatureSet::ForceIntersections() {
    fLookups->ForceIntersections();
    fAnchors->ForceIntersections();
}

void TOpenTypeFeatureSet::DeleteMaster(TFontMaster* aFontMaster) {
    CountDeletion();
    fAnchors->DeleteMaster(aFontMaster);
    fLookups->DeleteMaster(aFontMaster);
}

void TOpenTypeFeatureSet::DeleteVarLayers() {
    CountDeletion();
    fAnchors->DeleteVarLayers();
    fLookups->DeleteVarLayers();
    fVariations->Clear();
}

} // namespace qm
