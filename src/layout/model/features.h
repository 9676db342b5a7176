#pragma once
// The features of a feature set, the layout model's form of the OpenType FeatureList.
//
// - TOpenTypeFeature: a tag, the lookups it switches on (in LookupListIndex order, not owned) and the
//   bytes of its FeatureParams table in font form (big-endian; empty when it has none). Several
//   features may share a tag (two kern features of different language systems); their Name tells them
//   apart, and the naming passes of the list keep those names unique and readable.
// - TOpenTypeFeatureList: the set's owning list of features.
// - TOpenTypeFeatureReferenceList: features referred to by a language system or a feature variation.
// - TLookupList: a plain ordered list of lookups, owning none and bound to no feature set.
//
// Project record of a feature (little-endian except the params size): the base part (name, comment),
// the tag (4 bytes in character order), the lookup reference list (int32 count, int32 lookup
// positions), then from project version 9 on the params size as a big-endian uint32 and that many
// FeatureParams bytes. The size is always written (0 for none).

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_tags.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TAbstractFeatureSetLookup;
class TFeatureSetLookupReferenceList;
class TMemoryStream;
class TStream;

class TOpenTypeFeature : public TAbstractFeatureSetObject {
    QM_CLASS(TOpenTypeFeature, TAbstractFeatureSetObject)
public:
    // A feature with no lookups and no FeatureParams.
    TOpenTypeFeature(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureTagRec aTag);
    ~TOpenTypeFeature() override;

    TOpenTypeFeatureTagRec Tag() const { return fTag; }
    // An edit of the model (the layout edit stamp moves on), as every change of the tag is.
    void SetTag(TOpenTypeFeatureTagRec aValue);
    // The FeatureParams bytes (owned; size 0 when the feature has none).
    TMemoryStream* FeatureParams() const { return fFeatureParams.get(); }
    // The lookups (not owned), in the order of the feature's LookupListIndex array.
    TFeatureSetLookupReferenceList* Lookups() const { return fLookups.get(); }

    // Same tag, as many lookup entries, and every lookup of this feature among aFeature's (order
    // ignored).
    bool Matches(const TOpenTypeFeature* aFeature) const;
    // Each lookup's Reference once per entry, then the lookups nested in them.
    void ReferenceLookups(bool aIncludeRev);
    // Drops every entry that is this very lookup.
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);

    // Name, else the tag's short name; then the trimmed tag text in parentheses.
    std::u16string DisplayName() const override;
    // Name and the trimmed tag text in parentheses, with " <- not used!" when nothing refers to it.
    std::u16string DisplayNameEx() const override;
    // No lookups.
    bool Empty() const override;
    // Name, Comment, Tag, a byte copy of FeatureParams, and the lookups translated by position (the
    // source belongs to a numbered feature set).
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;

private:
    TOpenTypeFeatureTagRec fTag;
    std::unique_ptr<TMemoryStream> fFeatureParams;
    std::unique_ptr<TFeatureSetLookupReferenceList> fLookups;
};

class TOpenTypeFeatureList : public TFeatureSetObjectList<TOpenTypeFeature> {
public:
    explicit TOpenTypeFeatureList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true);
    ~TOpenTypeFeatureList() override;

    TOpenTypeFeature* FindByTag(TOpenTypeFeatureTagRec aTag) const;
    // Exact, case-sensitive.
    TOpenTypeFeature* FindByName(std::u16string_view aName) const;
    // False for a name that is empty once trimmed; otherwise no other feature has the same trimmed
    // name, ignoring letter case.
    bool HasUniqueName(const TOpenTypeFeature* aFeature) const;
    // Some feature refers to this very lookup.
    bool IncludesLookup(const TAbstractFeatureSetLookup* aLookup) const;
    // Keeps aFeature's name unless empty or taken by another feature; else the trimmed tag text with the
    // first free number (liga1, liga2; ss01_1 for a tag ending in a digit).
    void ForceUniqueName(TOpenTypeFeature* aFeature);
    // Each feature's ForceValidName, then CreatePrettyNames (false).
    void ForceValidNames();
    // Names unnamed features (all with aForce): the bare tag text for a tag used once, numbered names
    // for a tag used several times; a kept name gives way when an earlier feature of the pass took it.
    void CreatePrettyNames(bool aForce);
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);

    // Empties the list, owns again, and fills it with copies of aSource's features (of a numbered
    // feature set) in order; then RebuildIds.
    void Assign(const TOpenTypeFeatureList& aSource);
    // Empties the list, stops owning, and shares aSource's very features in order.
    void AssignByRef(const TOpenTypeFeatureList& aSource);
    // By tag, first character most significant; equal tags keep their order.
    void SortByTag();
    // By Name in natural order.
    void SortByNaturalName();

    // Empties the list; int32 count, then the feature records. A count beyond the bytes left raises an
    // error naming it.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
};

class TOpenTypeFeatureReferenceList : public TFeatureSetReferenceList<TOpenTypeFeature> {
public:
    explicit TOpenTypeFeatureReferenceList(TOpenTypeFeatureSet* aFeatureSet);
    ~TOpenTypeFeatureReferenceList() override;

    TOpenTypeFeature* FindByTag(TOpenTypeFeatureTagRec aTag) const;
    TOpenTypeFeature* FindByEnum(uint32_t aTag) const;
    TOpenTypeFeature* FindByName(std::u16string_view aName) const;
    // Empties the list and appends aSource's very features (an owning or a reference list) in order.
    void AssignByRef(const TFeatureSetObjectList<TOpenTypeFeature>& aSource);
    // Appends, in order and duplicates included, every feature of aFeatures with this tag.
    void AddFeaturesByTagByRef(const TOpenTypeFeatureReferenceList& aFeatures, TOpenTypeFeatureTagRec aTag);
    // Empties the list, then for each feature of aSource (a list of another, numbered feature set) the
    // feature of this set at that feature's Id234; one beyond this set's features raises the list index
    // error.
    void Assign(const TOpenTypeFeatureReferenceList& aSource);
    void ReferenceLookups(bool aIncludeRev);
    void RemoveLookup(TAbstractFeatureSetLookup* aLookup);

    // int32 count, then per entry an int32 feature position resolved against the feature set's features
    // and appended (the list is not emptied). A position outside them raises "Kerning feature index out
    // of bounds (%d)" (EFeatureSetException); a count beyond the bytes left raises an error naming it.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    // The same against an explicit feature list (the one a feature set reads before its scripts).
    void LoadFromProjectStreamFor(TStream& aStream, const TFeatureSetObjectList<TOpenTypeFeature>& aFeatures);
};

// Lookups gathered in order; owns none.
class TLookupList : public TList<TAbstractFeatureSetLookup*> {
public:
    // Appends unless this very lookup is present.
    void AddUnique(TAbstractFeatureSetLookup* aLookup);
    void AddUniqueRange(const TLookupList& aRange);
    // For each lookup of aRange, removes its first occurrence, if any.
    void RemoveRange(const TLookupList& aRange);
};

} // namespace qm
