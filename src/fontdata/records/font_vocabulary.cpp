/*
 * Turns names, numbers and enumeration values of the font data into text, and parses such text
 * back. The functions keep no state between calls: each works from its arguments and, in places, a
 * constant table, so they can be called in any order. Text flows through small helpers into larger
 * ones: splitting and reserved-name tests feed the glyph file names, while hyphen removal and
 * ASCII conversion feed the PostScript names. Lookups that find nothing return a neutral value
 * such as "Regular", 400, 100 percent, "Property" or an empty result instead of raising an error.
 * The PANOSE and property tables depend on the order of their entries, so an entry put in the
 * wrong place changes the meaning of those after it.
 */
#include "fontdata/records/font_vocabulary.h"

#include "rtl/strings.h"

#include <algorithm>
#include <iterator>

namespace qm {

namespace {

// The extension of a file name with its dot, as found after the last "/"; empty without a dot.
std::u16string_view FileExtensionWithDot(std::u16string_view fileName) {
    // One search for either character finds whichever comes last. In "fonts.v2/readme" that is the
    // slash, so the dot of the folder is not taken for an extension. A backslash does not count as
    // a folder separator here.
    size_t pos = fileName.find_last_of(u"./");
    if (pos == std::u16string_view::npos || fileName[pos] != u'.') {
        return {};
    }
    return fileName.substr(pos);
}

bool IsAsciiUpperChar(char16_t c) {
    return c >= u'A' && c <= u'Z';
}
bool IsAsciiLowerChar(char16_t c) {
    return c >= u'a' && c <= u'z';
}

char16_t AsciiUpperChar(char16_t c) {
    // Lower-case ASCII letters lie 32 above their capitals, so "a" (97) becomes "A" (65).
    // Everything else, accented letters included, passes through, which keeps the result
    // independent of any locale.
    return IsAsciiLowerChar(c) ? static_cast<char16_t>(c - 32) : c;
}

// Characters that some file system rejects in a file name.
bool IsFileNameUnsafeChar(char16_t c) {
    // Control characters and DEL have no place in the switch below, so they are caught by range
    // first.
    if (c < 32 || c == 127) {
        return true;
    }
    // Space and period are not in the list. UserNameToFileName deals with a leading period itself,
    // because only that position matters to it.
    switch (c) {
    case u'"':
    case u'*':
    case u'+':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'[':
    case u'\\':
    case u']':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Counted in UTF-16 units, not in bytes or visible characters. UserNameToFileName adds no
// extension, so one appended to its result comes on top of these 248 units.
constexpr size_t kMaxGlyphFileNameLength = 248;

} // namespace

// ---------------------------------------------------------------------------------------------------
// File types and file names

bool IsFontDocumentFile(std::u16string_view fileName) {
    // Some of the formats, such as ".ufo", are folders, and a folder path may end in a slash.
    // Without this step the slash would be the last separator found and "A.ufo/" would have no
    // extension. One slash is removed, not a run of them.
    if (!fileName.empty() && fileName.back() == u'/') {
        fileName.remove_suffix(1);
    }
    // Entries carry their dot because FileExtensionWithDot returns it; an entry without one would
    // never match.
    static constexpr std::u16string_view kExtensions[] = {
        u".qmp",  u".bck",   u".ttf", u".otf",   u".otc",         u".opf",    u".ttc",
        u".woff", u".woff2", u".ufo", u".plist", u".designspace", u".glyphs", u".glyphspackage"};
    std::u16string_view ext = FileExtensionWithDot(fileName);
    if (ext.empty()) {
        return false;
    }
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [ext](std::u16string_view e) { return SameText(ext, e); });
}

// Sorts a drawing file by extension into a number from 1 to 5, with 0 for anything else.
// Extensions of one family share a number, as ".ai" and ".pdf" do with 3. The extension is lowered
// once up front, so the literals below must be lower case. A trailing slash is not removed as in
// IsFontDocumentFile, so "a.svg/" gives 0.
int32_t GetVectorFileKind(std::u16string_view fileName) {
    std::u16string ext = LowerCase(FileExtensionWithDot(fileName));
    if (ext == u".glif") {
        return 1;
    }
    if (ext == u".svg") {
        return 2;
    }
    if (ext == u".ai" || ext == u".pdf") {
        return 3;
    }
    if (ext == u".eps" || ext == u".ps") {
        return 4;
    }
    if (ext == u".iges" || ext == u".igs") {
        return 5;
    }
    return 0;
}

// Tests for the device names that Windows reserves, which cannot serve as ordinary file names
// there. The whole text has to match, so "console" passes as a normal name. Windows also reserves
// such a name in front of an extension, which is why UserNameToFileName asks about each part
// between periods separately.
bool IsReservedDeviceName(std::u16string_view name) {
    if (SameText(name, u"CON") || SameText(name, u"PRN") || SameText(name, u"AUX") ||
        SameText(name, u"NUL")) {
        return true;
    }
    // The length test comes first, so that name[3] exists. It also limits the match to one digit
    // from 1 to 9: "COM1" is reserved, while "COM0" and "COM10" are not.
    if (name.size() == 4 && name[3] >= u'1' && name[3] <= u'9') {
        std::u16string_view stem = name.substr(0, 3);
        return SameText(stem, u"COM") || SameText(stem, u"LPT");
    }
    return false;
}

// Splits at the delimiter and at spaces alike, and drops the spaces around each part: "a b.c" with
// "." gives "a", "b" and "c". Two delimiters in a row enclose an empty part, so "a..b" gives "a",
// "" and "b". Empty or blank text gives no parts at all, not one empty part.
std::vector<std::u16string> SplitDelimitedText(std::u16string_view text, char16_t delimiter) {
    std::vector<std::u16string> parts;
    size_t p = 0;
    const size_t n = text.size();
    while (p < n && text[p] == u' ') {
        ++p;
    }
    while (p < n) {
        // Spaces have been skipped by now, so the text here starts with a part or with a
        // delimiter. In the second case the inner loop does not move and an empty part is stored;
        // the delimiter is then consumed below, so the outer loop still advances.
        size_t start = p;
        while (p < n && text[p] != u' ' && text[p] != delimiter) {
            ++p;
        }
        parts.emplace_back(text.substr(start, p - start));
        while (p < n && text[p] == u' ') {
            ++p;
        }
        if (p < n && text[p] == delimiter) {
            // A delimiter as the very last character leaves nothing for another round of the loop,
            // so the empty part after it is added here. "a." thus gives "a" and "", and joining
            // the parts again restores the period.
            if (p + 1 == n) {
                parts.emplace_back();
            }
            ++p;
            while (p < n && text[p] == u' ') {
                ++p;
            }
        }
    }
    return parts;
}

// Builds a file name from a glyph name in a fixed order: leading period, reserved parts, unusable
// characters and capitals, then length. Each capital gets an underscore after it, so that "A" and
// "a" become "A_" and "a" and stay apart where the file system ignores case. "A.alt" becomes
// "A_.alt" and "con.alt" becomes "_con.alt". Different names can still give one result, as "a*"
// and "a?" both do with "a_"; clashes are not tested here.
std::u16string UserNameToFileName(std::u16string_view name) {
    std::u16string trimmed = Trim(name);
    // Unix-like systems hide files that start with a period, so ".notdef" turns into "_notdef".
    // Only this first period is replaced; the later ones act as part separators.
    if (!trimmed.empty() && trimmed[0] == u'.') {
        trimmed[0] = u'_';
    }
    // Reserved names are tested before capitals are marked, so "CON" is caught as well as "con".
    std::u16string joined;
    // The flag puts a period before every part but the first. Testing whether joined is empty
    // would not do, because the first part may itself be empty.
    bool first = true;
    for (const std::u16string& part : SplitDelimitedText(trimmed, u'.')) {
        if (!first) {
            joined += u'.';
        }
        first = false;
        // The mark goes in front of the reserved part and not of the whole name: "a.con" becomes
        // "a._con".
        if (IsReservedDeviceName(part)) {
            joined += u'_';
        }
        joined += part;
    }
    std::u16string result;
    // Half as much again leaves room for the underscores after capitals without growing the string
    // for most of a mixed name. It is only an estimate; a name made of capitals alone needs twice
    // its length.
    result.reserve(joined.size() + joined.size() / 2);
    for (char16_t c : joined) {
        // Working on the joined text lets both rules run in one pass. Underscores added earlier
        // are neither capitals nor rejected characters, so they come through unchanged: "CON" is
        // "_CON" by now and ends as "_C_O_N_".
        if (IsFileNameUnsafeChar(c)) {
            result += u'_';
        } else {
            result += c;
            if (IsAsciiUpperChar(c)) {
                result += u'_';
            }
        }
    }
    // The strict comparison also guarantees that result[cut] exists when the surrogate test below
    // reads it. If units 247 and 248 form a pair, the name ends up 247 units long.
    if (result.size() > kMaxGlyphFileNameLength) {
        size_t cut = kMaxGlyphFileNameLength;
        // Keep the pair whole by dropping its high half as well.
        if (IsHighSurrogate(result[cut - 1]) && IsLowSurrogate(result[cut])) {
            --cut;
        }
        result.resize(cut);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Splitting and trimming

std::u16string CutFirstPart(std::u16string& text, std::u16string_view separator) {
    // Removes the first part and its separator from text and returns the part: "a,b,c" with ","
    // returns "a" and leaves "b,c". Without a separator the whole text is returned and text
    // becomes empty. An empty separator counts as not found; find would match it at position 0,
    // and a caller looping until text is empty would never get further.
    size_t pos = separator.empty() ? std::u16string::npos : text.find(separator);
    if (pos == std::u16string::npos) {
        std::u16string all = std::move(text);
        // A moved-from string holds an unspecified value, so it has to be cleared explicitly for
        // callers that test for empty text.
        text.clear();
        return all;
    }
    std::u16string before = text.substr(0, pos);
    text.erase(0, pos + separator.size());
    return before;
}

std::u16string CutFirstToken(std::u16string& text, std::u16string_view separator) {
    return CutFirstPart(text, separator);
}

// Splits at the first separator only, so "a=b=c" with "=" gives "a" and "b=c". When the separator
// is missing or empty, both outputs are cleared and the result is false; the text is not handed
// back in left, unlike CutFirstPart, which returns it whole.
bool SplitAtFirst(std::u16string_view text, std::u16string_view separator, std::u16string& left,
                  std::u16string& right) {
    // The halves are made before the outputs change, so text may be a view into either of them.
    size_t pos = separator.empty() ? std::u16string_view::npos : text.find(separator);
    if (pos == std::u16string_view::npos) {
        left.clear();
        right.clear();
        return false;
    }
    std::u16string l(text.substr(0, pos));
    std::u16string r(text.substr(pos + separator.size()));
    left = std::move(l);
    right = std::move(r);
    return true;
}

// Without a separator the whole text comes back, so the result alone does not show whether one was
// found. Text that starts with the separator gives an empty result.
std::u16string TextBeforeSeparator(std::u16string_view text, std::u16string_view separator) {
    size_t pos = separator.empty() ? std::u16string_view::npos : text.find(separator);
    return std::u16string(pos == std::u16string_view::npos ? text : text.substr(0, pos));
}

// Reads the first word of the text as a decimal number: "12 units" gives 12 and "+7" gives 7, but
// "12pt" fails because the word has to consist of digits after its sign. On every failure value is
// 0, set before anything is tested.
bool TryParseLeadingInteger(std::u16string_view text, int32_t& value) {
    value = 0;
    // The view s points into this string, which therefore has to stay alive and unchanged until
    // the digits are read.
    std::u16string trimmed = Trim(text);
    std::u16string_view s = trimmed;
    size_t blank = s.find(u' ');
    if (blank != std::u16string_view::npos) {
        s = s.substr(0, blank);
    }
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Catches blank text as well as a lone sign, either of which would otherwise pass the digit
    // loop as 0.
    if (i == s.size()) {
        return false;
    }
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') {
            return false;
        }
        v = v * 10 + (s[i] - u'0');
        // One more than INT32_MAX is let through because the sign is applied later, and
        // "-2147483648" has to work. Stopping here also keeps v small enough that the
        // multiplication by 10 cannot overflow 64 bits, however many digits follow.
        if (v > int64_t(INT32_MAX) + 1) {
            return false;
        }
    }
    if (negative) {
        v = -v;
    }
    // Rejects 2147483648 without a minus sign, the one value the test in the loop admits that does
    // not fit.
    if (v > INT32_MAX || v < INT32_MIN) {
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

// Removes one layer, and only if ch stands at both ends; a character at one end alone stays. With
// a quote as ch, two quotes on either side of a word become one on either side.
std::u16string StripEnclosingChar(std::u16string_view text, char16_t ch) {
    if (!text.empty() && text.front() == ch && text.back() == ch) {
        // A text of one character has the same first and last character, so a lone ch is treated
        // as an enclosed empty text.
        if (text.size() == 1) {
            return {};
        }
        return std::u16string(text.substr(1, text.size() - 2));
    }
    return std::u16string(text);
}

// Compares without regard to ASCII case but returns the rest as written: "UNI0041" without "uni"
// gives "0041". If the prefix does not match, the text comes back complete, so callers can notice
// a removal only by the shorter length.
std::u16string RemovePrefixText(std::u16string_view text, std::u16string_view prefix) {
    if (prefix.size() > text.size()) {
        return std::u16string(text);
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiUpperChar(text[i]) != AsciiUpperChar(prefix[i])) {
            return std::u16string(text);
        }
    }
    return std::u16string(text.substr(prefix.size()));
}

// Works in place and, unlike RemovePrefixText, regards case. The length test must stand first, as
// the subtraction in the second condition would wrap around for a suffix longer than the text. An
// empty suffix counts as removed and leaves the text as it is.
bool RemoveSuffixText(std::u16string& text, std::u16string_view suffix) {
    if (suffix.size() > text.size() ||
        std::u16string_view(text).substr(text.size() - suffix.size()) != suffix) {
        return false;
    }
    text.resize(text.size() - suffix.size());
    return true;
}

// "gravecomb" gives the base "grave". The minimum of five characters makes sure something is left
// in front, so "comb" by itself is no match. Read base only after a true result, for it is not
// tied to a match otherwise.
bool SplitCombSuffix(std::u16string_view name, std::u16string& base) {
    if (name.size() < 5) {
        return false;
    }
    bool isComb = name.substr(name.size() - 4) == u"comb";
    // The copy is finished before base is assigned, so name may be a view into the same string.
    std::u16string b(name.substr(0, name.size() - 4));
    base = std::move(b);
    return isComb;
}

// Splits off a period followed by three characters that form a positive number: "a.001" gives "a"
// and 1, while "a.000" and "a.01" do not match. On failure base is empty and number is 0, so
// neither keeps an earlier value.
bool SplitNumberSuffix(std::u16string_view name, std::u16string& base, int32_t& number) {
    std::u16string b;
    int32_t value = 0;
    // The conditions rely on their order: the length test protects both the index and the substr
    // behind it.
    bool ok = name.size() >= 4 && name[name.size() - 4] == u'.' &&
              TryStrToInt(name.substr(name.size() - 3), value) && value > 0;
    if (ok) {
        b.assign(name.substr(0, name.size() - 4));
    }
    base = std::move(b);
    number = ok ? value : 0;
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Captions and names

std::u16string TitleCaseWords(std::u16string_view text) {
    // Only the first letter of a word is touched, and only if it is an ASCII letter; the others
    // keep their case, so "BOLD" is not turned into "Bold". Hyphens and periods start a word as
    // well, which makes "x-height" into "X-Height".
    std::u16string result(text);
    for (size_t i = 0; i < result.size(); ++i) {
        bool wordStart = i == 0 || result[i - 1] == u' ' || result[i - 1] == u'-' || result[i - 1] == u'.';
        if (wordStart) {
            result[i] = AsciiUpperChar(result[i]);
        }
    }
    // Short function words stay lower case inside a title.
    static constexpr std::u16string_view kSmallWords[][2] = {{u" With ", u" with "},
                                                             {u" And ", u" and "},
                                                             {u" An ", u" an "},
                                                             {u" A ", u" a "},
                                                             {u" In ", u" in "}};
    // The spaces on both sides restrict the replacement to words inside the title, so a first or
    // last word keeps its capital. "font with a name" is first raised to "Font With A Name" and
    // ends as "Font with a Name".
    for (const auto& w : kSmallWords) {
        result = StringReplaceAll(result, w[0], w[1]);
    }
    return result;
}

// In menu captions a single ampersand marks the shortcut letter and a doubled one shows as a plain
// "&", so "R&D" has to be passed as "R&&D". Apply it once only; a second call would double the
// characters again.
std::u16string EscapeMenuAmpersands(std::u16string_view text) {
    return StringReplaceAll(text, u"&", u"&&");
}

std::u16string RemoveHyphens(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (c != u'-') {
            result += c;
        }
    }
    return result;
}

// Letters means A to Z and a to z here: "Semi-Bold 2" gives "SemiBold", and accented letters are
// dropped, not replaced by their base letter.
std::u16string LettersOnly(std::u16string_view text) {
    std::u16string result;
    for (char16_t c : text) {
        if (IsAsciiUpperChar(c) || IsAsciiLowerChar(c)) {
            result += c;
        }
    }
    return result;
}

// Goes by code point, not by UTF-16 unit, so a character stored as a surrogate pair becomes one
// "?" and the result can be shorter than the text. Control characters are ASCII too and pass
// unchanged.
std::u16string ToAsciiText(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // NextCodePoint also moves i forward, which is what ends the loop.
        char32_t cp = NextCodePoint(text, i);
        result += cp < 0x80 ? static_cast<char16_t>(cp) : u'?';
    }
    return result;
}

namespace {

// Bit c - 64 * (c / 64) of word c / 64: the printable ASCII characters other than % ( ) / < > [ ] { }.
// A table, as export checks every character of every glyph name.
constexpr uint64_t PostScriptNameCharacterBits(int aWord) {
    uint64_t bits = 0;
    for (int c = 64 * aWord; c < 64 * (aWord + 1); ++c) {
        const bool forbidden =
            std::u16string_view(u"%()/<>[]{}").find(static_cast<char16_t>(c)) != std::u16string_view::npos;
        // The range leaves out the space (32) and DEL (127), so the list of forbidden characters
        // need not name them.
        if (c >= 33 && c <= 126 && !forbidden) {
            // The constant has to be 64 bits wide before it is shifted, because shifts go up to
            // 63. "A" is 65 and so sets bit 1 of word 1.
            bits |= uint64_t{1} << (c % 64);
        }
    }
    return bits;
}

// Both words are computed at compile time, so a test at run time costs a shift and a mask.
constexpr uint64_t kPostScriptNameCharacters[2] = {PostScriptNameCharacterBits(0),
                                                   PostScriptNameCharacterBits(1)};

bool IsPostScriptNameCharacter(char16_t c) {
    // The comparison with 128 comes first because the table has two words; a larger character
    // would index past its end.
    return c < 128 && ((kPostScriptNameCharacters[c / 64] >> (c % 64)) & 1) != 0;
}

} // namespace

// Reduces text to the characters allowed in a PostScript name. "My Font (2)" becomes "MyFont2",
// because spaces and brackets are dropped. Characters beyond ASCII have become "?" by then, which
// the table allows, so they remain visible as question marks. The result can be empty, and its
// length is not limited.
std::u16string SanitizePostScriptName(std::u16string_view text) {
    std::u16string result;
    for (char16_t c : ToAsciiText(text)) {
        if (IsPostScriptNameCharacter(c)) {
            result += c;
        }
    }
    return result;
}

// Checks the text as it stands, without the ASCII conversion of SanitizePostScriptName, so an
// accented letter fails here. Empty text passes, and length is not checked; callers that need a
// usable name must test for both.
bool IsPostScriptSafeName(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), IsPostScriptNameCharacter);
}

