#pragma once
// Small helpers around the edges of the layout model:
// - TFeatureNamingCounter and TLookupNamingCounter count by feature tag and by lookup kind, for the
//   readable names ("SingleSubstitution1", a feature's tag with a number) that the lists generate;
// - TJoinSplitHelper remembers which object of a target feature set was made from which source object
//   while a set is split or joined, so that each source object is copied once per target set;
// - CompareStrLogical orders names naturally: a name ending in 2 before the same name ending in 10.

#include "fontdata/records/font_data_types.h"
#include "rtl/lists.h"

#include <cstdint>
#include <string_view>

namespace qm {

class TAbstractFeatureSetLookup;
class TAbstractFeatureSetObject;
class TOpenTypeFeatureSet;
class TStringList;

struct TFeatureNamingEntry {
    TTag Feature;
    int32_t Count = 0;
};

// At most one entry per tag (tags compared in their normalised four-character form), in order of first
// use.
class TFeatureNamingCounter : public TObjectList<TFeatureNamingEntry> {
public:
    // The tag's count; 0 when it has none (nothing is added).
    int32_t GetCount(const TTag& aTag) const;
    // Adds 1 to the tag's count and returns it; a tag without entry gets one with count 1.
    int32_t IncGetCount(const TTag& aTag);

private:
    TFeatureNamingEntry* FindEntry(const TTag& aTag) const;
};

struct TLookupNamingEntry {
    int32_t LookupType = 0;
    int32_t Count = 0;
};

// At most one entry per lookup kind, in order of first use.
class TLookupNamingCounter : public TObjectList<TLookupNamingEntry> {
public:
    int32_t IncGetCount(int32_t aLookupType);
    // The same for the lookup's kind (GetLookupType).
    int32_t IncGetCount(const TAbstractFeatureSetLookup* aLookup);
};

// None of the three is owned.
struct TJoinSplitHelperEntry {
    TJoinSplitHelperEntry(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetObject* aSource,
                          TAbstractFeatureSetObject* aDest)
        : FeatureSet(aFeatureSet), Source(aSource), Dest(aDest) {}

    TOpenTypeFeatureSet* FeatureSet;
    TAbstractFeatureSetObject* Source;
    TAbstractFeatureSetObject* Dest;
};

// Entries in order of addition.
class TJoinSplitHelper : public TObjectList<TJoinSplitHelperEntry> {
public:
    // Appends an entry; an entry for the same pair is not looked for.
    void Add(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetObject* aSource,
             TAbstractFeatureSetObject* aDest);
    // The first entry whose target set and source are these very objects: true and its Dest; false
    // (aDest untouched) when there is none.
    bool Find(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetObject* aSource,
              TAbstractFeatureSetObject*& aDest) const;
};

// Natural order: runs of decimal digits compare by their value, other characters by their lower-case
// form; when that finds the two equal, the ordinal comparison of the code units decides, so two
// different strings are never equal. Below, equal to or above 0.
int32_t CompareStrLogical(std::u16string_view a, std::u16string_view b);
// The sort comparison for a string list: CompareStrLogical of the strings at the two positions.
int32_t CompareListItemsLogical(const TStringList& aList, int32_t aIndex1, int32_t aIndex2);

} // namespace qm
