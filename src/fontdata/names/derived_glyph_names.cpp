#include "fontdata/names/derived_glyph_names.h"

#include "fontdata/unicode/script_tags.h"
#include "layout/shaping/unicode_scripts.h"
#include "rtl/strings.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qm {

namespace {

using CharCategory = TGeneralCategory;

bool IsOneOfWords(std::u16string_view word, std::initializer_list<std::u16string_view> list) {
    for (std::u16string_view item : list) {
        if (word == item) {
            return true;
        }
    }
    return false;
}

bool IsOneOfCategories(CharCategory cat, std::initializer_list<CharCategory> list) {
    for (CharCategory item : list) {
        if (cat == item) {
            return true;
        }
    }
    return false;
}

bool IsInCodeRange(int32_t c, int32_t first, int32_t last) {
    return c >= first && c <= last;
}

bool ContainsText(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// Words between blanks; runs of blanks (left where the script name was removed) give no empty words.
// The words are views into text.
std::vector<std::u16string_view> SplitNameWords(std::u16string_view text) {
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
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

std::u16string WithoutAll(std::u16string_view text, std::u16string_view part) {
    return StringReplaceAll(text, part, u"");
}

// StringReplaceAll in place; most texts hold none of the part, and then nothing is copied.
void ReplaceAllIn(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    if (!from.empty() && text.find(from) != std::u16string::npos) {
        text = StringReplaceAll(text, from, to);
    }
}

void RemoveAllIn(std::u16string& text, std::u16string_view part) {
    ReplaceAllIn(text, part, u"");
}

// One bit per character class: a to z, 0 to 9, and one bit for every other character. A text can hold
// a part only when it has every bit of the part's mask, which rules most parts out without a search.
constexpr uint64_t GlyphNameCharBit(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return uint64_t{1} << (c - u'a');
    }
    if (c >= u'0' && c <= u'9') {
        return uint64_t{1} << (26 + (c - u'0'));
    }
    return uint64_t{1} << 36;
}

constexpr uint64_t GlyphNameCharMask(std::u16string_view text) {
    uint64_t mask = 0;
    for (char16_t c : text) {
        mask |= GlyphNameCharBit(c);
    }
    return mask;
}

struct TGlyphNameSpelling {
    std::u16string_view From;
    std::u16string_view To;
    uint64_t Mask;
};

constexpr TGlyphNameSpelling GlyphNameSpelling(std::u16string_view from, std::u16string_view to) {
    return {from, to, GlyphNameCharMask(from)};
}

// LowerCase appended to out.
void AppendLowerAscii(std::u16string& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back((c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c);
    }
}

bool IsLetterCategory(CharCategory cat) {
    return IsOneOfCategories(cat, {CharCategory::gcUppercaseLetter, CharCategory::gcLowercaseLetter,
                                   CharCategory::gcTitlecaseLetter, CharCategory::gcModifierLetter,
                                   CharCategory::gcOtherLetter});
}

bool IsUppercaseCharacter(const TUnicodeNames* names, int32_t codePoint) {
    if (names == nullptr || codePoint <= 0) {
        return false;
    }
    const TUnicodeMapping* info = names->GetUnicodeCodePointInfo(codePoint);
    return info != nullptr && info->GeneralCategory == CharCategory::gcUppercaseLetter;
}

// Removes every occurrence of the script name that stands as whole words (blanks or the text's ends on
// both sides); occurrences inside longer words stay.
void RemoveScriptNameWords(std::u16string& name, std::u16string_view script) {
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
std::u16string PictographGlyphName(std::u16string_view name) {
    std::vector<std::u16string_view> words = SplitNameWords(name);
    if (words.size() > 1 && words.back() == u"SYMBOL") {
        words.pop_back();
    }
    std::u16string joined;
    for (std::u16string_view word : words) {
        joined += word;
    }
    std::u16string result = WithoutAll(LowerCase(joined), u"-");
    result = StringReplaceAll(result, u"earthglobe", u"globe");
    return StringReplaceAll(result, u"emojimodifierfitzpatricktype", u"em");
}

struct TSpecialGlyphName {
    int32_t CodePoint;
    std::u16string_view Name;
};

constexpr std::array<TSpecialGlyphName, 23> kSpecialGlyphNames = {{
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
constexpr std::array<std::u16string_view, 43> kDescriptiveLetterWords = {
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

bool IsDescriptiveLetterWord(std::u16string_view word) {
    for (std::u16string_view item : kDescriptiveLetterWords) {
        if (word == item) {
            return true;
        }
    }
    return false;
}

} // namespace

std::u16string SpecialGlyphName(int32_t codePoint) {
    for (const TSpecialGlyphName& row : kSpecialGlyphNames) {
        if (row.CodePoint == codePoint) {
            return std::u16string(row.Name);
        }
    }
    return {};
}

std::u16string CapitalizeFirst(std::u16string_view text) {
    std::u16string result(text);
    if (!result.empty() && result[0] >= u'a' && result[0] <= u'z') {
        result[0] = static_cast<char16_t>(result[0] - u'a' + u'A');
    }
    return result;
}

namespace {

// ApplyStrokeNames in place, for the character c.
void ApplyStrokeNamesInPlace(std::u16string& name, int32_t c) {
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
    for (int32_t code : kBar) {
        if (code == c) {
            ReplaceAllIn(name, u"stroke", u"bar");
            return;
        }
    }
    for (int32_t code : kSlash) {
        if (code == c) {
            ReplaceAllIn(name, u"stroke", u"slash");
            return;
        }
    }
}

} // namespace

std::u16string ApplyStrokeNames(std::u16string_view name, const TUnicodeMapping& entry) {
    std::u16string result(name);
    ApplyStrokeNamesInPlace(result, entry.UnicodeValue);
    return result;
}

namespace {

// What the character's script contributes to its glyph name: the words of the script's name that the
// character name repeats (they are taken out of it) and the suffix that stands for them ("Omega-grek").
struct TScriptNaming {
    uint32_t Script = ScriptCodeNone;
    std::u16string NameWords;
    std::u16string Suffix;
};

TScriptNaming ScriptNamingOf(int32_t codePoint, const TUnicodeScripts* scripts) {
    TScriptNaming naming;
    if (scripts != nullptr) {
        if (const TUnicodeScript* block = scripts->GetScriptBlock(codePoint)) {
            naming.Script = block->Script.Signature;
            naming.NameWords = UpperCase(block->Name);
        }
    }
    uint32_t& script = naming.Script;
    std::u16string& words = naming.NameWords;
    if (script == ScriptTag("kana")) {
        words.clear();
    }
    if (script != ScriptCodeNone && script != ScriptCodeCommon && script != ScriptCodeInherited &&
        script != ScriptCodeNoTag) {
        if (script != ScriptTag("DFLT") && script != ScriptTag("latn")) {
            naming.Suffix = ScriptCodeToTagText(script);
            // The character names say the script's name in the singular.
            if (words == u"EGYPTIAN HIEROGLYPHS") {
                words = u"EGYPTIAN HIEROGLYPH";
            } else if (words == u"ANATOLIAN HIEROGLYPHS") {
                words = u"ANATOLIAN HIEROGLYPH";
            }
        }
    } else {
        if (words == u"COMMON") {
            words.clear();
            script = ScriptTag("DFLT");
        } else if (words == u"INHERITED") {
            words.clear();
        }
        // A script without a tag of its own is named by its words run together.
        if (!words.empty()) {
            naming.Suffix = WithoutAll(WithoutAll(LowerCase(words), u" "), u"-");
            if (words == u"CANADIAN ABORIGINAL") {
                words = u"CANADIAN";
            }
        }
    }
    return naming;
}

// A modifier letter is named with "mod", except the superscript and subscript forms outside the
// spacing-modifier block, which are named "superior" and "inferior".
bool IsModifierLetterName(const TUnicodeMapping& entry) {
    const CharCategory category = entry.GeneralCategory;
    if (category != CharCategory::gcModifierLetter && category != CharCategory::gcModifierSymbol) {
        return false;
    }
    if (IsInCodeRange(entry.UnicodeValue, 0x02B0, 0x02FF) ||
        ContainsText(entry.UnicodeName, u"MODIFIER LETTER")) {
        return true;
    }
    return entry.DecompositionType != TDecompositionType::dtSuperscript &&
           entry.DecompositionType != TDecompositionType::dtSubscript;
}

// The properties of the character that the word rules ask about, worked out once.
struct TNamedCharacter {
    const TUnicodeMapping& Entry;
    CharCategory Category;
    uint32_t Script;
    // Letters, numbers and most symbols: their case and class words are rewritten.
    bool LetterLike;
    // Circled, parenthesized, squared and the other enclosed forms.
    bool Enclosed;
    bool Number;
    bool Mark;
    bool GeorgianOrLimbu;
    // Scripts whose descriptive words move behind the letter ("aturned").
    bool European;
};

TNamedCharacter NamedCharacterOf(const TUnicodeMapping& entry, uint32_t script) {
    const CharCategory category = entry.GeneralCategory;
    const int32_t codePoint = entry.UnicodeValue;
    bool letterLike = true;
    if (IsOneOfCategories(category, {CharCategory::gcConnectorPunctuation, CharCategory::gcOtherPunctuation,
                                     CharCategory::gcSpaceSeparator}) ||
        (category == CharCategory::gcOtherSymbol && entry.DecompositionType == TDecompositionType::dtNone)) {
        letterLike = false;
    }
    if (IsInCodeRange(codePoint, 0x1F100, 0x1F1FF)) {
        letterLike = true;
    }
    return TNamedCharacter{
        .Entry = entry,
        .Category = category,
        .Script = script,
        .LetterLike = letterLike,
        .Enclosed = IsInCodeRange(codePoint, 0x2460, 0x24FF) || IsInCodeRange(codePoint, 0x2700, 0x27BF) ||
                    IsInCodeRange(codePoint, 0x3200, 0x32FF) || IsInCodeRange(codePoint, 0x1F100, 0x1F1FF),
        .Number = IsOneOfCategories(category, {CharCategory::gcDecimalNumber, CharCategory::gcLetterNumber,
                                               CharCategory::gcOtherNumber}),
        .Mark = IsOneOfCategories(category, {CharCategory::gcNonspacingMark, CharCategory::gcSpacingMark,
                                             CharCategory::gcEnclosingMark}),
        .GeorgianOrLimbu = script == ScriptTag("geor") || script == ScriptTag("limb"),
        .European = script == ScriptTag("DFLT") || script == ScriptTag("latn") ||
                    script == ScriptTag("grek") || script == ScriptTag("cyrl") || script == ScriptTag("syrc"),
    };
}

// How the next word taken into the name is cased.
enum class TWordCase : uint8_t {
    // Nothing has decided yet: lower case (Greek capitals still get their capital).
    wcUndecided,
    wcLower,
    // The first word gets a capital ("Amacron"), two-letter words of some letters all capitals.
    wcCapital,
    // "SMALL CAPITAL": lower case, and the name ends in "smallcapital".
    wcSmallCapital,
};

// The glyph name as the words of the character name build it up.
struct TWordRewrite {
    // The words taken so far, lower case and run together.
    std::u16string Name;
    // Descriptive words that wait to follow the letter they describe ("turned" in "aturned").
    std::u16string Behind;
    TWordCase Case = TWordCase::wcUndecided;
    bool SmallCapital = false;

    void FlushBehind() {
        Name += Behind;
        Behind.clear();
    }
};

// The words of letter-like characters that say case or class ("SMALL", "CAPITAL", "LETTER" ...). Returns
// true when the word is dropped; on the way it may set the case of what follows.
bool DropLetterWord(const TNamedCharacter& character, std::u16string_view word, std::u16string_view prev,
                    std::u16string_view next, TWordRewrite& rewrite) {
    bool drop = false;
    if (word == u"SMALL") {
        if (IsOneOfWords(next, {u"LETTER", u"LIGATURE"}) || (prev != u"LETTER" && next == u"SCRIPT") ||
            IsOneOfWords(prev, {u"SCRIPT", u"BOLD", u"ITALIC", u"DOUBLE-STRUCK"})) {
            drop = true;
            rewrite.Case = TWordCase::wcLower;
        }
        if (next == u"CAPITAL") {
            drop = true;
            rewrite.Case = TWordCase::wcSmallCapital;
            rewrite.SmallCapital = true;
        }
    }
    if (word == u"CAPITAL") {
        if (character.Category == CharCategory::gcUppercaseLetter || prev == u"SMALL") {
            drop = true;
        }
        if (IsOneOfWords(prev, {u"SCRIPT", u"LETTER", u"BLACK-LETTER", u"DOUBLE-STRUCK"}) ||
            next == u"LETTER") {
            drop = true;
            rewrite.Case = TWordCase::wcCapital;
        }
    }
    if (word == u"LETTER") {
        drop = true;
    }
    // Georgian and Limbu keep their case and class words, behind the letter.
    if (character.GeorgianOrLimbu && IsOneOfWords(word, {u"SMALL", u"CAPITAL", u"LETTER"})) {
        AppendLowerAscii(rewrite.Behind, word);
    }
    if (word == u"AND" && prev != u"LETTER" && character.Category != CharCategory::gcMathSymbol) {
        drop = true;
        rewrite.FlushBehind();
    }
    if (word == u"DIGIT") {
        drop = true;
    }
    if (!character.Enclosed && IsOneOfWords(word, {u"ACCENT", u"POINT", u"PUNCTUATION", u"MODIFIER",
                                                   u"LIGATURE", u"CHARACTER", u"SYLLABLE"})) {
        drop = true;
    }
    return drop;
}

// Roman numerals: "ROMAN NUMERAL TEN" becomes "tenromannumeral". Returns true when the word is dropped.
bool DropNumeralWord(const TNamedCharacter& character, std::u16string_view word, std::u16string_view prev,
                     TWordRewrite& rewrite, const TUnicodeNames* names) {
    if (word == u"SMALL") {
        return true;
    }
    if (word == u"ROMAN") {
        rewrite.Behind += u"roman";
        return true;
    }
    if (word == u"NUMERAL" && prev != u"ROMAN") {
        rewrite.Behind += u"numeral";
        const int32_t decomposedFirst = character.Entry.DecompositionMapping1;
        if (decomposedFirst > 0 && IsUppercaseCharacter(names, decomposedFirst)) {
            rewrite.Case = TWordCase::wcCapital;
        }
        return true;
    }
    return false;
}

// The enclosure of an enclosed form goes behind what it encloses ("onecircled"). Returns true when the
// word is dropped.
bool DropEnclosureWord(std::u16string_view word, TWordRewrite& rewrite) {
    if (word == u"LATIN") {
        return true;
    }
    if (IsOneOfWords(word, {u"CIRCLED", u"SQUARED", u"CROSSED", u"PARENTHESIZED", u"DOUBLE", u"NEGATIVE",
                            u"ITALIC", u"TORTOISE", u"SHELL", u"BRACKETED"})) {
        AppendLowerAscii(rewrite.Behind, word);
        return true;
    }
    return false;
}

// Whether a word of the character name is left out of the glyph name, with what it changes on the way
// (the case of the words that follow, words that go behind the letter).
bool DropWord(const TNamedCharacter& character, std::u16string_view word, std::u16string_view prev,
              std::u16string_view next, TWordRewrite& rewrite, const TUnicodeNames* names) {
    const CharCategory category = character.Category;
    const uint32_t script = character.Script;
    bool drop = false;
    if (word == u"WITH" && category != CharCategory::gcMathSymbol &&
        category != CharCategory::gcOtherSymbol) {
        drop = true;
        rewrite.Case = TWordCase::wcUndecided;
        rewrite.FlushBehind();
    }
    if (IsOneOfWords(word, {u"SUPERSCRIPT", u"SUBSCRIPT", u"SYLLABICS"})) {
        drop = true;
    }
    if (character.Number && IsOneOfWords(word, {u"DINGBAT", u"NUMBER"})) {
        drop = true;
    }
    if (word == u"MARK" &&
        !IsOneOfCategories(category, {CharCategory::gcNonspacingMark, CharCategory::gcOtherPunctuation,
                                      CharCategory::gcCurrencySymbol, CharCategory::gcFormat}) &&
        !character.Enclosed) {
        drop = true;
    }
    if (character.LetterLike && DropLetterWord(character, word, prev, next, rewrite)) {
        drop = true;
    }
    if (category == CharCategory::gcLetterNumber && DropNumeralWord(character, word, prev, rewrite, names)) {
        drop = true;
    }
    if (character.Enclosed && DropEnclosureWord(word, rewrite)) {
        drop = true;
    }
    if (script == ScriptTag("bhks") || script == ScriptTag("brah")) {
        if (IsOneOfWords(word, {u"DIGIT", u"NUMBER"})) {
            AppendLowerAscii(rewrite.Behind, word);
        }
    } else if (category == CharCategory::gcFormat) {
        drop = false;
    }
    if (script == ScriptTag("hebr") && word == u"ACCENT") {
        drop = false;
    }
    return drop;
}

// The word in lower case, with the capitals that the case in force gives the name's first word.
std::u16string CasedWord(const TNamedCharacter& character, std::u16string_view word,
                         const TWordRewrite& rewrite, const TUnicodeNames* names) {
    std::u16string cased;
    AppendLowerAscii(cased, word);
    if (!rewrite.Name.empty()) {
        return cased;
    }
    if (rewrite.Case == TWordCase::wcCapital) {
        cased = CapitalizeFirst(cased);
        // Two-letter Latin letters ("DZ") and letters that decompose to a capital are all capitals.
        if (cased.size() == 2) {
            const int32_t decomposedSecond = character.Entry.DecompositionMapping2;
            if (character.Script == ScriptTag("latn") ||
                (decomposedSecond > 0 && IsUppercaseCharacter(names, decomposedSecond))) {
                cased = UpperCase(cased);
            }
        }
    } else if (rewrite.Case == TWordCase::wcUndecided && character.Script == ScriptTag("grek") &&
               character.Category == CharCategory::gcUppercaseLetter) {
        cased = CapitalizeFirst(cased);
    }
    return cased;
}

enum class TWordPlace : uint8_t { wpName, wpBehind, wpDropped };

// Where a kept word goes: into the name, behind the letter it describes, or nowhere after all.
TWordPlace PlaceOfKeptWord(const TNamedCharacter& character, std::u16string_view word,
                           std::u16string_view prev, std::u16string_view next) {
    const CharCategory category = character.Category;
    if (character.Mark || category == CharCategory::gcOtherSymbol) {
        if (character.Mark && (word == u"COMBINING" || word == u"LATIN" ||
                               (word == u"ABOVE" && character.Entry.CanonicalCombiningClass == 230))) {
            return TWordPlace::wpDropped;
        }
        if (IsOneOfWords(word, {u"SHORT", u"LONG", u"OVERLONG"})) {
            return TWordPlace::wpBehind;
        }
        return TWordPlace::wpName;
    }
    if (!character.LetterLike) {
        return TWordPlace::wpName;
    }
    if (character.Script == ScriptTag("geor") && IsLetterCategory(category) && word == u"MTAVRULI") {
        return TWordPlace::wpBehind;
    }
    if (!character.European) {
        return TWordPlace::wpName;
    }
    if ((category == CharCategory::gcMathSymbol || category == CharCategory::gcOtherSymbol) &&
        word == u"SCRIPT") {
        return TWordPlace::wpBehind;
    }
    if ((IsLetterCategory(category) || category == CharCategory::gcOtherNumber) &&
        (IsDescriptiveLetterWord(word) ||
         (word == u"HALF" && IsOneOfWords(prev, {u"LETTER", u"TOP", u"BOTTOM"})) ||
         (word == u"FULLWIDTH" && IsOneOfWords(next, {u"SMALL", u"CAPITAL"})))) {
        return TWordPlace::wpBehind;
    }
    return TWordPlace::wpName;
}

// The words of the character name (its script's words taken out) rewritten into the body of the glyph
// name, before any ending.
TWordRewrite RewriteNameWords(const TNamedCharacter& character, std::u16string_view characterName,
                              const TUnicodeNames* names) {
    TWordRewrite rewrite;
    if (character.Category == CharCategory::gcUppercaseLetter) {
        rewrite.Case = TWordCase::wcCapital;
    }
    const std::vector<std::u16string_view> words = SplitNameWords(characterName);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::u16string_view prev = i > 0 ? words[i - 1] : std::u16string_view();
        const std::u16string_view next = i + 1 < words.size() ? words[i + 1] : std::u16string_view();
        // The "-A" of Tibetan and related scripts would lose its hyphen and clash with "A".
        const std::u16string_view word = words[i] == u"-A" ? std::u16string_view(u"Alow") : words[i];
        if (DropWord(character, word, prev, next, rewrite, names)) {
            continue;
        }
        std::u16string cased = CasedWord(character, word, rewrite, names);
        switch (PlaceOfKeptWord(character, word, prev, next)) {
        case TWordPlace::wpName:
            rewrite.Name += cased;
            rewrite.Case = TWordCase::wcLower;
            break;
        case TWordPlace::wpBehind:
            rewrite.Behind += cased;
            break;
        case TWordPlace::wpDropped:
            break;
        }
    }
    rewrite.FlushBehind();
    return rewrite;
}

// "mod", "smallcapital", "superior", "inferior" and "comb": what kind of form the character is.
void AppendFormEndings(std::u16string& name, const TUnicodeMapping& entry, bool smallCapital) {
    if (IsModifierLetterName(entry)) {
        name += u"mod";
    } else {
        if (smallCapital) {
            name += u"smallcapital";
        }
        if (entry.DecompositionType == TDecompositionType::dtSuperscript) {
            name += u"superior";
        } else if (entry.DecompositionType == TDecompositionType::dtSubscript) {
            name += u"inferior";
        }
    }
    if (entry.GeneralCategory == CharCategory::gcNonspacingMark) {
        name += u"comb";
    }
}

// Positional forms carry the feature tag as an extension, which replaces the words that said the form.
void AppendPositionalForm(std::u16string& name, TDecompositionType decomposition) {
    switch (decomposition) {
    case TDecompositionType::dtInitial:
        name += u".init";
        RemoveAllIn(name, u"initialform");
        break;
    case TDecompositionType::dtMedial:
        name += u".medi";
        RemoveAllIn(name, u"medialform");
        break;
    case TDecompositionType::dtFinal:
        name += u".fina";
        RemoveAllIn(name, u"finalform");
        break;
    case TDecompositionType::dtIsolated:
        name += u".isol";
        RemoveAllIn(name, u"isolatedform");
        break;
    default:
        break;
    }
}

// The customary spellings of glyph names, applied last and in this order.
constexpr std::array<TGlyphNameSpelling, 14> kCustomarySpellings = {{
    GlyphNameSpelling(u"vulgarfraction", u""),
    GlyphNameSpelling(u"dotabove", u"dotaccent"),
    GlyphNameSpelling(u"commabelow", u"commaaccent"),
    GlyphNameSpelling(u"ringabove", u"ring"),
    GlyphNameSpelling(u"strokeoverlay", u"stroke"),
    GlyphNameSpelling(u"solidusoverlay", u"solidus"),
    GlyphNameSpelling(u"diaeresis", u"dieresis"),
    GlyphNameSpelling(u"smalltilde", u"tilde"),
    GlyphNameSpelling(u"plussign", u"plus"),
    GlyphNameSpelling(u"minussign", u"minus"),
    GlyphNameSpelling(u"equalssign", u"equal"),
    GlyphNameSpelling(u"leftparenthesis", u"parenleft"),
    GlyphNameSpelling(u"rightparenthesis", u"parenright"),
    GlyphNameSpelling(u"variationselector", u"vs"),
}};

void ApplyCustomarySpellings(std::u16string& name, bool nonspacingMark) {
    // The three accent spellings (indexes 1 to 3) leave nonspacing marks alone.
    // The character mask of the name is taken anew after each change.
    uint64_t mask = GlyphNameCharMask(name);
    for (size_t i = 0; i < kCustomarySpellings.size(); ++i) {
        const TGlyphNameSpelling& spelling = kCustomarySpellings[i];
        if ((spelling.Mask & ~mask) != 0 || (nonspacingMark && i >= 1 && i <= 3)) {
            continue;
        }
        if (name.find(spelling.From) != std::u16string::npos) {
            name = StringReplaceAll(name, spelling.From, spelling.To);
            mask = GlyphNameCharMask(name);
        }
    }
}

} // namespace

std::u16string DeriveGlyphName(const TUnicodeMapping& entry, const TUnicodeScripts* scripts,
                               const TUnicodeNames* names) {
    std::u16string characterName = entry.UnicodeName;
    // Control characters ("<control> [NULL]") and range names ("<CJK Ideograph, First>").
    if (ContainsText(characterName, u">")) {
        return {};
    }
    if (IsInCodeRange(entry.UnicodeValue, 0x1F300, 0x1F6FF)) {
        return PictographGlyphName(characterName);
    }

    const TScriptNaming scriptNaming = ScriptNamingOf(entry.UnicodeValue, scripts);
    if (!scriptNaming.NameWords.empty()) {
        RemoveScriptNameWords(characterName, scriptNaming.NameWords);
    }
    const TNamedCharacter character = NamedCharacterOf(entry, scriptNaming.Script);
    TWordRewrite rewrite = RewriteNameWords(character, characterName, names);

    std::u16string glyphName = std::move(rewrite.Name);
    RemoveAllIn(glyphName, u"-");
    AppendFormEndings(glyphName, entry, rewrite.SmallCapital);
    if (!scriptNaming.Suffix.empty()) {
        glyphName += u"-";
        glyphName += scriptNaming.Suffix;
    }
    AppendPositionalForm(glyphName, entry.DecompositionType);
    ApplyStrokeNamesInPlace(glyphName, entry.UnicodeValue);
    ApplyCustomarySpellings(glyphName, entry.GeneralCategory == CharCategory::gcNonspacingMark);
    return glyphName;
}

std::u16string PreferredGlyphName(const TUnicodeMapping& entry, const TUnicodeScripts* scripts,
                                  const TUnicodeNames* names, const TGlyphNames* adobeGlyphList) {
    const int32_t c = entry.UnicodeValue;
    std::u16string name = SpecialGlyphName(c);
    if (name.empty() && adobeGlyphList != nullptr &&
        (IsInCodeRange(c, 0x0000, 0x00FF) || IsInCodeRange(c, 0x2000, 0x206F))) {
        name = adobeGlyphList->GetGlyphName(c);
    }
    if (name.empty()) {
        name = DeriveGlyphName(entry, scripts, names);
    }
    return name;
}

} // namespace qm
