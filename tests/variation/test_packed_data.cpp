// Packed point numbers and packed deltas: the written layout byte for byte, reading of any run layout,
// the limits of the encodings, and both directions against fontTools' TupleVariation.

#include "variation/packed_data.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

std::vector<uint8_t> PointBytes(const TPackedPointNumbers& aPoints) {
    std::vector<uint8_t> bytes;
    aPoints.AppendEncoded(bytes);
    return bytes;
}

// Every encoding made through this helper also checks that EncodedSize foretells the number of
// bytes really written, so the two cannot drift apart unnoticed.
std::vector<uint8_t> DeltaBytes(const std::vector<int32_t>& aValues) {
    std::vector<uint8_t> bytes;
    TPackedDeltas::AppendEncoded(aValues.data(), static_cast<int32_t>(aValues.size()), bytes);
    EXPECT_EQ(TPackedDeltas::EncodedSize(aValues.data(), static_cast<int32_t>(aValues.size())),
              static_cast<int32_t>(bytes.size()));
    return bytes;
}

TPackedPointNumbers PointsOf(const std::vector<int32_t>& aValues) {
    TPackedPointNumbers points;
    for (int32_t v : aValues) {
        points.Add(v);
    }
    return points;
}

// Checks that reading ends at the last byte. When the load raises, the exception leaves before
// that check and reaches the caller's EXPECT_THROW.
TPackedPointNumbers ReadPoints(const std::vector<uint8_t>& aBytes) {
    TBytesStream stream(aBytes);
    TPackedPointNumbers points;
    points.LoadFromFontStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    return points;
}

// aTotal is the number of deltas for one direction. The stream holds x and then y, so the result
// has twice as many values, x first.
std::vector<int32_t> ReadDeltas(const std::vector<uint8_t>& aBytes, int32_t aTotal) {
    TBytesStream stream(aBytes);
    TPackedDeltas deltas;
    deltas.LoadFromStream(stream, aTotal);
    EXPECT_EQ(stream.Position(), stream.Size());
    return {deltas.begin(), deltas.end()};
}

std::vector<int32_t> Iota(int32_t aFrom, int32_t aCount, int32_t aStep) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < aCount; ++i) {
        values.push_back(aFrom + i * aStep);
    }
    return values;
}

// An empty list becomes "-" so that each line sent to the script still splits into three fields.
// Csv does the same.
std::string Hex(const std::vector<uint8_t>& aBytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : aBytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text.empty() ? "-" : text;
}

