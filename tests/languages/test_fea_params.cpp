// The size feature's parameters, featureNames, cvParameters, and the name records and name strings
// they are written with.
#include "fea_parse_fixture.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
#include "layout/model/feature_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// "language/index text" of each name of the list, in order.
std::vector<std::string> NamesOf(const TNameInfoList& aList) {
    std::vector<std::string> result;
    for (const TNameInfo* name : aList) {
        result.push_back(std::to_string(name->LanguageID) + "/" + std::to_string(name->NameID) + " " +
                         Utf16ToUtf8(name->NameString));
    }
    return result;
}

class FEAParams : public qm::testing::TFEAParseFixture {
protected:
    // The size parameters live in the fixture font's feature set, so this reads what the latest
    // Parse stored there.
    TFeatureParamOpticalSize& Size() {
        return *fFont.FeatureSet()->FeatureParams()->OTLFFeatureParamOpticalSize();
    }
    // Joins design size, subfamily value, range start and range end in that order, so one string
    // comparison covers all four fields and a failure shows them together.
    std::string SizeText() {
        const TFeatureParamOpticalSize& size = Size();
        return std::to_string(size.DesignSize) + " " + std::to_string(size.SubfamilyValue) + " " +
               std::to_string(size.RangeStartAfter) + " " + std::to_string(size.RangeEndAt);
    }
};

TEST_F(FEAParams, SizeParametersAreDecipoints) {
    struct TCase {
        const char* Parameters;
        const char* Stored;
    };
    // A number with "." is points (times ten, halves to even); an integer is decipoints as written.
    const TCase cases[] = {
        {"parameters 10.0 0;", "100 0 0 0"},
        {"parameters 100 0;", "100 0 0 0"},
        {"parameters 10.5 3 80 139;", "105 3 80 139"},
        {"parameters 10.25 1 8.5 12.0;", "102 1 85 120"},
        {"parameters 10.35 1 0x50 $8B;", "104 1 80 139"},
        {"parameters 11.75 0;", "118 0 0 0"},
    };
    // 10.25 becomes 102.5 and goes down to the even 102, while 10.35 (103.5) and 11.75 (117.5) go
    // up to 104 and 118. The range takes the same rule, and 0x50 and $8B are both hexadecimal,
    // giving 80 and 139. Range values that are not written are stored as 0.
    for (const TCase& c : cases) {
        ASSERT_TRUE(Parse(std::string("feature size { ") + c.Parameters + " } size;")) << c.Parameters;
        EXPECT_EQ(SizeText(), c.Stored) << c.Parameters;
    }
}

TEST_F(FEAParams, SizeFeatureErrors) {
    struct TCase {
        const char* Source;
        const char* Error;
    };
    // Columns count from 1, so the first statement after "feature size { " stands at 16. A
    // subfamily value of 0 must be followed directly by ";", which is why the next 0, at column
    // 34, is refused. The end of file is reported one past the last character: 31 characters give
    // column 32.
    const TCase cases[] = {
        {"feature size { parameters 10.0 0 0 0; } size;",
         "error 1:34 Syntax error: \";\" expected but \"0\" found"},
        {"feature size { parameters ten 0; } size;", "error 1:27 Syntax error: Unexpected \"ten\""},
        {"feature size { sub a by b; } size;", "error 1:16 Syntax error: Unexpected keyword \"sub\""},
        {"feature size { sizename \"x\"; } size;", "error 1:16 Syntax error: Unexpected \"sizename\""},
        {"feature liga { parameters 10 0; } liga;", "error 1:16 Syntax error: The parameters statement is "
                                                    "only supported in the optical size feature (size)"},
        {"feature size { parameters 10 0;",
         "error 1:32 Syntax error: Declaration expected but end of file found"},
    };
    for (const TCase& c : cases) {
        EXPECT_FALSE(Parse(c.Source)) << c.Source;
        EXPECT_EQ(FirstError(), c.Error) << c.Source;
    }
}

