/*
 * Keeps a view's remembered node keys as a plain list and the focus key in an entry of its own. A
 * view fills both while its old nodes still stand and asks Exists and IsFocused as it builds the
 * new ones; whether a listed key means collapsed or expanded is the view's choice.
 */
#include "ui/designer/featuresettree/node_states.h"

namespace qm {

// Made once with all four parts nullptr, so the focus key can be read before anything was focused.
TNodeStateList::TNodeStateList() : fFocus(std::make_unique<TNodeStateListEntry>()) {}

void TNodeStateList::Add(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage,
                         const TOpenTypeFeature* aFeature) {
    auto entry = std::make_unique<TNodeStateListEntry>();
    entry->fScript = aScript;
    entry->fLanguage = aLanguage;
    entry->fFeature = aFeature;
    // Qualified because the Add of this class hides the base list's.
    TObjectList<TNodeStateListEntry>::Add(std::move(entry));
}

bool TNodeStateList::Exists(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage,
                            const TOpenTypeFeature* aFeature) const {
    for (const TNodeStateListEntry* entry : *this) {
        // The lookup is not compared, because Add lists its entries without one.
        if (entry->fScript == aScript && entry->fLanguage == aLanguage && entry->fFeature == aFeature) {
            return true;
        }
    }
    return false;
}

bool TNodeStateList::IsFocused(const TOpenTypeFeatureScript* aScript,
                               const TOpenTypeFeatureLanguage* aLanguage, const TOpenTypeFeature* aFeature,
                               const TAbstractFeatureSetLookup* aLookup) const {
    return fFocus->fScript == aScript && fFocus->fLanguage == aLanguage && fFocus->fFeature == aFeature &&
           fFocus->fLookup == aLookup;
}

void TNodeStateList::SetFocused(const TOpenTypeFeatureScript* aScript,
                                const TOpenTypeFeatureLanguage* aLanguage, const TOpenTypeFeature* aFeature,
                                const TAbstractFeatureSetLookup* aLookup) {
    fFocus->fScript = aScript;
    fFocus->fLanguage = aLanguage;
    fFocus->fFeature = aFeature;
    fFocus->fLookup = aLookup;
}

} // namespace qm
