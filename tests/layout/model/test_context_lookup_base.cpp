// The context lookup base: binary reading shared by both families, class definitions, lookup records,
// project and undo forms, and the editing operations of subtables and lookups.

#include "context_test_font.h"

#include "fontdata/streams/font_streams.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/layout_test_bytes.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "layout/model/features.h"
#include "layout/registered_test_lookups.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;
using namespace qm::layout_test;

namespace QM_UNITY_ID {
namespace {

// Warning hooks that keep the formatted texts.
class TRecordingWarningHooks : public TClassHooks {
public:
    void LogWarning(const TClassInfo&, std::u16string_view text) const override {
        Warnings.emplace_back(text);
    }
    // Formats at once, so that a test compares the finished text with the numbers filled in.
    void LogWarningFmt(const TClassInfo&, std::u16string_view format, TVarRecs args) const override {
        Warnings.push_back(Format(format, args));
    }
    // Mutable because the hook methods that append to it are const.
    mutable std::vector<std::u16string> Warnings;
};
// One recorder for every TTestReaderSub in the process. Texts pile up across tests, so a test that
// compares them must clear the list first.
TRecordingWarningHooks gReaderWarnings;

// A subtable with a rule form of its own, as the families give one: a format 1 rule is uint16
// glyphCount (0 drops the rule), uint16 seqLookupCount, the input glyphs after the first, the records; a
// format 2 rule is uint16 input class value of position 1 and a counted record list.
class TTestReaderSub : public TAbstractContextBaseLookupSub {
    // Attaches the recorder to this class, so the warnings that the base reader logs for it land
    // in gReaderWarnings.
    QM_CLASS(TTestReaderSub, TAbstractContextBaseLookupSub, .Hooks = &gReaderWarnings)
public:
    using TAbstractContextBaseLookupSub::TAbstractContextBaseLookupSub;

    // Supplies the rule form that the base reader leaves abstract. The base finds the rule through
    // coverage and rule set offsets and passes the covered glyph; returning false makes it drop
    // the rule.
    bool ReadRule(TOpenTypeFeatureFontStream& aStream, TContextRule* aRule, uint16_t aFirstGlyph) override {
        const uint16_t glyphCount = ReadContextUInt16(aStream, u"glyphCount");
        // Read before the test for zero, so even a rule with glyphCount 0 must have this second
        // word. The "truncated rule" case ends right after the 0 and is refused for
        // seqLookupCount.
        const uint16_t recordCount = ReadContextUInt16(aStream, u"seqLookupCount");
        if (glyphCount == 0) {
            return false;
        }
        TGlyphClassList& classes = *FeatureSet()->GlyphClasses();
        // Position 0 is not stored in the rule but comes from the coverage table, which is why the
        // loop below starts at 1.
        aRule->Input().Add(classes.ForceByGlyphId(aFirstGlyph));
        for (uint16_t k = 1; k < glyphCount; ++k) {
            aRule->Input().Add(classes.ForceByGlyphId(ReadContextUInt16(aStream, u"inputSequence")));
        }
        ReadLookupRecords(aStream, aRule, recordCount);
        return true;
    }
    void ReadClassRule(TOpenTypeFeatureFontStream& aStream, TChainedContextFormat2Helper* aHelper,
                       int32_t aClassIndex, TContextRule* aRule) override {
        // The class value is the index into fInput. Position 0 takes the class of the rule's class
        // set and position 1 the value read from the stream.
        aRule->Input().Add(aHelper->fInput->Items(aClassIndex));
        aRule->Input().Add(aHelper->fInput->Items(ReadContextUInt16(aStream, u"inputSequence")));
        // Unlike ReadLookupRecords, which is told the count, this reads the count itself from the
        // word before the records.
        ReadCountedLookupRecords(aStream, aRule);
    }
};

std::vector<std::u16string> InputNames(const TContextRule& aRule) {
    std::vector<std::u16string> names;
    for (const TGlyphClass* glyphClass : aRule.Input()) {
        names.push_back(glyphClass->DisplayName());
    }
    return names;
}

class ContextLookupBase : public ::testing::Test {
protected:
    // Must stay above fLookup: members are initialized in the order of declaration, and fLookup is
    // made by a call on this font.
    TContextTestFont t;
    TGSUBChainedContextLookup* fLookup = t.AddChained();

