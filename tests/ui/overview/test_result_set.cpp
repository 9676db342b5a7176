// Rows of the overview's result sets, the category framework's names, count texts and recalculation,
// grouping and ordering for the grid, and the grid's cell geometry.

#include "ui/overview/categories.h"
#include "ui/overview/glyph_categories.h"
#include "ui/overview/glyph_cell_geometry.h"
#include "ui/overview/glyph_list_sorter.h"
#include "ui/overview/result_set.h"

#include "fontcontainer/font_container.h"
#include "platform/snippets.h"
#include "rtl/strings.h"
#include "ui/overview/overview_test_font.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace overview_test;

// ---- rows

TEST(ResultSetRows, AGlyphWithoutLayersReadsZeroMetricsAndHintsNoLayers) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    // The two arguments' glyphs are not copied as far as this test needs: the rows read their
    // glyph through the font, so the font is declared first and outlives them.
    TResultSet rows(true);
    TRow* row = TRow::Create(rows, font->Items(kNoLayers));
    EXPECT_EQ(row->Width(), 0);
    EXPECT_EQ(row->LSB(), 0);
    EXPECT_EQ(row->RSB(), 0);
    EXPECT_EQ(row->RowData()->MasterOutlineType(), TGlyphType::gtEmpty);
    EXPECT_EQ(row->RowData()->GetHint(nullptr), u"Glyph #6 - No Layers - nolayers");
    // This row is the second one created in the set, which is why the width check below finds it
    // at index 1.
    EXPECT_EQ(TRow::Create(rows, font->Items(kHybrid))->RowData()->GetHint(nullptr),
              u"Glyph #5 - Hybrid - hybrid");
    EXPECT_EQ(rows.Items(1)->Width(), 550);
}

// The hint depends on the master it is asked for. Glyph A has outlines on the default master but
// no layer on the added one, so asking with that master gives "Interpolating", while asking with
// nullptr gives the glyph's own type, "Simple".
TEST(ResultSetRows, ALayerOffTheGlyphsMastersHintsInterpolatingAndANegativeIndexNoNumber) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    TFontMaster* bold = font->FontMasters()->AddMaster(TVarTuple{1.0});
    TResultSet rows(true);
    TGlyphContainer* glyph = font->Items(kA);
    EXPECT_EQ(TRow::Create(rows, glyph)->RowData()->GetHint(bold), u"Glyph #2 - Interpolating - A");
    // An index below zero drops just the number; the "Glyph #" prefix and the separators stay.
    glyph->SetGlyphIndex(-1);
    EXPECT_EQ(rows.Items(0)->RowData()->GetHint(nullptr), u"Glyph # - Simple - A");
}

TEST(ResultSetRows, CodePointTextsStopWritingOutBeyond2500CodePoints) {
    // The glyph belongs to no font. It is declared before the result set, so it is destroyed after
    // the row that refers to it.
    TGlyphContainer glyph(u"many");
    TResultSet rows(true);
    TRow* row = TRow::Create(rows, &glyph);
    EXPECT_EQ(row->RowData()->CodePointsAsString(), u"");
    // -1 means that the glyph has no code point, which keeps it apart from the valid value 0.
    EXPECT_EQ(row->RowData()->CodePoint(), -1);
    // 2500 is 0x9C4, so the consecutive values run from 0x4E00 to 0x57C3 and the text can join
    // them into one range. The row was created before they were added, so its texts have to follow
    // the glyph's current state.
    for (int32_t cp = 0x4E00; cp < 0x4E00 + 2500; ++cp) {
        glyph.Codepoints().Add(cp);
    }
    // Exactly 2500 code points are still written out; the limit is passed by the next one.
    EXPECT_EQ(row->RowData()->CodePointsAsString(), u"$4E00-$57C3");
    glyph.Codepoints().Add(0x41);
    EXPECT_EQ(row->RowData()->CodePointsAsString(), u"2501 code-points");
    // 0x41 is the lowest value here although it was added last, after the whole 0x4E00 range.
    EXPECT_EQ(row->RowData()->CodePoint(), 0x41);
}

