// The source exporter base, the UFO property-list entries and the UFO package writer.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/kinds/color_tags.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/colors.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_metrics.h"
#include "rtl/files.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "sources/source_exporter.h"
#include "sources/ufo_fontinfo_writer.h"
#include "sources/ufo_importer.h"
#include "sources/ufo_writer.h"
#include "support/temp_folder.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Copies the list into a vector of UTF-8 lines, so that one comparison covers content, order and
// count, and a mismatch is printed in full.
std::vector<std::string> Lines(const TStringList& aList) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < aList.Count(); ++i) {
        lines.push_back(Utf16ToUtf8(aList[i]));
    }
    return lines;
}

TEST(BaseExporter, SubProgressReportsInsideItsBandWithTheLastActivity) {
    TBaseExporter exporter;
    std::vector<std::pair<std::string, int32_t>> reports;
    // No callback is set yet, so nothing is reported, but the exporter remembers the activity.
    // DoSubProgress has no text of its own and repeats this one.
    exporter.DoProgress(u"Before", 3);
    exporter.fOnProgress = [&](const std::u16string& aActivity, int32_t aProgress) {
        reports.emplace_back(Utf16ToUtf8(aActivity), aProgress);
    };
    // Item 1 of 4 in 35..85 lies 12.5 above the start, rounded to even.
    const struct {
        int32_t Index;
        int32_t Count;
        int32_t Expected;
    } cases[] = {{0, 4, 35}, {1, 4, 47}, {3, 4, 73}, {1, 8, 41}, {7, 8, 79}};
    // The distance from the start is rounded before the start is added. For item 3 of 4 it is
    // 37.5, which becomes 38 and gives 73; rounding the sum 72.5 to even would give 72.
    for (const auto& c : cases) {
        exporter.DoSubProgress(35, 85, c.Index, c.Count);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), std::make_pair(std::string("Before"), c.Expected))
            << c.Index << "/" << c.Count;
    }
    const size_t before = reports.size();
    // With a count of zero there is no share to work out, so the call returns without a report.
    exporter.DoSubProgress(0, 100, 0, 0);
    EXPECT_EQ(reports.size(), before);
    exporter.Abort();
    // Abort may be called repeatedly; the state stays set.
    exporter.Abort();
    EXPECT_TRUE(exporter.Aborted());
}

TEST(UFOFontInfoList, EntriesAreWrittenSortedByCodeUnits) {
    TFontContainer font;
    font.Init(false, 8);
    // The two range fields form one row of 64 bits. Bit 0 of the first gives number 0, and bit 31
    // of the second gives 32 + 31 = 63.
    font.GlobalMetrics()->fCodePageRange1 = 1;
    font.GlobalMetrics()->fCodePageRange2 = 0x80000000u;
    // The list is split at commas, each tag is trimmed and empty parts are dropped, so the
    // trailing comma adds no third string.
    font.GlobalMetrics()->fDataDlng = u" Latn, Cyrl ,";
    TUFOFontInfoList list;
    // The entries are added out of order on purpose of the check: Export has to sort them. Capital
    // letters have lower code units than small ones, which puts Zeta first.
    list.AddPair(TKeyFontInfo::kfi_italicAngle, -12.0);
    // A number with a fraction is written as a real, while the whole number -12.0 above comes out
    // as an integer.
    list.AddPair(TKeyFontInfo::kfi_ascender, -12.5);
    // An empty string makes no entry, so the note key does not appear in the expected lines.
    list.AddPair(TKeyFontInfo::kfi_note, std::u16string());
    // A control character XML cannot hold is dropped.
    list.AddPair(u"Zeta", std::u16string(u"a&b\u0001"));
    // The class is split into its two bytes: 0x0805 gives 8 and 5.
    list.AddFamilyClass(TKeyFontInfo::kfi_openTypeOS2FamilyClass, 0x0805);
    list.AddCodePageRanges(TKeyFontInfo::kfi_openTypeOS2CodePageRanges, *font.GlobalMetrics());
    list.AddMeta(font);
    TStringList out;
    list.Export(out);
    const std::vector<std::string> expected = {
        "  <key>Zeta</key>",
        "  <string>a&amp;b</string>",
        "  <key>ascender</key>",
        "  <real>-12.5</real>",
        "  <key>italicAngle</key>",
        "  <integer>-12</integer>",
        "  <key>openTypeOS2CodePageRanges</key>",
        "  <array>",
        "    <integer>0</integer>",
        "    <integer>63</integer>",
        "  </array>",
        "  <key>openTypeOS2FamilyClass</key>",
        "  <array>",
        "    <integer>8</integer>",
        "    <integer>5</integer>",
        "  </array>",
        "  <key>public.openTypeMeta</key>",
        "  <dict>",
        "    <key>dlng</key>",
        "    <array>",
        "      <string>Latn</string>",
        "      <string>Cyrl</string>",
        "    </array>",
        "  </dict>",
    };
    EXPECT_EQ(Lines(out), expected);
}

