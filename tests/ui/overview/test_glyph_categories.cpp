// The category tree over a font with one glyph of each kind: who belongs where, what shows, and which
// counts follow an outline-only recalculation.

#include "ui/overview/glyph_categories.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontdata/kinds/color_tags.h"
#include "rtl/strings.h"
#include "ui/overview/overview_test_font.h"
#include "ui/overview/result_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace overview_test;

// The category at the end of the path of names, each found below the one before.
TAbstractCategory* FindPath(TCategoryManager& aManager, const std::vector<std::u16string>& aPath) {
    // An empty path gives the root. The null check has to come inside the loop, because the next
    // step would search below the missing category.
    TAbstractCategory* category = aManager.RootItem();
    for (const std::u16string& name : aPath) {
        category = category->FindByName(name);
        if (category == nullptr) {
            ADD_FAILURE() << "no category " << Utf16ToUtf8(name);
            return nullptr;
        }
    }
    return category;
}

// The glyph rows' names, the character rows as "U+" and the hexadecimal code point.
std::vector<std::string> Members(TAbstractCategory& aCategory, TFontContainer& aFont) {
    // The result set owns nothing the names refer to later: they are copied into strings before it
    // goes out of scope at the end.
    std::unique_ptr<TResultSet> rows = ExecuteCategory(&aCategory, aFont);
    std::vector<std::string> names;
    for (TRow* row : rows->Vector()) {
        if (row->RowData()->CharacterContainer() != nullptr) {
            char text[16];
            // At least four digits, so 0x42 becomes "U+0042". Even eight digits with the prefix
            // and the final zero take 11 of the 16 characters.
            std::snprintf(text, sizeof text, "U+%04X", row->RowData()->CodePoint());
            names.emplace_back(text);
        } else {
            names.push_back(Utf16ToUtf8(row->Name()));
        }
    }
    return names;
}

// One category with the rows it should list, in their order, and whether it shows. Visibility is
// given separately because an empty list does not decide it: "Ligature" is empty and shows,
// "Component" is empty and hides.
struct TMembershipCase {
    std::vector<std::u16string> Path;
    std::vector<std::string> Members;
    bool Visible;
};

// Runs each test twice, with ".notdef" as the first glyph and as the last, since its place decides
// which glyphs count as unused.
class GlyphCategoriesOfTestFont : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fFont = BuildOverviewTestFont(NotdefFirst());
        fManager = CreateCategoryTree();
        fManager->RecalculateCategories(*fFont, true);
    }
    bool NotdefFirst() const { return GetParam(); }

    // Declared before the manager, so the font outlives the category tree that was calculated over
    // it.
    std::unique_ptr<TFontContainer> fFont;
    std::unique_ptr<TCategoryManager> fManager;
};

