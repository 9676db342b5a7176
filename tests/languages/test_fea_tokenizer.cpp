/*
 * Checks the FEA tokenizer against fixed expectations and against feaLib's lexer. Source text goes
 * through Tokenize into a token list, and small helpers turn that list into a dump, a sequence of
 * token types or a set of start positions for comparison. The fixed cases pin down texts,
 * positions and kinds. The oracle test writes sources to a temporary directory, lets Python lex
 * the same files and looks up each printed position among the tokenizer's own. That output must be
 * read in the order the files were passed, because only a separator line shows where one file
 * ends.
 */
#include "languages/fea/fea_tokenizer.h"

#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::TFEAToken;
using qm::TFEATokenType;
using TTokens = qm::TTokenList<TFEAToken>;

// Each dump line holds [line:column], the token kind and the text, with positions counted from 1.
// The end-of-data token is dumped too, so even empty source gives one line.
std::u16string Dump(std::u16string_view aSource) {
    TTokens tokens;
    qm::TFEATokenizer().Tokenize(aSource, &tokens);
    return tokens.DumpToString();
}

// Walks the linked tokens with NextOf until null, so the result includes the closing end-of-data
// type and expected lists must end with it.
std::vector<TFEATokenType> Types(std::u16string_view aSource) {
    TTokens tokens;
    qm::TFEATokenizer().Tokenize(aSource, &tokens);
    std::vector<TFEATokenType> types;
    for (const TFEAToken* t = tokens.First(); t != nullptr; t = TTokens::NextOf(t)) {
        types.push_back(t->fTokenType);
    }
    return types;
}

// Columns count source characters, not characters of the token's text. In the doubled-quote case
// the source literal takes columns 1 to 12, although its value is shorter because each inner pair
// becomes one quote, so x starts at 13. An unclosed quote runs to the end of the text and still
// gets a closing quote in its value.
TEST(FEATokenizer, DumpsOfTheLanguagesTokens) {
    struct TCase {
        std::u16string_view Source;
        std::u16string_view Dump;
    };
    const TCase cases[] = {
        {u"", u"[1:1] [<END-OF-DATA>] []\r\n"},
        {u"sub a by b; # note", u"[1:1] [Keyword] [sub]\r\n[1:5] [Identifier] [a]\r\n[1:7] [Keyword] [by]\r\n"
                                u"[1:10] [Identifier] [b]\r\n[1:11] [Semicolon] [;]\r\n"
                                u"[1:13] [LineComment] [# note]\r\n[1:19] [<END-OF-DATA>] []\r\n"},
        // The keyword text, not the word as written, in the dump; any letter case is the keyword.
        {u"Sub SUB\r\nlookupFlag lookupFlags",
         u"[1:1] [Keyword] [sub]\r\n[1:5] [Keyword] [sub]\r\n"
         u"[2:1] [Keyword] [lookupflag]\r\n"
         u"[2:12] [Identifier] [lookupFlags]\r\n[2:23] [<END-OF-DATA>] []\r\n"},
        {u"@LC = [a-z];",
         u"[1:1] [At] [@]\r\n[1:2] [Identifier] [LC]\r\n[1:5] [Equal] [=]\r\n"
         u"[1:7] [BracketOpen] [[]\r\n[1:8] [Identifier] [a]\r\n[1:9] [Dash] [-]\r\n"
         u"[1:10] [Identifier] [z]\r\n[1:11] [BracketClose] []]\r\n[1:12] [Semicolon] [;]\r\n"
         u"[1:13] [<END-OF-DATA>] []\r\n"},
        {u"\"say \"\"hi\"\"\"x", u"[1:1] [QuotedText] [\"say \"hi\"\"]\r\n[1:13] [Identifier] [x]\r\n"
                                 u"[1:14] [<END-OF-DATA>] []\r\n"},
        {u"name \"open", u"[1:1] [Identifier] [name]\r\n[1:6] [QuotedText] [\"open\"]\r\n"
                         u"[1:11] [<END-OF-DATA>] []\r\n"},
        {u"#ifndef X\r\n#ifdefX\n#endif\n#if", u"[1:1] [#ifndef] [#ifndef X]\r\n[2:1] [#ifdef] [#ifdefX]\r\n"
                                               u"[3:1] [#endif] [#endif]\r\n[4:1] [LineComment] [#if]\r\n"
                                               u"[4:4] [<END-OF-DATA>] []\r\n"},
        {u"sub a' b by c;", u"[1:1] [Keyword] [sub]\r\n[1:5] [Identifier] [a]\r\n[1:6] [SingleQuote] [']\r\n"
                            u"[1:8] [Identifier] [b]\r\n[1:10] [Keyword] [by]\r\n[1:13] [Identifier] [c]\r\n"
                            u"[1:14] [Semicolon] [;]\r\n[1:15] [<END-OF-DATA>] []\r\n"},
        {u"<(,:)>{}\\123 a.sc_1+x",
         u"[1:1] [Lesser-Than] [<]\r\n[1:2] [ParenthesisOpen] [(]\r\n[1:3] [Comma] [,]\r\n"
         u"[1:4] [Colon] [:]\r\n[1:5] [ParenthesisClose] [)]\r\n[1:6] [Greater-Than] [>]\r\n"
         u"[1:7] [CurlyBracketOpen] [{]\r\n[1:8] [CurlyBracketClose] [}]\r\n"
         u"[1:9] [Identifier] [\\123]\r\n[1:14] [Identifier] [a.sc_1+x]\r\n"
         u"[1:22] [<END-OF-DATA>] []\r\n"},
    };
    // The source is streamed as UTF-8 so that a failing case can be told from the others in the
    // table.
    for (const TCase& c : cases) {
        EXPECT_EQ(Dump(c.Source), c.Dump) << qm::Utf16ToUtf8(c.Source);
    }
}

