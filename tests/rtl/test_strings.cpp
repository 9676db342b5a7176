/*
 * Checks conversions between text, bytes and numbers, largely by running tables of inputs with the
 * results they must give. Malformed input is covered as closely as good input: some calls replace
 * it, some return a failure value and others throw with an exact message. Short tests of the
 * checked list index and of the memory stream follow. The tests share no objects, so they can run
 * in any order.
 */
#include "rtl/lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(Strings, Utf8RoundTripAndMalformedInput) {
    // One character for each UTF-8 length, from one to four bytes. The last is a surrogate pair in
    // UTF-16.
    const std::u16string text = u"A\u00E9\u20AC\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // A lone surrogate can't be encoded and becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    // C0 80 is an overlong form of zero. The two bytes together give one replacement character,
    // and so does the sequence cut short on the next line.
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("a\xE2\x82"), u"a\uFFFD");
}

TEST(Strings, Windows1252) {
    // Byte 81 has no character in Windows-1252 and passes through as U+0081. The other way, a
    // character outside the code page becomes "?".
    EXPECT_EQ(AnsiToUnicode("\x80\x81\x9F\xE9"), u"\u20AC\u0081\u0178\u00E9");
    EXPECT_EQ(UnicodeToAnsi(u"\u20AC\u0178\u00E9\u4E00"), "\x80\x9F\xE9?");
}

TEST(Strings, IntegerText) {
    // value counts only when ok is true. Hexadecimal input may fill all 32 bits, so $FFFFFFFF
    // gives -1, while decimal 2147483648 is one too large and fails. Nothing is trimmed or
    // ignored: a leading space or a trailing letter fails the whole text.
    struct Case {
        std::u16string text;
        bool ok;
        int32_t value;
    } cases[] = {{u"42", true, 42},
                 {u"-7", true, -7},
                 {u"$41", true, 65},
                 {u"0x41", true, 65},
                 {u"0X41", true, 65},
                 {u"2147483647", true, INT32_MAX},
                 {u"-2147483648", true, INT32_MIN},
                 {u"2147483648", false, 0},
                 {u"", false, 0},
                 {u" 1", false, 0},
                 {u"$FFFFFFFF", true, -1},
                 {u"1x", false, 0}};
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << Utf16ToUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(v, c.value) << Utf16ToUtf8(c.text);
        }
    }
    // The smallest value has no positive counterpart in 64 bits, so a conversion that simply
    // negates it would overflow.
    EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(UIntToStr(UINT64_MAX), u"18446744073709551615");
    // The characters alone, as many as the text has, never more than 20.
    for (const int64_t value : {int64_t{0}, int64_t{-1}, int64_t{477}, INT64_MAX, INT64_MIN}) {
        // INT64_MIN needs all 20 places, a sign and 19 digits. No terminator is written, so the
        // returned length has to go to the string constructor, which reads the buffer only after
        // IntToChars has filled it.
        char16_t text[20];
        EXPECT_EQ(std::u16string(text, IntToChars(text, value)), IntToStr(value)) << value;
    }
    // The second argument is a minimum width: five digits aren't cut to four.
    EXPECT_EQ(IntToHex(0x1F600, 4), u"1F600");
    EXPECT_THROW(StrToInt(u"x"), EConvertError);
}

