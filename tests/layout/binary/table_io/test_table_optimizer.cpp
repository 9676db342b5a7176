// The layout table stream and the table optimizer's storing of Coverage and ClassDef sub-tables and of
// the rule sets of chained context subtables: the placeholders written now, the layout behind the data,
// the sharing of equal rule sets, the patched offsets and their range checks.

#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/class_definition.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/coverage_table.h"
#include "rtl/streams.h"

#include "layout/layout_test_bytes.h"
#include "layout/model/context_test_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using Bytes = std::vector<uint8_t>;

using qm::layout_test::Words;

TOpenTypeCoverageTable Coverage(std::initializer_list<uint16_t> ids) {
    TOpenTypeCoverageTable table(nullptr);
    for (uint16_t id : ids) {
        table.Add(id);
    }
    return table;
}

TEST(OpenTypeFeatureFontStream, HoldsTheTableAndChecksOffsets) {
    TOpenTypeFeatureFontStream s(Words({1, 2, 3, 4}));
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(Bytes(s.Bytes().begin(), s.Bytes().end()), Words({1, 2, 3, 4}));
    s.SeekOffset(2, 4, u"coverageOffset");
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(Bytes(s.RemainingBytes().begin(), s.RemainingBytes().end()), Words({4}));
    EXPECT_EQ(ReadUInt16BE(s), 4);
    EXPECT_TRUE(s.RemainingBytes().empty());
    for (auto [base, offset] :
         {std::pair<int64_t, uint32_t>{0, 8}, {2, 6}, {9, 0}, {-1, 2}, {0, 0xFFFFFFFFu}}) {
        try {
            s.SeekOffset(base, offset, u"classDefOffset");
            ADD_FAILURE() << base << " + " << offset << " was accepted";
        } catch (const EOTLFTableReaderException& e) {
            EXPECT_NE(std::string(e.what()).find("classDefOffset"), std::string::npos) << e.what();
        }
    }
    TOpenTypeFeatureFontStream empty;
    EXPECT_TRUE(empty.Bytes().empty());
    EXPECT_TRUE(empty.RemainingBytes().empty());
}

TEST(TableOptimizer, LaysSubTablesOutBehindTheDataAndPatchesTheirOffsets) {
    TMemoryStream dest;
    TTableOptimizer optimizer(&dest, 0);
    TOpenTypeCoverageTable coverage = Coverage({1, 2, 3, 7, 8});
    TOTClassDef classDef;
    classDef.AddRange(1, 3, 5);

    // A head of two subtables: uint16 format, then one offset field each, counting from its own start.
    WriteUInt16BE(dest, 1);
    EXPECT_EQ(optimizer.OptStoreCoverage(dest, dest.Position(), TOffsetFormat::ofuint16, &coverage),
              TTableOptimizer::kPlaceholder16);
    WriteUInt16BE(dest, TTableOptimizer::kPlaceholder16);
    optimizer.SetSubOffset(4);
    WriteUInt16BE(dest, 2);
    optimizer.OptStoreInstantClassDefinition(dest, &classDef);
    optimizer.SetSubOffset(0);
    EXPECT_EQ(optimizer.OptStoreCoverage(dest, dest.Position(), TOffsetFormat::ofuint32, &coverage),
              TTableOptimizer::kPlaceholder32);
    StreamWriteULongBigEndian(dest, TTableOptimizer::kPlaceholder32);
    EXPECT_EQ(dest.ToBytes(), Words({1, 0x7337, 2, 0x7337, 0x1973, 0x0810}));
    EXPECT_EQ(optimizer.EntryCount(), 3);

    optimizer.ProcessAll(dest, 0);
    EXPECT_EQ(dest.Position(), dest.Size());
    // The head (12 bytes), then the coverage (14), the ClassDef (10) and the coverage again (14).
    Bytes expected = Words({1, 12, 2, 26 - 4, 0, 36});
    for (const Bytes& table :
         {Words({1, 5, 1, 2, 3, 7, 8}), Words({2, 1, 3, 5, 1}), Words({1, 5, 1, 2, 3, 7, 8})}) {
        expected.insert(expected.end(), table.begin(), table.end());
    }
    EXPECT_EQ(dest.ToBytes(), expected);
}

TEST(TableOptimizer, RejectsOffsetsOutOfRangeAndOtherStreams) {
    TMemoryStream dest;
    TTableOptimizer optimizer(&dest, 0);
    TMemoryStream other;
    TOpenTypeCoverageTable coverage = Coverage({4});
    EXPECT_THROW(optimizer.OptStoreCoverage(other, 0, TOffsetFormat::ofuint16, &coverage), Exception);
    EXPECT_THROW(optimizer.OptStoreCoverage(dest, 0, TOffsetFormat::ofuint16, nullptr), Exception);
    EXPECT_EQ(optimizer.EntryCount(), 0);

    // The field lies at 0, the data runs to 65,536: the coverage lies one byte beyond a 16-bit offset.
    WriteUInt16BE(dest, optimizer.OptStoreCoverage(dest, 0, TOffsetFormat::ofuint16, &coverage));
    dest.SetSize(65536);
    try {
        optimizer.ProcessAll(dest, 0);
        ADD_FAILURE() << "an offset of 65536 was written";
    } catch (const TableOptimizerOffsetException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "TTableOptimizerBase Offset out of ofuint16 bounds (65536)! Do consider "
                  "enabling Optimize storage of OpenType layout features from the Options "
                  "dialog, and then try again.");
    }

    // One byte less fits exactly.
    TMemoryStream fits;
    TTableOptimizer exact(&fits, 0);
    WriteUInt16BE(fits, exact.OptStoreCoverage(fits, 0, TOffsetFormat::ofuint16, &coverage));
    fits.SetSize(65535);
    fits.Seek(0, TSeekOrigin::soEnd);
    exact.ProcessAll(fits, 0);
    fits.SetPosition(0);
    EXPECT_EQ(ReadUInt16BE(fits), 65535);
    EXPECT_EQ(fits.Size(), 65535 + 6);
}

