// TOffsets: the choice between the short and the long form, both stream forms, hostile counts, and the
// loca tables of two real fonts judged by fontTools.

#include "fontdata/records/loca_offsets.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using OffsetsBytes = std::vector<uint8_t>;

// The result is not finalised. Callers must run Finalize before they ask for the size or save, and
// again after adding offsets.
TOffsets OffsetsOf(const std::vector<int32_t>& values) {
    TOffsets offsets;
    for (int32_t v : values) {
        offsets.Add(v);
    }
    return offsets;
}

std::vector<int32_t> OffsetsValues(const TIntegerList& list) {
    return std::vector<int32_t>(list.begin(), list.end());
}

// Lets the exception of SaveToFontStream pass through, which the tests for lists that are not
// finalised rely on.
OffsetsBytes OffsetsSaved(const TOffsets& offsets) {
    TMemoryStream s;
    offsets.SaveToFontStream(s);
    return s.ToBytes();
}

OffsetsBytes OffsetsBE16(const std::vector<uint16_t>& values) {
    OffsetsBytes b;
    for (uint16_t v : values) {
        AppendBigEndian(b, v);
    }
    return b;
}

// Puts out the bytes from the highest to the lowest: 0x12345678 becomes 12 34 56 78, with the cast
// keeping the low eight bits after each shift.
OffsetsBytes OffsetsBE32(const std::vector<uint32_t>& values) {
    OffsetsBytes b;
    for (uint32_t v : values) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    return b;
}

// One input list with the form Finalize must choose. The padded list stays empty for the long
// form, which writes the offsets as they are.
struct OffsetsFinalizeCase {
    const char* name;
    std::vector<int32_t> offsets;
    TOffsetFormat format;
    std::vector<int32_t> padded; // Offsets16 after Finalize
};

} // namespace

