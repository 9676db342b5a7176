/*
 * Checks number formatting and parsing against tables of worked results and then against Python.
 * Format settings are passed explicitly except where the user settings are themselves under test,
 * so the machine's locale does not affect the tables. For the Python comparisons the values go in
 * one per line, and line i of the output is matched with value i. That pairing holds only if the
 * script prints exactly one line per value, so the counts are compared first.
 */
#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::string Utf8Of(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

// The two separators change roles against the plain settings, so a fixed point or comma in the
// code would show up in the result.
TFormatSettings GermanNumberSettings() {
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    return s;
}

const TFormatSettings kPlainSettings{};

// Runs a Python script (fontTools' interpreter) and returns what it prints.
std::string RunPythonOracle(const std::string& script, const std::string& input) {
    return qm::testing::RunPythonScript(script, {}, input);
}

std::vector<std::string> SplitOutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // The newline after the last line adds no empty entry, so the count equals the number of lines
    // printed.
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Fifteen significant digits are kept, which turns 0.1 + 0.2 into "0.3". Fixed or scientific form
// is chosen after rounding: 999999999999999.9 rounds up to a sixteenth digit and becomes "1E15".
// On the small side 0.0001 stays fixed and 0.00001 does not. Negative zero loses its sign.
TEST(NumberFormat, FloatToStrKnownResults) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100, "100"},
        {-1.5, "-1.5"},
        {1234567890.123456789, "1234567890.12346"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {999999999999999.9, "1E15"},
        {1e100, "1E100"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-10, "-1.5E-10"},
        {std::nan(""), "NAN"},
        {HUGE_VAL, "INF"},
        {-HUGE_VAL, "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Of(FloatToStr(c.value, kPlainSettings)), c.expected) << c.value;
    }
    EXPECT_EQ(FloatToStr(-2.5, GermanNumberSettings()), u"-2,5");
}

TEST(NumberFormat, FloatToStrF) {
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffFixed, 6, 2, kPlainSettings), u"1234.57");
    // Rounded to four significant digits first, then shown with two decimals.
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffFixed, 4, 2, kPlainSettings), u"1235.00");
    // The value has 21 digits before the point, more than the 15 asked for, so the fixed format
    // gives way to scientific form.
    EXPECT_EQ(FloatToStrF(1e20, TFloatFormat::ffFixed, 15, 2, kPlainSettings), u"1E20");
    EXPECT_EQ(FloatToStrF(1234567.5, TFloatFormat::ffNumber, 18, 1, kPlainSettings), u"1,234,567.5");
    // Rounding comes before grouping: -999.5 becomes -1000, and only then is there a thousand to
    // separate.
    EXPECT_EQ(FloatToStrF(-999.5, TFloatFormat::ffNumber, 18, 0, kPlainSettings), u"-1,000");
    // The precision 4 counts all digits of the mantissa, and the last argument sets the least
    // number of exponent digits.
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffExponent, 4, 2, kPlainSettings), u"1.235E+03");
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffCurrency, 18, 2, GermanNumberSettings()), u"1.234,50");
    EXPECT_EQ(FloatToStrF(0.5, TFloatFormat::ffGeneral, 15, 0, kPlainSettings), u"0.5");
}

