/*
 * Shows the shaping trace of a glyph run as a tree beside a picture of the same text shaped up to
 * a breakpoint, and lets the user move that breakpoint and filter the tree by glyphs picked in the
 * picture. User actions become calls to two designer callbacks, and the designer answers by
 * handing runs back, which refills the tree or redraws the picture. The tree model uses node
 * numbers as row identities, so each change of the nodes is wrapped in a model reset. The filter
 * list is shared state: mouse picking fills it, the row filter and the drawing read it, and it is
 * emptied before a run it refers to goes. Filling and drawing do nothing while the window is
 * hidden; the show event catches up.
 */
#include "ui/designer/proofing_form.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/exception_handler.h"
#include "layout/shaping/run/glyph_run.h"
#include "layout/shaping/run/otlf_debug_nodes.h"
#include "outline/direct_drawing.h"
#include "platform/canvas_bitmap.h"
#include "rtl/exceptions.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/designer/proof/proof_preview.h"
#include "ui/dialogs/dialog_scaling.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/image_list.h"
#include "ui/shell/image_module.h"
#include "ui/shell/shell_modules.h"
#include "ui/shell/window_placement.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <exception>

namespace qm {

namespace {

// Both the constructor's restore and the destructor's store use this key. If the two differed, the
// saved placement would not be found again.
constexpr std::u16string_view kProofingPlacementKey = u"OTLP";
// The font size box's width at 96 DPI.
constexpr int32_t kFontSizeBoxWidth = 64;

// Drops the colour's own alpha and sets it to 255, because the bitmap colours here are opaque ARGB
// values. Red 0x12, green 0x34, blue 0x56 gives 0xFF123456.
uint32_t OpaqueArgb(const QColor& aColor) {
    return 0xFF000000u | (static_cast<uint32_t>(aColor.rgb()) & 0x00FFFFFFu);
}

// Clips the rectangle to the bitmap before writing; Right and Bottom are exclusive. In a bitmap
// 100 wide, Left -5 and Right 120 fill columns 0 to 99.
void FillBitmapRect(TCanvasBitmap& aBitmap, const TRect& aRect, TBitmapPixel aPixel) {
    const int32_t left = std::max(0, aRect.Left);
    const int32_t right = std::min(aBitmap.Width(), aRect.Right);
    for (int32_t y = std::max(0, aRect.Top); y < std::min(aBitmap.Height(), aRect.Bottom); ++y) {
        TBitmapPixel* line = aBitmap.ScanLine(y);
        // The max turns a reversed rectangle into an empty range: Left 30 and Right 10 fill from
        // 30 to 30, so nothing is written. std::fill needs its end not to lie before its start.
        std::fill(line + left, line + std::max(left, right), aPixel);
    }
}

} // namespace

// ---- the hint of a run

void ShowGlyphRunHint(QWidget* aControl, int32_t aX, int32_t aY, const TGlyphRun* aRun) {
    if (aControl == nullptr) {
        return;
    }
    const TGlyphRunHint hint = GlyphRunHintAt(aRun, aX, aY);
    const Qt::CursorShape shape = hint.HandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (aControl->cursor().shape() != shape) {
        aControl->setCursor(shape);
    }
    const QString text = QString::fromStdU16String(hint.Text);
    // This runs on mouse moves, so the text is compared first: moving within one glyph leaves its
    // tip up. When the text differs the old tip is hidden at once, or it would go on naming the
    // glyph the pointer has left.
    if (text != aControl->toolTip()) {
        QToolTip::hideText();
        aControl->setToolTip(text);
    }
}

// ---- the picture

// imPreview: paints the form's picture and the drag rectangle, and passes the mouse to the form.
class TProofPreviewBox : public QWidget {
public:
    TProofPreviewBox(TOpenTypeDesignerProofingForm& aForm, QWidget* aParent)
        : QWidget(aParent), fForm(aForm) {
        setObjectName(QStringLiteral("imPreview"));
        // Without tracking, Qt sends move events only while a button is down, and the glyph hints
        // could not follow a plain hover.
        setMouseTracking(true);
        // Qt does not erase the background of an opaque widget before painting, so PaintPicture
        // has to cover the whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        fForm.PaintPicture(painter);
    }
    void resizeEvent(QResizeEvent* aEvent) override {
        QWidget::resizeEvent(aEvent);
        // The picture is made at the box's pixel size, so a new size needs a new picture. Resizes
        // that arrive while the form is still being built are dropped by the fCreated test in
        // UpdatePreview.
        RunReportingExceptions([this] { fForm.UpdatePreview(); });
    }
    void mousePressEvent(QMouseEvent* aEvent) override {
        RunReportingExceptions([&] { fForm.PreviewMousePress(aEvent); });
    }
    void mouseMoveEvent(QMouseEvent* aEvent) override {
        RunReportingExceptions([&] { fForm.PreviewMouseMove(aEvent); });
    }
    void mouseReleaseEvent(QMouseEvent* aEvent) override {
        RunReportingExceptions([&] { fForm.PreviewMouseRelease(aEvent); });
    }

private:
    TOpenTypeDesignerProofingForm& fForm;
};

// ---- the model

TProofTreeModel::TProofTreeModel(TProofTree& aTree, QObject* aParent)
    : QAbstractItemModel(aParent), fTree(aTree) {}

// Must be paired with EndChange, also when the change fails. Indexes carry node numbers, so
// changing the nodes outside a reset would leave the view holding numbers that mean other rows.
void TProofTreeModel::BeginChange() {
    beginResetModel();
}

void TProofTreeModel::EndChange() {
    endResetModel();
}

// Turns the node number stored in an index back into a node. The result -1 stands both for the
// invisible root and for a number the tree no longer has; callers that must tell them apart test
// the index's validity as well.
int32_t TProofTreeModel::NodeOf(const QModelIndex& aIndex) const {
    if (!aIndex.isValid()) {
        return -1;
    }
    const auto node = static_cast<int32_t>(aIndex.internalId());
    return fTree.Valid(node) ? node : -1;
}

// An invalid node, such as the parent -1 of a top-level row, gives the invalid index, which is how
// Qt names the root. parent() relies on this.
QModelIndex TProofTreeModel::IndexOf(int32_t aNode) const {
    return fTree.Valid(aNode) ? createIndex(fTree.Node(aNode).Row, 0, static_cast<quintptr>(aNode))
                              : QModelIndex();
}

QModelIndex TProofTreeModel::index(int aRow, int aColumn, const QModelIndex& aParent) const {
    // A valid index whose node is gone must stop here. NodeOf gives -1 for it, the same value as
    // for the root, so the lookup below would return top-level rows as its children.
    if (aParent.isValid() && NodeOf(aParent) < 0) {
        return {};
    }
    const std::vector<int32_t>& children = fTree.ChildrenOf(NodeOf(aParent));
    if (aColumn != 0 || aRow < 0 || aRow >= static_cast<int>(children.size())) {
        return {};
    }
    return createIndex(aRow, 0, static_cast<quintptr>(children[static_cast<size_t>(aRow)]));
}

QModelIndex TProofTreeModel::parent(const QModelIndex& aChild) const {
    const int32_t node = NodeOf(aChild);
    return node >= 0 ? IndexOf(fTree.Node(node).Parent) : QModelIndex();
}

int TProofTreeModel::rowCount(const QModelIndex& aParent) const {
    // By Qt's convention only column 0 has children. The second test keeps an outdated index from
    // being counted as the root, as in index().
    if (aParent.column() > 0 || (aParent.isValid() && NodeOf(aParent) < 0)) {
        return 0;
    }
    return static_cast<int>(fTree.ChildrenOf(NodeOf(aParent)).size());
}

int TProofTreeModel::columnCount(const QModelIndex& aParent) const {
    (void)aParent;
    return 1;
}

QVariant TProofTreeModel::data(const QModelIndex& aIndex, int aRole) const {
    // The view calls this while it paints, and Qt does not support exceptions passing through its
    // event handling. A failure is logged and the row is shown without that piece of data.
    try {
        const TOTLFDebugBase* item = fTree.Item(NodeOf(aIndex));
        if (item == nullptr) {
            return {};
        }
        switch (aRole) {
        case Qt::DisplayRole:
            return QString::fromStdU16String(item->DisplayName());
        case Qt::DecorationRole:
            if (fImageList != nullptr) {
                const int32_t icon = item->GetIcon();
                // An icon number below 0 or past the end of the list gives a row without an icon.
                if (icon >= 0 && icon < fImageList->Count()) {
                    return fImageList->Icon(icon);
                }
            }
            return {};
        case Qt::BackgroundRole:
            switch (ProofRowBackground(item->BreakPointState())) {
            case TProofRowBackground::prbProcessed:
                return QColor::fromRgba(kProofProcessedColor);
            case TProofRowBackground::prbWindow:
                // Until SetWindowColor has been given a colour, fWindowColor is invalid and the
                // view keeps its own background.
                return fWindowColor.isValid() ? QVariant(fWindowColor) : QVariant();
            case TProofRowBackground::prbDefault:
                break;
            }
            return {};
        default:
            return {};
        }
    } catch (const std::exception& e) {
        qWarning("proof trace text: %s", e.what());
    } catch (...) {
        qWarning("proof trace text: unknown failure");
    }
    return {};
}

Qt::ItemFlags TProofTreeModel::flags(const QModelIndex& aIndex) const {
    return aIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- the window

TOpenTypeDesignerProofingForm::TOpenTypeDesignerProofingForm(QWidget* aOwner,
                                                             TTrueTypeFontManager* aFontManager,
                                                             TBaseLayerInstance* aBaseLayerInstance)
    : TZtBaseForm<QWidget>(aOwner != nullptr ? aOwner->window() : nullptr), fFontManager(aFontManager),
      fBaseLayerInstance(aBaseLayerInstance) {
    setObjectName(QStringLiteral("OpenTypeDesignerProofingForm"));
    // Over its owner: a tool window stays above the designer.
    setWindowFlags(Qt::Tool);
    resize(420, 560);

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    // The two "Lookup" and the two "Item" buttons tell their direction by their arrows.
    tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto addAction = [this](QToolBar* aBar, const char* aName, const QString& aCaption,
                                  const QString& aHint, auto aHandler, const char* aIcon = nullptr) {
        QAction* action = aBar->addAction(aCaption);
        if (aIcon != nullptr) {
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(aIcon)));
        }
        action->setObjectName(QString::fromLatin1(aName));
        if (!aHint.isEmpty()) {
            action->setToolTip(aHint);
            action->setStatusTip(aHint);
        }
        // Each handler runs inside RunReportingExceptions, so an exception is reported instead of
        // passing into Qt's signal code. The signal is triggered, not toggled: a click runs the
        // handler, while setChecked from code does not.
        connect(action, &QAction::triggered, this, [aHandler] { RunReportingExceptions(aHandler); });
        return action;
    };
    acBreakpoint = addAction(
        tbMain, "acBreakpoint", QStringLiteral("Selected"),
        QStringLiteral("Set the breakpoint at the selected item"), [this] { BreakpointAtSelected(); },
        "go-jump");
    acRestart = addAction(
        tbMain, "acRestart", QStringLiteral("Restart"), QString(),
        [this] {
            // Node 0 is the first node of the trace. With an empty tree there is no item to stop
            // at, and passing null would mean the opposite, a run to the end.
            if (fTree.Count() > 0) {
                DoSetBreakPointAt(fTree.Item(0));
            }
        },
        "media-skip-backward");
    tbMain->addSeparator();
    acPreviousLookup = addAction(
        tbMain, "acPreviousLookup", QStringLiteral("Lookup"), QStringLiteral("Previous lookup"),
        [this] { TreePrevious(TProofStepKind::pskLookup); }, "media-seek-backward");
    acPreviousMatch = addAction(
        tbMain, "acPreviousMatch", QStringLiteral("Item"), QStringLiteral("Previous item"),
        [this] { TreePrevious(TProofStepKind::pskAction); }, "go-previous");
    acNextMatch = addAction(
        tbMain, "acNextMatch", QStringLiteral("Item"), QStringLiteral("Next item"),
        [this] { TreeNext(TProofStepKind::pskAction); }, "go-next");
    acNextLookup = addAction(
        tbMain, "acNextLookup", QStringLiteral("Lookup"), QStringLiteral("Next lookup"),
        [this] { TreeNext(TProofStepKind::pskLookup); }, "media-seek-forward");
    tbMain->addSeparator();
    acComplete = addAction(
        tbMain, "acComplete", QStringLiteral("Complete"), QString(), [this] { DoSetBreakPointAt(nullptr); },
        "media-skip-forward");
    // "Filter" and "Compact" at the right.
    auto* spacer = new QWidget(tbMain);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbMain->addWidget(spacer);
    acFilter = addAction(tbMain, "acFilter", QStringLiteral("Filter"),
                         QStringLiteral("Filter based on preview selection"), [this] { DoFilter(); });
    acFilter->setCheckable(true);
    acCompact =
        addAction(tbMain, "acCompact", QStringLiteral("Compact"), QString(), [this] { FillProofing(); });
    acCompact->setCheckable(true);

