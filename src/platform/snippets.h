#pragma once
// User texts as snippets: a dotted key with its English text, and number snippets, whose text depends
// on a count (singular for 1, plural otherwise in English). The translation core installs hooks that
// answer a snippet with the text of the user's language and that record the snippets a module declares;
// without them (and in tests) every snippet reads in English. The hooks may be installed and called
// from any thread.

#include "rtl/format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

struct TSnippetRec {
    std::u16string_view Key;
    std::u16string_view Default;
};

struct TNumberSnippetRec {
    std::u16string_view Name;
    // The English text for the count 1, and for every other count.
    std::u16string_view Text0;
    std::u16string_view Text1;
};

// What the translation core answers. Each function may be empty.
struct TSnippetHooks {
    // The text of the snippet in the user's language, false when there is none.
    std::function<bool(const TSnippetRec& aSnippet, std::u16string& aText)> Text;
    // The text of the number snippet for the count, false when there is none.
    std::function<bool(const TNumberSnippetRec& aSnippet, int32_t aCount, std::u16string& aText)> NumberText;
    // A module declares its snippets.
    std::function<void(const TSnippetRec& aSnippet)> Register;
    std::function<void(const TNumberSnippetRec& aSnippet)> RegisterNumber;
};
// A default-constructed table restores the English defaults.
void SetSnippetHooks(TSnippetHooks aHooks);
// The hooks installed now.
TSnippetHooks GetSnippetHooks();

// The translated text of the snippet, else its English text.
std::u16string SnippetText(const TSnippetRec& aSnippet);
// The translated text formatted with the arguments; when that fails, the English text formatted; when
// that fails too, "FormatError". Never raises.
std::u16string FormatSnippet(const TSnippetRec& aSnippet, std::initializer_list<TVarRec> aArgs);

// The translated form for the count, else Text0 for 1 and Text1 for any other count.
std::u16string GetNumberSnippetText(const TNumberSnippetRec& aSnippet, int32_t aCount);
// The form for the count formatted with the arguments; when that fails, Text0 formatted (whatever the
// count); when that fails too, "FormatError". Never raises.
std::u16string FormatNumberSnippet(const TNumberSnippetRec& aSnippet, int32_t aCount,
                                   std::initializer_list<TVarRec> aArgs);
// FormatNumberSnippet with the count as the only argument.
std::u16string FormatNumberSnippetCount(const TNumberSnippetRec& aSnippet, int32_t aCount);

// Declares a module's snippet to the translation core (its collector of texts to translate).
void RegisterSnippet(const TSnippetRec& aSnippet);
void RegisterNumberSnippet(const TNumberSnippetRec& aSnippet);

} // namespace qm
