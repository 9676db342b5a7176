// Variation tuples and coordinates: comparisons, distances and the stream forms; the font forms judged by
// fontTools (one Python run over a table of tuples and coordinate lists).

#include "fontdata/records/var_tuples.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Gives two lowercase digits per byte, high half first, which is also what Python's bytes.hex()
// prints, so the two sides can be compared as plain text. An empty vector becomes "-": an empty
// field would vanish when the line is split at blanks, and the next field would be taken for the
// data.
std::string VarTupleHex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s.empty() ? "-" : s;
}

std::vector<uint8_t> VarTupleSavedEx2(const TVarTuple& t) {
    TMemoryStream s;
    t.SaveToStreamEx2(s);
    return s.ToBytes();
}

} // namespace

TEST(VarTuples, CompareVarTuplesAndCoordinates) {
    struct Case {
        TVarTuple a, b;
        // The exact result, not just its sign: for tuples of equal length it is the first
        // difference counted in units of 1e-5.
        int32_t expected;
    };
    // Worked values: 0.2 against 0.1 gives 0.1 / 1e-5 = 10000, and -1 against 1 gives -2 / 1e-5 =
    // -200000. In the second row -4e-7 / 1e-5 is -0.04, which rounds to 0, so the pair compares as
    // the same.
    const Case cases[] = {
        {{0.5}, {0.5, 0}, -1},              // shorter first
        {{0.5, 0.1}, {0.5, 0.1000004}, 0},  // the difference rounds to 0 at 1e-5
        {{0.2}, {0.1}, 10000},              // first non-zero difference, scaled
        {{0.1, 0.3}, {0.1, 0.2}, 10000},    // decided by the second axis
        {{0.0, -1.0}, {0.0, 1.0}, -200000}, // negative
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVarTuples(c.a, c.b), c.expected)
            << Utf16ToUtf8(c.a.ToLogString()) << " vs " << Utf16ToUtf8(c.b.ToLogString());
    }
    // Coordinates follow the same rules: with the shared axes equal, the shorter list sorts first
    // with -1, and a difference of 0.5 below gives 0.5 / 1e-5 = 50000.
    EXPECT_EQ(CompareVarCoordinates(TVarCoordinates{100, 400}, TVarCoordinates{100, 400, 0}), -1);
    EXPECT_EQ(CompareVarCoordinates(TVarCoordinates{100, 400.5f}, TVarCoordinates{100, 400}), 50000);
    EXPECT_EQ(CompareVarCoordinates(TVarCoordinates{100, 400}, TVarCoordinates{100, 400}), 0);
}

TEST(VarTuples, EqualsWithinJustUnderOneF2Dot14Step) {
    // One F2Dot14 step is 1 / 16384, about 6.104e-5. The pairs below bracket the tolerance from
    // both sides: 6e-5 apart is still equal, 6.1e-5 apart is not.
    const TVarTuple a{0.25, -0.5};
    const TVarTuple near{0.25 + 6e-5, -0.5};
    const TVarTuple far{0.25, -0.5 - 6.1e-5};
    const TVarTuple shorter{0.25};
    EXPECT_TRUE(a.Equals(&near));
    EXPECT_TRUE(near.Equals(&a));
    EXPECT_FALSE(a.Equals(&far));
    EXPECT_FALSE(a.Equals(&shorter));
    // Both numbers have exact singles, so the values match those of the tuple and only the type of
    // the list can make Equals false.
    const TVarCoordinates coordinates{0.25f, -0.5f};
    EXPECT_FALSE(a.Equals(&coordinates));
    EXPECT_FALSE(a.Equals(nullptr));

    // Coordinates compare coarsely (1e-4) and only with coordinates.
    const TVarCoordinates c1{100, 400};
    // Singles near 100 lie about 7.6e-6 apart, so this really differs from 100, by roughly 5e-5.
    // That is inside the tolerance, while the 0.01 of c3 is far outside it.
    const TVarCoordinates c2{100.00005f, 400};
    const TVarCoordinates c3{100.01f, 400};
    const TSingleList plain{100, 400};
    EXPECT_TRUE(c1.Equals(&c2));
    EXPECT_FALSE(c1.Equals(&c3));
    EXPECT_FALSE(c1.Equals(&plain));
    EXPECT_FALSE(c1.Equals(&a));
}

