// The .glyphs property-list tree: its look-ups and typed readers, and the places their errors name.

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "languages/framework/parser_error_handler.h"
#include "rtl/strings.h"
#include "sources/glyphs/glyphs_item.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include "sources/glyphs/glyphs_test_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The tree of a small source; items stay valid as long as the fixture.
class GlyphsItemTest : public ::testing::Test {
protected:
    // Returns the top-level entries of the source. Each call replaces fSource and so destroys the
    // previous tree: references and items from an earlier call must not be used afterwards.
    TGlyphsItems& Parse(const std::string& aText) {
        fSource = std::make_unique<testing::TGlyphsTestSource>(Utf8ToUtf16(aText));
        fSource->Parser->ParseTreeOnly();
        return *fSource->Parser->Root()->Children();
    }
    // Wraps the text as a source of its own, so 12 becomes {v = 12;}. Quotes the value needs must
    // be part of aText. The item lasts until the next Item or Parse.
    TGlyphsItem* Item(const std::string& aText) { return Parse("{v = " + aText + ";}").Needed(u"v"); }

    std::unique_ptr<testing::TGlyphsTestSource> fSource;
};

std::vector<float> ValuesOf(const TVarCoordinates& aCoordinates) {
    return std::vector<float>(aCoordinates.begin(), aCoordinates.end());
}

