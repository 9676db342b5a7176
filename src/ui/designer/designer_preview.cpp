/*
 * Shapes the preview text with the chosen script, language, features and layer, draws it into a
 * cached picture and hands the results to the proof window. A change in a control calls
 * UpdatePreview, which only records what is needed and starts a timer; Reshape then runs
 * PaintPreview once for all requests gathered so far. Two runs are kept: the complete one, which
 * is drawn here, and the breakpoint one, which goes to the proof window only. From a request for a
 * complete pass until that pass has succeeded the runs count as outdated, and clicks do not read
 * them. Lists are refilled under signal blockers or update counters, so that filling is not taken
 * for a user's choice.
 */
#include "ui/designer/designer_preview.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/records/global_metrics.h"
#include "fontdata/records/var_tuples.h"
#include "foundation/application_settings.h"
#include "foundation/exception_handler.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_tags.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/glyph_run.h"
#include "outline/direct_drawing.h"
#include "platform/canvas_bitmap.h"
#include "platform/clipboard.h"
#include "rtl/exceptions.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/designer/open_type_designer_search_form.h"
#include "ui/designer/proof/designer_run_shaping.h"
#include "ui/designer/proof/proof_preview.h"
#include "ui/designer/proofing_form.h"
#include "ui/dialogs/dialog_scaling.h"
#include "ui/shell/qt_text.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/variation_axes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm {

namespace {

// The master list's row height at 96 DPI.
constexpr int32_t kMasterRowHeight = 17;
// The columns follow the order of the header labels set in CreateControls.
constexpr int32_t kMasterColumnFirst = 0;
constexpr int32_t kMasterColumnSecond = 1;
constexpr int32_t kMasterColumnName = 2;

// Replaces the alpha byte by full opacity and keeps the other 24 bits: 0x00336699 becomes
// 0xFF336699.
uint32_t OpaqueColor(const QColor& aColor) {
    return 0xFF000000u | (static_cast<uint32_t>(aColor.rgb()) & 0x00FFFFFFu);
}

} // namespace

// pbPreview: shows the pane's cached picture and passes the mouse to the pane.
class TDesignerPreviewBox : public QWidget {
public:
    TDesignerPreviewBox(TDesignerPreviewPane& aPane, QWidget* aParent) : QWidget(aParent), fPane(aPane) {
        setObjectName(QStringLiteral("pbPreview"));
        // Without tracking, Qt reports moves only while a button is held, and the hint under a
        // resting pointer would not follow the mouse.
        setMouseTracking(true);
        // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
        // widget, with the picture or with the plain fill.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        setMinimumSize(1, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Counts paints only; showing the cached picture again shapes nothing and leaves
        // fReshapeCount alone.
        ++fPane.fPaintCount;
        QPainter painter(this);
        // There is no picture until the first DrawComplete has finished.
        if (fPane.fPicture.isNull()) {
            painter.fillRect(rect(), palette().color(QPalette::Base));
        } else {
            // The picture carries its device pixel ratio, so Qt draws it at its logical size
            // without scaling by hand.
            painter.drawImage(QPoint(0, 0), fPane.fPicture);
        }
    }
    void resizeEvent(QResizeEvent* aEvent) override {
        QWidget::resizeEvent(aEvent);
        // The line breaks and the picture depend on the size. The old picture is still painted
        // until the timer has run.
        fPane.UpdatePreview(true, true);
    }
    void mousePressEvent(QMouseEvent* aEvent) override {
        // Qt does not support exceptions passing through its event loop, so the work of a handler
        // runs inside RunReportingExceptions.
        RunReportingExceptions(
            [&] { fPane.PreviewMousePress(aEvent->position().toPoint(), aEvent->button()); });
    }
    void mouseMoveEvent(QMouseEvent* aEvent) override {
        RunReportingExceptions([&] { fPane.PreviewMouseMove(aEvent->position().toPoint()); });
    }
    void wheelEvent(QWheelEvent* aEvent) override {
        // Qt reports 120 for one notch of a common wheel: 240 gives 2, -120 gives -1, and a delta
        // smaller than 120 either way gives 0 and does not scroll.
        const int32_t turns = aEvent->angleDelta().y() / 120;
        if (turns != 0) {
            fPane.PreviewWheel(turns, (aEvent->modifiers() & Qt::ControlModifier) != 0);
        }
        // Accepted even when nothing scrolled, so the event does not travel on to a parent widget.
        aEvent->accept();
    }
    void contextMenuEvent(QContextMenuEvent* aEvent) override {
        const bool mode = fPane.LayoutMode();
        // The marks are set from the setting each time the menu opens. setChecked does not emit
        // triggered, so this does not run the layout commands, and both actions are set because no
        // action group keeps them exclusive.
        fPane.acLayoutBasic->setChecked(!mode);
        fPane.acLayoutShapingEngine->setChecked(mode);
        fPane.pmPreview->exec(aEvent->globalPos());
    }

private:
    TDesignerPreviewPane& fPane;
};

