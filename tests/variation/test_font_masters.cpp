// The master list: creating, finding, naming, ordering and deleting masters, the default master, the
// stream forms and what the reader makes of a stored default flag that does not decide.

#include "variation/font_masters.h"

#include "fontdata/records/combined_property.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/warning_collector.h"
#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/variation_axes.h"
#include "variation/variation_metrics.h"

#include "masters_test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::masters_testing;

namespace QM_UNITY_ID {
namespace {

// Two used axes, wght 100/400/900 and wdth 50/100/200, and an empty master list over them.
class FontMastersTest : public ::testing::Test {
protected:
    FontMastersTest() : masters(&axes) {
        FillTestAxes(axes, {{"wght", 100, 400, 900}, {"wdth", 50, 100, 200}});
    }

    std::vector<std::u16string> Names() const {
        std::vector<std::u16string> names;
        for (const TFontMaster* master : masters) {
            names.push_back(master->Name());
        }
        return names;
    }
    std::vector<int32_t> ItemIndexes() const {
        std::vector<int32_t> indexes;
        for (const TFontMaster* master : masters) {
            indexes.push_back(master->ItemIndex());
        }
        return indexes;
    }

    TVariationAxes axes;
    TFontMasters masters;
};

TFontMaster* AddNamedMaster(TFontMasters& aMasters, const TVarTuple& aTuple, const std::u16string& aName) {
    TFontMaster* master = aMasters.AddMasterEx(aTuple, false);
    master->SetName(aName);
    return master;
}

} // namespace

TEST_F(FontMastersTest, AddDefaultIsAtTheDesignDefaultsSelectedAndDefault) {
    TFontMaster* master = masters.AddDefault();
    ASSERT_EQ(masters.Count(), 1);
    EXPECT_EQ(master->Tuple()->Vector(), (std::vector<double>{0, 0}));
    EXPECT_EQ(master->Coordinates()->Vector(), (std::vector<float>{400, 100}));
    EXPECT_TRUE(master->Selected());
    EXPECT_TRUE(master->IsDefault());
    EXPECT_TRUE(master->IsPrimary());
    EXPECT_EQ(masters.DefaultMaster(), master);
    EXPECT_EQ(master->Name(), u"");
    EXPECT_EQ(master->Owner(), &masters);
}

TEST_F(FontMastersTest, AddAndInsertMastersCopyOrKeepMetricsAndRenumber) {
    TFontMaster* def = masters.AddDefault();
    def->Metrics()->f_xhgt = 480;
    def->MetricsEx()->fAscender = 800;
    TFontMaster* bold = masters.AddMaster(TVarTuple{1, 0});
    EXPECT_EQ(bold->Coordinates()->Vector(), (std::vector<float>{900, 100}));
    EXPECT_EQ(bold->Metrics()->f_xhgt, 480);
    EXPECT_EQ(bold->MetricsEx()->fAscender, 800);
    TFontMaster* copy = masters.AddMaster();
    EXPECT_TRUE(copy->Tuple()->Equals(def->Tuple()));
    EXPECT_EQ(copy->Metrics()->f_xhgt, 480);
    TFontMaster* inserted = masters.InsertMaster(0);
    EXPECT_EQ(masters[0], inserted);
    EXPECT_TRUE(inserted->Tuple()->Equals(def->Tuple()));
    EXPECT_EQ(inserted->Metrics()->f_xhgt, 0); // initial metrics
    EXPECT_EQ(ItemIndexes(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_THROW(masters.InsertMasterEx(9, TVarTuple{0, 0}, false), EArgumentOutOfRangeException);
    EXPECT_EQ(masters.Count(), 4);
}

TEST_F(FontMastersTest, LookupsByTupleCoordinatesNameIdAndLayer) {
    TFontMaster* def = masters.AddDefault();
    TFontMaster* bold = AddNamedMaster(masters, TVarTuple{1, 0}, u"Bold");
    bold->SetID(u"m2");
    TFontMaster* found = nullptr;
    // Within just under one F2Dot14 step.
    EXPECT_TRUE(masters.FindByTuple(TVarTuple{1 - 0.9 / 16384, 0}, found));
    EXPECT_EQ(found, bold);
    EXPECT_FALSE(masters.FindByTuple(TVarTuple{1 - 1.0 / 16384, 0}, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(masters.FindByTuple(TVarTuple{1}, found));
    EXPECT_TRUE(masters.FindByCoordinates(TVarCoordinates{900.00005f, 100}, found));
    EXPECT_EQ(found, bold);
    EXPECT_FALSE(masters.FindByCoordinates(TVarCoordinates{900.01f, 100}, found));
    EXPECT_TRUE(masters.FindByName(u"Bold", found));
    EXPECT_FALSE(masters.FindByName(u"bold", found));
    EXPECT_TRUE(masters.FindByID(u"m2", found));
    EXPECT_EQ(found, bold);
    EXPECT_TRUE(masters.FindByLayer(def, found));
    EXPECT_EQ(found, def);
    TFontMaster stranger(&masters);
    EXPECT_FALSE(masters.FindByLayer(&stranger, found));
    EXPECT_FALSE(masters.FindByLayer(def->Metrics(), found));
}

TEST_F(FontMastersTest, NextAndPreviousWrapAroundAndAnEmptyListRaises) {
    TVariationMetricsInterpolated notInList(TVarTuple{0, 0});
    EXPECT_THROW(masters.FindNextLayer(&notInList), EArgumentOutOfRangeException);
    EXPECT_THROW(masters.FindPreviousLayer(&notInList), EArgumentOutOfRangeException);
    TFontMaster* a = masters.AddDefault();
    TFontMaster* b = masters.AddMaster(TVarTuple{1, 0});
    TFontMaster* c = masters.AddMaster(TVarTuple{-1, 0});
    EXPECT_EQ(masters.FindNextLayer(a), b);
    EXPECT_EQ(masters.FindNextLayer(c), a);
    EXPECT_EQ(masters.FindPreviousLayer(a), c);
    EXPECT_EQ(masters.FindPreviousLayer(b), a);
    EXPECT_EQ(masters.FindNextLayer(&notInList), a);
    EXPECT_EQ(masters.FindPreviousLayer(&notInList), a);
}

TEST_F(FontMastersTest, ForceByLocationFindsOrAddsANamedMaster) {
    TFontMaster* def = masters.AddDefault();
    def->Metrics()->f_cpht = 700;
    TDSLocation bold;
    const std::u16string boldName = u"Bold";
    bold.SetName(boldName);
    bold.AddAxisValue(Tag("wght"), 700, TLocationUnit::luDesign, TPositionSpecifier::psNone);
    bold.AddAxisValue(Tag("ital"), 1, TLocationUnit::luDesign, TPositionSpecifier::psNone); // no such axis
    TFontMaster* added = masters.ForceByLocation(bold, true);
    ASSERT_EQ(masters.Count(), 2);
    EXPECT_EQ(added->Name(), u"Bold");
    EXPECT_EQ(added->Coordinates()->Vector(), (std::vector<float>{700, 100})); // wdth keeps the default's
    EXPECT_DOUBLE_EQ((*added->Tuple())[0], 0.6);
    EXPECT_EQ(added->Metrics()->f_cpht, 700);
    EXPECT_EQ(masters.ForceByLocation(bold, true), added);

    // Same place, other name: only found when the name need not match.
    TDSLocation unnamed;
    unnamed.AddAxisValue(Tag("wght"), 700, TLocationUnit::luDesign, TPositionSpecifier::psNone);
    EXPECT_EQ(masters.FindByLocation(unnamed, true), nullptr);
    EXPECT_EQ(masters.FindByLocation(unnamed, false), added);
    // The default location with the default's name (empty) is the default master.
    EXPECT_EQ(masters.FindByLocation(TDSLocation(), true), def);
}

TEST_F(FontMastersTest, UniqueNamesNumberTheRepeats) {
    TFontMaster* a = AddNamedMaster(masters, TVarTuple{0, 0}, u"Bold");
    TFontMaster* b = AddNamedMaster(masters, TVarTuple{1, 0}, u"Regular");
    masters.ForceUniqueName(b, u"Bold");
    EXPECT_EQ(b->Name(), u"Bold (1)");
    TFontMaster* c = AddNamedMaster(masters, TVarTuple{-1, 0}, u"");
    masters.ForceUniqueName(c, u"Bold");
    EXPECT_EQ(c->Name(), u"Bold (2)");
    masters.ForceUniqueName(a, u"Bold");
    EXPECT_EQ(a->Name(), u"Bold"); // only other masters count
    masters.ForceUniqueName(a, u"bold");
    EXPECT_EQ(a->Name(), u"bold"); // names compare case-sensitively

    TFontMasters three(&axes);
    for (int i = 0; i < 3; ++i) {
        AddNamedMaster(three, TVarTuple{0, 0}, u"A");
    }
    AddNamedMaster(three, TVarTuple{0, 0}, u"B");
    three.ForceUniqueNames();
    std::vector<std::u16string> names;
    for (const TFontMaster* m : three) {
        names.push_back(m->Name());
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"A (1)", u"A (2)", u"B"}));
}

TEST_F(FontMastersTest, SortByTagsOrdersByCoordinatesAndKeepsEqualOnesInListOrder) {
    AddNamedMaster(masters, TVarTuple{1, 0}, u"X1");
    AddNamedMaster(masters, TVarTuple{0, 0}, u"A");
    AddNamedMaster(masters, TVarTuple{1, 0}, u"X2");
    AddNamedMaster(masters, TVarTuple{0, -1}, u"N");
    AddNamedMaster(masters, TVarTuple{1, 0}, u"X3");
    masters.SortByTags();
    // The list quicksort would leave the three equal masters X3, X2, X1.
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"N", u"A", u"X1", u"X2", u"X3"}));
    EXPECT_EQ(ItemIndexes(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(FontMastersTest, DeletingTheDefaultHandsOverAndTheOnlyMasterStays) {
    TFontMaster* def = masters.AddDefault();
    EXPECT_THROW(masters.DeleteMaster(1), EArgumentOutOfRangeException);
    try {
        masters.DeleteMaster(0);
        FAIL() << "deleted the only master";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"The only master of a font cannot be deleted");
    }
    // Nothing was freed: the master is still there and still default.
    ASSERT_EQ(masters.Count(), 1);
    EXPECT_EQ(masters.DefaultMaster(), def);
    EXPECT_EQ(def->Coordinates()->Vector(), (std::vector<float>{400, 100}));

    AddNamedMaster(masters, TVarTuple{1, 0}, u"Bold");
    AddNamedMaster(masters, TVarTuple{-1, 0}, u"Light");
    masters.DeleteMaster(0);
    ASSERT_EQ(masters.Count(), 2);
    EXPECT_EQ(masters.DefaultMaster()->Name(), u"Bold");
    EXPECT_TRUE(masters.DefaultMaster()->IsPrimary());
    EXPECT_EQ(ItemIndexes(), (std::vector<int32_t>{0, 1}));

    masters.DeleteNonDefault();
    ASSERT_EQ(masters.Count(), 1);
    EXPECT_EQ(masters[0]->Name(), u"Bold");
    masters.ClearFull();
    EXPECT_EQ(masters.Count(), 0);
    EXPECT_EQ(masters.DefaultMaster(), nullptr);
    EXPECT_THROW(masters.DeleteMaster(0), EArgumentOutOfRangeException);
}

TEST_F(FontMastersTest, AssignFindsTheDefaultByPositionNotByName) {
    AddNamedMaster(masters, TVarTuple{1, 0}, u"Same");
    TFontMaster* second = AddNamedMaster(masters, TVarTuple{0, 0}, u"Same");
    second->Metrics()->f_hasc = 900;
    masters.SetDefaultMaster(second);
    TFontMasters copy(&axes);
    copy.AddDefault();
    copy.Assign(masters);
    ASSERT_EQ(copy.Count(), 2);
    ASSERT_NE(copy.DefaultMaster(), nullptr);
    EXPECT_EQ(copy.DefaultMaster(), copy[1]);
    EXPECT_NE(copy.DefaultMaster(), second);
    EXPECT_EQ(copy.DefaultMaster()->Owner(), &copy);
    EXPECT_EQ(copy.DefaultMaster()->Metrics()->f_hasc, 900);

    TFontMasters empty(&axes);
    copy.Assign(empty);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.DefaultMaster(), nullptr);
}

TEST_F(FontMastersTest, AxisEditsReachEveryMastersTupleAndCoordinates) {
    masters.AddDefault();
    masters.AddMaster(TVarTuple{1, -1});
    masters.AddVariationAxis(0);
    masters.AddVariationAxis(-1);
    EXPECT_EQ(masters[1]->Tuple()->Vector(), (std::vector<double>{0, 1, -1, 0}));
    EXPECT_EQ(masters[1]->Coordinates()->Vector(), (std::vector<float>{0, 900, 50, 0}));
    masters.MoveVariationAxis(1, 3);
    EXPECT_EQ(masters[1]->Tuple()->Vector(), (std::vector<double>{0, -1, 0, 1}));
    masters.DeleteVariationAxis(0);
    EXPECT_EQ(masters[1]->Tuple()->Vector(), (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(masters[1]->Coordinates()->Vector(), (std::vector<float>{50, 0, 900}));
    EXPECT_EQ(masters[0]->Tuple()->Vector(), (std::vector<double>{0, 0, 0}));
}

TEST_F(FontMastersTest, SelectionColoursAndCarets) {
    masters.AddDefault();
    masters.AddMaster(TVarTuple{1, 0});
    masters.AddMaster(TVarTuple{-1, 0});
    EXPECT_EQ(masters.SingleSelected(), masters[0]);
    TIntegerList selection;
    masters.SyncSelection(selection, true);
    EXPECT_EQ(selection.Vector(), (std::vector<int32_t>{0}));
    selection.Clear();
    selection.Add(2);
    selection.Add(1);
    masters.SyncSelection(selection, false);
    EXPECT_FALSE(masters[0]->Selected());
    EXPECT_EQ(masters.SingleSelected(), nullptr);
    masters.SyncSelection(selection, true);
    EXPECT_EQ(selection.Vector(), (std::vector<int32_t>{1, 2}));
    masters.ClearSelection();
    EXPECT_EQ(masters.SingleSelected(), nullptr);
    selection.Clear();
    selection.Add(3);
    EXPECT_THROW(masters.SyncSelection(selection, false), EArgumentOutOfRangeException);

    masters.ForceColors();
    EXPECT_EQ(masters[1]->Color(), 0xFF558416u);
    masters[2]->Metrics()->f_hcof = 12;
    masters.NormalizeCaret();
    EXPECT_EQ(masters[2]->Metrics()->f_hcof, 0);
}

TEST_F(FontMastersTest, CombinedPropertiesOfPrimaryMasters) {
    TFontMaster* a = masters.AddDefault();
    TFontMaster* b = masters.AddMaster(TVarTuple{1, 0});
    masters.AddMaster(TVarTuple{-1, 0}); // not selected
    b->SetSelected(true);
    a->SetName(u"A");
    b->SetName(u"B");
    a->Metrics()->f_hcrn = 1; // rise 1, run 1: -45 degrees
    b->Metrics()->f_hcrn = 1;
    b->Metrics()->f_gsp9 = 3;
    a->MetricsEx()->fItalicAngle = -12;
    b->MetricsEx()->fItalicAngle = -12;
    a->SetNote(u"n");
    b->SetNote(u"n");
    const TCombinedMasterProperties p = masters.CalcCombinedProperties();
    EXPECT_EQ(p.fName.fCombined, TCombinedProperty::cpMultiple);
    EXPECT_EQ(p.fIncludeMetrics.fCombined, TCombinedProperty::cpSame);
    EXPECT_TRUE(p.fIncludeMetrics.fValue);
    EXPECT_EQ(p.fInterpolated.fCombined, TCombinedProperty::cpSame);
    EXPECT_FALSE(p.fInterpolated.fValue);
    ASSERT_EQ(p.fAxesLocation.size(), 2u);
    EXPECT_EQ(p.fAxesLocation[0].fCombined, TCombinedProperty::cpMultiple);
    EXPECT_EQ(p.fAxesLocation[1].fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(p.fAxesLocation[1].fValue, 100);
    EXPECT_EQ(p.fCaretSlope.fCombined, TCombinedProperty::cpSame);
    EXPECT_DOUBLE_EQ(p.fCaretSlope.fValue, -45);
    EXPECT_DOUBLE_EQ(p.fVertCaretSlope.fValue, 0); // run 0: upright
    EXPECT_EQ(p.fGaspRange9.fCombined, TCombinedProperty::cpMultiple);
    EXPECT_EQ(p.fGaspRange8.fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(p.fItalicAngle.fCombined, TCombinedProperty::cpSame);
    EXPECT_EQ(p.fItalicAngle.fValue, -12);
    EXPECT_EQ(p.fNote.fCombined, TCombinedProperty::cpSame);
}

// ---------------------------------------------------------------------------------------------------
// Streams

TEST_F(FontMastersTest, ProjectStreamRoundTripAndHeaderBytes) {
    TFontMaster* def = masters.AddDefault();
    def->SetName(u"Regular");
    def->Metrics()->f_xhgt = 510;
    TFontMaster* bold = AddNamedMaster(masters, TVarTuple{1, 0.5}, u"Bold");
    bold->fLayerType = TLayerType::ltIntermediateMaster;
    TBytesStream out;
    masters.SaveToProjectStream(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{5, 0, 0, 0, 2, 0, 0, 0}));
    TBytesStream firstMaster;
    def->SaveToProjectStream(firstMaster);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + firstMaster.Size()),
              firstMaster.Bytes());

    TFontMasters read(&axes);
    out.SetPosition(0);
    read.LoadFromProjectStream(out);
    EXPECT_EQ(out.Position(), out.Size());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.DefaultMaster(), read[0]);
    EXPECT_EQ(read[0]->Metrics()->f_xhgt, 510);
    EXPECT_EQ(read[1]->Name(), u"Bold");
    EXPECT_FALSE(read[1]->IsPrimary());
    EXPECT_EQ(read[1]->Coordinates()->Vector(), (std::vector<float>{900, 150}));
    EXPECT_EQ(read[1]->ItemIndex(), 1);
    TBytesStream again;
    read.SaveToProjectStream(again);
    EXPECT_EQ(again.Bytes(), bytes);
}

TEST_F(FontMastersTest, ReaderRejectsNewerVersionsAndCountsBeyondTheData) {
    masters.AddDefault();
    const std::vector<uint8_t> noMasters = StreamBytes().LE32(5).LE32(0).Bytes();
    for (uint32_t version : {0u, 6u, 0xFFFFFFFFu}) {
        TBytesStream in(StreamBytes().LE32(version).LE32(0).Bytes());
        EXPECT_THROW(masters.LoadFromProjectStream(in), EReadError) << version;
    }
    // The list is left alone by a stream rejected in its header.
    EXPECT_EQ(masters.Count(), 1);
    // A v5 master takes at least 20 bytes, an older one 16.
    for (auto [version, count, padding] :
         {std::tuple{5u, 1u, 19}, std::tuple{4u, 2u, 31}, std::tuple{5u, 0x7FFFFFFFu, 100},
          std::tuple{5u, 0x80000000u, 100}}) {
        TBytesStream in(
            StreamBytes().LE32(version).LE32(count).Append(std::vector<uint8_t>(padding, 0)).Bytes());
        EXPECT_THROW(masters.LoadFromProjectStream(in), EReadError) << version << " " << count;
    }
    TBytesStream empty(noMasters);
    masters.LoadFromProjectStream(empty);
    EXPECT_EQ(masters.Count(), 0);
    EXPECT_EQ(masters.DefaultMaster(), nullptr);
    // A master cut short raises from its field reader.
    TBytesStream truncated(
        StreamBytes().LE32(5).LE32(1).Text(u"abc").U8(1).LE32(1).Double(0).LE32(1).U8(0).Bytes());
    EXPECT_THROW(masters.LoadFromProjectStream(truncated), EReadError);
    // What was read stays, with a primary default master.
    ASSERT_EQ(masters.Count(), 1);
    EXPECT_EQ(masters.DefaultMaster(), masters[0]);
    EXPECT_EQ(masters[0]->Name(), u"abc");
    TWarningCollector::Clear();
}

// Streams before version 5 keep no coordinates; a tuple that does not cover the used axes cannot give
// them and is rejected by name instead of failing inside the conversion.
TEST_F(FontMastersTest, OlderStreamWithATupleShortOfTheUsedAxesRaisesAReadError) {
    // An intermediate master (no metrics follow) whose tuple has one value: F2DOT14 below version 4.
    for (uint32_t version : {1u, 4u}) {
        StreamBytes bytes;
        bytes.LE32(version).LE32(1).Text(u"M").U8(0).LE32(1);
        if (version < 4) {
            bytes.BE16(0x2000);
        } else {
            bytes.Double(0.5);
        }
        TBytesStream in(bytes.U8(0).U8(1).U8(0).LE32(0).Bytes());
        try {
            masters.LoadFromProjectStream(in);
            ADD_FAILURE() << version;
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(u"the tuple holds 1 values for 2 used axes"), std::u16string::npos)
                << version;
        }
    }
    TWarningCollector::Clear();
}

