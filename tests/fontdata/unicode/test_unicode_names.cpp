/*
 * Checks the Unicode name table by loading UnicodeData-style text and comparing entries, canonical
 * decompositions, composition flags, descriptions, searches and mark sorting with expected values.
 * Small tables are built from text written in the tests, while the shipped file is loaded once
 * into a shared constant table that many tests read. Two tests go further and have a Python script
 * read the same file on its own, then compare the results code point by code point. Tests that
 * load again or need special content make a table of their own, so the shared one stays as first
 * loaded. One test swaps the global table pointer and puts it back at its end.
 */
#include "fontdata/unicode/unicode_names.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The ".." parts stay in the returned text, because joining path objects does not normalize them.
// The system resolves them on opening, so the folder named by QM_TEST_DATA has to exist.
std::string UnNamesTestDataPath(const std::string& name) {
    // The data folder beside tests/ (a path object: GCC 12 misreads chained string appends here).
    return (std::filesystem::path(QM_TEST_DATA) / ".." / ".." / "resources" / "data" / "Unicode" / name)
        .string();
}

// The shipped UnicodeData.txt, loaded once for all tests of this file.
const TUnicodeNames& StandardNames() {
    // The static local is filled on the first call, and the language makes that safe when several
    // threads arrive together. Callers get a const reference, so a test that wants to load other
    // content needs its own table.
    static const std::unique_ptr<TUnicodeNames> names = [] {
        auto n = std::make_unique<TUnicodeNames>();
        // An exception here leaves the static uninitialized, so the next test that asks for the
        // table tries the load again instead of getting a half-filled one.
        n->LoadFromFile(Utf8ToUtf16(UnNamesTestDataPath("UnicodeData.txt")));
        return n;
    }();
    return *names;
}

// The text goes in byte for byte, without a byte-order mark, so line ends and stray spaces reach
// the parser exactly as a test wrote them.
std::unique_ptr<TUnicodeNames> NamesFromText(const std::string& text) {
    TBytesStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    auto names = std::make_unique<TUnicodeNames>();
    names->LoadFromStream(stream);
    return names;
}

// Runs a Python script and returns its standard output.
std::string RunPython(const std::string& script) {
    // The namespace is written out from qm because a plain "testing" could mean either gtest's
    // namespace or qm::testing under the using directive above.
    return qm::testing::RunPythonScript(script);
}

std::string DecompositionTagOf(TDecompositionType type) {
    // The enumerator's number is the index, so the order here must follow the declaration of
    // TDecompositionType. A new enumerator needs its text at the same position. The texts must
    // also equal the kinds the Python script prints, with the empty one for no decomposition.
    static const char* const tags[] = {"",         "canonical",  "<font>",     "<noBreak>", "<initial>",
                                       "<medial>", "<final>",    "<isolated>", "<circle>",  "<super>",
                                       "<sub>",    "<vertical>", "<wide>",     "<narrow>",  "<small>",
                                       "<square>", "<fraction>", "<compat>"};
    return tags[static_cast<int>(type)];
}

const char* BidiTextOf(TBidiClass bidi) {
    // Indexed by the enumerator's number as well, with the empty text first and then the
    // abbreviations as they stand in the fifth field of a data line.
    static const char* const texts[] = {"",    "L",   "R",   "AL",  "EN",  "ES",  "ET",  "AN",
                                        "CS",  "NSM", "BN",  "B",   "S",   "WS",  "ON",  "LRE",
                                        "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"};
    return texts[static_cast<int>(bidi)];
}

// Numbers the items 0, 1, 2 and so on in the order given; this index is what lets a sort keep
// items of equal class in their first order.
TStableIntegerList StableList(std::initializer_list<int32_t> values) {
    TStableIntegerList list;
    int32_t index = 0;
    for (int32_t v : values) {
        list.Add(TStableInteger::Create(v, index++));
    }
    return list;
}

// Drops the index of each item, so expected results can be written as bare code points.
std::vector<int32_t> ValuesOf(const TStableIntegerList& list) {
    std::vector<int32_t> values;
    for (const TStableInteger& item : list) {
        values.push_back(item.Value);
    }
    return values;
}

} // namespace

