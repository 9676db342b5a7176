#include "variation/variation_axis.h"

namespace qm {

TAxisValue::~TAxisValue() = default;

TVariationAxis::TVariationAxis() = default;

TVariationAxis::~TVariationAxis() = default;

} // namespace qm
