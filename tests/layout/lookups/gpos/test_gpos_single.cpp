// Single adjustment: its items and their order, SinglePosFormat1 and 2 read and written (judged by
// fontTools too), splitting, the project and undo streams, and the application to a glyph run.

#include "layout/gpos_test_font.h"

#include "fontdata/streams/warning_collector.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/lookups/gpos/gpos_item_support.h"
#include "layout/model/layout_explorer.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"

#include "fontcontainer/font_container.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Fixture for the tests of lookup type 1: one lookup with one empty subtable, in the base
// fixture's font, where a to f have the glyph ids 1 to 6 and acute has 7. The byte tables below
// spell glyphs by these ids, so a change in the glyph order breaks them.
class GPOSSingle : public GPOSTestFont {
protected:
    GPOSSingle() {
        fLookup = static_cast<TGPOSSingleLookup*>(Set()->AddLookup(1));
        fSub = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
    }
    // Appends one item for the whole class, so {b, d} makes a single item that PrepareForFontSave
    // or BreakClass later takes apart. The value goes into the default master's layer; a test that
    // needs another master adds that layer through the returned item. Without aSub the item goes
    // to fSub.
    TGPOSSingle* Add(const std::vector<std::u16string>& aGlyphs, TOTGPOSValue aValue,
                     TGPOSSingleLookupSub* aSub = nullptr) {
        auto item = std::make_unique<TGPOSSingle>(Set(), ClassOf(aGlyphs));
        item->fLayers->AddMaster(F.Default)->fValue->Assign(aValue);
        // Taken before the move, which leaves the unique_ptr empty. The subtable's list owns the
        // item from then on, so the returned pointer must not outlive the item's stay in that
        // list.
        TGPOSSingle* result = item.get();
        (aSub != nullptr ? aSub : fSub)->Items().Add(std::move(item));
        return result;
    }
    // Gives the items in list order as "glyphs=XAdvance". The other three fields don't show, so a
    // test that compares these texts must put what it tells items apart by into XAdvance.
    std::vector<std::string> ItemTexts(const TGPOSSingleLookupSub& aSub) const {
        std::vector<std::string> texts;
        for (const TGPOSSingle* item : aSub.Items()) {
            texts.push_back(ClassText(item->fGlyphClass) + "=" +
                            std::to_string(item->ValueNoMoreUse()->fXAdvance));
        }
        return texts;
    }
    // Reads into a new subtable of fLookup at each call and leaves fSub alone, so a result can be
    // compared with the source it was written from. When loading throws, the added subtable stays
    // in the lookup.
    TGPOSSingleLookupSub* Read(const std::vector<uint8_t>& aBytes) {
        auto* sub = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
        TOpenTypeFeatureFontStream stream(aBytes);
        sub->LoadFromFontStream(stream);
        return sub;
    }

    // Both pointers are non-owning: the set holds the lookup and the lookup holds the subtable. A
    // test that clears fLookup->SubTables() has to work with a subtable it adds afterwards, not
    // with fSub.
    TGPOSSingleLookup* fLookup = nullptr;
    TGPOSSingleLookupSub* fSub = nullptr;
};

TEST_F(GPOSSingle, ReadsBothFormatsAndSkipsWhatTheFontLacks) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::vector<std::string> Items;
        int32_t Warnings;
    };
    // Offsets count bytes from the start of the subtable while the list shows 16-bit words:
    // coverage offset 8 is the fifth word. In the first case that is {1, 3, 1, 3, 900}, a format 1
    // coverage of three glyphs, and 0xFFEC before it is -20 as a signed word.
    const std::vector<Case> cases = {
        // Format 1: one XAdvance for the coverage a, c (glyphs 1 and 3), then a glyph outside the font.
        {"format 1", Words({1, 8, 0x0004, 0xFFEC, 1, 3, 1, 3, 900}), {"a=-20", "c=-20"}, 1},
        // Format 2: XPlacement, XAdvance per glyph.
        {"format 2", Words({2, 16, 0x0005, 2, 5, 10, 7, 20, 1, 2, 2, 4}), {"b=10", "d=20"}, 0},
        // Format 2 with one value fewer than the coverage: read as far as both go.
        {"short values", Words({2, 10, 0x0004, 1, 30, 1, 2, 2, 4}), {"b=30"}, 1},
        // The second record belongs to glyph 900: skipped, and the third still read.
        {"foreign glyph", Words({2, 14, 0x0004, 3, 1, 2, 3, 1, 3, 1, 900, 3}), {"a=1", "c=3"}, 1},
        {"unknown format", Words({3, 0, 0}), {}, 0},
    };
    for (const Case& c : cases) {
        // The collector is static and keeps its warnings between reads, so without this the count
        // of one case would be added to the next.
        TWarningCollector::Clear();
        TGPOSSingleLookupSub* sub = Read(c.Bytes);
        EXPECT_EQ(ItemTexts(*sub), c.Items) << c.Name;
        EXPECT_EQ(TWarningCollector::Warnings().Count(), c.Warnings) << c.Name;
    }
}

