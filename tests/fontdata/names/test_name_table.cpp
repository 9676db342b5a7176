// The 'name' table: its tree, its reader and writer (shared string storage, bounds, oversize refusal), the
// exchange with localised name lists, and fontTools reading our tables and we reading fontTools' tables.

#include "fontdata/names/name_table.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/general_font_info.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "fontdata/unicode/code_points_and_encodings.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

using Bytes = std::vector<uint8_t>;

// Saves into a new stream, so byte 0 of the result is the table's first byte and the tests can
// index header and records directly.
Bytes Written(TTableName& table) {
    TMemoryStream s;
    table.SaveToStream(s);
    return s.ToBytes();
}

// The stream holds the table and nothing else, so the end of the data is also the end of the
// table. Shortening the bytes is therefore enough to test the bounds.
void ReadInto(TTableName& table, const Bytes& bytes, bool light = false) {
    TBytesStream s(bytes);
    if (light) {
        table.LoadFromStreamLight(s);
    } else {
        table.LoadFromStream(s);
    }
}

// Reads a big-endian 16-bit value, so 01 02 gives 258. There is no bounds check: at + 1 must lie
// inside b, which is why tests assert the record count before they walk the records.
uint16_t Word(const Bytes& b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// The string is held as already encoded bytes, so a test can store odd lengths, invalid sequences
// or repeated identities that SetNameString would not produce.
struct RawRecord {
    uint16_t platform, encoding, language, nameID;
    Bytes string;
};

// A table in the raw: records with their strings stored one after another, no sharing.
Bytes RawTable(const std::vector<RawRecord>& records, uint16_t format = 0) {
    // The records go out in the order given and repeats are kept, unlike the writer's sorted
    // output. The layout is a 6-byte header, 12 bytes for each record, then the strings.
    Bytes out;
    auto put = [&](uint16_t v) { AppendBigEndian(out, v); };
    put(format);
    put(static_cast<uint16_t>(records.size()));
    // The storage offset is the size of the header plus the records: two records give 6 + 24 = 30.
    put(static_cast<uint16_t>(6 + 12 * records.size()));
    // String offsets count from the start of the storage area, not from the start of the table.
    // They are 16 bits wide, so the strings together must stay below 65,536 bytes.
    uint16_t offset = 0;
    for (const RawRecord& r : records) {
        for (uint16_t v :
             {r.platform, r.encoding, r.language, r.nameID, static_cast<uint16_t>(r.string.size()), offset}) {
            put(v);
        }
        offset = static_cast<uint16_t>(offset + r.string.size());
    }
    // This second pass must use the same order as the first, because the offsets already written
    // assume it.
    for (const RawRecord& r : records) {
        out.insert(out.end(), r.string.begin(), r.string.end());
    }
    return out;
}

// Each UTF-16 unit is written high byte first, so a supplementary character becomes its two
// surrogates in four bytes. No terminator is added.
Bytes Utf16Be(std::u16string_view text) {
    Bytes b;
    for (char16_t c : text) {
        AppendBigEndian<uint16_t>(b, static_cast<uint16_t>(c));
    }
    return b;
}

// Looks a name up and returns a marker when the platform, the language or the name ID is missing.
// The marker keeps a missing name apart from one that is present but empty.
std::u16string NameOf(const TTableName& t, uint16_t p, uint16_t e, uint16_t l, uint16_t id) {
    std::u16string s = u"<absent>";
    if (const TNamePlatformList* platform = t.GetPlatform(p, e)) {
        // The result is not checked because a failed lookup leaves s alone, so the marker stays in
        // place. TreeOperations tests that rule.
        platform->GetNameStringEx(l, id, s);
    }
    return s;
}

// The warning collector's lines, as UTF-8 for readable failures.
std::vector<std::string> WarningLines() {
    // The collector is static and shared between tests, so a test that compares these lines has to
    // clear it before the reads it is interested in.
    std::vector<std::string> lines;
    const TStringList warnings = TWarningCollector::Warnings();
    for (int32_t i = 0; i < warnings.Count(); ++i) {
        lines.push_back(Utf16ToUtf8(warnings[i]));
    }
    return lines;
}

// Sums the fields over all platform and language lists. Two platform lists with the same IDs are
// both counted, whereas NamesByIdentity would merge their names.
int32_t FieldCount(const TTableName& t) {
    int32_t n = 0;
    for (int32_t p = 0; p < t.PlatformCount(); ++p) {
        for (int32_t l = 0; l < t.GetPlatforms(p)->Count(); ++l) {
            n += t.GetPlatforms(p)->Get(l)->Count();
        }
    }
    return n;
}

// Every name of the tree by its identity, as UTF-8.
std::map<std::tuple<int, int, int, int>, std::string> NamesByIdentity(const TTableName& t) {
    // The map sorts by platform, encoding, language and name ID, so two trees compare equal even
    // if their lists are in a different order. Where an identity occurs twice in the tree, the
    // later text replaces the earlier one.
    std::map<std::tuple<int, int, int, int>, std::string> names;
    for (int32_t p = 0; p < t.PlatformCount(); ++p) {
        const TNamePlatformList* platform = t.GetPlatforms(p);
        for (int32_t l = 0; l < platform->Count(); ++l) {
            for (const TNameField* field : platform->Get(l)->NameLanguageList()) {
                names[{platform->PlatformID, platform->PlatformSpecificEncodingID,
                       platform->Get(l)->LanguageID, field->NameID}] = Utf16ToUtf8(field->NameString);
            }
        }
    }
    return names;
}

// Turns bytes into lowercase hex so that text with spaces or line breaks can travel as one field
// of a line split on whitespace. An empty input becomes "-", since an empty field would vanish in
// the split and shift the ones after it.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (char c : bytes) {
        // The cast to uint8_t matters where char is signed: a byte such as 0xE4 would otherwise be
        // negative and index outside digits.
        s += digits[static_cast<uint8_t>(c) >> 4];
        s += digits[static_cast<uint8_t>(c) & 15];
    }
    return s.empty() ? "-" : s;
}