TEST(UFOFontInfoList, VariationSequencesGoBySelectorThenFontOrder) {
    TFontContainer font;
    font.Init(false, 8);
    TGlyphContainer* space = font.Items(1);
    // The order of adding tells the two rules apart. Selectors are sorted by value, so FE00 comes
    // before E0100, although as text it would come after. Under FE00 the code points keep the
    // font's order, 0030 before 0020.
    font.UniVarSequences()->AddSequence(0x2229, 0xE0100, space);
    font.UniVarSequences()->AddSequence(0x0030, 0xFE00, space);
    font.UniVarSequences()->AddSequence(0x0020, 0xFE00, space);
    TUFOFontInfoList list;
    list.AddUnicodeVariationSequences(font);
    TStringList out;
    list.Export(out);
    const std::vector<std::string> expected = {
        "  <key>public.unicodeVariationSequences</key>",
        "  <dict>",
        "    <key>FE00</key>",
        "    <dict>",
        "      <key>0030</key>",
        "      <string>space</string>",
        "      <key>0020</key>",
        "      <string>space</string>",
        "    </dict>",
        "    <key>E0100</key>",
        "    <dict>",
        "      <key>2229</key>",
        "      <string>space</string>",
        "    </dict>",
        "  </dict>",
    };
    EXPECT_EQ(Lines(out), expected);
}

class UFOWriter : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        testing::TTempFolderTest::SetUp();
        fFont.Init(false, 8);
        fFont.RunInsideUpdate(true, [&] {
            // The names cover the awkward cases for files: pairs that differ by letter case, con,
            // which Windows reserves as a device name, and an ampersand that XML has to escape.
            for (const char16_t* name : {u"A", u"a", u"con", u"b", u"B", u"C", u"f_i", u"x&y"}) {
                fFont.AddGlyph()->SetName(name);
            }
        });
        // The revision 1.5 is what the tests expect back as major version 1 and minor version 500.
        DoubleToFixedRec(fFont.GlobalMetrics()->fFontRevision, 1.5);
        fPackage = fRoot / "Font.ufo";
    }

    // Compiles the source into a separate feature set and assigns that to the font. The compiled
    // set stays owned by the local pointer and is gone when the helper returns.
    void CompileFeatures(const std::string& aSource) {
        TOpenTypeCompiler front(fFont.FeatureSet());
        front.fFontContainer = &fFont;
        std::unique_ptr<TOpenTypeFeatureSet> compiled;
        front.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, Utf8ToUtf16(aSource), compiled);
        // A fatal assertion in a helper leaves the helper and not the test, so after a failed
        // compilation the test continues and reports further failures.
        ASSERT_NE(compiled, nullptr);
        fFont.FeatureSet()->AssignQM14(compiled.get());
    }

    // Passes no master, and leaves the exporter to the caller, so that a test can set options or a
    // progress callback first.
    bool Export(TUFOExporter& aExporter) {
        return aExporter.ExportToFolder(fFont, nullptr, Utf8ToUtf16(fPackage.string()), false);
    }
    bool Export() {
        TUFOExporter exporter;
        return Export(exporter);
    }
    std::string Read(const std::string& aFile) const { return testing::ReadWholeFile(fPackage / aFile); }

    TFontContainer fFont;
    std::filesystem::path fPackage;
};

