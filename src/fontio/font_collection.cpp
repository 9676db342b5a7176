/*
 * Reads font collections, lists the naming data of their members and writes chosen members out as
 * standalone sfnt fonts. Listing and extraction both start from the collection header, return
 * quietly when it is not a collection or holds no fonts, and raise when the offset list is cut
 * short. They then seek to a member's table directory and let a fresh member object read from
 * there, in the collection's own stream. Extraction picks members by the Selected flags of the
 * list that listing fills, matched by index alone, so listing has to come first.
 */
#include "fontio/font_collection.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/table_order.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/os2_table.h"
#include "sfnt/raw_table_holders.h"
#include "ui/dialogs/progress_thread.h"

#include <string_view>

namespace qm {

namespace {

constexpr std::u16string_view kNotAValidFontFile = u"This is not a valid font file.";
constexpr int64_t kMinimumCollectionFileSize = 200;
// Byte offset of checkSumAdjustment inside a head table, behind the two 32-bit fields for version
// and fontRevision.
constexpr int64_t kCollectionHeadCheckSumAdjustmentOffset = 8;
// The sfnt constant from which the sum of the whole file is subtracted, so that the finished file,
// adjustment included, sums to exactly this value.
constexpr uint32_t kCollectionChecksumMagic = 0xB1B0AFBA;

// The collection header at the start of the stream when it carries the tag and version 1.0 or 2.0.
bool ReadValidCollectionDirectory(TStream& aStream, TCollectionDirectory& aDirectory) {
    // The header sits at the very start, whatever position the caller left the stream at.
    aStream.SetPosition(0);
    // An empty text means the header could be read. A short offset list is not judged here: the
    // callers test Complete() after this.
    if (!ReadCollectionDirectory(aStream, aDirectory).empty()) {
        return false;
    }
    const TCollectionHeader& header = aDirectory.Header;
    return header.ttcTag == Tag("ttcf") && (header.majorVersion == 1 || header.majorVersion == 2) &&
           header.minorVersion == 0;
}

// The header promises more member offsets than the stream holds: nothing of the members can be trusted.
[[noreturn]] void RaiseCollectionOffsetsMissing(const TCollectionDirectory& aDirectory,
                                                const std::u16string& aFilename) {
    const std::u16string message =
        Format(u"The collection header promises %u fonts, but the file holds only %d table directory "
               u"offsets (numFonts)",
               {aDirectory.Header.numFonts, static_cast<int32_t>(aDirectory.TableDirectoryOffsets.size())});
    // A plain stream has no name, so the message then stands alone; for a file it is prefixed with
    // the path.
    if (aFilename.empty()) {
        RaiseFontException(message + u".");
    }
    RaiseFontExceptionFmt(u"%s: %s.", {aFilename, message});
}

// The member's table directory at the stream's position, every record of it present.
TTableDirectory ReadMemberTableDirectory(TStream& aStream) {
    TTableDirectory directory;
    const std::u16string_view cut = ReadTableDirectory(aStream, directory);
    if (!cut.empty()) {
        RaiseFontExceptionFmt(u"Failed to read the table directory of a collection font: %s", {cut});
    }
    // The directory can hold fewer records than its offset table announces. The count read is then
    // the zero-based index of the first missing one: after three good records the message names
    // record 3.
    if (!directory.Complete()) {
        RaiseFontExceptionFmt(u"Failed to read the table directory of a collection font: table record %d",
                              {static_cast<int32_t>(directory.Records.size())});
    }
    return directory;
}

// The bytes of one table of the collection; a table that reaches beyond the stream is refused before
// anything is read.
std::unique_ptr<TBytesStream> ReadCollectionTableBytes(TStream& aStream, const TTableRecord& aRecord) {
    const int64_t size = aStream.Size();
    // Both tests run in 64 bits and compare the length with what is left behind the offset, so
    // 32-bit fields cannot wrap around. In a stream of 1000 bytes, offset 900 with length 100
    // passes and length 101 is refused.
    if (static_cast<int64_t>(aRecord.offset) > size ||
        static_cast<int64_t>(aRecord.length) > size - static_cast<int64_t>(aRecord.offset)) {
        RaiseFontException(kNotAValidFontFile);
    }
    // Allocated only after the range check, so a wrong length cannot ask for more memory than the
    // stream has bytes.
    std::vector<uint8_t> bytes(aRecord.length);
    aStream.SetPosition(aRecord.offset);
    aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // The table gets a stream of its own that begins at position 0, so its parser can count from
    // the table's start and not from the collection's.
    auto stream = std::make_unique<TBytesStream>(bytes);
    stream->SetPosition(0);
    return stream;
}

// Both sides go through NormalizeTag, so tags that differ only in what it evens out count as the
// same table.
bool IsTableTag(const TTag& aTag, const TTag& aExpected) {
    return NormalizeTag(aTag) == NormalizeTag(aExpected);
}

// A path without a slash is returned whole.
std::u16string FileNameWithoutFolder(const std::u16string& aPath) {
    const size_t slash = aPath.find_last_of(u'/');
    return slash == std::u16string::npos ? aPath : aPath.substr(slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TTrueTypeCollectionFont

TTrueTypeCollectionFont::TTrueTypeCollectionFont()
    : FontTables(std::make_unique<TFontTables>()),
      PreferredTableOffsetOrderStringList(BuiltinTableOffsetOrder(false)) {}

// Defaulted here and not in the header, where TFontTables is only declared: the unique_ptr needs
// the complete type to delete it.
TTrueTypeCollectionFont::~TTrueTypeCollectionFont() = default;

int32_t TTrueTypeCollectionFont::NumberOfTables() const {
    return FontTables->Count();
}

// The pointer is borrowed; the table stays owned by FontTables.
TFontTable* TTrueTypeCollectionFont::FontTableHead() const {
    return FontTables->TableByName(TTableHead::kTableTag);
}

TFontTable* TTrueTypeCollectionFont::FontTableName() const {
    return FontTables->TableByName(TTableName::kTableTag);
}

TFontTable* TTrueTypeCollectionFont::FontTableOS_2() const {
    return FontTables->TableByName(TTableOS_2::kTableTag);
}

// Adds the member's tables in directory order to whatever FontTables already holds, so one object
// serves for one member: a second load would meet the same tags again.
void TTrueTypeCollectionFont::LoadFromStream(TStream& fsFont) {
    const TTableDirectory directory = ReadMemberTableDirectory(fsFont);
    FVersion = directory.OffsetTable.sfntVersion;
    for (const TTableRecord& record : directory.Records) {
        std::unique_ptr<TBytesStream> bytes = ReadCollectionTableBytes(fsFont, record);
        std::unique_ptr<TFontTable> table;
        // A typed head is what SaveToStream's dynamic_cast needs in order to clear the old
        // checksum adjustment before writing.
        if (IsTableTag(record.tableTag, TTableHead::kTableTag)) {
            table = std::make_unique<TTableHead>(TTableHead::kTableTag);
        } else if (IsTableTag(record.tableTag, TTableName::kTableTag)) {
            table = std::make_unique<TTableName>(TTableName::kTableTag);
        } else {
            table = std::make_unique<TTableOTBase>(record.tableTag);
        }
        table->LoadFromStream(*bytes);
        if (IsTableTag(record.tableTag, Tag("glyf"))) {
            fTrueTypeBasedOutlines = true;
        }
        FontTables->Add(std::move(table));
    }
}

// Walks the whole directory but parses only name and OS/2. The list item is built after the loop,
// because its font type depends on a glyf record that may come anywhere in the directory.
void TTrueTypeCollectionFont::ExtractFontNameFromStream(TStream& fsFont,
                                                        TGeneralFontInfoList& TheGeneralFontInfoList) {
    const TTableDirectory directory = ReadMemberTableDirectory(fsFont);
    FVersion = directory.OffsetTable.sfntVersion;
    for (const TTableRecord& record : directory.Records) {
        const int64_t size = fsFont.Size();
        // Tables that are not read are range-checked too, so a member with a cut table is refused
        // at listing just as LoadFromStream would refuse it.
        if (static_cast<int64_t>(record.offset) > size ||
            static_cast<int64_t>(record.length) > size - static_cast<int64_t>(record.offset)) {
            RaiseFontException(kNotAValidFontFile);
        }
        std::unique_ptr<TFontTable> table;
        if (IsTableTag(record.tableTag, Tag("glyf"))) {
            fTrueTypeBasedOutlines = true;
        } else if (IsTableTag(record.tableTag, TTableName::kTableTag)) {
            table = std::make_unique<TTableName>(TTableName::kTableTag);
        } else if (IsTableTag(record.tableTag, TTableOS_2::kTableTag)) {
            table = std::make_unique<TTableOS_2>(TTableOS_2::kTableTag);
        }
        // Still null for glyf and for tables the list does not need; their bytes are not read.
        if (table) {
            table->LoadFromStream(*ReadCollectionTableBytes(fsFont, record));
            FontTables->Add(std::move(table));
        }
    }

    auto item = std::make_unique<TGeneralFontInfoItem>();
    item->FVFontType = fTrueTypeBasedOutlines ? TFontDataType::fdtTrueTypeCollectionTT
                                              : TFontDataType::fdtTrueTypeCollectionCFF;
    // An item is appended even when one of these casts gives null, so that item i keeps standing
    // for member i, which SaveExtracted relies on.
    if (auto* name = dynamic_cast<TTableName*>(FontTableName())) {
        name->AddFontNameInfo(*item, -1, -1);
    }
    if (auto* os2 = dynamic_cast<TTableOS_2*>(FontTableOS_2())) {
        os2->AddGeneralFontInfo(*item);
    }
    TheGeneralFontInfoList.Add(std::move(item));
}

// Works in two passes, because the directory comes first in the file while its checksums, offsets
// and lengths are known only after the tables are written. Offsets count from the starting
// position, so the font need not begin at position 0. The stream must allow seeking and reading
// back, since checksums are taken from the written bytes.
void TTrueTypeCollectionFont::SaveToStream(TStream& sTrueTypeFont) {
    const int64_t start = sTrueTypeFont.Position();
    const int32_t numTables = FontTables->Count();
    // The offset table stores the count in 16 bits.
    if (numTables > 0xFFFF) {
        RaiseFontExceptionFmt(u"Too many tables for an sfnt font: %d", {numTables});
    }
    // By the sfnt rules 12 tables with records of 16 bytes give searchRange 128, entrySelector 3
    // and rangeShift 64.
    const TBinarySearchHeader search =
        CalcBinarySearchHeader(numTables, static_cast<int32_t>(kTableRecordLayout.Size));
    std::vector<uint8_t> directory(kOffsetTableLayout.Size + kTableRecordLayout.Size * numTables, 0);
    kOffsetTableLayout.Store(directory,
                             TOffsetTable{FVersion, static_cast<uint16_t>(numTables), search.searchRange,
                                          search.entrySelector, search.rangeShift});
    if (numTables == 0) {
        sTrueTypeFont.WriteBuffer(directory.data(), kOffsetTableLayout.Size);
        return;
    }
    // The unfinished directory, its records still zero, reserves the space so that the first table
    // lands right behind it.
    sTrueTypeFont.WriteBuffer(directory.data(), static_cast<int64_t>(directory.size()));
    // The field must count as zero while head and the whole file are summed; the real value is
    // patched in at the very end.
    if (auto* head = dynamic_cast<TTableHead*>(FontTableHead())) {
        head->SetCheckSumAdjustment(0);
    }

    // This order places only the table data. The place of a record in the directory comes from
    // OffsetTableIndex, so the two orders may differ.
    FontTables->InitialisePreferredTableOffsetOrder(PreferredTableOffsetOrderStringList);
    const TPreferredTableOffsetOrder& order = *FontTables->PreferredTableOffsetOrder;
    // Sfnt checksums are taken modulo 2^32; the wide sum is cut to its low 32 bits when the
    // adjustment is computed.
    uint64_t totalChecksum = 0;
    // Stays -1 when there is no head long enough to hold the field, and the final patch is then
    // left out.
    int64_t checksumAdjustment = -1;
    int64_t next = sTrueTypeFont.Position();
    for (int32_t i = 0; i < order.Count(); ++i) {
        const TPreferredTableOffsetOrderItem& item = *order.Get(i);
        TFontTable& table = *item.FontTable;
        // Taking a checksum may leave the stream elsewhere, so the write position is set anew for
        // every table.
        sTrueTypeFont.SetPosition(next);
        table.SaveToStream(sTrueTypeFont);
        const int64_t end = sTrueTypeFont.Position();
        if (next - start > 0xFFFFFFFFLL || end - next > 0xFFFFFFFFLL) {
            RaiseFontExceptionFmt(
                u"Table %s does not fit the 32-bit offset and length of an sfnt table record",
                {TagToString(table.TableTag())});
        }
        const bool isHead = IsTableTag(table.TableTag(), TTableHead::kTableTag);
        // The head must reach past the field, 8 + 4 = 12 bytes; patching a shorter one would
        // overwrite bytes behind it.
        if (isHead && end - next >= kCollectionHeadCheckSumAdjustmentOffset + 4) {
            checksumAdjustment = next + kCollectionHeadCheckSumAdjustmentOffset;
            // A head kept as raw bytes may carry the adjustment of the file it came from.
            sTrueTypeFont.SetPosition(checksumAdjustment);
            StreamWriteULongBigEndian(sTrueTypeFont, 0);
            sTrueTypeFont.SetPosition(end);
        }
        static constexpr uint8_t kZeros[4] = {};
        // The outer modulo turns a padding of 4 into 0: an end 13 bytes after the start gets 3
        // zero bytes, an end at 16 gets none.
        const int64_t padding = (4 - (end - start) % 4) % 4;
        sTrueTypeFont.WriteBuffer(kZeros, padding);
        const uint32_t checksum = CalcStreamChecksum(sTrueTypeFont, next, end + padding - next);
        totalChecksum += checksum;
        // The record gives the length without the padding, although the checksum ran over it: the
        // zeros only fill up the last 32-bit word.
        const TTableRecord record{table.TableTag(), checksum, static_cast<uint32_t>(next - start),
                                  static_cast<uint32_t>(end - next)};
        // With the sfnt sizes of 12 and 16 bytes, the record with index 2 goes to byte 12 + 2 * 16
        // = 44.
        const size_t slot = kOffsetTableLayout.Size + kTableRecordLayout.Size * item.OffsetTableIndex;
        kTableRecordLayout.Store(std::span<uint8_t>(directory).subspan(slot), record);
        next = end + padding;
    }
    sTrueTypeFont.SetPosition(start);
    sTrueTypeFont.WriteBuffer(directory.data(), static_cast<int64_t>(directory.size()));
    if (checksumAdjustment >= 0) {
        TBytesStream directoryStream(directory);
        // Adding the directory's checksum to those of the tables gives the sum of the whole file
        // without reading it again. This works because every part is a multiple of four bytes
        // long, so the 32-bit words line up.
        totalChecksum += CalcStreamChecksum(directoryStream, 0, static_cast<int64_t>(directory.size()));
        sTrueTypeFont.SetPosition(checksumAdjustment);
        StreamWriteULongBigEndian(sTrueTypeFont,
                                  kCollectionChecksumMagic - static_cast<uint32_t>(totalChecksum));
    }
    sTrueTypeFont.SetPosition(next);
}

void TTrueTypeCollectionFont::SaveToFile(const std::u16string& Filename) {
    // Built in memory first, since SaveToStream seeks back and reads; an exception there leaves an
    // existing file untouched.
    TMemoryStream stream;
    SaveToStream(stream);
    const std::vector<uint8_t> bytes = stream.ToBytes();
    const int error = WriteFileReplacing(
        NativePath(Filename), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (error != 0) {
        throw EFCreateError(Format(u"Cannot create file \"%s\". %s", {Filename, SysErrorMessage(error)}));
    }
}

// ---------------------------------------------------------------------------------------------------
// TTrueTypeCollection

TTrueTypeCollection::TTrueTypeCollection() = default;
TTrueTypeCollection::~TTrueTypeCollection() = default;

bool TTrueTypeCollection::IsValidTrueTypeCollection(const std::u16string& aFilename, uint32_t& aNumFonts) {
    aNumFonts = 0;
    if (!FileExists(aFilename)) {
        return false;
    }
    try {
        TFileStream file(aFilename, TFileMode::fmOpenRead);
        const int64_t size = file.Size();
        if (size < kMinimumCollectionFileSize) {
            return false;
        }
        TCollectionDirectory directory;
        if (!ReadValidCollectionDirectory(file, directory)) {
            return false;
        }
        aNumFonts = directory.Header.numFonts;
        if (!directory.Complete()) {
            return false;
        }
        for (const uint32_t offset : directory.TableDirectoryOffsets) {
            if (static_cast<int64_t>(offset) > size) {
                return false;
            }
        }
        return true;
    } catch (...) {
        // Failures to open or read end here as well; aNumFonts keeps what was stored before the
        // exception.
        return false;
    }
}

void TTrueTypeCollection::ExtractFontInfoFromFile(const std::u16string& aFilename) {
    TFileStream file(aFilename, TFileMode::fmOpenRead);
    ExtractFontInfo(file, aFilename);
}

void TTrueTypeCollection::ExtractFontInfoFromStream(TStream& fsFont) {
    ExtractFontInfo(fsFont, {});
}

// The list is cleared before anything can fail, so no items of an earlier run survive. An
// exception in a later member leaves the items of the members before it, still without a registry
// name.
void TTrueTypeCollection::ExtractFontInfo(TStream& fsFont, const std::u16string& aFilename) {
    const int64_t size = fsFont.Size();
    // Larger sizes are capped to fit the field: a stream of 3 GB reports 2147483647.
    FFontDataSize = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    TheGeneralFontInfoList.Clear();
    TCollectionDirectory directory;
    if (!ReadValidCollectionDirectory(fsFont, directory) || directory.Header.numFonts == 0) {
        return;
    }
    if (!directory.Complete()) {
        RaiseCollectionOffsetsMissing(directory, aFilename);
    }
    for (const uint32_t offset : directory.TableDirectoryOffsets) {
        fsFont.SetPosition(offset);
        // A new object for each member, because tables and the outline flag accumulate in it.
        TTrueTypeCollectionFont member;
        member.ExtractFontNameFromStream(fsFont, TheGeneralFontInfoList);
    }

    // Every item carries the joined name of all members, so the name is completed in one loop and
    // handed out in a second.
    std::u16string registryName;
    for (int32_t i = 0; i < TheGeneralFontInfoList.Count(); ++i) {
        if (i > 0) {
            registryName += u" & ";
        }
        registryName += TheGeneralFontInfoList.GetGeneralFontInfo(i)->FullFontName();
    }
    registryName += u" (TrueType)";
    for (int32_t i = 0; i < TheGeneralFontInfoList.Count(); ++i) {
        TheGeneralFontInfoList.GetGeneralFontInfo(i)->SetFontNameForRegistry(registryName);
    }
}

void TTrueTypeCollection::SaveExtractedTrueTypeFontsToFileFromFile(
    const std::u16string& aFilename, const std::u16string& aDestFolder,
    const std::u16string& aDestPrefixFilename) {
    TFileStream file(aFilename, TFileMode::fmOpenRead);
    SaveExtracted(file, aDestFolder, aDestPrefixFilename, aFilename);
}

void TTrueTypeCollection::SaveExtractedTrueTypeFontsToFileFromStream(
    TStream& fsFont, const std::u16string& aDestFolder, const std::u16string& aDestPrefixFilename) {
    SaveExtracted(fsFont, aDestFolder, aDestPrefixFilename, {});
}

bool TTrueTypeCollection::CallingThreadTerminated() const {
    return CallingThread != nullptr && CallingThread->Terminated();
}

void TTrueTypeCollection::DoProgress(const std::u16string& aText, int32_t aPercentage) {
    // Calling an empty std::function would throw, so an unset handler is skipped.
    if (FOnProgress) {
        FOnProgress(*this, aText, aPercentage);
    }
}

void TTrueTypeCollection::SaveExtracted(TStream& fsFont, const std::u16string& aDestFolder,
                                        const std::u16string& aDestPrefixFilename,
                                        const std::u16string& aFilename) {
    std::u16string folder = aDestFolder;
    if (folder.empty() || folder.back() != u'/') {
        folder += u'/';
    }
    TCollectionDirectory directory;
    if (!ReadValidCollectionDirectory(fsFont, directory) || directory.Header.numFonts == 0) {
        return;
    }
    if (!directory.Complete()) {
        RaiseCollectionOffsetsMissing(directory, aFilename);
    }
    const int32_t members = static_cast<int32_t>(directory.TableDirectoryOffsets.size());
    const int32_t listed = TheGeneralFontInfoList.Count();
    // The list may be shorter than the collection, or empty if nothing was listed; members without
    // an item count as not selected.
    auto isSelected = [&](int32_t j) {
        return j < listed && TheGeneralFontInfoList.GetGeneralFontInfo(j)->Selected;
    };
    int32_t selected = 0;
    for (int32_t j = 0; j < members; ++j) {
        selected += isSelected(j) ? 1 : 0;
    }
    // Besides saving work, this keeps the divisions by selected below from dividing by zero.
    if (selected == 0) {
        return;
    }
    // Each selected member gets an equal share of the percentage, reported at one and two thirds
    // of it. With three selected, step is 33 and the reports are 11 and 22, then 44 and 55, then
    // 77 and 88.
    const int32_t step = 100 / selected;
    int32_t done = 0;
    for (int32_t j = 0; j < members; ++j) {
        if (!isSelected(j)) {
            continue;
        }
        // The number is the member's index in the collection, not a running count: selecting
        // members 0 and 2 gives names ending in 0 and 2.
        const std::u16string fileName = folder + aDestPrefixFilename + IntToStr(j) + u".ttf";
        const int32_t base = done * 100 / selected;
        DoProgress(u"Extract font " + TheGeneralFontInfoList.GetGeneralFontInfo(j)->FullFontName(),
                   base + step / 3);
        TTrueTypeCollectionFont member;
        // Tested after each progress call, so a handler that ends the thread takes effect before
        // the next step. While the thread is terminated the loop still runs on and reports, but
        // reads and writes nothing.
        if (!CallingThreadTerminated()) {
            fsFont.SetPosition(directory.TableDirectoryOffsets[static_cast<size_t>(j)]);
            member.LoadFromStream(fsFont);
        }
        DoProgress(u"Saving font file " + FileNameWithoutFolder(fileName), base + 2 * step / 3);
        if (!CallingThreadTerminated()) {
            member.SaveToFile(fileName);
        }
        ++done;
    }
}

} // namespace qm
