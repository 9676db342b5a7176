#include "platform/snippets.h"

#include "rtl/exceptions.h"

#include <mutex>
#include <utility>

namespace qm {

namespace {

std::mutex& SnippetHookLock() {
    static std::mutex lock;
    return lock;
}

TSnippetTranslationHook& SnippetHook() {
    static TSnippetTranslationHook hook;
    return hook;
}

bool TranslatedSnippet(std::u16string_view aKey, std::u16string& aText) {
    TSnippetTranslationHook hook;
    {
        std::lock_guard<std::mutex> guard(SnippetHookLock());
        hook = SnippetHook();
    }
    return hook && hook(aKey, aText);
}

} // namespace

void SetSnippetTranslationHook(TSnippetTranslationHook aHook) {
    std::lock_guard<std::mutex> guard(SnippetHookLock());
    SnippetHook() = std::move(aHook);
}

std::u16string SnippetText(const TSnippetRec& aSnippet) {
    std::u16string text;
    if (TranslatedSnippet(aSnippet.Key, text)) {
        return text;
    }
    return std::u16string(aSnippet.Default);
}

std::u16string FormatSnippet(const TSnippetRec& aSnippet, std::initializer_list<TVarRec> aArgs) {
    std::u16string translated;
    if (TranslatedSnippet(aSnippet.Key, translated)) {
        try {
            return Format(translated, aArgs);
        } catch (const EConvertError&) {
            // A translation whose placeholders do not fit the arguments falls back to English.
        }
    }
    try {
        return Format(aSnippet.Default, aArgs);
    } catch (const EConvertError&) {
        return u"FormatError";
    }
}

} // namespace qm
