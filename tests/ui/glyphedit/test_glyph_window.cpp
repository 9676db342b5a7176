// The glyph window as a user meets it, on Qt's offscreen platform: a click focuses the surface and tells
// the main window; the keys stay on the surface; the zoom clamps; Ctrl+wheel zooms about the mouse and
// back; a narrow window disables its scroll bar; the captions; a drop of a picture and a font; a paste in
// the text tool; a busy font freezes the surface; a paint that keeps failing is reported once; the
// screen cursor is always given back; a drag's pictures, drawn again only where its elements move, are
// those of whole repaints.

#include "glyph_edit_fixture.h"

#include "actions/action_base.h"
#include "actions/outline_actions.h"
#include "document/clipboard_utils.h"
#include "document/project.h"
#include "fontcontainer/color_glyphs.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_importer.h"
#include "foundation/exception_handler.h"
#include "outline/layer_selection.h"
#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/temp_folder.h"
#include "support/test_actions.h"
#include "ui/glyphedit/glyph_edit_painter.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/glyphedit/tool_cursors.h"
#include "ui/shell/active_form_event.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/screen_cursors.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// GlyphWindowDrag imports this font; the drop tests just hand its path over as an example of a
// font file.
constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Counts the requests to find the active document again.
class TActiveFormCounter : public QObject {
public:
    // Installed on the host widget, the filter sees the event before the host does. Returning true
    // ends its delivery there, so a request is counted once and goes no further.
    bool eventFilter(QObject* aObject, QEvent* aEvent) override {
        if (aEvent->type() == static_cast<QEvent::Type>(kActiveFormChangeEvent)) {
            ++fCount;
            return true;
        }
        return QObject::eventFilter(aObject, aEvent);
    }
    int32_t fCount = 0;
};

// Error reports go to the test's own home folder.
class GlyphWindow : public qm::testing::TTempHomeFolderTest {
protected:
    // The order matters: the cursors are built from pixmaps, which need the application object,
    // and the font is filled before a window can open on one of its glyphs. The action classes
    // registered last stand in for the real ones, so a test that wants the real effect has to take
    // them out of fScope again.
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        RegisterToolCursors();
        qm::testing::MakeSmallGlyphFont(*fManager.FontContainer());
        // The pixel tests expect a white view, so the background must not follow the colours of
        // the desktop.
        fSettings.ForceLightGlyphBackground = true;
        fManager.SetAppSettings(&fSettings);
        // The hook answers in place of a modal dialog, which would wait for a user for ever. Each
        // text is kept for the test to compare, and fAnswer is read at the time of the call, so a
        // test can change it between two questions.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return fAnswer;
        });
        fHost = std::make_unique<QWidget>();
        fHost->resize(800, 600);
        auto* layout = new QVBoxLayout(fHost.get());
        // A second widget that can take the focus: the tests move the focus here to see it enter
        // or leave the glyph window.
        fEdit = new QLineEdit(fHost.get());
        layout->addWidget(fEdit);
        fHost->installEventFilter(&fActiveForm);
        // The imports and the pasted contours are recorded, with what they were handed.
        using TImport =
            qm::testing::TCapturedAction<qm::testing::TTestRecordingActionOf<TActionOutlineImportFromFiles>>;
        fScope.Register(
            TActionType::atOutlineImportFromFiles,
            [this](TFontContainer* aFont, TSelectionTarget aTarget) -> std::unique_ptr<TActionBase> {
                return std::make_unique<TImport>(
                    aFont, TActionType::atOutlineImportFromFiles, aTarget, [this](TActionBase& aAction) {
                        // The file list is copied into the fixture, so a test can compare it after
                        // the drop without holding on to the action.
                        fImported = static_cast<TActionOutlineImportFromFiles&>(aAction).fFiles;
                    });
            });
        fScope.Register(
            TActionType::atOutlineAddElements,
            qm::testing::TestActionFactory<qm::testing::TTestRecordingActionOf<TActionOutlineAddElements>>(
                TActionType::atOutlineAddElements));
    }
    void TearDown() override {
        // The host goes first and takes its docked windows along while the manager and the message
        // hook still exist. The hook captures this fixture, so it is cleared before the fixture
        // ends.
        fHost.reset();
        SetShowMessageDialogHook({});
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    // A window on glyph aIndex (none for -1), docked in the host and shown.
    TFrameGlyph& Open(int32_t aIndex) {
        // The host owns the panel as its Qt parent. A second call docks another window beside the
        // first: Frame() and Box() then mean the new one, while a reference returned earlier stays
        // good.
        fPanel = new TDockPanelGlyph(fHost.get(), nullptr, &fManager, aIndex);
        fHost->layout()->addWidget(fPanel);
        fHost->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(fHost.get()));
        // The frame is initialised once the host is exposed and the layout has given the surface
        // its size, which the ranges and the fitted zoom depend on. The events this posts are
        // delivered before a test starts to measure.
        Frame().Initialize();
        QCoreApplication::processEvents();
        return Frame();
    }
    TFrameGlyph& Frame() { return *fPanel->FrameGlyph(); }
    TZtcPaintBox& Box() { return *Frame().PaintBox(); }
    int32_t UndoCount() { return fManager.UndoRedoRepeat()->UndoCount(); }
    // The whole font as the project stream holds it, so two calls compare equal only if an undo
    // has restored everything that is saved and not just the outline under test.
    std::vector<uint8_t> ProjectBytes() {
        TMemoryStream stream;
        fManager.FontContainer()->SaveToProjectStreamEx(stream);
        return stream.ToBytes();
    }
    // Grabbing renders the widget at once, so each call runs a paint even when no update is
    // pending; the paint failure test counts on that. The fixed format makes pixel values and
    // whole images comparable.
    QImage Shot() { return Box().grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    // The font unit under a surface pixel.
    TPointF UnitAt(const QPoint& aPixel) {
        return Frame().CanvasPointToUnits({static_cast<float>(aPixel.x()), static_cast<float>(aPixel.y())});
    }
    // The delta is the wheel's angle in Qt's measure, where 120 is one notch; the pixel delta
    // stays null, as for a plain mouse wheel. The event is sent, not posted, so its effect can be
    // read right after the call.
    void Wheel(const QPoint& aAt, int32_t aDelta, Qt::KeyboardModifiers aModifiers) {
        QWheelEvent event(QPointF(aAt), QPointF(Box().mapToGlobal(aAt)), QPoint(), QPoint(0, aDelta),
                          Qt::NoButton, aModifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&Box(), &event);
    }
    // A drop of the files on the surface; whether the surface took the drag.
    bool Drop(const std::vector<QString>& aFiles) {
        // The events keep a plain pointer to the data, so it has to outlive both of them.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : aFiles) {
            urls << QUrl::fromLocalFile(file);
        }
        data.setUrls(urls);
        const QPoint at(200, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Box(), &enter);
        // As in a real drag, a surface that refuses the drag on entry never gets the drop. False
        // can thus mean a refusal at either of the two steps.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Box(), &drop);
        return drop.isAccepted();
    }

    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::unique_ptr<QWidget> fHost;
    QLineEdit* fEdit = nullptr;
    // Owned by fHost through its Qt parent, and the last one opened. A test that deletes the panel
    // itself also sets this to null.
    TDockPanelGlyph* fPanel = nullptr;
    TActiveFormCounter fActiveForm;
    std::vector<std::u16string> fMessages;
    // What the message hook returns for the next dialog; the search test sets it to Yes or No for
    // each case.
    TModalResult fAnswer = mrOk;
    // Holds the registered action classes; registering an empty factory for a type brings its real
    // action back.
    TActionClassScope fScope;
    std::vector<std::u16string> fImported;
};

