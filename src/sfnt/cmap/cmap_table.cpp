/*
 * Keeps the 'cmap' table in memory as a list of encoding records sorted by platform and encoding,
 * each owning one subtable. Loading copies the rest of the stream into memory, parses the
 * subtables under one shared read budget and fills the list at the end; FInitialNumGlyphs has to
 * be set before that and is used up by it. Between loading and saving, code-page subtables hold
 * Unicode, so lookups and edits need no conversion. Saving serializes the subtables first, since
 * the records ahead of them need their offsets. Lookups go through Exists, while changes to the
 * glyph order run over the whole list.
 */
#include "sfnt/cmap/cmap_table.h"

#include "fontdata/records/cmap_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/code_pages.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "foundation/garbage_collector.h"
#include "rtl/streams.h"

#include <algorithm>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr int64_t kCmapHeader = kCmapHeaderLayout.Size;
constexpr int64_t kEncodingRecordSize = kCmapEncodingRecordLayout.Size;
// Codes of the symbol record (3, 0) are 8-bit codes moved up to this base: code 0x41 is stored as
// 0xF041.
constexpr uint32_t kSymbolBase = 0xF000;

// The Windows code page of a code-page record, or 0.
int32_t CodePageOfRecord(uint16_t aPlatformID, uint16_t aEncodingID) {
    // Loading and saving both ask this function, which keeps the two conversions in step. A pair
    // added here is converted to Unicode on load and back on save; for a pair that gives 0, the
    // characters stay as the file has them.
    if (aPlatformID != 3) {
        return 0;
    }
    switch (aEncodingID) {
    case 3:
        return 936;
    case 4:
        return 950;
    case 5:
        return 949;
    default:
        return 0;
    }
}

// Every mapping's character through aConvert; a negative result drops the mapping.
template <class F> void ConvertCharacters(TCmapEncodingSubTable& aSubTable, F&& aConvert) {
    auto& list = aSubTable.CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList;
    size_t kept = 0;
    // Compacts the list in place: kept never runs ahead of the element being read, so no unread
    // mapping is overwritten. With three mappings of which the second is dropped, the third moves
    // to index 1 and the list shrinks to 2. The order is that of the old codes, so the new
    // characters need not be ascending.
    for (const TCharacterToGlyphIndexMapping& m : list) {
        const int32_t converted = aConvert(m.Character);
        if (converted >= 0) {
            list[kept++] = {converted, m.GlyphIndex};
        }
    }
    list.resize(kept);
}

