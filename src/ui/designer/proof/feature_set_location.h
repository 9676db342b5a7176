#pragma once
// TFeatureSetLocation: where in the layout model a trace item or an explorer item lies,
// so that the designer can open the matching lookup and item.

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetLookupSub;
class TOTLFDebugBase;
class TOTLFExplorerBase;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureVariation;

// Six references, each nil when not found.
struct TFeatureSetLocation {
    TOpenTypeFeatureScript* Script = nullptr;
    TOpenTypeFeatureLanguage* Language = nullptr;
    TOpenTypeFeature* Feature = nullptr;
    TAbstractFeatureSetLookup* Lookup = nullptr;
    TAbstractFeatureSetLookupSub* LookupSub = nullptr;
    TOpenTypeFeatureVariation* Variation = nullptr;

    void Clear() { *this = TFeatureSetLocation(); }
};

// Cleared, then from the item through its parents to the root: a variation item sets Variation, a
// segment's data Script and Language, a feature item Feature (its target feature, else its source
// feature), the first lookup item met Lookup, a subtable item met before any lookup LookupSub. Outer
// items overwrite variation, script, language and feature; the innermost lookup and subtable win.
void LocateFeatureSetFromDebugNode(TFeatureSetLocation& aLocation, const TOTLFDebugBase* aNode);
// Cleared, then from the explorer item through its parents: a lookup item sets Lookup, a subtable item
// LookupSub, each later one overwriting.
void LocateFeatureSetFromExplorerNode(TFeatureSetLocation& aLocation, const TOTLFExplorerBase* aNode);

} // namespace qm