TEST_F(GlyphWindow, AClickFocusesTheSurfaceTellsTheWindowAndTheKeysStayThere) {
    TFrameGlyph& frame = Open(1);
    // The focus starts outside the glyph window and the pending events are delivered before the
    // count is read, so the one request counted later can come from the click alone.
    fEdit->setFocus();
    QCoreApplication::processEvents();
    const int32_t before = fActiveForm.fCount;
    QTest::mouseClick(&Box(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(Box().hasFocus());
    QCoreApplication::processEvents();
    EXPECT_EQ(fActiveForm.fCount, before + 1) << "the focus entering the window asks once";
    // The focus given to the window goes to its surface.
    fEdit->setFocus();
    // The panel itself must not keep the focus, since the keys are handled by the surface; it
    // passes the focus on at once, without the event loop.
    fPanel->setFocus();
    EXPECT_TRUE(Box().hasFocus());
    // Tab and the arrows reach the surface instead of moving the focus.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Left, Qt::Key_Down, Qt::Key_Escape}) {
        QTest::keyClick(&Box(), key);
        EXPECT_TRUE(Box().hasFocus()) << key;
    }
    // The rulers' and the scroll bars' panels are shown around the surface, which covers the rest.
    EXPECT_TRUE(frame.ScrollBarWidth()->isVisible());
    EXPECT_TRUE(frame.ScrollBarHeight()->isVisible());
    EXPECT_TRUE(frame.ScrollBarWidth()->isEnabled());
    EXPECT_EQ(frame.findChild<QWidget*>(QStringLiteral("pnlRulerTop"))->height(), 18);
    EXPECT_EQ(frame.findChild<QWidget*>(QStringLiteral("pnlRulerLeft"))->width(), 18);
    EXPECT_EQ(frame.findChild<QWidget*>(QStringLiteral("pnlScrollbarRight"))->width(), 16);
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(shot.width() - 1, 0), 0xFFFFFFFFu) << "the surface paints a white view";
    // Counts the pixels with less than half of full red. A hundred of them is far below what an
    // outline draws, so the test depends on neither line width nor smoothing.
    int32_t dark = 0;
    for (int32_t y = 0; y < shot.height(); ++y) {
        for (int32_t x = 0; x < shot.width(); ++x) {
            dark += qRed(shot.pixel(x, y)) < 0x80 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100) << "the glyph's outline is drawn";
    // Without the ruler and scroll-bar settings their panels go.
    fSettings.ShowRulers = false;
    fSettings.ShowScrollbars = false;
    frame.UpdateUI();
    EXPECT_FALSE(frame.ScrollBarWidth()->isVisible());
    EXPECT_FALSE(frame.findChild<QWidget*>(QStringLiteral("pnlRulerTop"))->isVisible());
}

TEST_F(GlyphWindow, TheZoomIsClampedAndAnUnchangedZoomFiresNothing) {
    TFrameGlyph& frame = Open(1);
    std::vector<double> zooms;
    frame.fUpdateZoomFactor = [&](double aZoom) { zooms.push_back(aZoom); };
    struct TCase {
        double Request;
        double Expected;
        bool Fires;
    };
    // The cases run in this order on one window, and each starts from the zoom the last one left.
    // 500 × 1.25 = 625 is limited to 500, which is the zoom already, so nothing fires; the same
    // holds for 0.001 after 0.00001.
    for (const TCase& c : {TCase{1000, 500, true}, TCase{500 * 1.25, 500, false}, TCase{0.00001, 0.001, true},
                           TCase{0.001, 0.001, false}, TCase{2, 2, true}, TCase{2, 2, false}}) {
        zooms.clear();
        frame.SetActualZoomFactor(c.Request, true);
        // Compared as floats, since the zoom is limited in single precision and 0.001 as a double
        // differs from the stored value.
        EXPECT_FLOAT_EQ(static_cast<float>(frame.ActualZoomFactor()), static_cast<float>(c.Expected))
            << c.Request;
        EXPECT_EQ(zooms.size(), c.Fires ? 1u : 0u) << c.Request;
    }
    EXPECT_FALSE(frame.Controller()->AutoCenterAndZoomGlyph) << "the user's zoom stops the fit";
}

TEST_F(GlyphWindow, CtrlWheelUpThenDownKeepsTheZoomAndTheUnitUnderTheMouse) {
    TFrameGlyph& frame = Open(1);
    const double zoom = frame.ActualZoomFactor();
    // A point off the centre on both axes: zooming about the centre instead of the mouse would
    // move the unit under it far beyond the tolerance.
    const QPoint m(Box().width() / 4, Box().height() / 3);
    const TPointF unit = UnitAt(m);
    // Half notches add up to one.
    Wheel(m, 60, Qt::ControlModifier);
    EXPECT_EQ(frame.ActualZoomFactor(), zoom);
    // The second 60 completes the 120 of one notch. A notch up divides the zoom by 0.8, so 0.2
    // would become 0.25, and a notch down multiplies it by 0.8 and gives 0.2 back.
    Wheel(m, 60, Qt::ControlModifier);
    EXPECT_NEAR(frame.ActualZoomFactor(), zoom / 0.8, zoom * 1e-6);
    const TPointF inUnit = UnitAt(m);
    // Up to the rounding of the zoom point and of the two scroll positions, each half a pixel.
    EXPECT_NEAR(inUnit.X, unit.X, 2.5 / frame.ActualZoomFactor());
    EXPECT_NEAR(inUnit.Y, unit.Y, 2.5 / frame.ActualZoomFactor());
    Wheel(m, -120, Qt::ControlModifier);
    EXPECT_NEAR(frame.ActualZoomFactor(), zoom, zoom * 1e-6);
    const TPointF back = UnitAt(m);
    EXPECT_NEAR(back.X, unit.X, 2.5 / zoom);
    EXPECT_NEAR(back.Y, unit.Y, 2.5 / zoom);

    // Without Ctrl the wheel scrolls by a third of the large step: vertically, with Shift horizontally.
    const int32_t v = frame.ScrollBarHeight()->value();
    const int32_t h = frame.ScrollBarWidth()->value();
    // The two directions have opposite signs: -120 raises the vertical value, while +120 with
    // Shift raises the horizontal one. The last check shows that Shift leaves the vertical bar
    // alone.
    Wheel(m, -120, Qt::NoModifier);
    EXPECT_EQ(frame.ScrollBarHeight()->value(), v + 66);
    Wheel(m, 120, Qt::ShiftModifier);
    EXPECT_EQ(frame.ScrollBarWidth()->value(), h + 66);
    EXPECT_EQ(frame.ScrollBarHeight()->value(), v + 66);
    // The scroll bars are the view: moving one moves the glyph.
    const TPointF before = UnitAt(m);
    // One step of the bar is one pixel, so 20 steps move the unit under a fixed pixel by 20 /
    // zoom. Nothing is rounded on the way, hence the narrow tolerance.
    frame.ScrollBarWidth()->setValue(frame.ScrollBarWidth()->value() + 20);
    EXPECT_NEAR(UnitAt(m).X - before.X, 20 / frame.ActualZoomFactor(), 1e-3);
}

TEST_F(GlyphWindow, AWindowNarrowerThanTheRangeHasADisabledBarAtZero) {
    TFrameGlyph& frame = Open(1);
    // At 0.001 the whole unit range, 16.384 + 16.383, is less than 33 pixels wide, so the surface
    // shows all of it and the bar has nothing to scroll. The bar then rests at 0 in 0 … 1 until a
    // larger zoom gives it a range again.
    frame.SetActualZoomFactor(0.001, true);
    // min = Round(0.001 × -16384 + (3 × W) div 8) is not below max for any W above 86.
    ASSERT_GT(Box().width(), 86);
    EXPECT_FALSE(frame.ScrollBarWidth()->isEnabled());
    EXPECT_EQ(frame.ScrollBarWidth()->value(), 0);
    EXPECT_EQ(frame.ScrollBarWidth()->minimum(), 0);
    EXPECT_EQ(frame.ScrollBarWidth()->maximum(), 1);
    frame.SetActualZoomFactor(1, true);
    EXPECT_TRUE(frame.ScrollBarWidth()->isEnabled());
}

TEST_F(GlyphWindow, CaptionsNameTheGlyphItsKindAndTheProject) {
    // The project's name is the file name without its folder and extension, and both captions are
    // built from it.
    fManager.Project()->SetFileName(u"/fonts/Glyphs.qmp");
    const std::u16string project = u"Glyphs";
    ASSERT_EQ(fManager.Project()->Name(), project);
    // Glyph 2 keeps its own outline and gets glyph 1 as a colour layer, which is why the long
    // caption calls it Simple/Color.
    fManager.FontContainer()->Items(2)->ColorGlyphs()->Add(fManager.FontContainer()->Items(1), 0);
    TFrameGlyph& frame = Open(2);
    const std::u16string display = fManager.FontContainer()->DisplayName();
    EXPECT_EQ(FromQString(frame.Caption()), u"g2 - " + project);
    EXPECT_EQ(FromQString(frame.LongCaption()),
              project + u" - " + display + u" - Simple/Color - Glyph Index: 2 - Name: g2");
    // A rename reaches the caption through the controller.
    int32_t changes = 0;
    frame.fCaptionChanged = [&](TFrameGlyph&) { ++changes; };
    fManager.FontContainer()->Items(2)->SetName(u"two");
    // UpdateCaption compares the new text with the one shown and calls fCaptionChanged only on a
    // difference: the rename gives one call and the repeat none.
    frame.UpdateCaption();
    EXPECT_EQ(FromQString(frame.Caption()), u"two - " + project);
    EXPECT_EQ(changes, 1);
    frame.UpdateCaption();
    EXPECT_EQ(changes, 1) << "an unchanged caption is not announced again";

    // With index -1 there is no glyph to name, so the short caption is the project alone and the
    // long one ends after the font's display name.
    TFrameGlyph& none = Open(-1);
    EXPECT_EQ(FromQString(none.Caption()), project);
    EXPECT_EQ(FromQString(none.LongCaption()), project + u" - " + display);
}

TEST_F(GlyphWindow, ADroppedPictureIsImportedAndTheFontOpenedOnlyWhenNothingWas) {
    const QString png = QString::fromStdString((fRoot / "square.png").string());
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The painter is a temporary and ends with this statement. It has to be finished before the
    // image is saved, and the result is a black 32 x 32 square in the middle of a white 64 x 64
    // picture.
    QPainter(&image).fillRect(16, 16, 32, 32, Qt::black);
    ASSERT_TRUE(image.save(png));
    const QString ttf = QString::fromLatin1(kDejaVuSans);

    TFrameGlyph& frame = Open(1);
    std::vector<std::vector<std::u16string>> opened;
    // Takes the place of opening the font and records each call with its files.
    frame.FDragFontFiles = [&](const std::vector<std::u16string>& aFiles) { opened.push_back(aFiles); };
    const int32_t undo = UndoCount();
    // The font comes first in the list, so the picture must be picked out by its kind and not by
    // its place. One undo step is added for the drop, and the font is left out of the imported
    // files.
    ASSERT_TRUE(Drop({ttf, png}));
    EXPECT_TRUE(fMessages.empty()) << (fMessages.empty() ? std::string() : Utf16ToUtf8(fMessages[0]));
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(fImported, std::vector<std::u16string>{FromQString(png)}) << "the picture alone is imported";
    EXPECT_TRUE(opened.empty()) << "the picture was imported: the font stays closed";
    EXPECT_TRUE(Box().hasFocus());

    // With nothing to import the same font is handed to the open hook, and the undo count stays
    // where the picture left it.
    ASSERT_TRUE(Drop({ttf}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<std::u16string>{FromQString(ttf)});
    EXPECT_EQ(UndoCount(), undo + 1);
}

// The same drops through the real import: a traced picture and an SVG drawing each add their contours
// to the glyph as one undo step, which gives the font back byte for byte.
TEST_F(GlyphWindow, ADroppedPictureOrDrawingAddsItsContoursAsOneUndoStep) {
    // Brings the real import back in place of the recording one from SetUp, which adds an undo
    // step but no contours to check.
    fScope.Register(TActionType::atOutlineImportFromFiles, {});
    const QString png = QString::fromStdString((fRoot / "square.png").string());
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(16, 16, 32, 32, Qt::black);
    ASSERT_TRUE(image.save(png));
    const std::filesystem::path svg = fRoot / "bar.svg";
    // The stream is a temporary too, so the file is written out and closed before it is dropped.
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                          "<rect x=\"10\" y=\"20\" width=\"30\" height=\"60\"/></svg>";

    TFrameGlyph& frame = Open(1);
    auto* layer = frame.Controller()->ActiveLayer();
    // A reference to the live list: its count is read afresh after each drop, undo and redo.
    TOutlineElements& elements = layer->Outline()->Elements();
    const int32_t count = elements.Count();
    const std::vector<uint8_t> before = ProjectBytes();
    const int32_t undo = UndoCount();
    ASSERT_TRUE(Drop({png}));
    EXPECT_TRUE(fMessages.empty()) << (fMessages.empty() ? std::string() : Utf16ToUtf8(fMessages[0]));
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(fManager.UndoRedoRepeat()->GetCurrentUndoName(), u"Import from File");
    ASSERT_EQ(elements.Count(), count + 1) << "the black square traced as one contour";
    // New elements are appended, so the old count is the index of the first one added.
    EXPECT_TRUE(layer->Selection()->ElementSelection()->SelectionExists(count));
    // The state between the two drops. The redo has to give exactly these bytes, and so has the
    // undo of the second drop, which shows that each drop is a step of its own.
    const std::vector<uint8_t> traced = ProjectBytes();
    fManager.PerformUndo(1);
    EXPECT_EQ(elements.Count(), count);
    EXPECT_EQ(ProjectBytes(), before);
    fManager.PerformRedo(1);
    EXPECT_EQ(ProjectBytes(), traced);

    ASSERT_TRUE(Drop({QString::fromStdString(svg.string())}));
    EXPECT_EQ(UndoCount(), undo + 2);
    ASSERT_EQ(elements.Count(), count + 2);
    const TDoubleRect bar = elements[count + 1]->VisualBoundingBox();
    // The drawing's 30 x 60 at the remembered 512 pixels per em.
    const double scale = fManager.FontContainer()->GlobalMetrics()->fUnitsPerEm / 512.0;
    EXPECT_NEAR(bar.Right - bar.Left, 30 * scale, 1e-6);
    // Whether top or bottom is the larger value depends on the direction of y, so the height is
    // taken without its sign.
    EXPECT_NEAR(std::fabs(bar.Bottom - bar.Top), 60 * scale, 1e-6);
    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(), traced);
    fManager.PerformUndo(1);
    EXPECT_EQ(ProjectBytes(), before);
}

// Pasting copied contours through the real action adds them, selected, as one undo step.
TEST_F(GlyphWindow, PastedContoursAreAddedAndSelected) {
    fScope.Register(TActionType::atOutlineAddElements, {});
    TFrameGlyph& frame = Open(1);
    TControllerGlyph& controller = *frame.Controller();
    controller.SetSelectionMode(TElementSelectionMode::smElement);
    auto* layer = controller.ActiveLayer();
    TOutlineElements& elements = layer->Outline()->Elements();
    const int32_t count = elements.Count();
    ASSERT_GE(count, 1);
    // The first element is both the source of the copy and the selection to be replaced. After the
    // paste a count of 1 at the new index shows that the old selection was dropped and not
    // extended.
    layer->Selection()->AddElementSelection(0);
    frame.CopySelection();
    // Taken after the copy, so the comparison at the end covers the paste and its undo alone.
    const std::vector<uint8_t> before = ProjectBytes();
    const int32_t undo = UndoCount();
    frame.PasteSelection();
    EXPECT_EQ(UndoCount(), undo + 1);
    ASSERT_EQ(elements.Count(), count + 1);
    EXPECT_TRUE(elements[count]->IsEqual(*elements[0])) << "a copy of the first element";
    EXPECT_EQ(layer->Selection()->ElementSelection()->Count(), 1);
    EXPECT_TRUE(layer->Selection()->ElementSelection()->SelectionExists(count));
    fManager.PerformUndo(1);
    EXPECT_EQ(elements.Count(), count);
    EXPECT_EQ(ProjectBytes(), before);
}

TEST_F(GlyphWindow, PastingInTheTextToolNeverPastesOutlines) {
    TFrameGlyph& frame = Open(1);
    TControllerGlyph& controller = *frame.Controller();
    controller.SetSelectionMode(TElementSelectionMode::smElement);
    controller.ActiveLayer()->Selection()->AddElementSelection(0);
    frame.CopySelection();
    // Makes sure that contours are on the clipboard; with an empty one the paste in the text tool
    // would do nothing for another reason and the test would prove nothing.
    ASSERT_TRUE(ClipboardHasFormat(kClipContourData));
    const int32_t undo = UndoCount();
    const int32_t elements = controller.ActiveLayer()->Outline()->Elements().Count();

    controller.SetGlyphMode(TGlyphMode::GM_TextToolStarted);
    ASSERT_EQ(frame.GetGlyphMode(), TGlyphMode::GM_TextToolStarted);
    frame.PasteSelection();
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(controller.ActiveLayer()->Outline()->Elements().Count(), elements);

    controller.SetGlyphMode(TGlyphMode::GM_None);
    frame.PasteSelection();
    // The add action is the recording one here, so the undo step is what shows that the paste went
    // through; the number of elements is not checked.
    EXPECT_EQ(UndoCount(), undo + 1) << "outside the text tool the contours are pasted";
}

TEST_F(GlyphWindow, WhileTheFontIsBusyTheSurfaceShowsItsLastPictureAndRefusesInput) {
    TFrameGlyph& frame = Open(1);
    TControllerGlyph& controller = *frame.Controller();
    controller.SetSelectionMode(TElementSelectionMode::smPoint);
    // The reference picture is taken in point mode. The switch to element mode below changes what
    // a paint would show, so an equal picture means that the surface kept the old one.
    const QImage before = Shot();
    fManager.SetBusy(true);
    // A change the surface would show: it waits.
    controller.SetSelectionMode(TElementSelectionMode::smElement);
    EXPECT_TRUE(Shot() == before);
    const TCoordinatePoint p =
        controller.ActiveLayer()->Outline()->Elements()[0]->AsPath()->Contour().Items(1)->Coordinate;
    // The second point of the first contour, rounded to the nearest pixel. The click is aimed at
    // the outline, so an empty selection can come from the refusal alone; the same click selects
    // the element once the font is free.
    const QPoint at(static_cast<int>(std::lround(frame.UnitsToCanvasX(static_cast<float>(p.X)))),
                    static_cast<int>(std::lround(frame.UnitsToCanvasY(static_cast<float>(p.Y)))));
    QTest::mouseClick(&Box(), Qt::LeftButton, {}, at);
    EXPECT_EQ(controller.NumberOfSelectedElements(), 0) << "the press was refused";
    EXPECT_FALSE(Drop({QString::fromLatin1(kDejaVuSans)}));
    fManager.SetBusy(false);
    EXPECT_FALSE(Shot() == before);
    QTest::mouseClick(&Box(), Qt::LeftButton, {}, at);
    EXPECT_EQ(controller.NumberOfSelectedElements(), 1);

    // A drag under way when the font turns busy ends at the release without an edit.
    const int32_t undo = UndoCount();
    QTest::mousePress(&Box(), Qt::LeftButton, {}, at);
    QTest::mouseMove(&Box(), at + QPoint(20, 10));
    // Without a drag that really began, the checks after the release would hold whatever the
    // window does.
    ASSERT_EQ(controller.GlyphMode(), TGlyphMode::GM_MoveElementsStarted);
    // Turning busy does not end the gesture by itself here: the release has to reset the mode
    // while committing nothing, or the window would stay in the drag after the font is free.
    fManager.SetBusy(true);
    QTest::mouseRelease(&Box(), Qt::LeftButton, {}, at + QPoint(20, 10));
    fManager.SetBusy(false);
    EXPECT_EQ(controller.GlyphMode(), TGlyphMode::GM_None);
    EXPECT_EQ(UndoCount(), undo);
}

TEST_F(GlyphWindow, ADragThatLosesTheFocusEndsWithoutAnEdit) {
    TFrameGlyph& frame = Open(1);
    TControllerGlyph& controller = *frame.Controller();
    controller.SetSelectionMode(TElementSelectionMode::smPoint);
    const TCoordinatePoint p =
        controller.ActiveLayer()->Outline()->Elements()[0]->AsPath()->Contour().Items(1)->Coordinate;
    const QPoint at(static_cast<int>(std::lround(frame.UnitsToCanvasX(static_cast<float>(p.X)))),
                    static_cast<int>(std::lround(frame.UnitsToCanvasY(static_cast<float>(p.Y)))));
    const int32_t undo = UndoCount();
    QTest::mousePress(&Box(), Qt::LeftButton, {}, at);
    QTest::mouseMove(&Box(), at + QPoint(25, 0));
    ASSERT_EQ(controller.GlyphMode(), TGlyphMode::GM_MovePointsStarted);
    // Moving the focus to the edit field cancels the drag, and the release that follows finds no
    // gesture to finish. The point therefore keeps its coordinate and no undo step appears.
    fEdit->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.GlyphMode(), TGlyphMode::GM_None);
    QTest::mouseRelease(&Box(), Qt::LeftButton, {}, at + QPoint(25, 0));
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(controller.ActiveLayer()->Outline()->Elements()[0]->AsPath()->Contour().Items(1)->Coordinate.X,
              p.X);
}