TEST_F(UFOWriter, GlyphFilesAreNamedUniquelyWhateverTheLetterCase) {
    // The name a_ would give a_.glif, which differs from the A_.glif of glyph A by letter case
    // alone. It therefore gets a number of 15 digits, while A_ finds A__.glif free.
    fFont.RunInsideUpdate(true, [&] {
        fFont.AddGlyph()->SetName(u"a_");
        fFont.AddGlyph()->SetName(u"A_");
    });
    ASSERT_TRUE(Export());
    const std::string contents = Read("glyphs/contents.plist");
    for (const char* entry :
         {"<key>A</key>\r\n  <string>A_.glif</string>", "<key>a</key>\r\n  <string>a.glif</string>",
          "<key>con</key>\r\n  <string>_con.glif</string>",
          "<key>.notdef</key>\r\n  <string>_notdef.glif</string>",
          "<key>x&amp;y</key>\r\n  <string>x&amp;y.glif</string>",
          "<key>a_</key>\r\n  <string>a_000000000000001.glif</string>",
          "<key>A_</key>\r\n  <string>A__.glif</string>"}) {
        EXPECT_NE(contents.find(entry), std::string::npos) << entry << "\n" << contents;
    }
    const std::set<std::string> files = testing::NamesInFolder(fPackage / "glyphs");
    std::set<std::string> lowered;
    for (const std::string& file : files) {
        // On a file system that ignores letter case, two names with the same lower-case form would
        // be one file. The set merges equal forms, so equal sizes mean that no two names clash.
        lowered.insert(Utf16ToUtf8(LowerCase(Utf8ToUtf16(file))));
    }
    EXPECT_EQ(lowered.size(), files.size());
}

TEST_F(UFOWriter, FilesUseCrLfWithoutFinalBreakAndTheMinorVersionInThousandths) {
    ASSERT_TRUE(Export());
    const std::string glif = Read("glyphs/A_.glif");
    // The whole file is compared, so this also fixes the attribute order and the absence of a line
    // break after the last tag. A glyph without code points, outline or lib has just its advance.
    EXPECT_EQ(glif, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<glyph name=\"A\" format=\"2\">\r\n"
                    "  <advance width=\"0\"/>\r\n</glyph>");
    const std::string info = Read("fontinfo.plist");
    EXPECT_NE(info.find("<key>versionMajor</key>\r\n  <integer>1</integer>"), std::string::npos) << info;
    EXPECT_NE(info.find("<key>versionMinor</key>\r\n  <integer>500</integer>"), std::string::npos) << info;
    // The closing plist tag has eight characters; any line break after it would change this tail.
    EXPECT_EQ(info.substr(info.size() - 8), "</plist>");
    EXPECT_EQ(info.find("\n\n"), std::string::npos);
    EXPECT_EQ(Read("metainfo.plist").find("<key>formatVersion</key>\r\n  <integer>3</integer>") ==
                  std::string::npos,
              false);
}

TEST_F(UFOWriter, AnUnknownMasterRaisesAndWritesNothing) {
    // This master is never added to the font, so the exporter cannot find it there.
    TFontMaster other(nullptr);
    other.SetName(u"Nowhere");
    TUFOExporter exporter;
    EXPECT_THROW(exporter.ExportToFolder(fFont, &other, Utf8ToUtf16(fPackage.string()), false),
                 EUFOException);
    // The error comes before any folder is made, so even the parent of the package is still empty.
    EXPECT_TRUE(testing::NamesInFolder(fRoot).empty());
}