// The dash kind records on which side white space stands: SALeft before it, SARight after it,
// SABoth on both sides, and plain ttDash on neither. The start and end of the text do not count as
// space, so "-120" gives ttDash and "a -" gives ttDashSALeft. Digits form an identifier token, so
// the sign stays a token of its own.
TEST(FEATokenizer, TheSpaceAroundADashTypesIt) {
    using T = TFEATokenType;
    struct TCase {
        std::u16string_view Source;
        std::vector<T> Types;
    };
    const TCase cases[] = {
        {u"a-z", {T::ttIdentifier, T::ttDash, T::ttIdentifier, T::ttEndOfData}},
        {u"a -z", {T::ttIdentifier, T::ttDashSALeft, T::ttIdentifier, T::ttEndOfData}},
        {u"a- z", {T::ttIdentifier, T::ttDashSARight, T::ttIdentifier, T::ttEndOfData}},
        {u"a - z", {T::ttIdentifier, T::ttDashSABoth, T::ttIdentifier, T::ttEndOfData}},
        {u"a\t-\tz", {T::ttIdentifier, T::ttDashSABoth, T::ttIdentifier, T::ttEndOfData}},
        {u"-120", {T::ttDash, T::ttIdentifier, T::ttEndOfData}},
        {u"b -120", {T::ttIdentifier, T::ttDashSALeft, T::ttIdentifier, T::ttEndOfData}},
        // A line break consumed with the word before still counts as space before the dash.
        {u"a\n-z", {T::ttIdentifier, T::ttDashSALeft, T::ttIdentifier, T::ttEndOfData}},
        {u"# c\n-z", {T::ttLineComment, T::ttDashSALeft, T::ttIdentifier, T::ttEndOfData}},
        {u"a -\r\nz", {T::ttIdentifier, T::ttDashSABoth, T::ttIdentifier, T::ttEndOfData}},
        {u"a -", {T::ttIdentifier, T::ttDashSALeft, T::ttEndOfData}},
        {u"(-)", {T::ttParenthesisOpen, T::ttDash, T::ttParenthesisClose, T::ttEndOfData}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Types(c.Source), c.Types) << qm::Utf16ToUtf8(c.Source);
    }
}