TEST_P(GlyphCategoriesOfTestFont, ListAndCountTheirMembersAndShowAsTheyShould) {
    const std::string first = NotdefFirst() ? ".notdef" : "first";
    const std::string last = NotdefFirst() ? "spare" : ".notdef";
    // In glyph order, so a glyph's index is also its position here. The erase calls below depend
    // on that.
    std::vector<std::string> all = {first,    "space",    "A",       "Aacute",  "acute",
                                    "hybrid", "nolayers", "colr",    "colr.l0", "colr.l1",
                                    "svg",    "hidden",   "desktop", "mark",    last};
    std::vector<std::string> allButMark = all;
    allButMark.erase(allButMark.begin() + kMark);
    std::vector<std::string> allButHidden = all;
    allButHidden.erase(allButHidden.begin() + kHidden);
    std::vector<std::string> web = allButHidden;
    // With "hidden" already gone, everything after it has moved up by one: "desktop" is glyph 12
    // in the full list but sits at 11 here.
    web.erase(web.begin() + kDesktop - 1);
    // The first glyph named ".notdef" counts as used; a ".notdef" elsewhere is never listed as unused.
    std::vector<std::string> unused = {"svg", "hidden", "desktop", "mark"};
    // Rows follow the glyph order, so "spare", the last glyph, goes to the end of the list and
    // "first", glyph 0, to its start.
    if (NotdefFirst()) {
        unused.push_back("spare");
    } else {
        unused.insert(unused.begin(), "first");
    }
    // Categories may overlap. Glyphs left on automatic are listed under "Automatic" and again
    // under "Base", the class they come out as, while "mark" is only under "Mark". "colr" and
    // "svg" have no outline, so they are under "Empty" as well as "Color". "acute" and the two
    // colour layers have no code point, yet they are not unused, since other glyphs use them.
    const std::vector<TMembershipCase> cases = {
        {{u"Troubleshooting"}, {}, true},
        {{u"Troubleshooting", u"Incomplete Characters"}, {"U+0042", "U+2600"}, true},
        {{u"Troubleshooting", u"Invalid Characters"}, {"U+FDD0"}, true},
        {{u"Troubleshooting", u"Glyph Conflicts"}, {}, false},
        {{u"Troubleshooting", u"Compatibility Issues"}, {}, false},
        {{u"Troubleshooting", u"Validation Issues"}, {"A"}, true},
        {{u"Glyphs"}, all, true},
        {{u"Glyphs", u"Empty"}, {"space", "nolayers", "colr", "svg", last}, true},
        {{u"Glyphs", u"Simple"},
         {first, "A", "acute", "colr.l0", "colr.l1", "hidden", "desktop", "mark"},
         true},
        {{u"Glyphs", u"Composite"}, {"Aacute"}, true},
        {{u"Glyphs", u"Composite", u"Member"}, {"A", "acute"}, true},
        {{u"Glyphs", u"Hybrid"}, {"hybrid"}, true},
        {{u"Glyphs", u"Auto Attach"}, {"Aacute"}, true},
        {{u"Glyphs", u"Unused"}, unused, true},
        {{u"Glyphs", u"Unmapped"},
         {first, "acute", "colr.l0", "colr.l1", "svg", "hidden", "desktop", "mark", last},
         true},
        {{u"Glyphs", u"Multi Mapped"}, {"hybrid"}, true},
        {{u"Glyphs", u"Color"}, {"colr", "svg"}, true},
        {{u"Glyphs", u"Color", u"COLR"}, {"colr"}, true},
        {{u"Glyphs", u"Color", u"COLR", u"Member"}, {"colr.l0", "colr.l1"}, true},
        {{u"Glyphs", u"Color", u"SVG"}, {"svg"}, true},
        {{u"Glyphs", u"Export"}, allButHidden, true},
        {{u"Glyphs", u"Export", u"Desktop"}, allButHidden, true},
        {{u"Glyphs", u"Export", u"Web"}, web, true},
        {{u"Glyphs", u"Export", u"None"}, {"hidden"}, true},
        {{u"Glyphs", u"OT Class"}, all, true},
        {{u"Glyphs", u"OT Class", u"Automatic"}, allButMark, true},
        {{u"Glyphs", u"OT Class", u"Unassigned"}, {}, true},
        {{u"Glyphs", u"OT Class", u"Base"}, allButMark, true},
        {{u"Glyphs", u"OT Class", u"Ligature"}, {}, true},
        {{u"Glyphs", u"OT Class", u"Mark"}, {"mark"}, true},
        {{u"Glyphs", u"OT Class", u"Component"}, {}, false},
    };
    for (const TMembershipCase& c : cases) {
        TAbstractCategory* category = FindPath(*fManager, c.Path);
        ASSERT_NE(category, nullptr);
        // The name goes into every message, because otherwise a failure in this loop would not
        // tell which category it belongs to.
        const std::string where = Utf16ToUtf8(category->DisplayName());
        EXPECT_EQ(Members(*category, *fFont), c.Members) << where;
        // Only categories with the counter flag show a number, and it has to equal the rows
        // listed. The others must give an empty text, not a zero.
        if (category->Properties().Contains(TCategoryFlag::cfCounter)) {
            EXPECT_EQ(category->Count(), static_cast<int32_t>(c.Members.size())) << where;
            EXPECT_EQ(category->DisplayProgress(), IntToStr(static_cast<int32_t>(c.Members.size()))) << where;
        } else {
            EXPECT_EQ(category->DisplayProgress(), u"") << where;
        }
        EXPECT_EQ(category->Visible(), c.Visible) << where;
    }
}

// Changes the font in three ways, one to an outline and two to other data, and checks which counts
// follow each kind of recalculation. A count that needs the full one keeps its old value until
// then.
TEST_P(GlyphCategoriesOfTestFont, AnOutlineOnlyRecalculationLeavesTheFullOnlyCountsAsTheyWere) {
    TAbstractCategory* simple = FindPath(*fManager, {u"Glyphs", u"Simple"});
    TAbstractCategory* empty = FindPath(*fManager, {u"Glyphs", u"Empty"});
    TAbstractCategory* none = FindPath(*fManager, {u"Glyphs", u"Export", u"None"});
    TAbstractCategory* unmapped = FindPath(*fManager, {u"Glyphs", u"Unmapped"});
    ASSERT_EQ(simple->Count(), 8);
    // With an outline the space moves from "Empty" to "Simple": 5 becomes 4 and 8 becomes 9.
    AddTriangle(fFont->Items(kSpace));
    // These two changes touch no outline. They should bring "None" from 1 to 2 and "Unmapped" from
    // 9 to 8, but only after the full recalculation.
    fFont->Items(kMark)->fExportOptions = TGlyphExportOptions{TGlyphExportOption::eoNone};
    fFont->Items(kMark)->Codepoints().Add(0x300);

    fManager->RecalculateCategories(*fFont, false);
    EXPECT_EQ(simple->Count(), 9);
    EXPECT_EQ(empty->Count(), 4);
    // Still the old numbers, although the font has already changed.
    EXPECT_EQ(none->Count(), 1);
    EXPECT_EQ(unmapped->Count(), 9);

    fManager->RecalculateCategories(*fFont, true);
    EXPECT_EQ(none->Count(), 2);
    EXPECT_EQ(unmapped->Count(), 8);
}

