// otlfd feature parameter blocks through the compiler front: what the size, stylistic-set and
// character-variant bodies put into the feature set's parameters, and the messages (text and position)
// of malformed blocks and references.
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/unicode/character_selection.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;

// Runs otlfd source through TOpenTypeCompiler and keeps the result as fixture state: the feature
// set in fSet and the messages in fMessages. A test calls Compile() first, and reads Params() only
// once that returned true, which is why the tests use ASSERT_TRUE there. Names() and FirstError()
// turn results into plain strings, so a failed comparison prints the whole value.
class OTLFDParamsTest : public ::testing::Test {
protected:
    OTLFDParamsTest() {
        // The sources in these tests name no glyph, so no expected value depends on these three or
        // on their order.
        for (const char16_t* name : {u".notdef", u"a", u"b"}) {
            fFont.AddGlyph()->fName = name;
        }
    }

    // Compiles the source; the messages of every level are kept as "level line:col text".
    bool Compile(const std::string& aSource) {
        // Messages of an earlier call are dropped, so fMessages describes the latest source alone.
        fMessages.clear();
        TOpenTypeCompiler front(fFont.FeatureSet());
        front.fFontContainer = &fFont;
        // The callback captures this, but front is a local of this call, so it cannot outlive the
        // fixture. The last argument is ignored.
        front.Output()->SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                            int32_t aLine, int32_t aCol, const std::u16string&) {
            // Indexed with the numeric value of the level, so the order of these words must match
            // the order of the TCompilerMessageLevel enumerators.
            static const char* const kLevels[] = {"info", "hint", "warning", "error", "status"};
            // Info and status messages are dropped here; what remains in fMessages is hints,
            // warnings and errors.
            if (aLevel == TCompilerMessageLevel::cmlInfo || aLevel == TCompilerMessageLevel::cmlStatus) {
                return;
            }
            // A syntax error on the second line at column 10 is stored as "error 2:10 Syntax
            // error: ...". FirstError() relies on the level word and one space coming first.
            fMessages.push_back(std::string(kLevels[static_cast<int>(aLevel)]) + " " + std::to_string(aLine) +
                                ":" + std::to_string(aCol) + " " + Utf16ToUtf8(aMessage));
        });
        front.CompileFeatureSet(TOpenTypeCompilerType::dcOTLFD, Utf8ToUtf16(aSource), fSet);
        // Both conditions count: a success status without a feature set would leave Params() with
        // a null pointer to follow.
        return front.CompileStatus() == TCompileStatus::csSucceeded && fSet != nullptr;
    }

    // The first error, or "none".
    std::string FirstError() const {
        // Hints and warnings that came before the error are passed over, so the expected texts
        // need not mention them.
        for (const std::string& message : fMessages) {
            if (message.starts_with("error ")) {
                // Six is the length of "error " with its space, so "error 2:10 Syntax error"
                // becomes "2:10 Syntax error", the form used in TParamsError::Error.
                return message.substr(6);
            }
        }
        return "none";
    }

    // Writes each entry as NameID/LanguageID and text, joined by ", " in list order, such as
    // "1/1033 First, 1/1036 Premier". An empty list gives an empty string, and a changed order
    // fails the comparison.
    static std::string Names(const TNameInfoList& aList) {
        std::string text;
        for (const TNameInfo* name : aList) {
            text += (text.empty() ? "" : ", ") + std::to_string(name->NameID) + "/" +
                    std::to_string(name->LanguageID) + " " + Utf16ToUtf8(name->NameString);
        }
        return text;
    }

    // Dereferences fSet without a check, so it must follow a successful Compile().
    TFeatureParams* Params() const { return fSet->FeatureParams(); }

    // Declared before fSet and therefore destroyed after it, so the font is still alive while the
    // compiled set is torn down.
    TFontContainer fFont;
    std::unique_ptr<TOpenTypeFeatureSet> fSet;
    std::vector<std::string> fMessages;
};

// Repeated statements follow two rules: a second designsize replaces the first, while a second
// name for the same language is ignored.
TEST_F(OTLFDParamsTest, SizeBlockFillsAllFieldsAndNamesPerLanguage) {
    ASSERT_TRUE(Compile("script latn { feature Sz; }\n"
                        "feature Sz size { params P; }\n"
                        "params P sizeparams {\n"
                        "  designsize 100; subfamily 3; range 80 139;\n"
                        "  name 1033 \"Text Size\"; name 1031 Textgroesse; name 1033 Again;\n"
                        "  designsize 110;\n"
                        "}\n"))
        << ::testing::PrintToString(fMessages);
    const TFeatureParamOpticalSize* size = Params()->OTLFFeatureParamOpticalSize();
    // The block says 100 and later 110; the later value stands.
    EXPECT_EQ(size->DesignSize, 110);
    EXPECT_EQ(size->SubfamilyValue, 3);
    EXPECT_EQ(size->RangeStartAfter, 80);
    EXPECT_EQ(size->RangeEndAt, 139);
    // The names of a size block carry NameID 0. "Again" is missing because language 1033 already
    // had "Text Size".
    EXPECT_EQ(Names(*size->Names()), "0/1033 Text Size, 0/1031 Textgroesse");
}

