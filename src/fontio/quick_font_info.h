#pragma once
// TOpenTypeLight: tells quickly whether a file is a single TrueType/OpenType font and reads only what a
// font list shows: the names, the general information of OS/2, the preferred Windows encoding of the
// character map and the kind of font. Collections go through TTrueTypeCollection.

#include "fontdata/records/general_font_info.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TFontTable;
class TFontTables;
class TStream;

class TOpenTypeLight {
public:
    TOpenTypeLight();
    TOpenTypeLight(const TOpenTypeLight&) = delete;
    TOpenTypeLight& operator=(const TOpenTypeLight&) = delete;
    ~TOpenTypeLight();

    // At least 200 bytes and a head record that lies inside the file. A file whose extension is neither
    // ".ttf" nor ".otf" (in any case) is tested strictly: 6 to 40 tables and the version 1.0, 'OTTO' or
    // 'TOOT'. Never raises.
    static bool IsValidOpenTypeFont(const std::u16string& Filename);

    // Reads the file as ExtractFontInfoFromStream does; the file is closed on the garbage collector's
    // thread.
    void ExtractFontInfoFromFile(const std::u16string& Filename);
    // Fills GeneralFontInfoItem from the font at the start of the stream. A table beyond the end of the
    // stream raises FontException "This is not a valid font file."; reading errors of name and OS/2
    // reach the caller.
    void ExtractFontInfoFromStream(TStream& fsFont);

    int32_t FontDataSize() const { return fFontDataSize; }
    // Always null: head is never kept.
    TFontTable* FontTableHead() const;
    TFontTable* FontTableName() const;
    TFontTable* FontTableOS_2() const;
    const TGeneralFontInfoItem& GeneralFontInfoItem() const { return *fGeneralFontInfoItem; }

    uint32_t fVersion = 0;
    std::unique_ptr<TFontTables> fFontTables;
    int32_t fFontDataSize = 0;
    // The Windows encoding of the character map that names are preferably taken from; -1 when none.
    int32_t fPrefPlatformID = -1;
    int32_t fPrefPlatformSpecificEncodingID = -1;
    std::unique_ptr<TGeneralFontInfoItem> fGeneralFontInfoItem;
};

} // namespace qm
