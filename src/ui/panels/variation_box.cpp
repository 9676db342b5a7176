/*
 * Shows one row per used variation axis and keeps each row's slider and number box in step.
 * SetData creates or reuses rows and fills them; a user's change runs from a row's handler through
 * OnValueChanged to PanelValueChanged, which reads the rows and reports a full coordinate set. Box
 * and rows share one update status: whoever starts a change sets it, and the handlers return while
 * it is set. The number box holds the row's value, the slider a scaled integer approximation of
 * it.
 */
#include "ui/panels/variation_box.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/records/var_tuples.h"
#include "ui/panels/variation_slider_rules.h"
#include "ui/shell/qt_text.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// Sizes at 96 pixels per inch.
constexpr int kRowHeight = 52;
constexpr int kEditWidth = 85;
constexpr int kMargin = 16;
constexpr int kDecimals = 4;

// A guard of the box's update status: set for the scope, back to idle at its end, also on failure.
class TUpdateStatusScope {
public:
    // Scopes must not nest: the end of an inner one would set the status to idle while the outer
    // one still runs. SetData and both row handlers therefore check for idle before opening one.
    TUpdateStatusScope(TVariationBox& aBox, TUpdateStatus aStatus) : fBox(aBox) {
        fBox.SetUpdateStatus(aStatus);
    }
    TUpdateStatusScope(const TUpdateStatusScope&) = delete;
    TUpdateStatusScope& operator=(const TUpdateStatusScope&) = delete;
    ~TUpdateStatusScope() { fBox.SetUpdateStatus(TUpdateStatus::usIdle); }

private:
    TVariationBox& fBox;
};

} // namespace

TVariationPanel::TVariationPanel(TVariationBox* aOwner, QWidget* aParent)
    : QWidget(aParent), fVariationBox(aOwner) {}

int TVariationPanel::Scaled(int aValue) const {
    // At 144 pixels per inch a row height of 52 becomes 52 * 144 / 96 = 78.
    return MulDivRounded(aValue, logicalDpiY(), 96);
}

void TVariationPanel::Initialize() {
    fLabel = new QLabel(this);
    fLabel->setObjectName(QStringLiteral("fLabel"));
    fTrackbar = new QSlider(Qt::Horizontal, this);
    fTrackbar->setObjectName(QStringLiteral("fTrackbar"));
    fTrackbar->setTickPosition(QSlider::NoTicks);
    fEdit = new QDoubleSpinBox(this);
    fEdit->setObjectName(QStringLiteral("fEdit"));
    fEdit->setDecimals(kDecimals);
    fEdit->setAlignment(Qt::AlignRight);
    // With tracking on, the value is reported while the user is still typing, not just when
    // editing ends.
    fEdit->setKeyboardTracking(true);
    // Both signals also fire when code sets a value, which is why the two handlers look at the
    // update status first.
    connect(fTrackbar, &QSlider::valueChanged, this, [this](int aPosition) { TrackbarChanged(aPosition); });
    connect(fEdit, &QDoubleSpinBox::valueChanged, this, [this](double aValue) { EditChanged(aValue); });
    ApplyGeometry();
}

void TVariationPanel::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    ApplyGeometry();
}

void TVariationPanel::ApplyGeometry() {
    // A resize can arrive before Initialize. The number box is created last, so once it exists the
    // label and slider do too.
    if (fEdit == nullptr) {
        return;
    }
    setFixedHeight(Scaled(kRowHeight));
    const int editWidth = Scaled(kEditWidth);
    fLabel->move(Scaled(kMargin), Scaled(4));
    fLabel->resize(std::max(0, width() - 2 * Scaled(kMargin)), fLabel->sizeHint().height());
    // In a row 300 wide at 96 pixels per inch the slider takes 300 - 85 - 32 = 183 from x = 8 and
    // ends at 191; the number box starts at 300 - 85 - 16 = 199.
    fTrackbar->setGeometry(Scaled(8), Scaled(24), std::max(0, width() - editWidth - 2 * Scaled(kMargin)),
                           Scaled(24));
    fEdit->setGeometry(width() - editWidth - Scaled(kMargin), Scaled(24), editWidth,
                       fEdit->sizeHint().height());
}

