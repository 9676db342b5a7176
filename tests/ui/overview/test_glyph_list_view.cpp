// The glyph grid driven as a user would, offscreen: the rows of DejaVu Sans in a view of fixed size,
// its layout, painting, keys, clicks, zoom, hints and drags; and the cell painter's colour rules.

#include "ui/overview/glyph_list_view.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/font_data_suite.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_import_test_support.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_metrics.h"
#include "support/system_font_paths.h"
#include "ui/overview/categories.h"
#include "ui/overview/glyph_categories.h"
#include "ui/overview/glyph_cell_painter.h"
#include "ui/shell/qt_test_application.h"
#include "variation/font_masters.h"

#include <QtCore/QMimeData>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Black text on white, whatever palette the application has from an earlier test.
void UseLightPalette(QWidget& aWidget) {
    // The palette is copied, changed and set again. Because setColor without a colour group covers
    // the active, inactive and disabled groups, the colours hold whether or not the window has
    // focus.
    QPalette light = aWidget.palette();
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::WindowText, Qt::black);
    aWidget.setPalette(light);
}

// Keeps the imported font together with the category tree calculated from it. Members are
// destroyed in reverse order, so the tree goes before the font.
struct TDejaVu {
    std::unique_ptr<fontio_test::TImportedFont> Imported;
    std::unique_ptr<TCategoryManager> Categories;
};

// Imports the font at the first call and hands the same object to every later one, since the
// import and the categories would otherwise be repeated for each test. Tests must therefore leave
// the font and the tree unchanged; each gets its own view instead.
TDejaVu& DejaVu() {
    static TDejaVu font = [] {
        TDejaVu result;
        result.Imported = fontio_test::ImportFile(testing::kDejaVuSansPath);
        result.Categories = CreateCategoryTree();
        result.Categories->RecalculateCategories(*result.Imported->Font, true);
        return result;
    }();
    return font;
}

// Gives each test a fresh, exposed grid over the shared font. State such as selection, zoom and
// sort order lives in the view, so it does not leak from one test to the next.
class GlyphListViewTest : public qm::testing::FontDataSuite {
protected:
    // The application must exist before the first widget is created. The size is set before the
    // window is shown, because the tests derive their column and row counts from the viewport.
    void SetUp() override {
        qm::testing::TestApplication();
        TDejaVu& font = DejaVu();
        fView = std::make_unique<TGlyphListView>();
        fView->resize(900, 600);
        UseLightPalette(*fView);
        fView->AssignFont(font.Imported->Font.get());
        fView->SetResultSet(
            ExecuteCategory(font.Categories->RootItem()->FindByName(u"Glyphs"), *font.Imported->Font));
        fView->show();
        // Painting and mouse positions depend on a window that is really up. A failed ASSERT in
        // SetUp makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fView.get()));
    }

    // Searches in display order and returns the first cell with that name, or -1. The number is a
    // position in the current order, so it must be asked for again after a sort or a new result
    // set.
    int32_t CellNamed(const std::u16string& aName) const {
        for (int32_t i = 0; i < fView->ItemCount(); ++i) {
            if (fView->RowOf(i)->Name() == aName) {
                return i;
            }
        }
        return -1;
    }

    // Sends the click to the viewport, because ItemRect answers in viewport coordinates. The cell
    // has to be scrolled into view before it is clicked.
    void Click(int32_t aItem, Qt::KeyboardModifiers aModifiers = {},
               Qt::MouseButton aButton = Qt::LeftButton) {
        QTest::mouseClick(fView->viewport(), aButton, aModifiers, fView->ItemRect(aItem).center());
    }

    std::unique_ptr<TGlyphListView> fView;
};

