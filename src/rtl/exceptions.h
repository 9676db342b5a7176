#pragma once
// The runtime's exception root and its common error classes.
//
// Every exception of the system derives from qm::Exception, which carries an English message as UTF-16
// text and the call site that raised it (the "exception address" error reports show).
//
// One line declares an exception class:
//     QM_DECLARE_EXCEPTION(EFooError, Exception)
// It inherits the base's constructors and gives the class its name, a copy operation (so an exception
// can be carried to another thread and raised there again) and a class reference for code that names
// exception classes as values (TExceptionClass, ExceptionClassOf<E>()).

#include <exception>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace qm {

class Exception : public std::exception {
public:
    explicit Exception(std::u16string message, std::source_location where = std::source_location::current());
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const std::u16string& Message() const noexcept { return fMessage; }
    void SetMessage(std::u16string message);
    // The message as UTF-8.
    const char* what() const noexcept override { return fWhat.c_str(); }
    // Where the exception was raised.
    const std::source_location& Where() const noexcept { return fWhere; }

    static constexpr const char* StaticClassName() { return "Exception"; }
    virtual const char* ClassName() const noexcept { return StaticClassName(); }
    virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }
    [[noreturn]] virtual void Rethrow() const { throw *this; }

private:
    std::u16string fMessage;
    std::string fWhat;
    std::source_location fWhere;
};

#define QM_DECLARE_EXCEPTION(Name, Base)                                                                     \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        static constexpr const char* StaticClassName() { return #Name; }                                     \
        const char* ClassName() const noexcept override { return StaticClassName(); }                        \
        std::unique_ptr<::qm::Exception> Clone() const override { return std::make_unique<Name>(*this); }    \
        [[noreturn]] void Rethrow() const override { throw *this; }                                          \
    };

// A class reference to an exception class: its name and a way to raise one with a message.
struct TExceptionClassInfo {
    const char* Name;
    // Always throws. ([[noreturn]] applies to functions only: g++ ignores it on a pointer, clang rejects it.)
    void (*Raise)(std::u16string message, const std::source_location& where);
};
using TExceptionClass = const TExceptionClassInfo*;

template <class E> TExceptionClass ExceptionClassOf() {
    static const TExceptionClassInfo info{
        E::StaticClassName(), [](std::u16string message, const std::source_location& where) -> void {
            throw E(std::move(message), where);
        }};
    return &info;
}

// The runtime's own errors.
QM_DECLARE_EXCEPTION(EAbort, Exception)
QM_DECLARE_EXCEPTION(EAbstractError, Exception)
QM_DECLARE_EXCEPTION(EConvertError, Exception)
QM_DECLARE_EXCEPTION(EArgumentException, Exception)
QM_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
QM_DECLARE_EXCEPTION(EListError, Exception)
QM_DECLARE_EXCEPTION(EStreamError, Exception)
QM_DECLARE_EXCEPTION(EReadError, EStreamError)
QM_DECLARE_EXCEPTION(EWriteError, EStreamError)
QM_DECLARE_EXCEPTION(EFOpenError, EStreamError)
QM_DECLARE_EXCEPTION(EFCreateError, EStreamError)
QM_DECLARE_EXCEPTION(EInOutError, Exception)
QM_DECLARE_EXCEPTION(EIntOverflow, Exception)
QM_DECLARE_EXCEPTION(ERangeError, Exception)
QM_DECLARE_EXCEPTION(EInvalidOperation, Exception)
QM_DECLARE_EXCEPTION(EInvalidPointer, Exception)
QM_DECLARE_EXCEPTION(EInvalidCast, Exception)
QM_DECLARE_EXCEPTION(ENotSupportedException, Exception)
QM_DECLARE_EXCEPTION(EEncodingError, Exception)
QM_DECLARE_EXCEPTION(EOutOfMemory, Exception)
QM_DECLARE_EXCEPTION(EZCompressionError, Exception)
QM_DECLARE_EXCEPTION(EZDecompressionError, Exception)

// The usual texts of the runtime's errors.
inline constexpr std::u16string_view SAbstractError = u"Abstract Error";
inline constexpr std::u16string_view SReadError = u"Stream read error";
inline constexpr std::u16string_view SWriteError = u"Stream write error";
inline constexpr std::u16string_view SListIndexError = u"List index out of bounds (%d)";
inline constexpr std::u16string_view SArgumentOutOfRange = u"Argument out of range";
inline constexpr std::u16string_view SListIndexOutOfRange = u"Index %d out of bounds (valid range 0..%d)";
inline constexpr std::u16string_view SInvalidFormat = u"Format '%s' invalid or incompatible with argument";
inline constexpr std::u16string_view SArgumentMissing = u"No argument for format '%s'";
inline constexpr std::u16string_view SInvalidInteger = u"'%s' is not a valid integer value";
inline constexpr std::u16string_view SInvalidFloat = u"'%s' is not a valid floating point value";
inline constexpr std::u16string_view SInvalidDate = u"'%s' is not a valid date";
inline constexpr std::u16string_view SFOpenError = u"Cannot open file \"%s\". %s";
inline constexpr std::u16string_view SFCreateError = u"Cannot create file \"%s\". %s";
inline constexpr std::u16string_view SOperationAborted = u"Operation aborted";
inline constexpr std::u16string_view SIntOverflow = u"Integer overflow";
inline constexpr std::u16string_view SRangeError = u"Range check error";
inline constexpr std::u16string_view SInvalidCast = u"Invalid class typecast";
inline constexpr std::u16string_view SMemoryStreamError = u"Out of memory while expanding memory stream";

// Raises EAbstractError: the call of an operation that a class did not override.
[[noreturn]] void AbstractError(std::source_location where = std::source_location::current());
// Raises EAbort with "Operation aborted".
[[noreturn]] void Abort(std::source_location where = std::source_location::current());

} // namespace qm
