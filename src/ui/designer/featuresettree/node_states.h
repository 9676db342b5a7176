#pragma once
// What a view of the feature tree remembers of its nodes across a rebuild: keys of nodes (the script,
// language system, feature and lookup on a node's path, nullptr where the path has none) and the key of
// the focused node. A key's objects are compared by identity only and never read: an entry may outlive
// the objects it names (a deleted lookup), and a rebuilt tree simply finds no node for it.

#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <memory>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;

class TNodeStateListEntry : public TObjectEx {
    QM_CLASS(TNodeStateListEntry, TObjectEx)
public:
    const TOpenTypeFeatureScript* fScript = nullptr;
    const TOpenTypeFeatureLanguage* fLanguage = nullptr;
    const TOpenTypeFeature* fFeature = nullptr;
    const TAbstractFeatureSetLookup* fLookup = nullptr;
};

class TNodeStateList : public TObjectList<TNodeStateListEntry> {
public:
    TNodeStateList();

    // Appends an entry with a nil lookup, also when an equal one is listed.
    void Add(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage,
             const TOpenTypeFeature* aFeature);
    bool Exists(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage,
                const TOpenTypeFeature* aFeature) const;
    bool IsFocused(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage,
                   const TOpenTypeFeature* aFeature, const TAbstractFeatureSetLookup* aLookup) const;
    void SetFocused(const TOpenTypeFeatureScript* aScript, const TOpenTypeFeatureLanguage* aLanguage,
                    const TOpenTypeFeature* aFeature, const TAbstractFeatureSetLookup* aLookup);
    // The focus key; Clear leaves it as it is.
    const TNodeStateListEntry& Focus() const { return *fFocus; }

private:
    std::unique_ptr<TNodeStateListEntry> fFocus;
};

} // namespace qm
