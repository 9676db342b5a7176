#pragma once
// TUnicodeRangeForm ("Unicode Range Settings"): the 128 Unicode-range bits of the OS/2 table as a check
// list, each row named as the font's OS/2 version names its bit and carrying the bit's number, so that
// a sorted list still ticks the right bits.

#include "fontdata/records/table_records.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>

class QListWidget;
class QPushButton;

namespace qm {

class TUnicodeRangeForm : public TZtBaseForm<QDialog> {
public:
    explicit TUnicodeRangeForm(QWidget* aParent = nullptr);

    // Fills the list with the 128 bits (sorted by name when asked), ticks the bits set in UnicodeRanges
    // and selects the first row.
    void Initialize(bool aSort);
    // Every row's tick into its bit of UnicodeRanges; then the dialog closes with OK.
    void btnOKClick();

    // The font's OS/2 table version.
    int32_t OS2Version = 0;
    TUnicodeRanges UnicodeRanges;

    // Each row's Qt::UserRole holds its bit number.
    QListWidget* clbRanges = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // Esc: Cancel.
    void reject() override;
};

} // namespace qm
