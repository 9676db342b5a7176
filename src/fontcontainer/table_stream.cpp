/*
 * Holds a table's bytes in a memory stream of its own and copies them to and from other streams in
 * two forms. The plain pair moves bare bytes, while the Ex pair puts a 32-bit count in front, so
 * that several tables can follow one another in one stream. The saves take the bytes through
 * Memory(), so the position of the own stream plays no part.
 */
#include "fontcontainer/table_stream.h"

#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <vector>

namespace qm {

TTableStream::TTableStream(const TTag& aTableTag)
    : TFontTable(aTableTag), fStream(std::make_unique<TMemoryStream>()) {}

// Defined here because the header only forward-declares TMemoryStream, and unique_ptr needs the
// complete type to delete it.
TTableStream::~TTableStream() = default;

void TTableStream::LoadFromStream(TStream& aStream) {
    fStream->LoadFromStream(aStream);
}

void TTableStream::SaveToStream(TStream& aStream) {
    if (fStream->Size() > 0) {
        aStream.WriteBuffer(fStream->Memory(), fStream->Size());
    }
}

void TTableStream::LoadFromStreamEx(TStream& aStream) {
    const uint32_t count = StreamReadLongWord(aStream);
    const int64_t left = aStream.Remaining();
    // Checked before the buffer is allocated: a count of 4294967295 with 10 bytes left raises here
    // instead of asking for 4 GiB.
    if (count > left) {
        throw EReadError(Format(u"Failed to read table '%s': byte count %u exceeds the %d bytes left",
                                {TagToString(fTableTag), count, left}));
    }
    // Read aside first, so that a stream failing under the read leaves the table as it was.
    std::vector<uint8_t> bytes(count);
    if (count > 0) {
        aStream.ReadBuffer(bytes.data(), count);
    }
    fStream->Clear();
    if (count > 0) {
        fStream->WriteBuffer(bytes.data(), count);
        // Writing left the position at the end.
        fStream->SetPosition(0);
    }
}

void TTableStream::SaveToStreamEx(TStream& aStream) const {
    const int64_t size = fStream->Size();
    if (size > 0xFFFFFFFFll) {
        throw EWriteError(Format(u"Failed to write table '%s': %d bytes, at most 4294967295 fit",
                                 {TagToString(fTableTag), size}));
    }
    StreamWriteLongWord(aStream, static_cast<uint32_t>(size));
    if (size > 0) {
        aStream.WriteBuffer(fStream->Memory(), size);
    }
}

} // namespace qm
