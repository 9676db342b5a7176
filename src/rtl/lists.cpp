#include "rtl/lists.h"

#include "rtl/format.h"

namespace qm {

void RaiseListIndexError(int64_t index, int64_t count) {
    throw EArgumentOutOfRangeException(Format(SListIndexOutOfRange, {index, count - 1}));
}

} // namespace qm
