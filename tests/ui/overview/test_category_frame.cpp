// The category tree frame over a font with one glyph of each kind: its rows, the collapsed names kept in
// the settings, the selection after a recalculation, the count text's room, drops and the popup menu.

#include "ui/overview/category_frame.h"

#include "actions/glyph_actions.h"
#include "document/font_manager.h"
#include "fontcontainer/character_list.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "foundation/application_settings.h"
#include "rtl/strings.h"
#include "support/test_actions.h"
#include "ui/overview/categories.h"
#include "ui/overview/glyph_categories.h"
#include "ui/overview/glyph_list_view.h"
#include "ui/overview/overview_selection_helper.h"
#include "ui/overview/overview_test_font.h"
#include "ui/overview/result_set.h"
#include "ui/shell/base_frame.h"
#include "ui/shell/qt_test_application.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace overview_test;

// The list sorts its names and drops the second "Glyphs". In the text a bar separates the names;
// one holding a blank, a bar or a quote is put in quotes, with inner quotes doubled, so say "hi"
// becomes "say ""hi""".
TEST(CategoryFrameCollapsed, StoredFormQuotesBlanksBarsAndQuotes) {
    TStringList names = NewCollapsedCategoryList();
    for (const char16_t* name : {u"Multi Mapped", u"Glyphs", u"a|b", u"say \"hi\"", u"Glyphs"}) {
        names.Add(name);
    }
    const std::u16string text = CollapsedCategoriesText(names);
    EXPECT_EQ(Utf16ToUtf8(text), R"(Glyphs|"Multi Mapped"|"a|b"|"say ""hi""")");
    TStringList back = NewCollapsedCategoryList();
    ASSERT_TRUE(ReadCollapsedCategories(text, back));
    EXPECT_EQ(back.ToVector(), names.ToVector());
}

// An empty text is readable and means no names, while an unclosed quote makes the whole text
// unreadable, including the names before it. In the last case the doubled quote stands for a quote
// character, so the bar and the b still belong to a name that never ends.
TEST(CategoryFrameCollapsed, AnUnbalancedQuoteIsIgnored) {
    struct TCase {
        const char16_t* Text;
        bool Readable;
        std::vector<std::u16string> Names;
    };
    const TCase cases[] = {
        {u"", true, {}},
        {u"Glyphs", true, {u"Glyphs"}},
        {u"Glyphs|\"Multi Mapped\"", true, {u"Glyphs", u"Multi Mapped"}},
        {u"\"say \"\"hi\"\"\"", true, {u"say \"hi\""}},
        {u"Glyphs|\"Multi Mapped", false, {}},
        {u"\"", false, {}},
        {u"\"a\"\"|b", false, {}},
    };
    for (const TCase& c : cases) {
        TStringList names = NewCollapsedCategoryList();
        // A name already in the list shows that reading replaces the content, and that a failed
        // read leaves the list empty too.
        names.Add(u"left over");
        EXPECT_EQ(ReadCollapsedCategories(c.Text, names), c.Readable) << Utf16ToUtf8(c.Text);
        EXPECT_EQ(names.ToVector(), c.Names) << Utf16ToUtf8(c.Text);
    }
}

// The edge meant here is left plus width, 40 + 109 = 149, and not QRect::right(), which is one
// less. The limit itself is excluded: at exactly 150 there is still no count.
TEST(CategoryFrameCell, CountTextOnlyBeyond150Pixels) {
    // The content rectangles end at 149, 150 and 151 pixels (their right edges).
    const TCategoryCellLayout narrow = LayoutCategoryCell(QRect(40, 0, 109, 19), 20);
    const TCategoryCellLayout edge = LayoutCategoryCell(QRect(40, 0, 110, 19), 20);
    const TCategoryCellLayout wide = LayoutCategoryCell(QRect(40, 0, 111, 19), 20);
    EXPECT_FALSE(narrow.ShowsCount);
    // Without a count the name gets the whole content rectangle.
    EXPECT_EQ(narrow.NameRect, QRect(40, 0, 109, 19));
    EXPECT_FALSE(edge.ShowsCount);
    EXPECT_TRUE(wide.ShowsCount);
    // From right edge - width - 8 to right edge - 2; the name ends width + 8 before the edge.
    EXPECT_EQ(wide.CountRect.left(), 151 - 20 - 8);
    // With a count text 20 wide, the count runs from 123 to 149 and the name from 40 to 123, so
    // the two meet without overlapping.
    EXPECT_EQ(wide.CountRect.left() + wide.CountRect.width(), 151 - 2);
    EXPECT_EQ(wide.NameRect.left() + wide.NameRect.width(), 151 - 20 - 8);
}

// Index 0 has an icon of its own, while the other two cases lie at 159 plus the index: 1 gives 160
// and 19 gives 178.
TEST(CategoryFrameCell, IconIndexes) {
    EXPECT_EQ(CategoryIconIndex(0), 199);
    EXPECT_EQ(CategoryIconIndex(1), 160);
    EXPECT_EQ(CategoryIconIndex(19), 178);
}

// Gives each test a filled font, settings and a frame wired to both. Tests change the font
// directly and then call the frame's RecalculateCategories, since that call brings rows and
// selection up to date.
class CategoryFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is built, so this comes before
        // MakeFrame.
        qm::testing::TestApplication();
        fManager.SetAppSettings(&fSettings);
        FillOverviewTestFont(*Font(), true);
        // The argument is evaluated before reset() lets go of the old frame, so a test that builds
        // a second frame has both alive for a moment, sharing fSettings and fManager.
        fFrame.reset(MakeFrame());
    }

    TFontContainer* Font() const { return fManager.FontContainer(); }

    // Returns a frame the caller has to own. Settings, font manager and change handler are set
    // before Initialize, so the frame already has them when it sets itself up.
    TFrameCategory* MakeFrame() {
        TFrameCategory* frame = CreateZtFrame<TFrameCategory>();
        frame->resize(300, 700);
        frame->SetAppSettings(&fSettings);
        frame->SetFontManager(&fManager);
        frame->SetOnCategoryChange(
            [this](TFrameCategory*, TAbstractCategory* aCategory) { fAnnounced.push_back(aCategory); });
        // This first recalculation goes to the manager alone, so the categories have their counts
        // before Initialize. The one after it goes through the frame, which also settles the
        // selection and announces it.
        frame->CategoryManager().RecalculateCategories(*Font(), true);
        frame->Initialize();
        frame->RecalculateCategories(*Font(), true);
        return frame;
    }

    // The visible rows in display order, each indented by two blanks per level.
    std::vector<std::string> VisibleRows() const {
        std::vector<std::string> rows;
        TCategoryTreeModel& model = fFrame->Model();
        for (const QModelIndex& index : model.AllIndexes()) {
            bool shown = true;
            int depth = 0;
            // Climbs from the node to the top, so a row under a hidden ancestor counts as hidden
            // too. Only hiding matters here: the rows below a collapsed node are still listed.
            for (QModelIndex at = index; at.isValid(); at = at.parent(), ++depth) {
                shown = shown && !fFrame->Tree()->isRowHidden(at.row(), at.parent());
            }
            if (shown) {
                // The climb counts the node itself, so a top-level row ends with depth 1 and gets
                // no indent, while "Member" below "Composite" below "Glyphs" ends with 3 and gets
                // four blanks.
                rows.push_back(std::string(static_cast<size_t>(2 * (depth - 1)), ' ') +
                               Utf16ToUtf8(model.CategoryOf(index)->Name()));
            }
        }
        return rows;
    }

    // The node at the end of a path of category names joined by periods.
    QModelIndex Node(const std::u16string& aPath) const {
        // Looks only at direct children in the model, where a virtual category has no node, so
        // paths leave it out. Hidden rows are found as well, which lets tests ask about them.
        TCategoryTreeModel& model = fFrame->Model();
        QModelIndex at;
        size_t start = 0;
        while (start <= aPath.size()) {
            // The last name has no period after it: find() then returns npos, and min() turns that
            // into the end of the path.
            const size_t end = std::min(aPath.find(u'.', start), aPath.size());
            const std::u16string name = aPath.substr(start, end - start);
            QModelIndex found;
            for (int row = 0; row < model.rowCount(at) && !found.isValid(); ++row) {
                const QModelIndex child = model.index(row, 0, at);
                if (model.CategoryOf(child)->Name() == name) {
                    found = child;
                }
            }
            // An unknown name, or an empty path, records a failure and returns an invalid index,
            // so callers must not rely on the result being a node.
            if (!found.isValid()) {
                ADD_FAILURE() << "no node " << Utf16ToUtf8(aPath);
                return {};
            }
            at = found;
            // For "Glyphs.Export" the names start at 0 and 7; after the second one start is 14,
            // beyond the size of 13, and the loop ends.
            start = end + 1;
        }
        return at;
    }

    // A failed ASSERT leaves only this helper and not the test that called it, so the test goes on
    // with the old selection.
    void Focus(const std::u16string& aPath) {
        const QModelIndex node = Node(aPath);
        ASSERT_TRUE(node.isValid());
        fFrame->Tree()->setCurrentIndex(node);
        ASSERT_EQ(fFrame->GetSelectedCategory(), fFrame->Model().CategoryOf(node));
    }

    // The path of names of the selected category.
    std::u16string Selected() const {
        // Builds the path from the end, climbing through the parents. The root is left out because
        // it has no parent, and virtual categories are skipped, so the result has the form Node()
        // takes. Without a selection it is empty.
        std::u16string path;
        for (TAbstractCategory* category = fFrame->GetSelectedCategory();
             category != nullptr && category->Parent() != nullptr; category = category->Parent()) {
            if (!category->Properties().Contains(TCategoryFlag::cfVirtual)) {
                path = path.empty() ? category->Name() : category->Name() + u"." + path;
            }
        }
        return path;
    }

    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    // Declared after the settings and the manager, so it is destroyed before them; the frame was
    // given the addresses of both.
    std::unique_ptr<TFrameCategory> fFrame;
    // Every category the frame announced, in order. Building the frame can already add entries, so
    // tests clear the list just before the step they check.
    std::vector<TAbstractCategory*> fAnnounced;
};

TEST_F(CategoryFrameTest, RowsAreTheVisibleCategoriesInDisplayOrder) {
    // "Glyph Conflicts" and every empty category shown only when found stay hidden; the virtual parent
    // of the outline types has no row of its own.
    const std::vector<std::string> expected = {
        "Troubleshooting",
        "  Incomplete Characters",
        "  Invalid Characters",
        "  Validation Issues",
        "Glyphs",
        "  Empty",
        "  Simple",
        "  Composite",
        "    Member",
        "  Hybrid",
        "  Auto Attach",
        "  Unused",
        "  Unmapped",
        "  Multi Mapped",
        "  Color",
        "    COLR",
        "      Member",
        "    SVG",
        "  Export",
        "    Desktop",
        "    Web",
        "    None",
        "  OT Class",
        "    Automatic",
        "    Unassigned",
        "    Base",
        "    Ligature",
        "    Mark",
    };
    EXPECT_EQ(VisibleRows(), expected);
    // Hiding is done in the view alone: the category keeps its node in the model, and Node() still
    // finds it.
    EXPECT_TRUE(fFrame->Tree()->isRowHidden(Node(u"Troubleshooting.Glyph Conflicts").row(),
                                            Node(u"Troubleshooting")));
    EXPECT_EQ(fFrame->GetGlyphsCategory(), fFrame->CategoryManager().RootItem()->FindByName(u"Glyphs"));
    // Nothing was focused: the replacement of no node is the sibling after the first top-level one.
    EXPECT_EQ(Selected(), u"Glyphs");
}

// Collapsing writes the setting at once, as a sorted list of plain category names without their
// paths. A new frame over the same settings collapses the nodes named there.
TEST_F(CategoryFrameTest, CollapsedNodesAreStoredAndRestored) {
    EXPECT_TRUE(fFrame->Tree()->isExpanded(Node(u"Glyphs")));
    EXPECT_EQ(fSettings.OverviewColCat, u"");
    fFrame->Tree()->collapse(Node(u"Glyphs"));
    // This node has no rows below it, and its collapse leaves no name in the setting.
    fFrame->Tree()->collapse(Node(u"Glyphs.Multi Mapped"));
    // "Glyphs" is already closed at this point, yet collapsing a node inside it is stored all the
    // same.
    fFrame->Tree()->collapse(Node(u"Glyphs.Color"));
    // "Glyphs" was collapsed first but comes last, as the names are kept sorted.
    EXPECT_EQ(Utf16ToUtf8(fSettings.OverviewColCat), R"(Color|Glyphs)");
    fFrame->Tree()->collapse(Node(u"Glyphs.Export"));
    EXPECT_EQ(Utf16ToUtf8(fSettings.OverviewColCat), R"(Color|Export|Glyphs)");

    // The second frame shares nothing with the first but the settings and the font, so what it
    // shows collapsed was read from the stored text.
    fFrame.reset(MakeFrame());
    EXPECT_FALSE(fFrame->Tree()->isExpanded(Node(u"Glyphs")));
    EXPECT_FALSE(fFrame->Tree()->isExpanded(Node(u"Glyphs.Color")));
    EXPECT_FALSE(fFrame->Tree()->isExpanded(Node(u"Glyphs.Export")));
    // A name missing from the setting means expanded, which is how every node starts with an empty
    // setting.
    EXPECT_TRUE(fFrame->Tree()->isExpanded(Node(u"Glyphs.OT Class")));
    EXPECT_TRUE(fFrame->Tree()->isExpanded(Node(u"Troubleshooting")));
    // Building the view stores nothing.
    EXPECT_EQ(Utf16ToUtf8(fSettings.OverviewColCat), R"(Color|Export|Glyphs)");
}

TEST_F(CategoryFrameTest, StoredNamesWithBlanksAndAnUnreadableValue) {
    // "OT Class" is quoted because of its blank. "Unknown" fits no category: it does no harm on
    // reading, and the next write drops it.
    fSettings.OverviewColCat = u"\"OT Class\"|Unknown";
    fFrame.reset(MakeFrame());
    EXPECT_FALSE(fFrame->Tree()->isExpanded(Node(u"Glyphs.OT Class")));
    EXPECT_TRUE(fFrame->Tree()->isExpanded(Node(u"Glyphs")));
    fFrame->Tree()->collapse(Node(u"Troubleshooting"));
    // The restored name is kept next to the new one, so the frame adds to what it read and does
    // not start an empty list.
    EXPECT_EQ(Utf16ToUtf8(fSettings.OverviewColCat), R"("OT Class"|Troubleshooting)");

    // The quote before "OT Class" is never closed, so the whole value is ignored. Even "Glyphs",
    // which is well formed, stays expanded, and the list of collapsed names is empty.
    fSettings.OverviewColCat = u"Glyphs|\"OT Class";
    fFrame.reset(MakeFrame());
    EXPECT_TRUE(fFrame->Tree()->isExpanded(Node(u"Glyphs")));
    EXPECT_TRUE(fFrame->Tree()->isExpanded(Node(u"Glyphs.OT Class")));
    EXPECT_EQ(fFrame->Collapsed().Count(), 0);
}

// Goes through the order in which a replacement is looked for: the next visible sibling, then the
// previous visible one, then "Glyphs". The steps build on each other, as every change to the font
// stays in place for the next.
TEST_F(CategoryFrameTest, AHiddenSelectionMovesToItsReplacement) {
    // "Unused" empties when every unused glyph is mapped: the next visible sibling follows.
    Focus(u"Glyphs.Unused");
    // Starts in Unicode's private use area, and each glyph gets its own code point.
    int32_t codepoint = 0xE000;
    TCategoryManager& categories = fFrame->CategoryManager();
    for (int32_t i = 0; i < Font()->Count(); ++i) {
        TGlyphContainer* glyph = Font()->Items(i);
        // Glyph 0 stays without a code point, so "Unmapped" still has a member when it has to take
        // over the selection.
        if (!glyph->IsMapped() && i != 0) {
            Font()->AddCharacter(codepoint++, i);
        }
    }
    // The mappings have changed, so the glyphs' member flags are brought up to date before the
    // recalculation looks at them.
    Font()->UpdateGlyphMemberFlags();
    fAnnounced.clear();
    fFrame->RecalculateCategories(*Font(), true);
    ASSERT_TRUE(categories.RootItem()->FindByName(u"Unused") != nullptr);
    // The hidden category is still in the tree and FindByName still returns it; only its
    // visibility has changed.
    EXPECT_FALSE(categories.RootItem()->FindByName(u"Unused")->Visible());
    EXPECT_EQ(Selected(), u"Glyphs.Unmapped");
    // Moving the selection and recalculating together make one announcement, and it names the
    // replacement, not the category that vanished.
    ASSERT_EQ(fAnnounced.size(), 1U);
    EXPECT_EQ(fAnnounced[0]->Name(), u"Unmapped");

    // "None" is the last export child: the previous visible sibling follows.
    Focus(u"Glyphs.Export.None");
    // This glyph was the only one in "None", so giving it the other options empties the category
    // and hides it.
    Font()->Items(kHidden)->fExportOptions = TGlyphExportOptions{TGlyphExportOption::eoAll};
    fFrame->RecalculateCategories(*Font(), true);
    EXPECT_EQ(Selected(), u"Glyphs.Export.Web");

    // Without a visible sibling: "Glyphs".
    Focus(u"Glyphs.Composite.Member");
    // The row is hidden by hand, because "Member" is the only child of "Composite" and has no
    // sibling to turn to. The replacement is then asked for directly, as a recalculation would set
    // the visibility anew. The answer is "Glyphs" and not the parent, "Composite".
    fFrame->Tree()->setRowHidden(Node(u"Glyphs.Composite.Member").row(), Node(u"Glyphs.Composite"), true);
    EXPECT_EQ(fFrame->FindReplacementNode(Node(u"Glyphs.Composite.Member")), Node(u"Glyphs"));
    // Nothing visible after "Validation Issues": the previous visible sibling.
    Focus(u"Troubleshooting.Validation Issues");
    // Two categories have to empty here: "Validation Issues", which listed only this glyph, and
    // "Invalid Characters" just before it, which listed only U+FDD0. The search backwards must
    // then pass over a hidden sibling to reach "Incomplete Characters".
    Font()->Items(kA)->fHasValidationIssues = false;
    for (int32_t i = 0; i < Font()->Characters()->Count(); ++i) {
        if (Font()->Characters()->Items(i)->Codepoint() == 0xFDD0) {
            // U+E100 lies beyond the code points handed out from U+E000 above, so no character
            // appears twice.
            Font()->Characters()->Items(i)->SetCodepoint(0xE100);
        }
    }
    // The code point was changed in place, so the list's order may no longer hold, and the list
    // has to be told so.
    Font()->Characters()->MarkUnsorted();
    fFrame->RecalculateCategories(*Font(), true);
    EXPECT_EQ(Selected(), u"Troubleshooting.Incomplete Characters");
}

// The announcement tells the host to fetch the rows again, so it comes after a partial and a full
// recalculation alike, even though the selected category is the same.
TEST_F(CategoryFrameTest, EveryRecalculationAnnouncesTheSelectionAgain) {
    Focus(u"Glyphs.Export.Desktop");
    fAnnounced.clear();
    fFrame->RecalculateCategories(*Font(), false);
    fFrame->RecalculateCategories(*Font(), true);
    ASSERT_EQ(fAnnounced.size(), 2U);
    EXPECT_EQ(fAnnounced[0]->Name(), u"Desktop");
    EXPECT_EQ(fAnnounced[1]->Name(), u"Desktop");
    // A category asking to be shown is focused and announced.
    fAnnounced.clear();
    fFrame->CategoryManager().RootItem()->FindByName(u"Multi Mapped")->NeedExecute();
    EXPECT_EQ(Selected(), u"Glyphs.Multi Mapped");
    ASSERT_EQ(fAnnounced.size(), 1U);
    // The category is already selected, so the focus does not move, yet the request is announced a
    // second time.
    fFrame->CategoryManager().RootItem()->FindByName(u"Multi Mapped")->NeedExecute();
    EXPECT_EQ(fAnnounced.size(), 2U);
}

// The height does not simply grow with the density: 18 times 144/96 would be 27, but 26 is
// expected.
TEST_F(CategoryFrameTest, NodeHeightFollowsThePixelDensity) {
    fFrame->ReinitDPIAwareness(96);
    EXPECT_EQ(fFrame->DefaultNodeHeight(), 18);
    fFrame->ReinitDPIAwareness(144);
    EXPECT_EQ(fFrame->DefaultNodeHeight(), 26);
    fFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fFrame.get()));
    // Checks that the default height reaches the rows as they are laid out, and is not just a
    // stored number.
    EXPECT_EQ(fFrame->Tree()->visualRect(Node(u"Glyphs")).height(), 26);
}

// The class change the drop asks for, with the glyphs it was asked for.
struct TTypeChange {
    // Starts with a class that no drop in these tests asks for, so another value can only come
    // from an action that was performed.
    TGlyphOpenTypeType Type = TGlyphOpenTypeType::gotUnassigned;
    std::vector<int32_t> Glyphs;
};

// Stands in for the real class change. It notes the type and the glyphs at the moment the action
// is performed, then leaves the rest to the recording base class.
class TRecordedTypeChange : public qm::testing::TTestRecordingActionOf<TActionGlyphTypeChange> {
public:
    using qm::testing::TTestRecordingActionOf<TActionGlyphTypeChange>::TTestRecordingActionOf;
    bool Perform() override {
        fChange->Type = fOpenTypeType;
        for (int32_t i = 0; i < SelectedGlyphList()->Count(); ++i) {
            // Glyphs are appended, so a second action would add to those of the first; a test that
            // wants only the next request resets the record before it.
            fChange->Glyphs.push_back(SelectedGlyphList()->Items(i));
        }
        return TTestRecordingActionOf::Perform();
    }
    // Not owned, and null until the registered factory sets it. Perform() uses it unchecked, so
    // the action has to be created through that factory.
    TTypeChange* fChange = nullptr;
};

// Adds what a glyph drop needs: the grid that holds the selection, the helper that joins it to the
// frame, and a recording action in place of the class change.
class CategoryFrameDropTest : public CategoryFrameTest {
protected:
    void SetUp() override {
        // The frame and the filled font come from the base class, and everything below uses one or
        // the other.
        CategoryFrameTest::SetUp();
        fGrid = std::make_unique<TGlyphListView>();
        fGrid->resize(600, 400);
        fGrid->AssignFont(Font());
        // The grid lists the "Glyphs" category, which holds every glyph of the font, so FindGlyph
        // can reach each one the tests click.
        fGrid->SetResultSet(ExecuteCategory(fFrame->GetGlyphsCategory(), *Font()));
        fHelper = std::make_unique<TFontOverViewFrmSelectionHelper>(fFrame.get(), &fManager, fGrid.get());
        fFrame->SetListView(fGrid.get());
        fFrame->SetSelectionHelper(fHelper.get());
        // The bytes are only a placeholder: the glyphs that are dropped come from the grid's
        // selection, and the format name is what marks the data as glyphs.
        fGlyphs.setData(QString::fromLatin1(kGlyphDragMimeType), QByteArray(4, '\0'));
        // The blank in the first name checks that the URL is turned back into a plain path.
        // Neither file is created here.
        fFiles.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a font.ttf")),
                        QUrl::fromLocalFile(QStringLiteral("/tmp/b.otf"))});
        // Each action the factory makes gets the address of this fixture's record before it is
        // performed.
        fScope.Register(TActionType::atGlyphTypeChange,
                        qm::testing::TestActionFactory<TRecordedTypeChange>(
                            TActionType::atGlyphTypeChange,
                            [this](TRecordedTypeChange& a) { a.fChange = &fTypeChange; }));
    }

    TActionClassScope fScope;
    TTypeChange fTypeChange;

    std::unique_ptr<TGlyphListView> fGrid;
    // Declared after the grid and so destroyed before it, as the helper holds a pointer to it.
    std::unique_ptr<TFontOverViewFrmSelectionHelper> fHelper;
    QMimeData fGlyphs;
    QMimeData fFiles;
};

// Glyphs may land on a single class or export target, but not on the nodes that group these, and
// not on "None", although it sits beside "Desktop" and "Web".
TEST_F(CategoryFrameDropTest, GlyphsLandOnlyOnExportAndClassNodes) {
    struct TCase {
        const char16_t* Node;
        bool Accepts;
    };
    const TCase cases[] = {
        {u"Glyphs.Export.Desktop", true}, {u"Glyphs.Export.Web", true},
        {u"Glyphs.OT Class.Mark", true},  {u"Glyphs.OT Class.Automatic", true},
        {u"Glyphs.Export.None", false},   {u"Glyphs.Export", false},
        {u"Glyphs.OT Class", false},      {u"Glyphs", false},
        {u"Glyphs.Simple", false},        {u"Troubleshooting", false},
    };
    for (const TCase& c : cases) {
        const QModelIndex node = Node(c.Node);
        // The second argument says whether the drag comes from the host's own grid, and glyph data
        // counts only if it does.
        EXPECT_EQ(fFrame->CanDrop(fGlyphs, true, node), c.Accepts) << Utf16ToUtf8(c.Node);
        // Only the host's own grid drags glyphs here.
        EXPECT_FALSE(fFrame->CanDrop(fGlyphs, false, node)) << Utf16ToUtf8(c.Node);
        // Files land anywhere.
        EXPECT_TRUE(fFrame->CanDrop(fFiles, false, node)) << Utf16ToUtf8(c.Node);
    }
    EXPECT_FALSE(fFrame->CanDrop(fGlyphs, true, QModelIndex()));
    // Drags from outside the program and from the host's grid are asked; those of other controls of the
    // program are not.
    QWidget other;
    // Qt reports a null source for a drag that began in another program.
    EXPECT_FALSE(fFrame->RefusesDragSource(nullptr));
    EXPECT_FALSE(fFrame->RefusesDragSource(fGrid.get()));
    // The viewport is a child widget of the grid, so a drag that names it as its source still
    // counts as the grid's.
    EXPECT_FALSE(fFrame->RefusesDragSource(fGrid->viewport()));
    EXPECT_TRUE(fFrame->RefusesDragSource(&other));
    EXPECT_TRUE(fFrame->RefusesDragSource(fFrame->Tree()));
    // Files need no node and may land on the empty part of the tree, whereas glyphs are refused
    // there.
    EXPECT_TRUE(fFrame->CanDrop(fFiles, false, QModelIndex()));
    QMimeData text;
    text.setText(QStringLiteral("A"));
    // Source and node would both do for glyphs; plain text is refused because of its format.
    EXPECT_FALSE(fFrame->CanDrop(text, true, Node(u"Glyphs.Export.Desktop")));
    // While the manager is busy nothing may be dropped, neither glyphs nor files, even where both
    // were accepted before.
    fManager.SetBusy(true);
    EXPECT_FALSE(fFrame->CanDrop(fGlyphs, true, Node(u"Glyphs.Export.Desktop")));
    EXPECT_FALSE(fFrame->CanDrop(fFiles, false, Node(u"Glyphs")));
    fManager.SetBusy(false);
}

TEST_F(CategoryFrameDropTest, DroppedGlyphsTakeTheNodesClassOrExport) {
    fGrid->ClickItem(fGrid->FindGlyph(kSpace), false, false);
    // The last argument adds one glyph to the selection. "A" and "Aacute" lie between the two
    // clicked glyphs and stay out of it.
    fGrid->ClickItem(fGrid->FindGlyph(kAcute), false, true);
    fFrame->Drop(fGlyphs, true, Node(u"Glyphs.OT Class.Mark"));
    EXPECT_EQ(fTypeChange.Type, TGlyphOpenTypeType::gotMark);
    // The glyphs match the grid's selection, which shows that the zero bytes in the dragged data
    // play no part.
    EXPECT_EQ(fTypeChange.Glyphs, (std::vector<int32_t>{kSpace, kAcute}));

    fFrame->Drop(fGlyphs, true, Node(u"Glyphs.Export.Web"));
    EXPECT_TRUE(Font()->Items(kSpace)->fExportOptions.Contains(TGlyphExportOption::eoWeb));
    // "A" was not selected and lacks the option, so the space did not simply have it from the
    // start.
    EXPECT_FALSE(Font()->Items(kA)->fExportOptions.Contains(TGlyphExportOption::eoWeb));

    // Refused on other nodes: nothing is asked.
    fTypeChange = {};
    fFrame->Drop(fGlyphs, true, Node(u"Glyphs.Simple"));
    // "Base" would take glyphs, but this drag is not from the grid, so Drop applies the same test
    // as CanDrop.
    fFrame->Drop(fGlyphs, false, Node(u"Glyphs.OT Class.Base"));
    EXPECT_TRUE(fTypeChange.Glyphs.empty());
}

// Sends the events Qt itself would deliver, in its order of entry, move and drop, so the tree's
// own event handling is tested and not just CanDrop and Drop.
TEST_F(CategoryFrameDropTest, DroppedFilesGoToTheHost) {
    std::vector<std::u16string> received;
    fFrame->SetDragFontFiles([&](TObjectEx*, const TStringList& aFiles) { received = aFiles.ToVector(); });
    fFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fFrame.get()));
    QWidget* viewport = fFrame->Tree()->viewport();
    // A node that refuses glyphs, which makes it useful twice: files must be accepted here and
    // glyph data refused.
    const QPointF at = fFrame->Tree()->visualRect(Node(u"Glyphs.Simple")).center();
    // A move and a drop reach only the widget that took the drag's entry.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &fFiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &fFiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &fFiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // The host gets local paths instead of URLs, in the order of the drag and with the blank
    // intact.
    EXPECT_EQ(received, (std::vector<std::u16string>{u"/tmp/a font.ttf", u"/tmp/b.otf"}));
    // Glyph data without the grid dragging is refused by the real event path.
    QDragEnterEvent glyphEnter(at.toPoint(), Qt::CopyAction, &fGlyphs, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &glyphEnter);
    QDragMoveEvent glyphMove(at.toPoint(), Qt::CopyAction, &fGlyphs, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &glyphMove);
    EXPECT_FALSE(glyphMove.isAccepted());
}

// The frame asks the host about completing only, and the one answer enables or disables both menu
// items. Clicks, on the other hand, are reported separately for each item.
TEST_F(CategoryFrameTest, PopupItemsFollowTheHost) {
    std::vector<TCategoryPopupAction> clicks;
    // Captured by reference, so changing it changes the host's answer at the next PreparePopup.
    bool allow = false;
    fFrame->SetOnCategoryPopupInit(
        [&](TFrameCategory*, TAbstractCategory*, TCategoryPopupAction aAction, bool& aEnabled) {
            EXPECT_EQ(aAction, TCategoryPopupAction::cpaCompleteCategory);
            aEnabled = allow;
        });
    fFrame->SetOnCategoryPopupClick(
        [&](TFrameCategory*, TAbstractCategory* aCategory, TCategoryPopupAction aAction) {
            EXPECT_EQ(aCategory->Name(), u"Unmapped");
            clicks.push_back(aAction);
        });
    Focus(u"Glyphs.Unmapped");
    fFrame->PreparePopup();
    EXPECT_FALSE(fFrame->AddCharactersAction()->isEnabled());
    EXPECT_FALSE(fFrame->CompleteCategoryAction()->isEnabled());
    allow = true;
    fFrame->PreparePopup();
    EXPECT_TRUE(fFrame->AddCharactersAction()->isEnabled());
    EXPECT_TRUE(fFrame->CompleteCategoryAction()->isEnabled());
    // A right click selects the node under it first, then the menu asks the host again.
    allow = false;
    fFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fFrame.get()));
    const QPoint at = fFrame->Tree()->visualRect(Node(u"Glyphs.Simple")).center();
    // The position is given twice, in viewport coordinates to find the node and in screen
    // coordinates to place the menu.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, fFrame->Tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(fFrame->Tree()->viewport(), &menu);
    EXPECT_EQ(Selected(), u"Glyphs.Simple");
    // The menu is open although sendEvent has already returned, so showing it must not block.
    EXPECT_TRUE(fFrame->PopupMenu()->isVisible());
    EXPECT_FALSE(fFrame->AddCharactersAction()->isEnabled());
    fFrame->PopupMenu()->hide();
    // The right click left "Glyphs.Simple" selected with both items disabled. The click handler
    // expects "Unmapped", so the selection is put back and the items are enabled again before they
    // are triggered.
    Focus(u"Glyphs.Unmapped");
    allow = true;
    fFrame->PreparePopup();
    fFrame->AddCharactersAction()->trigger();
    fFrame->CompleteCategoryAction()->trigger();
    EXPECT_EQ(clicks, (std::vector<TCategoryPopupAction>{TCategoryPopupAction::cpaAddCharacters,
                                                         TCategoryPopupAction::cpaCompleteCategory}));
}

// Paints the tree for real and looks for dark pixels where the count should be, because the layout
// test alone does not show that the text is drawn.
TEST_F(CategoryFrameTest, CountTextIsPaintedInAWideTree) {
    // Black text on white, whatever palette an earlier test left to the application.
    QPalette light = fFrame->Tree()->palette();
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    fFrame->Tree()->setPalette(light);
    fFrame->resize(300, 700);
    fFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fFrame.get()));
    const QModelIndex node = Node(u"Glyphs.Unmapped");
    // The same 9 glyphs without a code point that the membership test lists. A wrong count fails
    // here, before any pixels are looked at.
    EXPECT_EQ(fFrame->Model().data(node, TCategoryTreeModel::CountTextRole).toString(), QStringLiteral("9"));
    const QImage image = fFrame->Tree()->viewport()->grab().toImage();
    // visualRect uses viewport coordinates, so they can be used on an image grabbed from the
    // viewport as long as a pixel there is one pixel here. The selection is on "Glyphs", so this
    // row has no highlight behind it.
    const QRect row = fFrame->Tree()->visualRect(node);
    // Dark pixels in the last 20 pixels of the row: the count text, right-aligned.
    int32_t dark = 0;
    for (int x = row.right() - 20; x <= row.right(); ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            // Smoothed text has grey edges, so each pixel darker than middle grey counts, not only
            // pure black.
            dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
        }
    }
    // A low bar, so the result does not hang on the font in which the digit is drawn.
    EXPECT_GT(dark, 5);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