    // The subtable gets fLookup as its parent but is not added to that lookup's SubTables; the
    // test owns it and can throw it away after a failed read.
    std::unique_ptr<TTestReaderSub> Reader() {
        return std::make_unique<TTestReaderSub>(t.Set.get(), fLookup);
    }
    void Read(TAbstractContextBaseLookupSub& aSub, const std::vector<uint8_t>& aBytes) {
        TOpenTypeFeatureFontStream stream(aBytes);
        aSub.LoadFromFontStream(stream);
    }
};

// Format 1: coverage of b, c, x (ids 2, 3, 7) at 12; ruleSetCount 2 (set 0 at 24, set 1 absent).
// The rule set at 24 holds two rules: at 30 a rule "b i" with one record (sequence 1, lookup 4); at 40
// a rule of glyphCount 0, which the subtable drops.
const std::vector<uint8_t> kFormat1 = Words({1,
                                             12,
                                             2,
                                             24,
                                             0,
                                             0,
                                             /* coverage */ 1,
                                             3,
                                             2,
                                             3,
                                             7,
                                             0,
                                             /* rule set */ 2,
                                             6,
                                             16,
                                             /* rule */ 2,
                                             1,
                                             6,
                                             1,
                                             4,
                                             /* dropped */ 0,
                                             0});

TEST_F(ContextLookupBase, Format1ReadsTheCommonPartOfCoverageAndRuleSetsWithAWarning) {
    // Drops the texts that other tests in the same process may have left in the shared recorder.
    gReaderWarnings.Warnings.clear();
    std::unique_ptr<TTestReaderSub> sub = Reader();
    Read(*sub, kFormat1);
    // Coverage lists three glyphs but there are only two rule sets. Reading goes on with the first
    // two glyphs, so glyph 7 gets no rules, and the mismatch is only a warning.
    EXPECT_EQ(
        gReaderWarnings.Warnings,
        std::vector<std::u16string>{u"Coverage table count (3) does not match ChainSubRulSetCount (2)"});
    // One rule is left of it all: the offset 0 of set 1 means that glyph c has no rule set, and
    // the second rule of set 0 has glyphCount 0.
    ASSERT_EQ(sub->Rules().Count(), 1);
    const TContextRule* rule = sub->Rules().Items(0);
    EXPECT_EQ(InputNames(*rule), (std::vector<std::u16string>{u"b", u"i"}));
    ASSERT_EQ(rule->SubstTables().Count(), 1);
    EXPECT_EQ(rule->SubstTables().Items(0)->Index(), 4);
    EXPECT_EQ(rule->SubstTables().Items(0)->Sequence(), 1);
    // Reading stores just the lookup index 4. The pointer stays null until ResolveLookupReferences
    // runs.
    EXPECT_EQ(rule->SubstTables().Items(0)->Table(), nullptr);
}

TEST_F(ContextLookupBase, BadFormatsOffsetsAndCountsAreRefusedNamingTheField) {
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
        const char16_t* MessagePart;
    };
    // Rule set offsets count from the start of the subtable, rule offsets from the start of their
    // rule set. With the set at 14, a rule offset of 50 points to 64 in a table of 18 bytes, and
    // an offset of 4 points to 18, exactly the end, which is refused as well. In the lookup
    // records case, three records need 12 bytes and only 2 are left.
    const Case cases[] = {
        {"format 4", Words({4, 0, 0}), u"Unknown (chaining) context format (4): not supported"},
        {"no format word", {0}, u"format"},
        {"coverage beyond the table", Words({1, 40, 0}), u"coverageOffset"},
        {"more rule sets than bytes", Words({1, 6, 3, 0}), u"ruleSetOffsets"},
        {"rule set beyond the table", Words({1, 8, 1, 30, 1, 1, 2}), u"ruleSetOffsets"},
        {"rule beyond the table", Words({1, 8, 1, 14, 1, 1, 2, 1, 50}), u"ruleOffsets"},
        {"truncated lookup records", Words({1, 8, 1, 14, 1, 1, 2, 1, 4, 1, 3, 0}), u"seqLookupRecords"},
        {"rule at the very end", Words({1, 8, 1, 14, 1, 1, 2, 1, 4}), u"ruleOffsets"},
        {"truncated rule", Words({1, 8, 1, 14, 1, 1, 2, 1, 4, 0}), u"seqLookupCount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A new subtable for each case, so nothing read before an error can reach the next one.
        std::unique_ptr<TTestReaderSub> sub = Reader();
        try {
            Read(*sub, c.Bytes);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.MessagePart), std::u16string::npos) << e.what();
        }
    }
    // The base's own rule form is left to the families.
    auto base = std::make_unique<TAbstractContextBaseLookupSub>(t.Set.get(), fLookup);
    // The base reads coverage and rule sets itself and fails only when it gets to the first rule,
    // where ReadRule has no body.
    EXPECT_THROW(Read(*base, kFormat1), EAbstractError);
    // Formats 2 and 3 belong to the families: the base reads nothing of them.
    Read(*base, Words({2, 0, 0, 0}));
    Read(*base, Words({3, 0, 0}));
    // Still zero after three reads, so the format 1 read that threw left no rule behind either.
    EXPECT_EQ(base->Rules().Count(), 0);
}

