/*
 * Builds glyph names from Unicode character data. PreferredGlyphName tries the fixed names, then
 * the Adobe glyph list for two code ranges, and last DeriveGlyphName, which turns the Unicode
 * character name into a glyph name. That derivation removes the script name, walks the remaining
 * words while dropping, moving or joining them, then appends endings for form, script and position
 * and runs a list of text substitutions. The steps build on each other's output, so their order
 * matters. The functions keep no state between calls; the tables are constant.
 */
#include "fontdata/derived_glyph_names.h"

#include "fontdata/script_tags.h"
#include "layout/shaping/unicode_scripts.h"
#include "rtl/strings.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qm {

namespace {

using UugCat = TGeneralCategory;

bool UugIsOneOf(std::u16string_view word, std::initializer_list<std::u16string_view> list) {
    for (std::u16string_view item : list) {
        if (word == item) {
            return true;
        }
    }
    return false;
}

bool UugCatIsOneOf(UugCat cat, std::initializer_list<UugCat> list) {
    for (UugCat item : list) {
        if (cat == item) {
            return true;
        }
    }
    return false;
}

bool UugInRange(int32_t c, int32_t first, int32_t last) {
    return c >= first && c <= last;
}

bool UugContains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// Words between blanks; runs of blanks (left where the script name was removed) give no empty words.
// The words are views into text.
std::vector<std::u16string_view> UugSplitWords(std::u16string_view text) {
    std::vector<std::u16string_view> words;
    words.reserve(8);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == u' ') {
            ++i;
        }
        size_t start = i;
        while (i < text.size() && text[i] != u' ') {
            ++i;
        }
        // With blanks at the end of the text, start has reached the size here and no word is
        // added.
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

std::u16string UugRemoveAll(std::u16string_view text, std::u16string_view part) {
    return StringReplaceAll(text, part, u"");
}

// StringReplaceAll in place; most texts hold none of the part, and then nothing is copied.
void UugReplaceIn(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    // An empty from would be found at position 0, so it is ruled out first.
    if (!from.empty() && text.find(from) != std::u16string::npos) {
        text = StringReplaceAll(text, from, to);
    }
}

void UugRemoveIn(std::u16string& text, std::u16string_view part) {
    UugReplaceIn(text, part, u"");
}

// One bit per character class: a to z, 0 to 9, and one bit for every other character. A text can hold
// a part only when it has every bit of the part's mask, which rules most parts out without a search.
constexpr uint64_t UugCharBit(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return uint64_t{1} << (c - u'a');
    }
    if (c >= u'0' && c <= u'9') {
        return uint64_t{1} << (26 + (c - u'0'));
    }
    // Capitals land here too, along with hyphens and points, so one set bit 36 does not tell which
    // of them is present.
    return uint64_t{1} << 36;
}

// The mask tells which classes occur, not their order or number. "ring" sets the bits of r, i, n
// and g; "acute" lacks all four and cannot hold it, while "grin" has all four and still needs a
// real search.
constexpr uint64_t UugCharMask(std::u16string_view text) {
    uint64_t mask = 0;
    for (char16_t c : text) {
        mask |= UugCharBit(c);
    }
    return mask;
}

struct TUugReplacement {
    std::u16string_view From;
    std::u16string_view To;
    uint64_t Mask;
};

// Takes the mask from the searched text itself, so the two cannot get out of step when a row is
// edited. In a constexpr table this happens at compile time.
constexpr TUugReplacement UugReplacement(std::u16string_view from, std::u16string_view to) {
    return {from, to, UugCharMask(from)};
}

