// The character map: its order and binary search, insertion before an equal code point, duplicates,
// copying, deletions, and the states of a character in a Unicode and in a symbol font, judged with the
// program's Unicode data.
#include "font_data_suite.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/integer_list.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Glyphs g0 .. g(n-1) with a layer each; the states of their creation are reset.
struct TMapFont {
    // Leaves the font inside an open update bracket, which the destructor closes, so code points
    // can be added and changed straight after construction.
    explicit TMapFont(int32_t aGlyphs, bool aSymbol = false) {
        font.FontMasters()->AddDefault();
        font.fIsSymbol = aSymbol;
        font.BeginUpdate();
        for (int32_t i = 0; i < aGlyphs; ++i) {
            font.AddGlyph()->SetName(u"g" + Utf8ToUtf16(std::to_string(i)));
        }
        font.EndUpdate(false);
        font.BeginUpdate(); // entries mark their glyphs changed: the tests work inside a bracket
    }
    // Runs before the member font is destroyed, so the second BeginUpdate of the constructor is
    // matched while the font still exists.
    ~TMapFont() { font.EndUpdate(false); }

    TCharacterList& Map() { return *font.Characters(); }
    // Gives the code points in list order and sorts nothing itself, so a comparison with its
    // result checks the order of the map as well as its content.
    std::vector<int64_t> CodePoints() {
        std::vector<int64_t> result;
        for (int32_t i = 0; i < Map().Count(); ++i) {
            result.push_back(Map().Items(i)->fCodepoint);
        }
        return result;
    }

    TFontContainer font;
};

// Gives a glyph a drawing, a square of 100 units. The points go straight into the contour, so the
// outline is told of the change afterwards.
void AddSquare(TGlyphContainer* aGlyph) {
    TContour& contour = aGlyph->MainOutline()->Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
    contour.AddNewPoint(0, 0, true);
    contour.AddNewPoint(0, 100, true);
    contour.AddNewPoint(100, 100, true);
    contour.AddNewPoint(100, 0, true);
    aGlyph->MainOutline()->Changed();
}

// Find reports a hit by its result and a position by its second argument. On a miss that position
// is where the code point would be inserted: 0x30 lies between 0x20 and 0x41 and gives 1, while
// 0x43 lies after the last entry and gives 3, the count.
TEST(CharacterList, FindGivesTheEntryOrTheInsertionPoint) {
    TMapFont f(1);
    for (int32_t cp : {0x41, 0x20, 0x42}) {
        f.font.AddCharacter(cp, 0);
    }
    EXPECT_EQ(f.CodePoints(), std::vector<int64_t>({0x20, 0x41, 0x42}));
    struct Case {
        int64_t CodePoint;
        bool Found;
        int32_t Index;
    };
    const Case cases[] = {{0x30, false, 1}, {0x10, false, 0}, {0x20, true, 0},
                          {0x41, true, 1},  {0x42, true, 2},  {0x43, false, 3}};
    for (const Case& c : cases) {
        // No case expects -1, so a Find that left the index untouched on a miss would fail here.
        int32_t index = -1;
        EXPECT_EQ(f.Map().Find(c.CodePoint, index), c.Found) << c.CodePoint;
        EXPECT_EQ(index, c.Index) << c.CodePoint;
    }
    TCharacterList empty(&f.font);
    int32_t index = -1;
    EXPECT_FALSE(empty.Find(0x41, index));
    // The insertion point of an empty list is 0, which is no valid item index, so the result of
    // Find must be tested before the index is used to read.
    EXPECT_EQ(index, 0);
    EXPECT_THROW(empty.First(), EArgumentOutOfRangeException);
    EXPECT_THROW(empty.Last(), EArgumentOutOfRangeException);
    // Three entries have the indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(f.Map().GetItem(3), EArgumentOutOfRangeException);
    EXPECT_EQ(f.Map().First()->fCodepoint, 0x20);
    EXPECT_EQ(f.Map().Last()->fCodepoint, 0x42);
}