TEST_F(GlyphWindow, APaintThatKeepsFailingIsReportedOncePerMessage) {
    TFrameGlyph& frame = Open(1);
    std::u16string message = u"no canvas";
    // Throws from inside the paint for as long as the message is not empty, so changing or
    // clearing the text switches the failure between two paints.
    frame.fBeforePaint = [&] {
        if (!message.empty()) {
            throw Exception(message);
        }
    };
    for (int32_t i = 0; i < 3; ++i) {
        Shot();
    }
    // Each failing paint is counted, but a report is made only when the message differs from that
    // of the paint before: three equal failures give one report.
    EXPECT_EQ(frame.PaintFailures(), 3);
    EXPECT_EQ(frame.PaintReports(), 1);
    message = u"no bitmap";
    Shot();
    Shot();
    EXPECT_EQ(frame.PaintReports(), 2);
    // A paint that works again ends the run: the same failure later is news.
    message.clear();
    Shot();
    message = u"no bitmap";
    Shot();
    EXPECT_EQ(frame.PaintReports(), 3);
    // 3 with the first text, 2 with the second and 1 after the paint that worked make 6 failures
    // for 3 reports.
    EXPECT_EQ(frame.PaintFailures(), 6);
    // The reports are compared after the event loop has run, so one that is posted from a paint
    // instead of shown inside it is counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(fMessages, (std::vector<std::u16string>{u"no canvas", u"no bitmap", u"no bitmap"}));
}

