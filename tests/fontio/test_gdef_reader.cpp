// The GDEF reader on small tables: glyph types, ligature carets (also varying ones), mark attachment
// classes and mark glyph sets, and tables whose offsets and counts point outside them.

#include "gdef_test_font.h"

#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "outline/anchor_classes.h"
#include "outline/glyph_anchors.h"
#include "outline/gpos_anchor.h"
#include "rtl/strings.h"
#include "variation/item_variation_store.h"

#include <gtest/gtest.h>

#include <array>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;

// A GDEF 1.0 header with the glyph class definition, caret list and mark attachment class definition
// at the given offsets.
Bytes Header10(uint32_t aGlyphClassDef, uint32_t aLigCaretList = 0, uint32_t aMarkAttachClassDef = 0) {
    return Words({1, 0, aGlyphClassDef, 0, aLigCaretList, aMarkAttachClassDef});
}

// A ClassDef of format 2, one class range per entry (first, last, class).
Bytes ClassDefFormat2(std::initializer_list<std::array<uint32_t, 3>> aRanges) {
    Bytes out = Words({2, static_cast<uint32_t>(aRanges.size())});
    for (const auto& r : aRanges) {
        out = Concat({out, Words({r[0], r[1], r[2]})});
    }
    return out;
}

Bytes CoverageFormat1(std::initializer_list<uint32_t> aGlyphs) {
    Bytes out = Words({1, static_cast<uint32_t>(aGlyphs.size())});
    for (uint32_t g : aGlyphs) {
        out = Concat({out, Words({g})});
    }
    return out;
}

TGlyphOpenTypeType TypeOf(TGDEFTestFont& aFont, int32_t aGlyph) {
    return aFont.Font().Items(aGlyph)->OTType();
}

TOTGPOSAnchor* Caret(TGDEFTestFont& aFont, int32_t aGlyph, int32_t aComponent,
                     TFontMaster* aMaster = nullptr) {
    TAnchorClass* caret = aFont.Set().AnchorClasses()->FindClass(u"caret");
    if (caret == nullptr) {
        return nullptr;
    }
    return aFont.Set().Anchors()->FindAnchor(aFont.Font().Items(aGlyph), caret, false, aComponent, aMaster);
}

