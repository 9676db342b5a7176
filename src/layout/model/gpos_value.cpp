/*
 * Turns one adjustment record into its value format bits and into a short text; both leave out
 * what is 0.
 */
#include "layout/model/gpos_value.h"

#include "rtl/format.h"
#include "rtl/strings.h"

namespace qm {

uint16_t TOTGPOSValue::ValueFormats() const {
    return static_cast<uint16_t>((fXPlacement != 0 ? 0x0001 : 0) | (fYPlacement != 0 ? 0x0002 : 0) |
                                 (fXAdvance != 0 ? 0x0004 : 0) | (fYAdvance != 0 ? 0x0008 : 0));
}

std::u16string TOTGPOSValue::ToInfoString() const {
    if (Empty()) {
        return u"no change";
    }
    std::u16string text;
    if (fXPlacement != 0 || fYPlacement != 0) {
        text = Format(u"xy (%d, %d)", {int32_t{fXPlacement}, int32_t{fYPlacement}});
    }
    if (fXAdvance != 0 || fYAdvance != 0) {
        text += Format(u" wh (%d, %d)", {int32_t{fXAdvance}, int32_t{fYAdvance}});
    }
    // With only an advance set, the text starts with the blank of the second part: an XAdvance of
    // 20 gives "wh (20, 0)".
    return Trim(text);
}

} // namespace qm
