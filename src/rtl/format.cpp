#include "rtl/format.h"

#include "rtl/exceptions.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"

#include <algorithm>
#include <climits>

namespace qm {

namespace {

// Widths and precisions above this are taken as a broken format rather than as a request for megabytes
// of blanks.
constexpr int64_t kMaxFormatFieldWidth = 1000000;

// The patterns are fixed texts with a single %s, so formatting them cannot fail again.
[[noreturn]] void RaiseFormatStringError(std::u16string_view pattern, std::u16string_view format) {
    throw EConvertError(Format(pattern, {format}));
}

// The unsigned pattern of an integer argument: a negative value that fits 32 bits shows as its 32-bit
// pattern, as the runtime's Integer arguments do; other negative values as their 64-bit pattern.
uint64_t UnsignedArgumentPattern(const TVarRec& arg) {
    if (arg.GetKind() == TVarRec::Kind::UInt) {
        return arg.AsUInt();
    }
    const int64_t v = arg.AsInt();
    if (v < 0 && v >= INT32_MIN) {
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    }
    return static_cast<uint64_t>(v);
}

void AppendDigitsInBase(std::u16string& out, uint64_t value, unsigned base, int minDigits) {
    static constexpr char16_t kUpperHexDigits[] = u"0123456789ABCDEF";
    char16_t buf[24];
    int n = 0;
    do {
        buf[n++] = kUpperHexDigits[value % base];
        value /= base;
    } while (value != 0);
    for (int i = n; i < minDigits; ++i) {
        out += u'0';
    }
    while (n > 0) {
        out += buf[--n];
    }
}

class TFormatDirectiveParser {
public:
    TFormatDirectiveParser(std::u16string_view format, TVarRecs args, const TFormatSettings& settings)
        : fFormat(format), fArgs(args), fSettings(settings) {}

