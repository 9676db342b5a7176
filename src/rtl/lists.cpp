#include "rtl/lists.h"

#include "rtl/strings.h"

namespace qm {

void RaiseListIndexError(int64_t index, int64_t count) {
    std::u16string message(SListIndexOutOfRange);
    const std::u16string largest = IntToStr(count - 1);
    const std::u16string given = IntToStr(index);
    message.replace(message.find(u"%d"), 2, given);
    message.replace(message.find(u"%d"), 2, largest);
    throw EArgumentOutOfRangeException(std::move(message));
}

} // namespace qm
