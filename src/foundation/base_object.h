#pragma once
// TObjectEx, the root of the system's own classes, and its class-level services.
//
// Every class of the TObjectEx family declares itself with one line at the top of its body:
//
//     class TThreadEx : public TObjectEx {
//         QM_CLASS(TThreadEx, TObjectEx, .LogTagName = u"TThreadEx",
//                  .Exception = &ExceptionClassOf<EThreadExException>)
//     public:
//         ...
//
// QM_CLASS(Name, Base, options...) gives the class its metaclass, a TClassInfo reached as
// Name::StaticClass() from class context and as ClassType() from an instance (the instance's own class).
// The options, all optional and in this order, are:
//   .LogTagName  the name the class registers as its log tag (own tag cache); unset: the nearest
//                ancestor's tag is shared
//   .HasFixedLogTag, .FixedLogTag  a tag number returned without registering
//   .Exception   the exception class RaiseError raises; unset: the ancestor's (the root's is Exception)
//   .Hooks       an object of a TClassHooks subclass that redirects the logging hooks; unset: the
//                ancestor's (the root's do nothing)
// The class name given is the one RaiseErrorAs puts in front of its message.
//
// The logging hooks are called on hot paths: in the root they do nothing, and their format forms take
// the arguments as views (TVarRec) and never format them.

#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>

namespace qm {

class TClassInfo;

// The logging and assertion hooks of a class. Every operation receives the class it was called on.
class TClassHooks {
public:
    virtual ~TClassHooks() = default;
    virtual void LogInfo(const TClassInfo& cls, std::u16string_view text) const;
    virtual void LogText(const TClassInfo& cls, std::u16string_view text) const;
    virtual void LogTextFmt(const TClassInfo& cls, std::u16string_view format, TVarRecs args) const;
    virtual void LogError(const TClassInfo& cls, std::u16string_view text) const;
    virtual void LogErrorFmt(const TClassInfo& cls, std::u16string_view format, TVarRecs args) const;
    virtual void LogFatal(const TClassInfo& cls, std::u16string_view text) const;
    virtual void LogFatalFmt(const TClassInfo& cls, std::u16string_view format, TVarRecs args) const;
    virtual void LogWarning(const TClassInfo& cls, std::u16string_view text) const;
    virtual void LogWarningFmt(const TClassInfo& cls, std::u16string_view format, TVarRecs args) const;
    // Forwards to TLogCollector::LogCommand.
    virtual void LogCommand(const TClassInfo& cls, std::u16string_view text, int32_t tag) const;
    // Returns the condition; the text of a failed check is dropped.
    virtual bool CheckCondition(const TClassInfo& cls, bool condition, std::u16string_view text) const;
    virtual bool CheckConditionFmt(const TClassInfo& cls, bool condition, std::u16string_view format,
                                   TVarRecs args) const;
    // Asks the log collector for the number of a tag name.
    virtual int32_t RegLogTag(const TClassInfo& cls, std::u16string_view name) const;
};

struct TClassOptions {
    const char16_t* LogTagName = nullptr;
    bool HasFixedLogTag = false;
    int32_t FixedLogTag = 0;
    TExceptionClass (*Exception)() = nullptr;
    const TClassHooks* Hooks = nullptr;
};

// The class-level data and operations of one class of the TObjectEx family.
class TClassInfo {
public:
    TClassInfo(const char16_t* name, const TClassInfo* parent, const TClassOptions& options);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    std::u16string_view ClassName() const { return fName; }
    const TClassInfo* ClassParent() const { return fParent; }
    bool InheritsFrom(const TClassInfo& other) const;

    // The class's log tag: registered on first use under the class's tag name and cached. A duplicate
    // registration by two threads at once is harmless (a known name gives the same number).
    int32_t LogTag() const;
    int32_t RegLogTag(std::u16string_view name) const { return Hooks().RegLogTag(*this, name); }
    TExceptionClass ExceptionClass() const;
    const TClassHooks& Hooks() const { return *fHooks; }

    void LogInfo(std::u16string_view text) const { Hooks().LogInfo(*this, text); }
    void LogText(std::u16string_view text) const { Hooks().LogText(*this, text); }
    void LogText(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        Hooks().LogTextFmt(*this, format, TVarRecs(args.begin(), args.size()));
    }
    void LogError(std::u16string_view text) const { Hooks().LogError(*this, text); }
    void LogError(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        Hooks().LogErrorFmt(*this, format, TVarRecs(args.begin(), args.size()));
    }
    void LogFatal(std::u16string_view text) const { Hooks().LogFatal(*this, text); }
    void LogFatal(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        Hooks().LogFatalFmt(*this, format, TVarRecs(args.begin(), args.size()));
    }
    void LogWarning(std::u16string_view text) const { Hooks().LogWarning(*this, text); }
    void LogWarning(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        Hooks().LogWarningFmt(*this, format, TVarRecs(args.begin(), args.size()));
    }
    void LogCommand(std::u16string_view text, int32_t tag) const { Hooks().LogCommand(*this, text, tag); }
    bool CheckCondition(bool condition, std::u16string_view text) const {
        return Hooks().CheckCondition(*this, condition, text);
    }
    bool CheckCondition(bool condition, std::u16string_view format,
                        std::initializer_list<TVarRec> args) const {
        return Hooks().CheckConditionFmt(*this, condition, format, TVarRecs(args.begin(), args.size()));
    }