TEST_F(ContextLookupBase, SharedRuleSetsCannotMultiplyTheRulesWithoutBound) {
    // 300 coverage glyphs whose rule sets are one set of 300 offsets to one rule: 90,000 rules from 1.8 KB.
    const int32_t count = 300;
    // The header is format, coverage offset and count, followed by 300 rule set offsets, so
    // coverage starts at 2 * 303 = 606.
    std::vector<uint32_t> words{1, 2 * (3 + count), static_cast<uint32_t>(count)};
    // Past the header and offsets (303 words) and the coverage (format, count and 300 ids): 2 *
    // 605 = 1210. Every rule set offset gets this one value.
    const uint32_t ruleSetAt = 2 * (3 + count + 2 + count);
    for (int32_t i = 0; i < count; ++i) {
        words.push_back(ruleSetAt);
    }
    words.push_back(1);
    words.push_back(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        words.push_back(static_cast<uint32_t>(i));
    }
    words.push_back(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Counted from the start of the rule set: its count and 300 offsets fill 602 bytes, and
        // the one rule follows directly.
        words.push_back(2 * (1 + count));
    }
    // The shared rule has glyphCount 1 and no records, so each pass costs only 4 bytes and the
    // limit on the number of rules is the one that is reached.
    words.push_back(1);
    words.push_back(0);
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
        AppendBigEndian(bytes, static_cast<uint16_t>(word));
    }
    std::unique_ptr<TTestReaderSub> sub = Reader();
    try {
        Read(*sub, bytes);
        ADD_FAILURE() << "no exception";
    } catch (const EOTLFTableReaderException& e) {
        EXPECT_NE(e.Message().find(u"more than 65536 rules"), std::u16string::npos) << e.what();
    }

    // 40 coverage glyphs share one rule of 16,000 records: 2.5 MB of records read again and again.
    const int32_t sets = 40;
    const int32_t records = 16000;
    std::vector<uint32_t> shared{1, 2 * (3 + sets), static_cast<uint32_t>(sets)};
    for (int32_t i = 0; i < sets; ++i) {
        // The same layout with 40 sets: 2 * 85 = 170. Offsets have 16 bits, so what is shared must
        // start below 65,536.
        shared.push_back(2 * (3 + sets + 2 + sets));
    }
    shared.push_back(1);
    shared.push_back(static_cast<uint32_t>(sets));
    for (int32_t i = 0; i < sets; ++i) {
        shared.push_back(static_cast<uint32_t>(i));
    }
    // A rule set of one offset, 4, which leads just past itself to the rule: glyphCount 1 and
    // 16,000 records.
    shared.insert(shared.end(), {1, 4, 1, static_cast<uint32_t>(records)});
    for (int32_t i = 0; i < records; ++i) {
        // One record, sequence 0 and lookup 0, in 4 bytes. A single rule thus reads 64,004 bytes
        // with its two counts.
        shared.insert(shared.end(), {0, 0});
    }
    bytes.clear();
    for (uint32_t word : shared) {
        AppendBigEndian(bytes, static_cast<uint16_t>(word));
    }
    sub = Reader();
    try {
        Read(*sub, bytes);
        ADD_FAILURE() << "no exception";
    } catch (const EOTLFTableReaderException& e) {
        EXPECT_NE(e.Message().find(u"its rules read more than 1048576 bytes"), std::u16string::npos)
            << e.what();
    }
    // 1,048,576 / 64,004 is a little over 16, so the reading has to stop long before all 40 rules.
    // Forty rules are far below the limit on rules, so only the limit on bytes can stop it.
    EXPECT_LT(sub->Rules().Count(), 20);
}