// Damage to the structure itself has to raise, unlike the cases above, where a glyph the font
// lacks or a missing value costs a warning and the rest is still read.
TEST_F(GPOSSingle, HostileCountsAndOffsetsRaise) {
    const std::vector<std::vector<uint8_t>> cases = {
        Words({2, 8, 0x000F, 5000}), // 5000 records of 8 bytes in a table of 8
        Words({1, 400, 0x0004, 5}),  // coverage beyond the table
        Words({1, 8, 0x00FF}),       // a record longer than what is left
        Words({2}),                  // no coverage offset
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        EXPECT_THROW(Read(bytes), Exception);
    }
}

// The value format is the union of the fields used by the items. With XAdvance alone it is 0x0004;
// one item with an XPlacement turns it into 0x0005 for all records, and the unused field of each
// record is written as 0.
TEST_F(GPOSSingle, WritesFormat1ForOneValueAndFormat2Otherwise) {
    Add({u"c"}, Value(0, 0, -20));
    Add({u"a"}, Value(0, 0, -20));
    // One value for all: format 1, its coverage in glyph order whatever the item order.
    EXPECT_EQ(WriteSubTableAlone(fSub), Words({1, 8, 0x0004, 0xFFEC, 1, 2, 1, 3}));
    // Now the values differ, so each glyph gets a record of two words and the coverage starts at 8
    // + 3 * 4 = 20. The run 1 to 3 costs 10 bytes in either coverage format and is expected as one
    // range of format 2, while the two glyphs of the next case cost 8 bytes as a list and stay in
    // format 1.
    Add({u"b"}, Value(5, 0, 0));
    fSub->PrepareForFontSave();
    EXPECT_EQ(WriteSubTableAlone(fSub), Words({2, 20, 0x0005, 3, 0, 0xFFEC, 5, 0, 0, 0xFFEC, 2, 1, 1, 3, 0}));
    // Zero in every field: value format 0 and an empty record.
    fSub->Items().Clear();
    Add({u"a"}, Value(0, 0, 0));
    Add({u"b"}, Value(0, 0, 0));
    // With value format 0 no value word follows the header, so the coverage moves up from byte 8
    // to byte 6.
    EXPECT_EQ(WriteSubTableAlone(fSub), Words({1, 6, 0, 1, 2, 1, 2}));
}

// The first item in list order wins for a repeated glyph, as it does when the lookup is applied.
// Taken apart, the items are d=4, b=1, a=1, a=2, d=3; sorting by glyph must not let a=2 or d=3
// come before the earlier entry of the same glyph.
TEST_F(GPOSSingle, PrepareBreaksClassesSortsAndKeepsTheFirstOfRepeats) {
    Add({u"d"}, Value(0, 0, 4));
    Add({u"b", u"a"}, Value(0, 0, 1));
    Add({u"a"}, Value(0, 0, 2));
    Add({u"d"}, Value(0, 0, 3));
    fSub->PrepareForFontSave();
    EXPECT_EQ(ItemTexts(*fSub), (std::vector<std::string>{"a=1", "b=1", "d=4"}));
}