TEST_F(GlyphListViewTest, LaysOutEveryGlyphInCellsOfTheZoomedSize) {
    // The count belongs to the installed DejaVu Sans file. A font file with another number of
    // glyphs fails here and in the comparison with the "Unmapped" category further down.
    EXPECT_EQ(fView->ItemCount(), 6253);
    EXPECT_EQ(fView->CellWidth(), 84);
    // With captions on, the cell is the 94 pixels of the glyph image plus the caption strip.
    // Hiding captions takes off exactly that strip, and the row arithmetic below relies on the
    // bare 94.
    EXPECT_EQ(fView->CellHeight(), 94 + fView->Painter().CaptionHeight());
    fView->SetCaptionsVisible(false);
    EXPECT_EQ(fView->CellHeight(), 94);

    // Only whole columns count. A viewport 884 pixels wide holds 10 columns of 84, and the 44
    // pixels left over belong to no cell.
    const int32_t columns = fView->viewport()->width() / 84;
    EXPECT_EQ(fView->Columns(), columns);
    const int32_t header = fView->GroupHeaderHeight();
    EXPECT_GE(header, 21);
    const auto [first, last] = fView->VisibleRange();
    EXPECT_EQ(first, 0);
    // Adding 93 before dividing by 94 rounds up, so a row cut off by the lower edge counts as
    // visible. With 600 pixels and a header of 21, (579 + 93) / 94 gives 7 rows: six whole ones
    // and part of a seventh.
    const int32_t rows = (fView->viewport()->height() - header + 93) / 94;
    EXPECT_EQ(last, rows * columns - 1);
    // x = 85 lies in the second column, which spans 84 to 167. The next two points hit the header
    // and the strip right of the last column, where ItemAt answers -1.
    EXPECT_EQ(fView->ItemAt(QPoint(85, header + 1)), 1);
    EXPECT_EQ(fView->ItemAt(QPoint(5, header - 1)), -1);
    EXPECT_EQ(fView->ItemAt(QPoint(columns * 84 + 1, header + 1)), -1);
}

TEST_F(GlyphListViewTest, GrabShowsTheGlyphDarkInItsCellAndLightBeside) {
    // The letter l is a single upright stroke, so the middle of its cell must be dark while the
    // strip near the left edge stays background.
    const int32_t l = CellNamed(u"l");
    ASSERT_GE(l, 0);
    fView->ScrollNodeIntoView(l);
    // Scrolling into view alone may leave the cell anywhere in the viewport. Placing its row at
    // the top makes the whole cell part of the grabbed image, which the pixel loops need.
    fView->ForceNodeIntoViewByPosition(l, TGlyphListView::TViewPosition::vpTop, 0);
    const QRect cell = fView->ItemRect(l);
    const QImage image = fView->viewport()->grab().toImage();
    ASSERT_TRUE(image.rect().contains(cell)) << cell.top() << " " << image.height();
    const int32_t imageTop = cell.top() + fView->Painter().CaptionHeight() + 1;
    int32_t darkest = 255;
    for (int32_t y = imageTop; y < cell.bottom() - 2; ++y) {
        // Columns 30 to 53 are the middle 24 of the 84 pixels, with 30 left free on each side.
        for (int32_t x = cell.left() + 30; x < cell.left() + 54; ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    EXPECT_LT(darkest, 80);
    // Despite its name this ends up as the darkest grey of the strip. If even that exceeds 200,
    // every pixel examined there is light.
    int32_t palest = 255;
    for (int32_t y = imageTop + 4; y < cell.bottom() - 4; ++y) {
        for (int32_t x = cell.left() + 4; x < cell.left() + 16; ++x) {
            palest = std::min(palest, qGray(image.pixel(x, y)));
        }
    }
    EXPECT_GT(palest, 200);
}

TEST_F(GlyphListViewTest, KeysMoveTheFocusAndShiftExtendsFromTheAnchor) {
    fView->setFocus();
    // Puts the focus on cell 0. The arrow keys then trace a small loop: 0, 1, 1 + columns,
    // columns, and back to 0.
    fView->SelectFirst();
    const int32_t columns = fView->Columns();
    QTest::keyClick(fView.get(), Qt::Key_Right);
    EXPECT_EQ(fView->FocusedItem(), 1);
    QTest::keyClick(fView.get(), Qt::Key_Down);
    EXPECT_EQ(fView->FocusedItem(), 1 + columns);
    QTest::keyClick(fView.get(), Qt::Key_Left);
    EXPECT_EQ(fView->FocusedItem(), columns);
    QTest::keyClick(fView.get(), Qt::Key_Up);
    EXPECT_EQ(fView->FocusedItem(), 0);
    EXPECT_EQ(fView->SelectedCount(), 1);
    // At the first cell there is nothing further left, so the focus stays instead of wrapping
    // round.
    QTest::keyClick(fView.get(), Qt::Key_Left);
    EXPECT_EQ(fView->FocusedItem(), 0);

    // The plain arrow keys took the anchor along to cell 0. Two steps with Shift therefore select
    // 0 to 2, while the anchor itself stays put.
    QTest::keyClick(fView.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(fView.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(fView->AnchorItem(), 0);

    // Without Shift, End drops the range and selects just the last cell. The view has to scroll
    // along, so the visible range ends at the last item and no longer begins at 0.
    QTest::keyClick(fView.get(), Qt::Key_End);
    EXPECT_EQ(fView->FocusedItem(), fView->ItemCount() - 1);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{fView->ItemCount() - 1}));
    const auto [first, last] = fView->VisibleRange();
    EXPECT_EQ(last, fView->ItemCount() - 1);
    EXPECT_GT(first, 0);
    QTest::keyClick(fView.get(), Qt::Key_Home);
    EXPECT_EQ(fView->FocusedItem(), 0);
    EXPECT_EQ(fView->VisibleRange().first, 0);
}

TEST_F(GlyphListViewTest, ClicksSelectOneCellARangeOrToggleWithEitherButton) {
    Click(3);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{3}));
    Click(6, Qt::ShiftModifier);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{3, 4, 5, 6}));
    // Ctrl takes cell 4 out of the selection but still moves focus and anchor to it. That is why
    // the following Shift click on 1 selects 1 to 4 and not 1 to 3.
    Click(4, Qt::ControlModifier);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{3, 5, 6}));
    EXPECT_EQ(fView->FocusedItem(), 4);
    Click(1, Qt::ShiftModifier);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{1, 2, 3, 4}));
    // A right click outside the selection acts like a plain left click and replaces the selection
    // with that one cell.
    Click(8, {}, Qt::RightButton);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{8}));
    // A right click on the selection keeps it for the context menu.
    Click(9, Qt::ShiftModifier);
    Click(8, {}, Qt::RightButton);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{8, 9}));
    // Unlike the right button, a plain left click on a cell that is already selected reduces the
    // selection to it.
    Click(8);
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{8}));
}

