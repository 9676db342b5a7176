#pragma once
// Message formatting in the runtime's manner: Format(u"%s has %d glyphs", {name, count}).
//
// The arguments are an array of TVarRec, small tagged views of the caller's values that live on the
// caller's stack: building the array never allocates and never formats, so hooks that take format
// arguments and drop them cost no more than a call.
//
// Directives: "%" [index ":"] ["-"] [width] ["." precision] type, width and precision may be "*"
// (taken from the next argument, an integer). Types:
//   d  signed integer; precision = minimum number of digits (zero padded)
//   u  unsigned integer (a negative signed value is taken as its 32- or 64-bit unsigned pattern)
//   x  upper-case hexadecimal; precision = minimum digits
//   s  text (UTF-16, UTF-8 bytes, a single character)
//   f  fixed, precision decimals (default 2)
//   e  scientific, precision significant digits (default 15)
//   g  general, shortest of e and f with precision significant digits (default 15)
//   n  like f with thousands separators
//   m  money: like n (no currency symbol)
//   p  pointer as 16 hexadecimal digits
//   %% a percent sign
// Floating-point directives use the user number format (rtl/number_format.h) unless a format
// settings record is given. A directive whose argument has the wrong type, or a missing argument,
// raises EConvertError ("Format '%s' invalid or incompatible with argument" / "No argument for format
// '%s'").

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qm {

struct TFormatSettings;

class TVarRec {
public:
    enum class Kind : uint8_t { Int, UInt, Float, Text16, Text8, Char, Pointer, Bool };

    TVarRec(int v) : fKind(Kind::Int) { fInt = v; }
    TVarRec(long v) : fKind(Kind::Int) { fInt = v; }
    TVarRec(long long v) : fKind(Kind::Int) { fInt = v; }
    TVarRec(short v) : fKind(Kind::Int) { fInt = v; }
    TVarRec(signed char v) : fKind(Kind::Int) { fInt = v; }
    TVarRec(unsigned v) : fKind(Kind::UInt) { fUInt = v; }
    TVarRec(unsigned long v) : fKind(Kind::UInt) { fUInt = v; }
    TVarRec(unsigned long long v) : fKind(Kind::UInt) { fUInt = v; }
    TVarRec(unsigned short v) : fKind(Kind::UInt) { fUInt = v; }
    TVarRec(unsigned char v) : fKind(Kind::UInt) { fUInt = v; }
    TVarRec(bool v) : fKind(Kind::Bool) { fInt = v ? 1 : 0; }
    TVarRec(double v) : fKind(Kind::Float) { fFloat = v; }
    TVarRec(float v) : fKind(Kind::Float) { fFloat = v; }
    TVarRec(char16_t c) : fKind(Kind::Char) { fUInt = c; }
    TVarRec(char32_t c) : fKind(Kind::Char) { fUInt = c; }
    TVarRec(const char16_t* s) : fKind(Kind::Text16) { SetText16(std::u16string_view(s ? s : u"")); }
    TVarRec(const std::u16string& s) : fKind(Kind::Text16) { SetText16(s); }
    TVarRec(std::u16string_view s) : fKind(Kind::Text16) { SetText16(s); }
    // Byte strings are taken as UTF-8.
    TVarRec(const char* s) : fKind(Kind::Text8) { SetText8(std::string_view(s ? s : "")); }
    TVarRec(const std::string& s) : fKind(Kind::Text8) { SetText8(s); }
    TVarRec(std::string_view s) : fKind(Kind::Text8) { SetText8(s); }
    TVarRec(const void* p) : fKind(Kind::Pointer) { fPointer = p; }
    TVarRec(std::nullptr_t) : fKind(Kind::Pointer) { fPointer = nullptr; }

    Kind GetKind() const { return fKind; }
    bool IsInteger() const { return fKind == Kind::Int || fKind == Kind::UInt || fKind == Kind::Bool; }
    int64_t AsInt() const { return fInt; }
    uint64_t AsUInt() const { return fUInt; }
    double AsFloat() const { return fFloat; }
    const void* AsPointer() const { return fPointer; }
    std::u16string_view AsText16() const { return {fText16, fLength}; }
    std::string_view AsText8() const { return {fText8, fLength}; }

private:
    void SetText16(std::u16string_view s) {
        fText16 = s.data();
        fLength = s.size();
    }
    void SetText8(std::string_view s) {
        fText8 = s.data();
        fLength = s.size();
    }

    Kind fKind;
    union {
        int64_t fInt;
        uint64_t fUInt;
        double fFloat;
        const void* fPointer;
        const char16_t* fText16;
        const char* fText8;
    };
    size_t fLength = 0;
};

using TVarRecs = std::span<const TVarRec>;

std::u16string Format(std::u16string_view format, std::initializer_list<TVarRec> args);
std::u16string Format(std::u16string_view format, TVarRecs args);
std::u16string Format(std::u16string_view format, std::initializer_list<TVarRec> args,
                      const TFormatSettings& settings);
std::u16string Format(std::u16string_view format, TVarRecs args, const TFormatSettings& settings);

// The text of one argument as %s shows it (numbers in decimal), for messages built by hand.
std::u16string VarRecToString(const TVarRec& arg);

} // namespace qm
