// The import of .glyphs sources that glyphsLib wrote (tests/data/gen/make_glyphs.py: format 2, format 3
// and a package of the format-3 file) against glyphsLib's own reading of them, per master: glyph order,
// code points, advances, outlines, components, anchors, kerning, metrics and locations, and axes, maps,
// instances and names; the three forms of one source give the same import (tests/oracles/glyphs_dump.py).
// The format-3 file imported and exported as TrueType against fontmake's build of it: outlines, advances,
// ots-sanitize, and hb-shape's kerning, base and mark, liga and ss01 (tests/oracles/glyphs_peer_build.py).
// A two-master file with a bracket layer (tests/data/glyphs/bracket-v3.glyphs) exported as a variable font
// against fontmake's variable build: ots-sanitize, hb-shape on both sides of the bracket rule and the axes
// (tests/oracles/glyphs_peer_variable.py).

#include "fontcontainer/font_container.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "foundation/application_settings.h"
#include "layout/shaping_test_font.h"
#include "rtl/streams.h"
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

// Each test imports a .glyphs source through the parser into a TFontContainer, then hands a Python
// script either a text dump of that font or a TrueType file exported from it. The script's output
// lines are the verdict, and the C++ side checks just their number and wording. Files under fRoot
// carry the results across, so each must be fully written before its script starts. The
// parameterised tests first have a script generate their sources there, while the bracket test
// reads its source from the test data.
const std::filesystem::path kTestData(QM_TEST_DATA);

// Name becomes the gtest suffix, where a hyphen is not allowed, so it can differ from BaseName,
// the stem of the generated files: NotoSans against NotoSans-Regular-v2.glyphs.
struct TImportCase {
    const char* Name;
    // Starts with the mode of make_glyphs.py. The output folder is missing here because it is
    // known only once the test runs.
    std::vector<std::string> Arguments;
    const char* BaseName;
};

class GlyphsImportOracle : public testing::TTempFolderTest,
                           public ::testing::WithParamInterface<TImportCase> {
protected:
    void SetUp() override {
        // gtest calls just the most derived SetUp, so the base one has to be called by hand.
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
    // Returns void because ASSERT_TRUE needs that. A failed parse leaves this function alone, not
    // the calling test, and writes no dump.
    static void DumpImport(const std::filesystem::path& aSource, const std::filesystem::path& aDump) {
        const bool package = std::filesystem::is_directory(aSource);
        // A package is a folder, and its main text is the fontinfo.plist inside it; a plain source
        // is its own main text.
        const std::u16string main = Utf8ToUtf16((package ? aSource / "fontinfo.plist" : aSource).string());
        testing::TGlyphsTestSource source(LoadGlyphsText(main), main);
        source.Parser->fAsPackage = package;
        // The path is the package folder itself, but for a single file the folder that holds it.
        // It is set before ParseFont, like the package flag, because parsing may depend on both.
        source.Parser->fPath = Utf8ToUtf16(package ? aSource.string() : aSource.parent_path().string());
        TFontContainer font;
        ASSERT_TRUE(source.Parser->ParseFont(&font));
        // The temporary stream closes at the end of this statement, so the dump is complete before
        // the script reads it.
        std::ofstream(aDump, std::ios::binary) << testing::DumpGlyphsImport(font);
    }
};

TEST_P(GlyphsImportOracle, ImportEqualsGlyphsLib) {
    const TImportCase& c = GetParam();
    std::vector<std::string> arguments = c.Arguments;
    if (arguments[0] == "font") {
        // The folder goes right behind the font path: {"font", path} becomes {"font", path,
        // fRoot}. Any further arguments would stay after it.
        arguments.insert(arguments.begin() + 2, fRoot.string());
    } else {
        arguments.push_back(fRoot.string());
    }
    testing::RunPythonFile(kTestData / "gen" / "make_glyphs.py", arguments);
    // Alternates source and dump, six paths in all, in the order of the suffixes above.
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
    // One line per source and a last one comparing the three forms. This has to be an ASSERT,
    // since the lines are indexed below.
    ASSERT_EQ(verdict.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        // rfind with position 0 matches only at the start of the line, so the details after the
        // prefix are free to vary and are printed on failure.
        EXPECT_EQ(verdict[i].rfind("import same ", 0), 0u) << verdict[i];
    }
    EXPECT_EQ(verdict[3], "versions same");
}

// Inherits the set-up and parameter type but is instantiated with its own cases. Each of them
// needs at least two arguments, because the test inserts the folder at index 2 without looking at
// the mode.
class GlyphsPeerBuild : public GlyphsImportOracle {};

TEST_P(GlyphsPeerBuild, BuildEqualsFontmake) {
    const TImportCase& c = GetParam();
    std::vector<std::string> arguments = c.Arguments;
    arguments.insert(arguments.begin() + 2, fRoot.string());
    testing::RunPythonFile(kTestData / "gen" / "make_glyphs.py", arguments);
    const std::filesystem::path source = fRoot / (std::string(c.BaseName) + "-v3.glyphs");
    const std::u16string main = Utf8ToUtf16(source.string());
    // Marks and bases come from the Unicode data, as in the editor.
    const layout_test::TShapingUnicodeScope unicode;
    testing::TGlyphsTestSource text(LoadGlyphsText(main), main);
    text.Parser->fPath = Utf8ToUtf16(fRoot.string());
    TFontContainer font;
    ASSERT_TRUE(text.Parser->ParseFont(&font));
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evSingleInstance;
    options.ExportAsCFF = false;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TAppSettings settings;
    // Both switches are off so that the glyph set stays that of the source; a dropped or added
    // glyph would show up as a difference from the peer build.
    settings.FontExportExcludeUnusedGlyphs = false;
    settings.FontExportForceNotdef = false;
    // The exporter gets the addresses of font, options and settings, so they are declared before
    // it and outlive it.
    TOpenTypeExporter exporter(&font, &options, nullptr);
    exporter.SetAppSettings(&settings);
    TBytesStream output;
    exporter.ExportToStream(output);
    const std::vector<uint8_t> bytes = output.Bytes();
    const std::filesystem::path ours = fRoot / "ours.ttf";
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    const std::vector<std::string> verdict = testing::OracleOutputLines(
        testing::RunPythonFile(kTestData / ".." / "oracles" / "glyphs_peer_build.py",
                               {source.string(), ours.string(), fRoot.string()}));
    ASSERT_EQ(verdict.size(), 7u);
    for (const std::string& line : verdict) {
        // Unlike the import test, the word is searched anywhere in the line; the sanitizer's line
        // is the one accepted without it.
        EXPECT_TRUE(line.find(" same") != std::string::npos || line == "ots ok") << line;
    }
}

class GlyphsVariablePeerBuild : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
};

