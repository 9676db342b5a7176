/*
 * Keeps texts per language, or per language and name ID, in owning lists that are searched from
 * the front, and moves them to and from project streams. The Force operations look an entry up
 * first and append only when there is none, and AddNonDefault carries the translations of a
 * TSingleNameList into a TNameInfoList. Loading empties the list, checks the entry count against
 * the bytes left and then appends entry by entry, so an exception halfway leaves the entries read
 * so far.
 */
#include "fontdata/names/localized_names.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

namespace {

// Reads the int32 entry count of a name list and checks that the stream can hold that many entries of
// at least minEntrySize bytes; a negative count reads as 0.
int32_t ReadCheckedNameCount(TStream& aStream, int64_t minEntrySize, const char16_t* what) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return 0;
    }
    const int64_t remaining = aStream.Remaining();
    // Dividing the bytes left avoids the overflow that multiplying the count could bring: with 100
    // bytes left and entries of at least 12, a count of 8 passes and 9 raises.
    if (count > remaining / minEntrySize) {
        throw EReadError(
            qm::Format(u"%s: %d entries exceed the %d bytes left in the stream", {what, count, remaining}));
    }
    return count;
}

// A character count n and n UTF-16 code units (nothing when n <= 0), checked against the stream.
std::u16string ReadCheckedCharacters(TStream& aStream, const char16_t* what) {
    const int32_t n = StreamReadInteger(aStream);
    std::u16string s;
    if (n <= 0) {
        return s;
    }
    const int64_t remaining = aStream.Remaining();
    // Checked before the resize, so that a damaged count cannot ask for gigabytes of memory. With
    // 7 bytes left, 3 characters pass and 4 raise.
    if (n > remaining / 2) {
        throw EReadError(qm::Format(u"%s: a text of %d characters exceeds the %d bytes left in the stream",
                                    {what, n, remaining}));
    }
    s.resize(static_cast<size_t>(n));
    for (char16_t& c : s) {
        c = static_cast<char16_t>(StreamReadWord(aStream));
    }
    return s;
}

// Replaces every occurrence of from in text, ignoring letter case.
std::u16string ReplaceAllIgnoringCase(std::u16string_view text, std::u16string_view from,
                                      std::u16string_view to) {
    // The result is built apart from the text, so inserted text is never searched again and a
    // replacement may contain the searched tag. The searched text must not be empty, because a
    // match advances i by its length.
    std::u16string result;
    size_t i = 0;
    while (i < text.size()) {
        if (from.size() <= text.size() - i && AnsiSameText(text.substr(i, from.size()), from)) {
            result += to;
            i += from.size();
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TSingleNameList

TSingleName* TSingleNameList::AddName(int32_t aLanguage, std::u16string_view aValue) {
    auto entry = std::make_unique<TSingleName>(aLanguage, std::u16string(aValue));
    // Taken before the move empties the smart pointer. The list owns the entry from then on, so
    // the returned pointer lasts only as long as the entry stays in the list.
    TSingleName* result = entry.get();
    Add(std::move(entry));
    return result;
}

TSingleName* TSingleNameList::ForceName(int32_t aLanguage, std::u16string_view aValue) {
    // With several entries of one language only the first gets the new value. That is also the one
    // NameByLanguage reads, so the later ones keep their old text unseen.
    TSingleName* entry = FindName(aLanguage);
    if (entry == nullptr) {
        return AddName(aLanguage, aValue);
    }
    entry->Value = std::u16string(aValue);
    return entry;
}

TSingleName* TSingleNameList::FindName(int32_t aLanguage) const {
    for (TSingleName* entry : *this) {
        if (entry->Language == aLanguage) {
            return entry;
        }
    }
    return nullptr;
}

std::u16string TSingleNameList::NameByLanguage(int32_t aLanguage) const {
    const TSingleName* entry = FindName(aLanguage);
    return entry != nullptr ? entry->Value : std::u16string();
}

void TSingleNameList::DeleteName(int32_t aLanguage) {
    // Runs from the end because a deletion moves the later entries down by one; those have been
    // looked at already. The other deleting loops do the same.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->Language == aLanguage) {
            Delete(i);
        }
    }
}

void TSingleNameList::ClearNonDefault() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (!Items(i)->IsDefault()) {
            Delete(i);
        }
    }
}

