/*
 * Runs Qt's input dialog as a modal one-line text box, converting the texts between UTF-16 strings
 * and QString.
 */
#include "ui/shell/input_query.h"

#include "ui/shell/main_thread_check.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QInputDialog>

namespace qm {

bool ExecuteInputQuery(QWidget* aParent, const std::u16string& aCaption, const std::u16string& aPrompt,
                       std::u16string& aValue) {
    AssertMainThread();
    QInputDialog dialog(aParent);
    dialog.setObjectName(QStringLiteral("InputQuery"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(ToQString(aCaption));
    dialog.setLabelText(ToQString(aPrompt));
    dialog.setTextValue(ToQString(aValue));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // OK on an emptied edit gives an empty string and true, so a caller that needs text must check
    // for it.
    aValue = FromQString(dialog.textValue());
    return true;
}

} // namespace qm