// LowerCase appended to out.
void UugAppendLower(std::u16string& out, std::u16string_view text) {
    for (char16_t c : text) {
        // Only A to Z change; in ASCII the small letter lies 32 above its capital, 65 to 97 for A.
        // Digits, hyphens and other characters pass through.
        out.push_back((c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c);
    }
}

// The five letter categories. Marks and numbers, letter numbers among them, are not letters here.
bool UugIsLetterCategory(UugCat cat) {
    return UugCatIsOneOf(cat, {UugCat::gcUppercaseLetter, UugCat::gcLowercaseLetter,
                               UugCat::gcTitlecaseLetter, UugCat::gcModifierLetter, UugCat::gcOtherLetter});
}

bool UugIsUppercaseEntry(const TUnicodeNames* names, int32_t codePoint) {
    // Without a names table, or without a code point to look up, the answer is no, and callers
    // then leave the case as it is.
    if (names == nullptr || codePoint <= 0) {
        return false;
    }
    const TUnicodeMapping* info = names->GetUnicodeCodePointInfo(codePoint);
    return info != nullptr && info->GeneralCategory == UugCat::gcUppercaseLetter;
}

// Removes every occurrence of the script name that stands as whole words (blanks or the text's ends on
// both sides); occurrences inside longer words stay.
void UugRemoveScriptWords(std::u16string& name, std::u16string_view script) {
    // The script must not be empty: an empty one would be found again and again without progress.
    // Otherwise each turn shortens the name or moves from forward, so the loop ends. The blanks
    // around a removed word stay: "GREEK SMALL LETTER ALPHA" becomes " SMALL LETTER ALPHA", which
    // UugSplitWords copes with.
    size_t from = 0;
    while (true) {
        size_t hit = name.find(script, from);
        if (hit == std::u16string::npos) {
            return;
        }
        size_t after = hit + script.size();
        if ((hit == 0 || name[hit - 1] == u' ') && (after >= name.size() || name[after] == u' ')) {
            // The occurrence found, not merely the first one in the name: an earlier one inside a longer
            // word must stay.
            name.erase(hit, script.size());
        } else {
            from = hit + 1;
        }
    }
}

// The pictographs of U+1F300..U+1F6FF: their names run together in lower case.
std::u16string UugPictographName(std::u16string_view name) {
    std::vector<std::u16string_view> words = UugSplitWords(name);
    // A closing SYMBOL is dropped unless it is the only word, which would leave no name.
    if (words.size() > 1 && words.back() == u"SYMBOL") {
        words.pop_back();
    }
    std::u16string joined;
    for (std::u16string_view word : words) {
        joined += word;
    }
    // Hyphens go before the two substitutions, which work on the joined text. "EARTH GLOBE
    // EUROPE-AFRICA" becomes "earthglobeeuropeafrica", then "globeeuropeafrica"; "EMOJI MODIFIER
    // FITZPATRICK TYPE-1-2" becomes "em12".
    std::u16string result = UugRemoveAll(LowerCase(joined), u"-");
    result = StringReplaceAll(result, u"earthglobe", u"globe");
    return StringReplaceAll(result, u"emojimodifierfitzpatricktype", u"em");
}

// One character whose name is fixed instead of derived.
struct TUugSpecialName {
    int32_t CodePoint;
    std::u16string_view Name;
};

// PreferredGlyphName looks here first, so a row overrides both the Adobe list and the derivation.
// U+1F6BC shows the effect: derived, BABY SYMBOL would lose its last word and get the same name as
// U+1F476 BABY. The array size must follow the rows; a larger one would add empty rows for code
// point 0.
constexpr std::array<TUugSpecialName, 23> kUugSpecialNames = {{
    {0x002D, u"hyphenminus"},
    {0x00A0, u"nbspace"},
    {0x00AB, u"guillemetleft"},
    {0x00BB, u"guillemetright"},
    {0x0149, u"napostrophe"},
    {0x0294, u"glottalstopcaseless"},
    {0x0307, u"dotaccentcomb"},
    {0x0326, u"commaaccentcomb"},
    {0x033D, u"xabovecomb"},
    {0x1E9E, u"Germandbls"},
    {0x200C, u"zwnj"},
    {0x200D, u"zwj"},
    {0x201F, u"quotedblreversed"},
    {0x2120, u"servicemark"},
    {0x2122, u"trademark"},
    {0x212E, u"estimated"},
    {0x2183, u"Onehundredreversedromannumeral"},
    {0xA7AE, u"ismallcapitalafrican"},
    {0x1ECA0, u"indicsiyaqlakhmark"},
    {0x1F313, u"firstquartermoonsymbol"},
    {0x1F317, u"lastquartermoonsymbol"},
    {0x1F48D, u"diamondring"},
    {0x1F6BC, u"babysymbol"},
}};

// The descriptive words of letters that move behind the letter they describe.
constexpr std::array<std::u16string_view, 43> kUugDescriptiveWords = {
    u"TURNED",       u"INSULAR",
    u"SMALL",        u"SHORT",
    u"REVERSED",     u"INVERTED",
    u"DOTLESS",      u"CLOSED",
    u"OPEN",         u"BOTTOM",
    u"TOP",          u"BARRED",
    u"IOTATED",      u"IOTIFIED",
    u"BIG",          u"SQUAT",
    u"STRETCHED",    u"LITTLE",
    u"DOTTED",       u"DIAERESIZED",
    u"SIDEWAYS",     u"TONE",
    u"BOLD",         u"SANS-SERIF",
    u"BLACK-LETTER", u"DOUBLE-STRUCK",
    u"ITALIC",       u"FRAKTUR",
    u"MONOSPACE",    u"MONOGRAPH",
    u"BROAD",        u"MONOCULAR",
    u"MULTIOCULAR",  u"SOFT",
    u"HARD",         u"LABIAL",
    u"UKRAINIAN",    u"BYELORUSSIAN-UKRAINIAN",
    u"NEUTRAL",      u"BLENDED",
    u"SCRIPT",       u"MATHEMATICAL",
    u"AFRICAN"};

// The list is in capitals, so this must be given the word as it stands in the Unicode name, not
// its lower-case form.
bool UugIsDescriptiveWord(std::u16string_view word) {
    for (std::u16string_view item : kUugDescriptiveWords) {
        if (word == item) {
            return true;
        }
    }
    return false;
}

} // namespace

