#pragma once
// The usage analysis of the feature-file writer. The layout model keeps, per language system, the
// features it uses and per feature its lookups; a feature file states each feature tag once: the
// lookups every language system shares, then per script and language the lookups that differ, and it
// names lookups defined once in a global section wherever they are used. TFEAUsageAnalysis turns a
// feature set into that shape once, before a document is written:
// - the language systems in feature-file order (DFLT, latn, then the other scripts by tag read with the
//   first character most significant; per script the default language first, then by language tag);
// - one TFeatureUsage per feature tag (the model's features of one tag merged), ordered by their lowest
//   lookup id, each with its mutual lookups and one TScriptLanguageUsage per language system;
// - the global lookups and the order in which the document defines them.
//
// The text a compiler reads back numbers lookups in the order it meets their definitions, and a
// language statement there starts from its script's default lookups (include_dflt) or from nothing
// (exclude_dflt, or a script without a default language system). The analysis therefore also decides:
// - which languages need a statement even with no lookups of their own (those whose script's default
//   lookups go beyond the mutual ones), and which statements name the mutual lookups again;
// - which lookups go global because the text would otherwise define them out of list order, repeated
//   until none does; the global section is in list order, a lookup that only rules call stands just
//   before its first caller, and a lookup that a feature uses but a rule calls before its definition is
//   called through a copy defined before the caller (GlobalSection, CallsCopy).
//
// The analysis counts with the model's reference counters and has the model recount them when it is
// done, so nothing else may use the feature set meanwhile. Running PrepareUsage a second time does
// nothing.
//
// TFontLocations: the named locations of the masters that variable values refer to.

#include "foundation/base_object.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qm {

class TAbstractFeatureSetLookup;
class TFontContainer;
class TFontMaster;
class TOpenTypeFeatureSet;

// The lookups of one feature in one language system.
class TScriptLanguageUsage : public TObjectEx {
    QM_CLASS(TScriptLanguageUsage, TObjectEx)
public:
    TScriptLanguageUsage(uint32_t aScript, uint32_t aLanguage);

    uint32_t Script() const { return fScript; }
    uint32_t Language() const { return fLanguage; }
    // The feature's lookups here, each once, in collection order (mutual and, with IncludeDefault,
    // the script's default lookups taken out).
    TLookupList& Lookups() { return fLookups; }
    const TLookupList& Lookups() const { return fLookups; }
    bool IsDefault() const { return fIsDefault; }
    bool IncludeDefault() const { return fIncludeDefault; }

    // True when every lookup of aDefaultLookups is here; those are then taken out.
    void CalcIncludeDefault(const TLookupList& aDefaultLookups);
    // One reference per lookup.
    void ReferenceLookups();

    // Set by the analysis: the document writes a language statement for this entry (a non-default
    // entry only) and, after it, the feature's mutual lookups again by name.
    bool NeedsStatement() const { return fNeedsStatement; }
    bool RepeatsMutual() const { return fRepeatsMutual; }

private:
    friend class TFeatureUsage;
    uint32_t fScript;
    uint32_t fLanguage;
    TLookupList fLookups;
    std::unordered_set<const TAbstractFeatureSetLookup*> fLookupSet;
    bool fIsDefault;
    bool fIncludeDefault = true;
    bool fNeedsStatement = false;
    bool fRepeatsMutual = false;
};

class TScriptLanguageUsageList : public TObjectList<TScriptLanguageUsage> {
public:
    TScriptLanguageUsageList() : TObjectList<TScriptLanguageUsage>(true) {}
    // For each default entry, CalcIncludeDefault of every other entry of its script with the default
    // entry's lookups. Languages of a script without a default entry keep IncludeDefault true.
    void CalcIncludeDefault();
    // Feature-file order; equal keys keep their order.
    void SortByFea();
};