void TSingleNameList::ClearEmpty() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // The default language is no exception: an empty 1033 entry is deleted too, and
        // ContainsDefault is false afterwards.
        if (Items(i)->Value.empty()) {
            Delete(i);
        }
    }
}

void TSingleNameList::CollectLanguages(TIntegerList& aLanguages) const {
    for (const TSingleName* entry : *this) {
        aLanguages.AddUnique(entry->Language);
    }
}

void TSingleNameList::Assign(const TSingleNameList& aSource) {
    // Without this test, Clear would destroy the entries that are about to be copied.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TSingleName* entry : aSource) {
        // AddName and not ForceName, so repeated languages and the order of the source survive the
        // copy.
        AddName(entry->Language, entry->Value);
    }
}

bool TSingleNameList::Same(TSingleNameList& aOther) {
    auto byLanguage = [](TSingleName* const& a, TSingleName* const& b) {
        // Compares instead of subtracting, because the difference of two arbitrary int32 languages
        // could overflow.
        return a->Language < b->Language ? -1 : (a->Language > b->Language ? 1 : 0);
    };
    // Sorting makes the order of insertion irrelevant: (1033 "A", 1031 "B") equals (1031 "B", 1033
    // "A"). Entries of the same language keep their relative order, so repeated languages must
    // match in sequence. Both lists are reordered even when the counts differ.
    StableSort(byLanguage);
    aOther.StableSort(byLanguage);
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TSingleName* a = Items(i);
        const TSingleName* b = aOther.Items(i);
        if (a->Language != b->Language || a->Value != b->Value) {
            return false;
        }
    }
    return true;
}

// Counts entries, not languages: two entries of language 1031 count as 2.
int32_t TSingleNameList::NonDefaultCount() const {
    int32_t n = 0;
    for (const TSingleName* entry : *this) {
        if (!entry->IsDefault()) {
            ++n;
        }
    }
    return n;
}

void TSingleNameList::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TSingleName* entry : *this) {
        StreamWriteInteger(aStream, entry->Language);
        StreamWriteUnicodeString(aStream, entry->Value);
    }
}

void TSingleNameList::LoadFromStream(TStream& aStream, bool aFromQM14Alfa) {
    Clear();
    // The smallest entry of this older form is 12 bytes, three int32 values with an empty text; in
    // the current form it is 8, the language and the character count.
    if (aFromQM14Alfa) {
        // language, name ID and character count come before each text
        const int32_t count = ReadCheckedNameCount(aStream, 12, u"Name list");
        for (int32_t i = 0; i < count; ++i) {
            const int32_t language = StreamReadInteger(aStream);
            // The name ID is dropped, but it must be read so that the stream stands at the
            // character count.
            StreamReadInteger(aStream);
            AddName(language, ReadCheckedCharacters(aStream, u"Name list"));
        }
        return;
    }
    const int32_t count = ReadCheckedNameCount(aStream, 8, u"Name list");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t language = StreamReadInteger(aStream);
        AddName(language, StreamReadUnicodeString(aStream));
    }
}

// ---------------------------------------------------------------------------------------------------
// TNameInfoList

TNameInfo* TNameInfoList::FindByLangName(int32_t aLanguageId, int32_t aNameId) const {
    for (TNameInfo* entry : *this) {
        if (entry->LanguageID == aLanguageId && entry->NameID == aNameId) {
            return entry;
        }
    }
    return nullptr;
}

TNameInfo* TNameInfoList::AddName(int32_t aLanguageID, int32_t aNameID, std::u16string_view aContent) {
    // Unlike TSingleNameList::AddName, this one looks for an existing entry first, so adding the
    // same pair twice leaves one entry with the later text, in the place of the earlier one.
    TNameInfo* entry = FindByLangName(aLanguageID, aNameID);
    if (entry == nullptr) {
        auto created = std::make_unique<TNameInfo>();
        entry = created.get();
        Add(std::move(created));
    }
    entry->LanguageID = aLanguageID;
    entry->NameID = aNameID;
    entry->NameString = std::u16string(aContent);
    return entry;
}

