/*
 * Turns PDF text into a tree of values and decodes the data of streams. ParseValue picks the kind
 * of value from its first byte and recurses through TDictionary::Parse and TArrayObject::Fill,
 * which call it for their elements; one position runs through all of them, and a depth count
 * bounds the recursion. References are stored as such, and only ValueAsInteger and Load look up
 * the object through the document. Apart from the parser, DecodeFilter sends data through
 * InflateStream and DecodePredictor or through DecodeASCII85. Malformed syntax ends parsing and
 * keeps what was read, whereas excessive nesting and broken compressed data throw.
 */
#include "graphicsimport/pdf_objects.h"

#include "graphicsimport/pdf_document.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace qm {

namespace {

void AppendBytes(TMemoryStream& dest, const uint8_t* bytes, int64_t count) {
    // An empty vector may have a null data pointer, which memcpy must not be given, so empty input
    // ends here.
    if (count <= 0) {
        return;
    }
    uint8_t* at = dest.ExtendUninitialized(count);
    std::memcpy(at, bytes, static_cast<size_t>(count));
}

// Callers pass the level they are about to open, so the check comes before any of its content is
// parsed. Nested values recurse on the call stack, and this limit is what bounds that recursion. A
// depth equal to kMaxPdfNesting is still allowed.
void CheckNesting(int32_t depth) {
    if (depth > kMaxPdfNesting) {
        throw EPDFError(
            Format(u"PDF arrays and dictionaries are nested more than %d levels deep", {kMaxPdfNesting}));
    }
}

// "stream" and the end of its line (CR LF or LF) behind a dictionary: the offset of the first data byte,
// or -1.
int64_t StreamDataStart(const TMemoryStream& stream, int64_t position) {
    // The position is a copy, so the caller's own stays directly behind the dictionary whether or
    // not a stream follows.
    SkipWhitespace(stream, position);
    std::string word;
    if (!ReadWord(stream, position, word) || word != "stream") {
        return -1;
    }
    // ReadWord has stopped on the line end, which is matched exactly here because the data may
    // itself begin with whitespace bytes. A CR without LF gives -1, and ParseValue then keeps the
    // value a plain dictionary.
    if (MatchesAt(stream, position, "\r\n")) {
        return position + 2;
    }
    if (MatchesAt(stream, position, "\n")) {
        return position + 1;
    }
    return -1;
}

std::u16string InflateErrorText(const z_stream& zs, int code) {
    // zlib does not set msg for every error, so the general text for the code stands in for it.
    const char* text = zs.msg != nullptr ? zs.msg : zError(code);
    return Utf8ToUtf16(text != nullptr ? text : "unknown error");
}

// Releases zlib's state on every way out of InflateStream, exceptions included. It is created only
// after inflateInit has succeeded, and after the z_stream it points to, so it is destroyed first.
struct TPdfInflateEnd {
    z_stream* zs;
    ~TPdfInflateEnd() { inflateEnd(zs); }
};

// Picks whichever of left (a), up (b) and upper left (c) is nearest to a + b - c. For 10, 20 and
// 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties go to a, then b;
// PNG fixes that order, so changing it would corrupt the decoded rows.
uint8_t PaethPredictor(int32_t a, int32_t b, int32_t c) {
    const int32_t p = a + b - c;
    const int32_t pa = std::abs(p - a);
    const int32_t pb = std::abs(p - b);
    const int32_t pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<uint8_t>(a);
    }
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Rows of PNG-filtered data: each row is its filter byte and rowBytes bytes; a rest shorter than a row is
// ignored. False for an unknown filter byte.
bool UndoPngRows(const uint8_t* in, int64_t size, int64_t rowBytes, int64_t bytesPerPixel,
                 TMemoryStream& dest) {
    const int64_t rows = size / (rowBytes + 1);
    std::vector<uint8_t> out(static_cast<size_t>(rows * rowBytes));
    // Stands in for the row above the first one, which PNG defines as all zero.
    std::vector<uint8_t> zeroRow(static_cast<size_t>(rowBytes), 0);
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* row = in + r * (rowBytes + 1);
        const uint8_t filter = row[0];
        const uint8_t* data = row + 1;
        // Left, up and upper left are taken from the decoded output, not from the input, so rows
        // must be undone top to bottom and bytes left to right.
        uint8_t* line = out.data() + r * rowBytes;
        const uint8_t* above = r > 0 ? line - rowBytes : zeroRow.data();
        for (int64_t i = 0; i < rowBytes; ++i) {
            const int32_t left = i >= bytesPerPixel ? line[i - bytesPerPixel] : 0;
            const int32_t up = above[i];
            const int32_t upLeft = i >= bytesPerPixel ? above[i - bytesPerPixel] : 0;
            int32_t predicted = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                // The sum is formed in 32 bits: 200 and 100 average to 150, where an 8-bit sum
                // would have wrapped to 44.
                predicted = (left + up) / 2;
                break;
            case 4:
                predicted = PaethPredictor(left, up, upLeft);
                break;
            default:
                // Nothing has been appended yet, so dest is unchanged when a filter byte is
                // unknown, even if earlier rows were decoded.
                return false;
            }
            // The addition is modulo 256 by design: 200 plus a prediction of 100 is stored as 44.
            line[i] = static_cast<uint8_t>(data[i] + predicted);
        }
    }
    AppendBytes(dest, out.data(), static_cast<int64_t>(out.size()));
    return true;
}