TEST(VarTuples, LocationPredicatesAndDistances) {
    struct Case {
        TVarTuple t;
        bool onAxis, isDefault;
    };
    // An axis of 0.00005 counts as zero and one of 0.0002 does not, for both predicates. On axis
    // means that no more than one axis is away from zero, so a default location, the empty tuple
    // included, is on axis too.
    const Case cases[] = {
        {{}, true, true},
        {{0, 0.5, 0}, true, false},
        {{0.3, 0.5}, false, false},
        {{0.00005, 0.5}, true, false},
        {{0.00005, -0.00005}, true, true},
        {{0.0002, 0}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t.OnAxis(), c.onAxis) << Utf16ToUtf8(c.t.ToLogString());
        EXPECT_EQ(c.t.IsDefault(), c.isDefault) << Utf16ToUtf8(c.t.ToLogString());
    }
    // The separator follows each value, the last one too, so an empty tuple gives an empty text
    // and not a lone separator.
    EXPECT_EQ(TVarTuple({0.5, -1}).ToLogString(), u"0.5 | -1 | ");
    EXPECT_EQ(TVarTuple().ToLogString(), u"");

    // A 3-4-5 triangle: sqrt(0.09 + 0.16) = 0.5. Against (0.3, -0.6) only the second axis differs,
    // by 0.4 + 0.6 = 1.
    const TVarTuple a{0.3, 0.4};
    EXPECT_DOUBLE_EQ(a.DistanceToDefault(), 0.5);
    EXPECT_DOUBLE_EQ(a.Distance(TVarTuple{0.3, -0.6}), 1.0);
    // Only the indexes of self count; a shorter other is an index error.
    EXPECT_DOUBLE_EQ(TVarTuple({1.0}).Distance(a), 0.7);
    EXPECT_THROW(a.Distance(TVarTuple{0.3}), EArgumentOutOfRangeException);
}

TEST(VarTuples, LessAndMoreAreAnyAxisTests) {
    const TVarCoordinates base{100, 400};
    EXPECT_FALSE(base.Less(TVarCoordinates{100, 400}));
    EXPECT_FALSE(base.More(TVarCoordinates{100, 400}));
    EXPECT_TRUE(base.Less(TVarCoordinates{100, 401}));
    EXPECT_FALSE(base.More(TVarCoordinates{100, 401}));
    // (1, 0) is both less and more than (0, 1).
    EXPECT_TRUE(TVarCoordinates({1, 0}).Less(TVarCoordinates{0, 1}));
    EXPECT_TRUE(TVarCoordinates({1, 0}).More(TVarCoordinates{0, 1}));
    // A different number of axes makes both tests true, even though the shared axes are equal.
    // Neither result may therefore be read as the opposite of the other.
    EXPECT_TRUE(base.Less(TVarCoordinates{100, 400, 0}));
    EXPECT_TRUE(base.More(TVarCoordinates{100, 400, 0}));
    // Only differences within the fine tolerance (1e-7) do not count.
    EXPECT_TRUE(base.Less(TVarCoordinates{100.00005f, 400}));
    // The next single above 0.5 is 2^-24 away, about 6e-8, which is under the fine tolerance. The
    // 5e-5 in the check before it is over, although Equals treats those two lists as equal.
    EXPECT_FALSE(TVarCoordinates({0.5f}).Less(TVarCoordinates{std::nextafter(0.5f, 1.0f)}));
}