TEST_F(ContextLookupBase, ClassSetsAndClassDefinitions) {
    TGlyphClass* existing = t.Class(u"XY", {u"x", u"y"});
    TOTClassDef classDef;
    classDef.AddSingle(1, t.G(u"x")->GlyphIndex());
    classDef.AddSingle(1, t.G(u"y")->GlyphIndex());
    // No class of the glyph a alone has been made in this test, while x and y together equal XY.
    // The definition therefore has one class to be found and one to be made.
    classDef.AddSingle(2, t.G(u"a")->GlyphIndex());
    std::unique_ptr<TTestReaderSub> sub = Reader();
    TChainedContextFormat2Helper helper(t.Set.get());
    const int32_t classesBefore = t.Set->GlyphClasses()->Count();
    // Fills the list so that the index is the class value. Class 0 becomes the special Class0
    // object, a class with the glyphs of an existing one reuses that object, and just the
    // remaining one is added to the set.
    sub->ReadClassDefinition(classDef, *helper.fInput);
    ASSERT_EQ(helper.fInput->Count(), 3);
    EXPECT_EQ(helper.fInput->Items(0), t.Class0());
    EXPECT_EQ(helper.fInput->Items(1), existing);
    EXPECT_EQ(t.Set->GlyphClasses()->Count(), classesBefore + 1);
    EXPECT_EQ(helper.fInput->Items(2)->Source(), TGlyphClassSource::gcsFont);
    EXPECT_EQ(helper.fInput->Items(2)->Name().substr(0, 3), u"CG_");

    // A class set of two rules starting with class 2: positions 1 are class 1 and class 0.
    TOpenTypeFeatureFontStream stream(Words({2, 6, 14, /* rule */ 1, 1, 0, 3, /* rule */ 0, 0}));
    // The offsets 6 and 14 count from the start of the class set. The rule at 6 has class 1 at
    // position 1 and one record, sequence 0 and lookup 3; it takes 8 bytes, so the next rule
    // starts at 14, with class 0 and no records.
    sub->ReadClassSet(stream, &helper, 2);
    ASSERT_EQ(sub->Rules().Count(), 2);
    EXPECT_EQ(sub->Rules().Items(0)->Input().Items(1), existing);
    EXPECT_EQ(sub->Rules().Items(0)->SubstTables().Items(0)->Index(), 3);
    EXPECT_EQ(sub->Rules().Items(1)->Input().Items(1), t.Class0());
    EXPECT_TRUE(sub->UsesClass0());

    TOTClassDef written;
    // The reverse of ReadClassDefinition: the index in the list becomes the class value again, so
    // x and y return to class 1 and a to class 2.
    sub->WriteClassDefinition(*helper.fInput, written);
    ASSERT_EQ(written.ClassCount(), 3);
    EXPECT_EQ(written.ClassOf(t.G(u"y")->GlyphIndex()), 1);
    EXPECT_EQ(written.ClassOf(t.G(u"a")->GlyphIndex()), 2);
    // Puts Class0 in the list a second time, now at index 3, and the write must refuse that
    // instead of giving it an ordinary class value.
    helper.fInput->Add(t.Class0());
    try {
        sub->WriteClassDefinition(*helper.fInput, written);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"What now?");
    }
}

