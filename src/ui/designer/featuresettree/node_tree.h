#pragma once
// The nodes of the feature tree, apart from any widget: an invisible root, children in order, one data
// object per node, and per node the expanded and selected flags; the tree holds the focused node. A
// widget shows this tree and mirrors the user's expanding, collapsing, focusing and selecting back into
// it; everything the feature tree decides it reads from here.
//
// A node owns its data object unless the data is a view (TRootCategoryNodeData). Setting the focused
// node to another node calls OnFocusChanged; clearing the tree drops the focus without a call.

#include "ui/designer/featuresettree/node_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class TFeatureTreeNodes;

class TFeatureTreeNode {
public:
    TFeatureTreeNode(TFeatureTreeNode* aParent, TAbstractNodeData* aData);
    TFeatureTreeNode(const TFeatureTreeNode&) = delete;
    TFeatureTreeNode& operator=(const TFeatureTreeNode&) = delete;
    ~TFeatureTreeNode();

    TFeatureTreeNode* Parent() const { return fParent; }
    // The position among the parent's children.
    int32_t Index() const { return fIndex; }
    int32_t ChildCount() const { return static_cast<int32_t>(fChildren.size()); }
    // nullptr outside 0 .. ChildCount - 1.
    TFeatureTreeNode* Child(int32_t aIndex) const;
    TFeatureTreeNode* PrevSibling() const;
    TFeatureTreeNode* NextSibling() const;
    TAbstractNodeData* Data() const { return fData; }
    // The depth below the invisible root (its children are at 1).
    int32_t Level() const;

    bool fExpanded = false;
    bool fSelected = false;

private:
    friend class TFeatureTreeNodes;
    TFeatureTreeNode* fParent;
    int32_t fIndex = 0;
    TAbstractNodeData* fData;
    std::vector<std::unique_ptr<TFeatureTreeNode>> fChildren;
};

class TFeatureTreeNodes {
public:
    TFeatureTreeNodes();
    TFeatureTreeNodes(const TFeatureTreeNodes&) = delete;
    TFeatureTreeNodes& operator=(const TFeatureTreeNodes&) = delete;
    ~TFeatureTreeNodes();

    TFeatureTreeNode* Root() const { return fRoot.get(); }
    // A node appended to aParent's children (the root for nullptr), carrying aData; the node owns aData
    // unless it is a view's data.
    TFeatureTreeNode* AddChild(TFeatureTreeNode* aParent, TAbstractNodeData* aData);
    // Frees every node and its data (views' data excepted); no focus, no selection, no call.
    void Clear();
    int32_t TotalCount() const { return fTotalCount; }

    TFeatureTreeNode* FocusedNode() const { return fFocusedNode; }
    // Calls OnFocusChanged when the focused node becomes another one.
    void SetFocusedNode(TFeatureTreeNode* aNode);
    std::function<void(TFeatureTreeNode*)> OnFocusChanged;

    int32_t SelectedCount() const { return fSelectedCount; }
    // The first selected node in tree order; nullptr when none.
    TFeatureTreeNode* FirstSelected() const;
    void SetSelected(TFeatureTreeNode* aNode, bool aSelected);
    void ClearSelection();
    // The only selection: aNode alone (none for nullptr).
    void SelectOnly(TFeatureTreeNode* aNode);

    // Tree order (pre-order) over every node below the root, hidden and collapsed ones included.
    TFeatureTreeNode* GetFirst() const;
    TFeatureTreeNode* GetNext(TFeatureTreeNode* aNode) const;
    // The next node after aNode's subtree.
    TFeatureTreeNode* GetNextSkippingChildren(TFeatureTreeNode* aNode) const;
    // Every ancestor of the node is expanded.
    bool IsVisible(const TFeatureTreeNode* aNode) const;
    // The node and every node below it expanded, or collapsed.
    void FullExpand(TFeatureTreeNode* aNode);
    void FullCollapse(TFeatureTreeNode* aNode);
    // Every node's children ordered by aCompare (below 0: first before second); equal ones keep their
    // order.
    void StableSortTree(const std::function<int(const TFeatureTreeNode*, const TFeatureTreeNode*)>& aCompare);

private:
    void SortChildren(TFeatureTreeNode* aNode,
                      const std::function<int(const TFeatureTreeNode*, const TFeatureTreeNode*)>& aCompare);
    void SetExpandedBelow(TFeatureTreeNode* aNode, bool aExpanded);

    std::unique_ptr<TFeatureTreeNode> fRoot;
    TFeatureTreeNode* fFocusedNode = nullptr;
    int32_t fSelectedCount = 0;
    int32_t fTotalCount = 0;
};

} // namespace qm
