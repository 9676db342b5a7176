#pragma once
// TTextSearchDialog and TTextReplaceDialog: the search and replace options of the layout code editor. They
// only collect; the editor sets the properties from its stored search state, shows the dialog and on OK
// reads them back and searches. Closing with OK moves a non-empty search (and replacement) text to the
// front of its history.

#include "ui/shell/base_form.h"

#include <QtWidgets/QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace qm {

class TTextSearchDialog : public TZtBaseForm<QDialog> {
public:
    explicit TTextSearchDialog(QWidget* aParent = nullptr);

    // The longest history that is read back.
    static constexpr int32_t kHistoryLength = 10;

    std::u16string SearchText() const;
    void SetSearchText(const std::u16string& aValue);
    // The first 10 items of the history, joined with CR LF.
    std::u16string SearchTextHistory() const;
    // The history becomes the lines of aValue.
    void SetSearchTextHistory(const std::u16string& aValue);
    bool SearchCaseSensitive() const;
    void SetSearchCaseSensitive(bool aValue);
    bool SearchWholeWords() const;
    void SetSearchWholeWords(bool aValue);
    bool SearchFromCursor() const;
    void SetSearchFromCursor(bool aValue);
    bool SearchInSelectionOnly() const;
    void SetSearchInSelectionOnly(bool aValue);
    bool SearchRegularExpression() const;
    void SetSearchRegularExpression(bool aValue);
    bool SearchBackwards() const;
    void SetSearchBackwards(bool aValue);

    QComboBox* cbSearchText = nullptr;
    QGroupBox* gbSearchOptions = nullptr;
    QCheckBox* cbSearchCaseSensitive = nullptr;
    QCheckBox* cbSearchWholeWords = nullptr;
    QCheckBox* cbSearchFromCursor = nullptr;
    QCheckBox* cbSearchSelectedOnly = nullptr;
    QCheckBox* cbRegularExpression = nullptr;
    QGroupBox* rgSearchDirection = nullptr;
    QRadioButton* rbForward = nullptr;
    QRadioButton* rbBackward = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Closing with OK: the texts move to the front of their histories.
    virtual void FormCloseQuery();
    void showEvent(QShowEvent* aEvent) override;

    // Reading and writing a combo's list as lines; moving a text to its front.
    static std::u16string HistoryOf(const QComboBox* aCombo);
    static void SetHistoryOf(QComboBox* aCombo, const std::u16string& aValue);
    static void MoveToFront(QComboBox* aCombo);

    // The rows the replace dialog puts its own controls into, below the search text.
    QGridLayout* fTextRows = nullptr;

private:
    void OKClick();
};

class TTextReplaceDialog : public TTextSearchDialog {
public:
    explicit TTextReplaceDialog(QWidget* aParent = nullptr);

    std::u16string ReplaceText() const;
    void SetReplaceText(const std::u16string& aValue);
    std::u16string ReplaceTextHistory() const;
    void SetReplaceTextHistory(const std::u16string& aValue);

    QComboBox* cbReplaceText = nullptr;

protected:
    void FormCloseQuery() override;
};

} // namespace qm