TEST(UnicodeNames, ParsesTheFieldsOfALine) {
    struct Case {
        std::string line;
        int32_t code;
        std::u16string name;
        TGeneralCategory category;
        int32_t ccc;
        TBidiClass bidi;
        TDecompositionType type;
        // Two fillers have different meanings: -1 marks a missing component after a kept mapping,
        // while four zeros mean that no mapping was kept. U+00C5 with "0041 030A" gives 0x41,
        // 0x30A, -1, -1; U+2102 with "<font> 0043" keeps its type but gives four zeros.
        std::array<int32_t, 4> mapping;
        // The value is -1 when the field is empty or not hexadecimal, as with "zz" in the line of
        // U+0101.
        int32_t upper, lower;
    };
    using G = TGeneralCategory;
    using B = TBidiClass;
    using D = TDecompositionType;
    // Some rows pin down limits. The fifth component of U+FDFA is dropped, since an entry holds
    // four. A mapping that starts with the code point itself (0101) or with zero (0102) is
    // discarded, though its type stays canonical. The class "abc" reads as -1, and "rli" in small
    // letters is not recognized as a bidi class. A control character gets its older name in
    // brackets only where the line has one, so U+0009 does and U+0080 does not.
    const std::vector<Case> cases = {
        {"00C5;LATIN CAPITAL LETTER A WITH RING ABOVE;Lu;0;L;0041 030A;;;;N;LATIN CAPITAL LETTER A "
         "RING;;;00E5;",
         0xC5,
         u"LATIN CAPITAL LETTER A WITH RING ABOVE",
         G::gcUppercaseLetter,
         0,
         B::bcLeftToRight,
         D::dtCanonical,
         {0x41, 0x30A, -1, -1},
         -1,
         0xE5},
        {"0385;GREEK DIALYTIKA TONOS;Sk;0;ON;<compat> 0020 0301;;;;N;;;;;",
         0x385,
         u"GREEK DIALYTIKA TONOS",
         G::gcModifierSymbol,
         0,
         B::bcOtherNeutral,
         D::dtCompatibility,
         {0x20, 0x301, -1, -1},
         -1,
         -1},
        {"2102;DOUBLE-STRUCK CAPITAL C;Lu;0;L;<font> 0043;;;;N;;;;;",
         0x2102,
         u"DOUBLE-STRUCK CAPITAL C",
         G::gcUppercaseLetter,
         0,
         B::bcLeftToRight,
         D::dtFont,
         {0, 0, 0, 0},
         -1,
         -1},
        {"212B;ANGSTROM SIGN;Lu;0;L;00C5;;;;N;ANGSTROM UNIT;;;00E5;",
         0x212B,
         u"ANGSTROM SIGN",
         G::gcUppercaseLetter,
         0,
         B::bcLeftToRight,
         D::dtCanonical,
         {0xC5, -1, -1, -1},
         -1,
         0xE5},
        {"FDFA;ARABIC LIGATURE SALLALLAHOU ALAYHE WASALLAM;Lo;0;AL;<isolated> 0635 0644 0649 0020 "
         "0627;;;;N;;;;;",
         0xFDFA,
         u"ARABIC LIGATURE SALLALLAHOU ALAYHE WASALLAM",
         G::gcOtherLetter,
         0,
         B::bcArabicLetter,
         D::dtIsolated,
         {0x635, 0x644, 0x649, 0x20},
         -1,
         -1},
        // Unknown tag, own code point as decomposition, odd class and categories.
        {"0100;X;Qq;abc;RLI;<bogus> 0041;;;;N;;;;;",
         0x100,
         u"X",
         G::gcUnassigned,
         -1,
         B::bcRightToLeftIsolate,
         D::dtNone,
         {0, 0, 0, 0},
         -1,
         -1},
        {"0101;Y;Ll;230;;0101 0041;;;;N;;;0100;zz;",
         0x101,
         u"Y",
         G::gcLowercaseLetter,
         230,
         B::bcUnknown,
         D::dtCanonical,
         {0, 0, 0, 0},
         0x100,
         -1},
        {"0102;Z;Ll;0;rli;0000 0041;;;;N;;;;;",
         0x102,
         u"Z",
         G::gcLowercaseLetter,
         0,
         B::bcUnknown,
         D::dtCanonical,
         {0, 0, 0, 0},
         -1,
         -1},
        {"0009;<control>;Cc;0;S;;;;;N;CHARACTER TABULATION;;;;",
         9,
         u"<control> [CHARACTER TABULATION]",
         G::gcControl,
         0,
         B::bcSegmentSeparator,
         D::dtNone,
         {0, 0, 0, 0},
         -1,
         -1},
        {"0080;<control>;Cc;0;BN;;;;;N;;;;;",
         0x80,
         u"<control>",
         G::gcControl,
         0,
         B::bcBoundaryNeutral,
         D::dtNone,
         {0, 0, 0, 0},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto names = NamesFromText(c.line + "\n");
        // Asserted rather than expected, because the next line reads entry 0 and would have
        // nothing to read in an empty table.
        ASSERT_EQ(names->Count(), 1);
        const TUnicodeMapping& e = names->Items(0);
        EXPECT_EQ(e.UnicodeValue, c.code);
        EXPECT_EQ(e.UnicodeName, c.name);
        EXPECT_EQ(e.GeneralCategory, c.category);
        EXPECT_EQ(e.CanonicalCombiningClass, c.ccc);
        EXPECT_EQ(e.BidiClass, c.bidi);
        EXPECT_EQ(e.DecompositionType, c.type);
        // The outer parentheses are required: the preprocessor does not treat braces as grouping,
        // so the commas of the initializer would split the macro's arguments.
        EXPECT_EQ((std::array<int32_t, 4>{e.DecompositionMapping1, e.DecompositionMapping2,
                                          e.DecompositionMapping3, e.DecompositionMapping4}),
                  c.mapping);
        EXPECT_EQ(e.UppercaseMapping, c.upper);
        EXPECT_EQ(e.LowercaseMapping, c.lower);
    }
}

TEST(UnicodeNames, SkipsMalformedLinesSortsAndIndexesCanonicals) {
    // Four of the eight lines survive. The comment, the blank line, "ZZZZ" and the negative code
    // are skipped, while the spaces around 00C5 are tolerated and "0042" alone still makes an
    // entry with an empty name. The lines are out of order on purpose, so the checks below also
    // prove the sorting.
    auto names =
        NamesFromText("# comment\r\n"
                      "\r\n"
                      "212B;ANGSTROM SIGN;Lu;0;L;00C5;;;;N;;;;00E5;\r\n"
                      "ZZZZ;BAD CODE;Lu;0;L;;;;;N;;;;;\r\n"
                      "-0041;NEGATIVE;Lu;0;L;;;;;N;;;;;\r\n"
                      "  00C5 ;LATIN CAPITAL LETTER A WITH RING ABOVE;Lu;0;L;0041 030A;;;;N;;;;00E5;\r\n"
                      "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\r\n"
                      "0042\r\n");
    ASSERT_EQ(names->Count(), 4);
    EXPECT_EQ(names->Items(0).UnicodeValue, 0x41);
    EXPECT_EQ(names->Items(1).UnicodeValue, 0x42);
    EXPECT_EQ(names->Items(1).UnicodeName, u"");
    EXPECT_EQ(names->Items(2).UnicodeValue, 0xC5);
    EXPECT_EQ(names->Items(3).UnicodeValue, 0x212B);
    // A code point without an entry gives a null pointer from the entry lookup, but an empty text
    // from the name lookup, even when it is negative.
    EXPECT_EQ(names->GetUnicodeCodePointInfo(0x43), nullptr);
    EXPECT_EQ(names->GetUnicode(-5), u"");

    const TCanonicals& canonicals = names->Canonicals();
    // Only U+00C5 and U+212B carry a canonical decomposition; the two plain letters add nothing to
    // this list.
    ASSERT_EQ(canonicals.Count(), 2);
    EXPECT_EQ(canonicals[0]->fUnicodeValue, 0xC5);
    const TCanonical* angstrom = canonicals.ByCodePoint(0x212B);
    ASSERT_NE(angstrom, nullptr);
    EXPECT_EQ(angstrom->fDecompositionMapping1, 0xC5);
    // A decomposition into a single code point has -1 as its second component.
    EXPECT_EQ(angstrom->fDecompositionMapping2, -1);
    // The lookup goes from a pair of components to the composed character, and both must match:
    // 0x41 with 0x30A finds U+00C5, 0x41 with 0x301 finds nothing.
    ASSERT_NE(canonicals.Find(0x41, 0x30A), nullptr);
    EXPECT_EQ(canonicals.Find(0x41, 0x30A)->fUnicodeValue, 0xC5);
    EXPECT_EQ(canonicals.Find(0x41, 0x301), nullptr);

    // A second load replaces everything; a UTF-16 text with its byte-order mark is read as such.
    const std::u16string text = u"\uFEFF0061;LATIN SMALL LETTER A;Ll;0;L;;;;;N;;;0041;;0041\n";
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        // The low byte goes first, so the mark U+FEFF becomes the bytes FF FE, which announce
        // little-endian UTF-16.
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    TBytesStream utf16(bytes);
    names->LoadFromStream(utf16);
    ASSERT_EQ(names->Count(), 1);
    EXPECT_EQ(names->Items(0).UnicodeName, u"LATIN SMALL LETTER A");
    EXPECT_EQ(names->Items(0).UppercaseMapping, 0x41);
    // The new content has no decomposition, so a count of zero shows that the canonicals of the
    // first load were cleared along with the entries.
    EXPECT_EQ(names->Canonicals().Count(), 0);

    TUnicodeNames missing;
    EXPECT_THROW(missing.LoadFromFile(u"/nonexistent/UnicodeData.txt"), Exception);
}

// Every line of the shipped file against an independent reading of the same file in Python.
TEST(UnicodeNames, StandardDataAgreesWithTheFile) {
    // The script repeats the parsing rules by itself: it adds the bracketed control name, keeps
    // components only for canonical and six-or-fewer listed kinds, and discards a mapping whose
    // first value is not positive or equals the code point. It prints the number of lines first,
    // then nine tab-separated fields for each.
    const std::string script =
        std::string("path = '") + UnNamesTestDataPath("UnicodeData.txt") + "'\n" + R"PY(
def hexval(t):
    try:
        return int(t, 16) if t else -1
    except ValueError:
        return -1
out = []
for line in open(path, encoding='ascii'):
    f = line.rstrip('\n').split(';')
    cp = int(f[0], 16)
    name = f[1]
    if name == '<control>' and f[10]:
        name = '%s [%s]' % (name, f[10])
    d = f[5].strip()
    m = [0, 0, 0, 0]
    if not d:
        kind = ''
        codes = []
    elif d.startswith('<'):
        kind, _, rest = d.partition(' ')
        codes = rest.split(' ')
    else:
        kind = 'canonical'
        codes = d.split(' ')
    if kind in ('canonical', '<initial>', '<medial>', '<final>', '<isolated>', '<compat>'):
        vals = [hexval(codes[i]) if i < len(codes) else -1 for i in range(4)]
        if vals[0] > 0 and vals[0] != cp:
            m = vals
    out.append('%d\t%s\t%s\t%s\t%s\t%s\t%s\t%d\t%d' % (cp, name, f[2], f[3], f[4], kind,
               ' '.join(map(str, m)), hexval(f[12]), hexval(f[13])))
print(len(out))
print('\n'.join(out))
)PY";
    std::istringstream in(RunPython(script));
    int count = 0;
    in >> count;
    // Skips the line end that the numeric read leaves behind. Without this the first getline would
    // return an empty line and the check for nine fields would fail.
    in.ignore();
    const TUnicodeNames& names = StandardNames();
    // Guards against an agreement that means nothing, such as both sides reading an empty or
    // shortened file.
    ASSERT_GT(count, 30000);
    ASSERT_EQ(names.Count(), count);
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream parts(line);
        std::string part;
        // An empty kind in the middle still produces a field. Only an empty text at the very end
        // of a line would be lost, and the last field is always a number.
        while (std::getline(parts, part, '\t')) {
            f.push_back(part);
        }
        ASSERT_EQ(f.size(), 9u) << line;
        const int32_t cp = std::stoi(f[0]);
        const TUnicodeMapping* e = names.GetUnicodeCodePointInfo(cp);
        ASSERT_NE(e, nullptr) << line;
        EXPECT_EQ(Utf16ToUtf8(e->UnicodeName), f[1]);
        // The abbreviation is fetched with the category's number as index, so this also depends on
        // the record table being in enumerator order.
        EXPECT_EQ(Utf16ToUtf8(TheGeneralCategoryRecord[static_cast<size_t>(e->GeneralCategory)].Abbr), f[2])
            << line;
        EXPECT_EQ(e->CanonicalCombiningClass, std::stoi(f[3])) << line;
        EXPECT_EQ(BidiTextOf(e->BidiClass), f[4]) << line;
        EXPECT_EQ(DecompositionTagOf(e->DecompositionType), f[5]) << line;
        EXPECT_EQ(std::to_string(e->DecompositionMapping1) + " " + std::to_string(e->DecompositionMapping2) +
                      " " + std::to_string(e->DecompositionMapping3) + " " +
                      std::to_string(e->DecompositionMapping4),
                  f[6])
            << line;
        EXPECT_EQ(e->UppercaseMapping, std::stoi(f[7])) << line;
        EXPECT_EQ(e->LowercaseMapping, std::stoi(f[8])) << line;
        ++checked;
    }
    // Catches script output that stops early, which the loop alone would accept as a shorter list
    // without differences.
    EXPECT_EQ(checked, count);
    // Code points between the first and last entries of a range have no entry of their own.
    EXPECT_EQ(names.GetUnicode(0x4E00), u"<CJK Ideograph, First>");
    EXPECT_EQ(names.GetUnicodeCodePointInfo(0x4E01), nullptr);
    EXPECT_EQ(names.GetUnicode(0x31350), u"<CJK Ideograph Extension H, First>");
    EXPECT_EQ(names.GetUnicode(0x1F6DC), u"WIRELESS");
}

