#include "rtl/number_format.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace qm {

namespace {

constexpr int kMaxFloatDecimals = 18;
// A fixed or pattern format shows at most this many integer digits; larger values use general format.
constexpr int kMaxFixedFloatExponent = 18;

// A value as decimal digits: 0.d1d2d3... x 10^Exponent, no trailing zeros; no digits for zero.
struct TDecimalDigits {
    bool Negative = false;
    bool NaN = false;
    bool Infinite = false;
    int Exponent = 0;
    int Count = 0;
    char Digits[kMaxFloatDecimals + 2] = {};
};

int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The digits of |value| as the runtime makes them: 18 significant digits of the exact binary value, then
// rounded half away from zero to `precision` significant digits and at most `decimals` decimals.
TDecimalDigits RoundToDecimalDigits(double value, int precision, int decimals) {
    TDecimalDigits r;
    if (std::isnan(value)) {
        r.NaN = true;
        return r;
    }
    r.Negative = std::signbit(value);
    if (std::isinf(value)) {
        r.Infinite = true;
        return r;
    }
    if (value == 0) {
        r.Negative = false;
        return r;
    }
    precision = ClampInt(precision, 1, kMaxFloatDecimals);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*e", kMaxFloatDecimals - 1, std::fabs(value));
    const char* p = buf;
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            r.Digits[count++] = *p;
        }
    }
    r.Exponent = std::atoi(p + 1) + 1;
    const long long keep = std::min<long long>(precision, static_cast<long long>(r.Exponent) + decimals);
    if (keep < count) {
        const bool up = keep >= 0 && r.Digits[keep] >= '5';
        count = keep < 0 ? 0 : static_cast<int>(keep);
        if (up) {
            int i = count - 1;
            while (i >= 0 && r.Digits[i] == '9') {
                r.Digits[i--] = '0';
            }
            if (i >= 0) {
                ++r.Digits[i];
            } else {
                // All nines (or nothing kept): the value becomes the next power of ten.
                r.Digits[0] = '1';
                count = 1;
                ++r.Exponent;
            }
        }
    }
    while (count > 0 && r.Digits[count - 1] == '0') {
        --count;
    }
    r.Count = count;
    if (count == 0) {
        r.Exponent = 0;
        r.Negative = false;
    }
    return r;
}

bool AppendNanOrInfinity(std::u16string& out, const TDecimalDigits& r) {
    if (r.NaN) {
        out += u"NAN";
        return true;
    }
    if (r.Infinite) {
        out += r.Negative ? u"-INF" : u"INF";
        return true;
    }
    return false;
}

void AppendExponentDigits(std::u16string& out, int exponent, int minDigits, bool plusSign) {
    if (exponent < 0) {
        out += u'-';
    } else if (plusSign) {
        out += u'+';
    }
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%d", exponent < 0 ? -exponent : exponent);
    for (int i = n; i < minDigits; ++i) {
        out += u'0';
    }
    for (int i = 0; i < n; ++i) {
        out += static_cast<char16_t>(buf[i]);
    }
}

// Integer part, then the fraction padded with zeros to minDecimals, the separator only before a fraction.
void AppendPlainDecimal(std::u16string& out, const TDecimalDigits& r, int minDecimals, bool grouping,
                        const TFormatSettings& s) {
    if (r.Exponent <= 0) {
        out += u'0';
    } else {
        for (int i = 0; i < r.Exponent; ++i) {
            out += i < r.Count ? static_cast<char16_t>(r.Digits[i]) : u'0';
            const int fromRight = r.Exponent - 1 - i;
            if (grouping && fromRight > 0 && fromRight % 3 == 0) {
                out += s.ThousandSeparator;
            }
        }
    }
    std::u16string fraction;
    for (int i = r.Exponent; i < r.Count; ++i) {
        fraction += i < 0 ? u'0' : static_cast<char16_t>(r.Digits[i]);
    }
    while (static_cast<int>(fraction.size()) < minDecimals) {
        fraction += u'0';
    }
    if (!fraction.empty()) {
        out += s.DecimalSeparator;
        out += fraction;
    }
}

