/*
 * Supplies the non-template parts of field access: noting that a table ended early, and clamping
 * values to 16 bits, each logged as a warning.
 */
#include "sfnt/table_fields.h"

#include "rtl/streams.h"

namespace qm {

TTableFieldReader::TTableFieldReader(TStream& aStream, std::u16string_view aTableName)
    : fStream(aStream), fTableName(aTableName) {}

void TTableFieldReader::Truncate(std::u16string_view aField) {
    // From here on Read skips the stream and does not call this again, which keeps it to one
    // warning.
    fTruncated = true;
    LogFontWarningFmt(u"'%s' table ends before its field %s; the missing fields read as 0",
                      {fTableName, aField});
}

uint16_t SaturateUInt16(int64_t aValue, std::u16string_view aField) {
    // Comparing with the full 64-bit value catches both ends: 70000 becomes 65535 and -5 becomes
    // 0.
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