TEST(ResultSetRows, CharacterRowsStandForTheirCodePointAndTheirGlyph) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    TResultSet rows(true);
    TCharacterContainer* character = font->CharacterByCodepoint(0x101);
    TRow* row = TRow::Create(rows, character);
    // A character row is identified by its code point, not by its glyph. 0x101 is the id, while
    // GlyphIndex() still leads to the glyph that the character maps to.
    EXPECT_EQ(row->Id(), 0x101);
    EXPECT_EQ(row->GlyphIndex(), kHybrid);
    EXPECT_EQ(row->RowData()->CharacterContainer(), character);
    EXPECT_EQ(row->RowData()->CodePointsAsString(), u"$0101");
    EXPECT_EQ(row->RowData()->CodePointsAsChar(false), u"\u0101");
}

TEST(ResultSetRows, GroupNamesComeFromTheResultSetsGroupsAndAViewLeavesTheRowsToItsSource) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    TResultSet rows(true);
    // The set maps group ids to names. A row stores just an id, so its name is empty until
    // SetGroupId() gives it one that is listed here.
    rows.Groups().Add(3, u"Latin");
    TRow* row = TRow::Create(rows, font->Items(kA));
    EXPECT_EQ(row->GroupName(), u"");
    row->SetGroupId(3);
    EXPECT_EQ(row->GroupName(), u"Latin");
    TRow::Create(rows, font->Items(kColr), 2);
    // The cast is unchecked. It holds because this row was created with a palette entry as third
    // argument, which gives it row data of the colour type.
    EXPECT_EQ(static_cast<TRowColorGlyphData*>(rows.Items(1)->RowData())->PaletteEntryIndex(), 2);
    std::unique_ptr<TVirtualResultSet> view = TVirtualResultSet::CreateFrom(rows);
    ASSERT_EQ(view->Count(), 2);
    // Destroying the view first and reading the source afterwards shows that the view does not own
    // the rows it lists. Index 2 is still invalid at the end, so making the view added nothing to
    // the source either.
    view.reset();
    EXPECT_EQ(rows.Items(0)->Name(), u"A");
    EXPECT_FALSE(rows.ValidIndex(2));
}

// A category that deletes glyphs leaves no row behind: the overview executes into a new result set,
// and one that does not execute gives an empty one.
TEST(ResultSetRows, ExecutingAfterADeletionHoldsOnlyTheGlyphsThatRemain) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    std::unique_ptr<TCategoryManager> manager = CreateCategoryTree();
    TAbstractCategory* glyphs = manager->RootItem()->FindByName(u"Glyphs");
    std::unique_ptr<TResultSet> before = ExecuteCategory(glyphs, *font);
    ASSERT_EQ(before->Count(), kGlyphCount);
    EXPECT_EQ(before->Caption(), u"Glyphs");
    // The rows of this set refer to glyphs of the font, so the set is released before one of those
    // glyphs is deleted.
    before.reset();
    // The glyph is marked inside an update, and the deletion has taken effect by the time the call
    // returns: the next execution finds one glyph fewer.
    font->RunInsideUpdate(true, [&] { font->Items(kSvg)->MarkForDeletion(); });
    std::unique_ptr<TResultSet> after = ExecuteCategory(glyphs, *font);
    ASSERT_EQ(after->Count(), kGlyphCount - 1);
    for (TRow* row : after->Vector()) {
        EXPECT_NE(row->Name(), u"svg");
    }
    // The first subcategory of "Glyphs" is a virtual one, a node that structures the tree and
    // cannot be executed. Both it and a null category still yield a result set that can be asked
    // for its count.
    TAbstractCategory* glyphTypes = glyphs->SubCategories().Items(0);
    ASSERT_TRUE(glyphTypes->Properties().Contains(TCategoryFlag::cfVirtual));
    EXPECT_EQ(ExecuteCategory(glyphTypes, *font)->Count(), 0);
    EXPECT_EQ(ExecuteCategory(nullptr, *font)->Count(), 0);
}

