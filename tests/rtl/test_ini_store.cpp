// The in-memory INI store: its text and stream forms, lookups and the refusal of line breaks.

#include "rtl/ini_store.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

TEST(TMemIniFileStoreTest, WritesSectionsInInsertionOrderAsUtf16WithByteOrderMark) {
    TMemIniFile ini;
    ini.WriteString(u"b", u"one", u"1");
    ini.WriteString(u"a", u"two", u"é");
    ini.WriteString(u"b", u"three", u"x=y");
    // Names match without regard to case, so this replaces the value "1" in place. The key keeps
    // its first spelling and position, which gives "one=first" ahead of "three".
    ini.WriteString(u"B", u"ONE", u"first");
    // This is -(2^53 + 1), which a double cannot hold; a detour through floating point would
    // change the last digit.
    ini.WriteInt64(u"a", u"big", -9007199254740993);
    const std::u16string text =
        u"[b]\r\none=first\r\nthree=x=y\r\n\r\n[a]\r\ntwo=é\r\nbig=-9007199254740993\r\n\r\n";
    EXPECT_EQ(ini.GetText(), text);
    TMemoryStream stream;
    ini.SaveToStream(stream);
    const std::vector<uint8_t> bytes = stream.ToBytes();
    ASSERT_EQ(bytes.size(), 2 + 2 * text.size());
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[2], '[');
    EXPECT_EQ(bytes[3], 0);

    stream.SetPosition(0);
    TMemIniFile back;
    // Put there to show that loading replaces the old content instead of adding to it.
    back.WriteString(u"old", u"key", u"gone");
    back.LoadFromStream(stream);
    EXPECT_EQ(back.GetText(), text);
    EXPECT_EQ(back.ReadInt64(u"A", u"BIG", 0), -9007199254740993);
    EXPECT_EQ(back.ReadString(u"b", u"three", u""), u"x=y");
    EXPECT_FALSE(back.SectionExists(u"old"));
}

TEST(TMemIniFileStoreTest, ParsesWhateverItGets) {
    TMemIniFile ini;
    // No byte-order mark, bare LF and CR line ends, blanks, comments, repeated sections and keys.
    const std::u16string text =
        u"top=level\n[s]\r  k = v \rk=second\n; c=1\nnot a key\n[other]\nn=2\n[S]\nm=3";
    std::vector<uint8_t> bytes;
    // Low byte first: without a byte-order mark the store takes the bytes as little-endian UTF-16.
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.push_back(0x41); // half a code unit at the end
    TBytesStream stream(bytes);
    ini.LoadFromStream(stream);
    EXPECT_EQ(ini.ReadString(u"", u"top", u"-"), u"level");
    EXPECT_EQ(ini.ReadString(u"s", u"k", u"-"), u"v");
    // [S] continues [s], and the odd byte after the 3 is dropped.
    EXPECT_EQ(ini.ReadInteger(u"S", u"m", 0), 3);
    // Keys ahead of any header belong to a section with an empty name.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::u16string>{u"", u"s", u"other"}));
    // Both "k" entries stay listed, although a lookup returns the first.
    EXPECT_EQ(ini.ReadSection(u"s"), (std::vector<std::u16string>{u"k", u"k", u"m"}));
    EXPECT_FALSE(ini.ValueExists(u"s", u"; c"));
    ini.WriteString(u"s", u"K", u"new");
    EXPECT_EQ(ini.ReadString(u"s", u"k", u"-"), u"new");
    // Both entries must go; if just the first were removed, the second would still answer for "k".
    ini.DeleteKey(u"s", u"k");
    EXPECT_FALSE(ini.ValueExists(u"s", u"k"));
    ini.EraseSection(u"OTHER");
    EXPECT_FALSE(ini.SectionExists(u"other"));

    ini.SetText(u"[x]\r\nflag=1\r\nratio=0.25\r\n");
    EXPECT_TRUE(ini.ReadBool(u"x", u"flag", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(u"x", u"ratio", 0), 0.25);
    EXPECT_FALSE(ini.SectionExists(u"s"));
    ini.WriteFloat(u"x", u"ratio", 1.5);
    EXPECT_EQ(ini.ReadString(u"x", u"ratio", u""), u"1.5");
}

TEST(TMemIniFileStoreTest, LineBreaksInValuesKeysOrSectionsAreRefused) {
    TMemIniFile ini;
    // Written as it stands, this value would read back as "k=a", a section header and a separate
    // key.
    EXPECT_THROW(ini.WriteString(u"s", u"k", u"a\r\n[evil]\r\nkey=1"), EIniStoreError);
    EXPECT_THROW(ini.WriteString(u"s", u"k\n", u"v"), EIniStoreError);
    EXPECT_THROW(ini.WriteString(u"s\r", u"k", u"v"), EIniStoreError);
    // A refused write leaves nothing behind, not even an empty section.
    EXPECT_EQ(ini.GetText(), u"");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