// The format for a new record when the caller names none: (0, 4) and (3, 10) get 12 for characters
// beyond 0xFFFF, (0, 5) gets 14 for variation sequences, other records of platforms 0 and 3 get 4,
// and the remaining platforms, Macintosh among them, the byte format 0.
int32_t DefaultSubTableFormat(uint16_t aPlatformID, uint16_t aEncodingID) {
    if (aPlatformID == 0) {
        return aEncodingID == 4 ? 12 : (aEncodingID == 5 ? 14 : 4);
    }
    if (aPlatformID == 3) {
        return aEncodingID == 10 ? 12 : 4;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TCmapEncodingTableEntry

TCmapEncodingTableEntry::TCmapEncodingTableEntry(uint16_t aPlatFormID, uint16_t aPlatformSpecificEncodingID)
    : PlatFormID(aPlatFormID), PlatformSpecificEncodingID(aPlatformSpecificEncodingID),
      CmapEncodingSubTable(std::make_unique<TCmapEncodingSubTable>()) {}

TCmapEncodingTableEntry::~TCmapEncodingTableEntry() = default;

// ---------------------------------------------------------------------------------------------------
// TCmapMappingTable

TCmapMappingTable::TCmapMappingTable() = default;

TCmapMappingTable::~TCmapMappingTable() = default;

// Searches from the end, so where several Macintosh records share a pair, the last one is found.
// The entry still belongs to the list; the pointer is invalid once the record is removed.
TCmapEncodingTableEntry* TCmapMappingTable::Exists(uint16_t PlatFormID,
                                                   uint16_t PlatformSpecificEncodingID) const {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TCmapEncodingTableEntry* entry = Get(i);
        if (entry->PlatFormID == PlatFormID &&
            entry->PlatformSpecificEncodingID == PlatformSpecificEncodingID) {
            return entry;
        }
    }
    return nullptr;
}

// Returns the new record's subtable, which the list owns, or null when the pair is taken. Platform
// 1 is exempt from that check, so a pair may occur there more than once. The caller sets the
// format.
TCmapEncodingSubTable* TCmapMappingTable::Add(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID) {
    if (PlatFormID != 1 && Exists(PlatFormID, PlatformSpecificEncodingID)) {
        TWarningCollector::AddFmt(
            u"CmapEncodingSubTable with PlatFormID %d and PlatformSpecificEncodingID %d already exists",
            {PlatFormID, PlatformSpecificEncodingID});
        return nullptr;
    }
    int32_t at = 0;
    // Finds the place after the last record that is not greater than the new pair. Adding (1, 0)
    // to (0, 3), (1, 0), (3, 1) gives 2, behind the equal record, so equal pairs stay in the order
    // they were added.
    for (int32_t i = 0; i < Count(); ++i) {
        const TCmapEncodingTableEntry* entry = Get(i);
        if (entry->PlatFormID < PlatFormID ||
            (entry->PlatFormID == PlatFormID &&
             entry->PlatformSpecificEncodingID <= PlatformSpecificEncodingID)) {
            at = i + 1;
        }
    }
    auto entry = std::make_unique<TCmapEncodingTableEntry>(PlatFormID, PlatformSpecificEncodingID);
    TCmapEncodingSubTable* subTable = entry->CmapEncodingSubTable.get();
    // The list takes ownership here. The subtable is a separate object held by the entry, so the
    // pointer fetched before stays valid when later insertions move entries within the list.
    EncodingTableEntries.Insert(at, entry.release());
    return subTable;
}

void TCmapMappingTable::AddMapping(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID,
                                   int32_t GlyphIndex, int32_t Character) {
    TCmapEncodingSubTable* subTable = nullptr;
    if (TCmapEncodingTableEntry* entry = Exists(PlatFormID, PlatformSpecificEncodingID)) {
        subTable = entry->CmapEncodingSubTable.get();
    } else {
        // At its sorted place, as every record is.
        subTable = Add(PlatFormID, PlatformSpecificEncodingID);
        // Add cannot return null here: Exists has just found no such pair, and a taken pair is its
        // one reason to refuse. Format 4 is set whatever the platform, unlike in AddNewPlatform.
        subTable->SetSubTableFormat(4);
    }
    subTable->AddCharacterToGlyphIndexMappings(GlyphIndex, Character);
}

// A negative aSubTableFormat asks for the default of the pair. If the pair is taken, Add warns and
// the existing record keeps its format and mappings.
void TCmapMappingTable::AddNewPlatform(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID,
                                       int32_t aSubTableFormat) {
    if (TCmapEncodingSubTable* subTable = Add(PlatFormID, PlatformSpecificEncodingID)) {
        const int32_t format = aSubTableFormat >= 0
                                   ? aSubTableFormat
                                   : DefaultSubTableFormat(PlatFormID, PlatformSpecificEncodingID);
        subTable->SetSubTableFormat(static_cast<uint16_t>(format));
    }
}

void TCmapMappingTable::Remove(uint16_t PlatFormID, uint16_t PlatformSpecificEncodingID) {
    // Runs downwards so that a deletion does not shift the entries still to be visited, and does
    // not stop at the first hit, because a Macintosh pair may have several records.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const TCmapEncodingTableEntry* entry = Get(i);
        if (entry->PlatFormID == PlatFormID &&
            entry->PlatformSpecificEncodingID == PlatformSpecificEncodingID) {
            EncodingTableEntries.Delete(i);
        }
    }
}

void TCmapMappingTable::RemoveEmptyEncodingTables() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // A format 14 subtable that has variation sequences but no mappings does not count as
        // empty and stays.
        if (Get(i)->CmapEncodingSubTable->IsEmpty()) {
            EncodingTableEntries.Delete(i);
        }
    }
}

void TCmapMappingTable::Clear() {
    while (Count() > 0) {
        // Each entry is taken out of the list before it goes to the collector, so the list never
        // refers to an entry already handed over. Working from the end also avoids moving the
        // others.
        TGarbageCollector::Collect(EncodingTableEntries.ExtractItem(Count() - 1));
    }
}

// ---------------------------------------------------------------------------------------------------
// TTableCmap

TTableCmap::TTableCmap(const TTag& aTableTag)
    : TFontTable(aTableTag), CmapMappingTable(std::make_unique<TCmapMappingTable>()) {
    CheckTableTag(aTableTag, kTableTag, StaticClass().ClassName());
}

TTableCmap::~TTableCmap() = default;

