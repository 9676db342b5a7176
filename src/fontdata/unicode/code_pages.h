#pragma once
// Conversions between code points or texts and the Windows code pages (932, 936, 949, 950, 1250 to
// 1258, 1361) through iconv, for the 'cmap' and 'name' tables.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

// A code page this system does not convert behaves as one in which nothing is valid.

// The two single-code conversions below for many codes of one code page, through conversion
// descriptors opened once (a character map's code-page record converts every one of its mappings).
// Not for use by two threads at once.
class TCodePageConverter {
public:
    explicit TCodePageConverter(int32_t codePage);
    TCodePageConverter(const TCodePageConverter&) = delete;
    TCodePageConverter& operator=(const TCodePageConverter&) = delete;
    ~TCodePageConverter();

    // As CodePageCharToUnicode and UnicodeToCodePageChar.
    int32_t CharToUnicode(int32_t code);
    int32_t UnicodeToChar(int32_t codePoint);

private:
    class TDescriptors;
    int32_t fCodePage;
    std::unique_ptr<TDescriptors> fDescriptors;
};

// The one UTF-16 unit of a single-byte code (below 256) or a double-byte code (high byte first); -1
// when the code is negative, invalid in the code page or does not give exactly one unit.
int32_t CodePageCharToUnicode(int32_t code, int32_t codePage);
// A two-byte code as high byte * 256 + low byte, a one-byte code as that byte; -1 for a negative code
// point, a character the code page cannot represent, or any other length.
int32_t UnicodeToCodePageChar(int32_t codePoint, int32_t codePage);
// The text's bytes in the code page (a character it cannot represent becomes its default character
// "?"), returned one byte per character as U+0000..U+00FF; empty when the conversion gives nothing.
std::u16string EncodeTextToCodePage(std::u16string_view text, int32_t codePage);
// Each character of U+0100 or above gives two bytes (high, then low), every other character one byte
// (its low byte); the bytes decoded from the code page, or empty when they are invalid in it.
std::u16string DecodeCodePageText(std::u16string_view text, int32_t codePage);

// Bytes of a character set named as glibc's iconv names it ("SHIFT_JIS", "BIG5", ...), decoded up to the
// first sequence the set cannot read (or an incomplete one at the end): the text is appended, and the
// count of bytes decoded returned, all of them when every sequence was read.
size_t DecodeCharsetPrefix(std::string_view bytes, const char* charset, std::u16string& text);
// The bytes of one character in the character set; false (bytes untouched) when it has none.
bool EncodeCharsetCharacter(char32_t codePoint, const char* charset, std::string& bytes);

} // namespace qm
