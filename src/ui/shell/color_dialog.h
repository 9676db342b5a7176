#pragma once
// The colour dialog the panels run: preset to a window-system colour value, with the custom colours the
// user defines kept for the whole program run (Qt's colour dialog keeps them process-wide).

#include "foundation/colors.h"

class QWidget;

namespace qm {

// Modal over aParent; a system colour is resolved first. True on OK, aColor then the chosen colour (as
// an RGB value); on Cancel aColor stays.
bool ExecuteColorDialog(QWidget* aParent, TColor& aColor);

} // namespace qm