// ---- the framework

class TProgressCategory : public TExecutableCategory {
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"Progress"; }
    // The values are fixed, so the text under test varies with the category's flags and with
    // fUndefined alone.
    void GetProgress(int32_t& aProgress, int32_t& aUndefined, int32_t& aMax) const override {
        aProgress = 12;
        aUndefined = fUndefined;
        aMax = 128;
    }
    int32_t fUndefined = 3;
};

class TCountingCategory : public TExecutableCategory {
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"Counting"; }
    // Accepting each glyph makes the expected count equal to the font's glyph count. The
    // by-reference flag is left as the caller set it.
    bool IncludeGlyph(TGlyphContainer*, bool&) override { return true; }
};

// A recalculation of its own runs whole in its place in the pre-order; its children still count.
class TOwnRecalculationCategory : public TExecutableCategory {
public:
    using TExecutableCategory::TExecutableCategory;
    std::u16string GetName() const override { return u"Own"; }
    // Returning false takes this category out of the counting walk it would otherwise share with
    // others, so DoRecalculate() alone decides its count.
    bool CountsInSharedWalk() const override { return false; }
    // Counting glyphs can't produce -1, so finding it afterwards proves that this method ran and
    // that the shared walk did not overwrite the result.
    void DoRecalculate(TFontContainer&) override { fCount = -1; }
};

TEST(CategoryFramework, ACategoryWithARecalculationOfItsOwnRunsItInPreOrder) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    TCategoryManager manager;
    // Passing a parent to the constructor attaches the category to the tree, which is how
    // RecalculateCategories() reaches it and the child below it.
    auto* own = new TOwnRecalculationCategory(manager.RootItem(), &manager);
    auto* child = new TCountingCategory(own, &manager);
    manager.RecalculateCategories(*font, true);
    EXPECT_EQ(own->Count(), -1);
    EXPECT_EQ(child->Count(), kGlyphCount);
}

TEST(CategoryFramework, DisplayNameKeysSkipVirtualAncestorsAndTheRoot) {
    std::vector<std::u16string> keys;
    TSnippetHooks hooks;
    // The hook records the key of each lookup and wraps the default text in angle brackets, so a
    // display name in brackets shows that the hook's text was used and not the default itself.
    hooks.Text = [&keys](const TSnippetRec& aSnippet, std::u16string& aText) {
        keys.emplace_back(aSnippet.Key);
        aText = u"<" + std::u16string(aSnippet.Default) + u">";
        return true;
    };
    SetSnippetHooks(hooks);
    std::unique_ptr<TCategoryManager> manager = CreateCategoryTree();
    TAbstractCategory* root = manager->RootItem();
    EXPECT_EQ(root->FindByName(u"Simple")->DisplayName(), u"<Simple>");
    EXPECT_EQ(root->FindByName(u"Glyphs")->DisplayName(), u"<Glyphs>");
    // "Member" exists below both "Composite" and "COLR", so it is looked up in two steps. The name
    // of the parent in the key keeps the two texts apart.
    root->FindByName(u"Composite")->FindByName(u"Member")->DisplayName();
    root->FindByName(u"Base")->DisplayName();
    root->FindByName(u"COLR")->FindByName(u"Member")->DisplayName();
    root->FindByName(u"Incomplete Characters")->DisplayName();
    // The hooks are global and capture the local vector by reference. Left in place, a later
    // lookup would write to a vector that no longer exists.
    SetSnippetHooks({});
    // The keys appear in the order of the DisplayName() calls, one per call. Ancestors that are
    // not virtual each add a segment, as in Glyphs, Color, COLR and Member, while the root adds
    // none.
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"FontCategories.Glyphs.Simple", u"FontCategories.Glyphs",
                                                 u"FontCategories.Glyphs.Composite.Member",
                                                 u"FontCategories.Glyphs.OT Class.Base",
                                                 u"FontCategories.Glyphs.Color.COLR.Member",
                                                 u"FontCategories.Troubleshooting.Incomplete Characters"}));
    TCountingCategory alone(nullptr, nullptr);
    alone.SetProperties(alone.Properties() + TCategoryFlags{TCategoryFlag::cfDoNotLocalize});
    EXPECT_EQ(alone.DisplayName(), u"Counting");
}

