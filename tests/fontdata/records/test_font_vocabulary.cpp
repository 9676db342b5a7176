/*
 * Pins down the naming and text helpers of the font vocabulary header with literal expected
 * values: file kinds, file names for glyphs, splitting and trimming, captions, weight and width
 * classes, style names, display names and PANOSE value lists. Only the conversion of glyph names
 * to file names is also compared with fontTools, in one Python run for the whole batch. Names
 * travel to that run and back as one line of hex each, and answers are matched to names by
 * position, so the order of the batch matters. Several output variables are filled with junk
 * before a call, which shows whether a helper resets, sets or leaves them.
 */
#include "fontdata/records/font_vocabulary.h"

#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Gives two lowercase digits per byte, high half first, so the two UTF-8 bytes of é become "c3a9".
// The loop variable has to be unsigned: where char is signed, a byte above 0x7F would be negative
// and so would the index into the digits.
std::string NamesTestHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Reverses NamesTestHex pair by pair, so "c3a9" gives two bytes again. The condition i + 1 < size
// means an unpaired last digit is ignored, and text of fewer than two characters gives an empty
// result. std::stoi throws if a pair does not start with a hex digit.
std::string NamesTestUnhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// fontTools' file names for the given glyph names, from one interpreter run; "!" marks a name that
// fontTools refuses.
std::vector<std::u16string> NamesTestFontToolsFileNames(const std::vector<std::u16string>& names) {
    std::vector<std::string> lines;
    for (const std::u16string& n : names) {
        // The script reads one name per line and strips that line, so raw names would lose the
        // blanks around "  a  ". As hex that name is 2020612020, which has nothing to strip. The
        // empty name becomes an empty line and still keeps its place in the batch.
        lines.push_back(NamesTestHex(Utf16ToUtf8(n)));
    }
    // The script appends one entry per input line even when the conversion throws, which keeps
    // output index i paired with names[i]. It passes no list of existing names to
    // userNameToFileName, so each name is converted by itself and "a" and "A" cannot influence
    // each other.
    const std::vector<std::string> out =
        qm::testing::RunPythonOracle("import sys\n"
                                     "from fontTools.ufoLib.filenames import userNameToFileName\n"
                                     "out = []\n"
                                     "for line in open(sys.argv[1]):\n"
                                     "    name = bytes.fromhex(line.strip()).decode('utf-8')\n"
                                     "    try:\n"
                                     "        out.append(userNameToFileName(name).encode('utf-8').hex())\n"
                                     "    except Exception:\n"
                                     "        out.append('!')\n"
                                     "open(sys.argv[2], 'w').write(''.join(o + '\\n' for o in out))\n",
                                     lines);
    std::vector<std::u16string> result;
    for (const std::string& line : out) {
        // The marker has to be tested before decoding. "!" is a single character, so
        // NamesTestUnhex would turn it into the empty string and a refused name would look like an
        // empty file name.
        result.push_back(line == "!" ? u"!" : Utf8ToUtf16(NamesTestUnhex(line)));
    }
    return result;
}

} // namespace

// Extensions are matched without regard to case. A slash at the end is ignored, since some font
// formats are folders, so "My.UFO/" counts as a document. A bare "ttf" has no period and therefore
// no extension.
TEST(FileNames, DocumentAndVectorFileKinds) {
    EXPECT_TRUE(IsFontDocumentFile(u"/home/me/Fonts/My.UFO/"));
    EXPECT_TRUE(IsFontDocumentFile(u"font.TTF"));
    EXPECT_TRUE(IsFontDocumentFile(u"a/b.designspace"));
    EXPECT_TRUE(IsFontDocumentFile(u"x.glyphspackage/"));
    EXPECT_TRUE(IsFontDocumentFile(u"x.WOFF2"));
    EXPECT_FALSE(IsFontDocumentFile(u"font.txt"));
    EXPECT_FALSE(IsFontDocumentFile(u"font.woff3"));
    EXPECT_FALSE(IsFontDocumentFile(u"ttf"));
    EXPECT_FALSE(IsFontDocumentFile(u"my.ttf/readme")); // the dot of a folder is not an extension
    EXPECT_FALSE(IsFontDocumentFile(u""));
    EXPECT_FALSE(IsFontDocumentFile(u"/"));

    // Extensions of related formats share a number: ai and pdf give 3, eps and ps give 4, iges and
    // igs give 5. 0 stands for no known extension, including a period that belongs to a folder
    // name.
    EXPECT_EQ(GetVectorFileKind(u"a.glif"), 1);
    EXPECT_EQ(GetVectorFileKind(u"a.SVG"), 2);
    EXPECT_EQ(GetVectorFileKind(u"a.ai"), 3);
    EXPECT_EQ(GetVectorFileKind(u"a.pdf"), 3);
    EXPECT_EQ(GetVectorFileKind(u"logo.EPS"), 4);
    EXPECT_EQ(GetVectorFileKind(u"a.ps"), 4);
    EXPECT_EQ(GetVectorFileKind(u"a.iges"), 5);
    EXPECT_EQ(GetVectorFileKind(u"a.igs"), 5);
    EXPECT_EQ(GetVectorFileKind(u"logo"), 0);
    EXPECT_EQ(GetVectorFileKind(u"dir.svg/logo"), 0);

    // The whole name has to match, in either case, and the port names need exactly one digit from
    // 1 to 9.
    for (const char16_t* name : {u"CON", u"prn", u"Aux", u"nul", u"COM1", u"com9", u"LPT1", u"lpt9"}) {
        EXPECT_TRUE(IsReservedDeviceName(name)) << Utf16ToUtf8(name);
    }
    // "con." fails because the period is part of the compared text. UserNameToFileName still
    // catches such names, because it tests the parts between periods one by one.
    for (const char16_t* name : {u"COM0", u"COM10", u"LPT", u"con.", u"clock$", u"", u"CONS"}) {
        EXPECT_FALSE(IsReservedDeviceName(name)) << Utf16ToUtf8(name);
    }
}

