/*
 * Drives a string list through its public calls and compares whole lists, byte vectors and error
 * texts with literals. The helpers do the translating: LinesOf builds the expected lines,
 * SavedBytesOf and LoadFromBytes pass a list through an in-memory stream, and ListErrorMessageOf
 * turns a thrown list error into text. Within a test one list is usually edited step by step, so
 * an expectation depends on the calls above it and the statements can't be reordered freely. The
 * last test alone touches the disk, in a temporary folder of its own.
 */
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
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

// Each pointer is read up to its first zero character, so an expected line can't hold an embedded
// zero.
std::vector<std::u16string> LinesOf(std::initializer_list<const char16_t*> lines) {
    std::vector<std::u16string> v;
    for (const char16_t* l : lines) {
        v.emplace_back(l);
    }
    return v;
}

// The list isn't const here because saving is called on the caller's own object. A null encoding
// leaves the choice to the list.
std::vector<uint8_t> SavedBytesOf(TStringList& list, const TEncoding* encoding) {
    TMemoryStream stream;
    list.SaveToStream(stream, encoding);
    return stream.ToBytes();
}

void LoadFromBytes(TStringList& list, const std::vector<uint8_t>& bytes,
                   const TEncoding* encoding = nullptr) {
    // With a null encoding the list has to decide by itself, from a byte order mark or its default
    // encoding.
    TBytesStream stream(bytes);
    list.LoadFromStream(stream, encoding);
}

// Catches list errors only, so an exception of another type leaves the helper and fails the test.
// The fixed text for "nothing thrown" makes a missing error show up as an ordinary text mismatch.
std::u16string ListErrorMessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EListError& e) {
        return e.Message();
    }
    return u"(no error)";
}

} // namespace

TEST(StringList, LinesObjectsAndIndexErrors) {
    TStringList list;
    int marker = 0;
    EXPECT_EQ(list.Add(u"one"), 0);
    list.AddObject(u"two", &marker);
    list.Insert(0, u"zero");
    // An index equal to the count is allowed for Insert and appends: three lines are present, so 3
    // is the end.
    list.Insert(3, u"three");
    EXPECT_EQ(list.ToVector(), LinesOf({u"zero", u"one", u"two", u"three"}));
    EXPECT_EQ(list.Objects(2), &marker);
    EXPECT_EQ(list.IndexOfObject(&marker), 2);
    EXPECT_EQ(list.IndexOf(u"TWO"), 2); // letter case ignored unless CaseSensitive
    EXPECT_EQ(list.IndexOf(u"four"), -1);
    list.SetStrings(0, u"nought");
    list.Delete(1);
    // Before the move the lines are nought, two, three. The target index counts after the line has
    // been taken out, so 0 to 2 puts "nought" last.
    list.Move(0, 2);
    EXPECT_EQ(list.ToVector(), LinesOf({u"two", u"three", u"nought"}));
    // Three lines are left, so 0 to 2 are valid for reading and deleting. The message carries the
    // index as it was passed, negative ones included.
    EXPECT_EQ(ListErrorMessageOf([&] { (void)list.Strings(3); }), u"List index out of bounds (3)");
    EXPECT_EQ(ListErrorMessageOf([&] { list.Insert(-1, u"x"); }), u"List index out of bounds (-1)");
    EXPECT_EQ(ListErrorMessageOf([&] { list.Delete(3); }), u"List index out of bounds (3)");
    EXPECT_EQ(ListErrorMessageOf([&] { list.SetObjects(-2, nullptr); }), u"List index out of bounds (-2)");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, TextJoinsAndSplits) {
    TStringList list;
    // CR, LF and CRLF each end a line, and CRLF counts as one break. The two CRLF in a row
    // therefore give one empty line, and "w" counts as a line without a break after it.
    list.SetText(u"x\ry\nz\r\n\r\nw");
    EXPECT_EQ(list.ToVector(), LinesOf({u"x", u"y", u"z", u"", u"w"}));
    // A break at the very end closes the last line and doesn't start an empty third one.
    list.SetText(u"a\r\nb\r\n");
    EXPECT_EQ(list.ToVector(), LinesOf({u"a", u"b"}));
    EXPECT_EQ(list.Text(), u"a\r\nb\r\n");
    list.SetTrailingLineBreak(false);
    EXPECT_EQ(list.Text(), u"a\r\nb");
    list.SetLineBreak(u"||");
    EXPECT_EQ(list.Text(), u"a||b");
    // Once a line break of its own is set, the list splits at that text alone, so the LF stays
    // inside the second line.
    list.SetText(u"p||q\nr");
    EXPECT_EQ(list.ToVector(), LinesOf({u"p", u"q\nr"}));
    // Empty text means no lines at all, not one empty line.
    list.SetText(u"");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), u"");
}

