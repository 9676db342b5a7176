// The character map step of the importer on character maps built in memory: which subtable wins a code
// point, glyph 0, symbol fonts, the Macintosh and Unicode platforms, variation sequences and the
// last-resort format.

#include "fontio/charmap_name_colour_import.h"

#include "import_test_font.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/warning_collector.h"
#include "sfnt/cmap/cmap_subtable.h"
#include "sfnt/cmap/cmap_table.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

using namespace qm;
using qm::fontio_test::TImportFont;

namespace QM_UNITY_ID {
namespace {

// Code point -> glyph index of the character list.
std::map<int64_t, int32_t> CharactersOf(TImportFont& aFont) {
    // Keying by code point makes the comparison independent of the order of the character list.
    // Two list entries with the same code point would fold into one here, and the later one would
    // win.
    std::map<int64_t, int32_t> out;
    for (int32_t i = 0; i < aFont.Font().Characters()->Count(); ++i) {
        const TCharacterContainer* c = aFont.Font().Characters()->Items(i);
        out[c->Codepoint()] = c->Glyph()->GlyphIndex();
    }
    return out;
}

// One cmap entry in the order platform, encoding, character, glyph, so {3, 1, 0x41, 3} maps U+0041
// to glyph 3 in subtable (3,1).
struct TMapping {
    uint16_t Platform;
    uint16_t Encoding;
    int32_t Character;
    int32_t Glyph;
};

// Feeds the entries to the table one by one, without creating any subtable beforehand. Add takes
// the glyph before the character, the reverse of the field order in TMapping; both are integers,
// so a swap would compile unnoticed.
std::unique_ptr<TTableCmap> CmapOf(const std::vector<TMapping>& aMappings) {
    auto cmap = std::make_unique<TTableCmap>(TTag::FromBytes("cmap"));
    for (const TMapping& m : aMappings) {
        cmap->Add(m.Platform, m.Encoding, m.Glyph, m.Character);
    }
    return cmap;
}

// Expected is the complete character list after the import, not a selection: a code point that
// should have been skipped fails the comparison just as a missing one does.
struct TCharmapCase {
    const char* Name;
    std::vector<TMapping> Mappings;
    std::map<int64_t, int32_t> Expected;
    bool Symbol;
};

TEST(CharmapImport, SubtablesInOrderOfPreference) {
    // Subtables with a conflict give the same code point different glyphs, so the expected glyph
    // number shows which one won: 0x41 is glyph 3 in (3,1) and 4 in (3,10), and 3 must remain. In
    // the Macintosh case, code 0x8A is a-umlaut in Mac Roman and therefore has to arrive as
    // U+00E4, while 65 is the same in both encodings.
    const std::vector<TCharmapCase> cases = {
        {"(3,1) wins over (3,10)",
         {{3, 1, 0x41, 3}, {3, 10, 0x41, 4}, {3, 10, 0x1F600, 5}},
         {{0x41, 3}, {0x1F600, 5}},
         false},
        {"a mapping to glyph 0 is ignored", {{3, 1, 0x20, 0}, {3, 1, 0x41, 1}}, {{0x41, 1}}, false},
        {"only (3,0): a symbol font, codes as they stand, no Mac or Unicode platform",
         {{3, 0, 0xF041, 2}, {1, 0, 65, 3}, {0, 3, 0x42, 4}},
         {{0xF041, 2}},
         true},
        {"(1,0) adds its control codes but no converted code after (3,1)",
         {{3, 1, 0x41, 1}, {1, 0, 13, 2}, {1, 0, 65, 5}},
         {{0x41, 1}, {13, 2}},
         false},
        {"(1,0) alone: Mac Roman converted", {{1, 0, 0x8A, 2}, {1, 0, 65, 3}}, {{0xE4, 2}, {0x41, 3}}, false},
        {"(0,3) alone", {{0, 3, 0x41, 1}, {0, 3, 0x42, 2}}, {{0x41, 1}, {0x42, 2}}, false},
        {"the Unicode platform is not read when Windows gave characters",
         {{3, 1, 0x41, 1}, {0, 3, 0x42, 2}},
         {{0x41, 1}},
         false},
        {"other Windows encodings when (3,1) and (3,10) are missing",
         {{3, 3, 0x4E00, 3}},
         {{0x4E00, 3}},
         false},
        {"glyphs beyond the font are left out", {{3, 1, 0x41, 1}, {3, 1, 0x42, 40}}, {{0x41, 1}}, false},
    };
    for (const TCharmapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new font for each case, as the import adds to the font's character list. Ten glyphs
        // give the indices 0 to 9, which puts glyph 40 of the last case out of range.
        TImportFont font(10);
        const std::unique_ptr<TTableCmap> cmap = CmapOf(c.Mappings);
        // The result tells whether the cmap is that of a last-resort font, which none of these is.
        EXPECT_FALSE(ImportCharactersFromCmap(font.Font(), cmap.get()));
        EXPECT_EQ(CharactersOf(font), c.Expected);
        EXPECT_EQ(font.Font().IsSymbol(), c.Symbol);
    }
}

// Glyph 0 loses its mappings only while it is the .notdef glyph. Under the name "space" it is an
// ordinary glyph, so U+0020 stays mapped to index 0. The name must be set before the import, which
// decides by it.
TEST(CharmapImport, GlyphZeroNamedOtherwiseKeepsItsMappings) {
    TImportFont font(3);
    font.Font().Items(0)->SetName(u"space");
    const std::unique_ptr<TTableCmap> cmap = CmapOf({{3, 1, 0x20, 0}});
    ImportCharactersFromCmap(font.Font(), cmap.get());
    EXPECT_EQ(CharactersOf(font), (std::map<int64_t, int32_t>{{0x20, 0}}));
}

// A font without a cmap passes a null table. The character added beforehand must survive, so the
// import may not clear the list before it has looked at the table.
TEST(CharmapImport, NoCmapChangesNothing) {
    TImportFont font(3);
    font.Font().AddCharacter(0x41, 1);
    EXPECT_FALSE(ImportCharactersFromCmap(font.Font(), nullptr));
    EXPECT_EQ(CharactersOf(font), (std::map<int64_t, int32_t>{{0x41, 1}}));
}

TEST(CharmapImport, Format13FullRepertoireIsALastResortFont) {
    TImportFont font(4);
    TTableCmap cmap(TTag::FromBytes("cmap"));
    cmap.AddForLastResort();
    // Glyph 2 for character 0x41. The last-resort font still gets its characters in the normal
    // way; only the returned flag differs.
    cmap.Add(3, 10, 2, 0x41);
    EXPECT_TRUE(ImportCharactersFromCmap(font.Font(), &cmap));
    EXPECT_EQ(CharactersOf(font), (std::map<int64_t, int32_t>{{0x41, 2}}));
}

TEST(CharmapImport, VariationSequences) {
    TImportFont font(10);
    TTableCmap cmap(TTag::FromBytes("cmap"));
    cmap.Add(3, 1, 1, 0x845B);
    // The subtable (0,5) has to exist before the next statement dereferences what the lookup
    // returns.
    cmap.AddNewPlatform(0, 5);
    TUnicodeVariationSequences& uvs = cmap.GetCmapEncodingSubTable(0, 5)->fUnicodeVariationSequences;
    // The third argument holds two kinds of value: a glyph index, or the negated base character
    // for a default sequence, which has no glyph of its own. The first sequence thus resolves
    // through the (3,1) mapping of 0x845B to glyph 1.
    uvs.AddSequence(0x845B, 0xE0100, -0x845B); // default: the base's glyph
    uvs.AddSequence(0x845C, 0xE0100, -0x845C); // default with an unmapped base: left out
    uvs.AddSequence(0x845B, 0xE0101, 7);       // its own glyph
    uvs.AddSequence(0x845B, 0xE0102, 70);      // a glyph beyond the font: left out
    ImportCharactersFromCmap(font.Font(), &cmap);
    const TUniVarSequences& got = *font.Font().UniVarSequences();
    // Two of the four sequences remain. The count is an ASSERT because the lines below index the
    // list.
    ASSERT_EQ(got.Count(), 2);
    EXPECT_EQ(got.Items(0)->Base, 0x845B);
    EXPECT_EQ(got.Items(0)->Selector, 0xE0100);
    EXPECT_EQ(got.Items(0)->Glyph->GlyphIndex(), 1);
    EXPECT_EQ(got.Items(1)->Selector, 0xE0101);
    EXPECT_EQ(got.Items(1)->Glyph->GlyphIndex(), 7);
}

} // namespace
} // namespace QM_UNITY_ID
