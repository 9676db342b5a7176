// The UFO import as a whole: which files of a package are read from which folders, the fontinfo values
// and their fallbacks, the feature file and its fallback to groups and kerning, and the import thread.
// Packages are the small one in tests/data/ufo/ with files added or replaced per case.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "sources/ufo_importer.h"
#include "sources/ufo_importer_thread.h"
#include "support/temp_folder.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Shared by the tests and never written to: Package copies it and changes the copy.
const std::filesystem::path kBasicPackage = std::filesystem::path(QM_TEST_DATA) / "ufo" / "basic.ufo";

// The body goes in as raw XML, so the caller passes a complete root element with any escaping
// already done. A body that is not a dict or array serves for malformed input.
std::string Plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Just the format version varies, as it decides which files and folders the importer expects.
std::string MetaInfo(int version) {
    return Plist("<dict><key>creator</key><string>test</string><key>formatVersion</key><integer>" +
                 std::to_string(version) + "</integer></dict>");
}

std::string FontInfo(const std::string& pairs) {
    return Plist("<dict>" + pairs + "</dict>");
}

// Fixture for imports from disk. Package puts a package together in the temporary folder, Import
// reads it into a new fFont, and the accessors look into that font. They dereference fFont
// unchecked, so Import must come first, and references they return die with the next Import.
class UFOImport : public testing::TTempFolderTest {
protected:
    void SetUp() override {
        // The base class provides the temporary folder fRoot that Package builds in.
        testing::TTempFolderTest::SetUp();
        // The feature compiler reports to the main thread.
        TMainThreadQueue::InitMainThread();
    }

    // A copy of the basic package (UFO 3: glyphs A, B and space) with the given files written over it;
    // an empty text removes the file.
    std::filesystem::path Package(const std::map<std::string, std::string>& aFiles) {
        // Each call uses the same folder and clears it first, so files of one case cannot leak
        // into the next. A path from an earlier call therefore points to the new contents.
        const std::filesystem::path package = fRoot / "font.ufo";
        std::filesystem::remove_all(package);
        std::filesystem::copy(kBasicPackage, package, std::filesystem::copy_options::recursive);
        for (const auto& [name, text] : aFiles) {
            const std::filesystem::path path = package / name;
            // Since an empty text means removal, an empty file cannot be produced this way.
            // Removing a file that is not there is no error.
            if (text.empty()) {
                std::filesystem::remove(path);
                continue;
            }
            // Needed for files in folders the basic package lacks, such as "glyphs.default".
            std::filesystem::create_directories(path.parent_path());
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before the import opens it. Binary mode keeps the line ends as given.
            std::ofstream(path, std::ios::binary) << text;
        }
        return package;
    }

    // Imports the package into fFont; the exception's message, or empty.
    std::string Import(const std::filesystem::path& aPackage) {
        // A new font for each import, so that glyphs and metrics of an earlier case cannot satisfy
        // a later check. After a failure it holds whatever was read up to that point.
        fFont = std::make_unique<TFontContainer>();
        TUFOImporter importer(fFont.get(), Utf8ToUtf16(aPackage.string()));
        try {
            importer.Import(false, false);
        } catch (const Exception& e) {
            return Utf16ToUtf8(e.Message());
        }
        // Copied because the importer ends with this function. A failed import returns before
        // this, so both members then keep the values of the last successful one.
        fFeatureMessages = importer.fFeatureMessages;
        fFontWasCFF = importer.fFontWasCFF;
        return {};
    }

    // Names in glyph index order, which is what the order tests compare.
    std::vector<std::string> GlyphNames() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < fFont->Count(); ++i) {
            names.push_back(Utf16ToUtf8(fFont->Items(i)->Name()));
        }
        return names;
    }

    // Looks through the whole feature list, whatever script or language a feature belongs to. The
    // tag must be a literal of four letters.
    bool HasFeature(const char (&aTag)[5]) const {
        return fFont->FeatureSet()->Features()->FindByTag(TOpenTypeFeatureTagRec(FeatureTag(aTag))) !=
               nullptr;
    }

    // These three read the default master and the default instance, where the values of
    // fontinfo.plist end up.
    TVariationMetrics& Metrics() const { return *fFont->FontMasters()->DefaultMaster()->Metrics(); }
    TMetricsExtended& MetricsEx() const { return *fFont->FontMasters()->DefaultMaster()->MetricsEx(); }
    TVarInstance& Instance() const { return *fFont->GetDefaultVarInstance(); }

    std::unique_ptr<TFontContainer> fFont;
    std::vector<std::u16string> fFeatureMessages;
    bool fFontWasCFF = false;
};

