/*
 * Finds out what kind of font a file holds, and its names, from the table directory and a few
 * small tables, without loading the whole font. A separate check opens a file and answers whether
 * it looks like a single font at all. Extraction walks the directory once, noting which tables
 * exist, taking the preferred Windows encoding from cmap and loading the name and OS/2 tables. The
 * font type is settled after that walk, and the names are filled in last because they depend on
 * both the encoding and the type.
 */
#include "fontio/quick_font_info.h"

#include "fontdata/names/name_table.h"
#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/garbage_collector.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/font_table_list.h"
#include "sfnt/os2_table.h"

#include <string_view>
#include <vector>

namespace qm {

namespace {

constexpr uint32_t kQuickInfoVersionTrueType = 0x00010000;
constexpr uint32_t kQuickInfoVersionOTTO = 0x4F54544F; // 'OTTO'
constexpr uint32_t kQuickInfoVersionTOOT = 0x544F4F54; // 'TOOT', the byte-swapped form
constexpr int64_t kMinimumSingleFontFileSize = 200;
// These limits apply to files whose extension is neither .ttf nor .otf; the check asks less of
// files that carry one of those.
constexpr uint16_t kStrictMinimumTables = 6;
constexpr uint16_t kStrictMaximumTables = 40;
constexpr uint16_t kWindowsPlatformID = 3;
constexpr uint16_t kWindowsUnicodeBmpEncodingID = 1;

bool IsCFFVersion(uint32_t aVersion) {
    return aVersion == kQuickInfoVersionOTTO || aVersion == kQuickInfoVersionTOOT;
}

bool IsTag(const TTag& aTag, const TTag& aExpected) {
    return NormalizeTag(aTag) == NormalizeTag(aExpected);
}

// The result includes the dot: "a/Sample.TTF" gives ".ttf". A dot before the last slash belongs to
// a folder, so "fonts.d/sample" gives an empty string.
std::u16string LowerCaseExtension(const std::u16string& aFilename) {
    const size_t slash = aFilename.find_last_of(u'/');
    const size_t dot = aFilename.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
        return {};
    }
    return LowerCase(std::u16string_view(aFilename).substr(dot));
}

// The bytes of one table; a table that reaches beyond the stream is refused before anything is read.
std::vector<uint8_t> ReadQuickInfoTableBytes(TStream& aStream, const TTableRecord& aRecord) {
    const int64_t size = aStream.Size();
    // The offset is tested first, so the subtraction cannot go below zero. In a stream of 1000
    // bytes, a table at 900 with length 200 is refused because only 100 bytes remain.
    if (static_cast<int64_t>(aRecord.offset) > size ||
        static_cast<int64_t>(aRecord.length) > size - static_cast<int64_t>(aRecord.offset)) {
        RaiseFontException(u"This is not a valid font file.");
    }
    // The length is known to fit the stream by now, so a damaged record cannot ask for more memory
    // than the font's own size.
    std::vector<uint8_t> bytes(aRecord.length);
    aStream.SetPosition(aRecord.offset);
    aStream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

} // namespace

TOpenTypeLight::TOpenTypeLight()
    : fFontTables(std::make_unique<TFontTables>()),
      fGeneralFontInfoItem(std::make_unique<TGeneralFontInfoItem>()) {}

TOpenTypeLight::~TOpenTypeLight() = default;

TFontTable* TOpenTypeLight::FontTableHead() const {
    return fFontTables->TableByName(Tag("head"));
}

TFontTable* TOpenTypeLight::FontTableName() const {
    return fFontTables->TableByName(TTableName::kTableTag);
}

TFontTable* TOpenTypeLight::FontTableOS_2() const {
    return fFontTables->TableByName(TTableOS_2::kTableTag);
}

bool TOpenTypeLight::IsValidOpenTypeFont(const std::u16string& Filename) {
    const std::u16string extension = LowerCaseExtension(Filename);
    // Without a familiar extension the content has to prove more: the table count must lie between
    // 6 and 40 and the version must be a known one. A .ttf or .otf file with five tables passes on
    // to the head test, while the same bytes under another extension are refused.
    const bool strict = extension != u".ttf" && extension != u".otf";
    try {
        TFileStream file(Filename, TFileMode::fmOpenRead);
        const int64_t size = file.Size();
        if (size < kMinimumSingleFontFileSize) {
            return false;
        }
        TTableDirectory directory;
        // An empty text means the directory was read without being cut short; anything else names
        // the part that was missing.
        if (!ReadTableDirectory(file, directory).empty()) {
            return false;
        }
        const TOffsetTable& offsetTable = directory.OffsetTable;
        if (strict &&
            (offsetTable.numTables < kStrictMinimumTables || offsetTable.numTables > kStrictMaximumTables ||
             (offsetTable.sfntVersion != kQuickInfoVersionTrueType &&
              !IsCFFVersion(offsetTable.sfntVersion)))) {
            return false;
        }
        for (const TTableRecord& record : directory.Records) {
            // One head record that lies inside the file is enough. The sum is formed in 64 bits so
            // that a large offset and length cannot wrap round to a small end. Other tables are
            // not checked here, so a file accepted now can still be refused by the extraction.
            if (IsTag(record.tableTag, Tag("head")) &&
                static_cast<int64_t>(record.offset) + static_cast<int64_t>(record.length) <= size) {
                return true;
            }
        }
        return false;
    } catch (...) {
        // A file that cannot be opened or read counts as not valid; the caller gets no exception
        // from this block.
        return false;
    }
}

void TOpenTypeLight::ExtractFontInfoFromFile(const std::u16string& Filename) {
    auto file = std::make_unique<TFileStream>(Filename, TFileMode::fmOpenRead);
    ExtractFontInfoFromStream(*file);
    // Extraction leaves the position wherever the last table ended, so the stream is rewound
    // before its ownership passes to the collector. If extraction throws, the stream is closed
    // here instead.
    file->SetPosition(0);
    TGarbageCollector::Collect(std::move(file));
}

void TOpenTypeLight::ExtractFontInfoFromStream(TStream& fsFont) {
    // Everything from an earlier run is dropped first, so one object can serve several fonts. The
    // value -1 means that no Windows cmap entry was found. The previous info item is destroyed
    // when the new one replaces it.
    fPrefPlatformID = -1;
    fPrefPlatformSpecificEncodingID = -1;
    fFontTables->Clear();
    fGeneralFontInfoItem = std::make_unique<TGeneralFontInfoItem>();
    const int64_t size = fsFont.Size();
    // Only the stored size is capped: a 3 GB stream is recorded as 2147483647 bytes, while the
    // range checks below go on using the full 64-bit size.
    fFontDataSize = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);

