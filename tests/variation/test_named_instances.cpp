// Named instances: the instance record and its list, naming, the axis mirroring, the value maps taken
// from the instances' weight and width classes, and the project stream in every version it was written in.

#include "variation/named_instances.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/combined_property.h"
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

// Axes wght 100/400/900 and wdth 50/100/200, both used, numbered.
struct InstanceAxesFixture {
    // The axes are added after the instance list already holds their address, so the list works
    // with whatever axes stand there when it is used. Appending with -1 puts wght at index 0 and
    // wdth at index 1, the order the coordinates below rely on.
    InstanceAxesFixture() {
        TVariationAxis* wght = axes.AddVariationAxis(-1);
        wght->AxisTag = Tag("wght");
        wght->minValue = 100;
        wght->defaultValue = 400;
        wght->maxValue = 900;
        TVariationAxis* wdth = axes.AddVariationAxis(-1);
        wdth->AxisTag = Tag("wdth");
        wdth->minValue = 50;
        wdth->defaultValue = 100;
        wdth->maxValue = 200;
        // Numbers the axes once their fields are filled in. A test that changes axisUsed later has
        // to call this again before it works with the instances.
        axes.RebuildIds();
    }
    TVariationAxes axes;
    // Declared after axes because it is built from the address of axes. Members are destroyed in
    // reverse order, so the list goes before the axes it points to.
    TVarInstances instances{&axes};
};

// The class comes before the coordinate for weight and again for width, so a call with 700, 680
// means weight class 700 located at 680 on the axis. Left out, the width is class 5 at 100. Two
// coordinates are set in any case, in the order wght, wdth. The returned pointer belongs to the
// list.
TVarInstance* AddWeightInstance(TVarInstances& aInstances, int32_t aWeightClass, float aWeight,
                                int32_t aWidthClass = 5, float aWidth = 100) {
    TVarInstance* instance = aInstances.AddInstance();
    instance->fWeightClass = aWeightClass;
    instance->fWidthClass = aWidthClass;
    instance->fCoordinates = TVarCoordinates{aWeight, aWidth};
    return instance;
}

// Copies the map into a vector so that a test can compare it, order included, with a written-out
// list of pairs.
std::vector<TAxisValueMap> MapsOf(const TVariationAxis& aAxis) {
    return {aAxis.AxisValueMaps.begin(), aAxis.AxisValueMaps.end()};
}

// Little-endian pieces of hand-built project streams.
void PutInt32(std::vector<uint8_t>& aBytes, int32_t aValue) {
    // Writes the low byte first: 1033 is 0x0409 and becomes 09 04 00 00. The cast to unsigned
    // makes the shift work on the plain bit pattern of a negative value.
    for (int i = 0; i < 4; ++i) {
        aBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i)));
    }
}
// The length counts UTF-16 units, not bytes, so "Bold" is the number 4 followed by eight bytes,
// each unit low byte first.
void PutText(std::vector<uint8_t>& aBytes, const std::u16string& aText) {
    PutInt32(aBytes, static_cast<int32_t>(aText.size()));
    for (char16_t c : aText) {
        aBytes.push_back(static_cast<uint8_t>(c));
        aBytes.push_back(static_cast<uint8_t>(c >> 8));
    }
}
// A name list with one 1033 entry, in the current form or the older (language, name ID, text) form.
void PutNames(std::vector<uint8_t>& aBytes, const std::u16string& aText, bool aOlderForm = false) {
    // The entry count comes first, then the language. The older form puts the name ID, here 2,
    // between the language and the text, so a reader that takes the wrong form would use the 2 as
    // the text length.
    PutInt32(aBytes, 1);
    PutInt32(aBytes, 1033);
    if (aOlderForm) {
        PutInt32(aBytes, 2);
    }
    PutText(aBytes, aText);
}
void PutCoordinates(std::vector<uint8_t>& aBytes, std::initializer_list<float> aValues) {
    PutInt32(aBytes, static_cast<int32_t>(aValues.size()));
    for (float v : aValues) {
        // Stores the bit pattern of the float as a 32-bit integer, so the value comes back exactly
        // and not rounded. The number of coordinates stands in front of them.
        PutInt32(aBytes, std::bit_cast<int32_t>(v));
    }
}