namespace {

struct SettleCase {
    const char* what;
    // Per master: primary, default flag, tuple value on wght.
    std::vector<std::tuple<bool, bool, double>> masters;
    int32_t expectedDefault;
    bool expectWarning;
};

} // namespace

TEST_F(FontMastersTest, ReaderAlwaysLeavesAPrimaryDefaultMaster) {
    const SettleCase cases[] = {
        {"flagged primary decides", {{true, false, 0}, {true, true, 1}}, 1, false},
        {"the last flag wins", {{true, true, 0}, {true, true, 1}}, 1, false},
        {"no flag: primary at zero", {{true, false, 1}, {false, false, 0}, {true, false, 0}}, 2, true},
        {"flagged intermediate: primary at zero",
         {{true, false, 0.5}, {false, true, 0}, {true, false, 0}},
         2,
         true},
        {"no primary at zero: first primary",
         {{false, false, 0}, {true, false, 1}, {true, false, -1}},
         1,
         true},
        {"no primary: first made primary", {{false, true, 1}, {false, false, 0}}, 0, true},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.what);
        StreamBytes b;
        b.LE32(5).LE32(static_cast<uint32_t>(c.masters.size()));
        for (size_t i = 0; i < c.masters.size(); ++i) {
            const auto& [primary, flagged, wght] = c.masters[i];
            b.Text(std::u16string(1, static_cast<char16_t>(u'a' + i))).U8(primary ? 1 : 0);
            b.LE32(2).Double(wght).Double(0).LE32(2).Single(400).Single(100);
            b.U8(flagged ? 1 : 0).U8(1).U8(0).LE32(0);
            if (primary) {
                b.Append(MetricsFormBytes(std::vector<int32_t>(38, static_cast<int32_t>(i))))
                    .LE32(0)
                    .LE32(0)
                    .LE32(0)
                    .Double(0)
                    .Text(u"");
            }
        }
        TWarningCollector::Clear();
        TFontMasters read(&axes);
        TBytesStream in(b.Bytes());
        read.LoadFromProjectStream(in);
        ASSERT_EQ(read.Count(), static_cast<int32_t>(c.masters.size()));
        ASSERT_NE(read.DefaultMaster(), nullptr);
        EXPECT_EQ(read.DefaultMaster(), read[c.expectedDefault]);
        EXPECT_TRUE(read.DefaultMaster()->IsPrimary());
        const TStringList warnings = TWarningCollector::Warnings();
        EXPECT_EQ(warnings.Count(), c.expectWarning ? 1 : 0);
        if (c.expectWarning && warnings.Count() == 1) {
            EXPECT_NE(warnings[0].find(read.DefaultMaster()->Name()), std::u16string::npos)
                << Utf16ToUtf8(warnings[0]);
        }
        // The one made primary keeps the metrics it was read with (an intermediate master's initial ones).
        if (c.expectedDefault == 0 && !std::get<0>(c.masters[0])) {
            EXPECT_EQ(read.DefaultMaster()->Metrics()->f_hcrs, 1);
            EXPECT_EQ(read.DefaultMaster()->Metrics()->f_hasc, 0);
        }
        // The settled list writes back with the settled flag.
        TBytesStream out;
        read.SaveToProjectStream(out);
        TFontMasters again(&axes);
        out.SetPosition(0);
        TWarningCollector::Clear();
        again.LoadFromProjectStream(out);
        EXPECT_EQ(again.DefaultMaster(), again[c.expectedDefault]);
        EXPECT_EQ(TWarningCollector::Warnings().Count(), 0);
    }
    TWarningCollector::Clear();
}