// TIFF predictor 2: every sample after the first of a row adds the sample of the same colour to its left.
bool UndoTiffRows(const uint8_t* in, int64_t size, int64_t columns, int64_t colors, int32_t bitsPerComponent,
                  TMemoryStream& dest) {
    if (bitsPerComponent != 8 && bitsPerComponent != 16) {
        return false;
    }
    const int64_t sampleBytes = bitsPerComponent / 8;
    const int64_t rowBytes = columns * colors * sampleBytes;
    // Rows are undone in place in this copy. Bytes of an incomplete last row are not touched by
    // the loop and go out as they came in.
    std::vector<uint8_t> out(in, in + size);
    for (int64_t rowStart = 0; rowStart + rowBytes <= size; rowStart += rowBytes) {
        uint8_t* row = out.data() + rowStart;
        // The first pixel of a row is stored as is, so the loop starts at the second. An 8-bit row
        // of three colours, 10 20 30 1 2 3, becomes 10 20 30 11 22 33.
        for (int64_t i = colors * sampleBytes; i < rowBytes; i += sampleBytes) {
            if (sampleBytes == 1) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - colors]);
            } else {
                // Samples are two bytes, high byte first, and must be added as a whole to carry
                // between them: 00FF plus 0002 gives 0101.
                const int64_t j = i - colors * 2;
                const uint16_t sum =
                    static_cast<uint16_t>(((row[i] << 8) | row[i + 1]) + ((row[j] << 8) | row[j + 1]));
                row[i] = static_cast<uint8_t>(sum >> 8);
                row[i + 1] = static_cast<uint8_t>(sum);
            }
        }
    }
    AppendBytes(dest, out.data(), static_cast<int64_t>(out.size()));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Values

TObjectValue::TObjectValue() : ValueArray(std::make_unique<TArrayObject>()) {}

TObjectValue::~TObjectValue() = default;

void TArrayObject::Fill(const TMemoryStream& TheStream, int64_t& TheOffset, TPSDocument* document,
                        int32_t depth) {
    const int64_t size = StreamSize(TheStream);
    // Without an opening bracket at the offset nothing is read and the offset stays put.
    if (TheOffset < 0 || TheOffset >= size || TheStream.Memory()[TheOffset] != '[') {
        return;
    }
    CheckNesting(depth + 1);
    ++TheOffset;
    bool parsed = true;
    while (true) {
        SkipWhitespace(TheStream, TheOffset);
        if (TheOffset >= size || TheStream.Memory()[TheOffset] == ']' || !parsed) {
            break;
        }
        auto value = std::make_unique<TObjectValue>();
        // The reference is taken before ownership moves into the list. As the value is added
        // before it is parsed, one that fails to parse remains as the last element.
        TObjectValue& added = *value;
        TheValues.Add(std::move(value));
        parsed = ParseValue(TheStream, TheOffset, added, document, depth + 1);
    }
    // The closing bracket is consumed only after a clean run. After a failed element the offset
    // stays near the failure, and the caller goes on from there.
    if (parsed && TheOffset < size && TheStream.Memory()[TheOffset] == ']') {
        ++TheOffset;
    }
}