std::vector<uint8_t> SavedInstances(const TVarInstances& aInstances) {
    TBytesStream stream;
    aInstances.SaveToProjectStream(stream);
    return stream.Bytes();
}

// Besides loading, this checks that the reader stops exactly at the end of the bytes. A field that
// is skipped or read in the wrong width shows up here even if the values the test looks at happen
// to be right.
void LoadInstances(TVarInstances& aInstances, const std::vector<uint8_t>& aBytes) {
    TBytesStream stream(aBytes);
    aInstances.LoadFromProjectStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
}

} // namespace

TEST(NamedInstances, NewInstanceAndStandByInstanceStartAtRegular) {
    TVariationAxes axes;
    TVarInstances instances(&axes);
    const TVarInstance* instance = instances.AddInstance();
    // The cast gives both list elements the same type, which the braced list needs. The stand-by
    // instance held in fDummy must start with the same values as one from AddInstance; -1 marks a
    // name ID that has not been given out yet.
    for (const TVarInstance* i : {instance, static_cast<const TVarInstance*>(instances.fDummy.get())}) {
        EXPECT_EQ(i->fWeightClass, 400);
        EXPECT_EQ(i->fWidthClass, 5);
        EXPECT_FALSE(i->fInclude);
        EXPECT_EQ(i->SubfamilyNameID, -1);
        EXPECT_EQ(i->PostScriptNameID, -1);
    }
}

TEST(NamedInstances, AssignCopiesAllButPositionAndSelection) {
    TVarInstance source;
    // Each field gets a value different from that of a new instance, so a field that Assign leaves
    // out is noticed in the checks below.
    source.fItemIndex = 7;
    source.fSelected = true;
    source.fInclude = true;
    source.flags = 3;
    source.SubfamilyNameID = 300;
    source.PostScriptNameID = 301;
    source.fCoordinates = TVarCoordinates{700, 75};
    source.fStyleName.SetDefaultName(u"Bold");
    source.fNameWWSSubfamily.SetDefaultName(u"WWS");
    source.fWeightClass = 700;
    source.fWidthClass = 3;
    source.fFamilyClass = 0x0805;
    source.fPanose.Weight = 8;
    source.fSelection = 0x20;
    TVarInstance target;
    target.Assign(source);
    // Position and selection describe the place in a list, not the instance itself, so the target
    // keeps its own 0 and false instead of taking 7 and true.
    EXPECT_EQ(target.fItemIndex, 0);
    EXPECT_FALSE(target.fSelected);
    EXPECT_TRUE(target.fInclude);
    EXPECT_EQ(target.flags, 3);
    EXPECT_EQ(target.SubfamilyNameID, 300);
    EXPECT_EQ(target.PostScriptNameID, 301);
    EXPECT_TRUE(target.fCoordinates.Equals(&source.fCoordinates));
    EXPECT_EQ(target.fStyleName.DefaultName(), u"Bold");
    EXPECT_EQ(target.fNameWWSSubfamily.DefaultName(), u"WWS");
    EXPECT_EQ(target.fWeightClass, 700);
    EXPECT_EQ(target.fWidthClass, 3);
    EXPECT_EQ(target.fFamilyClass, 0x0805);
    EXPECT_EQ(target.fPanose, source.fPanose);
    EXPECT_EQ(target.fSelection, 0x20u);
}

