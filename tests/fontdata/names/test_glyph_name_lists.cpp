// Glyph-name lists (TGlyphNames, TLegacyGlyphNameList), their built-in copies and the glyph-name
// lookups on the process-wide lists. The built-in Adobe list is judged by fontTools.agl.

#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/names/glyph_names_of_characters.h"

#include "foundation/integer_list.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

const std::string kGnlDataDir = std::string(QM_TEST_DATA) + "/../../resources/data";

std::vector<uint8_t> GnlBytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A load replaces what the list held, so one list can be filled several times within a test.
void GnlLoad(TGlyphNames& list, std::string_view utf8) {
    TBytesStream stream(GnlBytes(utf8));
    list.LoadFromStream(stream);
}

// A unique scratch folder, removed with the object.
class GnlTempDir {
public:
    GnlTempDir() {
        std::string pattern(QM_TEST_BINARY_DIR);
        pattern.append("/gnl_XXXXXX");
        // mkdtemp replaces the X characters in the buffer it gets, so the pattern must be a
        // writable string. The returned pointer points into that buffer, and the path is copied to
        // fPath before the buffer goes away.
        char* dir = mkdtemp(pattern.data());
        EXPECT_NE(dir, nullptr);
        fPath = dir ? dir : "";
    }
    ~GnlTempDir() {
        // An empty path means that no folder was created, so there is nothing to remove.
        if (!fPath.empty()) {
            std::filesystem::remove_all(fPath);
        }
    }
    std::u16string Write(const std::string& name, std::string_view bytes) const {
        const std::string path = fPath + "/" + name;
        // Binary mode keeps line ends and byte order marks exactly as given. The temporary stream
        // is closed at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Utf8ToUtf16(path);
    }
    // The path lies in the object's own folder, so it names no file as long as no test writes
    // "missing.dat" there.
    std::u16string Missing() const { return Utf8ToUtf16(fPath + "/missing.dat"); }

private:
    std::string fPath;
};

std::vector<std::string> GnlRunPython(const std::string& script) {
    return qm::testing::OracleOutputLines(qm::testing::RunPythonScript(script));
}

// The map makes comparisons independent of list order. A repeated code point would be lost in it,
// so it is reported as a failure, and the first name is kept.
std::map<int32_t, std::u16string> GnlAsMap(const TGlyphNames& list) {
    std::map<int32_t, std::u16string> result;
    for (int32_t i = 0; i < list.Count(); ++i) {
        EXPECT_TRUE(result.emplace(list.GetItem(i)->Codepoint, list.GetItem(i)->GlyphName).second)
            << "code point twice: " << list.GetItem(i)->Codepoint;
    }
    return result;
}

} // namespace

TEST(GlyphNameLists, ParsesGlyphListLines) {
    TGlyphNames list;
    GnlLoad(list, "# header\r\n"
                  "00C5;Aring;LATIN CAPITAL LETTER A WITH RING ABOVE\r\n"
                  "00C6 ;AE\r\n"
                  "0041;\r\n"
                  ";noCode\r\n"
                  "zz;bad\r\n"
                  "FFFFFFFF;negative\r\n"
                  "1F600;grinning face;x\n"
                  "00C5;Aring.alt\n"
                  " 0042;B\n");
    // Four lines survive: 00C5 twice, 0041 with its empty name, and 1F600. Dropped are the
    // comment, the codes with a blank before or after them, the missing code, the non-hex "zz" and
    // FFFFFFFF, which is negative as a 32-bit value.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetItem(0)->Codepoint, 0xC5);
    EXPECT_EQ(list.GetItem(0)->GlyphName, u"Aring");
    EXPECT_EQ(list.GetItem(1)->Codepoint, 0x41);
    EXPECT_EQ(list.GetItem(1)->GlyphName, u"");
    EXPECT_EQ(list.GetItem(2)->GlyphName, u"grinning face"); // names are taken untrimmed
    EXPECT_EQ(list.GetItem(3)->GlyphName, u"Aring.alt");     // duplicates are kept without override
    EXPECT_FALSE(list.SortedByCodepoint());
    EXPECT_THROW(list.GetItem(4), EArgumentOutOfRangeException);
    EXPECT_THROW(list.GetItem(-1), EArgumentOutOfRangeException);

    EXPECT_EQ(list.GetGlyphName(0xC5), u"Aring"); // unsorted: the first in list order
    EXPECT_EQ(list.GetUnicodeValueBasic(u"Aring.alt"), 0xC5);
    // The name lookup is case-sensitive: "Aring" is in the list but "aring" is not.
    EXPECT_EQ(list.GetUnicodeValueBasic(u"aring"), -1);
    EXPECT_EQ(list.GetUnicodeValue(u"uni0043"), 0x43);
    // This name stands for two code points, and a function that returns a single value can only
    // answer -1.
    EXPECT_EQ(list.GetUnicodeValue(u"uni00410042"), -1);
    // The fallback name is "u" with at least four hex digits, so 0x378 is padded to "u0378" and
    // 0x1F601 keeps its five. A surrogate such as 0xD800 gets no name.
    EXPECT_EQ(list.GetGlyphNameEx(0x378), u"u0378");
    EXPECT_EQ(list.GetGlyphNameEx(0x1F601), u"u1F601");
    EXPECT_EQ(list.GetGlyphNameEx(0xD800), u"");
    EXPECT_EQ(list.GetGlyphNameEx(0x41), u"u0041"); // an entry with an empty name counts as none
    EXPECT_EQ(list.GetGlyphNameEx(0x42), u"u0042");
}

