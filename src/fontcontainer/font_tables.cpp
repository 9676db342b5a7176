#include "fontcontainer/font_tables.h"

#include <memory>

namespace qm {

TGaspRange* TGaspRanges::AddGaspRange(int32_t aRangeMaxPPEM, int32_t aRangeGaspBehavior) {
    auto range = std::make_unique<TGaspRange>();
    range->RangeMaxPPEM = aRangeMaxPPEM;
    range->RangeGaspBehavior = aRangeGaspBehavior;
    TGaspRange* result = range.get();
    Add(std::move(range));
    return result;
}

} // namespace qm