TEST(NamedInstances, AddToNameReusesSubfamilyAndPostScriptIdsOnlyWhereTheModeAllows) {
    TNameList names;
    // Platform 3 with encoding 1 is Windows Unicode and 1033 is US English. The three records put
    // the same kind of text under different name IDs, so that only the ID decides whether a record
    // may be reused.
    names.AddPlatform(3, 1);
    names.SetNameString(3, 1, 1033, 1, u"Bold");     // family: not a subfamily ID
    names.SetNameString(3, 1, 1033, 2, u"Italic");   // subfamily
    names.SetNameString(3, 1, 1033, 6, u"Fam-Bold"); // PostScript name
    TVariationAxes axes;
    TVarInstances instances(&axes);
    TVarInstance* bold = instances.AddInstance();
    bold->fInclude = true;
    bold->fStyleName.SetDefaultName(u"Bold");
    bold->fNamePostScript.SetDefaultName(u"Fam-Bold");
    TVarInstance* italic = instances.AddInstance();
    italic->fInclude = true;
    italic->fStyleName.SetDefaultName(u"Italic");
    TVarInstance* excluded = instances.AddInstance();
    excluded->fStyleName.SetDefaultName(u"Thin");

    // Looks up or adds the names of the included instances and writes the resulting IDs back into
    // them. The instance that is not included keeps -1.
    instances.AddToName(names);
    // The text "Bold" is already in the table, but under ID 1, which is not a subfamily name. A
    // new record is made at 256, the first ID above the reserved range, while "Fam-Bold" is found
    // under ID 6 and shared.
    EXPECT_EQ(bold->SubfamilyNameID, 256);
    EXPECT_EQ(bold->PostScriptNameID, 6);
    EXPECT_EQ(italic->SubfamilyNameID, 2);
    // An included instance without a PostScript name gets the marker value instead of a new
    // record, so an empty name does not use up an ID.
    EXPECT_EQ(italic->PostScriptNameID, kNoPostScriptNameID);
    EXPECT_EQ(excluded->SubfamilyNameID, -1);
    // IDs 6 and 0xFFFF need no postScriptNameID fields in fvar.
    EXPECT_FALSE(instances.IncludesPostScriptNames());
    EXPECT_EQ(instances.IncludesCount(), 2);

    // Now the name has text that no record holds, so it takes the next free ID after 256. An ID
    // such as 257 has to be stored per instance, which turns IncludesPostScriptNames to true.
    italic->fNamePostScript.SetDefaultName(u"Fam-Italic");
    italic->AddToName(names);
    EXPECT_EQ(italic->PostScriptNameID, 257);
    EXPECT_TRUE(instances.IncludesPostScriptNames());
    // The question is asked of included instances alone: taking italic out removes the one ID that
    // needed the field, though its value is still 257.
    italic->fInclude = false;
    EXPECT_FALSE(instances.IncludesPostScriptNames());
}

TEST(NamedInstances, ProcessNamingTakesTheStyleAndPostScriptNamesOfEveryInstance) {
    TVariationAxes axes;
    TVarInstances instances(&axes);
    TVarInstance* a = instances.AddInstance();
    a->SubfamilyNameID = 260;
    a->PostScriptNameID = 261;
    TVarInstance* b = instances.AddInstance();
    b->SubfamilyNameID = 260;
    // Both instances refer to ID 260, so one call has to fill both style names and must not stop
    // at the first match. 1031 is German, and the text goes into that language's entry.
    EXPECT_TRUE(instances.ProcessNaming(1031, 260, u"Fett"));
    EXPECT_TRUE(instances.ProcessNaming(1033, 261, u"Fam-Bold"));
    // No instance refers to 262, so nothing is taken and the result is false.
    EXPECT_FALSE(instances.ProcessNaming(1033, 262, u"None"));
    EXPECT_EQ(a->fStyleName.NameByLanguage(1031), u"Fett");
    EXPECT_EQ(b->fStyleName.NameByLanguage(1031), u"Fett");
    EXPECT_EQ(a->fNamePostScript.DefaultName(), u"Fam-Bold");
    // The PostScript ID of b is still -1, so the text for 261 must not reach it.
    EXPECT_TRUE(b->fNamePostScript.IsEmpty());
}

