/*
 * Converts WOFF 1 and WOFF 2 file headers between structs and big-endian bytes, maps table tags to
 * and from the WOFF2 known-tag numbers, and tells from a file's size and signature whether it is a
 * WOFF font. Each writer fills a local buffer, signature first, and passes it to the stream in one
 * call. The matching reader starts after the signature, so a caller has to consume and check those
 * four bytes before choosing a reader. Both tag lookups share one constant table, in which an
 * entry's position is its number.
 */
#include "fontio/woff_data_types.h"

#include "rtl/files.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

// The list of the WOFF2 specification, in its order, as a length byte and four characters.
struct TWOFF2KnownTag {
    // Characters before the padding blank: 3 for "cvt ", "CFF " and "SVG ", otherwise 4. It
    // matters when a text shorter than four characters is looked up.
    uint8_t Length;
    // Holds no terminating zero, so it has to be read by length and not as a C string.
    char Chars[4];
};
// The position is the number stored in WOFF2 files, so reordering or inserting an entry would make
// existing fonts decode with wrong tags. For example, glyf is 10 and loca is 11.
constexpr std::array<TWOFF2KnownTag, kWOFF2KnownTagCount> kWOFF2KnownTags{{
    {4, {'c', 'm', 'a', 'p'}}, {4, {'h', 'e', 'a', 'd'}}, {4, {'h', 'h', 'e', 'a'}},
    {4, {'h', 'm', 't', 'x'}}, {4, {'m', 'a', 'x', 'p'}}, {4, {'n', 'a', 'm', 'e'}},
    {4, {'O', 'S', '/', '2'}}, {4, {'p', 'o', 's', 't'}}, {3, {'c', 'v', 't', ' '}},
    {4, {'f', 'p', 'g', 'm'}}, {4, {'g', 'l', 'y', 'f'}}, {4, {'l', 'o', 'c', 'a'}},
    {4, {'p', 'r', 'e', 'p'}}, {3, {'C', 'F', 'F', ' '}}, {4, {'V', 'O', 'R', 'G'}},
    {4, {'E', 'B', 'D', 'T'}}, {4, {'E', 'B', 'L', 'C'}}, {4, {'g', 'a', 's', 'p'}},
    {4, {'h', 'd', 'm', 'x'}}, {4, {'k', 'e', 'r', 'n'}}, {4, {'L', 'T', 'S', 'H'}},
    {4, {'P', 'C', 'L', 'T'}}, {4, {'V', 'D', 'M', 'X'}}, {4, {'v', 'h', 'e', 'a'}},
    {4, {'v', 'm', 't', 'x'}}, {4, {'B', 'A', 'S', 'E'}}, {4, {'G', 'D', 'E', 'F'}},
    {4, {'G', 'P', 'O', 'S'}}, {4, {'G', 'S', 'U', 'B'}}, {4, {'E', 'B', 'S', 'C'}},
    {4, {'J', 'S', 'T', 'F'}}, {4, {'M', 'A', 'T', 'H'}}, {4, {'C', 'B', 'D', 'T'}},
    {4, {'C', 'B', 'L', 'C'}}, {4, {'C', 'O', 'L', 'R'}}, {4, {'C', 'P', 'A', 'L'}},
    {3, {'S', 'V', 'G', ' '}}, {4, {'s', 'b', 'i', 'x'}}, {4, {'a', 'c', 'n', 't'}},
    {4, {'a', 'v', 'a', 'r'}}, {4, {'b', 'd', 'a', 't'}}, {4, {'b', 'l', 'o', 'c'}},
    {4, {'b', 's', 'l', 'n'}}, {4, {'c', 'v', 'a', 'r'}}, {4, {'f', 'd', 's', 'c'}},
    {4, {'f', 'e', 'a', 't'}}, {4, {'f', 'm', 't', 'x'}}, {4, {'f', 'v', 'a', 'r'}},
    {4, {'g', 'v', 'a', 'r'}}, {4, {'h', 's', 't', 'y'}}, {4, {'j', 'u', 's', 't'}},
    {4, {'l', 'c', 'a', 'r'}}, {4, {'m', 'o', 'r', 't'}}, {4, {'m', 'o', 'r', 'x'}},
    {4, {'o', 'p', 'b', 'd'}}, {4, {'p', 'r', 'o', 'p'}}, {4, {'t', 'r', 'a', 'k'}},
    {4, {'Z', 'a', 'p', 'f'}}, {4, {'S', 'i', 'l', 'f'}}, {4, {'G', 'l', 'a', 't'}},
    {4, {'G', 'l', 'o', 'c'}}, {4, {'F', 'e', 'a', 't'}}, {4, {'S', 'i', 'l', 'l'}},
}};