TEST(StringList, SortedListsAndDuplicates) {
    TStringList list;
    list.SetSorted(true);
    for (const char16_t* s : {u"b", u"A", u"c"}) {
        list.Add(s);
    }
    EXPECT_EQ(list.ToVector(), LinesOf({u"A", u"b", u"c"}));
    // The result is the index of the line already there: "B" equals "b" while letter case is
    // ignored.
    EXPECT_EQ(list.Add(u"B"), 1); // an equal line is ignored
    EXPECT_EQ(list.Count(), 3);
    int32_t index = -1;
    EXPECT_TRUE(list.Find(u"C", index));
    EXPECT_EQ(index, 2);
    // On a miss the index is still set, to the place where the text would be inserted: "bb"
    // belongs between "b" at 1 and "c" at 2.
    EXPECT_FALSE(list.Find(u"bb", index));
    EXPECT_EQ(index, 2);
    // A free choice of position could break the sort order, so Insert is refused even for an index
    // within range.
    EXPECT_EQ(ListErrorMessageOf([&] { list.Insert(0, u"x"); }), u"Operation not allowed on sorted list");
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_EQ(ListErrorMessageOf([&] { list.Add(u"a"); }), u"String list does not allow duplicates");
    list.SetDuplicates(TDuplicates::dupAccept);
    list.Add(u"B");
    EXPECT_EQ(list.Count(), 4);
    // The change of comparison must leave the list ordered by the new rule, with "B" before "b".
    // The search follows the same rule, so "C" no longer finds "c".
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.ToVector(), LinesOf({u"A", u"B", u"b", u"c"}));
    EXPECT_EQ(list.IndexOf(u"C"), -1);

    TStringList plain;
    plain.SetText(u"ccc\na\nbb");
    // The callback gets the list and two indexes, not the strings. A negative result puts line i
    // first: for "ccc" and "a" it is 1 - 3 = -2, so longer lines lead.
    plain.CustomSort([](const TStringList& l, int32_t i, int32_t j) {
        return static_cast<int>(l[j].size()) - static_cast<int>(l[i].size());
    });
    EXPECT_EQ(plain.ToVector(), LinesOf({u"ccc", u"bb", u"a"}));
    plain.Sort();
    EXPECT_EQ(plain.ToVector(), LinesOf({u"a", u"bb", u"ccc"}));
}