// Only the stream's address is kept, so the stream must outlive the dictionary. The document may
// be null; Load then fails and integer references are not resolved.
TDictionary::TDictionary(const TMemoryStream& TheStream, TPSDocument* document)
    : DocumentStream(&TheStream), Document(document) {}

void TDictionary::Parse(int64_t& position, int32_t depth) {
    const TMemoryStream& stream = *DocumentStream;
    const int64_t size = StreamSize(stream);
    SkipWhitespace(stream, position);
    // Without "<<" no entry is added, and the position moves only past whitespace and a lone "<".
    if (!MatchesAt(stream, position, "<<")) {
        if (MatchesAt(stream, position, "<")) {
            ++position;
        }
        return;
    }
    CheckNesting(depth + 1);
    position += 2;
    while (true) {
        SkipWhitespace(stream, position);
        std::string key;
        if (ReadNameToken(stream, position, key)) {
            SkipWhitespace(stream, position);
            auto entry = std::make_unique<TDictionaryEntry>(std::move(key));
            // The entry is listed before its value is parsed, so a key whose value fails stays in
            // the dictionary. Repeated keys are all kept in file order, and the lookup methods
            // decide which one counts.
            TObjectValue& value = entry->Value();
            TheEntries.Add(std::move(entry));
            if (!ParseValue(stream, position, value, Document, depth + 1)) {
                return;
            }
            continue;
        }
        if (SkipComment(stream, position)) {
            continue;
        }
        // A single ">" also ends the dictionary. Any other byte that starts neither a name nor a
        // comment ends it too, without being consumed.
        if (position < size && stream.Memory()[position] == '>') {
            ++position;
            if (position < size && stream.Memory()[position] == '>') {
                ++position;
            }
        }
        return;
    }
}

bool TDictionary::Load(const TObjectInfo& TheObjectInfo) {
    if (Document == nullptr) {
        return false;
    }
    // The object's offset is meaningful only within the document's own stream, hence the later
    // comparison of the two stream pointers.
    TPSObject* object = Document->FindObject(TheObjectInfo);
    // Only an object of the file itself is parsed again from its own bytes.
    if (object == nullptr || object->EntryType() != TEntryType::etInUse ||
        Document->DocumentStream() == nullptr || DocumentStream != Document->DocumentStream()) {
        return false;
    }
    object->ValueRequired();
    const TObjectValue& value = object->ObjectValue();
    // A stream object qualifies as well, since its value carries a dictionary in front of the
    // data.
    if (value.ValueDictionary == nullptr ||
        (value.ObjectType != TObjectType::otDictionary && value.ObjectType != TObjectType::otStream)) {
        return false;
    }
    // The dictionary is parsed again from its own bytes: this one owns its entries.
    TheEntries.Clear();
    int64_t position = object->Offset();
    TObjectInfo header;
    // The old entries are already gone here, so a header that does not match leaves the dictionary
    // empty, and pointers obtained earlier from its lookups are no longer valid.
    if (!ReadObjectHeader(*DocumentStream, position, header)) {
        return false;
    }
    SkipWhitespace(*DocumentStream, position);
    // Parse reports no failure, so the result is true even if it stopped early and only some of
    // the entries were read.
    Parse(position);
    return true;
}

// Searches from the back, so the last of several equal keys wins, whatever its type. The pointer
// refers to a value the dictionary owns and ends with its entries.
const TObjectValue* TDictionary::LastValue(std::string_view TheKey) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TDictionaryEntry* entry = Get(i);
        if (entry->Key() == TheKey) {
            return &entry->Value();
        }
    }
    return nullptr;
}

bool TDictionary::ValueAsName(std::string_view TheKey, std::string& value) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TDictionaryEntry* entry = Get(i);
        // Key and type must both fit. A later entry with the same key but another type is passed
        // over, and an earlier name is still found. A reference to a name is not followed.
        if (entry->Key() == TheKey && entry->Value().ObjectType == TObjectType::otName) {
            value = entry->Value().ValueName;
            return true;
        }
    }
    value.clear();
    return false;
}

