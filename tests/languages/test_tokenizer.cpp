// The generic tokenizer through the small language of test_language.h.
#include "languages/framework/tokenizer.h"

#include "test_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::TTokenList;
using qm::testing::TTestToken;
using qm::testing::TTestTokenizer;

std::u16string Dump(std::u16string_view aSource) {
    TTestTokenizer tokenizer;
    TTokenList<TTestToken> tokens;
    tokenizer.Tokenize(aSource, &tokens);
    return tokens.DumpToString();
}

TEST(Tokenizer, TokensAndPositions) {
    struct TCase {
        std::u16string_view Source;
        std::u16string_view Dump;
    };
    const TCase cases[] = {
        {u"", u"1:1 eod |"},
        {u"  \t ", u"1:5 eod |"},
        {u"a\r\nb", u"1:1 word a|2:1 word b|2:2 eod |"},
        {u"a\rb", u"1:1 word a|2:1 word b|2:2 eod |"},
        {u"a\nb", u"1:1 word a|2:1 word b|2:2 eod |"},
        {u"a\n\r\n\rb", u"1:1 word a|4:1 word b|4:2 eod |"},
        {u"LOOKUP Feature lookups -> x->", u"1:1 kw0 LOOKUP|1:8 kw1 Feature|1:16 word lookups|1:24 op0 ->|"
                                           u"1:27 word x->|1:30 eod |"},
        {u"\t(a(", u"1:2 cmd (|1:3 word a|1:4 cmd (|1:5 eod |"},
        // A character above 255 is a word character, a column per UTF-16 unit.
        {u"\u5B57\u3000x \U0001F600y z",
         u"1:1 word \u5B57\u3000x|1:5 word \U0001F600y|1:9 word z|1:10 eod |"},
        // Line breaks inside a read text stay in it, a CR LF pair as its CR, and are counted.
        {u"{a\r\nb\rc\nd} e", u"1:1 braced a\rb\rc\nd|4:4 word e|4:5 eod |"},
        {u"{open\r\n", u"1:1 braced open\r|2:1 eod |"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Dump(c.Source), c.Dump) << std::string(c.Source.begin(), c.Source.end());
    }
}

TEST(Tokenizer, PrevIsSATellsWhetherSpaceCameBefore) {
    TTestTokenizer tokenizer;
    TTokenList<TTestToken> tokens;
    tokenizer.Tokenize(u"a  b(c\nd\r\n(\t(", &tokens);
    std::vector<bool> seen;
    for (const TTestToken* t = tokens.First(); t != tokens.Last(); t = TTokenList<TTestToken>::NextOf(t)) {
        seen.push_back(t->PrevIsSA);
    }
    // a, b (two blanks before), ( (none), c, d (a line break ended c), ( (a break ended d), ( (a TAB).
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, true, true, true}));
}

TEST(Tokenizer, TokensCarryTheirSourceIndexAndAReusedTokenizerStartsAfresh) {
    TTestTokenizer tokenizer;
    TTokenList<TTestToken> tokens;
    tokenizer.Tokenize(u"a\nb", &tokens);
    tokenizer.Tokenize(u"c", &tokens, 3);
    EXPECT_EQ(tokens.DumpToString(), u"1:1 word a|2:1 word b|2:2 eod |1:1 word c|1:2 eod |");
    std::vector<uint16_t> files;
    for (const TTestToken* t = tokens.First(); t != nullptr; t = TTokenList<TTestToken>::NextOf(t)) {
        files.push_back(t->fFileIndex);
    }
    EXPECT_EQ(files, (std::vector<uint16_t>{0, 0, 0, 3, 3}));
}

TEST(Tokenizer, GuardsRaiseTheTokenizerException) {
    TTestTokenizer tokenizer;
    TTokenList<TTestToken> tokens;
    // A handler that consumes nothing would repeat its token forever.
    try {
        tokenizer.Tokenize(u"a !", &tokens);
        ADD_FAILURE();
    } catch (const qm::ETokenizerException& e) {
        EXPECT_EQ(e.Message(), u"Unimplemented tokenizer input!");
    }
    try {
        tokenizer.ReadPastEnd();
        ADD_FAILURE();
    } catch (const qm::ETokenizerException& e) {
        EXPECT_EQ(e.Message(), u"Tokenizer out of data");
    }
}

TEST(TokenList, DumpOfAnEmptyListIsEmpty) {
    TTokenList<TTestToken> tokens;
    EXPECT_EQ(tokens.DumpToString(), u"");
}

} // namespace
} // namespace QM_UNITY_ID