TEST(NamedInstances, LookupsAndOrdering) {
    InstanceAxesFixture f;
    AddWeightInstance(f.instances, 700, 700)->fStyleName.SetDefaultName(u"Bold");
    AddWeightInstance(f.instances, 400, 400, 3, 75)->fStyleName.SetDefaultName(u"Condensed");
    AddWeightInstance(f.instances, 400, 400)->fStyleName.SetDefaultName(u"Regular");

    // Coordinates are compared with a small tolerance: 100.00005 still finds the instance at 100,
    // which is at index 2. The one at index 1 shares the weight but is 75 wide. A list with fewer
    // coordinates than the instance does not match, even if the ones it has agree.
    EXPECT_EQ(f.instances.FindByCoordinates(TVarCoordinates{400, 100.00005f}), 2);
    EXPECT_EQ(f.instances.FindByCoordinates(TVarCoordinates{400}), -1);
    TVarInstance* found = nullptr;
    EXPECT_TRUE(f.instances.FindByCoordinates(TVarCoordinates{700, 100}, found));
    EXPECT_EQ(found, f.instances.Instances(0));
    EXPECT_EQ(f.instances.FindBySubfamilyName(u"Bold"), f.instances.Instances(0));
    // The style name is compared with case, so "bold" does not find "Bold".
    EXPECT_EQ(f.instances.FindBySubfamilyName(u"bold"), nullptr);

    // An existing instance at the location is returned as it is. At 900, 100 there is none, so a
    // fourth is added with exactly those coordinates and no style name.
    EXPECT_EQ(f.instances.ForceInstance(TVarCoordinates{700, 100}), f.instances.Instances(0));
    TVarInstance* black = f.instances.ForceInstance(TVarCoordinates{900, 100});
    EXPECT_EQ(f.instances.Count(), 4);
    EXPECT_EQ(black->fCoordinates.Vector(), (std::vector<float>{900, 100}));

    // Moves the instance at this location to the front. The sort that follows therefore starts
    // from an order it has to change.
    f.instances.SetFirst(TVarCoordinates{400, 100});
    EXPECT_EQ(f.instances.Instances(0)->fStyleName.DefaultName(), u"Regular");

    // Afterwards the locations rise: 400/75, 400/100, 700/100, 900/100. The two instances of
    // weight 400 are told apart by their width, and the last has the empty name because
    // ForceInstance made it.
    f.instances.SortByTags();
    std::vector<std::u16string> order;
    for (const TVarInstance* i : f.instances) {
        order.push_back(i->fStyleName.DefaultName());
    }
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Condensed", u"Regular", u"Bold", u""}));
}

TEST(NamedInstances, SelectionFollowsPositionsAfterDeletion) {
    InstanceAxesFixture f;
    for (float w : {300.f, 400.f, 700.f}) {
        AddWeightInstance(f.instances, 400, w);
    }
    // The selection is kept as a flag on the instance, not as an index. When the first instance is
    // deleted, the flagged one moves from position 2 to 1 and stays selected.
    f.instances.Instances(2)->fSelected = true;
    EXPECT_EQ(f.instances.SingleSelected(), f.instances.Instances(2));
    f.instances.DeleteInstance(0);
    TIntegerList selection;
    // The second argument sets the direction: true fills the list from the flags, false sets the
    // flags from the list.
    f.instances.SyncSelection(selection, true);
    EXPECT_EQ(selection.Vector(), (std::vector<int32_t>{1}));

    selection = TIntegerList{0, 1};
    f.instances.SyncSelection(selection, false);
    EXPECT_TRUE(f.instances.Instances(0)->fSelected);
    // With two instances selected there is no single one to return, so the result is null.
    EXPECT_EQ(f.instances.SingleSelected(), nullptr);
    selection = TIntegerList{2};
    // Two instances are left, so the valid positions are 0 and 1, and 2 must raise rather than be
    // ignored.
    EXPECT_THROW(f.instances.SyncSelection(selection, false), EArgumentOutOfRangeException);
}

TEST(NamedInstances, AxisEditsAreMirroredInEveryInstance) {
    InstanceAxesFixture f;
    AddWeightInstance(f.instances, 400, 400, 5, 100);
    AddWeightInstance(f.instances, 700, 700, 5, 120);
    // The first call appends a coordinate, the second puts one in front, and both start at 0. The
    // second instance goes from 700, 120 to 700, 120, 0 and then to 0, 700, 120, 0.
    f.instances.AddVariationAxis(-1);
    f.instances.AddVariationAxis(0);
    EXPECT_EQ(f.instances.Instances(1)->fCoordinates.Vector(), (std::vector<float>{0, 700, 120, 0}));
    // Takes the coordinate at index 2, the 120, and puts it at index 0; the others close up behind
    // it. Deleting index 1 then removes the 0 that had been added in front.
    f.instances.MoveVariationAxis(2, 0);
    EXPECT_EQ(f.instances.Instances(1)->fCoordinates.Vector(), (std::vector<float>{120, 0, 700, 0}));
    f.instances.DeleteVariationAxis(1);
    EXPECT_EQ(f.instances.Instances(1)->fCoordinates.Vector(), (std::vector<float>{120, 700, 0}));
    EXPECT_EQ(f.instances.Instances(0)->fCoordinates.Vector(), (std::vector<float>{100, 400, 0}));
}

