#include "layout/lookups/lookup_classes.h"

namespace qm {

std::span<const TStandardLookupClass> StandardLookupClassesByKind() {
    return {};
}

TFeatureSetLookupClass GSUBLookupClassOfType(int32_t aType) {
    (void)aType;
    return nullptr;
}

TFeatureSetLookupClass GPOSLookupClassOfType(int32_t aType) {
    (void)aType;
    return nullptr;
}

} // namespace qm
