/*
 * Checks the list of Unicode blocks, the sizes worked out for them from the character data, and
 * the planes built from them. The shipped data is loaded once and shared read-only through
 * Standard, while parsing details are tested on short texts held in memory. Names and blocks must
 * be loaded before CalculateBlockSizes, which fills the size fields of the blocks, and the blocks
 * before FromBlocks. Block lookups are also compared with the answers of fontTools, run in Python.
 */
#include "fontdata/unicode/unicode_blocks.h"
#include "fontdata/unicode/unicode_names.h"
#include "fontdata/unicode/unicode_planes.h"

#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::string UnBlocksTestDataPath(const std::string& name) {
    // The data folder beside tests/ (a path object: GCC 12 misreads chained string appends here).
    return (std::filesystem::path(QM_TEST_DATA) / ".." / ".." / "resources" / "data" / "Unicode" / name)
        .string();
}

// The shipped character data and blocks, loaded and counted once, as the start-up sequence does.
struct StandardData {
    TUnicodeNames names;
    TUnicodeBlocks blocks;
    TUnicodePlanes planes;
    StandardData() {
        names.LoadFromFile(Utf8ToUtf16(UnBlocksTestDataPath("UnicodeData.txt")));
        blocks.LoadFromFile(Utf8ToUtf16(UnBlocksTestDataPath("Blocks.txt")));
        blocks.CalculateBlockSizes(names);
        planes.FromBlocks(blocks);
    }
};

const StandardData& Standard() {
    // Built on the first call and kept until the program ends, so the large files are read once.
    // It is const because tests sharing it must not affect each other.
    static const StandardData data;
    return data;
}

std::unique_ptr<TUnicodeBlocks> BlocksFromText(const std::string& text) {
    // Feeds the text to the parser as raw bytes, so that line endings and stray blanks arrive
    // exactly as written in the test.
    TBytesStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    auto blocks = std::make_unique<TUnicodeBlocks>();
    blocks->LoadFromStream(stream);
    return blocks;
}

// Gives the first block of that name, or null when there is none. The pointer leads into the list
// and is valid no longer than the list itself.
const TUnicodeBlock* BlockNamed(const TUnicodeBlocks& blocks, std::u16string_view name) {
    for (int32_t i = 0; i < blocks.Count(); ++i) {
        if (blocks.Items(i).BlockName == name) {
            return &blocks.Items(i);
        }
    }
    return nullptr;
}

std::string RunPython(const std::string& script) {
    return qm::testing::RunPythonScript(script);
}

} // namespace

TEST(UnicodeBlocks, ParsesBlockLines) {
    auto blocks = BlocksFromText("# Blocks-15.0.0.txt\n"
                                 "\n"
                                 "0000..007F; Basic Latin\n"
                                 "0080..00FF;Latin-1 Supplement  \r\n"
                                 "XYZ..0100; Bad Start\n"
                                 "0200..QQ; Bad End\n"
                                 "no separator at all\n"
                                 "# 0300..036F; Commented\n");
    // Eight lines go in; the blank line and the two starting with # are skipped, which leaves five
    // blocks.
    ASSERT_EQ(blocks->Count(), 5);
    EXPECT_EQ(blocks->Items(0).StartCode, 0);
    EXPECT_EQ(blocks->Items(0).EndCode, 0x7F);
    EXPECT_EQ(blocks->Items(0).BlockName, u"Basic Latin");
    EXPECT_EQ(blocks->Items(1).BlockName, u"Latin-1 Supplement");
    // A code that is not hexadecimal reads as 0 and the line is kept, so one bad number does not
    // lose the block.
    EXPECT_EQ(blocks->Items(2).StartCode, 0);
    EXPECT_EQ(blocks->Items(2).EndCode, 0x100);
    EXPECT_EQ(blocks->Items(3).StartCode, 0x200);
    EXPECT_EQ(blocks->Items(3).EndCode, 0);
    // The line without ".." or ";" becomes a block of start and end 0 with an empty name.
    EXPECT_EQ(blocks->Items(4).StartCode, 0);
    EXPECT_EQ(blocks->Items(4).BlockName, u"");
    // The end 0 lies before the start 0x200, yet the size is 1 and not negative.
    EXPECT_EQ(blocks->Items(3).BlockSize(), 1);
    EXPECT_EQ(blocks->Items(0).BlockSize(), 0x80);

    // Overlapping, unordered blocks: the first one in list order still wins.
    auto odd = BlocksFromText("0100..01FF; Late\n0000..0FFF; Wide\n0150..0160; Inner\n");
    // 0x155 lies in all three blocks. Late wins because it comes first, not because it is the
    // narrowest, so a lookup that assumes sorted blocks would fail here.
    EXPECT_EQ(odd->GetUnicodeBlock(0x155)->BlockName, u"Late");
    EXPECT_EQ(odd->GetUnicodeBlock(0x50)->BlockName, u"Wide");
    EXPECT_EQ(odd->GetUnicodeBlock(0x1000), nullptr);

    TUnicodeBlocks missing;
    // A file that cannot be opened leaves the list empty and raises no exception.
    missing.LoadFromFile(u"/nonexistent/Blocks.txt");
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(missing.GetUnicodeBlock(0x41), nullptr);
    // With an empty list no code lies in a block, so even the letter A counts as unassigned.
    EXPECT_TRUE(IsControlOrUnassignedCodePoint(0x41, &missing, nullptr));
}