// Call it with the update status set, as SetData does; when idle, the ranges and values set here
// would come back through the handlers as user changes.
void TVariationPanel::SetRange(const std::u16string& aName, double aMin, double aDefault, double aMax,
                               double aValue) {
    show();
    fLabel->setText(ToQString(VariationRowCaption(aName, aMin, aDefault, aMax)));
    const TVariationSliderRange range = VariationSliderRange(aMin, aMax, aValue);
    fFactor = range.Factor;
    // The order never leaves the minimum above the maximum in between.
    if (fTrackbar->maximum() < range.Min) {
        fTrackbar->setMaximum(range.Max);
        fTrackbar->setMinimum(range.Min);
    } else {
        fTrackbar->setMinimum(range.Min);
        fTrackbar->setMaximum(range.Max);
    }
    // The slider holds the position within its range. For an axis from 100 to 900 at factor 1, an
    // extrapolated 950 leaves the slider at 900 while the number box shows 950, so fPosition is
    // read back from the slider below.
    fTrackbar->setValue(range.Position);
    fTrackbar->setSingleStep(range.LineStep);
    fTrackbar->setPageStep(range.PageStep);
    // The number box takes any value of the axis and the value shown, also one extrapolated beyond it.
    fEdit->setRange(std::min(aMin, aValue), std::max(aMax, aValue));
    fEdit->setValue(aValue);
    fPosition = fTrackbar->value();
}

double TVariationPanel::Value() const {
    return fEdit->value();
}

void TVariationPanel::TrackbarChanged(int aPosition) {
    if (fVariationBox->UpdateStatus() != TUpdateStatus::usIdle || aPosition == fPosition) {
        return;
    }
    fPosition = aPosition;
    const TUpdateStatusScope status(*fVariationBox, TUpdateStatus::usUpdatingValues);
    // Position 1234 at factor 10 gives 123.4. Setting it fires EditChanged, which returns because
    // the status is no longer idle.
    fEdit->setValue(static_cast<double>(aPosition) / fFactor);
    if (OnValueChanged) {
        OnValueChanged();
    }
}

void TVariationPanel::EditChanged(double aValue) {
    if (fVariationBox->UpdateStatus() != TUpdateStatus::usIdle) {
        return;
    }
    const TUpdateStatusScope status(*fVariationBox, TUpdateStatus::usUpdatingValues);
    // Typing 400.25 at factor 1 moves the slider to 400. TrackbarChanged ignores that move, so the
    // number box keeps 400.25 instead of being rounded to the slider's step.
    fTrackbar->setValue(VariationSliderPosition(aValue, fFactor));
    // The slider's position is the one taken over: moving the slider back to where it was before the
    // typed value is a change again.
    fPosition = fTrackbar->value();
    if (OnValueChanged) {
        OnValueChanged();
    }
}

