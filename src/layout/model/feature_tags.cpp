#include "layout/model/feature_tags.h"

#include <vector>

namespace qm {

TOpenTypeFeatureTagRecList::TOpenTypeFeatureTagRecList() = default;

TOpenTypeFeatureTagRecList::~TOpenTypeFeatureTagRecList() = default;

bool TOpenTypeFeatureTagRecList::AddFeature(TOpenTypeFeatureTagRec aFeatureTag) {
    if (IndexOf(aFeatureTag) >= 0) {
        return false;
    }
    Add(aFeatureTag);
    return true;
}

bool TOpenTypeFeatureTagRecList::RemoveFeature(TOpenTypeFeatureTagRec aFeatureTag) {
    const int32_t index = IndexOf(aFeatureTag);
    if (index < 0) {
        return false;
    }
    Delete(index);
    return true;
}

void TOpenTypeFeatureTagRecList::DoInclude(const TOpenTypeFeatureTagRecList& aSource) {
    // A snapshot first: including a list into itself must not walk a list that changes.
    const std::vector<TOpenTypeFeatureTagRec> source(aSource.begin(), aSource.end());
    for (const TOpenTypeFeatureTagRec& tag : source) {
        AddFeature(tag);
    }
}

void TOpenTypeFeatureTagRecList::DoExclude(const TOpenTypeFeatureTagRecList& aSource) {
    const std::vector<TOpenTypeFeatureTagRec> source(aSource.begin(), aSource.end());
    for (const TOpenTypeFeatureTagRec& tag : source) {
        RemoveFeature(tag);
    }
}

} // namespace qm