// Also covers a quoted block name with a space in it and the keyword written as NAME, which is
// accepted like the lower-case one.
TEST_F(OTLFDParamsTest, StylisticSetKeepsTheFirstTextOfALanguage) {
    ASSERT_TRUE(
        Compile("script latn { feature S1; feature S3; }\n"
                "feature S1 ss01 { params \"Set one\"; }\n"
                "feature S3 ss03 { params Three; }\n"
                "params \"Set one\" ssetparams { name 1033 First; name 1033 Second; name 1036 Premier; }\n"
                "params Three ssetparams { NAME 1033 \"Third set\"; }\n"))
        << ::testing::PrintToString(fMessages);
    TNameInfoList one;
    // Takes the number from the tag, so ss01 is 1 and ss03 is 3; the same number appears as the
    // NameID of each entry.
    Params()->OTLFFeatureParamStylisticSets()->GetNamesByStylisticSet(1, one);
    EXPECT_EQ(Names(one), "1/1033 First, 1/1036 Premier");
    TNameInfoList three;
    Params()->OTLFFeatureParamStylisticSets()->GetNamesByStylisticSet(3, three);
    EXPECT_EQ(Names(three), "3/1033 Third set");
}

// The kind of a name is told by its NameID: 1 for label, 2 for tooltip, 3 for sampletext, and from
// 100 upwards for the variant blocks in source order.
TEST_F(OTLFDParamsTest, CharacterVariantNumbersItsNamesAndKeepsItsCharacters) {
    ASSERT_TRUE(Compile("script latn { feature C; feature E; }\n"
                        "feature C cv02 { params V; }\n"
                        "feature E cv05 { params Empty; }\n"
                        "params V cvarparams {\n"
                        "  label { name 1033 Lbl; }\n"
                        "  tooltip { name 1033 Tip; name 1033 Ignored; }\n"
                        "  sampletext { name 1033 Sample; }\n"
                        "  variant { name 1033 First; }\n"
                        "  variant { }\n"
                        "  variant { name 1033 Third; name 1031 Dritte; }\n"
                        "  characters [ 65 0 1114111 ];\n"
                        "  characters [ ];\n"
                        "}\n"
                        "params Empty cvarparams { }\n"))
        << ::testing::PrintToString(fMessages);
    // Items() counts from zero while tags count from one, so cv02 is item 1 and cv05, checked
    // further down, is item 4.
    const TCharacterVariant* variant = Params()->OTLFFeatureParamCharacterVariants()->Items()->Items(1);
    // The second variant block is empty but still uses up number 101, so the third one gets 102.
    // "Ignored" is absent because the tooltip already had a text for 1033.
    EXPECT_EQ(Names(*variant->Names()),
              "1/1033 Lbl, 2/1033 Tip, 3/1033 Sample, 100/1033 First, 102/1033 Third, 102/1031 Dritte");
    // The empty second characters list adds nothing and does not clear the three values of the
    // first.
    ASSERT_EQ(variant->Characters()->Count(), 3);
    EXPECT_EQ(variant->Characters()->Items(0), 65);
    EXPECT_EQ(variant->Characters()->Items(1), 0);
    // 1114111 in the source is 0x10FFFF, the highest value accepted; the error table holds 1114112
    // as the first one refused.
    EXPECT_EQ(variant->Characters()->Items(2), 0x10FFFF);
    EXPECT_TRUE(Params()->OTLFFeatureParamCharacterVariants()->Items()->Items(4)->IsEmpty());
    EXPECT_EQ(FirstError(), "none");
}

// The feature names its block one line before the block is declared, so the reference has to be
// resolved later than it is read.
TEST_F(OTLFDParamsTest, ReferenceBeforeDeclarationAndUnreferencedBlocks) {
    ASSERT_TRUE(Compile("script latn { feature S; }\n"
                        "feature S ss02 { params Later; }\n"
                        "params Later ssetparams { name 1033 Named; }\n"
                        "params Spare sizeparams { }\n"))
        << ::testing::PrintToString(fMessages);
    TNameInfoList names;
    Params()->OTLFFeatureParamStylisticSets()->GetNamesByStylisticSet(2, names);
    EXPECT_EQ(Names(names), "2/1033 Named");
    // An unreferenced block does not fail the compile. The position is that of the name: "params "
    // fills seven columns, so "Spare" starts at 8.
    EXPECT_NE(
        std::find(fMessages.begin(), fMessages.end(), "warning 4:8 Unreferenced FeatureParam \"Spare\""),
        fMessages.end())
        << ::testing::PrintToString(fMessages);
}