TEST_F(ContextLookupBase, LookupRecordsAndCoverage) {
    TTestSingleLookup* sub = t.AddSub();
    t.Set->RebuildIds();
    TAbstractContextBaseLookupSub* table = t.Sub(fLookup);
    TContextRule* rule =
        t.AddRule(table, {}, {t.Class(u"XB", {u"x", u"b"}), t.S(u"a")}, {}, {{1, sub}, {0, sub}});
    t.AddRule(table, {}, {t.S(u"b")}, {}, {});
    t.AddRule(table, {}, {}, {}, {});
    t.AddRule(table, {}, {t.Class0()}, {}, {});
    table->InputExcl().Add(t.Class(u"DC", {u"d", u"c"}));
    TMemoryStream written;
    // Writes the count, then sequence and lookup index for each record. The records stay in the
    // order of the rule, sequence 1 before 0, and sub has index 1 because it was added after
    // fLookup.
    table->WriteLookupRecords(written, rule);
    EXPECT_EQ(written.ToBytes(), Words({2, 1, 1, 0, 1}));

    TContextRule readBack(t.Set.get());
    TOpenTypeFeatureFontStream stream(written.ToBytes());
    table->ReadCountedLookupRecords(stream, &readBack);
    // The records just read hold an index and no lookup, so they have to be resolved before they
    // can match those of the original rule.
    readBack.ResolveLookupReferences(nullptr);
    EXPECT_TRUE(readBack.SubstTables().Matches(rule->SubstTables()));

    TOpenTypeCoverageTable coverage(t.Set.get());
    // Collects the glyphs of the first input class of each rule and those of the excluded input
    // classes. {x, b}, {b} and {d, c} give 2, 3, 4, 7, ascending and without repeats; the rule
    // without input and the one starting with Class0 add nothing.
    table->BuildCoverage(coverage);
    std::vector<uint16_t> ids(coverage.begin(), coverage.end());
    EXPECT_EQ(ids, (std::vector<uint16_t>{2, 3, 4, 7}));
    // The class XB with its two glyphs is enough to make this false.
    EXPECT_FALSE(table->AllClassesSingle());
    EXPECT_TRUE(table->HasLookups());
    EXPECT_TRUE(table->UsesClass0());
}

TEST_F(ContextLookupBase, ProjectFormsOfVersion8OnAndOfVersion7AndBefore) {
    TTestSingleLookup* sub = t.AddSub();
    TAbstractContextBaseLookupSub* table = t.Sub(fLookup);
    table->SetName(u"Subtable 1");
    t.AddRule(table, t.Singles({u"a"}), t.Singles({u"b", u"c"}), {t.Class0()}, {{1, sub}})->SetName(u"R");
    table->InputExcl().Add(t.Class(u"EX", {u"d"}));
    table->LookAheadExcl().Add(t.Class(u"EY", {u"y"}));
    t.Set->RebuildIds();
    TMemoryStream stream;
    table->SaveToProjectStreamQM14(stream);

    auto read = std::make_unique<TAbstractContextBaseLookupSub>(t.Set.get(), fLookup);
    stream.SetPosition(0);
    // The second argument is the version of the stream, 12 here, and it selects the newer form,
    // which also carries rule names and exclusion lists.
    read->LoadFromProjectStreamQM13(stream, 12);
    // The form has no bytes left over: a reader that stopped early or ran on would put whatever
    // follows out of step.
    EXPECT_EQ(stream.Position(), stream.Size());
    read->ResolveLookupReferences(nullptr);
    EXPECT_TRUE(read->Matches(table));
    EXPECT_EQ(read->Name(), u"Subtable 1");

    // Version 7: the base part (Name, Comment), then one rule's three class lists and records.
    const int32_t bId = t.S(u"b")->Id234();
    TProjectBytes old;
    // After the two texts come an empty class list, an input list of two, another empty list and
    // one record that names sub by its id. In the input list, -1 stands for Class0, as the check
    // on Items(1) shows.
    old.Text(u"Old").Text(u"").Int(0).Int(2).Int(bId).Int(-1).Int(0).Int(1).Int(sub->Id234()).Int(0);
    TMemoryStream oldStream;
    oldStream.WriteBuffer(old.Bytes().data(), static_cast<int64_t>(old.Bytes().size()));
    oldStream.SetPosition(0);
    auto oldRead = std::make_unique<TAbstractContextBaseLookupSub>(t.Set.get(), fLookup);
    oldRead->LoadFromProjectStreamQM13(oldStream, 7);
    oldRead->ResolveLookupReferences(nullptr);
    ASSERT_EQ(oldRead->Rules().Count(), 1);
    const TContextRule* rule = oldRead->Rules().Items(0);
    // The old form has no rule name, so the loader makes one from the position of the rule.
    EXPECT_EQ(rule->Name(), u"Rule 1");
    EXPECT_EQ(rule->Input().Items(1), t.Class0());
    EXPECT_EQ(rule->SubstTables().Items(0)->Table(), sub);
    // The old form has no exclusion lists, so they must come out empty and not swallow bytes of
    // the record.
    EXPECT_EQ(oldRead->InputExcl().Count(), 0);
}

