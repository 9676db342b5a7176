// The dialogs' shared routines on real controls: a spin box's typed text, a tree sorted by clicks on its
// header, centring, the tabs of a page control, button icons and toolbar items.

#include "ui/dialogs/dialog_helpers.h"

#include "ui/shell/image_list.h"
#include "ui/shell/qt_test_application.h"

#include "rtl/number_format.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>

#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The text as typed, past the box's own validation.
void TypeInto(QAbstractSpinBox& aBox, const QString& aText) {
    // QLineEdit::setText does not run the validator that key presses go through, so texts such as
    // "abc" can stand in the box. Each Qt spin box owns a line edit child, hence the unchecked
    // pointer.
    aBox.findChild<QLineEdit*>()->setText(aText);
}

TEST(DialogHelpers, ASpinBoxTakesTheTypedNumberWithinItsLimitsAndReturnsItAnyway) {
    // Qt needs its application object before the first widget is built, so this call comes first.
    qm::testing::TestApplication();
    // Returned is what GetSpinEditValue gives back; Kept is the box's own value after that call.
    // They differ when the number lies outside the limits.
    struct Case {
        double Min;
        double Max;
        const char* Text;
        double Returned;
        double Kept;
    };
    const std::vector<Case> cases = {
        {1, 100, "12.5", 12.5, 12.5},
        // No number: the current value, kept.
        {1, 100, "abc", 3, 3},
        // Above the maximum: returned, the box keeps its value.
        {1, 100, "150", 150, 3},
        // A maximum of 0 is no limit: the box is given the number and keeps to its range by itself.
        {0, 0, "150", 150, 0},
        {-10, 0, "-4", -4, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        QDoubleSpinBox box;
        box.setDecimals(2);
        box.setRange(c.Min, c.Max);
        // setValue clamps to the range just set: the box starts at 3 for 1 to 100, but at 0 for 0
        // to 0 and for -10 to 0.
        box.setValue(3);
        TypeInto(box, QString::fromLatin1(c.Text));
        EXPECT_DOUBLE_EQ(GetSpinEditValue(&box), c.Returned);
        EXPECT_DOUBLE_EQ(box.value(), c.Kept);
    }
    // The integer box, with a suffix that is not part of the number.
    QSpinBox integers;
    integers.setRange(1, 1000);
    integers.setSuffix(QStringLiteral(" %"));
    integers.setValue(5);
    TypeInto(integers, QStringLiteral("250 %"));
    EXPECT_DOUBLE_EQ(GetSpinEditValue(&integers), 250);
    EXPECT_EQ(integers.value(), 250);
    // The box now holds 250 instead of the initial 5, so a text without a number must give 250.
    TypeInto(integers, QStringLiteral("x %"));
    EXPECT_DOUBLE_EQ(GetSpinEditValue(&integers), 250);
    EXPECT_EQ(integers.value(), 250);
}

TEST(DialogHelpers, HeaderClicksSortTheTreeAndASecondClickReverses) {
    qm::testing::TestApplication();
    QStandardItemModel model;
    // The two columns sort differently: ascending by the first gives abc, ascending by the second
    // (1, 2, 3) gives cba.
    for (const char* row : {"b 2", "a 3", "c 1"}) {
        const QStringList cells = QString::fromLatin1(row).split(QLatin1Char(' '));
        model.appendRow({new QStandardItem(cells[0]), new QStandardItem(cells[1])});
    }
    QTreeView tree;
    tree.setModel(&model);
    // Reads the model's rows, not the view's, so a sort shows here only when the model itself is
    // reordered.
    const auto firstColumn = [&] {
        QString column;
        for (int row = 0; row < model.rowCount(); ++row) {
            column += model.item(row, 0)->text();
        }
        return column;
    };
    struct Step {
        int Column;
        Qt::MouseButton Button;
        bool DoubleClick;
        const char* Order;
    };
    // The steps share one tree, so each depends on the sort left by those before it. The right
    // click and the double click must leave no trace: had either one sorted by column 0, the next
    // plain click would reverse to cba instead of giving abc.
    const std::vector<Step> steps = {
        {0, Qt::LeftButton, false, "abc"},  {0, Qt::LeftButton, false, "cba"},
        {1, Qt::LeftButton, false, "cba"},  {1, Qt::LeftButton, false, "abc"},
        {0, Qt::RightButton, false, "abc"}, {0, Qt::LeftButton, true, "abc"},
        {0, Qt::LeftButton, false, "abc"},  {0, Qt::LeftButton, false, "cba"},
    };
    for (const Step& step : steps) {
        SortTreeByHeaderClick(&tree, step.Column, step.Button, step.DoubleClick);
        EXPECT_EQ(firstColumn(), QString::fromLatin1(step.Order)) << step.Column;
    }
    // Through the header's own clicks.
    EnableSortByHeaderClick(&tree);
    tree.resize(300, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QHeaderView* header = tree.header();
    // A few pixels inside the section, because a press right at its edge would grab the resize
    // handle instead of clicking.
    const QPoint second(header->sectionViewportPosition(1) + 5, header->height() / 2);
    ASSERT_EQ(header->logicalIndexAt(second), 1) << second.x() << "," << second.y();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    // The rows were already cba after the last step, so it is the abc of the second click that
    // shows the header reacting.
    EXPECT_EQ(firstColumn(), QStringLiteral("cba"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(firstColumn(), QStringLiteral("abc"));
}

TEST(DialogHelpers, ControlsTabsButtonsAndToolbarsOfAForm) {
    qm::testing::TestApplication();
    QWidget form;
    auto* button = new QPushButton(QStringLiteral("Go"), &form);
    button->setGeometry(10, 40, 81, 24);
    CenterControlHorizontally(button, 465);
    // (465 - 81) / 2 = 192; the top and the size stay as they were.
    EXPECT_EQ(button->geometry(), QRect(192, 40, 81, 24));

    auto* pages = new QTabWidget(&form);
    pages->addTab(new QWidget, QStringLiteral("One"));
    pages->addTab(new QWidget, QStringLiteral("Two"));
    // isVisible is true only when the ancestors are shown too, so the form must be shown before
    // the tab bar is checked.
    form.show();
    ShowPageControlTabs(pages, false);
    EXPECT_FALSE(pages->tabBar()->isVisible());
    // With the tabs hidden, pages can still be switched from code.
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    ShowPageControlTabs(pages, true);
    EXPECT_TRUE(pages->tabBar()->isVisible());

    button->setIcon(form.style()->standardIcon(QStyle::SP_DialogOkButton));
    auto* plain = new QPushButton(QStringLiteral("Plain"), &form);
    // The default icon size depends on the style, so it is read beforehand; a button without an
    // icon must keep it.
    const QSize plainSize = plain->iconSize();
    TImageList list(QStringLiteral("ilIcons24"), 24);
    AssignButtonImages(&form, list);
    EXPECT_EQ(button->iconSize(), QSize(24, 24));
    EXPECT_EQ(plain->iconSize(), plainSize);

    auto* toolBar = new QToolBar(&form);
    QAction* first = toolBar->addAction(QStringLiteral("First"));
    QAction* second = toolBar->addAction(QStringLiteral("Second"));
    // Actions start enabled, so both are disabled first to make the call's effect visible.
    first->setEnabled(false);
    second->setEnabled(false);
    EnableAllToolbarItems(&form);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(second->isEnabled());
}

} // namespace
} // namespace QM_UNITY_ID