std::u16string FormatGeneralFloat(double value, int precision, int expDigits, const TFormatSettings& s) {
    precision = ClampInt(precision, 1, kMaxFloatDecimals);
    const TDecimalDigits r = RoundToDecimalDigits(value, precision, 9999);
    std::u16string out;
    if (AppendNanOrInfinity(out, r)) {
        return out;
    }
    if (r.Count == 0) {
        return u"0";
    }
    if (r.Negative) {
        out += u'-';
    }
    if (r.Exponent > precision || r.Exponent < -3) {
        out += static_cast<char16_t>(r.Digits[0]);
        if (r.Count > 1) {
            out += s.DecimalSeparator;
            for (int i = 1; i < r.Count; ++i) {
                out += static_cast<char16_t>(r.Digits[i]);
            }
        }
        out += u'E';
        AppendExponentDigits(out, r.Exponent - 1, expDigits, false);
    } else {
        AppendPlainDecimal(out, r, 0, false, s);
    }
    return out;
}

std::u16string FormatExponentFloat(double value, int precision, int expDigits, const TFormatSettings& s) {
    precision = ClampInt(precision, 1, kMaxFloatDecimals);
    const TDecimalDigits r = RoundToDecimalDigits(value, precision, 9999);
    std::u16string out;
    if (AppendNanOrInfinity(out, r)) {
        return out;
    }
    if (r.Negative) {
        out += u'-';
    }
    for (int i = 0; i < precision; ++i) {
        out += i < r.Count ? static_cast<char16_t>(r.Digits[i]) : u'0';
        if (i == 0 && precision > 1) {
            out += s.DecimalSeparator;
        }
    }
    out += u'E';
    AppendExponentDigits(out, r.Count == 0 ? 0 : r.Exponent - 1, expDigits, true);
    return out;
}

std::u16string FormatFixedFloat(double value, int precision, int decimals, bool grouping,
                                const TFormatSettings& s) {
    precision = ClampInt(precision, 1, kMaxFloatDecimals);
    const TDecimalDigits r = RoundToDecimalDigits(value, precision, decimals);
    std::u16string out;
    if (AppendNanOrInfinity(out, r)) {
        return out;
    }
    if (r.Exponent > precision) {
        // Too many integer digits for fixed notation: the general format, at most at the 15 digits a
        // double carries, so that 1.234E25 does not show its binary noise.
        return FormatGeneralFloat(value, std::min(precision, 15), 0, s);
    }
    if (r.Negative) {
        out += u'-';
    }
    AppendPlainDecimal(out, r, decimals, grouping, s);
    return out;
}

// One analysed section of a FormatFloat pattern.
struct TFloatPatternSection {
    std::u16string_view Text;
    int IntPlaceholders = 0;
    int FracPlaceholders = 0;
    int MinInt = 0;  // integer digits shown even when zero
    int MinFrac = 0; // fraction digits shown even when zero
    bool Grouping = false;
    bool Scientific = false;
    int ExpDigits = 0;
};

bool IsPatternQuote(char16_t c) {
    return c == u'"' || c == u'\'';
}

// Length of the exponent marker at i ("E+00" etc.), 0 when there is none.
size_t ExponentMarkerLength(std::u16string_view t, size_t i, int* zeros) {
    if ((t[i] != u'E' && t[i] != u'e') || i + 1 >= t.size() || (t[i + 1] != u'+' && t[i + 1] != u'-')) {
        return 0;
    }
    size_t j = i + 2;
    while (j < t.size() && t[j] == u'0') {
        ++j;
    }
    if (zeros) {
        *zeros = static_cast<int>(j - i - 2);
    }
    return j - i;
}