// An empty result means that the table has no row for the character.
std::u16string SpecialGlyphName(int32_t codePoint) {
    for (const TUugSpecialName& row : kUugSpecialNames) {
        if (row.CodePoint == codePoint) {
            return std::u16string(row.Name);
        }
    }
    return {};
}

std::u16string CapitalizeFirst(std::u16string_view text) {
    std::u16string result(text);
    // Only a to z are raised; an empty text or one that starts with a digit comes back unchanged.
    if (!result.empty() && result[0] >= u'a' && result[0] <= u'z') {
        result[0] = static_cast<char16_t>(result[0] - u'a' + u'A');
    }
    return result;
}

namespace {

// ApplyStrokeNames in place, for the character c.
void UugApplyStrokeNamesIn(std::u16string& name, int32_t c) {
    // These six get a complete name, whatever the text held before, so endings appended earlier
    // are lost for them.
    switch (c) {
    case 0x0110:
        name = u"Dcroat";
        return;
    case 0x0111:
        name = u"dcroat";
        return;
    case 0x023E:
        name = u"Tslash";
        return;
    case 0x2C66:
        name = u"tslash";
        return;
    case 0xA744:
        name = u"Kbarslash";
        return;
    case 0xA745:
        name = u"kbarslash";
        return;
    default:
        break;
    }
    static constexpr std::array<int32_t, 30> kBar = {
        0x0126, 0x0127, 0x0166, 0x0167, 0x0180, 0x0197, 0x01B5, 0x01B6, 0x01BB, 0x01E4,
        0x01E5, 0x0243, 0x0248, 0x0249, 0x024C, 0x024D, 0x024E, 0x024F, 0x025F, 0x0268,
        0x1D7C, 0x1D7D, 0x1D7F, 0x2C63, 0xA740, 0xA741, 0xA764, 0xA765, 0xA798, 0xA799};
    static constexpr std::array<int32_t, 21> kSlash = {
        0x00D8, 0x00F8, 0x0141, 0x0142, 0x01FE, 0x01FF, 0x023A, 0x023B, 0x023C, 0x0246, 0x0247,
        0x1E9C, 0x2C65, 0xA742, 0xA743, 0xA758, 0xA759, 0xA75E, 0xA75F, 0xA7B8, 0xA7B9};
    // For the characters listed, "stroke" reads as a bar or as a slash: U+0127 turns "hstroke"
    // into "hbar", U+0142 turns "lstroke" into "lslash". A character in neither list keeps
    // "stroke".
    for (int32_t code : kBar) {
        if (code == c) {
            UugReplaceIn(name, u"stroke", u"bar");
            return;
        }
    }
    for (int32_t code : kSlash) {
        if (code == c) {
            UugReplaceIn(name, u"stroke", u"slash");
            return;
        }
    }
}

} // namespace

