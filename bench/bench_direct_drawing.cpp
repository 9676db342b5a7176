// Our raster beside FreeType's anti-aliased raster (FT_Outline_Render) over every glyph of a font at
// 64 pixels per em (DejaVu Sans, Noto Sans, Gentium Plus and Noto Sans CJK's first member, or the font
// files named on the command line), each side into a bitmap of the glyph's size, cleared first: one bitmap
// per side, resized for every glyph, as the bitmap pool hands the same bitmaps out again and again. Ours is
// timed twice: filling the glyph's path already built (what FT_Outline_Render does with an outline already
// scaled), and the whole drawing of the layer (path built from the outline, components decomposed, the scene
// opened). Both sides count processor time, the median of 5 rounds over all glyphs (QM_BENCH_ROUNDS sets
// another count), the two sides' rounds taking turns.
#include "python_peer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_importer.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/raster_canvas.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using qm::bench::Median5;

namespace {

constexpr const char* kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};
constexpr int kPixelsPerEm = 64;

struct TGlyphJob {
    qm::TBaseGlyphLayer* Layer = nullptr;
    FT_Outline Outline{};
    int Width = 0;
    int Height = 0;
    qm::TRecordedPathData Path;
    qm::TOutlinePositionScaleTransformData Transform;
};

bool BenchFont(const char* aFont) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, aFont, 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm) != 0) {
        std::fprintf(stderr, "FreeType cannot open %s\n", aFont);
        return false;
    }
    qm::TFontContainer font;
    {
        qm::TOpenTypeImporter importer(&font);
        qm::TMemoryStream stream;
        stream.LoadFromFile(qm::Utf8ToUtf16(aFont));
        stream.SetPosition(0);
        importer.ImportFromStream(stream, qm::TImportContext::Normal);
    }
    const double scale = double(kPixelsPerEm) / font.GlobalMetrics()->fUnitsPerEm;
    qm::TOutlineDrawOptions options;
    options.InitEx(96);
    options.GlyphOutlineMode = qm::TGlyphOutlineMode::gomFMX_Winding;
    options.GlyphDrawMode = qm::TGlyphDrawMode::gdmMonochrome;
    options.DrawLine = false;

    std::vector<std::unique_ptr<TGlyphJob>> jobs;
    for (int32_t index = 0; index < font.Count() && index < face->num_glyphs; ++index) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->outline.n_points == 0) {
            continue;
        }
        auto job = std::make_unique<TGlyphJob>();
        FT_Outline& loaded = face->glyph->outline;
        FT_BBox box;
        FT_Outline_Get_CBox(&loaded, &box);
        const int left = static_cast<int>(std::floor(box.xMin / 64.0));
        const int bottom = static_cast<int>(std::floor(box.yMin / 64.0));
        const int width = static_cast<int>(std::ceil(box.xMax / 64.0)) - left;
        const int height = static_cast<int>(std::ceil(box.yMax / 64.0)) - bottom;
        FT_Outline_New(library, static_cast<FT_UInt>(loaded.n_points), loaded.n_contours, &job->Outline);
        FT_Outline_Copy(&loaded, &job->Outline);
        FT_Outline_Translate(&job->Outline, -left * 64, -bottom * 64);
        job->Width = width;
        job->Height = height;
        job->Layer = font.Items(index)->Layers()->DefaultMaster();
        job->Transform.Layer = job->Layer;
        job->Transform.Scale = scale;
        job->Transform.Origin = {static_cast<float>(-left), static_cast<float>(bottom + height)};
        qm::TRecordedPathData open;
        job->Layer->Outline()->Elements().AddToPath(job->Path, open, options, job->Transform.Matrix());
        jobs.push_back(std::move(job));
    }

    std::vector<uint8_t> freeTypePixels;
    qm::TCanvasBitmap bitmap;
    uint64_t freeTypeInk = 0;
    const auto freeTypeRound = [&] {
        freeTypeInk = 0;
        for (auto& job : jobs) {
            freeTypePixels.assign(static_cast<size_t>(job->Width * job->Height), 0);
            FT_Bitmap target{};
            target.rows = static_cast<unsigned>(job->Height);
            target.width = static_cast<unsigned>(job->Width);
            target.pitch = job->Width;
            target.buffer = freeTypePixels.data();
            target.num_grays = 256;
            target.pixel_mode = FT_PIXEL_MODE_GRAY;
            FT_Raster_Params params{};
            params.target = &target;
            params.source = &job->Outline;
            params.flags = FT_RASTER_FLAG_AA;
            FT_Outline_Render(library, &job->Outline, &params);
            freeTypeInk += freeTypePixels[freeTypePixels.size() / 2];
        }
    };
    uint64_t ourInk = 0;
    const auto ourRound = [&] {
        ourInk = 0;
        for (auto& job : jobs) {
            bitmap.SetSize(job->Width, job->Height);
            qm::TRasterCanvas canvas(bitmap);
            canvas.FillPath(job->Path, 0xFF000000u, 1);
            ourInk += bitmap.Pixels()[bitmap.Pixels().size() / 2] >> 24;
        }
    };
    // The two sides take turns, round by round, so that a change in the machine's load falls on both.
    int rounds = 5;
    if (const char* text = std::getenv("QM_BENCH_ROUNDS"); text != nullptr && std::atoi(text) > 0) {
        rounds = std::atoi(text);
    }
    std::vector<double> freeTypeRounds;
    std::vector<double> ourRounds;
    freeTypeRound();
    ourRound();
    for (int k = 0; k < rounds; ++k) {
        double start = qm::bench::ProcessSeconds();
        freeTypeRound();
        freeTypeRounds.push_back(qm::bench::ProcessSeconds() - start);
        start = qm::bench::ProcessSeconds();
        ourRound();
        ourRounds.push_back(qm::bench::ProcessSeconds() - start);
    }
    std::sort(freeTypeRounds.begin(), freeTypeRounds.end());
    std::sort(ourRounds.begin(), ourRounds.end());
    const double freeType = freeTypeRounds[freeTypeRounds.size() / 2];
    const double raster = ourRounds[ourRounds.size() / 2];
    const double drawing = Median5([&] {
        for (auto& job : jobs) {
            bitmap.SetSize(job->Width, job->Height);
            qm::TRasterCanvas canvas(bitmap);
            job->Layer->DrawOnBitmap(canvas, options, job->Transform);
        }
    });

    // What the clearing of the targets alone takes: four bytes a pixel here, one in FreeType's bitmap.
    const double ourClear = Median5([&] {
        for (auto& job : jobs) {
            bitmap.SetSize(job->Width, job->Height);
        }
    });
    const double freeTypeClear = Median5([&] {
        for (auto& job : jobs) {
            freeTypePixels.assign(static_cast<size_t>(job->Width * job->Height), 0);
        }
    });

    std::printf("%zu glyphs of %s at %d ppem (centre pixels: ours %llu, FreeType %llu)\n", jobs.size(), aFont,
                kPixelsPerEm, static_cast<unsigned long long>(ourInk),
                static_cast<unsigned long long>(freeTypeInk));
    const auto print = [&](const char* what, double ours) {
        std::printf(
            "%-44s ours %8.3f ms   FreeType %8.3f ms   FreeType/ours %.2f (median of %d, processor time)\n",
            what, ours * 1e3, freeType * 1e3, ours > 0 ? freeType / ours : 0.0, rounds);
    };
    print("fill of the built path vs FT_Outline_Render", raster);
    std::printf("%-44s ours %8.3f ms   FreeType %8.3f ms   without it FreeType/ours %.2f\n",
                "of which clearing the target", ourClear * 1e3, freeTypeClear * 1e3,
                raster - ourClear > 0 ? (freeType - freeTypeClear) / (raster - ourClear) : 0.0);
    print("layer DrawOnBitmap vs FT_Outline_Render", drawing);
    for (auto& job : jobs) {
        FT_Outline_Done(library, &job->Outline);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool ok = true;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            ok = BenchFont(argv[i]) && ok;
        }
    } else {
        for (const char* font : kFonts) {
            ok = BenchFont(font) && ok;
        }
    }
    return ok ? 0 : 1;
}
