/*
 * Gives a widget and, through the recursive findChildren, its descendants the same enabled state;
 * a null control is ignored.
 */
#include "ui/shell/control_utils.h"

#include <QtWidgets/QWidget>

namespace qm {

void SetControlsEnabled(QWidget* aControl, bool aEnabled) {
    if (aControl == nullptr) {
        return;
    }
    aControl->setEnabled(aEnabled);
    for (QWidget* child : aControl->findChildren<QWidget*>()) {
        child->setEnabled(aEnabled);
    }
}

} // namespace qm