// Unlike PrepareForFontSave, breaking one class does not sort: the new items take the place of the
// old one, in the order the class lists its glyphs (c, a, b), and its neighbours stay where they
// were.
TEST_F(GPOSSingle, BreakClassKeepsThePlaceAndTheGlyphOrder) {
    Add({u"e"}, Value(0, 0, 9));
    TGPOSSingle* item = Add({u"c", u"a", u"b"}, Value(0, 0, 7));
    Add({u"f"}, Value(0, 0, 8));
    fSub->BreakClass(item->fGlyphClass);
    EXPECT_EQ(ItemTexts(*fSub), (std::vector<std::string>{"e=9", "c=7", "a=7", "b=7", "f=8"}));
}

TEST_F(GPOSSingle, SplitsFormat2AtTheRecordLimit) {
    // Four fields: 8 bytes a record, so 65515 / 8 = 8189 records stay in one subtable.
    AddGlyphs(16400);
    struct Case {
        int32_t Items;
        std::vector<int32_t> Counts;
    };
    // The counts lie at the limit, one above it, and one above twice the limit (2 * 8189 + 1 =
    // 16379), so a split that cuts once but does not look at the remainder again would fail the
    // last case.
    for (const Case& c : {Case{8189, {8189}}, Case{8190, {8189, 1}}, Case{16379, {8189, 8189, 1}}}) {
        // Each case starts from a single subtable, since the counts below are collected from every
        // subtable of the lookup.
        fLookup->SubTables().Clear();
        auto* sub = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
        Set()->GlyphClasses()->BeginFastGlyphId();
        for (int32_t i = 0; i < c.Items; ++i) {
            // Ids start at 8, after the fixture's own glyphs. The largest used is 8 + 16378 =
            // 16386, within the 16400 glyphs added.
            auto item = std::make_unique<TGPOSSingle>(Set(), Set()->GlyphClasses()->ForceByGlyphId(8 + i));
            // The running XAdvance keeps the values different; with one value for all, format 1
            // would hold any number of these glyphs in a few bytes and nothing would need
            // splitting. The other three fields are nonzero so that each record takes the full 8
            // bytes.
            item->fLayers->AddMaster(F.Default)->fValue->Assign(Value(1, 1, static_cast<int16_t>(i), 1));
            sub->Items().Add(std::move(item));
        }
        Set()->GlyphClasses()->EndFastGlyphId();
        fLookup->SubTables().SplitOversized();
        std::vector<int32_t> counts;
        for (TAbstractFeatureSetLookupSub* s : fLookup->SubTables()) {
            counts.push_back(s->ItemCount());
            // A full part has 8 header bytes, 8189 * 8 = 65512 bytes of records and a 10-byte
            // coverage of one range: 65530 in total. One more record would pass 65535.
            EXPECT_LE(WriteSubTableAlone(s).size(), 65535u);
        }
        EXPECT_EQ(counts, c.Counts) << c.Items;
    }
}

// The run is a, b, acute, c at indexes 0 to 3. Glyph b is in two items and gets 3 from the first,
// neither 7 nor the sum 10. ApplyToRun returns false for c, which has no item, and for index 4,
// which is past the end.
TEST_F(GPOSSingle, AppliesTheFirstItemHoldingTheGlyphUnlessTheFlagsSkipIt) {
    Add({u"b"}, Value(3, 0, 0));
    Add({u"a", u"b"}, Value(7, 0, 0));
    Add({u"acute"}, Value(0, 0, 50));
    TScriptSegment& segment = Shape(u"ab\u0301c");
    EXPECT_TRUE(fSub->ApplyToRun(&segment, 0, 0));
    EXPECT_TRUE(fSub->ApplyToRun(&segment, 1, 0));
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 3, 0));
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 4, 0));
    EXPECT_EQ(segment[0]->XPlacementVal(), 7);
    EXPECT_EQ(segment[1]->XPlacementVal(), 3);
    // The flags belong to the lookup, yet the subtable's ApplyToRun has to honour them: the same
    // call on acute is refused with the flag set and succeeds once it is cleared.
    fLookup->SetFlags(lfIgnoreMarks);
    EXPECT_FALSE(fSub->ApplyToRun(&segment, 2, 0));
    fLookup->SetFlags(0);
    EXPECT_TRUE(fSub->ApplyToRun(&segment, 2, 0));
    EXPECT_EQ(segment[2]->XAdvance(), 50);
}