// Joins family and style with a hyphen that is the only one in the name, so the two halves can be
// told apart again: "My-Font" and "Semi-Bold" give "MyFont-SemiBold".
std::u16string MakePostScriptFontName(std::u16string_view family, std::u16string_view style) {
    std::u16string f = RemoveHyphens(family);
    std::u16string s = RemoveHyphens(style);
    // The stripped style is tested, not the argument, so a style made of hyphens alone also gives
    // a name without a dangling hyphen.
    if (!s.empty()) {
        return SanitizePostScriptName(f + u"-" + s);
    }
    return SanitizePostScriptName(f);
}

// Reduces text to one line of printable ASCII: tabs, line breaks and other control characters
// count as spaces, runs of them shrink to one, and characters above 126 are dropped without a
// substitute.
std::u16string CleanPrintableText(std::u16string_view text) {
    std::u16string result;
    for (char16_t c : text) {
        if (c <= 32) {
            // Looks back at the output and not at the input, so spaces on both sides of a dropped
            // character merge as well: a letter, a space, an accented letter, a space and another
            // letter end with one space between the two that remain.
            while (!result.empty() && result.back() == u' ') {
                result.pop_back();
            }
            result += u' ';
        } else if (c <= 126) {
            result += c;
        }
    }
    return Trim(result);
}

