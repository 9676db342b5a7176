// The rules of the gasp range, naming text, Unicode range and character dialogs, without their windows:
// what a gasp range opens with, the four behaviour bits, the CR LF repair, the range bits' names by OS/2
// version (those of version 4 judged by fontTools) and the character rows of a block.

#include "ui/dialogs/character_mapping_rows.h"
#include "ui/dialogs/gasp_range_rules.h"
#include "ui/dialogs/line_break_rules.h"
#include "ui/dialogs/unicode_range_names.h"

#include "support/python_oracle.h"
#include "support/six_glyph_font.h"

#include "fontcontainer/font_tables.h"
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "foundation/code_and_number_text.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Calls the functions behind four dialogs directly and compares their answers with small tables of
// inputs and expected results. Gasp ranges come first, then line breaks, then the names and bit
// words of the Unicode ranges, and last the character rows built from a block list, a name list
// and a font. Range names are checked by a count per OS/2 version, by single names and against
// fontTools run in Python. The character test changes the process-wide code display mode and has
// to put it back.
TEST(GaspFormRules, TheOpeningStateFollowsTheListAndTheIndex) {
    TGaspRanges twoRanges;
    twoRanges.AddGaspRange(8, 2);
    twoRanges.AddGaspRange(65535, 10);
    const TGaspRanges noRanges;
    const struct {
        const TGaspRanges* Ranges;
        int32_t Index;
        // The limit handed in by the caller counts only when inserting into a list that has
        // ranges. The 20 is lost for an empty or null list, and the 99 is lost when an existing
        // range is edited.
        int32_t CallerMaxPPEM;
        int32_t MaxPPEM;
        int32_t Behavior;
        bool LimitEnabled;
        bool Editing;
    } cases[] = {
        // The first range must reach the end.
        {&noRanges, -1, 20, 65535, 0, false, false},
        {nullptr, -1, 20, 65535, 0, false, false},
        // Inserting into ranges starts from the caller's limit.
        {&twoRanges, -1, 20, 20, 0, true, false},
        {&twoRanges, -1, 0, 0, 0, true, false},
        {&twoRanges, 0, 99, 8, 2, true, true},
        // The last range's limit stays.
        {&twoRanges, 1, 99, 65535, 10, false, true},
    };
    for (const auto& c : cases) {
        const TGaspFormState state = GaspFormInitialState(c.Ranges, c.Index, c.CallerMaxPPEM);
        EXPECT_EQ(state.RangeMaxPPEM, c.MaxPPEM) << c.Index;
        EXPECT_EQ(state.RangeGaspBehavior, c.Behavior) << c.Index;
        EXPECT_EQ(state.LimitEnabled, c.LimitEnabled) << c.Index;
        EXPECT_EQ(state.Editing, c.Editing) << c.Index;
    }
    // Index 2 is one past the last of two ranges. A null list is accepted with index -1, as above,
    // but it has no range 0.
    EXPECT_THROW(GaspFormInitialState(&twoRanges, 2, 0), EArgumentOutOfRangeException);
    EXPECT_THROW(GaspFormInitialState(nullptr, 0, 0), EArgumentOutOfRangeException);
}

TEST(GaspFormRules, TheFourBoxesAreBitsZeroToThree) {
    using TBits = std::array<bool, kGaspBehaviorBitCount>;
    // 10 is 2 + 8, so boxes 1 and 3 are ticked; 5 is 1 + 4, so boxes 0 and 2 are.
    EXPECT_EQ(GaspBehaviorBits(10), (TBits{false, true, false, true}));
    EXPECT_EQ(GaspBehaviorBits(5), (TBits{true, false, true, false}));
    // Higher bits have no box.
    EXPECT_EQ(GaspBehaviorBits(0x12), (TBits{false, true, false, false}));
    // 0 to 15 are all the values four boxes can express, so the round trip loses nothing here.
    // 0x12 would come back as 2, because bit 4 is dropped on the way in.
    for (int32_t behavior = 0; behavior < 16; ++behavior) {
        EXPECT_EQ(GaspBehaviorFromBits(GaspBehaviorBits(behavior)), behavior);
    }
}