TEST(UnicodeBlocks, SizesFromTheCharacterData) {
    const StandardData& data = Standard();
    const TUnicodeBlock* basicLatin = BlockNamed(data.blocks, u"Basic Latin");
    ASSERT_NE(basicLatin, nullptr);
    // Control characters are not counted: 0x20 to 0x7E gives 0x7E - 0x20 + 1 = 95. For the same
    // reason the last character is 0x7E although the block ends at 0x7F.
    EXPECT_EQ(basicLatin->Size, 95);
    EXPECT_EQ(basicLatin->CharCount, 95);
    EXPECT_TRUE(basicLatin->HasKnownUnicodeNames);
    EXPECT_EQ(basicLatin->CharNameFirst, u"SPACE");
    EXPECT_EQ(basicLatin->CharNameLast, u"TILDE");
    EXPECT_EQ(basicLatin->LastChar, 0x7E);

    struct RangeCase {
        std::u16string block;
        int32_t lastChar;
    };
    // The character data lists these ranges by their first and last code only, hence a Size of 2
    // and no known names. CharCount is worked out from the span instead: for Hangul Syllables
    // 0xD7A3 - 0xAC00 + 1 = 11172.
    const std::vector<RangeCase> ranges = {
        {u"CJK Unified Ideographs", 0x9FFF},
        {u"CJK Unified Ideographs Extension H", 0x323AF},
        {u"Hangul Syllables", 0xD7A3},
        {u"Private Use Area", 0xF8FF},
        {u"Supplementary Private Use Area-A", 0xFFFFD},
    };
    for (const RangeCase& c : ranges) {
        const TUnicodeBlock* block = BlockNamed(data.blocks, c.block);
        ASSERT_NE(block, nullptr) << Utf16ToUtf8(c.block);
        EXPECT_EQ(block->Size, 2) << Utf16ToUtf8(c.block);
        EXPECT_FALSE(block->HasKnownUnicodeNames);
        EXPECT_EQ(block->LastChar, c.lastChar);
        EXPECT_EQ(block->CharCount, c.lastChar - block->StartCode + 1);
    }
    // A block without any entry shows the whole block; one with fewer than three entries reaches up to
    // its last one.
    auto blocks = BlocksFromText("0000..007F; A\n0080..00FF; B\n");
    // One record for U+0041 with the name A, cut off after the fields needed here.
    TBytesStream line(
        std::vector<uint8_t>{'0', '0', '4', '1', ';', 'A', ';', 'L', 'u', ';', '0', ';', 'L', '\n'});
    TUnicodeNames names;
    names.LoadFromStream(line);
    blocks->CalculateBlockSizes(names);
    EXPECT_EQ(blocks->Items(0).Size, 1);
    // The count runs from the start of the block to its last entry: 0x41 - 0 + 1 = 0x42.
    EXPECT_EQ(blocks->Items(0).CharCount, 0x42);
    EXPECT_EQ(blocks->Items(0).CharNameFirst, u"A");
    EXPECT_FALSE(blocks->Items(0).HasKnownUnicodeNames);
    EXPECT_EQ(blocks->Items(1).Size, 0);
    EXPECT_EQ(blocks->Items(1).CharCount, 0x80);
}