TEST(Offsets, FinalizeChoosesTheFormAndPadsEveryGlyphToAnEvenStart) {
    const auto s16 = TOffsetFormat::ofuint16;
    const auto s32 = TOffsetFormat::ofuint32;
    // The short form stores half of each offset in 16 bits, so its largest offset is 2 * 65535 =
    // 131070 and each offset must be even. Padding works on glyph lengths: {0, 3, 3, 8} has the
    // lengths 3, 0 and 5, rounded up to 4, 0 and 6, which gives {0, 4, 4, 10}. The choice depends
    // on the padded end: {0, 1, 131068} ends at 2 + 131068 = 131070 and fits, while {0, 1, 131070}
    // ends at 131072 and does not.
    const OffsetsFinalizeCase cases[] = {
        {"odd glyph lengths", {0, 3, 3, 8}, s16, {0, 4, 4, 10}},
        {"already even", {0, 2, 2, 10}, s16, {0, 2, 2, 10}},
        {"empty list", {}, s16, {}},
        {"largest short value", {0, 131070}, s16, {0, 131070}},
        {"padding reaches the largest short value", {0, 1, 131068}, s16, {0, 2, 131070}},
        {"131071 pads to 131072", {0, 131071}, s32, {}},
        {"padding pushes the last past the short range", {0, 1, 131070}, s32, {}},
        {"exactly 131072", {0, 131072}, s32, {}},
        // Only the last offset is small: an inner one must not be truncated into a uint16.
        {"unordered, large inner offset", {0, 200000, 10}, s32, {}},
        {"negative offset", {-4, 0, 6}, s32, {}},
        {"offsets near the 32-bit limit", {0, std::numeric_limits<int32_t>::max()}, s32, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOffsets offsets = OffsetsOf(c.offsets);
        offsets.Finalize();
        EXPECT_EQ(offsets.Format(), c.format);
        EXPECT_EQ(OffsetsValues(offsets.Offsets16()), c.padded);
        // The padded values live in a list of their own, so a second Finalize starts again from
        // the true offsets and does not pad what was padded before.
        EXPECT_EQ(OffsetsValues(offsets), c.offsets) << "the caller's offsets stay as given";
        const int64_t entry = c.format == s16 ? 2 : 4;
        EXPECT_EQ(offsets.Size(), entry * static_cast<int64_t>(c.offsets.size()));
        // Size must agree with the bytes really written, as a caller may use it to lay out the
        // table before saving it.
        EXPECT_EQ(static_cast<int64_t>(OffsetsSaved(offsets).size()), offsets.Size());
    }
}

// The same number of offsets takes 5 * 2 = 10 bytes in the short form and 5 * 4 = 20 in the long
// one. The last offset, 140000, lies above 131070 and forces the long form.
TEST(Offsets, SizeOfFiveOffsetsInBothForms) {
    TOffsets shortForm = OffsetsOf({0, 10, 20, 30, 40});
    shortForm.Finalize();
    EXPECT_EQ(shortForm.Size(), 10);
    TOffsets longForm = OffsetsOf({0, 10, 20, 30, 140000});
    longForm.Finalize();
    EXPECT_EQ(longForm.Size(), 20);
}

TEST(Offsets, FinalizeDecidesAfreshEachTime) {
    TOffsets offsets = OffsetsOf({0, 140000});
    offsets.Finalize();
    ASSERT_EQ(offsets.Format(), TOffsetFormat::ofuint32);
    // Clearing the list and filling it with small offsets must be enough to get back to the short
    // form. A form or padded list left over from the first run would break the next checks.
    offsets.Clear();
    offsets.Add(0);
    offsets.Add(5);
    offsets.Finalize();
    EXPECT_EQ(offsets.Format(), TOffsetFormat::ofuint16);
    EXPECT_EQ(OffsetsValues(offsets.Offsets16()), (std::vector<int32_t>{0, 6}));
}

TEST(Offsets, SaveWritesHalvedPaddedOffsetsOrTheOffsetsUnchanged) {
    TOffsets shortForm = OffsetsOf({0, 3, 3, 8});
    shortForm.Finalize();
    // The padded offsets {0, 4, 4, 10} are halved on writing, which gives {0, 2, 2, 5}.
    EXPECT_EQ(OffsetsSaved(shortForm), OffsetsBE16({0, 2, 2, 5}));

    TOffsets longForm = OffsetsOf({0, 3, 3, 131072});
    longForm.Finalize();
    // The long form can hold odd offsets, so the 3 is written unchanged and not padded to 4.
    EXPECT_EQ(OffsetsSaved(longForm), OffsetsBE32({0, 3, 3, 131072}));
}

TEST(Offsets, SaveRefusesPaddedOffsetsThatNoLongerMatch) {
    // The offsets are already even and small, yet saving is refused: the padded list is filled by
    // Finalize and not on demand while saving.
    TOffsets offsets = OffsetsOf({0, 4});
    EXPECT_THROW(OffsetsSaved(offsets), EInvalidOperation) << "never finalised";
    offsets.Finalize();
    // Now there are three offsets but two padded ones. Saving them would write a table that is one
    // entry short, so it raises until Finalize has run again.
    offsets.Add(8);
    EXPECT_THROW(OffsetsSaved(offsets), EInvalidOperation) << "an offset added after Finalize";
    offsets.Finalize();
    EXPECT_EQ(OffsetsSaved(offsets), OffsetsBE16({0, 2, 4}));
}

TEST(Offsets, LoadReadsCountPlusOneEntriesAndAppends) {
    TOffsets offsets;
    // The value loaded beforehand shows that loading adds to the list and does not replace it. A
    // caller that wants just the loaded offsets must start from an empty list.
    offsets.Add(77);
    TBytesStream shortData(OffsetsBE16({0, 2, 5, 0xFFFF, 9}));
    // A font with 3 glyphs has 4 offsets, the last one marking the end of the glyph data. Short
    // entries are doubled on reading, so 5 becomes 10 and 0xFFFF becomes 131070. Four entries of 2
    // bytes leave the stream at 8.
    offsets.LoadFromFontStream(shortData, 3, TOffsetFormat::ofuint16);
    EXPECT_EQ(OffsetsValues(offsets), (std::vector<int32_t>{77, 0, 4, 10, 131070}));
    EXPECT_EQ(shortData.Position(), 8) << "the fifth entry is not read";
    EXPECT_EQ(offsets.Format(), TOffsetFormat::ofuint16);

    TOffsets single;
    TBytesStream longData(OffsetsBE32({0x12345678, 1}));
    // Even a count of zero glyphs reads one entry, the end offset. The form passed in says how to
    // read the data and is not stored in the list.
    single.LoadFromFontStream(longData, 0, TOffsetFormat::ofuint32);
    EXPECT_EQ(OffsetsValues(single), (std::vector<int32_t>{0x12345678}));
    EXPECT_EQ(single.Format(), TOffsetFormat::ofuint16) << "loading does not choose the form";

    // A uint32 beyond the signed range keeps its bits and writes back unchanged.
    TOffsets high;
    TBytesStream highData(OffsetsBE32({0, 0x80000000u}));
    high.LoadFromFontStream(highData, 1, TOffsetFormat::ofuint32);
    // 0x80000000 becomes a negative number in the signed list. Finalize takes the long form for
    // negative values, and writing the same 32 bits brings the original entry back.
    high.Finalize();
    EXPECT_EQ(high.Format(), TOffsetFormat::ofuint32);
    EXPECT_EQ(OffsetsSaved(high), OffsetsBE32({0, 0x80000000u}));
}

TEST(Offsets, LoadRefusesCountsTheStreamCannotHold) {
    // Each case has too little data for count + 1 entries. For the first, 4 entries of 2 bytes
    // need 8 bytes and 7 are there. The largest count gives 2147483648 entries, a number past the
    // signed 32-bit range, so the sum has to be made in a wider type.
    struct Case {
        const char* name;
        int32_t count;
        TOffsetFormat format;
        size_t bytes;
        const char* message;
    } cases[] = {
        {"short form one byte short", 3, TOffsetFormat::ofuint16, 7,
         "Glyph data offsets: 4 entries of 2 bytes exceed the 7 bytes left in the stream"},
        {"long form one byte short", 1, TOffsetFormat::ofuint32, 7,
         "Glyph data offsets: 2 entries of 4 bytes exceed the 7 bytes left in the stream"},
        {"largest count", std::numeric_limits<int32_t>::max(), TOffsetFormat::ofuint32, 64,
         "Glyph data offsets: 2147483648 entries of 4 bytes exceed the 64 bytes left in the stream"},
    };
    // The offsets are refused with an error that says why; nothing is reported as a warning.
    TWarningCollector::Clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOffsets offsets;
        offsets.Add(1);
        TBytesStream data(OffsetsBytes(c.bytes, 0));
        EXPECT_THROW(offsets.LoadFromFontStream(data, c.count, c.format), EReadError);
        // The size is checked before the first entry is taken, so a refused load leaves the list
        // as it was, without a partly read table at its end.
        EXPECT_EQ(OffsetsValues(offsets), (std::vector<int32_t>{1})) << "nothing added";
        TBytesStream again(OffsetsBytes(c.bytes, 0));
        try {
            offsets.LoadFromFontStream(again, c.count, c.format);
        } catch (const EReadError& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Message()), c.message);
        }
    }
    EXPECT_EQ(TWarningCollector::Warnings().Count(), 0);

    TOffsets offsets;
    TBytesStream data(OffsetsBE16({1, 2}));
    // A count of -1 gives -1 + 1 = 0 entries, so the call returns without an error and without
    // moving the stream.
    offsets.LoadFromFontStream(data, -1, TOffsetFormat::ofuint16);
    EXPECT_EQ(offsets.Count(), 0);
    EXPECT_EQ(data.Position(), 0) << "a negative count reads nothing";
}

