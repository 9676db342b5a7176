// Code-page conversions through iconv. Windows code pages are named as glibc's iconv names them; a
// descriptor is opened per call, so the conversions are safe from any thread.

#include "fontdata/unicode/code_pages.h"

#include "fontdata/streams/font_streams.h"

#include "rtl/strings.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <string>
#include <vector>

namespace qm {

namespace {

// A null result marks a code page as unknown, and the callers then behave as if nothing were valid
// in it. The names are string literals, so a caller may keep the pointer, as TDescriptors does.
const char* IconvCodePageName(int32_t codePage) {
    switch (codePage) {
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1252:
        return "CP1252";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 1361:
        return "JOHAB";
    default:
        return nullptr;
    }
}

// Owns one descriptor for the length of a scope. Copying is forbidden because both copies would
// close the same descriptor.
class TIconvHandle {
public:
    TIconvHandle(const char* to, const char* from) : fHandle(iconv_open(to, from)) {}
    TIconvHandle(const TIconvHandle&) = delete;
    TIconvHandle& operator=(const TIconvHandle&) = delete;
    ~TIconvHandle() {
        // iconv_open reports failure as (iconv_t)-1, which must not reach iconv_close.
        if (Valid()) {
            iconv_close(fHandle);
        }
    }
    bool Valid() const { return fHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return fHandle; }

private:
    iconv_t fHandle;
};

// UseDefaultChar fits only input in UTF-16LE, since the recovery in ConvertWithIconv skips whole
// 16-bit units; decoding from a code page must use Fail.
enum class TInvalidInputRule : uint8_t { Fail, UseDefaultChar };

constexpr char kCodePageDefaultChar = '?';

// Converts all of input; false when the converter refuses it (with Fail) or breaks down. With
// UseDefaultChar, each UTF-16 character the target cannot represent (two units for a surrogate pair)
// becomes the default character.
bool ConvertWithIconv(iconv_t cd, const std::string& input, std::string& output, TInvalidInputRule invalid) {
    output.clear();
    // A descriptor used before may still hold a shift state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const pointer but only moves it and does not write to the input.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[256];
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        // A null input flushes what a stateful converter (CP1258) still holds.
        size_t rc = inLeft > 0 ? iconv(cd, &in, &inLeft, &out, &outLeft)
                               : iconv(cd, nullptr, nullptr, &out, &outLeft);
        // errno counts only after a result of -1 and is read before another call can change it. A
        // positive result, the number of characters converted in a way that cannot be reversed, is
        // accepted.
        int error = rc == static_cast<size_t>(-1) ? errno : 0;
        // Taken over before the error is looked at, because iconv leaves what it converted up to
        // the error in the buffer.
        output.append(buffer, static_cast<size_t>(out - buffer));
        // The buffer is full. in and inLeft already stand after the converted part, so 300
        // characters of one byte each arrive as 256 bytes and then 44.
        if (error == E2BIG) {
            continue;
        }
        if (error == EILSEQ || error == EINVAL) {
            if (invalid == TInvalidInputRule::Fail) {
                return false;
            }
            // The input is UTF-16LE here: skip one character.
            size_t skip = 2;
            if (inLeft >= 4) {
                const auto* units = reinterpret_cast<const uint8_t*>(in);
                const auto first = LoadLittleEndian<uint16_t>(units);
                const auto second = LoadLittleEndian<uint16_t>(units + 2);
                // U+1F600 comes as D83D DE00; skipping four bytes gives one "?", where skipping
                // two would give a second one for the low half.
                if (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) {
                    skip = 4;
                }
            }
            // A last odd byte must not take inLeft below zero, which would wrap to a huge size.
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
            output.push_back(kCodePageDefaultChar);
            continue;
        }
        if (error != 0) {
            return false;
        }
        if (inLeft == 0) {
            // Flush once more after the last input; a second flush gives nothing.
            char* flushOut = buffer;
            size_t flushLeft = sizeof(buffer);
            if (iconv(cd, nullptr, nullptr, &flushOut, &flushLeft) == static_cast<size_t>(-1)) {
                return false;
            }
            output.append(buffer, static_cast<size_t>(flushOut - buffer));
            return true;
        }
    }
}

// The byte order made here has to agree with the "UTF-16LE" named when the descriptors are opened.
std::string Utf16ToCodePageBytes(std::u16string_view text) {
    const std::vector<uint8_t> bytes = Utf16ToBytes(text, false);
    return std::string(bytes.begin(), bytes.end());
}

std::u16string CodePageBytesToUtf16(const std::string& bytes) {
    return BytesToUtf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false);
}