TEST_F(GPOSSingle, ProjectAndUndoStreamsRoundTrip) {
    Add({u"a"}, Value(1, 2, 3, 4));
    TGPOSSingle* marked = Add({u"b", u"c"}, Value(0, 0, -9));
    Set()->RebuildIds();
    TMemoryStream project;
    // The QM14 writer is paired with the QM13 reader, so this also checks that the two agree on
    // the layout of the items.
    fSub->SaveToProjectStreamQM14(project);
    auto* copy = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
    project.SetPosition(0);
    copy->LoadFromProjectStreamQM13(project, 12);
    // This copy stays untouched from here on and serves as the reference for the undo check below.
    EXPECT_TRUE(copy->Matches(fSub));
    // A subtable does not match itself, so comparing fSub with itself can't stand in for the
    // comparison with a copy.
    EXPECT_FALSE(fSub->Matches(fSub));

    marked->fGlyphClass->SetFlags(TGlyphClassFlags{TGlyphClassFlag::kgfMarkedForDeletion});
    TMemoryStream undo;
    // The undo data has to be saved while the marked item is still in the list. The deletion then
    // leaves one item, and loading puts the other back at its place with its value, or the copy
    // would no longer match. The pointer marked is not used after the deletion.
    fSub->SaveToUndoStream(undo);
    fSub->DeleteMarkedItems();
    EXPECT_EQ(fSub->ItemCount(), 1);
    undo.SetPosition(0);
    fSub->LoadFromUndoStream(undo);
    EXPECT_TRUE(copy->Matches(fSub));

    // One entry, for index 5, while the subtable holds two items. The catch is written out instead
    // of EXPECT_THROW because the message, with the index in it, is part of the check.
    TBytesStream bad(Int32Bytes({1, 5, 0, 0}));
    try {
        fSub->LoadFromUndoStream(bad);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(Utf8(e.Message()), "Undo/Redo stream error: Single index out of bounds (5)");
    }
    // A count of 100000 with no data behind it: loading must raise instead of running on past the
    // end of the stream.
    TBytesStream hostile(Int32Bytes({100000}));
    EXPECT_THROW(fSub->LoadFromUndoStream(hostile), Exception);
}

TEST_F(GPOSSingle, ExplorerAndQueries) {
    TGPOSSingle* item = Add({u"a", u"b"}, Value(0, 0, 5));
    // The count goes by glyphs, not items: the one item with the class {a, b} gives 2, where
    // ItemCount would give 1.
    EXPECT_EQ(fSub->FullItemCount(), 2);
    EXPECT_EQ(fSub->GetMaxContext(), 1);
    EXPECT_EQ(fLookup->FindItemByClassName(item->fGlyphClass->Name()), item);
    EXPECT_EQ(fLookup->FindItemByClassName(u"none"), nullptr);
    TOTLFExplorerGroup group(&F.Font, Set(), nullptr);
    fSub->BuildExplorer(&group, F.G(u"b"), item->fGlyphClass);
    EXPECT_EQ(group.Items().Count(), 2);
}

