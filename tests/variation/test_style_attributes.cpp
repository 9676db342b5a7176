// Style attributes: STAT axis value records, their texts, range tests and narrowing, naming, the format 4
// axis part of a font's STAT, and the project and undo streams in every version they were written in.

#include "variation/style_attributes.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/combined_property.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// wght 100/400/900 (used), slnt -15/0/0 (unused), wdth 50/100/200 (used): location indexes 0, -1, 1.
struct StatAxesFixture {
    // RebuildIds comes last because the location indexes depend on which axes exist and which are
    // used, so slnt has to be switched off before it runs.
    StatAxesFixture() {
        AddAxis("wght", 100, 400, 900);
        AddAxis("slnt", -15, 0, 0)->axisUsed = false;
        AddAxis("wdth", 50, 100, 200);
        axes.RebuildIds();
    }
    // The array reference of five chars accepts exactly a four-character literal plus its
    // terminator, so a tag of another length does not compile.
    TVariationAxis* AddAxis(const char (&aTag)[5], double aMin, double aDef, double aMax) {
        TVariationAxis* axis = axes.AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(aTag);
        axis->minValue = aMin;
        axis->defaultValue = aDef;
        axis->maxValue = aMax;
        return axis;
    }
    // These positions follow the order of the constructor's AddAxis calls and count slnt.
    // Coordinates do not: wdth is position 2 here but location index 1, so TVarCoordinates{300,
    // 50} means wght 300 and wdth 50.
    TVariationAxis* wght() const { return axes.Axes(0); }
    TVariationAxis* slnt() const { return axes.Axes(1); }
    TVariationAxis* wdth() const { return axes.Axes(2); }

    // The format is stored unchecked, which lets tests build unknown formats such as 0 or 0x0104.
    // The record belongs to the list and the returned pointer is for further setup, such as a
    // second AddAxisValue to make a multi-axis record.
    TStatAxisValue* AddValue(uint16_t aFormat, TVariationAxis* aAxis, double aValue) {
        TStatAxisValue* record = attributes.StatAxisValues.AddStatAxisValue();
        record->format = aFormat;
        record->AddAxisValue(aAxis, aValue);
        return record;
    }
    // The nominal value comes last in the arguments but is stored as the record's axis item; the
    // two limits go into separate fixed-point fields. The limits are not checked against each
    // other or against the nominal value.
    TStatAxisValue* AddRange(double aMin, double aMax, double aNominal) {
        TStatAxisValue* record = AddValue(2, wght(), aNominal);
        DoubleToFixedRec(record->rangeMinValue, aMin);
        DoubleToFixedRec(record->rangeMaxValue, aMax);
        return record;
    }

    // The order of these two members matters: attributes keeps working with the axes it is given
    // by address, so axes must be built before it and destroyed after it.
    TVariationAxes axes;
    TStyleAttributes attributes{&axes};
};

// An open end is a marker value in the fixed-point field, not a flag beside it. FixedRecIsMin and
// FixedRecIsMax recognise the markers, and the upper one is stored as 7F FF FF FF.
TFixedRec OpenMin() {
    TFixedRec r;
    r.SetIsMin();
    return r;
}
TFixedRec OpenMax() {
    TFixedRec r;
    r.SetIsMax();
    return r;
}

std::vector<uint8_t> SavedAttributes(const TStyleAttributes& aAttributes) {
    TBytesStream stream;
    aAttributes.SaveToProjectStream(stream);
    return stream.Bytes();
}

// Least significant byte first, so 1033 (0x0409) becomes 09 04 00 00. The cast to unsigned comes
// before the shift so that a negative value shifts in zeros.
void PutInt32(std::vector<uint8_t>& aBytes, int32_t aValue) {
    for (int i = 0; i < 4; ++i) {
        aBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i)));
    }
}
// Most significant byte first, the order the project stream uses for the range limits, while its
// counts, languages and axis positions use PutInt32.
void PutInt32BE(std::vector<uint8_t>& aBytes, int32_t aValue) {
    for (int i = 3; i >= 0; --i) {
        aBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i)));
    }
}
// The bit pattern is written lowest byte first: 1.25 is 0x3FF4000000000000 and gives six zero
// bytes, then F4 3F.
void PutDouble(std::vector<uint8_t>& aBytes, double aValue) {
    const auto bits = std::bit_cast<uint64_t>(aValue);
    for (int i = 0; i < 8; ++i) {
        aBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}
// The length prefix counts UTF-16 units, not bytes, and no terminator follows: "Bold" is written
// as the count 4 and then eight bytes.
void PutText(std::vector<uint8_t>& aBytes, const std::u16string& aText) {
    PutInt32(aBytes, static_cast<int32_t>(aText.size()));
    for (char16_t c : aText) {
        aBytes.push_back(static_cast<uint8_t>(c));
        aBytes.push_back(static_cast<uint8_t>(c >> 8));
    }
}

} // namespace