TEST_F(FontMastersTest, UndoStreamOfTheAxisPartBytes) {
    masters.AddDefault();
    masters.AddMaster(TVarTuple{1, -0.5});
    TBytesStream out;
    masters.SaveToUndoStreamAxis(out);
    EXPECT_EQ(out.Bytes(), StreamBytes().LE32(2).Double(0).Double(0).LE32(2).Double(1).Double(-0.5).Bytes());

    // The reader replaces the tuples in list order and clamps the coordinates it derives to the axes.
    TBytesStream in(StreamBytes().LE32(2).Double(-1).Double(0.5).LE32(2).Double(1.5).Double(0).Bytes());
    masters.LoadFromUndoStreamAxis(in);
    EXPECT_EQ(masters[0]->Tuple()->Vector(), (std::vector<double>{-1, 0.5}));
    EXPECT_EQ(masters[0]->Coordinates()->Vector(), (std::vector<float>{100, 150}));
    EXPECT_EQ(masters[1]->Tuple()->Vector(), (std::vector<double>{1.5, 0}));
    EXPECT_EQ(masters[1]->Coordinates()->Vector(), (std::vector<float>{900, 100}));

    TBytesStream truncated(StreamBytes().LE32(2).Double(0).Bytes());
    EXPECT_THROW(masters.LoadFromUndoStreamAxis(truncated), EReadError);
}

} // namespace QM_UNITY_ID