// The composition flags of the Unicode data package's own file, every code point, against an
// independent reading of that file in Python.
TEST(UnicodeNames, CompositionFlagsAgreeWithTheUnicodeData) {
    const std::string path = "/usr/share/unicode/UnicodeData.txt";
    // A missing package fails the test instead of skipping it, so the comparison cannot silently
    // drop out of a run.
    ASSERT_TRUE(std::filesystem::exists(path)) << "unicode-data is not installed (scripts/install-deps.sh)";
    // The script builds a bit set: 1 for a combining class of at least 1, 2 for a decomposition
    // without a tag, 4 for being the second component of one. The line of U+00C5 with "0041 030A"
    // gives 2 to U+00C5 and 4 to U+030A; the latter's own class of 230 adds 1, which makes 5.
    const std::string script = "path = '" + path + "'\n" + R"PY(
flags = {}
for line in open(path, encoding='ascii'):
    f = line.split(';')
    cp = int(f[0], 16)
    if int(f[3]) >= 1:
        flags[cp] = flags.get(cp, 0) | 1
    d = f[5].split()
    if d and not d[0].startswith('<'):
        flags[cp] = flags.get(cp, 0) | 2
        if len(d) > 1:
            second = int(d[1], 16)
            flags[second] = flags.get(second, 0) | 4
for cp in sorted(flags):
    print(cp, flags[cp])
)PY";
    std::map<int32_t, int> expected;
    std::istringstream in(RunPython(script));
    // The loop ends when no further pair can be read, which is the normal end of the output.
    for (int32_t cp = 0, value = 0; in >> cp >> value;) {
        expected[cp] = value;
    }
    // Without this floor, an empty result would turn the expectation into zero for the whole
    // range.
    ASSERT_GT(expected.size(), 2500u);
    TUnicodeNames names;
    names.LoadFromFile(Utf8ToUtf16(path));
    int32_t differing = 0;
    for (int32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const auto it = expected.find(cp);
        // A code point the script did not print must have no flags, so the loop also finds flags
        // set where none belong.
        const int want = it != expected.end() ? it->second : 0;
        const bool agrees = names.CompositionFlags(cp) == want &&
                            names.HasCompositionFlag(cp, TUnicodeNames::cfCombining) == ((want & 1) != 0);
        // The order of the condition matters: the counter rises only on a disagreement, and keeps
        // rising after the tenth, so the report stays short while the final check still sees the
        // full number.
        if (!agrees && ++differing <= 10) {
            // The unary plus promotes the flags to int, so that a byte-sized value would print as
            // a number and not as a character.
            ADD_FAILURE() << std::hex << cp << ": " << +names.CompositionFlags(cp) << " instead of " << want;
        }
    }
    EXPECT_EQ(differing, 0);
    // Values on either side of the Unicode range are answered with no flags for this file, not
    // with an exception.
    EXPECT_EQ(names.CompositionFlags(-1), 0);
    EXPECT_EQ(names.CompositionFlags(0x110000), 0);
}

