#pragma once
// User texts as snippets: a dotted key with its English text. The translation core installs a hook
// that answers a key with the text of the user's language; without it (and in tests) every snippet
// reads in English. The hook may be installed and called from any thread.

#include "rtl/format.h"

#include <functional>
#include <string>
#include <string_view>

namespace qm {

struct TSnippetRec {
    std::u16string_view Key;
    std::u16string_view Default;
};

// The text of aKey in the user's language, false when there is none.
using TSnippetTranslationHook = std::function<bool(std::u16string_view aKey, std::u16string& aText)>;
// An empty hook restores the English default.
void SetSnippetTranslationHook(TSnippetTranslationHook aHook);

// The translated text of the snippet, else its English text.
std::u16string SnippetText(const TSnippetRec& aSnippet);
// The translated text formatted with the arguments; when that fails, the English text formatted; when
// that fails too, "FormatError".
std::u16string FormatSnippet(const TSnippetRec& aSnippet, std::initializer_list<TVarRec> aArgs);

} // namespace qm