TEST(StyleAttributes, FlagsKeepTheirTwoBits) {
    TVariationAxes axes;
    TStatAxisValue record(&axes);
    EXPECT_EQ(record.Flags(), 0);
    EXPECT_EQ(record.FlagsToString(), u"");
    // Bit 0 is the older sibling flag and bit 1 the elidable flag. The other fourteen bits have no
    // field to go to, so 0xFFFF reads back as 3.
    record.SetFlags(0xFFFF);
    EXPECT_TRUE(record.fOlderSiblingFont);
    EXPECT_TRUE(record.fElidable);
    EXPECT_EQ(record.Flags(), 3);
    EXPECT_EQ(record.FlagsToString(), u"Older sibling & Elided");
    record.SetFlags(2);
    EXPECT_EQ(record.FlagsToString(), u"Elided");
    record.SetFlags(1);
    EXPECT_EQ(record.FlagsToString(), u"Older sibling");
}

TEST(StyleAttributes, Texts) {
    StatAxesFixture f;
    TStatAxisValue* record = f.AddValue(0, f.wght(), 400);
    // 0 and 5 lie just outside the known formats 1 to 4 and must give a text instead of failing.
    const std::vector<std::pair<uint16_t, std::u16string>> formats = {
        {0, u"Unknown"}, {1, u"Value"}, {2, u"Range"}, {3, u"Linked"}, {4, u"Multiple"}, {5, u"Unknown"}};
    for (const auto& [format, text] : formats) {
        record->format = format;
        EXPECT_EQ(record->FormatToString(), text) << format;
    }
    record->format = 3;
    // 700.125 is exact in binary, so the expected text has no rounding digits.
    record->linkedValue = 700.125;
    EXPECT_EQ(record->LinkedToString(), u"700.125");
    EXPECT_EQ(record->ValuesToString(), u"wght 400");
    // linkedValue still holds 700.125 here; the text is empty because the format is no longer 3.
    record->format = 1;
    EXPECT_EQ(record->LinkedToString(), u"");

    TStatAxisValue* range = f.AddRange(350, 450, 400);
    // This replaces the 450 given above, and the open end is printed as INF instead of as the
    // marker's number.
    range->rangeMaxValue = OpenMax();
    EXPECT_EQ(range->ValuesToString(), u"wght 400 [350 - INF]");
    TStatAxisValue* multi = f.AddValue(4, f.wght(), 700);
    multi->AddAxisValue(f.wdth(), 87.5);
    EXPECT_EQ(multi->ValuesToString(), u"wght 700 wdth 87.5");
}

TEST(StyleAttributes, InRange) {
    StatAxesFixture f;
    TStatAxisValue* value = f.AddValue(1, f.wght(), 400);
    // A single value matches within a small tolerance: a difference of 0.00000005 passes and one
    // of 0.001 does not.
    EXPECT_TRUE(value->InRange(400.00000005));
    EXPECT_FALSE(value->InRange(400.001));
    TStatAxisValue* range = f.AddRange(0, 500, 400);
    range->rangeMinValue = OpenMin();
    EXPECT_TRUE(range->InRange(-10000));
    // The limit itself belongs to the range, yet 0.0000001 above it is already outside. With the
    // lower end open, even -10000 is inside.
    EXPECT_TRUE(range->InRange(500));
    EXPECT_FALSE(range->InRange(500.0000001));
    range->rangeMaxValue = OpenMax();
    EXPECT_TRUE(range->InRange(1e6));
    // Each end is judged separately: closing the lower one at 300 shuts out 299.9 while the open
    // upper end still admits a million.
    DoubleToFixedRec(range->rangeMinValue, 300);
    EXPECT_FALSE(range->InRange(299.9));
    EXPECT_TRUE(range->InRange(1e6));
    // A format 4 record is not in range of a lone coordinate, even when its one item equals it.
    // Below, the format becomes 1 but the record has two items, and that alone is enough to refuse
    // the match.
    TStatAxisValue* multi = f.AddValue(4, f.wght(), 400);
    EXPECT_FALSE(multi->InRange(400));
    multi->AddAxisValue(f.wdth(), 100);
    multi->format = 1;
    EXPECT_FALSE(multi->InRange(400));
}