TEST(GDEFReader, GlyphClassesBecomeTypesAndUnlistedGlyphsUnassigned) {
    TGDEFTestFont font(12);
    // Glyph 10 a mark, 1-2 bases, 3 a ligature, 4 a component, 5 an unknown class 7.
    const Bytes table =
        Concat({Header10(12), ClassDefFormat2({{1, 2, 1}, {3, 3, 2}, {4, 4, 4}, {5, 5, 7}, {10, 10, 3}})});
    const std::string warnings = font.Read(table);
    EXPECT_EQ(TypeOf(font, 10), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(TypeOf(font, 1), TGlyphOpenTypeType::gotBase);
    EXPECT_EQ(TypeOf(font, 2), TGlyphOpenTypeType::gotBase);
    EXPECT_EQ(TypeOf(font, 3), TGlyphOpenTypeType::gotLigature);
    EXPECT_EQ(TypeOf(font, 4), TGlyphOpenTypeType::gotComponent);
    // Unlisted glyphs and the unknown class value are left unclassed, not to a guess.
    for (int32_t g : {0, 5, 6, 11}) {
        EXPECT_EQ(TypeOf(font, g), TGlyphOpenTypeType::gotUnassigned) << g;
    }
    EXPECT_NE(warnings.find("class value above 4"), std::string::npos) << warnings;
}

TEST(GDEFReader, GlyphsBeyondTheFontAreSkipped) {
    TGDEFTestFont font(4);
    const std::string warnings = font.Read(Concat({Header10(12), ClassDefFormat2({{2, 9, 3}})}));
    EXPECT_EQ(TypeOf(font, 2), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(TypeOf(font, 3), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(TypeOf(font, 1), TGlyphOpenTypeType::gotUnassigned);
    EXPECT_EQ(warnings, "");
}

TEST(GDEFReader, WithoutGlyphClassDefTheTypesStayAuto) {
    TGDEFTestFont font(4);
    font.Read(Header10(0));
    EXPECT_EQ(TypeOf(font, 1), TGlyphOpenTypeType::gotAuto);
}

// A LigCaretList at offset 12 of a 1.0 table for glyph 5: the caret values given, each a ready table.
Bytes CaretTable(const std::vector<Bytes>& aCarets, uint32_t aLigGlyphCount = 1,
                 std::initializer_list<uint32_t> aCovered = {5}) {
    // LigCaretList: coverageOffset, ligGlyphCount, ligGlyphOffset (one LigGlyph shared by all).
    const uint32_t listHead = 4 + 2 * aLigGlyphCount;
    const Bytes coverage = CoverageFormat1(aCovered);
    const uint32_t ligGlyphAt = listHead + static_cast<uint32_t>(coverage.size());
    Bytes list = Words({listHead, aLigGlyphCount});
    for (uint32_t i = 0; i < aLigGlyphCount; ++i) {
        list = Concat({list, Words({ligGlyphAt})});
    }
    list = Concat({list, coverage});
    uint32_t caretAt = 2 + 2 * static_cast<uint32_t>(aCarets.size());
    Bytes ligGlyph = Words({static_cast<uint32_t>(aCarets.size())});
    Bytes values;
    for (const Bytes& c : aCarets) {
        ligGlyph = Concat({ligGlyph, Words({caretAt})});
        values = Concat({values, c});
        caretAt += static_cast<uint32_t>(c.size());
    }
    return Concat({Header10(0, 12), list, ligGlyph, values});
}

TEST(GDEFReader, LigatureCaretsBecomeCaretAnchorsAndContourPointCaretsKeepTheirIndex) {
    TGDEFTestFont font(8);
    font.Read(CaretTable({Words({1, 400}), Words({2, 7}), Words({1, 700})}));
    ASSERT_NE(Caret(font, 5, 0), nullptr);
    EXPECT_EQ(Caret(font, 5, 0)->fXCoord, 400);
    EXPECT_FALSE(Caret(font, 5, 0)->fIsNULL);
    // The contour-point caret leaves its slot NULL; the next caret keeps component index 2.
    ASSERT_NE(Caret(font, 5, 1), nullptr);
    EXPECT_TRUE(Caret(font, 5, 1)->fIsNULL);
    ASSERT_NE(Caret(font, 5, 2), nullptr);
    EXPECT_EQ(Caret(font, 5, 2)->fXCoord, 700);
}

TEST(GDEFReader, CaretListWhoseCountDiffersFromItsCoverageIsIgnored) {
    TGDEFTestFont font(8);
    const std::string warnings = font.Read(CaretTable({Words({1, 400})}, 2, {3, 4, 5}));
    EXPECT_EQ(Caret(font, 5, 0), nullptr);
    EXPECT_EQ(Caret(font, 3, 0), nullptr);
    EXPECT_NE(warnings.find("differs from its 3 covered glyphs"), std::string::npos) << warnings;
}

TEST(GDEFReader, VaryingCaretGetsItsPositionInTheMasterOfTheRegion) {
    TGDEFTestFont font(8, true);
    // GDEF 1.3: LigCaretList at 18 (glyph 5, one format 3 caret at 400 with a variation index 0/0) and an
    // item variation store at 46 whose one region peaks at wght max with a delta of +20.
    const Bytes table = Concat({
        Words({1, 3, 0, 0, 18, 0, 0, 0, 46}),
        Words({6, 1, 12}),                // LigCaretList at 18: coverage at +6, one LigGlyph at +12
        CoverageFormat1({5}),             // at 24
        Words({1, 4}),                    // LigGlyph at 30: one caret at +4
        Words({3, 400, 6}),               // CaretValue format 3 at 34, Device at +6
        Words({0, 0, 0x8000}),            // VariationIndex at 40
        Words({1, 0, 12, 1, 0, 22}),      // store at 46: format, regionListOffset 12, one data subtable at 22
        Words({1, 1, 0, 0x4000, 0x4000}), // regions at 58: one axis, one region (0, 1, 1)
        Words({1, 0, 1, 0}), Bytes{20},   // data at 68: one item, byte deltas, region 0, delta 20
    });
    EXPECT_EQ(font.Read(table), "");
    EXPECT_FALSE(font.Font().ItemVariationStore()->IsEmpty());
    TFontMaster* atMax = nullptr;
    ASSERT_TRUE(font.Font().FontMasters()->FindByTuple(TVarTuple{1.0}, atMax));
    ASSERT_NE(Caret(font, 5, 0, atMax), nullptr);
    EXPECT_EQ(Caret(font, 5, 0, atMax)->fXCoord, 420);
    EXPECT_EQ(Caret(font, 5, 0)->fXCoord, 400);
}

TEST(GDEFReader, MarkAttachmentClassesFollowTheClassValues) {
    TGDEFTestFont font(8);
    font.Read(Concat({Header10(0, 0, 12), ClassDefFormat2({{3, 4, 1}, {6, 6, 2}})}));
    TGlyphClassReferenceList& attach = *font.Set().AttachClasses();
    ASSERT_EQ(attach.Count(), 3);
    EXPECT_EQ(attach.Items(0), font.Set().GlyphClasses()->Class0());
    EXPECT_EQ(attach.Items(1)->GlyphCount(), 2);
    EXPECT_EQ(attach.Items(2)->GlyphCount(), 1);
    EXPECT_EQ(attach.Items(2)->Glyphs().Items(0), font.Font().Items(6));
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(attach.Items(i)->Name().rfind(u"MarkAttachmentClass", 0), 0u);
        EXPECT_EQ(attach.Items(i)->Source(), TGlyphClassSource::gcsFont);
    }
    EXPECT_NE(attach.Items(1)->Name(), attach.Items(2)->Name());
}

TEST(GDEFReader, MarkAttachmentClassValuesNoLookupCanNameAreIgnored) {
    TGDEFTestFont font(8);
    // Class 65535 would make 65,535 classes of a ten-byte table; a LookupFlag names 255 at most.
    const std::string warnings =
        font.Read(Concat({Header10(0, 0, 12), ClassDefFormat2({{1, 1, 1}, {2, 2, 65535}})}));
    EXPECT_EQ(font.Set().AttachClasses()->Count(), 256);
    EXPECT_NE(warnings.find("class value above 255"), std::string::npos) << warnings;
}

TEST(GDEFReader, MarkGlyphSetsBecomeFilterClassesInSetOrder) {
    TGDEFTestFont font(8);
    // GDEF 1.2, MarkGlyphSetsDef at 14 with two sets.
    const Bytes table = Concat({Words({1, 2, 0, 0, 0, 0, 14}), Words({1, 2, 0, 12, 0, 20}),
                                CoverageFormat1({2, 3}), CoverageFormat1({7})});
    EXPECT_EQ(font.Read(table), "");
    TGlyphClassReferenceList& sets = *font.Set().FilterClasses();
    ASSERT_EQ(sets.Count(), 2);
    EXPECT_EQ(sets.Items(0)->GlyphCount(), 2);
    EXPECT_EQ(sets.Items(1)->Glyphs().Items(0), font.Font().Items(7));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sets.Items(i)->Name().rfind(u"MarkFilteringSet", 0), 0u);
        EXPECT_EQ(sets.Items(i)->Source(), TGlyphClassSource::gcsGDEF);
    }
}