TEST_F(GlyphsVariablePeerBuild, BracketLayerSwapsAsInFontmakesBuild) {
    // This source is not generated, so the parser's path is the data folder while the output still
    // goes to fRoot.
    const std::filesystem::path source = kTestData / "glyphs" / "bracket-v3.glyphs";
    const std::u16string main = Utf8ToUtf16(source.string());
    testing::TGlyphsTestSource text(LoadGlyphsText(main), main);
    text.Parser->fPath = Utf8ToUtf16(source.parent_path().string());
    TFontContainer font;
    ASSERT_TRUE(text.Parser->ParseFont(&font));
    // Stops here if the import gave a static font, before the variable export and the script can
    // fail less clearly.
    ASSERT_TRUE(font.IsVariable());
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evVariable;
    options.ExportAsCFF = false;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TAppSettings settings;
    settings.FontExportExcludeUnusedGlyphs = false;
    settings.FontExportForceNotdef = false;
    TOpenTypeExporter exporter(&font, &options, nullptr);
    exporter.SetAppSettings(&settings);
    TBytesStream output;
    exporter.ExportToStream(output);
    const std::vector<uint8_t> bytes = output.Bytes();
    const std::filesystem::path ours = fRoot / "ours.ttf";
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    // The rule swaps dollar for its alternate from wght 500 on.
    const std::vector<std::string> verdict = testing::OracleOutputLines(testing::RunPythonFile(
        kTestData / ".." / "oracles" / "glyphs_peer_variable.py",
        {source.string(), ours.string(), fRoot.string(), "$ab", "wght=300", "wght=700"}));
    // Two sanitizer lines, one shaping line per location in argument order, then the axes.
    ASSERT_EQ(verdict.size(), 5u);
    EXPECT_EQ(verdict[0], "ots ok");
    EXPECT_EQ(verdict[1], "ots ok");
    // The plus sign closes the glyph name, so at 300 the line cannot pass with dollar.BRACKET,
    // where a point follows dollar.
    EXPECT_EQ(verdict[2].rfind("wght=300 shaping same: dollar+", 0), 0u) << verdict[2];
    EXPECT_EQ(verdict[3].rfind("wght=700 shaping same: dollar.BRACKET+", 0), 0u) << verdict[3];
    EXPECT_EQ(verdict[4], "axes same");
}

// The lambda names the cases by Name instead of by index, as in
// Sources/GlyphsImportOracle.ImportEqualsGlyphsLib/Designspace. The two font cases read fixed
// system paths, so those fonts must be installed.
INSTANTIATE_TEST_SUITE_P(
    Sources, GlyphsImportOracle,
    ::testing::Values(
        TImportCase{"DejaVuSans", {"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, "DejaVuSans"},
        TImportCase{
            "NotoSans", {"font", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}, "NotoSans-Regular"},
        TImportCase{"Designspace", {"designspace"}, "Test"}),
    [](const ::testing::TestParamInfo<TImportCase>& aInfo) { return std::string(aInfo.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Fonts, GlyphsPeerBuild,
    ::testing::Values(
        TImportCase{"DejaVuSans", {"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, "DejaVuSans"},
        TImportCase{
            "NotoSans", {"font", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}, "NotoSans-Regular"}),
    [](const ::testing::TestParamInfo<TImportCase>& aInfo) { return std::string(aInfo.param.Name); });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