// Only a field that differs between masters gets a VariationIndex table; the same field of another item
// of the subtable writes a null offset. Read back, the masters get their values again.
TEST_F(GPOSSingle, VaryingFieldsWriteVariationIndexTables) {
    TFontMaster* bold = AddBoldMaster();
    // Glyph a goes from -20 to -60 in bold and so varies, while b has a bold layer too but with
    // the default's value. Having a second layer is not enough to make a field vary.
    Add({u"a"}, Value(0, 0, -20))->fLayers->AddMaster(bold)->fValue->fXAdvance = -60;
    Add({u"b"}, Value(0, 0, -20))->fLayers->AddMaster(bold)->fValue->fXAdvance = -20;
    fSub->PrepareForFontSave();
    // Value format 0x0044 is XAdvance plus the offset of its device table, 4 bytes a record. The
    // header and two records end at 16, the coverage of a and b at 24, and the one VariationIndex
    // table takes the last 6 bytes; offset 24 in the record of a points there, and b has 0.
    const std::vector<uint8_t> bytes = WriteSubTableAlone(fSub);
    // Records of XAdvance and its offset; the coverage (format 1, 8 bytes) then the VariationIndex table.
    ASSERT_EQ(bytes.size(), 16u + 8u + 6u) << Hex(bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
              Words({2, 16, 0x0044, 2, 0xFFEC, 24, 0xFFEC, 0}));
    // Outer index 0, inner index 0 and the format word 0x8000 that marks a VariationIndex table.
    // The difference of -40 itself is not in these bytes, so getting -60 back below relies on
    // variation data kept outside the subtable.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), Words({0, 0, 0x8000}));
    TGPOSSingleLookupSub* reread = Read(bytes);
    ASSERT_EQ(reread->ItemCount(), 2);
    const TGPOSValueLayerMasterPrimary* boldLayer = reread->Items().Items(0)->fLayers->FindByLayer(bold);
    ASSERT_NE(boldLayer, nullptr);
    EXPECT_EQ(boldLayer->fValue->fXAdvance, -60);
    // Without a VariationIndex table the value is the default master's everywhere.
    EXPECT_EQ(ValueAtLayer(*reread->Items().Items(1)->fLayers, bold).fXAdvance, -20);
    // The same value in every master but the default: not one value, so format 2.
    fSub->Items().Items(1)->fLayers->FindByLayer(bold)->fValue->fXAdvance = -60;
    // Byte 1 is the low byte of the big-endian format word.
    EXPECT_EQ(WriteSubTableAlone(fSub)[1], 1);
    fSub->Items().Items(1)->fLayers->FindByLayer(bold)->fValue->fXAdvance = -61;
    EXPECT_EQ(WriteSubTableAlone(fSub)[1], 2);
    // Subtables that differ in the bold master only are not the same subtable.
    auto* other = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
    Set()->RebuildIds();
    other->Items().AssignQM14(fSub->Items());
    EXPECT_TRUE(other->Matches(fSub));
    // This also shows that AssignQM14 copies the layers: were they shared with fSub, the change
    // would reach both sides and they would still match.
    other->Items().Items(0)->fLayers->FindByLayer(bold)->fValue->fXAdvance = -59;
    EXPECT_FALSE(other->Matches(fSub));
}

// With VariationIndex tables behind the records the record count alone does not bound the size: the
// subtable is measured and split where its part fits.
TEST_F(GPOSSingle, SplitsByMeasureWhenFieldsVary) {
    // The records alone would fit: 7000 * 4 = 28000 bytes. The 6-byte VariationIndex tables add
    // 42000, which takes the whole past 65535.
    TFontMaster* bold = AddBoldMaster();
    AddGlyphs(7000);
    Set()->GlyphClasses()->BeginFastGlyphId();
    for (int32_t i = 0; i < 7000; ++i) {
        auto item = std::make_unique<TGPOSSingle>(Set(), Set()->GlyphClasses()->ForceByGlyphId(8 + i));
        item->fLayers->AddMaster(F.Default)->fValue->fXAdvance = 1;
        // The difference to the default is 1 + i, another one for each glyph, so no two items can
        // share a VariationIndex table and the size grows with every item.
        item->fLayers->AddMaster(bold)->fValue->fXAdvance = static_cast<int16_t>(2 + i);
        fSub->Items().Add(std::move(item));
    }
    Set()->GlyphClasses()->EndFastGlyphId();
    fLookup->SubTables().SplitOversized();
    // The cut is found by measuring, so the exact number of parts is left open. What must hold is
    // that there is more than one, that each fits 16-bit offsets and that no item is lost or
    // doubled.
    ASSERT_GE(fLookup->SubTables().Count(), 2);
    int32_t total = 0;
    for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables()) {
        total += sub->ItemCount();
        EXPECT_LE(WriteSubTableAlone(sub).size(), 65535u);
    }
    EXPECT_EQ(total, 7000);
}

