#include "rtl/strings.h"

#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <algorithm>
#include <cwctype>
#include <locale.h>

namespace qm {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 code units for the bytes 0x80 to 0x9F; the five unassigned bytes keep their value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

locale_t UnicodeCaseLocale() {
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

bool ParseDigits(std::u16string_view text, int base, uint64_t limit, uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    uint64_t v = 0;
    for (char16_t c : text) {
        const int d = HexDigitValue(c);
        if (d < 0 || d >= base) {
            return false;
        }
        if (static_cast<uint64_t>(d) > limit ||
            v > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
            return false;
        }
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    value = v;
    return true;
}

bool ParseInteger(std::u16string_view text, int64_t minValue, int64_t maxValue, int64_t& value) {
    bool negative = false;
    size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    const uint64_t limit =
        negative ? static_cast<uint64_t>(-(minValue + 1)) + 1 : static_cast<uint64_t>(maxValue);
    uint64_t magnitude;
    // Hexadecimal literals may fill the unsigned range of the type and wrap, as the runtime's do.
    const uint64_t hexLimit = static_cast<uint64_t>(maxValue) * 2 + 1;
    if (!ParseDigits(text.substr(i), base, base == 16 && !negative ? hexLimit : limit, magnitude)) {
        return false;
    }
    if (negative) {
        value = magnitude == limit ? minValue : -static_cast<int64_t>(magnitude);
    } else if (magnitude > static_cast<uint64_t>(maxValue)) {
        value = static_cast<int64_t>(magnitude - hexLimit - 1);
    } else {
        value = static_cast<int64_t>(magnitude);
    }
    return true;
}

bool IsTrimmed(char16_t c) {
    return c <= 0x20;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            // A run of ASCII at once: language files and settings are mostly that.
            size_t end = i + 1;
            while (end < n && s[end] < 0x80) {
                ++end;
            }
            const size_t at = result.size();
            result.resize(at + (end - i));
            char16_t* out = result.data() + at;
            for (size_t k = i; k < end; ++k) {
                *out++ = s[k];
            }
            i = end;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t minimum;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            minimum = 0x10000;
        } else {
            result.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (s[j] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            result.push_back(kReplacement);
            i = ok ? j : std::max(j, i + 1);
            continue;
        }
        AppendCodePoint(result, cp);
        i = j;
    }
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = NextCodePoint(text, i);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            result.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return result;
}

bool IsValidUtf8(std::string_view bytes) {
    return Utf16ToUtf8(Utf8ToUtf16(bytes)) == bytes;
}

std::u16string AnsiToUnicode(std::string_view bytes) {
    std::u16string result(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        result[i] = (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : b;
    }
    return result;
}

std::string UnicodeToAnsi(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = NextCodePoint(text, i);
        char byte = '?';
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            byte = static_cast<char>(cp);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (kCp1252High[k] == cp) {
                    byte = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        result.push_back(byte);
    }
    return result;
}

std::u16string Latin1ToUnicode(std::string_view bytes) {
    std::u16string result(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        result[i] = static_cast<unsigned char>(bytes[i]);
    }
    return result;
}

std::string UnicodeToLatin1(std::u16string_view text) {
    std::string result(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        result[i] = text[i] <= 0xFF ? static_cast<char>(text[i]) : '?';
    }
    return result;
}

std::u16string AsciiToUtf16(std::string_view ascii) {
    return Latin1ToUnicode(ascii);
}

std::vector<uint8_t> Utf16ToBytes(std::u16string_view text, bool bigEndian) {
    std::vector<uint8_t> bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto high = static_cast<uint8_t>(text[i] >> 8);
        const auto low = static_cast<uint8_t>(text[i] & 0xFF);
        bytes[2 * i] = bigEndian ? high : low;
        bytes[2 * i + 1] = bigEndian ? low : high;
    }
    return bytes;
}

std::u16string BytesToUtf16(const uint8_t* bytes, size_t size, bool bigEndian) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned first = bytes[2 * i];
        const unsigned second = bytes[2 * i + 1];
        text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

void AppendCodePoint(std::u16string& text, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        text.push_back(kReplacement);
    } else if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        text.push_back(static_cast<char16_t>(codePoint));
    }
}

std::u16string CodePointToString(char32_t codePoint) {
    std::u16string s;
    AppendCodePoint(s, codePoint);
    return s;
}

std::u32string Utf16ToUtf32(std::u16string_view text) {
    std::u32string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        result.push_back(NextCodePoint(text, i));
    }
    return result;
}

std::u16string Utf32ToUtf16(std::u32string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char32_t c : text) {
        AppendCodePoint(result, c);
    }
    return result;
}

