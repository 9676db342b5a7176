/*
 * Exercises feature variations: lists of axis conditions paired with substitutions of one feature
 * by another. The fixture builds a font with two axes, a feature set over it and a variation list
 * that already holds one variation, and the tests add conditions and substitutions to that. Ranges
 * are given in user units or normalised coordinates, and much of the checking concerns how the two
 * stay consistent through matching, clipping, copying and editing. The project and undo streams
 * refer to axes and features by position, so axes and features must be numbered before anything is
 * saved. Malformed streams must raise an exception and leave a known number of entries behind.
 */
#include "layout/registered_test_lookups.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/streams.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace layout_test;

// A font with the axes wght 100/400/900 and wdth 50/100/200 (no value maps), a feature set over it and
// a variation list of that set.
class FeatureVariations : public ::testing::Test {
protected:
    // The order fixes the axis indexes that the stream tests write by hand: wght is 0, wdth is 1,
    // and 2 is the first index outside the list.
    FeatureVariations() {
        fWeight = AddAxis(Tag("wght"), 100, 400, 900);
        fWidth = AddAxis(Tag("wdth"), 50, 100, 200);
    }
    // The ids are rebuilt after each new axis, so that an axis can be used by its index straight
    // away.
    TVariationAxis* AddAxis(TTag aTag, double aMin, double aDefault, double aMax) {
        TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis();
        axis->AxisTag = aTag;
        axis->minValue = aMin;
        axis->defaultValue = aDefault;
        axis->maxValue = aMax;
        fFont.VariationAxes()->RebuildIds();
        return axis;
    }
    TVarConditions& Conditions() { return *fVariation->Conditions(); }
    TVarFeatureSubstitutions& Substitutions() { return *fVariation->Substitutions(); }
    // A feature appended to the set's features, with a new lookup of each kind given.
    TOpenTypeFeature* AddFeature(const char (&aTag)[5], std::initializer_list<int32_t> aLookupKinds) {
        // Packs the first character into the lowest byte: "liga" becomes 0x6167696C. The step
        // through uint8_t stops a negative char from spreading its sign bit over the other bytes.
        // The parameter type accepts just four-character literals, with their closing null.
        uint32_t signature = 0;
        for (int i = 0; i < 4; ++i) {
            signature |= static_cast<uint32_t>(static_cast<uint8_t>(aTag[i])) << (8 * i);
        }
        TOpenTypeFeature* feature = fSet.AddFeature(TOpenTypeFeatureTagRec(signature));
        for (int32_t kind : aLookupKinds) {
            // In the tests below, kinds 11 and 15 count as GSUB lookups and kind 2 as a GPOS
            // lookup.
            feature->Lookups()->Add(fSet.AddLookup(kind));
        }
        return feature;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the registration is in place before a lookup is added, and the font outlives the
    // set that points to it, as the set outlives the list.
    TTestLookupRegistration fRegistration;
    TFontContainer fFont;
    TOpenTypeFeatureSet fSet{&fFont};
    // A list of its own, apart from the one the set holds, so changes made here do not show in
    // fSet.Variations().
    TOpenTypeFeatureVariationList fList{&fSet};
    TVariationAxis* fWeight = nullptr;
    TVariationAxis* fWidth = nullptr;
    // Runs before the constructor body, so the variation exists before the axes do. Tests that
    // count the list start from one, not zero.
    TOpenTypeFeatureVariation* fVariation = fList.AddVariation();
};

// One F2Dot14 step is 1/16384. The argument is a double so that tests can name values between two
// steps, such as 9830.5.
double F2Dot14Steps(double aSteps) {
    return aSteps / 16384.0;
}

TEST_F(FeatureVariations, ConditionsMatchAtF2Dot14PrecisionInNormalisedCoordinates) {
    TVarCondition* condition = Conditions().AddConditionUser(fWeight, 300, 700);
    // User 300 is a third of the way down to 100, user 700 is 3/5 of the way up to 900.
    EXPECT_DOUBLE_EQ(condition->NormalizedMinValue(), -1.0 / 3);
    // (700 - 400) / (900 - 400) = 0.6. Above the default the distance to the maximum is the
    // divisor, below it the distance to the minimum.
    EXPECT_DOUBLE_EQ(condition->NormalizedMaxValue(), 0.6);
    // -1/3 is -5461.33 F2Dot14 steps and 0.6 is 9830.4: both round to whole steps before comparing.
    const struct {
        // The range becomes -5461 to 9830 steps, both ends included. -5461.4 rounds to -5461 and
        // is in, -5461.6 rounds to -5462 and is out.
        double coordinate;
        bool matches;
    } cases[] = {
        {0, true},
        {-1, false},
        {1, false},
        {F2Dot14Steps(-5461.4), true},
        {F2Dot14Steps(-5461.6), false},
        {F2Dot14Steps(9830.4), true},
        {F2Dot14Steps(9830.5), true},  // ties to even: 9830
        {F2Dot14Steps(9831.5), false}, // ties to even: 9832
    };
    for (const auto& c : cases) {
        EXPECT_EQ(condition->MatchesT(c.coordinate), c.matches) << c.coordinate * 16384;
    }
}

TEST_F(FeatureVariations, RangesThatOnlyTouchDoNotOverlap) {
    // An overlap as small as 0.00000005 counts as touching, while 100..401 against 400..700
    // overlaps by a whole unit and counts.
    const struct {
        double min1, max1, min2, max2;
        bool overlaps;
    } cases[] = {
        {100, 400, 400, 700, false},          {400, 700, 100, 400, false}, {100, 401, 400, 700, true},
        {100, 400.00000005, 400, 700, false}, {100, 900, 300, 400, true},  {100, 200, 300, 400, false},
    };
    for (const auto& c : cases) {
        TVarConditions conditions(&fSet);
        TVarCondition* first = conditions.AddConditionUser(fWeight, c.min1, c.max1);
        // The second range sits on another axis on purpose: Overlaps compares the ends alone, and
        // whether the axes agree is left to its caller.
        TVarCondition* second = conditions.AddConditionUser(fWidth, c.min2, c.max2);
        EXPECT_EQ(first->Overlaps(second), c.overlaps) << c.min1 << "-" << c.max1 << " " << c.min2;
    }
}

TEST_F(FeatureVariations, ConditionListsMatchPositionByPositionOnTheSameAxes) {
    Conditions().AddConditionUser(fWeight, 100, 400);
    Conditions().AddConditionUser(fWidth, 50, 75);
    TVarConditions same(&fSet), reordered(&fSet), otherAxis(&fSet), shorter(&fSet);
    // The first minimum is off by 0.00000005, which is within the tolerance, so this list still
    // has to match.
    same.AddConditionUser(fWeight, 100.00000005, 400);
    same.AddConditionUser(fWidth, 50, 75);
    reordered.AddConditionUser(fWidth, 50, 75);
    reordered.AddConditionUser(fWeight, 100, 400);
    // Has the same ranges as the fixture's list, but the first one is on wdth, so the axis alone
    // makes the difference.
    otherAxis.AddConditionUser(fWidth, 100, 400);
    otherAxis.AddConditionUser(fWidth, 50, 75);
    shorter.AddConditionUser(fWeight, 100, 400);
    EXPECT_TRUE(Conditions().Matches(&same));
    EXPECT_FALSE(Conditions().Matches(&reordered));
    EXPECT_FALSE(Conditions().Matches(&otherAxis));
    EXPECT_FALSE(Conditions().Matches(&shorter));
    EXPECT_FALSE(Conditions().Matches(nullptr));
    EXPECT_EQ(Conditions().FindByAxis(fWidth), Conditions().Conditions(1));

    TOpenTypeFeatureVariation* second = fList.AddVariation();
    // Both variations now have matching conditions, so the search below also shows that the
    // earlier one in the list is returned.
    second->Conditions()->Assign(same);
    EXPECT_EQ(fList.FindByConditions(&same), fVariation);
    EXPECT_EQ(fList.FindByConditions(&reordered), nullptr);
    ASSERT_EQ(second->Conditions()->Count(), 2);
    EXPECT_EQ(second->Conditions()->Conditions(0)->Axis(), fWeight);
    // Assign carries the value over exactly; the tolerance belongs to comparing and does not round
    // what is stored.
    EXPECT_EQ(second->Conditions()->Conditions(0)->Min(), 100.00000005);
}

TEST_F(FeatureVariations, DisplayNamesListTheRangesInUserUnits) {
    // The format settings are shared beyond this test, so they are kept here and put back at the
    // end.
    const TFormatSettings saved = UserFormatSettings();
    Conditions().AddConditionUser(fWeight, 100, 400);
    EXPECT_EQ(Conditions().GetDisplayName(), u"(wght: 100 to 400)");
    EXPECT_EQ(fVariation->DisplayNameEx(), u"Variation (wght: 100 to 400)");

    TFormatSettings german = saved;
    german.DecimalSeparator = u',';
    SetUserFormatSettings(german);
    Conditions().AddConditionUser(fWidth, 62.5, 123.4567891);
    // The decimal separator follows the user settings. 62.5 gets no padding zeros, and 123.4567891
    // is rounded to 123,45679.
    EXPECT_EQ(Conditions().GetDisplayName(), u"(wght: 100 to 400) (wdth: 62,5 to 123,45679)");
    // The checks above are EXPECTs, so a failed comparison still reaches this line and later tests
    // see the settings they started with.
    SetUserFormatSettings(saved);
}

TEST_F(FeatureVariations, SubSetClipsToTheUserRangeOfTheBoxAndDropsVariationsOutsideIt) {
    fVariation->Conditions()->AddConditionUser(fWeight, 300, 700);
    TOpenTypeFeatureVariation* outside = fList.AddVariation();
    outside->Conditions()->AddConditionUser(fWeight, 300, 700);
    outside->Conditions()->AddConditionUser(fWidth, 50, 60);
    TOpenTypeFeatureVariation* untouched = fList.AddVariation();
    untouched->Conditions()->AddConditionUser(fWidth, 50, 100);

    // A value map on wght makes the design box 500..900 the user range 450..900.
    fWeight->AddMap(100, 100);
    fWeight->AddMap(400, 400);
    fWeight->AddMap(500, 600);
    fWeight->AddMap(900, 900);
    // Coordinates are in design units and in axis order, wght first.
    const TVarCoordinates low{500, 50}, high{900, 200};
    // Design 400..600 covers user 400..500, so design 500 is 400 + 100 * 100 / 200 = 450. Clipping
    // at an unconverted 500 would give a wrong minimum below.
    ASSERT_DOUBLE_EQ(fWeight->DesignSpaceToUser(500), 450);
    fList.SubSet(low, high);
    // All three ranges meet the box, so nothing is dropped: 300..700 is cut to 450..700, and the
    // width range 50..100 already lies inside 50..200.
    ASSERT_EQ(fList.Count(), 3);
    EXPECT_DOUBLE_EQ(Conditions().Conditions(0)->Min(), 450);
    EXPECT_DOUBLE_EQ(Conditions().Conditions(0)->Max(), 700);
    EXPECT_DOUBLE_EQ(untouched->Conditions()->Conditions(0)->Max(), 100);

    // wght 800..900 leaves out 450..700; the width condition after it is not looked at.
    const TVarCoordinates narrowLow{900, 100}, narrowHigh{900, 100};
    // Both corners are the point wght 900, wdth 100. The two variations with a weight range end at
    // 700 and are removed, so fVariation and outside must not be used after this call.
    fList.SubSet(narrowLow, narrowHigh);
    ASSERT_EQ(fList.Count(), 1);
    EXPECT_EQ(fList.Variations(0), untouched);
    // The range shrinks to the single value 100..100. Touching the box at one point is enough to
    // stay, unlike in Overlaps.
    EXPECT_DOUBLE_EQ(untouched->Conditions()->Conditions(0)->Min(), 100);

    // An axis beyond the coordinates (unused, say) is not restricted by them.
    TVarConditions onUnused(&fSet);
    onUnused.AddConditionUser(fWidth, 50, 60);
    const TVarCoordinates oneAxis{500};
    // wdth has index 1 and the coordinates hold index 0 alone, so the call returns true and leaves
    // the range as it is.
    EXPECT_TRUE(onUnused.SubSet(oneAxis, oneAxis));
    EXPECT_DOUBLE_EQ(onUnused.Conditions(0)->Max(), 60);
}

TEST_F(FeatureVariations, DeletingAnAxisRemovesItsConditionsAndTheUndoFormPutsThemBack) {
    // The conditions of the deleted axis stand at positions 0 and 2 here and at position 1 in the
    // second variation, so putting them back must restore places, not just append.
    Conditions().AddConditionUser(fWidth, 50, 75);
    Conditions().AddConditionUser(fWeight, 100, 300);
    Conditions().AddConditionUser(fWidth, 150, 200);
    TOpenTypeFeatureVariation* second = fList.AddVariation();
    second->Conditions()->AddConditionUser(fWeight, 700, 900);
    second->Conditions()->AddConditionUser(fWidth, 100, 120);
    // The save call takes no axis argument, so the mark tells it which conditions to write. It
    // must come before the save, and the save before the deletion.
    fWidth->MarkForDeletion();

    TMemoryStream undo;
    StreamWriteInteger(undo, 77); // what the font container wrote before
    fList.SaveToUndoStreamAxis(undo);
    EXPECT_EQ(undo.Position(), undo.Size());
    // An undo record takes 24 bytes: position and axis index at 4 each and two doubles. With the
    // leading 77 that makes 4 + 52 + 28 = 84. No number of variations is stored, so loading relies
    // on the list having the same variations in the same order.
    EXPECT_EQ(undo.Size(), 4 + (4 + 2 * 24) + (4 + 24));

    // Takes the conditions out of this list; the axis itself stays in the font, so the index in
    // the undo records still resolves.
    fList.DeleteVariationAxis(fWidth->ItemIndex());
    ASSERT_EQ(Conditions().Count(), 1);
    EXPECT_EQ(Conditions().Conditions(0)->Axis(), fWeight);
    ASSERT_EQ(second->Conditions()->Count(), 1);

    // Steps over the 77, because the list reads from the current position and expects its own data
    // there.
    undo.SetPosition(4);
    fList.LoadFromUndoStreamAxis(undo);
    EXPECT_EQ(undo.Position(), undo.Size());
    ASSERT_EQ(Conditions().Count(), 3);
    EXPECT_EQ(Conditions().GetDisplayName(), u"(wdth: 50 to 75) (wght: 100 to 300) (wdth: 150 to 200)");
    EXPECT_EQ(second->Conditions()->GetDisplayName(), u"(wght: 700 to 900) (wdth: 100 to 120)");
}

// Little-endian condition records: axis index, min, max.
std::vector<uint8_t> ConditionRecords(int32_t aCount, std::initializer_list<int32_t> aAxisIndexes) {
    // The count is written as given and not taken from the number of indexes, so a stream can
    // claim more records than it has: a count of 3 with two indexes yields 4 + 2 * 20 = 44 bytes.
    TMemoryStream stream;
    StreamWriteInteger(stream, aCount);
    for (int32_t index : aAxisIndexes) {
        StreamWriteInteger(stream, index);
        StreamWriteDouble(stream, 200);
        StreamWriteDouble(stream, 300);
    }
    return stream.ToBytes();
}

TEST_F(FeatureVariations, ConditionStreamsRoundTripAndRefuseBadCountsAndAxes) {
    Conditions().AddConditionUser(fWidth, 62.5, 75);
    Conditions().AddConditionUser(fWeight, 100, 300);
    TMemoryStream stream;
    Conditions().SaveToProjectStream(stream);
    // A project record is 20 bytes, 4 fewer than an undo record, because the order in the stream
    // gives the position.
    EXPECT_EQ(stream.Size(), 4 + 2 * 20);
    stream.SetPosition(0);
    TVarConditions read(&fSet);
    read.LoadFromProjectStream(stream, 12);
    // Matches compares position by position, so this also proves that wdth still comes before wght
    // after reading.
    EXPECT_TRUE(read.Matches(&Conditions()));
    EXPECT_EQ(stream.Position(), stream.Size());

    const struct {
        std::vector<uint8_t> bytes;
        // How many conditions remain in the list after the exception. A bad count is refused up
        // front and leaves none, although two whole records may follow it; a bad axis in the
        // second record leaves the first one in place.
        int32_t conditionsRead;
    } bad[] = {
        {{1, 0}, 0},                            // truncated count
        {ConditionRecords(3, {0, 1}), 0},       // count beyond the bytes left
        {ConditionRecords(0x7fffffff, {0}), 0}, // hostile count
        {ConditionRecords(-1, {}), 0},          // negative count
        {ConditionRecords(2, {1, 2}), 1},       // axis index outside the axis list
        {ConditionRecords(1, {-1}), 0},         // negative axis index
    };
    for (const auto& c : bad) {
        TMemoryStream input;
        input.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        input.SetPosition(0);
        TVarConditions conditions(&fSet);
        EXPECT_THROW(conditions.LoadFromProjectStream(input, 12), Exception);
        EXPECT_EQ(conditions.Count(), c.conditionsRead);
    }
    TMemoryStream badAxis;
    const std::vector<uint8_t> bytes = ConditionRecords(1, {2});
    badAxis.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    badAxis.SetPosition(0);
    // A bad axis index raises this particular type. Index 2 is the smallest that fails with two
    // axes.
    EXPECT_THROW(read.LoadFromProjectStream(badAxis, 12), EArgumentOutOfRangeException);
}

TEST_F(FeatureVariations, UndoRecordsWithBadCountsPositionsOrAxesAreRefused) {
    const struct {
        int32_t count, position, axis;
        int64_t extraBytes;
    } bad[] = {
        {2, 0, 0, 0},  // count beyond the bytes left
        {-3, 0, 0, 0}, // negative count
        {1, 1, 0, 0},  // position beyond the end of an empty list
        {1, -1, 0, 0}, // negative position
        {1, 0, 5, 0},  // axis outside the axis list
    };
    for (const auto& c : bad) {
        TMemoryStream undo;
        // The stream holds one record of 24 bytes whatever the count says, so a count of 2 asks
        // for 48 and must fail.
        StreamWriteInteger(undo, c.count);
        StreamWriteInteger(undo, c.position);
        StreamWriteInteger(undo, c.axis);
        StreamWriteDouble(undo, 1);
        StreamWriteDouble(undo, 2);
        undo.SetPosition(0);
        TVarConditions conditions(&fSet);
        EXPECT_THROW(conditions.LoadFromUndoStreamAxis(undo), Exception) << c.count << " " << c.position;
        // Whichever field is bad, no half-read condition may stay in the list.
        EXPECT_EQ(conditions.Count(), 0);
    }
}

TEST_F(FeatureVariations, ConditionsReadFromAFontKeepTheirNormalisedEndsUntilEdited) {
    // A value map steeper than the user scale above the default: user 400..500 is design 400..850.
    fWeight->AddMap(100, 100);
    fWeight->AddMap(400, 400);
    // Between user 400 and 500 one user unit spans 4.5 design units, which enlarges the error of a
    // rounded user value by that factor. Normalised 0.5 is design 650, or about user 455.56.
    fWeight->AddMap(500, 850);
    fWeight->AddMap(900, 900);
    const double half = F2Dot14Steps(8192);
    const double third = F2Dot14Steps(-5461);
    // The rounded user value of 0.5 no longer normalises to the same F2Dot14 value.
    const double userHalf = fWeight->NormalizedToUserRounded(half);
    // A precondition for the rest: if the rounded value led back to 8192, the checks below would
    // pass even without the normalised ends being kept.
    ASSERT_NE(DoubleToF2Dot14(fWeight->UserToNormalized(userHalf)), 8192);

    TVarCondition* condition = fVariation->AddCondition(fWeight, third, half);
    // Min and Max show the rounded user values, while the normalised getters return what was read.
    EXPECT_DOUBLE_EQ(condition->Max(), userHalf);
    EXPECT_DOUBLE_EQ(condition->Min(), fWeight->NormalizedToUserRounded(third));
    EXPECT_EQ(DoubleToF2Dot14(condition->NormalizedMinValue()), -5461);
    EXPECT_EQ(DoubleToF2Dot14(condition->NormalizedMaxValue()), 8192);
    EXPECT_TRUE(condition->MatchesT(half));

    // Copies of the same range keep them; editing an end converts that end from user units again.
    TVarConditions copy(&fSet);
    copy.Assign(Conditions());
    EXPECT_EQ(DoubleToF2Dot14(copy.Conditions(0)->NormalizedMaxValue()), 8192);
    // Setting an end to the value it already has is no edit, so the normalised end of 8192
    // survives.
    condition->SetMax(condition->Max());
    EXPECT_EQ(DoubleToF2Dot14(condition->NormalizedMaxValue()), 8192);
    // A different value drops the kept maximum, which is then computed from user 600. The minimum
    // keeps its own -5461 until it is edited itself.
    condition->SetMax(600);
    EXPECT_DOUBLE_EQ(condition->NormalizedMaxValue(), fWeight->UserToNormalized(600));
    EXPECT_EQ(DoubleToF2Dot14(condition->NormalizedMinValue()), -5461);
    condition->SetMin(200);
    EXPECT_DOUBLE_EQ(condition->NormalizedMinValue(), fWeight->UserToNormalized(200));
}

TEST_F(FeatureVariations, AConditionNeedsAnAxis) {
    // The axis is checked before anything is added, so the list is still empty after both failed
    // calls.
    EXPECT_THROW(Conditions().AddConditionUser(nullptr, 1, 2), Exception);
    EXPECT_THROW(fVariation->AddCondition(nullptr, 0, 1), Exception);
    EXPECT_EQ(Conditions().Count(), 0);
    // A condition built directly has a set but no axis, and without an axis its ends cannot be
    // normalised.
    TVarCondition loose(&fSet);
    EXPECT_THROW((void)loose.NormalizedMinValue(), Exception);
}

TEST_F(FeatureVariations, AVariationMatchesWhereEveryConditionHoldsAndItHasLookupsOfTheTable) {
    TOpenTypeFeature* liga = AddFeature("liga", {});
    TOpenTypeFeature* ligaBold = AddFeature("liga", {11});
    Conditions().AddConditionUser(fWeight, 300, 700);
    Conditions().AddConditionUser(fWidth, 50, 100);
    // The alternate brings a GSUB lookup and no GPOS lookup, so the same location matches for one
    // table and not for the other.
    Substitutions().AddSubstitution(liga, ligaBold);
    const struct {
        // The ranges are -1/3..0.6 for wght and -1..0 for wdth. {0.6, -1} lies on an end of both
        // and matches, while {0, 0.1} fails on width alone.
        std::vector<double> tuple;
        bool gsub;
    } cases[] = {
        {{0, 0}, true},    {{-1, 0}, false}, {{0, 0.1}, false},
        {{0.6, -1}, true}, {{0}, true}, // no entry for wdth: its default, 0
        {{}, true},
    };
    for (const auto& c : cases) {
        TVarTuple tuple;
        for (double v : c.tuple) {
            tuple.Add(v);
        }
        TLayerInterpolated layer(tuple);
        EXPECT_EQ(fVariation->Matches(&layer, TLookupType::ltGSUB), c.gsub)
            << tuple.Count() << " " << (c.tuple.empty() ? 0 : c.tuple[0]);
        EXPECT_FALSE(fVariation->Matches(&layer, TLookupType::ltGPOS));
    }
    // Without a layer the variation still matches; its ranges include the default location.
    EXPECT_TRUE(fVariation->Matches(nullptr, TLookupType::ltGSUB));

    // Without conditions a variation matches everywhere; the first match in the list wins.
    TOpenTypeFeatureVariation* everywhere = fList.AddVariation();
    // Has a GPOS lookup only, so a GSUB search has to pass over it although it has no conditions.
    everywhere->Substitutions()->AddSubstitution(AddFeature("kern", {}), AddFeature("kern", {2}));
    TOpenTypeFeatureVariation* alsoAtDefault = fList.AddVariation();
    alsoAtDefault->Substitutions()->AddSubstitution(liga, AddFeature("liga", {15}));
    TLayerInterpolated atDefault(TVarTuple{0, 0});
    TLayerInterpolated light(TVarTuple{-1, 0});
    EXPECT_EQ(fList.FindReplacement(&atDefault, TLookupType::ltGSUB), fVariation);
    EXPECT_EQ(fList.FindReplacement(&atDefault, TLookupType::ltGPOS), everywhere);
    // Weight -1 is below -1/3, which rules out the first variation, and the second has no GSUB
    // lookup, so the third is found.
    EXPECT_EQ(fList.FindReplacement(&light, TLookupType::ltGSUB), alsoAtDefault);
    EXPECT_EQ(fList.FindReplacement(&light, TLookupType::ltGPOS), everywhere);
}

TEST_F(FeatureVariations, SubstitutionsMatchAsFeaturesAndEmptyOnesAreCleanedUp) {
    TOpenTypeFeature* liga = AddFeature("liga", {11});
    TOpenTypeFeature* ligaAlt = AddFeature("liga", {11, 15});
    TOpenTypeFeature* emptyFrom = AddFeature("calt", {});
    TOpenTypeFeature* emptyTo = AddFeature("calt", {});
    TVarFeatureSubstitutions other(&fSet);
    // The same tag and the same lookups in another order still match as features.
    auto copy = std::make_unique<TOpenTypeFeature>(&fSet, ligaAlt->Tag());
    // The lookups go in as 15, 11 instead of 11, 15. The copy is a different object outside the
    // set's feature list, so a match cannot rest on the pointer.
    copy->Lookups()->Add(ligaAlt->Lookups()->Items(1));
    copy->Lookups()->Add(ligaAlt->Lookups()->Items(0));
    Substitutions().AddSubstitution(liga, ligaAlt);
    other.AddSubstitution(liga, copy.get());
    EXPECT_TRUE(Substitutions().Matches(&other));
    // One more substitution is enough to break the match, even one between two features without
    // lookups.
    other.AddSubstitution(emptyFrom, emptyTo);
    EXPECT_FALSE(Substitutions().Matches(&other));
    EXPECT_FALSE(Substitutions().Matches(nullptr));

    EXPECT_FALSE(other.Useless());
    // Removes the pair whose two features are both empty and keeps the one with lookups.
    other.CleanUp();
    ASSERT_EQ(other.Count(), 1);
    EXPECT_EQ(other.Substitutions(0)->FeatureTo(), copy.get());
    TVarFeatureSubstitutions empty(&fSet);
    EXPECT_TRUE(empty.Useless());
    empty.AddSubstitution(emptyFrom, emptyTo);
    EXPECT_TRUE(empty.Useless());
    // The From feature is empty but the To feature has a lookup, so this pair does something: the
    // list stops being useless and CleanUp leaves one entry.
    empty.AddSubstitution(emptyFrom, liga);
    EXPECT_FALSE(empty.Useless());
    empty.CleanUp();
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_TRUE(Substitutions().ContainsLookupType(TLookupType::ltGSUB));
    EXPECT_FALSE(Substitutions().ContainsLookupType(TLookupType::ltGPOS));
}

TEST_F(FeatureVariations, FeaturesAreFoundReplacedAndDeletedInSubstitutions) {
    TOpenTypeFeature* liga = AddFeature("liga", {11});
    TOpenTypeFeature* ligaAlt = AddFeature("liga", {15});
    TOpenTypeFeature* kern = AddFeature("kern", {2});
    TOpenTypeFeature* kernAlt = AddFeature("kern", {5});
    TOpenTypeFeature* ligaAlt2 = AddFeature("liga", {15});
    Substitutions().AddSubstitution(liga, ligaAlt);
    TOpenTypeFeatureVariation* second = fList.AddVariation();
    second->Substitutions()->AddSubstitution(kern, kernAlt);
    second->Substitutions()->AddSubstitution(ligaAlt2, kernAlt);

    // kernAlt stands on the To side alone, so it is in use, but not as From.
    EXPECT_TRUE(fList.FeatureInUse(kernAlt));
    EXPECT_FALSE(fList.FeatureInUseAsFrom(kernAlt));
    EXPECT_TRUE(fList.FeatureInUseAsFrom(ligaAlt2));
    EXPECT_FALSE(fVariation->FeatureInUse(kern));

    // Counting: the To features once per substitution, and the lookups of the To features.
    fList.ReferenceFeatures();
    fList.ReferenceLookups();
    // Two substitutions lead to kernAlt, so it and its lookup are both counted twice. liga is a
    // From feature only and gets no count.
    EXPECT_EQ(kernAlt->RefCount(), 2);
    EXPECT_EQ(liga->RefCount(), 0);
    EXPECT_EQ(kernAlt->Lookups()->Items(0)->RefCount(), 2);
    EXPECT_EQ(liga->Lookups()->Items(0)->RefCount(), 0);

    // From kern leads to kernAlt, from ligaAlt2 too: they may replace each other; liga leads to ligaAlt
    // in another variation only.
    EXPECT_TRUE(fList.CanReplaceFeature(kern, ligaAlt2));
    EXPECT_TRUE(fList.CanReplaceFeature(liga, kern));
    // Now one variation sends kern to kernAlt and liga to ligaAlt. Merging the two would leave one
    // feature with two alternates, so replacing is refused in both directions.
    second->Substitutions()->AddSubstitution(liga, ligaAlt);
    EXPECT_FALSE(fList.CanReplaceFeature(liga, kern));
    EXPECT_FALSE(fList.CanReplaceFeature(kern, liga));

    // The old feature comes first, then the new one. Both To sides that named kernAlt change, and
    // ligaAlt2 ends up as From and To of the same substitution.
    fList.ReplaceFeature(kernAlt, ligaAlt2);
    EXPECT_EQ(second->Substitutions()->Substitutions(0)->FeatureTo(), ligaAlt2);
    EXPECT_EQ(second->Substitutions()->Substitutions(1)->FeatureFrom(), ligaAlt2);
    EXPECT_EQ(second->Substitutions()->Substitutions(1)->FeatureTo(), ligaAlt2);
    // A substitution goes if the feature stands on either side, which removes the first two and
    // leaves liga to ligaAlt.
    fList.DeleteFeature(ligaAlt2);
    ASSERT_EQ(second->Substitutions()->Count(), 1);
    EXPECT_EQ(second->Substitutions()->Substitutions(0)->FeatureFrom(), liga);
    EXPECT_EQ(Substitutions().Count(), 1);
}

TEST_F(FeatureVariations, SortAndRemoveDupesKeepsTheFirstSubstitutionPerFromFeatureInFeatureOrder) {
    std::vector<TOpenTypeFeature*> features;
    for (int i = 0; i < 8; ++i) {
        features.push_back(AddFeature("liga", {}));
    }
    TOpenTypeFeature* firstTo = AddFeature("liga", {11});
    TOpenTypeFeature* laterTo = AddFeature("liga", {15});
    TOpenTypeFeature* threeTo = AddFeature("liga", {11});
    // Feature 7 is added before feature 3 and comes up three times with different alternates, so
    // both the sorting and the choice among duplicates show in the result.
    Substitutions().AddSubstitution(features[7], firstTo);
    Substitutions().AddSubstitution(features[3], threeTo);
    Substitutions().AddSubstitution(features[7], laterTo);
    Substitutions().AddSubstitution(features[7], threeTo);
    // Ids as left by an earlier numbering must not matter: the features are numbered first.
    for (TOpenTypeFeature* feature : *fSet.Features()) {
        // With all ids equal, a sort by these stale values could not tell feature 3 from feature
        // 7.
        feature->SetId234(0);
    }
    fList.PrepareForFontSave();
    ASSERT_EQ(Substitutions().Count(), 2);
    EXPECT_EQ(Substitutions().Substitutions(0)->FeatureFrom(), features[3]);
    EXPECT_EQ(Substitutions().Substitutions(0)->FeatureTo(), threeTo);
    EXPECT_EQ(Substitutions().Substitutions(1)->FeatureFrom(), features[7]);
    // Of the three alternates for feature 7 the first one added stays.
    EXPECT_EQ(Substitutions().Substitutions(1)->FeatureTo(), firstTo);
    EXPECT_EQ(features[7]->Id234(), 7);
}

TEST_F(FeatureVariations, VariationListStreamsRoundTripAndRefuseBadFeaturesAndCounts) {
    TOpenTypeFeature* liga = AddFeature("liga", {});
    TOpenTypeFeature* ligaAlt = AddFeature("liga", {11});
    TOpenTypeFeature* kernAlt = AddFeature("kern", {2});
    Conditions().AddConditionUser(fWeight, 100, 300);
    Substitutions().AddSubstitution(liga, ligaAlt);
    TOpenTypeFeatureVariation* second = fList.AddVariation();
    second->Conditions()->AddConditionUser(fWidth, 150, 200);
    second->Conditions()->AddConditionUser(fWeight, 700, 900);
    second->Substitutions()->AddSubstitution(liga, kernAlt);
    second->Substitutions()->AddSubstitution(kernAlt, ligaAlt);
    // Substitutions are stored as feature positions, so the ids must be current before saving:
    // liga 0, ligaAlt 1, kernAlt 2.
    fSet.Features()->RebuildIds();

    TMemoryStream stream;
    fList.SaveToProjectStream(stream);
    // The count of variations, then for each variation a count with 20 bytes per condition and a
    // count with 8 bytes per substitution: 4 + 36 + 64 = 104.
    EXPECT_EQ(stream.Size(), 4 + (4 + 20 + 4 + 8) + (4 + 2 * 20 + 4 + 2 * 8));
    TOpenTypeFeatureVariationList read(&fSet);
    read.AddVariation(); // the reader empties the list first
    stream.SetPosition(0);
    read.LoadFromProjectStream(stream, 12);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Variations(1)->Id234(), 1);
    EXPECT_TRUE(read.Variations(1)->Conditions()->Matches(second->Conditions()));
    EXPECT_EQ(read.Variations(1)->Substitutions()->Substitutions(1)->FeatureFrom(), kernAlt);
    EXPECT_EQ(read.Variations(1)->Substitutions()->Substitutions(1)->FeatureTo(), ligaAlt);
    TMemoryStream again;
    read.SaveToProjectStream(again);
    // Saving what was read must give the same bytes, which also covers fields that the checks
    // above do not compare.
    EXPECT_EQ(again.ToBytes(), stream.ToBytes());

