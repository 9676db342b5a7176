// The master list's metrics: masters made primary or intermediate, interpolated metrics of new masters
// and of any layer, and the masters ForceIntersections adds, all through the metrics interpolators.

#include "variation/font_masters.h"

#include "fontdata/records/combined_property.h"
#include "fontdata/records/var_tuples.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_metrics.h"

#include "masters_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qm;
using namespace qm::masters_testing;

namespace QM_UNITY_ID {
namespace {

// Drives a two-axis master list through adding, converting, deleting and intersecting masters, and
// checks the metrics that come out against values worked out by linear interpolation. The fixture
// holds a default master at (0, 0) and a second one at (1, 0), so a point at fraction t on wght
// has f_hasc 500 + 200t and fAscender 800 + 200t until a test adds other values. Metrics are
// written straight through the master pointers, which the list does not notice, so
// InvalidateInstance has to follow such a write before the next interpolated read. Layers that are
// not masters are read through MetricsNeeded, which answers from interpolators kept between calls.
class FontMastersMetricsTest : public ::testing::Test {
protected:
    FontMastersMetricsTest() : masters(&axes) {
        // Runs after masters has already been given the address of axes, but before the first
        // master is added.
        FillTestAxes(axes, {{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}});
        regular = masters.AddDefault();
        regular->Metrics()->f_hasc = 500;
        regular->MetricsEx()->fAscender = 800;
        bold = masters.AddMaster(TVarTuple{1, 0});
        bold->Metrics()->f_hasc = 700;
        bold->MetricsEx()->fAscender = 1000;
        // The values above were written behind the list's back; dropping the interpolators here
        // makes the first read in a test build them from 500/700 and 800/1000.
        masters.InvalidateInstance();
    }

    // Returns the number by value because both the layer and the temporary metrics instance are
    // gone when the function returns.
    int32_t AscenderAt(const TVarTuple& aTuple) {
        TLayerInterpolated layer(aTuple);
        return masters.MetricsNeeded(&layer)->Metrics()->f_hasc;
    }