    fModel = new TProofTreeModel(fTree, this);
    vstProofing = new QTreeView(this);
    vstProofing->setObjectName(QStringLiteral("vstProofing"));
    vstProofing->setHeaderHidden(true);
    // Lets the view measure one row and use its height for the rest, which keeps long traces
    // quick. Rows of differing heights would be laid out wrongly.
    vstProofing->setUniformRowHeights(true);
    vstProofing->setSelectionMode(QAbstractItemView::SingleSelection);
    vstProofing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click sets the breakpoint, so it must not fold or unfold the row as well.
    vstProofing->setExpandsOnDoubleClick(false);
    vstProofing->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vstProofing->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vstProofing->setModel(fModel);
    // Both objects are watched because a scroll area gets its wheel events on the viewport, while
    // key presses go to the view itself.
    vstProofing->installEventFilter(this);
    vstProofing->viewport()->installEventFilter(this);
    // Has to come after setModel, which gives the view a new selection model. A connection made
    // earlier would belong to the old one and stay silent.
    connect(vstProofing->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& aCurrent) { RunReportingExceptions([&] { FocusChanged(aCurrent); }); });
    connect(vstProofing, &QTreeView::doubleClicked, this,
            [this] { RunReportingExceptions([this] { BreakpointAtSelected(); }); });

    pnlPreview = new QWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    tbPreview = new QToolBar(pnlPreview);
    tbPreview->setObjectName(QStringLiteral("tbPreview"));
    tbPreview->setToolButtonStyle(Qt::ToolButtonTextOnly);
    seFontSize = new QSpinBox(tbPreview);
    seFontSize->setObjectName(QStringLiteral("seFontSize"));
    seFontSize->setRange(kProofMinFontSize, kProofMaxFontSize);
    seFontSize->setValue(kProofDefaultFontSize);
    seFontSize->installEventFilter(this);
    tbPreview->addWidget(seFontSize);
    acSpecialFill = addAction(tbPreview, "acSpecialFill", QStringLiteral("Special Fill"), QString(),
                              [this] { UpdatePreview(); });
    acSpecialFill->setCheckable(true);
    imPreview = new TProofPreviewBox(*this, pnlPreview);
    imPreview->installEventFilter(this);
    edPreviewOutput = new QLineEdit(pnlPreview);
    edPreviewOutput->setObjectName(QStringLiteral("edPreviewOutput"));
    edPreviewOutput->setReadOnly(true);
    edPreviewOutput->installEventFilter(this);
    auto* previewLayout = new QVBoxLayout(pnlPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    previewLayout->addWidget(tbPreview);
    previewLayout->addWidget(imPreview, 1);
    previewLayout->addWidget(edPreviewOutput);

    splContent = new QSplitter(Qt::Vertical, this);
    splContent->setObjectName(QStringLiteral("splContent"));
    splContent->addWidget(vstProofing);
    splContent->addWidget(pnlPreview);
    // The tree takes the extra height when the window grows. It cannot be folded away, but the
    // picture pane can, and PreviewCollapsed checks for that.
    splContent->setStretchFactor(0, 1);
    splContent->setCollapsible(0, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMain);
    layout->addWidget(splContent, 1);
    installEventFilter(this);

    // The form's creation event: font and colours, placement, settings, DPI.
    ApplySystemFontAndColor(this, 0);
    // Read after the system colours are applied, so that the rows get the palette the window ends
    // up with.
    fModel->SetWindowColor(palette().color(QPalette::Base));
    RestoreWindowPlacement(this, kProofingPlacementKey, false);
    const TAppSettings& settings = Settings();
    // Restoring the check marks does not fire the triggered signal, so neither FillProofing nor
    // DoFilter runs here.
    acFilter->setChecked(settings.OpenTypeProofingFilter);
    acCompact->setChecked(settings.OpenTypeProofingCompact);
    seFontSize->setValue(std::clamp(settings.OpenTypeProofingFontSize, kProofMinFontSize, kProofMaxFontSize));
    acSpecialFill->setChecked(settings.OpenTypeProofingSpecialFill);
    // The stored height is held between 0 and half the window. In a window 560 high, a stored 400
    // becomes 280 and leaves 280 for the tree; a stored 150 stays and leaves 410; a stored 0 keeps
    // the picture folded away.
    const int previewHeight = std::max(0, std::min(settings.OpenTypeProofingPreviewHeight, height() / 2));
    splContent->setSizes({std::max(1, height() - previewHeight), previewHeight});
    ReinitDPIAwareness();
    // Connected after the stored size is set, so that restoring it does not start a redraw.
    connect(seFontSize, &QSpinBox::valueChanged, this,
            [this] { RunReportingExceptions([this] { UpdatePreview(); }); });
    // Set last: until now eventFilter and UpdatePreview hold back, because Qt may already deliver
    // events to controls whose neighbours do not exist yet.
    fCreated = true;
}

