/*
 * Builds the nodes of the four views and carries their expansion and focus over a rebuild. Before
 * the old nodes are freed, StoreNodeStates walks a view's subtree and keeps keys made of layout
 * object pointers; Rebuild then creates the nodes anew and matches those keys against the objects
 * it meets. Storing only adds to the expansion keys, so ResetNodeStates comes before it when old
 * ones should go. To move the focus elsewhere, ForceFocus is called first and the new key
 * suggested after it; until the next Rebuild ends, storing and resetting leave that key alone.
 */
#include "ui/designer/featuresettree/views.h"

#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "rtl/format.h"
#include "ui/designer/featuresettree/feature_tree.h"
#include "ui/designer/featuresettree/node_tree.h"

namespace qm {

namespace {

template <class T> T* DataAs(const TFeatureTreeNode* aNode) {
    return aNode != nullptr ? dynamic_cast<T*>(aNode->Data()) : nullptr;
}

// The key of a node of the Scripts view: the script, language system, feature and lookup of the node
// and its ancestors.
struct TScriptViewKey {
    const TOpenTypeFeatureScript* Script = nullptr;
    const TOpenTypeFeatureLanguage* Language = nullptr;
    const TOpenTypeFeature* Feature = nullptr;
    const TAbstractFeatureSetLookup* Lookup = nullptr;
};

// A lookup node under feature F of language L in script S gives all four parts; the language node
// gives S and L with the rest nullptr. The climb stops at the view's own node, whose data is none
// of the four kinds.
TScriptViewKey ScriptViewKeyOf(const TFeatureTreeNode* aNode) {
    TScriptViewKey key;
    for (const TFeatureTreeNode* node = aNode; node != nullptr; node = node->Parent()) {
        TAbstractNodeData* data = node->Data();
        if (auto* script = dynamic_cast<TScriptNodeData*>(data)) {
            key.Script = script->fScript;
        } else if (auto* language = dynamic_cast<TLanguageNodeData*>(data)) {
            key.Language = language->fLanguage;
        } else if (auto* feature = dynamic_cast<TFeatureNodeData*>(data)) {
            key.Feature = feature->fFeature;
        } else if (auto* lookup = dynamic_cast<TLookupNodeData*>(data)) {
            key.Lookup = lookup->fLookup;
        } else {
            break;
        }
    }
    return key;
}

} // namespace

void TFeatureSetTreeView::Rebuild(TVirtualKerningFeatureTree* aTree, TOpenTypeFeatureSet* aFeatureSet,
                                  TFeatureTreeNode* aNode) {
    fTreeView = aTree;
    fFeatureSet = aFeatureSet;
    fRootNode = aNode;
    BuildNodes();
    // A forced focus holds for one rebuild; from here on the tree's own focus is stored again.
    fForceFocus = false;
}

void TFeatureSetTreeView::ForceFocus() {
    fForceFocus = true;
    ClearFocus();
}

void TFeatureSetTreeView::StoreNodeStates(bool aRecursive) {
    // Nothing was built yet, so there is no state to read. Later calls have to come before the
    // nodes are freed, because fViewNode is followed here.
    if (fViewNode == nullptr) {
        return;
    }
    TFeatureTreeNodes& nodes = Nodes();
    // With a forced focus the view's node must not claim it, or BuildNodes of the Lookups and
    // Variations views would take the focus back from the suggested node.
    fSelfFocus = nodes.FocusedNode() == fViewNode && !fForceFocus;
    fCollapsed = !fViewNode->fExpanded;
    if (!aRecursive) {
        return;
    }
    bool abort = false;
    // The first node after the view's subtree, nullptr when there is none; without it the walk
    // would run on into the next view's nodes.
    TFeatureTreeNode* end = nodes.GetNextSkippingChildren(fViewNode);
    for (TFeatureTreeNode* node = fViewNode; node != nullptr && node != end && !abort;
         node = nodes.GetNext(node)) {
        StoreNodeState(nodes, node, NodeData(node), abort);
    }
}

TAbstractNodeData* TFeatureSetTreeView::NodeData(const TFeatureTreeNode* aNode) {
    return aNode != nullptr ? aNode->Data() : nullptr;
}

TFeatureTreeNodes& TFeatureSetTreeView::Nodes() const {
    return fTreeView->Nodes();
}

void TFeatureSetTreeView::AddViewNode() {
    fViewNode = Nodes().AddChild(fRootNode, this);
    fViewNode->fExpanded = !fCollapsed;
}

TFeatureTreeNode* TFeatureSetTreeView::AddNode(TFeatureTreeNode* aParent, TAbstractNodeData* aData,
                                               bool aExpanded) {
    std::unique_ptr<TAbstractNodeData> data(aData);
    TFeatureTreeNode* node = Nodes().AddChild(aParent, data.release());
    node->fExpanded = aExpanded;
    return node;
}

bool TFeatureSetTreeView::IsOwnFocus(const TFeatureTreeNode* aNode) const {
    return aNode == Nodes().FocusedNode() && !fForceFocus;
}

// False before the first build: the callers then leave their stored keys alone, so a focus
// suggested early survives.
bool TFeatureSetTreeView::ResetCommonStates() {
    if (fViewNode == nullptr) {
        return false;
    }
    fCollapsed = false;
    fSelfFocus = false;
    return true;
}

// ---- Scripts

void TScriptLangFeatLookView::BuildNodes() {
    AddViewNode();
    TOpenTypeFeatureScriptList& scripts = *fFeatureSet->Scripts();
    TFeatureTreeNodes& nodes = Nodes();
    for (TOpenTypeFeatureScript* script : scripts) {
        // The list holds the collapsed nodes here, so a script it does not name, such as a new
        // one, starts expanded.
        TFeatureTreeNode* scriptNode =
            AddNode(fViewNode, new TScriptNodeData(script), !fStates.Exists(script, nullptr, nullptr));
        auto addLanguage = [&](TOpenTypeFeatureLanguage* aLanguage) {
            TFeatureTreeNode* languageNode = AddNode(scriptNode, new TLanguageNodeData(aLanguage),
                                                     !fStates.Exists(script, aLanguage, nullptr));
            // Focusing can call OnFocusChanged at once, when the nodes below this one are not
            // there yet.
            if (fStates.IsFocused(script, aLanguage, nullptr, nullptr)) {
                nodes.SetFocusedNode(languageNode);
            }
            for (TOpenTypeFeature* feature : *aLanguage->Features()) {
                TFeatureTreeNode* featureNode =
                    AddNode(languageNode, new TFeatureNodeData(feature, aLanguage),
                            !fStates.Exists(script, aLanguage, feature));
                if (fStates.IsFocused(script, aLanguage, feature, nullptr)) {
                    nodes.SetFocusedNode(featureNode);
                }
                for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
                    // Added as expanded, because StoreNodeState lists a collapsed node by script,
                    // language and feature only. For a lookup that is its feature's key, and the
                    // feature would come back collapsed.
                    TFeatureTreeNode* lookupNode =
                        AddNode(featureNode, new TLookupNodeData(lookup, nullptr, feature), true);
                    if (fStates.IsFocused(script, aLanguage, feature, lookup)) {
                        nodes.SetFocusedNode(lookupNode);
                    }
                }
            }
        };
        if (script->DefaultLanguage() != nullptr) {
            addLanguage(script->DefaultLanguage());
        }
        for (TOpenTypeFeatureLanguage* language : *script->Languages()) {
            addLanguage(language);
        }
    }
    fName = Format(u"Scripts (%d)", {scripts.Count()});
}

