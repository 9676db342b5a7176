// The .glyphs writer: the document tree's text rules; the written documents of the reader's fixtures read
// back by us (equal import, byte-equal second write), by openstep_plist and by glyphsLib (the import
// judged by tests/oracles/glyphs_dump.py); component placement against glyphsLib's transform; and the
// export thread's ends: success, a file that cannot be written, Cancel.

#include "fontcontainer/font_container.h"
#include "fontdata/streams/warning_collector.h"
#include "outline/composite_member.h"
#include "rtl/files.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/export/source_export_threads.h"
#include "sources/glyphs/glyphs_parser.h"
#include "sources/glyphs/glyphs_writer.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "ui/dialogs/progress_thread.h"

#include "sources/glyphs/glyphs_import_dump.h"
#include "sources/glyphs/glyphs_test_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Checks the .glyphs writer from single values up to whole files. The GlyphsStorage tests build
// small trees by hand and compare the exported text, and GlyphsComponents takes matrices apart and
// rebuilds them. The GlyphsWriter tests import a source with ReadGlyphs, export the font to the
// temporary folder and compare the bytes, or let Python libraries read the result. The last one
// runs the export on its thread, where a cancelled or failed run must leave the existing target as
// it was.
const std::filesystem::path kTestData(QM_TEST_DATA);

std::string Rendered(TGlyphsDictionaryBase& aDict) {
    std::u16string text;
    aDict.Export(text);
    return Utf16ToUtf8(text);
}