// The flags are those of the content loaded last, in the same table.
TEST(UnicodeNames, CompositionFlagsFollowEachLoad) {
    struct Case {
        const char* Data;
        int32_t CodePoint;
        int Flags;
    };
    // The order of the rows is part of the test, since each load must wipe the flags of the one
    // before. The second to last row makes 0x110001 combining through an entry at 0x110005, and
    // the last, loading only U+0041, must bring it back to zero. The first component of a pair
    // (U+0065) and the target of a single-character decomposition (U+00C5) get no flag.
    const Case cases[] = {
        {"0301;COMBINING ACUTE ACCENT;Mn;0;NSM;;;;;N;;;;;\n", 0x301, 0},
        {"0301;COMBINING ACUTE ACCENT;Mn;230;NSM;;;;;N;;;;;\n", 0x301, TUnicodeNames::cfCombining},
        {"00E9;E WITH ACUTE;Ll;0;L;0065 0301;;;;N;;;;;\n", 0xE9, TUnicodeNames::cfDecomposes},
        {"00E9;E WITH ACUTE;Ll;0;L;0065 0301;;;;N;;;;;\n", 0x301, TUnicodeNames::cfComposesSecond},
        {"00E9;E WITH ACUTE;Ll;0;L;0065 0301;;;;N;;;;;\n", 0x65, 0},
        {"212B;ANGSTROM SIGN;Lu;0;L;00C5;;;;N;;;;;\n", 0x212B, TUnicodeNames::cfDecomposes},
        {"212B;ANGSTROM SIGN;Lu;0;L;00C5;;;;N;;;;;\n", 0xC5, 0},
        // Beyond the last plane every code point answers as one.
        {"110005;BEYOND;Mn;1;NSM;;;;;N;;;;;\n", 0x110001, TUnicodeNames::cfCombining},
        {"0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n", 0x110001, 0},
    };
    // Declared outside the loop on purpose: a fresh table for each row could not show flags left
    // over from an earlier load.
    TUnicodeNames names;
    for (const Case& c : cases) {
        TBytesStream stream(std::vector<uint8_t>(c.Data, c.Data + std::strlen(c.Data)));
        names.LoadFromStream(stream);
        EXPECT_EQ(names.CompositionFlags(c.CodePoint), c.Flags) << c.Data << std::hex << c.CodePoint;
    }
}

