// The axis list: numbering of used axes, lookups, whole-location conversions, naming, selection and
// the project stream.

#include "variation/variation_axes.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/combined_property.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "variation/base_layers.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// InitByTag runs first, so the limits and the used flag passed in stand whatever it sets.
// RebuildIds comes last because the location numbers depend on axisUsed. The list owns the axis
// that is returned.
TVariationAxis* AddAxisForTest(TVariationAxes& axes, const TTag& tag, double lo, double def, double hi,
                               bool used = true) {
    TVariationAxis* axis = axes.AddVariationAxis(-1);
    axis->InitByTag(tag);
    axis->minValue = lo;
    axis->defaultValue = def;
    axis->maxValue = hi;
    axis->axisUsed = used;
    axes.RebuildIds();
    return axis;
}

// wght (used), slnt (unused), wdth (used).
void FillThreeAxes(TVariationAxes& axes) {
    AddAxisForTest(axes, Tag("wght"), 100, 400, 900);
    AddAxisForTest(axes, Tag("slnt"), -15, 0, 0, false);
    TVariationAxis* wdth = AddAxisForTest(axes, Tag("wdth"), 50, 100, 200);
    // Maps user values to design values, with only the lower end bent: user 50 is design 60.
    // Between the points the mapping is linear, so user 75, halfway from 50 to 100, becomes design
    // 80. The other two axes have no map, and their user and design values are equal.
    wdth->AddMap(50, 60);
    wdth->AddMap(100, 100);
    wdth->AddMap(200, 200);
}

// A layer somewhere in the design space that is not a master.
class AxesTestLayer : public TBaseLayer {
public:
    explicit AxesTestLayer(TVarTuple tuple, TLayerType type = TLayerType::ltInterpolated)
        : fTestTuple(std::move(tuple)), fType(type) {}
    // Inside a const method the member is const as well, so the cast is needed to return the plain
    // pointer that the base class asks for.
    TVarTuple* Tuple() const override { return const_cast<TVarTuple*>(&fTestTuple); }
    TLayerType LayerType() const override { return fType; }
    // Differs from anything built out of coordinates, so a test can tell whether a display name
    // was taken from here or put together from the location.
    std::u16string Name() const override { return u"Layer name"; }

private:
    TVarTuple fTestTuple;
    TLayerType fType;
};

// Copies the coordinates into a vector, so that a whole location can be compared at once and is
// printed when it differs.
std::vector<float> Values(const TVarCoordinates& c) {
    return std::vector<float>(c.begin(), c.end());
}

} // namespace

TEST(VariationAxes, NumberingSkipsUnusedAxes) {
    TVariationAxes axes;
    FillThreeAxes(axes);
    EXPECT_EQ(axes.Used(), 2);
    // ItemIndex counts all axes, LocationIndex only the used ones. The unused slnt gets -1, and
    // wdth, third in the list, gets location 1.
    const int32_t locationIndexes[] = {0, -1, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(axes.Axes(i)->ItemIndex(), i);
        EXPECT_EQ(axes.Axes(i)->LocationIndex(), locationIndexes[i]);
    }
    // The ID is checked against the two used axes, not the three in the list, so 2 is already out
    // of range.
    EXPECT_TRUE(axes.ValidAxisId(1));
    EXPECT_FALSE(axes.ValidAxisId(2));

    TVarCoordinates zero;
    axes.ZeroCoordinates(zero);
    EXPECT_EQ(Values(zero), (std::vector<float>{0, 0}));
    // The two coordinates belong to wght and wdth. The unused slnt neither takes a coordinate nor
    // appears in the text.
    EXPECT_EQ(axes.DisplayName(TVarCoordinates{400, 100}), u"wght 400 wdth 100");

    // A new first axis takes the count as its ordering and moves the others.
    TVariationAxis* first = axes.AddVariationAxis(0);
    // Three axes existed before the call, hence ordering 3 although the new axis stands first. The
    // test does not call RebuildIds here, so AddVariationAxis must renumber by itself. The new
    // axis counts as used, which is why wdth moves from location 1 to 2.
    EXPECT_EQ(first->axisOrdering, 3);
    EXPECT_EQ(first->ItemIndex(), 0);
    EXPECT_EQ(axes.Axes(1)->AxisTag, Tag("wght"));
    EXPECT_EQ(axes.Axes(1)->ItemIndex(), 1);
    EXPECT_EQ(axes.Axes(3)->LocationIndex(), 2);
}

