// glyf records made by hand: what the reader makes of each form a record can take (and of damaged ones:
// cut records, wrong counts, end points that do not increase), through a memory stream and through a
// stream of the general kind alike; which flags and bytes the writer chooses; and what it refuses to write.

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyf_records.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_test_font.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/test_contours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Make;
using qm::testing::TOutlineTestFont;

namespace QM_UNITY_ID {
namespace {

namespace gcf = glyf_component_flags;

// Bytes given as big-endian words (W) and single bytes (B).
struct TRecord {
    std::vector<uint8_t> Bytes;
    TRecord& W(int32_t v) {
        AppendBigEndian<uint16_t>(Bytes, static_cast<uint16_t>(v));
        return *this;
    }
    TRecord& B(int32_t v) {
        Bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    TRecord& Ws(std::initializer_list<int32_t> vs) {
        for (int32_t v : vs) {
            W(v);
        }
        return *this;
    }
    TRecord& Bs(std::initializer_list<int32_t> vs) {
        for (int32_t v : vs) {
            B(v);
        }
        return *this;
    }
};

// A stream of the general kind over bytes: every read goes through Read, as with a file.
class TPlainStream : public TStream {
public:
    explicit TPlainStream(std::vector<uint8_t> aBytes) : fBytes(std::move(aBytes)) {}
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, Size() - fPosition));
        if (n > 0) {
            std::memcpy(buffer, fBytes.data() + fPosition, static_cast<size_t>(n));
        }
        fPosition += n;
        fBytesRead += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t BytesRead() const { return fBytesRead; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        fPosition = (origin == TSeekOrigin::soBeginning ? 0
                     : origin == TSeekOrigin::soCurrent ? fPosition
                                                        : Size()) +
                    offset;
        return fPosition;
    }
    int64_t Size() override { return static_cast<int64_t>(fBytes.size()); }

private:
    std::vector<uint8_t> fBytes;
    int64_t fPosition = 0;
    int64_t fBytesRead = 0;
};

std::vector<std::string> CollectedWarnings() {
    std::vector<std::string> lines;
    const TStringList warnings = TWarningCollector::Warnings();
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        lines.push_back(Utf16ToUtf8(warnings.Strings(i)));
    }
    return lines;
}

// The elements as text: "P x y on; ..." per path, "C ..." per component, separated by " | ".
std::string Describe(TOutlineBase& aOutline) {
    std::ostringstream s;
    TOutlineElements& elements = aOutline.Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        if (e > 0) {
            s << " | ";
        }
        if (TOutlinePath* path = elements.Items(e)->AsPath()) {
            s << "P";
            for (int32_t i = 0; i < path->Contour().Count(); ++i) {
                const TTrueTypePoint& p = *path->Contour().Items(i);
                s << (i > 0 ? "; " : " ") << p.Coordinate.X << ' ' << p.Coordinate.Y << ' ' << p.OnCurve;
            }
        } else {
            const TCompositeMember& m = elements.Items(e)->AsComponent()->CompositeMember();
            // A statement per part: one chain of twenty insertions takes GCC's -Wduplicated-branches
            // minutes under the undefined-behaviour sanitizer, whose checks nest in every call.
            s << "C " << m.GlyphIndexOrg << (m.AreXYValues ? " xy " : " match ");
            s << m.offsetX << ' ' << m.offsetY << ' ' << m.Match1 << ' ' << m.Match2;
            s << " scale " << m.xScale << ' ' << m.yScale << ' ' << m.scale01 << ' ' << m.scale10;
            s << " flags " << m.UseRound << m.UseMetrics << m.OverlapCompound << m.ScaledComponentOffset
              << m.UnscaledComponentOffset;
        }
    }
    return s.str();
}

// Where a record stands in the streams of the reading tests: after three bytes of another record, and
// followed by three more.
constexpr int32_t kStart = 3;

std::vector<uint8_t> InStream(const std::vector<uint8_t>& aRecord) {
    std::vector<uint8_t> bytes{0xEE, 0xEE, 0xEE};
    bytes.insert(bytes.end(), aRecord.begin(), aRecord.end());
    bytes.insert(bytes.end(), {0xDD, 0xDD, 0xDD});
    return bytes;
}

struct TReadOutcome {
    std::string Elements;
    std::vector<std::string> Warnings;
    std::vector<uint8_t> Instructions;
    int64_t Position = 0;
    TDoubleRect Box;
};