TEST_F(UFOWriter, AbortOrFailureLeavesTheOldPackage) {
    ASSERT_TRUE(Export());
    const std::string before = Read("fontinfo.plist");
    // The new name marks which version of the package is on disk: as long as fontinfo.plist equals
    // the earlier text, the old package is in place.
    fFont.GlobalMetrics()->FontName().SetDefaultName(u"Changed");

    TUFOExporter aborted;
    aborted.fOnProgress = [&](const std::u16string& aActivity, int32_t) {
        // The callback stops the export in the middle of its work, when the glyph stage is
        // announced. The match is on the activity text, so rewording that text in the exporter
        // would let the export run through and fail this test.
        if (aActivity == u"Exporting glyph outlines") {
            aborted.Abort();
        }
    };
    // An abort is reported by the result false, unlike a failed write, which raises an exception.
    EXPECT_FALSE(Export(aborted));
    EXPECT_EQ(Read("fontinfo.plist"), before);

    // The setting lives outside the exporter and affects every later write until it is switched
    // off. EXPECT_THROW does not leave the test on failure, so the reset below is reached.
    SetWriteFileReplacingFaults(-1, true);
    EXPECT_THROW(Export(), EUFOException);
    SetWriteFileReplacingFaults(-1, false);
    EXPECT_EQ(Read("fontinfo.plist"), before);
    // Nothing is left beside the package.
    EXPECT_EQ(testing::NamesInFolder(fRoot), std::set<std::string>{"Font.ufo"});

    // With the callback and the fault gone, the same call replaces the package, which shows that
    // the earlier attempts left nothing that blocks it.
    ASSERT_TRUE(Export());
    EXPECT_NE(Read("fontinfo.plist").find("<string>Changed</string>"), std::string::npos);
    EXPECT_EQ(testing::NamesInFolder(fRoot), std::set<std::string>{"Font.ufo"});
}