std::vector<uint8_t> Unhex(const std::string& aText) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < aText.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(aText.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string Csv(const std::vector<int32_t>& aValues) {
    std::string text;
    for (size_t i = 0; i < aValues.size(); ++i) {
        text += (i ? "," : "") + std::to_string(aValues[i]);
    }
    return text.empty() ? "-" : text;
}

TEST(PackedPointNumbers, WrittenLayoutByteForByte) {
    struct Case {
        std::vector<int32_t> points;
        std::vector<uint8_t> bytes;
    };
    // Points are stored as differences from the one before. In 0, 129, 130 they are 0, 129 and 1:
    // a byte run, a word run marked by 0x80, and a byte run again. The control byte holds the run
    // length less one, so 0x02 announces three bytes. A difference of 128 still goes into a byte,
    // 129 takes a word.
    const std::vector<Case> cases = {
        {{}, {0x00}},
        {{0, 129, 130}, {0x03, 0x00, 0x00, 0x80, 0x00, 0x81, 0x00, 0x01}},
        {{128}, {0x01, 0x00, 0x80}},
        {{3, 4, 5}, {0x03, 0x02, 0x03, 0x01, 0x01}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointBytes(PointsOf(c.points)), c.bytes) << Csv(c.points);
    }
    TPackedPointNumbers all;
    // With fUseAll set the listed number 3 is not written; a zero count stands for all points.
    all.fUseAll = true;
    all.Add(3);
    EXPECT_EQ(PointBytes(all), std::vector<uint8_t>{0x00});
    EXPECT_EQ(all.CalcDataSize(), 1);

    // A count up to 127 fits one byte. From 128 on it takes two, with the high bit of the first
    // set as the mark: 128 is written 80 80.
    const std::vector<uint8_t> bytes127 = PointBytes(PointsOf(Iota(0, 127, 1)));
    EXPECT_EQ(bytes127[0], 127);
    const std::vector<uint8_t> bytes128 = PointBytes(PointsOf(Iota(0, 128, 1)));
    EXPECT_EQ(bytes128[0], 0x80);
    EXPECT_EQ(bytes128[1], 0x80);
    // 128 differences of which the first 128 fill one byte run.
    EXPECT_EQ(bytes128[2], 0x7F);
    EXPECT_EQ(bytes128.size(), 3u + 128u);
}

TEST(PackedPointNumbers, EmptyAndAllReadBackAsAllPoints) {
    const TPackedPointNumbers empty = ReadPoints(PointBytes(TPackedPointNumbers()));
    EXPECT_TRUE(empty.fUseAll);
    EXPECT_EQ(empty.Count(), 0);
    // No numbers are listed, but fUseAll makes the object count as not empty: it stands for every
    // point.
    EXPECT_FALSE(empty.IsEmpty());
}

TEST(PackedPointNumbers, ReadsAnyRunLayoutAndWholeRunsPastTheCount) {
    // Two numbers announced, one 16-bit run of three: the run is read whole.
    const TPackedPointNumbers points = ReadPoints({0x02, 0x82, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03});
    // The control byte 0x82 means words and a length of three. The differences 1, 2, 3 add up to
    // 1, 3, 6, one number more than the count announces.
    EXPECT_EQ(Csv({points.begin(), points.end()}), "1,3,6");
    // 8-bit runs of one each, and a two-byte count.
    const TPackedPointNumbers two = ReadPoints({0x80, 0x02, 0x00, 0x05, 0x00, 0x07});
    EXPECT_EQ(Csv({two.begin(), two.end()}), "5,12");
}

TEST(PackedPointNumbers, MatchesResetAssign) {
    TPackedPointNumbers a = PointsOf({1, 2});
    TPackedPointNumbers b = PointsOf({1, 2});
    EXPECT_TRUE(a.MatchesEx(b));
    b.fUseAll = true;
    // The match is one-sided: a list is covered by an argument that uses all points, but an object
    // that uses all points is not covered by a list.
    EXPECT_TRUE(a.MatchesEx(b));
    EXPECT_FALSE(b.MatchesEx(a));
    a.AssignEx(b);
    EXPECT_TRUE(a.fUseAll);
    a.Reset();
    // Reset has to clear fUseAll too, since an object with that flag set does not count as empty.
    EXPECT_TRUE(a.IsEmpty());
}

TEST(PackedPointNumbers, LimitsAndHostileInputRaise) {
    // The two-byte count has 15 bits left for the number, so 32767 points are the most that can be
    // written.
    EXPECT_THROW(PointBytes(PointsOf(Iota(0, 32768, 1))), FontException);
    EXPECT_NO_THROW(PointBytes(PointsOf(Iota(0, 32767, 1))));
    // A falling list would need a negative difference, and 70000 is more than the 16 bits a
    // difference may have.
    EXPECT_THROW(PointBytes(PointsOf({5, 3})), FontException);
    EXPECT_THROW(PointBytes(PointsOf({0, 70000})), FontException);
    // A count larger than the bytes left, and data that ends inside a run.
    EXPECT_THROW(ReadPoints({0xFF, 0xFF, 0x00}), FontException);
    // The run announces two words, four bytes, and one byte is there. The type of the exception is
    // left open.
    EXPECT_ANY_THROW(ReadPoints({0x02, 0x81, 0x00}));
}

TEST(PackedDeltas, WrittenLayoutByteForByte) {
    struct Case {
        std::vector<int32_t> values;
        std::vector<uint8_t> bytes;
    };
    // A run holds at most 64 deltas, so seventy equal values split into 64, control byte 0x3F, and
    // 6, control byte 0x05.
    std::vector<uint8_t> seventy = {0x3F};
    seventy.insert(seventy.end(), 64, 0x09);
    seventy.push_back(0x05);
    seventy.insert(seventy.end(), 6, 0x09);
    // The top bits of the control byte give the kind of run: 0x80 for zeros without data, 0x40 for
    // words, neither for bytes. In the first case 0x81 covers two zeros, while the single zero
    // between 5 and 7 stays in the byte run, which saves a control byte.
    const std::vector<Case> cases = {
        {{0, 0, 5, 0, 7}, {0x81, 0x02, 0x05, 0x00, 0x07}},
        {{300, 5, 400}, {0x42, 0x01, 0x2C, 0x00, 0x05, 0x01, 0x90}},
        {std::vector<int32_t>(70, 9), seventy},
        {{}, {}},
        // A zero at the end is not taken into a byte run; two zeros never are.
        {{5, 0}, {0x00, 0x05, 0x80}},
        {{5, 0, 0, 7}, {0x00, 0x05, 0x81, 0x00, 0x07}},
        // A byte between words joins only when a word follows it.
        {{300, 5}, {0x40, 0x01, 0x2C, 0x00, 0x05}},
        {{-32768, 32767}, {0x41, 0x80, 0x00, 0x7F, 0xFF}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeltaBytes(c.values), c.bytes) << Csv(c.values);
    }
}

TEST(PackedDeltas, XAndYAreTwoPackings) {
    // x: 1, 2 as one run; y: 3, 4 as another. One run of four would be read as x only.
    EXPECT_EQ(Csv(ReadDeltas({0x01, 0x01, 0x02, 0x01, 0x03, 0x04}, 2)), "1,2,3,4");
    // The run of four goes past the two values that x may have, so it raises instead of running
    // over into y.
    EXPECT_THROW(ReadDeltas({0x03, 0x01, 0x02, 0x03, 0x04}, 2), FontException);
    // A zero run past its count raises as well.
    EXPECT_THROW(ReadDeltas({0x82, 0x80}, 2), FontException);
    // x is announced with two values but the data ends after one.
    EXPECT_ANY_THROW(ReadDeltas({0x01, 0x01}, 2));
    EXPECT_EQ(ReadDeltas({}, 0).size(), 0u);
}

TEST(PackedDeltas, OutsideInt16Raises) {
    EXPECT_THROW(DeltaBytes({1, 32768}), FontException);
    EXPECT_THROW(DeltaBytes({-32769}), FontException);
}

TEST(PackedDataOracle, FontToolsDecodesOursAndWeDecodeTheirs) {
    // A fixed seed, so each run of the test builds the same lists and a failure can be repeated.
    std::mt19937 random(23);
    std::vector<std::vector<int32_t>> pointLists = {
        {},
        {0},
        {0, 129, 130},
        Iota(0, 127, 1),
        Iota(0, 128, 1),
        Iota(0, 300, 3),
        Iota(7, 200, 255),
        {1, 2, 3, 200, 201, 202, 500, 1000, 1001},
    };
    std::vector<int32_t> sparse;
    // The step lies between 1 and 300, so the points keep rising, as the encoder demands, and the
    // differences fall on both sides of the byte limit.
    for (int32_t p = 0; p < 3000; p += 1 + static_cast<int32_t>(random() % 300)) {
        sparse.push_back(p);
    }
    pointLists.push_back(sparse);

    std::vector<std::vector<int32_t>> deltaLists = {
        {0, 0, 5, 0, 7},
        {300, 5, 400},
        std::vector<int32_t>(70, 9),
        std::vector<int32_t>(130, 0),
        {-32768, 32767, 0, -128, 127, 128, -129, 0, 0, 1},
        Iota(-200, 400, 1),
    };
    for (int k = 0; k < 6; ++k) {
        std::vector<int32_t> mixed;
        for (int i = 0; i < 150; ++i) {
            const uint32_t r = random() % 10;
            // Three in ten values are zero, four fit a byte and three range from -2000 to 1999, so
            // runs of the three kinds keep interrupting each other.
            mixed.push_back(r < 3   ? 0
                            : r < 7 ? static_cast<int32_t>(random() % 255) - 127
                                    : static_cast<int32_t>(random() % 4000) - 2000);
        }
        deltaLists.push_back(mixed);
    }

    std::ostringstream in;
    for (const auto& points : pointLists) {
        in << "p " << Csv(points) << ' ' << Hex(PointBytes(PointsOf(points))) << '\n';
    }
    for (const auto& deltas : deltaLists) {
        in << "d " << Csv(deltas) << ' ' << Hex(DeltaBytes(deltas)) << '\n';
    }
    // For each line the script decodes our bytes, compares values and length, and sends back its
    // own encoding. With 5000 as the number of points, an empty list has to decode to every index
    // from 0 to 4999. The two encodings are not compared with each other, as both may split runs
    // differently.
    const char* script = R"(
import sys
from fontTools.ttLib.tables.TupleVariation import TupleVariation as TV
def parse(t): return [] if t == '-' else [int(v) for v in t.split(',')]
for line in sys.stdin.read().splitlines():
    kind, values, ours = line.split()
    values = parse(values)
    data = b'' if ours == '-' else bytes.fromhex(ours)
    if kind == 'p':
        decoded, pos = TV.decompilePoints_(5000, data, 0, 'gvar')
        if not values:
            decoded = [] if list(decoded) == list(range(5000)) else ['bad']
        theirs = TV.compilePoints(values) if values else b'\0'
    else:
        decoded, pos = TV.decompileDeltas_(len(values), data, 0)
        theirs = TV.compileDeltaValues_(values)
    ok = list(decoded) == values and pos == len(data)
    print(kind, 'ok' if ok else 'bad', bytes(theirs).hex() or '-')
)";
    const std::vector<std::string> lines = OracleOutputLines(RunPythonScript(script, {}, in.str()));
    // The loop below finds the source list by line number, points first and deltas after them, so
    // a missing or extra line has to stop the test here.
    ASSERT_EQ(lines.size(), pointLists.size() + deltaLists.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::istringstream row(lines[i]);
        std::string kind, verdict, theirs;
        row >> kind >> verdict >> theirs;
        EXPECT_EQ(verdict, "ok") << lines[i];
        const std::vector<uint8_t> bytes = theirs == "-" ? std::vector<uint8_t>{} : Unhex(theirs);
        if (i < pointLists.size()) {
            const TPackedPointNumbers read = ReadPoints(bytes);
            EXPECT_EQ(read.fUseAll, pointLists[i].empty());
            EXPECT_EQ(Csv({read.begin(), read.end()}), Csv(pointLists[i]));
        } else {
            const std::vector<int32_t>& values = deltaLists[i - pointLists.size()];
            // ReadDeltas expects a packing for x and one for y, but the script encodes a single
            // list. The same bytes are used for both, and the values must come back twice.
            std::vector<uint8_t> twice = bytes;
            twice.insert(twice.end(), bytes.begin(), bytes.end());
            std::vector<int32_t> expected = values;
            expected.insert(expected.end(), values.begin(), values.end());
            EXPECT_EQ(Csv(ReadDeltas(twice, static_cast<int32_t>(values.size()))), Csv(expected));
        }
    }
}

} // namespace
} // namespace QM_UNITY_ID