std::string ReadBytes(const std::filesystem::path& aPath) {
    // Binary mode keeps CR LF as it is on disk. A file that cannot be opened gives an empty
    // string, which the round-trip test rules out with its own check.
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Returns nothing because ASSERT_TRUE needs a void function. A failed assertion leaves only this
// helper; the calling test goes on with whatever is in aFont.
void ReadGlyphs(const std::filesystem::path& aPath, TFontContainer& aFont) {
    const std::u16string main = Utf8ToUtf16(aPath.string());
    testing::TGlyphsTestSource source(LoadGlyphsText(main), main);
    source.Parser->fPath = Utf8ToUtf16(aPath.parent_path().string());
    ASSERT_TRUE(source.Parser->ParseFont(&aFont)) << aPath;
}

TEST(GlyphsStorage, TextValuesAreBareOnlyWhenPlain) {
    // A bare value starts with a letter here and goes on with letters, dots or underscores. A
    // leading digit or minus, a comma, a space, an inner hyphen or a character beyond ASCII brings
    // quotes. Backslashes are doubled so that the literal text \U0041 is not decoded as an escape
    // when read back. A tab stays a raw tab inside the quotes.
    const struct {
        const char16_t* Value;
        const char* Text;
    } cases[] = {{u"", "\"\""},
                 {u"Bold", "Bold"},
                 {u"a.b_c", "a.b_c"},
                 {u"3D", "\"3D\""},
                 {u"0", "\"0\""},
                 {u"-5", "\"-5\""},
                 {u"a,b", "\"a,b\""},
                 {u"x'y", "\"x'y\""},
                 {u"Light Italic", "\"Light Italic\""},
                 {u"x-height", "\"x-height\""},
                 {u"a\"b", "\"a\\\"b\""},
                 {u"a\\b", "\"a\\\\b\""},
                 {u"\\U0041", "\"\\\\U0041\""},
                 {u"#x", "\"#x\""},
                 {u"\u00e9", "\"\xc3\xa9\""},
                 {u"a\tb", "\"a\tb\""}};
    for (const auto& c : cases) {
        std::u16string text;
        AppendGlyphsText(text, c.Value);
        EXPECT_EQ(Utf16ToUtf8(text), c.Text) << Utf16ToUtf8(c.Value);
    }
}

TEST(GlyphsStorage, NumbersUseThreeDecimalsWhateverTheLocale) {
    // Trailing zeros and a bare decimal point are dropped, and a negative value that rounds to
    // zero loses its sign: -0.0001 gives 0, not -0.
    const struct {
        double Value;
        const char* Text;
    } cases[] = {{2, "2"},          {2.5, "2.5"},     {1.23456, "1.235"},
                 {0.0004, "0"},     {-12.5, "-12.5"}, {100.0, "100"},
                 {0.1234, "0.123"}, {-0.0001, "0"},   {123456789.5, "123456789.5"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(FormatNumber(c.Value)), c.Text) << c.Value;
    }
    EXPECT_EQ(Utf16ToUtf8(MasterID(0)), "m000");
    EXPECT_EQ(Utf16ToUtf8(MasterID(12)), "m012");
    // Three digits are the minimum width, not a limit: the number 1234 keeps all four.
    EXPECT_EQ(Utf16ToUtf8(MasterID(1234)), "m1234");
}

TEST(GlyphsStorage, DictionariesSortByCodeUnitsAndListsKeepTheirOrder) {
    TGlyphsDictionaryBase root;
    root.AddPair(u"familyName", u"My Font");
    root.AddPair(u".formatVersion", 3);
    // AddList and AddDict return references into the tree, so what is added to them afterwards
    // still appears in the root's export.
    TGlyphsStorageList& axes = root.AddList(u"axes");
    TGlyphsDictionaryBase& axis = axes.AddDict();
    axis.AddPair(u"tag", u"wght");
    axis.AddPair(u"name", u"Weight");
    root.AddTuple2(u"tuple", 1, 2);
    root.AddTuple2(u"floats", 1.5, -2.0);
    TSingleList values{1, 2};
    root.AddPairOptional(u"list", values);
    root.AddPairOptional(u"empty", TSingleList());
    root.AddList(u"none");
    // Writes two keys, name and value, and the value lists the positions of the set bits: 0x5 has
    // bits 0 and 2, hence (0, 2).
    root.AddNameValueBits(u"Axis", 0x5);
    root.AddPair(u"Location", -5);
    // Code units put the dot (0x2E) before capitals (0x4C for L) and capitals before small
    // letters, whatever the order of adding. An empty list given to AddPairOptional leaves no key,
    // while an empty AddList is written as none with a blank line between its parentheses. Tuples
    // stay on one line; lists put each element on its own.
    EXPECT_EQ(Rendered(root), "{\r\n"
                              ".formatVersion = 3;\r\n"
                              "Location = -5;\r\n"
                              "axes = (\r\n{\r\nname = Weight;\r\ntag = wght;\r\n}\r\n);\r\n"
                              "familyName = \"My Font\";\r\n"
                              "floats = (1.5,-2);\r\n"
                              "list = (\r\n1,\r\n2\r\n);\r\n"
                              "name = Axis;\r\n"
                              "none = (\r\n\r\n);\r\n"
                              "tuple = (1,2);\r\n"
                              "value = (\r\n0,\r\n2\r\n);\r\n"
                              "}");
}

TEST(GlyphsStorage, KeysAreQuotedAndTheFileHasCrLfAndNoFinalBreak) {
    TGlyphsDictionaryBase root;
    root.AddPair(u"Axis Mappings", u"line\nbreak\rand\r\nmore");
    root.AddPair(u"1000", 200.0);
    const std::string bytes = GlyphsFileBytes(Utf8ToUtf16(Rendered(root)));
    // A lone LF, a lone CR and a CR LF pair each end up as one CR LF, so the pair is not doubled.
    // The key 1000 is quoted because it starts with a digit, and sorts before Axis Mappings
    // because 1 (0x31) precedes A (0x41).
    EXPECT_EQ(bytes, "{\r\n\"1000\" = 200;\r\n\"Axis Mappings\" = \"line\r\nbreak\r\nand\r\nmore\";\r\n}");
}

TEST(GlyphsComponents, PlacementIsScaleAfterRotationAsTheReaderBuildsIt) {
    const struct {
        double X, Y, ScaleX, ScaleY, Angle;
    } cases[] = {
        {10, 20, 2, 0.5, 30}, {0, 0, -1, 1, 0}, {5, -5, 1, 1, 90}, {0, 0, 1, -1, 0}, {3, 4, 1.5, 1.5, -45}};
    // The matrix is built in the order translate, scale, rotate, and rebuilt from the placement in
    // the same order. With unequal scales such as 2 and 0.5 at 30 degrees, swapping scale and
    // rotation would give another matrix. The divisor 57.29577951308232 is 180 / pi and turns
    // degrees into radians.
    for (const auto& c : cases) {
        TCM matrix = IdentityMatrix();
        TranslateMatrix(matrix, c.X, c.Y);
        ScaleMatrix(matrix, c.ScaleX, c.ScaleY);
        RotateMatrix(matrix, c.Angle / 57.29577951308232);
        TCompositeMember member;
        member.SetMatrix(matrix);
        const TGlyphsComponentPlacement placement = DecomposeGlyphsTransform(member);
        TCM back = IdentityMatrix();
        TranslateMatrix(back, placement.X, placement.Y);
        ScaleMatrix(back, placement.ScaleX, placement.ScaleY);
        RotateMatrix(back, placement.AngleDegrees / 57.29577951308232);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(back[i], matrix[i], 1e-9) << c.Angle << " " << i;
        }
        EXPECT_LT(placement.Skew, 1e-9);
        // A mirror in x could also be expressed as a half turn with a mirror in y. Requiring the
        // original angle, 0 in that case, rules this out and keeps the minus sign on the scale it
        // came from.
        EXPECT_NEAR(placement.AngleDegrees, c.Angle, 1e-9);
    }
    // The axes of this matrix are not perpendicular, so no product of scale and rotation equals
    // it, and the decomposition must report that through Skew.
    TCM skewed{{1, 0.5, 0, 0, 1, 0, 0, 0, 1}};
    TCompositeMember member;
    member.SetMatrix(skewed);
    EXPECT_GT(DecomposeGlyphsTransform(member).Skew, 1e-3);
}