INSTANTIATE_TEST_SUITE_P(NotdefFirstOrNot, GlyphCategoriesOfTestFont, ::testing::Bool());

TEST(CategoryTree, HasTheNodesInDisplayOrderWithTheirKeysAndImages) {
    std::unique_ptr<TCategoryManager> manager = CreateCategoryTree();
    std::vector<std::string> lines;
    // A std::function and not a plain lambda variable, because the walk calls itself by name.
    std::function<void(TAbstractCategory&, int)> walk = [&](TAbstractCategory& aCategory, int aDepth) {
        for (TAbstractCategory* child : aCategory.SubCategories().Vector()) {
            const bool isVirtual = child->Properties().Contains(TCategoryFlag::cfVirtual);
            if (!isVirtual) {
                lines.push_back(std::string(static_cast<size_t>(aDepth), '.') +
                                Utf16ToUtf8(child->DisplayName()) + " " +
                                std::to_string(child->ImageIndex()));
            }
            // A virtual category prints no line and adds no depth, so its children appear at its
            // own level: "Empty" has one dot, just like "Export".
            walk(*child, isVirtual ? aDepth : aDepth + 1);
        }
    };
    walk(*manager->RootItem(), 0);
    // Dots give the depth and the number is the image index. No font has been looked at, so
    // categories that a recalculation may hide, such as "Component", are listed too.
    const std::vector<std::string> expected = {"Troubleshooting 3",
                                               ".Incomplete Characters 3",
                                               ".Invalid Characters 3",
                                               ".Glyph Conflicts 3",
                                               ".Compatibility Issues 3",
                                               ".Validation Issues 3",
                                               "Glyphs 1",
                                               ".Empty 1",
                                               ".Simple 1",
                                               ".Composite 1",
                                               "..Member 1",
                                               ".Hybrid 1",
                                               ".Auto Attach 1",
                                               ".Unused 1",
                                               ".Unmapped 1",
                                               ".Multi Mapped 1",
                                               ".Color 18",
                                               "..COLR 18",
                                               "...Member 19",
                                               "..SVG 18",
                                               ".Export 1",
                                               "..Desktop 1",
                                               "..Web 1",
                                               "..None 1",
                                               ".OT Class 1",
                                               "..Automatic 12",
                                               "..Unassigned 13",
                                               "..Base 14",
                                               "..Ligature 15",
                                               "..Mark 16",
                                               "..Component 17"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(manager->RootItem()->FindByName(u"Glyphs")->IsDefaultCategory());
    EXPECT_FALSE(manager->RootItem()->FindByName(u"Troubleshooting")->IsDefaultCategory());
}

// Builds the smallest font without a problem: one glyph with an outline and a name, mapped to a
// valid character.
TEST(CategoryTree, TheTroubleshootingSectionHidesInAFontWithoutProblems) {
    auto font = std::make_unique<TFontContainer>();
    font->FontMasters()->AddDefault();
    TGlyphContainer* glyph = font->AddGlyph();
    glyph->fName = u"A";
    AddTriangle(glyph);
    font->AddCharacter(0x41, 0);
    std::unique_ptr<TCategoryManager> manager = CreateCategoryTree();
    TAbstractCategory* section = manager->RootItem()->FindByName(u"Troubleshooting");
    // Before the first recalculation every category shows.
    EXPECT_TRUE(section->Visible());
    // The outline-only form is already enough to hide the section; no full recalculation is
    // needed.
    manager->RecalculateCategories(*font, false);
    EXPECT_FALSE(section->Visible());
}

TEST(CategoryTree, TheCompositeMemberFilterListsEveryGlyphNotHiddenThatPassesItsTests) {
    std::unique_ptr<TFontContainer> font = BuildOverviewTestFont(true);
    // Used on its own, outside any tree, so nothing but the fields set here decides what it lists.
    TAlmostAllGlyphCategory filter(nullptr, nullptr);
    filter.fHiddenGlyphs.AddUnique(font->Items(kA));
    filter.fHiddenGlyphs.AddUnique(font->Items(kAcute));
    // Only the two hidden glyphs are missing, 13 of 15, as an empty filter text lets every other
    // glyph through.
    EXPECT_EQ(Members(filter, *font).size(), static_cast<size_t>(kGlyphCount - 2));
    filter.fFilter = u"COLR";
    // The filter text is in capitals and the names in small letters, so the match does not depend
    // on case.
    EXPECT_EQ(Members(filter, *font), (std::vector<std::string>{"colr", "colr.l0", "colr.l1"}));
    // Cleared so that the tag is tested alone; "svg" would not pass the text filter.
    filter.fFilter.clear();
    // No other glyph is given this tag index here, so exactly one row is expected.
    font->Items(kSvg)->TagObject()->SetTagIndex(2);
    filter.fTagIndex = 2;
    EXPECT_EQ(Members(filter, *font), (std::vector<std::string>{"svg"}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