TEST_F(GlyphWindow, FindWalksTheFontAndOffersToRestart) {
    TFrameGlyph& frame = Open(5);
    // g1, g10 and g11.
    const TFrameGlyph::TGlyphQuery query = [](const TGlyphContainer& aGlyph) {
        return aGlyph.Name().rfind(u"g1", 0) == 0;
    };
    struct TCase {
        int32_t From;
        int32_t Action;
        TModalResult Answer;
        bool Found;
        int32_t Shown;
        std::vector<std::u16string> Messages;
    };
    const std::u16string next =
        u"Could not find next occurrence of \"g1\". Do you want to restart from the beginning?";
    const std::u16string previous =
        u"Could not find previous occurrence of \"g1\". Do you want to restart from the end?";
    const std::u16string none = u"Could not find \"g1\".";
    // The actions are 0 for the first match, 1 for the last, 2 for the next and 3 for the
    // previous: from glyph 5 they lead to 1, 11, 10 and 1. Past the last match Yes wraps round to
    // glyph 1; No gives the second message and leaves the shown glyph as it was.
    for (const TCase& c :
         {TCase{5, 0, mrOk, true, 1, {}}, TCase{5, 1, mrOk, true, 11, {}}, TCase{5, 2, mrOk, true, 10, {}},
          TCase{5, 3, mrOk, true, 1, {}}, TCase{11, 2, mrNo, false, 11, {next, none}},
          TCase{11, 2, mrYes, true, 1, {next}}, TCase{1, 3, mrYes, true, 11, {previous}},
          TCase{1, 3, mrNo, false, 1, {previous, none}}}) {
        // Each case sets its own start, since a search that succeeds moves the window to the glyph
        // it found.
        frame.SelectGlyph(c.From);
        fMessages.clear();
        fAnswer = c.Answer;
        EXPECT_EQ(frame.Find(u"g1", query, c.Action), c.Found) << c.From << " " << c.Action;
        EXPECT_EQ(frame.GetGlyphIndex(), c.Shown) << c.From << " " << c.Action;
        EXPECT_EQ(fMessages, c.Messages) << c.From << " " << c.Action;
    }
    fMessages.clear();
    // A search for the first match already covers the whole font, so there is no offer to restart
    // and just the final message.
    EXPECT_FALSE(frame.Find(
        u"zz", [](const TGlyphContainer&) { return false; }, 0));
    EXPECT_EQ(fMessages, std::vector<std::u16string>{u"Could not find \"zz\"."});
}