// fontTools decompiles what we write back into the same glyph-to-value function.
TEST_F(GPOSSingle, FontToolsReadsOurSubtablesAsWritten) {
    // Together these values use all four fields, so the first subtable is written with value
    // format 0x000F and zeros where an item has no such field.
    Add({u"a"}, Value(-5, 3, -20, 0));
    Add({u"b", u"d"}, Value(0, 0, 40));
    Add({u"f"}, Value(1, 0, 0, 8));
    fSub->PrepareForFontSave();
    auto* equal = static_cast<TGPOSSingleLookupSub*>(fLookup->AddSubTable());
    // One value for both glyphs, so this subtable covers format 1. It uses YPlacement alone, and
    // the script prints 0 for the fields its record does not have.
    Add({u"c", u"e"}, Value(0, 7, 0), equal);
    equal->PrepareForFontSave();
    std::string input;
    // One line of hex for each subtable, in the order in which the script's answers are compared
    // below. The script names glyphs by id, so a is g1 and the class {b, d} comes back as g2 and
    // g4.
    for (TGPOSSingleLookupSub* sub : {fSub, equal}) {
        input += Hex(WriteSubTableAlone(sub)) + "\n";
    }
    const std::string out = qm::testing::RunPythonScript(R"(
import sys
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import OTTableReader
from fontTools.ttLib import TTFont
font = TTFont()
font.setGlyphOrder(['g%d' % i for i in range(20)])
for line in sys.stdin.read().split():
    t = otTables.SinglePos()
    t.decompile(OTTableReader(bytes.fromhex(line)), font)
    vals = t.Value if t.Format == 2 else [t.Value] * len(t.Coverage.glyphs)
    print('F%d' % t.Format, ' '.join('%s:%s' % (g, ','.join(str(getattr(v, f, 0)) for f in ('XPlacement', 'YPlacement', 'XAdvance', 'YAdvance')))
                            for g, v in zip(t.Coverage.glyphs, vals)))
)",
                                                         {}, input);
    EXPECT_EQ(qm::testing::OracleOutputLines(out),
              (std::vector<std::string>{"F2 g1:-5,3,-20,0 g2:0,0,40,0 g4:0,0,40,0 g6:1,0,0,8",
                                        "F1 g3:0,7,0,0 g5:0,7,0,0"}));
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// Every single adjustment subtable of real fonts: fontTools gives each one's bytes and its function
// from glyph to value; we read it (same function), prepare, split and write it, and fontTools reads
// what we wrote back into the same function.
constexpr const char* kRealFontSinglesScript = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import CountReference, OTTableReader, OTTableWriter
FIELDS = ('XPlacement', 'YPlacement', 'XAdvance', 'YAdvance')
PATHS = ['/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf',
         '/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf',
         '/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf',
         '/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf']
def function(font, st):
    vals = st.Value if st.Format == 2 else [st.Value] * len(st.Coverage.glyphs)
    out = {}
    for g, v in zip(st.Coverage.glyphs, vals):
        gid = font.getGlyphID(g)
        if gid not in out:
            out[gid] = ','.join(str(getattr(v, f, 0) or 0) if v is not None else '0' for f in FIELDS)
    return ';'.join('%d:%s' % (k, out[k]) for k in sorted(out))
fonts = [TTFont(p) for p in PATHS]
if sys.argv[1] == 'dump':
    for i, font in enumerate(fonts):
        print('font', i, len(font.getGlyphOrder()))
        for lookup in font['GPOS'].table.LookupList.Lookup:
            for st in lookup.SubTable:
                if lookup.LookupType == 9:
                    st = st.ExtSubTable
                if st.LookupType != 1:
                    continue
                w = OTTableWriter(tableTag='GPOS')
                w['LookupType'] = CountReference({'LookupType': 1}, 'LookupType')
                st.compile(w, font)
                print('sub', w.getAllData().hex(), function(font, st))
else:
    for line in sys.stdin.read().splitlines():
        words = line.split()
        font, expected, merged = fonts[int(words[0])], words[1], {}
        for hexText in words[2:]:
            st = otTables.SinglePos()
            st.decompile(OTTableReader(bytes.fromhex(hexText)), font)
            for item in function(font, st).split(';'):
                gid, value = item.split(':')
                merged.setdefault(int(gid), value)
        got = ';'.join('%d:%s' % (k, merged[k]) for k in sorted(merged))
        print('same' if got == expected else 'differs %s %s' % (expected[:200], got[:200]))
)";