TEST(StringList, DelimitedTextRules) {
    TStringList list;
    // Outside quotes a space separates as a comma does, and spaces around an item are dropped. Two
    // commas in a row give an empty item, a doubled quote inside quotes stands for one, and the
    // comma at the end adds a last empty item.
    list.SetCommaText(u"  a, b c,\"d e\",,\"x\"\"y\",");
    EXPECT_EQ(list.ToVector(), LinesOf({u"a", u"b", u"c", u"d e", u"", u"x\"y", u""}));
    list.SetCommaText(u"1,,x,7");
    EXPECT_EQ(list.ToVector(), LinesOf({u"1", u"", u"x", u"7"}));
    // A quote that isn't closed takes the rest of the text as its item and raises nothing.
    list.SetCommaText(u"\"open");
    EXPECT_EQ(list.ToVector(), LinesOf({u"open"}));
    list.SetCommaText(u"");
    EXPECT_EQ(list.Count(), 0);

    // Items with a space, a quote or a tab are put in quotes. The empty line needs none here,
    // because the commas on both sides already mark it.
    list.SetText(u"a\nb c\n\nx\"y\nt\tu");
    EXPECT_EQ(list.CommaText(), u"a,\"b c\",,\"x\"\"y\",\"t\tu\"");
    // A list of one empty line is written as a pair of quotes. Bare empty text would read back as
    // a list with no lines.
    list.SetText(u"\n");
    EXPECT_EQ(list.CommaText(), u"\"\"");

    TStringList strict;
    strict.SetDelimiter(u';');
    strict.SetQuoteChar(u'\'');
    // In strict mode only the delimiter splits, so spaces belong to the items. They don't call for
    // quotes on writing either; "c;d" gets them because it holds the delimiter.
    strict.SetStrictDelimiter(true);
    strict.SetDelimitedText(u" a b;'c;d';e ");
    EXPECT_EQ(strict.ToVector(), LinesOf({u" a b", u"c;d", u"e "}));
    EXPECT_EQ(strict.DelimitedText(), u" a b;'c;d';e ");
    // CommaText keeps its own delimiter and quote character whatever the list's are.
    EXPECT_EQ(strict.CommaText(), u" a b,c;d,e ");
}

TEST(StringList, NamesAndValues) {
    TStringList list;
    list.SetText(u"k=v\nK2=x=y\nnovalue");
    EXPECT_EQ(list.Names(0), u"k");
    EXPECT_EQ(list.Names(2), u"");
    // Names are compared without regard to letter case, and the first separator divides the line,
    // so the value keeps its own "=".
    EXPECT_EQ(list.Values(u"k2"), u"x=y");
    EXPECT_EQ(list.ValueFromIndex(2), u"");
    // A line without a separator has no name and can't be found by its text.
    EXPECT_EQ(list.IndexOfName(u"novalue"), -1);
    // An existing name is changed in place, an unknown one is appended, and an empty value deletes
    // the line. That is why K2 is gone from the result.
    list.SetValues(u"k", u"w");
    list.SetValues(u"new", u"1");
    list.SetValues(u"K2", u"");
    EXPECT_EQ(list.ToVector(), LinesOf({u"k=w", u"novalue", u"new=1"}));
    list.SetValueFromIndex(0, u"z");
    list.SetNameValueSeparator(u':');
    list.Add(u"a:b");
    EXPECT_EQ(list.Values(u"a"), u"b");
    EXPECT_EQ(list.Strings(0), u"k=z");
}

