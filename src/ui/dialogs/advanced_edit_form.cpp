/*
 * Edits a multi-line text whose exact line breaks matter, although the editor itself does not
 * preserve them. The text proper is fText: SetText stores it and ShowText copies it to the editor,
 * while typing comes back through MemoChanged, which joins the editor's lines again. Loading and
 * the line break repair both go through SetText, so the editor, fText and the state of the Fix
 * Line Breaks button stay in step. Saving writes from fText, not from the editor.
 */
#include "ui/dialogs/advanced_edit_form.h"

#include "foundation/application_settings.h"
#include "platform/shell_services.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "ui/dialogs/dialog_helpers.h"
#include "ui/dialogs/line_break_rules.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace qm {

namespace {

constexpr int32_t kAdvancedEditHelpContext = 287;
constexpr char16_t kNamingFieldFilter[] = u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

// Returns what precedes the last slash, without the slash: "/docs/names/a.txt" gives
// "/docs/names", and a bare "a.txt" gives an empty string.
std::u16string FolderOfFile(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : aFileName.substr(0, slash);
}

void ShowFileError(const std::exception& aError) {
    ShowMessageDialog(Utf8ToUtf16(aError.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

} // namespace

TAdvancedEditForm::TAdvancedEditForm(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("AdvancedEditForm"));
    setWindowTitle(QStringLiteral("Edit Naming Field"));
    ApplySystemFontAndColor(this, 0);
    for (TFileDialogRequest* request : {&OpenDialog1, &SaveDialog1}) {
        request->Filter = kNamingFieldFilter;
        request->DefaultExtension = u"txt";
    }
    OpenDialog1.Kind = TFileDialogKind::fdkOpen;
    OpenDialog1.FileMustExist = true;
    SaveDialog1.Kind = TFileDialogKind::fdkSave;
    SaveDialog1.OverwritePrompt = true;

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnLoad = new QPushButton(QStringLiteral("&Load..."), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnSave = new QPushButton(QStringLiteral("&Save..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnFixLineBreaks = new QPushButton(QStringLiteral("Fix Line Breaks"), this);
    btnFixLineBreaks->setObjectName(QStringLiteral("btnFixLineBreaks"));
    const TDialogButtonRow buttonRow =
        MakeDialogButtonRow(this, QStringLiteral("OK"), QStringLiteral("Cancel"), kAdvancedEditHelpContext);
    btnOK = buttonRow.OK;
    btnCancel = buttonRow.Cancel;
    btnHelp = buttonRow.Help;
    QHBoxLayout* buttons = buttonRow.Row;
    // Positions 0 to 2 put these buttons ahead of what MakeDialogButtonRow has already placed in
    // the row.
    buttons->insertWidget(0, btnLoad);
    buttons->insertWidget(1, btnSave);
    buttons->insertWidget(2, btnFixLineBreaks);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { MemoChanged(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnFixLineBreaks, &QPushButton::clicked, this, [this] { btnFixLineBreaksClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Sets the repair button's first state from the still empty text; it needs both Memo1 and
    // btnFixLineBreaks to exist.
    ShowText();
}

void TAdvancedEditForm::SetText(const std::u16string& aText) {
    fText = aText;
    ShowText();
}

void TAdvancedEditForm::ShowText() {
    // setPlainText emits textChanged before it returns. Without the flag, MemoChanged would
    // rebuild fText from the editor, which reports its breaks as plain LF, and the breaks the
    // caller supplied would be lost without any edit by the user.
    fShowing = true;
    Memo1->setPlainText(ToQString(fText));
    fShowing = false;
    btnFixLineBreaks->setEnabled(NeedsLineBreakRepair(fText));
}

// Runs on each edit by the user. The repair check inside the JoinEditorLines call still sees the
// text from before the edit, because fText is assigned last. With "a" CR LF "b" stored, adding a
// line "c" gives three lines joined by CR LF.
void TAdvancedEditForm::MemoChanged() {
    if (fShowing) {
        return;
    }
    // New lines take CR LF, as the name table keeps them, unless the text has other breaks already.
    fText = JoinEditorLines(FromQString(Memo1->toPlainText()), !NeedsLineBreakRepair(fText));
    btnFixLineBreaks->setEnabled(NeedsLineBreakRepair(fText));
}

void TAdvancedEditForm::btnFixLineBreaksClick() {
    // Works on fText, since the editor no longer knows which breaks the text had. Showing the
    // result replaces the editor's content, which also clears its undo history.
    SetText(AdjustLineBreaksCRLF(fText));
}

void TAdvancedEditForm::btnLoadClick() {
    try {
        // The folder is set on a copy, so OpenDialog1 stays as the caller configured it.
        TFileDialogRequest request = OpenDialog1;
        if (AppSettings != nullptr) {
            request.InitialFolder = AppSettings->OpenDialogInitialDirNamingField;
        }
        const std::optional<std::u16string> chosen = ShowFileDialog(request);
        if (!chosen.has_value()) {
            return;
        }
        // Remembered before the file is read, so the folder is kept even if loading then fails.
        if (AppSettings != nullptr) {
            AppSettings->OpenDialogInitialDirNamingField = FolderOfFile(*chosen);
        }
        // The file is split into lines and joined again by CR LF with none at the end: lines "a"
        // and "b" become "a" CR LF "b", whatever breaks the file used. SetText comes last, so a
        // failed load leaves the present text untouched.
        TStringList lines;
        lines.LoadFromFile(*chosen);
        lines.SetLineBreak(u"\r\n");
        lines.SetTrailingLineBreak(false);
        SetText(lines.Text());
    } catch (const std::exception& e) {
        ShowFileError(e);
    }
}

void TAdvancedEditForm::btnSaveClick() {
    try {
        // Uses SaveDialog1 as it stands; the folder remembered for loading is neither read nor
        // changed here.
        const std::optional<std::u16string> chosen = ShowFileDialog(SaveDialog1);
        if (!chosen.has_value()) {
            return;
        }
        TStringList lines;
        // The list normalises the breaks in the file alone; fText keeps its own, so a text that
        // needs repair still needs it after saving.
        lines.SetText(fText);
        lines.SetLineBreak(u"\r\n");
        lines.SaveToFile(*chosen, TEncoding::UTF8());
    } catch (const std::exception& e) {
        ShowFileError(e);
    }
}

// Cancelling does not undo edits: fText already holds them, so the caller has to check the
// dialog's result before using Text().
void TAdvancedEditForm::reject() {
    done(mrCancel);
}

} // namespace qm
