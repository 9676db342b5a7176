#include "foundation/code_and_number_text.h"

#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <atomic>

namespace qm {

namespace {

std::atomic<uint8_t> gTsCodeDisplayMode{1};

} // namespace

uint8_t CodeDisplayMode() {
    return gTsCodeDisplayMode.load(std::memory_order_relaxed);
}

void SetCodeDisplayMode(uint8_t mode) {
    gTsCodeDisplayMode.store(mode, std::memory_order_relaxed);
}

bool UseHexCodeNotation() {
    return CodeDisplayMode() != 0;
}

std::u16string CodePrefix() {
    switch (CodeDisplayMode()) {
    case 1:
        return u"$";
    case 2:
        return u"0x";
    default:
        return {};
    }
}

std::u16string CodeToText(int32_t value) {
    if (!UseHexCodeNotation()) {
        return IntToStr(value);
    }
    const int digits = value < 256 ? 2 : (value > 0xFFFF ? 6 : 4);
    // A negative value shows its 32-bit pattern, as the runtime's hexadecimal of an Integer does.
    return CodePrefix() + IntToHex(static_cast<uint32_t>(value), digits);
}

std::u16string CodeRangeToText(int32_t first, int32_t last) {
    if (first < last) {
        return CodeToText(first) + u"-" + CodeToText(last);
    }
    return CodeToText(first);
}

int32_t TextToCode(std::u16string_view text) {
    std::u16string s = Trim(text);
    if (CodeDisplayMode() == 3 && !s.starts_with(u"$") && !s.starts_with(u"0x")) {
        s.insert(0, u"$");
    }
    int32_t value = 0;
    return TryStrToInt(s, value) ? value : -1;
}

std::u16string IntToStrOrEmpty(int64_t value) {
    return value < 0 ? std::u16string() : IntToStr(value);
}

std::u16string FloatToStrInvariant(double value) {
    return FormatFloat(u"0.##########", value, InvariantFormatSettings());
}

std::u16string FloatToStrDisplay(double value, bool moreDigits) {
    return FormatFloat(moreDigits ? u"0.#####" : u"0.##", value, UserFormatSettings());
}

bool TryStrToFloatLocale(std::u16string_view text, double& value) {
    return TryStrToFloat(text, value, UserFormatSettings());
}

double StrToFloatDefLocale(std::u16string_view text, double defaultValue) {
    return StrToFloatDef(text, defaultValue, UserFormatSettings());
}

bool TryStrToFloatInvariant(std::u16string_view text, double& value) {
    return TryStrToFloat(text, value, InvariantFormatSettings());
}

double StrToFloatInvariant(std::u16string_view text) {
    return StrToFloat(text, InvariantFormatSettings());
}

double StrToFloatDefInvariant(std::u16string_view text, double defaultValue) {
    return StrToFloatDef(text, defaultValue, InvariantFormatSettings());
}

bool ContainsTextEx(std::u16string_view text, std::u16string_view subText, bool caseSensitive) {
    if (subText.empty()) {
        return false;
    }
    if (caseSensitive) {
        return text.find(subText) != std::u16string_view::npos;
    }
    return AnsiContainsText(text, subText);
}

std::u16string CollapseControlChars(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    bool lastTaken = false;
    for (char16_t c : text) {
        if (c > 0x1F) {
            result += c;
            lastTaken = true;
        } else {
            if (lastTaken) {
                result += u' ';
            }
            lastTaken = false;
        }
    }
    return Trim(result);
}

std::u16string SafeFormat(std::u16string_view format, std::initializer_list<TVarRec> args) {
    return SafeFormat(format, TVarRecs(args.begin(), args.size()));
}

std::u16string SafeFormat(std::u16string_view format, TVarRecs args) {
    try {
        return Format(format, args);
    } catch (const EConvertError& e) {
        return u"Format raised an EConvertError exception for " + std::u16string(format) + u" Message: " +
               e.Message();
    } catch (const Exception& e) {
        return u"Format raised an Exception for " + std::u16string(format) + u" Message: " + e.Message();
    }
}

} // namespace qm