// Any of the four data pointers may be null, and the code tests them before use. The pane keeps
// them as plain pointers and does not delete them.
TDesignerPreviewPane::TDesignerPreviewPane(QWidget* aParent, TTrueTypeFontManager* aFontManager,
                                           TAppSettings* aSettings, TBaseLayerInstance* aBaseLayerInstance,
                                           TOpenTypeFeatureTagRecList* aPreviewFeatures)
    : QWidget(aParent), fFontManager(aFontManager), fSettings(aSettings),
      fBaseLayerInstance(aBaseLayerInstance), fPreviewFeatures(aPreviewFeatures) {
    setObjectName(QStringLiteral("pnlPreview"));
    TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    fGlyphRunComplete = std::make_unique<TGlyphRun>(font);
    fGlyphRunBreakpoint = std::make_unique<TGlyphRun>(font);
    fReshapeTimer.setSingleShot(true);
    // A zero interval fires once control returns to the event loop, so several changes made in one
    // handler lead to one reshape.
    fReshapeTimer.setInterval(0);
    connect(&fReshapeTimer, &QTimer::timeout, this, [this] { Reshape(); });
    // The controls get their first values before anything is connected, so setting them up asks
    // for no redraw and reads no half-built pane.
    CreateControls();
    ConnectControls();
}

TDesignerPreviewPane::~TDesignerPreviewPane() {
    // The proof window lets go of the runs before they go.
    if (fProofingForm != nullptr) {
        fProofingForm->RunAboutToChange(fGlyphRunComplete.get());
        fProofingForm->RunAboutToChange(fGlyphRunBreakpoint.get());
    }
}

void TDesignerPreviewPane::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* header = new QHBoxLayout(pnlHeader);
    header->setContentsMargins(0, 0, 0, 0);
    cbOTLFScripts = new QComboBox(pnlHeader);
    cbOTLFScripts->setObjectName(QStringLiteral("cbOTLFScripts"));
    cbOTLFScripts->setToolTip(QStringLiteral("Select script"));
    cbOTLFLanguages = new QComboBox(pnlHeader);
    cbOTLFLanguages->setObjectName(QStringLiteral("cbOTLFLanguages"));
    cbOTLFLanguages->setToolTip(QStringLiteral("Select language"));
    cbFeatures = new QComboBox(pnlHeader);
    cbFeatures->setObjectName(QStringLiteral("cbFeatures"));
    cbFeatures->setToolTip(
        QStringLiteral("Define which OpenType layout features need to be active in preview"));
    // The order has to match TPreviewFeatureChoice: the index is cast to that enum and back.
    cbFeatures->addItems({QStringLiteral("Custom"), QStringLiteral("Default"), QStringLiteral("Kerning"),
                          QStringLiteral("None"), QStringLiteral("All Known")});
    seAlternates = new QSpinBox(pnlHeader);
    seAlternates->setObjectName(QStringLiteral("seAlternates"));
    seAlternates->setRange(kPreviewMinAlternate, kPreviewMaxAlternate);
    seAlternates->setValue(kPreviewMinAlternate);
    sePreviewSize = new QSpinBox(pnlHeader);
    sePreviewSize->setObjectName(QStringLiteral("sePreviewSize"));
    sePreviewSize->setRange(kPreviewMinSize, kPreviewMaxSize);
    sePreviewSize->setValue(kPreviewDefaultSize);
    edPreviewText = new QComboBox(pnlHeader);
    edPreviewText->setObjectName(QStringLiteral("edPreviewText"));
    edPreviewText->setEditable(true);
    // Otherwise pressing Enter would add the typed text to the drop-down list.
    edPreviewText->setInsertPolicy(QComboBox::NoInsert);
    edPreviewText->lineEdit()->setPlaceholderText(QStringLiteral("<enter preview text here>"));
    edPreviewText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lets eventFilter swallow the wheel over this box.
    edPreviewText->installEventFilter(this);
    btnAddSelectionToPreview = new QToolButton(pnlHeader);
    btnAddSelectionToPreview->setObjectName(QStringLiteral("btnAddSelectionToPreview"));
    btnAddSelectionToPreview->setText(QStringLiteral("+"));
    btnAddSelectionToPreview->setToolTip(QStringLiteral("Add Selected Input to Preview"));
    for (QWidget* control :
         std::initializer_list<QWidget*>{cbOTLFScripts, cbOTLFLanguages, cbFeatures, seAlternates,
                                         sePreviewSize, edPreviewText, btnAddSelectionToPreview}) {
        header->addWidget(control);
    }
    layout->addWidget(pnlHeader);

    splPreview = new QSplitter(Qt::Horizontal, this);
    splPreview->setObjectName(QStringLiteral("splPreview"));
    // Keeps the user from dragging a pane down to nothing.
    splPreview->setChildrenCollapsible(false);

    pnlVariations = new QWidget(splPreview);
    pnlVariations->setObjectName(QStringLiteral("pnlVariations"));
    auto* variations = new QVBoxLayout(pnlVariations);
    variations->setContentsMargins(0, 0, 0, 0);
    vstMasters = new QTreeWidget(pnlVariations);
    vstMasters->setObjectName(QStringLiteral("vstMasters"));
    vstMasters->setColumnCount(3);
    vstMasters->setHeaderLabels({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Name")});
    vstMasters->setRootIsDecorated(false);
    vstMasters->setUniformRowHeights(true);
    vstMasters->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstMasters->setSelectionMode(QAbstractItemView::SingleSelection);
    vstMasters->setTextElideMode(Qt::ElideRight);
    vstMasters->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }")
                                  .arg(ScaleFrom96DPI(kMasterRowHeight, logicalDpiY())));
    variations->addWidget(vstMasters, 1);
    tbMasters = new QToolBar(pnlVariations);
    tbMasters->setObjectName(QStringLiteral("tbMasters"));
    variations->addWidget(tbMasters);
    pnlSliders = new QWidget(pnlVariations);
    pnlSliders->setObjectName(QStringLiteral("pnlSliders"));
    auto* sliders = new QVBoxLayout(pnlSliders);
    sliders->setContentsMargins(0, 0, 0, 0);
    variations->addWidget(pnlSliders, 1);

    pnlFeatures = new QWidget(splPreview);
    pnlFeatures->setObjectName(QStringLiteral("pnlFeatures"));
    auto* features = new QVBoxLayout(pnlFeatures);
    features->setContentsMargins(0, 0, 0, 0);
    clbFeatures = new QListWidget(pnlFeatures);
    clbFeatures->setObjectName(QStringLiteral("clbFeatures"));
    clbFeatures->setFlow(QListView::TopToBottom);
    clbFeatures->setWrapping(true);
    // Lays the wrapped items out again when the list is resized; the cell size itself comes from
    // UpdateFeatureColumns.
    clbFeatures->setResizeMode(QListView::Adjust);
    // Lets eventFilter see the list's resize events and recompute the columns.
    clbFeatures->installEventFilter(this);
    features->addWidget(clbFeatures);

    pnlPreviewBox = new QWidget(splPreview);
    pnlPreviewBox->setObjectName(QStringLiteral("pnlPreviewBox"));
    auto* box = new QVBoxLayout(pnlPreviewBox);
    box->setContentsMargins(0, 0, 0, 0);
    auto* paintRow = new QHBoxLayout();
    paintRow->setSpacing(0);
    pbPreview = new TDesignerPreviewBox(*this, pnlPreviewBox);
    sbPreview = new QScrollBar(Qt::Vertical, pnlPreviewBox);
    sbPreview->setObjectName(QStringLiteral("sbPreview"));
    // An empty range until DrawComplete knows how many lines there are.
    sbPreview->setRange(0, 0);
    paintRow->addWidget(pbPreview, 1);
    paintRow->addWidget(sbPreview);
    box->addLayout(paintRow, 1);
    edPreviewOutput = new QLineEdit(pnlPreviewBox);
    edPreviewOutput->setObjectName(QStringLiteral("edPreviewOutput"));
    edPreviewOutput->setReadOnly(true);
    box->addWidget(edPreviewOutput);
    // Index 2 is the preview box, the third child made in the splitter; with the others at stretch
    // 0 it takes up the extra width.
    splPreview->setStretchFactor(2, 1);
    layout->addWidget(splPreview, 1);

    pmPreview = new QMenu(this);
    pmPreview->setObjectName(QStringLiteral("pmPreview"));
    acCopyInputAsText = pmPreview->addAction(QStringLiteral("Copy Input as Text"));
    pmPreview->addSeparator();
    QMenu* layoutMode = pmPreview->addMenu(QStringLiteral("Layout Mode"));
    acLayoutBasic = layoutMode->addAction(QStringLiteral("Basic"));
    acLayoutShapingEngine = layoutMode->addAction(QStringLiteral("Shaping Engine"));
    acLayoutNone = layoutMode->addAction(QStringLiteral("None"));
    acLayoutNone->setVisible(false);
    for (QAction* action : {acLayoutBasic, acLayoutShapingEngine}) {
        action->setCheckable(true);
    }
}

