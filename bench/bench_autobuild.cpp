// Automatic building on real fonts, medians of 5 in one run (no peer): the composer on DejaVu Sans.
// The Unicode data and the glyph-name lists are the program's, read from its data folder.
#include "bench_autobuild_composer.h"

#include "fontdata/unicode/global_font_data.h"

#include <cstdio>

int main() {
    qm::TdmGlobalNon data;
    data.InitFontData();
    const double composer = qm::bench::RunComposerBench("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return composer < 1.0 ? 0 : 1;
}