class GlyphsWriter : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        // The override replaces the base fixture's SetUp, so that one has to be called explicitly.
        testing::TTempFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
};

// Writing twice gives the same bytes, and so does writing what was read back (master ids and axis maps
// are the writer's own from the first write on); openstep_plist and
// glyphsLib read the written file, and glyphsLib's reading of it equals our import of the fixture.
TEST_F(GlyphsWriter, FixturesRoundTripAndPeersReadThem) {
    std::vector<std::string> judged;
    for (const char* name : {"small-v3.glyphs", "small-v2.glyphs", "bracket-v3.glyphs"}) {
        TFontContainer font;
        ReadGlyphs(kTestData / "glyphs" / name, font);
        // Taken before the export, so the oracle compares the written file with the font as it was
        // imported.
        const std::string dump = testing::DumpGlyphsImport(font);
        const std::filesystem::path ours = fRoot / (std::string("ours-") + name);
        TGlyphsDecompiler writer;
        writer.ExportToFile(font, Utf8ToUtf16(ours.string()));
        const std::string first = ReadBytes(ours);
        ASSERT_FALSE(first.empty()) << name;
        // The file must start without a UTF-8 byte order mark and end at the closing brace, with
        // no line break behind it.
        EXPECT_NE(first.rfind("\xef\xbb\xbf", 0), 0u);
        EXPECT_EQ(first.back(), '}');

        const std::filesystem::path twice = fRoot / (std::string("twice-") + name);
        // A new writer on the same font must repeat the bytes, so nothing in the output may depend
        // on the earlier export.
        TGlyphsDecompiler().ExportToFile(font, Utf8ToUtf16(twice.string()));
        EXPECT_EQ(ReadBytes(twice), first) << name;
        // A bracket layer is read as a glyph of its own and a substitution; written back, it stays so.
        if (std::string(name) != "bracket-v3.glyphs") {
            TFontContainer again;
            ReadGlyphs(ours, again);
            const std::filesystem::path second = fRoot / (std::string("again-") + name);
            TGlyphsDecompiler().ExportToFile(again, Utf8ToUtf16(second.string()));
            EXPECT_EQ(ReadBytes(second), first) << name;
        }

        const std::filesystem::path dumpFile = fRoot / (std::string(name) + ".json");
        std::ofstream(dumpFile, std::ios::binary) << dump;
        judged.push_back(ours.string());
        judged.push_back(dumpFile.string());
    }
    // judged alternates between written file and dump. The step of 2 in the script picks the
    // written files only, and newline='' hands their CR LF to the parser unchanged.
    const std::vector<std::string> syntax = testing::OracleOutputLines(testing::RunPythonScript(
        "import sys, openstep_plist\n"
        "for path in sys.argv[1::2]:\n"
        "    with open(path, encoding='utf-8', newline='') as f: openstep_plist.loads(f.read())\n"
        "    print('parsed', path)\n",
        judged));
    EXPECT_EQ(syntax.size(), judged.size() / 2);
    const std::vector<std::string> verdict = testing::OracleOutputLines(
        testing::RunPythonFile(kTestData / ".." / "oracles" / "glyphs_dump.py", judged));
    ASSERT_GE(verdict.size(), 3u);
    // The kerning is written as the kern feature's code, which glyphsLib leaves to the feature file
    // rather than reading it into its kerning: that difference alone is expected.
    for (size_t i = 0; i < 3; ++i) {
        const bool same = verdict[i].rfind("import same ", 0) == 0;
        // The exception is narrow: the line must name the kerning of master 0 and hold no "; ",
        // which is taken as the sign that a further difference follows.
        const bool onlyKerning = verdict[i].find(": master 0: kerning differs at ") != std::string::npos &&
                                 verdict[i].find("; ") == std::string::npos;
        EXPECT_TRUE(same || onlyKerning) << verdict[i];
    }
}

