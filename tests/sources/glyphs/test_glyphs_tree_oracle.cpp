// The property-list tree of .glyphs sources that glyphsLib wrote (tests/data/gen/make_glyphs.py: format
// 2, format 3 and a package of the format-3 file) equals openstep_plist's reading of the same files:
// keys, order and values (tests/oracles/glyphs_tree.py).

#include "rtl/strings.h"
#include "sources/glyphs/glyphs_parser.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include "sources/glyphs/glyphs_test_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Compares the parser's tree with that of an independent reader, file by file. DumpSource parses
// one source and writes its tree as text; the tests collect source and dump paths in alternating
// order and hand them to a Python script, which answers with one verdict line for each pair. The
// parameterized test first has a generator write its sources into the temporary folder, while the
// other takes the files kept in the test data.
const std::filesystem::path kTestData(QM_TEST_DATA);

struct TTreeCase {
    // Becomes part of the test's name, where GoogleTest allows no hyphen. That is why NotoSans
    // stands here while BaseName keeps NotoSans-Regular.
    const char* Name;
    // The generator's arguments before the output folder, and the sources' base name.
    std::vector<std::string> Arguments;
    const char* BaseName;
};

class GlyphsTreeOracle : public testing::TTempFolderTest, public ::testing::WithParamInterface<TTreeCase> {
protected:
    // Our dump of the source's tree, written to aDump.
    static void DumpSource(const std::filesystem::path& aSource, const std::filesystem::path& aDump) {
        // A package is a folder: its fontinfo.plist is the text to load and the folder itself is
        // fPath. For a single file fPath is the folder that holds it.
        const bool package = std::filesystem::is_directory(aSource);
        const std::u16string main = Utf8ToUtf16((package ? aSource / "fontinfo.plist" : aSource).string());
        testing::TGlyphsTestSource source(LoadGlyphsText(main), main);
        source.Parser->fAsPackage = package;
        source.Parser->fPath = Utf8ToUtf16(package ? aSource.string() : aSource.parent_path().string());
        source.Parser->ParseTreeOnly();
        std::ofstream(aDump, std::ios::binary) << testing::DumpGlyphsTree(*source.Parser->Root());
    }
};

TEST_P(GlyphsTreeOracle, TreeEqualsOpenStepPlist) {
    const TTreeCase& c = GetParam();
    std::vector<std::string> arguments = c.Arguments;
    // With font the output folder is the third argument, behind the mode and the font's path;
    // designspace takes it directly after the mode.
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
        const std::filesystem::path dump = fRoot / (std::string(c.BaseName) + suffix + ".tree");
        DumpSource(source, dump);
        judged.push_back(source.string());
        judged.push_back(dump.string());
    }
    const std::vector<std::string> verdict = testing::OracleOutputLines(
        testing::RunPythonFile(kTestData / ".." / "oracles" / "glyphs_tree.py", judged));
    // One line for each of the three suffixes. Without this check an oracle that printed nothing
    // would pass, since the loop below would have nothing to test.
    ASSERT_EQ(verdict.size(), 3u);
    for (const std::string& line : verdict) {
        EXPECT_EQ(line.rfind("tree same ", 0), 0u) << line;
    }
}

// The hand-written snippets of tests/data/glyphs, with their escapes, binary data and disabled parameters.
TEST_F(GlyphsTreeOracle, SnippetsEqualOpenStepPlist) {
    // This test has no parameter, so GetParam must not be called here.
    std::vector<std::string> judged;
    for (const auto& entry : std::filesystem::directory_iterator(kTestData / "glyphs")) {
        if (entry.path().extension() == ".glyphs") {
            const std::filesystem::path dump = fRoot / (entry.path().filename().string() + ".tree");
            DumpSource(entry.path(), dump);
            judged.push_back(entry.path().string());
            judged.push_back(dump.string());
        }
    }
    // Each snippet adds two entries, so at least two snippets must have been found; an empty
    // folder fails instead of passing unnoticed.
    ASSERT_GE(judged.size(), 4u);
    const std::vector<std::string> verdict = testing::OracleOutputLines(
        testing::RunPythonFile(kTestData / ".." / "oracles" / "glyphs_tree.py", judged));
    ASSERT_EQ(verdict.size(), judged.size() / 2);
    for (const std::string& line : verdict) {
        EXPECT_EQ(line.rfind("tree same ", 0), 0u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, GlyphsTreeOracle,
    ::testing::Values(
        TTreeCase{"DejaVuSans", {"font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, "DejaVuSans"},
        TTreeCase{
            "NotoSans", {"font", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}, "NotoSans-Regular"},
        TTreeCase{"Designspace", {"designspace"}, "Test"}),
    [](const ::testing::TestParamInfo<TTreeCase>& aInfo) { return std::string(aInfo.param.Name); });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