// A missing throw comes back as text too, so it fails the comparison with a readable difference.
std::string MessageOf(const std::function<void()>& aAction) {
    try {
        aAction();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(GlyphsItemTest, FindTakesTheFirstMatchAndMarksItFound) {
    TGlyphsItems& root = Parse("{a = 1; b = 2; a = 3; \"quoted key\" = x;}");
    TGlyphsItem* item = nullptr;
    EXPECT_FALSE(root[1]->Found());
    // Line and column of the key: b is the ninth character of the source. The [#] mark is absent
    // because no look-up has hit this item yet.
    EXPECT_EQ(root[1]->Info(), u"(1, 9)  b-> 2");
    ASSERT_TRUE(root.Find(u"a", item));
    EXPECT_EQ(item->Value(), u"1");
    EXPECT_EQ(item->Info(), u"[#] (1, 2)  a-> 1");
    // Keys are case-sensitive, and a miss clears the pointer left by the earlier hit.
    EXPECT_FALSE(root.Find(u"A", item));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(root.ValueAsText(u"quoted key"), u"x");
    EXPECT_EQ(root.ValueAsTextDef(u"missing", u"def"), u"def");
    EXPECT_EQ(root.ValueAsIntegerDef(u"missing", 7), 7);
    EXPECT_EQ(root.ValueAsIntegerDef(u"b", 7), 2);
}

TEST_F(GlyphsItemTest, MissingKeyNamesPathFileAndPlace) {
    TGlyphsItems& root = Parse("{\nfontMaster = (\n{\nid = m01;\n}\n);\n}");
    // The root has no key above it, so the message has no path, only the place of its opening
    // brace.
    EXPECT_EQ(MessageOf([&] { root.Needed(u"unitsPerEm"); }),
              "Key unitsPerEm not found. at test.glyphs, line 1, column 1");
    TGlyphsItem* master = root.Needed(u"fontMaster")->Children()->Items(0);
    // The dictionary is a list element without a key, which leaves the path step after the arrow
    // empty. It opens on the third line.
    EXPECT_EQ(MessageOf([&] { master->Children()->Needed(u"name"); }),
              "Key name not found in fontMaster -> . ((3, 1)  -> ) at test.glyphs, line 3, column 1");
    // A missing key is a parser error, whereas a value that cannot be converted raises
    // EConvertError.
    EXPECT_THROW(master->Children()->ValueAsInteger(u"name"), EInternalParserError);
}

TEST_F(GlyphsItemTest, NumbersAndTheirErrors) {
    EXPECT_EQ(Item("12")->ValueAsIntegerDef(), 12);
    // Empty text gives the default, here 0, but text that is no number still throws, as the x
    // below shows.
    EXPECT_EQ(Item("\"\"")->ValueAsIntegerDef(), 0);
    EXPECT_EQ(Item("-40")->ValueAsInteger(), -40);
    EXPECT_EQ(Item("00FF")->ValueAsHex(), 255u);
    EXPECT_EQ(Item("10FFFF")->ValueAsHex(), 0x10FFFFu);
    EXPECT_DOUBLE_EQ(Item("-3.25")->ValueAsFloat(), -3.25);
    int32_t i = 0;
    EXPECT_FALSE(Item("1.5")->TryValueAsInteger(i));
    double d = 0;
    EXPECT_FALSE(Item("\"1,5\"")->TryValueAsFloat(d));
    // The place is where the key width starts, not its value, and the empty step in the path is
    // again the keyless list element.
    EXPECT_EQ(MessageOf([&] {
                  Parse("{glyphs = (\n{\nwidth =  x;\n}\n);}")
                      .Needed(u"glyphs")
                      ->Children()
                      ->Items(0)
                      ->Children()
                      ->ValueAsInteger(u"width");
              }),
              "'x' is not a valid integer value (glyphs ->  -> width) at test.glyphs, line 3, column 1");
    EXPECT_THROW(Item("x")->ValueAsIntegerDef(), EConvertError);
    EXPECT_THROW(Item("0x")->ValueAsHex(), EConvertError);
    EXPECT_THROW(Item("1e")->ValueAsFloat(), EConvertError);
    EXPECT_THROW(Parse("{x = 1;}")[0]->KeyAsFloat(), EConvertError);
    // Reads the key and ignores the value 1.
    EXPECT_DOUBLE_EQ(Parse("{\"-7.5\" = 1;}")[0]->KeyAsFloat(), -7.5);
}

TEST_F(GlyphsItemTest, TextReaders) {
    EXPECT_TRUE(Item("1")->ValueAsBoolean());
    // The word true does not count as true; 1 does.
    EXPECT_FALSE(Item("true")->ValueAsBoolean());
    EXPECT_FALSE(Item("0")->ValueAsBoolean());
    EXPECT_EQ(Item("\"{12, 34}\"")->ValueUncurled(), u"12, 34");
    // Without braces the result is empty, not the text itself.
    EXPECT_EQ(Item("12")->ValueUncurled(), u"");
    EXPECT_EQ(TagToString(Item("wght")->ValueAsTag()), u"wght");
    // A short tag keeps its length of 2, while a longer one is cut to four characters.
    EXPECT_EQ(Item("ab")->ValueAsTag().Length, 2);
    EXPECT_EQ(TagToString(Item("smcpx")->ValueAsTag()), u"smcp");
    EXPECT_EQ(TagToString(Parse("{ital = 1;}")[0]->KeyAsTag()), u"ital");
    EXPECT_EQ(Item("x")->ValueAsMetric(u"A", true), u"");
}

TEST_F(GlyphsItemTest, DatesAreReadWithoutTheLocale) {
    // Seconds since the start of 1904, as in sfnt date fields: 1546300800 in Unix time plus
    // 2082844800.
    EXPECT_EQ(Item("\"2019-01-01 00:00:00 +0000\"")->ValueAsDate(), 3629145600);
    EXPECT_EQ(Item("\"2023-05-17 13:45:30 +0000\"")->ValueAsDate(), 3767175930);
    EXPECT_EQ(Item("\"2023-05-17 13:45:30\"")->ValueAsDate(), 3767175930);
    // A date alone means midnight, 49530 seconds before 13:45:30.
    EXPECT_EQ(Item("\"2023-05-17\"")->ValueAsDate(), 3767175930 - (13 * 3600 + 45 * 60 + 30));
    // In turn: a day that does not exist, an hour out of range, the day first, a zone given by
    // name, and a time without seconds.
    for (const char* bad : {"\"2023-02-30 00:00:00\"", "\"2023-05-17 25:00:00\"", "\"17.05.2023\"",
                            "\"2023-05-17 13:45:30 UTC\"", "\"2023-05-17 13:45\""}) {
        EXPECT_THROW(Item(bad)->ValueAsDate(), EConvertError) << bad;
    }
}

TEST_F(GlyphsItemTest, ColorsBitsAndPanose) {
    // Two values are grey and alpha: 128 is 0x80 in all three channels, and 255 fills the top
    // byte.
    EXPECT_EQ(Item("(128, 255)")->ValueAsColor(), 0xFF808080u);
    // Four values are red, green, blue and alpha, with alpha moved to the top byte. Three values
    // fit neither form and give opaque black.
    EXPECT_EQ(Item("(255, 0, 0, 128)")->ValueAsColor(), 0x80FF0000u);
    EXPECT_EQ(Item("(1, 2, 3)")->ValueAsColor(), 0xFF000000u);
    EXPECT_EQ(Item("(256, 511)")->ValueAsColor(), 0xFF000000u);
    // Bits 0 and 3 are 1 + 8.
    EXPECT_EQ(Item("(0, 3)")->ValueAsBits(), 9u);
    // Bit numbers outside 0..31 name no bit of the set.
    EXPECT_EQ(Item("(31, 32, -1, 100)")->ValueAsBits(), 0x80000000u);
    EXPECT_THROW(Item("(1, x)")->ValueAsBits(), EConvertError);

    // Nine numbers are one short of a Panose, so none of them is taken.
    const TPanose nine = Item("(2, 11, 6, 3, 3, 8, 4, 2, 2)")->AsPanose();
    EXPECT_EQ(nine, TPanose{});
    // The tenth value keeps its low byte, 260 - 256 = 4, and the eleventh is ignored.
    const TPanose panose = Item("(2, 11, 6, 3, 3, 8, 4, 2, 2, 260, 9)")->AsPanose();
    EXPECT_EQ(panose.FamilyType, 2);
    EXPECT_EQ(panose.SerifStyle, 11);
    EXPECT_EQ(panose.Midline, 2);
    EXPECT_EQ(panose.XHeight, 4);
}

TEST_F(GlyphsItemTest, Coordinates) {
    TVariationAxes axes;
    for (int i = 0; i < 3; ++i) {
        axes.AddVariationAxis();
    }
    TVarCoordinates coordinates;
    TGlyphsItems& root = Parse("{a = (100, 400.5, 0); b = (1, 2); c = (1, 2, 3, 4);}");
    // A missing key is no error: the first two axes get 100 and the third 0.
    root.ValueAsCoordinates(u"missing", axes, coordinates);
    EXPECT_EQ(ValuesOf(coordinates), (std::vector<float>{100, 100, 0}));
    root.ValueAsCoordinates(u"a", axes, coordinates);
    EXPECT_EQ(ValuesOf(coordinates), (std::vector<float>{100, 400.5f, 0}));
    EXPECT_TRUE(root.Needed(u"a")->TryValueAsCoordinates(axes, coordinates));
    // Trailing zeros left out read as 0; too many values read as none.
    EXPECT_TRUE(root.Needed(u"b")->TryValueAsCoordinates(axes, coordinates));
    EXPECT_EQ(ValuesOf(coordinates), (std::vector<float>{1, 2, 0}));
    // The failed read also resets the output, so the 1, 2, 0 of the previous read does not
    // survive.
    EXPECT_FALSE(root.Needed(u"c")->TryValueAsCoordinates(axes, coordinates));
    EXPECT_EQ(ValuesOf(coordinates), (std::vector<float>{0, 0, 0}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