TEST(NamedInstances, CombinedPropertiesFoldTheSelectedInstances) {
    InstanceAxesFixture f;
    TVarInstance* a = AddWeightInstance(f.instances, 700, 700, 5, 100);
    TVarInstance* b = AddWeightInstance(f.instances, 700, 600, 5, 100);
    // This one stays unselected. If it were counted, the weight class would no longer be the same
    // for everyone and the check for 700 would fail.
    AddWeightInstance(f.instances, 100, 100);
    a->fSelected = b->fSelected = true;
    a->fFamilyClass = 0x0805;
    b->fFamilyClass = 0x0803;
    const TCombinedInstanceProperties p = f.instances.CalcCombinedProperties();
    // There is one entry per axis, in axis order. The weights 700 and 600 differ while both widths
    // are 100, so a value is reported for the second entry.
    ASSERT_EQ(p.fAxesLocation.size(), 2u);
    EXPECT_EQ(p.fAxesLocation[0].fCombined, TCombinedProperty::cpMultiple);
    EXPECT_EQ(p.fAxesLocation[1].fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(p.fAxesLocation[1].fValue, 100);
    EXPECT_EQ(p.fWeightClass.fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(p.fWeightClass.fValue, 700);
    // The family class is folded as two separate bytes: 0x0805 and 0x0803 share the high byte 8
    // but differ in the low byte, so the main class has a value and the subclass is multiple.
    EXPECT_EQ(p.fFamilyClass.fMain.fValue, 8);
    EXPECT_EQ(p.fFamilyClass.fSub.fCombined, TCombinedProperty::cpMultiple);
    EXPECT_EQ(p.fInclude.fCombined, TCombinedProperty::cpSame);
}

// ForceAxisMappings gives a weight axis without a map the (class, coordinate) pairs of the instances.
TEST(NamedInstancesAxisMappings, WeightClassesBecomeTheWeightMap) {
    InstanceAxesFixture f;
    // The instances are added out of order, yet the map has to come out sorted by class. None of
    // the three is included, as new instances start that way, and they still give their pairs.
    AddWeightInstance(f.instances, 700, 680);
    AddWeightInstance(f.instances, 300, 320)->fInclude = false;
    AddWeightInstance(f.instances, 400, 400);
    f.instances.ForceAxisMappings();
    EXPECT_EQ(MapsOf(*f.axes.Axes(0)), (std::vector<TAxisValueMap>{{300, 320}, {400, 400}, {700, 680}}));
    // All widths are class 5 at 100: a linear map, cleared.
    EXPECT_TRUE(f.axes.Axes(1)->AxisValueMaps.IsEmpty());
}

TEST(NamedInstancesAxisMappings, WidthClassesMapThroughTheirPercentages) {
    InstanceAxesFixture f;
    // The input of a width pair is the percentage that belongs to the class, not the class number:
    // 3 is 75, 5 is 100 and 7 is 125. Class 3 at coordinate 80 therefore gives the pair 75, 80.
    AddWeightInstance(f.instances, 400, 400, 3, 80);
    AddWeightInstance(f.instances, 400, 400, 5, 100);
    AddWeightInstance(f.instances, 400, 400, 7, 120);
    f.instances.ForceAxisMappings();
    EXPECT_EQ(MapsOf(*f.axes.Axes(1)), (std::vector<TAxisValueMap>{{75, 80}, {100, 100}, {125, 120}}));
}

TEST(NamedInstancesAxisMappings, AnExistingMapOrAnUnusedAxisIsLeftAlone) {
    InstanceAxesFixture f;
    f.axes.Axes(0)->AddMap(100, 150);
    f.axes.Axes(1)->axisUsed = false;
    // Renumbering takes the unused width axis out of the count, which is why the instance below
    // has a single coordinate.
    f.axes.RebuildIds();
    TVarInstance* instance = f.instances.AddInstance();
    instance->fWeightClass = 300;
    instance->fWidthClass = 3;
    instance->fCoordinates = TVarCoordinates{350};
    f.instances.ForceAxisMappings();
    // The instance would offer 300 to 350, but an axis that already has a map keeps exactly that
    // map and nothing is merged into it.
    EXPECT_EQ(MapsOf(*f.axes.Axes(0)), (std::vector<TAxisValueMap>{{100, 150}}));
    EXPECT_TRUE(f.axes.Axes(1)->AxisValueMaps.IsEmpty());
}

// Instances that do not describe a map leave the axis linear: a map with one input at two outputs, or
// with outputs that fall or stay, would send the axis backwards.
TEST(NamedInstancesAxisMappings, ClassesThatDoNotRiseWithTheLocationLeaveTheAxisLinear) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, float>> classAndWeight;
    };
    // The first case gives input 400 the outputs 380 and 450. In the second the output falls from
    // 500 to 400 as the class rises, and in the third it stays at 350 for two classes.
    const std::vector<Case> cases = {
        {"one class at two locations", {{300, 300}, {400, 380}, {400, 450}, {700, 700}}},
        {"locations fall", {{300, 500}, {400, 400}, {700, 700}}},
        {"two classes at one location", {{300, 350}, {400, 350}, {700, 700}}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, because a map left on the axis by one case would keep the
        // next from being worked out at all.
        InstanceAxesFixture f;
        for (const auto& [weightClass, weight] : c.classAndWeight) {
            AddWeightInstance(f.instances, weightClass, weight);
        }
        f.instances.ForceAxisMappings();
        EXPECT_TRUE(f.axes.Axes(0)->AxisValueMaps.IsEmpty()) << c.what;
    }
    // The same class at the same location twice is one pair.
    InstanceAxesFixture f;
    AddWeightInstance(f.instances, 300, 320);
    AddWeightInstance(f.instances, 300, 320);
    AddWeightInstance(f.instances, 700, 700);
    f.instances.ForceAxisMappings();
    EXPECT_EQ(MapsOf(*f.axes.Axes(0)), (std::vector<TAxisValueMap>{{300, 320}, {700, 700}}));
}

// ---------------------------------------------------------------------------------------------------
// Project stream

TEST(NamedInstancesStream, VersionFourRoundTripsWithBigEndianFlags) {
    InstanceAxesFixture f;
    TVarInstance* a = AddWeightInstance(f.instances, 700, 650, 3, 80);
    // The two bytes differ, so the order in which they are written can be seen in the saved bytes.
    a->flags = 0x0102;
    a->fInclude = true;
    a->fStyleName.SetDefaultName(u"Bold");
    a->fNamePostScript.SetDefaultName(u"Fam-Bold");
    a->fNameTypographicFamily.SetDefaultName(u"Fam");
    a->fNameTypographicSubfamily.SetDefaultName(u"Bold Cond");
    a->fNameCompatibleFull.SetDefaultName(u"Full");
    a->fNameWWSSubfamily.SetDefaultName(u"WWS");
    a->fFamilyClass = 0x0805;
    a->fPanose.FamilyType = 2;
    a->fPanose.XHeight = 9;
    a->fSelected = true;
    a->SubfamilyNameID = 300;
    AddWeightInstance(f.instances, 400, 400);

    const std::vector<uint8_t> bytes = SavedInstances(f.instances);
    ASSERT_GE(bytes.size(), 10u);
    // The version 4 and the count 2 are written low byte first, the flags right after them high
    // byte first: 01 02 for 0x0102. That makes 4 + 4 + 2 bytes.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)),
              (std::vector<uint8_t>{4, 0, 0, 0, 2, 0, 0, 0, 0x01, 0x02}));

    TVarInstances loaded(&f.axes);
    LoadInstances(loaded, bytes);
    ASSERT_EQ(loaded.Count(), 2);
    const TVarInstance* b = loaded.Instances(0);
    EXPECT_EQ(b->flags, 0x0102);
    EXPECT_TRUE(b->fInclude);
    EXPECT_TRUE(b->fCoordinates.Equals(&a->fCoordinates));
    EXPECT_EQ(b->fStyleName.DefaultName(), u"Bold");
    EXPECT_EQ(b->fNamePostScript.DefaultName(), u"Fam-Bold");
    EXPECT_EQ(b->fNameTypographicFamily.DefaultName(), u"Fam");
    EXPECT_EQ(b->fNameTypographicSubfamily.DefaultName(), u"Bold Cond");
    EXPECT_EQ(b->fNameCompatibleFull.DefaultName(), u"Full");
    EXPECT_EQ(b->fNameWWSSubfamily.DefaultName(), u"WWS");
    EXPECT_EQ(b->fWeightClass, 700);
    EXPECT_EQ(b->fWidthClass, 3);
    EXPECT_EQ(b->fFamilyClass, 0x0805);
    EXPECT_EQ(b->fPanose, a->fPanose);
    // Not streamed.
    EXPECT_FALSE(b->fSelected);
    // The ID was 300 when saved. It belongs to a name table and is given out anew by AddToName, so
    // a loaded instance starts at -1. The item index is not taken from the source either but
    // follows the position in the list.
    EXPECT_EQ(b->SubfamilyNameID, -1);
    EXPECT_EQ(loaded.Instances(1)->fItemIndex, 1);
    // Saving the loaded list must give the same bytes, which also covers the second instance and
    // the fields not compared one by one.
    EXPECT_EQ(SavedInstances(loaded), bytes);
}

