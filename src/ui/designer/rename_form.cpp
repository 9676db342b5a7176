/*
 * Shows the current name of a lookup or feature in an edit and, on OK, passes the typed name to
 * RenameFeatureSetItem together with the name read at the start. The caller sets fFeatureSet and
 * fFeature or fLookup, then calls Initialize before showing the dialog. The rename itself happens
 * while the dialog is still open, so a refusal can be shown and the text corrected; an empty
 * message is the sign of success.
 */
#include "ui/designer/rename_form.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"
#include "ui/designer/feature_item_rules.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {
constexpr int32_t kRenameHelpContext = 199;
} // namespace

TOTLFRenameForm::TOTLFRenameForm(QWidget* aParent) : QDialog(aParent) {
    setObjectName(QStringLiteral("OTLFRenameForm"));
    setWindowTitle(QStringLiteral("Change Name"));
    resize(360, 120);
    ApplySystemFontAndColor(this, 0);
    gbChangeName = new QGroupBox(QStringLiteral(" &Change Name"), this);
    gbChangeName->setObjectName(QStringLiteral("gbChangeName"));
    edCustom = new QLineEdit(gbChangeName);
    edCustom->setObjectName(QStringLiteral("edCustom"));
    (new QVBoxLayout(gbChangeName))->addWidget(edCustom);
    const TDialogButtonRow buttonRow =
        MakeDialogButtonRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), kRenameHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    QHBoxLayout* buttons = buttonRow.Row;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbChangeName);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TOTLFRenameForm::Initialize() {
    // The lookup takes precedence: with both pointers set, the feature's name is not read. With
    // neither set, fOriginalName keeps what it held, an empty string on a new form.
    if (fLookup != nullptr) {
        fOriginalName = fLookup->Name();
    } else if (fFeature != nullptr) {
        fOriginalName = fFeature->Name();
    }
    edCustom->setText(ToQString(fOriginalName));
}

void TOTLFRenameForm::OKClick() {
    // Exceptions end here as a message, because Qt does not support throwing out of a slot into
    // its event loop.
    try {
        // With no feature set, OK neither renames nor closes the dialog.
        if (fFeatureSet == nullptr) {
            return;
        }
        const std::u16string message = RenameFeatureSetItem(*fFeatureSet, fFeature, fLookup,
                                                            FromQString(edCustom->text()), fOriginalName);
        if (message.empty()) {
            done(mrOk);
            return;
        }
        ShowMessageDialog(message, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    } catch (const std::exception& e) {
        ShowMessageDialog(Utf8ToUtf16(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    }
}

} // namespace qm