TEST(VariationAxes, FixOrderKeepsAPermutationAndRenumbersAnythingElse) {
    // An ordering is valid when it contains each number from 0 to count - 1 once. {0, 0, 2}
    // repeats a number and {1, 2, 3} goes past 2, so both are replaced by the positions in the
    // list. {0, 2, 1} is unusual but valid and must stay, and the empty list is valid too.
    struct Case {
        std::vector<uint16_t> orderings, fixed;
        bool valid;
    } cases[] = {
        {{0, 2, 1}, {0, 2, 1}, true},
        {{0, 0, 2}, {0, 1, 2}, false},
        {{1, 2, 3}, {0, 1, 2}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases) {
        TVariationAxes axes;
        for (uint16_t o : c.orderings) {
            // Overwrites the ordering that AddVariationAxis gave out, which would be valid from
            // the start.
            axes.AddVariationAxis(-1)->axisOrdering = o;
        }
        EXPECT_EQ(axes.HasValidOrdering(), c.valid);
        axes.FixOrder();
        std::vector<uint16_t> fixed;
        for (const TVariationAxis* axis : axes) {
            fixed.push_back(axis->axisOrdering);
        }
        EXPECT_EQ(fixed, c.fixed);
    }
}

TEST(VariationAxes, LookupsTakeTheFirstMatchInListOrder) {
    TVariationAxes axes;
    FillThreeAxes(axes);
    axes.Axes(2)->SetInternalName(u"Width");
    AddAxisForTest(axes, Tag("wght"), 0, 0, 1); // a second axis of the same tag
    EXPECT_EQ(axes.IndexByTag(Tag("wght")), 0);
    EXPECT_EQ(axes.IndexByTag(Tag("wgh")), -1); // same characters and length only
    EXPECT_EQ(axes.FindByTag(Tag("wdth")), axes.Axes(2));
    EXPECT_EQ(axes.FindByTag(Tag("opsz")), nullptr);
    // Starts with a real axis, so the null afterwards shows that a failed lookup clears the
    // variable instead of leaving the old pointer in it.
    TVariationAxis* found = axes.Axes(0);
    EXPECT_FALSE(axes.FindUsedByTag(Tag("slnt"), found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(axes.FindUsedByTag(Tag("wdth"), found));
    EXPECT_EQ(found, axes.Axes(2));
    // The test never sets this name; it comes from InitByTag with slnt. The lookup by name is
    // case-sensitive, as the next check shows.
    EXPECT_EQ(axes.IndexByName(u"Slant"), 1);
    EXPECT_EQ(axes.FindByName(u"slant"), nullptr);
    EXPECT_EQ(axes.IndexByInternalName(u"Width"), 2);
    // The fourth axis was appended when the list held three, so its ordering is 3. No axis has
    // ordering 7, and the result is null.
    EXPECT_EQ(axes.AxisByOrder(3), axes.Axes(3));
    EXPECT_EQ(axes.AxisByOrder(7), nullptr);
    // Only the flag is changed, without renumbering. FirstUsed must then pass over both wght and
    // slnt.
    axes.Axes(0)->axisUsed = false;
    EXPECT_EQ(axes.FirstUsed(), axes.Axes(2));
}

TEST(VariationAxes, LocationConversionsReadEntriesByLocationIndex) {
    TVariationAxes axes;
    FillThreeAxes(axes);
    TVarCoordinates c;
    axes.DefaultCoordinates(c);
    EXPECT_EQ(Values(c), (std::vector<float>{400, 100}));
    // SetDSMin gives the design minimum, which for wdth goes through the map and is 60. SetUSMin
    // further down gives the user minimum of 50. The maximum is 200 in both, because the map
    // leaves that end alone.
    axes.SetDSMin(c);
    EXPECT_EQ(Values(c), (std::vector<float>{100, 60}));
    axes.SetDSMax(c);
    EXPECT_EQ(Values(c), (std::vector<float>{900, 200}));
    axes.SetUSMin(c);
    EXPECT_EQ(Values(c), (std::vector<float>{100, 50}));
    axes.SetUSMax(c);
    EXPECT_EQ(Values(c), (std::vector<float>{900, 200}));

    TVarTuple tuple;
    axes.DefaultTuple(tuple);
    EXPECT_EQ(tuple.Count(), 2);
    // Each side of the default is scaled by its own extent in design space: (650 - 400) / (900 -
    // 400) = 0.5 and (80 - 100) / (100 - 60) = -0.5. With the user minimum of 50 the second value
    // would be -0.4.
    axes.SetTuple(tuple, TVarCoordinates{650, 80});
    ASSERT_EQ(tuple.Count(), 2);
    EXPECT_DOUBLE_EQ(tuple[0], 0.5);
    EXPECT_DOUBLE_EQ(tuple[1], -0.5);
    // The last argument decides on values outside -1 to 1. With false, 1.5 stops at the maximum of
    // 900; with true it runs on to 400 + 1.5 * 500 = 1150. The value -0.5 lies inside and gives
    // 100 - 0.5 * 40 = 80 both times.
    axes.SetCoordinates(c, TVarTuple{1.5, -0.5}, false);
    EXPECT_EQ(Values(c), (std::vector<float>{900, 80}));
    axes.SetCoordinates(c, TVarTuple{1.5, -0.5}, true);
    EXPECT_EQ(Values(c), (std::vector<float>{1150, 80}));
    EXPECT_EQ(axes.DisplayName(TVarTuple{0.5, 1}), u"wght 650 wdth 200");

    TVarCoordinates design;
    // User 75 lies halfway between the map points 50 and 100, so it lands halfway between 60 and
    // 100, at 80. The way back must return exactly 75.
    axes.UserToDesignSpace(TVarCoordinates{400, 75}, design);
    EXPECT_EQ(Values(design), (std::vector<float>{400, 80}));
    TVarCoordinates user;
    axes.DesignSpaceToUser(design, user);
    EXPECT_EQ(Values(user), (std::vector<float>{400, 75}));

    // A float near 400 has steps of about 0.00003, so this constant really is a little above 400
    // and tests the tolerance. A difference of 1 on wdth is too much.
    EXPECT_TRUE(axes.IsDefault(TVarCoordinates{400.00005f, 100}));
    EXPECT_FALSE(axes.IsDefault(TVarCoordinates{400, 101}));
    // One coordinate for two used axes is refused with an exception rather than read as a shorter
    // location.
    EXPECT_THROW(axes.SetTuple(tuple, TVarCoordinates{400}), EArgumentOutOfRangeException);

    TVariationAxes none;
    // Without axes there is nothing that could differ from the default, so an empty location
    // counts as default.
    EXPECT_TRUE(none.IsDefault(TVarCoordinates{}));
}

TEST(VariationAxes, NeutralizeTupleZeroesSidesWithoutExtent) {
    TVariationAxes axes;
    AddAxisForTest(axes, Tag("GRAD"), 0, 0, 100);
    AddAxisForTest(axes, Tag("slnt"), -15, 0, 0);
    // GRAD has its minimum at the default and slnt its maximum, so GRAD cannot go below 0 nor slnt
    // above it. Both values point to the side without extent and become 0. The second tuple has
    // the signs swapped and must stay as it is.
    TVarTuple tuple{-0.5, 0.5};
    axes.NeutralizeTuple(tuple);
    EXPECT_EQ(tuple[0], 0);
    EXPECT_EQ(tuple[1], 0);
    TVarTuple kept{0.5, -0.5};
    axes.NeutralizeTuple(kept);
    EXPECT_EQ(kept[0], 0.5);
    EXPECT_EQ(kept[1], -0.5);
}

TEST(VariationAxes, SetLocationAndDisplayNameOfLayers) {
    TVariationAxes axes;
    AddAxisForTest(axes, Tag("wght"), 100, 400, 900);
    // On this axis 0.5 means 400 + 0.5 * 500 = 650, the value expected in the location and in the
    // display name.
    AxesTestLayer layer(TVarTuple{0.5});
    TDSLocation location;
    // Fills the location with a name and an axis the list does not have. Both must be gone
    // afterwards, so SetLocation has to clear it before it writes.
    location.SetName(u"old");
    location.AddAxisValue(Tag("XXXX"), 1, TLocationUnit::luUser, TPositionSpecifier::psNone);
    axes.SetLocation(location, layer);
    EXPECT_EQ(location.Name(), u"");
    ASSERT_EQ(location.Count(), 1);
    EXPECT_EQ(location.AxisValues(0)->Tag, Tag("wght"));
    EXPECT_EQ(location.AxisValues(0)->Value, 650);
    EXPECT_EQ(location.AxisValues(0)->UnitType, TLocationUnit::luDesign);
    EXPECT_EQ(axes.DisplayName(layer), u"wght 650");

    // A master gives its own design coordinates and its name.
    TFontMaster master(nullptr);
    master.SetName(u"Light");
    // The tuple and the coordinates disagree on purpose: -1 on this axis would be 100, but 120 is
    // stored. Getting 120 below proves that the stored coordinates are used and not recalculated.
    master.Tuple()->Add(-1);
    master.Coordinates()->Add(120);
    axes.SetLocation(location, master);
    EXPECT_EQ(location.Name(), u"Light");
    ASSERT_EQ(location.Count(), 1);
    EXPECT_EQ(location.AxisValues(0)->Value, 120);
    EXPECT_EQ(axes.DisplayName(master), u"Light");
}

TEST(VariationAxes, NamingAndCombinedProperties) {
    TVariationAxes axes;
    FillThreeAxes(axes);
    TNameList names;
    names.AddPlatform(3, 1);
    axes.AddToName(names);
    // Name IDs from 256 on are the ones free for a font's own names. The unused slnt gets an ID as
    // well, so naming does not depend on axisUsed.
    EXPECT_EQ(axes.Axes(0)->axisNameID, 256);
    EXPECT_EQ(axes.Axes(1)->axisNameID, 257);
    AddAxisForTest(axes, Tag("wght"), 0, 0, 1);
    axes.AddToName(names); // the same names reuse their IDs
    EXPECT_EQ(axes.Axes(3)->axisNameID, 256);

    // The record is matched by its name ID. The result tells whether some axis took it: 256
    // belongs to the two wght axes, while no axis has 300.
    EXPECT_TRUE(axes.ProcessNaming(1031, 256, u"Gewicht"));
    EXPECT_EQ(axes.Axes(0)->Names.NameByLanguage(1031), u"Gewicht");
    EXPECT_EQ(axes.Axes(3)->Names.NameByLanguage(1031), u"Gewicht"); // every axis is offered the record
    EXPECT_FALSE(axes.ProcessNaming(1031, 300, u"Nichts"));

    // Selects the two wght axes, and the combined properties cover just these. Their orderings are
    // 0 and 3, hence cpMultiple. Both are used and neither has a map, so those two properties are
    // the same.
    axes.Axes(0)->SetSelected(true);
    axes.Axes(3)->SetSelected(true);
    TCombinedAxisProperties combined = axes.CalcCombinedProperties();
    EXPECT_EQ(combined.fTag.fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(combined.fTag.fValue, u"wght");
    EXPECT_EQ(combined.fOrdering.fCombined, TCombinedProperty::cpMultiple);
    EXPECT_EQ(combined.fAxisUse.fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(combined.fAxisMappings.fCombined, TCombinedProperty::cpSame);
}

TEST(VariationAxes, SelectionSyncsBothWays) {
    TVariationAxes axes;
    FillThreeAxes(axes);
    // The list starts with an entry that must disappear: with true, the selection of the axes
    // replaces the contents of the list instead of being added to them.
    TIntegerList selection{5};
    axes.SyncSelection(selection, true);
    EXPECT_EQ(selection.Count(), 0);
    // With false the direction is reversed and the list decides, so axis 1 ends up unselected. The
    // order 2, 0 is not kept: reading back gives 0, 2, the order of the axes.
    TIntegerList wanted{2, 0};
    axes.SyncSelection(wanted, false);
    EXPECT_TRUE(axes.Axes(0)->Selected());
    EXPECT_FALSE(axes.Axes(1)->Selected());
    EXPECT_TRUE(axes.Axes(2)->Selected());
    axes.SyncSelection(selection, true);
    EXPECT_EQ(std::vector<int32_t>(selection.begin(), selection.end()), (std::vector<int32_t>{0, 2}));
    // The valid indexes are 0 to 2, so 3 raises.
    TIntegerList outside{3};
    EXPECT_THROW(axes.SyncSelection(outside, false), EArgumentOutOfRangeException);
    axes.ClearSelection();
    EXPECT_FALSE(axes.Axes(2)->Selected());
}

TEST(VariationAxes, AssignOptimizeAndSortByOrder) {
    TVariationAxes axes;
    FillThreeAxes(axes);
    // These two points map each value to itself and change nothing, so Optimize can drop them
    // further down. The map of wdth moves 50 to 60 and must keep its three points.
    axes.Axes(0)->AddMap(100, 100);
    axes.Axes(0)->AddMap(900, 900);
    EXPECT_TRUE(axes.HasAxisValueMaps());
    TVariationAxes copy;
    // Gives the target an axis of its own, which Assign must replace: the count afterwards is 3,
    // not 4.
    AddAxisForTest(copy, Tag("opsz"), 6, 14, 72);
    copy.Assign(axes);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Axes(1)->AxisTag, Tag("slnt"));
    EXPECT_EQ(copy.Axes(1)->LocationIndex(), -1);
    EXPECT_EQ(copy.Axes(2)->AxisValueMaps.Count(), 3);
    copy.Optimize();
    EXPECT_EQ(copy.Axes(0)->AxisValueMaps.Count(), 0);
    EXPECT_EQ(copy.Axes(2)->AxisValueMaps.Count(), 3);

    // Axes 0 and 2 share ordering 2, while axis 1 gets the lowest. Sorted, slnt comes first, then
    // wght with location 0 before wdth with location 1.
    axes.Axes(0)->axisOrdering = 2;
    axes.Axes(1)->axisOrdering = 0;
    axes.Axes(2)->axisOrdering = 2;
    TVariationAxesRef refs;
    for (TVariationAxis* axis : axes) {
        refs.Add(axis);
    }
    refs.SortByOrder();
    EXPECT_EQ(refs.Axes(0), axes.Axes(1));
    EXPECT_EQ(refs.Axes(1), axes.Axes(0)); // equal orderings: by location index
    EXPECT_EQ(refs.Axes(2), axes.Axes(2));
    EXPECT_EQ(axes.Count(), 3); // the references own nothing
}

TEST(VariationAxesStream, WritesVersionThreeAndReadsOlderVersions) {
    TVariationAxes axes;
    FillThreeAxes(axes);
    TMemoryStream written;
    axes.SaveToProjectStream(written);
    std::vector<uint8_t> bytes = written.ToBytes();
    ASSERT_GE(bytes.size(), 8u);
    // The little-endian header: version 3, then a count of 3 that includes the unused slnt.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{3, 0, 0, 0, 3, 0, 0, 0}));
    std::vector<uint8_t> axisBytes;
    // Saves each axis by itself and joins the results. After the 8 header bytes the stream must be
    // exactly this, with nothing between or after the axes.
    for (const TVariationAxis* axis : axes) {
        TMemoryStream one;
        axis->SaveToProjectStream(one);
        const std::vector<uint8_t> b = one.ToBytes();
        axisBytes.insert(axisBytes.end(), b.begin(), b.end());
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()), axisBytes);

    TBytesStream s(bytes);
    TVariationAxes read;
    read.LoadFromProjectStream(s);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Axes(2)->LocationIndex(), 1); // renumbered
    EXPECT_EQ(read.Axes(1)->ItemIndex(), 1);
    EXPECT_EQ(read.Axes(2)->AxisValueMaps.Count(), 3);

    // Version 2: no discrete flag; the names in today's form.
    TVariationAxes v2;
    std::vector<uint8_t> old = {2, 0, 0, 0, 1, 0, 0, 0, 'w', 'g', 'h', 't', 0, 0, 0, 0, 7, 0, 0, 0, 1};
    // Appends the three limits as 64-bit doubles, low byte first. Shifting the bits instead of
    // copying memory gives the same bytes on any machine.
    for (double d : {100.0, 400.0, 900.0}) {
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        for (int i = 0; i < 8; ++i) {
            old.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
    }
    old.insert(old.end(), {0, 0, 0, 0, 0});
    TBytesStream s2(old);
    v2.LoadFromProjectStream(s2);
    ASSERT_EQ(v2.Count(), 1);
    EXPECT_EQ(v2.Axes(0)->axisOrdering, 7);
    EXPECT_EQ(v2.Axes(0)->maxValue, 900);
    // The reader must use up exactly these bytes. If it expected the flag that version 2 lacks, it
    // would shift every later field or run past the end.
    EXPECT_EQ(s2.Remaining(), 0);
}

TEST(VariationAxesStream, RejectsNewerVersionsAndHostileCounts) {
    // Covers a version above the current 3, one below the oldest, and a count of 0x7FFFFFFF with
    // only three bytes behind it. says is the part of the message that shows which check refused
    // the input.
    struct Case {
        std::vector<uint8_t> bytes;
        const char16_t* says;
    } cases[] = {
        {{4, 0, 0, 0, 0, 0, 0, 0}, u"version 4"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, u"version 0"},
        {{3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}, u"count"},
    };
    for (const Case& c : cases) {
        TBytesStream s(c.bytes);
        TVariationAxes axes;
        try {
            axes.LoadFromProjectStream(s);
            // Reached only when the input was accepted. It records a failure without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(c.says), std::u16string::npos);
        }
        // A refused stream must leave the list empty, with no half-read axes in it.
        EXPECT_EQ(axes.Count(), 0);
    }
}

} // namespace QM_UNITY_ID