void TDesignerPreviewPane::ConnectControls() {
    // A new script has its own languages. The current language text is passed along so that it
    // stays chosen where the new script offers it; the refill blocks the language box's signals,
    // so the one request below is enough.
    connect(cbOTLFScripts, &QComboBox::currentIndexChanged, this, [this](int) {
        RunReportingExceptions([this] {
            FillPreviewLanguages(fFeatureSet, FromQString(cbOTLFLanguages->currentText()));
            UpdatePreview(true, true);
        });
    });
    // Shared by the controls whose values are read afresh while shaping or drawing. The slot takes
    // no arguments, so Qt drops those of the signals.
    auto redraw = [this] { UpdatePreview(true, true); };
    connect(cbOTLFLanguages, &QComboBox::currentIndexChanged, this, redraw);
    connect(seAlternates, &QSpinBox::valueChanged, this, redraw);
    connect(sePreviewSize, &QSpinBox::valueChanged, this, redraw);
    connect(edPreviewText, &QComboBox::currentTextChanged, this, redraw);
    // Scrolling takes the same path as any other change: DrawComplete reads the bar's position,
    // moves the run and draws a new picture.
    connect(sbPreview, &QScrollBar::valueChanged, this, redraw);
    // activated is emitted only for a choice by the user, so setCurrentIndex in FeatureItemChanged
    // does not come back through here.
    connect(cbFeatures, &QComboBox::activated, this, [this](int aIndex) {
        RunReportingExceptions([&] { SetFeatureChoice(static_cast<TPreviewFeatureChoice>(aIndex)); });
    });
    connect(clbFeatures, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* aItem) { RunReportingExceptions([&] { FeatureItemChanged(aItem); }); });
    connect(vstMasters, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunReportingExceptions([this] { MasterSelectionChanged(); }); });
    connect(btnAddSelectionToPreview, &QToolButton::clicked, this,
            [this] { RunReportingExceptions([this] { AddSelectionToPreview(); }); });
    connect(acCopyInputAsText, &QAction::triggered, this,
            [this] { RunReportingExceptions([this] { CopyInputAsText(); }); });
    // The feature list is built for a layout mode, so the mode is stored first and the list filled
    // after it.
    connect(acLayoutBasic, &QAction::triggered, this, [this] {
        SetLayoutMode(false);
        FillPreviewFeatures(fFeatureSet);
        UpdatePreview(true, true);
    });
    connect(acLayoutShapingEngine, &QAction::triggered, this, [this] {
        SetLayoutMode(true);
        FillPreviewFeatures(fFeatureSet);
        UpdatePreview(true, true);
    });
}

// ---- data handed in

