#include "layout/model/naming_helpers.h"

#include "layout/model/feature_set_lookup.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

namespace qm {

namespace {

bool IsNaturalOrderDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The end of the run of decimal digits that starts at i.
size_t NaturalOrderDigitRunEnd(std::u16string_view s, size_t i) {
    while (i < s.size() && IsNaturalOrderDigit(s[i])) {
        ++i;
    }
    return i;
}

// Two digit runs by value, without converting them (a run may be longer than any integer type): the
// leading zeros are skipped, then the longer run is the larger number, else the first different digit
// decides.
int CompareDigitRunsByValue(std::u16string_view a, std::u16string_view b) {
    size_t za = 0;
    while (za < a.size() && a[za] == u'0') {
        ++za;
    }
    size_t zb = 0;
    while (zb < b.size() && b[zb] == u'0') {
        ++zb;
    }
    size_t lengthA = a.size() - za;
    size_t lengthB = b.size() - zb;
    if (lengthA != lengthB) {
        return lengthA < lengthB ? -1 : 1;
    }
    for (size_t k = 0; k < lengthA; ++k) {
        if (a[za + k] != b[zb + k]) {
            return a[za + k] < b[zb + k] ? -1 : 1;
        }
    }
    return 0;
}

char32_t NaturalOrderFoldedUnit(char16_t c) {
    // Surrogate halves have no case; they compare as they are.
    if (c >= 0xD800 && c <= 0xDFFF) {
        return c;
    }
    return UnicodeToLower(c);
}

// The natural-order part alone: 0 for strings that differ only in letter case or in leading zeros.
int CompareNaturalIgnoringCase(std::u16string_view a, std::u16string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsNaturalOrderDigit(a[i]) && IsNaturalOrderDigit(b[j])) {
            size_t endA = NaturalOrderDigitRunEnd(a, i);
            size_t endB = NaturalOrderDigitRunEnd(b, j);
            int byValue = CompareDigitRunsByValue(a.substr(i, endA - i), b.substr(j, endB - j));
            if (byValue != 0) {
                return byValue;
            }
            i = endA;
            j = endB;
            continue;
        }
        char32_t ca = NaturalOrderFoldedUnit(a[i]);
        char32_t cb = NaturalOrderFoldedUnit(b[j]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    bool aLeft = i < a.size();
    bool bLeft = j < b.size();
    if (aLeft == bLeft) {
        return 0;
    }
    return aLeft ? 1 : -1;
}

} // namespace

int32_t TFeatureNamingCounter::GetCount(const TTag& aTag) const {
    TFeatureNamingEntry* entry = FindEntry(aTag);
    return entry == nullptr ? 0 : entry->Count;
}

int32_t TFeatureNamingCounter::IncGetCount(const TTag& aTag) {
    TFeatureNamingEntry* entry = FindEntry(aTag);
    if (entry == nullptr) {
        auto created = std::make_unique<TFeatureNamingEntry>();
        created->Feature = aTag;
        entry = created.get();
        Add(std::move(created));
    }
    ++entry->Count;
    return entry->Count;
}

TFeatureNamingEntry* TFeatureNamingCounter::FindEntry(const TTag& aTag) const {
    uint32_t wanted = TagToLongWord(aTag);
    for (TFeatureNamingEntry* entry : *this) {
        if (TagToLongWord(entry->Feature) == wanted) {
            return entry;
        }
    }
    return nullptr;
}

int32_t TLookupNamingCounter::IncGetCount(int32_t aLookupType) {
    for (TLookupNamingEntry* entry : *this) {
        if (entry->LookupType == aLookupType) {
            return ++entry->Count;
        }
    }
    auto created = std::make_unique<TLookupNamingEntry>();
    created->LookupType = aLookupType;
    created->Count = 1;
    Add(std::move(created));
    return 1;
}

int32_t TLookupNamingCounter::IncGetCount(const TAbstractFeatureSetLookup* aLookup) {
    return IncGetCount(static_cast<int32_t>(aLookup->GetLookupType()));
}

void TJoinSplitHelper::Add(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetObject* aSource,
                           TAbstractFeatureSetObject* aDest) {
    TObjectList<TJoinSplitHelperEntry>::Add(
        std::make_unique<TJoinSplitHelperEntry>(aFeatureSet, aSource, aDest));
}

bool TJoinSplitHelper::Find(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetObject* aSource,
                            TAbstractFeatureSetObject*& aDest) const {
    for (const TJoinSplitHelperEntry* entry : *this) {
        if (entry->FeatureSet == aFeatureSet && entry->Source == aSource) {
            aDest = entry->Dest;
            return true;
        }
    }
    return false;
}

int32_t CompareStrLogical(std::u16string_view a, std::u16string_view b) {
    int natural = CompareNaturalIgnoringCase(a, b);
    if (natural != 0) {
        return natural;
    }
    return CompareStr(a, b);
}

int32_t CompareListItemsLogical(const TStringList& aList, int32_t aIndex1, int32_t aIndex2) {
    return CompareStrLogical(aList.Strings(aIndex1), aList.Strings(aIndex2));
}

} // namespace qm
