/*
 * Answers a node's caption and icon by asking the layout object behind it at the moment of the
 * call; nothing is kept here. That object must still exist, so a caller tests fIgnore first.
 */
#include "ui/designer/featuresettree/node_data.h"

#include "fontdata/kinds/lookup_kinds.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"

namespace qm {

TAbstractNodeData::~TAbstractNodeData() = default;

int32_t TScriptNodeData::GetIcon() const {
    return LookupImageIndex(0);
}
std::u16string TScriptNodeData::GetDisplayName() const {
    return fScript->DisplayNameEx();
}

int32_t TLanguageNodeData::GetIcon() const {
    return LookupImageIndex(1);
}
std::u16string TLanguageNodeData::GetDisplayName() const {
    return fLanguage->DisplayName();
}
bool TLanguageNodeData::GetShowBold() const {
    return fLanguage->IsDefault();
}

int32_t TFeatureNodeData::GetIcon() const {
    return LookupImageIndex(2);
}
std::u16string TFeatureNodeData::GetDisplayName() const {
    return fFeature->DisplayNameEx();
}

int32_t TLookupNodeData::GetIcon() const {
    // Unlike the fixed icons of the other kinds this one depends on the lookup's type, so it can
    // change when ReplaceLookup puts in another lookup.
    return LookupKindImageIndex(fLookup->GetLookupType());
}
std::u16string TLookupNodeData::GetDisplayName() const {
    return fLookup->DisplayNameEx();
}

int32_t TVariationNodeData::GetIcon() const {
    return LookupImageIndex(16);
}
std::u16string TVariationNodeData::GetDisplayName() const {
    return fVariation->DisplayNameEx();
}

} // namespace qm
