#include "rtl/lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(Strings, Utf8RoundTripAndMalformedInput) {
    const std::u16string text = u"A\u00E9\u20AC\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("a\xE2\x82"), u"a\uFFFD");
}

TEST(Strings, Windows1252) {
    EXPECT_EQ(AnsiToUnicode("\x80\x81\x9F\xE9"), u"\u20AC\u0081\u0178\u00E9");
    EXPECT_EQ(UnicodeToAnsi(u"\u20AC\u0178\u00E9\u4E00"), "\x80\x9F\xE9?");
}

TEST(Strings, IntegerText) {
    struct Case {
        std::u16string text;
        bool ok;
        int32_t value;
    } cases[] = {{u"42", true, 42},         {u"-7", true, -7},   {u"$41", true, 65},
                 {u"0x41", true, 65},       {u"0X41", true, 65}, {u"2147483647", true, INT32_MAX},
                 {u"-2147483648", true, INT32_MIN}, {u"2147483648", false, 0}, {u"", false, 0},
                 {u" 1", false, 0},         {u"$FFFFFFFF", true, -1}, {u"1x", false, 0}};
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << Utf16ToUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(v, c.value) << Utf16ToUtf8(c.text);
        }
    }
    EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(IntToHex(0x1F600, 4), u"1F600");
    EXPECT_THROW(StrToInt(u"x"), EConvertError);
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
    s.SetPosition(8);
    s.WriteBuffer(&v, 4);
    EXPECT_EQ(s.Size(), 12);
    EXPECT_EQ(s.Memory()[5], 0);
    s.SetPosition(10);
    uint32_t r;
    EXPECT_THROW(s.ReadBuffer(&r, 4), EReadError);
    EXPECT_EQ(s.Position(), 10);
}
