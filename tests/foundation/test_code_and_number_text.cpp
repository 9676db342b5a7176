/*
 * Checks the conversion of character codes and numbers to text and back, along with a few text
 * helpers. The code functions follow a process-wide display mode, and the display and locale
 * number functions follow the user format settings, while the invariant ones ignore them. Since
 * both are global, the fixture saves them before each test and restores them afterwards.
 */
#include "foundation/code_and_number_text.h"
#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::string TsU8(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

} // namespace

// Restores the code display mode and the user number format a test changes.
class TypesStrings : public ::testing::Test {
protected:
    void SetUp() override {
        fMode = CodeDisplayMode();
        fSettings = UserFormatSettings();
    }
    void TearDown() override {
        SetCodeDisplayMode(fMode);
        SetUserFormatSettings(fSettings);
    }
    static void UseGermanNumbers() {
        TFormatSettings s;
        s.DecimalSeparator = u',';
        s.ThousandSeparator = u'.';
        SetUserFormatSettings(s);
    }

private:
    uint8_t fMode = 1;
    TFormatSettings fSettings;
};

TEST_F(TypesStrings, CodesInEveryMode) {
    EXPECT_EQ(CodeDisplayMode(), 1); // the start-up mode
    EXPECT_TRUE(UseHexCodeNotation());
    EXPECT_EQ(CodeToText(65), u"$41");
    // Hex digits come in widths of two, four or six: 65 gives 41, 256 gives 0100 and 0x1F600 gives
    // 01F600.
    EXPECT_EQ(CodeToText(0x1F600), u"$01F600");
    EXPECT_EQ(CodeToText(0x20AC), u"$20AC");
    EXPECT_EQ(CodeToText(256), u"$0100");
    EXPECT_EQ(CodeRangeToText(65, 90), u"$41-$5A");
    // When the end lies below the start, only the first code is written: 90 is $5A.
    EXPECT_EQ(CodeRangeToText(90, 65), u"$5A");
    EXPECT_EQ(TextToCode(u" $41 "), 65);

    SetCodeDisplayMode(0);
    EXPECT_FALSE(UseHexCodeNotation());
    EXPECT_EQ(CodePrefix(), u"");
    EXPECT_EQ(CodeToText(65), u"65");
    EXPECT_EQ(TextToCode(u"41"), 41);
    // A "$" marks hex even in decimal mode, so "$41" is 65 where a bare "41" is 41. In mode 3 the
    // bare "41" is hex too, and -1 stands for text that can't be read.
    EXPECT_EQ(TextToCode(u"$41"), 65);

    SetCodeDisplayMode(2);
    EXPECT_EQ(CodeToText(65), u"0x41");

    SetCodeDisplayMode(3);
    EXPECT_EQ(CodePrefix(), u"");
    EXPECT_EQ(CodeToText(0x20AC), u"20AC");
    EXPECT_EQ(TextToCode(u"41"), 65);
    EXPECT_EQ(TextToCode(u"0x41"), 65);
    EXPECT_EQ(TextToCode(u"0X41"), -1);
    EXPECT_EQ(TextToCode(u"zz"), -1);
    EXPECT_EQ(TextToCode(u""), -1);
}

TEST_F(TypesStrings, NumbersInvariantAndDisplay) {
    UseGermanNumbers();
    EXPECT_EQ(IntToStrOrEmpty(-1), u"");
    EXPECT_EQ(IntToStrOrEmpty(12), u"12");
    EXPECT_EQ(FloatToStrInvariant(0.5), u"0.5");
    EXPECT_EQ(FloatToStrInvariant(2.0), u"2");
    EXPECT_EQ(FloatToStrInvariant(-1234.56789012345), u"-1234.5678901235");
    EXPECT_EQ(FloatToStrDisplay(1.23456), u"1,23");
    EXPECT_EQ(FloatToStrDisplay(1.23456, true), u"1,23456");

    double v = 0;
    EXPECT_TRUE(TryStrToFloatLocale(u"1,5", v));
    EXPECT_EQ(v, 1.5);
    // With the German settings the point is the thousand separator, and the locale parser rejects
    // it here instead of skipping it.
    EXPECT_FALSE(TryStrToFloatLocale(u"1.5", v));
    EXPECT_EQ(StrToFloatDefLocale(u"x", 3.0), 3.0);
    EXPECT_TRUE(TryStrToFloatInvariant(u"1.5", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(TryStrToFloatInvariant(u"1,5", v));
    EXPECT_EQ(StrToFloatInvariant(u"-0.25"), -0.25);
    EXPECT_EQ(StrToFloatDefInvariant(u"1,5", 9.0), 9.0);
    EXPECT_THROW(StrToFloatInvariant(u"1,5"), EConvertError);
}

TEST_F(TypesStrings, TextHelpers) {
    EXPECT_TRUE(ContainsTextEx(u"Glyph Name", u"name", false));
    EXPECT_FALSE(ContainsTextEx(u"Glyph Name", u"name", true));
    EXPECT_TRUE(ContainsTextEx(u"Glyph Name", u"Name", true));
    EXPECT_TRUE(ContainsTextEx(u"\u00C9TUDE", u"\u00E9t", false));
    // An empty search text counts as not found, unlike in a usual substring search.
    EXPECT_FALSE(ContainsTextEx(u"abc", u"", false));

    EXPECT_EQ(CollapseControlChars(u"a\r\n\tb"), u"a b");
    EXPECT_EQ(CollapseControlChars(u"\ta"), u"a");
    // A run of control characters becomes one space, and at either end of the text it vanishes.
    // The \x01 turns into a space and the real space after it stays, which gives the two spaces
    // before "c".
    EXPECT_EQ(CollapseControlChars(u"a\n\nb\x01 c\n"), u"a b  c");
    EXPECT_EQ(CollapseControlChars(u""), u"");
}

TEST_F(TypesStrings, SafeFormatExplainsInsteadOfRaising) {
    EXPECT_EQ(SafeFormat(u"%d glyphs", {5}), u"5 glyphs");
    // The text "five" doesn't fit %d. The conversion error is caught and described in the result,
    // with the format string included.
    EXPECT_EQ(TsU8(SafeFormat(u"%d glyphs", {u"five"})),
              "Format raised an EConvertError exception for %d glyphs Message: Format '%d glyphs' invalid or "
              "incompatible with argument");
    EXPECT_EQ(TsU8(SafeFormat(u"%s and %s", {u"one"})),
              "Format raised an EConvertError exception for %s and %s Message: No argument for format '%s "
              "and %s'");
}

} // namespace QM_UNITY_ID