TEST(CharacterList, AnEqualCodePointGoesBeforeAndRemoveDuplicatesKeepsTheFirst) {
    TMapFont f(2);
    TGlyphContainer* g0 = f.font.Items(0);
    TGlyphContainer* g1 = f.font.Items(1);
    for (int32_t cp : {0x20, 0x41, 0x42}) {
        f.font.AddCharacter(cp, 0);
    }
    // Add returns the index of the new entry. The map is now 0x20/g0, 0x41/g1, 0x41/g0, 0x42/g0,
    // so the later addition is the one that RemoveDuplicates keeps.
    EXPECT_EQ(f.Map().Add(0x41, 1), 1);
    EXPECT_EQ(f.Map().Items(1)->fGlyph, g1);
    EXPECT_EQ(f.Map().Items(2)->fGlyph, g0);
    EXPECT_EQ(g1->fCodepoints.Count(), 1);

    EXPECT_TRUE(f.Map().RemoveDuplicates());
    EXPECT_EQ(f.CodePoints(), std::vector<int64_t>({0x20, 0x41, 0x42}));
    EXPECT_EQ(f.Map().Items(1)->fGlyph, g1);
    EXPECT_FALSE(g0->fCodepoints.Contains(0x41)); // the deleted entry's code point left its glyph
    EXPECT_EQ(g0->fCodepoints.Count(), 2);
    // The result tells whether anything was removed, so a second run over unique code points gives
    // false.
    EXPECT_FALSE(f.Map().RemoveDuplicates());
}

// Code points changed in place (the encoding switch) leave the list unsorted until the next search,
// which sorts with the runtime's list quicksort: three equal entries end up in reverse.
TEST(CharacterList, AnUnsortedListAppendsAndTheNextSearchSorts) {
    TMapFont f(3);
    for (int32_t i = 0; i < 3; ++i) {
        f.font.AddCharacter(0x61 + i, i);
    }
    for (int32_t i = 0; i < 3; ++i) {
        // The entry keeps its index, so the loop can go on by position. Its glyph's own list
        // follows the change, as the check of g2 below shows.
        f.Map().Items(i)->SetCodepoint(0x50);
    }
    f.Map().MarkUnsorted();
    // 0x10 is the lowest code point but lands at index 3, the end, because the list is marked as
    // unsorted.
    EXPECT_EQ(f.Map().Add(0x10, 0), 3); // appended
    EXPECT_EQ(f.font.Items(2)->fCodepoints.Items(0), 0x50);
    EXPECT_TRUE(f.Map().RemoveDuplicates());
    EXPECT_TRUE(f.Map().SortedByCodepoint());
    EXPECT_EQ(f.CodePoints(), std::vector<int64_t>({0x10, 0x50}));
    // The entry of g2, the last of the three equal ones, comes first after the sort and is kept.
    // The entries of g0 and g1 are deleted, which takes 0x50 from both glyphs.
    EXPECT_EQ(f.Map().Items(1)->fGlyph, f.font.Items(2));
    EXPECT_EQ(f.font.Items(0)->fCodepoints.Count(), 1); // 0x10 only
    EXPECT_EQ(f.font.Items(1)->fCodepoints.Count(), 0);
}

TEST(CharacterList, AssignRefersToTheGlyphsOfItsOwnFont) {
    TMapFont source(3);
    source.font.AddCharacter(0x42, 2);
    source.font.AddCharacter(0x41, 0);
    source.font.AddCharacter(0xA0, 2);
    TMapFont target(3);
    target.font.AddCharacter(0x7A, 1);
    // Entries are matched to glyphs by index: 0x42 belongs to g2 of the source and so to g2 of the
    // target. The source's glyphs keep their own code points.
    target.Map().Assign(source.Map());
    EXPECT_EQ(target.CodePoints(), std::vector<int64_t>({0x41, 0x42, 0xA0}));
    EXPECT_EQ(target.Map().Items(1)->fGlyph, target.font.Items(2));
    EXPECT_EQ(target.font.Items(1)->fCodepoints.Count(), 0); // the old entry left its glyph
    EXPECT_EQ(target.font.Items(2)->fCodepoints.Count(), 2);
    EXPECT_EQ(source.font.Items(2)->fCodepoints.Count(), 2);
}

