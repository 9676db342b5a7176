// The import of .glyphs sources that glyphsLib wrote (tests/data/gen/make_glyphs.py: format 2, format 3
// and a package of the format-3 file) against glyphsLib's own reading of them, per master: glyph order,
// code points, advances, outlines, components, anchors, kerning, metrics and locations, and axes, maps,
// instances and names; the three forms of one source give the same import (tests/oracles/glyphs_dump.py).

#include "fontcontainer/font_container.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/glyphs/glyphs_parser.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include "sources/glyphs/glyphs_import_dump.h"
#include "sources/glyphs/glyphs_test_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

const std::filesystem::path kTestData(QM_TEST_DATA);

struct TImportCase {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* BaseName;
};

class GlyphsImportOracle : public testing::TTempFolderTest,
                           public ::testing::WithParamInterface<TImportCase> {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
    static void DumpImport(const std::filesystem::path& aSource, const std::filesystem::path& aDump) {
        const bool package = std::filesystem::is_directory(aSource);
        const std::u16string main = Utf8ToUtf16((package ? aSource / "fontinfo.plist" : aSource).string());
        testing::TGlyphsTestSource source(LoadGlyphsText(main), main);
        source.Parser->fAsPackage = package;
        source.Parser->fPath = Utf8ToUtf16(package ? aSource.string() : aSource.parent_path().string());
        TFontContainer font;
        ASSERT_TRUE(source.Parser->ParseFont(&font));
        std::ofstream(aDump, std::ios::binary) << testing::DumpGlyphsImport(font);
    }
};

TEST_P(GlyphsImportOracle, ImportEqualsGlyphsLib) {
    const TImportCase& c = GetParam();
    std::vector<std::string> arguments = c.Arguments;
    if (arguments[0] == "font") {
        arguments.insert(arguments.begin() + 2, fRoot.string());
    } else {
        arguments.push_back(fRoot.string());
    }
    testing::RunPythonFile(kTestData / "gen" / "make_glyphs.py", arguments);
    std::vector<std::string> judged;
    for (const char* suffix : {"-v2.glyphs", "-v3.glyphs", "-v3.glyphspackage"}) {
        const std::filesystem::path source = fRoot / (std::string(c.BaseName) + suffix);
        ASSERT_TRUE(std::filesystem::exists(source)) << source;
        const std::filesystem::path dump = fRoot / (std::string(c.BaseName) + suffix + ".json");
        DumpImport(source, dump);
        judged.push_back(source.string());
        judged.push_back(dump.string());
    }
    const std::vector<std::string> verdict = testing::OracleOutputLines(
        testing::RunPythonFile(kTestData / ".." / "oracles" / "glyphs_dump.py", judged));
    ASSERT_EQ(verdict.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(verdict[i].rfind("import same ", 0), 0u) << verdict[i];
    }
    EXPECT_EQ(verdict[3], "versions same");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, GlyphsImportOracle,
    ::testing::Values(
        TImportCase{"DejaVuSans", {"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, "DejaVuSans"},
        TImportCase{
            "NotoSans", {"font", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}, "NotoSans-Regular"},
        TImportCase{"Designspace", {"designspace"}, "Test"}),
    [](const ::testing::TestParamInfo<TImportCase>& aInfo) { return std::string(aInfo.param.Name); });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
