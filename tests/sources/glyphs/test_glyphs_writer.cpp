// The .glyphs writer: the document tree's text rules; the written documents of the reader's fixtures read
// back by us (equal import, byte-equal second write), by openstep_plist and by glyphsLib (the import
// judged by tests/oracles/glyphs_dump.py); component placement against glyphsLib's transform; and the
// export thread's ends: success, a file that cannot be written, Cancel.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "foundation/application_settings.h"
#include "layout/shaping_test_font.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/export/source_export_threads.h"
#include "sources/glyphs/glyphs_parser.h"
#include "sources/glyphs/glyphs_writer.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "ui/dialogs/progress_thread.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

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

const std::filesystem::path kTestData(QM_TEST_DATA);

std::string Rendered(TGlyphsDictionaryBase& aDict) {
    std::u16string text;
    aDict.Export(text);
    return Utf16ToUtf8(text);
}

std::string ReadBytes(const std::filesystem::path& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void ReadGlyphs(const std::filesystem::path& aPath, TFontContainer& aFont) {
    const std::u16string main = Utf8ToUtf16(aPath.string());
    testing::TGlyphsTestSource source(LoadGlyphsText(main), main);
    source.Parser->fPath = Utf8ToUtf16(aPath.parent_path().string());
    ASSERT_TRUE(source.Parser->ParseFont(&aFont)) << aPath;
}

TEST(GlyphsStorage, TextValuesAreBareOnlyWhenPlain) {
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
    EXPECT_EQ(Utf16ToUtf8(MasterID(1234)), "m1234");
}

TEST(GlyphsStorage, DictionariesSortByCodeUnitsAndListsKeepTheirOrder) {
    TGlyphsDictionaryBase root;
    root.AddPair(u"familyName", u"My Font");
    root.AddPair(u".formatVersion", 3);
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
    root.AddNameValueBits(u"Axis", 0x5);
    root.AddPair(u"Location", -5);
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
    EXPECT_EQ(bytes, "{\r\n\"1000\" = 200;\r\n\"Axis Mappings\" = \"line\r\nbreak\r\nand\r\nmore\";\r\n}");
}

TEST(GlyphsComponents, PlacementIsScaleAfterRotationAsTheReaderBuildsIt) {
    const struct {
        double X, Y, ScaleX, ScaleY, Angle;
    } cases[] = {
        {10, 20, 2, 0.5, 30}, {0, 0, -1, 1, 0}, {5, -5, 1, 1, 90}, {0, 0, 1, -1, 0}, {3, 4, 1.5, 1.5, -45}};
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
        EXPECT_NEAR(placement.AngleDegrees, c.Angle, 1e-9);
    }
    TCM skewed{{1, 0.5, 0, 0, 1, 0, 0, 0, 1}};
    TCompositeMember member;
    member.SetMatrix(skewed);
    EXPECT_GT(DecomposeGlyphsTransform(member).Skew, 1e-3);
}