void TDesignerPreviewPane::SetFeatureSet(TOpenTypeFeatureSet* aFeatureSet) {
    // The script, language and feature boxes are not refilled here; FillPreviewScripts does that
    // for a set.
    fFeatureSet = aFeatureSet;
    UpdatePreview(true, true);
}

// PaintPreview does nothing before this is true, and Reshape has by then already cleared the
// pending flags. Requests made during setup are therefore dropped, and the one made here brings
// the first picture.
void TDesignerPreviewPane::SetReadyToRock(bool aValue) {
    fReadyToRock = aValue;
    UpdatePreview(true, true);
}

std::u16string TDesignerPreviewPane::PreviewText() const {
    return FromQString(edPreviewText->currentText());
}

void TDesignerPreviewPane::SetPreviewText(const std::u16string& aText) {
    edPreviewText->setEditText(ToQString(aText));
}

void TDesignerPreviewPane::SetPreviewTexts(const std::vector<std::u16string>& aTexts) {
    // Clearing the items would also lose what the user typed, so the text is saved and put back.
    // With the signals blocked, changing the list asks for no redraw.
    const QString text = edPreviewText->currentText();
    const QSignalBlocker blocker(edPreviewText);
    edPreviewText->clear();
    for (const std::u16string& item : aTexts) {
        edPreviewText->addItem(ToQString(item));
    }
    edPreviewText->setEditText(text);
}

int32_t TDesignerPreviewPane::PreviewSize() const {
    return PreviewSizeOfBox(sePreviewSize->value());
}

void TDesignerPreviewPane::SetPreviewSize(int32_t aSize) {
    sePreviewSize->setValue(PreviewSizeOfBox(aSize));
}

// Without settings the pane works in shaping engine mode, and SetLayoutMode has no effect.
bool TDesignerPreviewPane::LayoutMode() const {
    return fSettings == nullptr || fSettings->OpenTypeDesignerLayoutMode;
}

void TDesignerPreviewPane::SetLayoutMode(bool aValue) {
    if (fSettings != nullptr) {
        fSettings->OpenTypeDesignerLayoutMode = aValue;
    }
}

// ---- reshaping

void TDesignerPreviewPane::UpdatePreview(bool aComplete, bool aBreakpoint) {
    // A new picture is asked for after a change of the working copy, which may have freed what the
    // runs' traces name: nothing reads them until they are shaped again.
    if (aComplete) {
        RunsOutdated();
    }
    // Requests add up: a breakpoint request followed by a complete one, before the timer fires,
    // does both in one pass.
    fPendingComplete = fPendingComplete || aComplete;
    fPendingBreakpoint = fPendingBreakpoint || aBreakpoint;
    // A running timer is left alone, so a stream of requests cannot keep pushing the reshape back.
    if (!fReshapeTimer.isActive()) {
        fReshapeTimer.start();
    }
}

// Marks both runs as unusable for clicks and has the proof window let go of them at once, not only
// when shaping starts. PaintPreview clears the mark after a complete pass.
void TDesignerPreviewPane::RunsOutdated() {
    fRunsOutdated = true;
    if (fProofingForm != nullptr) {
        fProofingForm->RunAboutToChange(fGlyphRunComplete.get());
        fProofingForm->RunAboutToChange(fGlyphRunBreakpoint.get());
    }
}

// Does a waiting reshape now instead of from the event loop, for a caller that needs current runs.
// Without a waiting request it does nothing.
void TDesignerPreviewPane::FlushPreview() {
    if (fReshapeTimer.isActive()) {
        fReshapeTimer.stop();
        Reshape();
    }
}

void TDesignerPreviewPane::Reshape() {
    // The flags are taken and cleared before painting, so a request raised while painting is kept
    // for the next pass and not wiped afterwards.
    const bool complete = fPendingComplete;
    const bool breakpoint = fPendingBreakpoint;
    fPendingComplete = false;
    fPendingBreakpoint = false;
    RunReportingExceptions([&] { PaintPreview(complete, breakpoint); });
}

double TDesignerPreviewPane::PixelRatio() const {
    // Never below 1, so the picture has at least one pixel for each logical pixel.
    return std::max(1.0, pbPreview->devicePixelRatioF());
}

// Collects the input from the controls afresh for each call, so both runs of one pass are shaped
// from the same state and differ only in aBreakpoints.
void TDesignerPreviewPane::ShapeRun(TGlyphRun& aRun, bool aBreakpoints, const TScriptLanguageInfo& aInfo) {
    TDesignerRunInput input;
    input.FeatureSet = fFeatureSet;
    input.Text = PreviewText();
    input.Layer = fBaseLayerInstance != nullptr ? fBaseLayerInstance->Layer() : nullptr;
    input.Script = aInfo.Script;
    input.Language = aInfo.Language;
    if (fPreviewFeatures != nullptr) {
        input.FeatureTags.Assign(*fPreviewFeatures);
    }
    // The box counts alternates from 1 and the input from 0: a box value of 1 becomes index 0.
    input.AlternateIndex = seAlternates->value() - 1;
    input.LayoutMode = LayoutMode();
    // The callback has the proof window release a run before that run changes, as it may still be
    // showing it.
    ShapeDesignerRun(aRun, input, aBreakpoints, [this](TGlyphRun* aChanging) {
        if (fProofingForm != nullptr) {
            fProofingForm->RunAboutToChange(aChanging);
        }
    });
}