TEST_F(GlyphListViewTest, SelectionFocusAndAnchorFollowTheirRowsWhenTheOrderChanges) {
    const int32_t a = CellNamed(u"A");
    const int32_t b = CellNamed(u"B");
    Click(a);
    // The last click leaves focus and anchor on B, which the checks after the sort depend on.
    Click(b, Qt::ControlModifier);
    fView->Sorter().SetItemSortDirection(TSortDirection::sdDescending);
    EXPECT_EQ(fView->SelectedCount(), 2);
    // SelectedItems lists cells in ascending position. Descending order puts B before A, so the
    // pair comes out reversed although the same two rows are selected.
    EXPECT_EQ(fView->SelectedItems(), (std::vector<int32_t>{CellNamed(u"B"), CellNamed(u"A")}));
    // Makes sure the sort really moved the row. Had A kept its position, following the row could
    // not be told from keeping the old index.
    EXPECT_NE(CellNamed(u"A"), a);
    EXPECT_EQ(fView->FocusedItem(), CellNamed(u"B"));
    EXPECT_EQ(fView->AnchorItem(), CellNamed(u"B"));
}

TEST_F(GlyphListViewTest, SelectionChangesInsideAnUpdateGiveOneNotice) {
    int32_t notices = 0;
    fView->fOnItemSelectionsChanged = [&notices] { ++notices; };
    // Twenty changes inside the update are gathered into the single notice sent by EndUpdate.
    // Outside an update, the change to cell 30 is reported at once.
    fView->BeginUpdate();
    for (int32_t i = 0; i < 20; ++i) {
        fView->SetSelected(i, true);
    }
    EXPECT_EQ(notices, 0);
    fView->EndUpdate();
    EXPECT_EQ(notices, 1);
    fView->SetSelected(30, true);
    EXPECT_EQ(notices, 2);
}