size_t UIntToChars(char16_t* out, uint64_t value) {
    // The digits from the last, at the end of the buffer (20 digits hold any 64-bit value).
    char16_t buf[20];
    size_t first = sizeof(buf) / sizeof(buf[0]);
    do {
        buf[--first] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    const size_t count = sizeof(buf) / sizeof(buf[0]) - first;
    std::copy(buf + first, buf + first + count, out);
    return count;
}

size_t IntToChars(char16_t* out, int64_t value) {
    if (value < 0) {
        // The magnitude of the smallest value does not fit in int64.
        out[0] = u'-';
        return 1 + UIntToChars(out + 1, static_cast<uint64_t>(-(value + 1)) + 1);
    }
    return UIntToChars(out, static_cast<uint64_t>(value));
}

std::u16string IntToStr(int64_t value) {
    char16_t buf[20];
    return std::u16string(buf, IntToChars(buf, value));
}

std::u16string UIntToStr(uint64_t value) {
    char16_t buf[20];
    return std::u16string(buf, UIntToChars(buf, value));
}

std::u16string IntToHex(uint64_t value, int digits) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    char16_t buf[20];
    int n = 0;
    do {
        buf[n++] = kHex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::u16string result;
    if (digits > n) {
        result.assign(static_cast<size_t>(digits - n), u'0');
    }
    while (n > 0) {
        result.push_back(buf[--n]);
    }
    return result;
}

int64_t HexDigitsToInt(std::u16string_view digits, int64_t maxValue) {
    uint64_t value = 0;
    if (maxValue < 0 || !ParseDigits(digits, 16, static_cast<uint64_t>(maxValue), value)) {
        return -1;
    }
    return static_cast<int64_t>(value);
}

bool TryStrToInt(std::u16string_view text, int32_t& value) {
    int64_t v;
    if (!ParseInteger(text, INT32_MIN, INT32_MAX, v)) {
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

bool TryStrToInt64(std::u16string_view text, int64_t& value) {
    return ParseInteger(text, INT64_MIN, INT64_MAX, value);
}

int32_t StrToIntDef(std::u16string_view text, int32_t defaultValue) {
    int32_t v;
    return TryStrToInt(text, v) ? v : defaultValue;
}

namespace {
[[noreturn]] void RaiseInvalidInteger(std::u16string_view text) {
    throw EConvertError(Format(SInvalidInteger, {text}));
}
} // namespace

int32_t StrToInt(std::u16string_view text) {
    int32_t v;
    if (!TryStrToInt(text, v)) {
        RaiseInvalidInteger(text);
    }
    return v;
}

int64_t StrToInt64(std::u16string_view text) {
    int64_t v;
    if (!TryStrToInt64(text, v)) {
        RaiseInvalidInteger(text);
    }
    return v;
}

std::u16string_view TrimView(std::u16string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsTrimmed(text[b])) {
        ++b;
    }
    while (e > b && IsTrimmed(text[e - 1])) {
        --e;
    }
    return text.substr(b, e - b);
}

std::u16string Trim(std::u16string_view text) {
    return std::u16string(TrimView(text));
}

std::u16string TrimLeft(std::u16string_view text) {
    size_t b = 0;
    while (b < text.size() && IsTrimmed(text[b])) {
        ++b;
    }
    return std::u16string(text.substr(b));
}

std::u16string TrimRight(std::u16string_view text) {
    size_t e = text.size();
    while (e > 0 && IsTrimmed(text[e - 1])) {
        --e;
    }
    return std::u16string(text.substr(0, e));
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string r(text);
    for (auto& c : r) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        }
    }
    return r;
}

std::u16string LowerCase(std::u16string_view text) {
    std::u16string r(text);
    for (auto& c : r) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return r;
}

namespace {
char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}
} // namespace

int CompareText(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = AsciiLower(a[i]);
        char16_t y = AsciiLower(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::u16string_view a, std::u16string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

char32_t UnicodeToUpper(char32_t c) {
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') ? c - 32 : c;
    }
    locale_t loc = UnicodeCaseLocale();
    return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

char32_t UnicodeToLower(char32_t c) {
    if (c < 0x80) {
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    }
    locale_t loc = UnicodeCaseLocale();
    return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

namespace {
template <class F> std::u16string MapCodePoints(std::u16string_view text, F f) {
    std::u16string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        char32_t cp = NextCodePoint(text, i);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            result.append(text.substr(start, i - start));
        } else {
            AppendCodePoint(result, f(cp));
        }
    }
    return result;
}
} // namespace

std::u16string AnsiUpperCase(std::u16string_view text) {
    return MapCodePoints(text, UnicodeToUpper);
}
std::u16string AnsiLowerCase(std::u16string_view text) {
    return MapCodePoints(text, UnicodeToLower);
}

int AnsiCompareText(std::u16string_view a, std::u16string_view b) {
    return CompareStr(AnsiLowerCase(a), AnsiLowerCase(b));
}

bool AnsiSameText(std::u16string_view a, std::u16string_view b) {
    return AnsiCompareText(a, b) == 0;
}

bool AnsiContainsText(std::u16string_view text, std::u16string_view subText) {
    return AnsiLowerCase(text).find(AnsiLowerCase(subText)) != std::u16string::npos;
}

bool StartsText(std::u16string_view prefix, std::u16string_view text) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::u16string_view suffix, std::u16string_view text) {
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

std::u16string StringReplaceAll(std::u16string_view text, std::u16string_view from, std::u16string_view to) {
    if (from.empty()) {
        return std::u16string(text);
    }
    std::u16string result;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::u16string_view::npos) {
            result.append(text.substr(pos));
            return result;
        }
        result.append(text.substr(pos, hit - pos));
        result.append(to);
        pos = hit + from.size();
    }
}

std::vector<std::u16string> SplitString(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string> parts;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(separator, pos);
        if (hit == std::u16string_view::npos) {
            parts.emplace_back(text.substr(pos));
            return parts;
        }
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + 1;
    }
}

} // namespace qm
