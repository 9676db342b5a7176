/*
 * Builds a fixed-size modal warning with an icon, a message, a check box and one or two buttons,
 * and returns the answer with the state of the box. ShowWideWarning drives it: it creates the
 * form, arranges the buttons, hands over the message, calls Initialize to bring it into the
 * widgets, and runs the dialog. Each way of closing ends in done() with a modal result.
 */
#include "ui/dialogs/wide_warning_form.h"

#include "shell/language_manager.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace qm {

namespace {

constexpr int kWarningBottomPanelHeight = 65;
// The buttons stand this far from the client's centre, each on its side.
constexpr int kWarningButtonGap = 4;

// Custom shares the warning icon here only to complete the switch; Initialize does not ask for an
// icon of that kind.
QStyle::StandardPixmap StockIconOf(TMsgDlgType aType) {
    switch (aType) {
    case TMsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtWarning:
    case TMsgDlgType::mtCustom:
        break;
    }
    return QStyle::SP_MessageBoxWarning;
}

std::u16string OKButtonCaption() {
    const TButtonCaptions captions =
        LanguageManager().GetCustomButtonCaptions(TMsgDlgButtons{TMsgDlgBtn::mbOK});
    // front() needs at least one caption, so an empty list gives the plain "OK".
    return captions.empty() ? std::u16string(u"OK") : captions.front();
}

} // namespace

TWideWarningForm::TWideWarningForm(QWidget* aOwner) : TZtBaseForm<QDialog>(aOwner) {
    setObjectName(QStringLiteral("WideWarningForm"));
    setWindowTitle(QStringLiteral("Warning"));
    setFixedSize(kClientWidth, kClientHeight);
    ApplySystemFontAndColor(this, 0);
    lblMessage = new QLabel(QStringLiteral("Warning message"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblMessage->setGeometry(80, 8, 380, 100);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setGeometry(0, kClientHeight - kWarningBottomPanelHeight, kClientWidth,
                           kWarningBottomPanelHeight);
    cbDontShowAgain = new QCheckBox(QStringLiteral("Don't show this warning again"), pnlBottom);
    cbDontShowAgain->setObjectName(QStringLiteral("cbDontShowAgain"));
    cbDontShowAgain->setGeometry(80, 2, 377, 21);
    btnYes = new QPushButton(QStringLiteral("&Yes"), pnlBottom);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setDefault(true);
    btnYes->setGeometry(158, 33, 80, 24);
    btnNo = new QPushButton(QStringLiteral("&No"), pnlBottom);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnNo->setGeometry(246, 33, 80, 24);
    connect(btnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    // A warning that is not to come back can only be answered with Yes.
    connect(cbDontShowAgain, &QCheckBox::toggled, this,
            [this](bool aTicked) { btnNo->setEnabled(!aTicked); });
}

void TWideWarningForm::Initialize() {
    lblMessage->setText(ToQString(MessageString));
    // Removes the icon of an earlier call, so that Initialize can run again after DlgType changes.
    // The pointer is cleared because the custom kind creates no new label and would otherwise
    // leave it dangling.
    delete imgIcon;
    imgIcon = nullptr;
    if (DlgType != TMsgDlgType::mtCustom) {
        imgIcon = new QLabel(this);
        imgIcon->setObjectName(QStringLiteral("imgIcon"));
        const QIcon icon = style()->standardIcon(StockIconOf(DlgType), nullptr, this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        imgIcon->setPixmap(icon.pixmap(size, size));
        imgIcon->setGeometry(16, 16, size, size);
    }
}

void TWideWarningForm::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QDialog>::showEvent(aEvent);
    // A negative type keeps the dialog silent; the default of 0 beeps.
    if (MessageBeepType >= 0) {
        MessageBeep();
    }
}

void TWideWarningForm::reject() {
    // QDialog's own reject would end with QDialog::Rejected, which is 0; callers get mrCancel
    // instead.
    done(mrCancel);
}

TWideWarningAnswer ShowWideWarning(QWidget* aOwner, const std::u16string& aCaption,
                                   const std::u16string& aMessage, bool aYesNo) {
    auto form = CreateZtForm<TWideWarningForm>(aOwner);
    form->setWindowTitle(ToQString(aCaption));
    const int centre = TWideWarningForm::kClientWidth / 2;
    if (aYesNo) {
        // With a client width of 464 the centre is 232, so an 80 wide Yes starts at 148 and No at
        // 236, 8 pixels apart.
        form->btnYes->move(centre - kWarningButtonGap - form->btnYes->width(), form->btnYes->y());
        form->btnNo->move(centre + kWarningButtonGap, form->btnNo->y());
    } else {
        // The OK button is btnYes with another caption, so pressing it still returns mrYes.
        form->btnYes->setText(ToQString(OKButtonCaption()));
        form->btnNo->hide();
        CenterControlHorizontally(form->btnYes, TWideWarningForm::kClientWidth);
    }
    form->MessageString = aMessage;
    // Must follow the message assignment, since Initialize copies MessageString into the label.
    form->Initialize();
    TWideWarningAnswer answer;
    answer.Result = form->exec();
    // Read after every outcome, so a cancelled dialog can also report ShowAgain as false.
    answer.ShowAgain = !form->cbDontShowAgain->isChecked();
    return answer;
}

} // namespace qm
