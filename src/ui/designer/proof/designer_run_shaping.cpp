/*
 * Turns one set of designer settings into a glyph run, in place. The caller's hook runs first,
 * then the text is split into prepared segments, and these go through the layout features one by
 * one. Without a feature set the run stays prepared but unshaped. Only the segment loop is
 * guarded, so an exception from the hook or the preparation reaches the caller.
 */
#include "ui/designer/proof/designer_run_shaping.h"

#include "foundation/debug_logging.h"
#include "layout/model/feature_set.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/strings.h"

#include <exception>

namespace qm {

void ShapeDesignerRun(TGlyphRun& aRun, const TDesignerRunInput& aInput, bool aBreakpoints,
                      const TRunAboutToChange& aAboutToChange) {
    if (aAboutToChange) {
        aAboutToChange(&aRun);
    }
    aRun.ClearAndInit(aBreakpoints);
    aRun.AddText(aInput.Text, nullptr, aInput.Layer);
    aRun.AddMissingCharsToDebug();
    aRun.Prepare(5000);
    if (aInput.FeatureSet == nullptr) {
        return;
    }
    TOpenTypeFeatureTagRecList tags;
    tags.Assign(aInput.FeatureTags);
    try {
        for (TScriptSegment* segment : aRun) {
            // A script without a language, or the reverse, takes the plain ApplyToRun path.
            if (aInput.Script != nullptr && aInput.Language != nullptr) {
                aInput.FeatureSet->ApplyToRunSL(aInput.Script, aInput.Language, segment, tags,
                                                aInput.AlternateIndex, aInput.LayoutMode);
            } else {
                aInput.FeatureSet->ApplyToRun(segment, tags, aInput.AlternateIndex, aInput.LayoutMode);
            }
        }
    } catch (const std::exception& e) {
        // The preview shows nothing rather than failing.
        TLogCollector::LogError(u"Shaping the preview failed: " + Utf8ToUtf16(e.what()));
        // Segments before the failing one are already shaped, so the whole run is dropped rather
        // than left half done.
        aRun.Clear();
    } catch (...) {
        TLogCollector::LogError(u"Shaping the preview failed");
        aRun.Clear();
    }
}

} // namespace qm