TEST(StringList, EncodingsAndByteOrderMarks) {
    TStringList list;
    // Both characters exist in Windows-1252 too, so the ANSI save below loses nothing.
    list.SetText(u"\u00E9\u20AC");
    list.SetTrailingLineBreak(false);
    EXPECT_EQ(SavedBytesOf(list, TEncoding::UTF8()),
              (std::vector<uint8_t>{0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(SavedBytesOf(list, TEncoding::Unicode()),
              (std::vector<uint8_t>{0xFF, 0xFE, 0xE9, 0x00, 0xAC, 0x20}));
    EXPECT_EQ(SavedBytesOf(list, TEncoding::BigEndianUnicode()),
              (std::vector<uint8_t>{0xFE, 0xFF, 0x00, 0xE9, 0x20, 0xAC}));
    // ANSI has no byte order mark, so the two text bytes stand alone even while marks are switched
    // on.
    EXPECT_EQ(SavedBytesOf(list, TEncoding::ANSI()), (std::vector<uint8_t>{0xE9, 0x80}));
    list.SetWriteBOM(false);
    EXPECT_EQ(SavedBytesOf(list, TEncoding::Unicode()), (std::vector<uint8_t>{0xE9, 0x00, 0xAC, 0x20}));

    TStringList loaded;
    // The mark FE FF selects big-endian units; 00 0A is then the line break between "A" and "B",
    // and the mark itself doesn't reach the text.
    LoadFromBytes(loaded, {0xFE, 0xFF, 0x00, 0x41, 0x00, 0x0A, 0x00, 0x42});
    EXPECT_EQ(loaded.ToVector(), LinesOf({u"A", u"B"}));
    EXPECT_EQ(loaded.Encoding(), TEncoding::BigEndianUnicode());
    // Saving without an encoding keeps the one the file had.
    EXPECT_EQ(SavedBytesOf(loaded, nullptr),
              (std::vector<uint8_t>{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x42, 0x00, 0x0D,
                                    0x00, 0x0A}));
    // The last byte is half a code unit and becomes U+FFFD. BytesToUtf16 differs: it drops such a
    // byte.
    LoadFromBytes(loaded, {0xFF, 0xFE, 0x41, 0x00, 0x42});
    EXPECT_EQ(loaded.ToVector(), LinesOf({u"A\uFFFD"}));
    // The encoding found by the previous load isn't carried over to data without a mark.
    LoadFromBytes(loaded, {0xC3, 0xA9});
    EXPECT_EQ(loaded.ToVector(), LinesOf({u"\u00C3\u00A9"})); // no mark: the default, ANSI
    loaded.SetDefaultEncoding(TEncoding::UTF8());
    LoadFromBytes(loaded, {0xC3, 0xA9});
    EXPECT_EQ(loaded.ToVector(), LinesOf({u"\u00E9"}));
    LoadFromBytes(loaded, {0xEF, 0xBB, 0xBF, 0x78});
    EXPECT_EQ(loaded.ToVector(), LinesOf({u"x"}));
    // A given encoding wins over the mark of another one.
    LoadFromBytes(loaded, {0xFF, 0xFE, 0x41}, TEncoding::ANSI());
    EXPECT_EQ(loaded.ToVector(), LinesOf({u"\u00FF\u00FEA"}));
    // The list still holds a line from the load before, so a count of 0 shows that loading nothing
    // empties it.
    LoadFromBytes(loaded, {});
    EXPECT_EQ(loaded.Count(), 0);
}

TEST(StringList, SaveToFileReplacesThroughATemporaryFile) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/qm_sl_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = ConcatenatedBytes(dir, "/list.txt");
    const std::u16string name = Utf8ToUtf16(path);
    TStringList list;
    list.SetText(u"old");
    list.SaveToFile(name, TEncoding::UTF8());
    // The mode is set between the two saves. A file put in place of the old one would otherwise
    // bring its own mode, so the second save has to carry 0640 over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    list.SetText(u"new\n\u00E9");
    list.SaveToFile(name, TEncoding::UTF8());

    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // st_mode also holds the file type; the mask leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    TStringList loaded;
    // No encoding is given, so the UTF-8 mark written by the save has to be recognised.
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.ToVector(), LinesOf({u"new", u"\u00E9"}));
    EXPECT_EQ(loaded.Encoding(), TEncoding::UTF8());

    int entries = 0;
    DIR* d = opendir(dir);
    while (dirent* e = readdir(d)) {
        // The test on the first character keeps the "." and ".." entries out of the count.
        entries += e->d_name[0] != '.' ? 1 : 0;
    }
    closedir(d);
    EXPECT_EQ(entries, 1); // no temporary file left behind

    // Each failure has its own type: a missing folder on saving is a create error, a missing file
    // on loading an open error.
    EXPECT_THROW(list.SaveToFile(Utf8ToUtf16(ConcatenatedBytes(dir, "/missing/list.txt"))), EFCreateError);
    EXPECT_THROW(loaded.LoadFromFile(Utf8ToUtf16(ConcatenatedBytes(dir, "/nothing.txt"))), EFOpenError);
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(path.c_str());
    rmdir(dir);
}

} // namespace QM_UNITY_ID
