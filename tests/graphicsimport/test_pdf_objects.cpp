// PDF values parsed in place (dictionaries, arrays, references, null, streams) and the stream filters:
// Flate with PNG and TIFF predictors (judged against zlib's own deflate of known rows), ASCII85, and the
// inflate limit.

#include "graphicsimport/pdf_objects.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Feeds literal PDF text to the value parser and compressed bytes to the stream filters, then
// compares the outcome with values worked out by hand. The helpers build the input: text or bytes
// become memory streams, and zlib's own deflate supplies the compressed data, so the inflater is
// checked against an independent encoder. Parser tests look at object types, lookups and offsets.
// Filter tests separate two kinds of failure, a false return and an exception.
std::unique_ptr<TMemoryStream> StreamOf(std::string_view text) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(text.data(), static_cast<int64_t>(text.size()));
    return stream;
}

std::unique_ptr<TMemoryStream> StreamOfBytes(const std::vector<uint8_t>& bytes) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    return stream;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst-case size, so compress2 cannot run out of room. It then
    // overwrites size with the real length, and the resize below cuts the unused tail, which would
    // otherwise follow the stream as stray bytes.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// A zlib stream of count zero bytes, deflated piece by piece from one small buffer.
std::vector<uint8_t> DeflatedZeros(int64_t count) {
    // Zeroing the structure leaves the allocator fields null, which makes zlib use its default
    // allocation.
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, 1), Z_OK);
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(1 << 16);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // A count of 1048577 takes two rounds: 1048576 bytes with Z_NO_FLUSH, then 1 byte with
        // count at 0 and so Z_FINISH. Only that last round can bring Z_STREAM_END and end the
        // outer loop.
        const int64_t piece = std::min<int64_t>(count, static_cast<int64_t>(zeros.size()));
        count -= piece;
        zs.next_in = zeros.data();
        zs.avail_in = static_cast<uInt>(piece);
        // A full output chunk means deflate may hold more, so it is called again. Spare room shows
        // that the piece is used up, and only then may next_in be set back to the buffer's start.
        do {
            zs.next_out = chunk.data();
            zs.avail_out = static_cast<uInt>(chunk.size());
            rc = deflate(&zs, count == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

// Parse gets only a position and reads from the stream given to the constructor. Callers hold that
// stream in a local declared before the dictionary, so it is destroyed after it.
std::unique_ptr<TDictionary> ParsedDictionary(const TMemoryStream& stream) {
    auto dictionary = std::make_unique<TDictionary>(stream);
    int64_t position = 0;
    dictionary->Parse(position);
    return dictionary;
}

TEST(PdfObjects, DictionaryLookupsAndReferences) {
    // Length1 beside Length shows that lookups compare whole names, and Root's reference is split
    // by a line break and two blanks. Keys are asked for without their slash.
    const auto stream =
        StreamOf("<< /Length 12 /Filter /FlateDecode /Root 1\r\n0  R /Length1 7 /Box [0 0 612 792] "
                 "/Sub << /A true >> /N null /After 3 >>");
    const auto dictionary = ParsedDictionary(*stream);
    EXPECT_EQ(dictionary->Count(), 8);
    int32_t length = 0;
    EXPECT_TRUE(dictionary->ValueAsInteger("Length", length));
    EXPECT_EQ(length, 12);
    std::string filter;
    EXPECT_TRUE(dictionary->ValueAsName("Filter", filter));
    EXPECT_EQ(filter, "FlateDecode");
    TObjectInfo root;
    EXPECT_TRUE(dictionary->ValueAsIndirectReference("Root", root));
    EXPECT_EQ(root, (TObjectInfo{1, 0}));
    TArrayObject* box = nullptr;
    ASSERT_TRUE(dictionary->ValueAsArray("Box", box));
    ASSERT_EQ(box->Count(), 4);
    EXPECT_EQ(box->Get(3)->ValueNumeric.ValueAsInteger, 792);
    TDictionary* sub = nullptr;
    ASSERT_TRUE(dictionary->ValueAsDictionary("Sub", sub));
    EXPECT_TRUE(sub->Get(0)->Value().ValueBoolean);
    // null is a value: the dictionary goes on behind it.
    EXPECT_EQ(dictionary->Get(6)->Value().ObjectType, TObjectType::otNull);
    int32_t after = 0;
    EXPECT_TRUE(dictionary->ValueAsInteger("After", after));
    EXPECT_EQ(after, 3);
    // A reference without a document resolves to nothing; a name is no integer.
    EXPECT_FALSE(dictionary->ValueAsInteger("Root", length));
    EXPECT_FALSE(dictionary->ValueAsInteger("Filter", length));
}

TEST(PdfObjects, ValuesOfEachKind) {
    struct TCase {
        std::string_view Text;
        bool Parsed;
        TObjectType Type;
    };
    const TCase cases[] = {
        {"(a(b)c)", true, TObjectType::otString},
        {"<414243>", true, TObjectType::otString},
        {"/Name", true, TObjectType::otName},
        {"-1.5", true, TObjectType::otNumeric},
        {"1 0 R", true, TObjectType::otIndirectReference},
        {"1 0 obj", true, TObjectType::otNumeric},
        {"[1 [2] (x)]", true, TObjectType::otArray},
        {"false", true, TObjectType::otBoolean},
        {"null", true, TObjectType::otNull},
        {"nil", false, TObjectType::otNotProcessed},
        {"+1", false, TObjectType::otNotProcessed},
        {"<< /A 1 >>\r\nstream\r\nxx", true, TObjectType::otStream},
        {"<< /A 1 >> stream\nxx", true, TObjectType::otStream},
        {"<< /A 1 >>\nstream\rxx", true, TObjectType::otDictionary},
    };
    for (const TCase& c : cases) {
        const auto stream = StreamOf(c.Text);
        int64_t position = 0;
        TObjectValue value;
        EXPECT_EQ(ParseValue(*stream, position, value), c.Parsed) << c.Text;
        // A refused value must still carry otNotProcessed. "1 0 obj" starts like a reference but
        // lacks the R, so it parses as the plain number 1. A lone carriage return after the stream
        // keyword does not start stream data, which leaves a dictionary.
        EXPECT_EQ(value.ObjectType, c.Type) << c.Text;
    }
    const auto stream = StreamOf("<< /A 1 >>\r\nstream\r\nxx");
    int64_t position = 0;
    TObjectValue value;
    ParseValue(*stream, position, value);
    // The dictionary fills bytes 0 to 9, the line break 10 and 11, the keyword 12 to 17 and its
    // line break 18 and 19, so the data begins at 20.
    EXPECT_EQ(value.StreamOffset, 20);
}

TEST(PdfObjects, DeepNestingIsRefused) {
    // One unclosed array per byte: the parser must give up with its own error instead of
    // descending 100000 levels.
    const auto stream = StreamOf(std::string(100000, '['));
    int64_t position = 0;
    TObjectValue value;
    EXPECT_THROW(ParseValue(*stream, position, value), EPDFError);
}

TEST(PdfObjects, PngPredictorsUndoEachRowsOwnFilter) {
    // Four columns; rows filtered Up (the edge case), then None, Sub, Average and Paeth.
    const std::vector<uint8_t> filtered = {2, 0, 0, 1, 5, 2, 0, 0, 0, 3, 0, 9, 9, 9, 9, 1,
                                           1, 1, 1, 1, 3, 1, 1, 1, 1, 4, 1, 2, 3, 4, 7};
    const auto source = StreamOfBytes(Deflated(filtered));
    TMemoryStream decoded;
    // Predictor 12 only announces PNG filtering; the byte in front of each row picks the filter.
    // With four columns a row takes 5 bytes, so 31 bytes hold six rows and a lone 7. That
    // incomplete row is dropped, and 24 bytes come out.
    ASSERT_TRUE(DecodeFilter(*source, decoded, "FlateDecode", 12, 4));
    // Row 5 (Average) adds half of left plus above: 1 + 0, 1 + 1, 1 + 2, 1 + 3. Row 6 (Paeth) takes above
    // (1) for its first byte, then the left neighbour, the nearest to left + above - above-left.
    const std::vector<uint8_t> expected = {0, 0, 1, 5, 0, 0, 1, 8, 9, 9, 9, 9,
                                           1, 2, 3, 4, 1, 2, 3, 4, 2, 4, 7, 11};
    EXPECT_EQ(decoded.ToBytes(), expected);
}

TEST(PdfObjects, TiffPredictorAddsTheSampleToTheLeft) {
    const auto source = StreamOfBytes(Deflated({10, 1, 1, 20, 2, 2, 5, 5, 250, 10}));
    TMemoryStream decoded;
    ASSERT_TRUE(DecodeFilter(*source, decoded, "Fl", 2, 5));
    // Sums wrap at 8 bits: 12 + 250 = 262 becomes 6. The sixth byte stays 2 because adding starts
    // afresh with each row of five.
    EXPECT_EQ(decoded.ToBytes(), (std::vector<uint8_t>{10, 11, 12, 32, 34, 2, 7, 12, 6, 16}));
    // Two colours of 16 bits: each sample adds the one two samples back.
    const auto wide = StreamOfBytes(Deflated({0, 1, 0, 2, 0, 3, 0, 4}));
    TMemoryStream wideDecoded;
    ASSERT_TRUE(DecodeFilter(*wide, wideDecoded, "FlateDecode", 2, 2, 2, 16));
    // Samples are big-endian pairs, and the second pixel adds the first, colour by colour: 1 + 3 =
    // 4 and 2 + 4 = 6.
    EXPECT_EQ(wideDecoded.ToBytes(), (std::vector<uint8_t>{0, 1, 0, 2, 0, 4, 0, 6}));
}

TEST(PdfObjects, FilterFailures) {
    const auto rows = StreamOfBytes(Deflated({7, 1, 2}));
    TMemoryStream out;
    EXPECT_FALSE(DecodeFilter(*rows, out, "FlateDecode", 12, 2)); // filter type 7 is no PNG filter
    EXPECT_FALSE(DecodeFilter(*rows, out, "CCITTFaxDecode", 1, 1));
    // Neither refusal may leave output behind, even though the first had data that inflates
    // properly.
    EXPECT_EQ(out.Size(), 0);
    const auto corrupt = StreamOf("not deflate data");
    EXPECT_THROW(DecodeFilter(*corrupt, out, "FlateDecode", 1, 1), EZDecompressionError);
    const auto empty = StreamOf("");
    EXPECT_THROW(InflateStream(*empty, out), EZDecompressionError);
    std::vector<uint8_t> cut = Deflated(std::vector<uint8_t>(1000, 'a'));
    // A zlib stream ends in a four-byte checksum, so this cut leaves the deflate data whole and
    // damages only the trailer. That must still count as an error.
    cut.resize(cut.size() - 3);
    EXPECT_THROW(InflateStream(*StreamOfBytes(cut), out), EZDecompressionError);
}

TEST(PdfObjects, InflatingStopsAtTheLimit) {
    // 65 MiB of zeros deflate to about 65 KB.
    const std::vector<uint8_t> bomb = DeflatedZeros(kMaxInflatedSize + 1);
    TMemoryStream out;
    EXPECT_THROW(InflateStream(*StreamOfBytes(bomb), out), EZDecompressionError);
    // A byte range of the source inflates on its own and is appended.
    std::vector<uint8_t> framed = {'x', 'y'};
    const std::vector<uint8_t> hello = Deflated({'h', 'i'});
    framed.insert(framed.end(), hello.begin(), hello.end());
    TMemoryStream appended;
    appended.Write("<", 1);
    // Offset 2 skips the two framing bytes, and the "<" already in the output must survive.
    InflateStream(*StreamOfBytes(framed), appended, 2, static_cast<int64_t>(hello.size()));
    EXPECT_EQ(appended.ToBytes(), (std::vector<uint8_t>{'<', 'h', 'i'}));
    // A range of 100 bytes runs past the end of the source, which is an error and is not shortened
    // to fit.
    EXPECT_THROW(InflateStream(*StreamOfBytes(framed), appended, 2, 100), EZDecompressionError);
}

TEST(PdfObjects, Ascii85Groups) {
    struct TCase {
        std::string_view Text;
        std::vector<uint8_t> Bytes;
    };
    const TCase cases[] = {
        {"87cURD]i,\"Ebo7~>", {'H', 'e', 'l', 'l', 'o', ' ', 'W', 'o', 'r', 'l', 'd'}},
        {"87cU\r\nRD]i,\n\"Ebo7~>", {'H', 'e', 'l', 'l', 'o', ' ', 'W', 'o', 'r', 'l', 'd'}},
        {"z87cURDZ~>", {0, 0, 0, 0, 'H', 'e', 'l', 'l', 'o'}},
        {"87c RD~>", {}},        // a blank inside a group spoils it
        {"s8W-\"~>", {}},        // beyond 32 bits
        {"87cURD]i,\"Ebo7", {}}, // no end marker
        {"87cURD]i,\"Ebo7~>zz", {'H', 'e', 'l', 'l', 'o', ' ', 'W', 'o', 'r', 'l', 'd'}},
    };
    for (const TCase& c : cases) {
        const auto source = StreamOf(c.Text);
        TMemoryStream decoded;
        // Malformed text also returns true and shows itself only by empty output, even when
        // complete groups came before the fault, as in the row without an end marker. The digits
        // of s8W-" (82, 23, 54, 12, 1 in base 85) make exactly 4294967296, one more than a group
        // can hold. Line breaks may split a group, and a last group of n characters gives n - 1
        // bytes: "DZ" gives "o".
        EXPECT_TRUE(DecodeFilter(*source, decoded, "A85", 1, 1));
        EXPECT_EQ(decoded.ToBytes(), c.Bytes) << c.Text;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