TEST(GlyphNameLists, OverrideRenamesFirstAndAddsNew) {
    GnlTempDir dir;
    TGlyphNames list;
    GnlLoad(list, "0041;A\n0041;A.second\n0042;B\n");
    // The UTF-8 mark must be skipped before the first line is parsed. Otherwise "0041" would not
    // be read as a code and the first entry would keep the name "A".
    list.OverrideFromFile(dir.Write("new.dat", "\xEF\xBB\xBF"
                                               "0041;Aprime\n0043;C\n"));
    // Three entries plus one: 0041 renames only its first entry, and 0043 is unknown and goes to
    // the end, at index 3.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetItem(0)->GlyphName, u"Aprime");
    EXPECT_EQ(list.GetItem(1)->GlyphName, u"A.second");
    EXPECT_EQ(list.GetItem(3)->GlyphName, u"C");
    // A missing file means different things to the two calls: an override leaves the list as it
    // is, while a load empties it.
    list.OverrideFromFile(dir.Missing());
    EXPECT_EQ(list.Count(), 4);

    list.LoadFromFile(dir.Missing());
    EXPECT_EQ(list.Count(), 0);
}

TEST(GlyphNameLists, LoadFromFileDetectsByteOrderMark) {
    GnlTempDir dir;
    // UTF-16 LE with its mark: "00E9;eacute\r\n".
    std::string utf16 = "\xFF\xFE";
    // The literal is split after \xE9 because "a" and "c" are hex digits and would otherwise be
    // read as part of the escape.
    for (char c : std::string("00E9;\xE9"
                              "acute\r\n")) {
        // Appending a zero byte turns each character into a little-endian UTF-16 unit, which works
        // because the values all fit in one byte.
        utf16 += c;
        utf16 += '\0';
    }
    TGlyphNames list;
    list.LoadFromFile(dir.Write("u16.dat", utf16));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->GlyphName, u"\u00E9acute");
    // Without a mark the bytes are Windows-1252.
    list.LoadFromFile(dir.Write("ansi.dat", "00E9;\xE9\r\n"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->GlyphName, u"\u00E9");
}

