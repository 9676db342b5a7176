// Palette and colour-member edits through the font manager on fontTools-built colour fonts (COLR 0, and
// a COLR 1 table mixing layered and painted glyphs), then exported: fontTools' reading of the exported
// COLR and CPAL tables must be the edited palettes and colour layers (entries, 0xFFFF, ARGB colours),
// and FreeType's colour drawing of the exported font (oracles/ft_colr.c) our drawing of the layers.

#include "document/font_manager.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_elements.h"
#include "platform/canvas_bitmap.h"
#include "platform/raster_canvas.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Edits the palettes and colour members of a generated font, exports it and has two outside
// readers judge the file. ColourLines writes the edited font in the same text form as this
// fontTools script, so the two lists of lines compare directly. Colour glyphs are then drawn by us
// and by FreeType and compared at one pixel. Order matters: the expected lines are taken after the
// last edit and before the export, and the undo comes last.
constexpr const char* kColourTablesOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for i, palette in enumerate(font['CPAL'].palettes):
    print('palette', i, ' '.join('%08x' % (c.alpha << 24 | c.red << 16 | c.green << 8 | c.blue) for c in palette))
order = font.getGlyphOrder()
for base, layers in sorted(font['COLR'].ColorLayers.items(), key=lambda item: order.index(item[0])):
    print('layers', base, ' '.join('%s:%d' % (l.name, l.colorID) for l in layers))
)PY";

// Palettes come first, then glyphs by index, which is the order the script prints in; the two
// vectors are compared line by line, so a different order here would fail.
std::vector<std::string> ColourLines(TFontContainer& aFont) {
    std::vector<std::string> lines;
    const TPalettesList& palettes = *aFont.Palettes();
    for (int32_t p = 0; p < palettes.Count(); ++p) {
        std::string line = "palette " + std::to_string(p);
        for (const TFontColor* color : *palettes.Items(p)) {
            // Room for eight hex digits and the terminating zero.
            char text[9];
            std::snprintf(text, sizeof text, "%08x", color->Color());
            line += std::string(" ") + text;
        }
        lines.push_back(line);
    }
    for (int32_t g = 0; g < aFont.Count(); ++g) {
        const TColorGlyphs& layers = *aFont.Items(g)->ColorGlyphs();
        if (layers.Count() == 0) {
            continue;
        }
        std::string line = "layers " + Utf16ToUtf8(aFont.Items(g)->Name());
        for (int32_t l = 0; l < layers.Count(); ++l) {
            line += " " + Utf16ToUtf8(layers.Items(l)->Glyph()->Name()) + ":" +
                    std::to_string(layers.Items(l)->PaletteEntryIndex());
        }
        lines.push_back(line);
    }
    return lines;
}

// The parameter is the file name of the font to open inside the temp folder.
class ColourEditsOracle : public testing::TTempFolderTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(ColourEditsOracle, ExportedColrAndCpalAreTheEditedOnes) {
    testing::RunPythonFile(std::string(QM_TEST_DATA) + "/gen/colour_fonts.py", {fRoot.string()});
    TTrueTypeFontManager manager;
    TAppSettings settings;
    // Glyph indices must survive the export, because the drawing loop passes our index g to
    // FreeType for the exported file.
    settings.FontExportExcludeUnusedGlyphs = false;
    manager.SetAppSettings(&settings);
    TFontContainer& font = *manager.FontContainer();
    {
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(Utf8ToUtf16((fRoot / GetParam()).string()));
    }
    ASSERT_EQ(font.Palettes()->Count(), 2);
    // Glyphs: .notdef A B C D E layer1 .. layer4; A has two layers.
    manager.SetPaletteColor(1, 0, 0x80FF0000);
    // The palettes hold entries 0 to 2, so the new one is entry 3, which the next call colours.
    ASSERT_EQ(manager.AddNewPaletteColor(), 3);
    manager.SetPaletteColor(0, 3, 0xFF123456);
    // Entry -1 stands for the text colour, which COLR stores as 0xFFFF; both sides must print it
    // as 65535.
    manager.ApplyColorPaletteIndex(1, 0, -1);
    TSelectedGlyphList members;
    // By the glyph order above, 7 and 8 are layer2 and layer3, and they become members of glyph 3,
    // which is C.
    members.fIntegerList.Add(7);
    members.fIntegerList.Add(8);
    manager.AddColorGlyphMembers(3, members, u"Add Members");
    // The order command works on the selected members. Sending member 1 of A to the back swaps its
    // two layers, so the member given entry -1 ends on top and is the one sampled below.
    font.Items(1)->ColorGlyphs()->ColorGlyphSelection().Clear();
    font.Items(1)->ColorGlyphs()->ColorGlyphSelection().AddSelection(1);
    manager.ColorGlyphOrder(1, TOrderAction::oaSendToBack);
    manager.AddNewPalette();
    manager.SetPaletteBackgroundColor(2, 0xFF000000);
    const std::vector<std::string> expected = ColourLines(font);
    // Three palettes, the layers of A and of C, and one more colour glyph in the version 0 font: 6
    // lines there, 5 for the other.
    ASSERT_EQ(expected.size(), 3u + 2u + (std::string(GetParam()) == "colour_v0.ttf" ? 1u : 0u))
        << expected[0];

    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evSingleInstance;
    // The layer lines compare glyph names, so the exported font has to carry them.
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    options.ColorFormat = TColorFormat::cfCOLR;
    TOpenTypeExporter exporter(&font, &options, nullptr);
    exporter.SetAppSettings(&settings);
    exporter.PrepareSingleInstance();
    TBytesStream output;
    exporter.SaveToStream(output);
    const std::vector<uint8_t> written = output.Bytes();
    const std::filesystem::path out = fRoot / "edited.ttf";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    EXPECT_EQ(testing::OracleOutputLines(testing::RunPythonScript(kColourTablesOracle, {out.string()})),
              expected);