class GlyphsWriter : public testing::TTempFolderTest {
protected:
    void SetUp() override {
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
        const std::string dump = testing::DumpGlyphsImport(font);
        const std::filesystem::path ours = fRoot / (std::string("ours-") + name);
        TGlyphsDecompiler writer;
        writer.ExportToFile(font, Utf8ToUtf16(ours.string()));
        const std::string first = ReadBytes(ours);
        ASSERT_FALSE(first.empty()) << name;
        EXPECT_NE(first.rfind("\xef\xbb\xbf", 0), 0u);
        EXPECT_EQ(first.back(), '}');

        const std::filesystem::path twice = fRoot / (std::string("twice-") + name);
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
        std::u16string expected = values[i];
        if (expected == u"x\ny") {
            expected = u"x\r\ny";
        }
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

// Glyph-level keys: colours, code points, export, anchors (mark, ligature components, cursive entry and
// exit), node letters by the cyclic predecessor, component placement; glyphsLib's transform of the written
// component equals the source's.
TEST_F(GlyphsWriter, GlyphsLayersAndShapesAsGlyphsLibReadsThem) {
    const std::string source = R"({
.formatVersion = 3;
familyName = T;
versionMajor = 1;
versionMinor = 0;
date = "2023-05-17 13:45:30 +0000";
fontMaster = ({id = m01; name = Regular;});
glyphs = (
{glyphname = A; color = 7; unicode = (65,97); layers = ({layerId = m01; width = 600;
anchors = ({name = _top; pos = (50,100);}, {name = entry; pos = (0,10);}, {name = exit; pos = (600,20);});
shapes = ({closed = 1; nodes = ((0,0,q),(100,0,l),(100,100,o));});});},
{glyphname = B; color = (18,52,86,255); export = 0; layers = ({layerId = m01; width = 500;
anchors = ({name = top_1; pos = (100,700);}, {name = top_2; pos = (400,700);});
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
    for (const char* expected :
         {"color = 7;\r\nglyphname = A;", "unicode = (65,97);", "(0,0,q", "(100,0,l),\r\n(100,100,o)",
          "color = (18,52,86,255);\r\nexport = 0;\r\nglyphname = B;", "(0,0,o),\r\n(10,20,c",
          "(30,40,l),\r\n(50,60,o),\r\n(60,70,o)", "{\r\nnodes = (\r\n(0,0,l),\r\n(5,5,l)\r\n);\r\n}",
          "angle = 30;\r\npos = (10,20);\r\nref = A;\r\nscale = (2,0.5);",
          "{\r\npos = (10,12);\r\nref = B;\r\n}",
          "glyphname = C;\r\nlayers = (\r\n{\r\nlayerId = m000;\r\nshapes",
          "{\r\nname = _top;\r\npos = (50,100);\r\n}", "{\r\nname = entry;\r\npos = (0,10);\r\n}",
          "{\r\nname = exit;\r\npos = (600,20);\r\n}", "{\r\nname = top_1;\r\npos = (100,700);\r\n}",
          "{\r\nname = top_2;\r\npos = (400,700);\r\n}"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    const std::vector<std::string> transforms = testing::OracleOutputLines(
        testing::RunPythonScript("import sys\n"
                                 "from glyphsLib import GSFont\n"
                                 "for path in sys.argv[1:]:\n"
                                 "    c = GSFont(path).glyphs['C'].layers[0].components[0]\n"
                                 "    print(' '.join('%.4f' % v for v in c.transform))\n",
                                 {input.string(), ours.string()}));
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0], transforms[1]);

    // A skew has no place in the file: it is left out, and the warning names the glyph.
    TGlyphContainer* glyph = nullptr;
    ASSERT_TRUE(font.GlyphByName(u"C", glyph));
    TOutlineElement* element = glyph->Layers()->Items(0)->Outline()->Elements().Items(0);
    ASSERT_EQ(element->ElementType(), TElementType::etComponent);
    static_cast<TOutlineComponent*>(element)->CompositeMember().SetMatrix(TCM{{1, 0.5, 0, 0, 1, 0, 0, 0, 1}});
    TWarningCollector::Clear();
    TGlyphsDecompiler().ExportToFile(font, Utf8ToUtf16(ours.string()));
    const TStringList warnings = TWarningCollector::Warnings();
    ASSERT_EQ(warnings.Count(), 1);
    EXPECT_NE(warnings[0].find(u"glyph C "), std::u16string::npos) << Utf16ToUtf8(warnings[0]);
}

// Font-wide keys: version, date, names by language, custom parameters, masters and instances.
TEST_F(GlyphsWriter, FontWideKeysFollowTheModel) {
    TFontContainer font;
    ReadGlyphs(kTestData / "glyphs" / "small-v3.glyphs", font);
    TGlobalMetrics& metrics = *font.GlobalMetrics();
    metrics.fFontRevision = TFixedRec::FromFixed(0x00018000);
    metrics.fCreated = 0;
    metrics.fFontEmbedding = 0;
    metrics.NameDesigner().AddName(1036, u"Jean");
    metrics.NameDesigner().AddName(1041, u"Taro");
    metrics.NameDesigner().AddName(1033, u"John");
    font.FontMasters()->Items(0)->Metrics()->f_hcld = -200;
    TVarInstance* instance = font.VarInstances()->AddInstance();
    instance->fInclude = true;
    instance->fStyleName.SetDefaultName(u"Regular");
    TVarInstance* bold = font.VarInstances()->AddInstance();
    bold->fInclude = false;
    bold->fWeightClass = 700;
    bold->fWidthClass = 3;
    bold->fStyleName.SetDefaultName(u"Bold Condensed");
    bold->fNamePostScript.SetDefaultName(u"Small-BoldCondensed");
    const std::string text = Utf16ToUtf8(TGlyphsDecompiler::DocumentText(font));
    for (const char* expected :
         {"versionMajor = 1;\r\nversionMinor = 500;", "date = \"1904-01-01 00:00:00\";",
          "{\r\nname = fsType;\r\nvalue = (\r\n);\r\n}", "{\r\nname = winDescent;\r\nvalue = 200;\r\n}",
          "key = designers;\r\nvalues = (\r\n{\r\nlanguage = fra;\r\nvalue = Jean;\r\n},\r\n{\r\nlanguage = "
          "dflt;\r\nvalue = John;\r\n}\r\n);",
          "{\r\nname = Regular;\r\nproperties = (\r\n\r\n);\r\n}",
          "exports = 0;\r\nname = \"Bold Condensed\";\r\nproperties = (\r\n{\r\nkey = "
          "postscriptFullName;\r\nvalue = "
          "\"Small-BoldCondensed\";\r\n}\r\n);\r\nweightClass = 700;\r\nwidthClass = 3;",
          "{\r\nkey = vendorID;\r\nvalue = \"    \";\r\n}",
          "name = \"Variable Font Origin\";\r\nvalue = m000;"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(text.find("Taro"), std::string::npos);
    metrics.fFontRevision = TFixedRec::FromFixed(0x0002FFFF);
    EXPECT_NE(
        Utf16ToUtf8(TGlyphsDecompiler::DocumentText(font)).find("versionMajor = 2;\r\nversionMinor = 999;"),
        std::string::npos);

    // An abort before the export begins writes nothing.
    const std::filesystem::path target = fRoot / "aborted.glyphs";
    TGlyphsDecompiler writer;
    writer.Abort();
    writer.ExportToFile(font, Utf8ToUtf16(target.string()));
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The two-master file: our variable export of the file we wrote shapes as our variable export of the
// source (named locations keep fontmake's feaLib out; the bracket layer is a glyph and a substitution of
// its own in our file, so its text is left out), and ots-sanitize passes both.
TEST_F(GlyphsWriter, TwoMasterFileExportsAsTheSource) {
    const auto exportVariable = [](TFontContainer& aFont, const std::filesystem::path& aPath) {
        TCustomTTFExportOptions options;
        options.ExportVar = TExportVar::evVariable;
        options.ExportAsCFF = false;
        options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
        TAppSettings settings;
        settings.FontExportExcludeUnusedGlyphs = false;
        settings.FontExportForceNotdef = false;
        TOpenTypeExporter exporter(&aFont, &options, nullptr);
        exporter.SetAppSettings(&settings);
        TBytesStream output;
        exporter.ExportToStream(output);
        const std::vector<uint8_t> bytes = output.Bytes();
        std::ofstream(aPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    };
    TFontContainer font;
    ReadGlyphs(kTestData / "glyphs" / "bracket-v3.glyphs", font);
    const std::filesystem::path ours = fRoot / "ours.glyphs";
    TGlyphsDecompiler().ExportToFile(font, Utf8ToUtf16(ours.string()));
    TFontContainer again;
    ReadGlyphs(ours, again);
    exportVariable(font, fRoot / "source.ttf");
    exportVariable(again, fRoot / "ours.ttf");
    const std::vector<std::string> verdict = testing::OracleOutputLines(testing::RunPythonScript(
        "import subprocess, sys\n"
        "for font in sys.argv[1:3]:\n"
        "    r = subprocess.run(['ots-sanitize', font, '/dev/null'], capture_output=True, text=True)\n"
        "    print('ots ok' if r.returncode == 0 else 'ots failed ' + r.stdout + r.stderr)\n"
        "for location in ('wght=100', 'wght=300', 'wght=450', 'wght=900'):\n"
        "    shaped = [subprocess.run(['hb-shape', '--variations=' + location, '--text=abba', font],\n"
        "              capture_output=True, text=True, check=True).stdout.strip() for font in "
        "sys.argv[1:3]]\n"
        "    print(location + (' same' if shaped[0] == shaped[1] else ' differs: %s / %s' % "
        "tuple(shaped)))\n",
        {(fRoot / "source.ttf").string(), (fRoot / "ours.ttf").string()}));
    ASSERT_EQ(verdict.size(), 6u);
    for (const std::string& line : verdict) {
        EXPECT_TRUE(line == "ots ok" || line.ends_with(" same")) << line;
    }
}

// The UFO and designspace threads: a run writes the package or the document with its masters; Cancel
// after the first report leaves nothing; a target below a plain file fails with the exporter's message.
TEST_F(GlyphsWriter, UFOAndDesignspaceThreadsEndAsTheirExporters) {
    TFontContainer font;
    ReadGlyphs(kTestData / "glyphs" / "bracket-v3.glyphs", font);
    const std::filesystem::path package = fRoot / "out.ufo";
    {
        TUFOExportThread thread(&font, nullptr, nullptr, Utf8ToUtf16(package.string()));
        EXPECT_EQ(RunWithProgressDialog(nullptr, thread, u"Export").fResult, TActionResult::arSucceeded);
    }
    EXPECT_TRUE(std::filesystem::exists(package / "metainfo.plist"));
    const std::filesystem::path document = fRoot / "out.designspace";
    {
        TDesignspaceExportThread thread(&font, nullptr, Utf8ToUtf16(document.string()));
        EXPECT_EQ(RunWithProgressDialog(nullptr, thread, u"Export").fResult, TActionResult::arSucceeded);
    }
    EXPECT_TRUE(std::filesystem::exists(document));
    EXPECT_TRUE(std::filesystem::is_directory(fRoot / "masters"));
    {
        SetHeadlessCancelAfterReports(1);
        TUFOExportThread thread(&font, nullptr, nullptr, Utf8ToUtf16((fRoot / "cancelled.ufo").string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Export");
        SetHeadlessCancelAfterReports(0);
        EXPECT_EQ(status.fResult, TActionResult::arCancelled);
    }
    EXPECT_FALSE(std::filesystem::exists(fRoot / "cancelled.ufo"));
    std::ofstream(fRoot / "plain", std::ios::binary) << "x";
    {
        TDesignspaceExportThread thread(&font, nullptr,
                                        Utf8ToUtf16((fRoot / "plain" / "x.designspace").string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Export");
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_FALSE(status.fInfo.empty());
    }
}

// Three axes, one with a map, instances and rules: glyphsLib's reading of our file equals our import of
// the source (the axes without a map of their own among the mappings too, or glyphsLib drops them).
TEST_F(GlyphsWriter, DesignspaceSourceReadsBackInGlyphsLib) {
    testing::RunPythonFile(kTestData / "gen" / "make_glyphs.py", {"designspace", fRoot.string()});
    TFontContainer imported;
    ReadGlyphs(fRoot / "Test-v3.glyphs", imported);
    const std::filesystem::path dump = fRoot / "import.json";
    std::ofstream(dump, std::ios::binary) << testing::DumpGlyphsImport(imported);
    const std::filesystem::path ours = fRoot / "ours.glyphs";
    TGlyphsDecompiler().ExportToFile(imported, Utf8ToUtf16(ours.string()));
    const std::string text = ReadBytes(ours);
    EXPECT_NE(
        text.find("name = \"Axis Mappings\";\r\nvalue = {\r\nSPAC = {\r\n\"0\" = 0;\r\n\"100\" = 100;\r\n};"),
        std::string::npos);
    const std::vector<std::string> read = testing::OracleOutputLines(testing::RunPythonFile(
        kTestData / ".." / "oracles" / "glyphs_dump.py", {ours.string(), dump.string()}));
    ASSERT_GE(read.size(), 1u);
    EXPECT_EQ(read[0].rfind("import same ", 0), 0u) << read[0];
}

// An intermediate master is a layer of the default master with its own name and coordinates; read back,
// it is the same intermediate master again.
TEST_F(GlyphsWriter, IntermediateMastersAreLayersOfTheDefaultMaster) {
    const std::string source = R"({
.formatVersion = 3;
axes = ({name = Weight; tag = wght;});
date = "2023-05-17 13:45:30 +0000";
familyName = T;
fontMaster = ({axesValues = (100); id = m01; name = Light;}, {axesValues = (900); id = m02; name = Bold;});
glyphs = (
{glyphname = a; layers = (
{layerId = m01; width = 500; shapes = ({closed = 1; nodes = ((0,0,l),(100,0,l),(100,100,l));});},
{layerId = m02; width = 600; shapes = ({closed = 1; nodes = ((0,0,l),(300,0,l),(300,100,l));});},
{associatedMasterId = m01; layerId = L3; name = Medium; attr = {coordinates = (500);}; width = 540;
 shapes = ({closed = 1; nodes = ((0,0,l),(150,0,l),(150,100,l));});}
);}
);
unitsPerEm = 1000;
versionMajor = 1;
versionMinor = 0;
})";
    const std::filesystem::path input = fRoot / "in.glyphs";
    std::ofstream(input, std::ios::binary) << source;
    TFontContainer font;
    ReadGlyphs(input, font);
    const std::filesystem::path ours = fRoot / "ours.glyphs";
    TGlyphsDecompiler().ExportToFile(font, Utf8ToUtf16(ours.string()));
    const std::string text = ReadBytes(ours);
    EXPECT_NE(text.find("associatedMasterId = m000;\r\nattr = {\r\ncoordinates = "
                        "(\r\n500\r\n);\r\n};\r\nlayerId = m002;"),
              std::string::npos);
    EXPECT_NE(text.find("width = 540;"), std::string::npos);
    // The intermediate master has no master dictionary of its own.
    EXPECT_EQ(text.find("id = m002;"), std::string::npos);
    TFontContainer again;
    ReadGlyphs(ours, again);
    ASSERT_EQ(again.FontMasters()->Count(), 3);
    EXPECT_FALSE(again.FontMasters()->Items(2)->IsPrimary());
    const std::filesystem::path second = fRoot / "again.glyphs";
    TGlyphsDecompiler().ExportToFile(again, Utf8ToUtf16(second.string()));
    EXPECT_EQ(ReadBytes(second), text);
}

TEST_F(GlyphsWriter, ExportThreadEndsAsTheExportDid) {
    TFontContainer font;
    ReadGlyphs(kTestData / "glyphs" / "small-v3.glyphs", font);
    const std::filesystem::path target = fRoot / "out.glyphs";
    std::ofstream(target, std::ios::binary) << "old";
    {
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
        SetWriteFileReplacingFaults(-1, true);
        TGlyphsExportThread thread(&font, nullptr, Utf8ToUtf16(target.string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Export");
        SetWriteFileReplacingFaults(-1, false);
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_NE(status.fInfo.find(Utf8ToUtf16(target.string())), std::u16string::npos);
    }
    EXPECT_EQ(ReadBytes(target), "old");
    {
        TGlyphsExportThread thread(&font, nullptr, Utf8ToUtf16(target.string()));
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Export");
        EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
    }
    EXPECT_EQ(ReadBytes(target).rfind("{\r\n.appVersion = ", 0), 0u);
    {
        // A Cancel once the file is being written is refused: the run reports what it did.
        TGlyphsExportThread thread(&font, nullptr, Utf8ToUtf16(target.string()));
        EXPECT_EQ(RunWithProgressDialog(nullptr, thread, u"Export").fResult, TActionResult::arSucceeded);
        EXPECT_TRUE(thread.Exporter().Committed());
        thread.Abort();
        EXPECT_FALSE(thread.Aborted());
        TGlyphsDecompiler early;
        EXPECT_TRUE(early.RequestAbort());
        EXPECT_FALSE(early.Committed());
    }
}

// The writer on sources glyphsLib made of real fonts (single master): glyphsLib's reading of our file
// equals our import of the source, and fontmake's build of our file equals our own TrueType export of
// the import (outlines, advances, ots-sanitize, and hb-shape's kerning, marks, liga and ss01), which the
// reader's tests judge against fontmake's build of the source itself.
class GlyphsWriterPeers : public GlyphsWriter, public ::testing::WithParamInterface<const char*> {};

TEST_P(GlyphsWriterPeers, FontmakeBuildsOursAsWeExportTheSource) {
    const std::string font = GetParam();
    testing::RunPythonFile(kTestData / "gen" / "make_glyphs.py", {"font", font, fRoot.string()});
    const std::string base = std::filesystem::path(font).stem().string();
    const std::filesystem::path source = fRoot / (base + "-v3.glyphs");
    const layout_test::TShapingUnicodeScope unicode;
    TFontContainer imported;
    ReadGlyphs(source, imported);
    const std::filesystem::path dump = fRoot / "import.json";
    std::ofstream(dump, std::ios::binary) << testing::DumpGlyphsImport(imported);
    const std::filesystem::path ours = fRoot / "ours.glyphs";
    TGlyphsDecompiler().ExportToFile(imported, Utf8ToUtf16(ours.string()));

    const std::vector<std::string> read = testing::OracleOutputLines(testing::RunPythonFile(
        kTestData / ".." / "oracles" / "glyphs_dump.py", {ours.string(), dump.string()}));
    ASSERT_GE(read.size(), 1u);
    const bool same = read[0].rfind("import same ", 0) == 0;
    const bool onlyKerning = read[0].find(": master 0: kerning differs at ") != std::string::npos &&
                             read[0].find("; ") == std::string::npos;
    EXPECT_TRUE(same || onlyKerning) << read[0];

    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evSingleInstance;
    options.ExportAsCFF = false;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    TAppSettings settings;
    settings.FontExportExcludeUnusedGlyphs = false;
    settings.FontExportForceNotdef = false;
    TOpenTypeExporter exporter(&imported, &options, nullptr);
    exporter.SetAppSettings(&settings);
    TBytesStream output;
    exporter.ExportToStream(output);
    const std::vector<uint8_t> bytes = output.Bytes();
    const std::filesystem::path ttf = fRoot / "ours.ttf";
    std::ofstream(ttf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    const std::filesystem::path work = fRoot / "build";
    std::filesystem::create_directories(work);
    const std::vector<std::string> verdict = testing::OracleOutputLines(testing::RunPythonFile(
        kTestData / ".." / "oracles" / "glyphs_peer_build.py", {ours.string(), ttf.string(), work.string()}));
    ASSERT_EQ(verdict.size(), 7u);
    for (const std::string& line : verdict) {
        EXPECT_TRUE(line.find(" same") != std::string::npos || line == "ots ok") << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyphsWriterPeers,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& aInfo) {
                             return std::filesystem::path(aInfo.param).stem().string() == "DejaVuSans"
                                        ? std::string("DejaVuSans")
                                        : std::string("NotoSans");
                         });

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
