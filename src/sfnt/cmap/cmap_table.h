#pragma once
// The character map ('cmap'): an ordered set of encoding records, each a platform id, an encoding id and
// one subtable of character-to-glyph mappings (cmap_subtable.h). The importer reads it and asks for the
// records it needs; the exporter builds a fresh set from the font's characters and variation sequences
// and writes it, storing byte-identical subtables once.
//
// The records stay in ascending (platform id, encoding id) order, one per pair except on the Macintosh
// platform (1), which keeps every record in the order added. The Windows code-page records (3, 3), (3, 4)
// and (3, 5) hold Unicode characters in memory; their codes of code pages 936, 950 and 949 are converted
// on reading and writing, and a code without a counterpart is dropped.
//
// Reading checks every record and subtable offset against the table: a record that does not fit ends the
// list, a subtable outside the table is skipped, each with a warning. A format 4 subtable of no segments
// raises FontException. Warnings go to TWarningCollector.

#include "fontdata/records/table_base.h"
#include "rtl/lists.h"
#include "sfnt/cmap/cmap_subtable.h"

#include <cstdint>
#include <memory>

namespace qm {

class TStream;

class TCmapEncodingTableEntry {
public:
    TCmapEncodingTableEntry(uint16_t aPlatFormID, uint16_t aPlatformSpecificEncodingID);
    ~TCmapEncodingTableEntry();

    uint16_t PlatFormID = 0;
    uint16_t PlatformSpecificEncodingID = 0;
    // Created empty (format 0) with the record and owned by it.
    std::unique_ptr<TCmapEncodingSubTable> CmapEncodingSubTable;
};

class TCmapMappingTable {
public:
    TCmapMappingTable();
    TCmapMappingTable(const TCmapMappingTable&) = delete;
    TCmapMappingTable& operator=(const TCmapMappingTable&) = delete;
    ~TCmapMappingTable();

    int32_t Count() const { return EncodingTableEntries.Count(); }
    TCmapEncodingTableEntry* Get(int32_t Index) const { return EncodingTableEntries.Items(Index); }
    // The last record with that pair, or null.
    TCmapEncodingTableEntry* Exists(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID) const;
    // Inserts a record with an empty subtable after the records of smaller or equal pairs and answers its
    // subtable; a second record of a pair outside the Macintosh platform is refused with the warning
    // "CmapEncodingSubTable with PlatFormID %d and PlatformSpecificEncodingID %d already exists" (null).
    TCmapEncodingSubTable* Add(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID);
    // Adds the mapping to the last record of the pair, or to a new format 4 record at its sorted place.
    void AddMapping(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID, int32_t GlyphIndex,
                    int32_t Character);
    // A record with aSubTableFormat, or with the pair's default format when it is -1: platform 0
    // encoding 4 and platform 3 encoding 10 format 12, platform 0 encoding 5 format 14, the rest of
    // platforms 0 and 3 format 4, every other platform format 0. Nothing when Add refuses the pair.
    void AddNewPlatform(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID,
                        int32_t aSubTableFormat = -1);
    // Removes and frees every record with the pair.
    void Remove(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID);
    // Removes and frees each record whose subtable is empty.
    void RemoveEmptyEncodingTables();
    // Hands every record to the garbage collector and empties the list.
    void Clear();

    TObjectList<TCmapEncodingTableEntry> EncodingTableEntries;
};

class TTableCmap : public TFontTable {
    QM_CLASS(TTableCmap, TFontTable, .LogTagName = u"TTableCmap")
public:
    // The tag of the table the class reads and writes.
    static constexpr TTag kTableTag = Tag("cmap");
    // Raises FontException "Creating Fonttable %s with tag %s" for any tag but "cmap".
    explicit TTableCmap(const TTag& aTableTag);
    ~TTableCmap() override;

    void Clear();
    // The glyph count against which the next LoadFromStream checks glyph indexes (0: no check).
    void InitializeNumGlyphs(uint16_t aValue) { FInitialNumGlyphs = aValue; }
    void LoadFromStream(TStream& aStream) override;
    // Leaves the stream at its end.
    void SaveToStream(TStream& aStream) override;
    // Drops the records with empty subtables first.
    bool IsEmpty() override;

