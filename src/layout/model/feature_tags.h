#pragma once
// OpenType feature and language-system tags as the layout model keeps them: the tag records, the
// tables of known features (250 rows) and known language systems (634 rows) that give a tag its readable
// description and identifier-style short name, the conversions between tags and text, and
// TOpenTypeFeatureTagRecList, the ordered set of features switched on for text previews and the shaping
// engine, with its settings-string form.
//
// A tag is four bytes in file order; Signature reads them as a little-endian 32-bit value, so the tag
// kern is 0x6E72656B. Tags compare as 32-bit values. Bytes 0x80-0xFF of a tag read as text through
// Windows-1252, the code page of every single-byte text of the program.
//
// The two tables are compiled in from resources/data/builtin/ot_features.tsv and ot_languages.tsv
// (made by scripts/gen_ot_tags.py) and read once, on first use; they never change afterwards.

#include "fontdata/unicode/script_tags.h"
#include "rtl/lists.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The kind of FeatureParams a feature tag takes.
enum class TFeatureParamGroup : uint8_t {
    fpgUndefined,
    fpgOpticalSize,
    fpgStylisticSet,
    fpgCharacterVariants
};

// A feature tag as a member of the known features: its values are the tag values themselves (the
// Feature of a table row, or any tag a caller names).
enum class TOpenTypeKnownFeature : uint32_t {};
// A language-system tag in the same way.
enum class TOpenTypeKnownLanguage : uint32_t {};

struct TOpenTypeFeatureTagRec {
    uint32_t Signature = 0;

    constexpr TOpenTypeFeatureTagRec() = default;
    constexpr explicit TOpenTypeFeatureTagRec(uint32_t signature) : Signature(signature) {}
    constexpr explicit TOpenTypeFeatureTagRec(TOpenTypeKnownFeature feature)
        : Signature(static_cast<uint32_t>(feature)) {}

    // The bytes in the order a font file holds them.
    constexpr std::array<char, 4> Tag() const {
        return {static_cast<char>(Signature & 0xFF), static_cast<char>((Signature >> 8) & 0xFF),
                static_cast<char>((Signature >> 16) & 0xFF), static_cast<char>((Signature >> 24) & 0xFF)};
    }
    constexpr TOpenTypeKnownFeature Feature() const { return static_cast<TOpenTypeKnownFeature>(Signature); }

    // size: optical size; ss or cv and two decimal digits (ss00 and cv00 included): stylistic set or
    // character variants; any other tag (SS01 too): undefined.
    TFeatureParamGroup FeatureParamGroup() const;
    // The third and fourth characters as a decimal integer (leading blanks allowed); -1 when they are
    // not one (ss07 gives 7, liga -1).
    int32_t TagIndex() const;
    // The four bytes as a four-character single-byte text, blanks kept.
    std::string ToAnsiString() const;
    // ToAnsiString as UTF-16 through Windows-1252.
    std::u16string ToWideString() const;

    friend constexpr bool operator==(const TOpenTypeFeatureTagRec&, const TOpenTypeFeatureTagRec&) = default;
};

