/*
 * Checks the formatting of argument lists by directives of the form %index:width.precision and a
 * letter, and the plain text of single arguments. The tables hold finished results: each Format
 * call runs while its table is built, and the loop afterwards only compares, in UTF-8 so that a
 * failure is readable. Bad directives and unsuitable arguments are expected to raise
 * EConvertError.
 */
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::string Utf8Of(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

TFormatSettings GermanNumberSettings() {
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    return s;
}

// Returns the text of the conversion error, or a marker when nothing was thrown, so that a missing
// error fails the comparison too. Other exceptions pass through.
std::u16string FormatErrorMessageOf(std::u16string_view format, std::initializer_list<TVarRec> args) {
    try {
        Format(format, args);
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return u"(no error)";
}

} // namespace

TEST(Format, IntegersWidthsAndPrecision) {
    // A star takes its number from the arguments, before the value, and a negative width aligns to
    // the left: -5 and 1 give "1    ". Hexadecimal keeps the argument's own width, so a 32-bit -1
    // has 8 digits and a 64-bit value up to 16.
    const struct {
        std::u16string expected;
        std::u16string actual;
    } cases[] = {
        {u"A has 3 glyphs", Format(u"%s has %d glyphs", {u"A", 3})},
        {u"   42|42   |", Format(u"%5d|%-5d|", {42, 42})},
        {u"-005", Format(u"%.3d", {-5})},
        {u"0007", Format(u"%.*d", {4, 7})},
        {u"    1|1    |", Format(u"%*d|%*d|", {5, 1, -5, 1})},
        {u"-9223372036854775808", Format(u"%d", {INT64_MIN})},
        {u"18446744073709551615", Format(u"%d", {UINT64_MAX})},
        {u"FF|00FF|FFFFFFFF", Format(u"%x|%.4x|%x", {255, 255, -1})},
        {u"FFFFFFFEFFFFFFFF", Format(u"%x", {static_cast<long long>(-4294967297LL)})},
        {u"4294967295", Format(u"%u", {-1})},
        {u"1 0", Format(u"%d %d", {true, false})},
        {u"7", Format(u"%D", {7})},
        {u"100%", Format(u"%d%%", {100})},
        {u"0000000000001234", Format(u"%p", {reinterpret_cast<const void*>(0x1234)})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Of(c.actual), Utf8Of(c.expected));
    }
}

TEST(Format, TextAndIndexes) {
    EXPECT_EQ(Format(u"%1:s %0:s", {u"a", u"b"}), u"b a");
    // After an indexed directive the next plain one takes the following argument.
    EXPECT_EQ(Format(u"%1:s %s %0:s", {u"a", u"b", u"c"}), u"b c a");
    // For text the precision is a maximum length: "abcdef" is cut to "ab".
    EXPECT_EQ(Format(u"[%.2s][%-4s][%4s]", {u"abcdef", u"ab", u"ab"}), u"[ab][ab  ][  ab]");
    // The bytes of a std::string are read as UTF-8, two of them making one character here. The
    // char32_t lies above U+FFFF and becomes two UTF-16 units.
    EXPECT_EQ(Format(u"%s%s%s", {std::string("\xC3\xA9"), char16_t(u'x'), char32_t(0x1F600)}),
              u"\u00E9x\U0001F600");
    EXPECT_EQ(Format(u"%s", {std::u16string_view(u"view")}), u"view");
}

TEST(Format, FloatingPoint) {
    // Must come before the table, whose calls without settings of their own already run while it
    // is built.
    SetUserFormatSettings(TFormatSettings{});
    // Halves round away from zero, and a result rounded to zero loses its minus sign. For %e the
    // precision counts all significant digits, so 3 gives 1.23E-004. For %g it also decides on the
    // exponent: 1234.5 with 3 digits becomes 1.23E3. Very large values get an exponent even with
    // %f.
    const struct {
        std::u16string expected;
        std::u16string actual;
    } cases[] = {
        {u"1.50", Format(u"%f", {1.5})},
        {u"0.3", Format(u"%.1f", {0.25})}, // half away from zero
        {u"3|-3", Format(u"%.0f|%.0f", {2.5, -2.5})},
        {u"2.000", Format(u"%.*f", {3, 2.0})},
        {u"0.00", Format(u"%f", {-0.001})},
        {u"100000000000000000.00", Format(u"%f", {1e17})},
        {u"1.234E25", Format(u"%f", {1.234e25})},
        {u"1.23450000000000E+003", Format(u"%e", {1234.5})},
        {u"1.23E-004", Format(u"%.3e", {0.000123})},
        {u"0.00000000000000E+000", Format(u"%e", {0.0})},
        {u"0.5|1E20|1E-5|0.0001|123456", Format(u"%g|%g|%g|%g|%g", {0.5, 1e20, 1e-5, 0.0001, 123456.0})},
        {u"1.23E3|-2.5", Format(u"%.3g|%g", {1234.5, -2.5})},
        {u"1,234,567.89|1,234", Format(u"%n|%.0n", {1234567.891, 1234.0})},
        {u"1,234.50", Format(u"%m", {1234.5})},
        {u"  1.5", Format(u"%5.1f", {1.5})},
        {u"NAN|INF|-INF", Format(u"%f|%g|%e", {std::nan(""), HUGE_VAL, -HUGE_VAL})},
        {u"1,50|1.234,50|2,5E-7", Format(u"%.2f|%n|%g", {1.5, 1234.5, 2.5e-7}, GermanNumberSettings())},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Of(c.actual), Utf8Of(c.expected));
    }
}