bool TDictionary::ValueAsIndirectReference(std::string_view TheKey, TObjectInfo& value) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TDictionaryEntry* entry = Get(i);
        if (entry->Key() == TheKey && entry->Value().ObjectType == TObjectType::otIndirectReference) {
            value = entry->Value().IndirectObject;
            return true;
        }
    }
    // Failure overwrites the caller's value with the "none" pair, so an old reference cannot be
    // mistaken for a result.
    value = TObjectInfo{};
    return false;
}

bool TDictionary::ValueAsDictionary(std::string_view TheKey, TDictionary*& value) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TDictionaryEntry* entry = Get(i);
        // A stream's dictionary does not match, because its value has the type otStream. The
        // pointer returned is borrowed; this dictionary stays the owner.
        if (entry->Key() == TheKey && entry->Value().ObjectType == TObjectType::otDictionary &&
            entry->Value().ValueDictionary != nullptr) {
            value = entry->Value().ValueDictionary.get();
            return true;
        }
    }
    value = nullptr;
    return false;
}

bool TDictionary::ValueAsArray(std::string_view TheKey, TArrayObject*& value) const {
    // Runs forward, so among equal keys the first array is returned. When none is found the
    // caller's pointer is not changed.
    for (int32_t i = 0; i < Count(); ++i) {
        const TDictionaryEntry* entry = Get(i);
        if (entry->Key() == TheKey && entry->Value().ObjectType == TObjectType::otArray) {
            value = entry->Value().ValueArray.get();
            return true;
        }
    }
    return false;
}

bool TDictionary::ValueAsInteger(std::string_view TheKey, int32_t& value) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TDictionaryEntry* entry = Get(i);
        if (entry->Key() != TheKey) {
            continue;
        }
        const TObjectValue& v = entry->Value();
        // A real such as "5.0" does not count as an integer, and the search goes on to earlier
        // entries with the same key.
        if (v.ObjectType == TObjectType::otNumeric && v.ValueNumeric.IsInteger) {
            value = v.ValueNumeric.ValueAsInteger;
            return true;
        }
        // Handles entries such as "/Length 12 0 R", where the number is an object of its own. One
        // step is followed: if that object holds another reference, this entry gives no value.
        if (v.ObjectType == TObjectType::otIndirectReference && Document != nullptr) {
            TPSObject* object = Document->FindObject(v.IndirectObject);
            if (object != nullptr) {
                object->ValueRequired();
                const TObjectValue& resolved = object->ObjectValue();
                if (resolved.ObjectType == TObjectType::otNumeric && resolved.ValueNumeric.IsInteger) {
                    value = resolved.ValueNumeric.ValueAsInteger;
                    return true;
                }
            }
        }
    }
    // The value is left as it was, so a default set by the caller survives.
    return false;
}