TEST(GDEFReader, ThousandsOfMarkGlyphSetsGetUniqueNamesQuickly) {
    TGDEFTestFont font(8);
    font.Font().Items(1)->fName = u"acute";
    constexpr uint32_t kSets = 3000;
    Bytes table = Concat({Words({1, 2, 0, 0, 0, 0, 14}), Words({1, kSets})});
    for (uint32_t i = 0; i < kSets; ++i) {
        table = Concat({table, Words({0, 4 + 4 * kSets})});
    }
    EXPECT_EQ(font.Read(Concat({table, CoverageFormat1({1})})), "");
    TGlyphClassReferenceList& sets = *font.Set().FilterClasses();
    ASSERT_EQ(sets.Count(), static_cast<int32_t>(kSets));
    // The first takes the name without a number, the others the first numbers free, in order.
    EXPECT_EQ(sets.Items(0)->Name(), u"MarkFilteringSet_acute");
    EXPECT_EQ(sets.Items(1)->Name(), u"MarkFilteringSet_acute1");
    EXPECT_EQ(sets.Items(kSets - 1)->Name(), u"MarkFilteringSet_acute" + IntToStr(kSets - 1));
}

TEST(GDEFReader, BadOffsetsAndCountsEndTheirListWithAWarning) {
    struct Case {
        const char* Name;
        Bytes Table;
        const char* Warning;
    };
    const Case cases[] = {
        {"truncated header", Words({1, 0, 12}), "needs 12 bytes"},
        {"no version", Bytes{0}, "has no version"},
        {"glyph class definition beyond the table", Header10(400), "glyphClassDefOffset 400 points outside"},
        {"caret list beyond the table", Header10(0, 13), "ligCaretListOffset 13 points outside"},
        {"ligGlyphCount beyond the table", Concat({Header10(0, 12), Words({0, 900})}),
         "ligGlyphCount 900 runs past"},
        {"LigGlyph beyond the table", Concat({Header10(0, 12), Words({6, 1, 500}), CoverageFormat1({5})}),
         "ligGlyphOffset 512 points outside"},
        {"caretCount beyond the table",
         Concat({Header10(0, 12), Words({6, 1, 12}), CoverageFormat1({5}), Words({40})}),
         "caretCount 40 of glyph 5 runs past"},
        {"cut caret value",
         Concat({Header10(0, 12), Words({6, 1, 12}), CoverageFormat1({5}), Words({1, 4, 1})}), "is cut off"},
        {"caret of a glyph the font lacks", CaretTable({Words({1, 400})}, 1, {50}), "covers glyph 50"},
        {"mark glyph set count beyond the table", Concat({Words({1, 2, 0, 0, 0, 0, 14}), Words({1, 300})}),
         "markGlyphSetCount 300 runs past"},
        {"mark glyph set beyond the table", Concat({Words({1, 2, 0, 0, 0, 0, 14}), Words({1, 1, 0, 900})}),
         "coverageOffset 914 points outside"},
        {"item variation store beyond the table", Words({1, 3, 0, 0, 0, 0, 0, 1, 0}),
         "itemVarStoreOffset 65536 points outside"},
    };
    for (const Case& c : cases) {
        TGDEFTestFont font(8);
        const std::string warnings = font.Read(c.Table);
        EXPECT_NE(warnings.find(c.Warning), std::string::npos) << c.Name << ": " << warnings;
        EXPECT_EQ(Caret(font, 5, 0), nullptr) << c.Name;
    }
}

TEST(GDEFReader, ABadSubTableLeavesTheOthersRead) {
    TGDEFTestFont font(8);
    // The caret list points outside; the glyph class definition and the mark glyph sets are read.
    font.Read(Concat({Words({1, 2, 14, 0, 3000, 0, 24}), ClassDefFormat2({{5, 5, 2}}), Words({1, 1, 0, 8}),
                      CoverageFormat1({3})}));
    EXPECT_EQ(TypeOf(font, 5), TGlyphOpenTypeType::gotLigature);
    ASSERT_EQ(font.Set().FilterClasses()->Count(), 1);
    EXPECT_EQ(font.Set().FilterClasses()->Items(0)->Glyphs().Items(0), font.Font().Items(3));
}

TEST(GDEFReader, AnotherMajorVersionChangesNothing) {
    TGDEFTestFont font(12);
    EXPECT_EQ(font.Read(Concat({Words({2, 0, 12, 0, 0, 0}), ClassDefFormat2({{1, 2, 1}})})), "");
    EXPECT_EQ(TypeOf(font, 1), TGlyphOpenTypeType::gotAuto);
}

} // namespace
} // namespace QM_UNITY_ID
