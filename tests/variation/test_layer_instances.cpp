// The layer holder: a borrowed master or a private copy of an interpolated location, and what an empty
// holder does.

#include "variation/layer_instances.h"

#include "fontdata/records/var_tuples.h"
#include "variation/variation_metrics.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Two masters at the same location; the holder never asks their master list.
class LayerInstancesTest : public ::testing::Test {
protected:
    LayerInstancesTest() : regularMaster(nullptr), twinMaster(nullptr) {
        regularMaster.Tuple()->Add(0);
        twinMaster.Tuple()->Add(0);
    }

    TFontMaster regularMaster;
    TFontMaster twinMaster;
    TFontMaster* regular = &regularMaster;
    TFontMaster* twin = &twinMaster;
};

} // namespace

TEST_F(LayerInstancesTest, InterpolatedLayerKeepsItsOwnTuple) {
    TVarTuple tuple{0.25};
    TLayerInterpolated layer(tuple);
    tuple.SetItems(0, 1);
    EXPECT_EQ(layer.Tuple()->Vector(), (std::vector<double>{0.25}));
    EXPECT_EQ(layer.LayerType(), TLayerType::ltInterpolated);
    EXPECT_EQ(layer.Name(), u"");
    EXPECT_TRUE(layer.Enabled());
}

TEST_F(LayerInstancesTest, AHeldMasterIsBorrowedAndMatchesOnlyItself) {
    TBaseLayerInstance holder;
    EXPECT_EQ(holder.Layer(), nullptr);
    holder.SetLayer(regular);
    EXPECT_EQ(holder.Layer(), regular);
    EXPECT_FALSE(holder.OwnsLayer());
    EXPECT_TRUE(holder.Matches(regular));
    EXPECT_FALSE(holder.Matches(twin));
    // A location at the master's tuple is another kind of layer.
    TLayerInterpolated there(*regular->Tuple());
    EXPECT_FALSE(holder.Matches(&there));
    EXPECT_FALSE(holder.Matches(nullptr));
    // Axis edits leave a borrowed master to its list.
    holder.AddVariationAxis(0);
    EXPECT_EQ(regular->Tuple()->Count(), 1);
}

TEST_F(LayerInstancesTest, AnInterpolatedLayerIsCopiedAndOutlivesItsSource) {
    TBaseLayerInstance holder;
    auto layer = std::make_unique<TLayerInterpolated>(TVarTuple{0.5});
    holder.SetLayer(layer.get());
    EXPECT_TRUE(holder.OwnsLayer());
    EXPECT_NE(holder.Layer(), layer.get());
    layer.reset();
    ASSERT_NE(holder.Layer(), nullptr);
    EXPECT_EQ(holder.Layer()->Tuple()->Vector(), (std::vector<double>{0.5}));
    TLayerInterpolated same(TVarTuple{0.5 + 0.9 / 16384});
    TLayerInterpolated other(TVarTuple{0.5 + 1.0 / 16384});
    EXPECT_TRUE(holder.Matches(&same));
    EXPECT_FALSE(holder.Matches(&other));
    EXPECT_FALSE(holder.Matches(regular));
    // Interpolated metrics are interpolated layers too.
    TVariationMetricsInterpolated metrics(TVarTuple{0.5});
    EXPECT_TRUE(holder.Matches(&metrics));

    // The holder's own tuple handed back in leaves an equal private copy.
    TBaseLayer* before = holder.Layer();
    holder.SetInstance(*holder.Layer()->Tuple());
    EXPECT_TRUE(holder.OwnsLayer());
    EXPECT_EQ(holder.Layer()->Tuple()->Vector(), (std::vector<double>{0.5}));
    (void)before;
    holder.SetLayer(holder.Layer());
    EXPECT_EQ(holder.Layer()->Tuple()->Vector(), (std::vector<double>{0.5}));

    // Axis edits reach an owned layer.
    holder.AddVariationAxis(0);
    EXPECT_EQ(holder.Layer()->Tuple()->Vector(), (std::vector<double>{0, 0.5}));
    holder.MoveVariationAxis(0, 1);
    EXPECT_EQ(holder.Layer()->Tuple()->Vector(), (std::vector<double>{0.5, 0}));
    holder.DeleteVariationAxis(1);
    EXPECT_EQ(holder.Layer()->Tuple()->Vector(), (std::vector<double>{0.5}));

    // Pointing it back at a master frees the private copy (the sanitizer build would see a leak).
    holder.SetLayer(regular);
    EXPECT_FALSE(holder.OwnsLayer());
    EXPECT_EQ(holder.Layer(), regular);
}

TEST_F(LayerInstancesTest, AssignSharesMastersAndCopiesLocations) {
    TBaseLayerInstance ofMaster;
    ofMaster.SetLayer(regular);
    TBaseLayerInstance target;
    target.Assign(ofMaster);
    EXPECT_EQ(target.Layer(), regular);
    EXPECT_FALSE(target.OwnsLayer());

    TBaseLayerInstance ofLocation;
    ofLocation.SetInstance(TVarTuple{-0.75});
    target.Assign(ofLocation);
    EXPECT_TRUE(target.OwnsLayer());
    EXPECT_NE(target.Layer(), ofLocation.Layer());
    EXPECT_TRUE(target.Matches(ofLocation.Layer()));
    ofLocation.AddVariationAxis(-1);
    EXPECT_EQ(target.Layer()->Tuple()->Vector(), (std::vector<double>{-0.75}));
    target.Assign(target);
    EXPECT_EQ(target.Layer()->Tuple()->Vector(), (std::vector<double>{-0.75}));
}

TEST_F(LayerInstancesTest, AnEmptyHolderMatchesNothingIgnoresAxisEditsAndEmptiesWhatItIsAssignedTo) {
    TBaseLayerInstance empty;
    TLayerInterpolated location(TVarTuple{0});
    EXPECT_FALSE(empty.Matches(regular));
    EXPECT_FALSE(empty.Matches(&location));
    EXPECT_FALSE(empty.Matches(nullptr));
    empty.AddVariationAxis(0);
    empty.DeleteVariationAxis(0);
    empty.MoveVariationAxis(0, 1);
    EXPECT_EQ(empty.Layer(), nullptr);

    for (bool owning : {false, true}) {
        TBaseLayerInstance target;
        if (owning) {
            target.SetInstance(TVarTuple{0.5});
        } else {
            target.SetLayer(regular);
        }
        target.Assign(empty);
        EXPECT_EQ(target.Layer(), nullptr) << owning;
        EXPECT_FALSE(target.OwnsLayer()) << owning;
        EXPECT_FALSE(target.Matches(regular)) << owning;
    }
    // Setting no layer empties a holder too.
    TBaseLayerInstance holder;
    holder.SetInstance(TVarTuple{0.5});
    holder.SetLayer(nullptr);
    EXPECT_EQ(holder.Layer(), nullptr);
    EXPECT_FALSE(holder.OwnsLayer());
}

} // namespace QM_UNITY_ID