void TDesignerPreviewPane::PaintPreview(bool aComplete, bool aBreakpoint) {
    // Leaving here keeps fRunsOutdated as it is, so clicks stay ignored. The request is gone by
    // now; a later resize or SetReadyToRock makes a new one.
    if (!fReadyToRock || QCoreApplication::closingDown() || pbPreview->width() <= 0 ||
        pbPreview->height() <= 0) {
        return;
    }
    const TScriptLanguageInfo info = GetSelectedScriptLanguage();
    if (aComplete) {
        ++fReshapeCount;
        DrawComplete(info);
        // Reached only when DrawComplete returned normally; after an exception the runs stay
        // outdated.
        fRunsOutdated = false;
    }
    if (aBreakpoint) {
        // This run is not drawn in the pane. Without a proof window it is still shaped, ready for
        // later use.
        ShapeRun(*fGlyphRunBreakpoint, true, info);
        if (fProofingForm != nullptr) {
            fProofingForm->UpdateGlyphRunBreakPoint(fGlyphRunBreakpoint.get());
        }
    }
}

void TDesignerPreviewPane::DrawComplete(const TScriptLanguageInfo& aInfo) {
    const double ratio = PixelRatio();
    // The picture is drawn in device pixels, so the window's DPI is the logical DPI times the ratio.
    const int32_t ppi = static_cast<int32_t>(std::lround(pbPreview->logicalDpiY() * ratio));
    // Rounded up so that the picture also covers a partly used last pixel: 301 logical pixels at
    // 1.25 are 376.25, which makes 377.
    const int32_t width = static_cast<int32_t>(std::ceil(pbPreview->width() * ratio));
    const int32_t height = static_cast<int32_t>(std::ceil(pbPreview->height() * ratio));
    TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;

    TOutlineDrawOptions options;
    if (fFontManager != nullptr) {
        fFontManager->InitOutlineDrawOptions(options, ppi, false);
    }
    // Set after InitOutlineDrawOptions so that the preview stays filled, without outlines,
    // whatever the font manager put there.
    options.FillOutline = true;
    options.DrawLine = false;
    options.FillBackground = true;
    TRunColorOptions colors;
    // The setting forces black on white; otherwise the colours follow the widget's palette and so
    // a dark theme.
    if (fSettings != nullptr && fSettings->ForceLightGlyphBackground) {
        options.BackgroundColor = 0xFFFFFFFFu;
        colors.DefaultColor = 0xFF000000u;
    } else {
        options.BackgroundColor = OpaqueColor(palette().color(QPalette::Base));
        colors.DefaultColor = OpaqueColor(palette().color(QPalette::WindowText));
    }
    // Selected glyphs look like the others in this pane.
    colors.SelectedColor = colors.DefaultColor;
    options.FillColor = colors.DefaultColor;

    const int32_t size = PreviewSize();
    TCanvasBitmap bitmap(width, height);
    // Filled before anything can fail to be laid out, so without a font or metrics the picture is
    // plain background.
    bitmap.Fill(options.BackgroundColor);
    const TPreviewMargins margins = PreviewMargins(size, ppi);
    const TRect area = PreviewDrawingRect(width, height, margins);

    // Shaped even without a font, because the output line and the proof window below use the run
    // in any case.
    ShapeRun(*fGlyphRunComplete, false, aInfo);

    fScrollBar = TPreviewScrollBar{};
    if (font != nullptr && font->FontMasters() != nullptr) {
        const double scale = PreviewScale(size, font->GlobalMetrics()->fUnitsPerEm, ppi);
        TBaseLayer* layer = fBaseLayerInstance != nullptr ? fBaseLayerInstance->Layer() : nullptr;
        // Without a current layer the default master supplies the metrics; the run itself was
        // shaped with no layer.
        if (layer == nullptr) {
            layer = font->FontMasters()->DefaultMaster();
        }
        const std::unique_ptr<TMetricsInstance> metrics = font->FontMasters()->MetricsNeeded(layer);
        if (metrics != nullptr && metrics->Metrics() != nullptr && scale > 0) {
            TGlyphRun& run = *fGlyphRunComplete;
            // The layout comes before the scroll bar, whose range depends on the number of lines
            // that result from breaking the run within the area.
            run.CalcPositions(area, scale,
                              TPointF{static_cast<float>(margins.Left), static_cast<float>(margins.Top)},
                              false, true, TWritingMode::wmHorizontalTB, *metrics->Metrics(), true, false,
                              options.GlyphDrawMode);
            const int32_t lineHeight = PreviewLineHeight(font->GetSafeLineHeight(*metrics->Metrics()), scale);
            const int32_t visible = PreviewVisibleLines(height, margins.Top, lineHeight);
            fScrollBar = PreviewScrollBar(height, run.LineCount(), visible, lineHeight);
            {
                // Shrinking the range can move the bar and emit valueChanged, which would ask for
                // another redraw from inside this one.
                const QSignalBlocker blocker(sbPreview);
                // A bar of Max - Min + 1 positions with a thumb of Page is Qt's range up to the last
                // position.
                sbPreview->setRange(fScrollBar.Min, fScrollBar.Scrolls ? fScrollBar.LastPosition() : 0);
                sbPreview->setPageStep(fScrollBar.Page);
                sbPreview->setSingleStep(fScrollBar.SmallChange);
                sbPreview->setEnabled(fScrollBar.Scrolls);
            }
            // Read after setRange, which has already pulled the position into the new range: a bar
            // at 300 whose last position is now 120 stands at 120. The negative offset moves the
            // text up.
            if (fScrollBar.Scrolls && sbPreview->value() != 0) {
                run.Scroll(0, -sbPreview->value());
            }
            DrawGlyphRunOnBitmap(bitmap, run, nullptr, options, scale, colors);
        }
    }
    // The deep copy gives the picture its own pixels, so it outlives the local bitmap.
    QImage picture = BitmapImage(bitmap).copy();
    // Tells Qt that these are device pixels: 600 of them at a ratio of 1.5 cover 400 logical ones.
    // It also makes paintEvent's drawing at the origin fit the widget.
    picture.setDevicePixelRatio(ratio);
    fPicture = std::move(picture);
    // Schedules a paint of the cached picture and does not shape anything again.
    pbPreview->update();

    edPreviewOutput->setText(ToQString(ProofOutputText(*fGlyphRunComplete)));
    if (fProofingForm != nullptr) {
        fProofingForm->UpdatePreviewSettings(size);
        // The proof window was made to let go of this run before shaping and gets it back here,
        // once it is complete.
        fProofingForm->UpdateGlyphRunComplete(fGlyphRunComplete.get());
    }
    if (fExplorerForm != nullptr) {
        fExplorerForm->UpdateExplorer();
    }
}

