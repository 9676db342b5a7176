#include "fontdata/names/derived_glyph_names.h"

#include "fontdata/names/glyph_name_lists.h"
#include "fontdata/unicode/unicode_names.h"
#include "layout/shaping/unicode_scripts.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

std::u16string DgnDataPath(const std::string& name) {
    return Utf8ToUtf16(
        (std::filesystem::path(QM_TEST_DATA) / ".." / ".." / "resources" / "data" / "Unicode" / name)
            .string());
}

// The shipped character data, scripts and Adobe list, loaded once for all tests of this file.
struct DgnTables {
    TUnicodeNames Names;
    TUnicodeScripts Scripts;
    TGlyphNames Adobe;
    DgnTables() {
        Names.LoadFromFile(DgnDataPath("UnicodeData.txt"));
        Scripts.LoadFromFile(DgnDataPath("Scripts.txt"));
        LoadBuiltinAdobeGlyphList(Adobe);
        Adobe.SortByCodepoint();
    }
};

const DgnTables& Tables() {
    static const std::unique_ptr<DgnTables> tables = std::make_unique<DgnTables>();
    return *tables;
}

std::u16string Preferred(int32_t codePoint) {
    const DgnTables& t = Tables();
    const TUnicodeMapping* entry = t.Names.GetUnicodeCodePointInfo(codePoint);
    if (entry == nullptr) {
        ADD_FAILURE() << "no character data for U+" << std::hex << codePoint;
        return {};
    }
    return PreferredGlyphName(*entry, &t.Scripts, &t.Names, &t.Adobe);
}

TUnicodeMapping DgnEntry(int32_t codePoint, std::u16string_view name, TGeneralCategory gc,
                         TDecompositionType dt = TDecompositionType::dtNone) {
    TUnicodeMapping entry;
    entry.UnicodeValue = codePoint;
    entry.UnicodeName = name;
    entry.GeneralCategory = gc;
    entry.DecompositionType = dt;
    return entry;
}

} // namespace

TEST(DerivedGlyphNames, TablesLoaded) {
    ASSERT_GT(Tables().Names.Count(), 30000);
    ASSERT_GT(Tables().Scripts.Count(), 2000);
    ASSERT_GT(Tables().Adobe.Count(), 500);
}

TEST(DerivedGlyphNames, NamesOfRealCharacters) {
    struct Case {
        int32_t CodePoint;
        const char* Expected;
    };
    const Case cases[] = {
        {0x0100, "Amacron"},
        {0x0101, "amacron"},
        {0x1EA0, "Adotbelow"},
        {0x0250, "aturned"},
        {0x1D00, "asmallcapital"},
        {0x01C4, "DZcaron"},
        {0x01F2, "Dz"},
        {0x0127, "hbar"},
        {0x0142, "lslash"},
        {0x0110, "Dcroat"},
        {0x0391, "Alpha-grek"},
        {0x03B1, "alpha-grek"},
        {0x03A9, "Omega-grek"},
        {0x0410, "A-cyrl"},
        {0x0301, "acutecomb"},
        {0x0323, "dotbelowcomb"},
        {0x02B0, "hsmallmod"},
        {0x2160, "numeraloneroman"},
        {0x2070, "zerosuperior"},
        {0x2080, "zeroinferior"},
        {0x2153, "onethird"},
        {0x2460, "onecircled"},
        {0x0628, "beh-arab"},
        {0xFE91, "beh-arab.init"},
        {0xFB8E, "keheh-arab.isol"},
        {0x10D0, "anletter-geor"},
        {0x1F600, "grinningface"},
        {0x1F30E, "globeamericas"},
        {0x0041, "A"},
        {0x00A0, "nbspace"},
        // The fixed table wins over the Adobe list ("hyphen").
        {0x002D, "hyphenminus"},
        {0x1F313, "firstquartermoonsymbol"},
        // The Adobe list is asked only for Latin-1 and General Punctuation: it names U+0122
        // "Gcommaaccent", but the derivation gives the cedilla name.
        {0x0122, "Gcedilla"},
        {0x2014, "emdash"},
        // Dot above, ring above and the stroke forms of the final substitutions.
        {0x017C, "zdotaccent"},
        {0x016F, "uring"},
        {0x00F8, "oslash"},
        {0x0268, "ibar"},
        {0xA745, "kbarslash"},
        {0x0307, "dotaccentcomb"},
        // A nonspacing mark keeps "dotabove" (only the fixed table renames U+0307).
        {0x0358, "dotaboverightcomb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(Preferred(c.CodePoint)), c.Expected) << "U+" << std::hex << c.CodePoint;
    }
}

TEST(DerivedGlyphNames, ControlCharactersAndRangeNamesGetNoName) {
    const DgnTables& t = Tables();
    const TUnicodeMapping* control = t.Names.GetUnicodeCodePointInfo(0x0000);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(DeriveGlyphName(*control, &t.Scripts, &t.Names), u"");
    // The first code point of the CJK range carries a range name.
    const TUnicodeMapping* range = t.Names.GetUnicodeCodePointInfo(0x4E00);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(PreferredGlyphName(*range, &t.Scripts, &t.Names, &t.Adobe), u"");
}

TEST(DerivedGlyphNames, EveryCharacterGivesAPlainName) {
    // A name of letters and digits, one "-" before a script suffix, an optional positional extension.
    const DgnTables& t = Tables();
    int32_t named = 0;
    for (int32_t i = 0; i < t.Names.Count(); ++i) {
        const TUnicodeMapping& entry = t.Names.Items(i);
        std::u16string name = PreferredGlyphName(entry, &t.Scripts, &t.Names, &t.Adobe);
        if (name.empty()) {
            continue;
        }
        ++named;
        int dashes = 0;
        int dots = 0;
        bool plain = true;
        for (char16_t ch : name) {
            if (ch == u'-') {
                ++dashes;
            } else if (ch == u'.') {
                ++dots;
            } else if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                         (ch >= u'0' && ch <= u'9') || ch == u'_')) {
                plain = false;
            }
        }
        EXPECT_TRUE(plain && dashes <= 1 && dots <= 1 && name[0] != u'.')
            << "U+" << std::hex << entry.UnicodeValue << " " << Utf16ToUtf8(name);
    }
    EXPECT_GT(named, 30000);
}

