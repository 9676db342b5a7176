#pragma once
// TVirtualOpenTypeFeatureSet: a feature set that holds lookups and glyph classes of another feature set
// without owning them. The font writer's feature splitter makes one for the GSUB half and one for the
// GPOS half of a font's layout: it builds new scripts, language systems and features in the virtual set
// (owned there, as in any set) and lets them refer to the source set's lookups and glyph classes.
//
// Removing or clearing lookups and glyph classes of a virtual set destroys nothing, and destroying the
// set leaves them to their real owner. Copying a whole set into a virtual set is refused.

#include "layout/model/feature_set.h"

namespace qm {

class TVirtualOpenTypeFeatureSet : public TOpenTypeFeatureSet {
    QM_CLASS(TVirtualOpenTypeFeatureSet, TOpenTypeFeatureSet)
public:
    // The base set, then the lookup list and the glyph class list stop owning their items.
    explicit TVirtualOpenTypeFeatureSet(TFontContainer* aFontContainer);
    ~TVirtualOpenTypeFeatureSet() override;

    // Reports "Assign not supported for virtualsets!" through the check hook and leaves the set as it is.
    void AssignQM14(TOpenTypeFeatureSet* aSource) override;
};

} // namespace qm