    // FreeType's drawing of the exported font, per palette, at the centre of each colour glyph's top
    // layer (all layer glyphs of these fonts are one triangle), beside our drawing of the layers.
    constexpr int32_t kPpem = 64;
    const double scale = double(kPpem) / font.GlobalMetrics()->fUnitsPerEm;
    TOutlineDrawOptions drawOptions;
    drawOptions.InitEx(96);
    drawOptions.GlyphOutlineMode = TGlyphOutlineMode::gomFMX_Winding;
    drawOptions.GlyphDrawMode = TGlyphDrawMode::gdmColorCOLR;
    drawOptions.FillOutline = true;
    // A stroked outline would add ink to ours beyond the fill being compared.
    drawOptions.DrawLine = false;
    int32_t compared = 0;
    for (int32_t p = 0; p < font.Palettes()->Count(); ++p) {
        for (int32_t g = 0; g < font.Count(); ++g) {
            const TColorGlyphs& layers = *font.Items(g)->ColorGlyphs();
            if (layers.Count() == 0) {
                continue;
            }
            SCOPED_TRACE("palette " + std::to_string(p) + " glyph " + std::to_string(g));
            TOutlineContours contours;
            // Nothing covers the last layer, so its centre shows its own colour, blended with
            // lower layers where it is translucent.
            layers.Items(layers.Count() - 1)
                ->Glyph()
                ->Layers()
                ->DefaultMaster()
                ->Outline()
                ->ConvertToSimple(contours);
            ASSERT_GT(contours.Count(), 0);
            double cx = 0, cy = 0;
            // The mean of a triangle's three corners is its centroid, which lies inside it.
            for (const TTrueTypePoint* point : *contours.Items(0)) {
                cx += point->Coordinate.X / contours.Items(0)->Count();
                cy += point->Coordinate.Y / contours.Items(0)->Count();
            }
            const std::string command =
                std::string(QM_FT_COLR) + " " + testing::ShellQuotedOracleWord(out.string()) + " " +
                std::to_string(kPpem) + " " + std::to_string(p) + " " + std::to_string(g) + " " +
                std::to_string(cx) + " " + std::to_string(cy) + " > " +
                testing::ShellQuotedOracleWord((fRoot / "ft.txt").string());
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(fRoot / "ft.txt");
            unsigned theirs[4] = {};
            in >> theirs[0] >> theirs[1] >> theirs[2] >> theirs[3];
            ASSERT_TRUE(in) << command;

            TCanvasBitmap bitmap(kPpem * 2, kPpem * 2);
            TRasterCanvas canvas(bitmap);
            TOutlinePositionScaleTransformData transform;
            transform.Layer = font.Items(g)->Layers()->DefaultMaster();
            transform.Scale = scale;
            // The bitmap is 128 pixels square with the origin at (32, 96), leaving 32 pixels left
            // of it and below the baseline.
            transform.Origin = {float(kPpem / 2), float(kPpem * 3 / 2)};
            layers.DrawOnBitmap(canvas, drawOptions, transform, *font.Palettes()->Items(p));
            const int32_t px = int32_t(std::floor(cx * scale)) + kPpem / 2;
            // Rows count downwards and the first row above the baseline is 95. A centre at 20.3,
            // 10.7 pixels gives px 52 and py 85.
            const int32_t py = kPpem * 3 / 2 - 1 - int32_t(std::floor(cy * scale));
            // The bitmap holds premultiplied colours, so they are converted back before they are
            // compared with FreeType's numbers.
            const uint32_t pixel = UnpremultiplyPixel(bitmap.ScanLine(py)[px]);
            const unsigned ours[4] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF, pixel >> 24};
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(double(ours[c]), double(theirs[c]), 3.0) << "channel " << c << " (r g b a)";
            }
            ++compared;
        }
    }
    // Three palettes times at least two colour glyphs; fewer would mean the loop skipped glyphs.
    EXPECT_GE(compared, 6);

    // Undoing every edit gives back the tables as imported.
    manager.PerformUndo(9);
    EXPECT_EQ(font.Palettes()->Count(), 2);
    EXPECT_EQ(font.Palettes()->Items(0)->Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ColourEditsOracle, ::testing::Values("colour_v0.ttf", "colour_v1.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             // Keeps "colour_v0" from "colour_v0.ttf", since a test name may not
                             // contain a dot.
                             return std::string(aInfo.param).substr(0, 9);
                         });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