TOpenTypeDesignerProofingForm::~TOpenTypeDesignerProofingForm() {
    try {
        // The values are read from the controls, so this comes before anything is taken apart.
        TAppSettings& settings = Settings();
        settings.OpenTypeProofingFilter = acFilter->isChecked();
        settings.OpenTypeProofingCompact = acCompact->isChecked();
        settings.OpenTypeProofingFontSize = seFontSize->value();
        settings.OpenTypeProofingSpecialFill = acSpecialFill->isChecked();
        settings.OpenTypeProofingPreviewHeight = pnlPreview->height();
        StoreWindowPlacement(this, kProofingPlacementKey, false);
    } catch (const std::exception& e) {
        qWarning("proof window settings: %s", e.what());
    }
    // Nothing the controls report while they go reaches the form; the rows go before the tree.
    fCreated = false;
    QObject::disconnect(vstProofing->selectionModel(), nullptr, this, nullptr);
    QObject::disconnect(seFontSize, nullptr, this, nullptr);
    removeEventFilter(this);
    for (QObject* watched : std::initializer_list<QObject*>{vstProofing, vstProofing->viewport(), seFontSize,
                                                            imPreview, edPreviewOutput}) {
        watched->removeEventFilter(this);
    }
    // The model refers to fTree, a member that is destroyed right after this body, while the child
    // widgets live on until the QWidget base is destroyed. The view therefore lets go of the model
    // first, and the model is deleted here rather than as a child object.
    vstProofing->setModel(nullptr);
    delete fModel;
    fModel = nullptr;
    fFilterList.Clear();
}

