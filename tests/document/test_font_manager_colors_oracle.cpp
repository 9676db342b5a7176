// Palette and colour-member edits through the font manager on fontTools-built colour fonts (COLR 0, and
// a COLR 1 table mixing layered and painted glyphs), then exported: fontTools' reading of the exported
// COLR and CPAL tables must be the edited palettes and colour layers (entries, 0xFFFF, ARGB colours).

#include "document/font_manager.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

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

std::vector<std::string> ColourLines(TFontContainer& aFont) {
    std::vector<std::string> lines;
    const TPalettesList& palettes = *aFont.Palettes();
    for (int32_t p = 0; p < palettes.Count(); ++p) {
        std::string line = "palette " + std::to_string(p);
        for (const TFontColor* color : *palettes.Items(p)) {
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

class ColourEditsOracle : public testing::TTempFolderTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(ColourEditsOracle, ExportedColrAndCpalAreTheEditedOnes) {
    testing::RunPythonFile(std::string(QM_TEST_DATA) + "/gen/colour_fonts.py", {fRoot.string()});
    TTrueTypeFontManager manager;
    TAppSettings settings;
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
    ASSERT_EQ(manager.AddNewPaletteColor(), 3);
    manager.SetPaletteColor(0, 3, 0xFF123456);
    manager.ApplyColorPaletteIndex(1, 0, -1);
    TSelectedGlyphList members;
    members.fIntegerList.Add(7);
    members.fIntegerList.Add(8);
    manager.AddColorGlyphMembers(3, members, u"Add Members");
    font.Items(1)->ColorGlyphs()->ColorGlyphSelection().Clear();
    font.Items(1)->ColorGlyphs()->ColorGlyphSelection().AddSelection(1);
    manager.ColorGlyphOrder(1, TOrderAction::oaSendToBack);
    manager.AddNewPalette();
    manager.SetPaletteBackgroundColor(2, 0xFF000000);
    const std::vector<std::string> expected = ColourLines(font);
    ASSERT_EQ(expected.size(), 3u + 2u + (std::string(GetParam()) == "colour_v0.ttf" ? 1u : 0u))
        << expected[0];

    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evSingleInstance;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    options.ColorFormat = TColorFormat::cfCOLR;
    TOpenTypeExporter exporter(&font, &options, nullptr);
    exporter.SetAppSettings(&settings);
    exporter.PrepareSingleInstance();
    TBytesStream output;
    exporter.SaveToStream(output);
    const std::vector<uint8_t> written = output.Bytes();
    const std::filesystem::path out = fRoot / "edited.ttf";
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    EXPECT_EQ(testing::OracleOutputLines(testing::RunPythonScript(kColourTablesOracle, {out.string()})),
              expected);

    // Undoing every edit gives back the tables as imported.
    manager.PerformUndo(9);
    EXPECT_EQ(font.Palettes()->Count(), 2);
    EXPECT_EQ(font.Palettes()->Items(0)->Count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ColourEditsOracle, ::testing::Values("colour_v0.ttf", "colour_v1.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             return std::string(aInfo.param).substr(0, 9);
                         });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