    // Substitutions: a feature position outside the list keeps what was read before it.
    const struct {
        // A count, then pairs of From and To positions. In {2, 0, 1, 0, 3} the pair 0, 1 is read
        // and kept, then 3 lies outside the three features. In {3, 0, 1} the count needs 24 bytes
        // where 8 are left.
        std::vector<int32_t> words;
        int32_t substitutionsRead;
    } bad[] = {
        {{2, 0, 1, 0, 3}, 1}, {{1, -1, 0}, 0}, {{3, 0, 1}, 0}, {{0x7fffffff, 0, 1}, 0}, {{-2}, 0},
    };
    for (const auto& c : bad) {
        TMemoryStream input;
        for (int32_t word : c.words) {
            StreamWriteInteger(input, word);
        }
        input.SetPosition(0);
        TVarFeatureSubstitutions substitutions(&fSet);
        EXPECT_THROW(substitutions.LoadFromProjectStream(input, 12), Exception) << c.words[0];
        EXPECT_EQ(substitutions.Count(), c.substitutionsRead);
    }
    // A hostile variation count is refused before anything is allocated; a truncated variation fails.
    for (const std::vector<int32_t>& words : {std::vector<int32_t>{0x10000000, 0, 0}, {2, 0, 0, 0}}) {
        // In {2, 0, 0, 0} the first variation is complete, with no conditions and no
        // substitutions, and the second ends after its count of conditions.
        TMemoryStream input;
        for (int32_t word : words) {
            StreamWriteInteger(input, word);
        }
        input.SetPosition(0);
        TOpenTypeFeatureVariationList list(&fSet);
        EXPECT_THROW(list.LoadFromProjectStream(input, 12), Exception);
    }
}