TEST_F(GlyphWindow, RefreshCursorRunsTheHoverTestAgainWithTheKeysHeldNow) {
    TFrameGlyph& frame = Open(1);
    frame.Controller()->SetSelectionMode(TElementSelectionMode::smElement);
    // Copies of a pixmap share its cache key, so equal keys mean the very cursor that was
    // registered; a shape could not tell the tools' pixmap cursors apart.
    const auto cursorIs = [&](TCursor aCursor) {
        return Box().cursor().pixmap().cacheKey() == ScreenCursors().Cursor(aCursor).pixmap().cacheKey();
    };
    // Inside the triangle of g1.
    const QPoint inside(static_cast<int>(std::lround(frame.UnitsToCanvasX(20))),
                        static_cast<int>(std::lround(frame.UnitsToCanvasY(20))));
    // The move gives the window a mouse position, which the refreshes below test again without any
    // further move.
    QTest::mouseMove(&Box(), inside);
    EXPECT_TRUE(cursorIs(glyphcursor::ZtSELECTCONTOUR));
    // Ctrl goes down without a move: the cursor follows at the refresh.
    QTest::keyPress(&Box(), Qt::Key_Control, Qt::ControlModifier);
    frame.RefreshCursor();
    EXPECT_TRUE(cursorIs(glyphcursor::ZtDUPLICATE));
    QTest::keyRelease(&Box(), Qt::Key_Control, Qt::NoModifier);
    frame.RefreshCursor();
    EXPECT_TRUE(cursorIs(glyphcursor::ZtSELECTCONTOUR));
}