// Handles the five characters that XML predefines entities for, so the result fits element text
// and attribute values in either kind of quote. One pass over the input keeps the inserted
// ampersands from being escaped again. Text that is already escaped is not recognised: "&lt;"
// becomes "&amp;lt;".
std::u16string EscapeXml(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'"':
            result += u"&quot;";
            break;
        case u'&':
            result += u"&amp;";
            break;
        case u'\'':
            result += u"&apos;";
            break;
        case u'<':
            result += u"&lt;";
            break;
        case u'>':
            result += u"&gt;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Weight and width classes

std::u16string WeightClassToName(int32_t weightClass) {
    // Matches exact values and does not round, so 350 reads "Regular" just as 400 does.
    // WeightNameToWeightClass knows every name returned here, so the listed classes survive a
    // round trip; keep both in step when adding one.
    switch (weightClass) {
    case 100:
        return u"Thin";
    case 200:
        return u"ExtraLight";
    case 300:
        return u"Light";
    case 500:
        return u"Medium";
    case 600:
        return u"Semibold";
    case 700:
        return u"Bold";
    case 800:
        return u"ExtraBold";
    case 900:
        return u"Black";
    case 950:
        return u"ExtraBlack";
    case 1000:
        return u"Heavy";
    default:
        return u"Regular";
    }
}

// The comparison regards case and spaces, which is why "Semibold" and "SemiBold" have separate
// rows. An unknown name gives 400, the same as "Regular", so callers cannot detect a miss.
int32_t WeightNameToWeightClass(std::u16string_view name) {
    struct Row {
        std::u16string_view Name;
        int32_t Class;
    };
    static constexpr Row kRows[] = {
        {u"Thin", 100},     {u"ExtraLight", 200}, {u"Light", 300},    {u"Regular", 400}, {u"Medium", 500},
        {u"Semibold", 600}, {u"SemiBold", 600},   {u"DemiBold", 600}, {u"Bold", 700},    {u"ExtraBold", 800},
        {u"Black", 900},    {u"ExtraBlack", 950}, {u"Heavy", 1000}};
    for (const Row& r : kRows) {
        if (r.Name == name) {
            return r.Class;
        }
    }
    return 400;
}

// Rounds to the nearest hundred, with a value halfway going up: 449 gives 5 and 450 gives 6. For
// 100 to 900 the index is one more than the number of hundreds, so 700 gives 8. Anything below
// 150, zero and negative values included, gives 2.
int32_t WeightToWeightIndex(int32_t weightClass) {
    if (weightClass < 150) {
        return 2;
    }
    if (weightClass < 250) {
        return 3;
    }
    if (weightClass < 350) {
        return 4;
    }
    if (weightClass < 450) {
        return 5;
    }
    if (weightClass < 550) {
        return 6;
    }
    if (weightClass < 650) {
        return 7;
    }
    if (weightClass < 750) {
        return 8;
    }
    if (weightClass < 850) {
        return 9;
    }
    // The top step breaks the pattern of the tests above it: 850 to 949 fall through to 10, and
    // from 950 on the index stays at 11.
    if (weightClass >= 950) {
        return 11;
    }
    return 10;
}

// The percentages are those the OpenType OS/2 table assigns to its width classes. Class 5 is the
// normal width and shares the default branch with values outside 1 to 9, so an invalid class
// counts as normal.
double WidthClassToPercent(int32_t widthClass) {
    switch (widthClass) {
    case 1:
        return 50;
    case 2:
        return 62.5;
    case 3:
        return 75;
    case 4:
        return 87.5;
    case 6:
        return 112.5;
    case 7:
        return 125;
    case 8:
        return 150;
    case 9:
        return 200;
    default:
        return 100;
    }
}

// Inverse of WidthClassToPercent for the nine classes, with other percentages going to the nearest
// one. Tests run from the widest down and the first hit decides, so their order must stay. A value
// exactly on a threshold belongs to the narrower class: 118.75 gives 6, not 7. Zero and negative
// values end at 1.
int32_t WidthPercentToWidthClass(float percent) {
    // The thresholds lie midway between the percentages of neighbouring classes.
    if (percent > 175.0f) {
        return 9;
    }
    if (percent > 137.5f) {
        return 8;
    }
    if (percent > 118.75f) {
        return 7;
    }
    if (percent > 106.25f) {
        return 6;
    }
    if (percent > 93.75f) {
        return 5;
    }
    if (percent > 81.25f) {
        return 4;
    }
    if (percent > 68.75f) {
        return 3;
    }
    if (percent > 56.25f) {
        return 2;
    }
    return 1;
}

// Ignores spaces and hyphens but not case, so "Semi-Condensed", "Semi Condensed" and
// "SemiCondensed" all give 87.5, which WidthPercentToWidthClass turns into class 4. Empty and
// unknown names count as normal width.
double WidthNameToPercent(std::u16string_view name) {
    std::u16string compact;
    for (char16_t c : name) {
        if (c != u' ' && c != u'-') {
            compact += c;
        }
    }
    struct Row {
        std::u16string_view Name;
        double Percent;
    };
    static constexpr Row kRows[] = {{u"UltraCondensed", 50},  {u"ExtraCondensed", 62.5}, {u"Condensed", 75},
                                    {u"SemiCondensed", 87.5}, {u"SemiExpanded", 112.5},  {u"Expanded", 125},
                                    {u"ExtraExpanded", 150},  {u"UltraExpanded", 200}};
    for (const Row& r : kRows) {
        if (r.Name == compact) {
            return r.Percent;
        }
    }
    return 100;
}

// ---------------------------------------------------------------------------------------------------
// Style names of fonts

void SplitStyleFromFontName(std::u16string_view name, bool withBold, std::u16string& family,
                            std::u16string& style) {
    // Works on copies and writes the outputs at the end, so name may be a view into either of
    // them. Only the style word itself is cut off, so the space before it stays at the end of the
    // family: "X Italic" gives "X " and "Italic".
    std::u16string f(name);
    std::u16string s;
    if (withBold) {
        // The longer ending has to be tried first, because "X Bold Italic" ends in "Italic" too
        // and would otherwise lose only that word. With withBold off, just that happens by
        // intention of the flag: "Bold" remains part of the family.
        if (RemoveSuffixText(f, u"Bold Italic")) {
            s = u"Bold Italic";
        } else if (RemoveSuffixText(f, u"Bold")) {
            s = u"Bold";
        }
    }
    if (s.empty()) {
        if (RemoveSuffixText(f, u"Italic")) {
            s = u"Italic";
        } else {
            s = u"Regular";
            // The result is ignored because the style is "Regular" whether or not the name says
            // so.
            RemoveSuffixText(f, u"Regular");
        }
    }
    family = std::move(f);
    style = std::move(s);
}

// Gives the name of the italic companion. Bold is left in the family by passing false, so "X Bold"
// becomes "X Bold Italic"; a name that already ends in "Italic" comes back merely trimmed.
std::u16string NormalizeItalicFontName(std::u16string_view name) {
    std::u16string trimmed = Trim(name);
    std::u16string family;
    std::u16string style;
    SplitStyleFromFontName(trimmed, false, family, style);
    if (style == u"Italic") {
        return trimmed;
    }
    // The outer Trim matters when the family is empty: the joining space would then lead the
    // result instead of giving plain "Italic".
    return Trim(family + u" " + u"Italic");
}

// ---------------------------------------------------------------------------------------------------
// PANOSE value names

namespace {

using PanText = std::u16string_view;

// In this and the following tables, entry i names PANOSE value i + 2, because the standard
// reserves 0 for "Any" and 1 for "No Fit". "Latin Text" at index 0 is therefore family kind 2.
// Entries must keep their position; an insertion would rename every later value.
constexpr PanText kPanFamilyKind[] = {u"Latin Text", u"Latin Hand Written", u"Latin Decorative",
                                      u"Latin Symbol (Pictorial)"};

// The kPanText tables apply to family kind 2. A serif value of 11, for instance, is index 9,
// "Normal Sans".
constexpr PanText kPanTextSerif[] = {u"Cove",     u"Obtuse Cove", u"Square Cove", u"Obtuse Square Cove",
                                     u"Square",   u"Thin",        u"Oval",        u"Exaggerated",
                                     u"Triangle", u"Normal Sans", u"Obtuse Sans", u"Perpendicular Sans",
                                     u"Flared",   u"Rounded"};
constexpr PanText kPanTextWeight[] = {u"Very Light", u"Light", u"Thin",  u"Book",  u"Medium",
                                      u"Demi",       u"Bold",  u"Heavy", u"Black", u"Extra Black"};
constexpr PanText kPanTextProportion[] = {u"Old Style", u"Modern",        u"Even Width",     u"Extended",
                                          u"Condensed", u"Very Extended", u"Very Condensed", u"Monospaced"};
constexpr PanText kPanTextContrast[] = {u"None",   u"Very Low",    u"Low",  u"Medium Low",
                                        u"Medium", u"Medium High", u"High", u"Very High"};
constexpr PanText kPanTextStroke[] = {u"No Variation",      u"Gradual/ Diagonal",   u"Gradual/ Transitional",
                                      u"Gradual/ Vertical", u"Gradual/ Horizontal", u"Rapid/ Vertical",
                                      u"Rapid/ Horizontal", u"Instant/ Vertical",   u"Instant/ Horizontal"};
constexpr PanText kPanTextArm[] = {u"Straight Arms/ Horizontal",   u"Straight Arms/ Wedge",
                                   u"Straight Arms/ Vertical",     u"Straight Arms/ Single Serif",
                                   u"Straight Arms/ Double Serif", u"Non-Straight/ Horizontal",
                                   u"Non-Straight/ Wedge",         u"Non-Straight/ Vertical",
                                   u"Non-Straight/ Single Serif",  u"Non-Straight/ Double Serif"};
// Seven normal shapes are followed by the same seven as oblique ones, so values 2 to 8 are normal
// and 9 to 15 oblique.
constexpr PanText kPanTextLetterform[] = {
    u"Normal/ Contact",     u"Normal/ Weighted",   u"Normal/ Boxed",      u"Normal/ Flattened",
    u"Normal/ Rounded",     u"Normal/ Off Center", u"Normal/ Square",     u"Oblique/ Contact",
    u"Oblique/ Weighted",   u"Oblique/ Boxed",     u"Oblique/ Flattened", u"Oblique/ Rounded",
    u"Oblique/ Off Center", u"Oblique/ Square"};
// Four groups of three: the index is 3 times the group plus the ending. "High/ Pointed" is 3 * 1 +
// 1 = 4, which is value 6.
constexpr PanText kPanTextMidline[] = {u"Standard/ Trimmed", u"Standard/ Pointed", u"Standard/ Serifed",
                                       u"High/ Trimmed",     u"High/ Pointed",     u"High/ Serifed",
                                       u"Constant/ Trimmed", u"Constant/ Pointed", u"Constant/ Serifed",
                                       u"Low/ Trimmed",      u"Low/ Pointed",      u"Low/ Serifed"};
constexpr PanText kPanTextXHeight[] = {u"Constant/ Small", u"Constant/ Standard", u"Constant/ Large",
                                       u"Ducking/ Small",  u"Ducking/ Standard",  u"Ducking/ Large"};

// The kPanHand tables apply to family kind 3, where the same digit has another meaning than in
// kind 2: digit 2 is the tool here and the serif there.
constexpr PanText kPanHandTool[] = {u"Flat Nib",
                                    u"Pressure Point",
                                    u"Engraved",
                                    u"Ball (Round Cap)",
                                    u"Brush",
                                    u"Rough",
                                    u"Felt Pen/ Brush Tip",
                                    u"Wild Brush - Drips a lot"};
// Differs from kPanTextWeight in its last name only, so the two cannot share one table.
constexpr PanText kPanHandWeight[] = {u"Very Light", u"Light", u"Thin",  u"Book",  u"Medium",
                                      u"Demi",       u"Bold",  u"Heavy", u"Black", u"Extra Black (Nord)"};
constexpr PanText kPanHandSpacing[] = {u"Proportional Spaced", u"Monospaced"};
constexpr PanText kPanHandAspect[] = {u"Very Condensed", u"Condensed", u"Normal", u"Expanded",
                                      u"Very Expanded"};
constexpr PanText kPanHandTopology[] = {
    u"Roman Disconnected",       u"Roman Trailing",       u"Roman Connected",
    u"Cursive Disconnected",     u"Cursive Trailing",     u"Cursive Connected",
    u"Blackletter Disconnected", u"Blackletter Trailing", u"Blackletter Connected"};
// Three groups of four, so "Oblique/ Some Wrapping" is index 4 + 1 = 5 and value 7.
constexpr PanText kPanHandForm[] = {
    u"Upright/ No Wrapping",       u"Upright/ Some Wrapping",     u"Upright/ More Wrapping",
    u"Upright/ Extreme Wrapping",  u"Oblique/ No Wrapping",       u"Oblique/ Some Wrapping",
    u"Oblique/ More Wrapping",     u"Oblique/ Extreme Wrapping",  u"Exaggerated/ No Wrapping",
    u"Exaggerated/ Some Wrapping", u"Exaggerated/ More Wrapping", u"Exaggerated/ Extreme Wrapping"};
constexpr PanText kPanHandFinials[] = {u"None/ No loops",    u"None/ Closed loops",    u"None/ Open loops",
                                       u"Sharp/ No loops",   u"Sharp/ Closed loops",   u"Sharp/ Open loops",
                                       u"Tapered/ No loops", u"Tapered/ Closed loops", u"Tapered/ Open loops",
                                       u"Round/ No loops",   u"Round/ Closed loops",   u"Round/ Open loops"};
constexpr PanText kPanHandXAscent[] = {u"Very Low", u"Low", u"Medium", u"High", u"Very High"};

// The kPanDeco tables apply to family kind 4.
constexpr PanText kPanDecoClass[] = {u"Derivative",
                                     u"Non-standard Topology",
                                     u"Non-standard Elements",
                                     u"Non-standard Aspect",
                                     u"Initials",
                                     u"Cartoon",
                                     u"Picture Stems",
                                     u"Ornamented",
                                     u"Text and Background",
                                     u"Collage",
                                     u"Montage"};
constexpr PanText kPanDecoAspect[] = {u"Super Condensed", u"Very Condensed", u"Condensed",
                                      u"Normal",          u"Extended",       u"Very Extended",
                                      u"Super Extended",  u"Monospaced"};
// The first eight entries agree with kPanTextContrast; the last four exist for decorative faces
// only.
constexpr PanText kPanDecoContrast[] = {u"None",
                                        u"Very Low",
                                        u"Low",
                                        u"Medium Low",
                                        u"Medium",
                                        u"Medium High",
                                        u"High",
                                        u"Very High",
                                        u"Horizontal Low",
                                        u"Horizontal Medium",
                                        u"Horizontal High",
                                        u"Broken"};
// Repeats kPanTextSerif and adds "Script" at the end.
constexpr PanText kPanDecoSerif[] = {u"Cove",     u"Obtuse Cove", u"Square Cove", u"Obtuse Square Cove",
                                     u"Square",   u"Thin",        u"Oval",        u"Exaggerated",
                                     u"Triangle", u"Normal Sans", u"Obtuse Sans", u"Perpendicular Sans",
                                     u"Flared",   u"Rounded",     u"Script"};
constexpr PanText kPanDecoTreatment[] = {
    u"None - Standard Solid Fill", u"White/ No Fill", u"Patterned Fill", u"Complex Fill", u"Shaped Fill",
    u"Drawn/ Distressed"};
constexpr PanText kPanDecoLining[] = {u"None",   u"Inline", u"Outline", u"Engraved (Multiple Lines)",
                                      u"Shadow", u"Relief", u"Backdrop"};
constexpr PanText kPanDecoTopology[] = {u"Standard",
                                        u"Square",
                                        u"Multiple Segment",
                                        u"Deco (E,M,S) Waco midlines",
                                        u"Uneven Weighting",
                                        u"Diverse Arms",
                                        u"Diverse Forms",
                                        u"Lombardic Forms",
                                        u"Upper Case in Lower Case",
                                        u"Implied Topology",
                                        u"Horseshoe E and A",
                                        u"Cursive",
                                        u"Blackletter",
                                        u"Swash Variance"};
constexpr PanText kPanDecoRange[] = {u"Extended Collection", u"Literals", u"No Lower Case", u"Small Caps"};

// The kPanSymbol tables apply to family kind 5.
constexpr PanText kPanSymbolKind[] = {u"Montages", u"Pictures", u"Shapes",           u"Scientific",
                                      u"Music",    u"Expert",   u"Patterns",         u"Borders",
                                      u"Icons",    u"Logos",    u"Industry specific"};
constexpr PanText kPanSymbolAspect[] = {
    u"No Width", u"Exceptionally Wide", u"Super Wide", u"Very Wide", u"Wide", u"Normal",
    u"Narrow",   u"Very Narrow"};

} // namespace

// Each row gives the family kind, the first and last digit it covers, and the names. Digits count
// from 1. The first row uses kind 0 because the family kind digit itself is read before any kind
// is known. Digits without a row have no names here: 6 in kind 3, 3 in kind 4, and 3 to 5 in kind
// 5. The array size is fixed, so adding a row means raising 28 as well.
const std::array<TPanoseValueNameList, 28> PanoseValueNames = {{
    {0, 1, 1, kPanFamilyKind},
    {2, 2, 2, kPanTextSerif},
    {2, 3, 3, kPanTextWeight},
    {2, 4, 4, kPanTextProportion},
    {2, 5, 5, kPanTextContrast},
    {2, 6, 6, kPanTextStroke},
    {2, 7, 7, kPanTextArm},
    {2, 8, 8, kPanTextLetterform},
    {2, 9, 9, kPanTextMidline},
    {2, 10, 10, kPanTextXHeight},
    {3, 2, 2, kPanHandTool},
    {3, 3, 3, kPanHandWeight},
    {3, 4, 4, kPanHandSpacing},
    {3, 5, 5, kPanHandAspect},
    {3, 7, 7, kPanHandTopology},
    {3, 8, 8, kPanHandForm},
    {3, 9, 9, kPanHandFinials},
    {3, 10, 10, kPanHandXAscent},
    {4, 2, 2, kPanDecoClass},
    {4, 4, 4, kPanDecoAspect},
    {4, 5, 5, kPanDecoContrast},
    {4, 6, 6, kPanDecoSerif},
    {4, 7, 7, kPanDecoTreatment},
    {4, 8, 8, kPanDecoLining},
    {4, 9, 9, kPanDecoTopology},
    {4, 10, 10, kPanDecoRange},
    {5, 2, 2, kPanSymbolKind},
    // The aspect ratios of the five reference characters share one list.
    {5, 6, 10, kPanSymbolAspect},
}};

// Ask with kind 0 and digit 1 for the names of the family kinds. Rows do not overlap, so the first
// match is the only one: kind 5 with digit 8 falls in the range 6 to 10 and gets the shared aspect
// list. Since the first name stands for value 2, callers subtract 2 to index the span, and must
// check for an empty one, as for kind 3 with digit 6.
std::span<const std::u16string_view> PanoseValueNameList(int32_t familyKind, int32_t digit) {
    for (const TPanoseValueNameList& list : PanoseValueNames) {
        if (list.FamilyKind == familyKind && digit >= list.FirstDigit && digit <= list.LastDigit) {
            return list.Texts;
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// Display names

std::u16string GetOrderActionName(TOrderAction action) {
    // Without a default branch a compiler can warn when an enumerator has no case. The return
    // after the switch serves numbers outside the enumeration and gives an empty caption.
    switch (action) {
    case TOrderAction::oaBringToFront:
        return u"Bring To Front";
    case TOrderAction::oaSendToBack:
        return u"Send To Back";
    case TOrderAction::oaBringForward:
        return u"Bring Forward";
    case TOrderAction::oaSendBackward:
        return u"Send Backward";
    case TOrderAction::oaUp:
        return u"Move Up";
    case TOrderAction::oaDown:
        return u"Move Down";
    }
    return {};
}

std::u16string GetAlignActionName(TAlignAction action) {
    switch (action) {
    case TAlignAction::aaAlignLeft:
        return u"Align Left";
    case TAlignAction::aaAlignCenter:
        return u"Align Center";
    case TAlignAction::aaAlignRight:
        return u"Align Right";
    case TAlignAction::aaAlignTop:
        return u"Align Top";
    case TAlignAction::aaAlignMiddle:
        return u"Align Middle";
    case TAlignAction::aaAlignBottom:
        return u"Align Bottom";
    }
    return {};
}

std::u16string GetDistributeActionName(TDistributeAction action) {
    switch (action) {
    case TDistributeAction::daHorizontally:
        return u"Distribute Horizontally";
    case TDistributeAction::daVertically:
        return u"Distribute Vertically";
    }
    return {};
}

std::u16string MetricsGroupName(TCalcProperty group) {
    // Only these three groups have a heading of their own; every other value of TCalcProperty gets
    // the general one.
    switch (group) {
    case TCalcProperty::cpMetricsHorizontal:
        return u"Metrics for Horizontal Writing Mode";
    case TCalcProperty::cpMetricsCapx:
        return u"Cap Height and x-Height";
    case TCalcProperty::cpMetricsAdditional:
        return u"Additional Metrics";
    }
    return u"Metrics";
}

std::u16string GlyphTypeName(TGlyphType glyphType) {
    switch (glyphType) {
    case TGlyphType::gtEmpty:
        return u"Empty";
    case TGlyphType::gtSimple:
        return u"Simple";
    case TGlyphType::gtComposite:
        return u"Composite";
    case TGlyphType::gtHybrid:
        return u"Hybrid";
    }
    // Reached only by a number that matches none of the cases; it yields a visible word, where the
    // action names above yield empty text.
    return u"Unknown";
}

namespace {

// One row of the table below. Property is there for the compile-time order check; the lookup goes
// by position and reads Text alone.
struct TUniversalFontPropertyText {
    TUniversalFontProperty Property;
    std::u16string_view Text;
};

// One row per value, in the enumeration's order. The group markers and the discrete-axis flag say
// "Property"; hinting and the note have no text of their own and show the location's.
constexpr TUniversalFontPropertyText kUniversalFontPropertyTexts[] = {
    {TUniversalFontProperty::ufpUndefined, u"Property"},
    {TUniversalFontProperty::ufpFontFirst, u"Property"},
    {TUniversalFontProperty::ufpFontName, u"Font Name"},
    {TUniversalFontProperty::ufpFontUnitsPerEm, u"Font Units per Em"},
    {TUniversalFontProperty::ufpFontRevision, u"Font Revision"},
    {TUniversalFontProperty::ufpFontCreated, u"Font Created Timestamp"},
    {TUniversalFontProperty::ufpFontModified, u"Font Modified Timestamp"},
    {TUniversalFontProperty::ufpFontCopyright, u"Font Copyright"},
    {TUniversalFontProperty::ufpFontTrademark, u"Font Trademark"},
    {TUniversalFontProperty::ufpFontDescription, u"Font Description"},
    {TUniversalFontProperty::ufpFontLicense, u"Font License"},
    {TUniversalFontProperty::ufpFontLicenseURL, u"Font License Link"},
    {TUniversalFontProperty::ufpFontEmbedding, u"Font Embedding"},
    {TUniversalFontProperty::ufpFontVendorID, u"Font Vendor ID"},
    {TUniversalFontProperty::ufpFontVendor, u"Font Vendor"},
    {TUniversalFontProperty::ufpFontVendorURL, u"Font Vendor Link"},
    {TUniversalFontProperty::ufpFontDesigner, u"Font Designer"},
    {TUniversalFontProperty::ufpFontDesignerURL, u"Font Designer Link"},
    {TUniversalFontProperty::ufpFontSample, u"Font Sample"},
    {TUniversalFontProperty::ufpFontVarPostScriptPrefix, u"Font Variation PostScript Prefix"},
    {TUniversalFontProperty::ufpFontUnicodeCharacterRanges, u"Font Unicode Character Ranges"},
    {TUniversalFontProperty::ufpFontCodePageRanges, u"Font CodePage Ranges"},
    {TUniversalFontProperty::ufpFontLastResort, u"Font Last Resort"},
    {TUniversalFontProperty::ufpFontDesignLanguages, u"Font Design Languages"},
    {TUniversalFontProperty::ufpFontSupportedLanguages, u"Font Supported Languages"},
    {TUniversalFontProperty::ufpFontElidedFallbackName, u"Elided Fallback Name"},
    {TUniversalFontProperty::ufpFontUseTypoMetrics, u"Use Typo Metrics"},
    {TUniversalFontProperty::ufpFontLast, u"Property"},
    {TUniversalFontProperty::ufpAxisFirst, u"Property"},
    {TUniversalFontProperty::ufpAxisTag, u"Axis Tag"},
    {TUniversalFontProperty::ufpAxisName, u"Axis Name"},
    {TUniversalFontProperty::ufpAxisOrdering, u"Axis Ordering"},
    {TUniversalFontProperty::ufpAxisHidden, u"Axis Hidden"},
    {TUniversalFontProperty::ufpAxisDiscrete, u"Property"},
    {TUniversalFontProperty::ufpAxisMapping, u"Axis Mapping"},
    {TUniversalFontProperty::ufpAxisLast, u"Property"},
    {TUniversalFontProperty::ufpAxisValueFirst, u"Property"},
    {TUniversalFontProperty::ufpAxisValueFormat, u"Axis Value Format"},
    {TUniversalFontProperty::ufpAxisValueName, u"Axis Value Name"},
    {TUniversalFontProperty::ufpAxisValueAxis, u"Axis Value Axis"},
    {TUniversalFontProperty::ufpAxisValueMin, u"Axis Value Min Value"},
    {TUniversalFontProperty::ufpAxisValueDefault, u"Axis Value Default Value"},
    {TUniversalFontProperty::ufpAxisValueMax, u"Axis Value Max Value"},
    {TUniversalFontProperty::ufpAxisValueLinked, u"Axis Value Linked Value"},
    {TUniversalFontProperty::ufpAxisValueElidable, u"Axis Value Elidable"},
    {TUniversalFontProperty::ufpAxisValueOlderSiblingFont, u"Axis Value Older Sibling"},
    {TUniversalFontProperty::ufpAxisValueLast, u"Property"},
    {TUniversalFontProperty::ufpMasterFirst, u"Property"},
    {TUniversalFontProperty::ufpMasterName, u"Master Name"},
    {TUniversalFontProperty::ufpMasterIncludeMetrics, u"Master Include Metrics"},
    {TUniversalFontProperty::ufpMasterLocation, u"Master Location"},
    {TUniversalFontProperty::ufpMasterTypoAscender, u"Master Typo Ascender"},
    {TUniversalFontProperty::ufpMasterTypoDescender, u"Master Typo Descender"},
    {TUniversalFontProperty::ufpMasterTypoLineGap, u"Master Typo Line Gap"},
    {TUniversalFontProperty::ufpMasterWinAscent, u"Master Win Ascent"},
    {TUniversalFontProperty::ufpMasterWinDescent, u"Master Win Descent"},
    {TUniversalFontProperty::ufpMasterAscender, u"Master Ascender"},
    {TUniversalFontProperty::ufpMasterDescender, u"Master Descender"},
    {TUniversalFontProperty::ufpMasterLineGap, u"Master Line Gap"},
    {TUniversalFontProperty::ufpMasterCapHeight, u"Master Cap Height"},
    {TUniversalFontProperty::ufpMasterxHeight, u"Master x-Height"},
    {TUniversalFontProperty::ufpMasterItalicAngle, u"Master Italic Angle"},
    {TUniversalFontProperty::ufpMasterCaretSlope, u"Master Caret Slope"},
    {TUniversalFontProperty::ufpMasterCaretOffset, u"Master Caret Offset"},
    {TUniversalFontProperty::ufpMasterVertTypoAscender, u"Master Vertical Typo Ascender"},
    {TUniversalFontProperty::ufpMasterVertTypoDescender, u"Master Vertical Typo Descender"},
    {TUniversalFontProperty::ufpMasterVertTypoLineGap, u"Master Vertical Typo Line Gap"},
    {TUniversalFontProperty::ufpMasterVertCaretSlope, u"Master Vertical Caret Slope"},
    {TUniversalFontProperty::ufpMasterVertCaretOffset, u"Master Vertical Caret Offset"},
    {TUniversalFontProperty::ufpMasterSubscriptXSize, u"Master Subscript Horizontal Font Size"},
    {TUniversalFontProperty::ufpMasterSubscriptYSize, u"Master Subscript Vertical Font Size"},
    {TUniversalFontProperty::ufpMasterSubscriptXOffset, u"Master Subscript X Offset"},
    {TUniversalFontProperty::ufpMasterSubscriptYOffset, u"Master Subscript Y Offset"},
    {TUniversalFontProperty::ufpMasterSuperscriptXSize, u"Master Superscript Horizontal Font Size"},
    {TUniversalFontProperty::ufpMasterSuperscriptYSize, u"Master Superscript Vertical Font Size"},
    {TUniversalFontProperty::ufpMasterSuperscriptXOffset, u"Master Superscript X Offset"},
    {TUniversalFontProperty::ufpMasterSuperscriptYOffset, u"Master Superscript Y Offset"},
    {TUniversalFontProperty::ufpMasterStrikeoutPosition, u"Master Strikeout Position"},
    {TUniversalFontProperty::ufpMasterStrikeoutSize, u"Master Strikeout Size"},
    {TUniversalFontProperty::ufpMasterUnderlinePosition, u"Master Underline Position"},
    {TUniversalFontProperty::ufpMasterUnderlineThickness, u"Master Underline Thickness"},
    {TUniversalFontProperty::ufpMasterHinting, u"Master Location"},
    {TUniversalFontProperty::ufpMasterNote, u"Master Location"},
    {TUniversalFontProperty::ufpMasterLast, u"Property"},
    {TUniversalFontProperty::ufpInstanceFirst, u"Property"},
    {TUniversalFontProperty::ufpInstanceInclude, u"Instance Include"},
    {TUniversalFontProperty::ufpInstanceName, u"Instance Style Name"},
    {TUniversalFontProperty::ufpInstanceLocation, u"Instance Location"},
    {TUniversalFontProperty::ufpInstanceWeightClass, u"Instance Weight Class"},
    {TUniversalFontProperty::ufpInstanceWidthClass, u"Instance Width Class"},
    {TUniversalFontProperty::ufpInstanceTypographicFamily, u"Instance Typographic Family Name"},
    {TUniversalFontProperty::ufpInstanceTypographicSubfamily, u"Instance Typographic Subfamily Name"},
    {TUniversalFontProperty::ufpInstanceFontFamily, u"Instance Style Map Family Name"},
    {TUniversalFontProperty::ufpInstanceFontSubfamily, u"Instance Style Map Style Name"},
    {TUniversalFontProperty::ufpInstanceFullFontName, u"Instance Full Font Name"},
    {TUniversalFontProperty::ufpInstanceVersion, u"Instance Version String"},
    {TUniversalFontProperty::ufpInstanceUniqueFontID, u"Instance Unique Font Identifier"},
    {TUniversalFontProperty::ufpInstancePostScript, u"Instance PostScript"},
    {TUniversalFontProperty::ufpInstanceWWSFamily, u"Instance WWS Family Name"},
    {TUniversalFontProperty::ufpInstanceWWSSubfamily, u"Instance WWS Subfamily Name"},
    {TUniversalFontProperty::ufpInstancePostScriptCIDFindfontName, u"Instance PostScript CID Findfont Name"},
    {TUniversalFontProperty::ufpInstanceCompatibleFull, u"Instance Compatible Full"},
    {TUniversalFontProperty::ufpInstancePanose, u"Instance Panose"},
    {TUniversalFontProperty::ufpInstancePanoseField, u"Instance Panose"},
    {TUniversalFontProperty::ufpInstanceFamilyClassification, u"Instance Family Classification"},
    {TUniversalFontProperty::ufpInstanceLast, u"Property"},
};

// Compares each row's value with its position, so a swapped, doubled or skipped row makes the
// result false. It is evaluated at compile time only, through the assertion below.
constexpr bool UniversalFontPropertyTextsInOrder() {
    for (size_t i = 0; i < std::size(kUniversalFontPropertyTexts); ++i) {
        if (static_cast<size_t>(kUniversalFontPropertyTexts[i].Property) != i) {
            return false;
        }
    }
    return true;
}
// The array takes its length from its rows, so rows missing at the end would pass the order check;
// this count catches them. It relies on ufpInstanceLast being the highest value: one appended
// after it would escape both assertions and read "Property" at run time.
static_assert(std::size(kUniversalFontPropertyTexts) ==
                  static_cast<size_t>(TUniversalFontProperty::ufpInstanceLast) + 1,
              "a text for every value of TUniversalFontProperty");
static_assert(UniversalFontPropertyTextsInOrder(), "the texts are indexed by the enumeration");

} // namespace

std::u16string UniversalFontPropertyName(TUniversalFontProperty prop) {
    // The conversion to an unsigned type turns a negative number into a huge one, so the single
    // comparison below covers both ends of the range.
    const auto index = static_cast<size_t>(prop);
    if (index >= std::size(kUniversalFontPropertyTexts)) {
        return u"Property";
    }
    return std::u16string(kUniversalFontPropertyTexts[index].Text);
}

} // namespace qm
