/*
 * Runs three modal dialogs on the tree's active items: each command fills the form's fields, gives
 * up with false without a feature set or, for renaming and retagging, without an item, then calls
 * Initialize and exec. Renaming and retagging apply their edit in Finalize after an OK, while the
 * add wizard has no such step and its fields, read after the dialog, name the items to focus.
 */
#include "ui/designer/feature_item_dialogs.h"

#include "layout/model/feature_set.h"
#include "platform/shell_services.h"
#include "ui/designer/change_tag_form.h"
#include "ui/designer/featuresettree/feature_tree.h"
#include "ui/designer/item_add_form.h"
#include "ui/designer/rename_form.h"

#include <QtWidgets/QWidget>

namespace qm {

bool ExecuteAddItem(TVirtualKerningFeatureTree& aTree, QWidget* aParent) {
    TOpenTypeFeatureSet* featureSet = aTree.FeatureSet();
    if (featureSet == nullptr) {
        return false;
    }
    auto form = CreateZtForm<TOpenTypeItemAddFrm>(aParent);
    form->fScript = aTree.GetActiveScript();
    form->fLanguage = aTree.GetActiveLanguage();
    form->fFeature = aTree.GetActiveFeature();
    form->fLookup = aTree.GetActiveLookup();
    form->fAddingUnlinkedFeature = aTree.CanAddUnlinkedFeature();
    form->fCanAddUnlinkedLookup = aTree.CanAddUnlinkedLookup();
    form->Initialize(featureSet);
    if (form->exec() != mrOk) {
        return false;
    }
    aTree.SuggestFocus(form->fScript, form->fLanguage, form->fFeature, form->fLookup, nullptr);
    featureSet->UpdateReferenceCounters();
    return true;
}

bool ExecuteRename(TVirtualKerningFeatureTree& aTree, QWidget* aParent) {
    TOTLFRenameForm form(aParent);
    form.fFeatureSet = aTree.FeatureSet();
    form.fLookup = aTree.GetActiveLookup();
    // A lookup comes before its feature: fFeature is filled only without an active lookup, so one
    // item at most is renamed.
    if (form.fLookup == nullptr) {
        form.fFeature = aTree.GetActiveFeature();
    }
    if (form.fFeatureSet == nullptr || (form.fLookup == nullptr && form.fFeature == nullptr)) {
        return false;
    }
    form.Initialize();
    if (form.exec() != mrOk) {
        return false;
    }
    form.Finalize();
    return true;
}

bool ExecuteChangeTag(TVirtualKerningFeatureTree& aTree, QWidget* aParent) {
    auto form = CreateZtForm<TChangeTagForm>(aParent);
    form->fFeatureSet = aTree.FeatureSet();
    form->fFeature = aTree.GetActiveFeature();
    // The feature comes first here; language and script are filled only without one, and a script
    // alone is enough to go on.
    if (form->fFeature == nullptr) {
        form->fLanguage = aTree.GetActiveLanguage();
        form->fScript = aTree.GetActiveScript();
    }
    if (form->fFeatureSet == nullptr ||
        (form->fFeature == nullptr && form->fLanguage == nullptr && form->fScript == nullptr)) {
        return false;
    }
    form->Initialize();
    if (form->exec() != mrOk) {
        return false;
    }
    form->Finalize();
    return true;
}

} // namespace qm