    // Raises the class's exception class with the text; the exception carries the caller's site.
    [[noreturn]] void RaiseError(std::u16string_view text,
                                 std::source_location where = std::source_location::current()) const;
    // Formats with SafeFormat first (a bad format gives an explanatory text, never an exception).
    [[noreturn]] void RaiseError(std::u16string_view format, std::initializer_list<TVarRec> args,
                                 std::source_location where = std::source_location::current()) const;
    // Logs "ClassName.text" through LogError, then raises exceptionClass with that message.
    [[noreturn]] void RaiseErrorAs(std::u16string_view text, TExceptionClass exceptionClass,
                                   std::source_location where = std::source_location::current()) const;

private:
    const char16_t* fName;
    const TClassInfo* fParent;
    const char16_t* fLogTagName;
    bool fHasFixedLogTag;
    int32_t fFixedLogTag;
    TExceptionClass (*fException)();
    const TClassHooks* fHooks;
    mutable std::atomic<int32_t> fLogTagCache{0};
};

#define QM_CLASS(Name, Base, ...)                                                                            \
public:                                                                                                      \
    static const ::qm::TClassInfo& StaticClass() {                                                           \
        static const ::qm::TClassInfo info(u"" #Name, &Base::StaticClass(),                                  \
                                           ::qm::TClassOptions{__VA_ARGS__});                                \
        return info;                                                                                         \
    }                                                                                                        \
    const ::qm::TClassInfo& ClassType() const override {                                                     \
        return StaticClass();                                                                                \
    }                                                                                                        \
                                                                                                             \
private:

class TObjectEx {
public:
    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }

    TObjectEx() = default;
    TObjectEx(const TObjectEx&) = default;
    TObjectEx& operator=(const TObjectEx&) = default;
    virtual ~TObjectEx();

    std::u16string_view ClassName() const { return ClassType().ClassName(); }

    // Instance calls go to the instance's class.
    int32_t LogTag() const { return ClassType().LogTag(); }
    TExceptionClass ExceptionClass() const { return ClassType().ExceptionClass(); }
    void LogInfo(std::u16string_view text) const { ClassType().LogInfo(text); }
    void LogText(std::u16string_view text) const { ClassType().LogText(text); }
    void LogText(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        ClassType().LogText(format, args);
    }
    void LogError(std::u16string_view text) const { ClassType().LogError(text); }
    void LogError(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        ClassType().LogError(format, args);
    }
    void LogFatal(std::u16string_view text) const { ClassType().LogFatal(text); }
    void LogFatal(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        ClassType().LogFatal(format, args);
    }
    void LogWarning(std::u16string_view text) const { ClassType().LogWarning(text); }
    void LogWarning(std::u16string_view format, std::initializer_list<TVarRec> args) const {
        ClassType().LogWarning(format, args);
    }
    void LogCommand(std::u16string_view text, int32_t tag) const { ClassType().LogCommand(text, tag); }
    bool CheckCondition(bool condition, std::u16string_view text) const {
        return ClassType().CheckCondition(condition, text);
    }
    bool CheckCondition(bool condition, std::u16string_view format,
                        std::initializer_list<TVarRec> args) const {
        return ClassType().CheckCondition(condition, format, args);
    }

    // Diagnostic trace lines: they do nothing and format nothing.
    static void LogDebugFmt(std::u16string_view, std::initializer_list<TVarRec>) {}
    static void LogDebugFmtEx(std::u16string_view, std::initializer_list<TVarRec>) {}
    // A check hook on an object reference; accepts everything.
    static void CheckValidInstance(const TObjectEx*) {}

    [[noreturn]] void RaiseError(std::u16string_view text,
                                 std::source_location where = std::source_location::current()) const {
        ClassType().RaiseError(text, where);
    }
    [[noreturn]] void RaiseError(std::u16string_view format, std::initializer_list<TVarRec> args,
                                 std::source_location where = std::source_location::current()) const {
        ClassType().RaiseError(format, args, where);
    }
    [[noreturn]] void RaiseErrorAs(std::u16string_view text, TExceptionClass exceptionClass,
                                   std::source_location where = std::source_location::current()) const {
        ClassType().RaiseErrorAs(text, exceptionClass, where);
    }

    // Two objects of the family are never equal unless a subclass says so.
    virtual bool Equals(const TObjectEx* other) const;
    virtual std::u16string ToString() const;
};

// A change notification: the changed object is the sender. Owners hook it at construction and unhook
// it before they free the object.
using TNotifyEvent = std::function<void(TObjectEx* Sender)>;

// The object as T: nullptr stays nullptr; an object of another class raises EInvalidCast.
template <class T> T* CheckedCast(TObjectEx* aObject) {
    if (aObject == nullptr) {
        return nullptr;
    }
    if (auto* result = dynamic_cast<T*>(aObject)) {
        return result;
    }
    throw EInvalidCast(std::u16string(SInvalidCast));
}
template <class T> const T* CheckedCast(const TObjectEx* aObject) {
    return CheckedCast<T>(const_cast<TObjectEx*>(aObject));
}

// Interface-implementing objects whose lifetime owners manage: no reference counting.
class TIObjectExNonRef : public TObjectEx {
    QM_CLASS(TIObjectExNonRef, TObjectEx)
public:
    static constexpr uint32_t E_NOINTERFACE = 0x80004002u;
    // 0 and the interface pointer when the object implements the interface (found by dynamic_cast
    // through Supports<I>), else E_NOINTERFACE.
    template <class I> uint32_t QueryInterface(I*& object) {
        object = dynamic_cast<I*>(this);
        return object ? 0u : E_NOINTERFACE;
    }
    int32_t _AddRef() { return -1; }
    int32_t _Release() { return -1; }
};

QM_DECLARE_EXCEPTION(EThreadExException, Exception)
QM_DECLARE_EXCEPTION(ESynchronizedException, Exception)

} // namespace qm
