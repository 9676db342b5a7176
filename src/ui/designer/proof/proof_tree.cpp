/*
 * Flattens a run's trace into numbered rows and answers questions about them: which are visible,
 * which holds the breakpoint, where a step leads. Fill builds the nodes depth first, so a parent's
 * number is always lower than its children's, and fVisible runs parallel to fNodes. The filter
 * methods only rewrite fVisible, and Step reads it to pass over hidden rows. Nodes hold plain
 * pointers into the trace, so they are usable only while its items live.
 */
#include "ui/designer/proof/proof_tree.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/glyph_positioning.h"
#include "layout/shaping/run/otlf_debug_nodes.h"

#include <unordered_set>

namespace qm {

TProofRowBackground ProofRowBackground(TBreakPointState aState) {
    switch (aState) {
    case TBreakPointState::bpsProcessed:
    case TBreakPointState::bpsAtBreakPoint:
        return TProofRowBackground::prbProcessed;
    case TBreakPointState::bpsIgnored:
        return TProofRowBackground::prbWindow;
    case TBreakPointState::bpsNone:
        break;
    }
    return TProofRowBackground::prbDefault;
}

namespace {

// The subtable count of the lookup a subtable item belongs to: the subtable's own lookup, else the
// lookup item above it; -1 when neither is known.
int32_t LookupSubtableCount(const TOTLFDebugLookupSub& aItem) {
    // The subtable's own parent is preferred; the climb through the trace is needed only when the
    // item has no subtable or the subtable has no parent.
    const TAbstractFeatureSetLookup* lookup =
        aItem.LookupSub() != nullptr ? aItem.LookupSub()->Parent() : nullptr;
    if (lookup == nullptr) {
        for (const TOTLFDebugBase* node = aItem.Parent(); node != nullptr; node = node->Parent()) {
            if (const auto* owner = dynamic_cast<const TOTLFDebugLookup*>(node)) {
                lookup = owner->Lookup();
                break;
            }
        }
    }
    return lookup != nullptr ? lookup->SubTables().Count() : -1;
}

} // namespace

bool ProofItemSkipped(const TOTLFDebugBase& aItem, bool aCompact) {
    const auto* sub = dynamic_cast<const TOTLFDebugLookupSub*>(&aItem);
    if (aCompact) {
        if (sub != nullptr || dynamic_cast<const TOTLFDebugContextRule*>(&aItem) != nullptr) {
            return true;
        }
        const auto* info = dynamic_cast<const TOTLFDebugInfo*>(&aItem);
        // Messages of other types keep their row in the compact tree.
        return info != nullptr && info->MessageType() == TOTLFDebugMessageType::dmtInfo;
    }
    // An unknown count is -1 and so never equals 1, which keeps the row of a subtable whose lookup
    // cannot be found.
    return sub != nullptr && LookupSubtableCount(*sub) == 1;
}

bool ProofItemIsOfKind(const TOTLFDebugBase* aItem, TProofStepKind aKind) {
    switch (aKind) {
    case TProofStepKind::pskLookup:
        return dynamic_cast<const TOTLFDebugLookup*>(aItem) != nullptr;
    case TProofStepKind::pskAction:
        return dynamic_cast<const TOTLFDebugActionBase*>(aItem) != nullptr;
    }
    return false;
}

void TProofTree::Clear() {
    fNodes.clear();
    fTop.clear();
    fVisible.clear();
}

void TProofTree::Fill(TOTLFDebugRoot* aRoot, bool aCompact) {
    Clear();
    if (aRoot == nullptr) {
        return;
    }
    // This must come before any node is made, because the nodes would otherwise keep pointers to
    // items that it drops.
    aRoot->RemoveUnused();
    for (const auto& item : aRoot->Actions()) {
        Add(item.get(), -1, aCompact);
    }
    fVisible.assign(fNodes.size(), 1);
}

void TProofTree::Add(TOTLFDebugBase* aItem, int32_t aParent, bool aCompact) {
    if (aItem == nullptr) {
        return;
    }
    // A skipped item passes its own parent on to its children. For a lookup at node 0 with a
    // skipped subtable holding an action, the action becomes node 1 with parent 0 and row 0.
    int32_t parent = aParent;
    if (!ProofItemSkipped(*aItem, aCompact)) {
        // The count before the append is the number the new node will get.
        parent = Count();
        // This may refer to a vector inside fNodes, and appending to fNodes can move its elements.
        // All use of siblings therefore has to come before the push_back on fNodes.
        std::vector<int32_t>& siblings = aParent >= 0 ? fNodes[static_cast<size_t>(aParent)].Children : fTop;
        TNode node;
        node.Item = aItem;
        node.Parent = aParent;
        node.Row = static_cast<int32_t>(siblings.size());
        siblings.push_back(parent);
        fNodes.push_back(std::move(node));
    }
    if (const auto* group = dynamic_cast<const TOTLFDebugActions*>(aItem)) {
        for (const auto& child : group->Actions()) {
            Add(child.get(), parent, aCompact);
        }
    }
}

int32_t TProofTree::NodeOf(const TOTLFDebugBase* aItem) const {
    if (aItem == nullptr) {
        return -1;
    }
    for (int32_t node = 0; node < Count(); ++node) {
        if (Node(node).Item == aItem) {
            return node;
        }
    }
    return -1;
}

// Visibility plays no part here, so stepping can start from a row that the filter hides.
int32_t TProofTree::BreakpointNode() const {
    for (int32_t node = 0; node < Count(); ++node) {
        if (Node(node).Item->BreakPointState() == TBreakPointState::bpsAtBreakPoint) {
            return node;
        }
    }
    return -1;
}

void TProofTree::ShowAll() {
    fVisible.assign(fNodes.size(), 1);
}

void TProofTree::ShowInvolved(const TGlyphPositioningList& aRecords) {
    fVisible.assign(fNodes.size(), 0);
    // Involve compares internal indexes: a node is involved when one of a record's actions has its
    // index. The indexes are gathered once rather than asked of every record at every node.
    std::unordered_set<int32_t> involved;
    for (int32_t i = 0; i < aRecords.Count(); ++i) {
        const TOTLFDebugActionList& actions = aRecords[i]->Actions();
        for (int32_t k = 0; k < actions.Count(); ++k) {
            involved.insert(actions.Items(k)->InternalIndex());
        }
    }
    if (involved.empty()) {
        return;
    }
    for (int32_t node = 0; node < Count(); ++node) {
        if (involved.count(Node(node).Item->InternalIndex()) == 0) {
            continue;
        }
        // The climb stops at the first visible node, since whoever made it visible has already
        // shown its parents. With a chain 0, 1, 2 shown, a match at node 3 under 1 marks only 3.
        for (int32_t up = node; up >= 0 && fVisible[static_cast<size_t>(up)] == 0; up = Node(up).Parent) {
            fVisible[static_cast<size_t>(up)] = 1;
        }
    }
}

TProofTree::TStep TProofTree::Step(TProofStepKind aKind, bool aForward) const {
    TStep step;
    int32_t start = BreakpointNode();
    if (start < 0) {
        // The search begins one past the start, so with five nodes and no breakpoint a forward
        // step tests 1 to 4 and a backward step 3 to 0.
        start = aForward ? 0 : Count() - 1;
    }
    if (Count() > 0) {
        const int32_t delta = aForward ? 1 : -1;
        for (int32_t node = start + delta; node >= 0 && node < Count(); node += delta) {
            if (Visible(node) && ProofItemIsOfKind(Node(node).Item, aKind)) {
                step.Action = TStep::saBreakpointAt;
                step.Node = node;
                return step;
            }
        }
    }
    // An empty tree also ends up here: forward asks for a run to the end, while backward returns
    // saNone with node -1.
    if (aForward) {
        step.Action = TStep::saRunToEnd;
    }
    return step;
}

} // namespace qm