    int32_t NumberOfEncodingTables() const { return CmapMappingTable->Count(); }
    void AddNewPlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID);
    // The record (3, 10) with format 13, for a last-resort font.
    void AddForLastResort();
    // Adds a font character to every record: the Macintosh records get its Macintosh code (240 always maps
    // to glyph 0), the others the code point, when their format holds it. Nothing is looked up or replaced.
    void AddCharacterEx(int32_t aGlyphIndex, uint32_t aCodepoint, bool aIsUnicodeFont);
    TCmapEncodingSubTable* GetCmapEncodingSubTable(uint16_t PlatformID,
                                                   uint16_t PlatformSpecificEncodingID) const;
    TCmapEncodingTableEntry* GetCmapEncodingTableEntryFromPP(uint16_t PlatformID,
                                                             uint16_t PlatformSpecificEncodingID) const;
    TCmapEncodingTableEntry* GetCmapEncodingTableEntry(int32_t Index) const {
        return CmapMappingTable->Get(Index);
    }
    // The platform id in the low 16 bits, the encoding id in the high 16 bits.
    int32_t GetEncodingEntry(int32_t Index) const;
    // Through (3, 10) above U+FFFF, else (3, 1); -1 when the record is missing or the character unmapped.
    int32_t GetGlyphIndexFromUnicodeCharMapping(int32_t aCodePoint) const;
    int32_t GetGlyphIndexFromMacCharMapping(int32_t aCharCode) const;
    // Code + 0xF000 in (3, 0).
    int32_t GetGlyphIndexFromSymbolCharMapping(int32_t aCode) const;
    int32_t GetFirstUnicodeCharMappingFromGlyphIndex(int32_t aGlyphIndex) const;
    // 0xF000 is taken off codes at or above it.
    int32_t GetFirstSymbolCharMappingFromGlyphIndex(int32_t aGlyphIndex) const;
    // True, and aGlyphIndex replaced, when the record exists and maps the character to a glyph index not
    // below aGlyphIndex.
    bool GetGlyphIndexFromCharMapping(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID,
                                      int32_t aCharacter, uint16_t& aGlyphIndex) const;
    int32_t GetGlyphIndexFromAdobeStandardEncodingVector(int32_t aCode) const;
    void GetMinMaxIndexValues(int32_t& FirstIndex, int32_t& LastIndex, int32_t& FirstCharIndexIndex,
                              int32_t& LastCharIndexIndex) const;
    void Add(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID, int32_t GlyphIndex, int32_t Character);
    void DeletePlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID);
    void DeleteGlyphMappings(int32_t TheGlyphIndex);
    void InsertGlyphMappings(int32_t TheGlyphIndex);
    void Swap(int32_t Index1, int32_t Index2);
    bool RemoveInvalidMappings(int32_t NumberOfGlyphs);
    // Replaces the records of (PlatformID, SourcePlatformSpecificEncodingID) by a format 4 record of the
    // destination encoding, filled for Windows symbol (0) and Unicode (1) from the Macintosh Roman record.
    void ChangePlatform(uint16_t PlatformID, uint16_t SourcePlatformSpecificEncodingID,
                        uint16_t DestPlatformSpecificEncodingID);
    // Refills (3, 0) from (1, 0) when both exist.
    void CopyFromMacintoshRomanToSymbol();
    // Whether a format 4 record would leave mappings out for the size limit (see Format4CutCount); the
    // exporter then adds (0, 4) and (3, 10) records in format 12.
    bool Format4SubtablesCut();

    // The characters of every record that map to the glyph, per record from the last: a uint16 count,
    // then the characters as uint32.
    void SaveGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const;
    // Reads what SaveGlyphMappingsToStream wrote and adds each character to the record's pair.
    void LoadGlyphMappingsFromStream(TStream& aStream, int32_t aGlyphIndex);
    // One uint16 count for the table, then platform id, encoding id (uint16) and character (uint32) for
    // every mapping to the glyph.
    void SaveToOtherFontGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const;

    std::unique_ptr<TCmapMappingTable> CmapMappingTable;
    uint16_t FTableVersionNumber = 0;
    int32_t FInitialNumGlyphs = 0;
};

} // namespace qm