TEST_F(ContextLookupBase, UndoRecordsTheFlaggedSubtablesAndBringsDeletedOnesBack) {
    TTestSingleLookup* sub = t.AddSub();
    TGlyphClass* doomed = t.Class(u"Doomed", {u"x"});
    TAbstractContextBaseLookupSub* kept = t.Sub(fLookup);
    // This subtable does not use the doomed class, so it must get no flag and stay out of the undo
    // stream.
    t.AddRule(kept, {}, t.Singles({u"a"}), {}, {{0, sub}});
    auto* changed = static_cast<TAbstractContextBaseLookupSub*>(fLookup->AddSubTable());
    t.AddRule(changed, {}, t.Singles({u"b"}), {}, {{0, sub}});
    // One of two rules uses the doomed class: the subtable loses that rule but survives, so it
    // counts as changed and not as deleted.
    t.AddRule(changed, {}, {doomed}, {}, {{0, sub}});
    auto* deleted = static_cast<TAbstractContextBaseLookupSub*>(fLookup->AddSubTable());
    // The only rule uses the doomed class, so nothing would be left and the whole subtable is
    // marked.
    t.AddRule(deleted, {}, {doomed, t.S(u"c")}, {}, {{0, sub}});
    t.Set->RebuildIds();

    doomed->SetFlags({TGlyphClassFlag::kgfMarkedForDeletion});
    // Turns the mark on the class into flags on the subtables. Both SaveToUndoStream and
    // DeleteMarkedItems go by these flags, so this has to come first.
    fLookup->CalculateDeletionFlags();
    EXPECT_TRUE(kept->Flags().IsEmpty());
    EXPECT_TRUE(changed->Flags().Contains(TContextFlag::ccfChanged));
    EXPECT_FALSE(changed->Flags().Contains(TContextFlag::ccfDelete));
    EXPECT_TRUE(deleted->Flags().Contains(TContextFlag::ccfDelete));
    TMemoryStream undo;
    // Must come before DeleteMarkedItems, because the stream has to hold the rules that are about
    // to go.
    fLookup->SaveToUndoStream(undo);
    const std::vector<uint8_t> bytes = undo.ToBytes();
    ASSERT_GE(bytes.size(), 12u);
    // Bytes 8 to 11 hold the number of subtables recorded. It is 2, the changed and the deleted
    // one.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), Int32Bytes({2})); // N patched

    fLookup->DeleteMarkedItems();
    ASSERT_EQ(fLookup->SubTables().Count(), 2);
    // The changed subtable keeps its place at index 1 and only the rule for b.
    EXPECT_EQ(t.Sub(fLookup, 1)->Rules().Count(), 1);

    // Takes the mark off again, as the class is to be used by the rules that come back.
    doomed->SetFlags({});
    undo.SetPosition(0);
    // Reloads the changed subtable in place, which brings its second rule back, and makes the
    // deleted one anew at its old index 2.
    fLookup->LoadFromUndoStream(undo);
    ASSERT_EQ(fLookup->SubTables().Count(), 3);
    EXPECT_EQ(t.Sub(fLookup, 1)->Rules().Count(), 2);
    EXPECT_EQ(t.Sub(fLookup, 2)->Rules().Items(0)->Input().Items(0), doomed);
    EXPECT_EQ(t.Sub(fLookup, 2)->Rules().Items(0)->SubstTables().Items(0)->Table(), sub);
}

TEST_F(ContextLookupBase, UndoPositionsOutOfRangeAreRefused) {
    struct Case {
        const char* What;
        int32_t Position;
        // 1 means that the subtable was deleted and has to be made again at Position, 0 that the
        // one at Position is to be loaded again.
        uint8_t Deleted;
        bool ChainError;
    };
    // The lookup has one subtable; its undo form is an empty subtable's project form (version 12).
    const Case cases[] = {{"recreate at 0", 0, 1, false},
                          {"recreate at the end", 1, 1, false},
                          {"beyond the end", 2, 1, true},
                          {"reload one that is not there", 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case has a font of its own, because a successful load adds a subtable and would
        // move the bounds for the next case.
        TContextTestFont font;
        TGSUBChainedContextLookup* lookup = font.AddChained();
        TProjectBytes bytes;
        // The head of the undo form: two ids of -1, the number of entries, then the position and
        // the deleted flag of the one entry.
        bytes.Int(-1).Int(-1).Int(1).Int(c.Position).Raw({c.Deleted});
        bytes.Text(u"").Text(u"").Word(0).Int(0).Int(0).Int(0).Int(0);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.Bytes().data(), static_cast<int64_t>(bytes.Bytes().size()));
        stream.SetPosition(0);
        // Making a subtable again may also append it, so with one subtable the positions 0 and 1
        // are good and 2 is refused by a check with its own message. Loading one again needs an
        // existing subtable, so there position 1 already fails, with a range exception.
        if (c.ChainError) {
            try {
                lookup->LoadFromUndoStream(stream);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), u"Undo/Redo stream error: Chain index out of bounds (2)");
            }
        } else if (c.Deleted == 0) {
            EXPECT_THROW(lookup->LoadFromUndoStream(stream), EArgumentOutOfRangeException);
        } else {
            lookup->LoadFromUndoStream(stream);
            EXPECT_EQ(lookup->SubTables().Count(), 2);
        }
    }
}

