// The whole-set passes the font container, the compilers, the readers and the writers run on a feature
// set before and after their work. The optimiser passes each run on an optimiser made for the one pass.

#include "layout/model/feature_set.h"

#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set_optimizer.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"

namespace qm {

void TOpenTypeFeatureSet::PrepareForSave() {
    TFeatureSetUpdateGuard batch(*this);
    fFeatures->SortByTag();
    fScripts->SortByTag();
    TOpenTypeFeatureSetOptimizer(this).OptimizeForSave();
    fVariations->PrepareForFontSave();
    fGlyphClasses->RebuildIds();
    fLookups->PrepareForFontSave();
    fLookups->SplitOversizedSubTables();
    RebuildIds();
}

void TOpenTypeFeatureSet::OptimizeAfterGenerate() {
    TFeatureSetUpdateGuard batch(*this);
    fFeatures->SortByTag();
    fScripts->SortByTag();
    TOpenTypeFeatureSetOptimizer(this).OptimizeForSave();
}

void TOpenTypeFeatureSet::PrepareAfterLoad() {
    TFeatureSetUpdateGuard batch(*this);
    TOpenTypeFeatureSetOptimizer(this).OptimizeAfterFontLoad();
}

void TOpenTypeFeatureSet::PrepareAfterCompile() {
    TFeatureSetUpdateGuard batch(*this);
    TOpenTypeFeatureSetOptimizer(this).OptimizeAfterFontCompile();
}

void TOpenTypeFeatureSet::PrepareBeforeSplit() {
    TFeatureSetUpdateGuard batch(*this);
    // Plain context lookups have no binary form: they are re-created as chained ones before anything of
    // the table is split or written.
    RecreatePlainContextLookups();
    TOpenTypeFeatureSetOptimizer(this).OptimizeBeforeSplit();
}

void TOpenTypeFeatureSet::CleanUp() {
    TOpenTypeFeatureSetOptimizer(this).OptimizeGeneric();
}

void TOpenTypeFeatureSet::Optimize() {
    fLookups->OptimizeLookups();
    RecountUnlessUpdating();
}

void TOpenTypeFeatureSet::RemoveEmptyLookups() {
    CountDeletion();
    fLookups->DeleteEmptySubTables();
    fLookups->DeleteEmptyLookups();
}

void TOpenTypeFeatureSet::CheckRanges() {
    fLookups->CheckRanges();
}

void TOpenTypeFeatureSet::AutoClass() {
    fLookups->AutoClass();
}

void TOpenTypeFeatureSet::SortLookupItems() {
    fLookups->SortItems();
}

void TOpenTypeFeatureSet::ForceFeatureLookupOrder() {
    for (TOpenTypeFeature* feature : *fFeatures) {
        feature->Lookups()->ForceFeatureLookupOrder(*fLookups);
    }
}

void TOpenTypeFeatureSet::ForceEditingOrder() {
    fScripts->SortByName();
    fScripts->SortScriptLanguagesByName();
    ForceFeatureLookupOrder();
}

void TOpenTypeFeatureSet::ResolveReferences(TLookupList* aLookupList) {
    fLookups->ResolveLookupReferences(aLookupList);
}

} // namespace qm
