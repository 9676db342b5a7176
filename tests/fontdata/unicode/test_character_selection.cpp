// Code points typed as text: parsing with its error messages, the compact text form, duplicates and
// the display text of one code point.

#include "fontdata/unicode/character_selection.h"

#include "foundation/code_and_number_text.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The code display mode is process-wide: every test sets its own and puts the old one back.
class CharacterSelectionTest : public ::testing::Test {
protected:
    // gtest calls TearDown even when a failed ASSERT leaves the test body early, so the saved mode
    // comes back on that path too.
    void SetUp() override { fSavedMode = CodeDisplayMode(); }
    void TearDown() override { SetCodeDisplayMode(fSavedMode); }

    // Returns a copy, so a result can be compared and printed by gtest without tying it to the
    // selection.
    static std::vector<int32_t> Items(const TCharacterSelection& selection) { return selection.Vector(); }

private:
    uint8_t fSavedMode = 1;
};

// One input with its expected outcome. An empty Error also means that the parse must return true,
// so a row can't ask for failure without naming the message.
struct ParseCase {
    const char16_t* Text;
    std::vector<int32_t> Items; // parsed before the error, or all
    const char16_t* Error;      // empty: no error
};

// Each row goes through both entry points, the one that returns false and the one that throws.
// They must agree on the message and on the items left behind.
TEST_F(CharacterSelectionTest, ParsesPlainHexadecimalTextWithPreciseErrors) {
    // In mode 3 a number without a prefix is hexadecimal, so 0041 reads as 0x41.
    SetCodeDisplayMode(3);
    // A range goes in whole or not at all: 0043-0041 and 0041-D800 leave the list empty, while the
    // 0041 before a dangling comma stays. A hyphen makes a range only when it touches the first
    // number: "0041 - 0043" yields 0x41 and then fails at the hyphen.
    const std::vector<ParseCase> cases = {
        {u"0041-0043, 0061", {0x41, 0x42, 0x43, 0x61}, u""},
        {u"0041 0042", {0x41, 0x42}, u""},
        {u"  0041,0042  ", {0x41, 0x42}, u""},
        {u"0041-0042 0050", {0x41, 0x42, 0x50}, u""},
        {u"0041-0042 , 0050", {0x41, 0x42, 0x50}, u""},
        {u"0x1F600", {0x1F600}, u""},
        {u"10FFFF", {0x10FFFF}, u""},
        {u"", {}, u""},
        {u" \t ", {}, u""},
        {u"0043-0041", {}, u"Invalid end of range [0043-0041]."},
        {u"0041,", {0x41}, u"Unexpected end of content [0041,]."},
        {u"0041-0042,", {0x41, 0x42}, u"Unexpected end of content [0041-0042,]."},
        {u"0041 - 0043", {0x41}, u"Unexpected character [-] near [- 0043]."},
        {u"D800", {}, u"Invalid code-point [D800]."},
        {u"110000", {}, u"Invalid code-point [110000]."},
        {u"0041-D800", {}, u"Invalid code-point [0041-D800]."},
        {u"U+0041", {}, u"Unexpected character [U] near [U+0041]."},
        {u"0041;0042", {}, u"Unexpected character [;] near [0041;0042]."},
        {u"41$42", {}, u"Unexpected content [41$42]."},
        {u"0041, 0042, 0043, 0044, D800", {0x41, 0x42, 0x43, 0x44}, u"Invalid code-point [D800]."},
        // The context is the first 16 characters of what remains.
        {u"0041;004200430044", {}, u"Unexpected character [;] near [0041;00420043004]."},
        {u"FFFFFFFFFFFF", {}, u"Unexpected content [FFFFFFFFFFFF]."},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Text));
        TCharacterSelection selection;
        const bool ok = selection.TryAssignCharactersEx(c.Text);
        EXPECT_EQ(ok, std::u16string(c.Error).empty());
        // Both sides are turned into UTF-8 so that a mismatch prints as readable text.
        EXPECT_EQ(Utf16ToUtf8(selection.ErrorText()), Utf16ToUtf8(c.Error));
        EXPECT_EQ(Items(selection), c.Items);

        TCharacterSelection raising;
        if (ok) {
            EXPECT_NO_THROW(raising.AssignCharactersEx(c.Text));
        } else {
            // A plain try block instead of EXPECT_THROW, because the message of the caught
            // exception is compared as well.
            try {
                raising.AssignCharactersEx(c.Text);
                // Reached only if the call returns normally. It records a failure without leaving
                // the test, so the items are still compared below.
                ADD_FAILURE() << "no exception";
            } catch (const ECharacterSelectionException& e) {
                EXPECT_EQ(Utf16ToUtf8(e.Message()), Utf16ToUtf8(c.Error));
            }
            // The throw must not roll back what was parsed before it: "0041," still leaves 0x41 in
            // the list.
            EXPECT_EQ(Items(raising), c.Items);
        }
    }
}

