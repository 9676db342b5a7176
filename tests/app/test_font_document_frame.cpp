// The font document frame in the real main window: the category tree beside the glyph grid, one refresh
// per event batch, the glyph windows it opens and closes, its splitter, and what it refuses while the
// font manager is busy. DejaVu Sans goes through the window's one open routine; a point dragged in the
// glyph window that a double click opens is judged by fontTools after a save, a reopen and an export.

#include "app/main_form.h"
#include "app/overview_rows.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_lists.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/dialog_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/overview/categories.h"
#include "ui/overview/category_frame.h"
#include "ui/overview/glyph_cell_painter.h"
#include "ui/overview/result_set.h"
#include "ui/shell/active_form_event.h"
#include "ui/shell/qt_test_application.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
namespace fs = std::filesystem;

namespace QM_UNITY_ID {
namespace {

// A font of glyph 0 ".notdef" and aCount more named "g1", "g2", ...; glyphs 1 .. aMapped carry a code
// point each (used), the others none (unused).
std::unique_ptr<TTrueTypeFontManager> MakeFont(int32_t aCount, int32_t aMapped) {
    // Builds the font in memory. The file name set further down is only a name, and no file is
    // read from it.
    auto manager = std::make_unique<TTrueTypeFontManager>();
    TFontContainer& font = *manager->FontContainer();
    font.Init(false, 0);
    // Counts glyph 0 in, so aCount 3 gives four glyphs with the indices 0 to 3.
    while (font.Count() < aCount + 1) {
        font.AddGlyph();
    }
    font.Items(0)->SetName(u".notdef");
    for (int32_t i = 1; i < font.Count(); ++i) {
        font.Items(i)->SetName(u"g" + IntToStr(i));
        if (i <= aMapped) {
            // Glyph 1 gets 0x101, glyph 2 gets 0x102 and so on. Glyph 0 never gets a code point
            // here.
            font.AddCharacter(0x100 + i, i);
        }
    }
    manager->SelectedLayerInstance()->SetLayer(font.FontMasters()->DefaultMaster());
    manager->SetFilename(u"/fonts/Test.ttf");
    manager->Project()->SetState(TQMProjectState::psProjectFromFont);
    return manager;
}

// Reads numbers separated by blanks or line ends and stops at the first text that is not a number.
// Empty text gives an empty list, so callers check the size before they index it.
std::vector<double> Numbers(const std::string& aText) {
    std::istringstream in(aText);
    std::vector<double> values;
    for (double v = 0; in >> v;) {
        values.push_back(v);
    }
    return values;
}

// Gives each test a shown main window in a temporary home folder, with message boxes and beeps
// caught by hooks. Tests add fonts with AddFont and reach the grid, the tree and the glyph windows
// through the frame it returns.
class FontDocumentFrame : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        // The Qt application has to exist before the form, as Qt allows no widget without one.
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 900);
        fForm->show();
        QCoreApplication::processEvents();
        // Answers each message box with No and keeps its text, so that no modal box can stop a
        // test that has nobody to click it.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrNo;
        });
        SetMessageBeepHook([this] { ++fBeeps; });
    }
    // The form goes first, while the hooks still catch what it may show on closing, and the queued
    // events run after it. The hooks are then cleared because they capture this fixture, which
    // does not live on after the test.
    void TearDown() override {
        fForm.reset();
        QCoreApplication::processEvents();
        SetMessageBeepHook({});
        SetShowMessageDialogHook({});
        SetFileDialogHook({});
        SetShowDialogHook({});
        qm::testing::TTempHomeFolderTest::TearDown();
    }

    // Returns the frame of the panel added last. The reference is good only until that font is
    // closed.
    TFrameFont& AddFont(int32_t aCount, int32_t aMapped) {
        fForm->AddFontPanel(MakeFont(aCount, aMapped), false);
        return *fForm->FontPanels().Items(fForm->FontPanels().Count() - 1)->FrameFont();
    }
    // Searches the rows the grid shows now, so a glyph outside the chosen category gives -1 just
    // like an unknown name.
    static int32_t CellOfGlyph(const TFrameFont& aFrame, const std::u16string& aName) {
        const TGlyphListView& grid = *aFrame.GlyphListView();
        for (int32_t i = 0; i < grid.ItemCount(); ++i) {
            if (grid.RowOf(i)->Name() == aName) {
                return i;
            }
        }
        return -1;
    }
    // Takes a cell, not a glyph index. The two agree in the fonts of MakeFont while the grid shows
    // all glyphs in their first order. The cell is scrolled in first, because its rectangle is
    // only clickable inside the viewport.
    static void DoubleClick(TFrameFont& aFrame, int32_t aItem) {
        TGlyphListView& grid = *aFrame.GlyphListView();
        grid.ScrollNodeIntoView(aItem);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.ItemRect(aItem).center());
    }
    // Finds the tab by the widget stored in its data, not by its text, as several windows of a
    // glyph can share a title. Gives -1 when the panel has no tab.
    int32_t TabOf(const QWidget* aPanel) const {
        for (int i = 0; i < fForm->DocumentTabs()->count(); ++i) {
            if (fForm->DocumentTabs()->tabData(i).value<QWidget*>() == aPanel) {
                return i;
            }
        }
        return -1;
    }
    std::u16string Path(const char* aName) const { return Utf8ToUtf16((fRoot / aName).string()); }

    // Declared before the form, which is created with it, so that the settings are still there
    // when the form is destroyed.
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
    std::vector<std::u16string> fMessages;
    int32_t fBeeps = 0;
};