// The record read from aStreamBytes at kStart up to aEndPos, from a memory stream or a plain one.
TReadOutcome ReadRecord(const std::vector<uint8_t>& aStreamBytes, int32_t aEndPos, bool aMemory,
                        int32_t aGlyphId = 7) {
    TOutlineBase outline(nullptr);
    // What was there before goes.
    outline.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{1, 1, true}}));
    outline.InstructionStream().WriteBuffer("xyz", 3);
    TWarningCollector::Clear();
    TReadOutcome outcome;
    if (aMemory) {
        TBytesStream stream(aStreamBytes);
        outline.LoadFromGlyfStream(stream, aGlyphId, kStart, aEndPos);
        outcome.Position = stream.Position();
    } else {
        TPlainStream stream(aStreamBytes);
        outline.LoadFromGlyfStream(stream, aGlyphId, kStart, aEndPos);
        outcome.Position = stream.Position();
    }
    outcome.Elements = Describe(outline);
    outcome.Warnings = CollectedWarnings();
    outcome.Instructions = outline.InstructionStream().ToBytes();
    outcome.Box = outline.BoundingBox();
    return outcome;
}

// A square of four points, the third off-curve, with two instruction bytes: x deltas 0, 0, +100, 0 and
// y deltas 0, +100, 0, -100 (same, short positive, short negative).
std::vector<uint8_t> SquareRecord() {
    return TRecord()
        .Ws({1, 0, 0, 100, 100, 3, 2})
        .Bs({0xB0, 0x01, 0x31, 0x35, 0x32, 0x15, 100, 100, 100})
        .Bytes;
}
constexpr char kSquare[] = "P 0 0 1; 0 100 1; 100 100 0; 100 0 1";

// Two members: glyph 5 at (10, -20) in bytes, rounded, then glyph 300 at (1000, -1000) in words, scaled
// by 0.5, with use-my-metrics, unscaled offsets and three instruction bytes.
std::vector<uint8_t> TwoMemberRecord() {
    return TRecord()
        .Ws({-1, -5, -6, 700, 800})
        .Ws({0x0026, 5})
        .Bs({10, -20})
        .Ws({0x130B, 300, 1000, -1000, 0x2000, 3})
        .Bs({0xB0, 0x07, 0x2A})
        .Bytes;
}
constexpr char kTwoMembers[] =
    "C 5 xy 10 -20 0 0 scale 1 1 0 0 flags 10000 | C 300 xy 1000 -1000 0 0 scale 0.5 0.5 0 0 flags 01001";

struct TReadCase {
    const char* Name;
    std::vector<uint8_t> Record;
    std::string Elements;
    std::vector<std::string> Warnings;
    std::vector<uint8_t> Instructions;
};