    std::u16string Run() {
        std::u16string out;
        out.reserve(fFormat.size() + 8 * fArgs.size());
        size_t i = 0;
        const size_t n = fFormat.size();
        while (i < n) {
            size_t next = fFormat.find(u'%', i);
            if (next == std::u16string_view::npos) {
                out.append(fFormat.substr(i));
                break;
            }
            out.append(fFormat.substr(i, next - i));
            fPos = next + 1;
            if (fPos >= n) {
                Invalid();
            }
            if (fFormat[fPos] == u'%') {
                out += u'%';
                i = fPos + 1;
                continue;
            }
            Directive(out);
            i = fPos;
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const { RaiseFormatStringError(SInvalidFormat, fFormat); }
    [[noreturn]] void Missing() const { RaiseFormatStringError(SArgumentMissing, fFormat); }

    char16_t Peek() const {
        if (fPos >= fFormat.size()) {
            Invalid();
        }
        return fFormat[fPos];
    }

    const TVarRec& NextArg() {
        if (fArgIndex >= fArgs.size()) {
            Missing();
        }
        return fArgs[fArgIndex++];
    }

    // A decimal number or "*" (the next argument, an integer); -1 when neither is there.
    int64_t Number() {
        if (Peek() == u'*') {
            ++fPos;
            const TVarRec& arg = NextArg();
            if (!arg.IsInteger()) {
                Invalid();
            }
            if (arg.GetKind() == TVarRec::Kind::UInt) {
                return arg.AsUInt() > static_cast<uint64_t>(kMaxFormatFieldWidth)
                           ? kMaxFormatFieldWidth + 1
                           : static_cast<int64_t>(arg.AsUInt());
            }
            const int64_t v = arg.AsInt();
            return v < -kMaxFormatFieldWidth ? -kMaxFormatFieldWidth - 1
                                             : (v > kMaxFormatFieldWidth ? kMaxFormatFieldWidth + 1 : v);
        }
        if (Peek() < u'0' || Peek() > u'9') {
            return -1;
        }
        int64_t v = 0;
        while (Peek() >= u'0' && Peek() <= u'9') {
            if (v <= kMaxFormatFieldWidth) {
                v = v * 10 + (fFormat[fPos] - u'0');
            }
            ++fPos;
        }
        return v;
    }

    bool AtNumber() const { return Peek() == u'*' || (Peek() >= u'0' && Peek() <= u'9'); }

    void Directive(std::u16string& out) {
        // "%" [index ":"] ["-"] [width] ["." precision] type; the first number is the index when a colon
        // follows it, else the width.
        bool haveWidth = false;
        int64_t width = -1;
        if (Peek() == u':') {
            width = 0;
            haveWidth = true;
        } else if (AtNumber()) {
            width = Number();
            haveWidth = true;
        }
        if (Peek() == u':') {
            if (width < 0) {
                Missing();
            }
            fArgIndex = static_cast<size_t>(width);
            ++fPos;
            haveWidth = false;
            width = -1;
        }
        bool left = false;
        if (!haveWidth) {
            if (Peek() == u'-') {
                left = true;
                ++fPos;
            }
            width = AtNumber() ? Number() : -1;
        }
        if (width < -1) {
            // A negative width taken from an argument justifies to the left.
            left = true;
            width = -width;
        }
        int64_t precision = -1;
        if (Peek() == u'.') {
            ++fPos;
            // "." alone is precision 0; a negative precision from an argument is none.
            precision = AtNumber() ? std::max<int64_t>(Number(), -1) : 0;
        }
        if (width > kMaxFormatFieldWidth || precision > kMaxFormatFieldWidth) {
            Invalid();
        }
        char16_t type = Peek();
        ++fPos;
        if (type >= u'a' && type <= u'z') {
            type = static_cast<char16_t>(type - u'a' + u'A');
        }
        const size_t start = out.size();
        Convert(out, type, static_cast<int>(precision));
        const size_t length = out.size() - start;
        if (width > 0 && length < static_cast<size_t>(width)) {
            const size_t pad = static_cast<size_t>(width) - length;
            if (left) {
                out.append(pad, u' ');
            } else {
                out.insert(start, pad, u' ');
            }
        }
    }

    void Convert(std::u16string& out, char16_t type, int precision) {
        switch (type) {
        case u'D': {
            const TVarRec& arg = NextArg();
            if (!arg.IsInteger()) {
                Invalid();
            }
            uint64_t magnitude;
            if (arg.GetKind() == TVarRec::Kind::UInt) {
                magnitude = arg.AsUInt();
            } else if (arg.AsInt() < 0) {
                out += u'-';
                magnitude = static_cast<uint64_t>(-(arg.AsInt() + 1)) + 1;
            } else {
                magnitude = static_cast<uint64_t>(arg.AsInt());
            }
            AppendDigitsInBase(out, magnitude, 10, precision);
            return;
        }
        case u'U':
        case u'X': {
            const TVarRec& arg = NextArg();
            if (!arg.IsInteger()) {
                Invalid();
            }
            AppendDigitsInBase(out, UnsignedArgumentPattern(arg), type == u'U' ? 10 : 16, precision);
            return;
        }
        case u'E':
            out += FloatToStrF(FloatArg(), TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3,
                               fSettings);
            return;
        case u'F':
            out +=
                FloatToStrF(FloatArg(), TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision, fSettings);
            return;
        case u'G':
            out += FloatToStrF(FloatArg(), TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 0,
                               fSettings);
            return;
        case u'N':
            out +=
                FloatToStrF(FloatArg(), TFloatFormat::ffNumber, 18, precision < 0 ? 2 : precision, fSettings);
            return;
        case u'M':
            out += FloatToStrF(FloatArg(), TFloatFormat::ffCurrency, 18,
                               precision < 0 ? fSettings.CurrencyDecimals : precision, fSettings);
            return;
        case u'S': {
            const TVarRec& arg = NextArg();
            const size_t start = out.size();
            switch (arg.GetKind()) {
            case TVarRec::Kind::Text16:
                out.append(arg.AsText16());
                break;
            case TVarRec::Kind::Text8:
                out += Utf8ToUtf16(arg.AsText8());
                break;
            case TVarRec::Kind::Char:
                AppendCodePoint(out, static_cast<char32_t>(arg.AsUInt()));
                break;
            default:
                Invalid();
            }
            if (precision >= 0 && out.size() - start > static_cast<size_t>(precision)) {
                out.resize(start + static_cast<size_t>(precision));
            }
            return;
        }
        case u'P': {
            const TVarRec& arg = NextArg();
            if (arg.GetKind() != TVarRec::Kind::Pointer) {
                Invalid();
            }
            AppendDigitsInBase(out, reinterpret_cast<uintptr_t>(arg.AsPointer()), 16, 16);
            return;
        }
        default:
            Invalid();
        }
    }

    double FloatArg() {
        const TVarRec& arg = NextArg();
        if (arg.GetKind() != TVarRec::Kind::Float) {
            Invalid();
        }
        return arg.AsFloat();
    }

    std::u16string_view fFormat;
    TVarRecs fArgs;
    const TFormatSettings& fSettings;
    size_t fPos = 0;
    size_t fArgIndex = 0;
};

} // namespace

std::u16string Format(std::u16string_view format, std::initializer_list<TVarRec> args) {
    return TFormatDirectiveParser(format, TVarRecs(args.begin(), args.size()), UserFormatSettings()).Run();
}

std::u16string Format(std::u16string_view format, TVarRecs args) {
    return TFormatDirectiveParser(format, args, UserFormatSettings()).Run();
}

std::u16string Format(std::u16string_view format, std::initializer_list<TVarRec> args,
                      const TFormatSettings& settings) {
    return TFormatDirectiveParser(format, TVarRecs(args.begin(), args.size()), settings).Run();
}

std::u16string Format(std::u16string_view format, TVarRecs args, const TFormatSettings& settings) {
    return TFormatDirectiveParser(format, args, settings).Run();
}

std::u16string VarRecToString(const TVarRec& arg) {
    switch (arg.GetKind()) {
    case TVarRec::Kind::Int:
        return IntToStr(arg.AsInt());
    case TVarRec::Kind::UInt:
        return UIntToStr(arg.AsUInt());
    case TVarRec::Kind::Bool:
        return arg.AsInt() != 0 ? u"True" : u"False";
    case TVarRec::Kind::Float:
        return FloatToStr(arg.AsFloat());
    case TVarRec::Kind::Text16:
        return std::u16string(arg.AsText16());
    case TVarRec::Kind::Text8:
        return Utf8ToUtf16(arg.AsText8());
    case TVarRec::Kind::Char:
        return CodePointToString(static_cast<char32_t>(arg.AsUInt()));
    case TVarRec::Kind::Pointer:
        return IntToHex(reinterpret_cast<uintptr_t>(arg.AsPointer()), 16);
    }
    return {};
}

} // namespace qm