TNameInfo* TNameInfoList::ForceName(int32_t aLanguageID, int32_t aNameID, std::u16string_view aContent) {
    TNameInfo* entry = FindByLangName(aLanguageID, aNameID);
    if (entry == nullptr) {
        return AddName(aLanguageID, aNameID, aContent);
    }
    entry->NameString = std::u16string(aContent);
    return entry;
}

std::u16string TNameInfoList::DefaultName(int32_t aNameID) const {
    const TNameInfo* entry = FindByLangName(kDefaultNameLanguage, aNameID);
    return entry != nullptr ? entry->NameString : std::u16string();
}

void TNameInfoList::SetDefaultName(int32_t aNameID, std::u16string_view aContent) {
    ForceName(kDefaultNameLanguage, aNameID, aContent);
}

void TNameInfoList::AddNonDefault(const TSingleNameList& aSingleNameList, int32_t aNameID) {
    for (const TSingleName* entry : aSingleNameList) {
        if (!entry->IsDefault()) {
            // The source may repeat a language; its entries are then applied in order and the last
            // one wins. Entries of language 1033 are left to SetDefaultName.
            ForceName(entry->Language, aNameID, entry->Value);
        }
    }
}

void TNameInfoList::DeleteByLanguageName(int32_t aLanguageID, int32_t aNameID) {
    // Goes on after a match, because a loaded list can hold the same pair more than once.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->LanguageID == aLanguageID && Items(i)->NameID == aNameID) {
            Delete(i);
        }
    }
}

void TNameInfoList::Assign(const TNameInfoList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TNameInfo* entry : aSource) {
        // Since AddName reuses the entry of a pair, repeated pairs in the source shrink to one
        // entry here, with the position of the first and the text of the last.
        AddName(entry->LanguageID, entry->NameID, entry->NameString);
    }
}

void TNameInfoList::SortByNameId() {
    StableSort([](TNameInfo* const& a, TNameInfo* const& b) {
        // For example (1033, 2), (1031, 2), (1033, 1), written as language and name ID, ends as
        // (1033, 1), (1031, 2), (1033, 2).
        if (a->NameID != b->NameID) {
            return a->NameID < b->NameID ? -1 : 1;
        }
        return a->LanguageID < b->LanguageID ? -1 : (a->LanguageID > b->LanguageID ? 1 : 0);
    });
}

void TNameInfoList::UpdateTagsToV5() {
    for (TNameInfo* entry : *this) {
        std::u16string s = entry->NameString;
        // The order matters: the plain tag must move out of the way before the "Not Localized" tag
        // takes its name, otherwise both would end as "<Font Family Localized>". For the same
        // reason a second run over converted text would change it again, so this is for older
        // records only.
        s = ReplaceAllIgnoringCase(s, u"<Font Family>", u"<Font Family Localized>");
        s = ReplaceAllIgnoringCase(s, u"<Font Family Not Localized>", u"<Font Family>");
        s = ReplaceAllIgnoringCase(s, u"<Font Subfamily>", u"<Font Subfamily Localized>");
        s = ReplaceAllIgnoringCase(s, u"<Font Subfamily Not Localized>", u"<Font Subfamily>");
        entry->NameString = std::move(s);
    }
}

void TNameInfoList::SaveToStream(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TNameInfo* entry : *this) {
        StreamWriteInteger(aStream, entry->LanguageID);
        StreamWriteInteger(aStream, entry->NameID);
        StreamWriteUnicodeString(aStream, entry->NameString);
    }
}

void TNameInfoList::LoadFromStream(TStream& aStream) {
    Clear();
    const int32_t count = ReadCheckedNameCount(aStream, 12, u"Name records");
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<TNameInfo>();
        entry->LanguageID = StreamReadInteger(aStream);
        entry->NameID = StreamReadInteger(aStream);
        entry->NameString = ReadCheckedCharacters(aStream, u"Name records");
        // Appended directly and not through AddName, so the entries stay exactly as stored,
        // repeated pairs included.
        Add(std::move(entry));
    }
}

} // namespace qm