// The code page's bytes decoded to UTF-16 through a descriptor from UTF-16LE; false when they are
// invalid in it.
bool DecodeWithIconv(iconv_t cd, const std::string& bytes, int32_t codePage, std::u16string& text) {
    std::string utf16;
    if (codePage != 1258) {
        if (!ConvertWithIconv(cd, bytes, utf16, TInvalidInputRule::Fail)) {
            return false;
        }
    } else {
        // glibc's CP1258 composes a letter with a following combining mark; Windows keeps every byte a
        // character of its own, so each byte is converted alone.
        for (char byte : bytes) {
            std::string one;
            // Each call resets the descriptor and flushes it at the end, so no letter waits for a
            // mark in the next byte.
            if (!ConvertWithIconv(cd, std::string(1, byte), one, TInvalidInputRule::Fail)) {
                return false;
            }
            utf16 += one;
        }
    }
    // Set only on success; a failed decoding leaves the caller's text as it was.
    text = CodePageBytesToUtf16(utf16);
    return true;
}

// The same, opening the descriptor; false also when the code page is unknown.
bool DecodeWithIconv(const std::string& bytes, int32_t codePage, std::u16string& text) {
    const char* name = IconvCodePageName(codePage);
    if (!name) {
        return false;
    }
    // Naming the byte order also keeps iconv from writing a byte order mark, as it does for plain
    // "UTF-16".
    TIconvHandle cd("UTF-16LE", name);
    return cd.Valid() && DecodeWithIconv(cd.Handle(), bytes, codePage, text);
}

bool EncodeWithIconv(std::u16string_view text, int32_t codePage, TInvalidInputRule invalid,
                     std::string& bytes) {
    const char* name = IconvCodePageName(codePage);
    if (!name) {
        return false;
    }
    TIconvHandle cd(name, "UTF-16LE");
    return cd.Valid() && ConvertWithIconv(cd.Handle(), Utf16ToCodePageBytes(text), bytes, invalid);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TCodePageConverter

// Each direction is opened on its first use; an iconv_t of (iconv_t)-1 is one that failed to open.
class TCodePageConverter::TDescriptors {
public:
    explicit TDescriptors(const char* name) : fName(name) {}
    TDescriptors(const TDescriptors&) = delete;
    TDescriptors& operator=(const TDescriptors&) = delete;
    ~TDescriptors() {
        // Neither the null of an unused direction nor the -1 of a failed one is a descriptor to
        // close.
        for (iconv_t cd : {fToUnicode, fFromUnicode}) {
            if (cd != kNotOpened && cd != kFailed) {
                iconv_close(cd);
            }
        }
    }
    iconv_t ToUnicode() { return Opened(fToUnicode, "UTF-16LE", fName); }
    iconv_t FromUnicode() { return Opened(fFromUnicode, fName, "UTF-16LE"); }
    static bool Valid(iconv_t cd) { return cd != kFailed; }

private:
    static inline const iconv_t kNotOpened = nullptr;
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);
    // Works on the member itself through the reference, so the result is remembered; a failed open
    // is stored as well and not tried again for every code.
    static iconv_t Opened(iconv_t& cd, const char* to, const char* from) {
        if (cd == kNotOpened) {
            cd = iconv_open(to, from);
        }
        return cd;
    }
    const char* fName;
    iconv_t fToUnicode = kNotOpened;
    iconv_t fFromUnicode = kNotOpened;
};

TCodePageConverter::TCodePageConverter(int32_t codePage) : fCodePage(codePage) {
    // For an unknown code page fDescriptors stays null, which both conversions test before they
    // use it.
    if (const char* name = IconvCodePageName(codePage)) {
        fDescriptors = std::make_unique<TDescriptors>(name);
    }
}

// Defined here because unique_ptr needs the complete TDescriptors to delete it.
TCodePageConverter::~TCodePageConverter() = default;

int32_t TCodePageConverter::CharToUnicode(int32_t code) {
    if (code < 0 || code > 0xFFFF || !fDescriptors || !TDescriptors::Valid(fDescriptors->ToUnicode())) {
        return -1;
    }
    std::string bytes;
    // 0x82A0 becomes the bytes 82 A0, which code page 932 decodes to U+3042; 0x41 becomes one
    // byte.
    if (code > 0xFF) {
        bytes.push_back(static_cast<char>(code >> 8));
    }
    bytes.push_back(static_cast<char>(code & 0xFF));
    std::u16string text;
    // Two bytes may also decode as two characters: 0x4142 in code page 1252 gives "AB", so the
    // length test turns it into -1.
    if (!DecodeWithIconv(fDescriptors->ToUnicode(), bytes, fCodePage, text) || text.size() != 1) {
        return -1;
    }
    return text[0];
}