TEST(CategoryFramework, CountTextsFollowTheFlags) {
    TProgressCategory progress(nullptr, nullptr);
    // Without cfShowProgress the text is the category's own count, still 0 here, and the numbers
    // from GetProgress() are not used.
    EXPECT_EQ(progress.DisplayProgress(), u"0");
    progress.SetProperties(progress.Properties() + TCategoryFlags{TCategoryFlag::cfShowProgress});
    // Progress 12, undefined 3 and maximum 128 give "12(3!)/128"; with no undefined ones the
    // bracketed part disappears.
    EXPECT_EQ(progress.DisplayProgress(), u"12(3!)/128");
    progress.fUndefined = 0;
    EXPECT_EQ(progress.DisplayProgress(), u"12/128");
    progress.SetProperties(progress.Properties() -
                           TCategoryFlags{TCategoryFlag::cfShowProgress, TCategoryFlag::cfCounter});
    EXPECT_EQ(progress.DisplayProgress(), u"");
    TVirtualCategory notExecutable(nullptr, nullptr);
    // The same flags have no effect on a category that cannot be executed: its text stays empty.
    notExecutable.SetProperties(TCategoryFlags{TCategoryFlag::cfCounter, TCategoryFlag::cfShowProgress});
    EXPECT_EQ(notExecutable.DisplayProgress(), u"");
    EXPECT_EQ(notExecutable.Name(), u"TVirtualCategory");
}

TEST(CategoryFramework, RecalculationFollowsTheImplicitFlagsAndTheFontsEncoding) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    TCategoryManager manager;
    auto* full = new TCountingCategory(manager.RootItem(), &manager);
    auto* symbol = new TCountingCategory(full, &manager);
    symbol->SetProperties(symbol->Properties() + TCategoryFlags{TCategoryFlag::cfSymbolMode});
    // With false neither result is refreshed: the count stays 0, and the symbol category stays
    // visible although the font is not a symbol font yet. The pass with true updates both.
    manager.RecalculateCategories(*font, false);
    EXPECT_EQ(full->Count(), 0);
    EXPECT_TRUE(symbol->Visible());
    manager.RecalculateCategories(*font, true);
    EXPECT_EQ(full->Count(), kGlyphCount);
    EXPECT_FALSE(symbol->Visible());
    // Setting the field does not change the category by itself; visibility follows at the next
    // recalculation.
    font->fIsSymbol = true;
    manager.RecalculateCategories(*font, true);
    EXPECT_TRUE(symbol->Visible());

    std::vector<TAbstractCategory*> announced;
    manager.SetOnChange(
        [&announced](TCategoryManager*, TAbstractCategory* aCategory) { announced.push_back(aCategory); });
    symbol->NeedExecute();
    // The handler receives the category that asked for execution, once, and is not called for its
    // parent.
    EXPECT_EQ(announced, std::vector<TAbstractCategory*>{symbol});
    // The destructor has to detach the category from its parent, or the parent would keep a
    // pointer to freed memory.
    delete symbol;
    EXPECT_EQ(full->SubCategories().Count(), 0);
}

// ---- grouping and sorting

