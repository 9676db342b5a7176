// The font vendor list: vendor.dat lines, the program's own rows, order and look-up.

#include "fontdata/names/font_vendors.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Copies the bytes unchanged into a stream, so a byte order mark and multi-byte characters reach
// LoadFromStream just as they are written in the literal.
void FvtLoad(TFontVendors& vendors, std::string_view utf8) {
    TBytesStream stream(std::vector<uint8_t>(utf8.begin(), utf8.end()));
    vendors.LoadFromStream(stream);
}

std::u16string FvtName(const TFontVendors& vendors, std::u16string_view id) {
    const int32_t index = vendors.IndexOf(id);
    return index < 0 ? u"<none>" : vendors.Get(index)->Name;
}

// Rows the list holds after loading an empty stream. Expected counts add this to the distinct new
// IDs in the test data, so it must change together with the program's own rows.
constexpr int32_t kFvtOwnRows = 7;

// Concatenation by append: g++ 12 warns falsely (-Warray-bounds) on some operator+ chains.
std::string FvtJoin(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (std::string_view part : parts) {
        result.append(part);
    }
    return result;
}

} // namespace

TEST(FontVendors, ParsesLines) {
    TFontVendors vendors;
    // After leading blanks the ID is the first four characters, inner blanks included: "AB
    // C\tName" gives "AB C", and "ABCDEF Name6" is stored under "ABCD". The program's own rows
    // win, so the PYRS line changes nothing. On the BOLD line just the first entity is decoded.
    FvtLoad(vendors, "\xEF\xBB\xBF; comment line\r\n"
                     "(K)  KOMETA\r\n"
                     "100  AUTHENTIC\r\n"
                     "AB C\tName\r\n"
                     "ABCDEF Name6\r\n"
                     "BOLD Bold &amp; Co &amp; Sons\r\n"
                     "NOSEPARATOR\r\n"
                     "\r\n"
                     "  ; indented comment\r\n"
                     "  PAD1   padded name  \r\n"
                     "PYRS Someone else\r\n"
                     "ABCD replaced\r\n");
    const struct {
        const char16_t* id;
        const char16_t* name;
    } cases[] = {
        {u"(K) ", u"KOMETA"},
        {u"100 ", u"AUTHENTIC"},
        {u"AB C", u"Name"},
        {u"ABCD", u"replaced"}, // a later line with the same ID replaces the name
        {u"BOLD", u"Bold & Co &amp; Sons"},
        {u"PAD1", u"padded name"},
        {u"PYRS", u"Fontlab Ltd. / Made with FontLab"},
        {u"PFED", u"FontForge / Made with  FontForge"},
        {u"Zt  ", u"Zantrel / Made with Quillmoor"},
        {u"SFT ", u"Softy / Made with Softy"},
        {u"NOSE", u"<none>"},
        {u";", u"<none>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FvtName(vendors, c.id), c.name) << Utf16ToUtf8(c.id);
    }
    // The six are (K), 100, AB C, ABCD, BOLD and PAD1. The two ABCD lines share one row, and PYRS
    // is already counted among the own rows.
    EXPECT_EQ(vendors.Count(), 6 + kFvtOwnRows);
    EXPECT_EQ(vendors.IndexOf(u"(K)"), -1); // IDs are padded to four characters
}

TEST(FontVendors, SortedIgnoringCaseButLookedUpExactly) {
    TFontVendors vendors;
    FvtLoad(vendors, "abcd lower\nZZZZ last\nABCE upper\n0000 first\n");
    ASSERT_EQ(vendors.Count(), 4 + kFvtOwnRows);
    for (int32_t i = 1; i < vendors.Count(); ++i) {
        EXPECT_LE(CompareText(vendors.Get(i - 1)->Id, vendors.Get(i)->Id), 0) << i;
    }
    EXPECT_EQ(vendors.Get(0)->Id, u"0000");
    EXPECT_EQ(vendors.Get(vendors.Count() - 1)->Id, u"ZZZZ");
    EXPECT_EQ(FvtName(vendors, u"abcd"), u"lower");
    EXPECT_EQ(vendors.IndexOf(u"ABCD"), -1);
    // Ignoring case, D sorts before E. An ordinal sort would put ABCE first, because upper-case
    // letters have the lower codes.
    EXPECT_LT(vendors.IndexOf(u"abcd"), vendors.IndexOf(u"ABCE"));
    EXPECT_THROW(vendors.Get(vendors.Count()), EArgumentOutOfRangeException);
}

TEST(FontVendors, LongNamesAndEmptyStream) {
    TFontVendors vendors;
    const std::string longName(300, 'n');
    // A supplementary character straddling the 255-unit limit is dropped whole.
    const std::string xs(254, 'x');
    // 254 x's plus a surrogate pair make 256 units, so a cut at 255 would split the pair. The tail
    // does not move up into the free unit.
    FvtLoad(vendors, FvtJoin({"LONG ", longName, "\nEMOJ ", xs, "\xF0\x9F\x98\x80", "tail\n"}));
    EXPECT_EQ(FvtName(vendors, u"LONG"), std::u16string(255, u'n'));
    EXPECT_EQ(FvtName(vendors, u"EMOJ"), std::u16string(254, u'x'));

    // A load replaces the previous content: LONG and EMOJ are gone and the count falls back to the
    // own rows.
    FvtLoad(vendors, "");
    EXPECT_EQ(vendors.Count(), kFvtOwnRows);
    EXPECT_EQ(vendors.IndexOf(u"DP  ") >= 0, true);
    EXPECT_EQ(FvtName(vendors, u"AIM "), u"Association for Insight Meditation");
    // Clear drops the program's own rows too, unlike loading an empty stream.
    vendors.Clear();
    EXPECT_EQ(vendors.Count(), 0);
}

TEST(FontVendors, FilesAndBuiltinCopy) {
    TFontVendors vendors;
    LoadBuiltinFontVendors(vendors);
    EXPECT_GT(vendors.Count(), kFvtOwnRows);
    EXPECT_EQ(FvtName(vendors, u"ADBE"), u"Adobe");
    EXPECT_EQ(FvtName(vendors, u"B&H "), u"Bigelow & Holmes");

    TFontVendors fromFile;
    fromFile.LoadFromFile(Utf8ToUtf16(FvtJoin({QM_TEST_DATA, "/../../resources/data/vendor.dat"})));
    // The loop uses one index for both lists and Get raises past the end, so a count mismatch has
    // to stop the test here. An edit to vendor.dat must reach the built-in copy as well, or the
    // rows differ.
    ASSERT_EQ(fromFile.Count(), vendors.Count());
    for (int32_t i = 0; i < vendors.Count(); ++i) {
        EXPECT_EQ(fromFile.Get(i)->Id, vendors.Get(i)->Id);
        EXPECT_EQ(fromFile.Get(i)->Name, vendors.Get(i)->Name);
    }

    // An unreadable file raises and leaves the list as it was.
    EXPECT_THROW(fromFile.LoadFromFile(Utf8ToUtf16(FvtJoin({QM_TEST_BINARY_DIR, "/no/such/vendor.dat"}))),
                 EFOpenError);
    EXPECT_EQ(fromFile.Count(), vendors.Count());
}

} // namespace QM_UNITY_ID
