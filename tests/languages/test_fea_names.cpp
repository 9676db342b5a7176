/*
 * Checks two kinds of name test against literal tables: whether a word is a feature-file keyword,
 * and whether a string is a valid name. The keyword test is also run over the tokenizer's own
 * keyword table, so a keyword added there must be recognised here too. Valid names go through both
 * entry points, which must agree on each case.
 */
#include "languages/fea/fea_tokens.h"
#include "languages/writers/fea_names.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(FeaNames, KeywordsMatchInAnyLetterCase) {
    for (const char16_t* word :
         {u"sub", u"Sub", u"SUB", u"markClass", u"markclass", u"MARKCLASS", u"NULL", u"null", u"exclude_dflt",
          u"EXCLUDE_DFLT", u"includeDFLT", u"useextension"}) {
        EXPECT_TRUE(IsFeatureFileKeyword(word))
            << std::string(word, word + std::char_traits<char16_t>::length(word));
    }
    // Near misses show that the whole word is compared: a prefix, an added letter and a trailing
    // space all fail, and "DFLT" alone fails although "includeDFLT" passes.
    for (const char16_t* word :
         {u"markClassX", u"", u"su", u"subs", u"lookupflags", u"DFLT", u"a", u"feature "}) {
        EXPECT_FALSE(IsFeatureFileKeyword(word))
            << std::string(word, word + std::char_traits<char16_t>::length(word));
    }
}

TEST(FeaNames, EveryKeywordOfTheTokenizerIsAKeyword) {
    for (int32_t i = 0; i < kFEAKeywordCount; ++i) {
        EXPECT_TRUE(IsFeatureFileKeyword(FEAKeywordText(static_cast<TFEAKeyword>(i)))) << i;
    }
}

TEST(FeaNames, ValidNames) {
    struct TCase {
        std::u16string Name;
        bool Valid;
    };
    const TCase cases[] = {
        {u"a", true},
        {u".notdef", true},
        {u"_x", true},
        {u"A.sc", true},
        {u"f_f_i", true},
        {u"a*+-.0123456789\\^_|~Zz", true},
        {std::u16string(63, u'a'), true},
        {std::u16string(64, u'a'), false},
        {u"", false},
        {u"1a", false},
        {u"-a", false},
        {u"*a", false},
        {u"\\a", false},
        {u"a b", false},
        {u"a@", false},
        {u"a'", false},
        {u"a\"", false},
        {u"a#", false},
        {u"a;", false},
        {u"a\u00e9", false},
        {u"\u00e9", false},
        {u"a\u0100", false},
        {u"a\u012e", false},
    };
    // U+012E has the low byte 0x2E, which is ".", so a check that cut characters to eight bits
    // would wrongly accept it.
    for (const TCase& c : cases) {
        // Narrowed for the failure message; the checks use the full UTF-16 name.
        const std::string shown(c.Name.begin(), c.Name.end());
        EXPECT_EQ(IsValidFeatureFileName(c.Name), c.Valid) << shown;
        EXPECT_EQ(IsValidFeatureFileNameEx(c.Name, true), c.Valid) << shown;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