TEST(FEATokenizer, KeywordsCarryTheirOrdinalAndDescriptions) {
    TTokens tokens;
    qm::TFEATokenizer().Tokenize(u"includeDFLT ANCHOR glyph \"q\"", &tokens);
    const TFEAToken* t = tokens.First();
    EXPECT_TRUE(t->IsKeyword(qm::TFEAKeyword::kwincludeDFLT));
    // The token data of a keyword is its ordinal; inserting a keyword ahead of this one in the
    // enumeration would change the number.
    EXPECT_EQ(t->fTokenData, 43);
    t = TTokens::NextOf(t);
    EXPECT_TRUE(t->IsKeyword(qm::TFEAKeyword::kwanchor));
    // fValue keeps the word as written, while the description uses the keyword's own lower-case
    // spelling.
    EXPECT_EQ(t->fValue, u"ANCHOR");
    EXPECT_EQ(t->Description(), u"keyword \"anchor\"");
    t = TTokens::NextOf(t);
    EXPECT_EQ(t->Description(), u"\"glyph\"");
    t = TTokens::NextOf(t);
    // The value of a quoted text includes its delimiters, and the description puts another pair of
    // quotes around that.
    EXPECT_EQ(t->Description(), u"\"\"q\"\"");
    EXPECT_EQ(qm::FEATokenName(TFEATokenType::ttContextual), u"<contextual>");
    // These names differ from the kind names in a dump, where the same bracket appears as
    // CurlyBracketOpen.
    EXPECT_EQ(qm::FEATokenName(TFEATokenType::ttCurlyBracketOpen), u"{");
}

// One token is reused on purpose: each setter has to replace the kind left by the call before it.
TEST(FEATokenizer, SetValueMakesAnIdentifierAndTheSettersTheirKinds) {
    TFEAToken token;
    token.SetValue(u"x");
    EXPECT_EQ(token.fTokenType, TFEATokenType::ttIdentifier);
    token.SetLineComment(u"# n");
    EXPECT_EQ(token.fTokenType, TFEATokenType::ttLineComment);
    EXPECT_EQ(token.Value(), u"# n");
    token.SetOperand(0);
    EXPECT_EQ(token.fTokenType, TFEATokenType::ttOperand);
}

// Digits are taken in base 8, with or without a leading zero: 017 is 1*8+7 = 15 and 0777 is
// 7*64+7*8+7 = 511. Empty text gives 0 instead of an error.
TEST(FEATokenizer, OctalNumbers) {
    EXPECT_EQ(qm::OctalToInt(u""), 0);
    EXPECT_EQ(qm::OctalToInt(u"017"), 15);
    EXPECT_EQ(qm::OctalToInt(u"0777"), 511);
    for (std::u16string_view bad : {u"08", u"1a", u"-1"}) {
        try {
            qm::OctalToInt(bad);
            // Reached only when the bad text was accepted without an exception.
            ADD_FAILURE();
        } catch (const qm::Exception& e) {
            EXPECT_EQ(e.Message(), u"Invalid string for conversion to octal");
        }
    }
}

// feaLib's lexer (fontTools 4.38) over each file given: "line column" of every token it yields, then
// "---" after each file.
constexpr const char* kFeaLibTokenStarts = R"PY(
import sys
from fontTools.feaLib.lexer import Lexer
out = []
for path in sys.argv[1:]:
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    for _type, _token, location in Lexer(text, path):
        out.append("%d %d" % (location.line, location.column))
    out.append("---")
print("\n".join(out))
)PY";

// Collects the line and column where each token begins. The columns must be counted as feaLib
// counts them, from 1, or the comparison in the oracle test fails.
std::set<std::pair<int32_t, int32_t>> OurTokenStarts(const std::string& aSource) {
    TTokens tokens;
    qm::TFEATokenizer().Tokenize(qm::Utf8ToUtf16(aSource), &tokens);
    std::set<std::pair<int32_t, int32_t>> starts;
    // Stops before the last token, which is the end-of-data marker and has no counterpart in the
    // Python output.
    for (const TFEAToken* t = tokens.First(); t != tokens.Last(); t = TTokens::NextOf(t)) {
        starts.insert({t->fLine, t->fCol});
    }
    return starts;
}