TEST_F(ContextLookupBase, RemoveClassDeletesTheRulesThatUseIt) {
    TTestSingleLookup* sub = t.AddSub();
    TAbstractContextBaseLookupSub* table = t.Sub(fLookup);
    TGlyphClass* x = t.Class(u"X", {u"x", u"y"});
    // The class stands between a and b, so if it were just taken out of the input, a rule for "a
    // b" would be left.
    t.AddRule(table, {}, {t.S(u"a"), x, t.S(u"b")}, {}, {{0, sub}})->SetName(u"middle");
    // Using the class in the backtrack alone is reason enough for the rule to go.
    t.AddRule(table, {x}, {t.S(u"a")}, {}, {{0, sub}})->SetName(u"backtrack");
    t.AddRule(table, {}, {t.S(u"a"), t.S(u"b")}, {}, {{0, sub}})->SetName(u"other");
    table->LookAheadExcl().Add(x);
    table->LookAheadExcl().Add(x);
    fLookup->RemoveClass(x);
    ASSERT_EQ(table->Rules().Count(), 1);
    EXPECT_EQ(table->Rules().Items(0)->Name(), u"other");
    // The class was added twice and one entry remains: RemoveClass takes a single occurrence out
    // of an exclusion list.
    EXPECT_EQ(table->LookAheadExcl().Count(), 1);
    // No rule came to match a b instead of a @X b.
    EXPECT_EQ(t.Shape(fLookup, u"a b"), u"A b");
}

TEST_F(ContextLookupBase, AssignCopiesTheRulesAndAssignQM14TranslatesThem) {
    TTestSingleLookup* sub = t.AddSub();
    TAbstractContextBaseLookupSub* source = t.Sub(fLookup);
    t.AddRule(source, {}, t.Singles({u"a"}), {}, {{0, sub}});
    source->InputExcl().Add(t.Class(u"E", {u"e"}));
    auto copy = std::make_unique<TAbstractContextBaseLookupSub>(t.Set.get(), fLookup);
    copy->Assign(source);
    EXPECT_EQ(source->Rules().Count(), 1);
    ASSERT_EQ(copy->Rules().Count(), 1);
    // The copy has rule objects of its own, so editing one subtable does not change the other.
    EXPECT_NE(copy->Rules().Items(0), source->Rules().Items(0));
    EXPECT_TRUE(copy->Matches(source));
    // Matches is meant for two different subtables: one compared with itself gives false, although
    // an equal copy gives true.
    EXPECT_FALSE(source->Matches(source));

    // A lookup copied by kind gets subtables of its own class through AssignQM14.
    t.Set->RebuildIds();
    TAbstractFeatureSetLookup* clone = t.Set->CloneLookup(fLookup);
    ASSERT_EQ(clone->SubTables().Count(), 1);
    // The clone's subtable has the class that belongs to the lookup kind, not the common base
    // class through which the test handles it.
    EXPECT_EQ(clone->SubTables().Items(0)->ClassName(), u"TGSUBChainedContextLookupSub");
    EXPECT_TRUE(t.Sub(clone)->Matches(source));
    // Rules are copied, but glyph classes are shared: both subtables point to the same class
    // object of the set.
    EXPECT_EQ(t.Sub(clone)->InputExcl().Items(0), source->InputExcl().Items(0));
}