TEST(GlyfRecordsRead, EachFormOfRecord) {
    const std::vector<TReadCase> cases = {
        {"simple", SquareRecord(), kSquare, {}, {0xB0, 0x01}},
        {"word deltas and a repeated flag",
         TRecord().Ws({1, 0, 0, 0, 0, 2, 0}).Bs({0x01, 0x39, 1}).Ws({1000, -300}).Bytes,
         "P 1000 -300 1; 1000 -300 1; 1000 -300 1",
         {},
         {}},
        // Each axis with its own widths under one flag: x a byte then words, y a word then negative bytes
        // (the second flag repeated).
        {"axes of different widths",
         TRecord().Ws({1, 0, 0, 0, 0, 2, 0}).Bs({0x13, 0x0D, 1, 5}).Ws({300, -20, 1000}).Bs({7, 3}).Bytes,
         "P 5 1000 1; 305 993 1; 285 990 1",
         {},
         {}},
        {"two contours",
         TRecord().Ws({2, 0, 0, 0, 0, 0, 1, 0}).Bs({0x37, 0x35, 5, 7, 9}).Bytes,
         "P 5 7 1 | P 5 16 1",
         {},
         {}},
        // A repeat that runs past the last point is cut there (the warning gives where the x data begin).
        {"repeat past the last point",
         TRecord().Ws({1, 0, 0, 0, 0, 1, 0}).Bs({0x39, 5}).Bytes,
         "P 0 0 1; 0 0 1",
         {"Invalid repeat count in glyf data! Pos 19"},
         {}},
        {"no contours",
         TRecord().Ws({0, 1, 2, 3, 4}).Bytes,
         "",
         {"Unexpected number of contours 0 in glyph 7"},
         {}},
        {"numberOfContours -2",
         TRecord().Ws({-2, 1, 2, 3, 4, 0x0002, 5}).Bs({1, 2}).Bytes,
         "",
         {"Unexpected number of contours -2 in glyph 7"},
         {}},
        // End points that do not increase would leave a contour empty: nothing is kept.
        {"end points not increasing",
         TRecord().Ws({2, 0, 0, 0, 0, 1, 1, 1}).Bs({7, 0x31, 0x31}).Bytes,
         "",
         {"Invalid endPtsOfContours in glyph 7: contour 1 ends at point 1, not after point 1"},
         {}},
        {"end points decreasing",
         TRecord().Ws({2, 0, 0, 0, 0, 3, 1, 0}).Bs({0x39, 3}).Bytes,
         "",
         {"Invalid endPtsOfContours in glyph 7: contour 1 ends at point 1, not after point 3"},
         {}},
        {"two members", TwoMemberRecord(), kTwoMembers, {}, {0xB0, 0x07, 0x2A}},
        // Point numbers are unsigned bytes or words, kept whole in the 32-bit match fields.
        {"matched points in bytes",
         TRecord().Ws({-1, 0, 0, 0, 0, 0x0000, 2}).Bs({200, 3}).Bytes,
         "C 2 match 0 0 200 3 scale 1 1 0 0 flags 00000",
         {"no flagXYValues"},
         {}},
        {"matched points in words",
         TRecord().Ws({-1, 0, 0, 0, 0, 0x0001, 2, 0x1234, 0xFFFF}).Bytes,
         "C 2 match 0 0 4660 65535 scale 1 1 0 0 flags 00000",
         {"no flagXYValues"},
         {}},
        {"x and y scale",
         TRecord().Ws({-1, 0, 0, 0, 0, 0x0042, 4}).Bs({-1, 1}).Ws({0x6000, 0xC000}).Bytes,
         "C 4 xy -1 1 0 0 scale 1.5 -1 0 0 flags 00000",
         {},
         {}},
        // A quarter turn is a usual two-by-two; anything else is reported.
        {"quarter turn",
         TRecord().Ws({-1, 0, 0, 0, 0, 0x0082, 4}).Bs({0, 0}).Ws({0, 0x4000, 0xC000, 0}).Bytes,
         "C 4 xy 0 0 0 0 scale 0 0 1 -1 flags 00000",
         {},
         {}},
        {"rare two-by-two",
         TRecord().Ws({-1, 0, 0, 0, 0, 0x0482, 4}).Bs({0, 0}).Ws({0x4000, 0x2000, 0, 0x4000}).Bytes,
         "C 4 xy 0 0 0 0 scale 1 1 0.5 0 flags 00100",
         {"Composite glyph member with rare scale (0.50, 0.00)"},
         {}},
        {"offset scaling flags",
         TRecord().Ws({-1, 0, 0, 0, 0, 0x0806, 4}).Bs({1, 2}).Bytes,
         "C 4 xy 1 2 0 0 scale 1 1 0 0 flags 10010",
         {},
         {}},
    };
    for (const TReadCase& c : cases) {
        const std::vector<uint8_t> stream = InStream(c.Record);
        for (const bool memory : {true, false}) {
            const TReadOutcome got =
                ReadRecord(stream, kStart + static_cast<int32_t>(c.Record.size()), memory);
            EXPECT_EQ(got.Elements, c.Elements) << c.Name << (memory ? "" : " (plain stream)");
            EXPECT_EQ(got.Warnings, c.Warnings) << c.Name << (memory ? "" : " (plain stream)");
            EXPECT_EQ(got.Instructions, c.Instructions) << c.Name << (memory ? "" : " (plain stream)");
        }
    }
}

TEST(GlyfRecordsRead, BoxAndPositionComeFromTheRecord) {
    const std::vector<uint8_t> record = TwoMemberRecord();
    const TReadOutcome got = ReadRecord(InStream(record), kStart + static_cast<int32_t>(record.size()), true);
    EXPECT_EQ(got.Box, (TDoubleRect{-5, -6, 700, 800}));
    EXPECT_EQ(got.Position, kStart + static_cast<int64_t>(record.size()));
    // EndPos may lie beyond the record (padding, as loca has it): the stream stops after the record.
    const TReadOutcome padded = ReadRecord(InStream(SquareRecord()), kStart + 100, false);
    EXPECT_EQ(padded.Elements, kSquare);
    EXPECT_EQ(padded.Position, kStart + static_cast<int64_t>(SquareRecord().size()));
}