TEST(UnicodeNames, DescriptionsAndCategoryTexts) {
    const TUnicodeNames& names = StandardNames();
    struct Case {
        int32_t code;
        bool symbol;
        std::u16string description;
    };
    // The name is turned to small letters except for its first letter and the letter after
    // "capital letter". In the symbol rows 0xF041 is described like 0x41, and 0xF080 as the euro
    // sign, which is what byte 0x80 means in Windows-1252, whereas U+0080 is a control character.
    // Code points without an entry give an empty text.
    const std::vector<Case> cases = {
        {0x100, false, u"Latin capital letter A with macron"},
        {0x3B1, false, u"Greek small letter alpha"},
        {0xDF, false, u"Latin small letter sharp s"},
        {0x0, false, u"<control> [null]"},
        {0x378, false, u""},
        {-1, false, u""},
        {0xF041, true, u"Latin capital letter A"},
        {0xF080, true, u"Euro sign"},
        {0x41, true, u"Latin capital letter A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names.GetCharacterDescription(c.code, c.symbol), c.description) << c.code;
    }
    // Nothing follows "capital letter ": only the first letter is raised.
    auto custom = NamesFromText("E000;TEST CAPITAL LETTER ;Co;0;L;;;;;N;;;;;\n");
    EXPECT_EQ(custom->GetCharacterDescription(0xE000, false), u"Test capital letter ");

    EXPECT_EQ(names.GetCharacterGeneralCategory(0x41, false), u"an uppercase letter");
    // With the symbol flag set even a code point that has an entry gets no category text, unlike
    // its description above.
    EXPECT_EQ(names.GetCharacterGeneralCategory(0x41, true), u"");
    EXPECT_EQ(names.GetCharacterGeneralCategory(0x378, false), u"");
    EXPECT_EQ(GeneralCategoryDescription(TGeneralCategory::gcUnassigned),
              u"a reserved unassigned code point or a noncharacter");
    // A number outside the enumeration gives an empty text, not a read past the table.
    EXPECT_EQ(GeneralCategoryDescription(static_cast<TGeneralCategory>(200)), u"");
    EXPECT_EQ(GeneralCategoryFromAbbr(u"Zp"), TGeneralCategory::gcParagraphSeparator);
    // Abbreviations are case-sensitive, and an unknown one falls back on gcUnassigned, the same
    // value as for the category "Qq" in the parsing test.
    EXPECT_EQ(GeneralCategoryFromAbbr(u"zp"), TGeneralCategory::gcUnassigned);
    // Other code uses the category's number as an index into this table, so every entry has to sit
    // at the position of its own category.
    for (size_t i = 0; i < TheGeneralCategoryRecord.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(TheGeneralCategoryRecord[i].Cat), i);
    }
}

