/*
 * Stores the tree and walks it. A parent owns its children, and each child's fIndex mirrors its
 * place in that list; sibling steps, and through them the pre-order walk, rely on it, so whatever
 * adds or reorders children has to keep it right. The focus is a bare pointer and the selection a
 * flag per node plus a count, and both are reset together with the nodes.
 */
#include "ui/designer/featuresettree/node_tree.h"

#include <algorithm>

namespace qm {

TFeatureTreeNode::TFeatureTreeNode(TFeatureTreeNode* aParent, TAbstractNodeData* aData)
    : fParent(aParent), fData(aData) {}

TFeatureTreeNode::~TFeatureTreeNode() {
    // Children go first, while this node's data still exists.
    fChildren.clear();
    // The root has no data, and a view's data is left alone. Asking for the class reads the
    // object, so a view has to outlive its node.
    if (fData != nullptr && !fData->ClassType().InheritsFrom(TRootCategoryNodeData::StaticClass())) {
        delete fData;
    }
}

TFeatureTreeNode* TFeatureTreeNode::Child(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= ChildCount()) {
        return nullptr;
    }
    return fChildren[static_cast<size_t>(aIndex)].get();
}

TFeatureTreeNode* TFeatureTreeNode::PrevSibling() const {
    // The first child asks for index -1, which Child answers with nullptr.
    return fParent != nullptr ? fParent->Child(fIndex - 1) : nullptr;
}

TFeatureTreeNode* TFeatureTreeNode::NextSibling() const {
    return fParent != nullptr ? fParent->Child(fIndex + 1) : nullptr;
}

int32_t TFeatureTreeNode::Level() const {
    int32_t level = 0;
    for (const TFeatureTreeNode* node = fParent; node != nullptr; node = node->fParent) {
        ++level;
    }
    return level;
}

TFeatureTreeNodes::TFeatureTreeNodes() : fRoot(std::make_unique<TFeatureTreeNode>(nullptr, nullptr)) {
    // IsVisible checks the root too, so a collapsed root would hide every node.
    fRoot->fExpanded = true;
}

TFeatureTreeNodes::~TFeatureTreeNodes() = default;

TFeatureTreeNode* TFeatureTreeNodes::AddChild(TFeatureTreeNode* aParent, TAbstractNodeData* aData) {
    TFeatureTreeNode* parent = aParent != nullptr ? aParent : fRoot.get();
    auto node = std::make_unique<TFeatureTreeNode>(parent, aData);
    // Taken before the push, when the count is the new node's position: the third child gets 2.
    node->fIndex = parent->ChildCount();
    parent->fChildren.push_back(std::move(node));
    ++fTotalCount;
    return parent->fChildren.back().get();
}

void TFeatureTreeNodes::Clear() {
    // Dropped before the nodes are freed, so that the pointer does not refer to a freed one.
    fFocusedNode = nullptr;
    fSelectedCount = 0;
    fTotalCount = 0;
    fRoot->fChildren.clear();
}

void TFeatureTreeNodes::SetFocusedNode(TFeatureTreeNode* aNode) {
    // Focusing the invisible root means no focus.
    if (aNode == fRoot.get()) {
        aNode = nullptr;
    }
    if (aNode == fFocusedNode) {
        return;
    }
    // Stored before the call, so a handler that asks FocusedNode gets the new node.
    fFocusedNode = aNode;
    if (OnFocusChanged) {
        OnFocusChanged(aNode);
    }
}

TFeatureTreeNode* TFeatureTreeNodes::FirstSelected() const {
    if (fSelectedCount == 0) {
        return nullptr;
    }
    for (TFeatureTreeNode* node = GetFirst(); node != nullptr; node = GetNext(node)) {
        if (node->fSelected) {
            return node;
        }
    }
    return nullptr;
}

