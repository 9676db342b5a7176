// The non-owning glyph list: the scratch counts the layout model's set tests run on, the sorts, and the
// glyph fields behind them (lowest code point, OpenType class in use, clearing usage flags).
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"

#include <gtest/gtest.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// The counts live in the glyphs, not in the list, so lists holding the same glyphs share them.
// ClearReferences must therefore run before counting. A glyph is counted once per occurrence: the
// list a, b, a gives 2 for a and 1 for b, and takes as many Dereference calls to undo.
TEST(GlyphContainerList, CountsOccurrencesAndTellsWhetherAnyIsReferenced) {
    TFontContainer font;
    TGlyphContainer* a = font.AddGlyph();
    TGlyphContainer* b = font.AddGlyph();
    TGlyphContainerList list;
    list.Add(a);
    list.Add(b);
    list.Add(a);
    list.ClearReferences();
    EXPECT_FALSE(list.IsReferenced());
    list.ReferenceGlyphs();
    EXPECT_EQ(a->fReferenceCounter, 2);
    EXPECT_EQ(b->fReferenceCounter, 1);
    a->Dereference();
    a->Dereference();
    b->Dereference();
    EXPECT_FALSE(list.IsReferenced());

    TGlyphContainerList copy;
    copy.Assign(list);
    EXPECT_TRUE(copy.Matches(list));
    // b is already in the copy, so the count stays at 3.
    copy.AddUnique(b);
    EXPECT_EQ(copy.Count(), 3);
    // Turns a, b, a into b, a, a. The glyphs are the same, so the failed match shows that order
    // matters.
    copy.Exchange(0, 1);
    EXPECT_FALSE(copy.Matches(list));
}

TEST(GlyphContainerList, SortsByGlyphIndexAndByLowestCodePoint) {
    TFontContainer font;
    TGlyphContainer* unmapped = font.AddGlyph();
    TGlyphContainer* b = font.AddGlyph();
    TGlyphContainer* a = font.AddGlyph();
    TGlyphContainer* alsoA = font.AddGlyph();
    b->fCodepoints.Add(0x62);
    a->fCodepoints.Add(0x100);
    // Added after 0x100, so FirstCodePoint has to look for the lowest value instead of taking the
    // first one added.
    a->fCodepoints.Add(0x61);
    alsoA->fCodepoints.Add(0x61);
    EXPECT_EQ(a->FirstCodePoint(), 0x61);
    EXPECT_EQ(unmapped->FirstCodePoint(), -1);

    TGlyphContainerList list;
    for (TGlyphContainer* glyph : {alsoA, b, a, unmapped}) {
        list.Add(glyph);
    }
    // The unmapped glyph sorts as -1 and comes first. The two glyphs at 0x61 are ordered by glyph
    // index, 2 before 3, although they were added the other way round.
    list.SortByCodePoint();
    EXPECT_EQ(list.Vector(), (std::vector<TGlyphContainer*>{unmapped, a, alsoA, b}));
    list.SortByGlyphId();
    EXPECT_EQ(list.Vector(), (std::vector<TGlyphContainer*>{unmapped, b, a, alsoA}));
}

TEST(GlyphContainer, OpenTypeClassInUseAndFontWideFlagClearing) {
    TFontContainer font;
    TGlyphContainer* glyph = font.AddGlyph();
    EXPECT_EQ(glyph->OTTypeUsed(), TGlyphOpenTypeType::gotUnassigned);
    glyph->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(glyph->OTTypeUsed(), TGlyphOpenTypeType::gotMark);
    // An assigned class wins over the calculated one, which is still gotMark here.
    glyph->fOTType = TGlyphOpenTypeType::gotBase;
    EXPECT_EQ(glyph->OTTypeUsed(), TGlyphOpenTypeType::gotBase);

    glyph->fLigaCompCountCalc = 3;
    font.InitOTTypeCalc(false);
    EXPECT_EQ(glyph->fLigaCompCountCalc, 0);

    glyph->DoFlagChange(
        {TGlyphContainerFlag::gfOTLFGPOS, TGlyphContainerFlag::gfOTLFGSUB, TGlyphContainerFlag::gfUVS}, {});
    // Only the flags passed in are removed, so gfUVS survives.
    font.ClearFlags({TGlyphContainerFlag::gfOTLFGPOS, TGlyphContainerFlag::gfOTLFGSUB});
    EXPECT_EQ(glyph->fFlags, TGlyphContainerFlags{TGlyphContainerFlag::gfUVS});
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