// Must give the same text as function() in the script, character for character, such as
// "1:0,0,-20,0;3:0,0,-20,0". The map sorts by glyph index, and emplace keeps the first value of a
// repeated glyph, as the script does. One glyph is taken from each item, which suits a subtable
// just read, where each covered glyph has its own item.
std::string OurFunction(const TGPOSSingleLookupSub& aSub) {
    std::map<int32_t, std::string> values;
    for (const TGPOSSingle* item : aSub.Items()) {
        const TOTGPOSValue& v = *item->ValueNoMoreUse();
        values.emplace(item->fGlyphClass->PrimaryGlyphIndex(),
                       std::to_string(v.fXPlacement) + "," + std::to_string(v.fYPlacement) + "," +
                           std::to_string(v.fXAdvance) + "," + std::to_string(v.fYAdvance));
    }
    std::string text;
    for (const auto& [glyph, value] : values) {
        text += (text.empty() ? "" : ";") + std::to_string(glyph) + ":" + value;
    }
    return text;
}

TEST(GPOSSingleOracle, RealFontSubtablesReadAndWrittenKeepTheirFunction) {
    const std::vector<std::string> dump =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kRealFontSinglesScript, {"dump"}));
    std::unique_ptr<TFontContainer> font;
    TGPOSSingleLookup* lookup = nullptr;
    std::string fontIndex;
    std::string checks;
    int32_t subTables = 0;
    // The script prints a "font" line and then the "sub" lines of that font, so font and lookup
    // are set up before the first subtable that needs them.
    for (const std::string& line : dump) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "font") {
            int32_t glyphCount = 0;
            words >> fontIndex >> glyphCount;
            font = std::make_unique<TFontContainer>();
            font->FontMasters()->AddDefault();
            // The font needs as many glyphs as the real one, because reading skips any glyph id
            // that the font lacks and the functions would then differ.
            for (int32_t i = 0; i < glyphCount; ++i) {
                font->AddGlyph();
            }
            lookup = static_cast<TGPOSSingleLookup*>(font->FeatureSet()->AddLookup(1));
            continue;
        }
        std::string hex;
        std::string expected;
        words >> hex >> expected;
        // Leaves just this line's subtable in the lookup, so the parts collected below after the
        // split all belong to it.
        lookup->SubTables().Clear();
        auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        TOpenTypeFeatureFontStream stream(bytes);
        sub->LoadFromFontStream(stream);
        // Compared before preparing and splitting, so a failure here points to the reading and a
        // "differs" verdict further down to what follows it.
        EXPECT_EQ(OurFunction(*sub), expected) << "font " << fontIndex;
        lookup->SubTables().PrepareForFontSave();
        lookup->SubTables().SplitOversized();
        // A line for the check run holds the font index, the expected function and then the hex of
        // every part. The script merges the parts with the first value winning, so a split
        // subtable must still give the function of the whole.
        checks += fontIndex + " " + expected;
        for (TAbstractFeatureSetLookupSub* written : lookup->SubTables()) {
            checks += " " + Hex(WriteSubTableAlone(written));
        }
        checks += "\n";
        ++subTables;
    }
    // Keeps the test from passing on an empty or nearly empty dump, where the loop would have
    // compared little or nothing.
    EXPECT_GE(subTables, 40);
    const std::vector<std::string> verdicts = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kRealFontSinglesScript, {"check"}, checks));
    ASSERT_EQ(static_cast<int32_t>(verdicts.size()), subTables);
    for (const std::string& verdict : verdicts) {
        EXPECT_EQ(verdict, "same");
    }
}

} // namespace
} // namespace QM_UNITY_ID

