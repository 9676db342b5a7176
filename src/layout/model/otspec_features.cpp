#include "layout/model/otspec_features.h"

namespace qm {

TOpenTypeFeatureTagRecList::TOpenTypeFeatureTagRecList() = default;

TOpenTypeFeatureTagRecList::~TOpenTypeFeatureTagRecList() = default;

} // namespace qm