// One malformed source with the single error it must give. Numeric limits are tested with the
// first value outside, such as 65536 for the range 0..65535.
struct TParamsError {
    const char* Source;
    // Compared with the whole result of FirstError(), so it starts with the position and leaves
    // out the word "error".
    const char* Error;
};

// Each source follows "script latn { feature F; }\n" (line 1); "feature F ss01 { params P; }" is line 2
// where a source needs it.
const TParamsError kParamsErrors[] = {
    {"params P Sizeparams { }",
     "2:10 Syntax error: \"Sizeparams\" is not a valid <FeatureParams> identifier"},
    {"params P { }", "2:10 Syntax error: Unexpected \"{\""},
    {"params +x sizeparams { }", "2:8 Syntax error: \"+x\" is not a valid FeatureParams name"},
    {"params ; sizeparams { }", "2:8 Syntax error: \"<identifier>\" expected but \";\" found"},
    {"params P sizeparams { designsize 65536; }", "2:34 Syntax error: Value out of bounds (0..65535)"},
    {"params P sizeparams { subfamily -1; }", "2:33 Syntax error: Value out of bounds (0..65535)"},
    {"params P sizeparams { range 10 x; }", "2:32 Syntax error: Unexpected \"x\""},
    {"params P sizeparams { name 1033; }", "2:32 Syntax error: Unexpected \";\""},
    {"params P sizeparams { label 1033; }", "2:23 Syntax error: Unexpected keyword \"label\""},
    {"params P sizeparams { designsize 10 }", "2:37 Syntax error: \";\" expected but \"}\" found"},
    {"params P ssetparams { name 70000 X; }", "2:28 Syntax error: Value out of bounds (0..65535)"},
    {"params P ssetparams { designsize 1; }", "2:23 Syntax error: Unexpected keyword \"designsize\""},
    {"params P cvarparams { characters [ 1114112 ]; }",
     "2:36 Syntax error: Value out of bounds (0..1114111)"},
    {"params P cvarparams { characters [ 1 ] }", "2:40 Syntax error: \";\" expected but \"}\" found"},
    {"params P cvarparams { label name 1033 X; }",
     "2:29 Syntax error: \"{\" expected but keyword \"name\" found"},
    {"params P cvarparams { variant { x } }", "2:33 Syntax error: Unexpected \"x\""},
    {"params P ssetparams { }\nparams P ssetparams { }",
     "3:8 Syntax error: FeatureParam \"P\" already declared at: 2:8"},
    {"feature F ss01 { params P; params P; }\nparams P ssetparams { }",
     "2:28 Syntax error: Feature \"F\" already has parameters"},
    {"feature F ss01 { params P }", "2:27 Syntax error: \";\" expected but \"}\" found"},
    {"feature F ss01 { params Missing; }", "2:18 Syntax error: Undeclared FeatureParam \"Missing\""},
    {"feature F ss01 { params P; }\nparams P sizeparams { }",
     "2:18 Syntax error: FeatureParam mismatch \"P\" for feature \"F\""},
    {"params P sizeparams { designsize", "2:33 Syntax error: Declaration expected but end of file found"},
};

// Joins the Compile() fixture with a table row; each row runs as a test of its own with a fresh
// font and empty messages.
class OTLFDParamsErrors : public OTLFDParamsTest, public ::testing::WithParamInterface<TParamsError> {};

TEST_P(OTLFDParamsErrors, StopsWithThePositionedMessage) {
    // EXPECT rather than ASSERT, so the error text is still compared and the messages printed when
    // a source compiles unexpectedly.
    EXPECT_FALSE(Compile(std::string("script latn { feature F; }\n") + GetParam().Source));
    EXPECT_EQ(FirstError(), GetParam().Error) << ::testing::PrintToString(fMessages);
}

INSTANTIATE_TEST_SUITE_P(Table, OTLFDParamsErrors, ::testing::ValuesIn(kParamsErrors),
                         [](const ::testing::TestParamInfo<OTLFDParamsErrors::ParamType>& aInfo) {
                             // Test names may not hold the spaces and braces of the sources, so
                             // the zero-based row index is used: Case0 is the "Sizeparams" row. A
                             // row inserted in the middle renumbers those after it.
                             return "Case" + std::to_string(aInfo.index);
                         });

} // namespace
} // namespace QM_UNITY_ID
