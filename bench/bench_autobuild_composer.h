#pragma once
// The composer's part of the automatic building benchmark: every glyph of DejaVu Sans with a recipe that
// the font has as a composite, rebuilt in one ProcessGlyphs with existing anchors overridden, and the
// update closed (the automatic attachment places the components). The font is imported again before
// each round, outside the clock; processor seconds, median of 5.
#include "python_peer.h"

#include "autobuild/composites/common_composites.h"
#include "autobuild/composites/glyph_composer.h"
#include "autobuild/composites/glyph_composer_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontio/sfnt_importer.h"
#include "outline/outline_base.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdio>
#include <memory>

namespace qm::bench {

struct TComposerBenchFont {
    std::unique_ptr<TFontContainer> Font;
    std::unique_ptr<TOpenTypeImporter> Importer;
    TSelectedGlyphList Request;
};

inline void ImportForComposer(const char* aPath, TComposerBenchFont& aFont) {
    aFont.Importer.reset();
    aFont.Font = std::make_unique<TFontContainer>();
    aFont.Importer = std::make_unique<TOpenTypeImporter>(aFont.Font.get());
    TMemoryStream stream;
    stream.LoadFromFile(Utf8ToUtf16(aPath));
    stream.SetPosition(0);
    aFont.Importer->ImportFromStream(stream);
    aFont.Request.Clear();
    TFontContainer& font = *aFont.Font;
    for (int32_t i = 0; i < font.Count(); ++i) {
        TGlyphContainer* glyph = font.Items(i);
        if (glyph->MainOutline() == nullptr || !glyph->MainOutline()->HasComposites()) {
            continue;
        }
        TGlyphComposer composer(&font, -1);
        composer.ComposeByGlyph(i);
        if (composer.CommonComposite() != nullptr) {
            aFont.Request.fIntegerList.Add(i);
        }
    }
}

// Prints the median and returns it.
inline double RunComposerBench(const char* aPath) {
    TComposerBenchFont font;
    int32_t processed = 0;
    const double seconds = Median5(
        [&] {
            font.Font->BeginUpdate();
            TGlyphComposerManager manager(font.Font.get());
            manager.ProcessGlyphs(font.Request, true);
            font.Font->EndUpdate(true);
            processed = manager.ProcessedGlyphs().Count();
        },
        [&] { ImportForComposer(aPath, font); });
    std::printf("composer: %d of %d requested composites rebuilt in %.3f s (median of 5; target under 1 s)\n",
                processed, font.Request.Count(), seconds);
    return seconds;
}

} // namespace qm::bench
