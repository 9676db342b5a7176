// STAT records made from the named instances' style names and from the registered axes' usual names,
// and named instances made from the STAT records.

#include "fontcontainer/font_container.h"
#include "fontcontainer/var_instance_names.h"

#include "fontdata/records/font_data_types.h"
#include "support/variation_axis_fixture.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using qm::testing::AddTaggedAxis;

// aAt holds one coordinate per axis in the order the axes were added, so {300, 75} is weight 300
// and width 75. The weight class is not taken from aAt: an instance at 300 keeps class 400 unless
// the caller passes another. The font's list keeps the instance; the returned pointer only serves
// for further changes, such as clearing fInclude.
TVarInstance* AddInstance(TFontContainer& aFont, const std::u16string& aName, TVarCoordinates aAt,
                          int32_t aWeightClass = 400) {
    TVarInstance* instance = aFont.VarInstances()->AddInstance();
    instance->fStyleName.SetDefaultName(aName);
    instance->fCoordinates = aAt;
    instance->fInclude = true;
    instance->fWeightClass = aWeightClass;
    return instance;
}

std::string Num(double aValue) {
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so 400 prints as "400" and 0.5 as
    // "0.5". A value a hair below 32768 prints as "32768", which is how the open end of the last
    // optical size range appears in the expected text.
    std::snprintf(text, sizeof text, "%g", aValue);
    return text;
}

// "format value name [linked] [e]" per record, with "min..max" for a range.
std::vector<std::string> Records(const TFontContainer& aFont) {
    std::vector<std::string> lines;
    for (const TStatAxisValue* record : aFont.StyleAttributes()->StatAxisValues) {
        std::string line = std::to_string(record->format);
        // A record that combines axes prints one tag=value pair per axis, in the record's own
        // order, which gives "4 slnt=0 CRSV=0.5 Upright e" for two axes.
        for (const TAxisItem* item : record->axisCombinations) {
            line += " " + Utf16ToUtf8(TagToString(item->axis->AxisTag)) + "=" + Num(item->value);
        }
        line += " " + Utf16ToUtf8(record->ValueNames.DefaultName());
        // Linked value and range are printed only for the format that uses them, so a record that
        // was meant to have a link but was stored as format 1 shows no arrow.
        if (record->format == 3) {
            line += " ->" + Num(record->linkedValue);
        }
        if (record->format == 2) {
            line += " " + Num(FixedRecToDouble(record->rangeMinValue)) + ".." +
                    Num(FixedRecToDouble(record->rangeMaxValue));
        }
        if (record->fElidable) {
            line += " e";
        }
        lines.push_back(line);
    }
    return lines;
}

// "name wght=... (class)" per instance in list order.
std::vector<std::string> Instances(const TVarInstances& aInstances) {
    std::vector<std::string> lines;
    // Instances are listed whatever their fInclude says, so a test that cares about the flag has
    // to check it separately.
    for (const TVarInstance* instance : aInstances) {
        std::string line = Utf16ToUtf8(instance->fStyleName.DefaultName());
        for (float value : instance->fCoordinates) {
            line += " " + Num(value);
        }
        line +=
            " (" + std::to_string(instance->fWeightClass) + "/" + std::to_string(instance->fWidthClass) + ")";
        lines.push_back(line);
    }
    return lines;
}

// ---- records from the instances

TEST(FontContainerStatFromInstances, OneNamePerWeightGivesOneRecordEach) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("wght"), 300, 400, 700);
    font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{400});
    AddInstance(font, u"Light", {300});
    AddInstance(font, u"Regular", {400});
    AddInstance(font, u"Bold", {700});
    font.StyleAttributes()->ElidedFallbackNames.SetDefaultName(u"Regular");
    // The weights 300, 400 and 700 have one instance each, so the whole style name becomes the
    // value's name. 400 is linked to 700 because both weights occur, and the name equal to the
    // fallback name Regular makes that record elidable.
    font.GenerateAxisValuesFromInstances();
    EXPECT_EQ(Records(font), (std::vector<std::string>{"1 wght=300 Light", "3 wght=400 Regular ->700 e",
                                                       "1 wght=700 Bold"}));
}

