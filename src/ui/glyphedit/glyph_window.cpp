/*
 * Joins the drawing surface, scroll bars and floating tool panels of a glyph window to the
 * controller that does the editing. Mouse events from the surface pass a check that the font is
 * free and go to the controller, which calls back into the frame to scroll, zoom, change cursors
 * and repaint. A paint event runs the controller, whose paint input comes back through a hand-off
 * that fills the painter. The view transform holds zoom and position; code that changes it copies
 * the result to the Qt bars and asks for a repaint. The dock panel at the end hosts one frame and
 * routes the focus to its surface.
 */
#include "ui/glyphedit/glyph_window.h"

#include "document/clipboard_utils.h"
#include "document/document_name.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_vocabulary.h"
#include "foundation/application_settings.h"
#include "foundation/exception_handler.h"
#include "foundation/performance_manager.h"
#include "geometry/outline_contours.h"
#include "outline/glyph_layer.h"
#include "outline/layer_selection.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "platform/clipboard.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "ui/glyphedit/drag_data.h"
#include "ui/glyphedit/free_draw_layer.h"
#include "ui/glyphedit/glyph_edit_painter.h"
#include "ui/glyphedit/glyph_selection_helper.h"
#include "ui/glyphedit/paint_box.h"
#include "ui/shell/active_form_event.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/screen_cursors.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm {

namespace {

using M = TGlyphMode;

// Scales a length given for 96 pixels per inch and rounds to the nearest pixel: 6 at 144 gives 9,
// and 3 at 120 gives 3.75, rounded to 4.
int32_t MulDiv96(int32_t aValue, int32_t aPPI) {
    return static_cast<int32_t>(std::lround(static_cast<double>(aValue) * aPPI / 96.0));
}

// Tests a span of the enumeration, so it relies on the free-draw modes standing next to each other
// there. A mode inserted between the two ends would count as free draw here, in the context menu
// and in the panel switching.
bool IsFreeDrawMode(TGlyphMode aMode) {
    return aMode >= M::GM_FreeDrawStart && aMode <= M::GM_FreeDrawRestart;
}

// The screen cursor of a cursor number: the shell's standard shapes, else the registered pictures.
QCursor CursorOf(TCursor aCursor) {
    namespace gc = glyphcursor;
    switch (aCursor) {
    case gc::crDefault:
        return QCursor(Qt::ArrowCursor);
    case gc::crSizeNESW:
        return QCursor(Qt::SizeBDiagCursor);
    case gc::crSizeNS:
        return QCursor(Qt::SizeVerCursor);
    case gc::crSizeNWSE:
        return QCursor(Qt::SizeFDiagCursor);
    case gc::crSizeWE:
        return QCursor(Qt::SizeHorCursor);
    case gc::crHSplit:
        return QCursor(Qt::SplitHCursor);
    case gc::crVSplit:
        return QCursor(Qt::SplitVCursor);
    case gc::crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    case gc::crSizeAll:
        return QCursor(Qt::SizeAllCursor);
    default:
        // Positive numbers not listed above are looked up among the registered pictures; other
        // unlisted numbers fall back to the arrow.
        return aCursor > 0 ? ScreenCursors().Cursor(aCursor) : QCursor(Qt::ArrowCursor);
    }
}

// Drops URLs that don't name a local file, such as web addresses. The result can be empty although
// the list was not, so callers have to test it before they use its first entry.
std::vector<std::u16string> LocalFiles(const QList<QUrl>& aUrls) {
    std::vector<std::u16string> files;
    for (const QUrl& url : aUrls) {
        if (url.isLocalFile()) {
            files.push_back(FromQString(url.toLocalFile()));
        }
    }
    return files;
}

// Adds a blank 16 by 16 icon label and a value label to the row. The value labels share stretch 1,
// so the measure panel divides its spare width evenly among them and the icons keep their size.
// Only the value label is returned, for later text changes.
QLabel* MeasureLabel(QWidget* aParent, QHBoxLayout* aLayout, const char* aName, const QString& aText) {
    auto* icon = new QLabel(aParent);
    icon->setFixedSize(16, 16);
    aLayout->addWidget(icon);
    auto* label = new QLabel(aText, aParent);
    label->setObjectName(QString::fromLatin1(aName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    aLayout->addWidget(label, 1);
    return label;
}

QFrame* Bevel(QWidget* aParent) {
    auto* bevel = new QFrame(aParent);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    return bevel;
}

} // namespace

// ---- construction

TFrameGlyph::TFrameGlyph(QWidget* aParent, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                         IControllerFontActions* aControllerFontActions)
    : TZtBaseFrame(aParent), fFrameFont(aFrameFont), fFontManager(aFontManager) {
    setObjectName(QStringLiteral("FrameGlyph"));
    setMinimumSize(200, 200);
    setAutoFillBackground(false);
    // The widgets have to exist before anything below: the painter is built on PaintBox1, and the
    // brush box and the surface handlers are used further down.
    BuildControls();

    fGlyphEditPainter = std::make_unique<TGlyphEditPainter>(PaintBox1);
    fGlyphEditPainter->fAppSettings = &fFontManager->AppSettings();
    fGlyphEditPainter->fFontContainer = fFontManager->FontContainer();
    fSelection = std::make_unique<TGlyphSelectionHelper>(fFontManager);
    // The controller receives the frame, the selection helper and the painter as plain pointers;
    // the frame remains the owner of the last two.
    fControllerGlyph = std::make_unique<TControllerGlyph>(aControllerFontActions, this, fFontManager,
                                                          fSelection.get(), fGlyphEditPainter.get());
    // The buttons of the tool panels depend on the strokes and points drawn so far, so they are
    // set again after an applied action.
    fControllerGlyph->fOnAppliedUserAction = [this](TObjectEx*) { UpdateToolPanels(); };
    // Runs inside the controller's PaintTheGlyph. It copies the state of this one paint into the
    // painter and then draws, so the painter holds no state of its own about the gesture in
    // progress.
    fControllerGlyph->SetPaintHandOff([this](const TGlyphPaintInput& aInput) {
        TGlyphEditPainter& painter = *fGlyphEditPainter;
        // Fetched anew at each paint, so that a container replaced in the manager after
        // construction is the one drawn.
        painter.fFontContainer = fFontManager->FontContainer();
        painter.fQuillmoorProject = aInput.fQuillmoorProject;
        // This is the layer of the base instance, which may be absent; the active layer comes
        // separately from the paint input.
        painter.fLayer = fControllerGlyph->BaseLayerInstance() != nullptr
                             ? fControllerGlyph->BaseLayerInstance()->Layer()
                             : nullptr;
        painter.fActiveMetrics = aInput.fActiveMetrics;
        painter.fActiveLayer = aInput.fActiveLayer;
        painter.fMovingLayer = aInput.fMovingLayer;
        painter.fUserDefinedContour = aInput.fUserDefinedContour;
        painter.fContourNewObject = aInput.fContourNewObject;
        painter.fFreehandContour = aInput.fFreehandContour;
        painter.fSelection = aInput.fSelection;
        painter.fGlyphMode = aInput.fGlyphMode;
        painter.fScaleFactor = aInput.fScaleFactor;
        painter.fScrollPos = aInput.fScrollPos;
        painter.SetCurrentOffsetUnits(aInput.fCurrentOffsetUnits);
        painter.fDragData = aInput.fDragData;
        painter.fShowAll = aInput.fShowAll;
        painter.fCaretHide = aInput.fCaretHide;
        // The pointer is set while PaintSurface runs. A paint the controller starts at another
        // time finds it null and takes the painter's own Paint.
        if (fPaintingOn != nullptr) {
            painter.PaintTo(*fPaintingOn);
        } else {
            painter.Paint();
        }
        // The previews are freed when the controller's paint returns; nothing may point at them.
        painter.fMovingLayer = nullptr;
        painter.fSelection = nullptr;
    });
    // Filled before ConnectSurface connects valueChanged, so that showing the stored width does
    // not write it back to the settings.
    seBrushWidth->setValue(fFontManager->AppSettings().FreeDrawBrushWidth);
    ConnectSurface();
    UpdateUI();
    // Needs the controller and its drag data, which receive the scaled distances, and so comes
    // after both are built.
    ReinitDPIAwareness();
}

TFrameGlyph::~TFrameGlyph() {
    // From here on GlyphModeChanged, UpdateCaption and the resize filter do nothing, so calls that
    // come back during the teardown don't touch the panels or the caption.
    fDestroying = true;
    if (fControllerGlyph != nullptr) {
        fControllerGlyph->SetAvailable(false);
        // The gesture is ended while the painter, the selection helper and the widgets still
        // exist, since ending it can call back into the frame.
        fControllerGlyph->CancelGesture();
    }
    // A drag in progress may have left its cursor over the application.
    ScreenCursors().RestoreScreenCursor();
    if (fOnFrameGlyphDestroy) {
        // The listener is told while the controller is still there to be asked. Its exceptions are
        // caught here, because one that left a destructor would end the program.
        RunReportingExceptions([&] { fOnFrameGlyphDestroy(*this); });
    }
    // The surface's handlers refer to the frame's objects.
    PaintBox1->fOnPaint = nullptr;
    // PaintBox1 is a child widget and is deleted by the base class destructor, after the members
    // below are gone. An event reaching it in between must not find a handler that uses them.
    PaintBox1->fOnMouseDown = nullptr;
    PaintBox1->fOnMouseMove = nullptr;
    PaintBox1->fOnMouseUp = nullptr;
    PaintBox1->fOnDblClick = nullptr;
    PaintBox1->fOnMouseWheel = nullptr;
    PaintBox1->fOnKeyDown = nullptr;
    PaintBox1->fOnKeyUp = nullptr;
    PaintBox1->fOnKeyPress = nullptr;
    PaintBox1->fOnDragOver = nullptr;
    PaintBox1->fOnDragDrop = nullptr;
    PaintBox1->fOnFocusOut = nullptr;
    // The hand-off dereferences the painter, so it is taken from the controller before the painter
    // is released.
    fControllerGlyph->SetPaintHandOff({});
    fGlyphEditPainter.reset();
    fSelection.reset();
    fControllerGlyph.reset();
}

// Builds the widget tree: a column with the top ruler over the left ruler and Panel9, and to its
// right the vertical bar. Panel9 stacks the surface over the horizontal bar. Parents own their
// children, so the member pointers are plain ones and nothing here is deleted by hand.
void TFrameGlyph::BuildControls() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    outer->addLayout(leftColumn, 1);

    pnlRulerTop = new QWidget(this);
    pnlRulerTop->setObjectName(QStringLiteral("pnlRulerTop"));
    pnlRulerTop->setFixedHeight(18);
    auto* top = new QHBoxLayout(pnlRulerTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    pnlHinting = new QLabel(pnlRulerTop);
    pnlHinting->setObjectName(QStringLiteral("pnlHinting"));
    pnlHinting->setFixedSize(18, 18);
    pnlHinting->setAlignment(Qt::AlignCenter);
    top->addWidget(pnlHinting);
    ImageGridWidth = new QWidget(pnlRulerTop);
    ImageGridWidth->setObjectName(QStringLiteral("ImageGridWidth"));
    top->addWidget(ImageGridWidth, 1);
    leftColumn->addWidget(pnlRulerTop);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    leftColumn->addLayout(middle, 1);
    pnlRulerLeft = new QWidget(this);
    pnlRulerLeft->setObjectName(QStringLiteral("pnlRulerLeft"));
    pnlRulerLeft->setFixedWidth(18);
    auto* left = new QVBoxLayout(pnlRulerLeft);
    left->setContentsMargins(0, 0, 0, 0);
    ImageGridHeight = new QWidget(pnlRulerLeft);
    ImageGridHeight->setObjectName(QStringLiteral("ImageGridHeight"));
    left->addWidget(ImageGridHeight);
    middle->addWidget(pnlRulerLeft);

    Panel9 = new QWidget(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    auto* client = new QVBoxLayout(Panel9);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    PaintBox1 = new TZtcPaintBox(Panel9);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    client->addWidget(PaintBox1, 1);
    pnlScrollbarBottom = new QWidget(Panel9);
    pnlScrollbarBottom->setObjectName(QStringLiteral("pnlScrollbarBottom"));
    pnlScrollbarBottom->setFixedHeight(16);
    auto* bottom = new QHBoxLayout(pnlScrollbarBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    fScrollBarWidth = new QScrollBar(Qt::Horizontal, pnlScrollbarBottom);
    fScrollBarWidth->setObjectName(QStringLiteral("ScrollBarWidth"));
    bottom->addWidget(fScrollBarWidth);
    client->addWidget(pnlScrollbarBottom);
    middle->addWidget(Panel9, 1);

    pnlScrollbarRight = new QWidget(this);
    pnlScrollbarRight->setObjectName(QStringLiteral("pnlScrollbarRight"));
    pnlScrollbarRight->setFixedWidth(16);
    auto* right = new QVBoxLayout(pnlScrollbarRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    fScrollBarHeight = new QScrollBar(Qt::Vertical, pnlScrollbarRight);
    fScrollBarHeight->setObjectName(QStringLiteral("ScrollBarHeight"));
    right->addWidget(fScrollBarHeight, 1);
    auto* corner = new QWidget(pnlScrollbarRight);
    corner->setObjectName(QStringLiteral("Panel3"));
    corner->setFixedSize(16, 16);
    right->addWidget(corner);
    outer->addWidget(pnlScrollbarRight);

    for (QScrollBar* bar : {fScrollBarWidth, fScrollBarHeight}) {
        // A click on a bar must not take the keyboard focus from the surface, as losing the focus
        // cancels a running drag.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setPageStep(kLargeChange);
        bar->setSingleStep(kSmallChange);
    }

    // The floating tool panels on the surface.
    pnlMeasure = new QWidget(PaintBox1);
    // The tool panels are children of the surface without a layout there, so they lie over the
    // drawing at fixed places. They start hidden, and GlyphModeChanged shows the one that belongs
    // to the mode.
    pnlMeasure->setObjectName(QStringLiteral("pnlMeasure"));
    pnlMeasure->setGeometry(8, 60, 400, 22);
    pnlMeasure->setAutoFillBackground(true);
    auto* measure = new QHBoxLayout(pnlMeasure);
    measure->setContentsMargins(2, 0, 2, 0);
    lblMeasureXY = MeasureLabel(pnlMeasure, measure, "lblMeasureXY", QStringLiteral("(-, -)"));
    measure->addWidget(Bevel(pnlMeasure));
    lblMeasureWH = MeasureLabel(pnlMeasure, measure, "lblMeasureWH", QStringLiteral("(-, -)"));
    measure->addWidget(Bevel(pnlMeasure));
    lblMeasureD = MeasureLabel(pnlMeasure, measure, "lblMeasureD", QStringLiteral("0"));
    measure->addWidget(Bevel(pnlMeasure));
    lblMeasureA = MeasureLabel(pnlMeasure, measure, "lblMeasureA", QStringLiteral("0"));
    pnlMeasure->hide();

    pnlFreeDraw = new QWidget(PaintBox1);
    pnlFreeDraw->setObjectName(QStringLiteral("pnlFreeDraw"));
    pnlFreeDraw->setGeometry(8, 8, 521, 43);
    pnlFreeDraw->setAutoFillBackground(true);
    auto* freeDraw = new QHBoxLayout(pnlFreeDraw);
    auto* brush = new QLabel(QStringLiteral("Brush width"), pnlFreeDraw);
    brush->setObjectName(QStringLiteral("lblBrushWidth"));
    freeDraw->addWidget(brush);
    seBrushWidth = new QSpinBox(pnlFreeDraw);
    seBrushWidth->setObjectName(QStringLiteral("seBrushWidth"));
    // The spin box clamps what it is given to this range: a stored width of 600 shows as 512.
    seBrushWidth->setRange(1, 512);
    freeDraw->addWidget(seBrushWidth);
    btnFreeDrawDeleteLastStroke = new QPushButton(QStringLiteral("Delete last stroke"), pnlFreeDraw);
    btnFreeDrawDeleteLastStroke->setObjectName(QStringLiteral("btnFreeDrawDeleteLastStroke"));
    freeDraw->addWidget(btnFreeDrawDeleteLastStroke);
    btnFreeDrawDone = new QPushButton(QStringLiteral("Convert to contours"), pnlFreeDraw);
    btnFreeDrawDone->setObjectName(QStringLiteral("btnFreeDrawDone"));
    freeDraw->addWidget(btnFreeDrawDone);
    pnlFreeDraw->hide();

    tbNewContour = new QToolBar(PaintBox1);
    tbNewContour->setObjectName(QStringLiteral("tbNewContour"));
    tbNewContour->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbNewContour->setMovable(false);
    tbNewContour->move(6, 88);
    btnNewContourApply = tbNewContour->addAction(QStringLiteral("Apply"));
    btnNewContourApply->setObjectName(QStringLiteral("btnNewContourApply"));
    tbNewContour->addSeparator();
    btnNewContourBack = tbNewContour->addAction(QStringLiteral("Back"));
    btnNewContourBack->setObjectName(QStringLiteral("btnNewContourBack"));
    tbNewContour->addSeparator();
    btnNewContourCancel = tbNewContour->addAction(QStringLiteral("Cancel"));
    btnNewContourCancel->setObjectName(QStringLiteral("btnNewContourCancel"));
    // No layout manages the tool bar, so its size has to be taken from its actions once they have
    // been added.
    tbNewContour->adjustSize();
    tbNewContour->hide();
}

// Installs the surface's handlers and connects the bars, the brush box and the panel buttons. The
// mouse handlers share a pattern: test AcceptsInput, note the position for RefreshCursor,
// translate the Qt event and pass it to the controller. The lambdas capture the frame, which is
// why the destructor clears the surface's handlers.
void TFrameGlyph::ConnectSurface() {
    TZtcPaintBox& box = *PaintBox1;
    box.fOnPaint = [this](TZtcPaintBox&, QPainter& aPainter) { PaintSurface(aPainter); };
    box.fOnMouseDown = [this](QMouseEvent& aEvent) {
        if (!AcceptsInput()) {
            return;
        }
        // Buttons other than the right and the middle one, extra side buttons included, are
        // treated as the left.
        const TMouseButton button = aEvent.button() == Qt::RightButton    ? TMouseButton::mbRight
                                    : aEvent.button() == Qt::MiddleButton ? TMouseButton::mbMiddle
                                                                          : TMouseButton::mbLeft;
        const QPoint at = aEvent.position().toPoint();
        fLastMouse = at;
        fControllerGlyph->MouseDown(button, ShiftStateOf(aEvent.modifiers(), aEvent.buttons()), at.x(),
                                    at.y());
    };
    box.fOnMouseMove = [this](QMouseEvent& aEvent) {
        const QPoint at = aEvent.position().toPoint();
        // Noted before the busy test, so that a later RefreshCursor starts from where the mouse
        // really is, even if it moved while the font was busy.
        fLastMouse = at;
        if (!AcceptsInput()) {
            return;
        }
        fControllerGlyph->MouseMove(ShiftStateOf(aEvent.modifiers(), aEvent.buttons()), at.x(), at.y());
    };
    box.fOnMouseUp = [this](QMouseEvent& aEvent) {
        const QPoint at = aEvent.position().toPoint();
        fLastMouse = at;
        if (!AcceptsInput()) {
            // Nothing is committed while the font is busy: the gesture ends without an edit.
            fControllerGlyph->CancelGesture();
            return;
        }
        const TMouseButton button = aEvent.button() == Qt::RightButton    ? TMouseButton::mbRight
                                    : aEvent.button() == Qt::MiddleButton ? TMouseButton::mbMiddle
                                                                          : TMouseButton::mbLeft;
        fControllerGlyph->MouseUp(button, ShiftStateOf(aEvent.modifiers(), aEvent.buttons()), at.x(), at.y());
        // Called after the controller has handled the release, so the listener sees the finished
        // edit. A gesture cancelled above returns earlier and does not get here.
        if (fOnInputDone) {
            fOnInputDone(*this);
        }
    };
    box.fOnDblClick = [this](QMouseEvent& aEvent) {
        if (!AcceptsInput()) {
            return;
        }
        const QPoint at = aEvent.position().toPoint();
        fLastMouse = at;
        // Qt delivers the second press of a double click as a double-click event instead of a
        // press. The controller is therefore told of the double click first and then given the
        // press it would otherwise miss, marked with ssDouble.
        fControllerGlyph->DblClick();
        TShiftState shift = ShiftStateOf(aEvent.modifiers(), aEvent.buttons());
        shift.Include(TShiftStateItem::ssDouble);
        const TMouseButton button =
            aEvent.button() == Qt::RightButton ? TMouseButton::mbRight : TMouseButton::mbLeft;
        fControllerGlyph->MouseDown(button, shift, at.x(), at.y());
    };
    box.fOnMouseWheel = [this](QWheelEvent& aEvent) { MouseWheel(aEvent); };
    // The keys go to the controller's keyboard handling once it is built; the surface claims them already,
    // so that Tab, the arrows and Escape never leave it.
    box.fOnKeyDown = [](QKeyEvent&) {};
    box.fOnKeyUp = [](QKeyEvent&) {};
    box.fOnKeyPress = [](const QString&) {};
    box.fOnDragOver = [this](QDragMoveEvent& aEvent) {
        // Only the presence of URLs is tested while dragging; whether they name local files is
        // settled at the drop.
        if (AcceptsInput() && aEvent.mimeData() != nullptr && aEvent.mimeData()->hasUrls()) {
            aEvent.setDropAction(Qt::CopyAction);
            aEvent.accept();
        }
    };
    box.fOnDragDrop = [this](QDropEvent& aEvent) {
        if (!AcceptsInput() || aEvent.mimeData() == nullptr || !aEvent.mimeData()->hasUrls()) {
            aEvent.ignore();
            return;
        }
        // Forces a copy, since a source that is told its files were moved may delete them.
        aEvent.setDropAction(Qt::CopyAction);
        aEvent.accept();
        DropFiles(LocalFiles(aEvent.mimeData()->urls()));
    };
    box.fOnFocusOut = [this] {
        // A drag loses its target with the focus: it ends without committing.
        if (fControllerGlyph->LeftMouseButtonDown()) {
            fControllerGlyph->CancelGesture();
            InvalidateCanvas();
        }
    };
    // The surface has no resize handler of its own here, so the frame watches for its Resize
    // events in eventFilter.
    PaintBox1->installEventFilter(this);

    QObject::connect(fScrollBarWidth, &QScrollBar::valueChanged, this, [this](int aValue) {
        // Setting a bar's range or value in SyncScrollBars also emits this signal. Without the
        // guard, a value clamped halfway through the update would be written back and overwrite
        // the view's position.
        if (fSyncingBars) {
            return;
        }
        RunReportingExceptions([&] {
            // The bar already shows the new value, so the view takes it directly and no
            // SyncScrollBars is needed, only a repaint.
            fView.SetHorzPosition(aValue);
            InvalidateCanvas();
        });
    });
    QObject::connect(fScrollBarHeight, &QScrollBar::valueChanged, this, [this](int aValue) {
        if (fSyncingBars) {
            return;
        }
        RunReportingExceptions([&] {
            fView.SetVertPosition(aValue);
            InvalidateCanvas();
        });
    });
    QObject::connect(seBrushWidth, &QSpinBox::valueChanged, this, [this](int aValue) {
        // While the controller is not available, a change of the box is not stored as the user's
        // brush width.
        if (fControllerGlyph != nullptr && fControllerGlyph->Available()) {
            fFontManager->MutableAppSettings().FreeDrawBrushWidth = aValue;
        }
    });
    // The tool panels' commands. "Delete last stroke", "Apply" and "Back" run the drawing tools' steps
    // once those are built; converting the strokes happens on leaving the free-draw mode.
    QObject::connect(btnFreeDrawDone, &QPushButton::clicked, this,
                     [this] { RunReportingExceptions([&] { SetGlyphMode(M::GM_None); }); });
    QObject::connect(btnNewContourCancel, &QAction::triggered, this, [this] {
        RunReportingExceptions([&] {
            // Leaves the mode first, which hides this tool bar through GlyphModeChanged, and then
            // drops the tool's cursor from the surface.
            SetGlyphMode(M::GM_None);
            PaintBox1->unsetCursor();
        });
    });
}

void TFrameGlyph::LanguageChanged() {
    TZtBaseFrame::LanguageChanged();
    PerformLocalization(*this);
}

// Gives the view its first size and zoom, picks the selection mode that suits the glyph and fits
// the glyph into the window. The order matters: fitting needs the surface size, and the active
// layer has to be current before the glyph is centred.
void TFrameGlyph::Initialize() {
    fView.SetSurfaceSize(PaintBox1->width(), PaintBox1->height());
    // Set on the view directly and not through the frame's own method, so auto-centring stays as
    // it is and neither the zoom callback nor a refresh runs. At the starting zoom of 0.2 it
    // changes nothing.
    fView.SetActualZoomFactor(0.2);
    SyncScrollBars();
    fControllerGlyph->UpdateActiveLayer();
    if (TGlyphContainer* glyph = fControllerGlyph->GlyphContainer()) {
        // The drawing mode from the settings is first normalised by the glyph, and the result
        // decides what a click selects. A mode not listed leaves the selection mode alone.
        switch (glyph->ModeNormalized(fFontManager->AppSettings().GlyphDrawMode)) {
        case TGlyphDrawMode::gdmMonochrome:
            fControllerGlyph->SetSelectionMode(TElementSelectionMode::smElement);
            break;
        case TGlyphDrawMode::gdmColorCOLR:
            fControllerGlyph->SetSelectionMode(TElementSelectionMode::smColorCOLR);
            break;
        case TGlyphDrawMode::gdmColorSVG:
            fControllerGlyph->SetSelectionMode(TElementSelectionMode::smColorSVG);
            break;
        default:
            break;
        }
    }
    fControllerGlyph->CenterAndZoomGlyph();
    UpdateCaption();
}

// ---- the glyph

void TFrameGlyph::SetGlyphContainer(TGlyphContainer* aGlyph) {
    // The default master is filled in only when no layer has been chosen yet, so changing the
    // glyph keeps the current layer. It is done before the glyph is set so that the controller has
    // a layer to show it with.
    if (fControllerGlyph->BaseLayerInstance()->Layer() == nullptr &&
        fFontManager->FontContainer() != nullptr) {
        fControllerGlyph->BaseLayerInstance()->SetLayer(
            fFontManager->FontContainer()->FontMasters()->DefaultMaster());
    }
    fControllerGlyph->SetGlyphContainer(aGlyph);
}

int32_t TFrameGlyph::GetGlyphIndex() const {
    return fControllerGlyph->GlyphIndex();
}

bool TFrameGlyph::GetValidGlyph() const {
    // The null test lets the validity questions be asked while the controller is not yet built or
    // already released.
    return fControllerGlyph != nullptr && fControllerGlyph->ValidGlyph();
}

bool TFrameGlyph::GetValidLayer() const {
    return fControllerGlyph != nullptr && fControllerGlyph->ValidLayer();
}

TGlyphMode TFrameGlyph::GetGlyphMode() const {
    return fControllerGlyph->GlyphMode();
}

void TFrameGlyph::SetGlyphMode(TGlyphMode aMode) {
    fControllerGlyph->SetGlyphMode(aMode);
}

bool TFrameGlyph::GetInColorEditMode() const {
    return fControllerGlyph->InColorEditMode();
}

bool TFrameGlyph::GetActiveLayerIsMaster() const {
    return fControllerGlyph->ActiveLayerIsMaster();
}

bool TFrameGlyph::InNormalMode() const {
    return fControllerGlyph->InNormalMode();
}

// In a colour edit mode the colour selection alone decides, whatever the selection mode says.
// Otherwise points or elements are counted according to the selection mode, and the remaining
// modes report no selection.
bool TFrameGlyph::HasSelection() const {
    TGlyphLayerNew* layer = fControllerGlyph->ActiveLayer();
    if (layer == nullptr) {
        return false;
    }
    if (fControllerGlyph->InColorEditMode()) {
        return layer->Selection()->ColorGlyphSelection() != nullptr &&
               layer->Selection()->ColorGlyphSelection()->Count() > 0;
    }
    switch (fControllerGlyph->SelectionMode()) {
    case TElementSelectionMode::smPoint:
        return fControllerGlyph->NumberOfSelectedPoints() > 0;
    case TElementSelectionMode::smElement:
        return fControllerGlyph->NumberOfSelectedElements() > 0;
    default:
        return false;
    }
}

void TFrameGlyph::UpdateLayer(TBaseLayer* aLayer) {
    // A repeated call with the layer already shown ends here and costs no refresh.
    if (aLayer == nullptr || fControllerGlyph->BaseLayerInstance()->Layer() == aLayer) {
        return;
    }
    fControllerGlyph->BaseLayerInstance()->SetLayer(aLayer);
    RefreshGlyph();
}

void TFrameGlyph::LayerNext() {
    // The frame does not choose the layer itself. It passes the direction to its listener, and
    // nothing happens without a valid glyph or a listener.
    if (GetValidGlyph() && fOnLayerChange) {
        fOnLayerChange(*this, TLayerChange::lcNext);
    }
}

void TFrameGlyph::LayerPrevious() {
    if (GetValidGlyph() && fOnLayerChange) {
        fOnLayerChange(*this, TLayerChange::lcPrevious);
    }
}

void TFrameGlyph::LayerState(bool aEnable) {
    // Layers that are not masters have no state to switch, so the call does nothing for them.
    if (TGlyphLayerMaster* master = fControllerGlyph->ActiveLayerMaster()) {
        fFontManager->LayerState(master, aEnable);
    }
}

bool TFrameGlyph::ContainsElements() const {
    TGlyphLayerNew* layer = fControllerGlyph->ActiveLayer();
    return GetValidGlyph() && fControllerGlyph->ActiveLayerIsMaster() && layer != nullptr &&
           layer->Outline()->Elements().Count() > 0;
}

// True when contours can be worked on as whole elements: a valid master layer outside the colour
// modes, in element selection with at least one element selected. It asks nothing about the tool
// in use.
bool TFrameGlyph::CanEditContours() const {
    return GetValidLayer() && fControllerGlyph->ActiveLayerIsMaster() && !GetInColorEditMode() &&
           fControllerGlyph->SelectionMode() == TElementSelectionMode::smElement &&
           fControllerGlyph->NumberOfSelectedElements() > 0;
}

int32_t TFrameGlyph::NumberOfPoints() const {
    TGlyphLayerNew* layer = fControllerGlyph->ActiveLayer();
    if (layer == nullptr) {
        return 0;
    }
    // A glyph made of components may have no points of its own. Taking the larger count reports
    // its composite points then: 0 own and 24 composite points give 24.
    return std::max(layer->Outline()->NumberOfPoints(), layer->Outline()->NumberOfCompositePoints());
}

int32_t TFrameGlyph::NumberOfContours() const {
    TGlyphLayerNew* layer = fControllerGlyph->ActiveLayer();
    if (layer == nullptr) {
        return 0;
    }
    return std::max(layer->Outline()->NumberOfContours(), layer->Outline()->NumberOfCompositeContours());
}

// The gate in front of user input: while the manager is busy, another thread may be changing the
// font, so the handlers must not let the controller read or edit it.
bool TFrameGlyph::AcceptsInput() const {
    return fFontManager != nullptr && !fFontManager->Busy() && fControllerGlyph != nullptr;
}

// Translates Qt's modifiers and held buttons into the controller's shift state. On a release Qt no
// longer lists the released button among the held ones, so the state passed to MouseUp lacks it
// and the button travels as its own argument.
TShiftState TFrameGlyph::ShiftStateOf(Qt::KeyboardModifiers aModifiers, Qt::MouseButtons aButtons) {
    TShiftState shift;
    if (aModifiers.testFlag(Qt::ShiftModifier)) {
        shift.Include(TShiftStateItem::ssShift);
    }
    if (aModifiers.testFlag(Qt::ControlModifier)) {
        shift.Include(TShiftStateItem::ssCtrl);
    }
    if (aModifiers.testFlag(Qt::AltModifier)) {
        shift.Include(TShiftStateItem::ssAlt);
    }
    if (aButtons.testFlag(Qt::LeftButton)) {
        shift.Include(TShiftStateItem::ssLeft);
    }
    if (aButtons.testFlag(Qt::RightButton)) {
        shift.Include(TShiftStateItem::ssRight);
    }
    if (aButtons.testFlag(Qt::MiddleButton)) {
        shift.Include(TShiftStateItem::ssMiddle);
    }
    return shift;
}

// ---- painting

void TFrameGlyph::PaintSurface(QPainter& aPainter) {
    const QImage& last = fGlyphEditPainter->BitmapVCL();
    if (fFontManager->Busy()) {
        // Another thread is changing the font: the last picture stands until it is done.
        if (!last.isNull()) {
            aPainter.drawImage(QPointF(0, 0), last);
        } else {
            // Nothing has been painted yet, so there is no picture to keep and the background
            // stands in.
            aPainter.fillRect(PaintBox1->rect(), PaintBox1->palette().color(QPalette::Base));
        }
        return;
    }
    TPerformanceTimerScope timer(u"PaintTheGlyph");
    fPaintingOn = &aPainter;
    // Clears fPaintingOn on leaving the function, also by an exception. The QPainter belongs to
    // this paint event, and a pointer left behind would send a later paint to an object that is
    // gone.
    struct TReset {
        QPainter*& Painter;
        ~TReset() { Painter = nullptr; }
    } reset{fPaintingOn};
    try {
        if (fBeforePaint) {
            fBeforePaint();
        }
        if (fControllerGlyph->Available()) {
            fControllerGlyph->PaintTheGlyph();
        } else {
            aPainter.fillRect(PaintBox1->rect(), PaintBox1->palette().color(QPalette::Base));
        }
        // A paint that succeeds forgets the last error, so the same failure is reported again if
        // it returns later.
        fLastPaintError.clear();
    } catch (const Exception& e) {
        // Covers whatever was drawn before the failure, so that no half-finished picture stays on
        // the surface.
        aPainter.fillRect(PaintBox1->rect(), PaintBox1->palette().color(QPalette::Base));
        ReportPaintFailure(e.Message());
    } catch (const std::exception& e) {
        aPainter.fillRect(PaintBox1->rect(), PaintBox1->palette().color(QPalette::Base));
        ReportPaintFailure(Utf8ToUtf16(e.what()));
    } catch (...) {
        aPainter.fillRect(PaintBox1->rect(), PaintBox1->palette().color(QPalette::Base));
        ReportPaintFailure(u"Unknown error");
    }
}

void TFrameGlyph::ReportPaintFailure(const std::u16string& aMessage) {
    // Failures and reports are counted apart: five repaints in a row that fail with the same
    // message add 5 here and 1 to fPaintReports.
    ++fPaintFailures;
    // Every repaint tries again; a failure that stays is reported once, not at every repaint.
    if (aMessage == fLastPaintError) {
        return;
    }
    fLastPaintError = aMessage;
    ++fPaintReports;
    // Reported after the paint: a message dialog inside a paint event would paint again under it.
    QTimer::singleShot(0, this, [aMessage] {
        // The message is captured by value, as this runs after the caller has returned. The frame
        // is the timer's context object, so Qt drops the call if the frame is destroyed first.
        RunReportingExceptions(
            [&] { TExceptionHandler::HandleApplicationException(nullptr, Exception(aMessage)); });
    });
}

// ---- view

void TFrameGlyph::SyncScrollBars() {
    fSyncingBars = true;
    for (auto [bar, model] :
         {std::pair{fScrollBarWidth, &fView.HorzBar()}, std::pair{fScrollBarHeight, &fView.VertBar()}}) {
        // The range goes first, because setValue clamps to the range in force: position 2500 would
        // be cut short while the bar still ends at 1.
        bar->setRange(model->Min, model->Max);
        bar->setValue(model->Position);
        bar->setEnabled(model->Enabled);
    }
    fSyncingBars = false;
}

void TFrameGlyph::UpdateScrollBarRanges() {
    fView.UpdateScrollBarRanges();
    SyncScrollBars();
}

// Despite the word width, the value is the font unit at the surface's left edge, not a pixel size.
// The view turns it into a bar position and clamps it, so the edge may end up elsewhere near the
// limits.
void TFrameGlyph::SetScrollBarWidthPosition(double aValue) {
    fView.SetScrollPositionX(aValue);
    SyncScrollBars();
    InvalidateCanvas();
}

void TFrameGlyph::SetScrollBarHeightPosition(double aValue) {
    fView.SetScrollPositionY(aValue);
    SyncScrollBars();
    InvalidateCanvas();
}

void TFrameGlyph::ZoomByFactor(double aFactor) {
    // The zoom changes about the centre of the surface, and like other zooming by the user it
    // switches auto-centring off.
    SetActualZoomFactor(fView.Zoom() * aFactor, true);
}

void TFrameGlyph::SetActualZoomFactor(double aValue, bool aStopAutoCenterAndZoomGlyph) {
    // Cleared before the zoom is compared, so asking for the zoom already in force also stops the
    // refitting on resize.
    if (aStopAutoCenterAndZoomGlyph) {
        fControllerGlyph->AutoCenterAndZoomGlyph = false;
    }
    // An unchanged zoom ends here without the callback and without a repaint. Callers that have
    // scrolled before this call must therefore repaint themselves.
    if (!fView.SetActualZoomFactor(aValue)) {
        return;
    }
    SyncScrollBars();
    if (fUpdateZoomFactor) {
        fUpdateZoomFactor(fView.Zoom());
    }
    RefreshGlyph();
}

// Brings the canvas point to the centre and then zooms about the centre. The scrolling is done
// here and not by the view's method of the same name, so that the zoom goes through
// SetActualZoomFactor with its callback, refresh and end of auto-centring.
void TFrameGlyph::ZoomAtPoint(double aZoomFactor, const TPointF& aCanvasPoint) {
    const double cx = fView.Width() / 2.0;
    const double cy = fView.Height() / 2.0;
    const double px = fView.CanvasToUnitsX(aCanvasPoint.X);
    const double py = fView.CanvasToUnitsY(aCanvasPoint.Y);
    const double ux = fView.CanvasToUnitsX(static_cast<float>(cx));
    const double uy = fView.CanvasToUnitsY(static_cast<float>(cy));
    // The point and the centre were converted before either position changed. Converting them
    // after the first write would mix the old view with the new one.
    fView.SetScrollPositionX(fView.ScrollPositionX() + px - ux);
    fView.SetScrollPositionY(fView.ScrollPositionY() + uy - py);
    // Needed although the next call also syncs, because that call returns early when the zoom does
    // not change and the bars would miss the scroll.
    SyncScrollBars();
    SetActualZoomFactor(aZoomFactor, true);
    InvalidateCanvas();
}

void TFrameGlyph::CenterCoordinate(const TPointF& aPointUnits) {
    fView.CenterCoordinate(aPointUnits);
    SyncScrollBars();
    InvalidateCanvas();
}

void TFrameGlyph::ScrollByUnits(float dx, float dy) {
    fView.ScrollByUnits(dx, dy);
    SyncScrollBars();
    InvalidateCanvas();
}

void TFrameGlyph::ScrollByPixels(int32_t dx, int32_t dy) {
    fView.ScrollByPixels(dx, dy);
    SyncScrollBars();
    InvalidateCanvas();
}

TCoordinatePoint TFrameGlyph::GetScrollPosition() {
    // The font units of the surface's top left corner, with y in the downward sense of the
    // vertical bar.
    return {fView.ScrollPositionX(), fView.ScrollPositionY()};
}

TPointF TFrameGlyph::CanvasPointToUnits(const TPointF& aPoint) {
    return fView.CanvasPointToUnits(aPoint);
}

float TFrameGlyph::CanvasToUnitsX(float x) {
    return fView.CanvasToUnitsX(x);
}

float TFrameGlyph::CanvasToUnitsY(float y) {
    return fView.CanvasToUnitsY(y);
}

float TFrameGlyph::UnitsToCanvasX(float x) {
    return fView.UnitsToCanvasX(x);
}

float TFrameGlyph::UnitsToCanvasY(float y) {
    return fView.UnitsToCanvasY(y);
}

void TFrameGlyph::MouseWheel(QWheelEvent& aEvent) {
    // Accepted also while the font is busy, so that the wheel does not go on to a parent widget
    // and scroll something else.
    aEvent.accept();
    if (!AcceptsInput()) {
        return;
    }
    // High-resolution wheels and touch pads send parts of a notch; a step is taken per whole notch.
    const QPoint angle = aEvent.angleDelta();
    // The parts add up across events: three quarter notches do nothing yet and the fourth takes a
    // step. The sideways angle counts only when there is no vertical one.
    fWheelDelta += angle.y() != 0 ? angle.y() : angle.x();
    const int32_t step = kLargeChange / 3;
    const Qt::KeyboardModifiers modifiers = aEvent.modifiers();
    const QPoint m = aEvent.position().toPoint();
    fLastMouse = m;
    // One event may carry several notches, each of which takes its own step. What is left is less
    // than a notch and waits, with its sign, for the next event.
    while (std::abs(fWheelDelta) >= kWheelNotch) {
        const bool up = fWheelDelta > 0;
        fWheelDelta += up ? -kWheelNotch : kWheelNotch;
        // An exact comparison: Shift alone scrolls sideways, while Shift with Ctrl falls through
        // to the zoom below.
        if (modifiers == Qt::ShiftModifier) {
            ScrollByPixels(up ? step : -step, 0);
        } else if (modifiers.testFlag(Qt::ControlModifier)) {
            // The font unit under the mouse stays where it is.
            const int32_t cx = GetCanvasWidth() / 2;
            const int32_t cy = GetCanvasHeight() / 2;
            // Moves the centre towards the mouse when zooming in. For a mouse 100 pixels right of
            // the centre the centre moves 20; the remaining 80 times 1.25 (1 / 0.8) is 100 again.
            // Zooming out it moves 25 away, and 125 times 0.8 is also 100.
            const double f = up ? 0.2 : -0.25;
            const TPointF point{static_cast<float>(cx + std::lround(f * (m.x() - cx))),
                                static_cast<float>(cy + std::lround(f * (m.y() - cy)))};
            ZoomAtPoint(up ? fView.Zoom() / 0.8 : fView.Zoom() * 0.8, point);
        } else {
            ScrollByPixels(0, up ? -step : step);
        }
    }
}

// Follows the surface's size. The view learns the new size first, as its ranges and centre depend
// on it, then the bars, and only then is the glyph fitted again if auto-centring is still on. The
// event itself is passed on, so the surface handles its resize as usual.
bool TFrameGlyph::eventFilter(QObject* aObject, QEvent* aEvent) {
    if (aObject == PaintBox1 && aEvent->type() == QEvent::Resize && !fDestroying) {
        RunReportingExceptions([&] {
            fView.SetSurfaceSize(PaintBox1->width(), PaintBox1->height());
            SyncScrollBars();
            if (GetValidGlyph() && fControllerGlyph->AutoCenterAndZoomGlyph) {
                fControllerGlyph->CenterAndZoomGlyph();
                // Set again because fitting changes the zoom, and a zoom change through the frame
                // can clear the flag. Without this line, the glyph could stop being refitted after
                // the first resize.
                fControllerGlyph->AutoCenterAndZoomGlyph = true;
            }
        });
    }
    return TZtBaseFrame::eventFilter(aObject, aEvent);
}

void TFrameGlyph::contextMenuEvent(QContextMenuEvent* aEvent) {
    bool shown = false;
    RunReportingExceptions([&] {
        // A menu asked for by key has no useful mouse point, so the marker (-1, -1) is passed on.
        // Otherwise the point is mapped from the frame to the surface.
        const QPoint at = aEvent->reason() == QContextMenuEvent::Keyboard
                              ? QPoint(-1, -1)
                              : PaintBox1->mapFrom(this, aEvent->pos());
        shown = ShowContextMenu(at);
    });
    // Accepted only if the menu was taken, else Qt offers the event to the parent. An exception
    // leaves the flag false.
    aEvent->setAccepted(shown);
}

// Decides whether a menu may open at the point and prepares for it. A running left-button drag
// refuses it, as do the contour and free-draw tools and a window without a valid glyph or layer.
// The text tool is answered before the validity test.
bool TFrameGlyph::ShowContextMenu(const QPoint& aSurfacePoint) {
    if (fControllerGlyph->LeftMouseButtonDown()) {
        return false;
    }
    const QPoint surface =
        aSurfacePoint == QPoint(-1, -1) ? PaintBox1->mapFromGlobal(QCursor::pos()) : aSurfacePoint;
    const TGlyphMode mode = GetGlyphMode();
    if (mode == M::GM_TextToolStarted) {
        // The text tool's menu opens here once the text line is built.
        return true;
    }
    if (!GetValidGlyph() || !GetValidLayer() || mode == M::GM_UserDefinedContour || IsFreeDrawMode(mode)) {
        return false;
    }
    if (!InNormalMode()) {
        // Another tool still active is left before the menu, so that a command chosen from it
        // starts from the normal mode.
        SetGlyphMode(M::GM_None);
    }
    // Kept in font units and not in pixels, so the place stays right if the view scrolls or zooms
    // before a command uses it.
    PopupPositionInUnits = fControllerGlyph->CanvasToUnits(surface.x(), surface.y());
    // The colour layers' menu in a colour edit mode, else the elements' menu, open here once the window's
    // commands are built.
    return true;
}

// Shows or hides the rulers and bars as the settings say. Hiding them gives the surface more room,
// and the resulting resize reaches the view through eventFilter.
void TFrameGlyph::UpdateUI() {
    const TAppSettings& settings = fFontManager->AppSettings();
    pnlRulerTop->setVisible(settings.ShowRulers);
    pnlRulerLeft->setVisible(settings.ShowRulers);
    pnlScrollbarRight->setVisible(settings.ShowScrollbars);
    pnlScrollbarBottom->setVisible(settings.ShowScrollbars);
}

// Derives the frame's pixel distances from the pixels per inch. At 96 the scale is 1 and the
// numbers below hold as written, such as 3 pixels to begin a drag and 6 to snap. The drag data has
// a snap distance of its own, so it must be told whenever fSnapDist changes.
void TFrameGlyph::ReinitDPIAwareness() {
    // The surface works in logical pixels: Qt maps them to the screen's own.
    fCurrentPPI = 96;
    fControllerGlyph->InitDistanceValues(fCurrentPPI / 96.0);
    fSelectionMargin = ScaleToPPI(4);
    fDragDist = ScaleToPPI(3);
    fSnapDist = ScaleToPPI(6);
    fWorkDist = ScaleToPPI(20);
    fWorkingPointHalfSize = ScaleToPPI(4);
    fWorkingPointSkewHalfSizeSmall = ScaleToPPI(2);
    fWorkingPointSkewHalfSizeLarge = ScaleToPPI(3);
    fControllerGlyph->DragData()->InitSnapDistance(fSnapDist);
}

int32_t TFrameGlyph::ScaleToPPI(int32_t aValue) {
    return MulDiv96(aValue, fCurrentPPI);
}

// ---- IControllerGlyphActions

void TFrameGlyph::RefreshGlyph() {
    // Dropped even without a valid glyph, so that the next paint cannot show a run made for the
    // former content.
    fGlyphEditPainter->InvalidateGlyphRun();
    if (GetValidGlyph()) {
        UpdateUI();
        // Brought up to date before UpdateCaption, which reads the glyph type from the active
        // layer.
        fControllerGlyph->UpdateActiveLayer();
    }
    UpdateCaption();
    InvalidateCanvas();
}

void TFrameGlyph::InvalidateCanvas() {
    // Qt only schedules the paint and merges repeated requests, so callers may ask several times
    // within one event.
    PaintBox1->update();
}

void TFrameGlyph::InvalidateCaret() {
    QWidget* form = window();
    // In an inactive window a visible caret causes no repaint, while one that is hidden still
    // does. A frame that is its own top-level window is passed over.
    if (form != nullptr && form != this && (!fControllerGlyph->CaretVisible() || form->isActiveWindow())) {
        InvalidateCanvas();
    }
}

void TFrameGlyph::UpdateStatus() {
    // The status texts come from the controller's status once it is built.
}

void TFrameGlyph::SetStatusTexts(const std::u16string& aHint, const std::u16string& aHintInfo,
                                 const std::u16string& aExtra) {
    if (fUpdateStatusBar) {
        fUpdateStatusBar(aHint, aHintInfo, aExtra);
    }
}

void TFrameGlyph::UpdateRulerMarkers(int32_t, int32_t) {
    // The ruler markers follow the mouse once the rulers are built.
}

void TFrameGlyph::PaintRulers() {
    // The rulers paint themselves once they are built.
}

// Scrolls one small step when the mouse has left the surface during a gesture. Nothing happens
// with no tool active, with the guideline modes or with the text tool.
void TFrameGlyph::AutoScroll() {
    const TGlyphMode mode = fControllerGlyph->GlyphMode();
    if (mode == M::GM_None || (mode >= M::GM_Guideline_First && mode <= M::GM_Guideline_Last) ||
        mode == M::GM_TextToolStarted) {
        return;
    }
    const QPoint m = PaintBox1->mapFromGlobal(QCursor::pos());
    const int32_t w = GetCanvasWidth();
    const int32_t h = GetCanvasHeight();
    // Both borders count as inside, so with a width of 800 scrolling begins at x = 801 or x = -1.
    if (m.x() >= 0 && m.x() <= w && m.y() >= 0 && m.y() <= h) {
        return;
    }
    // The drag's end is set to the unit under the mouse, as seen before this step scrolls the
    // view.
    fControllerGlyph->DragData()->MoveTo(fControllerGlyph->CanvasToUnits(m.x(), m.y()));
    // The directions are independent: a mouse left of and below the surface scrolls left and down
    // in the same step.
    ScrollByPixels(m.x() < 0   ? -kSmallChange
                   : m.x() > w ? kSmallChange
                               : 0,
                   m.y() < 0   ? -kSmallChange
                   : m.y() > h ? kSmallChange
                               : 0);
}

int32_t TFrameGlyph::GetCanvasWidth() {
    return PaintBox1->width();
}

int32_t TFrameGlyph::GetCanvasHeight() {
    return PaintBox1->height();
}

// Called by the controller after a mode change to switch the floating panels and the focus.
// Visibility follows from the new mode alone, so a panel of the old mode disappears whichever mode
// comes next.
void TFrameGlyph::GlyphModeChanged(TGlyphMode aOldMode, TGlyphMode aNewMode) {
    if (fDestroying) {
        return;
    }
    const bool freeDraw = IsFreeDrawMode(aNewMode);
    if (IsFreeDrawMode(aOldMode) && !freeDraw) {
        // The brush box may hold the focus. It goes back to the surface before the panel is
        // hidden, so Qt doesn't have to pick another widget for it.
        PaintBox1->setFocus();
        pnlFreeDraw->hide();
    }
    if (aNewMode == M::GM_MeasureStart) {
        pnlMeasure->show();
    } else if (aNewMode == M::GM_TextToolStarted) {
        PaintBox1->setFocus();
    }
    if (fResetToolBar) {
        fResetToolBar();
    }
    pnlMeasure->setVisible(aNewMode == M::GM_MeasureStart || aNewMode == M::GM_MeasureStarted);
    tbNewContour->setVisible(aNewMode == M::GM_UserDefinedContour);
    pnlFreeDraw->setVisible(freeDraw);
    // Comes last, since the new mode may begin with no strokes or points and the buttons have to
    // show that.
    UpdateToolPanels();
}

// Enables the panel buttons by what has been drawn. Without a controller the counts are taken as
// zero and the buttons are disabled.
void TFrameGlyph::UpdateToolPanels() {
    const bool strokes = fControllerGlyph != nullptr && !fControllerGlyph->FreeDrawIsEmpty();
    btnFreeDrawDeleteLastStroke->setEnabled(strokes);
    btnFreeDrawDone->setEnabled(strokes);
    const int32_t points = fControllerGlyph != nullptr && fControllerGlyph->NewTrueTypeContour() != nullptr
                               ? fControllerGlyph->NewTrueTypeContour()->Count()
                               : 0;
    btnNewContourBack->setEnabled(points >= 1);
    // Three points are the fewest that enclose an area, so Apply needs a third one, while Back
    // works from the first.
    btnNewContourApply->setEnabled(points > 2);
}

void TFrameGlyph::SetMeasureTexts(const std::u16string& aPosition, const std::u16string& aSize,
                                  const std::u16string& aDistance, const std::u16string& aAngle) {
    lblMeasureXY->setText(ToQString(aPosition));
    lblMeasureWH->setText(ToQString(aSize));
    lblMeasureD->setText(ToQString(aDistance));
    lblMeasureA->setText(ToQString(aAngle));
}

void TFrameGlyph::UpdateHintingIndicator() {
    TGlyphLayerNew* layer = fControllerGlyph->ActiveLayer();
    // Without a valid layer the indicator keeps its last text.
    if (!GetValidLayer() || layer == nullptr) {
        return;
    }
    pnlHinting->setText(layer->Outline()->HasHintingData() ? QStringLiteral("H") : QString());
}

void TFrameGlyph::FreeDrawGlobalInc() {
    // Changing the box emits valueChanged, which stores the new width in the settings. The strokes
    // already drawn are a separate matter and are handled by the free-draw layer on the next line.
    seBrushWidth->setValue(seBrushWidth->value() + 1);
    fControllerGlyph->FreeDrawLayer()->GlobalInc();
    RefreshGlyph();
}

void TFrameGlyph::FreeDrawGlobalDec() {
    seBrushWidth->setValue(seBrushWidth->value() - 1);
    fControllerGlyph->FreeDrawLayer()->GlobalDec();
    RefreshGlyph();
}

void TFrameGlyph::TextToolChanged() {
    if (fOnTextToolChange) {
        fOnTextToolChange();
    }
}

void TFrameGlyph::ResetToolBar() {
    if (fResetToolBar) {
        fResetToolBar();
    }
}

// Builds a short caption for the panel's title and a long one for its tool tip, and tells the
// listener when either has changed. For a glyph A in a project Demo the short one is "A - Demo".
void TFrameGlyph::UpdateCaption() {
    // A window whose glyph went keeps its caption until it closes; a window without a glyph shows the
    // project.
    if (fControllerGlyph == nullptr || fDestroying ||
        (fControllerGlyph->GlyphContainer() != nullptr && !fControllerGlyph->Available())) {
        return;
    }
    const std::u16string project = DocumentDisplayName(*fFontManager);
    const TFontContainer* font = fFontManager->FontContainer();
    const std::u16string display = font != nullptr ? font->DisplayName() : std::u16string();
    std::u16string longCaption;
    std::u16string shortCaption;
    if (GetValidGlyph()) {
        TGlyphContainer* glyph = fControllerGlyph->GlyphContainer();
        std::u16string layerText;
        // The type stays empty without a valid layer, and the rest of the caption is still shown.
        if (TGlyphLayerNew* layer = fControllerGlyph->ActiveLayer(); GetValidLayer() && layer != nullptr) {
            layerText = GlyphTypeName(layer->Outline()->GlyphType());
        }
        if (fControllerGlyph->CurrentGlyphIsColor()) {
            layerText += u"/Color";
        }
        longCaption = project + u" - " + display + u" - " + layerText + u" - Glyph Index: " +
                      IntToStr(glyph->GlyphIndex()) + u" - Name: " + glyph->Name();
        shortCaption = glyph->Name() + u" - " + project;
    } else {
        longCaption = project + u" - " + display;
        shortCaption = project;
    }
    const QString shortText = ToQString(shortCaption);
    const QString longText = ToQString(longCaption);
    // RefreshGlyph comes through here often, so an unchanged caption stops before it touches the
    // panel or calls the listener.
    if (shortText == fShortCaption && longText == fLongCaption) {
        return;
    }
    fShortCaption = shortText;
    fLongCaption = longText;
    // The title belongs to the widget that hosts the frame, such as the dock panel below, not to
    // the frame itself.
    if (QWidget* panel = parentWidget()) {
        panel->setWindowTitle(fShortCaption);
        panel->setToolTip(fLongCaption);
    }
    if (fCaptionChanged) {
        fCaptionChanged(*this);
    }
}

void TFrameGlyph::ModifyGuideline(TGuideLineSettings*, TGuideline*) {
    // The guideline dialog opens here once it is built.
}

// Chooses between the surface's own cursor and one for the whole screen. The default cursor gives
// up both. A normal cursor is set on the surface, and the screen cursor is then restored so that
// it does not cover the new one.
void TFrameGlyph::SetCanvasCursor(TCursor aCursor, bool aScreenOnly) {
    const QCursor cursor = CursorOf(aCursor);
    if (aScreenOnly) {
        ScreenCursors().SetScreenCursor(cursor);
    } else if (aCursor == glyphcursor::crDefault) {
        PaintBox1->unsetCursor();
        ScreenCursors().RestoreScreenCursor();
    } else if (QWidget::mouseGrabber() == nullptr) {
        PaintBox1->setCursor(cursor);
        ScreenCursors().RestoreScreenCursor();
    } else {
        // A drag holds the mouse: the cursor shows over every window until the drag ends.
        ScreenCursors().SetScreenCursor(cursor);
    }
}

void TFrameGlyph::RefreshCursor() {
    // The hover test again where the mouse was last seen, with the keys held now (a key that changes the
    // tool's cursor).
    if (!AcceptsInput() || !PaintBox1->rect().contains(fLastMouse)) {
        return;
    }
    // Uses the normal mouse path with the modifiers and buttons held at this moment, so a running
    // drag also sees a key pressed or released without a mouse move.
    fControllerGlyph->MouseMove(
        ShiftStateOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons()),
        fLastMouse.x(), fLastMouse.y());
}

int32_t TFrameGlyph::GetSelectedPaletteIndex() {
    // The palette panel's colour grid answers here once it is built.
    return 0;
}

// ---- commands

void TFrameGlyph::SyncNeeded() {
    fControllerGlyph->SyncNeeded();
}

// Copying works on whole elements only, so a selection of points does not enable it. The layer
// need not be editable, as nothing is changed.
bool TFrameGlyph::CanCopySelection() const {
    return GetValidLayer() && InNormalMode() && !GetInColorEditMode() &&
           fControllerGlyph->SelectionMode() == TElementSelectionMode::smElement && HasSelection();
}

// Wider than copying in that selected points can be deleted too, but the layer has to be editable.
bool TFrameGlyph::CanDeleteSelection() const {
    return GetValidLayer() && InNormalMode() && fControllerGlyph->ActiveLayerEditable() && HasSelection() &&
           !GetInColorEditMode();
}

// Tells whether a paste would find something it can read, cheapest tests first. It looks only at
// the formats on offer and never at the data, so a paste may still bring nothing in.
bool TFrameGlyph::CanPaste() const {
    const QMimeData* mime =
        QGuiApplication::clipboard() != nullptr ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (!GetValidLayer()) {
        return false;
    }
    if (GetGlyphMode() == M::GM_TextToolStarted) {
        // The text tool takes text and nothing else, even when outlines are on the clipboard.
        return mime != nullptr && mime->hasText();
    }
    if (!InNormalMode()) {
        return false;
    }
    if (ClipboardHasFormat(kClipSelection) || ClipboardHasFormat(kClipContourData) || ClipboardHasPicture()) {
        return true;
    }
    if (mime == nullptr) {
        return false;
    }
    if (mime->hasUrls()) {
        return true;
    }
    // The drawings the import reads, under the types the clipboard's table gives their formats.
    for (const TClipboardMimeEntry& entry : ClipboardMimeTable()) {
        for (const std::string& type : ClipboardMimeTypes(entry.Format)) {
            if (mime->hasFormat(QString::fromStdString(type))) {
                return true;
            }
        }
    }
    return false;
}

void TFrameGlyph::CopySelection() {
    if (!GetValidLayer() || !InNormalMode()) {
        // In the text tool the text line copies its text once it is built.
        return;
    }
    fSelection->CopySelectedContours();
}

void TFrameGlyph::CutSelection() {
    // Cutting changes the outline, hence the test for an editable layer that copying does without.
    if (!GetValidLayer() || !InNormalMode() || !fControllerGlyph->ActiveLayerEditable()) {
        return;
    }
    fSelection->CutSelectedContours();
}

void TFrameGlyph::DeleteSelection() {
    if (!GetValidLayer() || !InNormalMode() || !fControllerGlyph->ActiveLayerEditable()) {
        return;
    }
    // The selection mode picks what is deleted, so points and elements are never removed by the
    // same call.
    switch (fControllerGlyph->SelectionMode()) {
    case TElementSelectionMode::smPoint:
        fSelection->DeleteSelectedPoints(false);
        break;
    case TElementSelectionMode::smElement:
        fSelection->DeleteSelectedElements();
        break;
    default:
        // The colour layers are deleted by the glyph window's commands once they are built.
        break;
    }
}

// Tries the clipboard's formats from the program's own to the general ones, and the first that is
// present decides: copied glyph selections, contour data, files, then a picture or drawing.
void TFrameGlyph::PasteSelection() {
    if (GetGlyphMode() == M::GM_TextToolStarted) {
        // The text line pastes the clipboard's text once it is built; never outlines.
        return;
    }
    SyncNeeded();
    // This format settles the paste even when an active tool prevents it. The return keeps the
    // same clipboard from being imported as a picture instead.
    if (ClipboardHasFormat(kClipSelection)) {
        if (InNormalMode()) {
            fSelection->PasteSelectedGlyphsToGlyph(GetInColorEditMode());
        }
        return;
    }
    if (ClipboardHasFormat(kClipContourData)) {
        if (InNormalMode()) {
            fSelection->PasteContours();
        }
        return;
    }
    const QMimeData* mime =
        QGuiApplication::clipboard() != nullptr ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (mime != nullptr && mime->hasUrls()) {
        const std::vector<std::u16string> files = LocalFiles(mime->urls());
        // URLs that are not local files leave the list empty, and the paste goes on to the import
        // from the clipboard below.
        if (!files.empty()) {
            ImportDroppedFiles(files);
            return;
        }
    }
    // In a colour edit mode the clipboard goes to the glyph's colour data through the manager,
    // otherwise to the outline through the selection helper.
    if (GetInColorEditMode()) {
        fFontManager->ImportGlyphColorFromClipBoard(GetGlyphIndex());
        return;
    }
    fSelection->ImportGlyphOutlineFromClipBoard();
}

// Shared by dropping and pasting files. The result tells DropFiles whether something was imported
// and so whether font files in the same drop are still considered.
bool TFrameGlyph::ImportDroppedFiles(const std::vector<std::u16string>& aFileNames) {
    if (aFileNames.empty()) {
        return false;
    }
    PaintBox1->setFocus();
    if (fControllerGlyph->SelectionMode() == TElementSelectionMode::smColorSVG) {
        // The SVG mode takes one drawing per glyph: with three files the first is loaded and the
        // other two are ignored.
        return fFontManager->ColorSVGLoadFromFilePerform(GetGlyphIndex(), aFileNames.front());
    }
    return fSelection->ImportFromFiles(aFileNames);
}

void TFrameGlyph::DropFiles(const std::vector<std::u16string>& aFileNames) {
    RunReportingExceptions([&] {
        std::vector<std::u16string> fonts;
        std::vector<std::u16string> others;
        // Sorts the names into font documents, which can be opened, and other files, which can be
        // imported into the glyph.
        for (const std::u16string& name : aFileNames) {
            (IsFontDocumentFile(name) ? fonts : others).push_back(name);
        }
        bool imported = false;
        if (!others.empty()) {
            imported = ImportDroppedFiles(others);
        }
        // An import wins over opening: a drawing and a font dropped together import the drawing
        // and leave the font closed. The font is opened if the import returned false or there was
        // nothing to import.
        if (!imported && !fonts.empty() && FDragFontFiles) {
            FDragFontFiles(fonts);
        }
    });
}

// Searches in glyph order and jumps to the first match. The action gives start and direction: 1
// from the last glyph backwards, 2 after the current one, 3 before it, anything else from the
// first glyph on.
bool TFrameGlyph::FindGlyph(const TGlyphQuery& aQuery, int32_t aAction) {
    TFontContainer* font = fFontManager->FontContainer();
    if (font == nullptr || !aQuery) {
        return false;
    }
    const int32_t count = font->Count();
    const bool valid = GetValidGlyph();
    int32_t index = 0;
    switch (aAction) {
    case 1:
        index = count - 1;
        break;
    case 2:
        index = valid ? GetGlyphIndex() + 1 : 0;
        break;
    case 3:
        index = valid ? GetGlyphIndex() - 1 : 0;
        break;
    default:
        index = 0;
        break;
    }
    const int32_t step = aAction == 1 || aAction == 3 ? -1 : 1;
    // The start may lie outside the range, which ends the search at once: with 10 glyphs and the
    // last one current, action 2 starts at 10 and returns false. An empty font ends the same way.
    for (; index >= 0 && index < count; index += step) {
        if (aQuery(*font->Items(index))) {
            // The first match settles the search, and the result is that of the jump.
            return fControllerGlyph->JumpToGlyph(index);
        }
    }
    return false;
}

// Searches and, when next or previous finds nothing, offers to go round from the other end. The
// conditions are evaluated in order, so the question comes before the second search, and declining
// it leads to the final message.
bool TFrameGlyph::Find(const std::u16string& aSearchText, const TGlyphQuery& aQuery, int32_t aAction) {
    if (FindGlyph(aQuery, aAction)) {
        return true;
    }
    const TMsgDlgButtons yesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
    if (aAction == 2 &&
        ShowMessageDialog(u"Could not find next occurrence of \"" + aSearchText +
                              u"\". Do you want to restart from the beginning?",
                          TMsgDlgType::mtConfirmation, yesNo, 0) == mrYes &&
        FindGlyph(aQuery, 0)) {
        return true;
    }
    if (aAction == 3 &&
        ShowMessageDialog(u"Could not find previous occurrence of \"" + aSearchText +
                              u"\". Do you want to restart from the end?",
                          TMsgDlgType::mtConfirmation, yesNo, 0) == mrYes &&
        FindGlyph(aQuery, 1)) {
        return true;
    }
    ShowMessageDialog(u"Could not find \"" + aSearchText + u"\".", TMsgDlgType::mtInformation,
                      TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    return false;
}

// ---- the dock panel

TDockPanelGlyph::TDockPanelGlyph(QWidget* aOwner, TFrameFont* aFrameFont, TTrueTypeFontManager* aFontManager,
                                 int32_t aGlyphIndex, IControllerFontActions* aControllerFontActions)
    : QWidget(aOwner) {
    setObjectName(QStringLiteral("DockPanelGlyph"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fFrameGlyph = CreateZtFrame<TFrameGlyph>(this, aFrameFont, aFontManager, aControllerFontActions);
    layout->addWidget(fFrameGlyph);
    const TFontContainer* font = aFontManager != nullptr ? aFontManager->FontContainer() : nullptr;
    // An index outside the font leaves the frame without a glyph; the panel is still created.
    if (font != nullptr && aGlyphIndex >= 0 && aGlyphIndex < font->Count()) {
        fFrameGlyph->SetGlyphContainer(font->Items(aGlyphIndex));
    }
    // The focus given to the window goes to the surface, which takes the keys; the focus entering the
    // window has the main window find the active document again.
    fFrameGlyph->setFocusProxy(fFrameGlyph->PaintBox());
    setFocusProxy(fFrameGlyph->PaintBox());
    fFocusConnection =
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* aOld, QWidget* aNow) {
            // Reacts only when the focus comes in from outside. Moves between the panel's own
            // widgets are ignored, and so is a null widget, which Qt sends when no widget has the
            // focus.
            if (aNow == nullptr || !isAncestorOf(aNow) || (aOld != nullptr && isAncestorOf(aOld))) {
                return;
            }
            if (QWidget* form = window(); form != nullptr && form != this) {
                // Posted and not sent, so the main window looks for the active document after the
                // focus change is complete. Qt takes ownership of the event and deletes it.
                QCoreApplication::postEvent(form,
                                            new QEvent(static_cast<QEvent::Type>(kActiveFormChangeEvent)));
            }
        });
}

TDockPanelGlyph::~TDockPanelGlyph() {
    // Deleting the child widgets can move the focus, and the handler would then run on a panel
    // that is half destroyed.
    QObject::disconnect(fFocusConnection);
    if (fOnDestroy) {
        // The listener's exception is reported here, because one leaving a destructor would end
        // the program.
        try {
            fOnDestroy(*this);
        } catch (const std::exception& e) {
            TExceptionHandler::HandleApplicationException(nullptr, e);
        }
    }
}

} // namespace qm
