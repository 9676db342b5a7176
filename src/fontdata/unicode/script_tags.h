#pragma once
// OpenType script tags as the layout model, the shaping engine and the dialogs speak of them.
//
// A script code is the four bytes of an OpenType script tag (in file order) read as a little-endian
// 32-bit value, so 'latn' is 0x6E74616C. A few small values that no tag can take stand for what is not
// a real tag: no script known, the Unicode scripts Common and Inherited, a Unicode script without a tag
// here, and a mix of two different scripts.
//
// The table of known scripts (KnownScripts) gives each tag the name users see and an identifier form
// of it; ScriptCodeFromPropertyName maps a Unicode Script property value (as Scripts.txt writes it) to
// a script code, preferring the version-2 tags of the Indic scripts and Myanmar.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

inline constexpr uint32_t ScriptCodeNone = 0;
inline constexpr uint32_t ScriptCodeCommon = 1;
inline constexpr uint32_t ScriptCodeInherited = 2;
inline constexpr uint32_t ScriptCodeNoTag = 4;
inline constexpr uint32_t ScriptCodeMixed = 8;

// The script code of a four-character tag literal: ScriptTag("latn").
constexpr uint32_t ScriptTag(const char (&tag)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// The four tag bytes; Signature is their little-endian reading (the script code).
struct TOpenTypeScriptTag {
    uint32_t Signature = 0;

    constexpr TOpenTypeScriptTag() = default;
    constexpr explicit TOpenTypeScriptTag(uint32_t signature) : Signature(signature) {}

    // The bytes in the order a font file holds them.
    constexpr std::array<char, 4> Tag() const {
        return {static_cast<char>(Signature & 0xFF), static_cast<char>((Signature >> 8) & 0xFF),
                static_cast<char>((Signature >> 16) & 0xFF), static_cast<char>((Signature >> 24) & 0xFF)};
    }
    constexpr uint32_t Script() const { return Signature; }
    constexpr bool IsSame(uint32_t value) const { return Signature == value; }
    // The four bytes as a four-character single-byte text.
    std::string ToAnsiString2() const;
    // The four bytes as text (each byte read in the ANSI code page).
    std::u16string ToString() const;

    friend constexpr bool operator==(const TOpenTypeScriptTag&, const TOpenTypeScriptTag&) = default;
};

struct TOpenTypeScriptDesc {
    std::u16string_view Description;
    std::u16string_view ShortName;
    TOpenTypeScriptTag Script;
};

// The known scripts in display order; 'kana' occurs twice (Hiragana, then Katakana).
extern const std::array<TOpenTypeScriptDesc, 174> KnownScripts;

uint32_t ScriptCodeFromPropertyName(std::u16string_view name);
// 'deva' gives 'dev2' and so on for the Indic scripts and Myanmar; any other code is returned as it is.
uint32_t ScriptTagToVersion2(uint32_t script);
// The Description of the first row with the tag; "Unknown" when none.
std::u16string ScriptCodeToName(uint32_t script);
// The ShortName of the first row with the tag; else "Unknown_" followed by the tag text.
std::u16string ScriptCodeToPropertyName(uint32_t script);
// The tag's characters without the blanks and control characters at either end ('lao ' gives "lao").
std::u16string ScriptCodeToTagText(uint32_t script);
bool IsKnownScriptCode(uint32_t script);
bool ScriptCodeExists(uint32_t script);
// None, Common or Inherited.
bool IsUndeterminedScriptCode(uint32_t script);
// Scripts with letter case, and Common and Inherited.
bool IsEuropeanScript(uint32_t script);
bool IsRightToLeftScript(uint32_t script);
// Scripts that previews shape with their complex-script features.
bool IsComplexPreviewScript(uint32_t script);
bool IsShapingFilterScript(uint32_t script);
// The script of a text made of characters of scripts a and b.
uint32_t MergeScriptCodes(uint32_t a, uint32_t b);

// directionFilter 0: left-to-right scripts only; 1: right-to-left scripts only; anything else: all.
bool ScriptMatchesDirection(uint32_t script, int32_t directionFilter);
// A filter of Common or Inherited stands for all scripts of the kind the filter tests.
bool ScriptMatchesComplexFilter(uint32_t script, uint32_t filter);
bool ScriptMatchesShapingFilter(uint32_t script, uint32_t filter);
// With latinFallback, a Cyrillic or Greek filter accepts Latin (and no longer its own script).
bool ScriptMatchesFilter(uint32_t script, uint32_t filter, bool latinFallback);

// At most four characters, all of U+0020..U+007E, and not only blanks.
bool IsValidTagText(std::u16string_view text);
// A valid tag text padded with blanks at the end; the tag is left as it is otherwise.
bool TryStringToTagValue(std::u16string_view text, TOpenTypeScriptTag& tag);

} // namespace qm