TEST(GlyphNameLists, SortedListUsesBinarySearch) {
    TGlyphNames list;
    std::string text;
    // The codes are written in falling order, so sorting has to reverse the list. 0x200 is 512 and
    // 512 - 160 * 3 is 32, so the last code is exactly 0x20.
    for (int cp = 0x200; cp >= 0x20; cp -= 3) {
        text += Utf16ToUtf8(IntToHex(static_cast<uint64_t>(cp), 4)) + ";g" + std::to_string(cp) + "\n";
    }
    GnlLoad(list, text);
    list.SortByCodepoint();
    EXPECT_TRUE(list.SortedByCodepoint());
    for (int32_t i = 1; i < list.Count(); ++i) {
        // The comparison can be strict because no code point occurs twice in this text.
        EXPECT_LT(list.GetItem(i - 1)->Codepoint, list.GetItem(i)->Codepoint);
    }
    // The range runs one past both ends, so the search is also tried below the first and above the
    // last entry, and in the gaps between entries.
    for (int cp = 0x1F; cp <= 0x201; ++cp) {
        const bool present = cp >= 0x20 && (0x200 - cp) % 3 == 0;
        EXPECT_EQ(list.GetGlyphName(cp), present ? u"g" + IntToStr(cp) : u"") << cp;
    }
    // Parsing again leaves the list unsorted: lookups go back to list order.
    GnlLoad(list, "0041;A2\n0041;A1\n");
    EXPECT_FALSE(list.SortedByCodepoint());
    // 0x41 was also in the first text, as "g65" (512 - 149 * 3 = 65). Getting "A2" therefore shows
    // that the old entries are gone, and that the first of two equal codes wins.
    EXPECT_EQ(list.GetGlyphName(0x41), u"A2");
}

TEST(GlyphNameLists, SearchPartOfName) {
    TGlyphNames list;
    // The list is deliberately out of code point order, with 0xE1 before 0xC1, so the results
    // below tell list order from numeric order.
    GnlLoad(list, "0061;a\n00E1;aacute\n0041;A\n00C1;Aacute\n0062;b\n");
    // The arguments after the text are the start code point, then flags for case-sensitive, whole
    // name and backwards. Forwards, the first entry in list order with a code above the start
    // wins: from 0xC0 both 0xE1 and 0xC1 qualify, and 0xE1 comes first in the list.
    EXPECT_EQ(list.SearchPartOfName(u"acute", -1, false, false, false), 0xE1);
    EXPECT_EQ(list.SearchPartOfName(u"acute", 0xE1, false, false, false), -1);
    EXPECT_EQ(list.SearchPartOfName(u"acute", 0xC0, false, false, false), 0xE1);
    EXPECT_EQ(list.SearchPartOfName(u"Aacute", -1, true, false, false), 0xC1);
    EXPECT_EQ(list.SearchPartOfName(u"a", -1, false, true, false), 0x61);
    EXPECT_EQ(list.SearchPartOfName(u"a", 0x61, true, true, false), -1);
    EXPECT_EQ(list.SearchPartOfName(u"A", 0x100, true, true, true), 0x41);
    // Backwards, the list is walked from its end and the code must be below the start. "Aacute" is
    // therefore met before "aacute", although 0xE1 is the higher code.
    EXPECT_EQ(list.SearchPartOfName(u"acute", 0x100, false, false, true), 0xC1);
    EXPECT_EQ(list.SearchPartOfName(u"zzz", -1, false, false, false), -1);
}

TEST(GlyphNameLists, LegacyList) {
    TLegacyGlyphNameList builtin;
    LoadBuiltinLegacyGlyphNames(builtin);
    EXPECT_EQ(builtin.Count(), 98);
    EXPECT_EQ(builtin.GetNewGlyphName(u"ffr"), u"f_f_r");
    EXPECT_EQ(builtin.GetNewGlyphName(u"FFR"), u"");
    EXPECT_EQ(builtin.GetNewGlyphName(u"ijacute"), u"iacute_j_acutecomb");
    EXPECT_EQ(builtin.GetNewGlyphName(u"breveacutecomb.case"), u"brevecomb_acutecomb.case");
    EXPECT_EQ(builtin.First()->GlyphNameNew, u"brevecomb_acutecomb.case");

    // Every row but one follows from its current name: drop "_" (and "comb" of a stacked first mark).
    for (const TLegacyGlyphName* row : builtin) {
        // Dropping the underscores here would give "iacutejacutecomb", but the old name is
        // "ijacute", so the rule can't be applied to this row.
        if (row->GlyphNameNew == u"iacute_j_acutecomb") {
            continue;
        }
        std::u16string expected = row->GlyphNameNew;
        const size_t underscore = expected.find(u'_');
        // For "brevecomb_acutecomb.case" the underscore is at 9 and the four characters before it
        // are "comb". Erasing them leaves "breve_acutecomb.case", and removing the underscore
        // gives the old name. In "f_f_r" the underscore is at 1, and the first test keeps the
        // subtraction from wrapping around. The rule relies on an underscore in each new name.
        if (underscore >= 4 && expected.compare(underscore - 4, 4, u"comb") == 0) {
            expected.erase(underscore - 4, 4);
        }
        EXPECT_EQ(row->GlyphNameOld, StringReplaceAll(expected, u"_", u"")) << Utf16ToUtf8(row->GlyphNameNew);
    }

    TLegacyGlyphNameList file;
    file.LoadFromFile(Utf8ToUtf16(kGnlDataDir + "/glyphnameslegacy.dat"));
    EXPECT_EQ(file.Count(), 98);

    TLegacyGlyphNameList parsed;
    TBytesStream stream(GnlBytes("# comment;x\nf_f_r;\n;ffr\nf_f_i;ffi;a comment\n\n"));
    parsed.LoadFromStream(stream);
    // A row needs both names, so the lines that lack the old or the new one are skipped, as are
    // the comment and the blank line. Text after a second semicolon is ignored.
    ASSERT_EQ(parsed.Count(), 1);
    EXPECT_EQ(parsed.GetNewGlyphName(u"ffi"), u"f_f_i");

    GnlTempDir dir;
    parsed.LoadFromFile(dir.Missing());
    EXPECT_EQ(parsed.Count(), 0);
}

