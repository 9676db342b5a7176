#include "sfnt/table_fields.h"

#include "rtl/streams.h"

#include <cstring>

namespace qm {

TTableFieldReader::TTableFieldReader(TStream& aStream, std::u16string_view aTableName)
    : fStream(aStream), fTableName(aTableName) {}

bool TTableFieldReader::Take(void* aBuffer, int32_t aCount, std::u16string_view aField) {
    if (!fTruncated) {
        const int64_t left = fStream.Size() - fStream.Position();
        if (left >= aCount) {
            fStream.ReadBuffer(aBuffer, aCount);
            return true;
        }
        Truncate(aField);
    }
    std::memset(aBuffer, 0, static_cast<size_t>(aCount));
    return false;
}

void TTableFieldReader::Truncate(std::u16string_view aField) {
    fTruncated = true;
    LogFontWarningFmt(u"'%s' table ends before its field %s; the missing fields read as 0", {fTableName, aField});
}

uint8_t TTableFieldReader::U8(std::u16string_view aField) {
    uint8_t b = 0;
    Take(&b, 1, aField);
    return b;
}

uint16_t TTableFieldReader::U16(std::u16string_view aField) {
    uint8_t b[2];
    Take(b, 2, aField);
    return static_cast<uint16_t>(fds_detail::LoadBE<2>(b));
}

int16_t TTableFieldReader::I16(std::u16string_view aField) {
    return static_cast<int16_t>(U16(aField));
}

uint32_t TTableFieldReader::U32(std::u16string_view aField) {
    uint8_t b[4];
    Take(b, 4, aField);
    return static_cast<uint32_t>(fds_detail::LoadBE<4>(b));
}

int32_t TTableFieldReader::I32(std::u16string_view aField) {
    return static_cast<int32_t>(U32(aField));
}

int64_t TTableFieldReader::I64(std::u16string_view aField) {
    uint8_t b[8];
    Take(b, 8, aField);
    return static_cast<int64_t>(fds_detail::LoadBE<8>(b));
}

TFixedRec TTableFieldReader::Fixed(std::u16string_view aField) {
    return TFixedRec::FromFixed(I32(aField));
}

TTag TTableFieldReader::Tag(std::u16string_view aField) {
    char b[4];
    if (!Take(b, 4, aField)) {
        std::memset(b, ' ', 4);
    }
    return TTag::FromBytes(std::string_view(b, 4));
}

TPanose TTableFieldReader::Panose(std::u16string_view aField) {
    TPanose panose;
    uint8_t b[10];
    if (Take(b, 10, aField)) {
        std::memcpy(&panose, b, sizeof(panose));
    }
    return panose;
}

uint16_t SaturateUInt16(int64_t aValue, std::u16string_view aField) {
    const uint16_t clamped = ClampToUInt16(aValue);
    if (clamped != aValue) {
        LogFontWarningFmt(u"%s %d does not fit 16 bits; written as %d",
                          {aField, static_cast<int64_t>(aValue), static_cast<int32_t>(clamped)});
    }
    return clamped;
}

int16_t SaturateInt16(int64_t aValue, std::u16string_view aField) {
    const int16_t clamped = ClampToInt16(aValue);
    if (clamped != aValue) {
        LogFontWarningFmt(u"%s %d does not fit 16 bits; written as %d",
                          {aField, static_cast<int64_t>(aValue), static_cast<int32_t>(clamped)});
    }
    return clamped;
}

} // namespace qm