// The names in the first list need no literal results, since the oracle supplies them. Each row of
// the second list states our result and must also be unlike the oracle's, so both agreement and
// every intended difference are held fixed.
TEST(FileNames, UserNameToFileNameAgainstFontTools) {
    // Names on which our rule and fontTools' agree.
    const std::vector<std::u16string> same = {u"a",
                                              u"A",
                                              u"AE",
                                              u"Ae",
                                              u"aE",
                                              u"a.alt",
                                              u"A.alt",
                                              u"A.Alt",
                                              u"A.aLt",
                                              u"A.alT",
                                              u"T_H",
                                              u"T_h",
                                              u"F_F_I",
                                              u"Aacute_V.swash",
                                              u".notdef",
                                              u"con",
                                              u"con.alt",
                                              u"alt.con",
                                              u"nul.nul",
                                              u"com1.sc",
                                              u"a:b",
                                              u"Aacute",
                                              u"a*b+c/d",
                                              u"a<b>c?d|e",
                                              u"x[1]\\y",
                                              u"quote\"d",
                                              u"a\tb",
                                              u"a\x7f"
                                              u"b",
                                              u"a..b",
                                              u"a.",
                                              u"com10",
                                              u"é",
                                              u"ü.sc",
                                              u"uni0041",
                                              u"u1F600",
                                              u"\U0001F600",
                                              u"..",
                                              u"LPT.x"};
    // Where our rule differs, with the reason.
    struct Differs {
        std::u16string Name;
        std::u16string Ours;
        // Printed when a row fails, so it should name the rule that makes the two results differ.
        const char* Why;
    };
    // The order of steps explains the CON row. Testing first finds a reserved name and puts "_" in
    // front, then each capital gets its own "_", giving "_C_O_N_". With capitals marked first the
    // part is already "C_O_N_", which no longer matches a reserved name. LPT1 goes the same way
    // and ends as "_L_P_T_1".
    const std::vector<Differs> differs = {
        {u"  a  ", u"a", "the name is trimmed"},
        {u"a b", u"a.b", "blanks separate parts like periods"},
        {u"con b", u"_con.b", "blanks separate parts, so a reserved part is found after one"},
        {u"CON", u"_C_O_N_", "reserved names are tested before capitals are marked"},
        {u"LPT1.sc", u"_L_P_T_1.sc", "reserved names are tested before capitals are marked"},
        {u"clock$", u"clock$", "clock$ is not a reserved name"},
        {u"paren(x)", u"paren(x)", "parentheses are kept"},
        {u"\u00C9", u"\u00C9", "only A-Z are marked as capitals"},
        {u"\u03A9.sc", u"\u03A9.sc", "only A-Z are marked as capitals"},
        {std::u16string(300, u'a'), std::u16string(248, u'a'), "the name is cut at 248, not 255"},
        {u"", u"", "the empty name gives the empty name (fontTools refuses it)"},
    };
    // The agreeing names come first and the differing ones after them, so the answer for
    // differs[i] is found at same.size() + i. Both loops below depend on this layout.
    std::vector<std::u16string> all = same;
    for (const Differs& d : differs) {
        all.push_back(d.Name);
    }
    std::vector<std::u16string> oracle = NamesTestFontToolsFileNames(all);
    // Has to be an ASSERT, because the loops index the oracle's answers by the sizes of the two
    // lists and a short answer would be read past its end.
    ASSERT_EQ(oracle.size(), all.size());
    for (size_t i = 0; i < same.size(); ++i) {
        EXPECT_EQ(Utf16ToUtf8(UserNameToFileName(same[i])), Utf16ToUtf8(oracle[i])) << Utf16ToUtf8(same[i]);
    }
    for (size_t i = 0; i < differs.size(); ++i) {
        const Differs& d = differs[i];
        std::u16string ours = UserNameToFileName(d.Name);
        EXPECT_EQ(Utf16ToUtf8(ours), Utf16ToUtf8(d.Ours)) << d.Why;
        // Guards the list itself: a row whose result comes to equal fontTools' fails here and
        // belongs in the other list. For the empty name the oracle's answer is the "!" marker,
        // which differs from our empty result.
        EXPECT_NE(Utf16ToUtf8(ours), Utf16ToUtf8(oracle[same.size() + i])) << "no longer differs: " << d.Why;
    }
}