// The inverse of Hex, with "-" read as no bytes. An odd last digit is ignored, and std::stoi
// throws if a pair does not start with a hex digit.
std::string Unhex(const std::string& s) {
    std::string bytes;
    if (s == "-") {
        return bytes;
    }
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Runs the script on a folder of its own; returns Python's answer lines (empty and a failure on error).
// collect reads what Python left in the folder before it is removed.
std::vector<std::string> RunOracle(const char* script,
                                   const std::function<void(const std::filesystem::path&)>& prepare,
                                   const std::function<void(const std::filesystem::path&)>& collect = {}) {
    // mkdtemp replaces the six X characters in place, so the path is built in a string that can be
    // written to and is read back from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm_name_oracle_XXXXXX").string();
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function
    // returning a vector does not allow.
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    std::filesystem::path dir = pattern;
    // The input files must be complete when prepare returns, since Python starts right after it.
    // The callers' streams are local to their callbacks and so are closed by then.
    prepare(dir);
    // The unchecked form hands a failure back in run.Failure, which lets the folder be removed
    // before the failure is reported.
    const qm::testing::TPythonRun run = qm::testing::RunPythonScriptUnchecked(script, {dir.string()}, {});
    // After a failed run the output file may not exist, so collect is skipped and whatever it
    // would have filled keeps its old value.
    if (run.Failure.empty() && collect) {
        collect(dir);
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(run.Failure, "");
    // A failure gives an empty list, so callers assert on the size or content of the answers
    // before they index them.
    return run.Failure.empty() ? qm::testing::OracleOutputLines(run.Out) : std::vector<std::string>{};
}

// Text of every Mac Roman code that the Macintosh glyph table and Python's mac_roman codec agree on.
std::u16string MacRomanAlphabet() {
    // Builds the text in code order from 32 to 255, leaving out the control codes below 32. The
    // five codes skipped in the loop are the ones on which the two tables differ.
    std::u16string text;
    for (int32_t code = 32; code < 256; ++code) {
        if (code == 189 || code == 218 || code == 219 || code == 225 || code == 240) {
            continue;
        }
        int32_t cp = MacRomanToUnicode(code);
        // A negative result means the code has no Unicode value, and such a code adds nothing to
        // the text.
        if (cp >= 0) {
            AppendCodePoint(text, static_cast<char32_t>(cp));
        }
    }
    return text;
}

// The text is the expected Unicode string whichever side encodes it, so the same entry serves our
// writer and fontTools' writer.
struct OracleName {
    uint16_t platform, encoding, language, nameID;
    std::u16string text;
};

// Windows Unicode (with a supplementary character), full-repertoire Unicode, Macintosh and the three
// double-byte Windows encodings (double-byte characters only, which both forms of these encodings share).
std::vector<OracleName> OracleNames() {
    // The twelve identities must stay distinct, because the tests compare field counts with the
    // size of this list. Name ID 16 must stay unused for (3,1,1033) and (1,0,0), since the oracle
    // tests add names there themselves.
    return {
        {3, 1, 1033, 1, u"Quill Sans"},
        {3, 1, 1033, 4, u"Quill Sans Bold"},
        {3, 1, 1031, 2, u"Fett \u00E4\u00F6\u00FC\u00DF"},
        {3, 1, 1049, 2, u"\u041F\u043E\u043B\u0443\u0436\u0438\u0440\u043D\u044B\u0439"},
        {3, 10, 1033, 5, u"Version 1.0 \U0001F600 \u4E2D"},
        {0, 3, 0, 1, u"Quill \u05E9\u05DC\u05D5\u05DD"},
        {1, 0, 0, 1, u"Quill Sans"},
        {1, 0, 0, 0, MacRomanAlphabet()},
        {1, 0, 0, 4, u"Quill Sans Bold \u00C5ngstr\u00F6m \u2020\u2122\u2013\u201C\u201D"},
        {3, 3, 2052, 1, u"\u4E2D\u6587\u5B57\u4F53"},
        {3, 4, 1028, 1, u"\u4E2D\u6587\u5B57\u9AD4"},
        {3, 5, 1042, 1, u"\uD55C\uAD6D\uC5B4\uAE00\uAF34"},
    };
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The tree

TEST(TableName, CreatingWithAnotherTagRaises) {
    // The constructor itself has to throw. A try block is used instead of EXPECT_THROW because the
    // message, which quotes the refused tag, is checked as well.
    try {
        TTableName table(Tag("kern"));
        FAIL() << "no exception";
    } catch (const FontException& e) {
        EXPECT_EQ(e.Message(), u"Creating Fonttable TTableName with tag kern");
    }
    EXPECT_NO_THROW(TTableName(Tag("name")));
}

// The steps share one table and each relies on the state left by those before it, so moving or
// removing a step changes what the later checks see.
TEST(TableName, TreeOperations) {
    TTableName t(Tag("name"));
    // The explicit length of 9 is needed to carry the NUL and "Junk" into the string; built from
    // the pointer alone it would already end at the NUL. The tree must then cut the text at the
    // NUL itself.
    t.SetNameString(3, 1, 1033, 1, std::u16string(u"Sans\0Junk", 9));
    EXPECT_EQ(NameOf(t, 3, 1, 1033, 1), u"Sans");
    // Setting an identity that exists replaces its text: there is still one platform and one
    // field, not a second entry.
    t.SetNameString(3, 1, 1033, 1, u"Serif");
    EXPECT_EQ(t.PlatformCount(), 1);
    EXPECT_EQ(t.GetPlatforms(0)->Get(0)->Count(), 1);
    EXPECT_EQ(NameOf(t, 3, 1, 1033, 1), u"Serif");

    // A duplicate platform made by AddPlatform is the one found from then on.
    t.AddPlatform(3, 1)->SetNameStringEx(1033, 1, u"Second");
    // AddPlatform does not look for an existing list, so two lists with the IDs 3 and 1 now exist.
    // The older one still holds "Serif" but is hidden from lookups.
    EXPECT_EQ(t.PlatformCount(), 2);
    EXPECT_EQ(NameOf(t, 3, 1, 1033, 1), u"Second");
    // A negative ID is not a wildcard for GetPlatform; it matches nothing and gives null.
    EXPECT_EQ(t.GetPlatform(-1, 1), nullptr);
    EXPECT_EQ(t.GetPlatform(3, -1), nullptr);

    // Changes the encoding of platform 3 from 1 to 10 on the list a lookup finds, which is the
    // duplicate. With that one renamed, the older list answers for (3,1) again.
    t.ChangePlatform(3, 1, 10);
    EXPECT_EQ(NameOf(t, 3, 10, 1033, 1), u"Second");
    EXPECT_EQ(NameOf(t, 3, 1, 1033, 1), u"Serif");

    // On a miss the function returns false and must not touch the output string. NameOf depends on
    // this for its marker.
    std::u16string untouched = u"keep";
    EXPECT_FALSE(t.GetPlatform(3, 1)->GetNameStringEx(1031, 1, untouched));
    EXPECT_EQ(untouched, u"keep");

    struct DeleteCase {
        uint16_t p, e, l, id;
    };
    // The three cases miss at different levels: no such platform, no such language, no such name
    // ID. They all have to raise the same message.
    for (DeleteCase c : {DeleteCase{1, 0, 0, 1}, DeleteCase{3, 1, 1031, 1}, DeleteCase{3, 1, 1033, 2}}) {
        try {
            t.DeleteNameString(c.p, c.e, c.l, c.id);
            ADD_FAILURE() << "no exception for " << c.p << " " << c.l << " " << c.id;
        } catch (const FontException& e) {
            EXPECT_EQ(e.Message(), u"Name string not found!");
        }
    }
    // Deleting the last name of a language leaves its empty language list behind, so the count
    // stays 1 until RemoveEmptyLanguageLists runs. The platform list itself remains even then.
    t.DeleteNameString(3, 1, 1033, 1);
    EXPECT_EQ(t.GetPlatform(3, 1)->Count(), 1);
    t.RemoveEmptyLanguageLists();
    EXPECT_EQ(t.GetPlatform(3, 1)->Count(), 0);

    // Assign copies the languages and names but not the identity, so the copy keeps platform 1
    // although its source is (3,10).
    TNamePlatformList copy(1, 0);
    copy.Assign(*t.GetPlatform(3, 10));
    EXPECT_EQ(copy.PlatformID, 1);
    std::u16string s;
    EXPECT_TRUE(copy.GetNameStringEx(1033, 1, s));
    EXPECT_EQ(s, u"Second");
    t.DeletePlatform(3, 10);
    // Deleting a platform that is already gone does nothing and raises nothing, in contrast to
    // DeleteNameString. The one platform left is the emptied (3,1).
    t.DeletePlatform(3, 10);
    EXPECT_EQ(t.PlatformCount(), 1);
}

// ---------------------------------------------------------------------------------------------------
// The writer

TEST(TableName, SubstringsShareStorageWithinOneByteWidth) {
    TTableName t(Tag("name"));
    t.SetNameString(3, 1, 1033, 1, u"Sans");
    t.SetNameString(3, 1, 1033, 4, u"Sans Bold");
    t.SetNameString(3, 1, 1033, 2, u"Bold");
    t.SetNameString(1, 0, 0, 4, u"Sans Bold");
    t.SetNameString(1, 0, 0, 1, u"Sans");
    t.SetNameString(1, 0, 0, 3, u"");
    // The names were set in mixed order, and the expected records below are sorted, so the sorting
    // is the writer's work.
    Bytes b = Written(t);
    ASSERT_EQ(Word(b, 2), 6);
    const size_t storage = Word(b, 4);
    // Six records put the storage at 6 + 72 = 78, directly after the last record.
    EXPECT_EQ(storage, 6u + 12 * 6);
    // Records in platform, encoding, language, name ID order: (1,0,0,1) (1,0,0,3) (1,0,0,4) (3,1,1033,1)
    // (3,1,1033,2) (3,1,1033,4); the one-byte and the two-byte Sans Bold are stored once each.
    struct Expect {
        uint16_t p, id, length, offset;
    };
    // The one-byte "Sans Bold" takes bytes 0 to 8 and "Sans" points at its start. The two-byte one
    // takes bytes 9 to 26, and "Bold" begins five characters in, at 9 + 10 = 19. No padding is put
    // in front of the two-byte text although it starts on an odd offset. The empty string has
    // length 0 and offset 0.
    const Expect expected[] = {{1, 1, 4, 0}, {1, 3, 0, 0},  {1, 4, 9, 0},
                               {3, 1, 8, 9}, {3, 2, 8, 19}, {3, 4, 18, 9}};
    for (int i = 0; i < 6; ++i) {
        const size_t at = 6 + 12 * i;
        EXPECT_EQ(Word(b, at), expected[i].p) << i;
        EXPECT_EQ(Word(b, at + 6), expected[i].id) << i;
        EXPECT_EQ(Word(b, at + 8), expected[i].length) << i;
        EXPECT_EQ(Word(b, at + 10), expected[i].offset) << i;
    }
    // The storage holds 9 + 18 = 27 bytes in all; the other four strings add none.
    EXPECT_EQ(b.size(), storage + 9 + 18);
    TTableName back(Tag("name"));
    ReadInto(back, b);
    EXPECT_EQ(NameOf(back, 3, 1, 1033, 2), u"Bold");
    EXPECT_EQ(NameOf(back, 1, 0, 0, 1), u"Sans");
    EXPECT_EQ(NameOf(back, 1, 0, 0, 3), u"");
}

// A plain byte search for a shorter string can hit the middle of a 16-bit unit. Such a hit must
// not be used, and the search must go on behind it, because a usable match may follow.
TEST(TableName, TwoByteStringsShareStorageOnlyOnAUnitOfTheirHost) {
    TTableName t(Tag("name"));
    t.SetNameString(3, 1, 1033, 1, u"\u0041\u4200\u4142"); // bytes 00 41 42 00 41 42
    t.SetNameString(3, 1, 1033, 2, u"\u4142");             // 41 42: at byte 1 off a unit, at byte 4 on one
    t.SetNameString(3, 1, 1033, 3, u"\u0042\u4300");       // 00 42 43 00
    t.SetNameString(3, 1, 1033, 4, u"\u4243");             // 42 43: only at byte 1 of name 3, off a unit
    Bytes b = Written(t);
    ASSERT_EQ(Word(b, 2), 4);
    const size_t storage = Word(b, 4);
    // Name 1 fills bytes 0 to 5 and name 2 reuses its last unit at byte 4. Name 3 fills bytes 6 to
    // 9. Name 4 would match at byte 7, half a unit into name 3, so it gets its own two bytes at
    // 10.
    const uint16_t expected[][3] = {{1, 6, 0}, {2, 2, 4}, {3, 4, 6}, {4, 2, 10}}; // name ID, length, offset
    for (int i = 0; i < 4; ++i) {
        const size_t at = 6 + 12 * i;
        EXPECT_EQ(Word(b, at + 6), expected[i][0]) << i;
        EXPECT_EQ(Word(b, at + 8), expected[i][1]) << i;
        EXPECT_EQ(Word(b, at + 10), expected[i][2]) << i;
    }
    // The storage is 6 + 4 + 2 = 12 bytes; sharing off a unit would have made it 10.
    EXPECT_EQ(b.size(), storage + 12);
}

// The table is saved behind three foreign bytes, to show that its offsets count from where the
// table starts and not from the start of the stream.
TEST(TableName, WriterLeavesTheStreamAtTheEndOfTheTable) {
    TTableName t(Tag("name"));
    t.SetNameString(3, 1, 1033, 1, u"A");
    TMemoryStream s;
    const uint8_t prefix[3] = {1, 2, 3};
    s.WriteBuffer(prefix, 3);
    t.SaveToStream(s);
    // Prefix 3, header 6, one record 12 and the two bytes of "A" make 23. A caller that appends
    // more data relies on the position being there.
    EXPECT_EQ(s.Position(), 3 + 6 + 12 + 2);
    // Loading starts at the current position, so the stream is set back to the table's first byte,
    // not to 0.
    s.SetPosition(3);
    TTableName back(Tag("name"));
    back.LoadFromStream(s);
    EXPECT_EQ(NameOf(back, 3, 1, 1033, 1), u"A");
}

TEST(TableName, OversizeTablesAreRefusedBeforeAnythingIsWritten) {
    // Checks the message and also that the stream is still empty. The writer therefore has to
    // compute all lengths and offsets before its first write; a check made along the way would
    // leave a partial table behind.
    auto expectRefused = [](TTableName& t, const char* what) {
        TMemoryStream s;
        try {
            t.SaveToStream(s);
            ADD_FAILURE() << "no exception: " << what;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), kNameTableTooLarge) << what;
        }
        EXPECT_EQ(s.Size(), 0) << what;
    };
    {
        TTableName t(Tag("name"));
        // 32,768 characters take 65,536 bytes, one more than the 16-bit length field can hold.
        t.SetNameString(3, 1, 1033, 1, std::u16string(32768, u'a'));
        expectRefused(t, "a string of 65,536 bytes");
    }
    {
        // Three distinct strings of 40,000 bytes: the third offset passes 0xFFFF.
        TTableName t(Tag("name"));
        // Each string fits its length field by itself and none can share storage. The offsets
        // would be 0, 40,000 and 80,000, and the last does not fit in 16 bits.
        t.SetNameString(3, 1, 1033, 1, std::u16string(20000, u'a'));
        t.SetNameString(3, 1, 1033, 2, std::u16string(20000, u'b'));
        t.SetNameString(3, 1, 1033, 3, std::u16string(20000, u'c'));
        expectRefused(t, "an offset above 0xFFFF");
    }
    {
        TTableName t(Tag("name"));
        // Empty strings add no storage, so here the records alone push the storage offset to its
        // limit.
        for (int id = 0; id < kNameTableMaxRecords; ++id) {
            t.SetNameString(3, 1, 1033, static_cast<uint16_t>(id), u"");
        }
        // With 5,460 records the storage offset is 6 + 65,520 = 65,526 and still fits. One more
        // record would make it 65,538, above 65,535.
        EXPECT_EQ(Word(Written(t), 4), 6 + 12 * kNameTableMaxRecords);
        t.SetNameString(3, 1, 1033, static_cast<uint16_t>(kNameTableMaxRecords), u"");
        expectRefused(t, "5,461 records");
    }
    {
        TTableName t(Tag("name"));
        // 32,767 characters take 65,534 bytes, the largest even length a 16-bit field can hold.
        t.SetNameString(3, 1, 1033, 1, std::u16string(32767, u'a'));
        t.SetNameString(3, 1, 1033, 2, std::u16string(32767, u'a'));
        EXPECT_NO_THROW(Written(t)) << "equal strings share their storage";
    }
}

TEST(TableName, EveryPlatformRoundTrips) {
    TTableName t(Tag("name"));
    for (const OracleName& n : OracleNames()) {
        t.SetNameString(n.platform, n.encoding, n.language, n.nameID, n.text);
    }
    // These two non-ASCII characters are set on ISO encoding 0, and the text must still come back
    // unchanged. The entry is not part of OracleNames, so the fontTools tests do not use it.
    t.SetNameString(2, 0, 0, 1, u"Caf\u00E9 \u20AC");
    TTableName back(Tag("name"));
    ReadInto(back, Written(t));
    // Comparing the counts catches names that were added or merged, which the lookups below would
    // not notice.
    EXPECT_EQ(FieldCount(back), FieldCount(t));
    for (const OracleName& n : OracleNames()) {
        EXPECT_EQ(NameOf(back, n.platform, n.encoding, n.language, n.nameID), n.text)
            << n.platform << "," << n.encoding << " " << n.nameID;
    }
    EXPECT_EQ(NameOf(back, 2, 0, 0, 1), u"Caf\u00E9 \u20AC");
}

// ---------------------------------------------------------------------------------------------------
// The readers

TEST(TableName, ReaderBoundsRecordsAndStringsByTheTable) {
    // The layout used below: header in bytes 0 to 5, records in 6 to 29, "Sans" in 30 to 37 and
    // "Bold" in 38 to 45, 46 bytes in all.
    Bytes good = RawTable({{3, 1, 1033, 1, Utf16Be(u"Sans")}, {3, 1, 1033, 2, Utf16Be(u"Bold")}});
    {
        // A string that runs past the end is skipped; the others stay.
        Bytes b = good;
        // The last byte belongs to "Bold", whose record now claims one byte more than there is.
        // The whole string is dropped, not shortened.
        b.pop_back();
        TTableName t(Tag("name"));
        ReadInto(t, b);
        EXPECT_EQ(NameOf(t, 3, 1, 1033, 1), u"Sans");
        EXPECT_EQ(NameOf(t, 3, 1, 1033, 2), u"<absent>");
    }
    {
        // A count far above the records present: the records that fit are read, and the warning names
        // the field of the first record that does not.
        Bytes b = good;
        // Byte 3 is the low byte of the count, so the header now claims 200 records where two
        // exist.
        b[3] = 200;
        TTableName t(Tag("name"));
        TWarningCollector::Clear();
        // These 23 bytes hold record 0 and five bytes of record 1: platform and encoding are
        // whole, but the language has one byte of two. Record 0 adds no field either, because its
        // string would start at byte 30, past the end.
        ReadInto(t, Bytes(b.begin(), b.begin() + 6 + 12 + 5));
        EXPECT_EQ(FieldCount(t), 0);
        EXPECT_EQ(WarningLines(), (std::vector<std::string>{
                                      "(Warning level: high) Failed to read 'name' record 1: languageID"}));
        TWarningCollector::Clear();
        ReadInto(t, b);
        // Record 2 is made of string bytes and gets a length of 66 and an offset of 111, far past
        // the end, so it is skipped like any string out of bounds. At most the two real names
        // remain.
        EXPECT_LE(FieldCount(t), 2);
        // Records 2 and 3 would lie in the 16 string bytes: record 3 has only its first four of them.
        EXPECT_EQ(WarningLines(), (std::vector<std::string>{
                                      "(Warning level: high) Failed to read 'name' record 3: languageID"}));
        TWarningCollector::Clear();
        // With 28 bytes record 1 has ten of its twelve, so just the last field is missing. The
        // light reader reports a cut record in the same words as the full one.
        ReadInto(t, Bytes(b.begin(), b.begin() + 6 + 12 + 10), true);
        EXPECT_EQ(WarningLines(), (std::vector<std::string>{
                                      "(Warning level: high) Failed to read 'name' record 1: stringOffset"}));
    }
    {
        // Three bytes of UTF-16 hold one whole unit and one byte over.
        Bytes b = RawTable({{3, 1, 1033, 1, {0x00, 0x41, 0x00}}});
        TTableName t(Tag("name"));
        ReadInto(t, b);
        EXPECT_EQ(NameOf(t, 3, 1, 1033, 1), u"A") << "an odd last byte is ignored";
    }
    TTableName t(Tag("name"));
    // A cut header raises an exception, unlike a cut record, which gives a warning and keeps what
    // was read before it.
    EXPECT_THROW(ReadInto(t, Bytes{0, 0, 0}), FontException);
    // The header fields start at bytes 0, 2 and 4, so length 3 ends inside the count and length 5
    // inside the storage offset. The message names the first field that is not complete.
    for (const auto& [length, field] : std::vector<std::pair<size_t, std::string>>{
             {0, "version"}, {1, "version"}, {3, "count"}, {5, "storageOffset"}}) {
        try {
            ReadInto(t, Bytes(length, 0));
            ADD_FAILURE() << length;
        } catch (const FontException& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Message()), "Failed to read 'name' header: " + field) << length;
        }
    }
    // A good table reads without a warning.
    TWarningCollector::Clear();
    ReadInto(t, good);
    ReadInto(t, good, true);
    EXPECT_EQ(WarningLines(), std::vector<std::string>{});

    // Mutated tables never read outside the data, and what they hold survives a save: loading the saved
    // table gives every name back, and saving that gives the same bytes.
    std::mt19937 random(145);
    // The generator has a fixed seed, so each run makes the same tables and the round number
    // printed on a failure identifies the input.
    for (int round = 0; round < 2000; ++round) {
        Bytes b = good;
        for (int k = 0; k < 4; ++k) {
            // Any byte may be hit, including the count, the storage offset and the lengths, and
            // the same byte may be hit twice.
            b[random() % b.size()] = static_cast<uint8_t>(random());
        }
        // The new size runs from 6 to the full 46 bytes. Keeping at least 6 leaves the header
        // whole; a shorter table would raise the header exception and end the test.
        b.resize(6 + random() % (b.size() - 5));
        TTableName m(Tag("name"));
        ReadInto(m, b);
        // The comparison starts from the saved bytes and not from b, since b may hold skipped,
        // repeated or unsorted records that a save does not reproduce.
        const Bytes saved = Written(m);
        TTableName back(Tag("name"));
        ReadInto(back, saved);
        // The names are compared by identity because the writer sorts its records, so the reloaded
        // tree may list them in another order than m.
        EXPECT_EQ(NamesByIdentity(back), NamesByIdentity(m)) << round;
        EXPECT_EQ(Written(back), saved) << round;
        // Nothing is compared for the light reader; it just has to get through the same bytes
        // without an exception.
        ReadInto(m, b, true);
    }
    // The rounds leave many warnings in the shared collector, which would otherwise be seen by a
    // later test that does not clear it first.
    TWarningCollector::Clear();
}