// Blocks of the shipped file against fontTools.unicodedata (Unicode 15.0), including characters new in
// 15.0 and code points outside every block.
TEST(UnicodeBlocks, BlockLookupsAgreeWithFontTools) {
    const std::vector<int32_t> codes = {0x0,     0x41,    0x7F,    0x80,    0x378,   0x4E00,  0x9FFF,
                                        0xD800,  0xE000,  0xF041,  0xFEFF,  0xFFFF,  0x0CF3,  0x10000,
                                        0x10EFD, 0x11B00, 0x11F00, 0x13430, 0x1D2C0, 0x1E030, 0x1E4D0,
                                        0x1F600, 0x1F6DC, 0x1FAF0, 0x2A700, 0x2FFFF, 0x30000, 0x31350,
                                        0x323AF, 0x40000, 0xE0001, 0xE01EF, 0xEFFFF, 0xF0000, 0x10FFFF};
    // The script prints one line per code, the decimal number, a blank and the block name.
    // Printing the number and not the character lets the surrogate 0xD800 through without an
    // encoding error.
    std::string script = "from fontTools import unicodedata\nfor c in [";
    for (int32_t c : codes) {
        script += std::to_string(c) + ",";
    }
    script += "]:\n    print(c, unicodedata.block(chr(c)))\n";
    std::istringstream in(RunPython(script));
    const TUnicodeBlocks& blocks = Standard().blocks;
    int checked = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Only the first blank separates the fields, since block names contain blanks themselves,
        // as in "65 Basic Latin".
        const size_t blank = line.find(' ');
        ASSERT_NE(blank, std::string::npos) << line;
        const int32_t code = std::stoi(line.substr(0, blank));
        const std::string expected = line.substr(blank + 1);
        const TUnicodeBlock* block = blocks.GetUnicodeBlock(code);
        // fontTools answers No_Block for a code outside the blocks, where the lookup here gives
        // null.
        EXPECT_EQ(block ? Utf16ToUtf8(block->BlockName) : std::string("No_Block"), expected) << code;
        ++checked;
    }
    // Without this count, a script that printed nothing would let the test pass with no code
    // compared.
    EXPECT_EQ(checked, static_cast<int>(codes.size()));
}

TEST(UnicodeBlocks, BlockByValueAndSymbolMode) {
    const TUnicodeBlocks& blocks = Standard().blocks;
    // In symbol mode the code is sorted into one of three fixed blocks, before, inside or after
    // the symbol range, and the list is not used. Codes above 0xFFFF get none.
    EXPECT_EQ(blocks.GetUnicodeBlockByValue(0x41, nullptr, true), &blocks.SymbolUnicodeBlockBefore());
    EXPECT_EQ(blocks.GetUnicodeBlockByValue(0xF041, nullptr, true), &blocks.SymbolUnicodeBlock());
    EXPECT_EQ(blocks.GetUnicodeBlockByValue(0xF100, nullptr, true), &blocks.SymbolUnicodeBlockAfter());
    EXPECT_EQ(blocks.GetUnicodeBlockByValue(0x10000, nullptr, true), nullptr);
    EXPECT_EQ(blocks.SymbolUnicodeBlock().Size, 224);
    EXPECT_EQ(blocks.PRCBlock().BlockName, u"Simplified Chinese");
    EXPECT_EQ(blocks.AdobeWestern2UnicodeBlock().EndCode, 244);

    const TUnicodeBlock* latin = blocks.GetUnicodeBlock(0x41);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(blocks.GetUnicodeBlockByValue(0x42, latin, false), latin);
    // The current block is kept while it holds the code, as for 0x42. 0x3B1 lies outside it, so
    // the list is searched.
    EXPECT_EQ(blocks.GetUnicodeBlockByValue(0x3B1, latin, false)->BlockName, u"Greek and Coptic");
    // A current block that is not one of the list (here a fixed block) is used when it holds the code.
    EXPECT_EQ(blocks.GetUnicodeBlockByValue(0x41, &blocks.NonUnicodeBlock(), false),
              &blocks.NonUnicodeBlock());
}

