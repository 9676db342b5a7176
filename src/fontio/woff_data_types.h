#pragma once
// The two web-font containers, WOFF 1.0 and WOFF2, as the WOFF writer writes them and the WOFF reader
// reads them: the header records, the WOFF2 known-tag list and the file test used when a file is opened.
// Every number is big-endian in the files; the records hold them in machine order, except Flavor,
// which keeps the sfnt version's four bytes in file order.
//
// WOFF 1.0: the 44-byte header, 20 bytes of directory per table (tag, offset, compressed length,
// original length, original checksum), then the tables on 4-byte boundaries, each a zlib stream or, when
// that would not be smaller, the table as it is.
// WOFF2: the 48-byte header, the directory (a flags byte whose bits 0-5 index the known-tag list, 63
// meaning that the tag follows, and whose bits 6-7 are the transformation version; the original length
// and, for a transformed table, the transformed length, both UIntBase128), then all table data as one
// brotli stream, padded with zero bytes to a multiple of 4.

#include "fontdata/streams/font_streams.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The web-font reader's and writer's error class; a FontException, so that opening a document reports
// it as any font reader's.
QM_DECLARE_EXCEPTION(EWOFFException, FontException)
// Raised with an empty message when a WOFF save was aborted.
QM_DECLARE_EXCEPTION(EWOFFExportAborted, Exception)

inline constexpr uint32_t kWOFF1Signature = 0x774F4646; // 'wOFF'
inline constexpr uint32_t kWOFF2Signature = 0x774F4632; // 'wOF2'

// The 40 bytes after the signature of a WOFF 1.0 file.
struct TWOFF1Header {
    uint8_t Flavor[4] = {0, 0, 0, 0};
    uint32_t Length = 0;
    uint16_t numTables = 0;
    uint16_t reserved = 0;
    uint32_t totalSfntSize = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint32_t metaOffset = 0;
    uint32_t metaLength = 0;
    uint32_t metaOrigLength = 0;
    uint32_t privOffset = 0;
    uint32_t privLength = 0;
};
inline constexpr int32_t kWOFF1HeaderSize = 44; // with the signature
inline constexpr int32_t kWOFF1TableEntrySize = 20;

// The 44 bytes after the signature of a WOFF2 file.
struct TWOFF2Header {
    uint8_t Flavor[4] = {0, 0, 0, 0};
    uint32_t Length = 0;
    uint16_t numTables = 0;
    uint16_t reserved = 0;
    uint32_t totalSfntSize = 0;
    uint32_t totalCompressedSize = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint32_t metaOffset = 0;
    uint32_t metaLength = 0;
    uint32_t metaOrigLength = 0;
    uint32_t privOffset = 0;
    uint32_t privLength = 0;
};
inline constexpr int32_t kWOFF2HeaderSize = 48; // with the signature

// The headers as their bytes (signature included) and back; the readers take exactly the record's size.
void WriteWOFF1Header(TStream& aStream, const TWOFF1Header& aHeader);
TWOFF1Header ReadWOFF1Header(const uint8_t* aBytes); // the 40 bytes after the signature
void WriteWOFF2Header(TStream& aStream, const TWOFF2Header& aHeader);
TWOFF2Header ReadWOFF2Header(const uint8_t* aBytes); // the 44 bytes after the signature

inline constexpr int32_t kWOFF2KnownTagCount = 63;
// The tag at index 0-62 of the WOFF2 known-tag list (four characters, shorter tags padded with blanks);
// raises EWOFFException for another index.
std::u16string GetWOFF2KnownTag(int32_t aIndex);
// 0-62, or 63 when the tag (at most four characters, compared exactly) is not in the list.
int32_t IndexOfWOFF2KnownTag(std::u16string_view aTag);

// True when the file can be read, is at least 100 bytes long and begins with "wOFF" or "wOF2".
bool IsWOFFFile(const std::u16string& aFileName);

} // namespace qm