TEST_F(ContextLookupBase, LookupOperationsOverSubtablesAndNestedLookups) {
    TTestSingleLookup* sub = t.AddSub();
    auto* empty = static_cast<TTestSingleLookup*>(t.Set->AddLookup(&TTestSingleLookup::Create));
    TGSUBChainedContextLookup* a = t.AddChained();
    t.AddRule(t.Sub(a), {}, t.Singles({u"a"}), {}, {{0, sub}});
    TAbstractContextBaseLookupSub* first = t.Sub(fLookup);
    t.AddRule(first, {}, t.Singles({u"a"}), {}, {{0, a}});
    auto* second = static_cast<TAbstractContextBaseLookupSub*>(fLookup->AddSubTable());
    t.AddRule(second, {}, t.Singles({u"b"}), {}, {{0, empty}});
    second->Rules().Items(0)->SetName(u"  ");

    EXPECT_EQ(fLookup->ItemCount(), -1);
    EXPECT_TRUE(fLookup->IsReferencingTables());
    struct DepthCase {
        int32_t Depth;
        std::vector<TAbstractFeatureSetLookup*> Expected;
    };
    // Depth 1 lists nothing, depth 2 the lookups that the rules call directly, and depth 3 also
    // those called by these, here sub through a. A nested lookup comes before the one that uses
    // it.
    for (const DepthCase& c : {DepthCase{1, {}}, DepthCase{2, {empty, a}}, DepthCase{3, {empty, sub, a}}}) {
        TLookupList used;
        fLookup->GetUsedLookups(&used, c.Depth);
        EXPECT_EQ(std::vector<TAbstractFeatureSetLookup*>(used.begin(), used.end()), c.Expected) << c.Depth;
    }

    // With false only missing names are filled in, and a name of nothing but spaces counts as
    // missing. With true, names that were set, such as "Mine", are replaced as well.
    fLookup->CreatePrettySubTableNames(false);
    EXPECT_EQ(second->Rules().Items(0)->Name(), u"Rule 1");
    second->Rules().Items(0)->SetName(u"Mine");
    fLookup->CreatePrettySubTableNames(false);
    EXPECT_EQ(second->Rules().Items(0)->Name(), u"Mine");
    fLookup->CreatePrettySubTableNames(true);
    EXPECT_EQ(second->Rules().Items(0)->Name(), u"Rule 1");
    EXPECT_EQ(second->Name(), u"Subtable 2");

    // Takes out the record that points to the lookup without content, but keeps the rule. A rule
    // with input and no records still counts, so the subtable is not empty.
    fLookup->RemoveInvalidItems();
    EXPECT_EQ(second->Rules().Items(0)->SubstTables().Count(), 0);
    EXPECT_FALSE(second->Empty());
    // The only rule of the first subtable calls a, so the subtable disappears along with it, and
    // first must not be used from here on.
    fLookup->RemoveLookup(a);
    ASSERT_EQ(fLookup->SubTables().Count(), 1);
    EXPECT_EQ(fLookup->SubTables().Items(0), second);

    // A subtable without rules is empty, counts no context and is marked for deletion.
    auto* bare = static_cast<TAbstractContextBaseLookupSub*>(fLookup->AddSubTable());
    EXPECT_TRUE(bare->Empty());
    EXPECT_EQ(bare->GetMaxContext(), 0);
    fLookup->CalculateDeletionFlags();
    EXPECT_TRUE(bare->Flags().Contains(TContextFlag::ccfDelete));
    fLookup->DeleteMarkedItems();
    EXPECT_EQ(fLookup->SubTables().Count(), 1);
}

TEST_F(ContextLookupBase, AContextLookupTheUserAddsStartsWithOneEmptyRule) {
    auto* lookup =
        static_cast<TGPOSChainedContextLookup*>(t.Set->AddLookup(&TGPOSChainedContextLookup::Create));
    // AddLookup alone does not give the starting content that is checked here; this call provides
    // the subtable and its first rule.
    t.Set->Lookups()->InitForFirstUse(lookup);
    ASSERT_EQ(lookup->SubTables().Count(), 1);
    ASSERT_EQ(t.Sub(lookup)->Rules().Count(), 1);
    EXPECT_EQ(t.Sub(lookup)->Rules().Items(0)->Name(), u"Rule 1");
    // A rule exists, yet the subtable counts as empty, because that rule has no content so far.
    // Compare the rule with input but no records in the test above, which is not empty.
    EXPECT_TRUE(t.Sub(lookup)->Empty());
}

} // namespace
} // namespace QM_UNITY_ID