// The feature tag of a four-character literal: FeatureTag("liga").
constexpr uint32_t FeatureTag(const char (&tag)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// A language-system tag: the same four bytes. The default language system of a script is stored under
// DefaultLanguageTag (0), whose text is "DFLT".
struct TOpenTypeLanguageTag {
    uint32_t Signature = 0;

    constexpr TOpenTypeLanguageTag() = default;
    constexpr explicit TOpenTypeLanguageTag(uint32_t signature) : Signature(signature) {}

    constexpr std::array<char, 4> Tag() const { return TOpenTypeFeatureTagRec(Signature).Tag(); }
    constexpr TOpenTypeKnownLanguage Language() const {
        return static_cast<TOpenTypeKnownLanguage>(Signature);
    }
    constexpr bool IsSame(uint32_t aTag) const { return Signature == aTag; }
    // As for feature tags, except that DefaultLanguageTag gives "DFLT".
    std::string ToAnsiString() const;
    std::u16string ToWideString() const;

    friend constexpr bool operator==(const TOpenTypeLanguageTag&, const TOpenTypeLanguageTag&) = default;
};

inline constexpr uint32_t DefaultLanguageTag = 0;

// A row of the known-feature table.
struct TOpenTypeFeatureDesc {
    bool Deprecated = false;
    std::u16string Description;
    std::u16string ShortName;
    TOpenTypeKnownFeature Feature{};
};

// A row of the known-language table.
struct TOpenTypeLanguageDesc {
    std::u16string Description;
    std::u16string ShortName;
    TOpenTypeKnownLanguage Language{};
};

// The tables in their fixed order, searched front to back (the first row with a tag wins; DIV occurs
// twice). Read from the compiled-in data on first use; a damaged resource raises an exception naming
// the file and line.
const std::vector<TOpenTypeFeatureDesc>& KnownFeatureTable();
const std::vector<TOpenTypeLanguageDesc>& KnownLanguageTable();

// The identifier forms of the tables' descriptions. A feature's: a parenthesised part dropped, the
// text split at blanks, hyphens, slashes and number signs, each piece with an upper-case first letter,
// the pieces joined ("Terminal Forms #2" gives TerminalForms2). A language's: blanks, hyphens and
// commas removed and the letter after each upper-cased ("Pa'o Karen" gives Pa'oKaren).
std::u16string FeatureShortNameFromDescription(std::u16string_view aDescription);
std::u16string LanguageShortNameFromDescription(std::u16string_view aDescription);

// The names of the LookupFlag bits by bit number (bits 5 to 14 are "Reserved").
extern const std::array<std::u16string_view, 15> LookupFlagNames;

// Feature tags, each given as its 32-bit value.
// The row's Description (" (Deprecated)" appended for a deprecated row); for a tag not in the table
// "Unknown_" followed by the four characters through SafeTagCharacter.
std::u16string GetFeatureDescription(uint32_t aTag);
// The row's ShortName ("_Deprecated" appended for a deprecated row); else "Unknown_" followed by
// FeatureTagToTrimmedString.
std::u16string GetFeatureShortName(uint32_t aTag);
// ToWideString without blanks and control characters at either end.
std::u16string FeatureTagToTrimmedString(uint32_t aTag);
bool IsFeatureDeprecated(uint32_t aTag);
bool IsKnownFeature(uint32_t aTag);
// At most four characters, all of 0x20-0x7E, not blank: aTag becomes the characters padded with
// blanks. On false aTag is unchanged.
bool StringToFeatureTag(std::u16string_view aText, uint32_t& aTag);
// The tag of any kind (script, language, table) by the same conversion.
bool StringToTag(std::u16string_view aText, uint32_t& aTag);
// aNumber receives what TagIndex gives; true when it is 0 or more.
bool TryGetFeatureTagNumber(uint32_t aTag, int32_t& aNumber);
// The byte when it lies in 0x20-0x7E or 0xA1-0xFF, else the underscore.
uint8_t SafeTagCharacter(uint8_t aByte);
// The 32 tags the preview switches on by default.
bool IsDefaultFeatureTag(uint32_t aTag);
// z, then a decimal digit or a second z, then two decimal digits (z001, zz01).
bool IsNumberedFeatureTag(uint32_t aTag);

// Language-system tags.
// The row's Description; else "Default" for DefaultLanguageTag and "Unknown" for any other tag.
std::u16string GetLanguageDescription(uint32_t aTag);
// The row's ShortName; else "Unknown_" followed by LanguageTagToTrimmedString.
std::u16string GetLanguageShortName(uint32_t aTag);
// TOpenTypeLanguageTag::ToWideString trimmed (DefaultLanguageTag gives "DFLT").
std::u16string LanguageTagToTrimmedString(uint32_t aTag);
bool IsKnownLanguage(uint32_t aTag);
bool StringToLanguageTag(std::u16string_view aText, uint32_t& aTag);
// aUpper always receives the tag with a-z turned into A-Z; true only when that changed the tag and its
// trimmed text is the trimmed text of a row's tag (the reader then takes aUpper).
bool TryUpperCaseLanguageTag(uint32_t aTag, uint32_t& aUpper);

// Duplicates are not refused by the list itself; the adding operations below avoid them,
// LoadFromString and Assign keep them.
class TOpenTypeFeatureTagRecList : public TList<TOpenTypeFeatureTagRec> {
public:
    TOpenTypeFeatureTagRecList();
    ~TOpenTypeFeatureTagRecList() override;

    // Appends the tag unless an equal one is in the list; true when it was appended.
    bool AddFeature(TOpenTypeFeatureTagRec aFeatureTag);
    // The value's text converted back with StringToFeatureTag; false (nothing added) when the value is
    // no valid tag text, else as the first form.
    bool AddFeature(TOpenTypeKnownFeature aFeature);
    // Removes the first entry equal to the tag; true when there was one.
    bool RemoveFeature(TOpenTypeFeatureTagRec aFeatureTag);
    // Every tag of the known-feature table, in table order.
    void AddAllKnownFeatures();
    // Every tag of the table that IsDefaultFeatureTag accepts, in table order.
    void AddDefaultFeatures();
    // kern, then palt.
    void AddKernFeature();
    // Empties the list and appends aSource's entries in order, duplicates included.
    void Assign(const TOpenTypeFeatureTagRecList& aSource);
    // Adds each of aSource's tags in order with AddFeature.
    void DoInclude(const TOpenTypeFeatureTagRecList& aSource);
    // For each of aSource's tags in order, removes the first equal entry.
    void DoExclude(const TOpenTypeFeatureTagRecList& aSource);
    // The entries' four-character texts joined with commas; an entry holding a blank, a comma or a
    // double quote is quoted, inner quotes doubled: kern,palt.
    std::u16string SaveToString() const;
    // Empties the list and appends every item of the settings string that is a valid tag text (split at
    // commas, and at blanks and control characters outside double quotes), duplicates kept; other items
    // are skipped.
    void LoadFromString(std::u16string_view aString);
    // By the four-character texts, letters A-Z compared without case; equal texts keep their order.
    void SortByTag();
};

} // namespace qm
