// The 'cmap' of an installed font: fontconfig finds the font file of a family and style, and the table
// is read from the file's table directory (an OpenType font or one font of a collection).

#include "fontdata/unicode/font_character_mappings.h"

#include "fontdata/records/table_records.h"
#include "fontdata/streams/font_streams.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {

namespace {

constexpr int32_t kNoInstalledFontData = -4;
constexpr int32_t kNoCmapTable = -2;
constexpr int32_t kCmapReadFailed = -3;

constexpr uint32_t kSfntVersionTrueType = 0x00010000;
constexpr uint32_t kSfntVersionOtto = 0x4F54544F; // 'OTTO'
constexpr uint32_t kSfntVersionTrue = 0x74727565; // 'true'

struct TFcPatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TFcPatternPtr = std::unique_ptr<FcPattern, TFcPatternFree>;

// Up to count bytes of the font file from offset on (fewer where the file ends), for a bounded reader.
std::vector<uint8_t> InstalledFontBytes(TStream& file, int64_t offset, int64_t count) {
    const int64_t size = file.Size();
    if (offset < 0 || count < 0 || offset > size) {
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(count, size - offset)));
    file.SetPosition(offset);
    bytes.resize(static_cast<size_t>(
        std::max<int64_t>(0, file.Read(bytes.data(), static_cast<int64_t>(bytes.size())))));
    return bytes;
}

// The offset of the table directory of the face; -1 when the file is no font or has no such face.
int64_t FaceTableDirectory(TStream& file, int32_t faceIndex) {
    if (faceIndex < 0) {
        return -1;
    }
    const std::vector<uint8_t> headerBytes = InstalledFontBytes(file, 0, kCollectionHeaderLayout.Size);
    const TBoundedReader header(headerBytes);
    TCollectionHeader collection;
    const std::u16string_view cut = header.TryReadRecord(0, kCollectionHeaderLayout, collection);
    if (cut == u"ttcTag") {
        return -1;
    }
    if (!(collection.ttcTag == Tag("ttcf"))) {
        return faceIndex == 0 ? 0 : -1;
    }
    if (!cut.empty() || static_cast<uint32_t>(faceIndex) >= collection.numFonts) {
        return -1;
    }
    const std::vector<uint8_t> offsetBytes =
        InstalledFontBytes(file, kCollectionHeaderLayout.Size + 4 * static_cast<int64_t>(faceIndex), 4);
    uint32_t offset = 0;
    if (!TBoundedReader(offsetBytes).TryRead(0, offset)) {
        return -1;
    }
    return offset;
}

int32_t ReadInstalledCmap(TStream& stream, int32_t faceIndex, TMemoryStream& target) {
    const int64_t fileSize = stream.Size();
    if (fileSize == 0) {
        return kNoInstalledFontData;
    }
    const int64_t directoryAt = FaceTableDirectory(stream, faceIndex);
    if (directoryAt < 0 || directoryAt > fileSize) {
        return kNoInstalledFontData;
    }
    stream.SetPosition(directoryAt);
    TTableDirectory directory;
    const std::u16string_view cut = ReadTableDirectory(stream, directory);
    const uint32_t sfntVersion = directory.OffsetTable.sfntVersion;
    if (cut == u"sfntVersion" || cut == u"numTables" ||
        (sfntVersion != kSfntVersionTrueType && sfntVersion != kSfntVersionOtto &&
         sfntVersion != kSfntVersionTrue)) {
        return kNoInstalledFontData;
    }
    for (const TTableRecord& record : directory.Records) {
        if (!(record.tableTag == Tag("cmap"))) {
            continue;
        }
        if (record.length == 0) {
            return kNoCmapTable;
        }
        if (record.offset > fileSize || record.length > fileSize - record.offset) {
            return kCmapReadFailed;
        }
        target.SetSize(record.length);
        stream.SetPosition(record.offset);
        if (stream.Read(target.Memory(), record.length) != record.length) {
            target.Clear();
            return kCmapReadFailed;
        }
        target.SetPosition(0);
        return 0;
    }
    // The file ends before the records numTables promises, or none of them is the 'cmap'.
    return kNoCmapTable;
}

// Whether one of the family names of the match is the face name asked for: fontconfig substitutes
// another family when it has none of that name, and that font's 'cmap' would answer wrongly.
bool InstalledFamilyMatches(FcPattern* match, std::u16string_view faceName) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (AnsiSameText(Utf8ToUtf16(reinterpret_cast<const char*>(family)), faceName)) {
            return true;
        }
    }
    return false;
}

} // namespace

int32_t TFontCharacterMappings::GetFontDataMappingsFromFontFile(const std::u16string& fileName,
                                                                int32_t faceIndex) {
    Clear();
    int32_t result = kNoInstalledFontData;
    try {
        TFileStream stream(fileName, TFileMode::fmOpenRead);
        result = ReadInstalledCmap(stream, faceIndex, TheMappingStream);
    } catch (const Exception&) {
        result = kNoInstalledFontData;
    }
    if (result != 0) {
        Clear();
    }
    return result;
}

int32_t TFontCharacterMappings::GetFontDataMappings(std::u16string_view faceName, bool bold, bool italic) {
    Clear();
    if (faceName.empty() || faceName.find(u'\0') != std::u16string_view::npos) {
        return kNoInstalledFontData;
    }
    TFcPatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return kNoInstalledFontData;
    }
    std::string family = Utf16ToUtf8(faceName);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult matchResult = FcResultNoMatch;
    TFcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &matchResult));
    FcChar8* file = nullptr;
    int index = 0;
    if (!match || !InstalledFamilyMatches(match.get(), faceName) ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return kNoInstalledFontData;
    }
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
    }
    // The high bits of the index name an instance of a variable font; its 'cmap' is the face's.
    return GetFontDataMappingsFromFontFile(Utf8ToUtf16(reinterpret_cast<const char*>(file)), index & 0xFFFF);
}

} // namespace qm
