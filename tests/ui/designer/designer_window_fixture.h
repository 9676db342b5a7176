#pragma once
// Helpers of the tests that open the OpenType designer as the user does: the font manager asks for it
// through the dialog hook, and the test's scenario runs once the window is shown (the event loop of its
// exec() polls for it).

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "platform/dialog_hooks.h"
#include "ui/designer/open_type_designer_form.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace qm::designer_test {

// The top-level widget of the class now shown, nullptr when none.
template <class T> T* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<T*>(widget); window != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Runs aStep once a window of the class is shown (polling the event loop), then stops polling.
template <class T> void OnWindow(std::function<void(T&)> aStep) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, aStep] {
        if (T* window = ShownWindow<T>()) {
            timer->stop();
            timer->deleteLater();
            aStep(*window);
        }
    });
    timer->start();
}

// The designer as the font manager opens it on its font; aScenario runs while it is shown and closes
// it (a fatal failure inside closes it too).
inline void RunDesigner(TTrueTypeFontManager& aManager,
                        const std::function<void(TOpenTypeDesignerForm&)>& aScenario) {
    const TShowDialogHookScope hook([&](std::u16string_view aClass, TDialogRequest& aRequest) {
        if (aClass != TOpenTypeDesignerRequest::kDialogClass) {
            return mrCancel;
        }
        OnWindow<TOpenTypeDesignerForm>([&](TOpenTypeDesignerForm& aForm) {
            aScenario(aForm);
            // A failed assertion left the scenario early: the window goes without a question.
            if (::testing::Test::HasFatalFailure() && aForm.isVisible()) {
                aManager.MutableAppSettings().WarnBeforeCloseOpenTypeDesigner = false;
                aForm.done(QDialog::Rejected);
            }
        });
        return ShowOpenTypeDesignerForm(aRequest, nullptr);
    });
    aManager.ShowOpenTypeDesigner(false);
}

} // namespace qm::designer_test