TEST(StyleAttributesSubSet, KeepsDropsAndNarrows) {
    StatAxesFixture f;
    // Entries are by location index: wght is limited to 300..700 and wdth to 50..200. The unused
    // slnt has no entry, so nothing limits it.
    const TVarCoordinates lo{300, 50};
    const TVarCoordinates hi{700, 200};

    // A range wider than the subset is kept and cut to it in place: 200..900 becomes 300..700,
    // with the nominal 400 inside.
    TStatAxisValue* range = f.AddRange(200, 900, 400);
    EXPECT_TRUE(range->SubSet(lo, hi));
    EXPECT_EQ(FixedRecToDouble(range->rangeMinValue), 300);
    EXPECT_EQ(FixedRecToDouble(range->rangeMaxValue), 700);

    // Open ends survive the narrowing as markers and are not replaced by 300 and 700, so the
    // record still covers everything beyond the subset's limits.
    TStatAxisValue* open = f.AddRange(0, 0, 400);
    open->rangeMinValue = OpenMin();
    open->rangeMaxValue = OpenMax();
    EXPECT_TRUE(open->SubSet(lo, hi));
    EXPECT_TRUE(FixedRecIsMin(open->rangeMinValue));
    EXPECT_TRUE(FixedRecIsMax(open->rangeMaxValue));

    // The first range reaches into 300..700 and is kept although its upper end is outside. The
    // other two, 750..800 and 100..250, lie wholly outside, as do their nominal values.
    EXPECT_TRUE(f.AddRange(600, 800, 700)->SubSet(lo, hi));
    EXPECT_FALSE(f.AddRange(750, 800, 800)->SubSet(lo, hi));
    EXPECT_FALSE(f.AddRange(100, 250, 200)->SubSet(lo, hi));

    struct Case {
        uint16_t format;
        TVariationAxis* axis;
        double value;
        bool kept;
    };
    // Limits count as inside, with the same kind of tolerance as InRange: 700.00000005 is kept at
    // an upper limit of 700. The slnt case is kept because that axis has no location index to
    // compare.
    const std::vector<Case> cases = {
        {1, f.wght(), 800, false},
        {1, f.wght(), 700.00000005, true},
        {3, f.wght(), 299, false},
        {3, f.wght(), 300, true},
        {1, f.slnt(), -15, true},
        {1, f.wdth(), 200, true},
        // A single-item format 4 is kept as written, whatever its value.
        {4, f.wght(), 900, true},
    };
    for (const Case& c : cases) {
        TStatAxisValue* record = f.AddValue(c.format, c.axis, c.value);
        EXPECT_EQ(record->SubSet(lo, hi), c.kept) << c.format << " " << c.value;
    }

    // With several items each one on a used axis has to fit. Here wght 700 sits on the limit, wdth
    // 100 is inside and slnt is not limited; moving wght alone to 800 is enough to drop the whole
    // record.
    TStatAxisValue* multi = f.AddValue(4, f.wght(), 700);
    multi->AddAxisValue(f.slnt(), -15);
    multi->AddAxisValue(f.wdth(), 100);
    EXPECT_TRUE(multi->SubSet(lo, hi));
    multi->axisCombinations.Items(0)->value = 800;
    EXPECT_FALSE(multi->SubSet(lo, hi));
}

TEST(StyleAttributesSubSet, TheListDropsWhatTheRecordsDrop) {
    StatAxesFixture f;
    f.AddValue(1, f.wght(), 300);
    f.AddValue(1, f.wght(), 900);
    f.AddValue(1, f.wght(), 400);
    f.AddValue(1, f.wght(), 100);
    // The records at positions 1 and 3 go, and the survivors must close up in their old order. 300
    // stays because it equals the lower limit.
    f.attributes.StatAxisValues.SubSet(TVarCoordinates{300, 50}, TVarCoordinates{700, 200});
    ASSERT_EQ(f.attributes.StatAxisValues.Count(), 2);
    EXPECT_EQ(f.attributes.StatAxisValues.Items(0)->axisCombinations.Items(0)->value, 300);
    EXPECT_EQ(f.attributes.StatAxisValues.Items(1)->axisCombinations.Items(0)->value, 400);
}