namespace QM_UNITY_ID {
namespace {

// A one-lookup GPOS framed around our subtables (struct.pack) in a font of the fixture's glyphs, with
// a GDEF that makes acute a mark: hb-shape positions the text as our lookup does.
constexpr const char* kOneLookupGposScript = R"(
import json, struct, subprocess, sys, tempfile, os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
flags = int(sys.argv[1])
text = sys.argv[2]
subtables = [bytes.fromhex(h) for h in sys.stdin.read().split()]
names = ['.notdef', 'a', 'b', 'c', 'd', 'e', 'f', 'acute']
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
cmap = {ord(c): c for c in 'abcdef'}
cmap[0x301] = 'acute'
fb.setupCharacterMap(cmap)
pen = TTGlyphPen(None)
fb.setupGlyf({n: pen.glyph() for n in names})
fb.setupHorizontalMetrics({n: (0 if n == 'acute' else 500 if n == '.notdef' else 1000, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'GposSingle', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
addOpenTypeFeaturesFromString(fb.font, 'table GDEF { GlyphClassDef [a b c d e f], , [acute], ; } GDEF;')
def u16(*v): return b''.join(struct.pack('>H', x) for x in v)
script = u16(4, 0) + u16(0, 0xFFFF, 1, 0)
scriptList = u16(1) + b'DFLT' + u16(8) + script
feature = u16(0, 1, 0)
featureList = u16(1) + b'kern' + u16(8) + feature
lookup = u16(1, flags, len(subtables))
at = 6 + 2 * len(subtables)
for s in subtables:
    lookup += u16(at)
    at += len(s)
lookup += b''.join(subtables)
lookupList = u16(1, 4) + lookup
head = struct.pack('>IHHH', 0x00010000, 10, 10 + len(scriptList), 10 + len(scriptList) + len(featureList))
gpos = DefaultTable('GPOS')
gpos.data = head + scriptList + featureList + lookupList
fb.font['GPOS'] = gpos
path = os.path.join(tempfile.mkdtemp(), 'single.ttf')
fb.save(path)
out = subprocess.run(['hb-shape', path, '--features=kern', '--output-format=json', '--text=' + text],
                     capture_output=True, text=True, check=True).stdout
for g in json.loads(out):
    print(g['g'], g['dx'], g['dy'], g['ax'], g['ay'])
)";

// Both sides print one line a glyph: name, x and y offset, x and y advance. With a width of 1000,
// a becomes "a 5 0 980 0" and d becomes "d 0 7 1040 0"; e has no item and stays "e 0 0 1000 0".
TEST_F(GPOSSingle, HbShapeOfAOneLookupGposAgrees) {
    Add({u"a"}, Value(5, 0, -20));
    Add({u"b", u"d"}, Value(0, 7, 40));
    // No YAdvance: HarfBuzz applies it in vertical text only, the engine's records keep it.
    Add({u"c"}, Value(0, 0, 15));
    Add({u"acute"}, Value(30, 12, 0));
    fSub->PrepareForFontSave();
    // Written once for both rounds: the flags are not part of a subtable, and the script puts them
    // into the lookup header it builds.
    const std::string hex = Hex(WriteSubTableAlone(fSub));
    const std::u16string text = u"abcd\u0301ab\u0301e";
    // With flags 0 both accents move to offset 30, 12. With lfIgnoreMarks they must stay at 0, 0
    // while the letters around them keep their adjustments.
    for (uint16_t flags : {uint16_t(0), uint16_t(lfIgnoreMarks)}) {
        fLookup->SetFlags(flags);
        // Shaped again for each round, so that the adjustments of the previous one are not in the
        // records.
        TScriptSegment& segment = Shape(text);
        for (int32_t i = 0; i < segment.Count(); ++i) {
            // The result is not checked here: false is expected for e and, in the second round,
            // for the accents, and the comparison with hb-shape shows any wrong refusal.
            fSub->ApplyToRun(&segment, i, 0);
        }
        std::vector<std::string> ours;
        for (const TGlyphPositioning* record : segment) {
            // The records hold adjustments, while hb-shape prints whole advances, so the glyph
            // width is added. The widths repeat the horizontal metrics set in the script and have
            // to change together with them.
            const int32_t width = record->fGlyph->fName == u"acute" ? 0 : 1000;
            ours.push_back(Utf8(record->fGlyph->fName) + " " + std::to_string(record->XPlacementVal()) + " " +
                           std::to_string(record->YPlacement()) + " " +
                           std::to_string(width + record->XAdvance()) + " " +
                           std::to_string(record->YAdvance()));
        }
        const std::vector<std::string> hb = qm::testing::OracleOutputLines(
            qm::testing::RunPythonScript(kOneLookupGposScript, {std::to_string(flags), Utf8(text)}, hex));
        EXPECT_EQ(ours, hb) << "flags " << flags;
    }
}

} // namespace
} // namespace QM_UNITY_ID