TEST_F(GlyphWindow, WhatTheOtherWindowsAskOfIt) {
    // g3 is a composite of g2 (3 points), g4 two triangles.
    TFrameGlyph& frame = Open(4);
    std::vector<TLayerChange> changes;
    frame.fOnLayerChange = [&](TFrameGlyph&, TLayerChange aChange) { changes.push_back(aChange); };
    // The window does not change the layer itself here: it tells its listener the direction, and
    // the calls arrive in the order they were made.
    frame.LayerNext();
    frame.LayerPrevious();
    EXPECT_EQ(changes, (std::vector<TLayerChange>{TLayerChange::lcNext, TLayerChange::lcPrevious}));
    EXPECT_EQ(frame.NumberOfPoints(), 6);
    EXPECT_EQ(frame.NumberOfContours(), 2);
    EXPECT_TRUE(frame.ContainsElements());
    EXPECT_TRUE(frame.CanMakeSimple());
    // Editing contours needs a selection: the same question is answered with yes once the second
    // triangle is selected.
    EXPECT_FALSE(frame.CanEditContours()) << "nothing selected";
    frame.Controller()->SetSelectionMode(TElementSelectionMode::smElement);
    frame.Controller()->ActiveLayer()->Selection()->AddElementSelection(1);
    EXPECT_TRUE(frame.CanEditContours());
    EXPECT_TRUE(frame.HasSelection());
    EXPECT_FALSE(frame.CurrentGlyphIsColor());
    // The composite holds no points of its own. The 3 points and the 1 contour are those of g2,
    // reached through the component.
    frame.SelectGlyph(3);
    EXPECT_EQ(frame.NumberOfPoints(), 3) << "counted through the component";
    EXPECT_EQ(frame.NumberOfContours(), 1);
    // A window without a glyph fires no layer change.
    changes.clear();
    TFrameGlyph& none = Open(-1);
    none.fOnLayerChange = [&](TFrameGlyph&, TLayerChange aChange) { changes.push_back(aChange); };
    none.LayerNext();
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(none.ContainsElements());
    EXPECT_FALSE(none.HasSelection());
}