TEST(FontDocumentFrameRules, TheSplitterClampsTheCategoryPaneOfANineHundredPixelFrame) {
    struct TCase {
        int32_t Width;
        int32_t Expected;
    };
    // Below 50 the pane closes to 0, from 50 it opens to at least 100, and it ends at a third of
    // the frame, 900 / 3 = 300. The cases 49 and 50 sit on both sides of the first step.
    for (const TCase c : {TCase{40, 0}, TCase{49, 0}, TCase{50, 100}, TCase{60, 100}, TCase{250, 250},
                          TCase{300, 300}, TCase{400, 300}}) {
        EXPECT_EQ(ClampCategoryWidth(96, c.Width, 900), c.Expected) << c.Width;
    }
    // A stored width below 250 starts at 250, scaled.
    for (const TCase c :
         {TCase{-250, 250}, TCase{100, 250}, TCase{249, 250}, TCase{250, 250}, TCase{320, 320}}) {
        EXPECT_EQ(InitialCategoryWidth(96, c.Width), c.Expected) << c.Width;
    }
    // The first argument scales the minimum from a base of 96: 250 * 144 / 96 = 375.
    EXPECT_EQ(InitialCategoryWidth(144, 100), 375);
}

TEST_F(FontDocumentFrame, TheStoredWidthStartsThePaneAndADragIsClampedAndStored) {
    // Must be set before the font is added, since the pane takes its first width from it. 100 is
    // below the minimum, hence the 250 expected next.
    fSettings.OverviewCategoryWidth = 100;
    TFrameFont& frame = AddFont(3, 3);
    EXPECT_EQ(frame.Splitter()->sizes().at(0), 250);

    frame.resize(900, 600);
    QCoreApplication::processEvents();
    QSplitterHandle* handle = frame.Splitter()->handle(1);
    ASSERT_NE(handle, nullptr);
    struct TCase {
        int32_t DragTo;
        int32_t Expected;
    };
    // Taken from the width the frame has after the events, so the limit is right even if the
    // layout did not keep the 900 asked for.
    const int32_t third = frame.width() / 3;
    for (const TCase c : {TCase{400, third}, TCase{60, 100}, TCase{40, 0}, TCase{150, 150}}) {
        // The handle's left edge goes to DragTo.
        const QPoint from = handle->rect().center();
        // The mouse moves by the distance the handle has to go: with the handle at 250, a target
        // of 60 means 190 to the left.
        const QPoint to = from + QPoint(c.DragTo - handle->x(), 0);
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
        EXPECT_EQ(frame.Splitter()->sizes().at(0), c.Expected) << c.DragTo;
        EXPECT_EQ(fSettings.OverviewCategoryWidth, c.Expected) << c.DragTo;
        // Puts the handle back near 250, so that no case starts from a pane the one before has
        // closed.
        frame.Splitter()->setSizes({250, 650});
    }
}

