#include "layout/model/feature_tags.h"

namespace qm {

TOpenTypeFeatureTagRecList::TOpenTypeFeatureTagRecList() = default;

TOpenTypeFeatureTagRecList::~TOpenTypeFeatureTagRecList() = default;

} // namespace qm
