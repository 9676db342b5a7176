/*
 * Expands text with glyph names and ranges such as a-e into a list of names, and writes a list
 * back with its runs shortened to ranges. AnalyseGlyphRange is the centre of both directions: it
 * turns two end names into a TLoopInfo, whose MemberName turns each value between the bounds back
 * into a name. Expansion cuts the text into tokens, loops over the values and drops duplicates in
 * a collector. Compression accepts a run only if its names are exactly those MemberName would
 * give, and quotes names that the token reader would otherwise split or change.
 */
#include "languages/framework/glyph_range_text.h"

#include "fontcontainer/complex_glyph_names.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "fontdata/names/glyph_name_lists.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <array>
#include <unordered_set>

namespace qm {

namespace {

// Bounds the work as well as the list: $10000-$10FFFF alone stands for 1048576 names. When the
// limit is met while reading, expansion returns false and aTarget keeps the names added so far.
constexpr int32_t kMaxExpandedGlyphNames = 10000;

constexpr std::array<std::u16string_view, 10> kDigitEnglishWords = {
    u"zero", u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine"};

// A hexadecimal tail as the run-time library reads "$" and the tail: up to eight digits of either case,
// taken as a signed 32-bit value; -1 for anything else.
int32_t HexTailCodeValue(std::u16string_view aTail) {
    if (aTail.empty() || aTail.size() > 8) {
        return -1;
    }
    const int64_t value = HexDigitsToInt(aTail, 0xFFFFFFFF);
    // Eight digits with the top bit set come out negative, and IsValidCodeRange refuses them
    // together with the -1 for unreadable text.
    return value < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The decimal value of a text of digits only; -1 for any other text or a value past 32 bits.
int32_t DecimalDigitsValue(std::u16string_view aText) {
    if (aText.empty()) {
        return -1;
    }
    int64_t value = 0;
    for (const char16_t c : aText) {
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
        // Checking after each digit keeps the next multiplication far inside 64 bits, whatever the
        // length of the text.
        if (value > INT32_MAX) {
            return -1;
        }
    }
    return static_cast<int32_t>(value);
}

// The run of two names that share aPrefix (the first aPrefix.size() characters after the suffix is cut)
// and a suffix, their tails hexadecimal code points. aFixedLength 0: as many digits as the last value
// takes with at least four.
bool AnalyseHexCodeRange(std::u16string_view aFirst, std::u16string_view aLast, std::u16string_view aPrefix,
                         bool aAllowAboveBMP, int32_t aFixedLength, TLoopInfo& aInfo) {
    std::u16string head1, tail1, suffix1, head2, tail2, suffix2;
    const auto count = static_cast<int32_t>(aPrefix.size());
    SplitGlyphNameAt(aFirst, count, head1, tail1, suffix1);
    SplitGlyphNameAt(aLast, count, head2, tail2, suffix2);
    // A name shorter than the prefix gives a shorter head and fails here too. The suffixes must
    // agree because the run has only one vAfter.
    if (head1 != aPrefix || head2 != aPrefix || suffix1 != suffix2) {
        return false;
    }
    const int32_t first = HexTailCodeValue(tail1);
    const int32_t last = HexTailCodeValue(tail2);
    if (!IsValidCodeRange(first, last, aAllowAboveBMP)) {
        return false;
    }
    // aInfo is written only after all tests have passed, so a failed attempt leaves it untouched
    // for the next form that AnalyseGlyphRange tries. For uni0041.sc and uni0043.sc it gets "uni",
    // 65 to 67 and ".sc".
    aInfo.vLoopType = TLoopType::ltHex;
    aInfo.vBefore = std::u16string(aPrefix);
    aInfo.vAfter = suffix1;
    // The width of the last value serves all members: $FFFF-$10000 has width 5 and starts with
    // $0FFFF.
    aInfo.vLength = aFixedLength > 0 ? aFixedLength : static_cast<int32_t>(IntToHex(last, 4).size());
    aInfo.vFirst = first;
    aInfo.vLast = last;
    return true;
}

// The part before the first "." and the rest from it on, dot included.
void SplitNameAtFirstDot(std::u16string_view aName, std::u16string_view& aNamePart,
                         std::u16string_view& aSuffix) {
    const size_t dot = aName.find(u'.');
    aNamePart = aName.substr(0, dot);
    aSuffix = dot == std::u16string_view::npos ? std::u16string_view() : aName.substr(dot);
}

void AnalyseNamePartRange(std::u16string_view aFirst, std::u16string_view aLast, TLoopInfo& aInfo) {
    std::u16string_view name1, suffix1, name2, suffix2;
    SplitNameAtFirstDot(aFirst, name1, suffix1);
    SplitNameAtFirstDot(aLast, name2, suffix2);
    // A name that begins with a dot, such as .notdef, has an empty name part and cannot bound a
    // range.
    if (suffix1 != suffix2 || name1.empty() || name2.empty()) {
        return;
    }
    aInfo.vAfter = std::u16string(suffix1);
    if (name1.size() == 1 && name2.size() == 1) {
        aInfo.vLength = 1;
        aInfo.vFirst = name1[0];
        aInfo.vLast = name2[0];
        // The bounds are character codes, 97 to 101 for a-e. A descending pair keeps its bounds
        // but stays ltNone, so callers must test the type first.
        if (aInfo.vLast >= aInfo.vFirst) {
            aInfo.vLoopType = TLoopType::ltChar;
        }
        return;
    }
    // Numbers need equal lengths because the length is also the zero padding: 001-010 is a range,
    // 9-10 is not. Words of equal length, such as three and seven, fail the digit test and fall
    // through to the word test below.
    if (name1.size() == name2.size()) {
        aInfo.vLength = static_cast<int32_t>(name1.size());
        aInfo.vFirst = DecimalDigitsValue(name1);
        aInfo.vLast = DecimalDigitsValue(name2);
        if (aInfo.vFirst >= 0 && aInfo.vLast >= aInfo.vFirst) {
            aInfo.vLoopType = TLoopType::ltNumber;
            return;
        }
    }
    aInfo.vFirst = WordToDigit(name1);
    aInfo.vLast = WordToDigit(name2);
    if (aInfo.vFirst >= 0 && aInfo.vLast >= aInfo.vFirst) {
        aInfo.vLoopType = TLoopType::ltDigit;
    }
}

bool IsGlyphTextBlank(char16_t c) {
    return c <= u' ';
}

std::u16string_view TrimGlyphTextView(std::u16string_view aText) {
    size_t begin = 0;
    size_t end = aText.size();
    while (begin < end && IsGlyphTextBlank(aText[begin])) {
        ++begin;
    }
    while (end > begin && IsGlyphTextBlank(aText[end - 1])) {
        --end;
    }
    return aText.substr(begin, end - begin);
}

// TakeGlyphNameToken over a view that only moves forward, so that a long text is read in one pass.
// aQuoted tells a name written in quotes, which is a name even when it is "-".
std::u16string TakeGlyphNameTokenFrom(std::u16string_view& aText, bool& aQuoted) {
    aQuoted = false;
    aText = TrimGlyphTextView(aText);
    if (aText.empty()) {
        return {};
    }
    if (aText[0] == u'"') {
        // A doubled quote inside the quotes is one quote of the name.
        std::u16string name;
        size_t i = 1;
        while (i < aText.size()) {
            if (aText[i] == u'"') {
                if (i + 1 < aText.size() && aText[i + 1] == u'"') {
                    name += u'"';
                    i += 2;
                    continue;
                }
                aText = TrimGlyphTextView(aText.substr(i + 1));
                aQuoted = true;
                return std::u16string(TrimGlyphTextView(name));
            }
            name += aText[i++];
        }
        // Without a closing quote only the opening one is dropped, and what follows is read as
        // ordinary tokens. The text still gets shorter, so a caller that skips empty tokens comes
        // to an end.
        aText = TrimGlyphTextView(aText.substr(1));
        return {};
    }
    if (aText[0] == u'-') {
        aText = TrimGlyphTextView(aText.substr(1));
        return u"-";
    }
    std::u16string token;
    size_t i = 0;
    for (; i < aText.size(); ++i) {
        const char16_t c = aText[i];
        // The hyphen stays in the text and becomes the next token, while a blank or comma is
        // consumed: "a-c, d" is read as a, -, c and d.
        if (c == u'-') {
            break;
        }
        if (c == u' ' || c == u',') {
            ++i;
            break;
        }
        // Outside quotes a hyphen ends the name, so "|" stands for one that belongs to it: a|b is
        // the name a-b.
        token += c == u'|' ? u'-' : c;
    }
    aText = TrimGlyphTextView(aText.substr(i));
    return token;
}

// The form under which two names count as one entry of an expansion: with a base and script that name a
// code point, the preferred name of that code point and the name's suffix.
std::u16string CanonicalGlyphKey(std::u16string_view aKey) {
    if (GlobalGlyphNames == nullptr) {
        return std::u16string(aKey);
    }
    TGlyphNameBaseSuffix parts;
    parts.FromGlyphName(aKey);
    const int32_t codepoint = GlobalGlyphNames->GetUnicodeValue(parts.GlyphNameWithoutSuffix());
    if (codepoint < 0) {
        return std::u16string(aKey);
    }
    std::u16string name = GlobalGlyphNames->GetGlyphNameEx(codepoint);
    if (name.empty()) {
        return std::u16string(aKey);
    }
    // The preferred name replaces only the part before the dot. If the table prefers A for
    // uni0041, then uni0041.sc and A.sc share the key A.sc.
    const size_t dot = aKey.find(u'.');
    if (dot != std::u16string_view::npos) {
        name.append(aKey.substr(dot));
    }
    return name;
}

// Appends names to the caller's list in the order they come and skips those whose canonical key
// was seen before, so the first spelling wins. It holds a reference to the list, which must
// outlive it.
class TGlyphNameCollector {
public:
    explicit TGlyphNameCollector(TStringList& aTarget) : fTarget(aTarget) {}

    void Add(std::u16string_view aName) {
        const std::u16string_view name = TrimGlyphTextView(aName);
        // Only the part before "=" decides about duplicates: after a=1, a=2 is dropped. The entry
        // itself is stored whole.
        const std::u16string_view key = name.substr(0, name.find(u'='));
        if (key.empty()) {
            return;
        }
        if (fKeys.insert(CanonicalGlyphKey(key)).second) {
            fTarget.Add(name);
        }
    }
    bool Full() const { return fTarget.Count() >= kMaxExpandedGlyphNames; }

private:
    TStringList& fTarget;
    std::unordered_set<std::u16string> fKeys;
};

// vLast is left out because it grows with each step and does not change how the earlier members
// are spelled.
bool SameRunMembers(const TLoopInfo& a, const TLoopInfo& b) {
    return a.vLoopType == b.vLoopType && a.vLength == b.vLength && a.vFirst == b.vFirst &&
           a.vBefore == b.vBefore && a.vAfter == b.vAfter;
}

// The run search of FindNameRangeEnd over any list of names. Each step analyses the first name with the
// next one; while the members are formed as in the step before, only the new name needs testing, and
// all of them are tested when the form changes (a hexadecimal run that needs one more digit).
template <typename TNameAt>
TLoopType FindNameRunEnd(int32_t aCount, const TNameAt& aNameAt, int32_t aStart, bool aHexRuns,
                         int32_t& aEnd) {
    TLoopType best = TLoopType::ltNone;
    aEnd = 0;
    if (aStart < 0 || aStart >= aCount) {
        return best;
    }
    TLoopInfo tested;
    bool anyTested = false;
    // Kept through the whole loop, so aNameAt must return views into lasting storage, not into a
    // temporary string.
    const std::u16string_view first = aNameAt(aStart);
    // The first candidate end is two places on: a run has at least three names, and two neighbours
    // are not reported as a range.
    for (int32_t e = aStart + 2; e < aCount; ++e) {
        const TLoopInfo info = AnalyseGlyphRange(first, aNameAt(e));
        // The range must hold as many values as there are names from aStart to e. For a, b, d the
        // bounds give four values for three names, and the search stops.
        if (info.vLoopType == TLoopType::ltNone ||
            static_cast<int64_t>(info.vLast) - info.vFirst + 1 != static_cast<int64_t>(e) - aStart + 1) {
            break;
        }
        if (!aHexRuns && info.vLoopType == TLoopType::ltHex) {
            break;
        }
        const int32_t from = anyTested && SameRunMembers(info, tested) ? e : aStart;
        bool matches = true;
        for (int32_t k = from; k <= e && matches; ++k) {
            // The exact comparison makes sure that expanding the range gives back the same names
            // in the same order, down to padding and letter case.
            matches = aNameAt(k) == info.MemberName(info.vFirst + (k - aStart));
        }
        if (!matches) {
            break;
        }
        tested = info;
        anyTested = true;
        // Set only once the names up to e have matched, so a later mismatch leaves the longest run
        // found before it. With no run aEnd stays 0, and the result alone tells the cases apart.
        best = info.vLoopType;
        aEnd = e;
    }
    return best;
}

} // namespace

void TLoopInfo::Init() {
    vLoopType = TLoopType::ltNone;
    vLength = 0;
    vFirst = -1;
    vLast = -1;
    vBefore.clear();
    vAfter.clear();
}

std::u16string TLoopInfo::MemberName(int32_t aValue) const {
    std::u16string text;
    switch (vLoopType) {
    case TLoopType::ltNone:
        return {};
    case TLoopType::ltChar:
        text.assign(1, static_cast<char16_t>(aValue));
        break;
    case TLoopType::ltDigit:
        text = DigitToWord(static_cast<char16_t>(aValue));
        break;
    case TLoopType::ltNumber:
        text = IntToStr(aValue);
        // The value 7 with vLength 3 becomes 007; longer numbers are not cut.
        if (static_cast<int32_t>(text.size()) < vLength) {
            text.insert(0, static_cast<size_t>(vLength) - text.size(), u'0');
        }
        break;
    case TLoopType::ltHex:
        text = IntToHex(static_cast<uint32_t>(aValue), vLength);
        break;
    }
    return vBefore + text + vAfter;
}

std::u16string DigitToWord(char16_t aChar) {
    if (aChar < u'0' || aChar > u'9') {
        return {};
    }
    return std::u16string(kDigitEnglishWords[aChar - u'0']);
}

int32_t WordToDigit(std::u16string_view aWord) {
    for (size_t i = 0; i < kDigitEnglishWords.size(); ++i) {
        if (kDigitEnglishWords[i] == aWord) {
            // The result is the code of the digit character, 51 for "three", which is what
            // DigitToWord takes back in MemberName.
            return static_cast<int32_t>(u'0' + i);
        }
    }
    return -1;
}

void SplitGlyphNameAt(std::u16string_view aName, int32_t aCount, std::u16string& aHead, std::u16string& aTail,
                      std::u16string& aSuffix) {
    const size_t dot = aName.find(u'.');
    aSuffix = dot == std::u16string_view::npos ? std::u16string() : std::u16string(aName.substr(dot));
    const std::u16string_view rest = aName.substr(0, dot);
    // The count is limited to the part before the dot, so it never reaches into the suffix:
    // uni0041.alt cut at 3 gives uni, 0041 and .alt.
    const size_t count = aCount < 0 ? 0 : std::min(static_cast<size_t>(aCount), rest.size());
    aHead = std::u16string(rest.substr(0, count));
    aTail = std::u16string(rest.substr(count));
}

bool IsValidCodeRange(int32_t aFirst, int32_t aLast, bool aAllowAboveBMP) {
    if (aFirst < 0 || aLast < 0 || aLast < aFirst || aLast > (aAllowAboveBMP ? 0x10FFFF : 0xFFFF)) {
        return false;
    }
    // The range must lie wholly below or wholly above the surrogates D800 to DFFF, which are not
    // characters; D7FF to E000 is refused although both ends are valid.
    return aLast < 0xD800 || aFirst > 0xDFFF;
}

TLoopInfo AnalyseGlyphRange(std::u16string_view aFirst, std::u16string_view aLast) {
    TLoopInfo info;
    info.Init();
    if (aFirst.size() > 4 && aLast.size() > 4) {
        // The "uni" form keeps to four digits and so to FFFF, while the "u" form goes up to
        // 10FFFF.
        if (AnalyseHexCodeRange(aFirst, aLast, u"uni", false, 4, info) ||
            AnalyseHexCodeRange(aFirst, aLast, u"u", true, 0, info)) {
            return info;
        }
    }
    // The digits are padded to at least four, so $41-$43 gives $0041, $0042 and $0043.
    if (AnalyseHexCodeRange(aFirst, aLast, u"$", true, 0, info) ||
        AnalyseHexCodeRange(aFirst, aLast, u"0x", true, 0, info)) {
        return info;
    }
    AnalyseNamePartRange(aFirst, aLast, info);
    return info;
}

std::u16string TakeGlyphNameToken(std::u16string& aText) {
    std::u16string_view rest = aText;
    bool quoted = false;
    std::u16string token = TakeGlyphNameTokenFrom(rest, quoted);
    // The rest is a view into aText itself, so it is copied into a new string before aText is
    // replaced.
    aText = std::u16string(rest);
    return token;
}

bool ExpandGlyphNameText(const TStringList& aSource, TStringList& aTarget, bool aExpandRanges) {
    (void)aExpandRanges;
    // Cleared before the source is read, so aSource and aTarget must be two different lists.
    aTarget.Clear();
    std::u16string text = aSource.Text();
    for (char16_t& c : text) {
        if (c == u'\n' || c == u'\r' || c == u',' || c == 8) {
            c = u' ';
        }
    }
    aTarget.SetCaseSensitive(true);
    TGlyphNameCollector names(aTarget);
    // The last name read, held back until the next token shows whether it stands alone or starts a
    // range.
    std::u16string pending;
    std::u16string_view rest = TrimGlyphTextView(text);
    bool quoted = false;
    while (!rest.empty()) {
        const std::u16string token = TakeGlyphNameTokenFrom(rest, quoted);
        if (token.empty()) {
            continue;
        }
        // A hyphen in quotes is a name; only a bare one joins the names around it.
        if (quoted || token != u"-") {
            if (!pending.empty()) {
                names.Add(pending);
            }
            pending = token;
            if (names.Full()) {
                return false;
            }
            continue;
        }
        const std::u16string last = TakeGlyphNameTokenFrom(rest, quoted);
        const TLoopInfo info = AnalyseGlyphRange(pending, last);
        if (info.vLoopType != TLoopType::ltNone) {
            for (int32_t v = info.vFirst; v <= info.vLast; ++v) {
                names.Add(info.MemberName(v));
                if (names.Full()) {
                    return false;
                }
            }
        } else {
            // Two names that form no known range stay together as one entry, hyphen included, so
            // foo-bar comes through as foo-bar.
            names.Add(pending + u"-" + last);
        }
        // The end of a range is used up and cannot start another one.
        pending.clear();
    }
    if (!pending.empty()) {
        names.Add(pending);
    }
    return true;
}

TLoopType FindNameRangeEnd(const TStringList& aNames, int32_t aStart, int32_t& aEnd) {
    const auto nameAt = [&](int32_t aIndex) -> std::u16string_view { return aNames[aIndex]; };
    return FindNameRunEnd(aNames.Count(), nameAt, aStart, true, aEnd);
}

TLoopType FindGlyphRangeEnd(const TGlyphContainerList& aGlyphs, int32_t aStart, int32_t& aEnd) {
    const auto nameAt = [&](int32_t aIndex) -> std::u16string_view { return aGlyphs.Items(aIndex)->Name(); };
    // Hexadecimal runs are refused here, so code point names in a glyph list are not reported as
    // ranges, unlike in FindNameRangeEnd.
    return FindNameRunEnd(aGlyphs.Count(), nameAt, aStart, false, aEnd);
}

std::u16string QuoteGlyphName(std::u16string_view aName) {
    const auto plain = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
               c == u'.' || c == u'_' || c == u'+' || c == u'=';
    };
    // Names with a hyphen, blank, comma, "|" or quote fail this test and are quoted, since the
    // token reader gives those characters a meaning. An empty name passes it and comes back empty.
    if (std::all_of(aName.begin(), aName.end(), plain)) {
        return std::u16string(aName);
    }
    std::u16string quoted = u"\"";
    for (const char16_t c : aName) {
        quoted += c;
        if (c == u'"') {
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

std::u16string CompressGlyphNameList(const TStringList& aNames) {
    std::u16string result;
    int32_t i = 0;
    while (i < aNames.Count()) {
        if (i > 0) {
            result += u' ';
        }
        int32_t e = 0;
        // The list a, b, c, x becomes "a-c x": the run ends at index 2 and reading goes on at 3.
        // Quoted ends still form a range, because only the hyphen between them has to be bare.
        if (FindNameRangeEnd(aNames, i, e) != TLoopType::ltNone) {
            result += QuoteGlyphName(aNames[i]);
            result += u'-';
            result += QuoteGlyphName(aNames[e]);
            i = e + 1;
        } else {
            result += QuoteGlyphName(aNames[i]);
            ++i;
        }
    }
    return result;
}

} // namespace qm