TEST(Offsets, OldestProjectFormIsABigEndianCountedList) {
    TOffsets offsets = OffsetsOf({5, 6});
    // The first number is the count. Three values follow it, with 0xFFFFFFFE read as -2, and the
    // 99 behind them stays unread, so the position is 4 * 4 = 16.
    OffsetsBytes bytes = OffsetsBE32({3, 0, 0xFFFFFFFEu, 40, 99});
    TBytesStream data(bytes);
    // Unlike loading from a font stream, this form replaces what the list held: the 5 and the 6
    // are gone.
    offsets.LoadFromStreamQM13(data);
    EXPECT_EQ(OffsetsValues(offsets), (std::vector<int32_t>{0, -2, 40}));
    EXPECT_EQ(data.Position(), 16);

    struct Case {
        const char* name;
        OffsetsBytes bytes;
        bool raises;
    } cases[] = {
        {"negative count", OffsetsBE32({0xFFFFFFFFu, 1}), false},
        {"zero count", OffsetsBE32({0}), false},
        {"count beyond the data", OffsetsBE32({3, 1, 2}), true},
        {"huge count", OffsetsBE32({0x7FFFFFFF, 1}), true},
        {"no count", {0, 0}, true},
    };
    // The list starts with a value and must end empty in each case. When the count asks for more
    // than the data holds, the two values that are there must not be left in the list either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIntegerList list{9};
        TBytesStream s(c.bytes);
        if (c.raises) {
            EXPECT_THROW(ReadIntegerListBigEndian(list, s), EReadError);
        } else {
            ReadIntegerListBigEndian(list, s);
        }
        EXPECT_EQ(list.Count(), 0) << "emptied, nothing added";
    }
}