TFloatPatternSection AnalyseFloatPatternSection(std::u16string_view text) {
    TFloatPatternSection sec;
    sec.Text = text;
    bool afterPoint = false;
    int firstIntZero = -1;
    char16_t quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (IsPatternQuote(c)) {
            quote = c;
            continue;
        }
        if (sec.Scientific) {
            continue; // nothing after the exponent takes digits
        }
        int zeros = 0;
        if (size_t n = ExponentMarkerLength(text, i, &zeros)) {
            sec.Scientific = true;
            sec.ExpDigits = std::min(zeros, 4);
            i += n - 1;
            continue;
        }
        switch (c) {
        case u'0':
        case u'#':
            if (afterPoint) {
                ++sec.FracPlaceholders;
                if (c == u'0') {
                    sec.MinFrac = sec.FracPlaceholders;
                }
            } else {
                if (c == u'0' && firstIntZero < 0) {
                    firstIntZero = sec.IntPlaceholders;
                }
                ++sec.IntPlaceholders;
            }
            break;
        case u'.':
            afterPoint = true;
            break;
        case u',':
            sec.Grouping = true;
            break;
        default:
            break;
        }
    }
    sec.MinInt = firstIntZero < 0 ? 0 : sec.IntPlaceholders - firstIntZero;
    return sec;
}

std::u16string FormatFloatPatternSection(const TFloatPatternSection& sec, double magnitude, bool minus,
                                         const TFormatSettings& s) {
    std::u16string intDigits;
    std::u16string fracDigits;
    int shownExponent = 0;
    if (sec.Scientific) {
        const int sig = ClampInt(sec.IntPlaceholders + sec.FracPlaceholders, 1, kMaxFloatDecimals);
        const TDecimalDigits r = RoundToDecimalDigits(magnitude, sig, 9999);
        if (r.Count == 0) {
            intDigits += u'0';
        } else {
            for (int i = 0; i < sec.IntPlaceholders; ++i) {
                intDigits += i < r.Count ? static_cast<char16_t>(r.Digits[i]) : u'0';
            }
            for (int i = sec.IntPlaceholders; i < r.Count; ++i) {
                fracDigits += static_cast<char16_t>(r.Digits[i]);
            }
            shownExponent = r.Exponent - sec.IntPlaceholders;
        }
        minus = minus && r.Count > 0;
    } else {
        const TDecimalDigits r = RoundToDecimalDigits(magnitude, kMaxFloatDecimals, sec.FracPlaceholders);
        if (r.Exponent > kMaxFixedFloatExponent) {
            return FormatGeneralFloat(minus ? -magnitude : magnitude, 15, 0, s);
        }
        for (int i = 0; i < r.Exponent; ++i) {
            intDigits += i < r.Count ? static_cast<char16_t>(r.Digits[i]) : u'0';
        }
        for (int i = r.Exponent; i < r.Count; ++i) {
            fracDigits += i < 0 ? u'0' : static_cast<char16_t>(r.Digits[i]);
        }
        minus = minus && r.Count > 0;
    }
    while (static_cast<int>(intDigits.size()) < sec.MinInt) {
        intDigits.insert(intDigits.begin(), u'0');
    }
    while (static_cast<int>(fracDigits.size()) < sec.MinFrac) {
        fracDigits += u'0';
    }

    std::u16string out;
    if (minus) {
        out += u'-';
    }
    const int intCount = static_cast<int>(intDigits.size());
    const bool grouping = sec.Grouping && !sec.Scientific;
    auto emitInt = [&](int index) {
        out += intDigits[static_cast<size_t>(index)];
        const int fromRight = intCount - 1 - index;
        if (grouping && fromRight > 0 && fromRight % 3 == 0) {
            out += s.ThousandSeparator;
        }
    };
    // Integer digits beyond the placeholders go before the first one.
    const int excess = intCount > sec.IntPlaceholders ? intCount - sec.IntPlaceholders : 0;
    int intSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false;
    bool done = false; // the exponent has been written
    char16_t quote = 0;
    const std::u16string_view t = sec.Text;
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                out += c;
            }
            continue;
        }
        if (IsPatternQuote(c)) {
            quote = c;
            continue;
        }
        if (done) {
            if (c != u'0' && c != u'#' && c != u'.' && c != u',') {
                out += c;
            }
            continue;
        }
        if (sec.Scientific) {
            if (size_t n = ExponentMarkerLength(t, i, nullptr)) {
                out += c;
                AppendExponentDigits(out, shownExponent, sec.ExpDigits, t[i + 1] == u'+');
                i += n - 1;
                done = true;
                continue;
            }
        }
        switch (c) {
        case u'0':
        case u'#':
            if (afterPoint) {
                if (fracSeen < static_cast<int>(fracDigits.size())) {
                    out += fracDigits[static_cast<size_t>(fracSeen)];
                }
                ++fracSeen;
            } else {
                if (intSeen == 0) {
                    for (int k = 0; k < excess; ++k) {
                        emitInt(k);
                    }
                }
                const int index = intCount - sec.IntPlaceholders + intSeen;
                if (index >= 0) {
                    emitInt(index);
                }
                ++intSeen;
            }
            break;
        case u'.':
            if (!afterPoint) {
                afterPoint = true;
                if (sec.IntPlaceholders == 0) {
                    for (int k = 0; k < intCount; ++k) {
                        emitInt(k);
                    }
                }
                if (!fracDigits.empty()) {
                    out += s.DecimalSeparator;
                }
            }
            break;
        case u',':
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// Splits a pattern into at most three sections at ';' outside quotes.
int SplitFloatPatternSections(std::u16string_view pattern, std::u16string_view (&sections)[3]) {
    int n = 0;
    size_t start = 0;
    char16_t quote = 0;
    for (size_t i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size()) {
            const char16_t c = pattern[i];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
                continue;
            }
            if (IsPatternQuote(c)) {
                quote = c;
                continue;
            }
            if (c != u';') {
                continue;
            }
        }
        sections[n++] = pattern.substr(start, i - start);
        start = i + 1;
        if (n == 3) {
            break;
        }
    }
    return n;
}

