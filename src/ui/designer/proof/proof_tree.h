#pragma once
// The rules of the shaping proof window that need no toolkit: which trace items the tree
// shows, the rows it makes of a run's trace, the background of a row by its item's breakpoint state,
// stepping the breakpoint from item to item or lookup to lookup, and which rows the filter keeps for the
// glyphs picked in the picture.
//
// TProofTree holds the rows of one fill: a node per trace item that is not skipped, in tree order (a
// node's number is its place in that order: parents before children, children in their order). The
// nodes point at the items of the complete run's trace, which the run frees (through the collector)
// when it is shaped again: the tree is cleared before that (the window's RunAboutToChange).

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

class TGlyphPositioning;
class TGlyphPositioningList;
class TOTLFDebugBase;
class TOTLFDebugRoot;
enum class TBreakPointState : uint8_t;

// The background a row's item gets: processed and at-breakpoint items RGB(166, 202, 240), ignored items
// the window colour, the others as the view draws them.
enum class TProofRowBackground : uint8_t { prbDefault, prbProcessed, prbWindow };
inline constexpr uint32_t kProofProcessedColor = 0xFFA6CAF0u;
TProofRowBackground ProofRowBackground(TBreakPointState aState);

// The item gets no row: compact, a subtable, a context rule or an info message; not compact, a subtable
// of a lookup that has exactly one subtable. Its children go to the row its parent went to.
bool ProofItemSkipped(const TOTLFDebugBase& aItem, bool aCompact);

// What "Lookup" and "Item" step to: lookup items, and action items (single, pair, mark, substitution).
enum class TProofStepKind : uint8_t { pskLookup, pskAction };
bool ProofItemIsOfKind(const TOTLFDebugBase* aItem, TProofStepKind aKind);

class TProofTree {
public:
    struct TNode {
        TOTLFDebugBase* Item = nullptr;
        // -1 for a node under the tree's root.
        int32_t Parent = -1;
        // The place among its parent's children.
        int32_t Row = 0;
        std::vector<int32_t> Children;
    };

    // No nodes; every number given before is invalid.
    void Clear();
    // The root's items dropped that recorded nothing (RemoveUnused), then a node for every item not
    // skipped, the root's items under the tree's root. Every node is visible. Nil: no nodes.
    void Fill(TOTLFDebugRoot* aRoot, bool aCompact);

    int32_t Count() const { return static_cast<int32_t>(fNodes.size()); }
    bool Valid(int32_t aNode) const { return aNode >= 0 && aNode < Count(); }
    const TNode& Node(int32_t aNode) const { return fNodes[static_cast<size_t>(aNode)]; }
    TOTLFDebugBase* Item(int32_t aNode) const { return Valid(aNode) ? Node(aNode).Item : nullptr; }
    // The nodes under the tree's root, in order.
    const std::vector<int32_t>& TopNodes() const { return fTop; }
    // The children of aNode, or the top nodes for -1.
    const std::vector<int32_t>& ChildrenOf(int32_t aNode) const {
        return Valid(aNode) ? Node(aNode).Children : fTop;
    }
    // The node of aItem, -1 when it has none.
    int32_t NodeOf(const TOTLFDebugBase* aItem) const;

    // The first node in tree order whose item is at the breakpoint, -1 when none is.
    int32_t BreakpointNode() const;

    // Visibility, as the filter leaves it: a visible node's parents are visible.
    bool Visible(int32_t aNode) const { return Valid(aNode) && fVisible[static_cast<size_t>(aNode)] != 0; }
    void ShowAll();
    // Hides every node, then shows each node whose item touched one of the records (the record's
    // actions' involvement test, TOTLFDebugActionList::Involve) with all its parents. An empty list hides
    // every node.
    void ShowInvolved(const TGlyphPositioningList& aRecords);

    // What a step does.
    struct TStep {
        enum TAction : uint8_t { saNone, saBreakpointAt, saRunToEnd };
        TAction Action = saNone;
        // The node that is selected and gets the breakpoint (saBreakpointAt).
        int32_t Node = -1;
    };
    // From the breakpoint node (without one, the first node forward, the last one backward), the next
    // visible node forward or backward, not the start node, whose item is of the kind. None forward runs
    // the shaping to the end; none backward does nothing.
    TStep Step(TProofStepKind aKind, bool aForward) const;

private:
    void Add(TOTLFDebugBase* aItem, int32_t aParent, bool aCompact);

    std::vector<TNode> fNodes;
    std::vector<int32_t> fTop;
    std::vector<uint8_t> fVisible;
};

} // namespace qm
