// The feature tree on screen, offscreen: clicks, expansion, scroll position and selection across
// rebuilds, the model's rows and texts, and drops.

#include "ui/designer/featuresettree/feature_tree_widget.h"

#include "foundation/application_settings.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"
#include "ui/shell/qt_test_application.h"

#include <QtCore/QMimeData>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

// Drives a real tree widget with synthetic mouse clicks, expansions, rebuilds and drops, and
// checks the view, its item model and the tree behind them against each other. The fixture's
// constructor creates the Qt application first, then shows the widget and fills its tree from the
// fixture's feature set. Tests name rows by key: IndexOf finds the node for a key and asks the
// model for its index, and the tests do this anew after a rebuild. The feature set is declared
// before the widget, so the widget is destroyed while the set still exists.
class FeatureTreeWidget : public ::testing::Test {
protected:
    FeatureTreeWidget() {
        // Qt needs its application object before the first widget is constructed.
        testing::TestApplication();
        fWidget = std::make_unique<TFeatureTreeWidget>(nullptr);
        // The small height leaves more rows than fit, which gives the scroll test a scroll bar
        // with a range to move in.
        fWidget->resize(300, 160);
        fWidget->show();
        Rebuild();
    }
    TVirtualKerningFeatureTree& Tree() { return fWidget->Tree(); }
    void Rebuild() { Tree().Rebuild(fModel.Set.get(), true, false); }
    QModelIndex IndexOf(const TNodeKey& aKey) {
        TFeatureTreeNode* node = FindNode(Tree(), aKey);
        // The ASSERT macros of gtest need a function that returns void, so a missing node is
        // recorded with EXPECT.
        EXPECT_NE(node, nullptr);
        return fWidget->Model().IndexOf(node);
    }
    void ClickRow(const QModelIndex& aIndex) {
        // The click goes to the viewport at the row's visual position, so a row scrolled out of
        // sight must be brought into view first.
        fWidget->scrollTo(aIndex);
        QTest::mouseClick(fWidget->viewport(), Qt::LeftButton, Qt::NoModifier,
                          fWidget->visualRect(aIndex).center());
    }
    std::unique_ptr<QMimeData> DragOf(const TNodeKey& aKey) {
        // The caller owns what mimeData returns; for a row that cannot be dragged the result is
        // null.
        return std::unique_ptr<QMimeData>(fWidget->Model().mimeData({IndexOf(aKey)}));
    }

    TTreeSet fModel;
    std::unique_ptr<TFeatureTreeWidget> fWidget;
};

TEST_F(FeatureTreeWidget, ALookupRowClickRaisesOneLookupChange) {
    int changes = 0;
    TAbstractFeatureSetLookup* changedTo = nullptr;
    Tree().OnLookupChange = [&](TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup* aLookup) {
        ++changes;
        changedTo = aLookup;
    };
    // The key spells the path from script through language system and feature to lookup, because
    // the same lookup can also have a row in the Lookups view.
    const QModelIndex row = IndexOf(ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern2));
    ClickRow(row);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changedTo, fModel.Kern2);
    EXPECT_EQ(Tree().GetActiveLookup(), fModel.Kern2);
    EXPECT_EQ(fWidget->currentIndex(), row);
    // The same row again, and a rebuild that focuses it again: no further change.
    ClickRow(row);
    Rebuild();
    EXPECT_EQ(changes, 1);
    // The index is looked up again by key, since the rebuild may have replaced the node the old
    // one referred to.
    const QModelIndex again = IndexOf(ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern2));
    EXPECT_EQ(fWidget->currentIndex(), again);
    EXPECT_TRUE(fWidget->selectionModel()->isSelected(again));
    // The right button selects as well.
    const QModelIndex other = IndexOf(LookupsKey(fModel.Liga1));
    fWidget->scrollTo(other);
    QTest::mouseClick(fWidget->viewport(), Qt::RightButton, Qt::NoModifier,
                      fWidget->visualRect(other).center());
    // The count was still 1 after the repeated click and the rebuild, so the right click on
    // another lookup accounts for the second change.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Tree().GetActiveLookup(), fModel.Liga1);
}

