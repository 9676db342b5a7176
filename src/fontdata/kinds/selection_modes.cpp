/*
 * Resets a selection's numbers to their defaults, with scales of 1.
 */
#include "fontdata/kinds/selection_modes.h"

namespace qm {

void TSelectionMetrics::Init() {
    *this = TSelectionMetrics{};
}

} // namespace qm