TEST(GlyphNameLists, BuiltinAdobeListMatchesFontTools) {
    // The script prints one line for each code point, its hex value and its name separated by a
    // blank, which the loop below reads back.
    const std::vector<std::string> lines = GnlRunPython(R"PY(
from fontTools.agl import UV2AGL
for uv in sorted(UV2AGL):
    print("%X %s" % (uv, UV2AGL[uv]))
)PY");
    TGlyphNames builtin;
    LoadBuiltinAdobeGlyphList(builtin);
    EXPECT_EQ(builtin.Count(), 586);
    const std::map<int32_t, std::u16string> ours = GnlAsMap(builtin);
    std::map<int32_t, std::u16string> theirs;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string hex, name;
        in >> hex >> name;
        theirs[static_cast<int32_t>(std::stoi(hex, nullptr, 16))] = Utf8ToUtf16(name);
    }
    EXPECT_EQ(theirs.size(), 586u);
    EXPECT_TRUE(ours == theirs);

    // The data file holds the same list (without mark, LF line ends).
    TGlyphNames file;
    file.LoadFromFile(Utf8ToUtf16(kGnlDataDir + "/glyphlist.dat"));
    // Comparing maps leaves the order of the file's lines out of the test.
    EXPECT_TRUE(GnlAsMap(file) == ours);
}

// The glyph-name lookups on the process-wide lists, which the fixture fills and empties again.
class GlyphNameLookups : public ::testing::Test {
protected:
    void SetUp() override {
        LoadBuiltinAdobeGlyphList(fAdobe);
        LoadBuiltinLegacyGlyphNames(fLegacy);
        // This small list differs from the Adobe one on purpose: "nbspace" and "uniE000" show
        // which list answered, and 0378 has an entry with an empty name.
        GnlLoad(fDefault, "0041;A\n00A0;nbspace\n0378;\nE000;uniE000\n0066;f\n");
        fDefault.SortByCodepoint();
        // The globals point at members of the fixture, so TearDown must reset them before the
        // fixture is destroyed.
        GlobalAdobeGlyphList = &fAdobe;
        GlobalGlyphNames = &fDefault;
        GlobalLegacyGlyphNames = &fLegacy;
    }
    void TearDown() override {
        GlobalAdobeGlyphList = nullptr;
        GlobalGlyphNames = nullptr;
        GlobalLegacyGlyphNames = nullptr;
    }

    static std::vector<int32_t> CodePoints(std::u16string_view name, bool& ok) {
        TIntegerList list;
        list.Add(999); // emptied first
        ok = GlyphNameToCodePoints(name, list);
        return list.Vector();
    }

    TGlyphNames fAdobe;
    TGlyphNames fDefault;
    TLegacyGlyphNameList fLegacy;
};