TEST_F(GlyphWindow, NoContextMenuWhileDrawingAndAnotherToolsGestureEndsFirst) {
    TFrameGlyph& frame = Open(1);
    TControllerGlyph& controller = *frame.Controller();
    struct TCase {
        TGlyphMode Mode;
        bool Shown;
        TGlyphMode After;
    };
    // The two drawing modes refuse the menu and go on, so a drawing is not lost to a right click.
    // Measuring is ended before the menu appears, and the text tool stays active beneath it.
    for (const TCase& c : {TCase{TGlyphMode::GM_None, true, TGlyphMode::GM_None},
                           TCase{TGlyphMode::GM_UserDefinedContour, false, TGlyphMode::GM_UserDefinedContour},
                           TCase{TGlyphMode::GM_FreeDrawStart, false, TGlyphMode::GM_FreeDrawStart},
                           TCase{TGlyphMode::GM_MeasureStarted, true, TGlyphMode::GM_None},
                           TCase{TGlyphMode::GM_TextToolStarted, true, TGlyphMode::GM_TextToolStarted}}) {
        controller.SetGlyphMode(c.Mode);
        ASSERT_EQ(controller.GlyphMode(), c.Mode);
        EXPECT_EQ(frame.ShowContextMenu({100, 50}), c.Shown) << static_cast<int>(c.Mode);
        EXPECT_EQ(controller.GlyphMode(), c.After) << static_cast<int>(c.Mode);
        // Resets the mode, so a case that leaves its tool running does not reach into the next
        // one.
        controller.SetGlyphMode(TGlyphMode::GM_None);
    }
    // The menu's position is kept in units. The view has not moved since, so the same pixel still
    // converts to the same unit.
    const TPointF unit = UnitAt({100, 50});
    EXPECT_NEAR(frame.PopupPositionInUnits.X, unit.X, 1e-3);
    EXPECT_NEAR(frame.PopupPositionInUnits.Y, unit.Y, 1e-3);
    // Not during a drag.
    controller.SetSelectionMode(TElementSelectionMode::smElement);
    const QPoint inside(static_cast<int>(std::lround(frame.UnitsToCanvasX(20))),
                        static_cast<int>(std::lround(frame.UnitsToCanvasY(20))));
    // A press inside the triangle starts a gesture, and the menu is refused until the button is
    // released.
    QTest::mousePress(&Box(), Qt::LeftButton, {}, inside);
    EXPECT_FALSE(frame.ShowContextMenu({-1, -1}));
    QTest::mouseRelease(&Box(), Qt::LeftButton, {}, inside);
}

