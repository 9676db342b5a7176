// Real fonts written as UFO 3 by ufoLib2 and as UFO 2 by fontTools' UFOWriter
// (tests/data/gen/make_ufo.py), read by the UFO import and exported as sfnt: glyph order, cmap,
// advances and drawings as the original's, and hb-shape's kerning pairs, base and mark pairs and Arabic
// words as the original's without GSUB and with GPOS cut to the pair and mark lookups
// (tests/oracles/ufo_judge.py).

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "layout/shaping_test_font.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/ufo_importer.h"
#include "sources/ufo_writer.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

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

// Our sfnt export of the font into aPath, CFF when the outlines are cubic.
void ExportFont(TFontContainer& aFont, bool aAsCFF, const std::filesystem::path& aPath) {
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
    const std::vector<uint8_t> written = output.Bytes();
    std::ofstream(aPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
}

// The glyph names as the font holds them, one a line: a CFF export names the glyphs anew.
void WriteGlyphNames(TFontContainer& aFont, const std::filesystem::path& aPath) {
    std::ofstream out(aPath, std::ios::binary);
    for (int32_t i = 0; i < aFont.Count(); ++i) {
        out << Utf16ToUtf8(aFont.Items(i)->Name()) << '\n';
    }
}

class UFOImportOracle : public testing::TTempFolderTest, public ::testing::WithParamInterface<TReadCase> {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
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
    const std::filesystem::path names = fRoot / "names.txt";
    WriteGlyphNames(font, names);
    const std::filesystem::path ours = fRoot / (importer.fFontWasCFF ? "ours.otf" : "ours.ttf");
    ExportFont(font, importer.fFontWasCFF, ours);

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

// The round trip: a font read from its sfnt file, written as a UFO package and read back, then exported
// beside the font it came from.
class UFORoundTripOracle : public UFOImportOracle {
protected:
    // The names of these IDs in US English, German and French, one line each.
    static std::vector<std::string> NameLines(TFontContainer& aFont, std::initializer_list<int32_t> aIDs) {
        std::vector<std::string> lines;
        for (int32_t id : aIDs) {
            if (TSingleNameList* list = aFont.GetSingleNameListByNameID(id)) {
                for (int32_t language : {1033, 1031, 1036}) {
                    lines.push_back(std::to_string(id) + " " + std::to_string(language) + " " +
                                    Utf16ToUtf8(list->NameByLanguage(language)));
                }
            }
        }
        return lines;
    }

    static std::vector<int32_t> MetricValues(TFontContainer& aFont) {
        TFontMaster* master = aFont.FontMasters()->DefaultMaster();
        std::vector<int32_t> values;
        for (int32_t i = 0; i < TVariationMetrics::kMetricsCount; ++i) {
            values.push_back(master->Metrics()->ValueAt(i));
        }
        const TMetricsExtended& x = *master->MetricsEx();
        values.insert(values.end(),
                      {x.fAscender, x.fDescender, x.fLineGap, static_cast<int32_t>(x.fItalicAngle * 1000),
                       aFont.GlobalMetrics()->fUnitsPerEm});
        return values;
    }

    static double Revision(TFontContainer& aFont) {
        const TFixedRec& r = aFont.GlobalMetrics()->fFontRevision;
        return r.Major + r.Minor / 65536.0;
    }

    // The font of the case read from its file with localized family and style names, written as a UFO
    // package and read back into fFont; the judge's verdict on the sfnt exports of both.
    std::vector<std::string> RoundTrip() {
        const TReadCase& c = GetParam();
        TOpenTypeImporter(&fOriginal).ImportFromFile(Utf8ToUtf16(c.Font));
        fOriginal.ForceNamingRecord(1031, 1, u"Deutsche Probe");
        fOriginal.ForceNamingRecord(1036, 2, u"Normal");
        const std::filesystem::path package = fRoot / "font.ufo";
        TUFOExporter exporter;
        EXPECT_TRUE(exporter.ExportToFolder(fOriginal, nullptr, Utf8ToUtf16(package.string()), false));
        TUFOImporter importer(&fFont, Utf8ToUtf16(package.string()));
        importer.Import(false, false);
        fFeatureMessages = importer.fFeatureMessages;
        const bool cff = std::string(c.Font).ends_with(".otf");
        EXPECT_EQ(importer.fFontWasCFF, cff);
        const std::string ext = cff ? ".otf" : ".ttf";
        const std::filesystem::path first = fRoot / ("first" + ext);
        const std::filesystem::path second = fRoot / ("second" + ext);
        ExportFont(fOriginal, cff, first);
        ExportFont(fFont, cff, second);
        return testing::OracleOutputLines(testing::RunPythonFile(
            kTestData / ".." / "oracles" / "ufo_judge.py", {"same", first.string(), second.string()}));
    }

    const layout_test::TShapingUnicodeScope fUnicode;
    TFontContainer fOriginal;
    TFontContainer fFont;
    std::vector<std::u16string> fFeatureMessages;
};

// Glyph order, code points, advances and drawings come back, the localized names and the names fontinfo
// keeps, and the revision to the thousandth that versionMinor holds.
TEST_P(UFORoundTripOracle, GlyphsNamesAndRevisionComeBack) {
    const std::vector<std::string> verdict = RoundTrip();
    ASSERT_GE(verdict.size(), 6u);
    EXPECT_EQ(verdict[0].rfind("glyphs same", 0), 0u) << verdict[0];
    EXPECT_EQ(verdict[1], "order same");
    EXPECT_EQ(verdict[2].rfind("cmap same", 0), 0u) << verdict[2];
    EXPECT_EQ(verdict[3], "advances same");
    EXPECT_EQ(verdict[4], "outlines same");
    EXPECT_EQ(verdict[5], "ots ok");
    const auto kept = {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19};
    EXPECT_EQ(NameLines(fFont, kept), NameLines(fOriginal, kept));
    EXPECT_EQ(fFont.GetSingleNameListByNameID(1)->NameByLanguage(1031), u"Deutsche Probe");
    EXPECT_EQ(fFont.GetSingleNameListByNameID(2)->NameByLanguage(1036), u"Normal");
    EXPECT_NEAR(Revision(fFont), Revision(fOriginal), 0.0005 + 1 / 65536.0);
}

// Everything else as well: the feature file compiles without a message, every name and metric comes
// back (the legacy family, style and full names as the font stored them, the vertical metrics a font
// without them is given), and text shapes as the original's.
TEST_P(UFORoundTripOracle, LayoutMetricsAndEveryNameComeBack) {
    const std::vector<std::string> verdict = RoundTrip();
    EXPECT_EQ(fFeatureMessages, std::vector<std::u16string>{});
    const auto all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19};
    EXPECT_EQ(NameLines(fFont, all), NameLines(fOriginal, all));
    EXPECT_EQ(MetricValues(fFont), MetricValues(fOriginal));
    ASSERT_GE(verdict.size(), 8u);
    for (size_t i = 6; i < verdict.size(); ++i) {
        EXPECT_NE(verdict[i].find(" same "), std::string::npos) << verdict[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, UFORoundTripOracle,
    ::testing::Values(TReadCase{"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 3},
                      TReadCase{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 3},
                      TReadCase{"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 3}),
    CaseName);

// A UFO 2 package names its kerning groups without the UFO 3 prefixes (@MMK_L_, @MMK_R_ here), and
// NotoSansArabic lists group pairs before glyph pairs of the same glyphs: the glyph pairs must still win.
INSTANTIATE_TEST_SUITE_P(UFO2KerningGroups, UFOImportOracle,
                         ::testing::Values(TReadCase{
                             "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", 2}),
                         CaseName);

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