TEST_F(FEAParams, SizeMenuNames) {
    ASSERT_TRUE(Parse("feature size { parameters 10.0 3 80 139;\n sizemenuname \"Regular\";\n"
                      " sizemenuname 1 0 0 \"Mac\";\n sizemenuname 3 1 0x407 \"Normal\";\n"
                      " sizemenuname 3 1 1033 \"Text\"; } size;"));
    // A name without numbers gets language 1033. "Text" has the same language, so it replaces
    // "Regular" and keeps its place ahead of 1031 (0x407). The platform 1 name is dropped and
    // leaves just the warning.
    EXPECT_EQ(NamesOf(*Size().Names()), (std::vector<std::string>{"1033/0 Text", "1031/0 Normal"}));
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{
                  "warning 3:15 Ignoring obsolete name platform; only Windows platform (3) is used"}));
}

TEST_F(FEAParams, FeatureNamesOfAStylisticSet) {
    ASSERT_TRUE(Parse("feature ss02 { featureNames { name \"Alt a\"; name 3 1 0x0407 \"Alternativ\";\n"
                      "name \"Alternate a\"; name 1 \"Mac\"; }; sub a by a.1; } ss02;"));
    // The list is filled by set number, 2 for ss02, and the same number comes back as the NameID
    // of each entry.
    TNameInfoList names;
    fFont.FeatureSet()->FeatureParams()->OTLFFeatureParamStylisticSets()->GetNamesByStylisticSet(2, names);
    // "Alternate a" replaces "Alt a" because both have the default language; the German name
    // between them is untouched.
    EXPECT_EQ(NamesOf(names), (std::vector<std::string>{"1033/2 Alternate a", "1031/2 Alternativ"}));
    // The warning points at the word "name" in column 21, whereas the one for sizemenuname points
    // at the platform number itself.
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{
                  "warning 2:21 Ignoring obsolete name platform; only Windows platform (3) is used"}));
}

TEST_F(FEAParams, CharacterVariantParameters) {
    ASSERT_TRUE(Parse("feature cv07 { cvParameters {\n"
                      " FeatUILabelNameID { name \"Label\"; };\n"
                      " FeatUITooltipTextNameID { name \"Tip\"; };\n"
                      " SampleTextNameID { name 3 1 0x409 \"Sample\"; };\n"
                      " ParamUILabelNameID { name \"First\"; };\n"
                      " ParamUILabelNameID { name \"Second\"; };\n"
                      " Character 0x5DDE 0x5DDF 97 0x5DDE;\n"
                      " Character 98; };\n"
                      " sub a by a.2; } cv07;"));
    // Items counts from 0, so cv07 is entry 6.
    const TCharacterVariant* variant =
        fFont.FeatureSet()->FeatureParams()->OTLFFeatureParamCharacterVariants()->Items()->Items(6);
    // The NameID tells the kinds of label apart: 1 for the feature label, 2 for the tooltip, 3 for
    // the sample text, and from 100 upward for the parameter labels in the order they are written.
    EXPECT_EQ(NamesOf(*variant->Names()),
              (std::vector<std::string>{"1033/1 Label", "1033/2 Tip", "1033/3 Sample", "1033/100 First",
                                        "1033/101 Second"}));
    std::vector<int32_t> characters;
    for (int32_t i = 0; i < variant->Characters()->Count(); ++i) {
        characters.push_back(variant->Characters()->Items(i));
    }
    // One Character statement may carry several values and further statements append to the same
    // list. The second 0x5DDE is not stored again, so five written values leave four.
    EXPECT_EQ(characters, (std::vector<int32_t>{0x5DDE, 0x5DDF, 97, 98}));
}

