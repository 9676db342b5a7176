// The 'cmap' of an installed font: fontconfig finds the font file of a family and style, and the table
// is read from the file's table directory (an OpenType font or one font of a collection).

#include "fontdata/unicode/font_character_mappings.h"

#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace qm {

namespace {

constexpr int32_t kNoInstalledFontData = -4;
constexpr int32_t kNoCmapTable = -2;
constexpr int32_t kCmapReadFailed = -3;

constexpr uint32_t kTableTagTtcf = 0x74746366; // 'ttcf'
constexpr uint32_t kTableTagCmap = 0x636D6170; // 'cmap'
constexpr uint32_t kSfntVersionTrueType = 0x00010000;
constexpr uint32_t kSfntVersionOtto = 0x4F54544F; // 'OTTO'
constexpr uint32_t kSfntVersionTrue = 0x74727565; // 'true'

struct TFcPatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TFcPatternPtr = std::unique_ptr<FcPattern, TFcPatternFree>;

// Reads big-endian values at absolute positions of the font file; false past its end.
class TInstalledFontFile {
public:
    explicit TInstalledFontFile(TStream& stream) : fStream(stream), fSize(stream.Size()) {}

    int64_t Size() const { return fSize; }
    bool Read(int64_t offset, void* buffer, int64_t count) {
        if (offset < 0 || count < 0 || offset > fSize || count > fSize - offset) {
            return false;
        }
        fStream.SetPosition(offset);
        return fStream.Read(buffer, count) == count;
    }
    bool U16(int64_t offset, uint16_t& value) {
        uint8_t b[2];
        if (!Read(offset, b, 2)) {
            return false;
        }
        value = static_cast<uint16_t>(b[0] << 8 | b[1]);
        return true;
    }
    bool U32(int64_t offset, uint32_t& value) {
        uint8_t b[4];
        if (!Read(offset, b, 4)) {
            return false;
        }
        value = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                static_cast<uint32_t>(b[2]) << 8 | static_cast<uint32_t>(b[3]);
        return true;
    }

private:
    TStream& fStream;
    int64_t fSize;
};

// The offset of the table directory of the face; -1 when the file is no font or has no such face.
int64_t FaceTableDirectory(TInstalledFontFile& file, int32_t faceIndex) {
    uint32_t tag = 0;
    if (faceIndex < 0 || !file.U32(0, tag)) {
        return -1;
    }
    if (tag != kTableTagTtcf) {
        return faceIndex == 0 ? 0 : -1;
    }
    uint32_t numFonts = 0;
    uint32_t offset = 0;
    if (!file.U32(8, numFonts) || static_cast<uint32_t>(faceIndex) >= numFonts ||
        !file.U32(12 + 4 * static_cast<int64_t>(faceIndex), offset)) {
        return -1;
    }
    return offset;
}

int32_t ReadInstalledCmap(TStream& stream, int32_t faceIndex, TMemoryStream& target) {
    TInstalledFontFile file(stream);
    if (file.Size() == 0) {
        return kNoInstalledFontData;
    }
    int64_t directory = FaceTableDirectory(file, faceIndex);
    uint32_t sfntVersion = 0;
    uint16_t numTables = 0;
    if (directory < 0 || !file.U32(directory, sfntVersion) || !file.U16(directory + 4, numTables) ||
        (sfntVersion != kSfntVersionTrueType && sfntVersion != kSfntVersionOtto && sfntVersion != kSfntVersionTrue)) {
        return kNoInstalledFontData;
    }
    for (uint32_t i = 0; i < numTables; ++i) {
        int64_t record = directory + 12 + 16 * static_cast<int64_t>(i);
        uint32_t tableTag = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
        if (!file.U32(record, tableTag) || !file.U32(record + 8, offset) || !file.U32(record + 12, length)) {
            return kNoCmapTable;
        }
        if (tableTag != kTableTagCmap) {
            continue;
        }
        if (length == 0) {
            return kNoCmapTable;
        }
        if (offset > file.Size() || length > file.Size() - offset) {
            return kCmapReadFailed;
        }
        target.SetSize(length);
        if (!file.Read(offset, target.Memory(), length)) {
            target.Clear();
            return kCmapReadFailed;
        }
        target.SetPosition(0);
        return 0;
    }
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