// A record cut anywhere (by EndPos, or by the end of the stream) reads nothing past the cut: the
// outline has no elements, keeps its instructions once they were wholly there, and warns naming the
// field the cut falls in.
TEST(GlyfRecordsRead, CutRecordsStopAtTheCut) {
    struct TCut {
        std::vector<uint8_t> Record;
        size_t InstructionsEnd; // bytes up to the end of the instructions
        std::vector<uint8_t> Instructions;
        // The field named for a cut at or after each first byte (up to the next entry's).
        std::vector<std::pair<size_t, std::string>> Fields;
    };
    const std::vector<TCut> records = {{SquareRecord(),
                                        16,
                                        {0xB0, 0x01},
                                        {{0, "numberOfContours"},
                                         {2, "xMin"},
                                         {4, "yMin"},
                                         {6, "xMax"},
                                         {8, "yMax"},
                                         {10, "endPtsOfContours of contour 0"},
                                         {12, "instructionLength"},
                                         {14, "instructions"},
                                         {16, "flags of point 0"},
                                         {17, "flags of point 1"},
                                         {18, "flags of point 2"},
                                         {19, "flags of point 3"},
                                         // Point 2 has the only x byte; points 1 and 3 have y bytes.
                                         {20, "xCoordinates of point 2"},
                                         {21, "yCoordinates of point 1"},
                                         {22, "yCoordinates of point 3"}}},
                                       {TwoMemberRecord(),
                                        TwoMemberRecord().size(),
                                        {0xB0, 0x07, 0x2A},
                                        {{0, "numberOfContours"},
                                         {2, "xMin"},
                                         {4, "yMin"},
                                         {6, "xMax"},
                                         {8, "yMax"},
                                         {10, "flags of component 0"},
                                         {12, "glyphIndex of component 0"},
                                         {14, "argument1 of component 0"},
                                         {15, "argument2 of component 0"},
                                         {16, "flags of component 1"},
                                         {18, "glyphIndex of component 1"},
                                         {20, "argument1 of component 1"},
                                         {22, "argument2 of component 1"},
                                         {24, "scale of component 1"},
                                         {26, "instructionLength"},
                                         {28, "instructions"}}}};
    for (const TCut& r : records) {
        for (size_t cut = 0; cut < r.Record.size(); ++cut) {
            std::string field;
            for (const auto& [from, name] : r.Fields) {
                if (cut >= from) {
                    field = name;
                }
            }
            const std::vector<uint8_t> whole = InStream(r.Record);
            const int32_t endPos = kStart + static_cast<int32_t>(cut);
            // Cut by EndPos within a longer stream, and by the stream's own end before a far EndPos.
            const std::vector<uint8_t> shortStream(whole.begin(), whole.begin() + endPos);
            for (const auto& [bytes, givenEnd] :
                 {std::pair{whole, endPos}, std::pair{shortStream, endPos + 1000}}) {
                for (const bool memory : {true, false}) {
                    const TReadOutcome got = ReadRecord(bytes, givenEnd, memory);
                    const std::string where =
                        "cut at " + std::to_string(cut) + (memory ? "" : " (plain stream)");
                    EXPECT_EQ(got.Elements, "") << where;
                    ASSERT_EQ(got.Warnings.size(), 1u) << where;
                    const std::string suffix = ", " + std::to_string(givenEnd);
                    const std::string prefix =
                        "Invalid outline data: reading " + field + " exceeds boundary ";
                    EXPECT_EQ(got.Warnings[0].rfind(prefix, 0), 0u) << where << ": " << got.Warnings[0];
                    EXPECT_TRUE(got.Warnings[0].size() > suffix.size() &&
                                got.Warnings[0].compare(got.Warnings[0].size() - suffix.size(), suffix.size(),
                                                        suffix) == 0)
                        << where << ": " << got.Warnings[0];
                    EXPECT_EQ(got.Instructions,
                              cut >= r.InstructionsEnd ? r.Instructions : std::vector<uint8_t>{})
                        << where;
                    EXPECT_LE(got.Position, endPos) << where;
                }
            }
        }
    }
    // The position named is where the read that did not fit would have ended: the box here, read as one.
    const TReadOutcome header = ReadRecord(InStream(SquareRecord()), kStart + 5, true);
    EXPECT_EQ(header.Warnings,
              (std::vector<std::string>{"Invalid outline data: reading yMin exceeds boundary 13, 8"}));
    // No bytes at all: a StartPos at or past the end, or an EndPos before StartPos.
    EXPECT_EQ(
        ReadRecord({1, 2}, 50, true).Warnings,
        (std::vector<std::string>{"Invalid outline data: reading numberOfContours exceeds boundary 5, 50"}));
    EXPECT_EQ(
        ReadRecord(InStream(SquareRecord()), 1, false).Warnings,
        (std::vector<std::string>{"Invalid outline data: reading numberOfContours exceeds boundary 5, 1"}));
}

