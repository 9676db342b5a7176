/*
 * Keeps two separate records under one lock: plain lists of the declared snippets, repeats
 * included, and the elements met at run time, one entry per element key. Both kinds of snippet are
 * first turned into the same owning form. Run-time snippets go through Force, which pairs an
 * ordered list with a map from key to list position, so that lookups need no scan and the order of
 * first meeting survives. Readers get copies, which later recording does not change.
 */
#include "shell/translation_repository.h"

#include <utility>

namespace qm {

namespace {

TCollectedSnippet CollectedSnippetOf(const TSnippetRec& aSnippet) {
    return {std::u16string(aSnippet.Key), std::u16string(aSnippet.Default), {}, false};
}

TCollectedSnippet CollectedSnippetOf(const TNumberSnippetRec& aSnippet) {
    return {std::u16string(aSnippet.Name), std::u16string(aSnippet.Text0), std::u16string(aSnippet.Text1),
            true};
}

} // namespace

std::u16string NormalizeElementName(std::u16string_view aName) {
    std::u16string name(aName);
    // Replaces one for one, so "a = b" becomes "a...b"; names that differ only in these
    // characters, such as "a b" and "a=b", share a key.
    for (char16_t& c : name) {
        if (c == u' ' || c == u'=') {
            c = u'.';
        }
    }
    return name;
}

std::u16string SnippetElementKey(std::u16string_view aName) {
    return NormalizeElementName(u"Snippets." + std::u16string(aName));
}

std::u16string NumberSnippetElementKey(std::u16string_view aName) {
    return NormalizeElementName(u"NumberSnippets." + std::u16string(aName));
}

void TTranslationRepository::RegisterSnippet(const TSnippetRec& aSnippet) {
    std::lock_guard<std::mutex> guard(fLock);
    fSnippetRecs.push_back(CollectedSnippetOf(aSnippet));
}

void TTranslationRepository::RegisterNumberSnippet(const TNumberSnippetRec& aSnippet) {
    std::lock_guard<std::mutex> guard(fLock);
    fNumberSnippetRecs.push_back(CollectedSnippetOf(aSnippet));
}

// The search and the insertion share one hold of the lock, so two threads meeting the same element
// cannot both add it.
void TTranslationRepository::Force(std::u16string aElement, TCollectedSnippet aSnippet) {
    std::lock_guard<std::mutex> guard(fLock);
    if (fElementIndex.find(aElement) != fElementIndex.end()) {
        return;
    }
    // The size before the append is the new entry's position. The key is copied here because the
    // next line moves it away.
    fElementIndex.emplace(aElement, fElements.size());
    fElements.emplace_back(std::move(aElement), std::move(aSnippet));
}

void TTranslationRepository::CollectSnippet(const TSnippetRec& aSnippet) {
    Force(SnippetElementKey(aSnippet.Key), CollectedSnippetOf(aSnippet));
}

void TTranslationRepository::CollectNumberSnippet(const TNumberSnippetRec& aSnippet) {
    Force(NumberSnippetElementKey(aSnippet.Name), CollectedSnippetOf(aSnippet));
}

std::vector<TCollectedSnippet> TTranslationRepository::SnippetRecs() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fSnippetRecs;
}

std::vector<TCollectedSnippet> TTranslationRepository::NumberSnippetRecs() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fNumberSnippetRecs;
}

std::vector<std::pair<std::u16string, TCollectedSnippet>> TTranslationRepository::CollectedElements() const {
    std::lock_guard<std::mutex> guard(fLock);
    return fElements;
}

bool TTranslationRepository::HasElement(std::u16string_view aElement) const {
    std::lock_guard<std::mutex> guard(fLock);
    return fElementIndex.find(std::u16string(aElement)) != fElementIndex.end();
}

} // namespace qm