// Values that need quotes or escapes read back equal by openstep_plist and by our reader.
TEST_F(GlyphsWriter, QuotedValuesReadBackEqual) {
    const std::vector<std::u16string> values = {u"a,b", u"x'y", u"a\tb", u"\\U0041", u"#x",  u"\u00e9",
                                                u"",    u"3D",  u"-5",   u"a\"b",    u"x\ny"};
    TGlyphsDictionaryBase root;
    TGlyphsStorageList& list = root.AddList(u"values");
    for (const std::u16string& value : values) {
        // Each value sits under the key v in a dictionary of its own, and the list keeps their
        // order, so both readers can be compared by index.
        list.AddDict().AddPair(u"v", value);
    }
    const std::filesystem::path path = fRoot / "values.plist";
    std::u16string text;
    root.Export(text);
    std::ofstream(path, std::ios::binary) << GlyphsFileBytes(text);
    const std::vector<std::string> theirs = testing::OracleOutputLines(testing::RunPythonScript(
        "import sys, json, openstep_plist\n"
        "with open(sys.argv[1], encoding='utf-8', newline='') as f: d = openstep_plist.loads(f.read())\n"
        "for v in d['values']: print(json.dumps(v['v']))\n",
        {path.string()}));
    ASSERT_EQ(theirs.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // Line breaks are written as CR LF, so the one value with a lone LF comes back with two
        // characters in its place.
        std::u16string expected = values[i];
        if (expected == u"x\ny") {
            expected = u"x\r\ny";
        }
        // Rebuilds by hand what Python's json.dumps prints: quotes and backslashes get a backslash
        // in front, while tab, CR and LF use their short forms.
        std::string json = "\"";
        for (const char c : Utf16ToUtf8(expected)) {
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (c == '\t') {
                json += "\\t";
            } else if (c == '\r') {
                json += "\\r";
            } else if (c == '\n') {
                json += "\\n";
            } else {
                json += c;
            }
        }
        json += "\"";
        if (expected == u"\u00e9") {
            json = "\"\\u00e9\"";
        }
        EXPECT_EQ(theirs[i], json) << i;
    }
    // Our own reader: the tree gives the same texts back.
    testing::TGlyphsTestSource source(LoadGlyphsText(Utf8ToUtf16(path.string())));
    source.Parser->ParseTreeOnly();
    TGlyphsItem* tree = source.Parser->Root();
    ASSERT_NE(tree, nullptr);
    TGlyphsItem* items = tree->Children()->Needed(u"values");
    ASSERT_EQ(items->Children()->Count(), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        // Our reader keeps the file's CR LF.
        std::u16string expected = values[i] == u"x\ny" ? std::u16string(u"x\r\ny") : values[i];
        EXPECT_EQ(
            Utf16ToUtf8(items->Children()->Items(static_cast<int32_t>(i))->Children()->ValueAsText(u"v")),
            Utf16ToUtf8(expected))
            << i;
    }
}