TEST_F(CharacterSelectionTest, PrefixedNumbersWorkInEveryModeAndPlainOnesFollowTheMode) {
    for (uint8_t mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        SetCodeDisplayMode(mode);
        TCharacterSelection selection;
        ASSERT_TRUE(selection.TryAssignCharactersEx(u"$41,0x42"));
        EXPECT_EQ(Items(selection), (std::vector<int32_t>{0x41, 0x42}));
        // The same object is used again, so this also checks that an assignment replaces the old
        // items instead of adding to them.
        ASSERT_TRUE(selection.TryAssignCharactersEx(u"65-66"));
        // Mode 3 reads 65 as 0x65, which is 101; the other modes read it as decimal 65, which is
        // 0x41.
        EXPECT_EQ(Items(selection),
                  mode == 3 ? (std::vector<int32_t>{0x65, 0x66}) : (std::vector<int32_t>{65, 66}));
    }
}

// D7FE to E001 spans 2052 values, 2048 of them surrogates, so four remain. Surrogates inside a
// range are skipped silently, whereas one typed as an end point is an error, as in 0041-D800
// above.
TEST_F(CharacterSelectionTest, RangeAcrossSurrogatesTakesOnlyScalarValues) {
    SetCodeDisplayMode(3);
    TCharacterSelection selection;
    ASSERT_TRUE(selection.TryAssignCharactersEx(u"D7FE-E001"));
    EXPECT_EQ(Items(selection), (std::vector<int32_t>{0xD7FE, 0xD7FF, 0xE000, 0xE001}));
}

// A run needs at least three ascending neighbours to become a range: 0x41 to 0x43 is joined, but
// 0x45 and 0x46 stay apart.
TEST_F(CharacterSelectionTest, WritesRunsAsRangesInListOrder) {
    struct WriteCase {
        uint8_t Mode;
        std::vector<int32_t> Items;
        bool Sort;
        const char16_t* Text;
    };
    // Mode 0 writes decimal, 1 a dollar sign, 2 the 0x prefix and 3 bare hexadecimal. Hexadecimal
    // digits are padded to an even number, so 0x100 becomes 0x0100. Repeats and descending
    // neighbours are written one by one; only the sorted row may change the order.
    const std::vector<WriteCase> cases = {
        {1, {0x41, 0x42, 0x43, 0x45, 0x46, 0x48}, false, u"$41-$43, $45, $46, $48"},
        {0, {0x41, 0x42, 0x43, 0x45, 0x46, 0x48}, false, u"65-67, 69, 70, 72"},
        {2, {0x100, 0xFF, 0x1F600}, false, u"0x0100, 0xFF, 0x01F600"},
        {3, {0x48, 0x41, 0x43, 0x42}, true, u"41-43, 48"},
        {1, {0x41, 0x41, 0x42}, false, u"$41, $41, $42"},
        {1, {0x43, 0x42, 0x41}, false, u"$43, $42, $41"},
        {1, {}, false, u""},
    };
    for (const WriteCase& c : cases) {
        SetCodeDisplayMode(c.Mode);
        TCharacterSelection selection;
        // Items are added singly because the order and the repeats in a row are part of what it
        // tests.
        for (int32_t item : c.Items) {
            selection.Add(item);
        }
        EXPECT_EQ(Utf16ToUtf8(selection.ToStringEx(c.Sort)), Utf16ToUtf8(c.Text));
    }
}

