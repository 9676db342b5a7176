#pragma once
// Localised name lists: every text of a font that can exist in several languages.
//
// TSingleNameList holds the strings of one name, one per language (Windows language identifiers); the
// default name is always the string of language 1033 (English, United States). The list does not keep
// languages unique: AddName appends without looking, the other operations act on the first entry of a
// language or, when deleting, on every one.
//
// TNameInfoList holds name records keyed by (language, name ID) together; its adding operations reuse the
// entry of the same pair, only its stream loader appends what it reads.
//
// Project-stream forms (little-endian; a text is an int32 count of UTF-16 code units, then the units):
//   TSingleNameList       int32 count, then per entry: int32 language, text
//   TNameInfoList         int32 count, then per entry: int32 language ID, int32 name ID, text
// Older projects stored a TSingleNameList in the TNameInfoList form; its name IDs are dropped on reading.
// The loaders empty the list first and check every count against the bytes left before they read.

#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TStream;
class TIntegerList;

// The default language of the whole font model: English (United States).
inline constexpr int32_t kDefaultNameLanguage = 1033;

class TSingleName {
public:
    TSingleName() = default;
    TSingleName(int32_t aLanguage, std::u16string aValue) : Language(aLanguage), Value(std::move(aValue)) {}

    bool IsDefault() const { return Language == kDefaultNameLanguage; }

    int32_t Language = 0;
    std::u16string Value;
};

class TSingleNameList : public TObjectList<TSingleName> {
public:
    TSingleNameList() = default;

    // Appends a new entry, always.
    TSingleName* AddName(int32_t aLanguage, std::u16string_view aValue);
    // Sets the value of the first entry of that language, or appends one.
    TSingleName* ForceName(int32_t aLanguage, std::u16string_view aValue);
    TSingleName* ForceName(std::u16string_view aValue) { return ForceName(kDefaultNameLanguage, aValue); }
    // The first entry of that language in list order, or null.
    TSingleName* FindName(int32_t aLanguage) const;
    // Its value, empty when absent.
    std::u16string NameByLanguage(int32_t aLanguage) const;
    // Deletes every entry of that language.
    void DeleteName(int32_t aLanguage);
    void ClearNonDefault();
    // Deletes the entries whose value is empty (blanks are kept).
    void ClearEmpty();
    // Adds each entry's language to aLanguages unless it is there already.
    void CollectLanguages(TIntegerList& aLanguages) const;
    void Assign(const TSingleNameList& aSource);
    // Sorts both lists in place by language (stable; both keep that order), then compares them entry by
    // entry: same count, same languages, same values (case-sensitive).
    bool Same(TSingleNameList& aOther);

    std::u16string DefaultName() const { return NameByLanguage(kDefaultNameLanguage); }
    void SetDefaultName(std::u16string_view aValue) { ForceName(kDefaultNameLanguage, aValue); }
    bool ContainsDefault() const { return FindName(kDefaultNameLanguage) != nullptr; }
    int32_t NonDefaultCount() const;

    void SaveToStream(TStream& aStream) const;
    // aFromQM14Alfa: the older form (callers pass it for their own stream generations below 2).
    void LoadFromStream(TStream& aStream, bool aFromQM14Alfa);

    TSingleName* Names(int32_t aIndex) const { return Items(aIndex); }
};

class TNameInfo {
public:
    TNameInfo() = default;
    TNameInfo(int32_t aLanguageID, int32_t aNameID, std::u16string aNameString)
        : LanguageID(aLanguageID), NameID(aNameID), NameString(std::move(aNameString)) {}

    int32_t LanguageID = 0;
    // The naming-table name ID; 256 and up for font-specific names.
    int32_t NameID = 0;
    std::u16string NameString;
};

class TNameInfoList : public TObjectList<TNameInfo> {
public:
    TNameInfoList() = default;

    // The first entry with both values equal, or null.
    TNameInfo* FindByLangName(int32_t aLanguageId, int32_t aNameId) const;
    bool Exists(int32_t aLanguageID, int32_t aNameID) const {
        return FindByLangName(aLanguageID, aNameID) != nullptr;
    }
    // Reuses the entry of the pair or appends one, then sets its language, name ID and text.
    TNameInfo* AddName(int32_t aLanguageID, int32_t aNameID, std::u16string_view aContent);
    TNameInfo* ForceName(int32_t aLanguageID, int32_t aNameID, std::u16string_view aContent);
    // The text of the (1033, aNameID) entry, empty when absent.
    std::u16string DefaultName(int32_t aNameID) const;
    void SetDefaultName(int32_t aNameID, std::u16string_view aContent);
    // ForceName for every entry of the name list whose language is not 1033, under aNameID.
    void AddNonDefault(const TSingleNameList& aSingleNameList, int32_t aNameID);
    // Deletes every entry with both values equal.
    void DeleteByLanguageName(int32_t aLanguageID, int32_t aNameID);
    void Assign(const TNameInfoList& aSource);
    // Stable sort by name ID, then language ID, both ascending and signed.
    void SortByNameId();
    // Renames the placeholder tags of older naming records, ignoring letter case: "<Font Family>" becomes
    // "<Font Family Localized>", then "<Font Family Not Localized>" becomes "<Font Family>"; the same for
    // "<Font Subfamily>" and "<Font Subfamily Not Localized>".
    void UpdateTagsToV5();

    void SaveToStream(TStream& aStream) const;
    void LoadFromStream(TStream& aStream);

    TNameInfo* NameInfos(int32_t aIndex) const { return Items(aIndex); }
};

} // namespace qm