void TTableCmap::Clear() {
    CmapMappingTable->Clear();
}

void TTableCmap::LoadFromStream(TStream& aStream) {
    // Cleared before anything is read: if the load raises an exception, the table is left without
    // records rather than with those of the previous load.
    CmapMappingTable->Clear();
    const int64_t left = std::max<int64_t>(0, aStream.Remaining());
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    aStream.ReadBuffer(bytes.data(), left);
    const std::span<const uint8_t> table(bytes);
    const TBoundedReader reader(table);
    // The glyph count serves one load. It is reset before the header is checked, so even a failed
    // load does not leave it behind to be applied to the next one; 0 or less turns the glyph check
    // off.
    const uint32_t numGlyphs = static_cast<uint32_t>(std::max(0, FInitialNumGlyphs));
    FInitialNumGlyphs = 0;
    TCmapHeader header;
    if (!reader.TryReadRecord(0, kCmapHeaderLayout, header).empty()) {
        RaiseFontExceptionFmt(u"Failed to read 'cmap' header: the table has %d bytes.", {left});
    }
    FTableVersionNumber = header.version;
    const int64_t numTables = header.numTables;
    // The records are taken in file order, as Add would take them one by one: a second record of a pair
    // outside the Macintosh platform is refused, and the list ends sorted by pair, equal pairs in file
    // order. Sorting once keeps a table of 65,535 records from costing a scan of the list per record.
    TCmapReadBudget budget;
    // Pairs accepted so far. A set answers the duplicate question without walking the entries,
    // which are not yet in the list that Exists searches.
    std::set<std::pair<uint16_t, uint16_t>> pairsRead;
    std::vector<std::unique_ptr<TCmapEncodingTableEntry>> entries;
    for (int64_t i = 0; i < numTables; ++i) {
        const int64_t at = kCmapHeader + kEncodingRecordSize * i;
        // The record has to fit whole. With the 4-byte header and 8-byte records, a table of 20
        // bytes holds records at 4 and 12; the one at 20 is greater than 20 - 8 and ends the loop,
        // as later records would lie further out still.
        if (at > left - kEncodingRecordSize) {
            TWarningCollector::AddFmt(u"cmap. Encoding record %d of %d lies beyond the table's %d bytes.",
                                      {i, numTables, left});
            break;
        }
        TCmapEncodingRecord record;
        reader.ReadRecord(at, kCmapEncodingRecordLayout, record);
        const uint16_t platformID = record.platformID;
        const uint16_t encodingID = record.encodingID;
        const int64_t offset = record.subtableOffset;
        // At least the two bytes of the format word must be there. This comes before the pair is
        // noted, so a record with a bad offset does not block a later, usable record of the same
        // pair.
        if (offset > left - 2) {
            TWarningCollector::AddFmt(
                u"cmap. The subtable of PID %d PSEID %d at offset %d lies beyond the table's "
                u"%d bytes.",
                {platformID, encodingID, offset, left});
            continue;
        }
        // The pair is entered first and the platform tested second. A repeated Macintosh pair
        // therefore passes and gets an entry of its own.
        if (!pairsRead.emplace(platformID, encodingID).second && platformID != 1) {
            TWarningCollector::AddFmt(
                u"CmapEncodingSubTable with PlatFormID %d and PlatformSpecificEncodingID %d already exists",
                {platformID, encodingID});
            continue;
        }
        auto entry = std::make_unique<TCmapEncodingTableEntry>(platformID, encodingID);
        TCmapEncodingSubTable* subTable = entry->CmapEncodingSubTable.get();
        entries.push_back(std::move(entry));
        // The subtable gets the bytes up to the end of the table and finds its own length. Records
        // that share an offset are parsed separately, so editing one leaves the other alone;
        // saving joins them again if they are still equal. The budget is passed on from record to
        // record and so limits the table as a whole.
        subTable->LoadFromBytes(table.subspan(static_cast<size_t>(offset)), numGlyphs, budget);
        // From here on the characters are Unicode values; codes for which the converter gives a
        // negative result are gone. SaveToStream does the reverse.
        if (const int32_t codePage = CodePageOfRecord(platformID, encodingID)) {
            TCodePageConverter converter(codePage);
            ConvertCharacters(*subTable, [&](int32_t code) { return converter.CharToUnicode(code); });
        }
        // Format 14 has no language field. For the others, a language is kept only in Macintosh
        // records other than Roman; elsewhere it is reported and then set to 0, in that order so
        // that the warning shows the value read.
        if (subTable->FSubTableLanguage != 0 && subTable->SubTableFormat() != 14) {
            if (platformID == 1 && encodingID == 0) {
                TWarningCollector::AddFmt(
                    u"cmap. The Macintosh Roman subtable has a non-zero language value. PID "
                    u"%d PSEID %d LV %d",
                    {platformID, encodingID, subTable->FSubTableLanguage});
                subTable->FSubTableLanguage = 0;
            } else if (platformID != 1) {
                TWarningCollector::AddFmt(
                    u"cmap. A non-mac subtable has a non-zero language value. PID %d PSEID %d LV %d",
                    {platformID, encodingID, subTable->FSubTableLanguage});
                subTable->FSubTableLanguage = 0;
            }
        }
    }
    // The sort has to be stable: Exists takes the last of equal pairs, which with file order kept
    // is the last one in the file.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a->PlatFormID, a->PlatformSpecificEncodingID) <
               std::make_pair(b->PlatFormID, b->PlatformSpecificEncodingID);
    });
    // The list is filled only after the subtables have loaded, so an exception raised by one of
    // them frees the local entries and leaves the table empty.
    for (auto& entry : entries) {
        CmapMappingTable->EncodingTableEntries.Add(std::move(entry));
    }
}