namespace {

// Writes two lines for each font: glyph count, loca form and the raw table in hex, then the
// offsets as fontTools decodes them. The C++ raw string passes the \n on to Python unchanged.
const char* const kOffsetsOracleScript = R"PY(
import sys
from fontTools.ttLib import TTFont
with open(sys.argv[1], "w") as out:
    for path in sys.argv[2:]:
        font = TTFont(path)
        raw = font.reader["loca"]
        out.write("%d %d %s\n" % (font["maxp"].numGlyphs, font["head"].indexToLocFormat, raw.hex()))
        out.write(" ".join(str(x) for x in font["loca"].locations) + "\n")
)PY";

struct OffsetsOracleFont {
    int32_t numGlyphs = 0;
    int32_t indexToLocFormat = 0;
    OffsetsBytes raw;
    std::vector<int32_t> locations;
};

// Turns two hex digits at a time into one byte; a single digit left at the end would be ignored.
OffsetsBytes OffsetsUnhex(const std::string& hex) {
    OffsetsBytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return b;
}

} // namespace

TEST(OffsetsOracle, LocaOfRealFontsMatchesFontToolsAndWritesBackByteForByte) {
    const std::string fontDir = "/usr/share/fonts/truetype/dejavu/";
    const std::vector<std::string> fonts = {fontDir + "DejaVuSans-ExtraLight.ttf",
                                            fontDir + "DejaVuSans.ttf"};
    for (const auto& font : fonts) {
        ASSERT_TRUE(std::filesystem::exists(font)) << font << " (package fonts-dejavu-core / -extra)";
    }

    std::string dirTemplate = std::string(QM_TEST_BINARY_DIR) + "/offsets_oracle_XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so the path is read from dirTemplate
    // after the call.
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const auto answer = dir / "loca.txt";
    std::vector<std::string> args = {answer.string()};
    args.insert(args.end(), fonts.begin(), fonts.end());
    // The failure text is kept and checked later. An ASSERT here would leave the test before the
    // temporary directory is removed.
    const std::string oracleFailure =
        qm::testing::RunPythonScriptUnchecked(kOffsetsOracleScript, args, {}).Failure;
    std::ifstream in(answer);
    std::vector<OffsetsOracleFont> parsed;
    std::string header, locations;
    // Takes both lines of a font together, so output that breaks off after a header does not add a
    // half-filled entry.
    while (std::getline(in, header) && std::getline(in, locations)) {
        OffsetsOracleFont f;
        std::istringstream h(header), l(locations);
        std::string hex;
        h >> f.numGlyphs >> f.indexToLocFormat >> hex;
        f.raw = OffsetsUnhex(hex);
        for (int32_t v; l >> v;) {
            f.locations.push_back(v);
        }
        parsed.push_back(std::move(f));
    }
    in.close();
    std::filesystem::remove_all(dir);
    // Comes before the count check so that a failed script is reported with its own message rather
    // than as a wrong number of fonts.
    ASSERT_EQ(oracleFailure, "");
    ASSERT_EQ(parsed.size(), fonts.size());

    // Stands in the same order as the font list: the first font uses the short form, the second
    // the long one. Both lists must be changed together.
    const TOffsetFormat expectedForms[] = {TOffsetFormat::ofuint16, TOffsetFormat::ofuint32};
    for (size_t i = 0; i < fonts.size(); ++i) {
        SCOPED_TRACE(fonts[i]);
        const OffsetsOracleFont& f = parsed[i];
        const TOffsetFormat form =
            f.indexToLocFormat == 0 ? TOffsetFormat::ofuint16 : TOffsetFormat::ofuint32;
        ASSERT_EQ(form, expectedForms[i]) << "the two fonts cover both forms";

        TOffsets offsets;
        TBytesStream data(f.raw);
        offsets.LoadFromFontStream(data, f.numGlyphs, form);
        EXPECT_EQ(OffsetsValues(offsets), f.locations);
        EXPECT_EQ(data.Position(), data.Size());

        // Finalize picks the form from the offsets alone and has to arrive at the one the font
        // uses. In the short form the loaded offsets are even already, so padding changes nothing
        // and the saved bytes can match the font's table exactly.
        offsets.Finalize();
        EXPECT_EQ(offsets.Format(), form);
        EXPECT_EQ(offsets.Size(), static_cast<int64_t>(f.raw.size()));
        EXPECT_TRUE(OffsetsSaved(offsets) == f.raw) << "the written loca differs from the font's";
    }
}

} // namespace QM_UNITY_ID
