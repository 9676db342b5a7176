#pragma once
// The working list a language system uses while it applies its features to a script segment
// (TOpenTypeFeatureLanguage::ApplyFeatures, defined in feature_application.cpp): one entry per feature
// reference of the language system, in LangSys order, each with the lookups to apply for it. A feature
// variation that matches the segment's location switches an entry's lookups to those of its alternate
// feature; the entry keeps its source feature, whose tag still decides whether it is switched on.
//
// Two orders are applied. The plain order runs every lookup of the font once, in LookupList order, GSUB
// before GPOS, when a switched-on feature uses it, and ignores feature variations. The staged order runs
// fixed groups of feature tags one after the other (the stage table in feature_application.cpp), each
// lookup at most once per table, in the first stage whose tags select it, with the feature variations of
// the segment's location in effect.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"

#include <cstdint>

namespace qm {

class TFeatureSetLookupReferenceList;
class TOpenTypeFeature;
class TOpenTypeFeatureReferenceList;

class TOpenTypeFeatureEx : public TAbstractFeatureSetObject {
    QM_CLASS(TOpenTypeFeatureEx, TAbstractFeatureSetObject)
public:
    // An entry for aSourceFeature with its own lookups as targets (none for a nil feature).
    TOpenTypeFeatureEx(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeature* aSourceFeature);
    ~TOpenTypeFeatureEx() override;

    // Back to the source feature's own lookups, without a target feature.
    void ResetTarget();
    // The alternate feature of a matching feature variation supplies the lookups from now on.
    void SetTarget(TOpenTypeFeature* aTargetFeature);

    // The feature as the language system refers to it (not owned).
    TOpenTypeFeature* SourceFeature = nullptr;
    // The feature that replaces it under a feature variation; nil otherwise (not owned).
    TOpenTypeFeature* TargetFeature = nullptr;
    // The lookups to apply: SourceFeature's, or TargetFeature's (not owned; nil without a feature).
    TFeatureSetLookupReferenceList* TargetLookups = nullptr;
};

class TOpenTypeFeatureExList : public TFeatureSetObjectList<TOpenTypeFeatureEx> {
public:
    explicit TOpenTypeFeatureExList(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeFeatureExList() override;

    // Appends one entry per feature reference of aFeatures, in order (a feature listed twice gets two).
    void Build(const TOpenTypeFeatureReferenceList& aFeatures);
    // The position of the first entry whose SourceFeature is this very feature; -1 when none.
    int32_t FindByFeature(const TOpenTypeFeature* aFeature) const;
    // Every entry back to its source feature's lookups.
    void ResetTargetLookups();

protected:
    // A working list of the shaping, no part of the model: its entries coming and going edit nothing.
    void Notify(TOpenTypeFeatureEx* const& aItem, TCollectionNotification aAction) override {
        TObjectList<TOpenTypeFeatureEx>::Notify(aItem, aAction);
    }
    void Reordered() override {}
};

} // namespace qm
