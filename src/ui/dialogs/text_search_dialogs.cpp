#include "ui/dialogs/text_search_dialogs.h"

#include "platform/shell_services.h"
#include "rtl/string_list.h"
#include "ui/dialogs/system_font.h"
#include "ui/shell/qt_text.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <exception>

namespace qm {

namespace {

QComboBox* NewSearchHistoryCombo(const QString& aName, QWidget* aParent) {
    auto* combo = new QComboBox(aParent);
    combo->setObjectName(aName);
    combo->setEditable(true);
    // The history changes only when the dialog closes with OK, not when Enter is pressed in the combo.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Searches may tell letter case apart: leaving the combo must not turn "Beta" into a listed "beta".
    if (combo->completer() != nullptr) {
        combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    }
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

QCheckBox* NewSearchOption(const QString& aCaption, const QString& aName, QWidget* aParent) {
    auto* box = new QCheckBox(aCaption, aParent);
    box->setObjectName(aName);
    return box;
}

} // namespace

TTextSearchDialog::TTextSearchDialog(QWidget* aParent) : TZtBaseForm<QDialog>(aParent) {
    setObjectName(QStringLiteral("TextSearchDialog"));
    setWindowTitle(QStringLiteral("Search Text"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ApplySystemFontAndColor(this, 0);

    cbSearchText = NewSearchHistoryCombo(QStringLiteral("cbSearchText"), this);
    auto* searchLabel = new QLabel(QStringLiteral("&Search for:"), this);
    searchLabel->setBuddy(cbSearchText);
    fTextRows = new QGridLayout;
    fTextRows->addWidget(searchLabel, 0, 0);
    fTextRows->addWidget(cbSearchText, 0, 1);

    gbSearchOptions = new QGroupBox(QStringLiteral("Options"), this);
    gbSearchOptions->setObjectName(QStringLiteral("gbSearchOptions"));
    cbSearchCaseSensitive = NewSearchOption(QStringLiteral("C&ase sensitivity"),
                                            QStringLiteral("cbSearchCaseSensitive"), gbSearchOptions);
    cbSearchWholeWords = NewSearchOption(QStringLiteral("&Whole words only"),
                                         QStringLiteral("cbSearchWholeWords"), gbSearchOptions);
    cbSearchFromCursor = NewSearchOption(QStringLiteral("Search from &caret"),
                                         QStringLiteral("cbSearchFromCursor"), gbSearchOptions);
    cbSearchSelectedOnly = NewSearchOption(QStringLiteral("&Selected text only"),
                                           QStringLiteral("cbSearchSelectedOnly"), gbSearchOptions);
    cbRegularExpression = NewSearchOption(QStringLiteral("&Regular expression"),
                                          QStringLiteral("cbRegularExpression"), gbSearchOptions);
    auto* options = new QVBoxLayout(gbSearchOptions);
    for (QCheckBox* box : {cbSearchCaseSensitive, cbSearchWholeWords, cbSearchFromCursor,
                           cbSearchSelectedOnly, cbRegularExpression}) {
        options->addWidget(box);
    }
    options->addStretch(1);

    rgSearchDirection = new QGroupBox(QStringLiteral("Direction"), this);
    rgSearchDirection->setObjectName(QStringLiteral("rgSearchDirection"));
    rbForward = new QRadioButton(QStringLiteral("&Forward"), rgSearchDirection);
    rbForward->setObjectName(QStringLiteral("rbForward"));
    rbBackward = new QRadioButton(QStringLiteral("&Backward"), rgSearchDirection);
    rbBackward->setObjectName(QStringLiteral("rbBackward"));
    rbForward->setChecked(true);
    auto* direction = new QVBoxLayout(rgSearchDirection);
    direction->addWidget(rbForward);
    direction->addWidget(rbBackward);
    direction->addStretch(1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* groups = new QHBoxLayout;
    groups->addWidget(gbSearchOptions, 1);
    groups->addWidget(rgSearchDirection, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fTextRows);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    resize(340, 230);

    connect(btnOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TTextSearchDialog::OKClick() {
    try {
        FormCloseQuery();
    } catch (const std::exception& e) {
        qWarning("text search dialog: %s", e.what());
    }
    done(mrOk);
}

void TTextSearchDialog::showEvent(QShowEvent* aEvent) {
    TZtBaseForm<QDialog>::showEvent(aEvent);
    if (const QScreen* screen =
            this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

std::u16string TTextSearchDialog::HistoryOf(const QComboBox* aCombo) {
    std::u16string result;
    const int count = std::min(aCombo->count(), kHistoryLength);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            result += u"\r\n";
        }
        result += FromQString(aCombo->itemText(i));
    }
    return result;
}

void TTextSearchDialog::SetHistoryOf(QComboBox* aCombo, const std::u16string& aValue) {
    TStringList lines;
    lines.SetText(aValue);
    // Replacing the list leaves the text being edited as it is.
    const QString text = aCombo->currentText();
    aCombo->clear();
    for (int32_t i = 0; i < lines.Count(); ++i) {
        aCombo->addItem(ToQString(lines[i]));
    }
    aCombo->setEditText(text);
}

void TTextSearchDialog::MoveToFront(QComboBox* aCombo) {
    const QString text = aCombo->currentText();
    if (text.isEmpty()) {
        return;
    }
    const int found = aCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        aCombo->removeItem(found);
    }
    aCombo->insertItem(0, text);
    aCombo->setEditText(text);
}

void TTextSearchDialog::FormCloseQuery() {
    MoveToFront(cbSearchText);
}

std::u16string TTextSearchDialog::SearchText() const {
    return FromQString(cbSearchText->currentText());
}
void TTextSearchDialog::SetSearchText(const std::u16string& aValue) {
    cbSearchText->setEditText(ToQString(aValue));
}
std::u16string TTextSearchDialog::SearchTextHistory() const {
    return HistoryOf(cbSearchText);
}
void TTextSearchDialog::SetSearchTextHistory(const std::u16string& aValue) {
    SetHistoryOf(cbSearchText, aValue);
}
bool TTextSearchDialog::SearchCaseSensitive() const {
    return cbSearchCaseSensitive->isChecked();
}
void TTextSearchDialog::SetSearchCaseSensitive(bool aValue) {
    cbSearchCaseSensitive->setChecked(aValue);
}
bool TTextSearchDialog::SearchWholeWords() const {
    return cbSearchWholeWords->isChecked();
}
void TTextSearchDialog::SetSearchWholeWords(bool aValue) {
    cbSearchWholeWords->setChecked(aValue);
}
bool TTextSearchDialog::SearchFromCursor() const {
    return cbSearchFromCursor->isChecked();
}
void TTextSearchDialog::SetSearchFromCursor(bool aValue) {
    cbSearchFromCursor->setChecked(aValue);
}
bool TTextSearchDialog::SearchInSelectionOnly() const {
    return cbSearchSelectedOnly->isChecked();
}
void TTextSearchDialog::SetSearchInSelectionOnly(bool aValue) {
    cbSearchSelectedOnly->setChecked(aValue);
}
bool TTextSearchDialog::SearchRegularExpression() const {
    return cbRegularExpression->isChecked();
}
void TTextSearchDialog::SetSearchRegularExpression(bool aValue) {
    cbRegularExpression->setChecked(aValue);
}
bool TTextSearchDialog::SearchBackwards() const {
    return rbBackward->isChecked();
}
void TTextSearchDialog::SetSearchBackwards(bool aValue) {
    if (aValue) {
        rbBackward->setChecked(true);
    } else {
        rbForward->setChecked(true);
    }
}

TTextReplaceDialog::TTextReplaceDialog(QWidget* aParent) : TTextSearchDialog(aParent) {
    setObjectName(QStringLiteral("TextReplaceDialog"));
    setWindowTitle(QStringLiteral("Replace text"));
    cbReplaceText = NewSearchHistoryCombo(QStringLiteral("cbReplaceText"), this);
    auto* replaceLabel = new QLabel(QStringLiteral("&Replace with:"), this);
    replaceLabel->setBuddy(cbReplaceText);
    fTextRows->addWidget(replaceLabel, 1, 0);
    fTextRows->addWidget(cbReplaceText, 1, 1);
    setTabOrder(cbSearchText, cbReplaceText);
    setTabOrder(cbReplaceText, cbSearchCaseSensitive);
}

void TTextReplaceDialog::FormCloseQuery() {
    TTextSearchDialog::FormCloseQuery();
    MoveToFront(cbReplaceText);
}

std::u16string TTextReplaceDialog::ReplaceText() const {
    return FromQString(cbReplaceText->currentText());
}
void TTextReplaceDialog::SetReplaceText(const std::u16string& aValue) {
    cbReplaceText->setEditText(ToQString(aValue));
}
std::u16string TTextReplaceDialog::ReplaceTextHistory() const {
    return HistoryOf(cbReplaceText);
}
void TTextReplaceDialog::SetReplaceTextHistory(const std::u16string& aValue) {
    SetHistoryOf(cbReplaceText, aValue);
}

} // namespace qm
