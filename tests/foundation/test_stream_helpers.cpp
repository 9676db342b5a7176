/*
 * Covers the helpers that write and read integers, UTF-16 strings and string lists in binary form,
 * and those that save and load lists as UTF-8 text files. The binary forms build on each other: a
 * string is a 32-bit length and its code units, a list is a 32-bit count and its strings. Expected
 * bytes are spelled out, so a change of layout fails even if reading and writing still agree.
 * Short input has to raise EReadError, in a plain or a detailed wording, while negative lengths
 * count as empty.
 */
#include "foundation/stream_helpers.h"
#include "foundation/utf8_string_lists.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Built by appending: GCC 12 warns falsely about "std::string(a) + b" at -O2.
std::string ConcatenatedBytes(const char* a, const char* b) {
    std::string s = a;
    s += b;
    return s;
}

TBytesStream StreamOfBytes(std::vector<uint8_t> bytes) {
    return TBytesStream(bytes);
}

// Reads the raw bytes without skipping white space, so line breaks can be compared exactly; a file
// that cannot be opened gives an empty result.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(HelpersClasses, IntegersStringsAndListsRoundTrip) {
    TMemoryStream stream;
    WriteInt32ToStream(stream, -2);
    WriteUnicodeStringToStream(stream, u"");
    // The length counts UTF-16 code units, not characters: the accented letter takes one unit and
    // the emoji a surrogate pair, D83D DE00, so the stored length is 3 and six bytes follow.
    WriteUnicodeStringToStream(stream, u"\u00E9\U0001F600");
    EXPECT_EQ(stream.ToBytes(), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 3, 0, 0, 0, 0xE9,
                                                      0x00, 0x3D, 0xD8, 0x00, 0xDE}));
    stream.SetPosition(0);
    EXPECT_EQ(ReadInt32FromStream(stream), -2);
    EXPECT_EQ(ReadUnicodeStringFromStream(stream), u"");
    EXPECT_EQ(ReadUnicodeStringFromStream(stream), u"\u00E9\U0001F600");

    TStringList list;
    list.Add(u"A");
    list.Add(u"bc");
    TMemoryStream listStream;
    WriteStringListToStream(list, listStream);
    EXPECT_EQ(listStream.ToBytes(),
              (std::vector<uint8_t>{0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x41, 0, 0x02, 0, 0, 0, 0x62, 0, 0x63, 0}));
    TStringList back;
    // Reading must replace what the list held, not add to it.
    back.Add(u"stale");
    listStream.SetPosition(0);
    ReadStringListFromStream(back, listStream);
    EXPECT_EQ(back.ToVector(), list.ToVector());
}

TEST(HelpersClasses, NegativeLengthsReadAsEmpty) {
    TBytesStream s = StreamOfBytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7A});
    EXPECT_EQ(ReadUnicodeStringFromStream(s), u"");
    // Only the four length bytes are consumed; the byte after them is left for the next read.
    EXPECT_EQ(s.Position(), 4);
    TStringList list;
    list.Add(u"x");
    // These bytes are the lowest 32-bit integer. A negative count still clears the list, so the
    // old entry has to go.
    TBytesStream c = StreamOfBytes({0x00, 0x00, 0x00, 0x80});
    ReadStringListFromStream(list, c);
    EXPECT_EQ(list.Count(), 0);
}

// A length is compared with the bytes left before memory is reserved for it; otherwise a four-byte
// stream could ask for almost 4 GiB.
TEST(HelpersClasses, ShortStreamsRaiseReadErrorBeforeAllocating) {
    const std::vector<std::vector<uint8_t>> strings = {
        {0x01, 0x00},                               // a length cut short
        {0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42}, // code units cut short
        {0xFF, 0xFF, 0xFF, 0x7F},                   // a length of 2^31 - 1 and no text
    };
    for (const auto& bytes : strings) {
        TBytesStream s(bytes);
        try {
            ReadUnicodeStringFromStream(s);
            FAIL();
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), u"Stream read error");
        }
    }
    TStringList list;
    TBytesStream huge = StreamOfBytes({0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00});
    EXPECT_THROW(ReadStringListFromStream(list, huge), EReadError);
    // The count promises two strings. The first is complete, while the second announces five code
    // units and has none.
    TBytesStream cut = StreamOfBytes({0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x41, 0, 0x05, 0, 0, 0});
    EXPECT_THROW(ReadStringListFromStream(list, cut), EReadError);
    TBytesStream empty;
    EXPECT_THROW(ReadInt32FromStream(empty), EReadError);
}

