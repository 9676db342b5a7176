/*
 * Finds the model objects around a tree item by climbing its parent chain and testing each node's
 * dynamic type. Both functions start from a cleared location, so a null item yields six null
 * references. They differ in which of several nested items wins: the trace walk keeps the
 * innermost lookup, the explorer walk the outermost.
 */
#include "ui/designer/proof/feature_set_location.h"

#include "layout/model/layout_explorer.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/otlf_debug_nodes.h"

namespace qm {

void LocateFeatureSetFromDebugNode(TFeatureSetLocation& aLocation, const TOTLFDebugBase* aNode) {
    aLocation.Clear();
    bool lookupMet = false;
    for (const TOTLFDebugBase* node = aNode; node != nullptr; node = node->Parent()) {
        if (const auto* variation = dynamic_cast<const TOTLFDebugVariation*>(node)) {
            aLocation.Variation = variation->Variation();
        } else if (const auto* data = dynamic_cast<const TOTLFDebugData*>(node)) {
            aLocation.Script = data->Script();
            aLocation.Language = data->Language();
        } else if (const auto* feature = dynamic_cast<const TOTLFDebugFeature*>(node)) {
            aLocation.Feature =
                feature->TargetFeature() != nullptr ? feature->TargetFeature() : feature->SourceFeature();
        } else if (const auto* lookup = dynamic_cast<const TOTLFDebugLookup*>(node)) {
            // The flag, not a null test, ends the search, so a lookup item that holds a null
            // lookup still blocks the outer ones.
            if (!lookupMet) {
                aLocation.Lookup = lookup->Lookup();
                lookupMet = true;
            }
        } else if (const auto* sub = dynamic_cast<const TOTLFDebugLookupSub*>(node)) {
            // For an action under lookup A, subtable A1, lookup B, subtable B2, the walk takes B2,
            // then B, and ignores A1 and A. Starting at B itself leaves LookupSub null.
            if (!lookupMet && aLocation.LookupSub == nullptr) {
                aLocation.LookupSub = sub->LookupSub();
            }
        }
    }
}

void LocateFeatureSetFromExplorerNode(TFeatureSetLocation& aLocation, const TOTLFExplorerBase* aNode) {
    aLocation.Clear();
    for (const TOTLFExplorerBase* node = aNode; node != nullptr; node = node->fParent) {
        if (const auto* lookup = dynamic_cast<const TOTLFExplorerLookup*>(node)) {
            aLocation.Lookup = lookup->fLookup;
        } else if (const auto* sub = dynamic_cast<const TOTLFExplorerLookupSub*>(node)) {
            aLocation.LookupSub = sub->fLookupSub;
        }
    }
}

} // namespace qm
