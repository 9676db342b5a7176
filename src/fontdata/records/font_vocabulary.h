#pragma once
// File-name and text helpers shared by the importers, exporters and dialogs, and the fixed vocabulary
// with which the font model names its properties, styles and edits. Everything here is a pure function
// or a constant table; nothing keeps state.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_data_types.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// ---------------------------------------------------------------------------------------------------
// File types and file names

// True for the files and folders the editor opens as documents (fonts, projects, UFO packages,
// designspaces, Glyphs files). A trailing "/" is ignored so that a package folder counts.
bool IsFontDocumentFile(std::u16string_view fileName);
// 1 GLIF, 2 SVG, 3 AI or PDF, 4 EPS or PS, 5 IGES; 0 for anything else.
int32_t GetVectorFileKind(std::u16string_view fileName);
// The DOS device names (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9), ignoring case.
bool IsReservedDeviceName(std::u16string_view name);
// The file name of a glyph in a UFO package: reserved device names get "_" in front of the part,
// characters file systems reject become "_", every capital A..Z is followed by "_" (so names that
// differ only in case get different files on case-insensitive file systems), at most 248 UTF-16 code
// units (a surrogate pair is never split).
std::u16string UserNameToFileName(std::u16string_view name);

// Splits as the classic delimited-text lists do with non-strict delimiters: blanks separate parts as
// the delimiter does, a run of blanks (with at most one delimiter in it) counts as one separator,
// leading blanks are skipped, and a delimiter that ends the text adds an empty last part. Double
// quotes are ordinary characters. An empty or all-blank text gives no parts.
std::vector<std::u16string> SplitDelimitedText(std::u16string_view text, char16_t delimiter);

// ---------------------------------------------------------------------------------------------------
// Splitting and trimming

// When the separator occurs in text: returns the text before its first occurrence and leaves the text
// after it in `text`; otherwise returns the whole text and empties `text`.
std::u16string CutFirstPart(std::u16string& text, std::u16string_view separator);
std::u16string CutFirstToken(std::u16string& text, std::u16string_view separator);
// left and right are emptied first; True with both halves when the separator occurs.
bool SplitAtFirst(std::u16string_view text, std::u16string_view separator, std::u16string& left,
                  std::u16string& right);
std::u16string TextBeforeSeparator(std::u16string_view text, std::u16string_view separator);
// The trimmed text up to its first blank as a decimal integer; False (value 0) when that fails.
bool TryParseLeadingInteger(std::u16string_view text, int32_t& value);
std::u16string StripEnclosingChar(std::u16string_view text, char16_t ch);
// The prefix compared with ASCII letters folded to upper case.
std::u16string RemovePrefixText(std::u16string_view text, std::u16string_view prefix);
// Exact comparison; shortens text by the suffix and returns True when it ends with it.
bool RemoveSuffixText(std::u16string& text, std::u16string_view suffix);
bool SplitCombSuffix(std::u16string_view name, std::u16string& base);
// "a.001" gives base "a" and number 1.
bool SplitNumberSuffix(std::u16string_view name, std::u16string& base, int32_t& number);

// ---------------------------------------------------------------------------------------------------
// Captions and names

std::u16string TitleCaseWords(std::u16string_view text);
std::u16string EscapeMenuAmpersands(std::u16string_view text);
std::u16string RemoveHyphens(std::u16string_view text);
std::u16string LettersOnly(std::u16string_view text);
// Every character outside 7-bit ASCII becomes "?" (one per code point).
std::u16string ToAsciiText(std::u16string_view text);
// The characters 33..126 that PostScript allows in a name (not % ( ) / < > [ ] { }).
std::u16string SanitizePostScriptName(std::u16string_view text);
// SanitizePostScriptName leaves the text as it is.
bool IsPostScriptSafeName(std::u16string_view text);
std::u16string MakePostScriptFontName(std::u16string_view family, std::u16string_view style);
// Printable ASCII only; every run of blanks and control characters becomes one blank, trimmed.
std::u16string CleanPrintableText(std::u16string_view text);
std::u16string EscapeXml(std::u16string_view text);

// ---------------------------------------------------------------------------------------------------
// Weight and width classes (OS/2 usWeightClass, usWidthClass)

std::u16string WeightClassToName(int32_t weightClass);
int32_t WeightNameToWeightClass(std::u16string_view name);
// The PANOSE bWeight digit of a weight class.
int32_t WeightToWeightIndex(int32_t weightClass);
double WidthClassToPercent(int32_t widthClass);
int32_t WidthPercentToWidthClass(float percent);
double WidthNameToPercent(std::u16string_view name);

// ---------------------------------------------------------------------------------------------------
// Style names of fonts

// The style is found as a suffix of the name (exact case); the family keeps any blank before it.
void SplitStyleFromFontName(std::u16string_view name, bool withBold, std::u16string& family,
                            std::u16string& style);
std::u16string NormalizeItalicFontName(std::u16string_view name);

// ---------------------------------------------------------------------------------------------------
// Display names

inline constexpr std::array<std::u16string_view, 6> GlyphOpenTypeTypeNames = {
    u"Unassigned", u"Base", u"Ligature", u"Mark", u"Component", u"Automatic"};

// Feature tags in preference order (glyph-name suffix ranking).
inline constexpr std::array<TTag, 24> PreferredFeatureTags = {
    Tag("liga"), Tag("dlig"), Tag("hlig"), Tag("rlig"), Tag("smcp"), Tag("pcap"), Tag("c2sc"), Tag("c2pc"),
    Tag("sups"), Tag("subs"), Tag("tnum"), Tag("onum"), Tag("numr"), Tag("case"), Tag("lnum"), Tag("pnum"),
    Tag("dnom"), Tag("frac"), Tag("salt"), Tag("init"), Tag("fina"), Tag("medi"), Tag("isol"), Tag("locl")};

// The value texts of one PANOSE digit (or, for the Latin Symbol aspect ratios, of a run of digits) of
// one family. Digits count from 1 as the OpenType PANOSE fields do (1 bFamilyType … 10 bXHeight).
// Texts[0] names value 2; the editor itself shows "Any" for 0 and "No Fit" for 1.
struct TPanoseValueNameList {
    uint8_t FamilyKind; // 0 for the bFamilyType list itself, else 2 Latin Text … 5 Latin Symbol
    uint8_t FirstDigit;
    uint8_t LastDigit;
    std::span<const std::u16string_view> Texts;
};
extern const std::array<TPanoseValueNameList, 28> PanoseValueNames;
// The texts for a digit of a family (familyKind 0 with digit 1 for bFamilyType); empty when there is
// no list.
std::span<const std::u16string_view> PanoseValueNameList(int32_t familyKind, int32_t digit);

std::u16string GetOrderActionName(TOrderAction action);
std::u16string GetAlignActionName(TAlignAction action);
std::u16string GetDistributeActionName(TDistributeAction action);
std::u16string MetricsGroupName(TCalcProperty group);
std::u16string GlyphTypeName(TGlyphType glyphType);
// The text of undo entries and property panels; "Property" for the group markers.
std::u16string UniversalFontPropertyName(TUniversalFontProperty prop);

} // namespace qm