// Without a font manager the settings live in an object of this form, made on first use. Changes
// then last as long as the window and are not kept beyond it.
TAppSettings& TOpenTypeDesignerProofingForm::Settings() {
    if (fFontManager != nullptr) {
        return fFontManager->MutableAppSettings();
    }
    if (!fOwnSettings) {
        fOwnSettings = std::make_unique<TAppSettings>();
    }
    return *fOwnSettings;
}

// Recomputes what is measured in pixels, in the constructor and again whenever the window moves to
// another screen. At 144 DPI the font size box goes from 64 to 96 pixels.
void TOpenTypeDesignerProofingForm::ReinitDPIAwareness() {
    const int32_t ppi = logicalDpiY();
    fDragDist = ScaleFrom96DPI(kProofDragDistance, ppi);
    seFontSize->setFixedWidth(ScaleFrom96DPI(kFontSizeBoxWidth, ppi));
    if (dm != nullptr) {
        const int32_t scale = ControlScalePercent(this);
        const TImageList& small = dm->GetScaledIcons(scale, true);
        // The model keeps this address and does not copy the list, so the list has to stay alive
        // until the next call replaces it.
        fModel->SetImageList(&small);
        AssignImageListsToControls(this, small, dm->GetScaledIcons(scale, false));
    }
}