TEST(CharacterList, DeletionsDetachTheirEntries) {
    TMapFont f(3);
    for (int32_t i = 0; i < 6; ++i) {
        // The glyphs take turns: g0 gets 0x100 and 0x103, g1 gets 0x101 and 0x104, g2 gets 0x102
        // and 0x105. Marking items 0 and 4 therefore removes one code point each from g0 and g1.
        f.font.AddCharacter(0x100 + i, i % 3);
    }
    f.Map().Items(0)->MarkForDeletion();
    f.Map().Items(4)->MarkForDeletion();
    f.Map().DeleteMarkedForDeletion();
    EXPECT_EQ(f.CodePoints(), std::vector<int64_t>({0x101, 0x102, 0x103, 0x105}));
    EXPECT_EQ(f.font.Items(0)->fCodepoints.Vector(), std::vector<int32_t>({0x103}));
    EXPECT_EQ(f.font.Items(1)->fCodepoints.Vector(), std::vector<int32_t>({0x101}));

    f.font.Items(2)->MarkForDeletion();
    // Removes the entries of the marked glyph, here 0x102 and 0x105. The glyph itself stays in the
    // font and can still be read below.
    f.Map().DeleteMarkedGlyphs();
    EXPECT_EQ(f.CodePoints(), std::vector<int64_t>({0x101, 0x103}));
    EXPECT_EQ(f.font.Items(2)->fCodepoints.Count(), 0);

    TCharacterContainer* entry = f.Map().Items(0);
    // Ownership passes to the caller, so the raw pointer stays valid for the second Extract, which
    // finds no such entry in the list and returns null.
    std::unique_ptr<TCharacterContainer> extracted = f.Map().Extract(entry);
    EXPECT_EQ(extracted.get(), entry);
    EXPECT_EQ(f.CodePoints(), std::vector<int64_t>({0x103}));
    EXPECT_EQ(f.font.Items(1)->fCodepoints.Count(), 1); // extracting detaches nothing
    EXPECT_EQ(f.Map().Extract(entry), nullptr);
    // The glyph still lists 0x101 after the extraction, so the link is undone by hand while entry
    // and glyph both exist.
    extracted->Detach();
}

TEST(CharacterList, FontLevelAddingAndRemovingByCodePoint) {
    TMapFont f(2);
    f.font.AddCharacters(TIntegerList{0x20, 0xA0, 0x2007}, 1);
    f.font.AddCharacter(0x41, 0);
    // Two glyphs have the indexes 0 and 1, so 2 is refused, and 0x42 does not show up in the map
    // checked below.
    EXPECT_THROW(f.font.AddCharacters(TIntegerList{0x42}, 2), EArgumentOutOfRangeException);
    // 0x99 is not mapped and is passed over. The two entries that were found move to the list of
    // deleted characters, where the first one's code point reads -1.
    f.font.DeleteCharactersByCodepoint(TIntegerList{0xA0, 0x99, 0x41});
    EXPECT_EQ(f.CodePoints(), std::vector<int64_t>({0x20, 0x2007}));
    ASSERT_EQ(f.font.DeletedCharacters()->Count(), 2);
    EXPECT_EQ(f.font.DeletedCharacters()->Items(0)->fCodepoint, -1);
    EXPECT_EQ(f.font.Items(0)->fCodepoints.Count(), 0);
    f.font.DeleteByGlyph(f.font.Items(1));
    EXPECT_EQ(f.Map().Count(), 0);
    EXPECT_EQ(f.font.Items(1)->fCodepoints.Count(), 0);
}

// ---- states

class CharacterStates : public testing::FontDataSuite {};

TEST_F(CharacterStates, OfAUnicodeFontFollowTheUnicodeData) {
    struct Case {
        int64_t CodePoint;
        bool Invalid;
        bool Undefined;
        bool NonVisual;
    };
    // Invalid and undefined are separate answers: a surrogate such as 0xD800 is only invalid, the
    // unassigned 0x0378 is only undefined, and the noncharacters 0xFFFE and 0xFDD0 are both, as is
    // 0x110000, the first value past the end of Unicode.
    const Case cases[] = {
        {0x0041, false, false, false}, // Lu
        {0x0301, false, false, false}, // Mn
        {0x1F600, false, false, false},
        {0x0020, false, false, true},
        {0x00A0, false, false, true},
        {0x200B, false, false, true},  // Cf
        {0xE0001, false, false, true}, // Cf, plane 14
        {0x0009, false, false, true},  // a control character fonts map on purpose
        {0x000D, false, false, true},
        {0x0007, false, true, true},  // any other control character is
                                      // undefined
        {0x0378, false, true, false}, // unassigned inside the Greek block
        {0xFFFE, true, true, false},
        {0xFDD0, true, true, false},
        {0xD800, true, false, false},
        {0x110000, true, true, false},
    };
    for (const Case& c : cases) {
        TMapFont f(1);
        f.font.AddCharacter(static_cast<int32_t>(c.CodePoint), 0);
        TCharacterContainer* entry = f.Map().Items(0);
        EXPECT_EQ(entry->IsInvalid(), c.Invalid) << std::hex << c.CodePoint;
        EXPECT_EQ(entry->IsUndefined(), c.Undefined) << std::hex << c.CodePoint;
        EXPECT_EQ(entry->IsNonVisualChar(), c.NonVisual) << std::hex << c.CodePoint;
        // The glyph has no contours, so an outline is missed for every code point that is not
        // non-visual, the invalid ones included.
        EXPECT_EQ(entry->MissingOutlines(), !c.NonVisual) << std::hex << c.CodePoint;
    }
}