TEST(StyleAttributes, BestValueIsTheFirstOfTheNearest) {
    StatAxesFixture f;
    // For wght 500 the records at 400 and 600 are both 100 away, so the earlier one wins. Two
    // decoys hold exactly 500: one is on wdth, the other has two items, and neither may be
    // returned.
    TStatAxisValue* at400 = f.AddValue(1, f.wght(), 400);
    f.AddValue(2, f.wght(), 600);
    f.AddValue(1, f.wdth(), 500);
    TStatAxisValue* multi = f.AddValue(4, f.wght(), 500);
    multi->AddAxisValue(f.wdth(), 100);
    TStatAxisValues& values = f.attributes.StatAxisValues;
    EXPECT_EQ(values.GetBestValue(f.wght(), 500), at400);
    // 580 is 20 away from 600 and 180 away from 400, so the answer is the second record.
    EXPECT_EQ(values.GetBestValue(f.wght(), 580), values.Items(1));
    // Without a record for the axis the result is null, which callers have to expect.
    EXPECT_EQ(values.GetBestValue(f.slnt(), 0), nullptr);
}

TEST(StyleAttributes, AxisItemsByTagAndByObject) {
    StatAxesFixture f;
    TAxisCombinations items(&f.axes);
    items.AddAxisValue(f.wght(), 400);
    // ForceAxisValue overwrites the item of an axis already in the list and adds one otherwise, so
    // two calls after the first AddAxisValue leave two items, not three.
    items.ForceAxisValue(f.wght(), 500);
    items.ForceAxisValue(f.wdth(), 75);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.FindByTag(Tag("wght"))->value, 500);
    EXPECT_EQ(items.FindByTag(Tag("wgh")), nullptr);
    EXPECT_TRUE(items.IncludesAxis(f.wdth()));
    EXPECT_FALSE(items.IncludesAxis(f.slnt()));

    items.Items(1)->SetSelected(true);
    TIntegerList selection;
    // With true the items' selection is written to the list of indexes; with false the list is
    // applied to the items. In that direction index 5 has no item among the two and raises.
    items.SyncSelection(selection, true);
    EXPECT_EQ(selection.Vector(), (std::vector<int32_t>{1}));
    selection = TIntegerList{0, 5};
    EXPECT_THROW(items.SyncSelection(selection, false), EArgumentOutOfRangeException);
}

// Records copy between fonts with the same axis order: each item takes the axis at its position.
TEST(StyleAttributes, AssignTakesTheAxesOfTheTargetFont) {
    StatAxesFixture source;
    TStatAxisValue* record = source.AddValue(4, source.wght(), 700);
    record->AddAxisValue(source.wdth(), 75);
    record->SetFlags(2);
    // The name IDs 300 and 280 are set to show that Assign does not carry them over: an ID refers
    // to the source font's name table. The copy starts at 0 and the fallback at -1, while the
    // texts are copied.
    record->valueNameID = 300;
    record->ValueNames.SetDefaultName(u"Bold Condensed");
    source.attributes.ElidedFallbackNames.SetDefaultName(u"Regular");
    source.attributes.ElidedFallbackNameID = 280;

    StatAxesFixture target;
    target.attributes.Assign(source.attributes);
    ASSERT_EQ(target.attributes.StatAxisValues.Count(), 1);
    const TStatAxisValue* copy = target.attributes.StatAxisValues.Items(0);
    // Both fixtures have equal tags, so comparing pointers is what tells the target's axes from
    // the source's. A copied pointer would tie the record to another font's axis objects.
    EXPECT_EQ(copy->axisCombinations.Items(0)->axis, target.wght());
    EXPECT_EQ(copy->axisCombinations.Items(1)->axis, target.wdth());
    EXPECT_EQ(copy->axisCombinations.Items(1)->value, 75);
    EXPECT_TRUE(copy->fElidable);
    EXPECT_EQ(copy->format, 4);
    EXPECT_EQ(copy->valueNameID, 0);
    EXPECT_EQ(copy->ValueNames.DefaultName(), u"Bold Condensed");
    EXPECT_EQ(target.attributes.ElidedFallbackNames.DefaultName(), u"Regular");
    EXPECT_EQ(target.attributes.ElidedFallbackNameID, -1);
    // Clear removes the records but leaves the elided fallback name as it was.
    target.attributes.Clear();
    EXPECT_EQ(target.attributes.StatAxisValues.Count(), 0);
    EXPECT_EQ(target.attributes.ElidedFallbackNames.DefaultName(), u"Regular");

    // The source record's second item is on position 2, which a font with one axis does not have,
    // so Assign raises instead of leaving an item without its axis.
    TVariationAxes oneAxis;
    oneAxis.AddVariationAxis(-1)->AxisTag = Tag("wght");
    TStyleAttributes narrow(&oneAxis);
    EXPECT_THROW(narrow.Assign(source.attributes), EArgumentOutOfRangeException);
}