TVariationBox::TVariationBox(QWidget* AOwner) : QScrollArea(AOwner) {
    setObjectName(QStringLiteral("VariationBox"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, so rows stretch with the box and only vertical
    // scrolling is needed.
    setWidgetResizable(true);
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    fMainPanel = new QWidget(content);
    fMainPanel->setObjectName(QStringLiteral("fMainPanel"));
    auto* stack = new QVBoxLayout(fMainPanel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignTop);
    contentLayout->addWidget(fMainPanel);
    contentLayout->addStretch();
    setWidget(content);
    fMainPanel->setFixedHeight(0);
}

TVariationBox::~TVariationBox() = default;

TVariationPanel* TVariationBox::AddPanel() {
    auto* panel = new TVariationPanel(this, fMainPanel);
    panel->Initialize();
    panel->OnValueChanged = [this] { PanelValueChanged(); };
    fMainPanel->layout()->addWidget(panel);
    // The vector does not own the rows; their Qt parent fMainPanel deletes them. Rows are appended
    // in order and not removed, so a row's place here is its axis's location index.
    fVariationPanels.push_back(panel);
    return panel;
}

void TVariationBox::SetData(const TVarTuple& aTuple, TVariationAxes* aVariationAxes) {
    TVarCoordinates coordinates;
    if (aVariationAxes != nullptr) {
        // Without axes the coordinates stay empty, and the call below hides the existing rows.
        aVariationAxes->SetCoordinates(coordinates, aTuple, true);
    }
    SetData(coordinates, aVariationAxes);
}

void TVariationBox::SetData(const TVarCoordinates& aCoordinates, TVariationAxes* aVariationAxes) {
    if (fUpdateStatus != TUpdateStatus::usIdle) {
        return;
    }
    // Kept as a raw pointer for PanelValueChanged, so the axes must stay alive until another
    // SetData replaces them.
    fVariationAxes = aVariationAxes;
    const TUpdateStatusScope status(*this, TUpdateStatus::usUpdatingUI);
    int32_t used = 0;
    if (aVariationAxes != nullptr) {
        for (const TVariationAxis* axis : *aVariationAxes) {
            if (!axis->axisUsed) {
                continue;
            }
            ++used;
            const int32_t index = axis->LocationIndex();
            if (index < 0) {
                continue;
            }
            // Fills any gap up to the index: with one row present, index 3 adds three more.
            while (index >= PanelCount()) {
                AddPanel();
            }
            UpdatePanel(aCoordinates, *axis);
        }
    }
    // Relies on the used axes having the location indices 0 to used - 1. Going from five axes to
    // three hides rows 3 and 4, which stay available for a later font.
    for (int32_t i = used; i < PanelCount(); ++i) {
        Panel(i)->hide();
    }
    fMainPanel->setFixedHeight(MulDivRounded(kRowHeight, logicalDpiY(), 96) * used);
    ReinitDPIAwareness();
}

void TVariationBox::UpdatePanel(const TVarCoordinates& aCoordinates, const TVariationAxis& aAxis) {
    const int32_t index = aAxis.LocationIndex();
    // Coordinates shorter than the axes show the axis at its default.
    double value = index < aCoordinates.Count() ? aCoordinates.Items(index) : aAxis.DesignSpaceDef();
    const std::u16string name = aAxis.Names.DefaultName();
    TVariationPanel* panel = Panel(index);
    if (fDisplayMode == TDisplayMode::dmDesign) {
        panel->SetRange(name, aAxis.DesignSpaceMin(), aAxis.DesignSpaceDef(), aAxis.DesignSpaceMax(), value);
    } else {
        // Coordinates arrive in design space; in user mode the value has to be converted to match
        // the user-scale range beside it.
        value = aAxis.DesignSpaceToUser(value);
        panel->SetRange(name, aAxis.minValue, aAxis.defaultValue, aAxis.maxValue, value);
    }
}

void TVariationBox::HideData() {
    // The rows and the stored axes remain; the next accepted SetData gives the panel its height
    // back.
    fMainPanel->setFixedHeight(0);
    ReinitDPIAwareness();
}

void TVariationBox::ReinitDPIAwareness() {
    fMainPanel->updateGeometry();
    if (fMainPanel->layout() != nullptr) {
        fMainPanel->layout()->activate();
    }
}

void TVariationBox::PanelValueChanged() {
    if (fVariationAxes == nullptr) {
        return;
    }
    TVarCoordinates coordinates;
    // Starting from the defaults gives axes skipped below, such as unused ones, a defined
    // coordinate in the report.
    fVariationAxes->DefaultCoordinates(coordinates);
    for (const TVariationAxis* axis : *fVariationAxes) {
        const int32_t index = axis->LocationIndex();
        if (!axis->axisUsed || index < 0 || index >= PanelCount() || index >= coordinates.Count()) {
            continue;
        }
        double value = Panel(index)->Value();
        // The mode is read now, not when the row was filled, so after SetDisplayMode the rows need
        // a fresh SetData before their numbers are interpreted.
        if (fDisplayMode == TDisplayMode::dmUser) {
            value = axis->UserToDesignSpace(value);
        }
        coordinates.SetItems(index, static_cast<float>(value));
    }
    if (fOnCoordinatesChanged) {
        // Runs inside the scope of the row that changed, so a SetData made by the handler returns
        // without refilling the rows.
        fOnCoordinatesChanged(this, coordinates);
    }
}

void TVariationBox::wheelEvent(QWheelEvent* aEvent) {
    if (viewport()->rect().contains(aEvent->position().toPoint())) {
        QScrollBar* bar = verticalScrollBar();
        // A usual wheel notch is 120 units and moves the bar by 120; the bar limits the result to
        // its range.
        bar->setValue(bar->value() - aEvent->angleDelta().y());
        aEvent->accept();
        return;
    }
    QScrollArea::wheelEvent(aEvent);
}

} // namespace qm
