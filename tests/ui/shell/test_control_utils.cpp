// SetControlsEnabled: a control and everything it holds, each explicitly.

#include "ui/shell/control_utils.h"

#include "ui/shell/qt_test_application.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TEST(ControlUtils, SetControlsEnabledReachesEveryChildExplicitly) {
    qm::testing::TestApplication();
    QWidget panel;
    auto* group = new QWidget(&panel);
    auto* edit = new QLineEdit(group);
    auto* button = new QPushButton(&panel);
    button->setEnabled(false);
    SetControlsEnabled(&panel, false);
    for (QWidget* control :
         {static_cast<QWidget*>(&panel), group, static_cast<QWidget*>(edit), static_cast<QWidget*>(button)}) {
        EXPECT_FALSE(control->isEnabled());
        EXPECT_TRUE(control->testAttribute(Qt::WA_ForceDisabled));
    }
    // Enabling again also enables the button that was disabled on its own.
    SetControlsEnabled(&panel, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    SetControlsEnabled(nullptr, true);
}

} // namespace
} // namespace QM_UNITY_ID