// The flavor is copied byte for byte because it is held as four bytes in file order, not as an
// integer that would need swapping.
void PutFlavor(uint8_t* aAt, const uint8_t aFlavor[4]) {
    std::memcpy(aAt, aFlavor, 4);
}

} // namespace

// Stores the fields as given, neither computing nor checking lengths and offsets. The offsets used
// here count from the start of the file, signature included.
void WriteWOFF1Header(TStream& aStream, const TWOFF1Header& h) {
    uint8_t b[kWOFF1HeaderSize];
    StoreBigEndian<uint32_t>(b, kWOFF1Signature);
    PutFlavor(b + 4, h.Flavor);
    StoreBigEndian<uint32_t>(b + 8, h.Length);
    StoreBigEndian<uint16_t>(b + 12, h.numTables);
    StoreBigEndian<uint16_t>(b + 14, h.reserved);
    StoreBigEndian<uint32_t>(b + 16, h.totalSfntSize);
    StoreBigEndian<uint16_t>(b + 20, h.majorVersion);
    StoreBigEndian<uint16_t>(b + 22, h.minorVersion);
    StoreBigEndian<uint32_t>(b + 24, h.metaOffset);
    StoreBigEndian<uint32_t>(b + 28, h.metaLength);
    StoreBigEndian<uint32_t>(b + 32, h.metaOrigLength);
    StoreBigEndian<uint32_t>(b + 36, h.privOffset);
    StoreBigEndian<uint32_t>(b + 40, h.privLength);
    aStream.WriteBuffer(b, kWOFF1HeaderSize);
}

// b points just past the signature and must have 40 readable bytes, since nothing is checked here.
// Every offset is therefore 4 less than in the writer: numTables is written at 12 and read at 8.
TWOFF1Header ReadWOFF1Header(const uint8_t* b) {
    TWOFF1Header h;
    std::memcpy(h.Flavor, b, 4);
    h.Length = LoadBigEndian<uint32_t>(b + 4);
    h.numTables = LoadBigEndian<uint16_t>(b + 8);
    h.reserved = LoadBigEndian<uint16_t>(b + 10);
    h.totalSfntSize = LoadBigEndian<uint32_t>(b + 12);
    h.majorVersion = LoadBigEndian<uint16_t>(b + 16);
    h.minorVersion = LoadBigEndian<uint16_t>(b + 18);
    h.metaOffset = LoadBigEndian<uint32_t>(b + 20);
    h.metaLength = LoadBigEndian<uint32_t>(b + 24);
    h.metaOrigLength = LoadBigEndian<uint32_t>(b + 28);
    h.privOffset = LoadBigEndian<uint32_t>(b + 32);
    h.privLength = LoadBigEndian<uint32_t>(b + 36);
    return h;
}

void WriteWOFF2Header(TStream& aStream, const TWOFF2Header& h) {
    uint8_t b[kWOFF2HeaderSize];
    StoreBigEndian<uint32_t>(b, kWOFF2Signature);
    PutFlavor(b + 4, h.Flavor);
    StoreBigEndian<uint32_t>(b + 8, h.Length);
    StoreBigEndian<uint16_t>(b + 12, h.numTables);
    StoreBigEndian<uint16_t>(b + 14, h.reserved);
    StoreBigEndian<uint32_t>(b + 16, h.totalSfntSize);
    // This field has no counterpart in the WOFF 1 header and moves everything after it by 4 bytes,
    // so majorVersion sits at 24 instead of 20.
    StoreBigEndian<uint32_t>(b + 20, h.totalCompressedSize);
    StoreBigEndian<uint16_t>(b + 24, h.majorVersion);
    StoreBigEndian<uint16_t>(b + 26, h.minorVersion);
    StoreBigEndian<uint32_t>(b + 28, h.metaOffset);
    StoreBigEndian<uint32_t>(b + 32, h.metaLength);
    StoreBigEndian<uint32_t>(b + 36, h.metaOrigLength);
    StoreBigEndian<uint32_t>(b + 40, h.privOffset);
    StoreBigEndian<uint32_t>(b + 44, h.privLength);
    aStream.WriteBuffer(b, kWOFF2HeaderSize);
}