TEST(HelpersClasses, DetailedErrorsNameTheValue) {
    // The same bytes as the plain form; only the wording of a failure differs.
    TMemoryStream plain, detailed;
    WriteUnicodeStringToStream(plain, u"ab");
    WriteUnicodeStringToStream(detailed, u"ab", TStreamErrorText::Detailed);
    EXPECT_EQ(plain.ToBytes(), detailed.ToBytes());
    detailed.SetPosition(0);
    EXPECT_EQ(ReadUnicodeStringFromStream(detailed, TStreamErrorText::Detailed), u"ab");

    const struct {
        std::vector<uint8_t> bytes;
        std::u16string message;
    } cases[] = {
        {{0x01, 0x00}, u"Stream read error: Integer needs 4 bytes, 2 left"},
        {{0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42}, u"Stream read error: text needs 4 bytes, 3 left"},
        {{0xFF, 0xFF, 0xFF, 0x7F}, u"Stream read error: text needs 4294967294 bytes, 0 left"},
    };
    for (const auto& c : cases) {
        TBytesStream s(c.bytes);
        try {
            ReadUnicodeStringFromStream(s, TStreamErrorText::Detailed);
            FAIL();
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    TBytesStream one({0x01});
    try {
        RequireRemainingDetailed(one, 2, u"pair");
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream read error: pair needs 2 bytes, 1 left");
    }
    uint8_t b[1];
    TBytesStream none;
    try {
        ReadExactOrRaiseDetailed(none, b, 1, u"byte");
        FAIL();
    } catch (const EReadError& e) {
        // The wording switches to the singular for one byte.
        EXPECT_EQ(e.Message(), u"Stream read error: byte needs 1 byte, 0 left");
    }
}

TEST(HelpersClasses, WriteBufferAtPatchesAndReturns) {
    TMemoryStream s;
    WriteInt32ToStream(s, 0);
    WriteInt32ToStream(s, 0x11111111);
    const uint8_t patch[2] = {0xAB, 0xCD};
    // The count comes before the offset: two bytes go to offset 1 and replace the second and third
    // bytes. The stream is then back at 8, where it stood before the call, and that is also the
    // value returned.
    EXPECT_EQ(WriteBufferAt(s, patch, 2, 1), 8);
    EXPECT_EQ(s.Position(), 8);
    EXPECT_EQ(s.ToBytes(), (std::vector<uint8_t>{0, 0xAB, 0xCD, 0, 0x11, 0x11, 0x11, 0x11}));
}

TEST(HelpersClasses, Utf8FilePairsAndAddFormatted) {
    char dir[] = "/tmp/qm_hc_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = ConcatenatedBytes(dir, "/lines.txt");
    const std::u16string name = Utf8ToUtf16(path);

    TStringList list;
    list.Add(u"x");
    list.Add(u"y");
    SaveToFileUTF8(list, name);
    // Lines are joined by CR LF, with no byte-order mark in front and no break after the last
    // line.
    EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{0x78, 0x0D, 0x0A, 0x79}));
    EXPECT_FALSE(list.WriteBOM());
    EXPECT_FALSE(list.TrailingLineBreak());

    AddFormatted(list, u"%s=%d", {u"\u00E9", 5});
    SaveStringListUTF8(list, name);
    EXPECT_EQ(ReadWholeFile(path),
              (std::vector<uint8_t>{0x78, 0x0D, 0x0A, 0x79, 0x0D, 0x0A, 0xC3, 0xA9, 0x3D, 0x35}));

    // Both loaders must behave the same, so they go through one loop as function pointers.
    for (auto load : {&LoadFromFileUTF8, &LoadStringListUTF8}) {
        TStringList loaded;
        load(loaded, name);
        EXPECT_EQ(loaded.ToVector(), list.ToVector());
        EXPECT_EQ(loaded.DefaultEncoding(), TEncoding::UTF8());
    }
    // A byte-order mark in the file still selects its encoding.
    {
        // The block closes the file, and so flushes it, before it is loaded below.
        std::ofstream out(path, std::ios::binary);
        // The length is given because the data contains a zero byte. FF FE marks little-endian
        // UTF-16, and 41 00 is then the letter A.
        out.write("\xFF\xFE\x41\x00", 4);
    }
    TStringList utf16;
    LoadFromFileUTF8(utf16, name);
    EXPECT_EQ(utf16.ToVector(), (std::vector<std::u16string>{u"A"}));
    EXPECT_THROW(AddFormatted(list, u"%d", {u"x"}), EConvertError);
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir);
}

} // namespace QM_UNITY_ID