TEST(TableOptimizer, MeasuresWithoutWriting) {
    TTableOptimizer empty;
    EXPECT_EQ(empty.StreamSize(), 0);

    TMemoryStream dest;
    TTableOptimizer optimizer;
    TOpenTypeCoverageTable coverage = Coverage({10, 11, 12});
    optimizer.OptStoreInstantCoverage(dest, &coverage);
    optimizer.OptStoreInstantCoverage(dest, &coverage);
    EXPECT_EQ(optimizer.StreamSize(), 20);
    EXPECT_EQ(dest.ToBytes(), Words({0x7337, 0x7337}));
    optimizer.ClearFull();
    EXPECT_EQ(optimizer.EntryCount(), 0);
}

// Two rules x | a b | and | c | with records calling lookup 0, as a rule list of their own.
struct TRuleSetFixture {
    TRuleSetFixture() {
        nested = font.AddSub();
        font.Set->RebuildIds();
        TGlyphClass* ab = font.Class(u"AB", {u"a", u"b"});
        first = font.AddRule(owner, font.Singles({u"x"}), font.Singles({u"a", u"b"}), {}, {{0, nested}});
        second = font.AddRule(owner, {}, {ab}, {}, {});
        helper.fBackTrack->Add(font.Class0());
        helper.fInput->Add(font.Class0());
        helper.fInput->Add(ab);
        helper.fLookahead->Add(font.Class0());
    }
    layout_test::TContextTestFont font;
    TAbstractFeatureSetLookup* nested = nullptr;
    TContextRuleList owner{font.Set.get()};
    TContextRule* first = nullptr;
    TContextRule* second = nullptr;
    TChainedContextFormat2Helper helper{font.Set.get()};
};

TEST(TableOptimizer, RuleSetsOfByteEqualRulesShareOneRuleSet) {
    TRuleSetFixture f;
    TRuleList rules;
    rules.Add(f.first);
    TMemoryStream dest;
    TTableOptimizer optimizer(&dest, 0);
    for (int i = 0; i < 2; ++i) {
        WriteUInt16BE(dest, static_cast<uint16_t>(optimizer.OptStoreChainedSequenceRuleSet(
                                dest, dest.Position(), TOffsetFormat::ofuint16, &rules)));
    }
    // The second rule set and its rule are not kept.
    EXPECT_EQ(optimizer.EntryCount(), 3);
    optimizer.ProcessAll(dest, 0);
    // Both fields point to one ChainedSequenceRuleSet at 4, whose rule follows it: backtrack x (7),
    // input count 2 and b (2), no lookahead, one record (sequence 0, lookup 0).
    EXPECT_EQ(dest.ToBytes(), Words({4, 4, 1, 4, 1, 7, 2, 2, 0, 1, 0, 0}));
}

TEST(TableOptimizer, InstantClassSetsAreNeverShared) {
    TRuleSetFixture f;
    TRuleList rules;
    rules.Add(f.second);
    TMemoryStream dest;
    TTableOptimizer optimizer(&dest, 0);
    optimizer.OptStoreInstantFormat2ClassSet(dest, &f.helper, &rules);
    optimizer.OptStoreInstantFormat2ClassSet(dest, &f.helper, &rules);
    EXPECT_EQ(dest.ToBytes(), Words({0x7337, 0x7337}));
    optimizer.ProcessAll(dest, 0);
    // Two ChainedClassSequenceRuleSets (at 4 and 8), then their rules (at 12 and 20): no backtrack, the
    // input of class 1 alone, no lookahead, no record.
    EXPECT_EQ(dest.ToBytes(), Words({4, 8, 1, 8, 1, 12, 0, 1, 0, 0, 0, 1, 0, 0}));

    // Class sets stored for an offset field of their own are shared like rule sets.
    TMemoryStream shared;
    TTableOptimizer sharing(&shared, 0);
    for (int i = 0; i < 2; ++i) {
        WriteUInt16BE(shared, static_cast<uint16_t>(sharing.OptStoreFormat2ClassSet(
                                  shared, shared.Position(), TOffsetFormat::ofuint16, &f.helper, &rules)));
    }
    sharing.ProcessAll(shared, 0);
    EXPECT_EQ(shared.ToBytes(), Words({4, 4, 1, 4, 0, 1, 0, 0}));

    // A class the helper lacks would be written as another class.
    TRuleList foreign;
    foreign.Add(f.first);
    EXPECT_THROW(optimizer.OptStoreInstantFormat2ClassSet(dest, &f.helper, &foreign), Exception);
    EXPECT_EQ(optimizer.EntryCount(), 4);
}

} // namespace
} // namespace QM_UNITY_ID
