#pragma once
// How the designer shapes its preview text into a glyph run, for the preview and
// for the proof window's two runs: the run cleared with the breakpoint switch, the text added on the
// layer, the missing characters recorded, prepared with a time-out of 5000 ms, then every script segment
// shaped with the working copy's ApplyToRunSL when a script and language are chosen, else ApplyToRun. An
// exception while shaping empties the run and goes no further.
//
// The run is shaped in place: its old trace and records go to the collector. Whoever shows them (the
// proof window's tree and filter list) is told first through aAboutToChange.

#include "layout/model/feature_tags.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class TBaseLayer;
class TGlyphRun;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;

struct TDesignerRunInput {
    TOpenTypeFeatureSet* FeatureSet = nullptr;
    // Preview text, with its "/name" escapes (TGlyphRun::AddText).
    std::u16string Text;
    // The designer's current layer (nil: the default master).
    TBaseLayer* Layer = nullptr;
    // Both chosen: ApplyToRunSL with them; else ApplyToRun.
    TOpenTypeFeatureScript* Script = nullptr;
    TOpenTypeFeatureLanguage* Language = nullptr;
    TOpenTypeFeatureTagRecList FeatureTags;
    int32_t AlternateIndex = 0;
    bool LayoutMode = true;
};

// Called with the run before it is cleared.
using TRunAboutToChange = std::function<void(TGlyphRun* aRun)>;

void ShapeDesignerRun(TGlyphRun& aRun, const TDesignerRunInput& aInput, bool aBreakpoints,
                      const TRunAboutToChange& aAboutToChange = {});

} // namespace qm