int32_t TCodePageConverter::UnicodeToChar(int32_t codePoint) {
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF) ||
        !fDescriptors || !TDescriptors::Valid(fDescriptors->FromUnicode())) {
        return -1;
    }
    std::u16string text;
    if (codePoint > 0xFFFF) {
        // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give 0xD83D and its lower ten
        // bits 0x200 give 0xDE00.
        text.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
    } else {
        text.push_back(static_cast<char16_t>(codePoint));
    }
    std::string bytes;
    if (!ConvertWithIconv(fDescriptors->FromUnicode(), Utf16ToCodePageBytes(text), bytes,
                          TInvalidInputRule::Fail)) {
        return -1;
    }
    if (bytes.size() == 1) {
        // Through uint8_t, so that a byte from 0x80 up does not become negative where char is
        // signed.
        return static_cast<uint8_t>(bytes[0]);
    }
    // glibc writes some letters as a base letter and a combining mark in CP1255 and CP1258; two bytes of a
    // single-byte code page are not one code.
    if (bytes.size() == 2 && (fCodePage < 1250 || fCodePage > 1258)) {
        return LoadBigEndian<uint16_t>(reinterpret_cast<const uint8_t*>(bytes.data()));
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------

int32_t CodePageCharToUnicode(int32_t code, int32_t codePage) {
    // The temporary opens only the direction it needs and closes it at the end of the statement.
    return TCodePageConverter(codePage).CharToUnicode(code);
}

int32_t UnicodeToCodePageChar(int32_t codePoint, int32_t codePage) {
    return TCodePageConverter(codePage).UnicodeToChar(codePoint);
}

std::u16string EncodeTextToCodePage(std::u16string_view text, int32_t codePage) {
    std::string bytes;
    if (text.empty() || !EncodeWithIconv(text, codePage, TInvalidInputRule::UseDefaultChar, bytes)) {
        return {};
    }
    std::u16string result;
    result.reserve(bytes.size());
    for (char byte : bytes) {
        // The inner cast drops the sign: byte 0xE9 must become U+00E9 and not U+FFE9.
        result.push_back(static_cast<char16_t>(static_cast<uint8_t>(byte)));
    }
    return result;
}

std::u16string DecodeCodePageText(std::u16string_view text, int32_t codePage) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // U+82A0 and the pair U+0082 U+00A0 both give the bytes 82 A0, so text made by
        // EncodeTextToCodePage is read as well.
        if (unit >= 0x100) {
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    std::u16string result;
    if (bytes.empty() || !DecodeWithIconv(bytes, codePage, result)) {
        return {};
    }
    return result;
}

size_t DecodeCharsetPrefix(std::string_view bytes, const char* charset, std::u16string& text) {
    TIconvHandle cd("UTF-16LE", charset);
    if (!cd.Valid()) {
        return 0;
    }
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[256];
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = inLeft > 0 ? iconv(cd.Handle(), &in, &inLeft, &out, &outLeft)
                                     : iconv(cd.Handle(), nullptr, nullptr, &out, &outLeft);
        const int error = rc == static_cast<size_t>(-1) ? errno : 0;
        // Appended before the error is tested, so the text before an unreadable sequence is kept.
        text += CodePageBytesToUtf16(std::string(buffer, static_cast<size_t>(out - buffer)));
        if (error == E2BIG) {
            continue;
        }
        // On an error iconv leaves in at the start of the bad sequence: with 10 bytes and a bad
        // one at offset 7, inLeft is 3 and 7 is returned. Empty input returns 0.
        if (error != 0 || inLeft == 0) {
            return bytes.size() - inLeft;
        }
    }
}

bool EncodeCharsetCharacter(char32_t codePoint, const char* charset, std::string& bytes) {
    std::u16string text;
    AppendCodePoint(text, codePoint);
    TIconvHandle cd(charset, "UTF-16LE");
    // A separate string, so that bytes stays untouched until the whole character has been
    // converted.
    std::string encoded;
    if (!cd.Valid() ||
        !ConvertWithIconv(cd.Handle(), Utf16ToCodePageBytes(text), encoded, TInvalidInputRule::Fail) ||
        encoded.empty()) {
        return false;
    }
    bytes += encoded;
    return true;
}

} // namespace qm
