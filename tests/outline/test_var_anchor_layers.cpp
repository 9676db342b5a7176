// Anchor layers per master: finding and forcing layers, the instances at a location, comparisons,
// deletion ranges, the project and universal forms, and interpolation between several masters.

#include "fontdata/streams/font_streams.h"
#include "outline/anchor_test_font.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/anchor_layer_interpolator.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::testing {
namespace QM_UNITY_ID {
namespace {

using TBytes = std::vector<uint8_t>;

// Regular sits at 0 and Bold at 1 on the single axis, with the third master halfway at 0.5; the
// interpolation figures below depend on those places. Member order matters: the layers and the
// extra master are both built from f, so f has to be declared first.
struct VarAnchorLayers : ::testing::Test {
    TAnchorTestFont f{0};
    TVarAnchorLayers layers{f.FeatureSet()};
    TFontMaster* third = f.Font->FontMasters()->AddMaster(TVarTuple{0.5});

    // Passing false makes a new layer start without interpolated anchors. Slots below aSlot that
    // did not exist come into being as NULL, and a second call for the same slot overwrites its
    // coordinates.
    TOTGPOSAnchor* Put(TFontMaster* aMaster, int32_t aSlot, int16_t aX, int16_t aY) {
        TOTGPOSAnchor* anchor = layers.ForceMaster(aMaster, false)->Anchors()->ForceAnchor(aSlot);
        anchor->fXCoord = aX;
        anchor->fYCoord = aY;
        return anchor;
    }
};

TEST_F(VarAnchorLayers, DefaultMasterIsTheDefaultsLayerElseTheFirst) {
    EXPECT_EQ(layers.DefaultMaster(), nullptr);
    Put(f.Bold, 0, 1, 1);
    // With no layer for the default master yet, the first one added counts, which is Bold here and
    // not the third master.
    Put(third, 0, 2, 2);
    EXPECT_EQ(layers.DefaultMaster()->fMaster, f.Bold);
    Put(f.Regular, 0, 3, 3);
    EXPECT_EQ(layers.DefaultMaster()->fMaster, f.Regular);
    EXPECT_EQ(layers.ForceMaster(f.Bold, true), layers.Items(0)); // found, not made again
    EXPECT_EQ(layers.FindByLayer(nullptr), nullptr);
}

TEST_F(VarAnchorLayers, ForceMasterInterpolatesFromASingleLayerAndInstancesPreferOwnAnchors) {
    // The call still leaves an empty layer for Regular in the list, which the next Put fills.
    EXPECT_TRUE(layers.ForceMaster(f.Regular, true)->Anchors()->Count() == 0); // nothing to interpolate from
    Put(f.Regular, 1, 10, 20);
    TVarAnchorLayerPrimary* bold = layers.ForceMaster(f.Bold, true);
    // Regular alone is the source, so its slots carry over one for one: slot 0 as NULL, slot 1
    // with 10, 20.
    ASSERT_EQ(bold->Anchors()->Count(), 2);
    EXPECT_TRUE(bold->Anchors()->Items(0)->fIsNULL);
    EXPECT_TRUE(bold->Anchors()->Items(1)->SameCoord(10, 20));

    // Bold's layer holds only NULL slots: its instance is interpolated (from the default layer alone,
    // Bold's being passed over), and owned.
    bold->Anchors()->DeleteAnchor(1);
    bold->fIgnore = true;
    // New coordinates tell a fresh interpolation from the 10, 20 that Bold was given earlier.
    Put(f.Regular, 1, 7, 8);
    {
        const auto instance = layers.InstanceNeededEx(f.Bold);
        EXPECT_TRUE(instance->OwnsLayer());
        EXPECT_TRUE(instance->Anchors()->Items(1)->SameCoord(7, 8));
    }
    const auto own = layers.InstanceNeededEx(nullptr); // the default master's own layer
    EXPECT_FALSE(own->OwnsLayer());
    // An instance that does not own its layer points at the stored one, so it is usable only as
    // long as that layer exists.
    EXPECT_EQ(own->Layer(), layers.FindByLayer(f.Regular));

    TVarAnchorLayers empty(f.FeatureSet());
    const auto none = empty.InstanceNeededEx(f.Bold);
    // Without any layer the caller still gets an instance, holding an empty layer of its own, and
    // not a null result.
    EXPECT_TRUE(none->OwnsLayer());
    EXPECT_EQ(none->Anchors()->Count(), 0);
}

TEST_F(VarAnchorLayers, SeveralMastersInterpolateAndReinterpolateClearsTheIgnoreMark) {
    Put(f.Regular, 0, 100, 10);
    Put(f.Bold, 0, 200, 30);
    Put(third, 0, 160, 10); // off the line between the other two
    // Passed over while rebuilt, the middle master gets the line's value; the mark is cleared after.
    layers.FindByLayer(third)->Anchors()->DeleteAnchor(0);
    // Halfway between Regular and Bold: x is (100 + 200) / 2 = 150 and y is (10 + 30) / 2 = 20.
    // The slot was deleted first because a layer that still holds anchors is not rebuilt.
    EXPECT_TRUE(layers.Reinterpolate(third)->Anchors()->Items(0)->SameCoord(150, 20));
    // A mark left set would keep that layer out of later interpolations.
    for (const TVarAnchorLayerPrimary* layer : layers) {
        EXPECT_FALSE(layer->fIgnore);
    }
    // A master whose layer holds anchors keeps them.
    Put(third, 0, 160, 10);
    TVarAnchorLayerPrimary* bold = layers.Reinterpolate(f.Bold);
    // A rebuild from the other two masters would have given 220, 10 by extending their line, so
    // 200, 30 shows that the anchors were kept.
    EXPECT_TRUE(bold->Anchors()->Items(0)->SameCoord(200, 30));
    EXPECT_FALSE(bold->fIgnore);

    // Between the masters, and past the last one (extrapolated).
    struct Case {
        double at;
        int16_t x, y;
    };
    // Each stretch between neighbouring masters is linear by itself. 0.25 is midway from 100 to
    // 160, so 130; 0.75 is midway from 160 to 200, so 180. 1.5 goes on with the slope of the last
    // stretch: 200 + 40 = 240 and 30 + 20 = 50.
    for (const Case& c : {Case{0.25, 130, 10}, Case{0.75, 180, 20}, Case{1.5, 240, 50}}) {
        TLayerInterpolated at(TVarTuple{c.at});
        const auto instance = layers.InstanceNeededEx(&at);
        EXPECT_TRUE(instance->OwnsLayer());
        EXPECT_TRUE(instance->Anchors()->Items(0)->SameCoord(c.x, c.y)) << c.at;
    }

    TVarAnchorLayers none(f.FeatureSet());
    TAnchorLayerInterpolator nothing(f.Font->VariationAxes(), &none);
    nothing.Prepare();
    TVarAnchorLayerInterpolated target(TVarTuple{0.25});
    // The 9 is there to be noticed if Generate cleared or zeroed the target.
    target.Anchors()->ForceAnchor(0)->fXCoord = 9;
    nothing.Generate(target); // no layer: the target stays as it is
    EXPECT_TRUE(target.Anchors()->Items(0)->SameCoord(9, 0));
}

TEST_F(VarAnchorLayers, SameXAndMatchesComponentCompareTheValidAnchorsOfEveryMaster) {
    // Starting from -1 shows that the value is written even when there is no anchor to compare: it
    // becomes 0.
    int32_t value = -1;
    EXPECT_FALSE(layers.SameX(0, value));
    EXPECT_EQ(value, 0);
    Put(f.Regular, 0, 100, 1);
    Put(f.Bold, 0, 100, 2);
    // Were this NULL anchor compared, its 0 would differ from the 100 of the others and SameX
    // would fail.
    Put(third, 0, 0, 0)->fIsNULL = true;
    EXPECT_TRUE(layers.SameX(0, value));
    EXPECT_EQ(value, 100);
    EXPECT_FALSE(layers.SameY(0, value));
    // On a mismatch the value is that of the first layer, 1 from Regular, not the 2 that differed.
    EXPECT_EQ(value, 1);
    Put(f.Bold, 0, 120, 2);
    EXPECT_FALSE(layers.SameX(0, value));
    EXPECT_EQ(value, 100);

    // Slot 2 here repeats, master by master, what slot 0 of the other set holds: 100, 1 for
    // Regular, 120, 2 for Bold and NULL for the third.
    TVarAnchorLayers ligature(f.FeatureSet());
    ligature.ForceMaster(f.Regular, false)->Anchors()->ForceAnchor(2)->fXCoord = 100;
    ligature.Items(0)->Anchors()->Items(2)->fYCoord = 1;
    ligature.ForceMaster(f.Bold, false)->Anchors()->ForceAnchor(2)->fXCoord = 120;
    ligature.Items(1)->Anchors()->Items(2)->fYCoord = 2;
    ligature.ForceMaster(third, false)->Anchors()->ForceAnchor(2)->fIsNULL = true;
    EXPECT_TRUE(layers.MatchesComponent(ligature, 2));
    // Component 1 exists only as a NULL filler below slot 2, while Regular and Bold have valid
    // anchors to match.
    EXPECT_FALSE(layers.MatchesComponent(ligature, 1));
    Put(f.Regular, 1, 5, 5);
    EXPECT_FALSE(layers.MatchesComponent(ligature, 2)); // two slots: no single-component anchor
}

TEST_F(VarAnchorLayers, DeletionRangeCompactAndCopiesByMasterIndex) {
    // A set without layers counts as wholly deleted.
    EXPECT_EQ(layers.ContainsMasterMarkedForDeletion(), TDeleteRange::drAll);
    Put(f.Regular, 0, 1, 1);
    Put(f.Bold, 0, 2, 2);
    EXPECT_EQ(layers.ContainsMasterMarkedForDeletion(), TDeleteRange::drNone);
    f.Bold->MarkForDeletion();
    EXPECT_EQ(layers.ContainsMasterMarkedForDeletion(), TDeleteRange::drSome);

    TAnchorTestFont other(0);
    TVarAnchorLayers copy(other.FeatureSet());
    copy.Assign(layers);
    ASSERT_EQ(copy.Count(), 2);
    // Layers are matched by master index, so the copy refers to the masters of its own font and
    // not to those of the source.
    EXPECT_EQ(copy.Items(1)->fMaster, other.Bold);
    EXPECT_TRUE(copy.SameEx(layers));
    // Filling components 0 and 2 makes three slots; the skipped one in between becomes NULL.
    copy.AssignToComponent(layers, 0);
    copy.AssignToComponent(layers, 2);
    EXPECT_EQ(copy.MaxComponents(), 3);
    EXPECT_TRUE(copy.Items(0)->Anchors()->Items(1)->fIsNULL);

    layers.FindByLayer(f.Bold)->Anchors()->DeleteAnchor(0);
    // Bold's layer has lost its only anchor, so Compact drops it and leaves Regular's.
    layers.Compact();
    ASSERT_EQ(layers.Count(), 1);
    layers.DeleteVarLayers();
    // DeleteVarLayers spares the default master's layer; only DeleteMaster takes that one away.
    EXPECT_EQ(layers.Count(), 1);
    layers.DeleteMaster(f.Regular);
    EXPECT_TRUE(layers.IsNull());
}

TEST_F(VarAnchorLayers, ProjectFormMergesARepeatedMasterAndRefusesHostileRecords) {
    // Bold goes in before Regular to show that the stream keeps the order of the layers, not that
    // of the masters.
    Put(f.Bold, 0, -5, 6);
    Put(f.Regular, 1, 7, 8);
    TMemoryStream stream;
    layers.SaveToProjectStream(stream);
    TVarAnchorLayers read(f.FeatureSet());
    // Saving leaves the position at the end, so the stream has to be rewound before reading.
    stream.SetPosition(0);
    read.LoadFromStreamQM14(stream);
    EXPECT_TRUE(read.SameEx(layers));
    EXPECT_EQ(read.Items(0)->fMaster, f.Bold);

    // Two records of master 0: one layer with both records' slots.
    TMemoryStream twice;
    // The form is a record count, then for each record a master index and its anchor list.
    StreamWriteInteger(twice, 2);
    for (int16_t x : {11, 12}) {
        StreamWriteInteger(twice, 0);
        TOTGPOSAnchorList list;
        list.ForceAnchor(0)->fXCoord = x;
        list.SaveToStreamQM14(twice);
    }
    twice.SetPosition(0);
    read.LoadFromStreamQM14(twice);
    // Loading replaces the two layers read before. The second record's slot is appended, so its 12
    // ends up in slot 1 and does not overwrite the 11.
    ASSERT_EQ(read.Count(), 1);
    ASSERT_EQ(read.Items(0)->Anchors()->Count(), 2);
    EXPECT_EQ(read.Items(0)->Anchors()->Items(1)->fXCoord, 12);

    // The first array is a count of -2; the second announces nine records with only four bytes
    // left.
    for (TBytes hostile : {TBytes{0xFE, 0xFF, 0xFF, 0xFF}, TBytes{9, 0, 0, 0, 0, 0, 0, 0}}) {
        TBytesStream s(hostile);
        EXPECT_THROW(read.LoadFromStreamQM14(s), FontException);
    }
    // One record with an empty list, but for master index 7, which the font does not have; this
    // raises a different exception from a bad count.
    TBytesStream badMaster(TBytes{1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_THROW(read.LoadFromStreamQM14(badMaster), EArgumentOutOfRangeException);
}

TEST_F(VarAnchorLayers, UniversalLayerScalesPresentSlotsAndKeepsNullSlots) {
    TVarAnchorLayerPrimary* layer = layers.ForceMaster(f.Regular, false);
    layer->Anchors()->ForceAnchor(0)->fXCoord = 3;
    layer->Anchors()->Items(0)->fYCoord = -3;
    layer->Anchors()->ForceAnchor(2)->fXCoord = 101;
    // A coordinate on a NULL slot must not reach the stream.
    layer->Anchors()->Items(1)->fXCoord = 55; // NULL: written as absent
    TMemoryStream stream;
    layer->SaveToUniversalStream(stream);
    // A four-byte count, low byte first, then one presence byte for each slot. A present slot adds
    // x and y as four-byte signed numbers, -3 being FD FF FF FF; a NULL slot is the single byte 0.
    EXPECT_EQ(stream.ToBytes(),
              (TBytes{3, 0, 0, 0, 1, 3, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0, 1, 101, 0, 0, 0, 0, 0, 0, 0}));
    TVarAnchorLayerPrimary read(f.Bold);
    stream.SetPosition(0);
    read.LoadFromUniversalStream(stream, 0.5);
    ASSERT_EQ(read.Anchors()->Count(), 3);
    // Halves round to the even neighbour: 1.5 becomes 2, -1.5 becomes -2, and 50.5 below becomes
    // 50. The bytes name no master, so Regular's layer can be read into Bold's.
    EXPECT_TRUE(read.Anchors()->Items(0)->SameCoord(2, -2));
    EXPECT_TRUE(read.Anchors()->Items(1)->fIsNULL);
    EXPECT_TRUE(read.Anchors()->Items(2)->SameCoord(50, 0)); // 50.5 -> 50
    // A count of 2147483647 with a single byte behind it has to be refused.
    TBytesStream hostile(TBytes{0xFF, 0xFF, 0xFF, 0x7F, 1});
    EXPECT_THROW(read.LoadFromUniversalStream(hostile, 1), FontException);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm::testing