// From a stream of the general kind the reader fetches what the record needs, not all up to EndPos: a
// damaged loca with far offsets does not make every glyph read the rest of the file.
TEST(GlyfRecordsRead, AFarEndPosReadsOnlyWhatTheRecordNeeds) {
    std::vector<uint8_t> bytes = InStream(TwoMemberRecord());
    bytes.resize(4 << 20, 0xDD);
    TPlainStream stream(bytes);
    TOutlineBase outline(nullptr);
    outline.LoadFromGlyfStream(stream, 1, kStart, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(Describe(outline), kTwoMembers);
    EXPECT_LE(stream.BytesRead(), 4096);
    EXPECT_EQ(stream.Position(), kStart + static_cast<int64_t>(TwoMemberRecord().size()));

    // A record larger than the first bytes fetched is fetched further as the reads go.
    TOutlineBase big(nullptr);
    std::vector<qm::testing::Pt> points;
    for (int32_t i = 0; i < 6000; ++i) {
        points.push_back(
            {static_cast<double>((i * 37) % 2000 - 1000), static_cast<double>((i * 91) % 700), i % 3 != 0});
    }
    big.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, points));
    const std::vector<uint8_t> instructions(9000, 0xB0);
    big.InstructionStream().WriteBuffer(instructions.data(), 9000);
    TMemoryStream written;
    big.SaveToStreamTTF(written, false, true, false);
    std::vector<uint8_t> bigBytes = InStream(written.ToBytes());
    bigBytes.resize(1 << 20, 0xDD);
    TPlainStream bigStream(bigBytes);
    TOutlineBase reread(nullptr);
    reread.LoadFromGlyfStream(bigStream, 2, kStart, static_cast<int32_t>(bigBytes.size()));
    EXPECT_EQ(Describe(reread), Describe(big));
    EXPECT_EQ(reread.InstructionStream().ToBytes(), instructions);
    EXPECT_EQ(bigStream.Position(), kStart + written.Size());
    EXPECT_LT(bigStream.BytesRead(), 2 * written.Size() + 4096);
}

TEST(GlyfRecordsRead, LastEndPointOf65535IsAnError) {
    const std::vector<uint8_t> record = TRecord().Ws({1, 0, 0, 0, 0, 0xFFFF, 0}).Bs({0x31}).Bytes;
    TOutlineBase outline(nullptr);
    TBytesStream stream(InStream(record));
    try {
        outline.LoadFromGlyfStream(stream, 1, kStart, kStart + static_cast<int32_t>(record.size()));
        ADD_FAILURE() << "no exception";
    } catch (const FontException& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()), "Simple Glyph with 0 number of points");
    }
}

// -----------------------------------------------------------------------------------------------------
// Writing

std::vector<uint8_t> WrittenTTF(TOutlineBase& aOutline, bool aHasOverlap = false,
                                bool aIncludeHinting = true) {
    TMemoryStream stream;
    aOutline.SaveToStreamTTF(stream, aHasOverlap, aIncludeHinting, false);
    return stream.ToBytes();
}

std::vector<uint8_t> WrittenWoffComposite(TOutlineBase& aOutline) {
    TMemoryStream stream;
    aOutline.SaveToStreamWoffComposite(stream);
    return stream.ToBytes();
}

TCompositeMember& AddMemberWithMatrix(TOutlineBase& aOutline, uint16_t aGlyph, double xScale, double yScale,
                                      double scale01, double scale10, double ox = 0, double oy = 0) {
    TCompositeMember& m = aOutline.Elements().AddComponent()->CompositeMember();
    m.GlyphIndexOrg = aGlyph;
    m.xScale = xScale;
    m.yScale = yScale;
    m.scale01 = scale01;
    m.scale10 = scale10;
    m.offsetX = ox;
    m.offsetY = oy;
    return m;
}

