/*
 * Builds the 16 pixel indicator list once, when the module is created.
 */
#include "ui/shell/indicator_module.h"

#include "ui/shell/image_module.h"

namespace qm {

TDMFMX::TDMFMX() : ilIndicators(BuildIndicatorList(16)) {}

} // namespace qm
