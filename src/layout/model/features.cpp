/*
 * Keeps the OpenType features of a feature set: a feature joins a tag and a name to a list of
 * lookup references and a block of parameter bytes. TOpenTypeFeatureList can own its features,
 * copies them in depth and gives them distinct names, while TOpenTypeFeatureReferenceList points
 * at features held elsewhere. Project streams store features as full records but references as
 * positions in a feature list, so that list has to be filled before references to it are read.
 * Assigning one reference list to another also goes by position, through Id234, which is why
 * copying a feature list ends by rebuilding the ids.
 */
#include "layout/model/features.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/layout_edit_stamp.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/naming_helpers.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <array>
#include <string_view>
#include <vector>

namespace qm {

namespace {

// The fewest bytes a feature record takes: name and comment lengths, tag, lookup count (the params size
// of version 9 on is checked when it is read).
constexpr int64_t kMinimumFeatureRecordSize = 4 + 4 + 4 + 4;

// Linear scan in which "Kern" and "kern" count as the same name.
bool NameTakenIgnoringCase(const std::vector<std::u16string>& aTaken, std::u16string_view aName) {
    for (const std::u16string& taken : aTaken) {
        if (AnsiSameText(taken, aName)) {
            return true;
        }
    }
    return false;
}

// The candidate when it is free and not forced; otherwise the base text (with "_" when it ends in a
// digit) followed by the first number from aStart that is free.
std::u16string UniqueFeatureName(const std::vector<std::u16string>& aTaken, const std::u16string& aCandidate,
                                 std::u16string aBase, int32_t aStart, bool aForce) {
    if (!aCandidate.empty() && !aForce && !NameTakenIgnoringCase(aTaken, aCandidate)) {
        return aCandidate;
    }
    // The underscore keeps the number apart from digits that belong to the base: "ss01" becomes
    // "ss01_1" rather than "ss011", while "kern" becomes "kern1".
    if (!aBase.empty() && aBase.back() >= u'0' && aBase.back() <= u'9') {
        aBase += u'_';
    }
    // Needs no upper limit: each number gives a different name and the taken list is finite, so a
    // free one turns up after at most one try more than there are taken names.
    for (int32_t n = aStart;; ++n) {
        std::u16string name = Format(u"%s%d", {aBase, n});
        if (!NameTakenIgnoringCase(aTaken, name)) {
            return name;
        }
    }
}

// Turns the tag into the key type TFeatureNamingCounter counts by. The length is passed along
// because the four characters have no terminator.
TTag NamingTagOfFeature(const TOpenTypeFeature* aFeature) {
    const std::array<char, 4> bytes = aFeature->Tag().Tag();
    return TTag::FromBytes(std::string_view(bytes.data(), bytes.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeature

TOpenTypeFeature::TOpenTypeFeature(TOpenTypeFeatureSet* aFeatureSet, TOpenTypeFeatureTagRec aTag)
    : TAbstractFeatureSetObject(aFeatureSet), fTag(aTag), fFeatureParams(std::make_unique<TMemoryStream>()),
      fLookups(std::make_unique<TFeatureSetLookupReferenceList>(aFeatureSet)) {}

TOpenTypeFeature::~TOpenTypeFeature() = default;

// Loading and AssignContent set the tag through here as well, so they also note a layout edit; the
// constructor fills fTag directly and notes none.
void TOpenTypeFeature::SetTag(TOpenTypeFeatureTagRec aValue) {
    fTag = aValue;
    NoteLayoutEdit();
}

// Compares the tag and the lookups; name, parameter bytes and the order of the lookups play no
// part. Two features without lookups match when their tags are equal.
bool TOpenTypeFeature::Matches(const TOpenTypeFeature* aFeature) const {
    // The nil test has to come first, as the rest reads aFeature. Comparing the counts lets the
    // loop below look in one direction: {A, B} against {A, B, C} is turned down here, although A
    // and B are both found.
    if (aFeature == nullptr || !(fTag == aFeature->fTag) ||
        fLookups->Count() != aFeature->fLookups->Count()) {
        return false;
    }
    for (TAbstractFeatureSetLookup* lookup : *fLookups) {
        if (!aFeature->fLookups->Contains(lookup)) {
            return false;
        }
    }
    return true;
}

// aIncludeRev affects the second step alone; the feature's own list entries are referenced either
// way.
void TOpenTypeFeature::ReferenceLookups(bool aIncludeRev) {
    fLookups->ReferenceItems();
    fLookups->ReferenceLookups(aIncludeRev);
}

// RemoveAll, so that a lookup listed more than once leaves no reference behind.
void TOpenTypeFeature::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    fLookups->RemoveAll(aLookup);
}

// A feature without a name shows the short name known for its tag; one named "Caps" with the tag
// smcp gives "Caps (smcp)".
std::u16string TOpenTypeFeature::DisplayName() const {
    std::u16string name = !fName.empty() ? fName : GetFeatureShortName(fTag.Signature);
    return name + u" (" + FeatureTagToTrimmedString(fTag.Signature) + u")";
}

// Uses the stored name as it is, without the fallback of DisplayName. The "not used" mark reads
// fRefCount, so it is only as current as the last reference count.
std::u16string TOpenTypeFeature::DisplayNameEx() const {
    std::u16string text = fName + u" (" + FeatureTagToTrimmedString(fTag.Signature) + u")";
    if (fRefCount == 0) {
        text += u" <- not used!";
    }
    return text;
}

// Looks at the lookups alone: a feature that has parameter bytes but no lookups still counts as
// empty.
bool TOpenTypeFeature::Empty() const {
    return fLookups->Count() == 0;
}

void TOpenTypeFeature::AssignContent(TAbstractFeatureSetObject* aSource) {
    TAbstractFeatureSetObject::AssignContent(aSource);
    auto* source = CheckedCast<TOpenTypeFeature>(aSource);
    // Without this check, assigning a feature to itself would clear the parameter bytes before
    // they could be copied.
    if (source == this) {
        return;
    }
    SetTag(source->fTag);
    fFeatureParams->Clear();
    if (source->fFeatureParams->Size() > 0) {
        fFeatureParams->WriteBuffer(source->fFeatureParams->Memory(), source->fFeatureParams->Size());
    }
    // Writing leaves the position after the last byte; the stream is rewound so that the next
    // reader starts at the first one, as after loading.
    fFeatureParams->SetPosition(0);
    fLookups->Assign(*source->fLookups);
}

// The reading order is fixed by the stream: base fields, tag, lookup references, then the
// parameter block. Streams before version 9 end the record after the lookups, and fFeatureParams
// then stays as it was.
void TOpenTypeFeature::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
    TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
    SetTag(TOpenTypeFeatureTagRec(StreamReadLongWord(aStream)));
    fLookups->LoadFromProjectStream(aStream, aVersion);
    if (aVersion >= 9) {
        // The big-endian size and the bytes; a size beyond the bytes left (or above 2^31 - 1) raises an
        // error naming the block instead of being skipped or allocated.
        ReadMemoryStreamBlock(aStream, *fFeatureParams);
        fFeatureParams->SetPosition(0);
    }
}

// Writes the parts in the order the loader reads them. The parameter block is written even when it
// is empty, so the record has the layout of version 9 on.
void TOpenTypeFeature::SaveToProjectStreamQM14(TStream& aStream) {
    TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
    StreamWriteLongWord(aStream, fTag.Signature);
    fLookups->SaveToProjectStream(aStream);
    WriteMemoryStreamBlock(aStream, *fFeatureParams);
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureList

TOpenTypeFeatureList::TOpenTypeFeatureList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TOpenTypeFeature>(aFeatureSet, aOwnsObjects) {}

TOpenTypeFeatureList::~TOpenTypeFeatureList() = default;

// Several features may share a tag; the first in list order is returned, and nil when there is
// none.
TOpenTypeFeature* TOpenTypeFeatureList::FindByTag(TOpenTypeFeatureTagRec aTag) const {
    for (TOpenTypeFeature* feature : *this) {
        if (feature->Tag() == aTag) {
            return feature;
        }
    }
    return nullptr;
}

// An exact comparison, case and surrounding spaces included, unlike the one in HasUniqueName.
TOpenTypeFeature* TOpenTypeFeatureList::FindByName(std::u16string_view aName) const {
    for (TOpenTypeFeature* feature : *this) {
        if (feature->Name() == aName) {
            return feature;
        }
    }
    return nullptr;
}

// Ignores case and surrounding spaces, so " Kern " and "kern" clash. A blank name is not unique
// even when no other feature is blank.
bool TOpenTypeFeatureList::HasUniqueName(const TOpenTypeFeature* aFeature) const {
    const std::u16string name = Trim(aFeature->Name());
    if (name.empty()) {
        return false;
    }
    for (const TOpenTypeFeature* other : *this) {
        if (other != aFeature && SameText(Trim(other->Name()), name)) {
            return false;
        }
    }
    return true;
}

bool TOpenTypeFeatureList::IncludesLookup(const TAbstractFeatureSetLookup* aLookup) const {
    for (const TOpenTypeFeature* feature : *this) {
        // The cast is there because Contains takes a non-const pointer.
        if (feature->Lookups()->Contains(const_cast<TAbstractFeatureSetLookup*>(aLookup))) {
            return true;
        }
    }
    return false;
}

// A free name is kept. Otherwise the new name is built from the tag, not from the old name: a
// second "My Kerning" with the tag kern becomes "kern1" if that is free.
void TOpenTypeFeatureList::ForceUniqueName(TOpenTypeFeature* aFeature) {
    std::vector<std::u16string> taken;
    taken.reserve(static_cast<size_t>(Count()));
    for (const TOpenTypeFeature* other : *this) {
        // The feature's own name is left out, or it would clash with itself and be replaced
        // needlessly.
        if (other != aFeature) {
            taken.push_back(other->Name());
        }
    }
    aFeature->SetName(UniqueFeatureName(taken, aFeature->Name(),
                                        FeatureTagToTrimmedString(aFeature->Tag().Signature), 1, false));
}

void TOpenTypeFeatureList::ForceValidNames() {
    for (TOpenTypeFeature* feature : *this) {
        feature->ForceValidName();
    }
    // Runs second so that clashes are settled on the names ForceValidName has left.
    CreatePrettyNames(false);
}

// Names the features in list order. With aForce, the tags kern, kern, liga give "kern1", "kern2",
// "liga"; without it, only blank names and names already given to an earlier feature change.
void TOpenTypeFeatureList::CreatePrettyNames(bool aForce) {
    TFeatureNamingCounter counter;
    for (const TOpenTypeFeature* feature : *this) {
        // Tags are counted in full before any name is given, so that the first feature of a shared
        // tag gets a number too.
        counter.IncGetCount(NamingTagOfFeature(feature));
    }
    std::vector<std::u16string> taken;
    taken.reserve(static_cast<size_t>(Count()));
    for (TOpenTypeFeature* feature : *this) {
        const std::u16string tagText = FeatureTagToTrimmedString(feature->Tag().Signature);
        std::u16string name;
        if (aForce || Trim(feature->Name()).empty()) {
            const bool shared = counter.GetCount(NamingTagOfFeature(feature)) > 1;
            name = UniqueFeatureName(taken, tagText, tagText, 1, shared);
        } else {
            // Only names given so far are in the taken list, so the earlier feature wins. With two
            // kern features, the first blank and the second named "kern1", the first becomes
            // "kern1" and the second "kern2".
            name = UniqueFeatureName(taken, feature->Name(), tagText, 1, false);
        }
        feature->SetName(name);
        taken.push_back(std::move(name));
    }
}

void TOpenTypeFeatureList::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    for (TOpenTypeFeature* feature : *this) {
        feature->RemoveLookup(aLookup);
    }
}

// Builds new features that belong to this list's feature set, whichever set the source belongs to.
void TOpenTypeFeatureList::Assign(const TOpenTypeFeatureList& aSource) {
    if (&aSource == this) {
        return;
    }
    // The old entries are cleared before ownership is switched on, because a list that only
    // referred to its features must not start owning those. The copies added below do need an
    // owner.
    Clear();
    SetOwnsObjects(true);
    SetCapacity(aSource.Count());
    for (TOpenTypeFeature* source : aSource) {
        auto feature = std::make_unique<TOpenTypeFeature>(FeatureSet(), source->Tag());
        TOpenTypeFeature* created = feature.get();
        Add(std::move(feature));
        created->TAbstractFeatureSetObject::Assign(source);
    }
    // Id234 serves as a position in the feature list when references are assigned, so the ids are
    // renewed once the copies are in place.
    RebuildIds();
}

void TOpenTypeFeatureList::AssignByRef(const TOpenTypeFeatureList& aSource) {
    AssignReferences(aSource);
}

// The sort is stable: features with the same tag keep their order.
void TOpenTypeFeatureList::SortByTag() {
    StableSort([](TOpenTypeFeature* const& a, TOpenTypeFeature* const& b) {
        return CompareTagSortKeys(a->Tag().Signature, b->Tag().Signature);
    });
}

void TOpenTypeFeatureList::SortByNaturalName() {
    StableSort([](TOpenTypeFeature* const& a, TOpenTypeFeature* const& b) {
        return CompareStrLogical(a->Name(), b->Name());
    });
}

void TOpenTypeFeatureList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    // Cleared before the count is read, so a count of zero or less leaves an empty list.
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // A count of 1000 needs at least 16000 bytes left. The product is taken in 64 bits, since a
    // large damaged count times 16 would overflow 32.
    RequireRemainingDetailed(aStream, int64_t{count} * kMinimumFeatureRecordSize, u"feature count");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        auto feature = std::make_unique<TOpenTypeFeature>(FeatureSet(), TOpenTypeFeatureTagRec());
        TOpenTypeFeature* created = feature.get();
        // The list receives the feature before its record is read. If reading raises an error,
        // this partly read feature and the ones before it stay in the list.
        Insert(i, feature.release());
        created->LoadFromProjectStreamQM13(aStream, aVersion);
    }
}

// ---------------------------------------------------------------------------------------------------
// TOpenTypeFeatureReferenceList

TOpenTypeFeatureReferenceList::TOpenTypeFeatureReferenceList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetReferenceList<TOpenTypeFeature>(aFeatureSet) {}

TOpenTypeFeatureReferenceList::~TOpenTypeFeatureReferenceList() = default;

TOpenTypeFeature* TOpenTypeFeatureReferenceList::FindByTag(TOpenTypeFeatureTagRec aTag) const {
    return FindByEnum(aTag.Signature);
}

TOpenTypeFeature* TOpenTypeFeatureReferenceList::FindByEnum(uint32_t aTag) const {
    for (TOpenTypeFeature* feature : *this) {
        if (feature->Tag().Signature == aTag) {
            return feature;
        }
    }
    return nullptr;
}

TOpenTypeFeature* TOpenTypeFeatureReferenceList::FindByName(std::u16string_view aName) const {
    for (TOpenTypeFeature* feature : *this) {
        if (feature->Name() == aName) {
            return feature;
        }
    }
    return nullptr;
}

// Shares the source's feature objects instead of copying them. The check for the same list keeps
// Clear from emptying the source.
void TOpenTypeFeatureReferenceList::AssignByRef(const TFeatureSetObjectList<TOpenTypeFeature>& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    SetCapacity(aSource.Count());
    for (TOpenTypeFeature* feature : aSource) {
        Add(feature);
    }
}

void TOpenTypeFeatureReferenceList::AddFeaturesByTagByRef(const TOpenTypeFeatureReferenceList& aFeatures,
                                                          TOpenTypeFeatureTagRec aTag) {
    // A snapshot: adding a list to itself must not walk a list that grows.
    const std::vector<TOpenTypeFeature*> source(aFeatures.begin(), aFeatures.end());
    for (TOpenTypeFeature* feature : source) {
        if (feature->Tag() == aTag) {
            Add(feature);
        }
    }
}

// Translates features by position: a source feature whose Id234 is 3 becomes item 3 of this set's
// feature list. Both sets therefore need the same feature order, and the source ids must be
// current.
void TOpenTypeFeatureReferenceList::Assign(const TOpenTypeFeatureReferenceList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    TOpenTypeFeatureList* features = FeatureSet()->Features();
    for (TOpenTypeFeature* source : aSource) {
        Add(features->Items(source->Id234()));
    }
}

void TOpenTypeFeatureReferenceList::ReferenceLookups(bool aIncludeRev) {
    for (TOpenTypeFeature* feature : *this) {
        feature->ReferenceLookups(aIncludeRev);
    }
}

// Changes the shared features themselves, so the lookup is gone for every other list that refers
// to them.
void TOpenTypeFeatureReferenceList::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    for (TOpenTypeFeature* feature : *this) {
        feature->RemoveLookup(aLookup);
    }
}

