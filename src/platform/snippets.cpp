#include "platform/snippets.h"

#include "rtl/exceptions.h"

#include <memory>
#include <mutex>
#include <utility>

namespace qm {

namespace {

std::mutex& SnippetHookLock() {
    static std::mutex lock;
    return lock;
}

// Replaced whole, so that a call in flight keeps the table it started with.
std::shared_ptr<const TSnippetHooks>& SnippetHookTable() {
    static std::shared_ptr<const TSnippetHooks> hooks = std::make_shared<const TSnippetHooks>();
    return hooks;
}

std::shared_ptr<const TSnippetHooks> CurrentSnippetHooks() {
    std::lock_guard<std::mutex> guard(SnippetHookLock());
    return SnippetHookTable();
}

bool TranslatedSnippet(const TSnippetRec& aSnippet, std::u16string& aText) {
    const auto hooks = CurrentSnippetHooks();
    return hooks->Text && hooks->Text(aSnippet, aText);
}

} // namespace

void SetSnippetHooks(TSnippetHooks aHooks) {
    auto table = std::make_shared<const TSnippetHooks>(std::move(aHooks));
    std::lock_guard<std::mutex> guard(SnippetHookLock());
    SnippetHookTable() = std::move(table);
}

TSnippetHooks GetSnippetHooks() {
    return *CurrentSnippetHooks();
}

std::u16string SnippetText(const TSnippetRec& aSnippet) {
    std::u16string text;
    if (TranslatedSnippet(aSnippet, text)) {
        return text;
    }
    return std::u16string(aSnippet.Default);
}

std::u16string FormatSnippet(const TSnippetRec& aSnippet, std::initializer_list<TVarRec> aArgs) {
    std::u16string translated;
    if (TranslatedSnippet(aSnippet, translated)) {
        try {
            return Format(translated, aArgs);
        } catch (const std::exception&) {
            // A translation whose placeholders do not fit the arguments falls back to English.
        }
    }
    try {
        return Format(aSnippet.Default, aArgs);
    } catch (const std::exception&) {
        return u"FormatError";
    }
}

std::u16string GetNumberSnippetText(const TNumberSnippetRec& aSnippet, int32_t aCount) {
    const auto hooks = CurrentSnippetHooks();
    std::u16string text;
    if (hooks->NumberText && hooks->NumberText(aSnippet, aCount, text)) {
        return text;
    }
    return std::u16string(aCount == 1 ? aSnippet.Text0 : aSnippet.Text1);
}

std::u16string FormatNumberSnippet(const TNumberSnippetRec& aSnippet, int32_t aCount,
                                   std::initializer_list<TVarRec> aArgs) {
    try {
        return Format(GetNumberSnippetText(aSnippet, aCount), aArgs);
    } catch (const std::exception&) {
        // The English singular is the fallback for every count.
    }
    try {
        return Format(aSnippet.Text0, aArgs);
    } catch (const std::exception&) {
        return u"FormatError";
    }
}

std::u16string FormatNumberSnippetCount(const TNumberSnippetRec& aSnippet, int32_t aCount) {
    return FormatNumberSnippet(aSnippet, aCount, {aCount});
}

void RegisterSnippet(const TSnippetRec& aSnippet) {
    const auto hooks = CurrentSnippetHooks();
    if (hooks->Register) {
        hooks->Register(aSnippet);
    }
}

void RegisterNumberSnippet(const TNumberSnippetRec& aSnippet) {
    const auto hooks = CurrentSnippetHooks();
    if (hooks->RegisterNumber) {
        hooks->RegisterNumber(aSnippet);
    }
}

} // namespace qm