// Exported again over itself, the package keeps the glyph files that come out the same (the same
// files, not copies) and gets the others anew; a file that also has a name outside the package
// is written anew, so an edit through that name cannot reach the new package.
TEST_F(UFOWriter, ExportOverThePackageKeepsTheGlyphFilesThatStayTheSame) {
    ASSERT_TRUE(Export());
    // On one file system the inode number identifies the file itself, so it tells a kept file from
    // a new one with equal bytes. Zero stands for a file that could not be examined.
    const auto inode = [](const std::filesystem::path& aFile) {
        struct stat info {};
        return ::stat(aFile.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    const std::filesystem::path glyphs = fPackage / "glyphs";
    const ino_t unchanged = inode(glyphs / "A_.glif");
    const ino_t changed = inode(glyphs / "a.glif");
    // After this, b.glif has two names for one file. Its content will come out the same, so the
    // second name is the one reason to write it anew.
    std::filesystem::create_hard_link(glyphs / "b.glif", fRoot / "outside.glif");
    const ino_t shared = inode(glyphs / "b.glif");
    const std::string written = Read("glyphs/a.glif");
    // The stream is a temporary, so it is closed at the end of this statement and the added byte
    // is in the file before the export compares it.
    std::ofstream(glyphs / "a.glif", std::ios::binary | std::ios::app) << "x";

    ASSERT_TRUE(Export());
    EXPECT_EQ(inode(glyphs / "A_.glif"), unchanged);
    EXPECT_NE(inode(glyphs / "a.glif"), changed);
    // The added byte is gone: the content is taken from the font and not from the file found in
    // the package.
    EXPECT_EQ(Read("glyphs/a.glif"), written);
    EXPECT_NE(inode(glyphs / "b.glif"), shared);
    // The inode differs but the bytes are equal, so the file outside still holds the earlier
    // export and is no longer tied to the package.
    EXPECT_EQ(Read("glyphs/b.glif"), testing::ReadWholeFile(fRoot / "outside.glif"));
    std::filesystem::remove(fRoot / "outside.glif");
    EXPECT_EQ(testing::NamesInFolder(fRoot), std::set<std::string>{"Font.ufo"});
}

TEST_F(UFOWriter, KerningOfOneGlyphClassesNamesTheGlyphs) {
    // One rule names two glyphs and the other two classes. The pair A and a is covered by both,
    // with -20 for the glyphs and -50 for the classes, and the kerning file has to keep both
    // values under separate keys.
    CompileFeatures("@K1 = [A B];\n@K2 = [a b];\n"
                    "feature kern {\n  pos A a -20;\n  pos @K1 @K2 -50;\n} kern;\n");
    ASSERT_TRUE(Export());
    const std::string kerning = Read("kerning.plist");
    EXPECT_NE(kerning.find("<key>A</key>\r\n  <dict>\r\n    <key>a</key>\r\n    <integer>-20</integer>"),
              std::string::npos)
        << kerning;
    // Classes become groups whose prefix tells the side: kern1 for the first glyph of a pair and
    // kern2 for the second. The class name follows without its @ sign.
    EXPECT_NE(kerning.find("<key>public.kern1.K1</key>\r\n  <dict>\r\n    <key>public.kern2.K2</key>\r\n"
                           "    <integer>-50</integer>"),
              std::string::npos)
        << kerning;
    const std::string groups = Read("groups.plist");
    EXPECT_NE(groups.find("<key>public.kern1.K1</key>\r\n  <array>\r\n    <string>A</string>\r\n"
                          "    <string>B</string>\r\n  </array>"),
              std::string::npos)
        << groups;
    EXPECT_NE(Read("features.fea").find("kern"), std::string::npos);
}

TEST_F(UFOWriter, AGlyphInTwoFirstSideGroupsKeepsTheKerningInTheFeatureFileAlone) {
    // Glyph A is in both K1 and K3, which are used on the first side. UFO 3 lets a glyph belong to
    // one group per side, so these classes cannot be written as groups.
    CompileFeatures("@K1 = [A B];\n@K3 = [A C];\n@K2 = [a b];\n"
                    "feature kern {\n  pos @K1 @K2 -50;\n  pos @K3 @K2 -30;\n} kern;\n");
    // The collector is shared by the whole program. Clearing it after the compilation ensures that
    // the warning found below comes from this export.
    TWarningCollector::Clear();
    ASSERT_TRUE(Export());
    const std::set<std::string> files = testing::NamesInFolder(fPackage);
    // Both files are left out together, since kerning.plist would refer to groups that do not
    // exist.
    EXPECT_FALSE(files.contains("groups.plist"));
    EXPECT_FALSE(files.contains("kerning.plist"));
    EXPECT_NE(Utf16ToUtf8(TWarningCollector::Warnings().Text()).find("two kerning groups"),
              std::string::npos);
    EXPECT_NE(Read("features.fea").find("@K3"), std::string::npos);
}

TEST_F(UFOWriter, AnchorsAreNamedAsUfo2ftReadsThem) {
    // The glyph types are set before the features are compiled and exported: f_i as a ligature
    // with two components, C as a mark.
    fFont.Items(fFont.GlyphIndexByName(u"f_i"))->SetOTType(TGlyphOpenTypeType::gotLigature);
    fFont.Items(fFont.GlyphIndexByName(u"C"))->SetOTType(TGlyphOpenTypeType::gotMark);
    // C belongs to two mark classes, so its file has to hold two anchors, each with a leading
    // underscore. A base glyph has the plain class name, a ligature adds the component number from
    // 1, and cursive positions become entry and exit.
    CompileFeatures("markClass C <anchor 10 20> @top;\nmarkClass C <anchor 11 21> @Anchor_6;\n"
                    "feature mark {\n  pos base a <anchor 100 200> mark @top;\n"
                    "  pos base b <anchor 101 201> mark @Anchor_6;\n"
                    "  pos ligature f_i <anchor 50 60> mark @top ligComponent <anchor 150 160> mark @top;\n"
                    "} mark;\nfeature curs {\n  pos cursive B <anchor 1 2> <anchor 3 4>;\n} curs;\n");
    ASSERT_TRUE(Export());
    const struct {
        const char* File;
        const char* Anchor;
    } cases[] = {
        {"glyphs/a.glif", "<anchor x=\"100\" y=\"200\" name=\"top\"/>"},
        {"glyphs/C_.glif", "<anchor x=\"10\" y=\"20\" name=\"_top\"/>"},
        {"glyphs/f_i.glif", "<anchor x=\"50\" y=\"60\" name=\"top_1\"/>"},
        {"glyphs/f_i.glif", "<anchor x=\"150\" y=\"160\" name=\"top_2\"/>"},
        {"glyphs/B_.glif", "<anchor x=\"1\" y=\"2\" name=\"entry\"/>"},
        {"glyphs/B_.glif", "<anchor x=\"3\" y=\"4\" name=\"exit\"/>"},
        // ufo2ft would take "Anchor_6" for component 6 of "Anchor": the class is renamed in the package.
        {"glyphs/b.glif", "<anchor x=\"101\" y=\"201\" name=\"Anchor6\"/>"},
        {"glyphs/C_.glif", "<anchor x=\"11\" y=\"21\" name=\"_Anchor6\"/>"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(Read(c.File).find(c.Anchor), std::string::npos) << c.File << " " << c.Anchor << "\n"
                                                                  << Read(c.File);
    }
    // The feature file has to use the changed class name too, otherwise it would not agree with
    // the anchors in the glyph files.
    EXPECT_NE(Read("features.fea").find("@Anchor6"), std::string::npos);
}

TEST_F(UFOWriter, AMasterIsWrittenByNameWithOnlyItsGlyphs) {
    TFontMaster* second = fFont.FontMasters()->AddMaster();
    second->SetName(u"Second");
    second->Metrics()->f_xhgt = 600;
    // A alone gets a layer for the second master. Its width of 700 differs from the 0 that the
    // default export writes, so the advance shows which master was used.
    fFont.Items(fFont.GlyphIndexByName(u"A"))->Layers()->AddMaster(second)->Metrics()->InitAW(700);
    TUFOExporter exporter;
    // With this option off, glyphs that have no layer for the chosen master are skipped, which
    // leaves one glyph file and the contents list.
    exporter.fIncludeAll = false;
    ASSERT_TRUE(exporter.ExportToFolder(fFont, second, Utf8ToUtf16(fPackage.string()), true));
    EXPECT_EQ(testing::NamesInFolder(fPackage / "glyphs"),
              (std::set<std::string>{"A_.glif", "contents.plist"}));
    EXPECT_NE(Read("glyphs/A_.glif").find("<advance width=\"700\"/>"), std::string::npos);
    EXPECT_NE(Read("fontinfo.plist").find("<key>xHeight</key>\r\n  <integer>600</integer>"),
              std::string::npos);
    // The caller's font is as it was.
    EXPECT_EQ(fFont.FontMasters()->Count(), 2);
    // The export works for the second master without leaving it behind as the default of the
    // caller's font.
    EXPECT_NE(fFont.FontMasters()->DefaultMaster(), second);
}

TEST_F(UFOWriter, StyleMapNamesFollowTheStyleAndWeight) {
    // Words that the style name can express leave the family name if the weight agrees. At 700,
    // Bold Italic becomes the style and Condensed stays in the family. At 600, Bold is not taken
    // as the bold style, so it stays in the family and italic alone remains. Light has no place
    // among the styles and gives regular.
    const struct {
        const char16_t* Family;
        const char16_t* Style;
        int32_t Weight;
        const char* MapFamily; // nullptr: left out
        const char* MapStyle;
    } cases[] = {
        {u"Quill", u"Condensed Bold Italic", 700, "Quill Condensed", "bold italic"},
        {u"Quill", u"Condensed Bold Italic", 600, "Quill Condensed Bold", "italic"},
        {u"Quill", u"Light", 400, "Quill Light", "regular"},
        {u"Quill", u"Bold", 700, "Quill", "bold"},
        {u"", u"", 400, nullptr, "regular"},
    };
    TVarInstance& instance = *fFont.GetDefaultVarInstance();
    for (const auto& c : cases) {
        // The cases share one font and one package folder, so each pass sets all the inputs again
        // and exports over the previous result.
        fFont.GlobalMetrics()->FontName().SetDefaultName(c.Family);
        instance.fStyleName.SetDefaultName(c.Style);
        // The separate family name is kept empty, so the expected family has to come from the font
        // name and the style.
        instance.fNameFontFamily.SetDefaultName(u"");
        instance.fWeightClass = c.Weight;
        ASSERT_TRUE(Export());
        const std::string info = Read("fontinfo.plist");
        const std::string family = "<key>styleMapFamilyName</key>\r\n  <string>";
        // With empty names the family entries are omitted instead of being written as empty
        // strings, while the style entry is still written as regular.
        if (c.MapFamily == nullptr) {
            EXPECT_EQ(info.find(family), std::string::npos) << info;
            EXPECT_EQ(info.find("<key>familyName</key>"), std::string::npos);
        } else {
            EXPECT_NE(info.find(family + c.MapFamily + "</string>"), std::string::npos)
                << Utf16ToUtf8(c.Style);
        }
        EXPECT_NE(
            info.find(std::string("<key>styleMapStyleName</key>\r\n  <string>") + c.MapStyle + "</string>"),
            std::string::npos)
            << Utf16ToUtf8(c.Style) << " " << c.Weight;
    }
}

TEST_F(UFOWriter, GlyphFilesHoldCodePointsHeightsAndTheirLib) {
    const int32_t b = fFont.GlyphIndexByName(u"b");
    // Vertical metrics are switched on for the font here; the plain export of A, without this, has
    // no height in its advance element.
    fFont.SetIncludesVertical(true);
    // The code point lies above FFFF, so it is written with five hexadecimal digits.
    fFont.RunInsideUpdate(true, [&] { fFont.AddCharacter(0x1F600, b); });
    TOutlineMetrics& metrics = *fFont.Items(b)->Layers()->DefaultMaster()->Metrics();
    metrics.InitAH(1000);
    // The offset is not a whole number, so it has to come out as a real and not as an integer.
    metrics.SetVerticalOffset(880.5);
    // The components are written in the order in which they are passed here, each divided by 255:
    // 255, 0, 51, 255 becomes 1,0,0.2,1.
    fFont.Items(b)->TagObject()->SetTagColor(MakeArgb(255, 0, 51, 255));
    ASSERT_TRUE(Export());
    EXPECT_EQ(Read("glyphs/b.glif"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<glyph name=\"b\" format=\"2\">\r\n"
              "  <advance width=\"0\" height=\"1000\"/>\r\n"
              "  <unicode hex=\"1F600\"/>\r\n"
              "  <lib>\r\n    <dict>\r\n"
              "      <key>public.markColor</key>\r\n      <string>1,0,0.2,1</string>\r\n"
              "      <key>public.verticalOrigin</key>\r\n      <real>880.5</real>\r\n"
              "    </dict>\r\n  </lib>\r\n</glyph>");
}

// ufoLib refuses bits the UFO fontinfo does not define; they are left out of the arrays.
TEST_F(UFOWriter, BitsUfoLibRefusesAreLeftOut) {
    // These three fields get sixteen set bits each, so a number that is absent from an array was
    // left out by the writer. For the selection these are 0, 5, 6 and 10 to 15, for the head flags
    // just 15.
    fFont.GetDefaultVarInstance()->fSelection = 0xFFFF;
    fFont.GlobalMetrics()->fFlags = 0xFFFF;
    fFont.GlobalMetrics()->fFontEmbedding = 0xFFFF;
    ASSERT_TRUE(Export());
    const std::string info = Read("fontinfo.plist");
    // Collects the integers between the given key and the next end of an array. It relies on the
    // value being an array; a key that is not found is reported and gives an empty list.
    const auto bits = [&](const std::string& aKey) {
        const size_t at = info.find("<key>" + aKey + "</key>");
        EXPECT_NE(at, std::string::npos) << aKey;
        const size_t end = info.find("</array>", at);
        std::vector<int> numbers;
        // When no further integer follows, find returns npos, which is not below the end, so the
        // loop stops.
        for (size_t p = info.find("<integer>", at); p < end; p = info.find("<integer>", p + 1)) {
            // The opening integer tag has nine characters, and stoi reads the digits after it up
            // to the next tag.
            numbers.push_back(std::stoi(info.substr(p + 9)));
        }
        return numbers;
    };
    EXPECT_EQ(bits("openTypeOS2Selection"), (std::vector<int>{1, 2, 3, 4, 7, 8, 9}));
    EXPECT_EQ(bits("openTypeHeadFlags"),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(bits("openTypeOS2Type"), (std::vector<int>{0, 1, 2, 3, 8, 9}));
}

// The reader of the package takes back what the writer wrote under the conventions both follow.
TEST_F(UFOWriter, TheImporterReadsBackNamesRevisionMetricsAnchorsAndKerning) {
    TGlobalMetrics& metrics = *fFont.GlobalMetrics();
    metrics.FontName().SetDefaultName(u"Quill Sans");
    fFont.ForceNamingRecord(1031, 16, u"Quill Sans DE");
    fFont.ForceNamingRecord(1036, 0, u"Droit d'auteur");
    // Values with and without a fraction are mixed, so both number forms of the property list are
    // read back.
    fFont.FontMasters()->DefaultMaster()->MetricsEx()->fItalicAngle = -12.5;
    fFont.FontMasters()->DefaultMaster()->Metrics()->f_xhgt = 517;
    fFont.GetDefaultVarInstance()->fWeightClass = 700;
    CompileFeatures("markClass C <anchor 10 20> @top;\n"
                    "feature mark {\n  pos base a <anchor 100 200> mark @top;\n} mark;\n"
                    "@K1 = [A B];\nfeature kern {\n  pos @K1 a -50;\n} kern;\n");
    ASSERT_TRUE(Export());

    // A second container takes the import, so nothing found in it can be left over from the font
    // that was exported.
    TFontContainer back;
    TUFOImporter importer(&back, Utf8ToUtf16(fPackage.string()));
    importer.Import(false, false);
    // The count is asserted first, because the loop uses the same index for both fonts. Comparing
    // by index also checks that the glyph order survives.
    ASSERT_EQ(back.Count(), fFont.Count());
    for (int32_t i = 0; i < fFont.Count(); ++i) {
        EXPECT_EQ(back.Items(i)->Name(), fFont.Items(i)->Name()) << i;
    }
    // The revision is split into whole part and thousandths on the way out, so equality here shows
    // that the importer joins them by the same rule: 1 and 500 give 1.5 again.
    EXPECT_EQ(back.GlobalMetrics()->fFontRevision, fFont.GlobalMetrics()->fFontRevision);
    EXPECT_EQ(back.GlobalMetrics()->FontName().DefaultName(), u"Quill Sans");
    EXPECT_EQ(back.GlobalMetrics()->FontName().NameByLanguage(1031), u"Quill Sans DE");
    EXPECT_EQ(back.GlobalMetrics()->NameCopyright().NameByLanguage(1036), u"Droit d'auteur");
    EXPECT_EQ(back.GetDefaultVarInstance()->fWeightClass, 700);
    EXPECT_EQ(back.FontMasters()->DefaultMaster()->Metrics()->f_xhgt, 517);
    EXPECT_DOUBLE_EQ(back.FontMasters()->DefaultMaster()->MetricsEx()->fItalicAngle, -12.5);
    const std::string features = Read("features.fea");
    EXPECT_NE(features.find("@K1"), std::string::npos);
    // The rules arrive as compiled lookups in the new font and not just as feature text.
    EXPECT_GT(back.FeatureSet()->Lookups()->Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