TEST_F(UFOImport, GlyphsComeInContentsOrderWithTheirAdvances) {
    ASSERT_EQ(Import(Package({})), "");
    // The order is neither alphabetical nor by code point of the letters first; it is the one in
    // contents.plist. Other tests rely on it when they take index 1 for A and index 2 for B.
    EXPECT_EQ(GlyphNames(), (std::vector<std::string>{"space", "A", "B"}));
    EXPECT_EQ(fFont->Items(1)->Layers()->DefaultMaster()->Metrics()->IntValueAW(), 600);
    EXPECT_TRUE(fFontWasCFF);
}

TEST_F(UFOImport, PackageFilesAndFoldersByFormatVersion) {
    // Lists B before A and leaves out space, so the result tells whether this file or the basic
    // package's own contents were read.
    const std::string twoGlyphs =
        Plist("<dict><key>B</key><string>B_.glif</string><key>A</key><string>A_.glif</string></dict>");
    // Moves the default layer to a folder other than "glyphs". The UFO 2 case uses it to show that
    // it is ignored there, the UFO 3 case to show that it is followed.
    const std::string layers =
        Plist("<array><array><string>public.default</string><string>glyphs.default</string>"
              "</array></array>");
    // An empty Error means the import must succeed and Glyphs is compared. Otherwise Error is a
    // part of the expected message and Glyphs is not looked at.
    struct TCase {
        const char* Name;
        std::map<std::string, std::string> Files;
        std::string Error;
        std::vector<std::string> Glyphs;
    };
    const TCase cases[] = {
        {"no metainfo", {{"metainfo.plist", ""}}, "Required file is missing: metainfo.plist", {}},
        {"UFO 3 without layer contents",
         {{"layercontents.plist", ""}},
         "Required file is missing: layercontents.plist",
         {}},
        // UFO 2 has no layers: "glyphs" whatever a stray layercontents.plist says.
        {"UFO 2",
         {{"metainfo.plist", MetaInfo(2)}, {"layercontents.plist", layers}},
         "",
         {"space", "A", "B"}},
        {"UFO 3 default layer folder",
         {{"layercontents.plist", layers},
          {"glyphs.default/contents.plist", twoGlyphs},
          {"glyphs.default/A_.glif", "<glyph name=\"A\" format=\"2\"><advance width=\"10\"/></glyph>"},
          {"glyphs.default/B_.glif", "<glyph name=\"B\" format=\"2\"><advance width=\"20\"/></glyph>"}},
         "",
         {"B", "A"}},
        {"layer folder outside the package",
         {{"layercontents.plist",
           Plist("<array><array><string>public.default</string><string>../glyphs</string></array></array>")}},
         "../glyphs not found",
         {}},
        {"layer folder path",
         {{"layercontents.plist",
           Plist("<array><array><string>public.default</string><string>/tmp</string></array></array>")}},
         "/tmp not found",
         {}},
        {"layer entry of one string",
         {{"layercontents.plist", Plist("<array><array><string>public.default</string></array></array>")}},
         "Expecting an array with two strings: array - ",
         {}},
        // A file name with folders keeps only its last component: the file is read from the layer folder.
        {"contents file with folders",
         {{"glyphs/contents.plist", Plist("<dict><key>A</key><string>../../x/A_.glif</string></dict>")}},
         "",
         {"A"}},
        {"missing glyph file", {{"glyphs/B_.glif", ""}}, "Required file is missing: ", {}},
        {"contents not a plist", {{"glyphs/contents.plist", "<dict/>"}}, "plist not found", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Package starts again from the basic files, so the cases do not depend on their order.
        const std::string error = Import(Package(c.Files));
        if (c.Error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(GlyphNames(), c.Glyphs);
        } else {
            // Searches for a part of the message, because some messages go on with a path or other
            // details that the table leaves out.
            EXPECT_NE(error.find(c.Error), std::string::npos) << error;
        }
    }
}

TEST_F(UFOImport, FontInfoValuesAndTheirFallbacks) {
    // One file with many keys, read by the checks below. Two entries must not disturb the import:
    // postscriptBlueValues has a string where numbers belong, and someUnknownKey is no fontinfo
    // key.
    ASSERT_EQ(Import(Package({{"fontinfo.plist",
                               FontInfo("<key>familyName</key><string>First</string>"
                                        "<key>openTypeNamePreferredFamilyName</key><string>Later</string>"
                                        "<key>styleMapStyleName</key><string>bold italic</string>"
                                        "<key>versionMajor</key><integer>2</integer>"
                                        "<key>versionMinor</key><integer>5</integer>"
                                        "<key>unitsPerEm</key><real>1000.4</real>"
                                        "<key>ascender</key><integer>800</integer>"
                                        "<key>descender</key><integer>-200</integer>"
                                        "<key>italicAngle</key><real>-12.5</real>"
                                        "<key>openTypeOS2Selection</key><array><integer>0</integer>"
                                        "<integer>6</integer><integer>7</integer><integer>8</integer></array>"
                                        "<key>openTypeOS2VendorID</key><string>AB</string>"
                                        "<key>openTypeOS2FamilyClass</key><array><integer>8</integer>"
                                        "<integer>1</integer></array>"
                                        "<key>openTypeOS2UnicodeRanges</key><array><integer>0</integer>"
                                        "<integer>1</integer><integer>127</integer></array>"
                                        "<key>openTypeVheaCaretSlopeRise</key><integer>0</integer>"
                                        "<key>openTypeVheaCaretSlopeRun</key><integer>1</integer>"
                                        "<key>openTypeHeadCreated</key><string>2020/01/02 03:04:05</string>"
                                        "<key>postscriptBlueValues</key><string>not read</string>"
                                        "<key>someUnknownKey</key><string>x</string>")}})),
              "");
    const TGlobalMetrics& g = *fFont->GlobalMetrics();
    // Both family names are given, and the preferred one replaces familyName.
    EXPECT_EQ(g.FontName().DefaultName(), u"Later");
    // No style name is given, so it is made from the style map value, with each word capitalised.
    EXPECT_EQ(Instance().fNameFontSubfamily.DefaultName(), u"Bold Italic");
    // 2.005, as every UFO tool counts the minor version in thousandths.
    EXPECT_EQ(g.fFontRevision.Major, 2);
    // The fraction counts in 65536ths: 5 thousandths are 327.68, rounded to 328.
    EXPECT_EQ(g.fFontRevision.Minor, 328);
    // The real number 1000.4 is rounded to a whole number of units.
    EXPECT_EQ(g.fUnitsPerEm, 1000);
    EXPECT_DOUBLE_EQ(MetricsEx().fItalicAngle, -12.5);
    // Typo, hhea and win metrics from ascender and descender; line gaps 0.
    EXPECT_EQ(Metrics().f_hasc, 800);
    // The win ascent takes the same 800, as the file has no key of its own for it.
    EXPECT_EQ(Metrics().f_hcla, 800);
    EXPECT_EQ(MetricsEx().fAscender, 800);
    EXPECT_EQ(Metrics().f_hdsc, -200);
    EXPECT_EQ(Metrics().f_hcld, -200);
    EXPECT_EQ(MetricsEx().fDescender, -200);
    EXPECT_EQ(Metrics().f_hlgp, 0);
    EXPECT_EQ(MetricsEx().fLineGap, 0);
    // fsSelection: 7 and 8 as given; italic and bold from the style map, not 0 and 6 of the list.
    EXPECT_EQ(Instance().fSelection, (1u << 0) | (1u << 5) | (1u << 7) | (1u << 8));
    // Vendor IDs have four characters, so a shorter one is filled up with spaces.
    EXPECT_EQ(std::string(g.fVendID.Bytes()), "AB  ");
    // Class and subclass share one 16-bit number with the class in the high byte: 8 * 256 + 1 =
    // 2049.
    EXPECT_EQ(Instance().fFamilyClass, 2049);
    // The list holds bit numbers across four 32-bit words. Bits 0 and 1 give 3 in the first word,
    // and bit 127 is bit 31 of the fourth, since 127 - 96 = 31.
    EXPECT_EQ(g.fUnicodeRange1, 3u);
    EXPECT_EQ(g.fUnicodeRange4, 0x80000000u);
    // A rise of 0 is a given value and must not be taken for a missing one.
    EXPECT_EQ(Metrics().f_vcrs, 0);
    EXPECT_EQ(Metrics().f_vcrn, 1);
    EXPECT_NE(g.fCreated, 0);
    // The file has no modification date, so the creation date stands in for it.
    EXPECT_EQ(g.fModified, g.fCreated);
}

TEST_F(UFOImport, GivenVerticalMetricsStayAndWinDescentIsKeptNegative) {
    ASSERT_EQ(
        Import(Package({{"fontinfo.plist", FontInfo("<key>ascender</key><integer>800</integer>"
                                                    "<key>descender</key><integer>-200</integer>"
                                                    "<key>openTypeOS2WinDescent</key><integer>250</integer>"
                                                    "<key>openTypeOS2TypoLineGap</key><integer>90</integer>"
                                                    "<key>openTypeHheaAscender</key><integer>900</integer>"
                                                    "<key>styleMapStyleName</key><string>Bold</string>")}})),
        "");
    // The file gives the win descent as a positive 250, while the font stores it below the
    // baseline as -250. The descender of -200 does not replace it.
    EXPECT_EQ(Metrics().f_hcld, -250);
    EXPECT_EQ(Metrics().f_hlgp, 90);
    // The hhea ascender has its own key and wins over the general ascender; the typo ascender
    // checked next has none and falls back to 800.
    EXPECT_EQ(MetricsEx().fAscender, 900);
    EXPECT_EQ(Metrics().f_hasc, 800);
    // "Bold" is no style-map value: regular, as without one.
    EXPECT_EQ(Instance().fSelection, 1u << 6);
}

TEST_F(UFOImport, FontInfoValuesOutOfRangeStopTheImport) {
    // Error is a part of the expected message. Left empty, it asks for a failure with any text, as
    // for the date written with hyphens.
    struct TCase {
        std::string Pair;
        std::string Error;
    };
    const TCase cases[] = {
        {"<key>openTypeOS2WeightClass</key><integer>0</integer>", "Integer out of range: 0 [1-1000]"},
        {"<key>unitsPerEm</key><integer>-1</integer>", "Negative integer value not allowed: integer - -1"},
        {"<key>unitsPerEm</key><string>1000</string>", "Expecting an integer or real: string - 1000"},
        {"<key>openTypeHeadFlags</key><array><integer>16</integer></array>", "Bit number out of range: 16"},
        {"<key>openTypeOS2Panose</key><array>" + std::string(9 * 18, ' ') + "</array>",
         "Expecting 10 integers"},
        {"<key>openTypeHeadCreated</key><string>2020-01-02 03:04:05</string>", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Pair);
        std::string pair = c.Pair;
        // The run of blanks in the Panose case is a marker for nine integer elements, one short of
        // the ten required. No other case has 18 blanks in a row, so the others pass through
        // unchanged.
        const size_t blanks = pair.find(std::string(18, ' '));
        if (blanks != std::string::npos) {
            std::string items;
            for (int i = 0; i < 9; ++i) {
                items += "<integer>1</integer>";
            }
            // The length must match the run of 162 blanks in the table. The elements put in its
            // place are longer, 180 characters, and the string grows to fit.
            pair.replace(blanks, 9 * 18, items);
        }
        const std::string error = Import(Package({{"fontinfo.plist", FontInfo(pair)}}));
        // An empty Error is found in any text, so this check is what makes the date case fail if
        // the import succeeds.
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
}

TEST_F(UFOImport, AFeatureFileDecidesKerningAndMarkPositioning) {
    // Groups and kerning are the same in each case; what varies is the feature file, so
    // differences in the result come from it.
    const std::string groups =
        Plist("<dict><key>public.kern1.A</key><array><string>A</string></array></dict>");
    const std::string kerning =
        Plist("<dict><key>public.kern1.A</key><dict><key>B</key><integer>-50</integer></dict></dict>");
    struct TCase {
        const char* Name;
        std::string Features;
        bool Liga;
        bool KerningFromPlists;
        bool Messages;
    };
    // Kerning from the plists gives way to a kern feature in the file, not to a feature file as
    // such: with just liga in it, the plists still supply the kerning.
    const TCase cases[] = {
        {"no feature file", "", false, true, false},
        // A feature file that does not compile leaves no layout: kerning comes from the plists instead,
        // and the compiler's messages come with the result.
        {"syntax error", "feature liga { sub A B by A } liga;\n", false, true, true},
        {"kern feature", "feature kern { pos A B -10; } kern;\n", false, false, false},
        {"other feature", "feature liga { sub A B by A; } liga;\n", true, true, false},
        // A class the file defines and does not use is kept without a message.
        {"unused class", "@unused = [A B];\nfeature liga { sub A B by A; } liga;\n", true, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::map<std::string, std::string> files = {{"groups.plist", groups}, {"kerning.plist", kerning}};
        if (!c.Features.empty()) {
            files["features.fea"] = c.Features;
        }
        ASSERT_EQ(Import(Package(files)), "");
        // Holds in each case, whether the feature comes from the file or from the plists, so it
        // cannot tell the two apart.
        EXPECT_TRUE(HasFeature("kern"));
        EXPECT_EQ(HasFeature("liga"), c.Liga);
        // "Kerning" is the name the importer gives the lookup it builds from kerning.plist, so
        // finding it shows where the kerning came from.
        EXPECT_EQ(fFont->FeatureSet()->Lookups()->FindByName(u"Kerning") != nullptr, c.KerningFromPlists);
        std::string messages;
        for (const std::u16string& m : fFeatureMessages) {
            messages += Utf16ToUtf8(m) + "\n";
        }
        // The collected text is printed just on failure, to show what the compiler reported.
        EXPECT_EQ(!fFeatureMessages.empty(), c.Messages) << messages;
    }
}

TEST_F(UFOImport, TheBackgroundLayerGoesToTheGlyphsOfTheDefaultLayer) {
    // The advance of 9 differs from the font's 600, so a background that overwrote the advance
    // would be noticed. The text also serves for B_.glif with its name still "A", so the component
    // that asks for B depends on the key in contents.plist.
    const std::string triangle =
        "<glyph name=\"A\" format=\"2\"><advance width=\"9\"/><outline><contour>"
        "<point x=\"0\" y=\"0\" type=\"line\"/><point x=\"10\" y=\"0\" type=\"line\"/>"
        "<point x=\"5\" y=\"9\" type=\"line\"/></contour></outline></glyph>";
    // The background lists A before B although A uses B as a component, so components can be
    // resolved just when the layer's other files are within reach. Z is listed without a file and
    // must not raise the error for a missing glyph file.
    ASSERT_EQ(Import(Package(
                  {{"layercontents.plist",
                    Plist("<array><array><string>public.default</string><string>glyphs</string></array>"
                          "<array><string>public.background</string><string>glyphs.public.background</string>"
                          "</array></array>")},
                   {"glyphs.public.background/contents.plist",
                    Plist("<dict><key>A</key><string>A_.glif</string><key>Z</key><string>Z_.glif</string>"
                          "<key>B</key><string>B_.glif</string></dict>")},
                   {"glyphs.public.background/A_.glif",
                    std::string(triangle).insert(triangle.find("</outline>"), "<component base=\"B\"/>")},
                   {"glyphs.public.background/B_.glif", triangle}})),
              "");
    TGlyphContainer* a = fFont->Items(1);
    ASSERT_EQ(a->Name(), u"A");
    // Its own triangle and B's, drawn by a component naming a glyph whose file comes later in the layer.
    EXPECT_EQ(a->Layers()->DefaultMaster()->Mask()->NumberOfContours(), 2);
    // The background takes no advance; Z is no glyph of the font and is skipped (its file is missing).
    EXPECT_EQ(a->Layers()->DefaultMaster()->Metrics()->IntValueAW(), 600);
    // A background entry adds no glyph: the count stays at space, A and B.
    EXPECT_EQ(fFont->Count(), 3);
}

TEST_F(UFOImport, OneGlyphFileAddsItsContoursToAnOutline) {
    ASSERT_EQ(Import(Package({})), "");
    // An outline that belongs to no glyph, so contours can be read without changing the font.
    TOutlineElements elements(nullptr);
    // The package path may stay empty here, because ProcessSingleGlyph gets the full path of its
    // file.
    TUFOImporter importer(fFont.get(), u"");
    const std::u16string file = Utf8ToUtf16((kBasicPackage / "glyphs" / "B_.glif").string());
    importer.ProcessSingleGlyph(elements, 2, file);
    EXPECT_EQ(elements.OutlineContours().Count(), 1);
    // The same importer again reads that file alone, nothing of the glyph before.
    TOutlineElements again(nullptr);
    importer.ProcessSingleGlyph(again, 2, file);
    // Still one contour: a glyph left over in the importer from the first call would make it two.
    EXPECT_EQ(again.OutlineContours().Count(), 1);
    // The font itself is untouched.
    EXPECT_EQ(fFont->Items(2)->Layers()->DefaultMaster()->Outline()->NumberOfContours(), 1);
}

TEST_F(UFOImport, AGlyphOrderFileReordersAnOpenFont) {
    ASSERT_EQ(Import(Package({})), "");
    const std::filesystem::path order = fRoot / "order.plist";
    // The stream is a temporary and closes with this statement, so the importer finds the finished
    // file.
    std::ofstream(order, std::ios::binary)
        << Plist("<dict><key>public.glyphOrder</key><array><string>B</string><string>space</string>"
                 "<string>A</string></array></dict>");
    // Here the importer's path is the plist itself, not a package folder.
    TUFOImporter importer(fFont.get(), Utf8ToUtf16(order.string()));
    importer.ReorderGlyphsFromFile();
    // The order before was space, A, B. The font is reordered in place and no glyph is read again.
    EXPECT_EQ(GlyphNames(), (std::vector<std::string>{"B", "space", "A"}));

    TUFOImporter missing(fFont.get(), Utf8ToUtf16((fRoot / "none.plist").string()));
    try {
        missing.ReorderGlyphsFromFile();
        // Without this line a call that does not throw would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        // Searching backwards from position 0 can match just at the start, so this checks a
        // prefix. Whatever follows the path in the message is left open.
        EXPECT_EQ(Utf16ToUtf8(e.Message()).rfind("Failed to open file " + (fRoot / "none.plist").string(), 0),
                  0u);
    }
}

// The kind depends on the text after the last dot of the file name. A name without a dot, a
// further extension, a dot in a folder name or a longer extension does not match.
TEST(UFOFileKinds, ByExtensionIgnoringCase) {
    EXPECT_TRUE(IsPlistFileName(u"order.PLIST"));
    EXPECT_FALSE(IsPlistFileName(u"order.plist.bak"));
    EXPECT_FALSE(IsPlistFileName(u"plist"));
    EXPECT_TRUE(IsGlyphsFileName(u"/a/Font.Glyphs"));
    EXPECT_FALSE(IsGlyphsFileName(u"/a.glyphs/font"));
    EXPECT_TRUE(IsDesignspaceFileName(u"x.designspace"));
    EXPECT_FALSE(IsDesignspaceFileName(u"x.designspace5"));
}

// The thread headless: the glyphs' progress, Cancel after the first report, and a package that cannot be
// read.
TEST_F(UFOImport, ThreadReportsProgressStopsOnCancelAndFails) {
    {
        // The font is declared before the thread that fills it, so it is destroyed after it.
        TFontContainer font;
        TUFOImporterThread thread(&font, Utf8ToUtf16(Package({}).string()));
        // There is no parent window, and the call returns once the thread has ended, so its state
        // and the font can be read right away.
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Opening");
        EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted);
        EXPECT_EQ(thread.ProgressTitle(), u"Processing glyphs");
        EXPECT_EQ(font.Count(), 3);
        EXPECT_TRUE(thread.FontWasCFF());
    }
    {
        std::map<std::string, std::string> many;
        std::string contents;
        // Enough glyphs that work is left when the first progress report arrives; with the three
        // of the basic package the import could be over before the cancel takes effect. The basic
        // glyph files stay in the folder but are no longer listed.
        for (int i = 0; i < 400; ++i) {
            const std::string name = "g" + std::to_string(i);
            contents += "<key>" + name + "</key><string>" + name + ".glif</string>";
            many["glyphs/" + name + ".glif"] =
                "<glyph name=\"" + name + "\" format=\"2\"><advance width=\"1\"/></glyph>";
        }
        many["glyphs/contents.plist"] = Plist("<dict>" + contents + "</dict>");
        TFontContainer font;
        TUFOImporterThread thread(&font, Utf8ToUtf16(Package(many).string()));
        SetHeadlessCancelAfterReports(1);
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Opening");
        // The setting outlives the call, so it is put back to 0 to keep the next run from being
        // cancelled.
        SetHeadlessCancelAfterReports(0);
        EXPECT_EQ(status.fResult, TActionResult::arCancelled);
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
    }
    {
        TFontContainer font;
        TUFOImporterThread thread(&font, Utf8ToUtf16(Package({{"metainfo.plist", ""}}).string()));
        // The import's exception does not leave this call. It comes back as a failed status, and
        // its message can be read from both the thread and the status.
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Opening");
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfError);
        EXPECT_EQ(thread.FinishedText(), u"Required file is missing: metainfo.plist");
        EXPECT_EQ(status.fInfo, u"Required file is missing: metainfo.plist");
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