// The version is not needed, as the references are read the same way for each one: a count, then
// one index per reference.
void TOpenTypeFeatureReferenceList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    (void)aVersion;
    LoadFromProjectStreamFor(aStream, *FeatureSet()->Features());
}

// Appends to what the list holds, unlike the loader of the feature list, which clears first.
void TOpenTypeFeatureReferenceList::LoadFromProjectStreamFor(
    TStream& aStream, const TFeatureSetObjectList<TOpenTypeFeature>& aFeatures) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // Each reference takes four bytes, so a count of 10 needs 40 bytes left; this is checked
    // before memory is reserved.
    RequireRemainingDetailed(aStream, int64_t{count} * 4, u"feature reference count");
    SetCapacity(Count() + count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = StreamReadInteger(aStream);
        // Checked before Items is called. On a bad index, the references added before it remain in
        // the list.
        if (!aFeatures.ValidIndex(index)) {
            TOpenTypeFeatureSet::StaticClass().RaiseError(u"Kerning feature index out of bounds (%d)",
                                                          {index});
        }
        Add(aFeatures.Items(index));
    }
}

// ---------------------------------------------------------------------------------------------------
// TLookupList

void TLookupList::AddUnique(TAbstractFeatureSetLookup* aLookup) {
    // A lookup already present keeps its place.
    if (IndexOf(aLookup) < 0) {
        Add(aLookup);
    }
}

void TLookupList::AddUniqueRange(const TLookupList& aRange) {
    // Walks a copy, since aRange may be this very list.
    const std::vector<TAbstractFeatureSetLookup*> range(aRange.begin(), aRange.end());
    for (TAbstractFeatureSetLookup* lookup : range) {
        AddUnique(lookup);
    }
}

void TLookupList::RemoveRange(const TLookupList& aRange) {
    // The copy matters when aRange is this list: removing entries would otherwise shift the items
    // being walked.
    const std::vector<TAbstractFeatureSetLookup*> range(aRange.begin(), aRange.end());
    for (TAbstractFeatureSetLookup* lookup : range) {
        Remove(lookup);
    }
}

} // namespace qm