// As with the WOFF 1 reader, b starts after the signature; here 44 bytes must be readable, the
// last field being the four bytes at 40.
TWOFF2Header ReadWOFF2Header(const uint8_t* b) {
    TWOFF2Header h;
    std::memcpy(h.Flavor, b, 4);
    h.Length = LoadBigEndian<uint32_t>(b + 4);
    h.numTables = LoadBigEndian<uint16_t>(b + 8);
    h.reserved = LoadBigEndian<uint16_t>(b + 10);
    h.totalSfntSize = LoadBigEndian<uint32_t>(b + 12);
    h.totalCompressedSize = LoadBigEndian<uint32_t>(b + 16);
    h.majorVersion = LoadBigEndian<uint16_t>(b + 20);
    h.minorVersion = LoadBigEndian<uint16_t>(b + 22);
    h.metaOffset = LoadBigEndian<uint32_t>(b + 24);
    h.metaLength = LoadBigEndian<uint32_t>(b + 28);
    h.metaOrigLength = LoadBigEndian<uint32_t>(b + 32);
    h.privOffset = LoadBigEndian<uint32_t>(b + 36);
    h.privLength = LoadBigEndian<uint32_t>(b + 40);
    return h;
}

// Raises EWOFFException outside the table, which includes kWOFF2KnownTagCount, the "not found"
// result of IndexOfWOFF2KnownTag. Check for that value before calling.
std::u16string GetWOFF2KnownTag(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= kWOFF2KnownTagCount) {
        throw EWOFFException(Format(u"Invalid WOFF2 known-tag index %d", {aIndex}));
    }
    const TWOFF2KnownTag& tag = kWOFF2KnownTags[static_cast<size_t>(aIndex)];
    // The result has four characters, padding blank included, so index 8 gives "cvt " and not
    // "cvt".
    return std::u16string(tag.Chars, tag.Chars + 4);
}

// Searches the table in order and compares case-sensitively, which keeps "feat" and "Feat" apart.
// Both "cvt" and "cvt " give 8.
int32_t IndexOfWOFF2KnownTag(std::u16string_view aTag) {
    // Characters after the fourth are ignored, so a longer text matches by its first four.
    const std::u16string_view tag = aTag.substr(0, std::min<size_t>(aTag.size(), 4));
    for (int32_t i = 0; i < kWOFF2KnownTagCount; ++i) {
        const TWOFF2KnownTag& known = kWOFF2KnownTags[static_cast<size_t>(i)];
        // The length must equal the entry's unpadded length, so "cv" or "gly" does not match as a
        // prefix, and an empty text matches nothing.
        if (tag.size() != 4) {
            // A shorter text names the tag without its padding blanks.
            if (tag.size() == known.Length &&
                std::equal(tag.begin(), tag.end(), known.Chars,
                           [](char16_t a, char b) { return a == static_cast<unsigned char>(b); })) {
                return i;
            }
            continue;
        }
        if (std::equal(tag.begin(), tag.end(), known.Chars,
                       [](char16_t a, char b) { return a == static_cast<unsigned char>(b); })) {
            return i;
        }
    }
    // One past the last index means that the tag is not in the table; it is a normal result, not
    // an error.
    return kWOFF2KnownTagCount;
}

// Looks at size and signature alone, so true does not promise that the rest of the font can be
// read. A file that cannot be opened gives false rather than an exception.
bool IsWOFFFile(const std::u16string& aFileName) {
    const std::string path = NativePath(aFileName);
    if (path.empty()) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool result = false;
    // A failed seek gives -1, which the size test below turns into false.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    uint8_t signature[4];
    // pread takes its own offset, so the position that the seek left at the end of the file does
    // not matter. A 99-byte file is refused whatever its signature, and a short read counts as no
    // match.
    if (size >= 100 && ::pread(fd, signature, 4, 0) == 4) {
        const uint32_t value = LoadBigEndian<uint32_t>(signature);
        result = value == kWOFF1Signature || value == kWOFF2Signature;
    }
    ::close(fd);
    return result;
}

} // namespace qm
