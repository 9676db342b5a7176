/*
 * Tests in-place compression of a memory stream into a four-byte little-endian content length
 * followed by a zlib stream, and the expansion back. Python's zlib serves as an independent
 * reference: the ordinary compressor has to match its output byte for byte, while the quick one
 * only has to produce something Python inflates to the same content. Data passes to and from
 * Python through files in a temporary folder that the fixture makes for each test. Damaged input
 * has to raise and leave the stream as it was.
 */
#include "foundation/stream_compression.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::vector<uint8_t> StreamBytes(const TMemoryStream& s) {
    return s.ToBytes();
}

// Packs a copy of the content and returns the result in a new stream, so callers do not depend on
// the position that compressing left behind.
TBytesStream Compressed(const std::vector<uint8_t>& content) {
    TBytesStream s(content);
    CompressMemoryStream(s);
    return TBytesStream(s.ToBytes());
}

// Appends the pieces (operator+ on literals trips a false -Warray-bounds of g++ 12 at -O2).
std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

// zlib.compress(data, 1) of Debian's Python, the outside judge of the zlib stream.
class CompressOracle : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = Join({QM_TEST_BINARY_DIR, "/compress-XXXXXX"});
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own buffer and
        // why the folder name is taken from the pattern afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }

    std::vector<uint8_t> PythonCompress(const std::vector<uint8_t>& data) {
        std::string in = Join({fDir, "/in.bin"});
        std::string out = Join({fDir, "/out.bin"});
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Python opens it.
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        qm::testing::RunPythonScript("import sys, zlib; open(sys.argv[2], 'wb').write(zlib.compress(open("
                                     "sys.argv[1], 'rb').read(), 1))",
                                     {in, out});
        std::ifstream file(out, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    // zlib.decompress of the zlib stream past the length field; empty when Python refuses it.
    std::string PythonInflatesTo(const std::vector<uint8_t>& packed, const std::vector<uint8_t>& content) {
        std::string in = Join({fDir, "/packed.bin"});
        std::string expected = Join({fDir, "/content.bin"});
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        std::ofstream(expected, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        // Three things are checked in one run: the length field equals the content's size, the
        // rest inflates to the content, and the two zlib header bytes are printed in hex. A good
        // level 1 stream therefore prints "same 7801".
        return qm::testing::RunPythonScript(
            "import sys, zlib\n"
            "p = open(sys.argv[1], 'rb').read(); d = open(sys.argv[2], 'rb').read()\n"
            "ok = int.from_bytes(p[:4], 'little') == len(d) and zlib.decompress(p[4:]) == d\n"
            "print('same' if ok else 'differs', p[4:6].hex())",
            {in, expected});
    }

    std::string fDir;
};

std::vector<uint8_t> Text(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The fixed seed gives the same bytes in every run. Compressible data draws from the 14 characters
// of the literal, where the modulo keeps the terminating zero out; otherwise each byte is the low
// eight bits of a random number and hardly shrinks.
std::vector<uint8_t> Noise(size_t n, bool compressible) {
    std::mt19937 random(1234);
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) {
        data[i] = static_cast<uint8_t>(compressible ? "glyph outline "[random() % 14] : random());
    }
    return data;
}

} // namespace

TEST(CompressMemoryStream, ThreeHundredZeros) {
    TBytesStream s(std::vector<uint8_t>(300, 0));
    s.SetPosition(123); // the position does not matter
    CompressMemoryStream(s);
    std::vector<uint8_t> packed = StreamBytes(s);
    ASSERT_GE(packed.size(), 6u);
    // 300 is 0x012C, stored as 2C 01 00 00; 78 01 is the zlib header that marks the fastest level.
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 6),
              (std::vector<uint8_t>{0x2C, 1, 0, 0, 0x78, 1}));
    EXPECT_EQ(s.Position(), s.Size());

    // The stream still stands at its end here, so expanding must start from the beginning by
    // itself. It leaves the position at 0, whereas compressing leaves it at the end.
    DecompressMemoryStream(s);
    EXPECT_EQ(StreamBytes(s), std::vector<uint8_t>(300, 0));
    EXPECT_EQ(s.Position(), 0);
}