TEST(GlyfRecordsWrite, ComponentFlagsByMatrixOffsetsAndPlace) {
    struct TFlagsCase {
        const char* Name;
        double xScale, yScale, scale01, scale10;
        int32_t ox, oy;
        TCompositeFlagsContext Context;
        uint16_t Flags;
    };
    const TCompositeFlagsContext alone{true, true, false, false};
    const std::vector<TFlagsCase> cases = {
        {"identity", 1, 1, 0, 0, 0, 0, alone, gcf::ARGS_ARE_XY_VALUES},
        {"uniform scale", 0.5, 0.5, 0, 0, 0, 0, alone, gcf::ARGS_ARE_XY_VALUES | gcf::WE_HAVE_A_SCALE},
        {"mirrored", 1, -1, 0, 0, 0, 0, alone, gcf::ARGS_ARE_XY_VALUES | gcf::WE_HAVE_AN_X_AND_Y_SCALE},
        {"tiny skew", 1, 1, 1e-6, 0, 0, 0, alone, gcf::ARGS_ARE_XY_VALUES | gcf::WE_HAVE_A_TWO_BY_TWO},
        {"tiny other skew", 1, 1, 0, -1e-6, 0, 0, alone, gcf::ARGS_ARE_XY_VALUES | gcf::WE_HAVE_A_TWO_BY_TWO},
        {"within 1e-7 of identity", 1 + 5e-8, 1 - 5e-8, 5e-8, -5e-8, 0, 0, alone, gcf::ARGS_ARE_XY_VALUES},
        {"scales within 1e-7 of each other", 0.5, 0.5 + 5e-8, 0, 0, 0, 0, alone,
         gcf::ARGS_ARE_XY_VALUES | gcf::WE_HAVE_A_SCALE},
        {"offsets 127 and -128", 1, 1, 0, 0, 127, -128, alone, gcf::ARGS_ARE_XY_VALUES},
        {"offset 128", 1, 1, 0, 0, 128, 0, alone, gcf::ARGS_ARE_XY_VALUES | gcf::ARG_1_AND_2_ARE_WORDS},
        {"offset -129", 1, 1, 0, 0, 0, -129, alone, gcf::ARGS_ARE_XY_VALUES | gcf::ARG_1_AND_2_ARE_WORDS},
        {"first of several, overlapping",
         1,
         1,
         0,
         0,
         0,
         0,
         {true, false, true, true},
         gcf::ARGS_ARE_XY_VALUES | gcf::MORE_COMPONENTS | gcf::OVERLAP_COMPOUND},
        {"middle, overlapping",
         1,
         1,
         0,
         0,
         0,
         0,
         {false, false, true, true},
         gcf::ARGS_ARE_XY_VALUES | gcf::MORE_COMPONENTS},
        {"last, with instructions",
         1,
         1,
         0,
         0,
         0,
         0,
         {false, true, false, true},
         gcf::ARGS_ARE_XY_VALUES | gcf::WE_HAVE_INSTRUCTIONS},
    };
    for (const TFlagsCase& c : cases) {
        TCompositeMember m;
        m.xScale = c.xScale;
        m.yScale = c.yScale;
        m.scale01 = c.scale01;
        m.scale10 = c.scale10;
        EXPECT_EQ(CalcCompositeFlags(m, c.ox, c.oy, c.Context), c.Flags) << c.Name;
    }
    // The member's own flags; its OverlapCompound and match placement are never written.
    TCompositeMember m;
    m.UseRound = m.UseMetrics = m.ScaledComponentOffset = m.UnscaledComponentOffset = true;
    m.OverlapCompound = true;
    m.AreXYValues = false;
    EXPECT_EQ(CalcCompositeFlags(m, 0, 0, alone), gcf::ARGS_ARE_XY_VALUES | gcf::ROUND_XY_TO_GRID |
                                                      gcf::USE_MY_METRICS | gcf::SCALED_COMPONENT_OFFSET |
                                                      gcf::UNSCALED_COMPONENT_OFFSET);
}

// A run of k equal flags is the flag with REPEAT_FLAG and k - 1, at most 256 points a run.
TEST(GlyfRecordsWrite, RunsOfEqualFlags) {
    struct TRunCase {
        int32_t Points;
        std::vector<uint8_t> Flags;
    };
    // Every point at (0, 0): on-curve, x and y the same.
    const std::vector<TRunCase> cases = {{1, {0x31}},
                                         {2, {0x39, 1}},
                                         {256, {0x39, 255}},
                                         {257, {0x39, 255, 0x31}},
                                         {300, {0x39, 255, 0x39, 43}}};
    for (const TRunCase& c : cases) {
        TOutlineBase outline(nullptr);
        std::vector<qm::testing::Pt> points(static_cast<size_t>(c.Points), {0, 0, true});
        outline.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, points));
        const std::vector<uint8_t> bytes = WrittenTTF(outline);
        const std::vector<uint8_t> expected = [&] {
            TRecord r;
            r.Ws({1, 0, 0, 0, 0, c.Points - 1, 0});
            r.Bytes.insert(r.Bytes.end(), c.Flags.begin(), c.Flags.end());
            return r.Bytes;
        }();
        EXPECT_EQ(bytes, expected) << c.Points << " points";
    }
}

TEST(GlyfRecordsWrite, SimpleRecordsRoundTripAndCarryTheirOptions) {
    TOutlineBase outline(nullptr);
    TBytesStream stream(SquareRecord());
    outline.LoadFromGlyfStream(stream, 0, 0, static_cast<int32_t>(SquareRecord().size()));
    EXPECT_EQ(WrittenTTF(outline), SquareRecord());
    // Without hinting the instructions are left out; with overlap the first point says so.
    EXPECT_EQ(WrittenTTF(outline, true, false),
              TRecord().Ws({1, 0, 0, 100, 100, 3, 0}).Bs({0x71, 0x35, 0x32, 0x15, 100, 100, 100}).Bytes);
    // An empty instruction stream writes instructionLength 0 with hinting on too.
    outline.InstructionStream().Clear();
    EXPECT_EQ(WrittenTTF(outline),
              TRecord().Ws({1, 0, 0, 100, 100, 3, 0}).Bs({0x31, 0x35, 0x32, 0x15, 100, 100, 100}).Bytes);
}

