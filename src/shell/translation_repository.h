#pragma once
// The translation repository as the language manager's collector: the snippets that modules declare
// and the snippets met at run time, each under its element key with its English texts. Recording may
// come from any thread (snippet lookups of workers); every operation takes the repository's lock.

#include "platform/snippets.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

// A snippet as the repository keeps it (its own copies of the texts).
struct TCollectedSnippet {
    std::u16string Name;
    std::u16string Text0;
    // Number snippets only.
    std::u16string Text1;
    bool IsNumber = false;
};

class TTranslationRepository {
public:
    // The declared snippets (RegisterSnippet, RegisterNumberSnippet), in order of declaration.
    void RegisterSnippet(const TSnippetRec& aSnippet);
    void RegisterNumberSnippet(const TNumberSnippetRec& aSnippet);
    // Records a snippet met at run time under its element key; the first meeting keeps its texts.
    void CollectSnippet(const TSnippetRec& aSnippet);
    void CollectNumberSnippet(const TNumberSnippetRec& aSnippet);

    std::vector<TCollectedSnippet> SnippetRecs() const;
    std::vector<TCollectedSnippet> NumberSnippetRecs() const;
    // The element keys met so far, in order of first meeting, with their English texts.
    std::vector<std::pair<std::u16string, TCollectedSnippet>> CollectedElements() const;
    bool HasElement(std::u16string_view aElement) const;

private:
    void Force(std::u16string aElement, TCollectedSnippet aSnippet);

    mutable std::mutex fLock;
    std::vector<TCollectedSnippet> fSnippetRecs;
    std::vector<TCollectedSnippet> fNumberSnippetRecs;
    std::vector<std::pair<std::u16string, TCollectedSnippet>> fElements;
    std::unordered_map<std::u16string, size_t> fElementIndex;
};

// Blanks and "=" of an element name become ".".
std::u16string NormalizeElementName(std::u16string_view aName);
// "Snippets." + the name, and "NumberSnippets." + the name, normalized.
std::u16string SnippetElementKey(std::u16string_view aName);
std::u16string NumberSnippetElementKey(std::u16string_view aName);

} // namespace qm