std::u16string ApplyStrokeNames(std::u16string_view name, const TUnicodeMapping& entry) {
    std::u16string result(name);
    UugApplyStrokeNamesIn(result, entry.UnicodeValue);
    return result;
}

// Two texts grow during the word loop: r is the name so far, p holds descriptive words that must
// come behind the letter they describe. Both scripts and names may be null. Without scripts the
// script word is not removed and no script ending is added, so "LATIN SMALL LETTER A" gives
// "latina" instead of "a".
std::u16string DeriveGlyphName(const TUnicodeMapping& entry, const TUnicodeScripts* scripts,
                               const TUnicodeNames* names) {
    const int32_t c = entry.UnicodeValue;
    const UugCat gc = entry.GeneralCategory;
    const TDecompositionType dt = entry.DecompositionType;
    std::u16string n = entry.UnicodeName;

    // Control characters ("<control> [NULL]") and range names ("<CJK Ideograph, First>").
    if (UugContains(n, u">")) {
        return {};
    }
    // Pictographs take none of the steps below: no script ending, no case handling, no final
    // substitutions.
    if (UugInRange(c, 0x1F300, 0x1F6FF)) {
        return UugPictographName(n);
    }

    // Modifier letters end in "mod" instead of "superior" or "inferior". Superscript and subscript
    // ones outside the modifier block stay with those endings unless their name says MODIFIER
    // LETTER: U+2071, SUPERSCRIPT LATIN SMALL LETTER I, gives "isuperior".
    bool modifier = false;
    if (gc == UugCat::gcModifierLetter || gc == UugCat::gcModifierSymbol) {
        if (UugInRange(c, 0x02B0, 0x02FF) || UugContains(n, u"MODIFIER LETTER")) {
            modifier = true;
        } else {
            modifier = dt != TDecompositionType::dtSuperscript && dt != TDecompositionType::dtSubscript;
        }
    }

    uint32_t t = ScriptCodeNone;
    std::u16string s;
    if (scripts != nullptr) {
        if (const TUnicodeScript* block = scripts->GetScriptBlock(c)) {
            t = block->Script.Signature;
            s = UpperCase(block->Name);
        }
    }
    // With s empty the script word stays in the name. Hiragana and katakana letters under this one
    // tag therefore keep apart, as in "hiraganaa-kana" and "katakanaa-kana".
    if (t == ScriptTag("kana")) {
        s.clear();
    }
    std::u16string suffix;
    if (t != ScriptCodeNone && t != ScriptCodeCommon && t != ScriptCodeInherited && t != ScriptCodeNoTag) {
        if (t != ScriptTag("DFLT") && t != ScriptTag("latn")) {
            suffix = ScriptCodeToTagText(t);
            // The script's name is plural but its characters' names use the singular, which is
            // what has to be removed from them.
            if (s == u"EGYPTIAN HIEROGLYPHS") {
                s = u"EGYPTIAN HIEROGLYPH";
            } else if (s == u"ANATOLIAN HIEROGLYPHS") {
                s = u"ANATOLIAN HIEROGLYPH";
            }
        }
    } else {
        // Common characters count as DFLT from here on, which makes them European for the word
        // rules below, and they get no ending.
        if (s == u"COMMON") {
            s.clear();
            t = ScriptTag("DFLT");
        } else if (s == u"INHERITED") {
            s.clear();
        }
        if (!s.empty()) {
            // A script without a tag gets its own name as the ending, without blanks and hyphens.
            // The ending is taken before s is shortened to the one word that the character names
            // use: in this branch "CANADIAN SYLLABICS E" becomes "e-canadianaboriginal".
            suffix = UugRemoveAll(UugRemoveAll(LowerCase(s), u" "), u"-");
            if (s == u"CANADIAN ABORIGINAL") {
                s = u"CANADIAN";
            }
        }
    }
    // Done on the whole text before it is split, because a script name can have several words.
    // Rules that look at neighbouring words rely on it being gone.
    if (!s.empty()) {
        UugRemoveScriptWords(n, s);
    }

    // The case of the first word that reaches r: 0 is undecided, 1 small, 2 capital, 3 small
    // capital. Once r has text, the mode no longer changes anything.
    int32_t caseMode = gc == UugCat::gcUppercaseLetter ? 2 : 0;
    bool smallCapital = false;
    std::u16string r;
    std::u16string p;

    // Letter-like names lose words such as SMALL, LETTER and DIGIT. Punctuation, spaces and plain
    // symbols keep them, so U+FE50, SMALL COMMA, stays "smallcomma".
    bool letterLike = true;
    if (UugCatIsOneOf(
            gc, {UugCat::gcConnectorPunctuation, UugCat::gcOtherPunctuation, UugCat::gcSpaceSeparator}) ||
        (gc == UugCat::gcOtherSymbol && dt == TDecompositionType::dtNone)) {
        letterLike = false;
    }
    // Symbols in this range are built on letters and are treated as such, even without a
    // decomposition.
    if (UugInRange(c, 0x1F100, 0x1F1FF)) {
        letterLike = true;
    }
    const bool enclosed = UugInRange(c, 0x2460, 0x24FF) || UugInRange(c, 0x2700, 0x27BF) ||
                          UugInRange(c, 0x3200, 0x32FF) || UugInRange(c, 0x1F100, 0x1F1FF);

    const bool isNumber =
        UugCatIsOneOf(gc, {UugCat::gcDecimalNumber, UugCat::gcLetterNumber, UugCat::gcOtherNumber});
    const bool isMark =
        UugCatIsOneOf(gc, {UugCat::gcNonspacingMark, UugCat::gcSpacingMark, UugCat::gcEnclosingMark});
    const bool isGeorOrLimb = t == ScriptTag("geor") || t == ScriptTag("limb");
    const bool isEuropean = t == ScriptTag("DFLT") || t == ScriptTag("latn") || t == ScriptTag("grek") ||
                            t == ScriptTag("cyrl") || t == ScriptTag("syrc");

    // Puts the waiting descriptive words behind the text they belong to. It runs at WITH, at AND
    // and after the last word: "TURNED R WITH LONG LEG" gives "r", then "rturned", then
    // "rturnedlongleg".
    auto flush = [&r, &p] {
        r += p;
        p.clear();
    };

    // The words are views into n, so n must not change from here to the end of the loop.
    const std::vector<std::u16string_view> words = UugSplitWords(n);
    std::u16string k;
    for (size_t i = 0; i < words.size(); ++i) {
        std::u16string_view w = words[i];
        const std::u16string_view prev = i > 0 ? words[i - 1] : std::u16string_view();
        const std::u16string_view next = i + 1 < words.size() ? words[i + 1] : std::u16string_view();
        bool skip = false;

        // WITH ends the description of the base letter. In mathematical and other symbols it is
        // part of the name: U+22D6 becomes "lessthanwithdot".
        if (w == u"WITH" && gc != UugCat::gcMathSymbol && gc != UugCat::gcOtherSymbol) {
            skip = true;
            caseMode = 0;
            flush();
        }
        // Hyphens are removed after the loop, so "-A" would end up as plain "a" and clash with the
        // letter A of the same script; it becomes "alow" instead.
        if (w == u"-A") {
            w = u"Alow";
        }
        if (UugIsOneOf(w, {u"SUPERSCRIPT", u"SUBSCRIPT", u"SYLLABICS"})) {
            skip = true;
        }
        // U+2776, DINGBAT NEGATIVE CIRCLED DIGIT ONE, comes out as "onenegativecircled": this rule
        // drops DINGBAT, later ones drop DIGIT and move the other two words.
        if (isNumber && UugIsOneOf(w, {u"DINGBAT", u"NUMBER"})) {
            skip = true;
        }
        // MARK stays where it is part of the usual name, as in "questionmark". The enclosed ranges
        // keep it too, which leaves U+2713 as "checkmark".
        if (w == u"MARK" &&
            !UugCatIsOneOf(gc, {UugCat::gcNonspacingMark, UugCat::gcOtherPunctuation,
                                UugCat::gcCurrencySymbol, UugCat::gcFormat}) &&
            !enclosed) {
            skip = true;
        }
        if (letterLike) {
            // Here SMALL states the letter's case and is no part of its name, so it turns into a
            // case mode.
            if (w == u"SMALL") {
                if (UugIsOneOf(next, {u"LETTER", u"LIGATURE"}) || (prev != u"LETTER" && next == u"SCRIPT") ||
                    UugIsOneOf(prev, {u"SCRIPT", u"BOLD", u"ITALIC", u"DOUBLE-STRUCK"})) {
                    skip = true;
                    caseMode = 1;
                }
                // A small capital keeps its letter in lower case and is told apart by an ending:
                // LATIN LETTER SMALL CAPITAL A gives "asmallcapital".
                if (next == u"CAPITAL") {
                    skip = true;
                    caseMode = 3;
                    smallCapital = true;
                }
            }
            // An uppercase letter starts in mode 2 already. The second test serves characters of
            // other categories, such as the circled letters, whose capital shows only in their
            // name.
            if (w == u"CAPITAL") {
                if (gc == UugCat::gcUppercaseLetter || prev == u"SMALL") {
                    skip = true;
                }
                if (UugIsOneOf(prev, {u"SCRIPT", u"LETTER", u"BLACK-LETTER", u"DOUBLE-STRUCK"}) ||
                    next == u"LETTER") {
                    skip = true;
                    caseMode = 2;
                }
            }
            if (w == u"LETTER") {
                skip = true;
            }
            // Georgian and Limbu keep these words, moved behind the letter, which keeps letters
            // apart that differ in nothing else: LIMBU LETTER KA gives "kaletter-limb", LIMBU
            // SMALL LETTER KA "kasmallletter-limb".
            if (isGeorOrLimb && UugIsOneOf(w, {u"SMALL", u"CAPITAL", u"LETTER"})) {
                UugAppendLower(p, w);
            }
            // AND joins two parts of a description and leaves no trace: "A WITH CIRCUMFLEX AND
            // ACUTE" gives "acircumflexacute".
            if (w == u"AND" && prev != u"LETTER" && gc != UugCat::gcMathSymbol) {
                skip = true;
                flush();
            }
            if (w == u"DIGIT") {
                skip = true;
            }
            if (!enclosed && UugIsOneOf(w, {u"ACCENT", u"POINT", u"PUNCTUATION", u"MODIFIER", u"LIGATURE",
                                            u"CHARACTER", u"SYLLABLE"})) {
                skip = true;
            }
        }
        if (gc == UugCat::gcLetterNumber) {
            if (w == u"SMALL") {
                skip = true;
            } else if (w == u"ROMAN") {
                skip = true;
                p += u"roman";
            } else if (w == u"NUMERAL" && prev != u"ROMAN") {
                skip = true;
                p += u"numeral";
                if (entry.DecompositionMapping1 > 0 &&
                    UugIsUppercaseEntry(names, entry.DecompositionMapping1)) {
                    caseMode = 2;
                }
            }
        }
        // The kind of enclosure goes behind the content: CIRCLED LATIN CAPITAL LETTER A becomes
        // "Acircled". LATIN has to be dropped here because these characters belong to no single
        // script, so it was not removed above.
        if (enclosed) {
            if (w == u"LATIN") {
                skip = true;
            } else if (UugIsOneOf(w, {u"CIRCLED", u"SQUARED", u"CROSSED", u"PARENTHESIZED", u"DOUBLE",
                                      u"NEGATIVE", u"ITALIC", u"TORTOISE", u"SHELL", u"BRACKETED"})) {
                skip = true;
                UugAppendLower(p, w);
            }
        }
        // These two scripts have both digits and numbers for the same value. The word dropped
        // above comes back at the end, as "onedigit-brah" and "onenumber-brah".
        if (t == ScriptTag("bhks") || t == ScriptTag("brah")) {
            if (UugIsOneOf(w, {u"DIGIT", u"NUMBER"})) {
                UugAppendLower(p, w);
            }
        } else if (gc == UugCat::gcFormat) {
            // Format characters keep their words, also those that the rules above would drop.
            skip = false;
        }
        // Takes back the general rule for ACCENT, so U+0591 becomes "accentetnahtacomb-hebr".
        if (t == ScriptTag("hebr") && w == u"ACCENT") {
            skip = false;
        }

        if (skip) {
            continue;
        }
        k.clear();
        UugAppendLower(k, w);
        // The capital goes to the first word that reaches r.
        if (caseMode == 2 && r.empty()) {
            k = CapitalizeFirst(k);
            // Two letters may be a digraph, capitalized as a whole: Latin "AE", not "Ae". In other
            // scripts they are mostly a letter's name, so Greek "Mu" stays unless the second
            // character of the decomposition is an uppercase letter.
            if (k.size() == 2) {
                if (t == ScriptTag("latn")) {
                    k = UpperCase(k);
                } else if (entry.DecompositionMapping2 > 0 &&
                           UugIsUppercaseEntry(names, entry.DecompositionMapping2)) {
                    k = UpperCase(k);
                }
            }
        } else if (caseMode == 0 && r.empty() && t == ScriptTag("grek") && gc == UugCat::gcUppercaseLetter) {
            k = CapitalizeFirst(k);
        }
        if (isMark || gc == UugCat::gcOtherSymbol) {
            if (isMark) {
                // Class 230 is the normal place above the base, so ABOVE says nothing new there:
                // COMBINING RING ABOVE gives "ringcomb". Positions that differ are kept, as in
                // "ringbelowcomb".
                if (w == u"COMBINING" || w == u"LATIN" ||
                    (w == u"ABOVE" && entry.CanonicalCombiningClass == 230)) {
                    skip = true;
                }
            }
            // The length goes behind the noun: COMBINING SHORT STROKE OVERLAY becomes
            // "strokeoverlayshort" here and "strokeshortcomb" in the end.
            if (!skip && UugIsOneOf(w, {u"SHORT", u"LONG", u"OVERLONG"})) {
                skip = true;
                p += k;
            }
        } else if (letterLike) {
            if (t == ScriptTag("geor") && UugIsLetterCategory(gc) && w == u"MTAVRULI") {
                skip = true;
                p += k;
            } else if (isEuropean) {
                // U+2118, SCRIPT CAPITAL P, becomes "Pscript".
                if ((gc == UugCat::gcMathSymbol || gc == UugCat::gcOtherSymbol) && w == u"SCRIPT") {
                    skip = true;
                    p += k;
                } else if (UugIsLetterCategory(gc) || gc == UugCat::gcOtherNumber) {
                    // Words that describe a letter wait in p until the letter is in r: "TURNED A"
                    // gives "aturned", "TOP HALF O" gives "otophalf". The FULLWIDTH test sees
                    // SMALL or CAPITAL as the next word because the script name between them has
                    // been removed.
                    if (UugIsDescriptiveWord(w) ||
                        (w == u"HALF" && UugIsOneOf(prev, {u"LETTER", u"TOP", u"BOTTOM"})) ||
                        (w == u"FULLWIDTH" && UugIsOneOf(next, {u"SMALL", u"CAPITAL"}))) {
                        skip = true;
                        p += k;
                    }
                }
            }
        }
        if (!skip) {
            r += k;
            // Words after the first stay in lower case.
            caseMode = 1;
        }
    }

    flush();
    // Must come before the script ending is appended, or the hyphen of that ending would be lost
    // too.
    UugRemoveIn(r, u"-");
    if (modifier) {
        r += u"mod";
    } else {
        if (smallCapital) {
            r += u"smallcapital";
        }
        if (dt == TDecompositionType::dtSuperscript) {
            r += u"superior";
        } else if (dt == TDecompositionType::dtSubscript) {
            r += u"inferior";
        }
    }
    // Sets a combining mark apart from the spacing character of the same name, such as "ring" and
    // "ringcomb".
    if (gc == UugCat::gcNonspacingMark) {
        r += u"comb";
    }
    // The script ending stands behind all descriptive parts but before the positional endings,
    // which start with a point.
    if (!suffix.empty()) {
        r += u"-";
        r += suffix;
    }
    // The position is expressed by the ending, so the words that name it are taken out: ARABIC
    // LETTER BEH INITIAL FORM runs through "behinitialform-arab.init" to "beh-arab.init".
    switch (dt) {
    case TDecompositionType::dtInitial:
        r += u".init";
        UugRemoveIn(r, u"initialform");
        break;
    case TDecompositionType::dtMedial:
        r += u".medi";
        UugRemoveIn(r, u"medialform");
        break;
    case TDecompositionType::dtFinal:
        r += u".fina";
        UugRemoveIn(r, u"finalform");
        break;
    case TDecompositionType::dtIsolated:
        r += u".isol";
        UugRemoveIn(r, u"isolatedform");
        break;
    default:
        break;
    }
    // Runs before the list below, whose "strokeoverlay" row produces further "stroke" texts that
    // must not be turned into bar or slash.
    UugApplyStrokeNamesIn(r, entry.UnicodeValue);
    // The last substitutions, in this order; the character mask of r is taken anew after each change.
    static constexpr std::array<TUugReplacement, 14> kFinal = {{
        UugReplacement(u"vulgarfraction", u""),
        UugReplacement(u"dotabove", u"dotaccent"),
        UugReplacement(u"commabelow", u"commaaccent"),
        UugReplacement(u"ringabove", u"ring"),
        UugReplacement(u"strokeoverlay", u"stroke"),
        UugReplacement(u"solidusoverlay", u"solidus"),
        UugReplacement(u"diaeresis", u"dieresis"),
        UugReplacement(u"smalltilde", u"tilde"),
        UugReplacement(u"plussign", u"plus"),
        UugReplacement(u"minussign", u"minus"),
        UugReplacement(u"equalssign", u"equal"),
        UugReplacement(u"leftparenthesis", u"parenleft"),
        UugReplacement(u"rightparenthesis", u"parenright"),
        UugReplacement(u"variationselector", u"vs"),
    }};
    // The three accent substitutions (indexes 1 to 3) leave nonspacing marks alone.
    const bool markKeepsAccents = gc == UugCat::gcNonspacingMark;
    uint64_t mask = UugCharMask(r);
    for (size_t i = 0; i < kFinal.size(); ++i) {
        const TUugReplacement& row = kFinal[i];
        // The mask test skips a row when r lacks one of its letters. The second test goes by
        // position, so a row inserted or moved among the first four needs these bounds adjusted.
        if ((row.Mask & ~mask) != 0 || (markKeepsAccents && i >= 1 && i <= 3)) {
            continue;
        }
        // The mask ignores the order of letters, so the text itself must still be found. It may
        // span several words of the Unicode name, now joined: U+2153 turns from
        // "vulgarfractiononethird" into "onethird".
        if (r.find(row.From) != std::u16string::npos) {
            r = StringReplaceAll(r, row.From, row.To);
            // A replacement can bring in new letters, as "dotaccent" does with c and n. With the
            // old mask a later row that needs them could be skipped wrongly.
            mask = UugCharMask(r);
        }
    }
    return r;
}

std::u16string PreferredGlyphName(const TUnicodeMapping& entry, const TUnicodeScripts* scripts,
                                  const TUnicodeNames* names, const TGlyphNames* adobeGlyphList) {
    const int32_t c = entry.UnicodeValue;
    std::u16string name = SpecialGlyphName(c);
    // The Adobe list is asked only for U+0000 to U+00FF and U+2000 to U+206F. Elsewhere its names
    // are not used, so the Greek capital Alpha is derived as "Alpha-grek". A null list leaves
    // these ranges to the derivation as well.
    if (name.empty() && adobeGlyphList != nullptr &&
        (UugInRange(c, 0x0000, 0x00FF) || UugInRange(c, 0x2000, 0x206F))) {
        name = adobeGlyphList->GetGlyphName(c);
    }
    // Also reached when the Adobe list has no name for the character. The result can still be
    // empty, for entries whose Unicode name is a label in angle brackets.
    if (name.empty()) {
        name = DeriveGlyphName(entry, scripts, names);
    }
    return name;
}

} // namespace qm