void TOpenTypeDesignerProofingForm::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QWidget>::showEvent(aEvent);
    RunReportingExceptions([this] {
        // The native window handle may not exist before the window is first shown, so the
        // connection is made here. The flag keeps later shows from connecting again, which would
        // repeat the work on each screen change.
        if (!fScreenFollowed && windowHandle() != nullptr) {
            fScreenFollowed = true;
            connect(windowHandle(), &QWindow::screenChanged, this,
                    [this] { RunReportingExceptions([this] { ReinitDPIAwareness(); }); });
        }
        // FillProofing ignores a hidden window, so a run handed over before the show gets its rows
        // now. It also returns early when there is no complete run, hence the separate redraw
        // after it.
        FillProofing();
        UpdatePreview();
    });
}

bool TOpenTypeDesignerProofingForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (fCreated && aEvent->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(aEvent);
        // Ctrl and wheel over any watched control changes the font size. Returning true keeps the
        // event from the control, or the tree would scroll and the spin box would step a second
        // time.
        if ((wheel->modifiers() & Qt::ControlModifier) != 0) {
            // The vertical movement counts, and the horizontal one stands in when the vertical is
            // 0. Only the sign is used: 120 and 360 are both one step up. A delta of 0 in both is
            // swallowed without a step.
            const int delta =
                wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            if (delta != 0) {
                seFontSize->setValue(ProofFontSizeAfterWheel(seFontSize->value(), delta > 0 ? 1 : -1));
            }
            wheel->accept();
            return true;
        }
    }
    // Taken before the view sees the key, because QTreeView has its own use for Space.
    if (fCreated && aWatched == vstProofing && aEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(aEvent)->key() == Qt::Key_Space) {
        RunReportingExceptions([this] { BreakpointAtSelected(); });
        return true;
    }
    return TZtBaseForm<QWidget>::eventFilter(aWatched, aEvent);
}

// ---- runs

void TOpenTypeDesignerProofingForm::RunAboutToChange(TGlyphRun* aRun) {
    if (aRun == nullptr) {
        return;
    }
    // Both tests are made, since one run may serve as complete and breakpoint run at once and must
    // then be dropped from both places.
    if (aRun == fGlyphRunComplete) {
        fGlyphRunComplete = nullptr;
        // The list holds node numbers of the tree emptied below. Kept, they would unhide unrelated
        // rows after the next fill.
        fHiddenNodes.clear();
        fModel->BeginChange();
        fTree.Clear();
        fModel->EndChange();
    }
    if (aRun == fGlyphRunBreakpoint) {
        fGlyphRunBreakpoint = nullptr;
        fFilterList.Clear();
        // Ends a drag in progress, so the release that follows is ignored by PreviewMouseRelease.
        // The last picture stays on screen; it has its own pixels and refers to nothing in the
        // run.
        fPreviewRectStart = false;
        fPreviewRectStarted = false;
    }
}