// Glyph-level keys: colours, code points, export, node letters by the cyclic predecessor, component
// placement; glyphsLib's transform of the written component equals the source's.
TEST_F(GlyphsWriter, GlyphsLayersAndShapesAsGlyphsLibReadsThem) {
    // In the closed contour of A the first node follows the last one, the off-curve point
    // (100,100), and so carries the curve letter q; (100,0) follows an on-curve node and is a
    // line, l. In B the curve node (10,20) follows the off-curve first node, while its second
    // contour is open. The second component of C has a position on halves and a scale that differs
    // from 1 only in the seventh decimal.
    const std::string source = R"({
.formatVersion = 3;
familyName = T;
versionMajor = 1;
versionMinor = 0;
date = "2023-05-17 13:45:30 +0000";
fontMaster = ({id = m01; name = Regular;});
glyphs = (
{glyphname = A; color = 7; unicode = (65,97); layers = ({layerId = m01; width = 600;
shapes = ({closed = 1; nodes = ((0,0,q),(100,0,l),(100,100,o));});});},
{glyphname = B; color = (18,52,86,255); export = 0; layers = ({layerId = m01; width = 500;
shapes = ({closed = 1; nodes = ((0,0,o),(10,20,c),(30,40,l),(50,60,o),(60,70,o));},
{closed = 0; nodes = ((0,0,l),(5,5,l));});});},
{glyphname = C; layers = ({layerId = m01; width = 0;
shapes = ({ref = A; pos = (10,20); angle = 30; scale = (2,0.5);}, {ref = B; pos = (10.5,11.5); scale = (1.0000001,1.0000001);});});}
);
unitsPerEm = 1000;
})";
    const std::filesystem::path input = fRoot / "in.glyphs";
    std::ofstream(input, std::ios::binary) << source;
    TFontContainer font;
    ReadGlyphs(input, font);
    const std::filesystem::path ours = fRoot / "ours.glyphs";
    TGlyphsDecompiler().ExportToFile(font, Utf8ToUtf16(ours.string()));
    const std::string text = ReadBytes(ours);
    // Keys are sorted, so neighbouring keys also show what was left out: nodes directly after the
    // brace means no closed key for the open contour, and pos, ref and the closing brace mean
    // neither angle nor scale for B. Halves go to the even neighbour, so (10.5,11.5) becomes
    // (10,12). The master m01 returns as m000, the id made from its index.
    for (const char* expected :
         {"color = 7;\r\nglyphname = A;", "unicode = (65,97);", "(0,0,q", "(100,0,l),\r\n(100,100,o)",
          "color = (18,52,86,255);\r\nexport = 0;\r\nglyphname = B;", "(0,0,o),\r\n(10,20,c",
          "(30,40,l),\r\n(50,60,o),\r\n(60,70,o)", "{\r\nnodes = (\r\n(0,0,l),\r\n(5,5,l)\r\n);\r\n}",
          "angle = 30;\r\npos = (10,20);\r\nref = A;\r\nscale = (2,0.5);",
          "{\r\npos = (10,12);\r\nref = B;\r\n}",
          "glyphname = C;\r\nlayers = (\r\n{\r\nlayerId = m000;\r\nshapes"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    // Compares only the first component of C, the one with rotation and scale, in the source and
    // in the written file. The second one has had its position rounded and would differ.
    const std::vector<std::string> transforms = testing::OracleOutputLines(
        testing::RunPythonScript("import sys\n"
                                 "from glyphsLib import GSFont\n"
                                 "for path in sys.argv[1:]:\n"
                                 "    c = GSFont(path).glyphs['C'].layers[0].components[0]\n"
                                 "    print(' '.join('%.4f' % v for v in c.transform))\n",
                                 {input.string(), ours.string()}));
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0], transforms[1]);
}

TEST_F(GlyphsWriter, ExportThreadEndsAsTheExportDid) {
    TFontContainer font;
    ReadGlyphs(kTestData / "glyphs" / "small-v3.glyphs", font);
    const std::filesystem::path target = fRoot / "out.glyphs";
    // The old content makes it visible whether a run that did not succeed has touched the target.
    std::ofstream(target, std::ios::binary) << "old";
    {
        // This setting lies outside the thread object, so it is set back to 0 right after the run;
        // otherwise the runs below would be cancelled too.
        SetHeadlessCancelAfterReports(1);
        TGlyphsExportThread thread(&font, nullptr, Utf8ToUtf16(target.string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Export");
        SetHeadlessCancelAfterReports(0);
        EXPECT_EQ(status.fResult, TActionResult::arCancelled);
        EXPECT_EQ(thread.ProgressTitle(), u"Exporting glyphs file");
        EXPECT_EQ(thread.ProgressPercentage(), 26);
    }
    EXPECT_EQ(ReadBytes(target), "old");
    {
        // Makes the replacing of the target fail for this run only. The failure must come back as
        // a status whose text names the target path, with the old content still in place.
        SetWriteFileReplacingFaults(-1, true);
        TGlyphsExportThread thread(&font, nullptr, Utf8ToUtf16(target.string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Export");
        SetWriteFileReplacingFaults(-1, false);
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_NE(status.fInfo.find(Utf8ToUtf16(target.string())), std::u16string::npos);
    }
    EXPECT_EQ(ReadBytes(target), "old");
    {
        // Uses the same font and target as the cancelled and the failed run, so neither may have
        // left anything behind that hinders a later export.
        TGlyphsExportThread thread(&font, nullptr, Utf8ToUtf16(target.string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Export");
        EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
    }
    // A key with a leading dot sorts before those that start with a letter, so .appVersion opens
    // the file. This also shows that the old content was replaced, not appended to.
    EXPECT_EQ(ReadBytes(target).rfind("{\r\n.appVersion = ", 0), 0u);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