TEST(TableName, FormatOneAndLightReading) {
    std::vector<RawRecord> records;
    // Name IDs 0 to 25 each carry their own number as text, so a name read for the wrong ID shows
    // up at once.
    for (uint16_t id = 0; id <= 25; ++id) {
        records.push_back({3, 1, 1033, id, Utf16Be(u"n" + IntToStr(id))});
    }
    Bytes format0 = RawTable(records);
    TTableName light(Tag("name"));
    ReadInto(light, format0, true);
    // Out of the 26 names the light reader keeps six, those with the IDs listed in the loop below.
    EXPECT_EQ(FieldCount(light), 6);
    for (uint16_t id : {1, 2, 4, 6, 16, 17}) {
        EXPECT_EQ(NameOf(light, 3, 1, 1033, id), u"n" + IntToStr(id));
    }

    // Format 1: the language-tag count and records follow the name records; they are not names.
    records.resize(3);
    records.push_back({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, {}});
    Bytes format1 = RawTable(records, 1);
    TTableName full(Tag("name"));
    TWarningCollector::Clear();
    ReadInto(full, format1);
    EXPECT_EQ(FieldCount(full), 3);
    EXPECT_EQ(NameOf(full, 3, 1, 1033, 2), u"n2");
    // An unexpected format is a warning of low level, and the names are still read.
    EXPECT_EQ(WarningLines(), (std::vector<std::string>{
                                  "(Warning level: low) FormatSelector is supposed to be zero but is 1"}));
    // The light reader does not report the format.
    TWarningCollector::Clear();
    TTableName lightFormat1(Tag("name"));
    ReadInto(lightFormat1, format1, true);
    // Of the IDs 0, 1 and 2 the light reader wants 1 and 2, hence two fields.
    EXPECT_EQ(FieldCount(lightFormat1), 2);
    EXPECT_EQ(WarningLines(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------------
// Exchange with name lists

TEST(TableName, ForceNameStringReusesOnlyAllowedMatchingIds) {
    TTableName t(Tag("name"));
    // The Macintosh list starts out empty, yet the first two calls below reuse ID 2. A name
    // missing there does not prevent a match.
    t.AddPlatform(1, 0);
    t.SetNameString(3, 1, 1033, 2, u"Bold");
    t.SetNameString(3, 1, 1031, 2, u"Fett");
    TSingleNameList bold;
    bold.ForceName(1033, u"Bold");
    bold.ForceName(1031, u"Fett");
    TNameList& names = t.NameList();
    // ID 2 holds both texts under the same Windows languages and the subfamily filter allows it,
    // so it is returned and nothing new is stored.
    EXPECT_EQ(names.ForceNameString(bold, TValidNameIds::vniSubfamily), 2);
    EXPECT_EQ(names.ForceNameString(bold, TValidNameIds::vniAll), 2);
    // ID 2 has the right texts but the PostScript filter does not allow it, so the names are
    // stored again under the first free ID from 256 on.
    EXPECT_EQ(names.ForceNameString(bold, TValidNameIds::vniPostScript), 256);
    // The Macintosh platform receives the English text under its language 0, while the Windows
    // platform receives each language under its own ID.
    EXPECT_EQ(NameOf(t, 1, 0, 0, 256), u"Bold");
    EXPECT_EQ(NameOf(t, 3, 1, 1031, 256), u"Fett");
    const int32_t fields = FieldCount(t);
    EXPECT_EQ(names.ForceNameString(bold, TValidNameIds::vniFontSpecific), 256);
    EXPECT_EQ(FieldCount(t), fields) << "a reused ID writes nothing";

    TSingleNameList more;
    more.Assign(bold);
    more.ForceName(1036, u"Gras");
    // IDs 2 and 256 match in two languages but have no text for 1036. A partial match is not
    // reused, so the list gets the new ID 257.
    EXPECT_EQ(names.ForceNameString(more, TValidNameIds::vniAll), 257);
    TSingleNameList other;
    other.ForceName(1033, u"bold");
    EXPECT_EQ(names.ForceNameString(other, TValidNameIds::vniAll), 258) << "case-sensitive";

    // A Macintosh list alone is not enough: without a Windows list the call raises an exception.
    TTableName noWindows(Tag("name"));
    noWindows.AddPlatform(1, 0);
    EXPECT_THROW(noWindows.NameList().ForceNameString(bold, TValidNameIds::vniAll), FontException);
}

TEST(TableName, NextFontSpecificIdAndFromSingleNameList) {
    TTableName t(Tag("name"));
    t.SetNameString(3, 1, 1033, 256, u"a");
    t.SetNameString(1, 0, 0, 257, u"b");
    t.SetNameString(3, 1, 1031, 259, u"c");
    // The result is the first gap and not the highest ID plus one: 256, 257 and 259 are taken, so
    // 258 is free. IDs count as taken whichever platform or language uses them.
    EXPECT_EQ(t.NameList().GetNextAvailableFontSpecificNameId(), 258);

    TSingleNameList list;
    list.ForceName(1031, u"Deutsch");
    list.ForceName(1033, u"English");
    // ID 20 goes to the Macintosh list alone, although a Windows list exists. The text is the one
    // for 1033, even though German comes first in the list.
    t.FromSingleNameList(list, 20);
    EXPECT_EQ(NameOf(t, 1, 0, 0, 20), u"English");
    EXPECT_EQ(NameOf(t, 3, 1, 1033, 20), u"<absent>");
    // ID 3, by contrast, goes to both platforms, with both languages on the Windows side.
    t.FromSingleNameList(list, 3);
    EXPECT_EQ(NameOf(t, 1, 0, 0, 3), u"English");
    EXPECT_EQ(NameOf(t, 3, 1, 1031, 3), u"Deutsch");
    EXPECT_EQ(NameOf(t, 3, 1, 1033, 3), u"English");
}

TEST(TableName, FillSingleNameListTakesTheBestPlatform) {
    TTableName t(Tag("name"));
    t.SetNameString(1, 0, 0, 1, u"Mac");
    t.SetNameString(1, 0, 2, 1, u"MacGerman");
    t.SetNameString(3, 1, 1031, 1, u"Deutsch");
    t.SetNameString(3, 0, 1033, 1, u"Symbol");
    struct Case {
        bool symbol;
        int32_t language;
        std::u16string expected;
        int32_t count;
    };
    // Without the symbol flag the Macintosh list is taken before (3,1). Its languages 0 and 2 both
    // land on 1033, so the later "MacGerman" replaces "Mac" and one entry remains. With the flag
    // the list (3,0) is taken.
    for (const Case& c : {Case{false, 1033, u"MacGerman", 1}, Case{true, 1033, u"Symbol", 1}}) {
        TSingleNameList list;
        t.FillSingleNameList(list, 1, c.symbol);
        EXPECT_EQ(list.Count(), c.count);
        EXPECT_EQ(list.NameByLanguage(c.language), c.expected);
    }
    // With the Macintosh list gone, (3,1) is the next choice. The list (3,0) is still passed over
    // because the symbol flag is not set.
    t.DeletePlatform(1, 0);
    TSingleNameList list;
    t.FillSingleNameList(list, 1, false);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.NameByLanguage(1031), u"Deutsch") << "Windows languages keep their ID";

    // Only another platform: every language collapses onto 1033, the last one winning.
    TTableName mac(Tag("name"));
    // Language 11 is set before language 2, and the later one wins. This shows that the lists are
    // walked in the order they were filled, not by language ID.
    mac.SetNameString(1, 0, 11, 1, u"Japanese");
    mac.SetNameString(1, 0, 2, 1, u"German");
    TSingleNameList fromMac;
    mac.FillSingleNameList(fromMac, 1, false);
    ASSERT_EQ(fromMac.Count(), 1);
    EXPECT_EQ(fromMac.DefaultName(), u"German");
}

TEST(TableName, AddFontNameInfo) {
    {
        TTableName t(Tag("name"));
        t.SetNameString(3, 1, 1033, 1, u"Quill");
        t.SetNameString(3, 1, 1033, 2, u"Bold");
        TGeneralFontInfoItem item;
        // Called with -1 for both IDs, so no platform is preferred.
        t.AddFontNameInfo(item, -1, -1);
        // There is no name 4, so the full name is put together from family and style. The name
        // known by Windows is not made up this way and stays empty.
        EXPECT_EQ(item.FullFontName(), u"Quill Bold");
        EXPECT_EQ(item.FontFamilyName(), u"Quill");
        EXPECT_EQ(item.FontStyle(), u"Bold");
        EXPECT_EQ(item.FullFontNameKnownByWindows(), u"");
    }
    {
        TTableName t(Tag("name"));
        t.SetNameString(3, 1, 1031, 4, u"Quill Fett");
        t.SetNameString(3, 1, 1033, 6, u"Quill-Bold");
        t.SetNameString(3, 1, 1033, 16, u" Quill ");
        t.SetNameString(1, 0, 0, 1, u"MacQuill");
        t.SetNameString(1, 0, 0, 2, u"MacBold");
        TGeneralFontInfoItem item;
        // Platform (3,1) is preferred but has no names 1 and 2, so family and style come from the
        // Macintosh list. The full name is found under German, the one language that has it.
        t.AddFontNameInfo(item, 3, 1);
        EXPECT_EQ(item.FullFontName(), u"Quill Fett");
        EXPECT_EQ(item.FullFontNameKnownByWindows(), u"Quill Fett");
        EXPECT_EQ(item.FontFamilyName(), u"MacQuill");
        EXPECT_EQ(item.FontStyle(), u"MacBold");
        // Name 16 was stored with a space on each side, and the preferred family comes out
        // trimmed.
        EXPECT_EQ(item.PreferredFontFamilyName(), u"Quill");
        TGeneralFontInfoItem cff;
        // The font type has to be set before the call, because it decides the source of the name
        // known by Windows: name 6 for this CFF item, name 4 for the item above.
        cff.FVFontType = TFontDataType::fdtOpenTypeCFF;
        t.AddFontNameInfo(cff, 3, 1);
        EXPECT_EQ(cff.FullFontNameKnownByWindows(), u"Quill-Bold");
        TGeneralFontInfoItem macOnly;
        t.AddFontNameInfo(macOnly, 1, 0);
        EXPECT_EQ(macOnly.FontFamilyName(), u"MacQuill");
        EXPECT_EQ(macOnly.FullFontName(), u"Quill Fett") << "other platforms fill from every platform";
    }
    // A table without names must leave the item as it was and not overwrite its values with empty
    // strings.
    TTableName empty(Tag("name"));
    TGeneralFontInfoItem untouched;
    untouched.SetFontFamilyName(u"keep");
    empty.AddFontNameInfo(untouched, 3, 1);
    EXPECT_EQ(untouched.FontFamilyName(), u"keep");
}

// ---------------------------------------------------------------------------------------------------
// fontTools as the judge

namespace {

// Reads each table we wrote and prints its records: ids, and the text decoded with fontTools' encoding of
// the record; for the double-byte Windows encodings the bytes are one 16-bit unit per code-page byte.
const char* const kNameReadOracle = R"PY(
import os, sys
from fontTools.ttLib.tables._n_a_m_e import table__n_a_m_e
folder = sys.argv[1]
for name in sorted(n for n in os.listdir(folder) if n.endswith(".bin")):
    t = table__n_a_m_e()
    t.decompile(open(os.path.join(folder, name), "rb").read(), None)
    print("table %s %d" % (name, len(t.names)))
    for r in t.names:
        if r.platformID == 3 and r.platEncID in (3, 4, 5):
            raw = r.string
            assert len(raw) % 2 == 0 and all(b == 0 for b in raw[0::2]), raw
            text = raw[1::2].decode(r.getEncoding())
        else:
            text = r.toUnicode()
        print("%d %d %d %d %s" % (r.platformID, r.platEncID, r.langID, r.nameID,
                                  text.encode("utf-8").hex() or "-"))
)PY";

// Builds one table per line of cases.txt with fontTools and writes it compiled.
const char* const kNameWriteOracle = R"PY(
import os, sys
from fontTools.ttLib.tables._n_a_m_e import table__n_a_m_e
folder = sys.argv[1]
tables = {}
for line in open(os.path.join(folder, "cases.txt")):
    f = line.split()
    t = tables.setdefault(f[0], table__n_a_m_e())
    if not hasattr(t, "names"):
        t.names = []
    text = bytes.fromhex(f[5]).decode("utf-8") if f[5] != "-" else ""
    t.setName(text, int(f[4]), int(f[1]), int(f[2]), int(f[3]))
for key, t in tables.items():
    open(os.path.join(folder, key + ".bin"), "wb").write(t.compile(None))
    print(key)
)PY";

} // namespace