void TTableCmap::SaveToStream(TStream& aStream) {
    const int32_t count = NumberOfEncodingTables();
    std::vector<uint8_t> header;
    header.reserve(static_cast<size_t>(kCmapHeader + kEncodingRecordSize * count));
    kCmapHeaderLayout.Append(header, TCmapHeader{FTableVersionNumber, static_cast<uint16_t>(count)});
    // Each record's subtable serialized; a subtable equal to an earlier one is stored once.
    std::vector<std::unique_ptr<TMemoryStream>> streams;
    std::vector<uint32_t> offsets(static_cast<size_t>(count));
    // Subtables start right behind the records: with three records at 4 + 3 * 8 = 28. It is 64
    // bits wide so that passing the 32-bit limit shows instead of wrapping round.
    uint64_t nextOffset = kCmapHeader + kEncodingRecordSize * static_cast<uint64_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        TCmapEncodingTableEntry* entry = GetCmapEncodingTableEntry(i);
        TMemoryStream& stream = *streams.emplace_back(std::make_unique<TMemoryStream>());
        if (const int32_t codePage = CodePageOfRecord(entry->PlatFormID, entry->PlatformSpecificEncodingID)) {
            // The live subtable stays in Unicode; a copy gets the code page's codes.
            TCmapEncodingSubTable copy;
            // Copied member by member, not with Assign: Assign goes through the file form, which
            // would drop mappings the format cannot hold while they are still in Unicode.
            copy.CharacterToGlyphIndexMappings = entry->CmapEncodingSubTable->CharacterToGlyphIndexMappings;
            copy.fUnicodeVariationSequences = entry->CmapEncodingSubTable->fUnicodeVariationSequences;
            copy.FSubTableLanguage = entry->CmapEncodingSubTable->FSubTableLanguage;
            copy.FSubTableFormat = entry->CmapEncodingSubTable->FSubTableFormat;
            TCodePageConverter converter(codePage);
            // Characters for which the converter gives a negative result are missing from the file
            // but stay in the live subtable.
            ConvertCharacters(copy, [&](int32_t c) { return converter.UnicodeToChar(c); });
            copy.SaveToStream(stream);
            // Saving the copy sorted the copy alone. The live mappings are sorted here so that
            // they end up ordered as in the other branch, where the save sorts them itself.
            entry->CmapEncodingSubTable->CharacterToGlyphIndexMappings.SortTheMappings();
        } else {
            entry->CmapEncodingSubTable->SaveToStream(stream);
        }
        // The cast loses nothing, as the previous turn raised an exception if the offset had
        // passed 32 bits.
        offsets[static_cast<size_t>(i)] = static_cast<uint32_t>(nextOffset);
        for (int32_t j = 0; j < i; ++j) {
            TMemoryStream& earlier = *streams[static_cast<size_t>(j)];
            // Size 0 marks a stream cleared as a duplicate; the one it equals stands earlier and
            // has been compared already. With sizes 100, 60 and a third equal to the first, the
            // offsets become 28, 128 and 28, and the table ends at 188.
            if (earlier.Size() > 0 && SameMemoryStreams(earlier, stream)) {
                stream.Clear();
                offsets[static_cast<size_t>(i)] = offsets[static_cast<size_t>(j)];
                break;
            }
        }
        nextOffset += static_cast<uint64_t>(stream.Size());
        if (nextOffset > 0xFFFFFFFFu) {
            RaiseFontException(u"The 'cmap' table exceeds the 4 GiB its offsets reach.");
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const TCmapEncodingTableEntry* entry = GetCmapEncodingTableEntry(i);
        kCmapEncodingRecordLayout.Append(header, TCmapEncodingRecord{entry->PlatFormID,
                                                                     entry->PlatformSpecificEncodingID,
                                                                     offsets[static_cast<size_t>(i)]});
    }
    aStream.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
    for (const auto& stream : streams) {
        // Duplicates were emptied above. Skipping them matches the offsets, which were counted
        // without them.
        if (stream->Size() > 0) {
            aStream.WriteBuffer(stream->Memory(), stream->Size());
        }
    }
}

