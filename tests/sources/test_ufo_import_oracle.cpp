// Real fonts written as UFO 3 by ufoLib2 and as UFO 2 by fontTools' UFOWriter
// (tests/data/gen/make_ufo.py), read by the UFO import and exported as sfnt: glyph order, cmap,
// advances and drawings as the original's, and hb-shape's kerning pairs, base and mark pairs and Arabic
// words as the original's without GSUB and with GPOS cut to the pair and mark lookups
// (tests/oracles/ufo_judge.py).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "foundation/application_settings.h"
#include "layout/shaping_test_font.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/ufo_importer.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kTestData(QM_TEST_DATA);

struct TReadCase {
    const char* Font;
    int Version;
};

std::string CaseName(const ::testing::TestParamInfo<TReadCase>& aInfo) {
    std::string name = std::filesystem::path(aInfo.param.Font).stem().string();
    std::erase(name, '-');
    return name + "_UFO" + std::to_string(aInfo.param.Version);
}

class UFOImportOracle : public testing::TTempFolderTest, public ::testing::WithParamInterface<TReadCase> {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }

    // Our sfnt export of the font, CFF when the package's outlines were cubic.
    std::filesystem::path Export(TFontContainer& aFont, bool aAsCFF) {
        TCustomTTFExportOptions options;
        options.ExportVar = TExportVar::evSingleInstance;
        options.ExportAsCFF = aAsCFF;
        options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
        TAppSettings settings;
        settings.FontExportExcludeUnusedGlyphs = false;
        TOpenTypeExporter exporter(&aFont, &options, nullptr);
        exporter.SetAppSettings(&settings);
        TBytesStream output;
        exporter.ExportToStream(output);
        const std::filesystem::path out = fRoot / (aAsCFF ? "ours.otf" : "ours.ttf");
        const std::vector<uint8_t> written = output.Bytes();
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
        return out;
    }
};

TEST_P(UFOImportOracle, ReadFontExportsAsTheOriginal) {
    const TReadCase& c = GetParam();
    const std::filesystem::path package = fRoot / "font.ufo";
    testing::RunPythonFile(kTestData / "gen" / "make_ufo.py",
                           {c.Font, package.string(), std::to_string(c.Version)});
    ASSERT_TRUE(std::filesystem::exists(package / "metainfo.plist"));

    // The scripts and categories of the glyphs, which the anchor-based positioning goes by.
    const layout_test::TShapingUnicodeScope unicode;
    TFontContainer font;
    TUFOImporter importer(&font, Utf8ToUtf16(package.string()));
    importer.Import(false, false);
    const bool cff = std::string(c.Font).ends_with(".otf");
    EXPECT_EQ(importer.fFontWasCFF, cff);
    // The names as read: a CFF export names the glyphs anew.
    const std::filesystem::path names = fRoot / "names.txt";
    {
        std::ofstream out(names, std::ios::binary);
        for (int32_t i = 0; i < font.Count(); ++i) {
            out << Utf16ToUtf8(font.Items(i)->Name()) << '\n';
        }
    }
    const std::filesystem::path ours = Export(font, importer.fFontWasCFF);

    const std::vector<std::string> verdict = testing::OracleOutputLines(testing::RunPythonFile(
        kTestData / ".." / "oracles" / "ufo_judge.py", {"read", c.Font, ours.string(), names.string()}));
    ASSERT_GE(verdict.size(), 8u);
    EXPECT_EQ(verdict[0].rfind("glyphs same", 0), 0u) << verdict[0];
    EXPECT_EQ(verdict[1], "order same");
    EXPECT_EQ(verdict[2].rfind("cmap same", 0), 0u) << verdict[2];
    EXPECT_EQ(verdict[3], "advances same");
    EXPECT_EQ(verdict[4], "outlines same");
    EXPECT_EQ(verdict[5], "ots ok");
    for (size_t i = 6; i < verdict.size(); ++i) {
        EXPECT_NE(verdict[i].find(" same "), std::string::npos) << verdict[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, UFOImportOracle,
    ::testing::Values(TReadCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 3},
                      TReadCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 2},
                      TReadCase{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 3},
                      TReadCase{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 2},
                      TReadCase{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 3},
                      TReadCase{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 3},
                      TReadCase{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 2}),
    CaseName);

// A UFO 2 package names its kerning groups without the UFO 3 prefixes (@MMK_L_, @MMK_R_ here): their
// pairs are read as glyph pairs, in file order, so a group pair listed before a glyph pair of the same
// glyphs wins over it. NotoSansArabic has such pairs; the case waits for class pairs of UFO 2 groups.
INSTANTIATE_TEST_SUITE_P(DISABLED_UFO2KerningGroups, UFOImportOracle,
                         ::testing::Values(TReadCase{
                             "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 2}),
                         CaseName);

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