    fsFont.SetPosition(0);
    TTableDirectory directory;
    const std::u16string_view cut = ReadTableDirectory(fsFont, directory);
    if (!cut.empty()) {
        RaiseFontExceptionFmt(u"Failed to read the table directory: %s", {cut});
    }
    // The message carries the number of records that were read, so with nine of them it ends in
    // "table record 9".
    if (!directory.Complete()) {
        RaiseFontExceptionFmt(u"Failed to read the table directory: table record %d",
                              {static_cast<int32_t>(directory.Records.size())});
    }
    fVersion = directory.OffsetTable.sfntVersion;
    TGeneralFontInfoItem& item = *fGeneralFontInfoItem;
    // This type lasts only when the directory has no records; otherwise the tables found decide it
    // after the loop.
    if (fVersion != kQuickInfoVersionTrueType && IsCFFVersion(fVersion)) {
        item.FVFontType = TFontDataType::fdtOpenTypeCFF;
    }

    bool hasGlyf = false;
    bool isVariable = false;
    bool hasLayoutOrSignature = false;
    for (const TTableRecord& record : directory.Records) {
        const TTag& tag = record.tableTag;
        const int64_t end = static_cast<int64_t>(record.offset) + static_cast<int64_t>(record.length);
        // A table reaching past the end refuses the whole font, even if it is one that is not read
        // here.
        if (end > size) {
            RaiseFontException(u"This is not a valid font file.");
        }
        if (IsTag(tag, Tag("cmap"))) {
            const std::vector<uint8_t> bytes = ReadQuickInfoTableBytes(fsFont, record);
            const TBoundedReader cmap(bytes);
            uint16_t numTables = 0;
            // A cmap too short for its count is passed over and leaves the encoding preference as
            // it was, without failing the font.
            if (!cmap.TryRead<uint16_t>(2, numTables)) {
                continue;
            }
            for (int64_t i = 0; i < numTables; ++i) {
                uint16_t platformID = 0;
                uint16_t encodingID = 0;
                // Encoding records are 8 bytes long and start at offset 4, so record 2 has its
                // platform at 20 and its encoding at 22. A list that is cut short ends the search
                // but keeps what was found.
                if (!cmap.TryRead<uint16_t>(4 + 8 * i, platformID) ||
                    !cmap.TryRead<uint16_t>(6 + 8 * i, encodingID)) {
                    break;
                }
                if (platformID == kWindowsPlatformID) {
                    fPrefPlatformID = kWindowsPlatformID;
                    // The first Windows encoding is taken and replaced only by the Unicode BMP
                    // one. Encodings 0 then 10 give 0, 10 then 1 give 1, and 1 then 10 stay at 1.
                    if (fPrefPlatformSpecificEncodingID == -1 || encodingID == kWindowsUnicodeBmpEncodingID) {
                        fPrefPlatformSpecificEncodingID = encodingID;
                    }
                }
            }
        } else if (IsTag(tag, Tag("glyf"))) {
            hasGlyf = true;
        } else if (IsTag(tag, Tag("fvar"))) {
            isVariable = true;
        } else if (IsTag(tag, Tag("GPOS")) || IsTag(tag, Tag("GSUB")) || IsTag(tag, Tag("DSIG"))) {
            hasLayoutOrSignature = true;
        } else if (IsTag(tag, TTableName::kTableTag)) {
            // The table is loaded from a copy of its own bytes, so its loader cannot run on into a
            // neighbouring table, and the font stream's position does not matter to it.
            TBytesStream bytes(ReadQuickInfoTableBytes(fsFont, record));
            bytes.SetPosition(0);
            auto name = std::make_unique<TTableName>(TTableName::kTableTag);
            name->LoadFromStreamLight(bytes);
            fFontTables->Add(std::move(name));
        } else if (IsTag(tag, TTableOS_2::kTableTag)) {
            TBytesStream bytes(ReadQuickInfoTableBytes(fsFont, record));
            bytes.SetPosition(0);
            auto os2 = std::make_unique<TTableOS_2>(TTableOS_2::kTableTag);
            os2->LoadFromStream(bytes);
            fFontTables->Add(std::move(os2));
        }
    }

