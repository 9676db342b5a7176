// The lexical routines over PDF bytes: numbers, strings, references, object headers, searches and the
// whole-key dictionary search.

#include "graphicsimport/pdf_lexical.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Runs each lexical reader over short in-memory texts and checks both the result and the byte
// position left behind. StreamOf turns a literal into a stream, and the readers get their offset
// by reference, so a successful read moves it behind the token while a failed one leaves it alone.
// Tables of cases drive the number and string tests; the reference and key tests carry one
// position from call to call.
std::unique_ptr<TMemoryStream> StreamOf(std::string_view text) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(text.data(), static_cast<int64_t>(text.size()));
    return stream;
}

TEST(PdfLexical, NumbersReadAsIntegersOrReals) {
    struct TCase {
        std::string_view Text;
        bool Read;
        bool IsInteger;
        double Value;
        int64_t End;
    };
    const TCase cases[] = {
        {"12 ", true, true, 12, 2},   {"-7]", true, true, -7, 2},  {"-1.5", true, false, -1.5, 4},
        {".5 ", true, false, 0.5, 2}, {"5.", true, false, 5.0, 2}, {"-.", false, true, 0, 0},
        {"1.2.3", false, true, 0, 0}, {"+1", false, true, 0, 0},   {"abc", false, true, 0, 0},
    };
    for (const TCase& c : cases) {
        const auto stream = StreamOf(c.Text);
        int64_t position = 0;
        TNumberObject number;
        // IsInteger and Value count for nothing in rows with Read false; those rows show that a
        // refused token such as "1.2.3" is not half consumed, as the position must still be 0.
        EXPECT_EQ(ReadNumberObject(*stream, position, number), c.Read) << c.Text;
        EXPECT_EQ(position, c.End) << c.Text;
        if (c.Read) {
            EXPECT_EQ(number.IsInteger, c.IsInteger) << c.Text;
            EXPECT_DOUBLE_EQ(NumberToDouble(number), c.Value) << c.Text;
        }
    }
    // Eleven digits are a well-formed number above 2147483647, so the reader throws instead of
    // returning false as it does for malformed text.
    const auto tooLong = StreamOf("99999999999");
    int64_t position = 0;
    TNumberObject number;
    EXPECT_THROW(ReadNumberObject(*tooLong, position, number), EConvertError);
}

TEST(PdfLexical, StringsCountNestedDelimitersAndKeepEscapes) {
    struct TCase {
        std::string_view Text;
        std::string_view Raw;
        int64_t End;
    };
    const TCase cases[] = {
        {"(a(b)c) x", "a(b)c", 7}, {"(a)b)", "a", 3},        {"()", "", 2},        {"<>", "", 2},
        {"(a\\)b) ", "a\\)b", 6},  {"<41 42>z", "41 42", 7}, {"(open", "open", 5}, {"(a\\", "a\\", 3},
    };
    for (const TCase& c : cases) {
        const auto stream = StreamOf(c.Text);
        int64_t position = 0;
        std::string raw;
        // Unclosed input is accepted too: "(open" yields "open" and stops at the end of the data,
        // offset 5. Raw keeps backslashes and hex digits undecoded.
        ASSERT_TRUE(ReadStringLiteral(*stream, position, raw)) << c.Text;
        EXPECT_EQ(raw, c.Raw) << c.Text;
        EXPECT_EQ(position, c.End) << c.Text;
    }
}

TEST(PdfLexical, ReferencesAndHeadersTakeAnyWhitespace) {
    const auto stream = StreamOf(" 12\r\n0\tR 7 3 obj 1 0 Rx");
    int64_t position = 0;
    TObjectInfo reference;
    ASSERT_TRUE(ReadReference(*stream, position, reference));
    EXPECT_EQ(reference, (TObjectInfo{12, 0}));
    TObjectInfo header;
    // The reference ends at offset 8, right behind R, so one step over the blank puts the header
    // read on the 7.
    int64_t headerPosition = position + 1;
    ASSERT_TRUE(ReadObjectHeader(*stream, headerPosition, header));
    EXPECT_EQ(header, (TObjectInfo{7, 3}));
    // "Rx" is another word: no reference, and the position stays.
    int64_t before = headerPosition;
    EXPECT_FALSE(ReadReference(*stream, headerPosition, reference));
    EXPECT_EQ(headerPosition, before);
}

TEST(PdfLexical, FindInStreamSearchesBothWays) {
    const auto stream = StreamOf("ab%%EOF cd %%EOF");
    EXPECT_EQ(FindInStream(*stream, 0, "%%EOF", true), 2);
    EXPECT_EQ(FindInStream(*stream, -5, "%%EOF", true), 2);
    EXPECT_EQ(FindInStream(*stream, 3, "%%EOF", true), 11);
    EXPECT_EQ(FindInStream(*stream, 15, "%%EOF", false), 11);
    // Backwards from 10 the marker at 11 is out of reach, so the one at 2 is found.
    EXPECT_EQ(FindInStream(*stream, 10, "%%EOF", false), 2);
    EXPECT_EQ(FindInStream(*stream, 1, "%%EOF", false), -1);
    EXPECT_EQ(FindInStream(*stream, 0, "zz", true), -1);
}

TEST(PdfLexical, FindKeyMatchesWholeKeysAtTheTopLevel) {
    const auto stream = StreamOf("<< /Length1 5 /Sub << /Length 3 >> /Length 9 >> /Length 1");
    int64_t position = 0;
    ASSERT_TRUE(FindKey(*stream, position, "/Length"));
    // The key at 3 is only a prefix match and the one at 22 is nested, which leaves the slash at
    // 35 as the answer.
    EXPECT_EQ(position, 35);
    position = 0;
    EXPECT_FALSE(FindKey(*stream, position, "/Prev"));
    EXPECT_EQ(position, 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