TEST_F(GlyphListViewTest, ZoomKeepsTheCellOrGrowsItWithinItsLimits) {
    int32_t zoomNotices = 0;
    fView->fOnZoomChanged = [&zoomNotices](TGlyphListView&) { ++zoomNotices; };
    const int32_t width = fView->CellWidth();
    const int32_t height = fView->CellHeight();

    // ZoomFont enlarges the glyph and shrinks the grid factor to match. The font zoom goes from 48
    // to 49 and the factor to 48/49, so their product stays 48 and the cell keeps its size.
    fView->ZoomFont(TZoomAction::zaZoomIn);
    EXPECT_EQ(fView->FontZoomFactor(), 49);
    EXPECT_DOUBLE_EQ(fView->GridZoomFactor(), 48.0 / 49.0);
    EXPECT_EQ(fView->CellWidth(), width);
    EXPECT_EQ(fView->CellHeight(), height);
    EXPECT_EQ(zoomNotices, 1);

    // Beyond a grid factor of 0.2 nothing changes, but the notice still comes.
    fView->SetGridZoomFactor(0.2);
    fView->SetFontZoomFactor(49);
    fView->ZoomFont(TZoomAction::zaZoomIn);
    EXPECT_EQ(fView->FontZoomFactor(), 49);
    EXPECT_DOUBLE_EQ(fView->GridZoomFactor(), 0.2);
    // The count rises by one over the last three calls: the two setters are silent and the refused
    // ZoomFont accounts for the notice.
    EXPECT_EQ(zoomNotices, 2);

    fView->ResetFontSize();
    // At a font zoom of 12, zooming the grid out has reached its lower limit and leaves the value
    // as it is.
    fView->SetFontZoomFactor(12);
    fView->ZoomGrid(TZoomAction::zaZoomOut);
    EXPECT_EQ(fView->FontZoomFactor(), 12);

    // A reset with the font zoom already 48 still restores the cell of a changed grid factor.
    fView->ResetFontSize();
    fView->SetGridZoomFactor(1.04);
    fView->SetFontZoomFactor(48);
    // Confirms that the grid factor of 1.04 did change the cell. Otherwise the reset below would
    // have nothing to restore and would pass regardless.
    EXPECT_NE(fView->CellWidth(), width);
    fView->ResetFontSize();
    EXPECT_EQ(fView->CellWidth(), width);
    EXPECT_EQ(fView->CellHeight(), height);

    // Keys need no modifier; 0 resets both factors.
    QTest::keyClick(fView.get(), Qt::Key_Equal);
    // Without Shift the key zooms the grid: the font zoom grows while the grid factor stays at 1,
    // so the cell grows with the glyph.
    EXPECT_EQ(fView->FontZoomFactor(), 49);
    EXPECT_DOUBLE_EQ(fView->GridZoomFactor(), 1.0);
    // With Shift only the glyph grows. The grid factor becomes 49/50, which holds the cell at the
    // size it had at zoom 49.
    QTest::keyClick(fView.get(), Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(fView->FontZoomFactor(), 50);
    EXPECT_DOUBLE_EQ(fView->GridZoomFactor(), 49.0 / 50.0);
    QTest::keyClick(fView.get(), Qt::Key_0);
    EXPECT_EQ(fView->FontZoomFactor(), 48);
    EXPECT_DOUBLE_EQ(fView->GridZoomFactor(), 1.0);
    QTest::keyClick(fView.get(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(fView->FontZoomFactor(), 47);
}

TEST_F(GlyphListViewTest, CtrlWheelZoomsTheGridCtrlShiftTheGlyphsThePlainWheelScrolls) {
    // Sends one wheel notch, 120 units towards the user, straight to the viewport, so the view has
    // handled it by the time the call returns. Local and global position describe the same point.
    const auto wheel = [this](Qt::KeyboardModifiers aModifiers) {
        const QPointF pos(50, 50);
        QWheelEvent event(pos, fView->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                          aModifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fView->viewport(), &event);
    };
    wheel(Qt::ControlModifier);
    EXPECT_EQ(fView->FontZoomFactor(), 47);
    EXPECT_DOUBLE_EQ(fView->GridZoomFactor(), 1.0);
    // The font zoom falls from 47 to 46 and the grid factor rises to 47/46, again cancelling out
    // in the cell size.
    wheel(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fView->FontZoomFactor(), 46);
    EXPECT_DOUBLE_EQ(fView->GridZoomFactor(), 47.0 / 46.0);
    // The two wheel turns with Ctrl must be used up by the zoom. If they were also passed on as
    // scrolling, the bar would already have moved.
    EXPECT_EQ(fView->verticalScrollBar()->value(), 0);
    wheel({});
    EXPECT_GT(fView->verticalScrollBar()->value(), 0);
    EXPECT_EQ(fView->FontZoomFactor(), 46);
}

TEST_F(GlyphListViewTest, TheHintOfACellHasSixLines) {
    const int32_t a = CellNamed(u"A");
    ASSERT_GE(a, 0);
    // The array has a fixed order: name, block, character name, glyph index, code points, general
    // category. A line that does not apply stays empty, so the positions of the others do not
    // shift.
    const std::array<std::u16string, 6> lines = GlyphHintLines(*fView->RowOf(a), false);
    EXPECT_EQ(lines[0], u"A");
    EXPECT_EQ(lines[3], u"Index: " + std::u16string(u"36"));
    // A search with rfind from position 0 can match at the very start only, which makes this a
    // test for the prefix.
    EXPECT_EQ(lines[4].rfind(u"Code-point(s): ", 0), 0u);
    EXPECT_NE(lines[4].find(u"41"), std::u16string::npos);
    EXPECT_EQ(lines[1], u"Basic Latin");
    EXPECT_EQ(lines[2], u"Latin capital letter A");
    EXPECT_EQ(lines[5], u"an uppercase letter");

    // A glyph without code points: no code-point line and no general category.
    int32_t unmapped = -1;
    // The loop stops at the first row whose code point is negative, the mark of a glyph without a
    // character. The ASSERT after it guards the RowOf call against -1.
    for (int32_t i = 0; i < fView->ItemCount() && unmapped < 0; ++i) {
        if (fView->RowOf(i)->RowData()->CodePoint() < 0) {
            unmapped = i;
        }
    }
    ASSERT_GE(unmapped, 0);
    const std::array<std::u16string, 6> bare = GlyphHintLines(*fView->RowOf(unmapped), false);
    EXPECT_TRUE(bare[4].empty());
    EXPECT_TRUE(bare[5].empty());

    // Moving over a cell sets the grid's tooltip to the row's hint.
    fView->ScrollNodeIntoView(a);
    QTest::mouseMove(fView->viewport(), fView->ItemRect(a).center());
    EXPECT_EQ(fView->HotItem(), a);
    // The short hint comes from the row's data and is separate from the six lines of the hint
    // window checked below.
    EXPECT_EQ(fView->HotHint(), fView->RowOf(a)->RowData()->GetHint(nullptr));
    EXPECT_EQ(fView->toolTip().toStdU16String(), fView->HotHint());

    // The hint asked for over the cell is the six-line window of that glyph.
    const QPoint pos = fView->ItemRect(a).center();
    // Sending the help event directly avoids waiting for the tooltip delay and fixes the position
    // it refers to.
    QHelpEvent help(QEvent::ToolTip, pos, fView->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(fView->viewport(), &help);
    ASSERT_NE(fView->HintWindow(), nullptr);
    EXPECT_TRUE(fView->HintWindow()->isVisible());
    EXPECT_EQ(fView->HintWindow()->Lines(), lines);
    EXPECT_GE(fView->HintWindow()->width(), 200);
    EXPECT_LE(fView->HintWindow()->width(), 800);
    // The height allows for seven line heights although there are six lines, plus 6 pixels. A line
    // height of 15 gives 111.
    EXPECT_EQ(fView->HintWindow()->height(), 7 * fView->HintWindow()->LineHeight() + 6);
    // Over no cell the hint goes.
    const QPoint off(fView->Columns() * fView->CellWidth() + 2, pos.y());
    QHelpEvent none(QEvent::ToolTip, off, fView->viewport()->mapToGlobal(off));
    QApplication::sendEvent(fView->viewport(), &none);
    // The window object is kept and merely hidden, so it can still be queried after the hint has
    // gone.
    EXPECT_FALSE(fView->HintWindow()->isVisible());
}

TEST_F(GlyphListViewTest, ADragCarriesTheSelectedGlyphIndexes) {
    Click(2);
    Click(5, Qt::ControlModifier);
    const std::unique_ptr<QMimeData> data = fView->CreateDragMimeData();
    ASSERT_TRUE(data->hasFormat(QString::fromLatin1(kGlyphDragMimeType)));
    const QByteArray payload = data->data(QString::fromLatin1(kGlyphDragMimeType));
    // Each selected cell contributes one 32-bit glyph index, so two cells make 8 bytes.
    ASSERT_EQ(payload.size(), 8);
    // Reads four bytes with the lowest first: 0x24 0x01 0x00 0x00 gives 36 + 256 = 292. The cast
    // to uint8_t comes first because a signed char of 0xFF would otherwise widen to 0xFFFFFFFF and
    // overwrite the higher bytes.
    const auto at = [&payload](int aOffset) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(static_cast<uint8_t>(payload[aOffset + i])) << (8 * i);
        }
        return static_cast<int32_t>(value);
    };
    EXPECT_EQ(at(0), fView->RowOf(2)->GlyphIndex());
    EXPECT_EQ(at(4), fView->RowOf(5)->GlyphIndex());
}

TEST_F(GlyphListViewTest, ANewResultSetStartsWithoutSelectionFocusOrHotCell) {
    Click(4);
    QTest::mouseMove(fView->viewport(), fView->ItemRect(4).center());
    // Proves there is a hot cell to lose before the result set is replaced.
    ASSERT_EQ(fView->HotItem(), 4);
    TDejaVu& font = DejaVu();
    fView->SetResultSet(ExecuteCategory(
        font.Categories->RootItem()->FindByName(u"Glyphs")->FindByName(u"Unmapped"), *font.Imported->Font));
    // Cell numbers kept from the old set would point at unrelated glyphs in the new, shorter one,
    // so selection, focus, hot cell and hint all start empty.
    EXPECT_EQ(fView->SelectedCount(), 0);
    EXPECT_EQ(fView->FocusedItem(), -1);
    EXPECT_EQ(fView->HotItem(), -1);
    EXPECT_TRUE(fView->HotHint().empty());
    EXPECT_GT(fView->ItemCount(), 0);
    EXPECT_LT(fView->ItemCount(), 6253);
}

TEST_F(GlyphListViewTest, PlacesCellsByPositionAndKeepsTheSelectionInViewWhenTheCellGrows) {
    const int32_t header = fView->GroupHeaderHeight();
    // On the header: the cell one header height lower.
    EXPECT_EQ(fView->ItemNear(QPoint(90, 2)), 1);
    // ItemNear answers for points on the header too, where ItemAt gives -1. x = 90 is in the
    // second column, hence cell 1 both times.
    EXPECT_EQ(fView->ItemNear(QPoint(90, header + 2)), 1);

    // This is the first cell of row 40, far enough down that the view has to scroll and the group
    // header is out of the way.
    const int32_t target = 40 * fView->Columns();
    fView->ScrollNodeIntoView(target);
    fView->ForceNodeIntoViewByPosition(target, TGlyphListView::TViewPosition::vpTop, 0);
    EXPECT_EQ(fView->ItemRect(target).top(), 0);
    // vpAuto names no definite place, so it is refused with an exception rather than taken as some
    // default.
    EXPECT_THROW(fView->ForceNodeIntoViewByPosition(target, TGlyphListView::TViewPosition::vpAuto, 0),
                 Exception);

    Click(target + 1);
    // Larger cells can mean fewer columns, which moves a glyph to another row. Item 401 is in row
    // 40 with 10 columns but in row 44 with 9. The view must scroll after it to keep the selected
    // row at the top.
    fView->ZoomGrid(TZoomAction::zaZoomIn);
    fView->ZoomGrid(TZoomAction::zaZoomIn);
    EXPECT_EQ(fView->ItemRect(fView->SelectedItems().front()).top(), 0);
}

TEST_F(GlyphListViewTest, GroupHeadersCanBeHidden) {
    // The header is as high as this text in the view's font plus 2, but at least 21. A text height
    // of 17 gives 21, one of 22 gives 24.
    EXPECT_EQ(
        fView->GroupHeaderHeight(),
        std::max(21,
                 fView->fontMetrics().boundingRect(QStringLiteral("VFIOGRTJ$tgkfdvs4~#)MF_=")).height() + 2));
    fView->SetShowGroupHeaders(false);
    EXPECT_EQ(fView->GroupHeaderHeight(), 0);
    // Without the header the first row starts at the top edge, so a point that used to be on the
    // header now hits cell 0.
    EXPECT_EQ(fView->ItemAt(QPoint(1, 1)), 0);
}

TEST(GlyphListViewKeys, QtKeysMapToTheirVirtualKeyCodes) {
    // The expected numbers are Windows virtual-key codes. The keypad flag separates keys that
    // share one Qt key, such as 48 and 96 for the digit 0. Plus and Equal both give 187 off the
    // keypad, and a key without a code gives 0.
    const struct {
        int Key;
        bool Keypad;
        int32_t Code;
    } cases[] = {{Qt::Key_0, false, 48},      {Qt::Key_0, true, 96},       {Qt::Key_Plus, true, 107},
                 {Qt::Key_Plus, false, 187},  {Qt::Key_Equal, false, 187}, {Qt::Key_Minus, true, 109},
                 {Qt::Key_Minus, false, 189}, {Qt::Key_A, false, 65},      {Qt::Key_Left, false, 37},
                 {Qt::Key_F5, false, 116},    {Qt::Key_Delete, false, 46}, {Qt::Key_Dead_Grave, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKeyOfQtKey(c.Key, c.Keypad), c.Code) << c.Key << " " << c.Keypad;
    }
}

TEST(GlyphCellPainter, TagTintsBlendAQuarterOfTheTagOverTheBackground) {
    // Worked for the green channel: (25 x 0 + 75 x 255 + 50) div 100 = 191, which is 0xBF. Red is
    // 255 on both sides and stays 255.
    EXPECT_EQ(BlendTagTint(0xFFFF0000u, 0xFFFFFFFFu), 0xFFFFBFBFu);
    EXPECT_EQ(BlendTagTint(0xFF000000u, 0xFFFFFFFFu), 0xFFBFBFBFu);
    // (25 x 10 + 75 x 20 + 50) div 100 = 18 in every channel; the tint is opaque.
    EXPECT_EQ(BlendTagTint(0x000A0A0Au, 0x00141414u), 0xFF121212u);
    // The last argument is the percentage of the first colour: 80% of 100 is 80, 20% of 100 is 20,
    // and 80% of 255 is 204.
    EXPECT_EQ(MixColors(QColor(100, 0, 255), QColor(0, 100, 0), 80), QColor(80, 20, 204));
}

TEST(GlyphCellPainter, ExportMarksPrefixTheCaption) {
    // Packs the options into a mask in which each sets the bit of its own ordinal, so the order in
    // the list does not matter.
    const auto bits = [](std::initializer_list<TGlyphExportOption> aOptions) {
        uint16_t value = 0;
        for (TGlyphExportOption option : aOptions) {
            value |= static_cast<uint16_t>(1u << static_cast<unsigned>(option));
        }
        return value;
    };
    using enum TGlyphExportOption;
    EXPECT_EQ(ExportPrefix(bits({eoAll})), u"");
    // eoAll outranks the single targets and leaves the caption unmarked.
    EXPECT_EQ(ExportPrefix(bits({eoAll, eoDesktop})), u"");
    EXPECT_EQ(ExportPrefix(bits({eoDesktop})), u"(d) ");
    // The marks come in a fixed order, web before desktop, with the mark for eoNone ahead of both.
    EXPECT_EQ(ExportPrefix(bits({eoDesktop, eoWeb})), u"(w) (d) ");
    EXPECT_EQ(ExportPrefix(bits({eoNone})), u"(x) ");
    EXPECT_EQ(ExportPrefix(bits({eoNone, eoWeb, eoDesktop})), u"(x) (w) (d) ");
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm

namespace qm {
namespace QM_UNITY_ID {
namespace {

// A square of aSize units from the origin.
void AddSquare(TGlyphContainer* aGlyph, double aSize) {
    // With y pointing up the points run clockwise, the direction of a filled outer contour in
    // TrueType. Closing the contour supplies the fourth edge, back to the origin.
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    contour->AddNewPointDouble(0, 0, true);
    contour->AddNewPointDouble(0, aSize, true);
    contour->AddNewPointDouble(aSize, aSize, true);
    contour->AddNewPointDouble(aSize, 0, true);
    contour->SetClosed(true);
    aGlyph->DefaultMaster()->Outline()->Elements().AddPath(std::move(contour));
}

// Cells of a small font: an empty glyph mapped to U+0041, an empty unmapped glyph, a square, a square
// with a note, and an empty unmapped glyph whose name stands for U+0042.
class GlyphCellPainterTest : public qm::testing::FontDataSuite {
protected:
    // One number serves as glyph index, row and cell alike. The names in SetUp and the rows of the
    // result set must keep this order.
    enum : int32_t { kEmptyA, kEmptyUnmapped, kSquare, kNoted, kNamedB, kCount };

    void SetUp() override {
        qm::testing::TestApplication();
        fFont = std::make_unique<TFontContainer>();
        fFont->FontMasters()->AddDefault();
        // With 1000 units to the em, the squares of 600 are as wide as the advance width given to
        // every glyph.
        fFont->GlobalMetrics()->fUnitsPerEm = 1000;
        static const char16_t* const kNames[] = {u"A", u"unmapped", u"square", u"noted", u"B"};
        for (int32_t i = 0; i < kCount; ++i) {
            TGlyphContainer* glyph = fFont->AddGlyph();
            glyph->fName = kNames[i];
            glyph->DefaultMaster()->Metrics()->InitAW(600);
        }
        AddSquare(fFont->Items(kSquare), 600);
        AddSquare(fFont->Items(kNoted), 600);
        fFont->Items(kNoted)->SetGlyphNote(u"note");
        // This is the font's one mapping. The glyph named B gets none, so its name is the sole
        // clue to a character.
        fFont->AddCharacter(0x41, kEmptyA);

        fView = std::make_unique<TGlyphListView>();
        fView->resize(500, 300);
        UseLightPalette(*fView);
        fView->AssignFont(fFont.get());
        // The rows are made by hand, one for each glyph in index order, and the finished set is
        // handed over to the view.
        auto rows = std::make_unique<TResultSet>(true);
        for (int32_t i = 0; i < kCount; ++i) {
            TRow::Create(*rows, fFont->Items(i));
        }
        fView->SetResultSet(std::move(rows));
        fView->SetSampleFont(u"DejaVu Sans");
        fView->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fView.get()));
    }

    // The grey levels of the glyph image of a cell (below the caption strip, inside the border).
    std::vector<int32_t> CellGreys(int32_t aItem) {
        const QImage image = fView->viewport()->grab().toImage();
        const QRect cell = fView->ItemRect(aItem);
        std::vector<int32_t> greys;
        for (int32_t y = cell.top() + fView->Painter().CaptionHeight() + 4; y < cell.bottom() - 2; ++y) {
            for (int32_t x = cell.left() + 2; x < cell.right() - 2; ++x) {
                greys.push_back(qGray(image.pixel(x, y)));
            }
        }
        return greys;
    }

    static int32_t CountIn(const std::vector<int32_t>& aGreys, int32_t aLow, int32_t aHigh) {
        return static_cast<int32_t>(
            std::count_if(aGreys.begin(), aGreys.end(), [&](int32_t g) { return g >= aLow && g <= aHigh; }));
    }

    // Declared before the view, so the font is destroyed after the view that shows it.
    std::unique_ptr<TFontContainer> fFont;
    std::unique_ptr<TGlyphListView> fView;
};

TEST_F(GlyphCellPainterTest, AnEmptyMappedGlyphShowsTheSampleFontsCharacterOnlyWithSamplesOn) {
    ASSERT_GT(fView->Painter().SampleGlyphIndex(0x41), 0);
    ASSERT_TRUE(fView->RowOf(kEmptyA)->RowData()->MissingOutlines());
    // A character the sample font lacks falls back to its question mark.
    EXPECT_EQ(fView->Painter().SampleGlyphIndex(0xE000), fView->Painter().SampleGlyphIndex(u'?'));
    // Sample characters are drawn in a light grey. That none is found before SetShowSamples ties
    // the pixels counted afterwards to the sample.
    EXPECT_EQ(CountIn(CellGreys(kEmptyA), 200, 225), 0);
    fView->SetShowSamples(true);
    EXPECT_GT(CountIn(CellGreys(kEmptyA), 205, 225), 100);
    // Without a code point the name's character shows; without either there is nothing to show.
    EXPECT_GT(CountIn(CellGreys(kNamedB), 205, 225), 100);
    EXPECT_EQ(CountIn(CellGreys(kEmptyUnmapped), 200, 225), 0);
}

TEST_F(GlyphCellPainterTest, AFillTooCloseToTheBackgroundIsOutlinedInAContrastingColour) {
    QPalette dark = fView->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::black);
    fView->setPalette(dark);
    // Black on black: only the outline shows the square, in white.
    EXPECT_GT(CountIn(CellGreys(kSquare), 200, 255), 40);
    // The empty cell has no bright pixel in the same area, so those counted above come from the
    // outline and not from the cell's own decoration.
    EXPECT_EQ(CountIn(CellGreys(kEmptyUnmapped), 200, 255), 0);
}

TEST_F(GlyphCellPainterTest, ASelectedCellOfAnUnfocusedGridUsesTheInactiveColours) {
    QWidget other;
    other.show();
    fView->SetSelected(kSquare, true);
    fView->setFocus();
    QApplication::processEvents();
    // The platform may not grant the focus at all. Both grabs would then show the unfocused state,
    // so the comparison below depends on this flag.
    const bool focused = fView->hasFocus();
    const std::vector<int32_t> withFocus = CellGreys(kSquare);
    other.activateWindow();
    other.setFocus();
    fView->clearFocus();
    QApplication::processEvents();
    ASSERT_FALSE(fView->hasFocus());
    const std::vector<int32_t> withoutFocus = CellGreys(kSquare);
    const std::vector<int32_t> unselected = CellGreys(kEmptyUnmapped);
    if (focused) {
        EXPECT_NE(withFocus, withoutFocus);
    }
    // Compares the last measured pixel of both cells: a selected cell must still differ from an
    // unselected one after the focus has gone.
    EXPECT_NE(withoutFocus.back(), unselected.back());
}

TEST_F(GlyphCellPainterTest, ANotedGlyphsBitmapIsShortenedByTheCaptionHeight) {
    QImage picture(fView->CellWidth(), fView->CellHeight(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    // Paints straight into an image of cell size, after which the painter's bitmap still has the
    // dimensions used for this cell.
    fView->Painter().PaintCell(painter, picture.rect(), *fView->RowOf(kNoted), TCellSelectionState::csNone,
                               false);
    const int32_t caption = fView->Painter().CaptionHeight();
    // One caption height goes to the caption and a second to the note. With a caption of 14 and an
    // image height of 94 the cell is 108 high and the bitmap 80. The width is not reduced.
    EXPECT_EQ(fView->Painter().PaintBitmap().Height(), fView->CellHeight() - 2 * caption);
    EXPECT_EQ(fView->Painter().PaintBitmap().Width(), fView->CellWidth());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
