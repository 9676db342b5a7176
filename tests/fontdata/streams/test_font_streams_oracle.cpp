// The big-endian font-stream primitives judged by fontTools, both ways: fontTools decodes the bytes we
// write, and we decode the bytes fontTools writes for the same values. One Python run over a table of
// cases: the cases go to a file, Python answers one line per case.

#include "fontdata/streams/font_streams.h"

#include "rtl/streams.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

const char* const kFdsOracleScript = R"PY(
import calendar, struct, sys, time
from fontTools.ttLib import woff2, sfnt, getSearchRange
from fontTools.misc import fixedTools, timeTools

def h(b):
    return b.hex() if b else "-"

def unhex(s):
    return b"" if s == "-" else bytes.fromhex(s)

out = []
for line in open(sys.argv[1]):
    f = line.split()
    kind = f[0]
    if kind == "u255":
        v, ours = int(f[1]), unhex(f[2])
        d, rest = woff2.unpack255UShort(ours)
        out.append("%d %d %s" % (d, len(rest), h(woff2.pack255UShort(v))))
    elif kind == "b128":
        v, ours = int(f[1]), unhex(f[2])
        d, rest = woff2.unpackBase128(ours)
        out.append("%d %d %s" % (d, len(rest), h(woff2.packBase128(v))))
    elif kind == "f2d14":
        x, ours = float(f[1]), unhex(f[2])
        d = fixedTools.fixedToFloat(struct.unpack(">h", ours)[0], 14)
        out.append("%r %s" % (d, h(struct.pack(">h", fixedTools.floatToFixed(x, 14)))))
    elif kind == "fixed":
        x, ours = float(f[1]), unhex(f[2])
        d = fixedTools.fixedToFloat(struct.unpack(">l", ours)[0], 16)
        out.append("%r %s" % (d, h(struct.pack(">l", fixedTools.floatToFixed(x, 16)))))
    elif kind == "cksum":
        out.append("%d" % sfnt.calcChecksum(unhex(f[1])))
    elif kind == "search":
        out.append("%d %d %d" % getSearchRange(int(f[1]), int(f[2])))
    elif kind == "date":
        u, ours = int(f[1]), unhex(f[2])
        text = timeTools.timestampToString(struct.unpack(">q", ours)[0])
        decoded = calendar.timegm(time.strptime(text, "%a %b %d %H:%M:%S %Y"))
        theirs = timeTools.timestampFromString(timeTools.asctime(time.gmtime(u)))
        out.append("%d %s" % (decoded, h(struct.pack(">q", theirs))))
    else:
        raise SystemExit("unknown case " + kind)
with open(sys.argv[2], "w") as o:
    o.write("\n".join(out) + "\n")
)PY";

using FdsOracleBytes = std::vector<uint8_t>;