TEST(VarTuples, SingleListOperations) {
    TSingleList list;
    // Values are narrowed to singles before they count as duplicates. Near 0.1 singles are about
    // 7.5e-9 apart, so a difference of 1e-10 disappears and the second call adds nothing.
    list.AddUnique(0.1);
    list.AddUnique(0.1000000001); // the same single
    list.AddUnique(0.2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], 0.1f);
    EXPECT_TRUE(list.ValidIndex(1));
    EXPECT_FALSE(list.ValidIndex(2));
    EXPECT_FALSE(list.ValidIndex(-1));

    // Starts longer than the source, so an Assign that only overwrote the first entries would
    // leave a third value behind.
    TSingleList copy{9, 9, 9};
    copy.Assign(list);
    EXPECT_EQ(copy.Vector(), list.Vector());

    TSingleList one{3.5f};
    // Pop returns the last value and also removes it; on the empty list it raises instead of
    // returning a default.
    EXPECT_EQ(one.Pop(), 3.5f);
    EXPECT_EQ(one.Count(), 0);
    EXPECT_THROW(one.Pop(), EArgumentOutOfRangeException);
    EXPECT_THROW(list[2], EArgumentOutOfRangeException);
}

TEST(VarTuples, ProjectFormsRoundTripBitForBit) {
    // The values are picked to expose any narrowing: -1/3 and 1e-300 survive only as full doubles,
    // and -0.0 only if the sign bit is kept.
    const TVarTuple tuple{0.1, -1.0 / 3, 1e-300, -0.0, 2.75};
    TMemoryStream s;
    tuple.SaveToStreamEx2(s);
    // A 4-byte count, then 8 bytes per axis: 44 bytes here. Coordinates are stored as singles, so
    // theirs take 4 bytes each, 16 for three axes.
    EXPECT_EQ(s.Size(), 4 + 5 * 8);
    s.SetPosition(0);
    // Holds old values on purpose: loading has to replace them, not append to them.
    TVarTuple back{7, 7};
    back.LoadFromStreamEx2(s);
    EXPECT_EQ(VarTupleSavedEx2(back), VarTupleSavedEx2(tuple));
    EXPECT_EQ(s.Position(), s.Size());

    const TVarCoordinates coordinates{100.125f, -0.1f, 900};
    TMemoryStream c;
    coordinates.SaveToStreamQM14(c);
    EXPECT_EQ(c.Size(), 4 + 3 * 4);
    c.SetPosition(0);
    TVarCoordinates coordinatesBack{1};
    coordinatesBack.LoadFromStreamQM14(c);
    EXPECT_EQ(coordinatesBack.Vector(), coordinates.Vector());

    // A count of 0 leaves an empty tuple; so does a negative count.
    for (int32_t count : {0, -5}) {
        TMemoryStream z;
        StreamWriteInteger(z, count);
        z.SetPosition(0);
        // Not empty before the load, so the check fails if a count of 0 or less merely returns
        // early and keeps the old value.
        TVarTuple t{0.5};
        t.LoadFromStreamEx2(z);
        EXPECT_EQ(t.Count(), 0) << count;
    }
}