// These rules are checked against literal results alone, without the Python run, so they hold the
// limit of 248 UTF-16 units and the treatment of separators independently of fontTools.
TEST(FileNames, UserNameToFileNameOwnRules) {
    // The cut never leaves half of a surrogate pair: 247 letters and an emoji give 247 letters.
    std::u16string name(247, u'a');
    // The emoji takes two UTF-16 units, so the name has 249. A plain cut at 248 would keep the
    // first half of the pair, so that half has to go too and 247 units remain.
    name += u"\U0001F600";
    EXPECT_EQ(UserNameToFileName(name), std::u16string(247, u'a'));
    // The counterpart at the limit: 246 letters plus two units make exactly 248, so nothing is cut
    // and the emoji stays whole.
    name.assign(246, u'a');
    name += u"\U0001F600";
    EXPECT_EQ(UserNameToFileName(name), name);
    // Capitals double in length before the cut.
    EXPECT_EQ(UserNameToFileName(std::u16string(200, u'A')).size(), 248u);
    // Double quotes are ordinary characters to the splitting.
    EXPECT_EQ(UserNameToFileName(u"a\"b c\""), u"a_b.c_");
    // A control character inside the name is replaced, not taken as a separator.
    EXPECT_EQ(UserNameToFileName(u"a\x01"
                                 u"b"),
              u"a_b");
    // The explicit length 3 is needed because construction from the bare literal would stop at the
    // zero character and test only "a".
    EXPECT_EQ(UserNameToFileName(std::u16string(u"a\0b", 3)), u"a_b");
    // Blanks and tabs at the ends are trimmed, so a name made of nothing else becomes empty. A tab
    // between two letters is replaced by an underscore instead.
    EXPECT_EQ(UserNameToFileName(u" \t "), u"");
}

// Blanks and the delimiter both separate parts, but they count differently. A run of blanks is one
// separator and disappears at the ends or beside a delimiter, while every delimiter counts, so
// "a..b" has an empty part in the middle and "a." one at the end. Text with nothing but blanks
// gives no parts at all, not one empty part.
TEST(TextHelpers, DelimitedSplitting) {
    using V = std::vector<std::u16string>;
    EXPECT_EQ(SplitDelimitedText(u"", u'.'), V{});
    EXPECT_EQ(SplitDelimitedText(u"   ", u'.'), V{});
    EXPECT_EQ(SplitDelimitedText(u"a.b", u'.'), (V{u"a", u"b"}));
    EXPECT_EQ(SplitDelimitedText(u" a  b ", u'.'), (V{u"a", u"b"}));
    EXPECT_EQ(SplitDelimitedText(u"a . b", u'.'), (V{u"a", u"b"}));
    EXPECT_EQ(SplitDelimitedText(u"a..b", u'.'), (V{u"a", u"", u"b"}));
    EXPECT_EQ(SplitDelimitedText(u"a.", u'.'), (V{u"a", u""}));
    EXPECT_EQ(SplitDelimitedText(u".a", u'.'), (V{u"", u"a"}));
    EXPECT_EQ(SplitDelimitedText(u"en-GB", u'-'), (V{u"en", u"GB"}));
}