TEST_F(FEAParams, ParameterStatementErrors) {
    struct TCase {
        const char* Source;
        const char* Error;
    };
    const TCase cases[] = {
        // featureNames only in ss01-ss20 (passed over elsewhere, its "{" then unexpected); cvParameters
        // only in cv01-cv99.
        {"feature ss21 { featureNames { name \"x\"; }; } ss21;", "error 1:29 Syntax error: Unexpected \"{\""},
        {"feature ss05 { featurenames { name \"x\"; }; } ss05;",
         "error 1:16 Syntax error: Unexpected \"featurenames\""},
        {"feature cv01 { featureNames { name \"x\"; }; } cv01;",
         "error 1:16 Syntax error: Unexpected \"featureNames\""},
        {"feature cv01 { cvParameters { Label { name \"x\"; }; }; } cv01;",
         "error 1:31 Syntax error: Unexpected \"Label\""},
        {"feature ss01 { featureNames { nam \"x\"; }; } ss01;",
         "error 1:31 Syntax error: Unexpected \"nam\""},
        {"feature ss01 { featureNames { name 3 1 1033 1 \"x\"; }; } ss01;",
         "error 1:45 Syntax error: Unexpected \"1\""},
        {"feature ss01 { featureNames { name 70000 \"x\"; }; } ss01;",
         "error 1:36 Syntax error: Value out of bounds (0..65535)"},
        {"feature ss01 { featureNames { name 09 \"x\"; }; } ss01;",
         "error 1:36 Syntax error: Unexpected \"09\""},
        {"feature ss01 { featureNames { name \"x\" }; } ss01;",
         "error 1:40 Syntax error: \";\" expected but \"}\" found"},
        {"feature ss01 { featureNames { name \"x\"; } } ss01;",
         "error 1:43 Syntax error: \";\" expected but \"}\" found"},
        {"feature cv01 { cvParameters { Character 0xZZ; }; } cv01;",
         "error 1:41 Syntax error: Unexpected \"0xZZ\""},
    };
    // Statements inside the inner block start at column 31. Three numbers at most may precede the
    // string, so the fourth, at column 45, is refused. "featurenames" fails in ss05, where the
    // block is allowed, because this word is matched with its exact letter case, unlike the
    // keywords.
    for (const TCase& c : cases) {
        EXPECT_FALSE(Parse(c.Source)) << c.Source;
        EXPECT_EQ(FirstError(), c.Error) << c.Source;
    }
}

TEST_F(FEAParams, NameStringEscapes) {
    struct TCase {
        const char* Text;
        std::u16string Stored;
        const char* Message;
    };
    // An escape takes four hexadecimal digits and no more, so "\0042C" is B followed by a literal
    // C. With fewer digits, "\41" still yields A but draws a warning. A line break inside the
    // string is dropped. Each message stands at column 36, where the string opens, not at the
    // escape.
    const TCase cases[] = {
        {"\"Caf\\00E9\"", u"Caf\u00E9", ""},
        {"\"A\\00e9\\0042C\"", u"A\u00E9BC", ""},
        {"\"line\nbreak\"", u"linebreak", ""},
        {"\"ab\\41\"", u"abA", "warning 1:36 Expecting four hexadecimal numbers"},
        {"\"nul\\0000\"", u"", "error 1:36 Syntax error: Invalid special character sequence"},
        {"\"bad\\00G1\"", u"", "error 1:36 Syntax error: Invalid special character sequence"},
        {"\"end\\\"", u"", "warning 1:36 Expecting four hexadecimal numbers"},
    };
    for (const TCase& c : cases) {
        const bool parsed =
            Parse(std::string("feature ss01 { featureNames { name ") + c.Text + "; }; } ss01;");
        // An empty Stored marks a case whose parse must fail.
        EXPECT_EQ(parsed, !c.Stored.empty()) << c.Text;
        if (parsed) {
            TNameInfoList names;
            fFont.FeatureSet()->FeatureParams()->OTLFFeatureParamStylisticSets()->GetNamesByStylisticSet(
                1, names);
            ASSERT_EQ(names.Count(), 1) << c.Text;
            EXPECT_EQ(names.Items(0)->NameString, c.Stored) << c.Text;
        }
        const std::vector<std::string> warnings = Warnings();
        // Warnings() also returns errors here, and just the first message is compared. The case
        // ending in a backslash therefore expects the warning, although its parse fails as well.
        EXPECT_EQ(warnings.empty() ? std::string() : warnings.front(), c.Message) << c.Text;
    }
}

} // namespace
} // namespace QM_UNITY_ID