void TFeatureTreeNodes::SetSelected(TFeatureTreeNode* aNode, bool aSelected) {
    // Returning on an unchanged flag keeps fSelectedCount exact: selecting a node twice counts it
    // once.
    if (aNode == nullptr || aNode == fRoot.get() || aNode->fSelected == aSelected) {
        return;
    }
    aNode->fSelected = aSelected;
    fSelectedCount += aSelected ? 1 : -1;
}

void TFeatureTreeNodes::ClearSelection() {
    if (fSelectedCount == 0) {
        return;
    }
    for (TFeatureTreeNode* node = GetFirst(); node != nullptr; node = GetNext(node)) {
        node->fSelected = false;
    }
    fSelectedCount = 0;
}

void TFeatureTreeNodes::SelectOnly(TFeatureTreeNode* aNode) {
    ClearSelection();
    SetSelected(aNode, true);
}

TFeatureTreeNode* TFeatureTreeNodes::GetFirst() const {
    return fRoot->Child(0);
}

TFeatureTreeNode* TFeatureTreeNodes::GetNext(TFeatureTreeNode* aNode) const {
    if (aNode == nullptr) {
        return nullptr;
    }
    if (aNode->ChildCount() > 0) {
        return aNode->Child(0);
    }
    return GetNextSkippingChildren(aNode);
}

TFeatureTreeNode* TFeatureTreeNodes::GetNextSkippingChildren(TFeatureTreeNode* aNode) const {
    for (TFeatureTreeNode* node = aNode; node != nullptr && node != fRoot.get(); node = node->Parent()) {
        // The last lookup of a feature has no next sibling, so the climb goes to the feature and
        // returns the feature after it. Reaching the root ends the walk with nullptr.
        if (TFeatureTreeNode* next = node->NextSibling()) {
            return next;
        }
    }
    return nullptr;
}

bool TFeatureTreeNodes::IsVisible(const TFeatureTreeNode* aNode) const {
    if (aNode == nullptr) {
        return false;
    }
    // Starts at the parent: a collapsed node can itself be visible, only what is below it is not.
    for (const TFeatureTreeNode* node = aNode->Parent(); node != nullptr; node = node->Parent()) {
        if (!node->fExpanded) {
            return false;
        }
    }
    return true;
}

void TFeatureTreeNodes::SetExpandedBelow(TFeatureTreeNode* aNode, bool aExpanded) {
    aNode->fExpanded = aExpanded;
    for (const std::unique_ptr<TFeatureTreeNode>& child : aNode->fChildren) {
        SetExpandedBelow(child.get(), aExpanded);
    }
}

void TFeatureTreeNodes::FullExpand(TFeatureTreeNode* aNode) {
    if (aNode != nullptr) {
        SetExpandedBelow(aNode, true);
    }
}

void TFeatureTreeNodes::FullCollapse(TFeatureTreeNode* aNode) {
    if (aNode != nullptr) {
        SetExpandedBelow(aNode, false);
    }
}

void TFeatureTreeNodes::StableSortTree(
    const std::function<int(const TFeatureTreeNode*, const TFeatureTreeNode*)>& aCompare) {
    SortChildren(fRoot.get(), aCompare);
}

void TFeatureTreeNodes::SortChildren(
    TFeatureTreeNode* aNode,
    const std::function<int(const TFeatureTreeNode*, const TFeatureTreeNode*)>& aCompare) {
    std::stable_sort(
        aNode->fChildren.begin(), aNode->fChildren.end(),
        [&aCompare](const std::unique_ptr<TFeatureTreeNode>& a, const std::unique_ptr<TFeatureTreeNode>& b) {
            return aCompare(a.get(), b.get()) < 0;
        });
    // The sort moved the owning pointers, not the nodes, so the focus and other node pointers stay
    // valid; only the positions are out of date and are numbered again from 0.
    int32_t index = 0;
    for (const std::unique_ptr<TFeatureTreeNode>& child : aNode->fChildren) {
        child->fIndex = index++;
        SortChildren(child.get(), aCompare);
    }
}

} // namespace qm
