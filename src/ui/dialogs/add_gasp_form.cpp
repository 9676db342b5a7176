/*
 * Edits one gasp range through a number box for its upper limit and four check boxes for its
 * behaviour bits. The caller sets GaspRanges, GaspRangeIndex and RangeMaxPPEM, then calls
 * Initialize, which lets GaspFormInitialState decide the starting values and whether the limit may
 * be changed. After OK the caller runs Finalize, which copies the controls back into the public
 * fields. The form does not change the font's ranges itself.
 */
#include "ui/dialogs/add_gasp_form.h"

#include "platform/shell_services.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"

#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {
constexpr int32_t kAddGaspHelpContext = 160;
} // namespace

TAddGaspForm::TAddGaspForm(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("AddGaspForm"));
    setWindowTitle(QStringLiteral("Insert Range"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplySystemFontAndColor(this, 0);

    auto* limitLabel = new QLabel(QStringLiteral("&Upper limit:"), this);
    seUpperLimit = new QSpinBox(this);
    seUpperLimit->setObjectName(QStringLiteral("seUpperLimit"));
    // The spin box holds its value within these bounds, so the limit read back by Finalize lies
    // between 0 and kGaspLastRangeMaxPPEM.
    seUpperLimit->setRange(0, kGaspLastRangeMaxPPEM);
    seUpperLimit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    limitLabel->setBuddy(seUpperLimit);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(limitLabel);
    limitRow->addWidget(seUpperLimit);
    limitRow->addStretch(1);

    // The position in this table is the behaviour bit number. The same index is used for
    // cbBehavior and for the bit arrays in Initialize and Finalize, so reordering the entries
    // would attach captions to the wrong bits.
    const struct {
        const char* Name;
        const char* Caption;
    } boxes[kGaspBehaviorBitCount] = {{"cbGridfit", "G&ridfitting"},
                                      {"cbDoGray", "Gray&scale rendering"},
                                      {"cbSymmetricGridfit", "Grid&fitting"},
                                      {"cbSymmetricSmoothing", "S&moothing"}};
    auto* standard = new QGroupBox(QStringLiteral(" Standard "), this);
    standard->setObjectName(QStringLiteral("gbStandard"));
    auto* clearType = new QGroupBox(QStringLiteral(" ClearType "), this);
    clearType->setObjectName(QStringLiteral("gbClearType"));
    auto* standardLayout = new QVBoxLayout(standard);
    auto* clearTypeLayout = new QVBoxLayout(clearType);
    for (int32_t bit = 0; bit < kGaspBehaviorBitCount; ++bit) {
        // Bits 0 and 1 go into the Standard group, bits 2 and 3 into the ClearType group.
        QGroupBox* group = bit < 2 ? standard : clearType;
        cbBehavior[bit] = new QCheckBox(QString::fromLatin1(boxes[bit].Caption), group);
        cbBehavior[bit]->setObjectName(QString::fromLatin1(boxes[bit].Name));
        (bit < 2 ? standardLayout : clearTypeLayout)->addWidget(cbBehavior[bit]);
    }
    auto* groups = new QHBoxLayout;
    groups->addWidget(standard);
    groups->addWidget(clearType);

    const TDialogButtonRow buttonRow =
        MakeDialogButtonRow(this, QStringLiteral("OK"), QStringLiteral("Cancel"), kAddGaspHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    QHBoxLayout* buttons = buttonRow.Row;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(limitRow);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    adjustSize();
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TAddGaspForm::Initialize() {
    // RangeMaxPPEM is both an input here and overwritten from the result below, so the fields must
    // be set before this call.
    const TGaspFormState state = GaspFormInitialState(GaspRanges, GaspRangeIndex, RangeMaxPPEM);
    if (state.Editing) {
        setWindowTitle(QStringLiteral("Edit Range"));
    }
    RangeMaxPPEM = state.RangeMaxPPEM;
    RangeGaspBehavior = state.RangeGaspBehavior;
    // A disabled box still shows its value, and Finalize still reads it, so a fixed limit comes
    // back through the same path as an edited one.
    seUpperLimit->setEnabled(state.LimitEnabled);
    seUpperLimit->setValue(RangeMaxPPEM);
    const auto bits = GaspBehaviorBits(RangeGaspBehavior);
    for (int32_t bit = 0; bit < kGaspBehaviorBitCount; ++bit) {
        cbBehavior[bit]->setChecked(bits[bit]);
    }
}

void TAddGaspForm::Finalize() {
    // Until this runs, the fields hold the starting values from Initialize; ticking a box or
    // changing the number does not touch them.
    RangeMaxPPEM = seUpperLimit->value();
    std::array<bool, kGaspBehaviorBitCount> bits{};
    for (int32_t bit = 0; bit < kGaspBehaviorBitCount; ++bit) {
        bits[bit] = cbBehavior[bit]->isChecked();
    }
    // The value is built from the four boxes alone, with nothing carried over from the former
    // RangeGaspBehavior. Boxes 0 and 2 ticked give true, false, true, false, that is bits 0 and 2.
    RangeGaspBehavior = GaspBehaviorFromBits(bits);
}

void TAddGaspForm::reject() {
    done(mrCancel);
}

} // namespace qm