TEST(NamingTextRules, EveryLineBreakBecomesCRLF) {
    // A break may be CR LF, LF CR, a lone CR or a lone LF. In "a\r\r\nb" the first CR stands alone
    // and the following pair is one break, which makes two breaks and not three.
    const struct {
        std::u16string Text;
        std::u16string Repaired;
    } cases[] = {
        {u"", u""},
        {u"one line", u"one line"},
        {u"a\r\nb", u"a\r\nb"},
        {u"a\nb", u"a\r\nb"},
        {u"a\rb", u"a\r\nb"},
        {u"a\n\rb", u"a\r\nb"},
        {u"a\n\nb", u"a\r\n\r\nb"},
        {u"a\r\r\nb", u"a\r\n\r\nb"},
        {u"a\r\n\nb\n", u"a\r\n\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdjustLineBreaksCRLF(c.Text), c.Repaired) << Utf16ToUtf8(c.Text);
        // The repair is needed exactly when it would change the text, so the two functions must
        // agree on what a proper break is.
        EXPECT_EQ(NeedsLineBreakRepair(c.Text), c.Text != c.Repaired) << Utf16ToUtf8(c.Text);
        // Repaired text must count as finished, otherwise the repair would be offered again right
        // after it ran.
        EXPECT_FALSE(NeedsLineBreakRepair(c.Repaired));
    }
    // With true the editor's line feeds become CR LF, including the one at the very end; with
    // false the text passes through unchanged.
    EXPECT_EQ(JoinEditorLines(u"a\nb\n", true), u"a\r\nb\r\n");
    EXPECT_EQ(JoinEditorLines(u"a\nb", false), u"a\nb");
}

// Counts the bits whose name differs from the placeholder for unnamed bits, so a wrongly added or
// dropped name shows up even if no single name is listed for it.
int32_t NamedBits(int32_t aVersion) {
    int32_t named = 0;
    for (int32_t bit = 0; bit < kUnicodeRangeBitCount; ++bit) {
        named += UnicodeRangeName(bit, aVersion) != kReservedUnicodeRangeName ? 1 : 0;
    }
    return named;
}

TEST(UnicodeRangeRules, EachVersionNamesItsOwnBits) {
    // Pairs of version and expected count. Versions 4 and 5 reach 128 because bits 123 to 127
    // carry their own "process-internal" text, which is not the placeholder.
    const std::pair<int32_t, int32_t> counts[] = {{0, 0}, {1, 68}, {2, 79}, {3, 87}, {4, 128}, {5, 128}};
    for (const auto& [version, named] : counts) {
        EXPECT_EQ(NamedBits(version), named) << version;
    }
    // Picks bits whose name changes between versions: bit 8 has a name in version 1, none in
    // version 2 and another one in version 4. Bits -1 and 128 and version -1 give the placeholder
    // instead of failing.
    const struct {
        int32_t Bit;
        int32_t Version;
        std::u16string Name;
    } names[] = {
        {0, 1, u"Basic Latin"},
        {0, 4, u"Basic Latin"},
        {8, 1, u"Greek Symbols And Coptic"},
        {8, 2, kReservedUnicodeRangeName},
        {8, 4, u"Coptic"},
        {53, 2, u"CJK Miscellaneous"},
        {53, 3, kReservedUnicodeRangeName},
        {57, 1, kReservedUnicodeRangeName},
        {57, 3,
         u"Non-Plane 0 - implies that there is at least one codepoint beyond the Basic Multilingual Plane "
         u"that is supported by this font."},
        {60, 1, u"Private Use Area"},
        {60, 3, u"Private Use Area"},
        {60, 4, u"Private Use Area (plane 0)"},
        {70, 1, kReservedUnicodeRangeName},
        {70, 2, u"Tibetan"},
        {92, 3, u"Tags"},
        {93, 3, kReservedUnicodeRangeName},
        {122, 4, u"Domino Tiles, Mahjong Tiles"},
        {123, 4, u"Reserved for process-internal usage"},
        {127, 5, u"Reserved for process-internal usage"},
        {-1, 4, kReservedUnicodeRangeName},
        {128, 4, kReservedUnicodeRangeName},
        {0, -1, kReservedUnicodeRangeName},
    };
    for (const auto& n : names) {
        EXPECT_EQ(UnicodeRangeName(n.Bit, n.Version), n.Name) << n.Bit << " v" << n.Version;
    }
}

// fontTools keeps the block names of the current OS/2 table per bit.
TEST(UnicodeRangeRules, VersionFourNamesAreTheBlocksFontToolsKnows) {
    // The script prints one line per bit: the number, a tab, then the block names joined by a
    // comma and a space, which is also how our names join several blocks.
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(qm::testing::RunPythonScript(
        "from fontTools.ttLib.tables.O_S_2f_2 import OS2_UNICODE_RANGES\n"
        "for bit, blocks in enumerate(OS2_UNICODE_RANGES):\n"
        "    print('%d\\t%s' % (bit, ', '.join(name for name, _ in blocks)))\n"));
    // The lines cover bits 0 to 122. Stopping here on another count keeps a failed script from
    // passing as an empty loop.
    ASSERT_EQ(lines.size(), 123u);
    for (const std::string& line : lines) {
        const size_t tab = line.find('\t');
        const int32_t bit = std::stoi(line.substr(0, tab));
        if (bit == 57) {
            // Our text is the one of the table's own row, not the short form with a footnote mark.
            continue;
        }
        EXPECT_EQ(Utf16ToUtf8(UnicodeRangeName(bit, 4)), line.substr(tab + 1)) << bit;
    }
}

TEST(UnicodeRangeRules, SortedRowsKeepTheirBits) {
    for (const int32_t version : {0, 2, 4}) {
        const std::vector<TUnicodeRangeItem> items = UnicodeRangeItems(version, true);
        ASSERT_EQ(items.size(), 128u);
        // 128 rows with 128 different bits prove that sorting neither repeats nor loses a bit.
        std::set<int32_t> bits;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].Name, UnicodeRangeName(items[i].Bit, version));
            bits.insert(items[i].Bit);
            if (i > 0) {
                // Compares neighbours with the text comparison the order is defined by. Ties are
                // common: in version 0 all names are the placeholder, so the whole list must stay
                // in bit order.
                const int order = AnsiCompareText(items[i - 1].Name, items[i].Name);
                EXPECT_LE(order, 0) << i;
                // Equal names stay in bit order.
                if (order == 0) {
                    EXPECT_LT(items[i - 1].Bit, items[i].Bit);
                }
            }
        }
        EXPECT_EQ(bits.size(), 128u);
    }
    const std::vector<TUnicodeRangeItem> unsorted = UnicodeRangeItems(1, false);
    for (int32_t bit = 0; bit < 128; ++bit) {
        EXPECT_EQ(unsorted[bit].Bit, bit);
    }
}