// A path left without points (points deleted without an undo record) has no last point to give
// endPtsOfContours: it stays out of the record, which readers then accept; only empty paths write nothing.
TEST(GlyfRecordsWrite, PathsWithoutPointsStayOutOfTheRecord) {
    TOutlineBase outline(nullptr);
    TBytesStream stream(SquareRecord());
    outline.LoadFromGlyfStream(stream, 0, 0, static_cast<int32_t>(SquareRecord().size()));
    outline.Elements().InsertPath(0, TBezierCurve::bcQuadraticTTF);
    outline.Elements().AddPath(TBezierCurve::bcQuadraticTTF);
    EXPECT_EQ(WrittenTTF(outline), SquareRecord());

    TOutlineBase empty(nullptr);
    empty.Elements().AddPath(TBezierCurve::bcQuadraticTTF);
    EXPECT_TRUE(WrittenTTF(empty).empty());
}

// Coordinates are rounded (ties to even) after being clamped to int16; the box is made integer outwards
// and clamped the same way.
TEST(GlyfRecordsWrite, CoordinatesAndBoxAreRoundedAndClamped) {
    TOutlineTestFont font;
    TGlyphContainer* glyph = font.AddGlyph(u"a");
    TOutlineBase& outline = TOutlineTestFont::Outline(glyph);
    outline.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF,
                                    {{40000.4, 300.5, true}, {32000, 301.5, false}, {-0.5, -1.2, true}}));
    // x: 32767, 32000, 0 -> deltas 32767, -767, -32000 (words); y: 300, 302, -1 -> 300, 2, -303.
    const std::vector<uint8_t> expected = TRecord()
                                              .Ws({1, -1, -2, 32767, 302, 2, 0})
                                              .Bs({0x01, 0x24, 0x01})
                                              .Ws({32767, -767, -32000, 300})
                                              .B(2)
                                              .W(-303)
                                              .Bytes;
    EXPECT_EQ(WrittenTTF(outline), expected);
}

TEST(GlyfRecordsWrite, CompositeRecordsRoundTripAndCarryTheirOptions) {
    TOutlineBase outline(nullptr);
    TBytesStream stream(TwoMemberRecord());
    outline.LoadFromGlyfStream(stream, 0, 0, static_cast<int32_t>(TwoMemberRecord().size()));
    EXPECT_EQ(WrittenTTF(outline), TwoMemberRecord());
    // The WOFF2 composite stream: the component records alone, the last one flagged for instructions.
    const std::vector<uint8_t> woff =
        TRecord().Ws({0x0026, 5}).Bs({10, -20}).Ws({0x130B, 300, 1000, -1000, 0x2000}).Bytes;
    EXPECT_EQ(WrittenWoffComposite(outline), woff);
    // Overlap goes on the first member; without hinting, or with no instructions, no instructions flag.
    const std::vector<uint8_t> bare = TRecord()
                                          .Ws({-1, -5, -6, 700, 800})
                                          .Ws({0x0426, 5})
                                          .Bs({10, -20})
                                          .Ws({0x120B, 300, 1000, -1000, 0x2000})
                                          .Bytes;
    EXPECT_EQ(WrittenTTF(outline, true, false), bare);
    outline.InstructionStream().Clear();
    std::vector<uint8_t> noInstructions = bare;
    // Written without the overlap: the first member's flags lose OVERLAP_COMPOUND (their high byte).
    noInstructions[kGlyfRecordHeaderLayout.Size + kGlyfComponentHeadLayout.OffsetOf(u"flags")] = 0x00;
    EXPECT_EQ(WrittenTTF(outline), noInstructions);
    EXPECT_EQ(WrittenWoffComposite(outline),
              TRecord().Ws({0x0026, 5}).Bs({10, -20}).Ws({0x120B, 300, 1000, -1000, 0x2000}).Bytes);
}

TEST(GlyfRecordsWrite, ComponentsAreWrittenAsOffsetsWithTheirScales) {
    TOutlineTestFont font;
    TGlyphContainer* base = font.AddGlyph(u"base");
    TGlyphContainer* composite = font.AddGlyph(u"composite");
    TOutlineBase& outline = TOutlineTestFont::Outline(composite);
    // A matched member goes out as offsets (0, 0); a connected member under its glyph's current index.
    TCompositeMember& matched = AddMemberWithMatrix(outline, 9, 1, 1, 0, 0);
    matched.AreXYValues = false;
    matched.Match1 = 200;
    matched.Match2 = 3;
    AddMemberWithMatrix(outline, 77, 1.5, -1, 0, 0, 127.5, -128.4).SetGlyph(base);
    AddMemberWithMatrix(outline, 9, 0, 0, 1, -1, -129, 0);
    outline.WOFF2ForceBoundingBox(-10, -20, 30, 40);
    const std::vector<uint8_t> expected = TRecord()
                                              .Ws({-1, -10, -20, 30, 40})
                                              .Ws({0x0022, 9})
                                              .Bs({0, 0})
                                              .Ws({0x0063, 0, 128, -128, 0x6000, 0xC000})
                                              .Ws({0x0083, 9, -129, 0, 0, 0x4000, 0xC000, 0})
                                              .Bytes;
    EXPECT_EQ(WrittenTTF(outline), expected);
}