    // Must stay declared before masters: members are constructed in this order and destroyed in
    // reverse, so the list never outlives the axes it points to.
    TVariationAxes axes;
    TFontMasters masters;
    // Plain pointers to masters in the list, which this fixture never frees. A test that deletes a
    // master must not use its pointer afterwards.
    TFontMaster* regular = nullptr;
    TFontMaster* bold = nullptr;
};

} // namespace

TEST_F(FontMastersMetricsTest, MetricsNeededBorrowsAPrimaryMastersMetricsAndInterpolatesAnyOtherLayer) {
    {
        // The inner block ends the instance's life before f_hasc is read again below, so that read
        // would reveal a borrowed layer being freed.
        std::unique_ptr<TMetricsInstance> own = masters.MetricsNeeded(bold);
        EXPECT_FALSE(own->OwnsLayer());
        EXPECT_EQ(own->Metrics(), bold->Metrics());
        EXPECT_EQ(own->MetricsEx(), bold->MetricsEx());
    }
    // The instance did not free the master's metrics.
    EXPECT_EQ(bold->Metrics()->f_hasc, 700);

    // Halfway between the two masters: 500 + 0.5 * 200 = 600 and 800 + 0.5 * 200 = 900.
    TLayerInterpolated half(TVarTuple{0.5, 0});
    std::unique_ptr<TMetricsInstance> instance = masters.MetricsNeeded(&half);
    EXPECT_TRUE(instance->OwnsLayer());
    EXPECT_EQ(instance->Metrics()->f_hasc, 600);
    EXPECT_EQ(instance->MetricsEx()->fAscender, 900);
    EXPECT_EQ(instance->Metrics()->LayerType(), TLayerType::ltInterpolated);
    EXPECT_EQ(instance->Metrics()->Tuple()->Vector(), (std::vector<double>{0.5, 0}));

    // An intermediate master's stored metrics are no input and are not answered.
    bold->fLayerType = TLayerType::ltIntermediateMaster;
    // The layer type was set directly on the field, so the interpolators still count bold as an
    // input until they are dropped.
    masters.InvalidateInstance();
    std::unique_ptr<TMetricsInstance> ofIntermediate = masters.MetricsNeeded(bold);
    EXPECT_TRUE(ofIntermediate->OwnsLayer());
    // With bold out, the default is the only input left, so its 500 holds everywhere, even at
    // bold's own location where 700 is stored.
    EXPECT_EQ(ofIntermediate->Metrics()->f_hasc, 500);
    EXPECT_FALSE(masters.HasVariableMetrics());
    bold->fLayerType = TLayerType::ltPrimaryMaster;
    masters.InvalidateInstance();
    EXPECT_TRUE(masters.HasVariableMetrics());
}

TEST_F(FontMastersMetricsTest, ForceMasterFindsOrAddsPrimaryOnAxesAndIntermediateOffThem) {
    // A named variable rather than a temporary, as ForceMaster can rewrite the tuple it is given
    // when its second argument is true.
    TVarTuple onAxis{0.5, 0};
    TFontMaster* added = masters.ForceMaster(onAxis, false);
    ASSERT_EQ(masters.Count(), 3);
    EXPECT_TRUE(added->IsPrimary());
    EXPECT_EQ(added->Metrics()->f_hasc, 600); // interpolated from the masters already there
    EXPECT_EQ(added->MetricsEx()->fAscender, 900);
    // Normalised 0.5 lies halfway from the default 400 to the maximum 900: 400 + 0.5 * 500 = 650.
    // The zero on wdth gives its default, 100.
    EXPECT_EQ(added->Coordinates()->Vector(), (std::vector<float>{650, 100}));
    EXPECT_EQ(masters.ForceMaster(onAxis, false), added);

    // Two non-zero coordinates put the location off the axes, which is what makes the new master
    // intermediate instead of primary.
    TVarTuple offAxis{0.5, 0.5};
    TFontMaster* intermediate = masters.ForceMaster(offAxis, false);
    EXPECT_EQ(masters.Count(), 4);
    EXPECT_EQ(intermediate->LayerType(), TLayerType::ltIntermediateMaster);
    EXPECT_EQ(masters.ForceMaster(offAxis, false), intermediate);
    EXPECT_EQ(masters.Count(), 4);
}

TEST_F(FontMastersMetricsTest, ForceMastersAddsWhatForceMasterWouldWithMetricsFromTheMastersBefore) {
    // Five tuples but three new masters: the third repeats the first and the fourth is bold's
    // location, so the count goes from 2 to 5.
    std::vector<TVarTuple> tuples = {TVarTuple{0.5, 0}, TVarTuple{0.5, 0.5}, TVarTuple{0.5, 0},
                                     TVarTuple{1, 0}, TVarTuple{0.75, 0}};
    masters.ForceMasters(tuples, false);
    // The repeated tuple and the bold master's are found, not added; the rest follow in order.
    ASSERT_EQ(masters.Count(), 5);
    TFontMaster* half = masters.Items(2);
    TFontMaster* intermediate = masters.Items(3);
    TFontMaster* threeQuarters = masters.Items(4);
    EXPECT_EQ(half->Tuple()->Vector(), (std::vector<double>{0.5, 0}));
    EXPECT_EQ(intermediate->Tuple()->Vector(), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(threeQuarters->Tuple()->Vector(), (std::vector<double>{0.75, 0}));
    for (int32_t i = 0; i < masters.Count(); ++i) {
        EXPECT_EQ(masters.Items(i)->ItemIndex(), i);
    }
    EXPECT_TRUE(half->IsPrimary());
    EXPECT_EQ(intermediate->LayerType(), TLayerType::ltIntermediateMaster);
    EXPECT_TRUE(threeQuarters->IsPrimary());
    EXPECT_EQ(half->Metrics()->f_hasc, 600);
    EXPECT_EQ(half->MetricsEx()->fAscender, 900);
    // 500 + 0.75 * 200 = 650. The master just added at 0.5 holds 600, on the same straight line,
    // so it does not change the result.
    EXPECT_EQ(threeQuarters->Metrics()->f_hasc, 650);
    EXPECT_EQ(threeQuarters->MetricsEx()->fAscender, 950);
    EXPECT_EQ(half->Coordinates()->Vector(), (std::vector<float>{650, 100}));

    // The interpolators built for the call were dropped: the new masters count from now on.
    threeQuarters->Metrics()->f_hasc = 1000;
    EXPECT_EQ(AscenderAt(TVarTuple{0.75, 0}), 1000);

    // Nothing new: nothing changes.
    std::vector<TVarTuple> known = {TVarTuple{0, 0}, TVarTuple{0.5, 0.5}};
    // One tuple matches the default and the other the intermediate master, so both layer types
    // count as already present.
    masters.ForceMasters(known, false);
    EXPECT_EQ(masters.Count(), 5);
}

TEST_F(FontMastersMetricsTest, ForceMastersNeutralisesEachTupleInPlace) {
    TVariationAxes flat;
    // Minimum and default are equal, so the negative side of this axis has no range and a
    // coordinate of -1 there is turned into 0.
    FillTestAxes(flat, {{"wght", 400, 400, 900}});
    TFontMasters list(&flat);
    list.AddDefault();
    std::vector<TVarTuple> tuples = {TVarTuple{-1}, TVarTuple{1}};
    list.ForceMasters(tuples, true);
    EXPECT_EQ(tuples[0].Vector(), (std::vector<double>{0}));
    EXPECT_EQ(tuples[1].Vector(), (std::vector<double>{1}));
    // The first tuple became 0, which is the default's location, so only the one at 1 was added.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->Tuple()->Vector(), (std::vector<double>{1}));
}

TEST_F(FontMastersMetricsTest, ForceMasterNeutralisesTowardsASideWithoutRange) {
    TVariationAxes flat;
    FillTestAxes(flat, {{"wght", 400, 400, 900}});
    TFontMasters list(&flat);
    TFontMaster* def = list.AddDefault();
    TVarTuple below{-1};
    // The tuple is neutralised before the lookup: -1 becomes 0 and finds the default instead of
    // adding a master.
    EXPECT_EQ(list.ForceMaster(below, true), def);
    EXPECT_EQ(below.Vector(), (std::vector<double>{0}));
    EXPECT_EQ(list.Count(), 1);
    TVarTuple above{1};
    EXPECT_NE(list.ForceMaster(above, true), def);
    EXPECT_EQ(above.Vector(), (std::vector<double>{1}));
}

TEST_F(FontMastersMetricsTest, PrimaryIntermediateReinterpolateAndTheDefaultSetter) {
    TFontMaster* half = masters.AddMaster(TVarTuple{0.5, 0});
    half->Metrics()->f_hasc = 1234;
    masters.ForceIntermediate(half);
    EXPECT_EQ(half->LayerType(), TLayerType::ltIntermediateMaster);
    // Kept while intermediate, replaced by the interpolation when it becomes primary again.
    EXPECT_EQ(half->Metrics()->f_hasc, 1234);
    // Going back to primary overwrites the stored 1234 with the value interpolated from regular
    // and bold.
    masters.ForcePrimary(half);
    EXPECT_TRUE(half->IsPrimary());
    EXPECT_EQ(half->Metrics()->f_hasc, 600);
    EXPECT_EQ(half->MetricsEx()->fAscender, 900);

    half->Metrics()->f_hasc = 1234;
    masters.InvalidateInstance();
    // At this point half is a primary master holding 1234, and the interpolators were just
    // dropped. Getting 600 means its own value is left out of the inputs; otherwise its location
    // would simply give 1234 back.
    masters.Reinterpolate(half);
    EXPECT_TRUE(half->IsPrimary());
    EXPECT_EQ(half->Metrics()->f_hasc, 600);

    TFontMaster* corner = masters.AddMaster(TVarTuple{1, 1});
    masters.ForceIntermediate(corner);
    masters.SetDefaultMaster(corner);
    EXPECT_TRUE(corner->IsPrimary());
    EXPECT_EQ(masters.DefaultMaster(), corner);
    // No master varies along wdth, so (1, 1) gets the same value as bold at (1, 0).
    EXPECT_EQ(corner->Metrics()->f_hasc, 700); // interpolated before it became the default
}

TEST_F(FontMastersMetricsTest, InsertingWithInterpolationUsesTheMastersAlreadyThere) {
    // Placed between regular and bold; 500 + 0.25 * 200 = 550.
    TFontMaster* quarter = masters.InsertMasterEx(1, TVarTuple{0.25, 0}, true);
    EXPECT_EQ(masters[1], quarter);
    EXPECT_EQ(quarter->Metrics()->f_hasc, 550);
    // Inserting accepts a location that is already taken, unlike ForceMaster, which would return
    // the existing master. Without interpolation the new master keeps its initial metrics.
    TFontMaster* plain = masters.InsertMasterEx(0, TVarTuple{0.25, 0}, false);
    EXPECT_EQ(plain->Metrics()->f_hasc, 0);
    EXPECT_EQ(plain->Metrics()->f_hcrs, 1);
}

TEST_F(FontMastersMetricsTest, DeletingAMasterDropsTheInterpolatorsThatReferToIt) {
    EXPECT_EQ(AscenderAt(TVarTuple{0.5, 0}), 600); // builds the interpolators over both masters
    // Index 1 is bold. Nothing calls InvalidateInstance before the next read, so the deletion
    // itself has to drop the interpolators built above.
    masters.DeleteMaster(1);
    EXPECT_EQ(AscenderAt(TVarTuple{0.5, 0}), 500);
    masters.AddMaster(TVarTuple{1, 0})->Metrics()->f_hasc = 900;
    masters.InvalidateInstance();
    // The new master at 1 holds 900, so halfway is 500 + 0.5 * 400 = 700.
    EXPECT_EQ(AscenderAt(TVarTuple{0.5, 0}), 700);
    masters.DeleteNonDefault();
    EXPECT_EQ(AscenderAt(TVarTuple{0.5, 0}), 500);
}

TEST_F(FontMastersMetricsTest, ForceIntersectionsAddsEveryCombinationAndConvertsThemInListOrder) {
    // A corner master that the axis masters do not explain, so later conversions depend on earlier ones.
    TFontMaster* wide = masters.AddMaster(TVarTuple{0, 1});
    wide->Metrics()->f_hasc = 600;
    TFontMasters replay(&axes);
    // Copied before the intersections are added, so the replay starts from the same three masters.
    replay.Assign(masters);

    TVarCoordinates dsMin;
    TVarCoordinates dsDef;
    TVarCoordinates dsMax;
    axes.SetDSMin(dsMin);
    axes.DefaultCoordinates(dsDef);
    axes.SetDSMax(dsMax);
    masters.ForceIntersections(dsMin, dsDef, dsMax);
    // Three wght values times three wdth values make nine locations; (400, 100), (900, 100) and
    // (400, 200) already have masters, so six are added.
    ASSERT_EQ(masters.Count(), 9);
    std::vector<std::vector<float>> added;
    for (int32_t i = 0; i < masters.Count(); ++i) {
        // Combinations off the axes become primary here too, whereas ForceMaster makes an off-axis
        // master intermediate.
        EXPECT_TRUE(masters[i]->IsPrimary()) << i;
        EXPECT_EQ(masters[i]->ItemIndex(), i);
        EXPECT_EQ(masters[i]->Name(), u"");
        if (i >= 3) {
            added.push_back(masters[i]->Coordinates()->Vector());
        }
    }
    // The first axis varies slowest; each set keeps min, default, max order.
    EXPECT_EQ(added, (std::vector<std::vector<float>>{
                         {100, 50}, {100, 100}, {100, 200}, {400, 50}, {900, 50}, {900, 200}}));

    // Each added master gets the metrics interpolated from the primaries converted before it, which
    // is what adding the same masters one by one with interpolation gives.
    for (const std::vector<float>& coordinates : added) {
        TVarCoordinates c;
        for (float v : coordinates) {
            c.Add(v);
        }
        TVarTuple tuple;
        // Turns design coordinates into the normalised tuple AddMasterEx takes; {100, 50} becomes
        // (-1, -1).
        axes.SetTuple(tuple, c);
        // The order of added must be kept, since each new master is an input to the interpolation
        // of the next.
        replay.AddMasterEx(tuple, true);
    }
    for (int32_t i = 3; i < 9; ++i) {
        EXPECT_EQ(masters[i]->Metrics()->f_hasc, replay[i]->Metrics()->f_hasc) << i;
        EXPECT_EQ(masters[i]->MetricsEx()->fAscender, replay[i]->MetricsEx()->fAscender) << i;
    }
    // A second call adds nothing.
    masters.ForceIntersections(dsMin, dsDef, dsMax);
    EXPECT_EQ(masters.Count(), 9);
}

TEST_F(FontMastersMetricsTest, ForceIntersectionsTakesInMasterCoordinatesAndIgnoresNoAxes) {
    TVarCoordinates dsMin{100, 50};
    TVarCoordinates dsDef{400, 100};
    TVarCoordinates dsMax{900, 200};
    masters.AddMaster(TVarTuple{0.5, 0}); // wght 650 joins the first set
    masters.ForceIntersections(dsMin, dsDef, dsMax);
    // wght now has 100, 400, 650 and 900, and 4 * 3 wdth values give 12 locations.
    EXPECT_EQ(masters.Count(), 12);

    TVariationAxes none;
    TFontMasters empty(&none);
    empty.AddDefault();
    // With no axes there is nothing to combine, so the default stays the only master.
    empty.ForceIntersections(TVarCoordinates{}, TVarCoordinates{}, TVarCoordinates{});
    EXPECT_EQ(empty.Count(), 1);
}

TEST_F(FontMastersMetricsTest, CombinedPropertiesOfAnIntermediateMasterAreInterpolated) {
    TFontMaster* half = masters.AddMaster(TVarTuple{0.5, 0});
    // A stored value far from the interpolated one, so the checks below can tell which of the two
    // was reported.
    half->Metrics()->f_hasc = 1;
    masters.ForceIntermediate(half);
    regular->SetSelected(false);
    half->SetSelected(true);
    const TCombinedMasterProperties p = masters.CalcCombinedProperties();
    EXPECT_EQ(p.fInterpolated.fCombined, TCombinedProperty::cpSingle);
    EXPECT_TRUE(p.fInterpolated.fValue);
    EXPECT_FALSE(p.fIncludeMetrics.fValue);
    // The interpolated 600 at 0.5, not the stored 1, in line with MetricsNeeded not answering an
    // intermediate master's own metrics.
    EXPECT_EQ(p.fTypoAscender.fValue, 600);
    EXPECT_EQ(p.fAscender.fValue, 900);
    EXPECT_EQ(p.fNote.fCombined, TCombinedProperty::cpNone);
}

} // namespace QM_UNITY_ID