TEST(StyleAttributes, DeletingAnAxisDeletesItsRecordsAndCombinedPropertiesFoldTheSelection) {
    StatAxesFixture f;
    TStatAxisValue* a = f.AddValue(1, f.wght(), 400);
    TStatAxisValue* b = f.AddRange(300, 500, 400);
    TStatAxisValue* multi = f.AddValue(4, f.wdth(), 100);
    multi->AddAxisValue(f.wght(), 400);
    f.AddValue(1, f.wdth(), 75);
    // The combined properties cover selected records. The format 4 record and the wdth record stay
    // unselected, otherwise the axis and default value would not come out the same.
    a->fSelected = b->fSelected = true;
    a->SetFlags(2);
    b->SetFlags(2);
    const TCombinedAxisValueProperties p = f.attributes.StatAxisValues.CalcCombinedProperties();
    // Formats 1 and 2 differ, as do the upper limits, so those properties are multiple. Both
    // records are on wght at 400 and elidable, so the others keep a shared value.
    EXPECT_EQ(p.fFormat.fCombined, TCombinedProperty::cpMultiple);
    EXPECT_EQ(p.fAxisIndex.fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(p.fValueDefault.fValue, 400);
    EXPECT_EQ(p.fElidable.fCombined, TCombinedProperty::cpSame);
    EXPECT_TRUE(p.fElidable.fValue);
    EXPECT_EQ(p.fValueMax.fCombined, TCombinedProperty::cpMultiple);

    // The argument is the axis position, not the location index, so 2 is wdth. The format 4 record
    // goes too because one of its items is on that axis, although it also has wght.
    f.attributes.StatAxisValues.DeleteVariationAxis(2);
    ASSERT_EQ(f.attributes.StatAxisValues.Count(), 2);
    EXPECT_EQ(f.attributes.StatAxisValues.Items(1), b);
}

// ForceNameString's modes: the elided fallback name and value names reuse any ID (vniAll).
TEST(StyleAttributes, AddToNameNamesTheFallbackRegularAndReusesAnyId) {
    TNameList names;
    names.AddPlatform(3, 1);
    // "Bold" is placed under name ID 1 (Windows platform, US English) so that a value with the
    // same text can find and share it.
    names.SetNameString(3, 1, 1033, 1, u"Bold");
    StatAxesFixture f;
    f.AddValue(1, f.wght(), 700)->ValueNames.SetDefaultName(u"Bold");
    f.AddValue(1, f.wght(), 300)->ValueNames.SetDefaultName(u"Light");
    f.attributes.AddToName(names);
    // An empty fallback name is filled with "Regular", and the fallback is handled before the
    // values: it takes 256, the first font-specific ID. "Bold" then reuses ID 1 and "Light" gets
    // 257.
    EXPECT_EQ(f.attributes.ElidedFallbackNames.DefaultName(), u"Regular");
    EXPECT_EQ(f.attributes.ElidedFallbackNameID, 256);
    EXPECT_EQ(f.attributes.StatAxisValues.Items(0)->valueNameID, 1);
    EXPECT_EQ(f.attributes.StatAxisValues.Items(1)->valueNameID, 257);

    // A name already set is not replaced by "Regular". The new text matches no entry and 256 and
    // 257 are occupied, so the next free ID is 258.
    f.attributes.ElidedFallbackNames.SetDefaultName(u"Book");
    f.attributes.AddToName(names);
    EXPECT_EQ(f.attributes.ElidedFallbackNames.DefaultName(), u"Book");
    EXPECT_EQ(f.attributes.ElidedFallbackNameID, 258);
}

TEST(StyleAttributes, ProcessNamingWritesTheFallbackAsTheDefaultName) {
    StatAxesFixture f;
    // The fallback and the value share ID 300, so one ProcessNaming call has to serve both. The
    // value keeps the text under language 1031, while the fallback takes it as its default name
    // whatever the language.
    f.attributes.ElidedFallbackNameID = 300;
    TStatAxisValue* record = f.AddValue(1, f.wght(), 700);
    record->valueNameID = 300;
    EXPECT_TRUE(f.attributes.ProcessNaming(1031, 300, u"Normal"));
    EXPECT_EQ(f.attributes.ElidedFallbackNames.DefaultName(), u"Normal");
    EXPECT_EQ(f.attributes.ElidedFallbackNames.NameByLanguage(1031), u"");
    EXPECT_EQ(record->ValueNames.NameByLanguage(1031), u"Normal");
    // ID 301 belongs to neither the fallback nor a record, which is reported by returning false.
    EXPECT_FALSE(f.attributes.ProcessNaming(1033, 301, u"X"));
}

// ---------------------------------------------------------------------------------------------------
// Project and undo streams

TEST(StyleAttributesStream, VersionTwoRoundTripsWithBigEndianFields) {
    StatAxesFixture f;
    TStatAxisValue* range = f.AddRange(350.5, 450, 400);
    range->rangeMaxValue = OpenMax();
    range->SetFlags(3);
    // A format 2 record does not use a linked value, but the stream stores the field for it all
    // the same.
    range->linkedValue = 1.25;
    range->ValueNames.SetDefaultName(u"Regular");
    range->valueNameID = 300;
    // The two bytes of 0x0104 differ, so a format written or read in the wrong byte order cannot
    // pass unnoticed.
    TStatAxisValue* multi = f.AddValue(0x0104, f.wdth(), 75);
    multi->AddAxisValue(f.wght(), 700);
    f.attributes.ElidedFallbackNames.SetDefaultName(u"Roman");

    const std::vector<uint8_t> bytes = SavedAttributes(f.attributes);
    std::vector<uint8_t> expected;
    // The stream opens with the version and then the number of records; both happen to be 2.
    PutInt32(expected, 2);
    PutInt32(expected, 2);
    // Older sibling flag, elidable flag, then the format in big-endian order.
    expected.insert(expected.end(), {1, 1, 0x00, 0x02});
    // The names follow as a count and, for each, a language and a text. The record's name ID 300
    // is not written, which is why it loads as 0 below.
    PutInt32(expected, 1);
    PutInt32(expected, 1033);
    PutText(expected, u"Regular");
    expected.insert(expected.end(), {0x01, 0x5E, 0x80, 0x00}); // 350.5
    expected.insert(expected.end(), {0x7F, 0xFF, 0xFF, 0xFF}); // INF
    PutDouble(expected, 1.25);
    // One item: its axis is stored as a position among the font's axes, followed by the value as a
    // double.
    PutInt32(expected, 1);
    PutInt32(expected, 0);
    PutDouble(expected, 400);
    // These bytes open the second record and prove that nothing else stands between two records.
    // The rest of the stream is covered by loading it and saving it again.
    expected.insert(expected.end(), {0, 0, 0x01, 0x04});
    // A fatal check, because the iterator arithmetic below would run past the end of a shorter
    // result.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.size())),
        expected);

    StatAxesFixture g;
    TBytesStream stream(bytes);
    g.attributes.LoadFromProjectStream(stream);
    // The loader has to consume exactly what was written, since leftover or missing bytes would
    // mean that reader and writer disagree on the layout.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(g.attributes.StatAxisValues.Count(), 2);
    const TStatAxisValue* r = g.attributes.StatAxisValues.Items(0);
    EXPECT_EQ(r->format, 2);
    EXPECT_EQ(r->Flags(), 3);
    EXPECT_EQ(r->rangeMinValue, range->rangeMinValue);
    EXPECT_TRUE(FixedRecIsMax(r->rangeMaxValue));
    EXPECT_EQ(r->linkedValue, 1.25);
    EXPECT_EQ(r->ValueNames.DefaultName(), u"Regular");
    EXPECT_EQ(r->valueNameID, 0);
    EXPECT_EQ(r->axisCombinations.Items(0)->axis, g.wght());
    const TStatAxisValue* m = g.attributes.StatAxisValues.Items(1);
    EXPECT_EQ(m->format, 0x0104);
    EXPECT_EQ(m->axisCombinations.Items(0)->axis, g.wdth());
    EXPECT_EQ(m->axisCombinations.Items(1)->value, 700);
    EXPECT_EQ(m->fItemIndex, 1);
    EXPECT_EQ(g.attributes.ElidedFallbackNames.DefaultName(), u"Roman");
    EXPECT_EQ(SavedAttributes(g.attributes), bytes);
}

