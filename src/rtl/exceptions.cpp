#include "rtl/exceptions.h"

#include "rtl/strings.h"

namespace qm {

Exception::Exception(std::u16string message, std::source_location where)
    : fMessage(std::move(message)), fWhat(Utf16ToUtf8(fMessage)), fWhere(where) {}

Exception::~Exception() = default;

void Exception::SetMessage(std::u16string message) {
    fMessage = std::move(message);
    fWhat = Utf16ToUtf8(fMessage);
}

void AbstractError(std::source_location where) {
    throw EAbstractError(std::u16string(SAbstractError), where);
}

void Abort(std::source_location where) {
    throw EAbort(std::u16string(SOperationAborted), where);
}

} // namespace qm