TEST_F(GlyphWindow, TheScreenCursorIsOneOverrideAndAlwaysGivenBack) {
    TFrameGlyph& frame = Open(1);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    frame.SetCanvasCursor(glyphcursor::ZtMOVEPOINT, false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "without a drag only the surface's cursor";
    EXPECT_EQ(Box().cursor().pixmap().cacheKey(),
              ScreenCursors().Cursor(glyphcursor::ZtMOVEPOINT).pixmap().cacheKey());
    // Qt stacks override cursors, and each one needs a restore of its own. The second call must
    // replace the first override: were it pushed on top, the one restore below would leave
    // ZtROTATE on the screen.
    frame.SetCanvasCursor(glyphcursor::ZtROTATE, true);
    frame.SetCanvasCursor(glyphcursor::ZtKNIFE, true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    frame.SetCanvasCursor(glyphcursor::crDefault, false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "never more than one stacked";
    EXPECT_EQ(Box().cursor().shape(), Qt::ArrowCursor);
    // A window closed mid-drag gives the screen back.
    frame.SetCanvasCursor(glyphcursor::ZtKNIFE, true);
    // Deleting the panel also takes it out of its parent, so the host will not delete it again.
    // The frame reference is dead from here on, and fPanel is cleared for the same reason.
    delete fPanel;
    fPanel = nullptr;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// While points or elements are dragged over DejaVu Sans, each picture is drawn again only where the
// moved elements change it, and is, pixel for pixel, the picture a whole repaint of the same state draws:
// a counter of "B" dragged across its outer contour and out of it (where their winding meets), a
// snowman's part dragged over the others, steps that change nothing included.
TEST(GlyphWindowDrag, EachDragPictureIsTheWholeRepaintsPicture) {
    // Each step is painted twice from the same state, first as the drag paints it and then whole,
    // and the two bitmaps are compared. The settings and the manager are declared before the
    // panels, so they outlive the windows that use them.
    qm::testing::TestApplication();
    TAppSettings settings;
    settings.ForceLightGlyphBackground = true;
    TTrueTypeFontManager manager;
    TOpenTypeImporter importer(manager.FontContainer());
    importer.ImportFromFile(Utf8ToUtf16(kDejaVuSans));
    manager.SetAppSettings(&settings);
    struct Case {
        std::u16string Glyph;
        TElementSelectionMode Mode;
        int32_t Element;
        double Zoom;
    };
    // Each step is added to the last position. Large jumps leave old and new places far apart,
    // while {0, 0} sends a move that changes nothing.
    const std::vector<QPoint> steps = {{3, 0},    {3, 0},       {10, 7}, {40, -25}, {120, 10},
                                       {260, 40}, {-250, -200}, {1, 1},  {0, 0},    {-150, 260}};
    for (const Case& c : {Case{u"B", TElementSelectionMode::smPoint, 1, 1},
                          Case{u"uni2603", TElementSelectionMode::smElement, 2, 1},
                          Case{u"B", TElementSelectionMode::smPoint, 0, 6}}) {
        SCOPED_TRACE(Utf16ToUtf8(c.Glyph));
        // A name the font lacks would give a negative index, which for a panel means no glyph at
        // all.
        const int32_t index = manager.FontContainer()->GlyphIndexByName(c.Glyph);
        ASSERT_GE(index, 0);
        TDockPanelGlyph panel(nullptr, nullptr, &manager, index);
        panel.resize(640, 480);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        TFrameGlyph& frame = *panel.FrameGlyph();
        frame.Initialize();
        QCoreApplication::processEvents();
        TControllerGlyph& controller = *frame.Controller();
        controller.SetSelectionMode(c.Mode);
        // Zoomed in, the outline reaches past every side of the view.
        if (c.Zoom != 1) {
            frame.SetActualZoomFactor(frame.ActualZoomFactor() * c.Zoom, true);
            QCoreApplication::processEvents();
        }
        TGlyphLayerNew& layer = *controller.ActiveLayer();
        ASSERT_GT(layer.Outline()->Elements().Count(), c.Element);
        const TContour& contour = layer.Outline()->Elements()[c.Element]->AsPath()->Contour();
        // In point mode the whole contour is dragged by selecting each of its points, off-curve
        // ones included; in element mode one selection does the same.
        if (c.Mode == TElementSelectionMode::smPoint) {
            for (int32_t i = 0; i < contour.Count(); ++i) {
                layer.Selection()->AddPointSelection(c.Element, i);
            }
        } else {
            layer.Selection()->AddElementSelection(c.Element);
        }
        // An on-curve point of the element in view to take hold of.
        TZtcPaintBox& surface = *frame.PaintBox();
        // The start lies outside the surface, so the loop runs at least once and ends at the first
        // on-curve point in view. At six times the zoom some points lie outside; if all did, the
        // assertion below would stop the test.
        QPoint press(-1, -1);
        for (int32_t i = 0; i < contour.Count() && !surface.rect().contains(press); ++i) {
            const TCoordinatePoint unit = contour.Items(i)->Coordinate;
            if (contour.Items(i)->OnCurve) {
                press = {static_cast<int>(std::lround(frame.UnitsToCanvasX(static_cast<float>(unit.X)))),
                         static_cast<int>(std::lround(frame.UnitsToCanvasY(static_cast<float>(unit.Y))))};
            }
        }
        ASSERT_TRUE(surface.rect().contains(press));
        TZtcPaintBox& box = *frame.PaintBox();
        TGlyphEditPainter& painter = *frame.Painter();
        // The buttons held are passed apart from the button that changed, because a move has no
        // button of its own but must arrive with the left one down to continue the drag.
        const auto send = [&box](QEvent::Type aType, const QPoint& aAt, Qt::MouseButton aButton,
                                 Qt::MouseButtons aButtons) {
            QMouseEvent event(aType, QPointF(aAt), box.mapToGlobal(QPointF(aAt)), aButton, aButtons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&box, &event);
        };
        send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        QPoint at = press;
        int32_t parts = 0;
        for (const QPoint& step : steps) {
            at += step;
            send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            // Paints at once instead of queueing an update, so the area and the bitmap read below
            // belong to this very step.
            box.repaint();
            ASSERT_EQ(controller.GlyphMode(), c.Mode == TElementSelectionMode::smPoint
                                                  ? TGlyphMode::GM_MovePointsStarted
                                                  : TGlyphMode::GM_MoveElementsStarted);
            // Holds a value when just a part of the picture was drawn again and is empty after a
            // whole repaint; the parts are counted to prove that the short way was taken.
            const std::optional<TRect> area = painter.LastChangedArea();
            parts += area.has_value() ? 1 : 0;
            // A deep copy, since the next repaint draws the painter's bitmap anew and the two
            // pictures have to exist side by side.
            const QImage drawn = painter.BitmapVCL().copy();
            // Without a last picture to build on, the next repaint has to draw everything. The
            // following step then starts from this whole picture, so a difference is found at the
            // step that causes it.
            painter.ForgetLastPicture();
            box.repaint();
            ASSERT_FALSE(painter.LastChangedArea().has_value());
            const QImage& whole = painter.BitmapVCL();
            ASSERT_EQ(drawn.size(), whole.size());
            int32_t differing = 0;
            for (int32_t y = 0; y < whole.height(); ++y) {
                for (int32_t x = 0; x < whole.width(); ++x) {
                    differing += drawn.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0) << "after the step to " << at.x() << ", " << at.y();
        }
        // The first picture of a drag has no earlier one to build on; of the 10 steps at least 9
        // must therefore be partial, the one without any movement included.
        EXPECT_GE(parts, static_cast<int32_t>(steps.size()) - 1) << "the first picture alone is whole";
        // Cancelled before the release, so the drag is not committed and the font stays as
        // imported: "B" is used again by the last case.
        controller.CancelGesture();
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
}

} // namespace
} // namespace QM_UNITY_ID