// The position must be on the value's first byte, because leading whitespace is not skipped here.
// False means no complete value was read, though the type may already have been set.
bool ParseValue(const TMemoryStream& stream, int64_t& position, TObjectValue& value, TPSDocument* document,
                int32_t depth) {
    const int64_t size = StreamSize(stream);
    if (position < 0 || position >= size) {
        return false;
    }
    const uint8_t c = stream.Memory()[position];
    // Tested before the single "<" below, which would otherwise take every dictionary for a
    // hexadecimal string.
    if (c == '<' && MatchesAt(stream, position, "<<")) {
        value.ObjectType = TObjectType::otDictionary;
        value.ValueDictionary = std::make_unique<TDictionary>(stream, document);
        value.ValueDictionary->Parse(position, depth);
        // A dictionary becomes a stream only by what follows it. Only the start of the data is
        // recorded; the position stays behind the dictionary and the data's length is not looked
        // at.
        const int64_t dataStart = StreamDataStart(stream, position);
        if (dataStart >= 0) {
            value.ObjectType = TObjectType::otStream;
            value.StreamOffset = dataStart;
        }
        return true;
    }
    if (c == '(' || c == '<') {
        value.ObjectType = TObjectType::otString;
        return ReadStringLiteral(stream, position, value.ValueName);
    }
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
        if (!ReadNumberObject(stream, position, value.ValueNumeric)) {
            return false;
        }
        value.ObjectType = TObjectType::otNumeric;
        // An object number cannot be negative, so "-3 0 R" is never tried as a reference.
        if (value.ValueNumeric.IsInteger && value.ValueNumeric.ValueAsInteger >= 0) {
            // "n g R" with any whitespace between the parts is a reference.
            int64_t p = position;
            // The look ahead runs on a copy. In "[0 0 612 792]" the third word is "612" and not
            // "R", so the position stays behind the first 0 and the other numbers are parsed as
            // elements of their own. "[3 0 R 7]" gives a reference and a 7.
            int32_t generation = 0;
            std::string word;
            if (SkipWhitespace(stream, p) && ReadUnsigned(stream, p, generation) &&
                SkipWhitespace(stream, p) && ReadWord(stream, p, word) && word == "R") {
                value.ObjectType = TObjectType::otIndirectReference;
                value.IndirectObject = TObjectInfo{value.ValueNumeric.ValueAsInteger, generation};
                position = p;
            }
        }
        return true;
    }
    if (c == '/') {
        value.ObjectType = TObjectType::otName;
        return ReadNameToken(stream, position, value.ValueName);
    }
    if (c == '[') {
        value.ObjectType = TObjectType::otArray;
        // The array object exists from the constructor on, so none is created here. The result is
        // true even when Fill broke off at a bad element.
        value.ValueArray->Fill(stream, position, document, depth);
        return true;
    }
    if (c == 't' || c == 'f' || c == 'n') {
        int64_t p = position;
        std::string word;
        ReadWord(stream, p, word);
        // The whole word must fit, so "nullx" is no value, and the position is then left where it
        // was.
        if (word == "true" || word == "false") {
            value.ObjectType = TObjectType::otBoolean;
            value.ValueBoolean = word == "true";
            position = p;
            return true;
        }
        if (word == "null") {
            value.ObjectType = TObjectType::otNull;
            position = p;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Filters

bool DecodeFilter(const TMemoryStream& source, TMemoryStream& dest, std::string_view filterName,
                  int32_t predictor, int32_t columns, int32_t colors, int32_t bitsPerComponent) {
    if (filterName == "FlateDecode" || filterName == "Fl") {
        // The inflated bytes need a buffer of their own because the predictor works on complete
        // rows of them.
        TMemoryStream inflated;
        InflateStream(source, inflated);
        return DecodePredictor(inflated, dest, predictor, columns, colors, bitsPerComponent);
    }
    if (filterName == "ASCII85Decode" || filterName == "A85") {
        // The predictor arguments have no effect on this filter.
        DecodeASCII85(source, dest);
        return true;
    }
    return false;
}

void InflateStream(const TMemoryStream& source, TMemoryStream& dest, int64_t offset, int64_t count) {
    const int64_t size = StreamSize(source);
    // One negative argument is enough to select the whole source; the other is then ignored.
    if (offset < 0 || count < 0) {
        offset = 0;
        count = size;
    }
    // Checking offset first keeps size - offset from going negative, and the subtraction avoids an
    // overflow in offset + count.
    if (offset > size || count > size - offset) {
        throw EZDecompressionError(
            Format(u"Compressed data of %d bytes at offset %d reaches past the end (%d bytes)",
                   {count, offset, size}));
    }
    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK) {
        throw EZDecompressionError(u"Decompression failed: " + InflateErrorText(zs, rc));
    }
    TPdfInflateEnd guard{&zs};
    const uint8_t* in = source.Memory() + offset;
    int64_t consumed = 0;
    int64_t produced = 0;
    constexpr int64_t kChunk = 1 << 20;
    std::vector<uint8_t> buffer(static_cast<size_t>(kChunk));
    while (true) {
        // zlib counts input in a 32-bit field, so longer data is fed in pieces of at most 1 MiB,
        // each only after the last is used up.
        if (zs.avail_in == 0 && consumed < count) {
            const int64_t piece = std::min(count - consumed, kChunk);
            zs.next_in = const_cast<Bytef*>(in + consumed);
            zs.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR) {
            // No progress with a fresh output buffer: the input is used up before the stream's end.
            throw EZDecompressionError(u"Decompression failed: the compressed data ends early");
        }
        // Z_NEED_DICT lands here too, so data that requires a preset dictionary is refused.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            throw EZDecompressionError(u"Decompression failed: " + InflateErrorText(zs, rc));
        }
        const int64_t got = static_cast<int64_t>(buffer.size() - zs.avail_out);
        // Checked before appending, so one call never adds more than the limit to dest. Chunks
        // appended before an error remain there.
        if (got > kMaxInflatedSize - produced) {
            throw EZDecompressionError(
                Format(u"Compressed data inflates to more than %d bytes", {kMaxInflatedSize}));
        }
        AppendBytes(dest, buffer.data(), got);
        produced += got;
        // Bytes behind the end of the compressed data are ignored.
        if (rc == Z_STREAM_END) {
            return;
        }
    }
}