void TScriptLangFeatLookView::ClearFocus() {
    // An empty key matches no node, because BuildNodes asks with a script each time.
    fStates.SetFocused(nullptr, nullptr, nullptr, nullptr);
}

void TScriptLangFeatLookView::ResetNodeStates() {
    if (!ResetCommonStates()) {
        return;
    }
    fStates.Clear();
    // A forced focus has to survive the reset, or the suggested key would be gone before
    // BuildNodes reads it.
    if (!fForceFocus) {
        ClearFocus();
    }
}

void TScriptLangFeatLookView::StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode,
                                             TAbstractNodeData* aData, bool& aAbort) {
    (void)aAbort;
    if (aData == nullptr || aData->fIgnore) {
        return;
    }
    const bool focused = aNode == aSender.FocusedNode();
    // Expanded is the default in this view and needs no entry; only the focus still matters for
    // such a node.
    if (aNode->fExpanded && !focused) {
        return;
    }
    const TScriptViewKey key = ScriptViewKeyOf(aNode);
    if (!aNode->fExpanded) {
        // A collapsed view node adds an all-nullptr key, which matches no script; its own state is
        // kept in fCollapsed.
        fStates.Add(key.Script, key.Language, key.Feature);
    }
    if (focused && !fForceFocus) {
        fStates.SetFocused(key.Script, key.Language, key.Feature, key.Lookup);
    }
}

