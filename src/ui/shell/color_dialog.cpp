/*
 * Runs Qt's colour dialog and converts between the window-system colour value and QColor on the
 * way in and out.
 */
#include "ui/shell/color_dialog.h"

#include "ui/shell/main_thread_check.h"

#include <QtWidgets/QColorDialog>

namespace qm {

bool ExecuteColorDialog(QWidget* aParent, TColor& aColor) {
    AssertMainThread();
    const TColor value = ColorToRGBValue(aColor);
    QColorDialog dialog(QColor(GetRedByte(value), GetGreenByte(value), GetBlueByte(value)), aParent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QColor chosen = dialog.selectedColor();
    // A system colour passed in comes back as a plain RGB value after OK, even if the user picked
    // nothing new.
    aColor = MakeColorRGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

} // namespace qm
