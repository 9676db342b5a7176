#include "variation/variation_axes.h"

namespace qm {

TVariationAxes::~TVariationAxes() = default;

} // namespace qm