TEST(VarTuples, OldProjectFormAndFontFormUseF2Dot14) {
    // count 2, then 0x4000 (1.0) and 0xE000 (-0.5) big-endian
    TBytesStream old(std::vector<uint8_t>{2, 0, 0, 0, 0x40, 0x00, 0xE0, 0x00});
    // Only the values are big-endian in this form; the count before them is little-endian. 0xE000
    // is -8192 as a signed word, and -8192 / 16384 = -0.5.
    TVarTuple t;
    t.LoadFromStreamExOld(old);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t[0], 1.0);
    EXPECT_EQ(t[1], -0.5);

    // Ties go to the even step; values beyond the range clamp to -2 ... 1.99994.
    const TVarTuple ties{0.5 / 16384, 1.5 / 16384, -2.5 / 16384, 3.0, -7.0};
    // The font form has no count: five axes give ten bytes, and LoadFromStream has to be told the
    // 5. In steps, 0.5 goes to 0, 1.5 to 2 and -2.5 to -2 (0xFFFE).
    TMemoryStream s;
    ties.SaveToStream(s);
    EXPECT_EQ(s.ToBytes(), (std::vector<uint8_t>{0, 0, 0, 2, 0xFF, 0xFE, 0x7F, 0xFF, 0x80, 0x00}));
    s.SetPosition(0);
    TVarTuple back;
    back.LoadFromStream(s, 5);
    EXPECT_EQ(back.Vector(), (std::vector<double>{0, 2.0 / 16384, -2.0 / 16384, 32767.0 / 16384, -2.0}));

    // The fvar form: 16.16 values, no count.
    TMemoryStream f;
    // 1.5 * 65536 is 0x00018000 and -1 * 65536 is 0xFFFF0000 in two's complement.
    TVarCoordinates{1.5f, -1}.SaveToFontStream(f);
    EXPECT_EQ(f.ToBytes(), (std::vector<uint8_t>{0, 1, 0x80, 0, 0xFF, 0xFF, 0, 0}));
}

TEST(VarTuples, CountsBeyondTheStreamRaiseBeforeReading) {
    // Ex2 count 3, but only two doubles follow.
    TMemoryStream ex2;
    // Three doubles need 24 bytes and only 16 follow.
    StreamWriteInteger(ex2, 3);
    StreamWriteDouble(ex2, 0.5);
    StreamWriteDouble(ex2, 0.25);
    ex2.SetPosition(0);
    TVarTuple t{0.1};
    EXPECT_THROW(t.LoadFromStreamEx2(ex2), EReadError);
    // The tuple held 0.1 before the failed load. It ends up empty, not with the old value and not
    // with the two doubles that were there.
    EXPECT_EQ(t.Count(), 0);

    // A hostile count does not allocate: it is refused against the 4 bytes left.
    TBytesStream huge(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4});
    EXPECT_THROW(t.LoadFromStreamExOld(huge), EReadError);
    // Both forms start with the same little-endian count, here 0x7FFFFFFF, so the bytes serve for
    // the coordinates as well.
    huge.SetPosition(0);
    TVarCoordinates c;
    EXPECT_THROW(c.LoadFromStreamQM14(huge), EReadError);

    TBytesStream three(std::vector<uint8_t>{0, 1, 0, 2, 0, 3});
    EXPECT_THROW(t.LoadFromStream(three, 4), EReadError);
    // Back to the start, so that the position check below shows that a negative count takes
    // nothing from the stream.
    three.SetPosition(0);
    t.LoadFromStream(three, -1);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(three.Position(), 0);
}