TEST(FontContainerStatFromInstances, WordsLeftByTheWeightAxisNameAnUnusedItalicAxis) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("wght"), 400, 400, 700);
    AddTaggedAxis(font, Tag("ital"), 0, 0, 1, false);
    font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{400});
    // The instances carry a weight coordinate only, so values of the ital axis can come from
    // nothing but their names. At 700 the shared word Bold names the weight and Italic is left
    // over; at 400 the names Regular and Italic share nothing.
    AddInstance(font, u"Regular", {400});
    AddInstance(font, u"Italic", {400});
    AddInstance(font, u"Bold", {700}, 700);
    AddInstance(font, u"Bold Italic", {700}, 700);
    // Excluded instances take no part.
    AddInstance(font, u"Black Oblique", {700})->fInclude = false;
    font.StyleAttributes()->ElidedFallbackNames.SetDefaultName(u"Regular");
    // If the excluded instance counted, the names at 700 would no longer share the word Bold. No
    // instance says Roman: that name for ital=0 is supplied by the generator, together with its
    // link to 1.
    font.GenerateAxisValuesFromInstances();
    EXPECT_EQ(Records(font), (std::vector<std::string>{"3 wght=400 Regular ->700 e", "1 wght=700 Bold",
                                                       "3 ital=0 Roman ->1 e", "1 ital=1 Italic"}));
}

TEST(FontContainerStatFromInstances, SharedTrailingWordsWaitForALaterAxis) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("wght"), 300, 300, 700);
    AddTaggedAxis(font, Tag("wdth"), 75, 100, 100);
    font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{300, 100});
    AddInstance(font, u"Light Condensed", {300, 75});
    AddInstance(font, u"Bold Condensed", {700, 75});
    // Each weight has a single name here, so the whole name could serve as the weight's. Both
    // names end in Condensed, though, so that word is held back and goes to width 75, the only
    // width the instances use. Width 100 gets no record although it is the default.
    font.GenerateAxisValuesFromInstances();
    EXPECT_EQ(Records(font),
              (std::vector<std::string>{"1 wght=300 Light", "1 wght=700 Bold", "1 wdth=75 Condensed"}));
}

TEST(FontContainerStatFromInstances, OpticalSizesGiveRangesBetweenTheirMidpoints) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("opsz"), 10, 10, 36);
    font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{10});
    AddInstance(font, u"Caption", {10});
    AddInstance(font, u"Text", {18});
    AddInstance(font, u"Display", {36});
    // Neighbouring sizes meet halfway: (10 + 18) / 2 = 14 and (18 + 36) / 2 = 27. The outer ends
    // ignore the axis limits of 10 and 36: the first range starts at 0 and the last runs to the
    // top of the fixed-point range.
    font.GenerateAxisValuesFromInstances();
    EXPECT_EQ(Records(font), (std::vector<std::string>{"2 opsz=10 Caption 0..14", "2 opsz=18 Text 14..27",
                                                       "2 opsz=36 Display 27..32768"}));
}

TEST(FontContainerStatFromInstances, AnAxisWhoseGroupsDoNotMatchAddsNothing) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("wght"), 100, 400, 900);
    font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{400});
    AddInstance(font, u"Thin", {100});
    AddInstance(font, u"Thin Wide", {400});
    AddInstance(font, u"Wide", {400});
    AddInstance(font, u"Heavy", {900});
    AddInstance(font, u"Ultra", {900});
    // The names at 400 share Wide, but Heavy and Ultra at 900 share no word. The axis is then
    // given up as a whole: even Thin, the clear single name at 100, yields no record.
    font.GenerateAxisValuesFromInstances();
    EXPECT_TRUE(Records(font).empty());
}