struct TSorterFixture {
    explicit TSorterFixture(const std::vector<int32_t>& aWidths) {
        // The default master comes first because the loop writes the widths to each glyph's layer
        // on it.
        font->FontMasters()->AddDefault();
        for (int32_t width : aWidths) {
            TGlyphContainer* glyph = font->AddGlyph();
            // Count() already includes the new glyph, so Count() - 1 is its index and the names
            // run g0, g1 and so on.
            glyph->fName = u"g" + IntToStr(font->Count() - 1);
            glyph->DefaultMaster()->Metrics()->InitAW(width);
            TRow::Create(rows, glyph);
        }
        rows.SetCaption(u"Glyphs");
    }
    std::vector<std::u16string> Captions() const {
        std::vector<std::u16string> captions;
        for (const TGlyphListViewGroup* group : sorter.Groups().Vector()) {
            captions.push_back(group->Caption);
        }
        return captions;
    }
    std::vector<int32_t> Order(int32_t aGroup = 0) const {
        std::vector<int32_t> order;
        for (TRow* row : sorter.Groups().Items(aGroup)->Items.Vector()) {
            // Character rows are listed by code point and glyph rows by glyph index. The test for
            // a character container is needed because a glyph row can have a code point too, and
            // would otherwise be listed by it.
            order.push_back(row->RowData()->CodePoint() >= 0 &&
                                    row->RowData()->CharacterContainer() != nullptr
                                ? row->RowData()->CodePoint()
                                : row->GlyphIndex());
        }
        return order;
    }

    // The member order matters: destruction runs in reverse, so the sorter with its groups goes
    // before the rows they refer to, and the rows go before the font's glyphs.
    std::unique_ptr<TFontContainer> font = std::make_unique<TFontContainer>();
    TResultSet rows{true};
    TGlyphListViewSorter sorter;
};

