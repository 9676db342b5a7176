// A glyph window of the main window as a user works in it: DejaVu Sans opened through File > Open's
// routine, "a" opened as the overview's double click does, an on-curve point dragged with the mouse on
// the real surface (nothing recorded until the release, then "Move Points"), undone, redone, saved,
// closed, reopened and exported; fontTools sees that one point alone moved, by the drag's units, and OTS
// accepts the font. The surface's pixels: white around the glyph, the stem of "l" dark, the node pictures
// at the points of "a" in point mode only.

#include "app/main_form.h"

#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "foundation/undo_history.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "ui/glyphedit/controller_glyph.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/glyphedit/paint_box.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

// Fixture for the glyph window tests: SetUp shows the main window and opens DejaVu Sans as font
// panel 0, and the tests drive it through real key, mouse and menu events. Message boxes never
// appear; their texts land in fMessages. OpenGlyph gives the frame under test, Pixel turns font
// units into a place to click or sample, Shot takes the picture, and Export writes a font file
// that other programs can read.
class MainWindowGlyph : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        // The skip ends SetUp here and the test body doesn't run, but TearDown still does; it then
        // meets a null fForm, which reset() accepts.
        if (!fs::exists(qm::testing::kDejaVuSansPath)) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        // The pixel checks lean on these two settings: the background has to be light for the
        // corner to read as white, and a fill with alpha 255 lets none of it through the stem.
        fSettings.ForceLightGlyphBackground = true;
        fSettings.GlyphFillAlpha = 255;
        fSettings.FontExportExcludeUnusedGlyphs = false;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 900);
        fForm->show();
        QCoreApplication::processEvents();
        // Any message is answered with No and kept, so a test can go on without a modal dialog and
        // check afterwards that nothing was asked.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrNo;
        });
        fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
        // A fatal failure in SetUp keeps the test body from running, so each test may take panel 0
        // for granted.
        ASSERT_EQ(fForm->FontPanels().Count(), 1);
    }
    void TearDown() override {
        // The form goes first, while the message hook and fMessages still exist, so a message
        // raised during its destruction is still caught by the hook.
        fForm.reset();
        SetShowMessageDialogHook({});
        SetFileDialogHook({});
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    // Looked up anew at each call, so it still gives the right manager after the font was closed
    // and reopened. At least one font panel must be open.
    TTrueTypeFontManager& Manager() { return *fForm->FontPanels().Items(0)->FontManager(); }
    // The glyph's window, opened as the overview's double click opens it.
    TFrameGlyph& OpenGlyph(const std::u16string& aName) {
        // The checks here are EXPECT and not ASSERT because a fatal assertion can't be used in a
        // function that returns a value. Passing a name the font lacks therefore records a failure
        // and carries on.
        const int32_t index = Manager().FontContainer()->GlyphIndexByName(aName);
        EXPECT_GE(index, 0);
        TDockPanelGlyph* panel = fForm->OpenGlyphWindow(fForm->FontPanels().Items(0)->FrameFont(), index);
        EXPECT_NE(panel, nullptr);
        // Mouse events and pixel positions need a window that is really on screen and laid out,
        // hence the wait and the event round before the frame is handed out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
        QCoreApplication::processEvents();
        return *panel->FrameGlyph();
    }
    // Font units to the nearest pixel of the paint box, with the view as it is at the call. A
    // canvas position of 100.6, 41.2 gives pixel 101, 41. Ask again after anything that scrolls or
    // zooms.
    static QPoint Pixel(TFrameGlyph& aFrame, double x, double y) {
        return {static_cast<int>(std::lround(aFrame.UnitsToCanvasX(static_cast<float>(x)))),
                static_cast<int>(std::lround(aFrame.UnitsToCanvasY(static_cast<float>(y))))};
    }
    // grab() makes the widget paint itself now, so the picture shows the current state without
    // waiting for a paint event. The fixed ARGB32 format lets pixels be compared as plain numbers.
    static QImage Shot(TFrameGlyph& aFrame) {
        return aFrame.PaintBox()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    int32_t UndoCount() { return Manager().UndoRedoRepeat()->UndoCount(); }
    // Exports the active font into the folder aName; the file written.
    std::string Export(const std::string& aName) {
        // Use a new folder name for each export: the result is found by listing the folder, which
        // must hold exactly one file. The key press goes to the main window and exports with the
        // path set just before. An empty string comes back when nothing was written, so callers
        // check for it.
        fs::create_directories(fRoot / aName);
        Manager().Project()->ExportSettings().WriteString(u"options.ttf", u"path",
                                                          Utf8ToUtf16((fRoot / aName).string()));
        Manager().Project()->ExportSettings().WriteString(u"options.ttf", u"psnames", u"2");
        QTest::keyClick(fForm.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        const std::set<std::string> written = qm::testing::NamesInFolder(fRoot / aName);
        EXPECT_EQ(written.size(), 1u);
        return written.empty() ? std::string() : (fRoot / aName / *written.begin()).string();
    }

    // Declared before fForm and so destroyed after it; the form is created with these settings.
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
    std::vector<std::u16string> fMessages;
};

// Coordinates, in font units, of the on-curve points of all paths in the layer, in element and
// then contour order. Elements that are not paths give null from AsPath and are passed over.
std::vector<TCoordinatePoint> OnCurvePoints(TGlyphLayerNew& aLayer) {
    std::vector<TCoordinatePoint> points;
    TOutlineElements& elements = aLayer.Outline()->Elements();
    for (int32_t e = 0; e < elements.Count(); ++e) {
        if (TOutlinePath* path = elements[e]->AsPath()) {
            for (int32_t i = 0; i < path->Contour().Count(); ++i) {
                if (path->Contour().Items(i)->OnCurve) {
                    points.push_back(path->Contour().Items(i)->Coordinate);
                }
            }
        }
    }
    return points;
}

TEST_F(MainWindowGlyph, APointDraggedWithTheMouseIsOneMoveThatSurvivesSaveReopenAndExport) {
    // The baseline is exported by the same exporter before any edit, not taken from the installed
    // font, so changes the exporter itself makes can't be mistaken for the drag.
    const std::string plain = Export("plain");
    TFrameGlyph& frame = OpenGlyph(u"a");
    TControllerGlyph& controller = *frame.Controller();
    ASSERT_TRUE(fForm->ActiveFormInfo().IsGlyph());
    controller.SetSelectionMode(TElementSelectionMode::smPoint);
    TOutlinePath* path = controller.ActiveLayer()->Outline()->Elements()[0]->AsPath();
    ASSERT_NE(path, nullptr);
    int32_t index = 0;
    // Relies on the contour having an on-curve point; the index found is used again for the checks
    // after the drag and in the exported font.
    while (!path->Contour().Items(index)->OnCurve) {
        ++index;
    }
    // A copy, not a reference: the point itself is about to move, and this is the position undo
    // must bring back.
    const TCoordinatePoint at = path->Contour().Items(index)->Coordinate;
    const QPoint press = Pixel(frame, at.X, at.Y);
    TZtcPaintBox& box = *frame.PaintBox();
    const int32_t undo = UndoCount();
    QTest::mousePress(&box, Qt::LeftButton, {}, press);
    EXPECT_TRUE(box.hasFocus());
    // Ten small moves instead of one jump. The last step is at 3 * 10, -2 * 10, which is the 30,
    // -20 of the release below, so the release adds no movement of its own.
    for (int32_t step = 1; step <= 10; ++step) {
        QTest::mouseMove(&box, press + QPoint(3 * step, -2 * step));
        // The picture is thrown away; taking it makes the surface paint in the middle of the drag,
        // which must not record anything either.
        Shot(frame);
        EXPECT_EQ(UndoCount(), undo) << "nothing is recorded while the drag lasts";
    }
    ASSERT_EQ(controller.GlyphMode(), TGlyphMode::GM_MovePointsStarted);
    // Read before the release, while the drag is still running, and kept as the expected distance
    // for the point, the redo and the export. Both parts must differ from 0, or the later checks
    // would pass for a point that never moved.
    const TPoint diff = controller.DragData()->DiffUnits();
    EXPECT_NE(diff.X, 0);
    EXPECT_NE(diff.Y, 0);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, press + QPoint(30, -20));
    ASSERT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(Manager().UndoRedoRepeat()->GetCurrentUndoName(), u"Move Points");
    // Walks down from the controller at each call, so no pointer into the outline is kept across
    // undo and redo.
    const auto pointNow = [&] {
        return controller.ActiveLayer()
            ->Outline()
            ->Elements()[0]
            ->AsPath()
            ->Contour()
            .Items(index)
            ->Coordinate;
    };
    EXPECT_EQ(pointNow().X, at.X + diff.X);
    EXPECT_EQ(pointNow().Y, at.Y + diff.Y);

    EXPECT_TRUE(fForm->Action(QStringLiteral("miEditUndo"))->isEnabled());
    fForm->Action(QStringLiteral("miEditUndo"))->trigger();
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(pointNow().X, at.X);
    EXPECT_EQ(pointNow().Y, at.Y);
    fForm->Action(QStringLiteral("miEditRedo"))->trigger();
    EXPECT_EQ(pointNow().X, at.X + diff.X);

    // The answer has no extension, yet the file expected below is a.qmp.
    SetFileDialogHook([&](const TFileDialogRequest&) -> std::optional<std::u16string> {
        return Utf8ToUtf16((fRoot / "a").string());
    });
    fForm->Action(QStringLiteral("miFileSaveProjectAs"))->trigger();
    ASSERT_TRUE(fs::exists(fRoot / "a.qmp"));
    // After the close only the copied values index and diff are used, no longer frame, controller
    // or pointNow.
    fForm->Action(QStringLiteral("miFileClose"))->trigger();
    ASSERT_EQ(fForm->FontPanels().Count(), 0);
    EXPECT_TRUE(fMessages.empty()) << "a saved project closes without a question";
    // The entry at position 0 is the project just saved. Reopening it makes the second export
    // depend on what the project file kept, not on the edit in memory.
    fForm->ReopenMenu()->findChild<QAction*>(QStringLiteral("miReopenProject0"))->trigger();
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    const std::string edited = Export("edited");
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(edited.empty());
    // The tool's exit status is the verdict, 0 meaning accepted; its output is dropped. The quotes
    // keep a path with spaces as one argument.
    EXPECT_EQ(std::system(("ots-sanitize '" + edited + "' > /dev/null").c_str()), 0) << edited;

    const std::vector<std::string> lines =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(R"(
import sys
from fontTools.ttLib import TTFont
def points(path):
    glyf = TTFont(path)['glyf']
    return list(glyf['a'].coordinates)
plain, edited = points(sys.argv[1]), points(sys.argv[2])
print(len(plain), len(edited))
for i, (p, e) in enumerate(zip(plain, edited)):
    if p != e:
        print(i, e[0] - p[0], e[1] - p[1])
)",
                                                                    {plain, edited}));
    // The script prints the two point counts first and then one line for each differing point, so
    // two lines mean exactly one point moved.
    ASSERT_EQ(lines.size(), 2u) << "one point differs";
    const std::vector<double> counts = qm::testing::OracleNumbers(lines[0]);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0], counts[1]);
    const std::vector<double> moved = qm::testing::OracleNumbers(lines[1]);
    ASSERT_EQ(moved.size(), 3u);
    // fontTools numbers the points of all contours in one run. The two indexes agree because the
    // dragged path is element 0; in a second contour after one of 20 points, index 3 would be
    // listed as 23.
    EXPECT_EQ(moved[0], index);
    EXPECT_EQ(moved[1], diff.X);
    EXPECT_EQ(moved[2], diff.Y);
}