TEST_F(CharacterSelectionTest, WrittenTextReadsBackAsTheSameList) {
    // The fixed seed gives the same lists on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> start(0, 0x10FF00);
    std::uniform_int_distribution<int32_t> step(1, 3);
    for (uint8_t mode = 0; mode <= 3; ++mode) {
        SetCodeDisplayMode(mode);
        for (int round = 0; round < 50; ++round) {
            TCharacterSelection selection;
            int32_t cp = start(random);
            for (int i = 0; i < 20; ++i) {
                // One draw in three skips a value, which mixes runs with gaps. The list always
                // ascends, so it holds no repeats.
                cp += step(random) == 1 ? 2 : 1;
                // Surrogates can't be read back, so the list ends before them. A start among them
                // leaves the list empty, which must survive the round trip too.
                if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
                    break;
                }
                selection.Add(cp);
            }
            const std::u16string text = selection.ToStringEx(false);
            TCharacterSelection readBack;
            // Reading needs the mode used for writing: bare digits are decimal in mode 0 but
            // hexadecimal in mode 3.
            ASSERT_TRUE(readBack.TryAssignCharactersEx(text)) << Utf16ToUtf8(readBack.ErrorText());
            EXPECT_EQ(Items(readBack), Items(selection)) << Utf16ToUtf8(text);
        }
    }
}

TEST_F(CharacterSelectionTest, RemovesDuplicatesAndCountsThem) {
    TCharacterSelection kept{3, 1, 3, 2, 1};
    // Clears the change flag first, so that the check below speaks for RemoveDuplicates alone.
    kept.ResetChanges();
    EXPECT_EQ(kept.RemoveDuplicates(), 2);
    // The first of each value stays in place, so 3, 1, 3, 2, 1 becomes 3, 1, 2.
    EXPECT_EQ(Items(kept), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_TRUE(kept.Changed());

    TCharacterSelection sorted{3, 1, 3, 2, 1};
    EXPECT_EQ(sorted.SortAndRemoveDuplicates(), 2);
    EXPECT_EQ(Items(sorted), (std::vector<int32_t>{1, 2, 3}));

    TCharacterSelection single{7};
    EXPECT_EQ(single.RemoveDuplicates(), 0);
    EXPECT_EQ(single.SortAndRemoveDuplicates(), 0);

    // Long lists full of repeats stay fast.
    SetCodeDisplayMode(3);
    TCharacterSelection large;
    ASSERT_TRUE(large.TryAssignCharactersEx(u"0-FFFF, 0-FFFF"));
    int32_t removed = 0;
    // Attached after parsing, so it sees just the removals: one notification for each dropped
    // item.
    large.OnNotify = [&removed](int32_t, TCollectionNotification action) {
        removed += action == TCollectionNotification::cnRemoved ? 1 : 0;
    };
    // Each pass over 0-FFFF adds 65536 - 2048 = 63488 items, so the second pass is removed
    // entirely and as many remain.
    EXPECT_EQ(large.RemoveDuplicates(), 0x10000 - 0x800);
    EXPECT_EQ(removed, 0x10000 - 0x800);
    EXPECT_EQ(large.Count(), 0x10000 - 0x800);
}

// The comparison ignores order by sorting, and it leaves both the receiver and its argument
// sorted. Callers that need the old order must keep a copy.
TEST_F(CharacterSelectionTest, MatchesSortsBothLists) {
    TCharacterSelection a{3, 1, 2};
    TCharacterSelection b{2, 3, 1};
    EXPECT_TRUE(a.MatchesEx(b));
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Items(b), (std::vector<int32_t>{1, 2, 3}));
    // The shorter list equals the start of the other, which isn't enough for a match.
    TCharacterSelection c{1, 2};
    EXPECT_FALSE(a.MatchesEx(c));
}

TEST_F(CharacterSelectionTest, DisplayTextOfOneCodePoint) {
    EXPECT_EQ(CodePointToDisplayText(0x1F600, false), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(CodePointToDisplayText(0x41, false), u"A");
    EXPECT_EQ(CodePointToDisplayText(-1, false), u" ");
    // With true, the value is taken as 0xF000 plus a character, so 0xF041 shows as A. A plain 0x41
    // lies outside that block and gives empty text.
    EXPECT_EQ(CodePointToDisplayText(0xF041, true), u"A");
    EXPECT_EQ(CodePointToDisplayText(0xF020, true), u" ");
    EXPECT_EQ(CodePointToDisplayText(0xF07F, true), u"");
    EXPECT_EQ(CodePointToDisplayText(0x41, true), u"");
}

} // namespace
} // namespace QM_UNITY_ID