TEST(GlyphListSorter, CaptionsTheGroupsOfEachColumn) {
    TSorterFixture empty({});
    empty.sorter.SetResultSet(&empty.rows);
    // An empty result set still gets one group, so the grid has a caption to show.
    EXPECT_EQ(empty.Captions(), std::vector<std::u16string>{u"Glyphs, 0 items"});

    TSorterFixture one({500});
    one.sorter.SetResultSet(&one.rows);
    EXPECT_EQ(one.Captions(), std::vector<std::u16string>{u"Glyphs, 1 item"});
    EXPECT_FALSE(one.sorter.HasDefault());

    TSorterFixture widths({19, 0, 10, 5, 9});
    widths.sorter.SetResultSet(&widths.rows);
    EXPECT_EQ(widths.Captions(), std::vector<std::u16string>{u"Glyphs, 5 items"});
    // Widths are grouped in steps of ten: 0, 5 and 9 of glyphs 1, 3 and 4 fall into 0 - 9, and 19
    // and 10 of glyphs 0 and 2 into 10 - 19. Within a group the items stay in glyph order.
    widths.sorter.SetGroupColumn(TGroupColumn::gcAdvanceWidth);
    EXPECT_EQ(widths.Captions(), (std::vector<std::u16string>{u"Width 0 - 9", u"Width 10 - 19"}));
    EXPECT_EQ(widths.Order(0), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(widths.Order(1), (std::vector<int32_t>{0, 2}));
    widths.sorter.SetGroupSortDirection(TSortDirection::sdDescending);
    EXPECT_EQ(widths.Captions(), (std::vector<std::u16string>{u"Width 10 - 19", u"Width 0 - 9"}));

    // Side bearings of -5 and -15: a triangle from 0 to 100 starts at its left side bearing.
    TSorterFixture bearings({200, 200});
    // Negative values must round down to the start of their step: -5 belongs to -10 - -1 and -15
    // to -20 - -11. Division that truncates towards zero would put -5 in the step starting at 0.
    for (int32_t i = 0; i < 2; ++i) {
        TGlyphContainer* glyph = bearings.font->Items(i);
        AddTriangle(glyph, i == 0 ? -5 : -15);
    }
    bearings.sorter.SetGroupColumn(TGroupColumn::gcLeftSideBearing);
    bearings.sorter.SetResultSet(&bearings.rows);
    EXPECT_EQ(bearings.Captions(),
              (std::vector<std::u16string>{u"Left side bearing -20 - -11", u"Left side bearing -10 - -1"}));
}

TEST(GlyphListSorter, TheDefaultGroupsAreTheResultSetsOwn) {
    TSorterFixture fixture({1, 2, 3, 4});
    fixture.rows.Groups().Add(7, u"Seven");
    fixture.rows.Groups().Add(2, u"Two");
    // Rows 0 and 2 go to group 7, rows 1 and 3 to group 2. The groups come out by ascending id,
    // which here is neither the order they were added in nor the alphabetical one.
    const int32_t ids[] = {7, 2, 7, 2};
    for (int32_t i = 0; i < 4; ++i) {
        fixture.rows.Items(i)->SetGroupId(ids[i]);
    }
    fixture.sorter.SetResultSet(&fixture.rows);
    EXPECT_TRUE(fixture.sorter.HasDefault());
    EXPECT_EQ(fixture.Captions(), (std::vector<std::u16string>{u"Two", u"Seven"}));
    EXPECT_EQ(fixture.Order(0), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(fixture.Order(1), (std::vector<int32_t>{0, 2}));
}

TEST(GlyphListSorter, OrdersItemsByTheSortColumnWithTotalTieBreaks) {
    TSorterFixture fixture({500, 500, 500, 500});
    TFontContainer& font = *fixture.font;
    font.Items(0)->fName = u"b";
    font.Items(1)->fName = u"a";
    font.Items(2)->fName = u"A";
    font.Items(3)->fName = u"_";
    font.AddCharacter(0x62, 0);
    font.AddCharacter(0x61, 1);
    // Glyph 2 stands for two characters; glyph 3 for none.
    font.AddCharacter(0x42, 2);
    font.AddCharacter(0x41, 2);
    // The character rows are appended at indexes 4 and 5, with 0x42 before 0x41 on purpose: the
    // expected order can then come from the code point tie-break and not from the order of
    // creation.
    TRow::Create(fixture.rows, font.CharacterByCodepoint(0x42));
    TRow::Create(fixture.rows, font.CharacterByCodepoint(0x41));
    // Row 2 is the glyph row of glyph 2, which its two character rows replace. Deleting it moves
    // them to indexes 3 and 4.
    fixture.rows.Delete(2);
    fixture.sorter.SetResultSet(&fixture.rows);
    // Glyph rows 0, 1, 3 and the two character rows of glyph 2, shown by code point.
    EXPECT_EQ(fixture.Order(), (std::vector<int32_t>{0, 1, 0x41, 0x42, 3}));
    fixture.sorter.SetSortColumn(TSortColumn::scCodePoint);
    // Glyph 1 sorts by 0x61 and glyph 0 by 0x62. Glyph 3 has no code point and comes last,
    // although its value of -1 would be the smallest number.
    EXPECT_EQ(fixture.Order(), (std::vector<int32_t>{0x41, 0x42, 1, 0, 3}));
    fixture.sorter.SetItemSortDirection(TSortDirection::sdDescending);
    // Descending is the exact reverse, tie-breaks and the glyph without a code point included.
    EXPECT_EQ(fixture.Order(), (std::vector<int32_t>{3, 0, 1, 0x42, 0x41}));
    fixture.sorter.SetItemSortDirection(TSortDirection::sdAscending);
    // "a" and "A" compare equal and go by glyph index; folded to lower case, "_" sorts before the letters.
    fixture.sorter.SetSortColumn(TSortColumn::scGlyphName);
    // "_" is 0x5F, between "Z" (0x5A) and "a" (0x61), so folding to upper case would move glyph 3
    // to the end.
    EXPECT_EQ(fixture.Order(), (std::vector<int32_t>{3, 1, 0x41, 0x42, 0}));
}

TEST(GlyphListSorter, ChangingTheGroupColumnToItsValueDoesNothingAndSortingDoesNotRegroup) {
    TSorterFixture fixture({5, 15});
    int32_t changes = 0;
    fixture.sorter.fOnChange = [&changes] { ++changes; };
    fixture.sorter.SetResultSet(&fixture.rows);
    EXPECT_EQ(changes, 1);
    fixture.sorter.SetGroupColumn(TGroupColumn::gcDefaultGroup);
    EXPECT_EQ(changes, 1);
    fixture.sorter.SetGroupColumn(TGroupColumn::gcAdvanceWidth);
    // The address serves as the group's identity: finding the same pointer after a change of
    // sorting shows that the groups were reordered and not rebuilt.
    const TGlyphListViewGroup* group = fixture.sorter.Groups().Items(0);
    fixture.sorter.SetSortColumn(TSortColumn::scAdvanceWidth);
    EXPECT_EQ(fixture.sorter.Groups().Items(0), group);
    fixture.sorter.SetGroupSortDirection(TSortDirection::sdDescending);
    EXPECT_EQ(fixture.sorter.Groups().Items(1), group);
    // The four reports come from the result set, the group column, the sort column and the group
    // direction. Setting the group column to its current value added none.
    EXPECT_EQ(changes, 4);
    fixture.sorter.SetGroupSortDirection(TSortDirection::sdAscending);
    // Without a comparer there is nothing to order by, so the change to descending leaves the
    // groups in the ascending order they had.
    fixture.sorter.SetComparer(nullptr);
    fixture.sorter.SetGroupSortDirection(TSortDirection::sdDescending);
    EXPECT_EQ(fixture.Captions(), (std::vector<std::u16string>{u"Width 0 - 9", u"Width 10 - 19"}));
}

// The groups refer to the rows of the result set they were made of, so a new result set replaces them
// all before the old one goes; without a result set there are none.
TEST(GlyphListSorter, ANewResultSetLeavesNoGroupOfTheOldOne) {
    TSorterFixture fixture({5, 15, 25});
    fixture.sorter.SetGroupColumn(TGroupColumn::gcAdvanceWidth);
    auto old = std::make_unique<TResultSet>(true);
    TRow::Create(*old, fixture.font->Items(0));
    fixture.sorter.SetResultSet(old.get());
    ASSERT_EQ(fixture.sorter.Groups().Count(), 1);
    // The sorter has to switch before the old set is destroyed; in the other order its groups
    // would refer to freed rows in between.
    fixture.sorter.SetResultSet(&fixture.rows);
    old.reset();
    ASSERT_EQ(fixture.Captions(),
              (std::vector<std::u16string>{u"Width 0 - 9", u"Width 10 - 19", u"Width 20 - 29"}));
    for (const TGlyphListViewGroup* group : fixture.sorter.Groups().Vector()) {
        EXPECT_EQ(group->Data->ResultSet(), &fixture.rows);
        for (TRow* row : group->Items.Vector()) {
            EXPECT_EQ(row->ResultSet(), &fixture.rows);
        }
    }
    fixture.sorter.SetResultSet(nullptr);
    EXPECT_EQ(fixture.sorter.Groups().Count(), 0);
}

// ---- cell geometry

TEST(GlyphCellGeometry, CellsAndHeadersAsTheGridLaysThemOut) {
    const TGlyphCellSize cell = CalcGlyphCellSize(96, 48, 1.0);
    EXPECT_EQ(std::lround(cell.Width), 84);
    EXPECT_EQ(std::lround(cell.Height), 94);
    EXPECT_NEAR(cell.Width, 84.25, 1e-9);
    EXPECT_NEAR(cell.Height, 94.15, 1e-9);
    // Doubling the first argument doubles the height, but the last one is added unscaled: 2 *
    // 94.15 + 15 = 203.3.
    EXPECT_NEAR(CalcGlyphCellSize(192, 48, 1.0, 15).Height, 2 * 94.15 + 15, 1e-9);
    // Going from 48 to 48.4 is too small a change to need an update, going to 49 is not.
    EXPECT_FALSE(CellSizeNeedsUpdate(cell, CalcGlyphCellSize(96, 48.4, 1.0)));
    EXPECT_TRUE(CellSizeNeedsUpdate(cell, CalcGlyphCellSize(96, 49, 1.0)));
    EXPECT_EQ(CalcGroupHeaderHeight(true, 15), 21);
    // The header is not the second argument plus a fixed margin: 15 gives 21, six more, while 25
    // gives 27, two more. With false there is no header and the height is 0.
    EXPECT_EQ(CalcGroupHeaderHeight(true, 25), 27);
    EXPECT_EQ(CalcGroupHeaderHeight(false, 25), 0);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
