#include "layout/model/virtual_feature_set.h"

#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"

namespace qm {

TVirtualOpenTypeFeatureSet::TVirtualOpenTypeFeatureSet(TFontContainer* aFontContainer)
    : TOpenTypeFeatureSet(aFontContainer) {
    Lookups()->SetOwnsObjects(false);
    GlyphClasses()->SetOwnsObjects(false);
}

TVirtualOpenTypeFeatureSet::~TVirtualOpenTypeFeatureSet() = default;

void TVirtualOpenTypeFeatureSet::AssignQM14(TOpenTypeFeatureSet* aSource) {
    (void)aSource;
    CheckCondition(false, u"Assign not supported for virtualsets!");
}

} // namespace qm