// Equality with Python's level 1 output is stricter than a round trip: a change of level or other
// deflate settings can still inflate correctly and fail here. The empty content checks that a
// length of 0 is still followed by a complete zlib stream.
TEST_F(CompressOracle, ZlibStreamMatchesPython) {
    const std::vector<uint8_t> contents[] = {
        {},
        std::vector<uint8_t>(300, 0),
        Text("The quick brown fox jumps over the lazy dog. The quick brown fox."),
        Noise(100000, false),
        Noise(3 << 20, true), // more than one 1 MiB piece
    };
    for (const std::vector<uint8_t>& content : contents) {
        TBytesStream s = Compressed(content);
        std::vector<uint8_t> packed = StreamBytes(s);
        ASSERT_GE(packed.size(), 4u);
        // The top byte is widened to uint32_t before the shift, because a value of 0x80 or more
        // shifted by 24 does not fit in an int.
        uint32_t length = packed[0] | packed[1] << 8 | packed[2] << 16 | uint32_t(packed[3]) << 24;
        EXPECT_EQ(length, content.size());
        EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 4, packed.end()), PythonCompress(content))
            << "content of " << content.size() << " bytes";
        DecompressMemoryStream(s);
        EXPECT_EQ(StreamBytes(s), content);
    }
}

// libdeflate's stream: Python's zlib inflates it to the content, it is marked as the fastest level, and
// our own expansion gives the content back.
TEST_F(CompressOracle, QuickStreamInflatesWithPython) {
    const std::vector<uint8_t> contents[] = {
        {},
        std::vector<uint8_t>(300, 0),
        Text("The quick brown fox jumps over the lazy dog. The quick brown fox."),
        Noise(100000, false),
        Noise(3 << 20, true),
    };
    for (const std::vector<uint8_t>& content : contents) {
        SCOPED_TRACE(content.size());
        TBytesStream s(content);
        // Starting halfway shows that the whole content is packed, not just the part after the
        // position.
        s.SetPosition(static_cast<int64_t>(content.size()) / 2);
        CompressMemoryStreamQuick(s);
        EXPECT_EQ(s.Position(), s.Size());
        const std::vector<uint8_t> packed = StreamBytes(s);
        // Only the inflated content and the header are compared, since another deflate encoder may
        // choose different matches and so different bytes.
        EXPECT_EQ(PythonInflatesTo(packed, content), "same 7801\n");
        DecompressMemoryStream(s);
        EXPECT_EQ(StreamBytes(s), content);
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(DecompressMemoryStream, DamagedDataRaisesAndKeepsTheStream) {
    const std::vector<uint8_t> good = StreamBytes(Compressed(Text("hello hello hello hello")));
    // Returns a copy of the good stream with only the length field replaced, lowest byte first.
    // The text has 23 characters, so 24 and 22 below are each wrong by one.
    auto withLength = [&](uint32_t n) {
        std::vector<uint8_t> v = good;
        for (int i = 0; i < 4; ++i) {
            v[static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
        }
        return v;
    };
    std::vector<uint8_t> flipped = good;
    // Index 8 lies past the four length bytes and the two header bytes, inside the deflate data.
    flipped[8] ^= 0x55;
    std::vector<uint8_t> badAdler = good;
    // The stream ends with its Adler-32 checksum, so this leaves the data inflatable and spoils
    // only the final check.
    badAdler.back() ^= 1;
    const std::vector<uint8_t> cases[] = {
        {},
        {5, 0, 0},
        {0, 0, 0, 0},                                       // no zlib stream at all
        std::vector<uint8_t>(good.begin(), good.end() - 5), // truncated
        flipped,
        badAdler,
        withLength(24),         // longer than the data inflates to
        withLength(22),         // shorter than the data inflates to
        withLength(0x80000000), // negative
        withLength(0x7FFFFFFF), // more than the data could ever hold
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        TBytesStream s(bytes);
        // A position in the middle can be told apart from a reset to either end. Both the bytes
        // and this position must survive the failure, so the expansion may not touch the stream
        // until every check has passed.
        s.SetPosition(static_cast<int64_t>(bytes.size()) / 2);
        EXPECT_THROW(DecompressMemoryStream(s), EZDecompressionError)
            << "case of " << bytes.size() << " bytes";
        EXPECT_EQ(StreamBytes(s), bytes);
        EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()) / 2);
    }
}

} // namespace QM_UNITY_ID