// The older forms, built byte by byte: version 3 has no include flag nor typographic names, version 2
// ends after the two names, version 1 stores them in the older name-list form.
TEST(NamedInstancesStream, OlderVersionsReadWhatTheyHoldAndKeepTheInitialValues) {
    std::vector<uint8_t> v3;
    PutInt32(v3, 3);
    PutInt32(v3, 1);
    // The flags with the high bit set: 80 01 has to read as 0x8001, not as a negative number.
    v3.push_back(0x80);
    v3.push_back(0x01);
    PutCoordinates(v3, {700, 80});
    PutNames(v3, u"Bold");
    PutNames(v3, u"Fam-Bold");
    // Nine name lists with different texts, so that a name read into the neighbouring field is
    // noticed. They stand between the PostScript name and the two classes.
    const char16_t* nine[] = {u"F", u"S", u"U", u"Full", u"V", u"C", u"CID", u"WF", u"WS"};
    for (const char16_t* name : nine) {
        PutNames(v3, name);
    }
    PutInt32(v3, 700);
    PutInt32(v3, 3);
    // The ten PANOSE bytes count from 1 to 10, so the first field must read 1 and the last 10. The
    // family class after them takes four bytes, low byte first.
    for (uint8_t b = 1; b <= 10; ++b) {
        v3.push_back(b);
    }
    PutInt32(v3, 0x0102);

    // This axis list is empty, yet the two coordinates are read in full, since their number comes
    // from the stream and not from the axes.
    TVariationAxes axes;
    TVarInstances instances(&axes);
    LoadInstances(instances, v3);
    ASSERT_EQ(instances.Count(), 1);
    const TVarInstance* i3 = instances.Instances(0);
    EXPECT_EQ(i3->flags, 0x8001);
    EXPECT_EQ(i3->fCoordinates.Vector(), (std::vector<float>{700, 80}));
    EXPECT_FALSE(i3->fInclude);
    EXPECT_TRUE(i3->fNameTypographicFamily.IsEmpty());
    EXPECT_TRUE(i3->fNameTypographicSubfamily.IsEmpty());
    EXPECT_EQ(i3->fNameFontFamily.DefaultName(), u"F");
    EXPECT_EQ(i3->fNameCompatibleFull.DefaultName(), u"C");
    EXPECT_EQ(i3->fNamePostScriptCIDFindfontName.DefaultName(), u"CID");
    EXPECT_EQ(i3->fNameWWSSubfamily.DefaultName(), u"WS");
    EXPECT_EQ(i3->fWeightClass, 700);
    EXPECT_EQ(i3->fWidthClass, 3);
    EXPECT_EQ(i3->fPanose.FamilyType, 1);
    EXPECT_EQ(i3->fPanose.XHeight, 10);
    EXPECT_EQ(i3->fFamilyClass, 0x0102);

    for (const int32_t version : {1, 2}) {
        std::vector<uint8_t> old;
        PutInt32(old, version);
        // Two instances are needed here: if the first were read too long or too short, the second
        // would start at the wrong byte and its style name would be wrong.
        PutInt32(old, 2);
        for (const float weight : {300.f, 700.f}) {
            old.push_back(0);
            old.push_back(0);
            PutCoordinates(old, {weight});
            PutNames(old, weight < 500 ? u"Light" : u"Bold", version < 2);
            PutNames(old, u"", version < 2);
        }
        TVarInstances loaded(&axes);
        LoadInstances(loaded, old);
        ASSERT_EQ(loaded.Count(), 2) << version;
        EXPECT_EQ(loaded.Instances(0)->fStyleName.DefaultName(), u"Light") << version;
        EXPECT_EQ(loaded.Instances(1)->fStyleName.DefaultName(), u"Bold") << version;
        for (const TVarInstance* instance : loaded) {
            // The instance at 700 also reads class 400, because the class is not guessed from the
            // coordinate.
            EXPECT_EQ(instance->fWeightClass, 400) << version;
            EXPECT_EQ(instance->fWidthClass, 5) << version;
            EXPECT_FALSE(instance->fInclude) << version;
        }
    }
}

