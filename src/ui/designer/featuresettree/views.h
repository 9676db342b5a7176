#pragma once
// The four views of the feature tree. Each builds one top-level branch of the tree from the layout model
// and remembers, across the complete rebuild that follows every edit, which of its nodes were expanded
// or collapsed and which one had the focus, so that a rebuild looks like an update in place:
// - TScriptLangFeatLookView: script > language system > feature > lookup; remembers collapsed nodes
//   (everything else is expanded) and the focused node's key.
// - TFeatureView: feature > lookup; remembers expanded features (the others are collapsed) and the
//   focused feature or lookup.
// - TLookupView, TVariationsView: every lookup, every feature variation; remember the focused one.
// All four remember whether their own top-level node was collapsed; the last two also whether it had
// the focus itself.
//
// On every rebuild the tree calls ResetNodeStates on all views, then StoreNodeStates, then clears itself
// and calls Rebuild on each view in list order. A focus suggested from outside (ForceFocus on all views,
// then SuggestFocus on one) survives the next reset and store and is taken by that rebuild.

#include "ui/designer/featuresettree/node_data.h"
#include "ui/designer/featuresettree/node_states.h"

#include "rtl/lists.h"

#include <memory>

namespace qm {

class TFeatureTreeNode;
class TFeatureTreeNodes;
class TVirtualKerningFeatureTree;

class TFeatureSetTreeView : public TRootCategoryNodeData {
    QM_CLASS(TFeatureSetTreeView, TRootCategoryNodeData)
public:
    explicit TFeatureSetTreeView(std::u16string aName) : TRootCategoryNodeData(std::move(aName)) {}

    // Adds the view's branch to the tree.
    virtual void BuildNodes() = 0;
    // Forgets the remembered focus.
    virtual void ClearFocus() = 0;
    virtual void ResetNodeStates() {}
    virtual void RestoreNodeStates() {}
    // Records the state of one node of the view's branch (the view's own node included).
    virtual void StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode, TAbstractNodeData* aData,
                                bool& aAbort) = 0;

    void Rebuild(TVirtualKerningFeatureTree* aTree, TOpenTypeFeatureSet* aFeatureSet,
                 TFeatureTreeNode* aNode);
    void ForceFocus();
    void StoreNodeStates(bool aRecursive);
    // The data of a node; nullptr for none.
    static TAbstractNodeData* NodeData(const TFeatureTreeNode* aNode);

    TFeatureTreeNode* fRootNode = nullptr;
    TVirtualKerningFeatureTree* fTreeView = nullptr;
    TOpenTypeFeatureSet* fFeatureSet = nullptr;
    TFeatureTreeNode* fViewNode = nullptr;
    bool fForceFocus = false;
    bool fCollapsed = false;
    bool fSelfFocus = false;

protected:
    TFeatureTreeNodes& Nodes() const;
    // The first step of every build: the view's own node under fRootNode, expanded unless fCollapsed.
    void AddViewNode();
    // A node under aParent carrying aData (owned by the node), expanded as asked.
    TFeatureTreeNode* AddNode(TFeatureTreeNode* aParent, TAbstractNodeData* aData, bool aExpanded);
    // The node is the tree's focused node and no focus is being suggested.
    bool IsOwnFocus(const TFeatureTreeNode* aNode) const;
    // The common part of ResetNodeStates: false while the view was never built.
    bool ResetCommonStates();
};

class TScriptLangFeatLookView : public TFeatureSetTreeView {
    QM_CLASS(TScriptLangFeatLookView, TFeatureSetTreeView)
public:
    TScriptLangFeatLookView() : TFeatureSetTreeView(u"Scripts") {}

    void BuildNodes() override;
    void ClearFocus() override;
    void ResetNodeStates() override;
    void StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode, TAbstractNodeData* aData,
                        bool& aAbort) override;
    void SuggestFocus(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                      TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup);

    TNodeStateList fStates;
};

class TFeatureView : public TFeatureSetTreeView {
    QM_CLASS(TFeatureView, TFeatureSetTreeView)
public:
    TFeatureView() : TFeatureSetTreeView(u"Features") {}

    void BuildNodes() override;
    void ClearFocus() override;
    void ResetNodeStates() override;
    void StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode, TAbstractNodeData* aData,
                        bool& aAbort) override;
    void SuggestFocus(TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup);

    TNodeStateList fStates;
};

class TLookupView : public TFeatureSetTreeView {
    QM_CLASS(TLookupView, TFeatureSetTreeView)
public:
    TLookupView() : TFeatureSetTreeView(u"Lookups") {}

    void BuildNodes() override;
    void ClearFocus() override;
    void ResetNodeStates() override;
    void StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode, TAbstractNodeData* aData,
                        bool& aAbort) override;
    void SuggestFocus(TAbstractFeatureSetLookup* aLookup) { fFocused = aLookup; }

    const TAbstractFeatureSetLookup* fFocused = nullptr;
};

class TVariationsView : public TFeatureSetTreeView {
    QM_CLASS(TVariationsView, TFeatureSetTreeView)
public:
    TVariationsView() : TFeatureSetTreeView(u"Variations") {}

    void BuildNodes() override;
    void ClearFocus() override;
    void ResetNodeStates() override;
    void StoreNodeState(TFeatureTreeNodes& aSender, TFeatureTreeNode* aNode, TAbstractNodeData* aData,
                        bool& aAbort) override;
    void SuggestFocus(TOpenTypeFeatureVariation* aVariation) { fFocused = aVariation; }

    const TOpenTypeFeatureVariation* fFocused = nullptr;
};

// Owns its views; each operation calls the view operation of its name on every view in list order.
class TFeatureSetTreeViewList : public TObjectList<TFeatureSetTreeView> {
public:
    void ResetNodeStates();
    void RestoreNodeStates();
    void StoreNodeStates(bool aRecursive);
};

} // namespace qm