void TDesignerPreviewPane::SetBreakPoint(int32_t aIndex) {
    // Both runs are told the index, but only the breakpoint run is shaped again. The complete run
    // is not marked outdated, so the picture and clicks on it remain usable.
    fGlyphRunComplete->SetBreakPoint(aIndex);
    fGlyphRunBreakpoint->SetBreakPoint(aIndex);
    UpdatePreview(false, true);
}

// ---- script, language and features

void TDesignerPreviewPane::FillPreviewScripts(TOpenTypeFeatureSet* aFeatureSet, const std::u16string& aScript,
                                              const std::u16string& aLanguage) {
    // An empty script name means keep the current one, whose text has to be read before the box is
    // cleared. The method requests no redraw; that is left to the caller.
    std::u16string wanted = !aScript.empty() ? aScript : FromQString(cbOTLFScripts->currentText());
    std::u16string language = aLanguage;
    const std::vector<TPreviewScriptItem> items = PreviewScriptItems(aFeatureSet);
    {
        const QSignalBlocker blocker(cbOTLFScripts);
        cbOTLFScripts->clear();
        for (const TPreviewScriptItem& item : items) {
            cbOTLFScripts->addItem(ToQString(item.Text));
        }
        int32_t index = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].Text == wanted) {
                index = static_cast<int32_t>(i);
                break;
            }
        }
        if (index < 0) {
            // The requested script is not in the list, so the first one is taken and the language
            // that was meant for it is dropped. FillPreviewLanguages then goes by the text still
            // in the language box.
            language.clear();
            index = 0;
        }
        cbOTLFScripts->setCurrentIndex(index);
        cbOTLFScripts->setEnabled(cbOTLFScripts->count() > 0);
    }
    // With the script box's signals blocked, its handler does not run, so the languages are
    // refilled here. This has to follow the choice of a script, because the languages are looked
    // up from that box.
    FillPreviewLanguages(aFeatureSet, language);
    FillPreviewFeatures(aFeatureSet);
}

void TDesignerPreviewPane::FillPreviewLanguages(TOpenTypeFeatureSet* aFeatureSet,
                                                const std::u16string& aLanguage) {
    // Read before the box is cleared, so that an empty aLanguage keeps the current language where
    // it is still offered.
    const std::u16string wanted =
        !aLanguage.empty() ? aLanguage : FromQString(cbOTLFLanguages->currentText());
    const std::vector<TPreviewLanguageItem> items = PreviewLanguageItems(
        aFeatureSet, cbOTLFScripts->currentIndex(), FromQString(cbOTLFScripts->currentText()));
    const QSignalBlocker blocker(cbOTLFLanguages);
    cbOTLFLanguages->clear();
    for (const TPreviewLanguageItem& item : items) {
        cbOTLFLanguages->addItem(ToQString(item.Text));
    }
    cbOTLFLanguages->setCurrentIndex(PreviewItemIndex(items, wanted));
    cbOTLFLanguages->setEnabled(cbOTLFLanguages->count() > 0);
}

