#include "foundation/base_object.h"

#include "foundation/code_and_number_text.h"
#include "foundation/debug_logging.h"

#include <cstdlib>

namespace qm {

// ---- TClassHooks: the root's hooks do nothing ----

void TClassHooks::LogInfo(const TClassInfo&, std::u16string_view) const {}
void TClassHooks::LogText(const TClassInfo&, std::u16string_view) const {}
void TClassHooks::LogTextFmt(const TClassInfo&, std::u16string_view, TVarRecs) const {}
void TClassHooks::LogError(const TClassInfo&, std::u16string_view) const {}
void TClassHooks::LogErrorFmt(const TClassInfo&, std::u16string_view, TVarRecs) const {}
void TClassHooks::LogFatal(const TClassInfo&, std::u16string_view) const {}
void TClassHooks::LogFatalFmt(const TClassInfo&, std::u16string_view, TVarRecs) const {}
void TClassHooks::LogWarning(const TClassInfo&, std::u16string_view) const {}
void TClassHooks::LogWarningFmt(const TClassInfo&, std::u16string_view, TVarRecs) const {}

void TClassHooks::LogCommand(const TClassInfo&, std::u16string_view text, int32_t tag) const {
    TLogCollector::LogCommand(text, tag);
}

bool TClassHooks::CheckCondition(const TClassInfo&, bool condition, std::u16string_view) const {
    return condition;
}

bool TClassHooks::CheckConditionFmt(const TClassInfo&, bool condition, std::u16string_view, TVarRecs) const {
    return condition;
}

int32_t TClassHooks::RegLogTag(const TClassInfo&, std::u16string_view name) const {
    return TLogCollector::RegLogTag(name);
}

// ---- TClassInfo ----

TClassInfo::TClassInfo(const char16_t* name, const TClassInfo* parent, const TClassOptions& options)
    : fName(name), fParent(parent), fLogTagName(options.LogTagName), fHasFixedLogTag(options.HasFixedLogTag),
      fFixedLogTag(options.FixedLogTag),
      fException(options.Exception != nullptr ? options.Exception : (parent ? parent->fException : nullptr)),
      fHooks(options.Hooks != nullptr ? options.Hooks : (parent ? parent->fHooks : nullptr)) {}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->fParent) {
        if (c == &other) {
            return true;
        }
    }
    return false;
}

int32_t TClassInfo::LogTag() const {
    // The nearest class (this one or an ancestor) with a tag of its own owns the cache; registration
    // still goes through this class's RegLogTag.
    const TClassInfo* owner = this;
    while (owner->fLogTagName == nullptr && !owner->fHasFixedLogTag && owner->fParent != nullptr) {
        owner = owner->fParent;
    }
    if (owner->fHasFixedLogTag) {
        return owner->fFixedLogTag;
    }
    if (owner->fLogTagName == nullptr) {
        return 0;
    }
    int32_t tag = owner->fLogTagCache.load(std::memory_order_relaxed);
    if (tag == 0) {
        tag = RegLogTag(owner->fLogTagName);
        owner->fLogTagCache.store(tag, std::memory_order_relaxed);
    }
    return tag;
}

TExceptionClass TClassInfo::ExceptionClass() const {
    return fException != nullptr ? fException() : ExceptionClassOf<Exception>();
}

void TClassInfo::RaiseError(std::u16string_view text, std::source_location where) const {
    ExceptionClass()->Raise(std::u16string(text), where);
    std::abort(); // Raise always throws
}

void TClassInfo::RaiseError(std::u16string_view format, std::initializer_list<TVarRec> args,
                            std::source_location where) const {
    ExceptionClass()->Raise(SafeFormat(format, TVarRecs(args.begin(), args.size())), where);
    std::abort(); // Raise always throws
}

void TClassInfo::RaiseErrorAs(std::u16string_view text, TExceptionClass exceptionClass,
                              std::source_location where) const {
    std::u16string message(fName);
    message += u'.';
    message += text;
    LogError(message);
    exceptionClass->Raise(std::move(message), where);
    std::abort(); // Raise always throws
}

// ---- TObjectEx ----

namespace {

const TClassHooks* RootClassHooks() {
    // Never destroyed: classes may log while static objects are torn down at exit.
    static const TClassHooks* const hooks = new TClassHooks();
    return hooks;
}

} // namespace

const TClassInfo& TObjectEx::StaticClass() {
    static const TClassInfo info(u"TObjectEx", nullptr,
                                 TClassOptions{.LogTagName = u"Default",
                                               .Exception = &ExceptionClassOf<Exception>,
                                               .Hooks = RootClassHooks()});
    return info;
}

TObjectEx::~TObjectEx() = default;

bool TObjectEx::Equals(const TObjectEx* other) const {
    (void)other;
    CheckCondition(false, u"TObjectEx.Equals -> This is probably not what you are looking for!");
    return false;
}

std::u16string TObjectEx::ToString() const {
    CheckCondition(false, u"TObjectEx.ToString -> This is probably not what you are looking for!");
    return {};
}

} // namespace qm