locale_t CNumericLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

char16_t FirstCharOrFallback(const char* text, char16_t fallback) {
    if (text == nullptr || *text == 0) {
        return fallback;
    }
    std::string_view bytes(text);
    std::u16string units = IsValidUtf8(bytes) ? Utf8ToUtf16(bytes) : Latin1ToUnicode(bytes);
    return units.empty() ? fallback : units[0];
}

const TFormatSettings& StartupFormatSettings() {
    static const TFormatSettings settings = FormatSettingsOfLocale("");
    return settings;
}

TFormatSettings& UserFormatSettingsStore() {
    static TFormatSettings settings = StartupFormatSettings();
    return settings;
}

} // namespace

TFormatSettings FormatSettingsOfLocale(const char* localeName) {
    TFormatSettings s;
    locale_t loc = newlocale(LC_NUMERIC_MASK, localeName, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) {
        return s;
    }
    s.DecimalSeparator = FirstCharOrFallback(nl_langinfo_l(RADIXCHAR, loc), u'.');
    s.ThousandSeparator = FirstCharOrFallback(nl_langinfo_l(THOUSEP, loc), u',');
    freelocale(loc);
    return s;
}

const TFormatSettings& UserFormatSettings() {
    return UserFormatSettingsStore();
}

void SetUserFormatSettings(const TFormatSettings& settings) {
    UserFormatSettingsStore() = settings;
}

const TFormatSettings& InvariantFormatSettings() {
    static const TFormatSettings settings = [] {
        TFormatSettings s = StartupFormatSettings();
        s.DecimalSeparator = u'.';
        return s;
    }();
    return settings;
}

std::u16string FloatToStr(double value) {
    return FormatGeneralFloat(value, 15, 0, UserFormatSettings());
}