// fontTools decodes the F2DOT14 tuples and 16.16 coordinates we write to the values we read back, and
// encodes the same inputs to the same bytes (inputs are chosen off the rounding ties, where fontTools
// rounds half up and we round half to even).
TEST(VarTuples, FontFormsAgreeWithFontTools) {
    // Each input line holds the kind, our bytes in hex and the input numbers; each answer line
    // holds the decoded values and then fontTools' own encoding of the inputs in hex. One answer
    // per input line, in order, is what lets the answers be matched by index. repr prints a float
    // so that it reads back as the same double.
    const char* const script = R"PY(
import struct, sys
from fontTools.misc.fixedTools import fixedToFloat, floatToFixed
out = []
for line in open(sys.argv[1]):
    kind, data, *xs = line.split()
    raw = bytes.fromhex(data)
    if kind == "t":
        vals = struct.unpack(">%dh" % (len(raw) // 2), raw)
        dec = [fixedToFloat(v, 14) for v in vals]
        enc = struct.pack(">%dh" % len(xs), *[floatToFixed(float(x), 14) for x in xs])
    else:
        vals = struct.unpack(">%dl" % (len(raw) // 4), raw)
        dec = [fixedToFloat(v, 16) for v in vals]
        enc = struct.pack(">%dl" % len(xs), *[floatToFixed(float(x), 16) for x in xs])
    out.append(" ".join(repr(d) for d in dec) + " " + enc.hex())
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)PY";

    std::mt19937 random(20240701);
    // Stops at 32766 because a fraction is added: 32766.9 rounds to 32767, the largest int16. From
    // 32767 on it could round to 32768, which struct.pack refuses for "h".
    std::uniform_int_distribution<int> steps(-32768, 32766);
    std::uniform_int_distribution<int> fixedSteps(-1000 * 65536, 1000 * 65536);
    // None of these is 0.5, so rounding half up and rounding half to even agree on each tuple
    // value.
    const double fractions[] = {0.1, 0.3, 0.7, 0.9};
    char number[40];

    struct Case {
        std::string line;
        std::vector<double> oursRead;
        std::string oursHex;
    };
    std::vector<Case> cases;
    for (int n = 0; n < 60; ++n) {
        const bool isTuple = n % 2 == 0;
        // Kinds alternate with period 2 and axis counts run 1 to 5 with period 5, so both kinds
        // meet each count.
        const int axes = 1 + n % 5;
        std::string inputs;
        TVarTuple tuple;
        TVarCoordinates coordinates;
        for (int i = 0; i < axes; ++i) {
            const double frac = fractions[(n + i) % 4];
            if (isTuple) {
                const double x = (steps(random) + frac) / 16384.0;
                tuple.Add(x);
                // 17 significant digits are enough for Python to read back exactly the same
                // double.
                std::snprintf(number, sizeof number, " %.17g", x);
            } else {
                // Singles hold these exactly: a quarter of a 16.16 step in a value below 1000.
                const float x =
                    static_cast<float>((fixedSteps(random) + (frac < 0.5 ? 0.25 : 0.75)) / 65536.0);
                coordinates.Add(x);
                // Prints x after it was narrowed to a single, so fontTools encodes the value that
                // was stored, not the double it came from.
                std::snprintf(number, sizeof number, " %.17g", static_cast<double>(x));
            }
            inputs += number;
        }
        TMemoryStream s;
        std::vector<double> read;
        if (isTuple) {
            tuple.SaveToStream(s);
            s.SetPosition(0);
            TVarTuple back;
            back.LoadFromStream(s, axes);
            read = back.Vector();
        } else {
            coordinates.SaveToFontStream(s);
            s.SetPosition(0);
            for (int i = 0; i < axes; ++i) {
                // There is no count and no loader for this form here, so the values are decoded
                // one by one. The cast to int32_t must come before the scaling, or negative
                // coordinates would turn into large positive ones.
                read.push_back(FixedToDouble(static_cast<int32_t>(StreamReadULongBigEndian(s))));
            }
        }
        const std::string hex = VarTupleHex(s.ToBytes());
        // Each input number already brings its leading blank, so none is added between the hex and
        // the inputs.
        cases.push_back({std::string(isTuple ? "t " : "c ") + hex + inputs, read, hex});
    }

    std::vector<std::string> lines;
    for (const auto& c : cases) {
        lines.push_back(c.line);
    }
    const std::vector<std::string> answers = qm::testing::RunPythonOracle(script, lines);
    // Has to stop the test on a mismatch, since the loop below indexes answers by case number.
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        std::istringstream in(answers[i]);
        // Takes as many words as we read values, which leaves the hex encoding as the next word of
        // the answer.
        for (double ours : cases[i].oursRead) {
            std::string decoded;
            in >> decoded;
            EXPECT_EQ(std::strtod(decoded.c_str(), nullptr), ours) << cases[i].line;
        }
        std::string theirs;
        in >> theirs;
        EXPECT_EQ(theirs, cases[i].oursHex) << cases[i].line;
    }
}

} // namespace QM_UNITY_ID
