// The naming table's exchange with the font model: the localised name lists it fills on import and takes
// on export, the name IDs shared by several objects, and the names of a general-font-info item.

#include "fontdata/names/name_table.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/general_font_info.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/integer_list.h"

#include <array>
#include <optional>
#include <string>

namespace qm {

namespace {

// The OpenType specification gives name IDs below 256 fixed meanings. A font assigns those from
// 256 up itself, so new names are allocated from here.
constexpr uint16_t kFirstFontSpecificNameId = 256;
// 0x0409, the Windows language ID of English (United States).
constexpr uint16_t kWindowsEnglishUSLanguage = 1033;

// Decides whether an ID already in the table may be reused for a name of the wanted kind.
// Font-specific IDs pass for every kind, a lower one only if its fixed meaning fits: under
// vniSubfamily, ID 2 is accepted and ID 1 refused, even when both hold the wanted text.
bool IsNameIdAllowed(uint16_t nameID, TValidNameIds valid) {
    if (nameID >= kFirstFontSpecificNameId || valid == TValidNameIds::vniAll) {
        return true;
    }
    switch (valid) {
    case TValidNameIds::vniSubfamily:
        // 2 is the subfamily name, 17 the typographic subfamily name.
        return nameID == 2 || nameID == 17;
    case TValidNameIds::vniPostScript:
        return nameID == 6;
    // Kinds without a case of their own can share font-specific IDs only.
    default:
        return false;
    }
}

// Every field of the ID, in any language, has an entry of its language with the same text, and there are
// as many such fields as entries.
bool NameIdMatchesSingleNameList(const TNamePlatformList& platform, uint16_t nameID,
                                 const TSingleNameList& names) {
    // With the entries 1033 "Bold" and 1031 "Fett", an ID that has both fields counts 2 and
    // matches. An ID with only the 1033 field counts 1 and does not.
    int32_t fields = 0;
    for (int32_t l = 0; l < platform.Count(); ++l) {
        const TNameLanguageList* language = platform.Get(l);
        for (const TNameField* field : language->NameLanguageList()) {
            if (field->NameID != nameID) {
                continue;
            }
            ++fields;
            bool matched = false;
            for (const TSingleName* entry : names) {
                if (static_cast<uint16_t>(entry->Language) == language->LanguageID &&
                    entry->Value == field->NameString) {
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                return false;
            }
        }
    }
    // An entry whose language has no field for this ID causes no mismatch in the loop; the count
    // is what reveals it.
    return fields == names.Count();
}

// The strings a general-font-info item is filled with, each with its found flag.
struct TFontIdentifyingNames {
    std::optional<std::u16string> FullName;
    std::optional<std::u16string> Family;
    std::optional<std::u16string> Style;
    std::optional<std::u16string> TypographicFamily;
    std::optional<std::u16string> TypographicStyle;
    // Taken from ID 4 like FullName, but not from the family and style fallback, so the two can
    // differ.
    std::optional<std::u16string> FullNameKnownBySystem;
    std::optional<std::u16string> PostScriptName;
};

// The first string found stays, so the order in which callers visit languages and platforms is the
// order of preference. The target is left alone when the language lacks the ID.
void TakeNameStringOnce(const TNameLanguageList& language, uint16_t nameID,
                        std::optional<std::u16string>& target) {
    std::u16string text;
    if (!target && language.GetNameString(nameID, text)) {
        target = std::move(text);
    }
}

// Goes through the languages in list order and fills what is still empty, so it can run on several
// platforms in turn without replacing earlier finds.
void FillMissingFontNames(const TNamePlatformList& platform, TFontIdentifyingNames& names) {
    for (int32_t l = 0; l < platform.Count(); ++l) {
        // The typographic names are not part of this test, since many fonts have none. Once the
        // four basic names are known, later languages are not searched for them.
        if (names.FullName && names.FullNameKnownBySystem && names.Family && names.Style) {
            return;
        }
        const TNameLanguageList& language = *platform.Get(l);
        TakeNameStringOnce(language, 4, names.FullName);
        TakeNameStringOnce(language, 1, names.Family);
        TakeNameStringOnce(language, 2, names.Style);
        TakeNameStringOnce(language, 16, names.TypographicFamily);
        TakeNameStringOnce(language, 17, names.TypographicStyle);
        TakeNameStringOnce(language, 4, names.FullNameKnownBySystem);
    }
}

// Must run before FillMissingFontNames, on names that are still empty: it gives US English
// precedence over the languages that come earlier in the list.
void TakeWindowsEnglishFontNames(const TNamePlatformList& platform, TFontIdentifyingNames& names) {
    const TNameLanguageList* english = platform.GetNameLanguageList(kWindowsEnglishUSLanguage);
    if (!english) {
        return;
    }
    std::u16string full, family, style;
    if (english->GetNameString(4, full)) {
        names.FullName = full;
        names.FullNameKnownBySystem = full;
    } else if (english->GetNameString(1, family) && english->GetNameString(2, style)) {
        // Without a full name, family "Foo" and style "Bold" give "Foo Bold".
        // FullNameKnownBySystem stays empty here, so a later fill can still take a real ID 4
        // string from another language.
        names.FullName = family + u" " + style;
    }
    TakeNameStringOnce(*english, 1, names.Family);
    TakeNameStringOnce(*english, 2, names.Style);
    TakeNameStringOnce(*english, 16, names.TypographicFamily);
    TakeNameStringOnce(*english, 17, names.TypographicStyle);
    // The one place that reads the PostScript name; it stays empty when the font has no US English
    // Windows names.
    TakeNameStringOnce(*english, 6, names.PostScriptName);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TNameList

TNamePlatformList* TNameList::GetWindowsPlatform() const {
    // Encoding 1 (Unicode BMP) wins over 0 (symbol) when a table has both. The result is null when
    // it has neither.
    if (TNamePlatformList* unicodeBmp = GetNamePlatformList(3, 1)) {
        return unicodeBmp;
    }
    return GetNamePlatformList(3, 0);
}

// Writes the list under one ID to the Macintosh and Windows platforms the table already has. It
// adds no platform, and leaves those with other platform IDs as they are.
void TNameList::FromSingleNameList(const TSingleNameList& aSingleNameList, uint16_t NameID) {
    for (TNamePlatformList* platform : fNamePlatformList) {
        if (platform->PlatformID == 1) {
            // Language 0 is English on the Macintosh. The list's languages are Windows IDs with no
            // counterpart here, so just the default name is written.
            platform->SetNameStringEx(0, NameID, aSingleNameList.DefaultName());
        } else if (platform->PlatformID == 3 && NameID != 18 && NameID != 20) {
            for (const TSingleName* entry : aSingleNameList) {
                platform->SetNameStringEx(static_cast<uint16_t>(entry->Language), NameID, entry->Value);
            }
        }
    }
}

// Returns an ID that holds exactly these names, sharing an existing one where the kind allows it
// and otherwise storing them under a new one. The search covers the Windows platform alone, while
// new names go through FromSingleNameList to the Macintosh platforms too.
uint16_t TNameList::ForceNameString(const TSingleNameList& aNames, TValidNameIds aValidNameIds) {
    const TNamePlatformList* windows = GetWindowsPlatform();
    if (!windows) {
        RaiseFontException(u"The naming table has no Windows platform to hold the name");
    }
    // The distinct IDs in order of first appearance; if several match, the earliest one is
    // returned.
    TIntegerList ids;
    for (int32_t l = 0; l < windows->Count(); ++l) {
        for (const TNameField* field : windows->Get(l)->NameLanguageList()) {
            if (!ids.Contains(field->NameID)) {
                ids.Add(field->NameID);
            }
        }
    }
    for (int32_t id : ids) {
        auto nameID = static_cast<uint16_t>(id);
        if (IsNameIdAllowed(nameID, aValidNameIds) && NameIdMatchesSingleNameList(*windows, nameID, aNames)) {
            return nameID;
        }
    }
    // A new name gets a font-specific ID whatever kind was asked for, even vniPostScript.
    uint16_t result = GetNextAvailableFontSpecificNameId();
    FromSingleNameList(aNames, result);
    return result;
}

// An ID counts as free when no platform uses it, not just the Windows one; otherwise a new name
// could overwrite an unrelated Macintosh string. With 256 and 257 taken, the result is 258.
uint16_t TNameList::GetNextAvailableFontSpecificNameId() const {
    // The counter is wider than an ID on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (int32_t id = kFirstFontSpecificNameId; id <= 0xFFFF; ++id) {
        bool used = false;
        for (const TNamePlatformList* platform : fNamePlatformList) {
            if (platform->ContainsNameId(static_cast<uint16_t>(id))) {
                used = true;
                break;
            }
        }
        if (!used) {
            return static_cast<uint16_t>(id);
        }
    }
    RaiseFontException(u"The naming table has no free font-specific name ID left");
}

// ---------------------------------------------------------------------------------------------------
// TTableName

TNamePlatformList* TTableName::GetPreferredPlatform() const {
    // Platform and encoding pairs, best first: Windows Unicode, then the other Windows encodings,
    // then Mac Roman.
    static constexpr std::array<std::array<uint16_t, 2>, 9> kPreferred = {
        {{3, 1}, {3, 10}, {3, 0}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {1, 0}}};
    for (const auto& [platformID, encodingID] : kPreferred) {
        if (TNamePlatformList* platform = fNameList->GetNamePlatformList(platformID, encodingID)) {
            return platform;
        }
    }
    // No preferred pair is present, so any platform will do; null means the table has no
    // platforms.
    return fNameList->Count() > 0 ? fNameList->Get(0) : nullptr;
}

// Picks the platform to read one name from. An English string in the usual Windows or Macintosh
// encoding comes first, then any Windows platform with the ID, then any other. Null means the ID
// occurs nowhere.
TNamePlatformList* TTableName::GetBestPlatform(uint16_t aNameID, bool aIsSymbol) const {
    // Symbol fonts keep their Windows names under encoding 0, others under 1.
    TNamePlatformList* windows = fNameList->GetNamePlatformList(3, aIsSymbol ? 0 : 1);
    if (windows) {
        const TNameLanguageList* english = windows->GetNameLanguageList(kWindowsEnglishUSLanguage);
        if (english && english->ContainsNameId(aNameID)) {
            return windows;
        }
    }
    if (TNamePlatformList* mac = fNameList->GetNamePlatformList(1, 0)) {
        const TNameLanguageList* english = mac->GetNameLanguageList(0);
        if (english && english->ContainsNameId(aNameID)) {
            return mac;
        }
    }
    for (TNamePlatformList* platform : fNameList->NamePlatformList()) {
        if (platform->PlatformID == 3 && platform->ContainsNameId(aNameID)) {
            return platform;
        }
    }
    for (TNamePlatformList* platform : fNameList->NamePlatformList()) {
        if (platform->PlatformID != 3 && platform->ContainsNameId(aNameID)) {
            return platform;
        }
    }
    return nullptr;
}

// All strings come from the one platform GetBestPlatform chooses; platforms are not merged. The
// list stays unchanged when the ID is not found.
void TTableName::FillSingleNameList(TSingleNameList& aSingleNameList, uint16_t aNameID,
                                    bool aIsSymbol) const {
    const TNamePlatformList* platform = GetBestPlatform(aNameID, aIsSymbol);
    if (!platform) {
        return;
    }
    for (int32_t l = 0; l < platform->Count(); ++l) {
        const TNameLanguageList* language = platform->Get(l);
        std::u16string text;
        // The platform is known to hold the ID, but not necessarily in each of its languages.
        if (language->GetNameString(aNameID, text)) {
            // Other platforms' languages are not Windows language IDs: they all become the default.
            int32_t target = platform->PlatformID == 3 ? language->LanguageID : kDefaultNameLanguage;
            aSingleNameList.ForceName(target, text);
        }
    }
}

// Collects the names first and hands them to the item afterwards, so that the sources can be
// ranked. Without any platform the item is not touched.
void TTableName::AddFontNameInfo(TGeneralFontInfoItem& TheGeneralFontInfoItem, int32_t PrefPlatformID,
                                 int32_t PrefPlatformSpecificEncodingID) const {
    const TNamePlatformList* platform = GetPlatform(PrefPlatformID, PrefPlatformSpecificEncodingID);
    if (!platform) {
        platform = GetPreferredPlatform();
    }
    if (!platform) {
        return;
    }
    TFontIdentifyingNames names;
    if (platform->PlatformID == 3) {
        TakeWindowsEnglishFontNames(*platform, names);
        FillMissingFontNames(*platform, names);
        // Macintosh names only fill gaps the Windows ones leave.
        if (const TNamePlatformList* mac = fNameList->GetNamePlatformList(1, 0)) {
            FillMissingFontNames(*mac, names);
        }
    } else {
        // The chosen platform only decides this branch: the names come from all platforms in table
        // order.
        for (const TNamePlatformList* each : fNameList->NamePlatformList()) {
            FillMissingFontNames(*each, names);
        }
    }

    TGeneralFontInfoItem& item = TheGeneralFontInfoItem;
    // Setters are called just for names that were found, so the item keeps its previous value for
    // the rest.
    if (names.FullName) {
        item.SetFullFontName(*names.FullName);
    }
    if (names.Family) {
        item.SetFontFamilyName(*names.Family);
    }
    if (names.Style) {
        item.SetFontStyle(*names.Style);
    }
    if (names.TypographicFamily) {
        item.SetPreferredFontFamilyName(*names.TypographicFamily);
    }
    if (names.TypographicStyle) {
        item.SetPreferredFontStyle(*names.TypographicStyle);
    }
    if (names.FullNameKnownBySystem) {
        item.SetFullFontNameKnownByWindows(*names.FullNameKnownBySystem);
    }
    // Has to follow the assignment above, which it overrides: for a CFF font the PostScript name
    // takes the place of the ID 4 name.
    if (item.FVFontType == TFontDataType::fdtOpenTypeCFF && names.PostScriptName) {
        item.SetFullFontNameKnownByWindows(*names.PostScriptName);
    }
}

} // namespace qm
