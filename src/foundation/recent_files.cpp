/*
 * Keeps lists of recently used files, newest first, and stores them in a binary stream. An entry
 * is identified by file name and font index together; Force brings it to the front, and Trim drops
 * the oldest beyond the maximum. A stored list is an 8-byte little-endian count followed by the
 * entries, each a length-prefixed UTF-8 name and a 4-byte font index. TRecentFiles holds one list
 * for projects and one for fonts and stores them back to back in that order.
 */
#include "foundation/recent_files.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <limits>

namespace qm {

namespace {

// The smallest stored entry: a one-byte name length and the font index.
constexpr int64_t kMinRecentFileEntrySize = 1 + 4;
// A 32-bit length takes at most five 7-bit groups.
constexpr int kMaxRecentFileNameBytes = 5;

// Writes the low bytes of the value, lowest first; size may be at most 8, the length of the
// buffer.
void WriteRecentFileInteger(TStream& stream, uint64_t value, int size) {
    uint8_t bytes[8];
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    stream.WriteBuffer(bytes, size);
}

// The counterpart of WriteRecentFileInteger, with the same limit of 8 bytes. A short read raises
// EReadError, and the field text only serves that message.
uint64_t ReadRecentFileInteger(TStream& stream, int size, const char16_t* field) {
    uint8_t bytes[8];
    if (stream.Read(bytes, size) != size) {
        throw EReadError(Format(u"Recent files: stream ends inside the %s", {field}));
    }
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// The prefix counts UTF-8 bytes, not code units, in groups of seven bits, lowest first, with the
// high bit set while more follow. A length of 300 is written as AC 02; an empty name still writes
// one zero byte.
void WriteRecentFileName(TStream& stream, const std::u16string& text) {
    const std::string utf8 = Utf16ToUtf8(text);
    uint64_t length = utf8.size();
    do {
        uint8_t group = static_cast<uint8_t>(length & 0x7F);
        length >>= 7;
        if (length != 0) {
            group |= 0x80;
        }
        stream.WriteBuffer(&group, 1);
    } while (length != 0);
    stream.WriteBuffer(utf8.data(), static_cast<int64_t>(utf8.size()));
}

std::u16string ReadRecentFileName(TStream& stream) {
    uint64_t length = 0;
    for (int i = 0;; ++i) {
        // Checked before reading, so a fifth group that still announces another one raises.
        if (i == kMaxRecentFileNameBytes) {
            throw EReadError(u"Recent files: the length of a file name is not a valid 7-bit encoded integer");
        }
        const uint8_t group =
            static_cast<uint8_t>(ReadRecentFileInteger(stream, 1, u"length of a file name"));
        length |= static_cast<uint64_t>(group & 0x7F) << (7 * i);
        if ((group & 0x80) == 0) {
            break;
        }
    }
    // Five groups can carry 35 bits, more than a 32-bit length allows.
    if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throw EReadError(u"Recent files: the length of a file name is not a valid 7-bit encoded integer");
    }
    // Comes before the string is allocated, so a damaged length cannot request up to 2 GB of
    // memory.
    if (static_cast<int64_t>(length) > stream.Remaining()) {
        throw EReadError(Format(u"Recent files: a file name of %d bytes exceeds the data left",
                                {static_cast<int64_t>(length)}));
    }
    std::string utf8(static_cast<size_t>(length), '\0');
    stream.ReadBuffer(utf8.data(), static_cast<int64_t>(length));
    return Utf8ToUtf16(utf8);
}

} // namespace

TRecentFileList::TRecentFileList(int32_t aMax) : fMax(aMax) {}

void TRecentFileList::SetMax(int32_t aMax) {
    fMax = aMax;
    Trim();
}

void TRecentFileList::Trim() {
    // A maximum of zero or less means no limit.
    if (fMax <= 0) {
        return;
    }
    while (Count() > fMax) {
        Delete(Count() - 1);
    }
}

// The name must match exactly, letter case included; the same file with another font index is a
// separate entry.
int32_t TRecentFileList::IndexOfFile(const std::u16string& aFileName, int32_t aFontIndex) const {
    for (int32_t i = 0; i < Count(); ++i) {
        const TRecentFile* entry = Items(i);
        if (entry->FontIndex == aFontIndex && entry->FileName == aFileName) {
            return i;
        }
    }
    return -1;
}

TRecentFile* TRecentFileList::Force(const std::u16string& aFileName, int32_t aFontIndex) {
    const int32_t index = IndexOfFile(aFileName, aFontIndex);
    if (index < 0) {
        auto entry = std::make_unique<TRecentFile>(aFileName, aFontIndex);
        // The unique_ptr keeps ownership until Insert has returned, so the entry is freed if
        // Insert raises.
        Insert(0, entry.get());
        entry.release();
        // Cuts from the end, so the new entry survives: with a maximum of 3, forcing D into A, B,
        // C leaves D, A, B.
        Trim();
    } else {
        Move(index, 0);
    }
    return Items(0);
}

void TRecentFileList::Remove(const std::u16string& aFileName, int32_t aFontIndex) {
    const int32_t index = IndexOfFile(aFileName, aFontIndex);
    if (index >= 0) {
        Delete(index);
    }
}

void TRecentFileList::SaveToStream(TStream& aStream) const {
    WriteRecentFileInteger(aStream, static_cast<uint64_t>(static_cast<int64_t>(Count())), 8);
    for (const TRecentFile* entry : *this) {
        WriteRecentFileName(aStream, entry->FileName);
        // Going through uint32_t keeps the bit pattern of a negative index: -1 is stored as FF FF
        // FF FF and loads as -1 again.
        WriteRecentFileInteger(aStream, static_cast<uint32_t>(entry->FontIndex), 4);
    }
}

// Adds to the entries already in the list without clearing them or looking for duplicates. Stored
// order is kept, so the newest saved entry comes first among those loaded.
void TRecentFileList::LoadFromStream(TStream& aStream) {
    const int64_t count = static_cast<int64_t>(ReadRecentFileInteger(aStream, 8, u"entry count"));
    // A count the remaining bytes cannot hold is damage, found before anything is read for it.
    if (count > aStream.Remaining() / kMinRecentFileEntrySize) {
        // With at least 5 bytes per entry, 50 bytes left allow a count of at most 10.
        throw EReadError(Format(u"Recent files: an entry count of %d exceeds the data left", {count}));
    }
    try {
        for (int64_t i = 0; i < count; ++i) {
            std::u16string fileName = ReadRecentFileName(aStream);
            const int32_t fontIndex =
                static_cast<int32_t>(static_cast<uint32_t>(ReadRecentFileInteger(aStream, 4, u"font index")));
            Add(std::make_unique<TRecentFile>(std::move(fileName), fontIndex));
        }
    } catch (...) {
        // The entries read before the damage stay, within the most kept.
        Trim();
        throw;
    }
    Trim();
}

TRecentFiles::TRecentFiles()
    : fFonts(std::make_unique<TRecentFileList>(kMaxRecentFonts)),
      fProjects(std::make_unique<TRecentFileList>(kMaxRecentProjects)) {}

TRecentFiles::~TRecentFiles() = default;

void TRecentFiles::SaveToStream(TStream& aStream) const {
    fProjects->SaveToStream(aStream);
    fFonts->SaveToStream(aStream);
}

// Nothing in the stream marks where the fonts begin, so the projects must be read first and
// completely. If they raise, the font list is left as it was.
void TRecentFiles::LoadFromStream(TStream& aStream) {
    fProjects->LoadFromStream(aStream);
    fFonts->LoadFromStream(aStream);
}

void TRecentFiles::Clear() {
    fProjects->Clear();
    fFonts->Clear();
}

} // namespace qm