TEST_F(CharacterStates, OfASymbolFontKnowOnlyThePrivateUseRange) {
    struct Case {
        int64_t CodePoint;
        bool Invalid;
        bool NonVisual;
    };
    // The valid range runs from 0xF000 to 0xF100 with both ends included. The blank is 0xF020
    // here; plain 0x0020 is invalid and does not count as non-visual.
    const Case cases[] = {{0xF020, false, true},  {0xF041, false, false}, {0xF000, false, false},
                          {0xF100, false, false}, {0xF101, true, false},  {0xEFFF, true, false},
                          {0x0041, true, false},  {0x0020, true, false}};
    for (const Case& c : cases) {
        TMapFont f(1, true);
        f.font.AddCharacter(static_cast<int32_t>(c.CodePoint), 0);
        TCharacterContainer* entry = f.Map().Items(0);
        EXPECT_EQ(entry->IsInvalid(), c.Invalid) << std::hex << c.CodePoint;
        EXPECT_FALSE(entry->IsUndefined()) << std::hex << c.CodePoint;
        EXPECT_EQ(entry->IsNonVisualChar(), c.NonVisual) << std::hex << c.CodePoint;
    }
}

TEST_F(CharacterStates, IncompleteAndOvercompleteByTheGlyphsDrawing) {
    TMapFont f(3);
    AddSquare(f.font.Items(1));
    f.font.Items(2)->Layers()->Clear(); // no layer at all
    f.font.AddCharacter(0x20, 0);       // empty glyphs
    f.font.AddCharacter(0x41, 0);
    f.font.AddCharacter(0xA0, 1); // drawn glyphs
    f.font.AddCharacter(0x42, 1);
    f.font.AddCharacter(0x2002, 2); // no layer
    struct Case {
        int32_t CodePoint;
        bool Incomplete;
        bool Overcomplete;
    };
    // A visible character without a drawing is incomplete, and a blank with one is overcomplete.
    // The blank 0x2002 is incomplete all the same, because its glyph has no layer.
    const Case cases[] = {{0x20, false, false},
                          {0x41, true, false},
                          {0xA0, false, true},
                          {0x42, false, false},
                          {0x2002, true, false}};
    for (const Case& c : cases) {
        int32_t index = -1;
        // A miss would leave an insertion point in index, which may belong to another entry or to
        // none, so the test stops here instead of reading it.
        ASSERT_TRUE(f.Map().Find(c.CodePoint, index));
        EXPECT_EQ(f.Map().Items(index)->IsIncomplete(), c.Incomplete) << std::hex << c.CodePoint;
        EXPECT_EQ(f.Map().Items(index)->IsOvercomplete(), c.Overcomplete) << std::hex << c.CodePoint;
    }
}

// The states are cached: a changed code point or InvalidateStates brings them up to date again.
TEST_F(CharacterStates, AreCachedUntilTheCodePointChanges) {
    TMapFont f(1);
    f.font.AddCharacter(0x41, 0);
    TCharacterContainer* entry = f.Map().Items(0);
    EXPECT_FALSE(entry->IsNonVisualChar());
    entry->SetCodepoint(0x20);
    EXPECT_TRUE(entry->IsNonVisualChar());
    f.font.fIsSymbol = true;
    // IsInvalid was not asked before the font became a symbol font, so its answer was stored
    // together with the other states. Setting the flag directly does not reach that store.
    EXPECT_FALSE(entry->IsInvalid()); // still the cached answer
    entry->InvalidateStates();
    EXPECT_TRUE(entry->IsInvalid());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
