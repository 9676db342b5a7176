/*
 * Loads the Arabic joining types and the mirroring pairs from the program's data files and from
 * short made-up texts, and looks code points up in them. Loading sorts a list so that look-ups can
 * bisect, and the tests check the sorted flag along with the answers, also after an entry is added
 * by hand. The mirroring pairs are further compared with the system's copy of BidiMirroring.txt,
 * which has to be installed.
 */
#include "fontdata/unicode/joining_types.h"
#include "fontdata/unicode/mirroring_pairs.h"

#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The data folder is found relative to the test data, two levels up, so the tests do not depend on
// the working directory.
std::u16string Path(const char* relative) {
    std::string s = (std::filesystem::path(QM_TEST_DATA) / "../../resources/data" / relative).string();
    return std::u16string(s.begin(), s.end());
}

TBytesStream StreamOf(const std::string& text) {
    return TBytesStream(std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

TEST(ArabicShaping, JoiningTypesOfTheDataFile) {
    TUnicodeArabicShapingEntries entries;
    entries.LoadFromFile(Path("Unicode/ArabicShaping.txt"));
    // A missing file gives an empty list and no exception, so this check is what shows that the
    // data was really read.
    ASSERT_GT(entries.Count(), 500);
    struct Case {
        uint32_t codePoint;
        TOpenTypeJoiningTypes type;
    };
    // The last two codes have no entry: 0x41 lies before the Arabic entries and 0x10FFFF is the
    // highest code point, so the search is tried at both ends.
    const Case cases[] = {
        {0x0628, TOpenTypeJoiningTypes::OTJTDualJoining}, {0x0627, TOpenTypeJoiningTypes::OTJTRightJoining},
        {0x0640, TOpenTypeJoiningTypes::OTJTJoinCausing}, {0x200D, TOpenTypeJoiningTypes::OTJTJoinCausing},
        {0x0600, TOpenTypeJoiningTypes::OTJTNonJoining},  {0xA872, TOpenTypeJoiningTypes::OTJTLeftJoining},
        {0x0041, TOpenTypeJoiningTypes::OTJTUndefined},   {0x10FFFF, TOpenTypeJoiningTypes::OTJTUndefined}};
    for (const Case& c : cases) {
        EXPECT_EQ(entries.GetArabicShapingEntry(c.codePoint), c.type) << std::hex << c.codePoint;
    }
}

TEST(ArabicShaping, MalformedLinesAndMissingFile) {
    // Four of the seven lines become entries: 0680, 0630, 0620 and 0610. The comment, the code
    // that is not hexadecimal and the empty line are skipped. An unknown type such as Q, or no
    // type at all, still gives an entry, but with the undefined type. The codes are out of order,
    // so the load has to sort them.
    TBytesStream stream = StreamOf("# comment; x; D; y\n"
                                   "0680; B; D; BEH\n"
                                   "zz12; BAD; D; X\n"
                                   "\n"
                                   "0630; A; R ; X\n"
                                   "0620; C; Q; X\n"
                                   "0610\n");
    TUnicodeArabicShapingEntries entries;
    entries.LoadFromStream(stream);
    EXPECT_EQ(entries.Count(), 4);
    EXPECT_TRUE(entries.fSortedByCodepoint);
    EXPECT_EQ(entries.GetArabicShapingEntry(0x0680), TOpenTypeJoiningTypes::OTJTDualJoining);
    EXPECT_EQ(entries.GetArabicShapingEntry(0x0630), TOpenTypeJoiningTypes::OTJTRightJoining);
    EXPECT_EQ(entries.GetArabicShapingEntry(0x0620), TOpenTypeJoiningTypes::OTJTUndefined);
    EXPECT_EQ(entries.GetArabicShapingEntry(0x0610), TOpenTypeJoiningTypes::OTJTUndefined);

    // An entry added afterwards is still found (the list is searched in order once unsorted).
    auto extra = std::make_unique<TZtUnicodeArabicShapingEntry>();
    // The new entry is appended at the end although its code is the lowest, so a binary search
    // would miss it.
    extra->CodePoint = 0x0001;
    extra->JoiningType = TOpenTypeJoiningTypes::OTJTTransparent;
    entries.Add(std::move(extra));
    EXPECT_FALSE(entries.fSortedByCodepoint);
    EXPECT_EQ(entries.GetArabicShapingEntry(0x0001), TOpenTypeJoiningTypes::OTJTTransparent);
    EXPECT_EQ(entries.GetArabicShapingEntry(0x0680), TOpenTypeJoiningTypes::OTJTDualJoining);

    // Loading a file that does not exist clears the old entries and does not throw.
    entries.LoadFromFile(u"/nonexistent/qm/ArabicShaping.txt");
    EXPECT_EQ(entries.Count(), 0);
    EXPECT_EQ(entries.GetArabicShapingEntry(0x0628), TOpenTypeJoiningTypes::OTJTUndefined);
}

TEST(MirroringPairs, BuiltInListAgreesWithBidiMirroring) {
    TUnicodeOMPL pairs;
    TFileStream file(Path("builtin/ompl.dat"), TFileMode::fmOpenRead);
    pairs.LoadFromStream(file);
    ASSERT_GT(pairs.Count(), 300);
    uint32_t mirror = 0;
    ASSERT_TRUE(pairs.Exists(0x28, mirror));
    EXPECT_EQ(mirror, 0x29u);
    ASSERT_TRUE(pairs.Exists(0x29, mirror));
    EXPECT_EQ(mirror, 0x28u);
    EXPECT_FALSE(pairs.Exists(0x41, mirror));
    // Every pair of the list is a pair of the Unicode data (BidiMirroring.txt).
    std::ifstream bidi("/usr/share/unicode/BidiMirroring.txt");
    ASSERT_TRUE(bidi) << "unicode-data is not installed (scripts/install-deps.sh)";
    int found = 0;
    for (std::string line; std::getline(bidi, line);) {
        unsigned code = 0, other = 0;
        // Comment lines, empty lines and lines without two hexadecimal numbers are passed over.
        if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%x; %x", &code, &other) != 2) {
            continue;
        }
        // The data may hold pairs that the built-in list lacks, and those are ignored. The count
        // at the end covers the other direction: it only matches if each pair of the list turned
        // up in the data.
        if (pairs.Exists(code, mirror)) {
            EXPECT_EQ(mirror, other) << std::hex << code;
            ++found;
        }
    }
    EXPECT_EQ(found, pairs.Count());
}

TEST(MirroringPairs, ParsingSkipsBadLinesAndSortsAtLoad) {
    // The text starts with a UTF-8 byte-order mark and has CRLF line ends. Three lines are good,
    // and the others lack a valid code or a mirror. The first pair is 0029, so finding 0028 at
    // index 0 proves the sorting, and the last good line shows that the space after the semicolon
    // is optional.
    TBytesStream stream = StreamOf("\xEF\xBB\xBF# header\r\n"
                                   "0029; 0028 # RIGHT PARENTHESIS\r\n"
                                   "0028; 0029 # LEFT PARENTHESIS\r\n"
                                   "xyz; 0029\r\n"
                                   "005B; # no mirror\r\n"
                                   "; 0029\r\n"
                                   "2039;203A\r\n");
    TUnicodeOMPL pairs;
    pairs.LoadFromStream(stream);
    EXPECT_EQ(pairs.Count(), 3);
    EXPECT_TRUE(pairs.fSortedByCodepoint);
    EXPECT_EQ(pairs[0]->UnicodeValue, 0x28u);
    uint32_t mirror = 0;
    EXPECT_TRUE(pairs.Exists(0x2039, mirror));
    EXPECT_EQ(mirror, 0x203Au);
    EXPECT_FALSE(pairs.Exists(0x5B, mirror));
}

// MayExist answers for every code point without a search: never False where Exists finds a pair, and
// after a load True only where it does; a pair added counts at once, and a new load starts over.
TEST(MirroringPairs, MayExistFollowsThePairs) {
    TUnicodeOMPL pairs;
    TFileStream file(Path("builtin/ompl.dat"), TFileMode::fmOpenRead);
    pairs.LoadFromStream(file);
    int32_t possible = 0;
    // The loop runs one past the last code point, 0x10FFFF, so a value outside the Unicode range
    // must get an answer as well.
    for (uint32_t cp = 0; cp <= 0x110000; ++cp) {
        uint32_t mirror = 0;
        const bool exists = pairs.Exists(cp, mirror);
        EXPECT_EQ(pairs.MayExist(cp), exists) << std::hex << cp;
        possible += pairs.MayExist(cp) ? 1 : 0;
    }
    // Equal numbers also mean that no code point occurs twice in the list.
    EXPECT_EQ(possible, pairs.Count());

    auto pair = std::make_unique<TOMPLPair>();
    pair->UnicodeValue = 0x41;
    pair->Mirror = 0x42;
    pairs.Add(std::move(pair));
    uint32_t mirror = 0;
    EXPECT_TRUE(pairs.MayExist(0x41));
    EXPECT_TRUE(pairs.Exists(0x41, mirror));
    EXPECT_EQ(mirror, 0x42u);

    // The new load has to drop both the pair added by hand, 0x41, and those of the file, such as
    // 0x28.
    TBytesStream other = StreamOf("0061; 0062 # a\n");
    pairs.LoadFromStream(other);
    EXPECT_TRUE(pairs.MayExist(0x61));
    EXPECT_FALSE(pairs.MayExist(0x41));
    EXPECT_FALSE(pairs.MayExist(0x28));
    EXPECT_FALSE(pairs.Exists(0x28, mirror));
}

} // namespace QM_UNITY_ID