TEST(FontContainerStatWords, NamesSplitAtRunsOfBlanksAndControls) {
    // Leading, doubled and trailing blanks must not produce empty words, and a tab separates as a
    // space does. A name of blanks alone gives an empty list, not one empty word.
    const TStringList words = NameWords(u"  Semi\tBold  Italic ");
    ASSERT_EQ(words.Count(), 3);
    EXPECT_EQ(words[0], u"Semi");
    EXPECT_EQ(words[2], u"Italic");
    EXPECT_EQ(NameWords(u" ").Count(), 0);
}

// ---- records of the registered axes

TEST(FontContainerStatDefaults, RegisteredAxesGetTheirRowsWithinTheirRanges) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("wght"), 100, 400, 650);
    AddTaggedAxis(font, Tag("opsz"), 8, 12, 20);
    AddTaggedAxis(font, Tag("slnt"), -12, 0, 0);
    AddTaggedAxis(font, Tag("MONO"), 0, 0, 1, false);
    // Records follow the order in which the axes were added and rise by value within an axis. Rows
    // outside an axis's limits are left out, so weight stops at 600 for a maximum of 650. MONO
    // adds nothing, while the lower limit of slnt supplies both the Slanted value and the link
    // target.
    font.GenerateDefaultAxisValues();
    EXPECT_EQ(Records(font),
              (std::vector<std::string>{"1 wght=100 Thin", "1 wght=200 ExtraLight", "1 wght=300 Light",
                                        // 700 lies outside the range: no link.
                                        "1 wght=400 Regular e", "1 wght=500 Medium", "1 wght=600 SemiBold",
                                        "1 opsz=8 8pt", "1 opsz=12 12pt", "1 opsz=16 16pt",
                                        "1 slnt=-12 Slanted", "3 slnt=0 Upright ->-12 e"}));
}

TEST(FontContainerStatDefaults, AThinAxisAndCursiveSlantUseTheirOwnRows) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("wght"), 50, 400, 400);
    AddTaggedAxis(font, Tag("slnt"), -10, 0, 5);
    AddTaggedAxis(font, Tag("CRSV"), 0, 0.5, 1);
    // A weight axis that starts at 50 moves the light names down: 100 is ExtraLight here but Thin
    // on an axis that starts at 100. With both slnt and CRSV present, the slant rows become
    // combined records of format 4 and neither axis gets records of its own. The upper slnt limit
    // of 5 gets no row.
    font.GenerateDefaultAxisValues();
    EXPECT_EQ(Records(font),
              (std::vector<std::string>{"1 wght=50 Thin", "1 wght=100 ExtraLight", "1 wght=200 Light",
                                        "1 wght=300 SemiLight", "1 wght=400 Regular e",
                                        "4 slnt=0 CRSV=0.5 Upright e", "4 slnt=-10 CRSV=1 Italic"}));
}

// ---- instances from the records

TEST(FontContainerInstancesFromStat, EveryCombinationOfTheAxesValues) {
    TFontContainer font;
    TVariationAxis* weight = AddTaggedAxis(font, Tag("wght"), 400, 400, 700);
    TVariationAxis* width = AddTaggedAxis(font, Tag("wdth"), 75, 100, 100);
    font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{400, 100});
    font.AddAxisValueLinked(weight, 400, 700, u"Regular", true);
    font.AddAxisValue(weight, 700, u"Bold", false);
    font.AddAxisValue(width, 75, u"Condensed", false);
    font.AddAxisValue(width, 100, u"Normal", true);
    font.StyleAttributes()->ElidedFallbackNames.SetDefaultName(u"Book");
    // Two weights times two widths give four instances, with the weight changing slowest. Elidable
    // names are dropped from the style name, so Regular plus Condensed becomes Condensed. Where
    // both parts are elidable nothing would remain, and the fallback name Book is used. The
    // classes follow the coordinates: width 75 gives class 3 and width 100 class 5.
    font.GenerateInstancesFromAxisValues(*font.VarInstances());
    EXPECT_EQ(Instances(*font.VarInstances()),
              (std::vector<std::string>{"Condensed 400 75 (400/3)", "Book 400 100 (400/5)",
                                        "Bold Condensed 700 75 (700/3)", "Bold 700 100 (700/5)"}));
    EXPECT_TRUE(font.VarInstances()->Instances(0)->fInclude);
}