// This is more than a query: records with empty subtables are deleted first, so pointers to them
// become invalid and record indexes may shift.
bool TTableCmap::IsEmpty() {
    CmapMappingTable->RemoveEmptyEncodingTables();
    return NumberOfEncodingTables() == 0;
}

void TTableCmap::AddNewPlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) {
    CmapMappingTable->AddNewPlatform(PlatformID, PlatformSpecificEncodingID);
}

// Format 13 maps a whole range of characters to one glyph, which suits a last-resort font, where
// large blocks share a glyph.
void TTableCmap::AddForLastResort() {
    CmapMappingTable->AddNewPlatform(3, 10, 13);
}

// Maps the character to the glyph in the existing records; it creates none. Mappings are appended
// without a duplicate check, so a character already mapped keeps its earlier glyph, both in
// lookups and in the saved file.
void TTableCmap::AddCharacterEx(int32_t aGlyphIndex, uint32_t aCodepoint, bool aIsUnicodeFont) {
    int32_t macCode = -1;
    if (aIsUnicodeFont) {
        // These control codes keep their own value as Macintosh code and do not go through
        // UnicodeToMacRoman.
        if (aCodepoint == 0 || aCodepoint == 8 || aCodepoint == 9 || aCodepoint == 13 || aCodepoint == 29) {
            macCode = static_cast<int32_t>(aCodepoint);
        } else if (aCodepoint <= 0x10FFFF) {
            macCode = UnicodeToMacRoman(static_cast<int32_t>(aCodepoint));
        }
    } else if (aCodepoint >= kSymbolBase && aCodepoint <= kSymbolBase + 0xFF) {
        macCode = static_cast<int32_t>(aCodepoint - kSymbolBase);
    }
    for (TCmapEncodingTableEntry* entry : CmapMappingTable->EncodingTableEntries) {
        TCmapEncodingSubTable& subTable = *entry->CmapEncodingSubTable;
        if (entry->PlatFormID == 1) {
            // Code 240 is given to glyph 0, whichever glyph was passed in.
            if (macCode == 240) {
                subTable.AddCharacterToGlyphIndexMappings(0, 240);
            } else if (macCode >= 0) {
                subTable.AddCharacterToGlyphIndexMappings(aGlyphIndex, macCode);
            }
        } else if (aCodepoint <= 0xFFFF || subTable.SupportsSupplementaryPlanes()) {
            subTable.AddCharacterToGlyphIndexMappings(aGlyphIndex, static_cast<int32_t>(aCodepoint));
        }
    }
}

TCmapEncodingSubTable* TTableCmap::GetCmapEncodingSubTable(uint16_t PlatformID,
                                                           uint16_t PlatformSpecificEncodingID) const {
    TCmapEncodingTableEntry* entry = CmapMappingTable->Exists(PlatformID, PlatformSpecificEncodingID);
    return entry ? entry->CmapEncodingSubTable.get() : nullptr;
}

TCmapEncodingTableEntry*
TTableCmap::GetCmapEncodingTableEntryFromPP(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) const {
    return CmapMappingTable->Exists(PlatformID, PlatformSpecificEncodingID);
}

int32_t TTableCmap::GetEncodingEntry(int32_t Index) const {
    const TCmapEncodingTableEntry* entry = GetCmapEncodingTableEntry(Index);
    // The platform is in the low 16 bits and the encoding in the high 16: (3, 1) gives 0x00010003.
    return static_cast<int32_t>(uint32_t{entry->PlatFormID} | uint32_t{entry->PlatformSpecificEncodingID}
                                                                  << 16);
}