TEST_F(FeatureVariations, AssignCopiesTheConditionsAndTheFirstSubstitutionIntoANewFeature) {
    TOpenTypeFeature* liga = AddFeature("liga", {});
    TOpenTypeFeature* ligaAlt = AddFeature("liga", {11, 15});
    ligaAlt->SetName(u"liga1");
    Conditions().AddConditionUser(fWeight, 100, 300);
    Substitutions().AddSubstitution(liga, ligaAlt);
    // A second substitution that Assign must leave behind.
    Substitutions().AddSubstitution(ligaAlt, liga);

    TOpenTypeFeatureVariation* copy = fList.AddVariation();
    // The alternate is built as a new feature in the set, while the From feature is shared with
    // the source. The two variations can then be edited without changing each other's lookups.
    copy->Assign(fVariation);
    EXPECT_TRUE(copy->Conditions()->Matches(&Conditions()));
    ASSERT_EQ(copy->Substitutions()->Count(), 1);
    TOpenTypeFeature* added = copy->Substitutions()->Substitutions(0)->FeatureTo();
    EXPECT_EQ(copy->Substitutions()->Substitutions(0)->FeatureFrom(), liga);
    // liga and ligaAlt were there before, so the one new feature has position 2.
    ASSERT_EQ(fSet.Features()->Count(), 3);
    EXPECT_EQ(fSet.Features()->Items(2), added);
    EXPECT_EQ(added->Tag(), ligaAlt->Tag());
    EXPECT_TRUE(added->Matches(ligaAlt));
    EXPECT_TRUE(fSet.Features()->HasUniqueName(added));

    // A source without substitutions copies its conditions and nothing else.
    TOpenTypeFeatureVariation* conditionsOnly = fList.AddVariation();
    conditionsOnly->Conditions()->AddConditionUser(fWidth, 50, 60);
    copy->Assign(conditionsOnly);
    EXPECT_TRUE(copy->Conditions()->Matches(conditionsOnly->Conditions()));
    // The conditions were replaced, but the substitution from the first Assign is still there and
    // no further feature was made.
    EXPECT_EQ(copy->Substitutions()->Count(), 1);
    EXPECT_EQ(fSet.Features()->Count(), 3);
    EXPECT_THROW(copy->Assign(nullptr), Exception);
}