// Instances of streams without weight classes all read 400: they describe no weight map, and the weight
// axis stays linear.
TEST(NamedInstancesStream, InstancesWithoutWeightClassesLeaveTheWeightAxisLinear) {
    InstanceAxesFixture f;
    std::vector<uint8_t> v2;
    PutInt32(v2, 2);
    PutInt32(v2, 3);
    for (const float weight : {300.f, 400.f, 700.f}) {
        v2.push_back(0);
        v2.push_back(0);
        PutCoordinates(v2, {weight, 100});
        PutNames(v2, u"Style");
        PutNames(v2, u"");
    }
    // The three instances stand at 300, 400 and 700 but share class 400, which is one input with
    // three outputs.
    LoadInstances(f.instances, v2);
    f.instances.ForceAxisMappings();
    EXPECT_TRUE(f.axes.Axes(0)->AxisValueMaps.IsEmpty());
}

TEST(NamedInstancesStream, BadStreamsRaiseNamingWhatFailed) {
    TVariationAxes axes;
    TVarInstances instances(&axes);
    AddWeightInstance(instances, 400, 400);
    std::vector<uint8_t> newer = SavedInstances(instances);
    // Byte 0 is the low byte of the version, so 4 becomes 5. Bytes 4 and 5 are the low half of the
    // count, which turns into 65535, far more instances than the few bytes behind it can hold.
    newer[0] = 5;
    std::vector<uint8_t> hugeCount = SavedInstances(instances);
    hugeCount[4] = 0xFF;
    hugeCount[5] = 0xFF;
    std::vector<uint8_t> truncated = SavedInstances(instances);
    // Cuts into the last field, so everything before it still reads well and the error comes at
    // the very end.
    truncated.resize(truncated.size() - 3);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"newer version", newer, "version 5 is newer than 4"},
        {"count beyond the stream", hugeCount, "count 65535 exceeds"},
        {"truncated", truncated, ""},
    };
    for (const Case& c : cases) {
        TVarInstances loaded(&axes);
        TBytesStream stream(c.bytes);
        try {
            loaded.LoadFromProjectStream(stream);
            // Reached when the load returns without raising, which is a failure too. An exception
            // of another type is not caught here and fails the test as well.
            ADD_FAILURE() << c.what;
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(NamedInstancesStream, UndoStreamCarriesOnlyTheCoordinates) {
    InstanceAxesFixture f;
    AddWeightInstance(f.instances, 300, 300, 5, 100);
    AddWeightInstance(f.instances, 700, 700, 3, 80);
    TBytesStream stream;
    f.instances.SaveToUndoStreamAxis(stream);
    // Each instance takes a four-byte count and two four-byte floats, so two of them take 24
    // bytes. There is no room for a count of instances: loading fills the ones already in the
    // list.
    EXPECT_EQ(stream.Size(), 2 * (4 + 2 * 4));
    // Drops the width coordinate from the instances, so that the load has to bring back the number
    // of coordinates as well as their values.
    f.instances.DeleteVariationAxis(1);
    // Changed after saving. The load must leave 500 in place, as the stream holds no classes.
    f.instances.Instances(0)->fWeightClass = 500;
    stream.SetPosition(0);
    f.instances.LoadFromUndoStreamAxis(stream);
    EXPECT_EQ(f.instances.Instances(0)->fCoordinates.Vector(), (std::vector<float>{300, 100}));
    EXPECT_EQ(f.instances.Instances(1)->fCoordinates.Vector(), (std::vector<float>{700, 80}));
    EXPECT_EQ(f.instances.Instances(0)->fWeightClass, 500);
}

} // namespace QM_UNITY_ID