TEST(DerivedGlyphNames, ScriptNameIsRemovedOnlyAsWholeWords) {
    // A script table of its own: U+0E80..U+0EFF is Lao.
    const std::string text = "0E80..0EFF    ; Lao # test\n";
    TBytesStream stream(std::vector<uint8_t>(text.begin(), text.end()));
    TUnicodeScripts scripts;
    scripts.LoadFromStream(stream);
    ASSERT_EQ(scripts.Count(), 1);
    // "LAOX" holds the script name inside a longer word and stays; the whole word LAO goes.
    TUnicodeMapping entry = DgnEntry(0x0E81, u"LAOX LAO LETTER KO", TGeneralCategory::gcOtherLetter);
    EXPECT_EQ(DeriveGlyphName(entry, &scripts, nullptr), u"laoxko-lao");
    entry.UnicodeName = u"LAO LETTER KO LAO";
    EXPECT_EQ(DeriveGlyphName(entry, &scripts, nullptr), u"ko-lao");
}

TEST(DerivedGlyphNames, OddNamesAreHandled) {
    struct Case {
        std::u16string_view Name;
        const char* Expected;
    };
    // Without script table: no suffix; empty words from runs of blanks are dropped.
    const Case cases[] = {
        {u"", ""},     {u"   ", ""},           {u"  SMALL   LETTER  B ", "b"},
        {u"WITH", ""}, {u"LETTER -A", "alow"}, {u"X>Y", ""},
    };
    for (const Case& c : cases) {
        TUnicodeMapping entry = DgnEntry(0x10000, c.Name, TGeneralCategory::gcLowercaseLetter);
        EXPECT_EQ(Utf16ToUtf8(DeriveGlyphName(entry, nullptr, nullptr)), c.Expected) << Utf16ToUtf8(c.Name);
    }
    // A pictograph made only of "SYMBOL" keeps it.
    TUnicodeMapping symbol = DgnEntry(0x1F300, u"SYMBOL", TGeneralCategory::gcOtherSymbol);
    EXPECT_EQ(DeriveGlyphName(symbol, nullptr, nullptr), u"symbol");
    symbol.UnicodeName = u"";
    EXPECT_EQ(DeriveGlyphName(symbol, nullptr, nullptr), u"");
}

TEST(DerivedGlyphNames, HelperFunctions) {
    EXPECT_EQ(CapitalizeFirst(u"abc"), u"Abc");
    EXPECT_EQ(CapitalizeFirst(u"1bc"), u"1bc");
    EXPECT_EQ(CapitalizeFirst(u""), u"");
    EXPECT_EQ(CapitalizeFirst(u"\u00e9t"), u"\u00e9t");

    EXPECT_EQ(SpecialGlyphName(0x1E9E), u"Germandbls");
    EXPECT_EQ(SpecialGlyphName(0x1ECA0), u"indicsiyaqlakhmark");
    EXPECT_EQ(SpecialGlyphName(0x0041), u"");
    EXPECT_EQ(SpecialGlyphName(0), u"");

    TUnicodeMapping entry;
    entry.UnicodeValue = 0x024E;
    EXPECT_EQ(ApplyStrokeNames(u"Ystroke", entry), u"Ybar");
    entry.UnicodeValue = 0x023B;
    EXPECT_EQ(ApplyStrokeNames(u"Cstroke", entry), u"Cslash");
    entry.UnicodeValue = 0x023E;
    EXPECT_EQ(ApplyStrokeNames(u"anything", entry), u"Tslash");
    entry.UnicodeValue = 0x0041;
    EXPECT_EQ(ApplyStrokeNames(u"Astroke", entry), u"Astroke");
}

} // namespace QM_UNITY_ID