TEST(Strings, HexadecimalDigits) {
    EXPECT_EQ(HexDigitValue(u'0'), 0);
    EXPECT_EQ(HexDigitValue(u'9'), 9);
    EXPECT_EQ(HexDigitValue(u'a'), 10);
    EXPECT_EQ(HexDigitValue(U'F'), 15);
    // These include the direct neighbours of the digit ranges, such as "/" before "0" and "@"
    // before "A", a full-width zero, and a value that would be negative as a signed number.
    for (char32_t c :
         {U'g', U'G', U'/', U':', U'@', U'`', U' ', U'\uFF10', static_cast<char32_t>(0xFFFFFFE9u)}) {
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<uint32_t>(c);
    }
    // A result of -1 means failure, both for bad characters and for a value above maxValue: "10"
    // is 16 and exceeds 15. The limit is on the value and not on the length, so nine digits with
    // leading zeros pass. Unlike TryStrToInt, no prefix is accepted.
    struct Case {
        std::u16string digits;
        int64_t maxValue;
        int64_t value;
    } cases[] = {{u"0", INT32_MAX, 0},
                 {u"1F600", INT32_MAX, 0x1F600},
                 {u"abCD", INT32_MAX, 0xABCD},
                 {u"7FFFFFFF", INT32_MAX, INT32_MAX},
                 {u"80000000", INT32_MAX, -1},
                 {u"000000041", INT32_MAX, 0x41},
                 {u"", INT32_MAX, -1},
                 {u"0x41", INT32_MAX, -1},
                 {u"-1", INT32_MAX, -1},
                 {u" 41", INT32_MAX, -1},
                 {u"10", 15, -1},
                 {u"F", 15, 15},
                 {u"FFFFFFFFFFFFFFF", INT64_MAX, 0xFFFFFFFFFFFFFFFLL}};
    for (const auto& c : cases) {
        EXPECT_EQ(HexDigitsToInt(c.digits, c.maxValue), c.value) << Utf16ToUtf8(c.digits);
    }
}

TEST(Strings, Utf16AsBytesInEitherOrder) {
    // U+1F600 is the pair D83D DE00. The high surrogate comes first in either byte order; only the
    // bytes within a unit change places.
    const std::u16string text = u"A\u00E9\U0001F600";
    const std::vector<uint8_t> little = {0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE};
    const std::vector<uint8_t> big = {0, 0x41, 0, 0xE9, 0xD8, 0x3D, 0xDE, 0x00};
    EXPECT_EQ(Utf16ToBytes(text, false), little);
    EXPECT_EQ(Utf16ToBytes(text, true), big);
    EXPECT_EQ(BytesToUtf16(little.data(), little.size(), false), text);
    EXPECT_EQ(BytesToUtf16(big.data(), big.size(), true), text);
    // An odd last byte is no code unit.
    EXPECT_EQ(BytesToUtf16(big.data(), 3, true), u"A");
    // A null pointer is accepted together with a length of zero.
    EXPECT_EQ(BytesToUtf16(nullptr, 0, true), u"");
}

TEST(Strings, ConversionErrorsQuoteTheTextAsItIs) {
    // A per cent sign in the text is the text's own, not a directive.
    for (const std::u16string text : {u"x", u"5%d", u"%s", u"%"}) {
        try {
            StrToInt(text);
            // Reached only when nothing was thrown; without it the missing exception would pass
            // unnoticed.
            FAIL();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + text + u"' is not a valid integer value");
        }
    }
    try {
        // The path holds a "%s" that must come out unchanged. The system's own text for the error
        // follows it.
        TFileStream missing(u"/nonexistent-folder/%s.txt", TFileMode::fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"Cannot open file \"/nonexistent-folder/%s.txt\". No such file or directory");
    }
    try {
        // Creating a file doesn't create its folder, so this fails as well, under the create
        // error's type and wording.
        TFileStream missing(u"/nonexistent-folder/x.txt", TFileMode::fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(),
                  u"Cannot create file \"/nonexistent-folder/x.txt\". No such file or directory");
    }
}

TEST(Lists, CheckedIndexNamesTheRange) {
    TList<int> list{1, 2, 3};
    try {
        (void)list.Items(3);
        FAIL();
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.Message(), u"Index 3 out of bounds (valid range 0..2)");
    }
}

TEST(Streams, MemoryStreamReadWriteAndGaps) {
    TMemoryStream s;
    uint32_t v = 0x01020304;
    s.WriteBuffer(&v, 4);
    // Moves past the end, which is at 4. The next write fills bytes 4 to 7 with zeros, and the
    // size becomes 8 + 4 = 12.
    s.SetPosition(8);
    s.WriteBuffer(&v, 4);
    EXPECT_EQ(s.Size(), 12);
    EXPECT_EQ(s.Memory()[5], 0);
    // Two bytes are left and four are asked for. The failed read has to leave the position at 10,
    // so that a caller can go on from there.
    s.SetPosition(10);
    uint32_t r;
    EXPECT_THROW(s.ReadBuffer(&r, 4), EReadError);
    EXPECT_EQ(s.Position(), 10);
}