void TDesignerPreviewPane::FillPreviewFeatures(TOpenTypeFeatureSet* aFeatureSet) {
    // An empty list that takes the place of a null fPreviewFeatures, so the call below can take a
    // reference either way.
    static const TOpenTypeFeatureTagRecList kNoFeatures;
    fFeatureItems = PreviewFeatureItems(
        aFeatureSet, fPreviewFeatures != nullptr ? *fPreviewFeatures : kNoFeatures, LayoutMode());
    // FeatureItemChanged ignores item changes while this is above zero, so ticking the boxes from
    // code does not turn the choice to custom.
    ++fFeaturesUpdateCount;
    {
        const QSignalBlocker blocker(clbFeatures);
        clbFeatures->clear();
        for (const TPreviewFeatureItem& entry : fFeatureItems) {
            // Rows are added in the order of fFeatureItems, and FeatureItemChanged uses the row as
            // an index into it, so the list must not be sorted or filtered on its own.
            auto* item = new QListWidgetItem(ToQString(entry.Text), clbFeatures);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    --fFeaturesUpdateCount;
    // Runs after filling because the row height is taken from the first row.
    UpdateFeatureColumns();
}

void TDesignerPreviewPane::UpdateFeatureColumns() {
    const int32_t columns = PreviewFeatureColumns(clbFeatures->viewport()->width(), logicalDpiY());
    // sizeHintForRow is -1 for an empty list, and the lower bound turns that into 1. With a
    // viewport 420 wide and 3 columns, each cell becomes 140 wide.
    const int32_t rowHeight = std::max(1, clbFeatures->sizeHintForRow(0));
    clbFeatures->setGridSize(QSize(std::max(1, clbFeatures->viewport()->width() / columns), rowHeight));
}

void TDesignerPreviewPane::FeatureItemChanged(QListWidgetItem* aItem) {
    if (fFeaturesUpdateCount > 0 || fPreviewFeatures == nullptr) {
        return;
    }
    // The row is -1 if the item is not in the list, hence the check at both ends.
    const int32_t row = clbFeatures->row(aItem);
    if (row < 0 || row >= static_cast<int32_t>(fFeatureItems.size())) {
        return;
    }
    fFeatureItems[row].Checked = aItem->checkState() == Qt::Checked;
    // A tick set by hand makes the choice custom. Only activated is connected, so this does not
    // call SetFeatureChoice, which would replace the user's ticks.
    cbFeatures->setCurrentIndex(static_cast<int>(TPreviewFeatureChoice::pfcCustom));
    // Writes the ticked features into the shared list and takes the layout mode from the result.
    // The widget is not refilled, so aItem stays alive while its own signal is being delivered.
    SetLayoutMode(PreviewFeaturesFromItems(fFeatureItems, *fPreviewFeatures));
    UpdatePreview(true, true);
}

void TDesignerPreviewPane::SetFeatureChoice(TPreviewFeatureChoice aChoice) {
    {
        // The call may come from code as well as from the box itself, so the box is brought in
        // line with aChoice here.
        const QSignalBlocker blocker(cbFeatures);
        cbFeatures->setCurrentIndex(static_cast<int>(aChoice));
    }
    if (fPreviewFeatures != nullptr) {
        SetLayoutMode(ApplyPreviewFeatureChoice(aChoice, *fPreviewFeatures));
    }
    // Has to follow the two changes above, since the items are built from both the feature tags
    // and the layout mode.
    FillPreviewFeatures(fFeatureSet);
    UpdatePreview(true, true);
}

TScriptLanguageInfo TDesignerPreviewPane::GetSelectedScriptLanguage() const {
    // The qualified name picks the free function; unqualified, the name would find this member.
    return qm::GetSelectedScriptLanguage(
        fFeatureSet, cbOTLFScripts->currentIndex(), FromQString(cbOTLFScripts->currentText()),
        cbOTLFLanguages->currentIndex(), FromQString(cbOTLFLanguages->currentText()));
}

// ---- masters and location

void TDesignerPreviewPane::FillMasters() {
    TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    TFontMasters* masters = font != nullptr ? font->FontMasters() : nullptr;
    // Clearing the tree and setting the current item emit selection changes. While the counter is
    // above zero MasterSelectionChanged ignores them, so filling the list does not switch the
    // layer.
    ++fMastersUpdateCount;
    vstMasters->clear();
    fMasterRows.clear();
    if (masters != nullptr) {
        for (int32_t i = 0; i < masters->Count(); ++i) {
            // One pointer for each tree row, in the same order. They are plain pointers into the
            // font's masters, so after masters are added or removed this method has to run before
            // the rows are used again.
            fMasterRows.push_back(masters->Items(i));
            // The constructor with a parent appends the item to the tree, which then owns it.
            new QTreeWidgetItem(vstMasters);
        }
    }
    RefreshMasters();
    TBaseLayer* layer = fBaseLayerInstance != nullptr ? fBaseLayerInstance->Layer() : nullptr;
    TFontMaster* current = nullptr;
    if (masters != nullptr && layer != nullptr && layer->Tuple() != nullptr) {
        // The current layer is matched by its location, so an instance that lies exactly on a
        // master selects that master's row. Failing that, the default master is chosen.
        masters->FindByTuple(*layer->Tuple(), current);
    }
    if (current == nullptr && masters != nullptr) {
        current = masters->DefaultMaster();
    }
    for (size_t i = 0; i < fMasterRows.size(); ++i) {
        if (fMasterRows[i] == current) {
            vstMasters->setCurrentItem(vstMasters->topLevelItem(static_cast<int>(i)));
        }
    }
    --fMastersUpdateCount;
    const bool variable = font != nullptr && font->IsVariable();
    // The masters and sliders make sense only for a variable font and are hidden for others.
    pnlVariations->setVisible(variable);
}

// Rewrites the texts of the existing rows, so the selection stays and no selection signal is
// caused. Without a marks callback both mark columns stay blank.
void TDesignerPreviewPane::RefreshMasters() {
    for (size_t i = 0; i < fMasterRows.size(); ++i) {
        QTreeWidgetItem* item = vstMasters->topLevelItem(static_cast<int>(i));
        const TPreviewMasterMarks marks = fMasterMarks ? fMasterMarks(fMasterRows[i]) : TPreviewMasterMarks{};
        item->setText(kMasterColumnFirst, marks.First ? QStringLiteral("V") : QString());
        item->setText(kMasterColumnSecond, marks.Second ? QStringLiteral("V") : QString());
        item->setText(kMasterColumnName, ToQString(fMasterRows[i]->Name()));
    }
}

void TDesignerPreviewPane::MasterSelectionChanged() {
    if (fMastersUpdateCount > 0) {
        return;
    }
    const int32_t row = vstMasters->indexOfTopLevelItem(vstMasters->currentItem());
    // The tree can keep a current item after its selection was cleared, so an empty selection is
    // tested separately and does not select a master.
    if (row < 0 || row >= static_cast<int32_t>(fMasterRows.size()) || vstMasters->selectedItems().isEmpty()) {
        return;
    }
    SelectMaster(fMasterRows[row]);
}

// The layer is switched before the callbacks run, so that listeners already find the new one.
// aMaster must not be null, and a master without a tuple does not report a location.
void TDesignerPreviewPane::SelectMaster(TFontMaster* aMaster) {
    if (fBaseLayerInstance != nullptr) {
        fBaseLayerInstance->SetLayer(aMaster);
    }
    if (fOnShowLocation && aMaster->Tuple() != nullptr) {
        fOnShowLocation(*aMaster->Tuple());
    }
    if (fOnLayerChanged) {
        fOnLayerChanged();
    }
    UpdatePreview(true, true);
}

void TDesignerPreviewPane::SetVariationCoordinates(const TVarCoordinates& aCoordinates) {
    TFontContainer* font = fFontManager != nullptr ? fFontManager->FontContainer() : nullptr;
    if (font == nullptr || font->VariationAxes() == nullptr || font->FontMasters() == nullptr ||
        fBaseLayerInstance == nullptr) {
        return;
    }
    TVarTuple tuple;
    font->VariationAxes()->SetTuple(tuple, aCoordinates);
    // The location is applied as an instance first; only afterwards is it compared with the
    // masters, and an exact match switches the layer to that master.
    fBaseLayerInstance->SetInstance(tuple);
    TFontMaster* master = nullptr;
    int32_t row = -1;
    if (font->FontMasters()->FindByTuple(tuple, master)) {
        const auto found = std::find(fMasterRows.begin(), fMasterRows.end(), master);
        // A master that has no row counts as no match and is handled below like a location between
        // masters.
        row = found != fMasterRows.end() ? static_cast<int32_t>(found - fMasterRows.begin()) : -1;
    }
    if (row >= 0) {
        QTreeWidgetItem* item = vstMasters->topLevelItem(row);
        // Setting an already selected row as current emits no selection change, so SelectMaster
        // has to be called directly.
        if (vstMasters->currentItem() == item && item->isSelected()) {
            SelectMaster(master);
        } else {
            // The selection change makes the master current, as a click on its row does.
            vstMasters->setCurrentItem(item);
        }
        return;
    }
    // The location lies on no listed master. The selection is cleared with the counter raised, so
    // that this is not handled as a choice, and the listeners and the preview are told by hand.
    ++fMastersUpdateCount;
    vstMasters->clearSelection();
    vstMasters->setCurrentItem(nullptr);
    --fMastersUpdateCount;
    if (fOnLayerChanged) {
        fOnLayerChanged();
    }
    UpdatePreview(true, true);
}

// ---- commands and the mouse

void TDesignerPreviewPane::AddSelectionToPreview() {
    if (fSelectionToPreviewText) {
        const std::u16string text = fSelectionToPreviewText();
        if (!text.empty()) {
            // The selection goes to the end of the text. This already asks for a redraw through
            // the text box's signal; the request below joins it on the same timer.
            SetPreviewText(PreviewText() + text);
        }
    }
    UpdatePreview(true, true);
}

void TDesignerPreviewPane::CopyInputAsText() {
    // A temporary run is filled with the input alone and not shaped, so the copied text shows what
    // was typed and not what the features made of it. The pane's own runs are not touched.
    TGlyphRun run(fFontManager != nullptr ? fFontManager->FontContainer() : nullptr);
    run.ClearAndInit(false);
    run.AddText(PreviewText(), nullptr,
                fBaseLayerInstance != nullptr ? fBaseLayerInstance->Layer() : nullptr);
    SetClipboardText(run.ToText());
}

void TDesignerPreviewPane::PreviewMousePress(QPoint aPoint, Qt::MouseButton aButton) {
    // Takes the focus from a control inside the pane, such as the text box; a focused widget
    // elsewhere is left alone.
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // The actions recorded in an outdated run may already be freed, so a click does nothing until
    // the run has been shaped again.
    if (aButton != Qt::LeftButton || fRunsOutdated) {
        return;
    }
    const double ratio = PixelRatio();
    // The mouse reports logical pixels while the run is laid out in device pixels: (100, 40) at a
    // ratio of 1.5 is looked up at (150, 60).
    TGlyphPositioning* record = fGlyphRunComplete->GlyphAtPos(aPoint.x() * ratio, aPoint.y() * ratio, false);
    if (record != nullptr && record->LastAction() != nullptr && fNavigateToDebugAction) {
        fNavigateToDebugAction(record->LastAction());
    }
}

void TDesignerPreviewPane::PreviewMouseMove(QPoint aPoint) {
    const double ratio = PixelRatio();
    ShowGlyphRunHint(pbPreview, static_cast<int32_t>(aPoint.x() * ratio),
                     static_cast<int32_t>(aPoint.y() * ratio), fGlyphRunComplete.get());
}

void TDesignerPreviewPane::PreviewWheel(int32_t aTurns, bool aCtrl) {
    // Ctrl with the wheel does not scroll, nor does the wheel when all lines fit.
    if (aCtrl || !fScrollBar.Scrolls) {
        return;
    }
    // Setting the bar emits valueChanged when the position really changes, and that signal asks
    // for the redraw.
    sbPreview->setValue(PreviewWheelPosition(fScrollBar, sbPreview->value(), aTurns));
}

bool TDesignerPreviewPane::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The wheel never changes the text box's choice.
    if (aWatched == edPreviewText && aEvent->type() == QEvent::Wheel) {
        // Returning true ends the event here, before the combo box sees it.
        return true;
    }
    if (aWatched == clbFeatures && aEvent->type() == QEvent::Resize) {
        // The event is passed on afterwards, so the list still handles its own resize.
        UpdateFeatureColumns();
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

} // namespace qm