TEST(TableNameOracle, FontToolsReadsOurTables) {
    std::vector<OracleName> names = OracleNames();
    std::vector<Bytes> tables;
    {
        TTableName t(Tag("name"));
        for (const OracleName& n : names) {
            t.SetNameString(n.platform, n.encoding, n.language, n.nameID, n.text);
        }
        // Substrings shared within each width.
        t.SetNameString(3, 1, 1033, 16, u"Quill");
        // Each added name is part of a longer one of the same width, "Quill" in "Quill Sans" and
        // this one in "Sans Bold Ångström…", so fontTools must follow offsets that point into
        // other strings.
        t.SetNameString(1, 0, 0, 16, u"Sans Bold");
        tables.push_back(Written(t));
    }
    std::vector<std::string> answers = RunOracle(kNameReadOracle, [&](const std::filesystem::path& dir) {
        for (size_t i = 0; i < tables.size(); ++i) {
            // The stream is local to the loop body, so each file is flushed and closed before
            // Python opens it. Binary mode keeps the bytes unchanged.
            std::ofstream out(dir / ("t" + std::to_string(i) + ".bin"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(tables[i].data()),
                      static_cast<std::streamsize>(tables[i].size()));
        }
    });
    // RunOracle returns an empty list on failure, and answers[0] is read just below.
    ASSERT_FALSE(answers.empty());
    // The judge is our own reading of the same bytes, so the loop shows that both readers agree.
    // EveryPlatformRoundTrips ties our reading to the original texts.
    TTableName ours(Tag("name"));
    ReadInto(ours, tables[0]);
    // The first line names the file and its record count: twelve names from the list and two added
    // here make 14.
    ASSERT_EQ(answers[0], "table t0.bin " + std::to_string(FieldCount(ours)));
    for (size_t i = 1; i < answers.size(); ++i) {
        // A record line holds four numbers and the text in hex. An empty text arrives as "-", so
        // the last field is always there to extract.
        std::istringstream in(answers[i]);
        int p, e, l, id;
        std::string text;
        in >> p >> e >> l >> id >> text;
        std::u16string expected = NameOf(ours, static_cast<uint16_t>(p), static_cast<uint16_t>(e),
                                         static_cast<uint16_t>(l), static_cast<uint16_t>(id));
        EXPECT_EQ(Utf8ToUtf16(Unhex(text)), expected) << answers[i];
    }
    // The extra line is the heading for the table. This check catches records that fontTools did
    // not print.
    EXPECT_EQ(answers.size(), static_cast<size_t>(FieldCount(ours)) + 1);
    // Compares this name with its source text directly, since the loop above would not notice an
    // error that both readers share.
    EXPECT_EQ(NameOf(ours, 1, 0, 0, 0), MacRomanAlphabet());
}

TEST(TableNameOracle, WeReadFontToolsTables) {
    std::vector<OracleName> names = OracleNames();
    Bytes table;
    std::vector<std::string> answers = RunOracle(
        kNameWriteOracle,
        [&](const std::filesystem::path& dir) {
            // The first field of each line is the table's key, so the key "t" makes Python write
            // t.bin, the file read back below.
            std::ofstream cases(dir / "cases.txt");
            for (const OracleName& n : names) {
                // Several texts contain spaces and the script splits its lines on whitespace, so
                // the text is written as UTF-8 in hex.
                cases << "t " << n.platform << ' ' << n.encoding << ' ' << n.language << ' ' << n.nameID
                      << ' ' << Hex(Utf16ToUtf8(n.text)) << '\n';
            }
            // A string equal to another, which fontTools stores once.
            cases << "t 3 1 1033 16 " << Hex("Quill Sans") << '\n';
        },
        [&](const std::filesystem::path& dir) {
            // The file must be read inside this callback, because RunOracle removes the folder
            // before it returns.
            const std::string bytes = qm::testing::ReadWholeFile(dir / "t.bin");
            table.assign(bytes.begin(), bytes.end());
        });
    // If Python fails, the answers and the table are both empty. Stopping here avoids a misleading
    // header exception from the read below.
    ASSERT_EQ(answers, std::vector<std::string>{"t"});
    TTableName ours(Tag("name"));
    ReadInto(ours, table);
    // The one extra name is the repeated "Quill Sans" with ID 16, which must appear as a field of
    // its own although its storage is shared.
    EXPECT_EQ(FieldCount(ours), static_cast<int32_t>(names.size()) + 1);
    for (const OracleName& n : names) {
        EXPECT_EQ(NameOf(ours, n.platform, n.encoding, n.language, n.nameID), n.text)
            << n.platform << "," << n.encoding << " " << n.nameID;
    }
    EXPECT_EQ(NameOf(ours, 3, 1, 1033, 16), u"Quill Sans");
}

// ---------------------------------------------------------------------------------------------------
// Strings in every encoding: the text fontTools reads, and the bytes written back

namespace {

// No bytes come out as "-", the same form the Python scripts print, so the two sides can be
// compared as text.
std::string Bytes2Hex(const Bytes& b) {
    return Hex(std::string(b.begin(), b.end()));
}

Bytes HexBytes(const std::string& hex) {
    std::string s = Unhex(hex);
    return Bytes(s.begin(), s.end());
}

// Gives the hex of the bytes from first to 255: 128 bytes for 0x80. The cases never start at 0,
// because a NUL would end the text in the tree.
std::string AllBytesFrom(int first) {
    std::string hex;
    for (int b = first; b < 256; ++b) {
        hex += Hex(std::string(1, static_cast<char>(b)));
    }
    return hex;
}

// The strings of a table by record identity, as stored.
std::map<std::tuple<int, int, int, int>, Bytes> StoredStrings(const Bytes& table) {
    // Reads the records without decoding them, so a test sees exactly which bytes were written.
    // Offsets and lengths are not checked against the size, so it is meant for tables from our own
    // writer.
    std::map<std::tuple<int, int, int, int>, Bytes> strings;
    const size_t count = Word(table, 2);
    const size_t storage = Word(table, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + 12 * i;
        const size_t from = storage + Word(table, at + 10);
        strings[{Word(table, at), Word(table, at + 2), Word(table, at + 4), Word(table, at + 6)}] =
            Bytes(table.begin() + static_cast<std::ptrdiff_t>(from),
                  table.begin() + static_cast<std::ptrdiff_t>(from + Word(table, at + 8)));
    }
    return strings;
}

// The hex is both the input and the expected result: a load followed by a save must give these
// same bytes back for each case.
struct EncodedCase {
    uint16_t platform, encoding, language;
    std::string hex;
    // The bytes are not valid in the encoding: a warning, and the bytes kept.
    bool invalid = false;
    // fontTools' text of the bytes, set as a new string, is written as fontTools writes it (not so for
    // the Windows double-byte encodings, which this system writes in its padded form).
    bool textWritesBytes = true;
};

std::vector<EncodedCase> EncodedCases() {
    // Several cases share platform, encoding and language. They stay apart because the test gives
    // each one its position plus one as its name ID, so the order here also decides the record
    // numbers in the expected warnings.
    return {
        // Macintosh Roman, every byte; the two that used to be lost; a NUL and what follows it.
        {1, 0, 0, AllBytesFrom(1)},
        {1, 0, 0, "417ff042"},
        {1, 0, 0, "410042", false, false},
        // Roman-script languages with encodings of their own, and the other single-byte scripts.
        {1, 0, 15, AllBytesFrom(0x80)},
        {1, 0, 17, AllBytesFrom(0x80)},
        {1, 0, 18, AllBytesFrom(0x80)},
        {1, 0, 25, AllBytesFrom(0x80)},
        {1, 0, 37, AllBytesFrom(0x80)},
        {1, 6, 14, AllBytesFrom(0x80)},
        {1, 7, 32, AllBytesFrom(0x80)},
        {1, 29, 0, "fc976490"},
        {1, 35, 17, "da9f7a656c"},
        {1, 37, 15, "de9772dd7572"},
        {1, 6, 14, "bfeddbe7e1"},
        {1, 7, 32, "8ae8f0e8ebeb"},
        // The Macintosh Far East scripts, with the bytes their base sets lack.
        {1, 1, 11, "93fa967b8cea20415c7efdfeff"},
        {1, 2, 19, "a4a4a4e520a145fdfeff"},
        {1, 1, 11, "8041"},
        {1, 2, 19, "8041"},
        {1, 3, 23, "c7d1b1db20808182"},
        {1, 25, 33, "d6d0cec420a0fdfe"},
        // A script with no table here: its bytes stay.
        {1, 4, 12, AllBytesFrom(0x80), false, false},
        // Windows double-byte encodings as other tools write them, and in this system's padded form.
        {3, 2, 1041, "466f6e742093fa967b8cea5c7e"},
        {3, 3, 2052, "466f6e7420d6d0cec4", false, false},
        {3, 3, 2052, "d6d0cec4", false, false},
        {3, 3, 2052, "00d600d000ce00c4", false, false},
        {3, 4, 1028, "466f6e7420a4a4a4e5", false, false},
        {3, 4, 1028, "a145a4a4", false, false},
        {3, 5, 1042, "c7d1b1b9beee20466f6e74", false, false},
        {3, 6, 1042, "d0658b69205c8441"},
        // ISO: UTF-16, ASCII, Latin-1.
        {2, 1, 0, "00410062"},
        {2, 0, 0, "4162"},
        {2, 2, 0, AllBytesFrom(0xA0)},
        // UTF-16 repaired as fontTools repairs it: a zero last byte, a lost first zero, UTF-16 twice over.
        {3, 1, 1033, "004100"},
        {3, 1, 1033, "4100420043"},
        {3, 1, 1033, "0000004100000042"},
        {0, 3, 0, "d83dde00"},
        // Bytes that no encoding reads.
        {3, 3, 2052, "4142d6", true, false},
        {3, 2, 1041, "4181", true, false},
        {1, 1, 11, "41a0fd82", true, false},
        {3, 1, 1033, "00410042ff", true, false},
    };
}

// Prints each record's identity, fontTools' text of it and the bytes fontTools writes that text (up to a
// NUL) as; "error" when fontTools cannot decode it.
const char* const kNameTextOracle = R"PY(
import os, sys
from fontTools.ttLib.tables._n_a_m_e import table__n_a_m_e
t = table__n_a_m_e()
t.decompile(open(os.path.join(sys.argv[1], "t.bin"), "rb").read(), None)
for r in t.names:
    try:
        text = r.toUnicode()
        written = text.split("\0")[0].encode(r.getEncoding()).hex() or "-"
        text = text.encode("utf-8").hex() or "-"
    except UnicodeError:
        text = written = "error"
    print("%d %d %d %d %s %s" % (r.platformID, r.platEncID, r.langID, r.nameID, text, written))
)PY";

} // namespace