TEST(UnicodeRangeRules, BitsFallIntoTheirWords) {
    // Bit / 32 picks the word and bit % 32 the place in it: bit 31 is the top bit of Range1, bit
    // 32 the lowest of Range2.
    const struct {
        int32_t Bit;
        TUnicodeRanges Ranges;
    } cases[] = {
        {0, {1u, 0, 0, 0}},  {31, {0x80000000u, 0, 0, 0}}, {32, {0, 1u, 0, 0}}, {63, {0, 0x80000000u, 0, 0}},
        {64, {0, 0, 1u, 0}}, {95, {0, 0, 0x80000000u, 0}}, {96, {0, 0, 0, 1u}}, {127, {0, 0, 0, 0x80000000u}},
    };
    for (const auto& c : cases) {
        TUnicodeRanges ranges;
        SetUnicodeRangeBit(ranges, c.Bit, true);
        EXPECT_EQ(ranges.Range1, c.Ranges.Range1) << c.Bit;
        EXPECT_EQ(ranges.Range2, c.Ranges.Range2) << c.Bit;
        EXPECT_EQ(ranges.Range3, c.Ranges.Range3) << c.Bit;
        EXPECT_EQ(ranges.Range4, c.Ranges.Range4) << c.Bit;
        EXPECT_TRUE(UnicodeRangeBit(ranges, c.Bit));
        SetUnicodeRangeBit(ranges, c.Bit, false);
        EXPECT_FALSE(UnicodeRangeBit(ranges, c.Bit));
        // Clearing the one bit that was set must leave all four words zero.
        EXPECT_EQ(ranges.Range1 | ranges.Range2 | ranges.Range3 | ranges.Range4, 0u);
    }
    TUnicodeRanges all{~0u, ~0u, ~0u, ~0u};
    SetUnicodeRangeBit(all, 128, false);
    SetUnicodeRangeBit(all, -1, false);
    // The AND stays all ones only if neither call outside 0 to 127 cleared a bit in one of the
    // words.
    EXPECT_EQ(all.Range1 & all.Range2 & all.Range3 & all.Range4, ~0u);
    // With all bits set, false can only come from the range check on the bit number.
    EXPECT_FALSE(UnicodeRangeBit(all, 128));
}