TEST_F(FeatureTreeWidget, ExpansionMadeInTheViewOutlivesARebuild) {
    const TNodeKey deu = ScriptsKey(fModel.Latn, fModel.Deu);
    const TNodeKey kern = FeaturesKey(fModel.Kern);
    // The starting state: language system rows are open and feature rows closed, so each of the
    // two changes below reverses a default that a rebuild could otherwise restore.
    EXPECT_TRUE(fWidget->isExpanded(IndexOf(deu)));
    EXPECT_FALSE(fWidget->isExpanded(IndexOf(kern)));
    fWidget->collapse(IndexOf(deu));
    fWidget->expand(IndexOf(kern));
    // Collapsing in the view must reach the node at once, before any rebuild reads the state.
    EXPECT_FALSE(FindNode(Tree(), deu)->fExpanded);
    Rebuild();
    EXPECT_FALSE(fWidget->isExpanded(IndexOf(deu)));
    EXPECT_TRUE(fWidget->isExpanded(IndexOf(kern)));
    // The sibling language system was not touched and stays open, so the collapsed state belongs
    // to the one row and not to its level.
    EXPECT_TRUE(fWidget->isExpanded(IndexOf(ScriptsKey(fModel.Latn, fModel.Trk))));
    // Expand and collapse of the tree's actions reach the view.
    Tree().Nodes().SelectOnly(FindNode(Tree(), ScriptsKey(fModel.Latn)));
    // Both actions work on the selected node, here the latn script row.
    Tree().DoCollapse();
    EXPECT_FALSE(fWidget->isExpanded(IndexOf(ScriptsKey(fModel.Latn))));
    Tree().DoExpand();
    // The deu row was collapsed on its own earlier, so its being open now shows that expanding
    // latn opens the rows below it too.
    EXPECT_TRUE(fWidget->isExpanded(IndexOf(deu)));
}

TEST_F(FeatureTreeWidget, AViewCollapsedOnScreenStaysCollapsedInTheSettings) {
    TAppSettings settings;
    {
        // This widget ends with the block, so the settings are all that carries the collapsed
        // state to the second widget.
        TFeatureTreeWidget widget(&settings);
        widget.show();
        widget.Tree().Rebuild(fModel.Set.get(), true, false);
        // Top-level row 2 is the Lookups view and row 0 the Scripts view.
        widget.collapse(widget.Model().index(2, 0));
    }
    EXPECT_TRUE(settings.OpenTypeDesignerCollapsedLookups);
    EXPECT_FALSE(settings.OpenTypeDesignerCollapsedScripts);
    TFeatureTreeWidget widget(&settings);
    widget.Tree().Rebuild(fModel.Set.get(), true, false);
    // The state comes from the settings alone: this widget was never shown and nothing was
    // collapsed in it.
    EXPECT_FALSE(widget.isExpanded(widget.Model().index(2, 0)));
    EXPECT_TRUE(widget.isExpanded(widget.Model().index(0, 0)));
}

TEST_F(FeatureTreeWidget, ARebuildKeepsTheScrollPosition) {
    ClickRow(IndexOf(ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern1)));
    QScrollBar* bar = fWidget->verticalScrollBar();
    // A scroll bar clamps its value to its maximum, so with a shorter range setValue(6) would not
    // land on 6 and the check after the rebuild would prove nothing.
    ASSERT_GT(bar->maximum(), 6);
    bar->setValue(6);
    Rebuild();
    EXPECT_EQ(bar->value(), 6);
    // Scrolling the focused node into view centres it.
    Tree().Rebuild(fModel.Set.get(), true, true);
    // The current index is read after the rebuild, when it refers to the new row of the focused
    // lookup.
    const QRect focused = fWidget->visualRect(fWidget->currentIndex());
    EXPECT_TRUE(fWidget->viewport()->rect().contains(focused.center()));
}

TEST_F(FeatureTreeWidget, RowsAndTexts) {
    QAbstractItemModel& model = fWidget->Model();
    ASSERT_EQ(model.rowCount(), 4);
    // The number in the caption is the count of items in the view, here the two scripts.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Scripts (2)"));
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("Variations (2)"));
    const QModelIndex latn = IndexOf(ScriptsKey(fModel.Latn));
    EXPECT_EQ(model.parent(latn), model.index(0, 0));
    // Valid child rows of latn are 0 to 2, so asking for row 3 below must give an invalid index.
    EXPECT_EQ(model.rowCount(latn), 3);
    EXPECT_EQ(model.data(model.index(0, 0, latn)).toString(), QStringLiteral("Default"));
    EXPECT_FALSE(model.index(3, 0, latn).isValid());
    // A row whose item has gone shows nothing.
    const QModelIndex kern2 = IndexOf(LookupsKey(fModel.Kern2));
    // Only the flag on the node's data changes; the node and the index taken before stay in place,
    // so data() has to look at the flag itself.
    FindNode(Tree(), LookupsKey(fModel.Kern2))->Data()->fIgnore = true;
    EXPECT_FALSE(model.data(kern2).isValid());
}

// A node whose caption throws, to check that the model and NodeText turn the exception into an
// empty result.
class TThrowingNodeData : public TFeatureSetNode {
public:
    int32_t GetIcon() const override { return -1; }
    std::u16string GetDisplayName() const override { throw std::runtime_error("no caption"); }
};

TEST_F(FeatureTreeWidget, ACaptionThatFailsLeavesTheRowEmpty) {
    // The node is added between the two reset calls so that the view drops its old indexes instead
    // of working with a row count that no longer holds.
    fWidget->Model().BeginReset();
    TFeatureTreeNode* node = Tree().Nodes().AddChild(nullptr, new TThrowingNodeData());
    fWidget->Model().EndReset();
    const QModelIndex index = fWidget->Model().IndexOf(node);
    EXPECT_FALSE(fWidget->Model().data(index).isValid());
    EXPECT_EQ(TVirtualKerningFeatureTree::NodeText(node), u"");
    // Rendering the widget makes the view ask for the failing caption while painting, where an
    // exception must not escape into Qt's event code.
    fWidget->grab();
}