TEST_F(MainWindowGlyph, TheSurfaceIsWhiteTheStemDarkAndTheNodesShowInPointModeOnly) {
    TFrameGlyph& l = OpenGlyph(u"l");
    const QImage shot = Shot(l);
    // The top right corner lies outside the glyph, and the value is opaque white in ARGB.
    EXPECT_EQ(shot.pixel(shot.width() - 1, 0), 0xFFFFFFFFu);
    const QPoint stem = Pixel(l, 285, 778);
    // Reading a pixel outside the image gives no meaningful colour, so the position is checked
    // first.
    ASSERT_TRUE(shot.rect().contains(stem));
    const QRgb dark = shot.pixel(stem);
    EXPECT_EQ(qAlpha(dark), 255);
    EXPECT_LT(qRed(dark), 0x30);
    EXPECT_LT(qGreen(dark), 0x30);

    TFrameGlyph& a = OpenGlyph(u"a");
    TControllerGlyph& controller = *a.Controller();
    controller.SetSelectionMode(TElementSelectionMode::smElement);
    // Both pictures come from the same window with only the selection mode changed between them,
    // so a differing pixel is due to the mode.
    const QImage elementMode = Shot(a);
    controller.SetSelectionMode(TElementSelectionMode::smPoint);
    const QImage pointMode = Shot(a);
    const std::vector<TCoordinatePoint> points = OnCurvePoints(*controller.ActiveLayer());
    ASSERT_FALSE(points.empty());
    for (const TCoordinatePoint& p : points) {
        const QPoint c = Pixel(a, p.X, p.Y);
        int32_t changed = 0;
        // A square of 9 by 9 pixels around the point: for a node at 100, 200 it covers x 96 to 104
        // and y 196 to 204. At least 5 of the 81 pixels must differ, so a stray pixel isn't taken
        // for a node picture.
        for (int32_t y = c.y() - 4; y <= c.y() + 4; ++y) {
            for (int32_t x = c.x() - 4; x <= c.x() + 4; ++x) {
                changed += pointMode.pixel(x, y) != elementMode.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_GT(changed, 4) << p.X << ", " << p.Y;
    }
    // Between the nodes the two pictures agree: the nodes are all that point mode adds.
    EXPECT_EQ(pointMode.pixel(pointMode.width() - 1, pointMode.height() - 1),
              elementMode.pixel(elementMode.width() - 1, elementMode.height() - 1));
}

TEST_F(MainWindowGlyph, TheClipboardCommandsReachTheActiveGlyphWindow) {
    TFrameGlyph& frame = OpenGlyph(u"a");
    TControllerGlyph& controller = *frame.Controller();
    ASSERT_TRUE(fForm->ActiveFormInfo().IsGlyph());
    controller.SetSelectionMode(TElementSelectionMode::smPoint);
    TOutlinePath* path = controller.ActiveLayer()->Outline()->Elements()[0]->AsPath();
    // Counted before the deletion; the last check fetches the path again and expects one point
    // fewer.
    const int32_t points = path->Contour().Count();
    int32_t index = 0;
    while (!path->Contour().Items(index)->OnCurve) {
        ++index;
    }
    // A click selects the point; the menus follow at the release.
    const TCoordinatePoint at = path->Contour().Items(index)->Coordinate;
    QTest::mouseClick(frame.PaintBox(), Qt::LeftButton, {}, Pixel(frame, at.X, at.Y));
    ASSERT_EQ(controller.NumberOfSelectedPoints(), 1);
    // Taken after the click, so that only what Delete records is counted.
    const int32_t undo = UndoCount();
    EXPECT_TRUE(fForm->Action(QStringLiteral("miEditDelete"))->isEnabled());
    EXPECT_TRUE(frame.PaintBox()->hasFocus());
    fForm->Action(QStringLiteral("miEditDelete"))->trigger();
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(Manager().UndoRedoRepeat()->GetCurrentUndoName(), u"Delete Points");
    EXPECT_EQ(controller.ActiveLayer()->Outline()->Elements()[0]->AsPath()->Contour().Count(), points - 1);
}

} // namespace
} // namespace QM_UNITY_ID