void TOpenTypeDesignerProofingForm::UpdateGlyphRunComplete(TGlyphRun* aGlyphRunComplete) {
    // FillProofing returns early for a hidden window or a null run and would leave the old rows
    // standing, so they are dropped here first. Passing null therefore empties the tree.
    if (aGlyphRunComplete != fGlyphRunComplete && fTree.Count() > 0) {
        // Another run: its rows go before the run they came from may be shaped again.
        RunAboutToChange(fGlyphRunComplete);
    }
    fGlyphRunComplete = aGlyphRunComplete;
    FillProofing();
}

void TOpenTypeDesignerProofingForm::UpdateGlyphRunBreakPoint(TGlyphRun* aGlyphRunBreakpoint) {
    fGlyphRunBreakpoint = aGlyphRunBreakpoint;
    // Emptied even when the pointer is the same as before, because a run is shaped again in place
    // and its earlier records are gone.
    fFilterList.Clear();
    UpdatePreview();
}

// ---- the tree

void TOpenTypeDesignerProofingForm::FillProofing() {
    if (!isVisible() || fGlyphRunComplete == nullptr) {
        return;
    }
    vstProofing->setUpdatesEnabled(false);
    // A reset makes QTreeView forget which rows were hidden or expanded. The own list is emptied
    // to match, and the rows are expanded again after the fill.
    fHiddenNodes.clear();
    fModel->BeginChange();
    try {
        fTree.Fill(fGlyphRunComplete->DebugRoot(), acCompact->isChecked());
    } catch (...) {
        // A half-filled tree is emptied, the reset closed and painting switched on again before
        // the exception goes on. Otherwise the model would stay in its reset and the view would
        // stay frozen.
        fTree.Clear();
        fModel->EndChange();
        vstProofing->setUpdatesEnabled(true);
        throw;
    }
    fModel->EndChange();
    vstProofing->expandAll();
    vstProofing->setUpdatesEnabled(true);
    DoFilter();
}

void TOpenTypeDesignerProofingForm::ApplyRowVisibility() {
    // First the rows hidden last time are shown again, then the new ones are hidden. Keeping the
    // list spares asking the view about each row.
    for (const int32_t node : fHiddenNodes) {
        if (fTree.Valid(node)) {
            vstProofing->setRowHidden(fTree.Node(node).Row, fModel->IndexOf(fTree.Node(node).Parent), false);
        }
    }
    fHiddenNodes.clear();
    // A hidden row hides the rows below it: only the hidden rows under shown parents are hidden.
    for (int32_t node = 0; node < fTree.Count(); ++node) {
        const int32_t parent = fTree.Node(node).Parent;
        // If node 1 is hidden and node 2 is its hidden child, only node 1 is hidden in the view
        // and recorded; node 2 disappears with it.
        if (!fTree.Visible(node) && (parent < 0 || fTree.Visible(parent))) {
            vstProofing->setRowHidden(fTree.Node(node).Row, fModel->IndexOf(parent), true);
            fHiddenNodes.push_back(node);
        }
    }
}

bool TOpenTypeDesignerProofingForm::RowShown(int32_t aNode) const {
    if (!fTree.Valid(aNode)) {
        return false;
    }
    // Climbs from the node to its top-level row, because the view reports a row hidden only when
    // that row itself was hidden, not when one above it was.
    for (int32_t node = aNode; node >= 0; node = fTree.Node(node).Parent) {
        if (vstProofing->isRowHidden(fTree.Node(node).Row, fModel->IndexOf(fTree.Node(node).Parent))) {
            return false;
        }
    }
    return true;
}

void TOpenTypeDesignerProofingForm::DoFilter() {
    vstProofing->setUpdatesEnabled(false);
    // With the filter on but nothing picked, all rows are shown instead of none.
    if (acFilter->isChecked() && fFilterList.Count() > 0) {
        fTree.ShowInvolved(fFilterList);
    } else {
        fTree.ShowAll();
    }
    ApplyRowVisibility();
    vstProofing->setUpdatesEnabled(true);
    // The picture is drawn with the filter list, so a changed pick needs a new picture as well as
    // new row visibility.
    UpdatePreview();
}

void TOpenTypeDesignerProofingForm::DoSetBreakPointAt(TOTLFDebugBase* aItem) {
    // Emptied before the event, because the designer may shape the breakpoint run again inside it
    // and the list points at that run's records.
    fFilterList.Clear();
    if (fDebugDataOnSetBreakPoint) {
        fDebugDataOnSetBreakPoint(this, aItem);
        // Done after the event, as the handler may have refilled the tree. aItem is not touched
        // any more from here on.
        fTree.ShowAll();
        ApplyRowVisibility();
        // The row backgrounds follow the items' breakpoint state, which changes without a signal
        // from the model, so the view has to be told to repaint.
        vstProofing->viewport()->update();
    }
}