// One feature tag: the lookups of all the model's features of that tag, per language system.
class TFeatureUsage : public TObjectEx {
    QM_CLASS(TFeatureUsage, TObjectEx)
public:
    explicit TFeatureUsage(TOpenTypeFeatureTagRec aFeature);

    TOpenTypeFeatureTagRec Feature() const { return fFeature; }
    TScriptLanguageUsageList& UsageList() { return fUsageList; }
    const TScriptLanguageUsageList& UsageList() const { return fUsageList; }
    const TLookupList& MutualLookups() const { return fMutualLookups; }
    // The smallest id of the feature's lookups; -1 without lookups.
    int32_t LowestLookupId() const { return fLowestLookupId; }

    void IncludeLookup(TOpenTypeFeatureLanguage* aLanguage, TAbstractFeatureSetLookup* aLookup);
    // An entry for every language system, feature-file order, mutual lookups, IncludeDefault, and
    // which entries need a statement and name the mutual lookups again.
    void CalcUsage(const TLanguageSystems& aLanguageSystems);
    // Each mutual lookup once, once more for every entry that names them again, then every entry's.
    void ReferenceLookups();

private:
    TScriptLanguageUsage* ForceEntry(uint32_t aScript, uint32_t aLanguage);
    static uint64_t EntryKey(uint32_t aScript, uint32_t aLanguage) {
        return static_cast<uint64_t>(aScript) << 32 | aLanguage;
    }

    TOpenTypeFeatureTagRec fFeature;
    TScriptLanguageUsageList fUsageList;
    std::unordered_map<uint64_t, TScriptLanguageUsage*> fEntries;
    TLookupList fMutualLookups;
    int32_t fLowestLookupId = -1;
};

class TFeatureLanguageUsageList : public TObjectList<TFeatureUsage> {
public:
    TFeatureLanguageUsageList() : TObjectList<TFeatureUsage>(true) {}
    // The usage of the tag, or a new one appended.
    TFeatureUsage* ForceFeature(TOpenTypeFeatureTagRec aFeature);
    void AddLookupUsage(TOpenTypeFeatureTagRec aFeature, TOpenTypeFeatureLanguage* aLanguage,
                        TAbstractFeatureSetLookup* aLookup);
    void CalcUsage(const TLanguageSystems& aLanguageSystems);
    void ReferenceLookups();
    // Ascending LowestLookupId (-1 first); equal ids keep their order.
    void SortByLookupId();

private:
    std::unordered_map<uint32_t, TFeatureUsage*> fByTag;
};

// One entry of the global lookup section in document order: a lookup's definition, or the definition
// of its copy that rules defined earlier call.
struct TGlobalLookupEntry {
    TAbstractFeatureSetLookup* Lookup = nullptr;
    bool IsCopy = false;
};

class TFEAUsageAnalysis {
public:
    // Fills everything below from the feature set; a second call does nothing.
    void PrepareUsage(TOpenTypeFeatureSet* aFeatureSet);
    bool Prepared() const { return fPrepared; }

