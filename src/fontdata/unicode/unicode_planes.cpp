#include "fontdata/unicode/unicode_planes.h"

#include "fontdata/unicode/unicode_blocks.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

TUnicodePlanes* GlobalUnicodePlanes = nullptr;

void TUnicodePlanes::FromBlocks(const TUnicodeBlocks& blocks) {
    fItems.Clear();
    fMaxPlane = -1;
    fMinPlane = 65535;
    for (int32_t i = 0; i < blocks.Count(); ++i) {
        const TUnicodeBlock& block = blocks.Items(i);
        const int32_t plane = block.StartCode / 65536;
        const int32_t index = GetPlaneIndex(plane);
        if (index >= 0) {
            TUnicodePlane* record = fItems.Items(index);
            record->StartCode = std::min(record->StartCode, block.StartCode);
            record->EndCode = std::max(record->EndCode, block.EndCode);
            continue;
        }
        fMinPlane = std::min(fMinPlane, plane);
        fMaxPlane = std::max(fMaxPlane, plane);
        auto record = std::make_unique<TUnicodePlane>();
        record->Plane = plane;
        record->StartCode = block.StartCode;
        record->EndCode = block.EndCode;
        record->PlaneName = GetPlaneName(block.StartCode);
        fItems.Add(std::move(record));
    }
}

int32_t TUnicodePlanes::GetPlaneIndex(int32_t plane) const {
    for (int32_t i = fItems.Count() - 1; i >= 0; --i) {
        if (fItems.Items(i)->Plane == plane) {
            return i;
        }
    }
    return -1;
}

std::u16string TUnicodePlanes::GetPlaneName(int32_t codePoint) {
    const int32_t plane = codePoint / 65536;
    switch (plane) {
    case 0:
        return u"Basic Multilingual Plane";
    case 1:
        return u"Supplementary Multilingual Plane";
    case 2:
        return u"Supplementary Ideographic Plane";
    case 14:
        return u"Supplementary Special-purpose Plane";
    case 15:
        return u"Supplementary Private Use Area-A Plane";
    case 16:
        return u"Supplementary Private Use Area-B Plane";
    default:
        return u"Plane " + IntToStr(plane);
    }
}

} // namespace qm