int32_t TTableCmap::GetGlyphIndexFromUnicodeCharMapping(int32_t aCodePoint) const {
    const TCmapEncodingSubTable* subTable =
        aCodePoint > 0xFFFF ? GetCmapEncodingSubTable(3, 10) : GetCmapEncodingSubTable(3, 1);
    return subTable ? subTable->GetGlyphIndex(aCodePoint) : -1;
}

int32_t TTableCmap::GetGlyphIndexFromMacCharMapping(int32_t aCharCode) const {
    const TCmapEncodingSubTable* subTable = GetCmapEncodingSubTable(1, 0);
    return subTable ? subTable->GetGlyphIndex(aCharCode) : -1;
}

int32_t TTableCmap::GetGlyphIndexFromSymbolCharMapping(int32_t aCode) const {
    const TCmapEncodingSubTable* subTable = GetCmapEncodingSubTable(3, 0);
    return subTable ? subTable->GetGlyphIndex(aCode + static_cast<int32_t>(kSymbolBase)) : -1;
}

int32_t TTableCmap::GetFirstUnicodeCharMappingFromGlyphIndex(int32_t aGlyphIndex) const {
    const TCmapEncodingSubTable* subTable = GetCmapEncodingSubTable(3, 1);
    return subTable ? subTable->GlyphsFirstMapping(aGlyphIndex) : -1;
}

int32_t TTableCmap::GetFirstSymbolCharMappingFromGlyphIndex(int32_t aGlyphIndex) const {
    const TCmapEncodingSubTable* subTable = GetCmapEncodingSubTable(3, 0);
    if (!subTable) {
        return -1;
    }
    const int32_t code = subTable->GlyphsFirstMapping(aGlyphIndex);
    // 0xF041 is returned as 0x41. Codes below the base are returned unchanged, and so is the -1
    // for a glyph without a mapping.
    return code >= static_cast<int32_t>(kSymbolBase) ? code - static_cast<int32_t>(kSymbolBase) : code;
}

// aGlyphIndex is input as well as output: a glyph below the value passed in counts as not found.
// With 5 passed in and the character mapped to 3, the result is false and aGlyphIndex stays 5.
// Pass 0 to accept whatever glyph is mapped.
bool TTableCmap::GetGlyphIndexFromCharMapping(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID,
                                              int32_t aCharacter, uint16_t& aGlyphIndex) const {
    const TCmapEncodingSubTable* subTable = GetCmapEncodingSubTable(PlatformID, PlatformSpecificEncodingID);
    if (!subTable) {
        return false;
    }
    const int32_t glyph = subTable->GetGlyphIndex(aCharacter);
    if (glyph < 0 || glyph < aGlyphIndex) {
        return false;
    }
    aGlyphIndex = static_cast<uint16_t>(glyph);
    return true;
}

int32_t TTableCmap::GetGlyphIndexFromAdobeStandardEncodingVector(int32_t aCode) const {
    const int32_t unicode = StandardEncodingToUnicode(aCode);
    if (unicode < 0) {
        return -1;
    }
    const int32_t glyph = GetGlyphIndexFromUnicodeCharMapping(unicode);
    // Glyph 0 counts as found; the Macintosh record is tried only if the Unicode record is missing
    // or does not map the character.
    if (glyph != -1) {
        return glyph;
    }
    return GetGlyphIndexFromMacCharMapping(UnicodeToMacRoman(unicode));
}

void TTableCmap::GetMinMaxIndexValues(int32_t& FirstIndex, int32_t& LastIndex, int32_t& FirstCharIndexIndex,
                                      int32_t& LastCharIndexIndex) const {
    // FirstIndex and LastIndex are characters, the other two the glyphs at these ends. 0 means a
    // bound not yet set, so these values must be in place before the subtables widen the range. If
    // (3, 1) spans 0x20 .. 0x2122 and (3, 10) reaches 0x1F600, the result is 0x20 .. 0x1F600.
    FirstIndex = 0;
    LastIndex = 0;
    FirstCharIndexIndex = -1;
    LastCharIndexIndex = -1;
    const TCmapEncodingSubTable* basic = GetCmapEncodingSubTable(3, 0);
    if (!basic) {
        basic = GetCmapEncodingSubTable(3, 1);
    }
    if (basic) {
        basic->GetMinMaxIndexValues(FirstIndex, LastIndex, FirstCharIndexIndex, LastCharIndexIndex);
    }
    if (const TCmapEncodingSubTable* full = GetCmapEncodingSubTable(3, 10)) {
        full->GetMinMaxIndexValues(FirstIndex, LastIndex, FirstCharIndexIndex, LastCharIndexIndex);
    }
}