TEST_F(FeatureTreeWidget, OnlyLookupRowsAreDragged) {
    EXPECT_NE(DragOf(LookupsKey(fModel.Kern1)), nullptr);
    EXPECT_EQ(DragOf(FeaturesKey(fModel.Kern)), nullptr);
    // The flag lets the view start a drag and mimeData supplies its content, so the two have to
    // agree on which rows qualify.
    EXPECT_TRUE(fWidget->Model().flags(IndexOf(LookupsKey(fModel.Kern1))) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(fWidget->Model().flags(IndexOf(ScriptsKey(fModel.Latn))) & Qt::ItemIsDragEnabled);
}

TEST_F(FeatureTreeWidget, DropMimeDataGoesAboveOrBelowARowNeverOntoIt) {
    // kern2 of latn/default dragged; the insertion point names the row under the pointer: the row it goes
    // above, or the last row of the parent for a drop below that one.
    struct TCase {
        const char* Name;
        // When false, the parent handed to the drop is the latn default language system row
        // instead of the liga feature row below it.
        bool ParentIsLiga;
        // Liga starts with the single lookup Liga1: row 0 is the place above it, row 1 the place
        // just past it, and row 2 lies beyond the end and is refused. Qt passes -1 for a drop that
        // names no place between rows.
        int Row;
        bool Dropped;
        bool LigaGetsKern2;
    };
    const std::vector<TCase> cases = {
        {"onto the liga feature row", false, -1, false, false},
        {"above liga1", true, 0, true, true},
        {"below the last lookup of liga", true, 1, true, true},
        {"past the rows", true, 2, false, false},
    };
    for (const TCase& c : cases) {
        // Each case gets its own model and widget, because an accepted drop changes the feature
        // set.
        TTreeSet model;
        TFeatureTreeWidget widget(nullptr);
        widget.Tree().Rebuild(model.Set.get(), true, false);
        TFeatureTreeModel& rows = widget.Model();
        const TNodeKey source = ScriptsKey(model.Latn, model.LatnDefault, model.Kern, model.Kern2);
        // The dragged row is clicked first, as a user would do, so it is the selected row when the
        // drag data is made.
        Click(widget.Tree(), FindNode(widget.Tree(), source));
        std::unique_ptr<QMimeData> drag(rows.mimeData({rows.IndexOf(FindNode(widget.Tree(), source))}));
        ASSERT_NE(drag, nullptr);
        const TNodeKey parent = c.ParentIsLiga ? ScriptsKey(model.Latn, model.LatnDefault, model.Liga)
                                               : ScriptsKey(model.Latn, model.LatnDefault);
        EXPECT_EQ(rows.dropMimeData(drag.get(), Qt::MoveAction, c.Row, 0,
                                    rows.IndexOf(FindNode(widget.Tree(), parent))),
                  c.Dropped)
            << c.Name;
        // Both accepted places expect the same list, Kern2 before Liga1; a refused drop must leave
        // Liga1 alone in the feature.
        const std::vector<TAbstractFeatureSetLookup*> liga =
            c.LigaGetsKern2 ? std::vector<TAbstractFeatureSetLookup*>{model.Kern2, model.Liga1}
                            : std::vector<TAbstractFeatureSetLookup*>{model.Liga1};
        EXPECT_EQ(model.LookupsOf(model.Liga), liga) << c.Name;
    }
    // Rows of another tree are refused.
    QMimeData foreign;
    // The format is the tree's own, so a check of the mime type alone would not refuse this drop.
    foreign.setData(QString::fromLatin1(TFeatureTreeModel::kMimeType), QByteArray("1"));
    EXPECT_FALSE(fWidget->Model().dropMimeData(&foreign, Qt::MoveAction, 0, 0, IndexOf(FeaturesKey())));
}

TEST_F(FeatureTreeWidget, DeletingWithTheViewShownMovesTheCurrentRow) {
    ClickRow(IndexOf(ScriptsKey(fModel.Latn, fModel.Trk, fModel.Ss01, fModel.Ss01a)));
    // The answer is supplied here in place of a question to the user, which would leave the test
    // waiting.
    Tree().fDeleteQuestions.AskDeleteLookup = [](bool) { return 2; };
    Tree().DoDelete();
    // The current row was the deleted lookup's; it must move to the feature row above, which still
    // exists.
    EXPECT_EQ(fWidget->currentIndex(), IndexOf(ScriptsKey(fModel.Latn, fModel.Trk, fModel.Ss01)));
    // Painting after the deletion makes the view go through its rows once more, so an index left
    // on the removed node would show up here.
    fWidget->grab();
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