// Version 1 stored the value names and the elided fallback names in the older name-list form.
TEST(StyleAttributesStream, VersionOneReadsTheOlderNameForm) {
    std::vector<uint8_t> v1;
    PutInt32(v1, 1);
    PutInt32(v1, 1);
    v1.insert(v1.end(), {0, 1, 0x00, 0x01});
    PutInt32(v1, 1);
    PutInt32(v1, 1033);
    // The older form has a name ID between language and text. The loader must step over it, or the
    // ID would be taken for the text's length.
    PutInt32(v1, 300);
    PutText(v1, u"Bold");
    PutInt32BE(v1, 0);
    PutInt32BE(v1, 0);
    PutDouble(v1, 0);
    PutInt32(v1, 1);
    // Axis position 2 is wdth; a reader that used location indexes would find no such axis, since
    // they end at 1.
    PutInt32(v1, 2);
    PutDouble(v1, 125);
    // The elided fallback names close the stream in the same older form, here with name ID 2.
    PutInt32(v1, 1);
    PutInt32(v1, 1033);
    PutInt32(v1, 2);
    PutText(v1, u"Normal");

    StatAxesFixture f;
    TBytesStream stream(v1);
    f.attributes.LoadFromProjectStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(f.attributes.StatAxisValues.Count(), 1);
    const TStatAxisValue* r = f.attributes.StatAxisValues.Items(0);
    EXPECT_EQ(r->format, 1);
    EXPECT_TRUE(r->fElidable);
    EXPECT_FALSE(r->fOlderSiblingFont);
    EXPECT_EQ(r->ValueNames.DefaultName(), u"Bold");
    EXPECT_EQ(r->axisCombinations.Items(0)->axis, f.wdth());
    EXPECT_EQ(r->axisCombinations.Items(0)->value, 125);
    EXPECT_EQ(f.attributes.ElidedFallbackNames.DefaultName(), u"Normal");
}