    const TLanguageSystems& LanguageSystems() const { return fLanguageSystems; }
    TFeatureLanguageUsageList& FeaturesAll() { return fFeaturesAll; }
    const TFeatureLanguageUsageList& FeaturesAll() const { return fFeaturesAll; }
    const TOpenTypeFeatureTagRecList& FeaturesGSUB() const { return fFeaturesGSUB; }
    const TOpenTypeFeatureTagRecList& FeaturesGPOS() const { return fFeaturesGPOS; }
    const TLookupList& LookupsGSUB() const { return fLookupsGSUB; }
    const TLookupList& LookupsGPOS() const { return fLookupsGPOS; }
    // The lookups the text names rather than holds in one place; a called lookup stands before its
    // callers.
    const TLookupList& GlobalLookups() const { return fGlobalLookups; }
    bool IsGlobal(const TAbstractFeatureSetLookup* aLookup) const { return fGlobalSet.contains(aLookup); }
    // The global lookup section in the order the document defines it.
    const TList<TGlobalLookupEntry>& GlobalSection() const { return fGlobalSection; }
    // A rule of aCaller (of its copy with aCallerIsCopy) that calls aCallee names aCallee's copy, which
    // the section defines before the caller.
    bool CallsCopy(const TAbstractFeatureSetLookup* aCaller, bool aCallerIsCopy,
                   const TAbstractFeatureSetLookup* aCallee) const;

private:
    void CollectLanguageUsage(TOpenTypeFeatureLanguage* aLanguage);
    void AddGlobal(TAbstractFeatureSetLookup* aLookup);
    void CollectGlobals(TOpenTypeFeatureSet* aFeatureSet);
    // Makes global every lookup the document would define out of list order, until none is.
    void KeepListOrder(TOpenTypeFeatureSet* aFeatureSet);
    void BuildGlobalSection(TOpenTypeFeatureSet* aFeatureSet);
    void PlaceCallees(TAbstractFeatureSetLookup* aLookup,
                      std::unordered_set<const TAbstractFeatureSetLookup*>& aBusy);
    void Emit(TAbstractFeatureSetLookup* aLookup, bool aIsCopy);

    bool fPrepared = false;
    TLanguageSystems fLanguageSystems;
    TFeatureLanguageUsageList fFeaturesAll;
    TOpenTypeFeatureTagRecList fFeaturesGSUB;
    TOpenTypeFeatureTagRecList fFeaturesGPOS;
    TLookupList fLookupsGSUB;
    TLookupList fLookupsGPOS;
    TLookupList fGlobalLookups;
    std::unordered_set<const TAbstractFeatureSetLookup*> fGlobalSet;
    // Lookups that rules call (reverse chaining included), and those a feature uses.
    std::unordered_set<const TAbstractFeatureSetLookup*> fCalled;
    std::unordered_set<const TAbstractFeatureSetLookup*> fFeatureUsed;
    TList<TGlobalLookupEntry> fGlobalSection;
    // Position of each definition in the document: originals and copies.
    std::unordered_map<const TAbstractFeatureSetLookup*, int32_t> fOriginalAt;
    std::unordered_map<const TAbstractFeatureSetLookup*, int32_t> fCopyAt;
};

// A named location of a master.
class TFontLocation : public TObjectEx {
    QM_CLASS(TFontLocation, TObjectEx)
public:
    TFontLocation(std::u16string aName, std::u16string aLocation, TFontMaster* aMaster)
        : fName(std::move(aName)), fLocation(std::move(aLocation)), fMaster(aMaster) {}
    const std::u16string& Name() const { return fName; }
    const std::u16string& Location() const { return fLocation; }
    TFontMaster* Master() const { return fMaster; }

private:
    std::u16string fName;
    std::u16string fLocation;
    TFontMaster* fMaster;
};

class TFontLocations : public TObjectList<TFontLocation> {
public:
    TFontLocations() : TObjectList<TFontLocation>(true) {}
    void AddLocation(std::u16string aName, std::u16string aLocation, TFontMaster* aMaster);
    // The name of the master's first location; "UNKNOWN" when it has none.
    std::u16string ByMaster(const TFontMaster* aMaster) const;
    // The master of the first location of exactly that name; nullptr when none.
    TFontMaster* ByName(std::u16string_view aName) const;
    // aName when no location has it, else aName followed by 1, 2, ..., the first free one.
    std::u16string ForceUnique(std::u16string_view aName) const;
    // By the masters' coordinates; equal ones keep their order.
    void PrettySort();
    // The master's location ("wght=700d, wdth=100d" over the used axes) under its letters-only name made
    // unique; a name without letters becomes "Master" and the master's position (aIndex). Nothing for
    // a master whose location text is empty.
    void AddMasterLocation(const TFontContainer* aFont, TFontMaster* aMaster, int32_t aIndex);
};

} // namespace qm
