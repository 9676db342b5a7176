#pragma once
// Constant catalogues of the font model: the table tags the system knows (with the kind number by
// which the font reader picks a table's class and a description for the user), the design-axis tags
// with their names, and Windows language identifiers (LCIDs) with their codes and English names.

#include "fontdata/records/font_data_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// One known sfnt table. The tag is compared as a counted string, so "cvt " keeps its blank and a
// three-character "cvt" matches nothing. The description is ASCII, at most 45 characters.
struct TKnownFontTable {
    TTag Tag;
    uint8_t Kind;
    std::string_view Description;
};
extern const std::array<TKnownFontTable, 100> KnownFontTables;

// The kind number of the table; 0 for a tag the system does not know.
uint8_t KnownFontTableNumber(const TTag& tag);
// The description of the table; empty for a tag the system does not know.
std::string KnownFontTableDescription(const TTag& tag);

// A design axis; Official marks the axes registered in the OpenType axis registry.
struct TAxisRecord {
    bool Official;
    TTag Tag;
    std::u16string_view Name;
    std::u16string_view Description;
};
extern const std::array<TAxisRecord, 39> KnownAxisRecords;

// True with the name of the axis whose tag equals the given one exactly (length and characters);
// False with an empty name.
bool TryGetKnownAxisName(const TTag& tag, std::u16string& name);

// Short codes for the few languages the editor names by themselves.
struct TDefaultLangRecord {
    int32_t LCID;
    std::u16string_view ISO639_1or2;
};
extern const std::array<TDefaultLangRecord, 8> DefaultLangRecords;

// The three-letter codes used by Glyphs source files.
struct TGlyphsLangRecord {
    int32_t LCID;
    std::u16string_view ISO639_3;
};
extern const std::array<TGlyphsLangRecord, 8> GlyphsLangRecords;

// Every Windows language identifier the naming table may carry. A row may lack its region
// (ISO3166 empty) or both codes.
struct TLocaleLanguageRecord {
    int32_t LCID;
    std::u16string_view ISO639_1or2;
    std::u16string_view ISO3166;
    std::u16string_view LCStr;
};
extern const std::array<TLocaleLanguageRecord, 205> LocaleLanguageRecords;

// Lookups take the last matching row. Codes compare exactly unless said otherwise.
// -1 when no row has the code or the code is empty.
int32_t DefaultLanguageIdFromName(std::u16string_view code);
std::u16string DefaultLanguageName(int32_t lcid);
// Compared with ASCII letters upper-cased; -1 when no row has the code.
int32_t GlyphsLanguageFromName(std::u16string_view code);
std::u16string GlyphsLanguageName(int32_t lcid);
// The short code when there is one, else "language-REGION" (or just the language) of the locale row;
// "??" for an identifier neither table has.
std::u16string LocaleLanguageName(int32_t lcid);
// The identifier of a code such as "en" or "en-GB" (blanks separate like "-"); -1 when none.
int32_t LanguageIdFromLocaleName(std::u16string_view text);
// The English name of the identifier, else "Unknown [<number>]".
std::u16string LanguageIdToText(int32_t lcid);

} // namespace qm