void TOpenTypeDesignerProofingForm::SelectNode(int32_t aNode) {
    const QModelIndex index = fModel->IndexOf(aNode);
    if (!index.isValid()) {
        return;
    }
    // Changing the current row fires currentChanged, so the designer gets the select event through
    // FocusChanged before a step sets the breakpoint.
    vstProofing->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    vstProofing->scrollTo(index);
}

void TOpenTypeDesignerProofingForm::BreakpointAtSelected() {
    const int32_t node = fModel->NodeOf(vstProofing->currentIndex());
    if (node >= 0) {
        DoSetBreakPointAt(fTree.Item(node));
    }
}

void TOpenTypeDesignerProofingForm::TreeNext(TProofStepKind aKind) {
    const TProofTree::TStep step = fTree.Step(aKind, true);
    if (step.Action == TProofTree::TStep::saBreakpointAt) {
        // Looked up before SelectNode, which already runs the designer's select handler.
        TOTLFDebugBase* item = fTree.Item(step.Node);
        SelectNode(step.Node);
        DoSetBreakPointAt(item);
    } else if (step.Action == TProofTree::TStep::saRunToEnd) {
        DoSetBreakPointAt(nullptr);
    }
}

void TOpenTypeDesignerProofingForm::TreePrevious(TProofStepKind aKind) {
    const TProofTree::TStep step = fTree.Step(aKind, false);
    // A step back has no counterpart to running to the end: when there is no earlier node to stop
    // at, nothing happens.
    if (step.Action == TProofTree::TStep::saBreakpointAt) {
        TOTLFDebugBase* item = fTree.Item(step.Node);
        SelectNode(step.Node);
        DoSetBreakPointAt(item);
    }
}

void TOpenTypeDesignerProofingForm::FocusChanged(const QModelIndex& aCurrent) {
    TOTLFDebugBase* item = fTree.Item(fModel->NodeOf(aCurrent));
    // There is no item when the current row is cleared, for example by a model reset, and the
    // designer is not told then.
    if (item != nullptr && fDebugDataOnSelectItem) {
        fDebugDataOnSelectItem(this, item);
    }
}

// ---- the picture

bool TOpenTypeDesignerProofingForm::PreviewCollapsed() const {
    const QList<int> sizes = splContent->sizes();
    // Entry 1 is pnlPreview, the second widget added to the splitter; the order of the addWidget
    // calls matters here.
    return sizes.size() > 1 && sizes[1] == 0;
}

void TOpenTypeDesignerProofingForm::UpdatePreview() {
    // Resizes, the spin box, the filter and new runs all lead here, so the test for being ready
    // and seen is made once in this place.
    if (!fCreated || !isVisible() || QCoreApplication::closingDown() || PreviewCollapsed()) {
        return;
    }
    const int32_t width = imPreview->width();
    const int32_t height = imPreview->height();
    if (width <= 0 || height <= 0) {
        return;
    }
    const int32_t ppi = logicalDpiY();
    const int32_t margin = ScaleFrom96DPI(kProofPictureMargin, ppi);
    TCanvasBitmap bitmap(width, height);
    bitmap.Fill(kProofPictureColor);
    const TRect area = ProofDrawingArea(width, height, margin);
    const uint32_t windowColor = OpaqueArgb(palette().color(QPalette::Base));
    FillBitmapRect(bitmap, area, windowColor);
    TGlyphRun* run = fGlyphRunBreakpoint;
    TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    if (run != nullptr && font != nullptr) {
        TOutlineDrawOptions options;
        // Fills in the general options first; the assignments that follow override some of them
        // and would be lost if the order were turned round.
        fFontManager->InitOutlineDrawOptions(options, ppi, false);
        TRunColorOptions colors;
        colors.DefaultColor = OpaqueArgb(palette().color(QPalette::Text));
        colors.SelectedColor = kProofHighlightColor;
        if (acSpecialFill->isChecked()) {
            options.DrawLine = true;
            options.LineColor = 0xFF000000u;
            // The same mode is passed to CalcPositions below, so that glyphs are positioned for
            // the mode they are drawn in.
            options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
            colors.ColorMarks = true;
            colors.BaseColor = kProofSpecialFillBase;
            colors.MarkColor = kProofSpecialFillMark;
        } else {
            options.DrawLine = false;
        }
        options.FillOutline = true;
        // The drawing area has the window colour already; the margins stay grey.
        options.FillBackground = false;
        options.BackgroundColor = windowColor;
        const int32_t size = seFontSize->value();
        const double scale = ProofPreviewScale(size, font->GlobalMetrics()->fUnitsPerEm, ppi);
        TBaseLayer* layer = fBaseLayerInstance != nullptr ? fBaseLayerInstance->Layer() : nullptr;
        // Without a layer from the designer's instance, the metrics come from the font's default
        // master.
        if (layer == nullptr && font->FontMasters() != nullptr) {
            layer = font->FontMasters()->DefaultMaster();
        }
        const TMetricsInstance metrics(font->FontMasters(), layer);
        // Without metrics or a positive scale no glyphs are drawn and the area stays blank, but
        // the output text below is still set.
        if (metrics.Metrics() != nullptr && scale > 0) {
            // Has to come before the drawing, which needs the positions for this area and scale.
            run->CalcPositions(area, scale, TPointF{static_cast<float>(margin), static_cast<float>(margin)},
                               true, false, TWritingMode::wmHorizontalTB, *metrics.Metrics(), true, true,
                               options.GlyphDrawMode);
            DrawGlyphRunOnBitmap(bitmap, *run, &fFilterList, options, scale, colors);
        }
        edPreviewOutput->setText(QString::fromStdU16String(ProofOutputText(*run)));
    } else {
        edPreviewOutput->clear();
    }
    // The bitmap is gone when this method returns, while fPicture is painted later and repeatedly.
    // The copy gives it pixels of its own.
    fPicture = BitmapImage(bitmap).copy();
    imPreview->update();
}