bool DecodePredictor(const TMemoryStream& source, TMemoryStream& dest, int32_t predictor, int32_t columns,
                     int32_t colors, int32_t bitsPerComponent) {
    const uint8_t* in = source.Memory();
    const int64_t size = StreamSize(source);
    // The layout arguments matter only to predictors that work on rows, so they are not checked
    // for the others. At least 1 for each also keeps the row length above zero.
    if (predictor == 2 || predictor >= 10) {
        if (columns < 1 || colors < 1 || bitsPerComponent < 1 || bitsPerComponent > 16) {
            return false;
        }
    }
    if (predictor == 2) {
        return UndoTiffRows(in, size, columns, colors, bitsPerComponent, dest);
    }
    // The values 10 to 15 are treated alike, because each row names its own filter in its first
    // byte.
    if (predictor >= 10 && predictor <= 15) {
        const int64_t bitsPerPixel = static_cast<int64_t>(colors) * bitsPerComponent;
        // Rounds a row up to whole bytes: 5 columns of one 1-bit colour take 1 byte, 100 columns
        // of three 8-bit colours take 300. Pixels smaller than a byte use a distance of 1, so
        // "left" is then the previous byte.
        const int64_t rowBytes = (static_cast<int64_t>(columns) * bitsPerPixel + 7) / 8;
        const int64_t bytesPerPixel = std::max<int64_t>(1, bitsPerPixel / 8);
        return UndoPngRows(in, size, rowBytes, bytesPerPixel, dest);
    }
    AppendBytes(dest, in, size);
    return true;
}

void DecodeASCII85(const TMemoryStream& source, TMemoryStream& dest) {
    const uint8_t* in = source.Memory();
    const int64_t end = FindInStream(source, 0, "~>", true);
    // Covers both a missing end mark (-1) and one at offset 0, where there is no data; dest gets
    // nothing in either case.
    if (end <= 0) {
        return;
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(end / 5 * 4 + 4));
    uint8_t group[5];
    int32_t length = 0;
    auto decodeGroup = [&](int32_t outputBytes) {
        uint64_t value = 0;
        for (int32_t i = 0; i < 5; ++i) {
            // One character outside the alphabet drops its whole group; decoding then continues
            // with the next.
            if (group[i] < '!' || group[i] > 'u') {
                return;
            }
            value = value * 85 + (group[i] - '!');
        }
        // Five digits in base 85 reach 4437053124, more than 32 bits hold, so a group above
        // 4294967295 is dropped.
        if (value > 0xFFFFFFFFu) {
            return;
        }
        // The highest byte goes first, so a shortened final group keeps its leading bytes.
        for (int32_t i = 0; i < outputBytes; ++i) {
            out.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
        }
    };
    for (int64_t i = 0; i < end; ++i) {
        const uint8_t c = in[i];
        if (c == 10 || c == 13) {
            continue;
        }
        // The short form for four zero bytes counts only between groups. Inside a group "z" is
        // stored like any character and, being above "u", makes the group invalid.
        if (c == 'z' && length == 0) {
            out.insert(out.end(), 4, 0);
            continue;
        }
        group[length++] = c;
        if (length == 5) {
            decodeGroup(4);
            length = 0;
        }
    }
    // A rest of n characters stands for n - 1 bytes, so a single leftover character yields
    // nothing.
    if (length >= 2) {
        const int32_t outputBytes = length - 1;
        // Padding with the highest digit makes up for the digits cut off. "5l" becomes 1090685999,
        // whose top byte is 65; padding with "!" would give 1090071875 and a top byte of 64.
        std::fill(group + length, group + 5, static_cast<uint8_t>('u'));
        decodeGroup(outputBytes);
    }
    AppendBytes(dest, out.data(), static_cast<int64_t>(out.size()));
}

} // namespace qm
