#pragma once
// Number text in the runtime's manner: the format settings record, FloatToStr, FloatToStrF, FormatFloat
// and the float parsers.
//
// Two settings records matter. The user format holds the separators of the user's LC_NUMERIC, read once
// with newlocale + nl_langinfo_l on first use; the process locale is never changed, so strtod and
// snprintf stay invariant. The invariant format is a copy of that user format with '.' as decimal
// separator, for files, streams and tags. Tests set the user format directly with
// SetUserFormatSettings (never while another thread formats).
//
// Digits come from the exact binary value rounded to 18 significant digits, then rounded half away from
// zero to the significant digits and decimals a format asks for (0.125 with two decimals is "0.13", and
// 1234.5 with four significant digits 1235).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    char16_t ListSeparator = u',';
    uint8_t CurrencyDecimals = 2;
    // Date and time patterns of FormatDateTime ("c" = short date, a blank, long time).
    std::u16string ShortDateFormat = u"yyyy/mm/dd";
    std::u16string LongDateFormat = u"dddd, mmmm d, yyyy";
    std::u16string ShortTimeFormat = u"hh:nn";
    std::u16string LongTimeFormat = u"hh:nn:ss";
    std::u16string TimeAMString = u"AM";
    std::u16string TimePMString = u"PM";
    std::array<std::u16string, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<std::u16string, 12> LongMonthNames{u"January",   u"February", u"March",    u"April",
                                                  u"May",       u"June",     u"July",     u"August",
                                                  u"September", u"October",  u"November", u"December"};
    // Sunday first, as the runtime counts days of the week.
    std::array<std::u16string, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    std::array<std::u16string, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                               u"Thursday", u"Friday", u"Saturday"};
};

// The user's number format (separators from LC_NUMERIC; '.' and ',' where the locale gives none).
const TFormatSettings& UserFormatSettings();
// Replaces the user format; for tests and for a user's explicit choice, never while another thread formats.
void SetUserFormatSettings(const TFormatSettings& settings);
// The user format as read at start-up, with '.' as decimal separator.
const TFormatSettings& InvariantFormatSettings();
// The separators of a locale name as LC_NUMERIC would give them ("" = the environment's); the defaults
// where the locale cannot be opened.
TFormatSettings FormatSettingsOfLocale(const char* localeName);

enum class TFloatFormat : uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits: "0.1", "1E15", "1.5E-5", "NAN", "INF", "-INF".
std::u16string FloatToStr(double value);
std::u16string FloatToStr(double value, const TFormatSettings& settings);

// precision: significant digits (1 to 18); digits: ffGeneral/ffExponent the minimum exponent digits (0
// to 4), ffFixed/ffNumber/ffCurrency the decimals (0 to 18). Out-of-range values are clamped. A fixed
// value with more integer digits than precision is shown in general format.
std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::u16string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                           const TFormatSettings& settings);

// Pattern formatting: "0" digit or zero, "#" digit or nothing, "." decimal separator, "," thousands
// separators, "E+"/"E-" (or "e") scientific with the exponent's minimum digits given by the zeros after
// it, 'text' and "text" literals, up to three sections "positive;negative;zero" (an empty or missing
// section falls back to the first, which shows a minus sign for negative values). An empty pattern
// gives FloatToStr.
std::u16string FormatFloat(std::u16string_view pattern, double value);
std::u16string FormatFloat(std::u16string_view pattern, double value, const TFormatSettings& settings);

// Parses [blanks] [sign] digits [decimal separator digits] [E [sign] digits] [blanks]; no thousands
// separators. An overflowing value is not a number; an underflowing one is 0.
bool TryStrToFloat(std::u16string_view text, double& value);
bool TryStrToFloat(std::u16string_view text, double& value, const TFormatSettings& settings);
// Raise EConvertError "'%s' is not a valid floating point value".
double StrToFloat(std::u16string_view text);
double StrToFloat(std::u16string_view text, const TFormatSettings& settings);
double StrToFloatDef(std::u16string_view text, double defaultValue);
double StrToFloatDef(std::u16string_view text, double defaultValue, const TFormatSettings& settings);

} // namespace qm