TEST(UnicodeBlocks, ControlOrUnassignedCodePoints) {
    const StandardData& data = Standard();
    struct Case {
        int32_t code;
        bool expected;
    };
    // 0x378 lies inside the Greek block but has no character. 0x4E01 has no entry of its own and
    // counts as assigned because it lies between the first and last entry of its range. Private
    // use counts as assigned up to 0xFFFFD, so 0xFFFFE does not. 0x2FFFF and 0xE0080 lie in no
    // block.
    const std::vector<Case> cases = {
        {0x41, false},    {0x9, true},     {0x378, true},    {0x4E01, false},  {0x9FFF, false},
        {0x31351, false}, {0xE123, false}, {0x2FFFF, true},  {0x1F6DC, false}, {0xFFFFE, true},
        {0x1E030, false}, {0xE0080, true}, {0x10FFFF, true}, {-1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsControlOrUnassignedCodePoint(c.code, &data.blocks, &data.names), c.expected)
            << std::hex << c.code;
    }
    // A null block list answers false even for an unassigned code, the opposite of the empty list
    // tested above.
    EXPECT_FALSE(IsControlOrUnassignedCodePoint(0x378, nullptr, &data.names));

    // The call with one argument reads these globals. They are shared with the rest of the
    // program, so they are saved here and put back at the end; the checks between use EXPECT, so a
    // failed one still reaches the restore.
    TUnicodeBlocks* savedBlocks = GlobalUnicodeBlocks;
    TUnicodeNames* savedNames = GlobalUnicodeNames;
    GlobalUnicodeBlocks = nullptr;
    EXPECT_FALSE(IsControlOrUnassignedCodePoint(0x9));
    // The globals point to non-const objects while the shared data is const. The cast serves
    // lookups alone.
    GlobalUnicodeBlocks = const_cast<TUnicodeBlocks*>(&data.blocks);
    GlobalUnicodeNames = const_cast<TUnicodeNames*>(&data.names);
    EXPECT_TRUE(IsControlOrUnassignedCodePoint(0x9));
    EXPECT_FALSE(IsControlOrUnassignedCodePoint(0x41));
    GlobalUnicodeBlocks = savedBlocks;
    GlobalUnicodeNames = savedNames;
}

TEST(UnicodePlanes, PlanesFromTheStandardBlocks) {
    const TUnicodePlanes& planes = Standard().planes;
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < planes.Count(); ++i) {
        numbers.push_back(planes.Items(i).Plane);
        EXPECT_EQ(planes.Items(i).PlaneName, TUnicodePlanes::GetPlaneName(planes.Items(i).StartCode));
    }
    // Planes without a block are left out, so the numbers jump from 3 to 14.
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 1, 2, 3, 14, 15, 16}));
    EXPECT_EQ(planes.MinPlane(), 0);
    EXPECT_EQ(planes.MaxPlane(), 16);
    EXPECT_EQ(planes.Items(0).StartCode, 0);
    EXPECT_EQ(planes.Items(0).EndCode, 0xFFFF);
    // A plane ends where its last block ends, here 0x323AF, and not at the last code of the plane,
    // 0x3FFFF.
    EXPECT_EQ(planes.Items(3).EndCode, 0x323AF);
    EXPECT_TRUE(planes.PlaneExists(14));
    EXPECT_FALSE(planes.PlaneExists(4));
    // The index is the position in the list, not the plane number: plane 16 is the seventh entry.
    EXPECT_EQ(planes.GetPlaneIndex(16), 6);

    struct NameCase {
        int32_t code;
        std::u16string name;
    };
    // The plane is the part of the code above the low 16 bits, so 0x1F600 is in plane 1. Plane 3
    // shows the fallback, a name made from the number.
    const std::vector<NameCase> names = {
        {0x41, u"Basic Multilingual Plane"},
        {0x1F600, u"Supplementary Multilingual Plane"},
        {0x20000, u"Supplementary Ideographic Plane"},
        {0x30000, u"Plane 3"},
        {0xE0001, u"Supplementary Special-purpose Plane"},
        {0xF0000, u"Supplementary Private Use Area-A Plane"},
        {0x10FFFF, u"Supplementary Private Use Area-B Plane"},
    };
    for (const NameCase& c : names) {
        EXPECT_EQ(TUnicodePlanes::GetPlaneName(c.code), c.name) << c.code;
    }

    TUnicodePlanes empty;
    // Without planes the minimum is greater than the maximum, so a loop from one to the other does
    // not run.
    EXPECT_EQ(empty.MinPlane(), 65535);
    EXPECT_EQ(empty.MaxPlane(), -1);
    TUnicodeBlocks none;
    empty.FromBlocks(none);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.GetPlaneIndex(0), -1);
}

} // namespace QM_UNITY_ID