void TScriptLangFeatLookView::SuggestFocus(TOpenTypeFeatureScript* aScript,
                                           TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature,
                                           TAbstractFeatureSetLookup* aLookup) {
    // Takes effect in the next BuildNodes, and only where the parts are exactly those of a node's
    // path: a lookup without its feature matches nothing.
    fStates.SetFocused(aScript, aLanguage, aFeature, aLookup);
}

// ---- Features

void TFeatureView::BuildNodes() {
    AddViewNode();
    TOpenTypeFeatureList& features = *fFeatureSet->Features();
    TFeatureTreeNodes& nodes = Nodes();
    for (TOpenTypeFeature* feature : features) {
        // The reverse of the Scripts view: here the list names the expanded features, so a new one
        // starts collapsed.
        TFeatureTreeNode* featureNode = AddNode(fViewNode, new TFeatureNodeData(feature, nullptr),
                                                fStates.Exists(nullptr, nullptr, feature));
        if (fStates.IsFocused(nullptr, nullptr, feature, nullptr)) {
            nodes.SetFocusedNode(featureNode);
        }
        for (TAbstractFeatureSetLookup* lookup : *feature->Lookups()) {
            TFeatureTreeNode* lookupNode =
                AddNode(featureNode, new TLookupNodeData(lookup, nullptr, feature), false);
            if (fStates.IsFocused(nullptr, nullptr, feature, lookup)) {
                nodes.SetFocusedNode(lookupNode);
            }
        }
    }
    fName = Format(u"Features (%d)", {features.Count()});
}

void TFeatureView::ClearFocus() {
    fStates.SetFocused(nullptr, nullptr, nullptr, nullptr);
}

void TFeatureView::ResetNodeStates() {
    if (!ResetCommonStates()) {
        return;
    }
    // Without this a feature collapsed since the last store would still be listed and would open
    // again.
    fStates.Clear();
    if (!fForceFocus) {
        ClearFocus();
    }
}

void TFeatureView::StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode,
                                  TAbstractNodeData* aData, bool& aAbort) {
    (void)aAbort;
    if (aData == nullptr || aData->fIgnore) {
        return;
    }
    auto* feature = dynamic_cast<TFeatureNodeData*>(aData);
    if (aNode == aSender.FocusedNode() && !fForceFocus) {
        if (feature != nullptr) {
            fStates.SetFocused(nullptr, nullptr, feature->fFeature, nullptr);
        } else if (auto* lookup = dynamic_cast<TLookupNodeData*>(aData)) {
            // One lookup can hang under several features, so the parent's feature goes into the
            // key: a lookup under F1 and F2, focused under F2, is stored as F2 plus the lookup.
            auto* parent = DataAs<TFeatureNodeData>(aNode->Parent());
            fStates.SetFocused(nullptr, nullptr, parent != nullptr ? parent->fFeature : nullptr,
                               lookup->fLookup);
        }
    }
    if (feature != nullptr && aNode->fExpanded) {
        fStates.Add(nullptr, nullptr, feature->fFeature);
    }
}