void TTableCmap::Add(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID, int32_t GlyphIndex,
                     int32_t Character) {
    CmapMappingTable->AddMapping(PlatformID, PlatformSpecificEncodingID, GlyphIndex, Character);
}

void TTableCmap::DeletePlatform(uint16_t PlatformID, uint16_t PlatformSpecificEncodingID) {
    CmapMappingTable->Remove(PlatformID, PlatformSpecificEncodingID);
}

// Has to go along with the removal of the glyph itself, and once per glyph: higher indexes move
// down by one in each call.
void TTableCmap::DeleteGlyphMappings(int32_t TheGlyphIndex) {
    for (TCmapEncodingTableEntry* entry : CmapMappingTable->EncodingTableEntries) {
        entry->CmapEncodingSubTable->DeleteGlyphMappings(TheGlyphIndex);
    }
}

void TTableCmap::InsertGlyphMappings(int32_t TheGlyphIndex) {
    for (TCmapEncodingTableEntry* entry : CmapMappingTable->EncodingTableEntries) {
        entry->CmapEncodingSubTable->InsertGlyphMappings(TheGlyphIndex);
    }
}

void TTableCmap::Swap(int32_t Index1, int32_t Index2) {
    for (TCmapEncodingTableEntry* entry : CmapMappingTable->EncodingTableEntries) {
        entry->CmapEncodingSubTable->Swap(Index1, Index2);
    }
}

bool TTableCmap::RemoveInvalidMappings(int32_t NumberOfGlyphs) {
    bool changed = false;
    for (TCmapEncodingTableEntry* entry : CmapMappingTable->EncodingTableEntries) {
        // The call stands before the "||" so that it runs for every subtable; the other way round,
        // the first change would stop the remaining ones from being checked.
        changed = entry->CmapEncodingSubTable->RemoveInvalidMappings(NumberOfGlyphs) || changed;
    }
    return changed;
}

void TTableCmap::ChangePlatform(uint16_t PlatformID, uint16_t SourcePlatformSpecificEncodingID,
                                uint16_t DestPlatformSpecificEncodingID) {
    // The Macintosh mappings are copied first: (1, 0) itself may be the record replaced.
    std::vector<TCharacterToGlyphIndexMapping> mac;
    if (const TCmapEncodingSubTable* macRoman = GetCmapEncodingSubTable(1, 0)) {
        mac = macRoman->CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList;
    }
    // Removing before adding lets source and destination be the same pair, which gives a fresh
    // record instead of a refusal.
    CmapMappingTable->Remove(PlatformID, SourcePlatformSpecificEncodingID);
    TCmapEncodingSubTable* subTable = CmapMappingTable->Add(PlatformID, DestPlatformSpecificEncodingID);
    // Null means the destination pair already had a record, which then stays as it was.
    if (!subTable) {
        return;
    }
    subTable->SetSubTableFormat(4);
    if (PlatformID != 3 || (DestPlatformSpecificEncodingID != 0 && DestPlatformSpecificEncodingID != 1)) {
        return;
    }
    // Goes backwards, so the new list is in reverse order until it is sorted. If several codes map
    // to one glyph, GlyphsFirstMapping returns the one that came last in the Macintosh list.
    for (auto it = mac.rbegin(); it != mac.rend(); ++it) {
        const int32_t unicode = MacRomanToUnicode(it->Character);
        // Code 0 and codes without a Unicode value are left out for the symbol record too,
        // although the Unicode value is not stored there. Macintosh code 0x80 becomes 0xF080 in
        // (3, 0) and U+00C4 in (3, 1).
        if (it->GlyphIndex != 0 && unicode > 0) {
            subTable->AddCharacterToGlyphIndexMappings(it->GlyphIndex,
                                                       DestPlatformSpecificEncodingID == 0
                                                           ? it->Character + static_cast<int32_t>(kSymbolBase)
                                                           : unicode);
        }
    }
}

void TTableCmap::CopyFromMacintoshRomanToSymbol() {
    const TCmapEncodingSubTable* macRoman = GetCmapEncodingSubTable(1, 0);
    TCmapEncodingSubTable* symbol = GetCmapEncodingSubTable(3, 0);
    // Both records must exist; nothing is created here. Unlike ChangePlatform, this keeps the
    // record and replaces its mappings, so pointers to the subtable stay valid.
    if (!macRoman || !symbol || macRoman == symbol) {
        return;
    }
    const std::vector<TCharacterToGlyphIndexMapping> mac =
        macRoman->CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList;
    symbol->Clear();
    symbol->SetSubTableFormat(4);
    for (auto it = mac.rbegin(); it != mac.rend(); ++it) {
        if (it->GlyphIndex != 0 && MacRomanToUnicode(it->Character) > 0) {
            symbol->AddCharacterToGlyphIndexMappings(it->GlyphIndex,
                                                     it->Character + static_cast<int32_t>(kSymbolBase));
        }
    }
}