std::string FdsOracleHex(const FdsOracleBytes& bytes) {
    if (bytes.empty()) {
        return "-";
    }
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

FdsOracleBytes FdsOracleUnhex(const std::string& s) {
    FdsOracleBytes bytes;
    if (s == "-") {
        return bytes;
    }
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

FdsOracleBytes FdsOracleWritten(const std::function<void(TStream&)>& write) {
    TMemoryStream s;
    write(s);
    return s.ToBytes();
}

std::string FdsOracleNumber(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// One case: its input line, and the check of Python's answer.
struct FdsOracleCase {
    std::string line;
    std::function<void(std::istringstream&)> check;
};

// A value whose scaled form lies strictly between two integers (no .5 ties, where fontTools rounds half
// up and we round half to even).
double FdsOracleOffTie(int64_t k, double frac, double scale) {
    return (static_cast<double>(k) + frac) / scale;
}

} // namespace

TEST(FontDataStreamsOracle, BigEndianPrimitivesAgreeWithFontToolsBothWays) {
    std::vector<FdsOracleCase> cases;

    // 255UInt16: Python decodes ours to the value; we decode Python's (506 ... 508 are written differently).
    std::vector<uint32_t> shorts;
    for (uint32_t v = 0; v <= 1100; ++v) {
        shorts.push_back(v);
    }
    for (uint32_t v = 1101; v <= 65535; v += 61) {
        shorts.push_back(v);
    }
    shorts.push_back(65535);
    for (uint32_t v : shorts) {
        auto value = static_cast<uint16_t>(v);
        FdsOracleBytes ours = FdsOracleWritten([&](TStream& s) { Write255UInt16(s, value); });
        cases.push_back(
            {"u255 " + std::to_string(v) + " " + FdsOracleHex(ours), [value](std::istringstream& in) {
                 int decoded, rest;
                 std::string theirs;
                 in >> decoded >> rest >> theirs;
                 EXPECT_EQ(decoded, value);
                 EXPECT_EQ(rest, 0) << value;
                 TBytesStream s(FdsOracleUnhex(theirs));
                 EXPECT_EQ(StreamRead255UInt16(s), value);
                 EXPECT_EQ(s.Position(), s.Size());
             }});
    }

    // UIntBase128: the boundaries of every group count and random values.
    std::vector<uint32_t> longs = {0, 1, 0xFFFFFFFF};
    for (int bits = 7; bits < 32; bits += 7) {
        longs.push_back((1u << bits) - 1);
        longs.push_back(1u << bits);
    }
    std::mt19937 random(20240611);
    for (int i = 0; i < 200; ++i) {
        longs.push_back(static_cast<uint32_t>(random()) >> (random() % 32));
    }
    for (uint32_t value : longs) {
        FdsOracleBytes ours = FdsOracleWritten([&](TStream& s) { StreamWriteUIntBase128(s, value); });
        cases.push_back(
            {"b128 " + std::to_string(value) + " " + FdsOracleHex(ours), [value](std::istringstream& in) {
                 uint64_t decoded;
                 int rest;
                 std::string theirs;
                 in >> decoded >> rest >> theirs;
                 EXPECT_EQ(decoded, value);
                 EXPECT_EQ(rest, 0) << value;
                 TBytesStream s(FdsOracleUnhex(theirs));
                 EXPECT_EQ(StreamReadUIntBase128(s), value);
                 EXPECT_EQ(s.Position(), s.Size());
             }});
    }

    // F2Dot14 in range and Fixed: the same bytes both ways, and Python reads ours as the value we read.
    auto addFixedPoint = [&](const char* kind, double x, const FdsOracleBytes& ours, double oursRead) {
        cases.push_back({std::string(kind) + " " + FdsOracleNumber(x) + " " + FdsOracleHex(ours),
                         [x, ours, oursRead](std::istringstream& in) {
                             std::string decoded, theirs;
                             in >> decoded >> theirs;
                             EXPECT_EQ(std::strtod(decoded.c_str(), nullptr), oursRead) << x;
                             EXPECT_EQ(FdsOracleUnhex(theirs), ours) << x;
                         }});
    };
    for (int64_t k = -32768; k <= 32766; k += 97) {
        for (double frac : {0.0, 0.3, 0.7, 0.999}) {
            double x = FdsOracleOffTie(k, frac, 16384.0);
            FdsOracleBytes ours = FdsOracleWritten([&](TStream& s) { WriteF2Dot14(s, x); });
            TBytesStream back(ours);
            addFixedPoint("f2d14", x, ours, ReadF2Dot14(back));
        }
    }
    for (int64_t k = -32768LL * 65536; k < 32767LL * 65536; k += 7654321) {
        for (double frac : {0.0, 0.25, 0.75}) {
            double x = FdsOracleOffTie(k, frac, 65536.0);
            FdsOracleBytes ours = FdsOracleWritten([&](TStream& s) { WriteFixedBE(s, x); });
            TBytesStream back(ours);
            addFixedPoint("fixed", x, ours,
                          FixedToDouble(static_cast<int32_t>(StreamReadULongBigEndian(back))));
        }
    }

    // Table checksums of 4-byte multiples.
    for (size_t length : {0u, 4u, 8u, 64u, 1000u, 65540u}) {
        FdsOracleBytes data(length);
        for (uint8_t& b : data) {
            b = static_cast<uint8_t>(random());
        }
        TBytesStream s(data);
        uint32_t ours = CalcStreamChecksum(s, 0, static_cast<int64_t>(length));
        cases.push_back({"cksum " + FdsOracleHex(data), [ours, length](std::istringstream& in) {
                             uint64_t theirs;
                             in >> theirs;
                             EXPECT_EQ(theirs, ours) << length;
                         }});
    }

    // Binary-search headers for n >= 1.
    for (int32_t unitSize : {16, 2, 6}) {
        for (int32_t n = 1; n <= 300; n += (n < 40 ? 1 : 17)) {
            TBinarySearchHeader ours = CalcBinarySearchHeader(n, unitSize);
            cases.push_back({"search " + std::to_string(n) + " " + std::to_string(unitSize),
                             [ours, n](std::istringstream& in) {
                                 int searchRange, entrySelector, rangeShift;
                                 in >> searchRange >> entrySelector >> rangeShift;
                                 EXPECT_EQ(ours.searchRange, searchRange) << n;
                                 EXPECT_EQ(ours.entrySelector, entrySelector) << n;
                                 EXPECT_EQ(ours.rangeShift, rangeShift) << n;
                             }});
        }
    }

    // LONGDATETIME of dates after 1970, up to the year 9999.
    std::vector<int64_t> unixTimes = {0,
                                      1,
                                      86399,
                                      86400,
                                      951782400 /* 2000-02-29 */,
                                      2147483647,
                                      2147483648LL,
                                      253402300799LL /* 9999-12-31 23:59:59 */};
    std::mt19937_64 random64(20240612);
    for (int i = 0; i < 60; ++i) {
        unixTimes.push_back(static_cast<int64_t>(random64() % 253402300799ULL));
    }
    for (int64_t u : unixTimes) {
        TDateTime date = 25569.0 + static_cast<double>(u) / 86400.0;
        int64_t seconds = DateTimeToLongDateTime(date);
        FdsOracleBytes ours = FdsOracleWritten([&](TStream& s) { StreamWriteInt64BigEndian(s, seconds); });
        cases.push_back(
            {"date " + std::to_string(u) + " " + FdsOracleHex(ours), [u, date](std::istringstream& in) {
                 int64_t decoded;
                 std::string theirs;
                 in >> decoded >> theirs;
                 EXPECT_EQ(decoded, u);
                 TBytesStream s(FdsOracleUnhex(theirs));
                 int64_t value = StreamReadInt64BigEndian(s);
                 EXPECT_NEAR(LongDateTimeToDateTime(value), date, 1e-8) << u;
                 EXPECT_EQ(DateTimeToLongDateTime(LongDateTimeToDateTime(value)), value) << u;
             }});
    }

    std::vector<std::string> lines;
    for (const auto& c : cases) {
        lines.push_back(c.line);
    }
    const std::vector<std::string> answers = qm::testing::RunPythonOracle(kFdsOracleScript, lines);
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line.substr(0, 60));
        std::istringstream in(answers[i]);
        cases[i].check(in);
    }
}

} // namespace QM_UNITY_ID