void TFeatureView::SuggestFocus(TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup) {
    fStates.SetFocused(nullptr, nullptr, aFeature, aLookup);
}

// ---- Lookups

void TLookupView::BuildNodes() {
    AddViewNode();
    TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
    TFeatureTreeNodes& nodes = Nodes();
    for (TAbstractFeatureSetLookup* lookup : lookups) {
        TFeatureTreeNode* node = AddNode(fViewNode, new TLookupNodeData(lookup, fFeatureSet, nullptr), false);
        // Compared by address only, so a deleted lookup left in fFocused is not read.
        if (lookup == fFocused) {
            nodes.SetFocusedNode(node);
        }
    }
    fName = Format(u"Lookups (%d)", {lookups.Count()});
    // StoreNodeState leaves fFocused alone when the view's node has the focus, so an older lookup
    // may have matched in the loop; coming last, the view's node wins.
    if (fSelfFocus) {
        nodes.SetFocusedNode(fViewNode);
    }
}

void TLookupView::ClearFocus() {
    fFocused = nullptr;
}

void TLookupView::ResetNodeStates() {
    // The order matters: ResetCommonStates has to run even with a forced focus, and the short
    // circuit would skip it if the flag were tested first.
    if (ResetCommonStates() && !fForceFocus) {
        ClearFocus();
    }
}

void TLookupView::StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode,
                                 TAbstractNodeData* aData, bool& aAbort) {
    (void)aAbort;
    if (aData == nullptr || aData->fIgnore || aNode != aSender.FocusedNode() || fForceFocus) {
        return;
    }
    if (auto* lookup = dynamic_cast<TLookupNodeData*>(aData)) {
        fFocused = lookup->fLookup;
    }
}

// ---- Variations

void TVariationsView::BuildNodes() {
    AddViewNode();
    TOpenTypeFeatureVariationList& variations = *fFeatureSet->Variations();
    TFeatureTreeNodes& nodes = Nodes();
    for (TOpenTypeFeatureVariation* variation : variations) {
        TFeatureTreeNode* node = AddNode(fViewNode, new TVariationNodeData(variation), false);
        if (variation == fFocused) {
            nodes.SetFocusedNode(node);
        }
    }
    fName = Format(u"Variations (%d)", {variations.Count()});
    // After the loop, as in the Lookups view, because an older fFocused may have matched there.
    if (fSelfFocus) {
        nodes.SetFocusedNode(fViewNode);
    }
}

void TVariationsView::ClearFocus() {
    fFocused = nullptr;
}

void TVariationsView::ResetNodeStates() {
    if (ResetCommonStates() && !fForceFocus) {
        ClearFocus();
    }
}

void TVariationsView::StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode,
                                     TAbstractNodeData* aData, bool& aAbort) {
    (void)aAbort;
    if (aData == nullptr || aData->fIgnore || aNode != aSender.FocusedNode() || fForceFocus) {
        return;
    }
    if (auto* variation = dynamic_cast<TVariationNodeData*>(aData)) {
        fFocused = variation->fVariation;
    }
}

// ---- the list

void TFeatureSetTreeViewList::ResetNodeStates() {
    for (TFeatureSetTreeView* view : *this) {
        view->ResetNodeStates();
    }
}

void TFeatureSetTreeViewList::RestoreNodeStates() {
    for (TFeatureSetTreeView* view : *this) {
        view->RestoreNodeStates();
    }
}

void TFeatureSetTreeViewList::StoreNodeStates(bool aRecursive) {
    // With aRecursive false each view stores only its own node's collapse and focus; the keys of
    // nodes below it stay as an earlier store left them.
    for (TFeatureSetTreeView* view : *this) {
        view->StoreNodeStates(aRecursive);
    }
}

} // namespace qm