TEST_F(FeatureVariations, AListIsCopiedIntoAFeatureSetOfTheSameStructureByPositions) {
    TOpenTypeFeature* liga = AddFeature("liga", {});
    TOpenTypeFeature* ligaAlt = AddFeature("liga", {11});
    // The width condition comes first, so the axis indexes run 1, 0 and a copy that confused
    // condition position with axis index would be noticed.
    Conditions().AddConditionUser(fWidth, 50, 75);
    fVariation->AddCondition(fWeight, -0.5, F2Dot14Steps(8192));
    Substitutions().AddSubstitution(liga, ligaAlt);

    TFontContainer otherFont;
    for (const TVariationAxis* axis : *fFont.VariationAxes()) {
        otherFont.VariationAxes()->AddVariationAxis()->Assign(*axis);
    }
    otherFont.VariationAxes()->RebuildIds();
    TOpenTypeFeatureSet otherSet(&otherFont);
    // The target needs its features beforehand, in the same order: positions 0 and 1 are looked up
    // there, and Assign does not create them.
    TOpenTypeFeature* otherLiga = otherSet.AddFeature(liga->Tag());
    TOpenTypeFeature* otherLigaAlt = otherSet.AddFeature(ligaAlt->Tag());
    TOpenTypeFeatureVariationList copy(&otherSet);
    // This variation must be gone after Assign, which replaces the contents of the list.
    copy.AddVariation();
    copy.Assign(fList);
    ASSERT_EQ(copy.Count(), 1);
    const TVarConditions* conditions = copy.Variations(0)->Conditions();
    ASSERT_EQ(conditions->Count(), 2);
    // The axis is the other font's own object at the same index, not a pointer into the source
    // font.
    EXPECT_EQ(conditions->Conditions(0)->Axis(), otherFont.VariationAxes()->Axes(1));
    EXPECT_EQ(conditions->Conditions(1)->Axis(), otherFont.VariationAxes()->Axes(0));
    EXPECT_EQ(conditions->Conditions(1)->Max(), Conditions().Conditions(1)->Max());
    // The normalised end crosses to the other font unchanged, along with the user value.
    EXPECT_EQ(DoubleToF2Dot14(conditions->Conditions(1)->NormalizedMaxValue()), 8192);
    EXPECT_EQ(copy.Variations(0)->Substitutions()->Substitutions(0)->FeatureFrom(), otherLiga);
    EXPECT_EQ(copy.Variations(0)->Substitutions()->Substitutions(0)->FeatureTo(), otherLigaAlt);

    // A feature beyond the target's features raises the list's index error.
    Substitutions().AddSubstitution(liga, AddFeature("liga", {15}));
    // The new alternate has position 2 in the source set, while the target has two features, 0 and
    // 1.
    EXPECT_THROW(copy.Assign(fList), EArgumentOutOfRangeException);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
