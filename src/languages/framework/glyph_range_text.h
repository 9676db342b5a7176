#pragma once
// The glyph-name list text form that glyph-list fields, transformation programs, the layout source
// writers and the layout code editor share: names separated by blanks or commas, where a run of
// systematically named glyphs is written "first-last" (a-z, a.sc-z.sc, one-nine, 001-120,
// uni0041-uni005A, u1F600-u1F64F, $0041-$005A, 0x0041-0x005A). A name that needs them is written in
// double quotes, a double quote inside doubled; outside quotes a vertical bar stands for a hyphen that
// belongs to the name.
//
// Expansion turns such a text into a list of names, compression turns a list back into the shortest
// such text; the run detection behind compression is also offered over a font's glyphs.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TGlyphContainerList;
class TStringList;

enum class TLoopType : uint8_t { ltNone, ltChar, ltDigit, ltNumber, ltHex };

// What two names that bound a run share and where it goes. Member v of the run is named vBefore, the
// text of v, then vAfter; the text of v is by vLoopType the character of code v (ltChar), the English
// word of the digit of code v (ltDigit), v in decimal with at least vLength digits (ltNumber) or v in
// upper-case hexadecimal with at least vLength digits (ltHex).
struct TLoopInfo {
    TLoopType vLoopType = TLoopType::ltNone;
    // The digit count of the varying part (1 for ltChar).
    int32_t vLength = 0;
    int32_t vFirst = -1;
    int32_t vLast = -1;
    // "uni", "u", "$", "0x" or empty.
    std::u16string vBefore;
    // The suffix from the first "." on, dot included, or empty.
    std::u16string vAfter;

    void Init();
    // The name of member aValue; empty for ltNone.
    std::u16string MemberName(int32_t aValue) const;
};

// "zero" … "nine" for the characters 0 to 9; empty for any other character.
std::u16string DigitToWord(char16_t aChar);
// The character code (48 to 57) of exactly one of those ten words, letter case significant; else -1.
int32_t WordToDigit(std::u16string_view aWord);
// aSuffix: the part of aName from its first "." on (empty without a dot); of the rest, aHead is the
// first aCount characters and aTail the remainder.
void SplitGlyphNameAt(std::u16string_view aName, int32_t aCount, std::u16string& aHead, std::u16string& aTail,
                      std::u16string& aSuffix);
// Both values at least 0, aLast not below aFirst, aLast at most U+10FFFF (U+FFFF without
// aAllowAboveBMP), and the range wholly below or wholly above the surrogate block.
bool IsValidCodeRange(int32_t aFirst, int32_t aLast, bool aAllowAboveBMP);
// The run aFirst-aLast stands for; vLoopType ltNone when the two names bound no run.
TLoopInfo AnalyseGlyphRange(std::u16string_view aFirst, std::u16string_view aLast);
// Takes the next token off the front of aText (a name, or "-" between the two names of a run) and leaves
// the trimmed rest in aText. An empty token comes only from an empty text or an unclosed quote.
std::u16string TakeGlyphNameToken(std::u16string& aText);
// Clears aTarget and fills it with the names the lines of aSource stand for, each run expanded, the
// target comparing names case-sensitively. A name counts once by its canonical form: the part before a
// "=" (the whole entry is kept), with a base and script that name a code point replaced by the preferred
// name of that code point, so A and uni0041 are one entry, the one written first. False, with the names
// added so far, when the names reach 10,000. A name in quotes is a name even when it is "-". aExpandRanges is
// taken for the callers that ask for runs; runs are always expanded.
bool ExpandGlyphNameText(const TStringList& aSource, TStringList& aTarget, bool aExpandRanges);
// The longest run of at least three names starting at aStart whose names are exactly the members of one
// run: its kind, with aEnd its last index. ltNone and aEnd 0 when there is none.
TLoopType FindNameRangeEnd(const TStringList& aNames, int32_t aStart, int32_t& aEnd);
// FindNameRangeEnd over the glyphs' names, finding ltChar, ltDigit and ltNumber runs only.
TLoopType FindGlyphRangeEnd(const TGlyphContainerList& aGlyphs, int32_t aStart, int32_t& aEnd);
// aName unchanged when it is made of A-Z, a-z, 0-9, ".", "_", "+" and "=" only; otherwise in double
// quotes with every double quote inside doubled.
std::u16string QuoteGlyphName(std::u16string_view aName);
// The names as text, separated by blanks, each run of three or more written "first-last".
std::u16string CompressGlyphNameList(const TStringList& aNames);

} // namespace qm