class FEATokenizerOracle : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and it holds the real directory name only after the call.
        std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "fea_tokens_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override {
        // The error_code overload does not throw, so a failed clean-up cannot turn into a test
        // failure.
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }
    std::filesystem::path fDir;
};

// The comparison goes one way only. This tokenizer may split finer than feaLib, which reads @Lower
// or -40 as one token where ours starts a second one after the sign, so extra starts on our side
// are no error.
TEST_F(FEATokenizerOracle, EveryFeaLibTokenStartsOneOfOurs) {
    const std::string kern = (fDir / "kern.fea").string();
    qm::testing::RunPythonFile(std::string(QM_TEST_DATA) + "/gen/kern_feature_text.py", {"20000", kern});
    // The sources mix CRLF, lone CR, LF, tabs and a file without a final line break, since line
    // and column counting depends on each of them.
    std::vector<std::string> sources = {
        qm::testing::ReadWholeFile(kern),
        "feature kern {\r\n  pos a b -40;\r\n\r\n  pos @L_1 [c d] 12;\r\n} kern;\r\n",
        "\tlookup\tK1 {\n\t\tpos\ta\tb\t-40;\n\t} K1;\n",
        "pos a b 1;\rpos c d 2;\r\rpos e f 3;",
        "table name {\n  nameid 9 \"Designer name\";\n  nameid 1 3 1 0x409 \"Family  \";\n} name;\n",
        "#ifdef FOO\npos a b 1;\n#endif\n  #ifndef BAR\nsub a by b; # trailing #ifdef\n#endif",
        "# comment\npos a b -40; # trailing\n#\npos c d 5;#x\n   # indented\n",
        "@Lower = [a-z A - Z a.sc-z.sc];\nsub [a b]' c by d;\nsub \\sub \\123 by x_y.alt;\n",
        "pos base a <anchor 100 -200> mark @TOP;\nvalueRecordDef <-80 0 -160 0> KERN;\n"
        "pos x y <0 0 -1.5 0>;\nlookupflag RightToLeft IgnoreMarks;\nposition a <NULL>;\n",
        "languagesystem DFLT dflt;\nfeature aalt { feature salt; } aalt;\n"
        "feature ss01 { featureNames { name \"Alternate a\"; }; sub a from [a.1 a.2]; } ss01;\n",
    };
    std::vector<std::string> paths;
    for (size_t i = 0; i < sources.size(); ++i) {
        paths.push_back((fDir / ("case" + std::to_string(i) + ".fea")).string());
        // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
        // statement, so the file is complete before Python opens it.
        std::ofstream(paths.back(), std::ios::binary) << sources[i];
    }
    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kFeaLibTokenStarts, paths));
    size_t file = 0;
    size_t judged = 0;
    // The first file's starts are computed up front; those of later files are computed when the
    // separator of the file before is read.
    std::set<std::pair<int32_t, int32_t>> ours = OurTokenStarts(sources[0]);
    for (const std::string& line : lines) {
        if (line == "---") {
            ++file;
            // The separator after the last file leaves the index one past the end, where there is
            // no source to tokenize.
            if (file < sources.size()) {
                ours = OurTokenStarts(sources[file]);
            }
            continue;
        }
        std::istringstream in(line);
        std::pair<int32_t, int32_t> start;
        in >> start.first >> start.second;
        ++judged;
        EXPECT_TRUE(ours.count(start)) << "case " << file << ": feaLib's token at " << start.first << ":"
                                       << start.second << " starts none of ours";
    }
    // Fails if the script's output stopped early or had separators missing, which the per-token
    // checks would not notice.
    EXPECT_EQ(file, sources.size());
    // The kern text alone has over a hundred thousand tokens.
    EXPECT_GT(judged, 100000u);
}

} // namespace
} // namespace QM_UNITY_ID