TEST(TableNameOracle, StringsReadAsFontToolsReadsThemAndKeepTheirBytes) {
    const std::vector<EncodedCase> cases = EncodedCases();
    std::vector<RawRecord> records;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Name IDs start at 1 while record numbers start at 0, so case 5 is record 5 with name 6.
        records.push_back({cases[i].platform, cases[i].encoding, cases[i].language,
                           static_cast<uint16_t>(i + 1), HexBytes(cases[i].hex)});
    }
    const Bytes table = RawTable(records);
    std::vector<std::string> answers = RunOracle(kNameTextOracle, [&](const std::filesystem::path& dir) {
        std::ofstream out(dir / "t.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    });
    // The script prints one line per record even when decoding fails, so a different number means
    // the run itself went wrong.
    ASSERT_EQ(answers.size(), cases.size());

    // Cleared right before the one load whose warnings are compared at the end of the loop.
    TWarningCollector::Clear();
    TTableName ours(Tag("name"));
    ReadInto(ours, table);
    std::vector<std::string> expectedWarnings;
    for (size_t i = 0; i < cases.size(); ++i) {
        const EncodedCase& c = cases[i];
        const auto id = static_cast<uint16_t>(i + 1);
        const std::string label = std::to_string(c.platform) + "," + std::to_string(c.encoding) + "," +
                                  std::to_string(c.language) + " " + c.hex;
        std::istringstream in(answers[i]);
        int p, e, l, n;
        std::string text, written;
        in >> p >> e >> l >> n >> text >> written;
        // Confirms that line i really describes case i before its text is compared.
        ASSERT_EQ(n, id) << answers[i];
        // The warning is expected to name the record by its zero-based position and the name by
        // its ID. fontTools must fail on the same bytes, which shows that they really are invalid.
        if (c.invalid) {
            expectedWarnings.push_back("(Warning level: medium) 'name' record " + std::to_string(i) +
                                       " (platform " + std::to_string(c.platform) + ", encoding " +
                                       std::to_string(c.encoding) + ", language " +
                                       std::to_string(c.language) + ", name " + std::to_string(id) +
                                       ") is not valid in its encoding; its bytes are kept as they are");
            EXPECT_EQ(text, "error") << label;
            continue;
        }
        // These cases are not marked invalid, so they add no expected warning. Their bytes are
        // still compared after the save below.
        if (text == "error") {
            continue; // fontTools reads no text (this system's padded form, a script it does not know)
        }
        // fontTools keeps what follows a NUL; the tree's strings end at it.
        std::u16string judged = Utf8ToUtf16(Unhex(text));
        // Without a NUL, find returns npos, which the minimum turns into the full length. The
        // bytes 41 00 42 give "A".
        judged = judged.substr(0, std::min(judged.find(u'\0'), judged.size()));
        const std::u16string read = NameOf(ours, c.platform, c.encoding, c.language, id);
        EXPECT_EQ(Utf16ToUtf8(read), Utf16ToUtf8(judged)) << label;
        if (c.textWritesBytes) {
            // A new table is needed because the loaded field keeps its original bytes. Here the
            // text has to be encoded afresh, and with one name in the table the first stored
            // string is the one to compare.
            TTableName fresh(Tag("name"));
            fresh.SetNameString(c.platform, c.encoding, c.language, id, judged);
            EXPECT_EQ(Bytes2Hex(StoredStrings(Written(fresh)).begin()->second), written) << label;
        }
    }
    // The whole list is compared, so a warning for a valid case fails the test as much as a
    // missing one, and they must come in record order.
    EXPECT_EQ(WarningLines(), expectedWarnings);

    // Load, save, load, save: every string keeps its bytes, and the two saves agree.
    const Bytes saved = Written(ours);
    const auto strings = StoredStrings(saved);
    for (size_t i = 0; i < cases.size(); ++i) {
        const EncodedCase& c = cases[i];
        const auto found = strings.find({c.platform, c.encoding, c.language, static_cast<int>(i + 1)});
        ASSERT_NE(found, strings.end()) << c.hex;
        // This includes bytes the text does not show: 41 00 42 reads as "A" but is stored again
        // with all three bytes.
        EXPECT_EQ(Bytes2Hex(found->second), c.hex) << c.platform << "," << c.encoding;
    }
    TTableName again(Tag("name"));
    ReadInto(again, saved);
    EXPECT_EQ(Written(again), saved);
}

TEST(TableName, RepeatedRecordsKeepTheLastWithAWarning) {
    Bytes table = RawTable({{3, 1, 1033, 1, Utf16Be(u"First")},
                            {3, 1, 1033, 2, Utf16Be(u"Bold")},
                            {3, 1, 1033, 1, Utf16Be(u"Last")}});
    TWarningCollector::Clear();
    TTableName t(Tag("name"));
    ReadInto(t, table);
    // Records 0 and 2 share one identity, so three records give two fields.
    EXPECT_EQ(NameOf(t, 3, 1, 1033, 1), u"Last");
    ASSERT_EQ(FieldCount(t), 2);
    // The later text replaces the earlier one where it stands, so name 1 still comes before name 2
    // instead of moving behind it.
    EXPECT_EQ(t.GetPlatform(3, 1)->Get(0)->Get(0)->NameID, 1) << "the field keeps its place";
    EXPECT_EQ(WarningLines(), (std::vector<std::string>{
                                  "(Warning level: low) 'name' record 2 (platform 3, encoding 1, language "
                                  "1033, name 1) repeats record 0; the later one is kept"}));
    TWarningCollector::Clear();
    TTableName light(Tag("name"));
    // The light reader resolves the repeat in the same way but does not report it.
    ReadInto(light, table, true);
    EXPECT_EQ(NameOf(light, 3, 1, 1033, 1), u"Last");
    EXPECT_EQ(WarningLines(), std::vector<std::string>{});
}

TEST(TableName, ReaderBuildsTheTreeTheTreeOperationsBuild) {
    // Records in no order, with repeats: the tree is the one SetNameString gives for them in file order.
    std::mt19937 random(7);
    std::vector<RawRecord> records;
    TTableName expected(Tag("name"));
    for (int i = 0; i < 400; ++i) {
        const auto platform = static_cast<uint16_t>(random() % 2 ? 3 : 1);
        // The remainder is taken before the multiplication, so the encoding is 1 + 0 or 1 + 9,
        // that is 1 or 10, and Macintosh records use 0.
        const auto encoding = static_cast<uint16_t>(platform == 3 ? 1 + random() % 2 * 9 : 0);
        const auto language = static_cast<uint16_t>(random() % 5);
        // There are three platform and encoding pairs, five languages and 30 name IDs, 450
        // identities for 400 records, so many of them can be expected to repeat.
        const auto nameID = static_cast<uint16_t>(random() % 30);
        // The text carries the record's number, so if the wrong one of two repeats survives, the
        // comparison shows which.
        const std::u16string text = u"n" + IntToStr(i);
        // The texts are plain ASCII, so for the Macintosh each character can be narrowed to one
        // byte.
        records.push_back({platform, encoding, language, nameID,
                           platform == 3 ? Utf16Be(text) : Bytes(text.begin(), text.end())});
        expected.SetNameString(platform, encoding, language, nameID, text);
    }
    TTableName read(Tag("name"));
    ReadInto(read, RawTable(records));
    // The repeated records raise warnings that this test does not check, so they are dropped here.
    TWarningCollector::Clear();
    // Lists the names in tree order. NamesByIdentity would sort them and hide a difference in the
    // order of platforms, languages or fields, which is what this test is about.
    auto layout = [](const TTableName& t) {
        std::vector<std::string> lines;
        for (int32_t p = 0; p < t.PlatformCount(); ++p) {
            const TNamePlatformList* platform = t.GetPlatforms(p);
            for (int32_t l = 0; l < platform->Count(); ++l) {
                for (const TNameField* field : platform->Get(l)->NameLanguageList()) {
                    lines.push_back(std::to_string(platform->PlatformID) + " " +
                                    std::to_string(platform->PlatformSpecificEncodingID) + " " +
                                    std::to_string(platform->Get(l)->LanguageID) + " " +
                                    std::to_string(field->NameID) + " " + Utf16ToUtf8(field->NameString));
                }
            }
        }
        return lines;
    };
    EXPECT_EQ(layout(read), layout(expected));
}

} // namespace QM_UNITY_ID
