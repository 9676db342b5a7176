#pragma once
// TWideWarningForm: the wide confirmation with "Don't show this warning again" that the main window,
// the glyph window, the bitmap tracer and the layout designer ask before they go on; ShowWideWarning
// bundles its use.

#include "platform/shell_services.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QShowEvent;

namespace qm {

class TWideWarningForm : public TZtBaseForm<QDialog> {
public:
    explicit TWideWarningForm(QWidget* aOwner);

    // The label shows MessageString; every kind but custom shows the system's icon of its kind at 16, 16.
    void Initialize();

    static constexpr int kClientWidth = 464;
    static constexpr int kClientHeight = 168;

    std::u16string MessageString = u"Message";
    TMsgDlgType DlgType = TMsgDlgType::mtWarning;
    // Played on showing when 0 or more.
    int32_t MessageBeepType = 0;

    QLabel* lblMessage = nullptr;
    QLabel* imgIcon = nullptr;
    QWidget* pnlBottom = nullptr;
    QCheckBox* cbDontShowAgain = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;

    // Esc: Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* aEvent) override;
};

struct TWideWarningAnswer {
    TModalResult Result = mrCancel;
    // The box "Don't show this warning again" was left clear.
    bool ShowAgain = true;
};

// Asks with Yes and No (aYesNo) or with OK alone; a ticked "Don't show this warning again" leaves only
// Yes (or Esc).
TWideWarningAnswer ShowWideWarning(QWidget* aOwner, const std::u16string& aCaption,
                                   const std::u16string& aMessage, bool aYesNo);

} // namespace qm
