// The colour dialog: preset to a window-system colour value (red in the low byte), the chosen colour
// back as such a value on OK, the colour kept on Cancel.

#include "ui/shell/color_dialog.h"

#include "ui/shell/qt_test_application.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>

#include <functional>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Runs aAnswer on the dialog once it is shown.
void AnswerColorDialog(const std::function<void(QColorDialog&)>& aAnswer, QColor& aPreset) {
    QTimer::singleShot(0, [aAnswer, &aPreset] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("ColorDialog"));
        aPreset = dialog->currentColor();
        aAnswer(*dialog);
    });
}

TEST(ColorDialog, OkGivesTheChosenColourAndCancelKeepsIt) {
    qm::testing::TestApplication();
    QColor preset;
    TColor color = MakeColorRGB(0x12, 0x34, 0x56);
    AnswerColorDialog(
        [](QColorDialog& aDialog) {
            aDialog.setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
            aDialog.accept();
        },
        preset);
    ASSERT_TRUE(ExecuteColorDialog(nullptr, color));
    EXPECT_EQ(preset, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(color, 0x00EFCDAB);

    AnswerColorDialog(
        [](QColorDialog& aDialog) {
            aDialog.setCurrentColor(Qt::red);
            aDialog.reject();
        },
        preset);
    EXPECT_FALSE(ExecuteColorDialog(nullptr, color));
    EXPECT_EQ(color, 0x00EFCDAB);
}

} // namespace
} // namespace QM_UNITY_ID
