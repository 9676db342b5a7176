#include "layout/model/feature_set.h"

namespace qm {

void TOpenTypeFeatureSet::PrepareBeforeSplit() {
    TFeatureSetUpdateGuard batch(*this);
    // Plain context lookups have no binary form: they are re-created as chained ones before anything of
    // the table is split or written.
    RecreatePlainContextLookups();
}

} // namespace qm