void TOpenTypeDesignerProofingForm::PaintPicture(QPainter& aPainter) {
    if (fPicture.isNull()) {
        aPainter.fillRect(imPreview->rect(), QColor::fromRgba(kProofPictureColor));
    } else {
        // The picture can be smaller than the box until the next redraw, so the ground is filled
        // first.
        aPainter.fillRect(imPreview->rect(), QColor::fromRgba(kProofPictureColor));
        aPainter.drawImage(QPoint(0, 0), fPicture);
    }
    if (fPreviewRectStarted) {
        // This mode combines the inverted pen colour with what is below by exclusive or. Black
        // inverts to all ones, so each dot flips its pixel: white turns black and black turns
        // white, which keeps the line visible on both.
        aPainter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        QPen pen(Qt::black, 1, Qt::DotLine);
        aPainter.setPen(pen);
        aPainter.setBrush(Qt::NoBrush);
        // Dragging up or to the left gives a negative width or height; normalized swaps the
        // corners.
        aPainter.drawRect(QRect(fFilterPosStart, fFilterPosEnd).normalized());
    }
}

void TOpenTypeDesignerProofingForm::PreviewMousePress(QMouseEvent* aEvent) {
    // A click in the picture takes the focus from every control.
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // Picking serves the filter, so while it is off a press starts nothing and the release is
    // ignored too.
    if (aEvent->button() != Qt::LeftButton || !acFilter->isChecked()) {
        return;
    }
    // Two flags tell a press from a drag: fPreviewRectStart means the button went down here,
    // fPreviewRectStarted that the pointer has since moved far enough.
    fPreviewRectStart = true;
    fPreviewRectStarted = false;
    fFilterPosStart = aEvent->position().toPoint();
    fFilterPosEnd = fFilterPosStart;
}

void TOpenTypeDesignerProofingForm::PreviewMouseMove(QMouseEvent* aEvent) {
    const QPoint point = aEvent->position().toPoint();
    if (fPreviewRectStart && (aEvent->buttons() & Qt::LeftButton) != 0) {
        // Once a drag has started it stays one, even if the pointer comes back close to its
        // starting point.
        if (!fPreviewRectStarted &&
            ProofDragStarted({fFilterPosStart.x(), fFilterPosStart.y()}, {point.x(), point.y()}, fDragDist)) {
            fPreviewRectStarted = true;
        }
        if (fPreviewRectStarted) {
            fFilterPosEnd = point;
            imPreview->update();
            // No glyph hint or cursor change while the rectangle is being drawn.
            return;
        }
    }
    if (!fPreviewRectStarted) {
        ShowGlyphRunHint(imPreview, point.x(), point.y(), fGlyphRunBreakpoint);
    }
}

void TOpenTypeDesignerProofingForm::PreviewMouseRelease(QMouseEvent* aEvent) {
    // Also covers a release whose press was dropped because the run changed in between.
    if (!fPreviewRectStart || aEvent->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = aEvent->position().toPoint();
    // Kept before the flags are cleared. They have to be cleared before DoFilter, or the repaint
    // it causes would still show the rectangle.
    const bool dragged = fPreviewRectStarted;
    fPreviewRectStart = false;
    fPreviewRectStarted = false;
    if (dragged) {
        fFilterPosEnd = point;
    }
    if (fGlyphRunBreakpoint != nullptr) {
        // A press that stayed within the drag distance is passed as a click at the pointer, a
        // longer one as a rectangle between the two points. The Shift state goes along, and the
        // result lands in fFilterList, which DoFilter then applies.
        ProofPick(*fGlyphRunBreakpoint, dragged, {fFilterPosStart.x(), fFilterPosStart.y()},
                  {point.x(), point.y()}, (aEvent->modifiers() & Qt::ShiftModifier) != 0, fFilterList);
    }
    DoFilter();
}

} // namespace qm