// The cutting helpers return the front part and shorten the variable they are given, so these
// checks build on each other and cannot be reordered freely.
TEST(TextHelpers, SplittingAndTrimming) {
    std::u16string text = u"key=value=x";
    // Only the first separator is used up: "key=value=x" returns "key" and leaves "value=x", with
    // the second "=" still in it.
    EXPECT_EQ(CutFirstPart(text, u"="), u"key");
    EXPECT_EQ(text, u"value=x");
    // The separator is matched as a whole and not as a set of characters. "value=x" holds no "==",
    // so all of it is returned and the variable is left empty.
    EXPECT_EQ(CutFirstToken(text, u"=="), u"value=x");
    EXPECT_EQ(text, u"");
    text = u"abc";
    // An empty separator counts as not found, so the whole text is taken in one cut.
    EXPECT_EQ(CutFirstPart(text, u""), u"abc");
    EXPECT_EQ(text, u"");

    std::u16string left = u"old", right = u"old";
    EXPECT_TRUE(SplitAtFirst(u"a::b::c", u"::", left, right));
    EXPECT_EQ(left, u"a");
    EXPECT_EQ(right, u"b::c");
    // Without a separator both outputs are cleared. They held "a" and "b::c" from the call before,
    // so stale values would show here.
    EXPECT_FALSE(SplitAtFirst(u"abc", u"-", left, right));
    EXPECT_EQ(left, u"");
    EXPECT_EQ(right, u"");
    // The text may be one of the outputs.
    left = u"x-y";
    // Here left is both the source and an output. Both pieces have to be taken from the text
    // before either output is written, otherwise "x" would overwrite the source before "y" is read
    // from it.
    EXPECT_TRUE(SplitAtFirst(left, u"-", left, right));
    EXPECT_EQ(left, u"x");
    EXPECT_EQ(right, u"y");

    EXPECT_EQ(TextBeforeSeparator(u"a;b;c", u";"), u"a");
    EXPECT_EQ(TextBeforeSeparator(u"abc", u";"), u"abc");

    int32_t v = -5;
    // The number is the first word after leading blanks, and what follows the next blank is
    // ignored, so "  42 glyphs" gives 42.
    EXPECT_TRUE(TryParseLeadingInteger(u"  42 glyphs", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(TryParseLeadingInteger(u"-7", v));
    EXPECT_EQ(v, -7);
    EXPECT_TRUE(TryParseLeadingInteger(u"-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    // The whole first word has to be a decimal number, so "1x 2" fails although it starts with a
    // digit, and "$10" is not read as hex. 2147483648 is one above the largest int32_t and is
    // refused rather than wrapped. The value left in v after a failure is not checked, so callers
    // should not count on it.
    for (const char16_t* bad :
         {u"", u"  ", u"x1", u"1x 2", u"$10", u"2147483648", u"99999999999999999999", u"-"}) {
        EXPECT_FALSE(TryParseLeadingInteger(bad, v)) << Utf16ToUtf8(bad);
    }

    // The character is removed only when it stands at both ends. A lone quote is its own first and
    // last character and gives the empty text, while "\"abc" has no closing quote and stays as it
    // is.
    EXPECT_EQ(StripEnclosingChar(u"\"abc\"", u'"'), u"abc");
    EXPECT_EQ(StripEnclosingChar(u"\"", u'"'), u"");
    EXPECT_EQ(StripEnclosingChar(u"\"\"", u'"'), u"");
    EXPECT_EQ(StripEnclosingChar(u"\"abc", u'"'), u"\"abc");
    EXPECT_EQ(StripEnclosingChar(u"", u'"'), u"");

    // The prefix is compared without regard to ASCII case, and a text that does not start with it
    // comes back unchanged, also when it is shorter than the prefix.
    EXPECT_EQ(RemovePrefixText(u"uni0041", u"UNI"), u"0041");
    EXPECT_EQ(RemovePrefixText(u"Uni", u"uni"), u"");
    EXPECT_EQ(RemovePrefixText(u"un", u"uni"), u"un");
    EXPECT_EQ(RemovePrefixText(u"\u00E9x", u"\u00C9"), u"\u00E9x"); // only ASCII letters fold

    text = u"Arial Bold";
    // Unlike the prefix helper, this one changes its argument and reports whether it did. Only the
    // suffix itself goes, so the blank before "Bold" stays. A failed call leaves the text alone,
    // even with a suffix longer than the text.
    EXPECT_TRUE(RemoveSuffixText(text, u"Bold"));
    EXPECT_EQ(text, u"Arial ");
    EXPECT_FALSE(RemoveSuffixText(text, u"bold "));
    EXPECT_FALSE(RemoveSuffixText(text, u"Longer than the text"));
    EXPECT_EQ(text, u"Arial ");

    // Nothing stands before the suffix in a bare "comb", so the call fails without writing to
    // base.
    std::u16string base = u"untouched";
    EXPECT_FALSE(SplitCombSuffix(u"comb", base));
    EXPECT_EQ(base, u"untouched");
    EXPECT_TRUE(SplitCombSuffix(u"gravecomb", base));
    EXPECT_EQ(base, u"grave");
    // A false result does not mean that base is untouched: "tilde" does not end in "comb", yet
    // base receives what stands before its last four letters, "t". Callers have to test the result
    // before they use base.
    EXPECT_FALSE(SplitCombSuffix(u"tilde", base));
    EXPECT_EQ(base, u"t");

    struct NumberCase {
        std::u16string Name;
        bool Ok;
        std::u16string Base;
        int32_t Number;
    };
    // The suffix is a period with exactly three digits and a value above zero. "A.sc.012" splits
    // at the last period into "A.sc" and 12, and ".999" is accepted with an empty base, but
    // "a.000" is refused for its value.
    for (const NumberCase& c : std::vector<NumberCase>{{u"a.001", true, u"a", 1},
                                                       {u"A.sc.012", true, u"A.sc", 12},
                                                       {u".999", true, u"", 999},
                                                       {u"a.000", false, u"", 0},
                                                       {u"a.b01", false, u"", 0},
                                                       {u"a.-01", false, u"", 0},
                                                       {u"ab", false, u"", 0},
                                                       {u"a001", false, u"", 0}}) {
        // Filled anew for each row. The failing rows expect "" and 0, which proves that a failed
        // split resets both outputs instead of keeping "x" and 5.
        base = u"x";
        int32_t number = 5;
        EXPECT_EQ(SplitNumberSuffix(c.Name, base, number), c.Ok) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(base, c.Base) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(number, c.Number) << Utf16ToUtf8(c.Name);
    }
}

TEST(TextHelpers, CaptionsAndNames) {
    // Small words such as "with", "a", "and" and "an" stay lowercase inside the text, but the
    // first word gets its capital in any case. Letters after a hyphen or a period also start a
    // word, and only ASCII letters are raised.
    EXPECT_EQ(TitleCaseWords(u"lines with a twist"), u"Lines with a Twist");
    EXPECT_EQ(TitleCaseWords(u"x-height"), u"X-Height");
    EXPECT_EQ(TitleCaseWords(u"a.sc and an in"), u"A.Sc and an In"); // no blank after the last word
    EXPECT_EQ(TitleCaseWords(u"\u00E9t\u00E9 \u00E0 2"), u"\u00E9t\u00E9 \u00E0 2");

    // Every ampersand is doubled, including those already in pairs, so "&&" becomes four. Escaping
    // the same caption twice would therefore change it again.
    EXPECT_EQ(EscapeMenuAmpersands(u"A&B && C"), u"A&&B &&&& C");
    EXPECT_EQ(RemoveHyphens(u"-My-Font-"), u"MyFont");
    EXPECT_EQ(LettersOnly(u"a1 B_\u00E9z"), u"aBz");
    // One "?" stands for one character, not for one UTF-16 unit: the emoji takes two units and
    // still gives a single mark.
    EXPECT_EQ(ToAsciiText(u"Caf\u00E9 \U0001F600!"), u"Caf? ?!");
    // Blanks, brackets, slashes and percent signs are dropped, while a character outside ASCII is
    // kept as "?".
    EXPECT_EQ(SanitizePostScriptName(u"My (Font) [x] {y} <z> a/b 100% \u00E9"), u"MyFontxyzab100?");
    // The hyphen inside the family name is removed, which leaves the one between family and style
    // as the only hyphen. A style that is empty, or empty after cleaning like "-", adds no hyphen
    // either.
    EXPECT_EQ(MakePostScriptFontName(u"My-Font", u"Bold Italic"), u"MyFont-BoldItalic");
    EXPECT_EQ(MakePostScriptFontName(u"Caf\u00E9", u""), u"Caf?");
    EXPECT_EQ(MakePostScriptFontName(u"Sans", u"-"), u"Sans");
    EXPECT_EQ(CleanPrintableText(u"  a\t  b\n"), u"a b");
    // Dropping é leaves two blanks side by side, and the result has one, so blanks have to be
    // merged after the removal or along with it. A character dropped between two letters leaves no
    // blank behind.
    EXPECT_EQ(CleanPrintableText(u"a \u00E9 b"), u"a b");
    EXPECT_EQ(CleanPrintableText(u"x\u00E9y"), u"xy");
    EXPECT_EQ(EscapeXml(u"plain text"), u"plain text");
    EXPECT_EQ(EscapeXml(u"<a href=\"x\">Tom's & Jerry's</a>"),
              u"&lt;a href=&quot;x&quot;&gt;Tom&apos;s &amp; Jerry&apos;s&lt;/a&gt;");
}

TEST(FontPropertyNames, WeightAndWidthClasses) {
    struct WeightCase {
        int32_t Class;
        const char16_t* Name;
        int32_t Index;
    };
    // A name is given only for an exact class, and anything between falls back to "Regular". The
    // index fits rounding to the nearest hundred, halves upwards, plus one, held between 2 and 11:
    // 149 rounds to 1 and gives 2, 150 rounds to 2 and gives 3, and 0 is raised to 2.
    for (const WeightCase& c : std::vector<WeightCase>{{0, u"Regular", 2},
                                                       {100, u"Thin", 2},
                                                       {149, u"Regular", 2},
                                                       {150, u"Regular", 3},
                                                       {200, u"ExtraLight", 3},
                                                       {300, u"Light", 4},
                                                       {400, u"Regular", 5},
                                                       {450, u"Regular", 6},
                                                       {500, u"Medium", 6},
                                                       {600, u"Semibold", 7},
                                                       {700, u"Bold", 8},
                                                       {800, u"ExtraBold", 9},
                                                       {850, u"Regular", 10},
                                                       {900, u"Black", 10},
                                                       {949, u"Regular", 10},
                                                       {950, u"ExtraBlack", 11},
                                                       {1000, u"Heavy", 11}}) {
        EXPECT_EQ(WeightClassToName(c.Class), c.Name) << c.Class;
        EXPECT_EQ(WeightToWeightIndex(c.Class), c.Index) << c.Class;
    }
    struct NameCase {
        const char16_t* Name;
        int32_t Class;
    };
    // The way back is not one to one: three spellings lead to 600, but 600 itself is named
    // "Semibold". Case matters otherwise, so "bold" is unknown and gets the fallback 400, as does
    // the empty name.
    for (const NameCase& c : std::vector<NameCase>{{u"Thin", 100},
                                                   {u"ExtraLight", 200},
                                                   {u"Semibold", 600},
                                                   {u"SemiBold", 600},
                                                   {u"DemiBold", 600},
                                                   {u"ExtraBlack", 950},
                                                   {u"Heavy", 1000},
                                                   {u"bold", 400},
                                                   {u"", 400}}) {
        EXPECT_EQ(WeightNameToWeightClass(c.Name), c.Class) << Utf16ToUtf8(c.Name);
    }

    // Class w sits at index w - 1. All nine values are exact in float and double, so comparing for
    // equality and casting to float lose nothing.
    const double percents[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
    for (int32_t w = 1; w <= 9; ++w) {
        EXPECT_EQ(WidthClassToPercent(w), percents[w - 1]);
        EXPECT_EQ(WidthPercentToWidthClass(static_cast<float>(percents[w - 1])), w);
    }
    EXPECT_EQ(WidthClassToPercent(0), 100);
    EXPECT_EQ(WidthClassToPercent(10), 100);
    // The nearest class wins, and a tie goes to the lower one. 93.75 lies halfway between 87.5 and
    // 100 and gives class 4, and 175 lies halfway between 150 and 200 and gives 8. Values beyond
    // either end take the end class.
    EXPECT_EQ(WidthPercentToWidthClass(93.75f), 4);
    EXPECT_EQ(WidthPercentToWidthClass(93.76f), 5);
    EXPECT_EQ(WidthPercentToWidthClass(175.0f), 8);
    EXPECT_EQ(WidthPercentToWidthClass(1000.0f), 9);
    EXPECT_EQ(WidthPercentToWidthClass(-1.0f), 1);

    // A hyphen and a blank are interchangeable here, but case is not. Unknown names give 100, the
    // same as "Normal", so the result does not tell whether the name was recognised.
    EXPECT_EQ(WidthNameToPercent(u"Semi-Condensed"), 87.5);
    EXPECT_EQ(WidthNameToPercent(u"Semi Condensed"), 87.5);
    EXPECT_EQ(WidthNameToPercent(u"Ultra-Expanded"), 200);
    EXPECT_EQ(WidthNameToPercent(u"condensed"), 100);
    EXPECT_EQ(WidthNameToPercent(u"Normal"), 100);
}

TEST(FontPropertyNames, StyleNames) {
    struct Case {
        const char16_t* Name;
        bool WithBold;
        const char16_t* Family;
        const char16_t* Style;
    };
    // Style words are taken from the end, and the blank before them stays with the family, hence
    // "Arial ". With the flag off, "Bold" counts as part of the family, so "Arial Bold" keeps its
    // full name and gets "Regular". Matching is case-sensitive.
    for (const Case& c : std::vector<Case>{{u"Arial Bold Italic", true, u"Arial ", u"Bold Italic"},
                                           {u"Arial Bold Italic", false, u"Arial Bold ", u"Italic"},
                                           {u"Arial Bold", true, u"Arial ", u"Bold"},
                                           {u"Arial Bold", false, u"Arial Bold", u"Regular"},
                                           {u"Arial Regular", true, u"Arial ", u"Regular"},
                                           {u"Arial", true, u"Arial", u"Regular"},
                                           {u"Arial bold", true, u"Arial bold", u"Regular"},
                                           {u"", true, u"", u"Regular"}}) {
        std::u16string family = u"x", style = u"y";
        SplitStyleFromFontName(c.Name, c.WithBold, family, style);
        EXPECT_EQ(family, c.Family) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(style, c.Style) << Utf16ToUtf8(c.Name);
    }
    // The ends are trimmed first, and a name already ending in "Italic" is not given a second one.
    // "Regular" is taken off before " Italic" is added, and when nothing remains the result has no
    // leading blank.
    EXPECT_EQ(NormalizeItalicFontName(u" Arial "), u"Arial Italic");
    EXPECT_EQ(NormalizeItalicFontName(u"Arial Italic"), u"Arial Italic");
    EXPECT_EQ(NormalizeItalicFontName(u"Arial Regular"), u"Arial  Italic");
    EXPECT_EQ(NormalizeItalicFontName(u"Regular"), u"Italic");
    EXPECT_EQ(NormalizeItalicFontName(u""), u"Italic");
}

TEST(FontPropertyNames, DisplayNames) {
    EXPECT_EQ(GetOrderActionName(TOrderAction::oaBringToFront), u"Bring To Front");
    EXPECT_EQ(GetOrderActionName(TOrderAction::oaDown), u"Move Down");
    EXPECT_EQ(GetAlignActionName(TAlignAction::aaAlignCenter), u"Align Center");
    EXPECT_EQ(GetAlignActionName(TAlignAction::aaAlignBottom), u"Align Bottom");
    EXPECT_EQ(GetDistributeActionName(TDistributeAction::daVertically), u"Distribute Vertically");
    // Ordinals without a name are answered with a fallback instead of a read outside a table. The
    // three action helpers give the empty text, while the metrics group and glyph type helpers
    // below have default words.
    EXPECT_EQ(GetOrderActionName(static_cast<TOrderAction>(6)), u"");
    EXPECT_EQ(GetAlignActionName(static_cast<TAlignAction>(200)), u"");
    EXPECT_EQ(GetDistributeActionName(static_cast<TDistributeAction>(2)), u"");
    EXPECT_EQ(MetricsGroupName(TCalcProperty::cpMetricsCapx), u"Cap Height and x-Height");
    EXPECT_EQ(MetricsGroupName(static_cast<TCalcProperty>(3)), u"Metrics");
    EXPECT_EQ(GlyphTypeName(TGlyphType::gtHybrid), u"Hybrid");
    EXPECT_EQ(GlyphTypeName(static_cast<TGlyphType>(4)), u"Unknown");
    // The table is indexed directly by the enumerator's value, so its order has to follow the
    // enumeration.
    EXPECT_EQ(GlyphOpenTypeTypeNames[static_cast<int>(TGlyphOpenTypeType::gotAuto)], u"Automatic");
    EXPECT_EQ(GlyphOpenTypeTypeNames[static_cast<int>(TGlyphOpenTypeType::gotComponent)], u"Component");

    // Has to be an ASSERT, since index 23 is read below. The checks at 0, 13 and 23 hold the order
    // of the tags as well as their number.
    ASSERT_EQ(PreferredFeatureTags.size(), 24u);
    EXPECT_EQ(PreferredFeatureTags[0].Bytes(), "liga");
    EXPECT_EQ(PreferredFeatureTags[13].Bytes(), "case");
    EXPECT_EQ(PreferredFeatureTags[23].Bytes(), "locl");
}

TEST(FontPropertyNames, UniversalFontPropertyNames) {
    using P = TUniversalFontProperty;
    // Ordinals are what stored property edits refer to.
    EXPECT_EQ(static_cast<int>(P::ufpFontName), 2);
    EXPECT_EQ(static_cast<int>(P::ufpAxisDiscrete), 33);
    EXPECT_EQ(static_cast<int>(P::ufpMasterHinting), 81);
    EXPECT_EQ(static_cast<int>(P::ufpInstanceFamilyClassification), 104);

    struct Case {
        P Prop;
        const char16_t* Text;
    };
    for (const Case& c :
         std::vector<Case>{{P::ufpFontName, u"Font Name"},
                           {P::ufpFontUnitsPerEm, u"Font Units per Em"},
                           {P::ufpFontCodePageRanges, u"Font CodePage Ranges"},
                           {P::ufpFontElidedFallbackName, u"Elided Fallback Name"},
                           {P::ufpFontUseTypoMetrics, u"Use Typo Metrics"},
                           {P::ufpAxisMapping, u"Axis Mapping"},
                           {P::ufpAxisDiscrete, u"Property"},
                           {P::ufpAxisValueMin, u"Axis Value Min Value"},
                           {P::ufpAxisValueOlderSiblingFont, u"Axis Value Older Sibling"},
                           {P::ufpMasterxHeight, u"Master x-Height"},
                           {P::ufpMasterVertCaretOffset, u"Master Vertical Caret Offset"},
                           {P::ufpMasterSubscriptXSize, u"Master Subscript Horizontal Font Size"},
                           {P::ufpMasterHinting, u"Master Location"},
                           {P::ufpMasterNote, u"Master Location"},
                           {P::ufpInstanceName, u"Instance Style Name"},
                           {P::ufpInstanceFontSubfamily, u"Instance Style Map Style Name"},
                           {P::ufpInstancePanoseField, u"Instance Panose"},
                           {P::ufpInstanceFamilyClassification, u"Instance Family Classification"},
                           {static_cast<P>(106), u"Property"}}) {
        EXPECT_EQ(UniversalFontPropertyName(c.Prop), c.Text) << static_cast<int>(c.Prop);
    }
    // Group markers give "Property"; every real property but the discrete-axis flag has a text of its own.
    for (int i = 0; i <= static_cast<int>(P::ufpInstanceLast); ++i) {
        P p = static_cast<P>(i);
        bool marker = i == 0 || p == P::ufpFontFirst || p == P::ufpFontLast || p == P::ufpAxisFirst ||
                      p == P::ufpAxisLast || p == P::ufpAxisValueFirst || p == P::ufpAxisValueLast ||
                      p == P::ufpMasterFirst || p == P::ufpMasterLast || p == P::ufpInstanceFirst ||
                      p == P::ufpInstanceLast;
        bool expectProperty = marker || p == P::ufpAxisDiscrete;
        // Comparing two truth values checks both directions at once: a marker has to give the
        // fallback, and a property other than the discrete-axis flag must not.
        EXPECT_EQ(UniversalFontPropertyName(p) == u"Property", expectProperty) << i;
    }
}

TEST(FontPropertyNames, PanoseValueNames) {
    // Lists by family kind and first digit, with their number of texts.
    struct ListCase {
        int32_t Family;
        int32_t Digit;
        size_t Count;
        const char16_t* First;
        const char16_t* Last;
    };
    // A list is chosen by family kind and digit position together, so digit 3 has its own texts
    // under families 2 and 3. Family 0 with digit 1 holds the names of the family kinds
    // themselves.
    for (const ListCase& c : std::vector<ListCase>{
             {0, 1, 4, u"Latin Text", u"Latin Symbol (Pictorial)"},
             {2, 2, 14, u"Cove", u"Rounded"},
             {2, 3, 10, u"Very Light", u"Extra Black"},
             {2, 6, 9, u"No Variation", u"Instant/ Horizontal"},
             {2, 8, 14, u"Normal/ Contact", u"Oblique/ Square"},
             {2, 10, 6, u"Constant/ Small", u"Ducking/ Large"},
             {3, 2, 8, u"Flat Nib", u"Wild Brush - Drips a lot"},
             {3, 3, 10, u"Very Light", u"Extra Black (Nord)"},
             {3, 8, 12, u"Upright/ No Wrapping", u"Exaggerated/ Extreme Wrapping"},
             {4, 2, 11, u"Derivative", u"Montage"},
             {4, 5, 12, u"None", u"Broken"},
             {4, 6, 15, u"Cove", u"Script"},
             {4, 9, 14, u"Standard", u"Swash Variance"},
             {5, 2, 11, u"Montages", u"Industry specific"},
             {5, 6, 8, u"No Width", u"Very Narrow"},
             {5, 10, 8, u"No Width", u"Very Narrow"},
         }) {
        auto texts = PanoseValueNameList(c.Family, c.Digit);
        // Stops the test before front() and back(), which are undefined on an empty list.
        ASSERT_EQ(texts.size(), c.Count) << c.Family << "/" << c.Digit;
        EXPECT_EQ(texts.front(), c.First);
        EXPECT_EQ(texts.back(), c.Last);
    }
    // A pair without texts gives an empty list, whether the digit has none in a known family, as
    // with 3 and 6, or the family is unknown, as with 6.
    EXPECT_TRUE(PanoseValueNameList(3, 6).empty());
    EXPECT_TRUE(PanoseValueNameList(5, 3).empty());
    EXPECT_TRUE(PanoseValueNameList(6, 2).empty());
    EXPECT_TRUE(PanoseValueNameList(0, 2).empty());
    // Covers lists that the table above leaves out: its sixteen rows add up to 166 texts, so the
    // other 88 are checked only through this total.
    size_t total = 0;
    for (const TPanoseValueNameList& list : PanoseValueNames) {
        total += list.Texts.size();
    }
    EXPECT_EQ(total, 254u);
}

} // namespace QM_UNITY_ID