TEST(UnicodeNames, AdvanceWidthPredicates) {
    const TUnicodeNames& names = StandardNames();
    struct Case {
        int32_t code;
        bool zero, positive, control, lower;
    };
    // Zero and positive are not opposites. The nonspacing mark U+0301 requires zero and the
    // spacing mark U+0903 a positive width, but the enclosing mark U+20DD, the full stop, the
    // modifier letter U+02B0 and the tab require neither. U+02B0 does not count as lower case
    // either.
    const std::vector<Case> cases = {
        {0x41, false, true, false, false},    {0x61, false, true, false, true},
        {0x301, true, false, false, false},   {0x903, false, true, false, false},
        {0x20DD, false, false, false, false}, {0x2E, false, false, false, false},
        {0x2B0, false, false, false, false},  {0x9, false, false, true, false},
        {0x20, false, true, false, false},
    };
    for (const Case& c : cases) {
        const TUnicodeMapping* e = names.GetUnicodeCodePointInfo(c.code);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->RequiresZeroAW(), c.zero) << c.code;
        EXPECT_EQ(e->RequiresPositiveAW(), c.positive) << c.code;
        EXPECT_EQ(e->IsControl(), c.control) << c.code;
        EXPECT_EQ(e->IsLowerCase(), c.lower) << c.code;
    }
}

