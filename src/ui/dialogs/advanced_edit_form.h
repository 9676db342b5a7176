#pragma once
// TAdvancedEditForm ("Edit Naming Field"): a long naming text (copyright notice, licence text) in a
// multi-line editor, with loading from and saving to a text file and a repair that makes every line
// break CR LF. The caller sets the caption and the text and reads the text back after OK.
//
// The editor keeps lines, not line breaks, so the form keeps the text itself: as given, and after an
// edit joined by CR LF unless the text so far used other breaks (it then needs repair, and keeps it).

#include "platform/file_dialogs.h"
#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace qm {

class TAppSettings;

class TAdvancedEditForm : public TZtBaseForm<QDialog> {
public:
    explicit TAdvancedEditForm(QWidget* aParent = nullptr);

    std::u16string Text() const { return fText; }
    void SetText(const std::u16string& aText);

    // Load: the folder starts at OpenDialogInitialDirNamingField, which then keeps the chosen file's
    // folder; the editor takes the file's lines. Errors are shown, the text stays.
    void btnLoadClick();
    // Save: the lines, CR LF after each, as UTF-8.
    void btnSaveClick();
    void btnFixLineBreaksClick();

    // The application settings that remember the folder (not owned; none: nothing is remembered).
    TAppSettings* AppSettings = nullptr;
    // Title, filter and default extension of the two file dialogs; the caller may change them.
    TFileDialogRequest OpenDialog1;
    TFileDialogRequest SaveDialog1;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnFixLineBreaks = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // Esc: Cancel.
    void reject() override;

private:
    void MemoChanged();
    void ShowText();

    std::u16string fText;
    bool fShowing = false;
};

} // namespace qm
