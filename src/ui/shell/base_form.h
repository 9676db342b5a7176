#pragma once
// TZtBaseForm: the base of every dialog, of the splash and of the main window, over its Qt base
// (QDialog, QMainWindow, QWidget). A form is made through CreateZtForm, which runs AfterConstruction once
// the whole object exists: that step translates the form and subscribes LanguageChanged to language
// switches, so a derived form's own texts are in place before it is shown.

#include "shell/language_manager.h"
#include "ui/shell/main_thread_check.h"

#include <QtCore/QSize>
#include <QtWidgets/QWidget>

#include <memory>
#include <string>
#include <utility>

namespace qm {

// The form's design defaults: client size 630 x 448.
inline constexpr int kZtBaseFormWidth = 630;
inline constexpr int kZtBaseFormHeight = 448;

template <class TQtBase> class TZtBaseForm : public TQtBase {
public:
    explicit TZtBaseForm(QWidget* aParent = nullptr) : TQtBase(aParent) {
        AssertMainThread();
        this->resize(kZtBaseFormWidth, kZtBaseFormHeight);
    }
    ~TZtBaseForm() override {
        if (fConstructed) {
            LanguageManager().Unsubscribe(
                TLanguageManager::ListenerMethod(this, &TZtBaseForm::LanguageChanged));
        }
    }
    TZtBaseForm(const TZtBaseForm&) = delete;
    TZtBaseForm& operator=(const TZtBaseForm&) = delete;

    // Runs once, after the most derived constructor: from here to its destruction the form follows the
    // language switches.
    virtual void AfterConstruction() {
        fConstructed = true;
        LanguageManager().Subscribe(TLanguageManager::ListenerMethod(this, &TZtBaseForm::LanguageChanged));
    }
    // The user interface's language has changed to aCode; forms that build texts in code override it.
    virtual void LanguageChanged(const std::u16string& aCode) { (void)aCode; }

    bool Constructed() const { return fConstructed; }

private:
    bool fConstructed = false;
};

// Creates the form and runs its after-construction step.
template <class TForm, class... TArgs> std::unique_ptr<TForm> CreateZtForm(TArgs&&... aArgs) {
    auto form = std::make_unique<TForm>(std::forward<TArgs>(aArgs)...);
    form->AfterConstruction();
    return form;
}

} // namespace qm