TEST(GlyfRecordsWrite, EmptyWritesNothingAndHybridIsRefused) {
    TOutlineBase outline(nullptr);
    EXPECT_TRUE(WrittenTTF(outline).empty());
    outline.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}}));
    AddMemberWithMatrix(outline, 1, 1, 1, 0, 0);
    TMemoryStream stream;
    try {
        outline.SaveToStreamTTF(stream, false, true, false);
        ADD_FAILURE() << "no exception";
    } catch (const FontException& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()),
                  "Glyph with both contours and composite glyph members not supported");
    }
    EXPECT_EQ(stream.Size(), 0);
}

// What a glyf record cannot hold is refused, naming the glyph, before a byte is written.
TEST(GlyfRecordsWrite, ValuesTheRecordCannotHoldAreRefused) {
    struct TRefusal {
        const char* Name;
        std::function<void(TOutlineBase&)> Build;
        const char* Message;
    };
    const std::vector<TRefusal> cases = {
        {"distance beyond int16",
         [](TOutlineBase& o) {
             o.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{-20000, 5, true}, {20000, 5, true}}));
         },
         "Glyph \"big\": point 1 at (20000, 5) lies 40000, 0 units from the previous point; a glyf record "
         "holds "
         "distances of -32768 to 32767"},
        {"32768 contours",
         [](TOutlineBase& o) {
             for (int32_t i = 0; i < 32768; ++i) {
                 o.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}}));
             }
         },
         "Glyph \"big\" has 32768 contours; a glyf record holds at most 32767"},
        {"65536 points",
         [](TOutlineBase& o) {
             std::vector<qm::testing::Pt> points(65536, {0, 0, true});
             o.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, points));
         },
         "Glyph \"big\" has 65536 points; a glyf record holds at most 65535"},
        {"65536 instruction bytes",
         [](TOutlineBase& o) {
             o.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, {{0, 0, true}}));
             const std::vector<uint8_t> bytes(65536, 0xB0);
             o.InstructionStream().WriteBuffer(bytes.data(), 65536);
         },
         "Glyph \"big\" has 65536 bytes of instructions; a glyf record holds at most 65535"},
        {"65536 instruction bytes of a composite",
         [](TOutlineBase& o) {
             AddMemberWithMatrix(o, 0, 1, 1, 0, 0);
             const std::vector<uint8_t> bytes(65536, 0xB0);
             o.InstructionStream().WriteBuffer(bytes.data(), 65536);
         },
         "Glyph \"big\" has 65536 bytes of instructions; a glyf record holds at most 65535"},
        {"component offset beyond int16",
         [](TOutlineBase& o) {
             AddMemberWithMatrix(o, 0, 1, 1, 0, 0);
             AddMemberWithMatrix(o, 0, 1, 1, 0, 0, 100, -32768.6);
         },
         "Glyph \"big\": component 1 has the offset (100, -32769); a glyf record holds offsets of -32768 to "
         "32767"},
    };
    for (const TRefusal& c : cases) {
        TOutlineTestFont font;
        TGlyphContainer* glyph = font.AddGlyph(u"big");
        TOutlineBase& outline = TOutlineTestFont::Outline(glyph);
        c.Build(outline);
        TMemoryStream stream;
        try {
            outline.SaveToStreamTTF(stream, false, true, false);
            ADD_FAILURE() << c.Name << ": no exception";
        } catch (const FontException& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Message()), c.Message) << c.Name;
        }
        EXPECT_EQ(stream.Size(), 0) << c.Name;
    }
    // Right at the limits everything is written: 65535 points, 65535 instruction bytes, distances of
    // 32767 and -32768.
    TOutlineBase outline(nullptr);
    std::vector<qm::testing::Pt> points(65533, {0, 0, true});
    points.push_back({32767, -32768, true});
    points.push_back({-1, -1, true});
    outline.Elements().AddPath(Make(TBezierCurve::bcQuadraticTTF, points));
    const std::vector<uint8_t> bytes(65535, 0xB0);
    outline.InstructionStream().WriteBuffer(bytes.data(), 65535);
    EXPECT_GT(WrittenTTF(outline).size(), 65535u + 65535u / 128);
}

} // namespace
} // namespace QM_UNITY_ID