TEST(UnicodeNames, SearchPartOfName) {
    const TUnicodeNames& names = StandardNames();
    // Starting at -1 takes in the table from its first entry, and the result is a code point, or
    // -1 when nothing matches.
    const int32_t first = names.SearchPartOfName(u"sharp s", -1, false, false, false);
    EXPECT_EQ(first, 0xDF);
    // The search resumes after the given code point, so passing the last hit moves on to the next
    // one instead of finding it again.
    const int32_t second = names.SearchPartOfName(u"sharp s", first, false, false, false);
    EXPECT_GT(second, first);
    EXPECT_NE(names.GetUnicode(second).find(u"SHARP S"), std::u16string::npos);
    // The names here are in capitals, so asking for an exact match of case finds nothing for text
    // in small letters.
    EXPECT_EQ(names.SearchPartOfName(u"sharp s", -1, true, false, false), -1);
    // The last argument reverses the direction; going back from the second hit excludes that hit
    // itself and lands on the first.
    EXPECT_EQ(names.SearchPartOfName(u"SHARP S", second, false, false, true), first);
    EXPECT_EQ(names.SearchPartOfName(u"latin small letter a", -1, false, true, false), 0x61);
    EXPECT_EQ(names.SearchPartOfName(u"LATIN SMALL LETTER", 0x10FFFF, true, false, true),
              names.SearchPartOfName(u"LATIN SMALL LETTER", 0x10FFFF, false, false, true));
    EXPECT_EQ(names.SearchPartOfName(u"no such name anywhere", -1, false, false, false), -1);
    TUnicodeNames empty;
    EXPECT_EQ(empty.SearchPartOfName(u"A", -1, false, false, false), -1);
}

TEST(UnicodeNames, InvisibleCodePoints) {
    const TUnicodeNames& names = StandardNames();
    struct Case {
        int32_t code;
        bool withTable, withoutTable;
    };
    // The rows where the two answers differ (U+2064, U+0600 and U+E0001) need the table; the
    // others are decided the same way without one. The two hyphens show how narrow the rule is:
    // U+2011 counts as invisible, U+2010 does not.
    const std::vector<Case> cases = {
        {0x0, true, true},      {0x20, true, true},     {0x21, false, false},    {0x7F, true, true},
        {0xA0, true, true},     {0xA1, false, false},   {0xAD, true, true},      {0x200B, true, true},
        {0x2011, true, true},   {0x2010, false, false}, {0x2064, true, false},   {0xFE0F, true, true},
        {0xFEFF, true, true},   {0xFFFC, true, true},   {0x3164, true, true},    {0x600, true, false},
        {0xE0001, true, false}, {0x41, false, false},   {0x1F600, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInvisibleCodePoint(c.code, &names), c.withTable) << std::hex << c.code;
        EXPECT_EQ(IsInvisibleCodePoint(c.code, nullptr), c.withoutTable) << std::hex << c.code;
    }
}

