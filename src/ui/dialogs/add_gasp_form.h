#pragma once
// TAddGaspForm: inserts ("Insert Range") or edits ("Edit Range") one range of the font's gasp table:
// its upper limit in pixels per em and its four rendering behaviour flags. The caller hands the result
// to the font manager's undoable gasp action.

#include "ui/dialogs/gasp_range_rules.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace qm {

class TGaspRanges;

class TAddGaspForm : public TZtBaseForm<QDialog> {
public:
    explicit TAddGaspForm(QWidget* aParent = nullptr);

    // The controls from the fields and the list (see GaspFormInitialState).
    void Initialize();
    // After OK: RangeMaxPPEM from the number box, RangeGaspBehavior from the four check boxes.
    void Finalize();

    // The font's ranges, not owned.
    const TGaspRanges* GaspRanges = nullptr;
    // The range to edit; -1 inserts a new one.
    int32_t GaspRangeIndex = -1;
    int32_t RangeMaxPPEM = 0;
    int32_t RangeGaspBehavior = 0;

    QSpinBox* seUpperLimit = nullptr;
    // Behaviour bits 0 to 3.
    QCheckBox* cbBehavior[kGaspBehaviorBitCount] = {};
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // Esc: Cancel.
    void reject() override;
};

} // namespace qm
