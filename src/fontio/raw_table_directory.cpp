/*
 * Turns an sfnt font into a list of raw table blocks and back into a byte stream. Loading holds
 * the record area against the stream's size before it makes table objects, and a block's extent
 * before it reads that block; saving lays the blocks out in list order and works out new offsets
 * and lengths. Both directions share the table list and the held header, so a caller can load or
 * create tables, sort them and then save. The table count in the header is kept apart from the
 * list and is set through SetHeaderFields. The file variants pass through a memory stream.
 */
#include "fontio/raw_table_directory.h"

#include "fontdata/records/font_data_types.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"

#include <algorithm>
#include <cstring>

namespace qm {

// The blank padding counts as part of the number: "cvt" becomes 0x63767420, the same as "cvt ".
uint32_t TagTextToNumber(std::u16string_view aTag) {
    return TagToLongWord(StringToPaddedTag(aTag));
}

std::u16string TagNumberToText(uint32_t aTag) {
    TTag tag;
    tag.Length = 4;
    // Stored most significant byte first, the number yields the characters in file order on
    // machines of either byte order: 0x676C7966 gives "glyf".
    StoreBigEndian<uint32_t>(tag.Chars, aTag);
    return TagToString(tag);
}

void SaveBytesToFileReplacing(const std::u16string& aFileName, const uint8_t* aBytes, int64_t aCount) {
    // A view on the caller's bytes, not a copy. aCount must not be negative, as the cast would
    // turn it into a huge size.
    const std::string_view bytes(reinterpret_cast<const char*>(aBytes), static_cast<size_t>(aCount));
    const int error = WriteFileReplacing(NativePath(aFileName), bytes);
    if (error != 0) {
        throw EFCreateError(Format(SFCreateError, {aFileName, SysErrorMessage(error)}));
    }
}

// ---------------------------------------------------------------------------------------------------

TTrueTypeTableInfo& TTrueTypeTableInfo::Create(TTrueTypeTableInfoList& aList) {
    // The constructor is private, so std::make_unique cannot reach it. The reference is taken
    // before the move because the pointer is null afterwards, while the object lives on in the
    // list.
    std::unique_ptr<TTrueTypeTableInfo> table(new TTrueTypeTableInfo(aList.NextId()));
    TTrueTypeTableInfo& result = *table;
    aList.Add(std::move(table));
    return result;
}

TTrueTypeTableInfo::~TTrueTypeTableInfo() = default;

TTrueTypeTableInfo* TTrueTypeTableInfoList::GetTableByTag(std::u16string_view aTag) const {
    // Text beyond the fourth character is ignored, so "glyfx" finds glyf. Shorter text is compared
    // as it stands, without the padding that TagTextToNumber applies.
    const std::u16string_view tag = aTag.substr(0, std::min<size_t>(aTag.size(), 4));
    for (TTrueTypeTableInfo* table : *this) {
        if (table->Tag() == tag) {
            return table;
        }
    }
    return nullptr;
}

namespace {

// Compares instead of subtracting, since the difference of two 32-bit keys need not fit an int:
// for offsets 12 and 3,000,000,000 unsigned subtraction gives the positive 1,294,967,308, but the
// answer must be -1.
template <class T> int CompareKeys(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Restores the order of the records as loaded, because LoadFromStream creates the tables in record
// order.
void TTrueTypeTableInfoList::SortByIndex() {
    Sort([](TTrueTypeTableInfo* const& a, TTrueTypeTableInfo* const& b) {
        return CompareKeys(a->Id(), b->Id());
    });
}

void TTrueTypeTableInfoList::SortByOffset() {
    Sort([](TTrueTypeTableInfo* const& a, TTrueTypeTableInfo* const& b) {
        return CompareKeys(a->Entry.Offset, b->Entry.Offset);
    });
}

// The number order equals the byte order since the first tag byte is the most significant: OS/2
// (0x4F532F32) comes before cmap (0x636D6170).
void TTrueTypeTableInfoList::SortByWOFF2Order() {
    Sort([](TTrueTypeTableInfo* const& a, TTrueTypeTableInfo* const& b) {
        return CompareKeys(a->Entry.Tag, b->Entry.Tag);
    });
}

// ---------------------------------------------------------------------------------------------------

TSimpleTrueTypeFont::TSimpleTrueTypeFont() = default;
TSimpleTrueTypeFont::~TSimpleTrueTypeFont() = default;

bool TSimpleTrueTypeFont::LoadFromFile(const std::u16string& aFileName) {
    TMemoryStream memory;
    memory.LoadFromFile(aFileName);
    return LoadFromStream(memory);
}

bool TSimpleTrueTypeFont::LoadFromStream(TStream& aStream) {
    const int64_t streamSize = aStream.Size();
    const int64_t start = aStream.Position();
    // Counts the bytes left from the current position, not the whole stream, as the offset table
    // is read from there.
    if (streamSize - start < kTrueTypeFontHeaderSize) {
        RaiseError(u"Not a valid TrueTypeFont");
    }
    uint8_t head[kTrueTypeFontHeaderSize];
    aStream.ReadBuffer(head, kTrueTypeFontHeaderSize);
    TTrueTypeFontHeader header;
    std::memcpy(header.SFNTVersion, head, 4);
    header.numTables = LoadBigEndian<uint16_t>(head + 4);
    header.searchRange = LoadBigEndian<uint16_t>(head + 6);
    header.entrySelector = LoadBigEndian<uint16_t>(head + 8);
    header.rangeShift = LoadBigEndian<uint16_t>(head + 10);
    // The records are checked before any table is made: a count the stream cannot hold adds nothing.
    const int64_t recordsSize = int64_t{header.numTables} * kTrueTypeTableEntrySize;
    if (recordsSize > streamSize - aStream.Position()) {
        RaiseError(u"Not a valid TrueTypeFont: %d table records need %d bytes, the font has %d after its "
                   u"offset table",
                   {int32_t{header.numTables}, recordsSize, streamSize - aStream.Position()});
    }
    std::vector<uint8_t> records(static_cast<size_t>(recordsSize));
    aStream.ReadBuffer(records.data(), recordsSize);
    // The font's own state changes only from here on; a failure above leaves header, size and list
    // as they were.
    fSize = static_cast<uint32_t>(std::min<int64_t>(streamSize, UINT32_MAX));
    fHeader = header;
    // Tables listed before this call keep their data: the second loop starts at the first one
    // added here.
    const int32_t first = fTables.Count();
    for (int32_t i = 0; i < header.numTables; ++i) {
        const uint8_t* r = records.data() + static_cast<size_t>(i) * kTrueTypeTableEntrySize;
        TTrueTypeTableInfo& table = TTrueTypeTableInfo::Create(fTables);
        table.Entry.Tag = LoadBigEndian<uint32_t>(r);
        table.Entry.CheckSum = LoadBigEndian<uint32_t>(r + 4);
        table.Entry.Offset = LoadBigEndian<uint32_t>(r + 8);
        table.Entry.Length = LoadBigEndian<uint32_t>(r + 12);
    }
    for (int32_t i = first; i < fTables.Count(); ++i) {
        TTrueTypeTableInfo& table = *fTables.Items(i);
        const TTrueTypeTableEntry& entry = table.Entry;
        // An empty table has nothing to read, so its offset is not looked at and its stream stays
        // empty.
        if (entry.Length == 0) {
            continue;
        }
        // 64-bit sums: offset + length of two 32-bit fields cannot wrap round.
        if (int64_t{entry.Offset} + int64_t{entry.Length} > streamSize) {
            RaiseError(u"Table '%s' lies outside the font: offset %u and length %u, the font has %d bytes",
                       {table.Tag(), entry.Offset, entry.Length, streamSize});
        }
        aStream.SetPosition(entry.Offset);
        table.Stream().SetSize(entry.Length);
        aStream.ReadBuffer(table.Stream().Memory(), entry.Length);
        // Rewound so that the next reader of the block starts at its first byte.
        table.Stream().SetPosition(0);
    }
    return true;
}

void TSimpleTrueTypeFont::SaveToFile(const std::u16string& aFileName) {
    TMemoryStream memory;
    // The font is laid out in memory first, so an error raised by SaveToStream leaves an existing
    // file untouched.
    SaveToStream(memory);
    SaveBytesToFileReplacing(aFileName, memory.Memory(), memory.Size());
}

void TSimpleTrueTypeFont::SaveToStream(TStream& aStream) {
    aStream.SetPosition(0);
    // For 10 tables of 16-byte records the sfnt rule gives searchRange 128, entrySelector 3 and
    // rangeShift 32.
    const TBinarySearchHeader search = CalcBinarySearchHeader(fTables.Count(), kTrueTypeTableEntrySize);
    uint8_t head[kTrueTypeFontHeaderSize];
    std::memcpy(head, fHeader.SFNTVersion, 4);
    StoreBigEndian<uint16_t>(head + 4, fHeader.numTables);
    StoreBigEndian<uint16_t>(head + 6, search.searchRange);
    StoreBigEndian<uint16_t>(head + 8, search.entrySelector);
    StoreBigEndian<uint16_t>(head + 10, search.rangeShift);
    aStream.WriteBuffer(head, kTrueTypeFontHeaderSize);
    const int64_t recordsAt = aStream.Position();
    // Zero bytes hold the place of the records, whose offsets are known only once the data is
    // written. With 10 tables the data begins at 12 + 160 = 172.
    std::vector<uint8_t> records(static_cast<size_t>(fTables.Count()) * kTrueTypeTableEntrySize);
    aStream.WriteBuffer(records.data(), static_cast<int64_t>(records.size()));
    for (TTrueTypeTableInfo* table : fTables) {
        const int64_t position = aStream.Position();
        const int64_t size = table->Stream().Size();
        if (position + size > int64_t{UINT32_MAX}) {
            RaiseError(u"Table '%s' would end beyond 4 GiB, where no table record can point", {table->Tag()});
        }
        table->Entry.Offset = static_cast<uint32_t>(position);
        // The length is taken before the padding: a table of 5 bytes records 5, and the next one
        // starts 8 bytes after it.
        table->Entry.Length = static_cast<uint32_t>(size);
        aStream.WriteBuffer(table->Stream().Memory(), size);
        WriteAlignmentPadding(aStream, 4);
    }
    const int64_t end = aStream.Position();
    uint8_t* r = records.data();
    for (TTrueTypeTableInfo* table : fTables) {
        StoreBigEndian<uint32_t>(r, table->Entry.Tag);
        StoreBigEndian<uint32_t>(r + 4, table->Entry.CheckSum);
        StoreBigEndian<uint32_t>(r + 8, table->Entry.Offset);
        StoreBigEndian<uint32_t>(r + 12, table->Entry.Length);
        r += kTrueTypeTableEntrySize;
    }
    aStream.SetPosition(recordsAt);
    aStream.WriteBuffer(records.data(), static_cast<int64_t>(records.size()));
    // Back to the end of the data, so that the caller does not go on writing over the first table.
    aStream.SetPosition(end);
}

void TSimpleTrueTypeFont::SetHeaderFields(const uint8_t aSFNTVersion[4], uint16_t aNumTables) {
    std::memcpy(fHeader.SFNTVersion, aSFNTVersion, 4);
    fHeader.numTables = aNumTables;
}

} // namespace qm