// To be asked before saving. Format4CutCount sorts the mappings of the subtables it is asked for,
// and the loop ends at the first one that would be cut.
bool TTableCmap::Format4SubtablesCut() {
    for (TCmapEncodingTableEntry* entry : CmapMappingTable->EncodingTableEntries) {
        if (entry->CmapEncodingSubTable->SubTableFormat() == 4 &&
            entry->CmapEncodingSubTable->Format4CutCount() > 0) {
            return true;
        }
    }
    return false;
}

void TTableCmap::SaveGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const {
    // The records are not named in the stream, only their order tells them apart, so
    // LoadGlyphMappingsFromStream has to walk the same records in the same direction. A glyph
    // mapped from 0x41 in both of two records takes 12 bytes: the count 1 and the 32-bit
    // character, twice.
    for (int32_t i = NumberOfEncodingTables() - 1; i >= 0; --i) {
        std::vector<int32_t> characters;
        for (const TCharacterToGlyphIndexMapping& m :
             GetCmapEncodingTableEntry(i)
                 ->CmapEncodingSubTable->CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
            if (m.GlyphIndex == aGlyphIndex) {
                characters.push_back(m.Character);
            }
        }
        // The count is a uint16: more mappings to one glyph than it holds are not transferred.
        characters.resize(std::min<size_t>(characters.size(), 0xFFFF));
        WriteUInt16BE(aStream, static_cast<uint16_t>(characters.size()));
        for (int32_t c : characters) {
            StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(c));
        }
    }
}

void TTableCmap::LoadGlyphMappingsFromStream(TStream& aStream, int32_t aGlyphIndex) {
    for (int32_t i = NumberOfEncodingTables() - 1; i >= 0; --i) {
        const TCmapEncodingTableEntry* entry = GetCmapEncodingTableEntry(i);
        const uint16_t platformID = entry->PlatFormID;
        const uint16_t encodingID = entry->PlatformSpecificEncodingID;
        // The count is read for each record, even when it is 0, or the following records would
        // read from the wrong place.
        const uint16_t count = ReadUInt16BE(aStream);
        for (uint16_t k = 0; k < count; ++k) {
            // The pair is known to exist, so AddMapping creates no record and the index i keeps
            // its meaning during the loop.
            CmapMappingTable->AddMapping(platformID, encodingID, aGlyphIndex,
                                         static_cast<int32_t>(StreamReadULongBigEndian(aStream)));
        }
    }
}

// For a font whose records may differ: each mapping carries its platform and encoding, and one
// count covers them all. Two mappings take 2 + 2 * 8 = 18 bytes.
void TTableCmap::SaveToOtherFontGlyphMappingsToStream(TStream& aStream, int32_t aGlyphIndex) const {
    struct TFound {
        uint16_t PlatformID;
        uint16_t EncodingID;
        int32_t Character;
    };
    std::vector<TFound> found;
    for (int32_t i = NumberOfEncodingTables() - 1; i >= 0; --i) {
        const TCmapEncodingTableEntry* entry = GetCmapEncodingTableEntry(i);
        for (const TCharacterToGlyphIndexMapping& m :
             entry->CmapEncodingSubTable->CharacterToGlyphIndexMappings.CharacterToGlyphIndexMappingsList) {
            if (m.GlyphIndex == aGlyphIndex) {
                found.push_back({entry->PlatFormID, entry->PlatformSpecificEncodingID, m.Character});
            }
        }
    }
    // The limit applies to the sum over the records. As they are collected from the last to the
    // first, what is cut off comes from the front of the list.
    found.resize(std::min<size_t>(found.size(), 0xFFFF));
    WriteUInt16BE(aStream, static_cast<uint16_t>(found.size()));
    for (const TFound& f : found) {
        WriteUInt16BE(aStream, f.PlatformID);
        WriteUInt16BE(aStream, f.EncodingID);
        StreamWriteULongBigEndian(aStream, static_cast<uint32_t>(f.Character));
    }
}

} // namespace qm
