/*
 * Reads the directories at the front of a font or a font collection and copes with streams that
 * end early. Each reader first loads a fixed header, whose count sizes the read of the entries
 * behind it, and then decodes only the entries that arrived whole. A cut header is reported by
 * field name, a cut entry list only by the directory's Complete().
 */
#include "fontdata/records/table_records.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/streams.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace qm {

namespace {

// Up to aBytes.size() bytes from the stream's position; returns how many it had.
size_t ReadAvailableBytes(TStream& aStream, std::vector<uint8_t>& aBytes) {
    size_t got = 0;
    // One Read may return fewer bytes than asked for, so reading goes on until the buffer is full
    // or the stream gives nothing more.
    while (got < aBytes.size()) {
        const int64_t n = aStream.Read(aBytes.data() + got, static_cast<int64_t>(aBytes.size() - got));
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return got;
}

} // namespace

std::u16string_view ReadTableDirectory(TStream& aStream, TTableDirectory& aDirectory) {
    aDirectory.Records.clear();
    uint8_t header[kOffsetTableLayout.Size];
    const size_t headerBytes = kOffsetTableLayout.ReadUpTo(aStream, header);
    const std::u16string_view cut =
        kOffsetTableLayout.Load(std::span<const uint8_t>(header, headerBytes), aDirectory.OffsetTable);
    if (!cut.empty()) {
        return cut;
    }
    std::vector<uint8_t> records(kTableRecordLayout.Size * aDirectory.OffsetTable.numTables);
    const TBoundedReader directory(
        std::span<const uint8_t>(records.data(), ReadAvailableBytes(aStream, records)));
    aDirectory.Records.reserve(aDirectory.OffsetTable.numTables);
    // With numTables 3 and only 40 of the 48 record bytes present, the records at 0 and 16 fit,
    // the one at 32 does not, and Records ends up with two.
    for (int64_t at = 0; directory.Fits(at, kTableRecordLayout.Size); at += kTableRecordLayout.Size) {
        directory.ReadRecord(at, kTableRecordLayout, aDirectory.Records.emplace_back());
    }
    return {};
}

bool IsCollectionAt(TStream& aStream) {
    const int64_t at = aStream.Position();
    std::vector<uint8_t> tag(4);
    const size_t got = ReadAvailableBytes(aStream, tag);
    aStream.SetPosition(at);
    return got == tag.size() && TTag::FromBytes(std::string_view(reinterpret_cast<const char*>(tag.data()),
                                                                 tag.size())) == Tag("ttcf");
}

std::u16string_view ReadCollectionDirectory(TStream& aStream, TCollectionDirectory& aDirectory) {
    aDirectory.TableDirectoryOffsets.clear();
    std::vector<uint8_t> header(kCollectionHeaderLayout.Size);
    // Shrinking the header to the bytes received lets Load find the field in which the stream
    // ends.
    header.resize(ReadAvailableBytes(aStream, header));
    const std::u16string_view cut = kCollectionHeaderLayout.Load(header, aDirectory.Header);
    if (!cut.empty()) {
        return cut;
    }
    // A hostile count asks for no more bytes than the stream has left.
    const int64_t left = std::max<int64_t>(0, aStream.Size() - aStream.Position());
    // The product is formed in 64 bits, as 4 * numFonts can exceed 32. With a numFonts of
    // 0xFFFFFFFF and 10 bytes left, the buffer takes 10 bytes and the loop below yields two
    // offsets.
    std::vector<uint8_t> offsets(
        static_cast<size_t>(std::min<int64_t>(4 * static_cast<int64_t>(aDirectory.Header.numFonts), left)));
    const TBoundedReader reader(
        std::span<const uint8_t>(offsets.data(), ReadAvailableBytes(aStream, offsets)));
    aDirectory.TableDirectoryOffsets.reserve(static_cast<size_t>(reader.Size() / 4));
    uint32_t offset = 0;
    for (int64_t at = 0; reader.TryRead(at, offset); at += 4) {
        aDirectory.TableDirectoryOffsets.push_back(offset);
    }
    return {};
}

} // namespace qm