TEST(NumberFormat, FormatFloatPatternTable) {
    // Columns: 1234, -1234, 0.5, 0.
    const struct {
        // Semicolons separate the patterns for positive, negative and zero values. A negative
        // pattern of its own replaces the minus sign, so -1234 gives "(1,234.00)"; an empty one
        // falls back to the first pattern with the sign. "#" shows nothing where no digit is
        // needed, so "#.##" turns 0 into an empty text. "E+" writes the exponent's sign in both
        // directions, "E-" just when it is negative.
        const char16_t* pattern;
        const char* results[4];
    } rows[] = {
        {u"", {"1234", "-1234", "0.5", "0"}},
        {u"0", {"1234", "-1234", "1", "0"}},
        {u"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
        {u"#.##", {"1234", "-1234", ".5", ""}},
        {u"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
        {u"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
        {u"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
        {u"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
        {u"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
    };
    const double values[4] = {1234, -1234, 0.5, 0};
    for (const auto& row : rows) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Utf8Of(FormatFloat(row.pattern, values[i], kPlainSettings)), row.results[i])
                << Utf8Of(row.pattern) << " of " << values[i];
        }
    }
}

// Ties go away from zero, so 2.5 gives "3" and -2.5 gives "-3". A value that rounds to zero drops
// its minus sign.
TEST(NumberFormat, FormatFloatRoundingAndLiterals) {
    const struct {
        // Quoted text is copied as it stands, so the semicolon in "a;b" does not start a new
        // section. A pattern without integer places still shows the whole integer part: ".00"
        // turns 12.5 into "12.50".
        const char16_t* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {u"0.00", 0.125, "0.13"},
        {u"0", 2.5, "3"},
        {u"0", -2.5, "-3"},
        {u"0.00", 1.005, "1.00"}, // the double lies below 1.005
        {u"0.00", -0.001, "0.00"},
        {u"00000", 42, "00042"},
        {u"#,##0", 1234567, "1,234,567"},
        {u"'x='0.0", 1.25, "x=1.3"},
        {u"\"a;b\"0", 5, "a;b5"},
        {u"0.00", 1e20, "1E20"},
        {u"0.##########", 2.0, "2"},
        {u"0.##########", 1.0 / 3, "0.3333333333"},
        {u"0.##########", 123456.000000000049, "123456"},
        {u".00", 12.5, "12.50"},
        {u"0.0;minus 0.0", -0.75, "minus 0.8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Of(FormatFloat(c.pattern, c.value, kPlainSettings)), c.expected) << Utf8Of(c.pattern);
    }
    EXPECT_EQ(FormatFloat(u"#,##0.00", 1234.5, GermanNumberSettings()), u"1.234,50");
}

// Blanks may surround a number but not stand inside it, and a digit is needed both in the number
// and after an "e". Too large a value is refused, while one too small becomes 0. Grouping
// separators and digits outside ASCII are not accepted.
TEST(NumberFormat, ParsingWithSettings) {
    const struct {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"1.5", true, 1.5},   {u"  -2.25  ", true, -2.25}, {u"+3", true, 3},      {u"1e3", true, 1000},
        {u"1E-2", true, 0.01}, {u".5", true, 0.5},          {u"5.", true, 5},      {u"", false, 0},
        {u".", false, 0},      {u"1,5", false, 0},          {u"1e", false, 0},     {u"1.5x", false, 0},
        {u"1e999", false, 0},  {u"1e-999", true, 0},        {u"\u0661", false, 0}, {u"- 1", false, 0},
        {u"1 000", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -99, so a success that forgot to store its result would be noticed.
        double v = -99;
        EXPECT_EQ(TryStrToFloat(c.text, v, kPlainSettings), c.ok) << Utf8Of(c.text);
        if (c.ok) {
            EXPECT_EQ(v, c.value) << Utf8Of(c.text);
        }
    }
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(u"1,5", v, GermanNumberSettings()));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(TryStrToFloat(u"1.5", v, GermanNumberSettings()));
    EXPECT_EQ(StrToFloatDef(u"zz", 7.0, kPlainSettings), 7.0);
    try {
        StrToFloat(u"zz", kPlainSettings);
        // Reached when nothing was thrown. FAIL records the failure and returns; it does not
        // throw, so the handler below cannot swallow it.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'zz' is not a valid floating point value");
    }
}

TEST(NumberFormat, SettingsOfLocales) {
    // The C locale names no thousands separator; the runtime's comma stands in.
    const TFormatSettings c = FormatSettingsOfLocale("C");
    EXPECT_EQ(c.DecimalSeparator, u'.');
    EXPECT_EQ(c.ThousandSeparator, u',');
    // An unknown locale name raises nothing and still yields a usable decimal point.
    const TFormatSettings missing = FormatSettingsOfLocale("qq_QQ.NOSUCH");
    EXPECT_EQ(missing.DecimalSeparator, u'.');

    // The user settings outlive this test, so they are put back at the end. The checks in between
    // are EXPECTs, which do not leave the function before that happens.
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings(GermanNumberSettings());
    EXPECT_EQ(FloatToStr(0.5), u"0,5");
    EXPECT_EQ(InvariantFormatSettings().DecimalSeparator, u'.');
    SetUserFormatSettings(saved);
}

// Python's decimal module rounds as the runtime does (18 digits of the exact value, then half away from
// zero to 15), and its '%.15g' chooses fixed or scientific notation by the same rule as the general
// format; only the exponent is written differently ("1e+20" against "1E20").
TEST(NumberFormat, GeneralFormatAgreesWithPython) {
    // The distributions may produce other numbers with another standard library. That does no
    // harm, because Python receives the very values that were drawn.
    std::mt19937_64 rng(1234);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 20);
    std::vector<double> values;
    std::string input;
    for (int i = 0; i < 3000; ++i) {
        double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        if (i % 7 == 0) {
            v = std::round(v * 1000) / 1000; // short decimals, where rounding ties hide
        }
        values.push_back(v);
        char buf[64];
        // Hexadecimal notation carries each bit of the double, so Python rebuilds exactly the same
        // value.
        std::snprintf(buf, sizeof buf, "%a\n", v);
        input += buf;
    }
    // Zero is answered separately because '%.15g' writes negative zero as "-0". int(e) strips the
    // plus sign and leading zeros, so "1e-05" becomes "1E-5".
    const std::string script = R"(
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_HALF_UP
for line in sys.stdin:
    v = float.fromhex(line.strip())
    if v == 0:
        print('0')
        continue
    d = Context(prec=18, rounding=ROUND_HALF_EVEN).plus(Decimal(v))
    d = Context(prec=15, rounding=ROUND_HALF_UP).plus(d)
    s = '%.15g' % float(d)
    if 'e' in s:
        m, e = s.split('e')
        s = m + 'E' + str(int(e))
    print(s)
)";
    const std::vector<std::string> expected = SplitOutputLines(RunPythonOracle(script, input));
    // Without this check a script that stopped early would make the loop read past the end of the
    // expected lines.
    ASSERT_EQ(expected.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(Utf8Of(FloatToStr(values[i], kPlainSettings)), expected[i]) << values[i];
    }
}

TEST(NumberFormat, ParsingAgreesWithPython) {
    // Among these are the largest double, the smallest normal one and a text that rounds to the
    // smallest subnormal, besides one with more digits than a double can keep.
    const std::vector<std::string> texts = {"0",
                                            "-0.0",
                                            "3.14159",
                                            "2.2250738585072014e-308",
                                            "1e308",
                                            "4.9e-324",
                                            "123456789012345678901234567890",
                                            "0.1",
                                            "7E+2",
                                            "-.25",
                                            "1.7976931348623157e308",
                                            "9.999999999999999e22"};
    std::string input;
    for (const auto& t : texts) {
        input += t + "\n";
    }
    const std::vector<std::string> expected =
        SplitOutputLines(RunPythonOracle("import sys\nfor l in sys.stdin: print(float(l).hex())\n", input));
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        double v = 0;
        ASSERT_TRUE(TryStrToFloat(AsciiToUtf16(texts[i]), v, kPlainSettings)) << texts[i];
        char buf[64];
        std::snprintf(buf, sizeof buf, "%a", v);
        double back = std::strtod(expected[i].c_str(), nullptr); // C99 hex floats parse exactly
        // The comparison allows no tolerance: both parsers have to arrive at the same double.
        EXPECT_EQ(v, back) << texts[i] << " " << buf << " " << expected[i];
    }
}

} // namespace QM_UNITY_ID