// Feeds literal text to a table through a memory stream, so the tests need no data files.
template <class TTable> void LoadTable(TTable& aTable, const std::string& aText) {
    TBytesStream stream(std::vector<uint8_t>(aText.begin(), aText.end()));
    aTable.LoadFromStream(stream);
}

TEST(CharacterMappingRules, ABlockListsItsNamedCharactersWithTheirGlyphs) {
    // The first block gets two named characters, the second one and the third none.
    TUnicodeBlocks blocks;
    LoadTable(blocks,
              "0000..007F; Basic Latin\n0080..00FF; Latin-1 Supplement\n0370..03FF; Greek and Coptic\n");
    TUnicodeNames names;
    LoadTable(names, "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                     "0042;LATIN CAPITAL LETTER B;Lu;0;L;;;;;N;;;;0062;\n"
                     "00C0;LATIN CAPITAL LETTER A WITH GRAVE;Lu;0;L;0041 0300;;;;N;;;;00E0;\n");
    TFontContainer font;
    qm::testing::MakeSixGlyphFont(font);
    font.AddCharacter(0x41, 1);
    // The mode is shared by the whole process. It is restored before the first ASSERT, which would
    // leave the test on failure and pass mode 3 on to later tests.
    const uint8_t savedMode = CodeDisplayMode();
    SetCodeDisplayMode(3);
    const std::vector<TCharacterMappingRow> latin = CharacterMappingRows(names, blocks.Items(0), &font);
    SetCodeDisplayMode(savedMode);
    ASSERT_EQ(latin.size(), 2u);
    EXPECT_EQ(latin[0].CodePoint, 0x41);
    // Mode 3 shows the bare digits, without a "$" in front.
    EXPECT_EQ(latin[0].Value, u"41");
    EXPECT_EQ(latin[0].Glyph, u"1");
    EXPECT_EQ(latin[0].Name, u"LATIN CAPITAL LETTER A");
    EXPECT_EQ(latin[1].CodePoint, 0x42);
    // B is listed because it has a name; its glyph is blank because the font maps only A of the
    // two.
    EXPECT_EQ(latin[1].Glyph, u"");
    const std::vector<TCharacterMappingRow> supplement =
        CharacterMappingRows(names, blocks.Items(1), nullptr);
    ASSERT_EQ(supplement.size(), 1u);
    EXPECT_EQ(supplement[0].CodePoint, 0xC0);
    EXPECT_EQ(supplement[0].Glyph, u"");
    // The block exists but none of its characters is in the name list, so it gives no rows.
    EXPECT_TRUE(CharacterMappingRows(names, blocks.Items(2), &font).empty());

    EXPECT_EQ(BlockIndexOfCodePoint(blocks, 0xC0), 1);
    // 0x3A9 has no entry in the name list; the block is found by its bounds alone.
    EXPECT_EQ(BlockIndexOfCodePoint(blocks, 0x3A9), 2);
    // 0x100 falls in the gap between 00FF and 0370, so it belongs to no block.
    EXPECT_EQ(BlockIndexOfCodePoint(blocks, 0x100), -1);
    EXPECT_EQ(BlockIndexOfCodePoint(blocks, -1), -1);
}

} // namespace
} // namespace QM_UNITY_ID