    if (!directory.Records.empty()) {
        // The tables outweigh the version number here. No glyf means a CFF type, variable if fvar
        // is present. With glyf, fvar makes it a variable TrueType font; otherwise one of GPOS,
        // GSUB or DSIG gives fdtOpenTypeTT, and glyf without them gives fdtTrueType.
        if (!hasGlyf) {
            item.FVFontType = isVariable ? TFontDataType::fdtOpenTypeCFFVar : TFontDataType::fdtOpenTypeCFF;
        } else if (isVariable) {
            item.FVFontType = TFontDataType::fdtOpenTypeTTVar;
        } else {
            item.FVFontType =
                hasLayoutOrSignature ? TFontDataType::fdtOpenTypeTT : TFontDataType::fdtTrueType;
        }
    }
    // This waits until the loop is over because cmap may come after name in the directory, and the
    // preferred encoding must be known first. The cast gives null when there is no name table, and
    // the registry name is then not set.
    if (auto* name = dynamic_cast<TTableName*>(FontTableName())) {
        name->AddFontNameInfo(item, fPrefPlatformID, fPrefPlatformSpecificEncodingID);
        const bool isCFF = item.FVFontType == TFontDataType::fdtOpenTypeCFF ||
                           item.FVFontType == TFontDataType::fdtOpenTypeCFFVar;
        // The suffix follows the type chosen above, so "Sample Sans" with a CFF type becomes
        // "Sample Sans (OpenType)". A font with glyf gets "(TrueType)" even when its type is
        // fdtOpenTypeTT.
        item.SetFontNameForRegistry(item.FullFontName() + (isCFF ? u" (OpenType)" : u" (TrueType)"));
    }
    if (auto* os2 = dynamic_cast<TTableOS_2*>(FontTableOS_2())) {
        os2->AddGeneralFontInfo(item);
    }
}

} // namespace qm