TEST(StyleAttributesStream, BadStreamsRaise) {
    StatAxesFixture f;
    f.AddValue(1, f.wght(), 400);
    const std::vector<uint8_t> good = SavedAttributes(f.attributes);

    std::vector<uint8_t> newer = good;
    // Byte 0 is the low byte of the version, which turns 2 into 3.
    newer[0] = 3;
    std::vector<uint8_t> hugeCount = good;
    // The record count starts at byte 4 with its low byte, so byte 6 is worth 65536 and the count
    // 1 becomes 65537.
    hugeCount[6] = 0x01;
    std::vector<uint8_t> truncated = good;
    truncated.resize(truncated.size() - 5);
    for (const auto& [what, bytes, message] :
         std::vector<std::tuple<const char*, std::vector<uint8_t>, const char*>>{
             {"newer", newer, "version 3 is newer than 2"},
             {"count", hugeCount, "count 65537 exceeds"},
             {"truncated", truncated, ""}}) {
        // A new fixture for each stream keeps whatever a failed load left behind out of the next
        // case.
        StatAxesFixture g;
        TBytesStream stream(bytes);
        try {
            g.attributes.LoadFromProjectStream(stream);
            ADD_FAILURE() << what;
        } catch (const EReadError& e) {
            // The truncated case has an empty message, which find locates at 0, so for it just the
            // exception type is checked.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << what << ": " << e.what();
        }
    }

    // The item's axis position (after the header, the flags, format, names, range and linked value).
    std::vector<uint8_t> badAxis = good;
    // In order: version, record count, flags with format, name count (0, so no names follow),
    // lower limit, upper limit, linked value and item count, 36 bytes in all. The assertion below
    // catches a layout change before the wrong byte is altered.
    const size_t positionOffset = 4 + 4 + 4 + 4 + 4 + 4 + 8 + 4;
    ASSERT_EQ(badAxis[positionOffset], 0);
    // The font has positions 0 to 2, so 3 is the first invalid one. The bytes themselves are
    // readable, hence a range error and not a read error.
    badAxis[positionOffset] = 3;
    StatAxesFixture g;
    TBytesStream stream(badAxis);
    EXPECT_THROW(g.attributes.LoadFromProjectStream(stream), EArgumentOutOfRangeException);
}