std::u16string FloatToStr(double value, const TFormatSettings& settings) {
    return FormatGeneralFloat(value, 15, 0, settings);
}

std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(value, format, precision, digits, UserFormatSettings());
}

std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& settings) {
    switch (format) {
    case TFloatFormat::ffGeneral:
        return FormatGeneralFloat(value, precision, ClampInt(digits, 0, 4), settings);
    case TFloatFormat::ffExponent:
        return FormatExponentFloat(value, precision, ClampInt(digits, 0, 4), settings);
    case TFloatFormat::ffFixed:
        return FormatFixedFloat(value, precision, ClampInt(digits, 0, kMaxFloatDecimals), false, settings);
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency:
        return FormatFixedFloat(value, precision, ClampInt(digits, 0, kMaxFloatDecimals), true, settings);
    }
    return {};
}

std::u16string FormatFloat(std::u16string_view pattern, double value) {
    return FormatFloat(pattern, value, UserFormatSettings());
}

std::u16string FormatFloat(std::u16string_view pattern, double value, const TFormatSettings& settings) {
    if (std::isnan(value) || std::isinf(value)) {
        return FormatGeneralFloat(value, 15, 0, settings);
    }
    std::u16string_view sections[3];
    const int count = SplitFloatPatternSections(pattern, sections);
    int index = value > 0 ? 0 : (value < 0 ? 1 : 2);
    if (index >= count || sections[index].empty()) {
        index = 0;
    }
    if (sections[index].empty()) {
        return FormatGeneralFloat(value, 15, 0, settings);
    }
    const TFloatPatternSection sec = AnalyseFloatPatternSection(sections[index]);
    return FormatFloatPatternSection(sec, std::fabs(value), value < 0 && index == 0, settings);
}

bool TryStrToFloat(std::u16string_view text, double& value) {
    return TryStrToFloat(text, value, UserFormatSettings());
}

bool TryStrToFloat(std::u16string_view text, double& value, const TFormatSettings& settings) {
    size_t i = 0;
    size_t end = text.size();
    while (i < end && text[i] == u' ') {
        ++i;
    }
    while (end > i && text[end - 1] == u' ') {
        --end;
    }
    std::string ascii;
    ascii.reserve(end - i);
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        ascii += static_cast<char>(text[i]);
        ++i;
    }
    int mantissaDigits = 0;
    while (i < end && text[i] >= u'0' && text[i] <= u'9') {
        ascii += static_cast<char>(text[i++]);
        ++mantissaDigits;
    }
    if (i < end && text[i] == settings.DecimalSeparator) {
        ascii += '.';
        ++i;
        while (i < end && text[i] >= u'0' && text[i] <= u'9') {
            ascii += static_cast<char>(text[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        ascii += 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            ascii += static_cast<char>(text[i++]);
        }
        int expDigits = 0;
        while (i < end && text[i] >= u'0' && text[i] <= u'9') {
            ascii += static_cast<char>(text[i++]);
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    if (i != end) {
        return false;
    }
    errno = 0;
    const double v = strtod_l(ascii.c_str(), nullptr, CNumericLocale());
    if (errno == ERANGE && std::isinf(v)) {
        return false;
    }
    value = v;
    return true;
}

double StrToFloat(std::u16string_view text) {
    return StrToFloat(text, UserFormatSettings());
}

double StrToFloat(std::u16string_view text, const TFormatSettings& settings) {
    double v = 0;
    if (!TryStrToFloat(text, v, settings)) {
        throw EConvertError(Format(SInvalidFloat, {text}));
    }
    return v;
}

double StrToFloatDef(std::u16string_view text, double defaultValue) {
    return StrToFloatDef(text, defaultValue, UserFormatSettings());
}

double StrToFloatDef(std::u16string_view text, double defaultValue, const TFormatSettings& settings) {
    double v = 0;
    return TryStrToFloat(text, v, settings) ? v : defaultValue;
}

} // namespace qm
