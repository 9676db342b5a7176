#pragma once
// TSimpleTrueTypeFont: an sfnt font as its offset table and one raw byte block per table, none of them
// interpreted. The WOFF writer takes the tables of an exported font from it; the WOFF reader fills it
// from a web font and writes it out as an sfnt stream for the OpenType importer.
//
// Loading reads the 12-byte offset table and the 16-byte table records at the stream's position and
// copies every table's bytes from its offset (counted from the stream's first byte). Every record must
// lie inside the stream; one that does not raises ESimpleTrueTypeFontException naming its tag. Nothing
// else is checked: not the tags, checksums, order, overlaps or alignment.
//
// Saving writes at position 0 of the target: the offset table (sfntVersion as held, numTables from the
// header, the binary-search fields computed for the tables actually listed), the records and the data
// in the list's current order, each table padded with zero bytes to a multiple of four. Checksums are
// written as held and head's checkSumAdjustment is not touched.

#include "fontdata/streams/font_streams.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"
#include "rtl/streams.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qm {

QM_DECLARE_EXCEPTION(ESimpleTrueTypeFontException, FontException)

// The sfnt offset table as held in memory; the version is kept as its four bytes in file order.
struct TTrueTypeFontHeader {
    uint8_t SFNTVersion[4] = {0, 0, 0, 0};
    uint16_t numTables = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};
inline constexpr int32_t kTrueTypeFontHeaderSize = 12;

// One table record, numbers in machine order; Tag holds the four tag bytes, the first most significant.
struct TTrueTypeTableEntry {
    uint32_t Tag = 0;
    uint32_t CheckSum = 0;
    uint32_t Offset = 0;
    uint32_t Length = 0;
};
inline constexpr int32_t kTrueTypeTableEntrySize = 16;

// The four tag bytes of a text of at most four characters (shorter ones padded with blanks) as a number,
// and back.
uint32_t TagTextToNumber(std::u16string_view aTag);
std::u16string TagNumberToText(uint32_t aTag);

class TTrueTypeTableInfoList;

class TTrueTypeTableInfo : public TObjectEx {
    QM_CLASS(TTrueTypeTableInfo, TObjectEx, .LogTagName = u"TTrueTypeTableInfo")
public:
    // Creates a table with the list's next id and appends it to the list, which owns it.
    static TTrueTypeTableInfo& Create(TTrueTypeTableInfoList& aList);
    ~TTrueTypeTableInfo() override;

    int32_t Id() const { return fId; }
    // The table's bytes, unpadded.
    TMemoryStream& Stream() { return fStream; }
    std::span<const uint8_t> Bytes() { return {fStream.Memory(), static_cast<size_t>(fStream.Size())}; }
    // The four characters of Entry.Tag.
    std::u16string Tag() const { return TagNumberToText(Entry.Tag); }

    // The length of the table's transformed form in a WOFF2 file, or -1 when it is stored as it is.
    int32_t TransformLength = 0;
    TTrueTypeTableEntry Entry;

private:
    explicit TTrueTypeTableInfo(int32_t aId) : fId(aId) {}
    int32_t fId;
    TMemoryStream fStream;
};

class TTrueTypeTableInfoList : public TObjectList<TTrueTypeTableInfo> {
public:
    // The next creation number: 1 for the first table, never reused.
    int32_t NextId() { return ++fLastId; }
    // The first table, in list order, whose tag is exactly the text (at most four characters, case
    // sensitive); null when none is.
    TTrueTypeTableInfo* GetTableByTag(std::u16string_view aTag) const;
    // Ascending by creation number.
    void SortByIndex();
    // Ascending by Entry.Offset, the physical order of an sfnt's data.
    void SortByOffset();
    // Ascending by the tag bytes (upper-case letters before lower-case), the order of a WOFF2 directory.
    void SortByWOFF2Order();

private:
    int32_t fLastId = 0;
};

class TSimpleTrueTypeFont : public TObjectEx {
    QM_CLASS(TSimpleTrueTypeFont, TObjectEx, .LogTagName = u"SimpleTrueTypeFont",
             .Exception = &ExceptionClassOf<ESimpleTrueTypeFontException>)
public:
    TSimpleTrueTypeFont();
    ~TSimpleTrueTypeFont() override;
    TSimpleTrueTypeFont(const TSimpleTrueTypeFont&) = delete;
    TSimpleTrueTypeFont& operator=(const TSimpleTrueTypeFont&) = delete;

    // Reads the whole file into memory and loads it; true on success, failures raise.
    bool LoadFromFile(const std::u16string& aFileName);
    // Raises "Not a valid TrueTypeFont" for a stream of fewer than 12 bytes, and names the record of a
    // table that does not lie inside the stream. The list is not cleared first.
    bool LoadFromStream(TStream& aStream);
    // Writes through SaveToStream into memory, then replaces the file with it.
    void SaveToFile(const std::u16string& aFileName);
    void SaveToStream(TStream& aStream);
    // Sets the version (four bytes in file order) and numTables; the other header fields stay.
    void SetHeaderFields(const uint8_t aSFNTVersion[4], uint16_t aNumTables);

    TTrueTypeTableInfoList& Tables() { return fTables; }
    uint32_t Size() const { return fSize; }
    const TTrueTypeFontHeader& Header() const { return fHeader; }

private:
    TTrueTypeTableInfoList fTables;
    uint32_t fSize = 0;
    TTrueTypeFontHeader fHeader;
};

// Saves the bytes to the file through a temporary file and a rename; raises EFCreateError naming the
// file and the system's reason when that fails.
void SaveBytesToFileReplacing(const std::u16string& aFileName, const uint8_t* aBytes, int64_t aCount);

} // namespace qm
