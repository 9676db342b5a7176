// The feature set's shaping entries: choosing the script and language system for a script segment and
// running the segment's shaping steps around the language system's features.

#include "layout/model/feature_set.h"

#include "fontcontainer/font_container.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"

#include <array>

namespace qm {

namespace {

// The value the feature-settings parser stores for the word "normalize": the run gets the
// script-specific preparation even outside layout mode.
constexpr uint32_t kNormalizationMarker = 0x01010101;

// The language system has a 'mark' feature. Asked for every segment: the answers for the last few
// language systems asked (a line of Japanese alternates two scripts' systems) are kept while the layout
// edit stamp stands (a feature's tag and the language system's list of features move it on).
bool HasMarkFeature(TOpenTypeFeatureLanguage* aLanguage) {
    if (aLanguage == nullptr) {
        return false;
    }
    struct TKeptAnswer {
        const TOpenTypeFeatureLanguage* Language = nullptr;
        uint64_t Stamp = 0;
        bool HasMark = false;
    };
    constexpr size_t kKept = 4;
    thread_local std::array<TKeptAnswer, kKept> kept{};
    thread_local size_t next = 0;
    const uint64_t stamp = LayoutEditStamp();
    for (const TKeptAnswer& answer : kept) {
        if (answer.Language == aLanguage && answer.Stamp == stamp) {
            return answer.HasMark;
        }
    }
    bool hasMark = false;
    for (const TOpenTypeFeature* feature : *aLanguage->Features()) {
        if (feature != nullptr && feature->Tag().Signature == FeatureTag("mark")) {
            hasMark = true;
            break;
        }
    }
    kept[next] = {aLanguage, stamp, hasMark};
    next = (next + 1) % kKept;
    return hasMark;
}

} // namespace

void TOpenTypeFeatureSet::ApplyToRun(TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                                     int32_t aAlternateIndex, bool aLayoutMode) {
    if (aScriptSegment == nullptr) {
        return;
    }
    TOpenTypeFeatureScript* script = nullptr;
    TOpenTypeFeatureLanguage* language = nullptr;
    for (TOpenTypeFeatureScript* candidate : *fScripts) {
        // A script of the segment's tag without a default language system is passed over.
        if (candidate->Tag() == aScriptSegment->Script && candidate->DefaultLanguage() != nullptr) {
            script = candidate;
            language = candidate->DefaultLanguage();
            break;
        }
    }
    if (script == nullptr) {
        script = fScripts->FindByEnum(ScriptTag("DFLT"));
        language = script != nullptr ? script->DefaultLanguage() : nullptr;
    }
    ApplyToRunSL(script, language, aScriptSegment, aFeatureTags, aAlternateIndex, aLayoutMode);
}

void TOpenTypeFeatureSet::ApplyToRunSL(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLang,
                                       TScriptSegment* aScriptSegment,
                                       TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex,
                                       bool aLayoutMode) {
    if (aScriptSegment == nullptr) {
        return;
    }
    TOTLFDebugData* trace = aScriptSegment->DebugData();
    aScriptSegment->Start();
    trace->StoreScriptLanguage(aScript, aLang, aScriptSegment->Script);
    if (aScript != nullptr && aLayoutMode && aScript->Tag() != aScriptSegment->Script &&
        aScriptSegment->Script.Signature == ScriptTag("arab")) {
        trace->StoreError(u"Script mismatch; ensure the OpenType features are within the correct script");
        return;
    }
    if (fFontContainer != nullptr && fFontContainer->IsVariable()) {
        aScriptSegment->StoreInstance();
    }
    aScriptSegment->StoreGlyphNames(u"Input", true);
    const bool prepare = aLayoutMode || aFeatureTags.Contains(TOpenTypeFeatureTagRec(kNormalizationMarker));
    if (prepare) {
        aScriptSegment->SetGposMarkFeature(HasMarkFeature(aLang));
        aScriptSegment->ScriptShapeOpenType();
    }
    aScriptSegment->ValidateGlyphType();
    if (aScript != nullptr && aLang != nullptr) {
        aLang->ApplyFeatures(fLookups.get(), aScriptSegment, aFeatureTags, aAlternateIndex, aLayoutMode);
    }
    if (prepare) {
        aScriptSegment->HideDefaultIgnorables();
    }
    aScriptSegment->StoreGlyphNames(u"Output", false);
}

} // namespace qm