TEST(UnicodeNames, SortCanonicalOrdersMarksStably) {
    const TUnicodeNames& names = StandardNames();
    struct Case {
        std::vector<int32_t> input, expected;
    };
    // The whole list is sorted as one run, so a base letter does not hold marks in place: U+0041
    // of class 0 moves ahead of U+0301 (230), with U+0316 (220) between them.
    const std::vector<Case> cases = {
        {{0x301, 0x41, 0x316}, {0x41, 0x316, 0x301}},
        // Equal classes (230) keep their order; class 0 before everything.
        {{0x41, 0x301, 0x300, 0x316, 0x302}, {0x41, 0x316, 0x301, 0x300, 0x302}},
        // Arabic: fatha 30, shadda 33, hamza above 230.
        {{0x628, 0x654, 0x651, 0x64E}, {0x628, 0x64E, 0x651, 0x654}},
        // An unassigned code point falls back on the original order against its neighbours.
        {{0x41, 0x378, 0x301, 0x316}, {0x41, 0x378, 0x316, 0x301}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        TStableIntegerList list;
        for (size_t i = 0; i < c.input.size(); ++i) {
            // The position is stored as the index, the tie-breaker that keeps U+0301, U+0300 and
            // U+0302 in their given order.
            list.Add(TStableInteger::Create(c.input[i], static_cast<int32_t>(i)));
        }
        SortCanonical(list, &names);
        EXPECT_EQ(ValuesOf(list), c.expected);
    }
}

TEST(UnicodeNames, ReorderArabicMarks) {
    const TUnicodeNames& names = StandardNames();
    struct Case {
        std::vector<int32_t> input, expected;
    };
    // In the first row the sort leaves fatha, shadda, hamza by rising class; the reordering then
    // puts the hamza first and the shadda before the fatha. Base letters stay in front throughout.
    const std::vector<Case> cases = {
        {{0x628, 0x64E, 0x651, 0x654}, {0x628, 0x654, 0x651, 0x64E}},
        // Two shaddas keep their order; a class-220 modifier (U+0655) goes first, before class 230.
        {{0x628, 0x64E, 0x651, 0x655, 0x651, 0x654}, {0x628, 0x655, 0x654, 0x651, 0x651, 0x64E}},
        // A non-modifier of class 230 (U+0653) stops its run: the modifier after it stays.
        {{0x628, 0x653, 0x654}, {0x628, 0x653, 0x654}},
        {{0x628}, {0x628}},
    };
    for (const Case& c : cases) {
        TStableIntegerList list;
        for (size_t i = 0; i < c.input.size(); ++i) {
            list.Add(TStableInteger::Create(c.input[i], static_cast<int32_t>(i)));
        }
        // The reordering works on runs of marks of one class, so the sort has to come first to
        // bring them together, as for the two shaddas that U+0655 separates in the second row.
        SortCanonical(list, &names);
        ReorderArabicMarks(list, &names);
        EXPECT_EQ(ValuesOf(list), c.expected);
        // The first item ends up with index -1, even in a list of one, so after this call its
        // index no longer tells the original position.
        EXPECT_EQ(list[0].Index, -1);
    }
    TStableIntegerList empty;
    // An empty list is an error here, whereas SortCanonical accepts one.
    EXPECT_THROW(ReorderArabicMarks(empty, &names), EArgumentOutOfRangeException);
    EXPECT_TRUE(IsModifierCombiningMark(0x8F3));
    // U+0653 shares class 230 with modifiers such as U+0654, so being a modifier is a matter of
    // the code point and not of the class.
    EXPECT_FALSE(IsModifierCombiningMark(0x653));
}

TEST(UnicodeNames, GlobalInstanceIsReadByTheFreeFunctions) {
    TUnicodeNames* saved = GlobalUnicodeNames;
    // Without a table the free functions still work: U+0600 is not reported as invisible and the
    // sort leaves the list in its order.
    GlobalUnicodeNames = nullptr;
    EXPECT_FALSE(IsInvisibleCodePoint(0x600));
    TStableIntegerList list = StableList({0x301, 0x41});
    SortCanonical(list);
    EXPECT_EQ(ValuesOf(list), (std::vector<int32_t>{0x301, 0x41}));
    // The global pointer is not const while the shared table is, hence the cast. Nothing may load
    // into the table through this pointer, since other tests rely on its content.
    GlobalUnicodeNames = const_cast<TUnicodeNames*>(&StandardNames());
    EXPECT_TRUE(IsInvisibleCodePoint(0x600));
    SortCanonical(list);
    EXPECT_EQ(ValuesOf(list), (std::vector<int32_t>{0x41, 0x301}));
    // Put back so that later tests in the same process see the earlier pointer. The checks above
    // are EXPECTs, which do not leave the function on failure and so cannot skip this line.
    GlobalUnicodeNames = saved;
}

TEST(UnicodeNames, ConcurrentLookupsAgree) {
    // Fetched before any thread starts, so the load is complete and the threads do nothing but
    // look up.
    const TUnicodeNames& names = StandardNames();
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed; the vector is not resized while
    // they run.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value because it changes while the thread runs.
        threads.emplace_back([&names, &mismatches, t] {
            // The threads share out the entries in steps of four: thread 1 takes 1, 5, 9 and so
            // on, so together they visit each entry once.
            for (int32_t i = t; i < names.Count(); i += 4) {
                const TUnicodeMapping& e = names.Items(i);
                // Compares addresses, not contents: the lookup must return the very entry held in
                // the table.
                if (names.GetUnicodeCodePointInfo(e.UnicodeValue) != &e) {
                    ++mismatches[static_cast<size_t>(t)];
                }
            }
        });
    }
    // All threads must be joined before the counts are read, and a std::thread destroyed while
    // still joinable would end the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace QM_UNITY_ID
