// The automatic building tools timed on real fonts, one section per tool; each prints its figure
// against its target. Medians of 5 rounds of processor time, one run, no peer. The Unicode data and the
// glyph-name lists are the program's, read from its data folder.
#include "bench_autobuild_composer.h"
#include "bench_autobuild_generators.h"

#include "fontdata/unicode/global_font_data.h"
#include "foundation/system_utils.h"

int main() {
    qm::TdmGlobalNon module({qm::TSystemUtils::ProgramDataFolder() + u"/data"});
    module.InitFontData();
    bool met = true;
    met = qm::bench::RunComposerBench("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") < 1.0 && met;
    met = qm::bench::BenchFeatureGenerators() && met;
    return met ? 0 : 1;
}