TEST_F(FontDocumentFrame, DejaVuSansShowsEveryGlyphOpensAOnADoubleClickAndItsEditSurvivesASaveAndAReopen) {
    if (!fs::exists(qm::testing::kDejaVuSansPath)) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // Uses the same routine as the window itself, so the font gets its panel, category tree and
    // grid without any help from AddFont.
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TDockPanelFont* panel = fForm->FontPanels().Items(0);
    TFrameFont& frame = *panel->FrameFont();
    TGlyphListView& grid = *frame.GlyphListView();
    ASSERT_NE(frame.FrameCategory()->GetSelectedCategory(), nullptr);
    EXPECT_EQ(frame.FrameCategory()->GetSelectedCategory()->Name(), u"Glyphs");
    EXPECT_EQ(grid.ItemCount(), 6253);

    // The glyph of "l" is dark in its cell and the cell is light beside it.
    QPalette light = grid.palette();
    // Fixed colours make the gray limits below independent of the desktop's theme.
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    grid.setPalette(light);
    const int32_t l = CellOfGlyph(frame, u"l");
    ASSERT_GE(l, 0);
    grid.ScrollNodeIntoView(l);
    // Brings the cell to the top of the viewport, so that it lies wholly inside the grabbed
    // picture. The assertion below stops the test before pixels outside the picture are read.
    grid.ForceNodeIntoViewByPosition(l, TGlyphListView::TViewPosition::vpTop, 0);
    const QRect cell = grid.ItemRect(l);
    const QImage image = grid.viewport()->grab().toImage();
    ASSERT_TRUE(image.rect().contains(cell))
        << cell.top() << " " << cell.left() << " " << image.width() << "x" << image.height();
    // Skips the caption, whose dark text would otherwise count as part of the glyph.
    const int32_t imageTop = cell.top() + grid.Painter().CaptionHeight() + 1;
    int32_t darkest = 255;
    // Despite its name this also ends as the smallest gray found, but in the strip beside the
    // stem. More than 200 there means that not one pixel of the strip is dark.
    int32_t palest = 255;
    // The 4 pixels left out at the edges keep the cell's border out of both strips. Columns 4 to
    // 15 are the empty margin and 30 to 53 the part where the narrow stem of the letter falls.
    for (int32_t y = imageTop + 4; y < cell.bottom() - 4; ++y) {
        for (int32_t x = cell.left() + 4; x < cell.left() + 16; ++x) {
            palest = std::min(palest, qGray(image.pixel(x, y)));
        }
        for (int32_t x = cell.left() + 30; x < cell.left() + 54; ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    EXPECT_LT(darkest, 80);
    EXPECT_GT(palest, 200);

    // A double click on "a" opens its window in the tab right after the font's.
    const int32_t a = CellOfGlyph(frame, u"a");
    ASSERT_GE(a, 0);
    DoubleClick(frame, a);
    ASSERT_EQ(frame.WindowManager().Count(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    // Runs the event loop for a moment, so that pending layout and painting are done before
    // positions in the new window are used.
    QTest::qWait(50);
    TGlyphContainer* glyphA = grid.RowOf(a)->RowData()->GlyphContainer();
    EXPECT_EQ(frame.WindowManager().Items(0).Glyph, glyphA);
    QWidget* window = frame.WindowManager().Items(0).Frame->parentWidget();
    EXPECT_EQ(TabOf(window), TabOf(panel) + 1);
    EXPECT_TRUE(fForm->DocumentTabs()->tabText(TabOf(window)).startsWith(QStringLiteral("a - ")));

    // One on-curve point of "a" dragged on that window's surface: the release commits one move, which the
    // overview takes in one refresh, keeping its selection and scroll position.
    TTrueTypeFontManager& manager = *panel->FontManager();
    // The selection and the scroll position are noted before the drag, to compare them with those
    // after the refresh that the drag causes.
    frame.SelectGlyph(glyphA->GlyphIndex());
    const int32_t scroll = grid.verticalScrollBar()->value();
    TFrameGlyph& glyphWindow = *frame.WindowManager().Items(0).Frame;
    TControllerGlyph& controller = *glyphWindow.Controller();
    // In point mode the press picks up a single point, which the comparison at the end depends on.
    controller.SetSelectionMode(TElementSelectionMode::smPoint);
    TOutlinePath* path = controller.ActiveLayer()->Outline()->Elements()[0]->AsPath();
    ASSERT_NE(path, nullptr);
    int32_t point = 0;
    // Takes the first on-curve point of the first contour, and so expects that contour to have
    // one.
    while (!path->Contour().Items(point)->OnCurve) {
        ++point;
    }
    // A copy, because the point itself moves with the drag and its old place is needed to the end
    // of the test.
    const TCoordinatePoint at = path->Contour().Items(point)->Coordinate;
    const QPoint press(static_cast<int>(std::lround(glyphWindow.UnitsToCanvasX(static_cast<float>(at.X)))),
                       static_cast<int>(std::lround(glyphWindow.UnitsToCanvasY(static_cast<float>(at.Y)))));
    TZtcPaintBox& box = *glyphWindow.PaintBox();
    QTest::mousePress(&box, Qt::LeftButton, {}, press);
    // Ten moves of 3 and -2 pixels end at 30 and -20, the place where the button is released, so
    // the release adds no distance of its own.
    for (int32_t step = 1; step <= 10; ++step) {
        QTest::mouseMove(&box, press + QPoint(3 * step, -2 * step));
        // The drag takes its place at each paint.
        box.grab();
    }
    // Read before the release, while the drag is still going on. The distance is in font units, so
    // it can be added to the point's coordinates. A zero here would make the later checks pass
    // without any move.
    const TPoint diff = controller.DragData()->DiffUnits();
    ASSERT_NE(diff.X, 0);
    const int32_t refreshes = frame.RefreshCount();
    QTest::mouseRelease(&box, Qt::LeftButton, {}, press + QPoint(30, -20));
    EXPECT_EQ(frame.RefreshCount(), refreshes + 1);
    EXPECT_EQ(manager.UndoRedoRepeat()->GetCurrentUndoName(), u"Move Points");
    EXPECT_EQ(frame.SingleSelectedGlyph(), glyphA);
    EXPECT_EQ(grid.verticalScrollBar()->value(), scroll);
    // Walks from the glyph down to the point at each call, so no pointer into the outline is held
    // across an undo or redo.
    const auto pointNow = [&] {
        return glyphA->DefaultMaster()
            ->Outline()
            ->Elements()[0]
            ->AsPath()
            ->Contour()
            .Items(point)
            ->Coordinate;
    };
    EXPECT_EQ(pointNow().X, at.X + diff.X);
    frame.PerformUndo(1);
    EXPECT_EQ(pointNow().X, at.X);
    frame.PerformRedo(1);
    EXPECT_EQ(pointNow().Y, at.Y + diff.Y);

    // Saved, closed, reopened and exported, fontTools finds that point alone moved.
    SetFileDialogHook([&](const TFileDialogRequest&) -> std::optional<std::u16string> { return Path("x"); });
    fForm->Action(QStringLiteral("miFileSaveProjectAs"))->trigger();
    ASSERT_TRUE(fs::exists(fRoot / "x.qmp"));
    fForm->Action(QStringLiteral("miFileClose"))->trigger();
    // With the first panel gone, what is opened next can only come from the saved file.
    ASSERT_EQ(fForm->FontPanels().Count(), 0);
    QCoreApplication::processEvents();
    fForm->OpenFontFile(Path("x.qmp"), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TTrueTypeFontManager& reopened = *fForm->FontPanels().Items(0)->FontManager();
    EXPECT_EQ(fForm->FontPanels().Items(0)->FrameFont()->GlyphListView()->ItemCount(), 6253);
    fs::create_directories(fRoot / "out");
    // The export takes its folder from the project's settings. An empty folder of its own makes
    // the one written file easy to find without knowing its name.
    reopened.Project()->ExportSettings().WriteString(u"options.ttf", u"path", Path("out"));
    reopened.Project()->ExportSettings().WriteString(u"options.ttf", u"psnames", u"2");
    fSettings.FontExportExcludeUnusedGlyphs = false;
    // Accepts dialogs unchanged, so that the export runs through with nobody at the screen.
    SetShowDialogHook([](std::u16string_view, TDialogRequest&) { return mrOk; });
    fForm->ExportActiveFontDesktop(false);
    const std::set<std::string> written = qm::testing::NamesInFolder(fRoot / "out");
    ASSERT_EQ(written.size(), 1u);
    // The script prints the two point counts and then five numbers for each point that differs:
    // its index, the old x and y and the new x and y. An unchanged outline gives 2 numbers, one
    // moved point 7 and two moved points 12.
    const std::vector<double> moved = Numbers(qm::testing::RunPythonScript(
        R"(
import sys
from fontTools.ttLib import TTFont
def points(path):
    font = TTFont(path)
    glyf = font['glyf']
    return list(glyf['a'].getCoordinates(glyf)[0])
plain, edited = points(sys.argv[1]), points(sys.argv[2])
print(len(plain), len(edited))
for i, (p, e) in enumerate(zip(plain, edited)):
    if p != e:
        print(i, p[0], p[1], e[0], e[1])
)",
        {qm::testing::kDejaVuSansPath, (fRoot / "out" / *written.begin()).string()}));
    ASSERT_EQ(moved.size(), 7u) << "one point differs";
    EXPECT_EQ(moved[0], moved[1]);
    // fontTools numbers the points through all contours in a row. The two indices agree because
    // the dragged point is in the first contour.
    EXPECT_EQ(moved[2], point);
    EXPECT_EQ(moved[3], at.X);
    EXPECT_EQ(moved[4], at.Y);
    EXPECT_EQ(moved[5], at.X + diff.X);
    EXPECT_EQ(moved[6], at.Y + diff.Y);
}

TEST_F(FontDocumentFrame, DeletingAGlyphClosesItsWindowsAndLeavesNoRowOfIt) {
    TFrameFont& frame = AddFont(4, 4);
    TGlyphListView& grid = *frame.GlyphListView();
    ASSERT_EQ(grid.ItemCount(), 5);
    TFontContainer& font = *frame.fFontManager->FontContainer();
    // Kept only to compare addresses after the deletion; it must not be followed then.
    TGlyphContainer* g2 = font.Items(2);
    // The same glyph twice gives two windows.
    DoubleClick(frame, 2);
    DoubleClick(frame, 2);
    // A window of another glyph, to show that the deletion closes the windows of glyph 2 alone.
    DoubleClick(frame, 3);
    ASSERT_EQ(frame.WindowManager().Count(), 3);
    EXPECT_NE(frame.WindowManager().Items(0).Frame, frame.WindowManager().Items(1).Frame);
    const int32_t tabs = fForm->DocumentTabs()->count();

    const TResultSet* before = grid.ResultSet();
    frame.SelectGlyph(2);
    const int32_t refreshes = frame.RefreshCount();
    frame.Delete();
    EXPECT_EQ(frame.RefreshCount(), refreshes + 1) << "one rebuild for the batch";
    // The windows are off the list at once and their panels go after the event.
    ASSERT_EQ(frame.WindowManager().Count(), 1);
    // The glyphs behind the deleted one move down by one, so the former glyph 3 is now at index 2
    // and its window still belongs to it.
    EXPECT_EQ(frame.WindowManager().Items(0).Glyph, font.Items(2));
    QCoreApplication::processEvents();
    // One tab of the font and three of glyphs make 4; without the two windows of the deleted glyph
    // 2 are left.
    EXPECT_EQ(fForm->DocumentTabs()->count(), tabs - 2);
    EXPECT_NE(grid.ResultSet(), before);
    EXPECT_EQ(grid.ItemCount(), 4);
    for (int32_t i = 0; i < grid.ItemCount(); ++i) {
        EXPECT_NE(grid.RowOf(i)->RowData()->GlyphContainer(), g2);
    }
}

TEST_F(FontDocumentFrame, AHiddenUnusedCategoryGivesTheGridItsReplacement) {
    // Four named glyphs of which three have a code point leave g4 as the only unused one, so
    // deleting it empties the category.
    TFrameFont& frame = AddFont(4, 3);
    TFrameCategory& tree = *frame.FrameCategory();
    TAbstractCategory* unused = tree.CategoryManager().RootItem()->FindByName(u"Unused");
    ASSERT_NE(unused, nullptr);
    ASSERT_TRUE(unused->Visible());
    tree.Tree()->setCurrentIndex(tree.FindNodeByCategory(unused));
    ASSERT_EQ(tree.GetSelectedCategory(), unused);
    TGlyphListView& grid = *frame.GlyphListView();
    ASSERT_EQ(grid.ItemCount(), 1);
    EXPECT_EQ(grid.RowOf(0)->Name(), u"g4");

    frame.SelectGlyph(4);
    frame.Delete();
    EXPECT_FALSE(unused->Visible());
    TAbstractCategory* shown = tree.GetSelectedCategory();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, unused);
    // Which category takes over is not laid down here; the grid only has to show the rows and the
    // caption of the one the tree has chosen.
    EXPECT_EQ(grid.ItemCount(), shown->Count());
    EXPECT_EQ(grid.ResultSet()->Caption(), shown->DisplayName());
}

TEST_F(FontDocumentFrame, EditOpensWindowsUpToTenAndADoubleClickAlwaysOpensOne) {
    TFrameFont& frame = AddFont(20, 20);
    for (int32_t i = 1; i <= 8; ++i) {
        DoubleClick(frame, i);
    }
    ASSERT_EQ(frame.WindowManager().Count(), 8);
    // Five selected: two open, in selection order right after the font's tab.
    frame.SelectRows({11, 12, 13, 14, 15});
    frame.OpenSelectedGlyphWindows();
    ASSERT_EQ(frame.WindowManager().Count(), 10);
    EXPECT_EQ(frame.WindowManager().Items(8).Glyph->GlyphIndex(), 11);
    EXPECT_EQ(frame.WindowManager().Items(9).Glyph->GlyphIndex(), 12);
    QWidget* fontPanel = fForm->FontPanels().Items(0);
    // New windows go next to the font's tab, in front of the eight opened earlier, and not at the
    // end of the strip.
    EXPECT_EQ(TabOf(frame.WindowManager().Items(8).Frame->parentWidget()), TabOf(fontPanel) + 1);
    EXPECT_EQ(TabOf(frame.WindowManager().Items(9).Frame->parentWidget()), TabOf(fontPanel) + 2);
    EXPECT_TRUE(frame.GlyphGridStates().IsEmpty());
    // With ten open, Edit (also by Enter) opens none; a double click still does.
    frame.OpenSelectedGlyphWindows();
    frame.GlyphListView()->setFocus();
    QTest::keyClick(frame.GlyphListView(), Qt::Key_Return);
    EXPECT_EQ(frame.WindowManager().Count(), 10);
    // A double click is not held to the limit that Edit keeps, so the count goes from 10 to 11.
    DoubleClick(frame, 16);
    EXPECT_EQ(frame.WindowManager().Count(), 11);

    // Closing the font closes its windows.
    fForm->CloseFontPanel(fForm->FontPanels().Items(0), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(fForm->DocumentTabs()->count(), 0);
}

TEST_F(FontDocumentFrame, TheShortBatchesRefreshOnlyWhatTheyTouch) {
    TFrameFont& frame = AddFont(6, 6);
    int32_t selections = 0;
    int32_t elements = 0;
    frame.fGlyphSelectionChanged = [&] { ++selections; };
    frame.fElementSelectionChanged = [&] { ++elements; };
    // The tests send the events by hand, which shows the effect of a single batch without an
    // action that would send others with it.
    TFontContainerEventManager& events = *frame.fFontManager->FontContainer()->Events();
    const int32_t refreshes = frame.RefreshCount();
    const TResultSet* rows = frame.GlyphListView()->ResultSet();

    // An outline selection alone: its event and nothing else.
    events.DispatchGlyphOutlineSelectionChanged(nullptr);
    EXPECT_EQ(elements, 1);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(frame.RefreshCount(), refreshes);
    EXPECT_EQ(frame.GlyphListView()->ResultSet(), rows);

    // A glyph selection from the manager: the grid takes it and keeps its rows.
    frame.fFontManager->SelectedGlyphList()->Clear();
    // Changes the manager's list, not the grid; the grid is brought in line by the event sent
    // below.
    frame.fFontManager->SelectedGlyphList()->SetSelected(3, true);
    frame.fFontManager->SelectedGlyphList()->SetSelected(5, true);
    events.DispatchGlyphSyncSelection();
    // At least one notice is asked for, not an exact number, as taking over several rows may
    // report more than once.
    EXPECT_GE(selections, 1);
    EXPECT_EQ(frame.GlyphListView()->SelectedCount(), 2);
    EXPECT_EQ(frame.BestSelectedGlyph()->GlyphIndex(), 3);
    EXPECT_EQ(frame.RefreshCount(), refreshes);
    // The events of the last batch can still be read after it is over, while the frame no longer
    // counts as dispatching.
    EXPECT_TRUE(frame.InvalidateEvents().Contains(TFontInvalidateEvent::ieGlyphSelection));
    EXPECT_FALSE(frame.InDispatch());
}

TEST_F(FontDocumentFrame, NextAndPreviousGlyphStopWithABeepAtTheEnds) {
    TFrameFont& frame = AddFont(3, 3);
    EXPECT_EQ(frame.NextVisibleGlyph(1), 2);
    EXPECT_EQ(frame.PrevVisibleGlyph(1), 0);
    EXPECT_EQ(fBeeps, 0);
    // At either end the given index comes back and there is one beep, so these two calls make the
    // two beeps. Glyph 3 is the last one, since glyph 0 counts too.
    EXPECT_EQ(frame.NextVisibleGlyph(3), 3);
    EXPECT_EQ(frame.PrevVisibleGlyph(0), 0);
    EXPECT_EQ(fBeeps, 2);
    // A glyph no cell shows: one step on.
    EXPECT_EQ(frame.NextVisibleGlyph(40), 41);
    EXPECT_EQ(frame.PrevVisibleGlyph(40), 39);
    EXPECT_TRUE(frame.IsFirstGlyph(0));
    EXPECT_TRUE(frame.IsLastGlyph(3));
    EXPECT_FALSE(frame.IsLastGlyph(2));
}

TEST_F(FontDocumentFrame, WhileTheManagerIsBusyTheGridShowsItsLastPictureAndRefusesInput) {
    TFrameFont& frame = AddFont(6, 6);
    TGlyphListView& grid = *frame.GlyphListView();
    frame.SelectGlyph(1);
    // Taken before the manager gets busy, as this is the picture the grid has to go on showing.
    const QImage before = grid.viewport()->grab().toImage();
    frame.fFontManager->SetBusy(true);
    // What would change the picture: a new zoom, clicks, a double click and Edit.
    grid.SetGridZoomFactor(2.0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.ItemRect(3).center());
    DoubleClick(frame, 3);
    frame.OpenSelectedGlyphWindows();
    // Another category chosen in the tree leaves the rows as they were.
    const TResultSet* rows = grid.ResultSet();
    TFrameCategory& tree = *frame.FrameCategory();
    const QModelIndex unmapped =
        tree.FindNodeByCategory(tree.CategoryManager().RootItem()->FindByName(u"Unmapped"));
    ASSERT_TRUE(unmapped.isValid());
    tree.Tree()->setCurrentIndex(unmapped);
    EXPECT_EQ(grid.ResultSet(), rows);
    EXPECT_EQ(grid.viewport()->grab().toImage(), before);
    // Still the one glyph selected at the start: the click and the double click on cell 3 had no
    // effect.
    EXPECT_EQ(grid.SelectedCount(), 1);
    EXPECT_EQ(frame.WindowManager().Count(), 0);
    // The direct call is refused as well, with a null result that callers have to expect.
    EXPECT_EQ(frame.OpenGlyphWindow(frame.fFontManager->FontContainer()->Items(2), nullptr, 0), nullptr);
    frame.fFontManager->SetBusy(false);
    // The same double click now opens a window, so it was the busy state that held it back and not
    // a click that missed the cell.
    DoubleClick(frame, 3);
    EXPECT_EQ(frame.WindowManager().Count(), 1);
}

// Counts the events of the active-document message that reach an object.
class TActiveFormChangeCounter : public QObject {
public:
    // Returning false lets each event go on to its object, so that counting does not change what
    // the window does.
    bool eventFilter(QObject*, QEvent* aEvent) override {
        if (aEvent->type() == static_cast<QEvent::Type>(kActiveFormChangeEvent)) {
            ++Count;
        }
        return false;
    }
    int32_t Count = 0;
};

TEST_F(FontDocumentFrame, TheFocusInTheGridAsksTheWindowForTheActiveDocument) {
    TFrameFont& first = AddFont(3, 3);
    TFrameFont& second = AddFont(3, 3);
    // The font added last is the active one, so the focus has to bring about a real change to the
    // first.
    ASSERT_EQ(fForm->ActiveFormInfo().FrameFont(), &second);
    TActiveFormChangeCounter counter;
    fForm->installEventFilter(&counter);
    // The tab strip is not touched: only the focus moves into the first font's grid.
    fForm->FontPanels().Items(0)->show();
    first.GlyphListView()->setFocus();
    // Delivers the queued message while the counter is still installed; the active document is
    // compared only after that.
    QCoreApplication::processEvents();
    fForm->removeEventFilter(&counter);
    EXPECT_GE(counter.Count, 1);
    EXPECT_EQ(fForm->ActiveFormInfo().FrameFont(), &first);
}

TEST_F(FontDocumentFrame, SortingAndGroupingKeepTheSelectionAndTheCommandsFollowIt) {
    TFrameFont& frame = AddFont(5, 5);
    TGlyphListView& grid = *frame.GlyphListView();
    // Starts with nothing selected, where the three commands are off. One row turns on adding a
    // member and importing an image; two rows turn the import off again.
    frame.DeselectSelection();
    EXPECT_FALSE(frame.AllowCutAndCopyToClipboard());
    EXPECT_FALSE(frame.AllowAddCompositeGlyphMember());
    EXPECT_FALSE(frame.AllowImportImage());
    frame.SelectRows({2});
    EXPECT_TRUE(frame.AllowAddCompositeGlyphMember());
    EXPECT_TRUE(frame.AllowImportImage());
    frame.SelectRows({2, 4});
    EXPECT_TRUE(frame.AllowAddCompositeGlyphMember()) << "the shown layer is a master";
    EXPECT_FALSE(frame.AllowImportImage());
    EXPECT_TRUE(frame.AllowCutAndCopyToClipboard());

    frame.ReverseSorting();
    // Glyphs 0 to 5 in reverse put glyph 5 in the first row.
    EXPECT_EQ(grid.RowOf(0)->RowData()->GlyphIndex(), 5);
    EXPECT_EQ(grid.SelectedCount(), 2);
    // The rows have moved, so the cell is looked up by its glyph. Cell 2 would now be glyph 3.
    EXPECT_TRUE(grid.IsSelected(grid.FindGlyph(2)));
    EXPECT_TRUE(grid.IsSelected(grid.FindGlyph(4)));
    frame.SetGroupColumn(TGroupColumn::gcNone);
    EXPECT_EQ(grid.SelectedCount(), 2);
    EXPECT_TRUE(grid.IsSelected(grid.FindGlyph(4)));
    frame.SetSortColumn(TSortColumn::scGlyphName);
    EXPECT_EQ(grid.SelectedCount(), 2);
    EXPECT_TRUE(grid.IsSelected(grid.FindGlyph(2)));
    // The manager's list must agree with the grid after all three changes, since the two could
    // drift apart when the rows are rebuilt.
    EXPECT_EQ(frame.fFontManager->SelectedGlyphList()->Count(), 2);
}

TEST_F(FontDocumentFrame, AGlyphWindowAsksItsOverviewForTheFontsAnswers) {
    TFrameFont& frame = AddFont(3, 3);
    int32_t asked = 0;
    // Stands in for the owner of the overview's answer, counting the questions and giving a value
    // that can be recognised later.
    frame.fAlternateIndex = [&] {
        ++asked;
        return 2;
    };
    DoubleClick(frame, 1);
    ASSERT_EQ(frame.WindowManager().Count(), 1);
    TFrameGlyph& window = *frame.WindowManager().Items(0).Frame;
    QCoreApplication::processEvents();
    // Grabbing the widget paints it at once, so the question is asked before the count is checked.
    window.PaintBox()->grab();
    EXPECT_GE(asked, 1) << "the window's paint asks the overview for the alternate index";
    EXPECT_EQ(frame.AlternateIndex(), 2);
    EXPECT_FALSE(frame.GetScriptLanguageInfo().IsValid());
}

// Global because the destructor that raises it runs after the test has given the manager away and
// can no longer ask it anything.
int32_t gManagersFreed = 0;

class TCountedFontManager : public TTrueTypeFontManager {
public:
    ~TCountedFontManager() override { ++gManagersFreed; }
};

TEST_F(FontDocumentFrame, AClosedFontsManagerIsFreedOnTheMainThreadOnceTheQueuedEventsAreDone) {
    // Built here and not with MakeFont, which returns the plain manager without the counting
    // destructor.
    auto manager = std::make_unique<TCountedFontManager>();
    manager->FontContainer()->Init(false, 0);
    manager->FontContainer()->AddGlyph();
    manager->SetFilename(u"/fonts/Counted.ttf");
    gManagersFreed = 0;
    // The window owns the manager from here on and the local pointer is empty, so the count can
    // only rise through the window's own clean-up.
    TDockPanelFont* panel = fForm->AddFontPanel(std::move(manager), false);
    TFrameFont& frame = *panel->FrameFont();
    DoubleClick(frame, 0);
    ASSERT_EQ(frame.WindowManager().Count(), 1);
    ASSERT_TRUE(fForm->CloseFontPanel(panel, true));
    // The tab disappears at once, but the manager has to last until the queued events have run:
    // the count is 0 before processEvents and 1 after it. Freeing it during the close would leave
    // those events with a dead pointer.
    EXPECT_EQ(fForm->DocumentTabs()->count(), 0);
    EXPECT_EQ(gManagersFreed, 0) << "views may still name it while the events queued now run";
    QCoreApplication::processEvents();
    EXPECT_EQ(gManagersFreed, 1);
}

} // namespace
} // namespace QM_UNITY_ID