// Before an axis marked for deletion goes, its records are saved with their positions; undoing puts
// them back where they were.
TEST(StyleAttributesStream, UndoStreamRestoresTheRecordsOfADeletedAxis) {
    StatAxesFixture f;
    f.AddValue(1, f.wght(), 400);
    f.AddValue(1, f.wdth(), 75)->ValueNames.SetDefaultName(u"Condensed");
    f.AddValue(1, f.wght(), 700);
    TStatAxisValue* multi = f.AddValue(4, f.wght(), 700);
    multi->AddAxisValue(f.wdth(), 125);
    // SaveToUndoStreamAxis takes no axis, so this mark is what tells it which records to write. It
    // must be set before the save.
    f.wdth()->MarkForDeletion();

    TBytesStream stream;
    // Two bytes in front make sure that saving and loading work from the current position and not
    // from the start of the stream.
    stream.WriteBuffer("xy", 2);
    f.attributes.StatAxisValues.SaveToUndoStreamAxis(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    const std::vector<uint8_t> bytes = stream.Bytes();
    // After the prefix come the number of saved records, 2, and the list position of the first, 1,
    // both least significant byte first.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2, bytes.begin() + 10),
              (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0}));

    f.attributes.StatAxisValues.DeleteVariationAxis(2);
    ASSERT_EQ(f.attributes.StatAxisValues.Count(), 2);
    // Records return to their saved positions 1 and 3. Inserting "Condensed" at 1 pushes the 700
    // record from 1 back to 2, and the two-item record then fits at 3.
    stream.SetPosition(2);
    f.attributes.StatAxisValues.LoadFromUndoStreamAxis(stream);
    ASSERT_EQ(f.attributes.StatAxisValues.Count(), 4);
    EXPECT_EQ(f.attributes.StatAxisValues.Items(1)->ValueNames.DefaultName(), u"Condensed");
    EXPECT_EQ(f.attributes.StatAxisValues.Items(1)->axisCombinations.Items(0)->axis, f.wdth());
    EXPECT_EQ(f.attributes.StatAxisValues.Items(3)->axisCombinations.Count(), 2);
    EXPECT_EQ(f.attributes.StatAxisValues.Items(2)->axisCombinations.Items(0)->value, 700);
}

// ---------------------------------------------------------------------------------------------------
// The axis part of a STAT format 4 record

namespace {

// Each item takes six bytes: a 16-bit design axis index and a 16.16 fixed value, both big-endian.
std::vector<uint8_t> Format4Items(const std::vector<std::pair<uint16_t, double>>& aItems) {
    TBytesStream stream;
    for (const auto& [index, value] : aItems) {
        WriteUInt16BE(stream, index);
        WriteFixedBE(stream, value);
    }
    return stream.Bytes();
}

} // namespace

// STAT's design axes need not follow the font's axis order: indexes go through their tags.
TEST(StyleAttributesFontStream, Format4ItemsMapThroughTheDesignAxisTags) {
    StatAxesFixture f;
    // wdth and wght are in the opposite order to the font's, so using an index directly as a font
    // position would pick the wrong axis. ital is a design axis the font lacks.
    const TDesignAxes designAxes{Tag("wdth"), Tag("wght"), Tag("ital")};
    TAxisCombinations items(&f.axes);

    const std::vector<uint8_t> knownBytes = {0x00, 0x00, 0x00, 0x57, 0x80, 0x00,
                                             0x00, 0x01, 0x02, 0x8A, 0x40, 0x00};
    // The helper is compared with bytes written by hand before the later cases rely on it: 87.5 is
    // 0x0057 with fraction 0x8000, and 650.25 is 0x028A with 0x4000.
    EXPECT_EQ(Format4Items({{0, 87.5}, {1, 650.25}}), knownBytes);
    TBytesStream known(knownBytes);
    EXPECT_TRUE(items.LoadFromStream(known, 2, designAxes, &f.axes));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0)->axis, f.wdth());
    EXPECT_EQ(items.Items(0)->value, 87.5);
    EXPECT_EQ(items.Items(1)->axis, f.wght());
    EXPECT_EQ(items.Items(1)->value, 650.25);
    EXPECT_EQ(known.Position(), known.Size());

    // An index beyond the design axes, or a design axis the font does not have: the record is skipped,
    // and the stream is left after it.
    for (uint16_t index : {uint16_t(2), uint16_t(3), uint16_t(0xFFFF)}) {
        // The bad index comes first and a valid wght item second, so the reader must go on through
        // the second item to end after the record. The list must also be empty, without the two
        // items of the earlier load.
        TBytesStream unknown(Format4Items({{index, 1}, {1, 700}}));
        EXPECT_FALSE(items.LoadFromStream(unknown, 2, designAxes, &f.axes)) << index;
        EXPECT_EQ(items.Count(), 0) << index;
        EXPECT_EQ(unknown.Position(), unknown.Size()) << index;
    }

    // Two items give 12 bytes where three need 18. The error names the count, and the position
    // stays at 0, so the shortage shows before any item is consumed.
    TBytesStream truncated(Format4Items({{0, 87.5}, {1, 650.25}}));
    try {
        items.LoadFromStream(truncated, 3, designAxes, &f.axes);
        ADD_FAILURE() << "three items read from two";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("axisCount 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(truncated.Position(), 0);
}

} // namespace QM_UNITY_ID
