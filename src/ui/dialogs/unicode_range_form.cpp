#include "ui/dialogs/unicode_range_form.h"

#include "platform/shell_services.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"
#include "ui/dialogs/unicode_range_names.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {
constexpr int32_t kUnicodeRangeHelpContext = 101;
} // namespace

TUnicodeRangeForm::TUnicodeRangeForm(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("UnicodeRangeForm"));
    setWindowTitle(QStringLiteral("Unicode Range Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplySystemFontAndColor(this, 0);
    clbRanges = new QListWidget(this);
    clbRanges->setObjectName(QStringLiteral("clbRanges"));
    const TDialogButtonRow buttonRow =
        MakeDialogButtonRow(this, QStringLiteral("OK"), QStringLiteral("Cancel"), kUnicodeRangeHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    QHBoxLayout* buttons = buttonRow.Row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clbRanges, 1);
    layout->addLayout(buttons);
    resize(480, 520);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TUnicodeRangeForm::Initialize(bool aSort) {
    clbRanges->clear();
    for (const TUnicodeRangeItem& range : UnicodeRangeItems(OS2Version, aSort)) {
        auto* item = new QListWidgetItem(ToQString(range.Name), clbRanges);
        item->setData(Qt::UserRole, range.Bit);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(UnicodeRangeBit(UnicodeRanges, range.Bit) ? Qt::Checked : Qt::Unchecked);
    }
    clbRanges->setCurrentRow(0);
}

void TUnicodeRangeForm::btnOKClick() {
    for (int i = 0; i < clbRanges->count(); ++i) {
        const QListWidgetItem* item = clbRanges->item(i);
        SetUnicodeRangeBit(UnicodeRanges, item->data(Qt::UserRole).toInt(),
                           item->checkState() == Qt::Checked);
    }
    done(mrOk);
}

void TUnicodeRangeForm::reject() {
    done(mrCancel);
}

} // namespace qm