TEST(FontContainerInstancesFromStat, ACombinedRecordNamesItsInstanceOnce) {
    TFontContainer font;
    TVariationAxis* weight = AddTaggedAxis(font, Tag("wght"), 400, 400, 700);
    TVariationAxis* width = AddTaggedAxis(font, Tag("wdth"), 75, 100, 100);
    font.FontMasters()->AddDefault()->SetCoordinates(TVarCoordinates{400, 100});
    font.AddAxisValueCombi(weight, 700, width, 75, u"Bold Condensed", false);
    // The record fixes both axes at once, so its name is used a single time and no further
    // combinations arise. Nothing is made at the default of 400 and 100, as no record names that
    // place.
    font.GenerateInstancesFromAxisValues(*font.VarInstances());
    EXPECT_EQ(Instances(*font.VarInstances()), (std::vector<std::string>{"Bold Condensed 700 75 (700/3)"}));
}

TEST(FontContainerInstancesFromStat, NoRecordsGiveOneInstanceAtTheDefault) {
    TFontContainer font;
    AddTaggedAxis(font, Tag("wght"), 100, 400, 900);
    TFontMaster* master = font.FontMasters()->AddDefault();
    master->SetCoordinates(TVarCoordinates{400});
    master->SetName(u"Master One");
    // Without records the result is one instance at the axis default, named after the default
    // master, which sits at the same weight of 400.
    font.GenerateInstancesFromAxisValues(*font.VarInstances());
    EXPECT_EQ(Instances(*font.VarInstances()), (std::vector<std::string>{"Master One 400 (400/5)"}));
    font.FontMasters()->DefaultMaster()->SetCoordinates(TVarCoordinates{500});
    // With the master moved to 500 its name no longer belongs to the default place, and Regular is
    // used instead. The second call also replaces the instance of the first: the list still holds
    // one entry.
    font.GenerateInstancesFromAxisValues(*font.VarInstances());
    EXPECT_EQ(Instances(*font.VarInstances()), (std::vector<std::string>{"Regular 400 (400/5)"}));
}

TEST(FontContainerStatRecords, RecordsOutsideTheRangeAreRefused) {
    TFontContainer font;
    TVariationAxis* weight = AddTaggedAxis(font, Tag("wght"), 100, 400, 900);
    // The axis runs from 100 to 900, so 1000 and 950 lie above it and the combined record's 50 and
    // 1 below it. Each refusal returns nullptr and must leave nothing in the list, which the count
    // of 1 at the end confirms.
    EXPECT_EQ(font.AddAxisValue(weight, 1000, u"ExtraBlack", false), nullptr);
    EXPECT_EQ(font.AddAxisValueRange(weight, TFixedRec(), 950, TFixedRec(), u"X", false), nullptr);
    EXPECT_EQ(font.AddAxisValueCombi(weight, 50, weight, 1, u"X", false), nullptr);
    // Only the link target lies outside the axis here. The value 400 itself is valid, so the
    // record is kept but reduced to format 1 without a link.
    TStatAxisValue* linked = font.AddAxisValueLinked(weight, 400, 1000, u"Regular", true);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->format, 1);
    EXPECT_TRUE(font.StyleAttributes()->StatAxisValues.Count() == 1);
}

} // namespace
} // namespace QM_UNITY_ID
