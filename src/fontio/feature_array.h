#pragma once
// TOpenTypeFeatureArray: a feature set flattened into (script, language, feature, lookup) entries, one
// per use of a lookup, that can be narrowed by table, lookup type and feature tag; for example to find the
// GPOS pair adjustment lookups a kern feature uses.
//
// The array is a snapshot: it follows later changes of the feature set only when Update runs again, and
// removing an entry never touches the feature set. Every removal walks the entries from the last to the
// first and keeps the order of those that stay.

#include "foundation/base_object.h"
#include "layout/model/feature_tags.h"
#include "rtl/lists.h"

#include <cstdint>
#include <functional>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;

// References into the feature set, which owns them all.
class TOpenTypeFeatureArrayEntry : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureArrayEntry, TObjectEx)
public:
    TOpenTypeFeatureArrayEntry(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                               TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup)
        : fScript(aScript), fLanguage(aLanguage), fFeature(aFeature), fLookup(aLookup) {}
    ~TOpenTypeFeatureArrayEntry() override;

    TOpenTypeFeatureScript* fScript;
    TOpenTypeFeatureLanguage* fLanguage;
    TOpenTypeFeature* fFeature;
    TAbstractFeatureSetLookup* fLookup;
};

class TOpenTypeFeatureArrayEntryList : public TObjectList<TOpenTypeFeatureArrayEntry> {};

class TOpenTypeFeatureArray : public TObjectEx {
    QM_CLASS(TOpenTypeFeatureArray, TObjectEx)
public:
    // Builds the entries (Update).
    explicit TOpenTypeFeatureArray(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeFeatureArray() override;

    // Rebuilds the entries: scripts in order; per script its default language (when it has one), then its
    // other languages; per language its features; per feature its lookups, one entry each.
    void Update();

    int32_t Count() const { return fEntries.Count(); }
    TOpenTypeFeatureArrayEntry* Items(int32_t aIndex) const { return fEntries.Items(aIndex); }
    const TOpenTypeFeatureArrayEntryList& Entries() const { return fEntries; }

    // Whether an entry refers to the lookup.
    bool LookupExists(const TAbstractFeatureSetLookup* aLookup) const;

    // Entries whose lookup is a GSUB (GPOS) lookup.
    void RemoveGSUB();
    void RemoveGPOS();
    // GSUB (GPOS) entries whose lookup has that lookup type (GetLookupType, the model's kinds).
    void RemoveGSUBLookupType(uint8_t aLookupType);
    void RemoveGPOSLookupType(uint8_t aLookupType);
    // GSUB (GPOS) entries whose lookup has another type; the other table's entries stay.
    void RemoveAllGSUBLookupsExcept(uint8_t aLookupType);
    void RemoveAllGPOSLookupsExcept(uint8_t aLookupType);
    // Entries whose feature has another tag.
    void RemoveAllFeaturesExcept(TOpenTypeFeatureTagRec aFeatureTag);
    // The first entry of every lookup stays; later ones go.
    void RemoveDuplicateLookups();

private:
    void AddLanguageEntries(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage);
    void RemoveEntriesWhere(const std::function<bool(const TOpenTypeFeatureArrayEntry&)>& aCondition);

    TOpenTypeFeatureSet* fFeatureSet;
    TOpenTypeFeatureArrayEntryList fEntries;
};

} // namespace qm