TEST(Format, BadFormatsAndArgumentsRaiseConvertError) {
    // The message quotes the whole format text, not just the failing directive.
    EXPECT_EQ(FormatErrorMessageOf(u"%d", {u"x"}), u"Format '%d' invalid or incompatible with argument");
    EXPECT_EQ(FormatErrorMessageOf(u"%d %d", {1}), u"No argument for format '%d %d'");
    EXPECT_EQ(FormatErrorMessageOf(u"%5:d", {1}), u"No argument for format '%5:d'");
    // Each is given the single integer 1. With %*d that 1 is used up as the width and no value is
    // left; "abc%" and "%.5" end before their letter.
    for (std::u16string_view bad : {u"%s", u"%f", u"%p", u"abc%", u"%z", u"%*d", u"%2000000d", u"%.5"}) {
        EXPECT_THROW(Format(bad, {1}), EConvertError) << Utf8Of(std::u16string(bad));
    }
    EXPECT_THROW(Format(u"%*d", {u"x", 1}), EConvertError);
    // Nothing is converted to fit: a fraction is no integer, and a boolean is no text, although %d
    // accepts one.
    EXPECT_THROW(Format(u"%d", {1.5}), EConvertError);
    EXPECT_THROW(Format(u"%s", {true}), EConvertError);
}

TEST(Format, VarRecToStringShowsEveryKind) {
    EXPECT_EQ(VarRecToString(TVarRec(-3)), u"-3");
    EXPECT_EQ(VarRecToString(TVarRec(7u)), u"7");
    // Here a boolean is a word, while %d shows it as 1 or 0.
    EXPECT_EQ(VarRecToString(TVarRec(true)), u"True");
    EXPECT_EQ(VarRecToString(TVarRec(u"t")), u"t");
    EXPECT_EQ(VarRecToString(TVarRec("u")), u"u");
    EXPECT_EQ(VarRecToString(TVarRec(char16_t(u'c'))), u"c");
    // Pointers are padded to 16 hexadecimal digits.
    EXPECT_EQ(VarRecToString(TVarRec(reinterpret_cast<const void*>(0xAB))), u"00000000000000AB");
}

} // namespace QM_UNITY_ID