TEST_F(GlyphNameLookups, NamesOfCodePoints) {
    EXPECT_EQ(GetGlyphNameOfCodePoint(0xC5), u"Aring");
    EXPECT_EQ(GetGlyphNameOfCodePoint(0xA0), u""); // not in the Adobe list for new fonts
    EXPECT_EQ(GetCodePointOfGlyphName(u"Aring"), 0xC5);
    EXPECT_EQ(GetCodePointOfGlyphName(u"nbspace"), -1);
    EXPECT_EQ(GetNewGlyphNameForLegacy(u"ffr"), u"f_f_r");

    EXPECT_EQ(DefaultGlyphNameForCodePoint(0), u".null");
    for (int32_t cp : {9, 10, 13}) {
        EXPECT_EQ(DefaultGlyphNameForCodePoint(cp), u"nonmarkingreturn");
        EXPECT_EQ(GlyphNameForCodePointDef(cp, u"fallback"), u"nonmarkingreturn");
    }
    EXPECT_EQ(DefaultGlyphNameForCodePoint(0xA0), u"nbspace");
    EXPECT_EQ(DefaultGlyphNameForCodePoint(0x42), u"");

    EXPECT_EQ(GlyphNameForCodePointDef(0x41, u"fallback"), u"A");
    // The caller's fallback comes before the generated name. Only when it is empty does 0x42
    // become "u0042".
    EXPECT_EQ(GlyphNameForCodePointDef(0x42, u"fallback"), u"fallback");
    EXPECT_EQ(GlyphNameForCodePointDef(0x42, u""), u"u0042");
    // 0x378 has an entry, but its empty name counts as no name, so the generated one is used.
    EXPECT_EQ(GlyphNameForCodePointDef(0x378, u""), u"u0378");
    EXPECT_EQ(GlyphNameForCodePointDef(0xDC00, u""), u"");
    EXPECT_EQ(GlyphNameForCodePointDef(0, u""), u".null");

    // Without lists the lookups must still answer: they return the fallback or an empty name. The
    // fixed name for 13 remains, while code point 0 now gives the caller's fallback instead of
    // ".null".
    GlobalGlyphNames = nullptr;
    GlobalAdobeGlyphList = nullptr;
    GlobalLegacyGlyphNames = nullptr;
    EXPECT_EQ(GlyphNameForCodePointDef(0, u"fallback"), u"fallback");
    EXPECT_EQ(DefaultGlyphNameForCodePoint(0x41), u"");
    EXPECT_EQ(DefaultGlyphNameForCodePoint(13), u"nonmarkingreturn");
    EXPECT_EQ(GetGlyphNameOfCodePoint(0xC5), u"");
    EXPECT_EQ(GetNewGlyphNameForLegacy(u"ffr"), u"");
}

TEST_F(GlyphNameLookups, CodePointsOfNames) {
    const struct {
        const char16_t* name;
        bool ok;
        std::vector<int32_t> codePoints;
    } cases[] = {
        {u"Aring", true, {0xC5}},
        {u"  Aring ", true, {0xC5}},
        {u"nbspace", true, {0xA0}}, // from the default list
        {u"uni00410042", true, {0x41, 0x42}},
        {u"uni0041D800", false, {0x41}},
        {u"uni041", false, {}},
        {u"uni", false, {}},
        {u"uniE000", true, {0xE000}}, // the default list's entry, same value
        {u"uni004G", false, {}},
        {u"u1F600", true, {0x1F600}},
        {u"u10FFFF", true, {0x10FFFF}},
        {u"u110000", false, {}},
        {u"u41", false, {}},
        {u"u1F6000", false, {}}, // beyond U+10FFFF
        {u"U1F600", false, {}},
        {u"foo", false, {}},
        {u"", false, {}},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const std::vector<int32_t> got = CodePoints(c.name, ok);
        EXPECT_EQ(ok, c.ok) << Utf16ToUtf8(c.name);
        // The list is checked on failure too, because code points found before the bad part stay
        // in it: "uni0041D800" adds 0x41, then fails on the surrogate D800.
        EXPECT_EQ(got, c.codePoints) << Utf16ToUtf8(c.name);
    }
    // The single-value form accepts a name only if it gives exactly one code point, so two of them
    // yield -1 and not the first.
    EXPECT_EQ(GlyphNameToCodePoint(u"uni00410042"), -1);
    EXPECT_EQ(GlyphNameToCodePoint(u"uni0041"), 0x41);
    EXPECT_EQ(GlyphNameToCodePoint(u"f"), 0x66);
    EXPECT_EQ(GlyphNameToCodePoint(u"foo"), -1);
}

} // namespace QM_UNITY_ID
