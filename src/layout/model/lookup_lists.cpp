/*
 * Carries out the work a feature set does on its lookups as a whole: naming them, copying them,
 * saving and loading them, and passing an operation on to each one. One list creates its lookups
 * through the feature set; the other holds references to lookups that stand in the first. A
 * reference is stored, and copied between sets, as a position in the first list, so that list has
 * to be filled, in the same order and with current ids, before references are loaded or assigned.
 * References between the lookups themselves are resolved last, once the whole list is there.
 */
#include "layout/model/lookup_lists.h"

#include "fontdata/kinds/lookup_kinds.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/naming_helpers.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <unordered_map>
#include <unordered_set>

namespace qm {

namespace {

// The fewest bytes one lookup entry of a project stream of that version takes: its kind, the name and
// comment lengths, the Flags (version 3 on), the filter-class pair (version 7 on) and the subtable count.
int64_t MinimumProjectLookupEntrySize(int32_t aVersion) {
    // A lower bound, as the characters of the name and comment and the subtables come on top.
    // Version 2 gives 16 bytes, version 3 gives 18 and version 7 gives 26.
    int64_t size = 4 + 4 + 4 + 4;
    if (aVersion >= 3) {
        size += 2;
    }
    if (aVersion >= 7) {
        size += 8;
    }
    return size;
}

std::u16string LookupKindNameOf(const TAbstractFeatureSetLookup* aLookup) {
    return aLookup->LookupTypeDescription();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TFeatureSetLookupList

TFeatureSetLookupList::TFeatureSetLookupList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TAbstractFeatureSetLookup>(aFeatureSet, aOwnsObjects) {}

// The comparison is exact, with case and surrounding spaces counting, unlike the one in
// HasUniqueName. With duplicate names the first in list order is returned, with no match null.
TAbstractFeatureSetLookup* TFeatureSetLookupList::FindByName(std::u16string_view aName) const {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        if (lookup->Name() == aName) {
            return lookup;
        }
    }
    return nullptr;
}

// A name that is blank after trimming counts as not unique, which is what makes ForceUniqueName
// replace it. The lookup is left out of the comparison by its address, so it may already stand in
// the list or be added later.
bool TFeatureSetLookupList::HasUniqueName(const TAbstractFeatureSetLookup* aLookup) const {
    std::u16string name = Trim(aLookup->Name());
    if (name.empty()) {
        return false;
    }
    for (const TAbstractFeatureSetLookup* other : *this) {
        if (other != aLookup && SameText(Trim(other->Name()), name)) {
            return false;
        }
    }
    return true;
}

// Leaves a name that is already unique as it is. Otherwise it sets numbered candidates on the
// lookup itself, counting from 1, until HasUniqueName accepts one.
void TFeatureSetLookupList::ForceUniqueName(TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc) {
    // Kept from before the loop because SetName overwrites the name: a second clash on "liga" then
    // gives "liga_2" and not "liga_1_2".
    const std::u16string remembered = aLookup->Name();
    int32_t n = 0;
    while (!HasUniqueName(aLookup)) {
        ++n;
        if (aUseTypeDesc) {
            aLookup->SetName(Format(u"%s%d", {LookupKindNameOf(aLookup), n}));
        } else {
            aLookup->SetName(Format(u"%s_%d", {remembered, n}));
        }
    }
}

// Names only the lookups whose name is empty; the other names are kept as they stand. The set of
// names in use is built once, so a candidate is tested by a hash lookup and not by a pass over the
// list as in ForceUniqueName.
void TFeatureSetLookupList::ForceUniqueNames() {
    // The names in use as HasUniqueName compares them: trimmed, ASCII letters of either case alike.
    auto keyOf = [](std::u16string_view aName) { return LowerCase(TrimView(aName)); };
    std::unordered_set<std::u16string> taken;
    for (const TAbstractFeatureSetLookup* lookup : *this) {
        std::u16string key = keyOf(lookup->Name());
        if (!key.empty()) {
            taken.insert(std::move(key));
        }
    }
    // Per kind name, the numbers up to this one are taken (names are only ever added here).
    std::unordered_map<std::u16string, int32_t> tried;
    for (TAbstractFeatureSetLookup* lookup : *this) {
        if (!lookup->Name().empty()) {
            continue;
        }
        const std::u16string kind = LookupKindNameOf(lookup);
        // A reference into the map, so the count carries over to the next lookup of the same kind.
        // If the kind's name is "Kind", and "Kind1" and "kind3" are in use, the first unnamed
        // lookup becomes "Kind2" and the next "Kind4".
        int32_t& n = tried[kind];
        std::u16string name;
        do {
            ++n;
            name = Format(u"%s%d", {kind, n});
        } while (taken.contains(keyOf(name)));
        lookup->SetName(name);
        taken.insert(keyOf(name));
    }
}

void TFeatureSetLookupList::InitForFirstUse(TAbstractFeatureSetLookup* aLookup) {
    ForceUniqueName(aLookup, true);
    PrepareFirstSubTable(aLookup->AddSubTable());
}

// Does nothing for a subtable that is not a context one.
void TFeatureSetLookupList::PrepareFirstSubTable(TAbstractFeatureSetLookupSub* aSubTable) {
    // A new context subtable starts with one empty rule for the user to fill.
    auto* contextSubTable = dynamic_cast<TAbstractContextBaseLookupSub*>(aSubTable);
    if (contextSubTable == nullptr) {
        return;
    }
    // The rule has to be in the list before the naming call below, or there would be nothing for
    // it to name.
    contextSubTable->Rules().Add(std::make_unique<TContextRule>(FeatureSet()));
    contextSubTable->CreatePrettyRuleNames(false);
}

// Makes new lookups of the same kinds and copies the contents into them; no lookup object is
// shared with the source. Assigning a list to itself has to return before Clear, which would empty
// the source.
void TFeatureSetLookupList::Assign(const TFeatureSetLookupList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (TAbstractFeatureSetLookup* source : aSource) {
        std::unique_ptr<TAbstractFeatureSetLookup> lookup =
            FeatureSet()->CreateLookup(source->GetLookupType());
        // Taken before the move, because the unique_ptr no longer holds the lookup after Add.
        TAbstractFeatureSetLookup* created = lookup.get();
        Add(std::move(lookup));
        created->Assign(source);
    }
    // Ids serve as positions in the list, so they are renewed once all lookups are in place.
    // References are resolved after the loop because a lookup may refer to one that comes later in
    // the list.
    RebuildIds();
    ResolveLookupReferences(nullptr);
}

void TFeatureSetLookupList::CreatePrettyNames(bool aForce) {
    TLookupNamingCounter counter;
    for (TAbstractFeatureSetLookup* lookup : *this) {
        // Counted before the name is tested, so lookups that keep their name use up numbers too.
        int32_t c = counter.IncGetCount(lookup);
        if (aForce || Trim(lookup->Name()).empty()) {
            lookup->SetName(Format(u"%s%d", {LookupKindNameOf(lookup), c}));
        }
        lookup->CreatePrettySubTableNames(aForce);
    }
}

// Names that are blank once the lookups have validated them get a generated one from the second
// step; the others are kept.
void TFeatureSetLookupList::ForceValidNames() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->ForceValidName();
    }
    CreatePrettyNames(false);
}

// The largest value among the lookups, or 0 for an empty list.
int32_t TFeatureSetLookupList::GetMaxContext() const {
    int32_t result = 0;
    for (TAbstractFeatureSetLookup* lookup : *this) {
        result = std::max(result, lookup->GetMaxContext());
    }
    return result;
}

// Unreferenced lookups are skipped. Two passes put all GSUB lookups before all GPOS ones even
// where the list mixes them, as text layout substitutes glyphs before it positions them. The
// result is the sum of the changes the lookups report.
int32_t TFeatureSetLookupList::MarkGlyphFlags() {
    int32_t changes = 0;
    for (TAbstractFeatureSetLookup* lookup : *this) {
        if (lookup->RefCount() > 0 && lookup->IsGSUB()) {
            changes += lookup->MarkGlyphFlags();
        }
    }
    for (TAbstractFeatureSetLookup* lookup : *this) {
        if (lookup->RefCount() > 0 && lookup->IsGPOS()) {
            changes += lookup->MarkGlyphFlags();
        }
    }
    return changes;
}

// The union of the flags of all lookups, whether referenced or not; an empty list gives 0.
TOTLFLookupFlags TFeatureSetLookupList::UsedLookupFlags() const {
    uint16_t flags = 0;
    for (TAbstractFeatureSetLookup* lookup : *this) {
        flags = static_cast<uint16_t>(flags | static_cast<uint16_t>(lookup->Flags()));
    }
    return static_cast<TOTLFLookupFlags>(flags);
}

void TFeatureSetLookupList::ReferenceAnchors() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->ReferenceAnchors();
    }
}

void TFeatureSetLookupList::ReferenceClasses(bool aIncludeSingle) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->ReferenceClasses(aIncludeSingle);
    }
}

void TFeatureSetLookupList::ReferenceLookups(bool aIncludeRev) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->ReferenceLookups(aIncludeRev);
    }
}

void TFeatureSetLookupList::CalculateDeletionFlags() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->CalculateDeletionFlags();
    }
}

void TFeatureSetLookupList::AutoClass() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->AutoClass();
    }
}

void TFeatureSetLookupList::SortItems() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->SortItems();
    }
}

void TFeatureSetLookupList::PrepareForFontSave() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->PrepareForFontSave();
    }
}

void TFeatureSetLookupList::SplitOversizedSubTables() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->SplitOversizedSubTables();
    }
}

void TFeatureSetLookupList::BreakClass(TGlyphClass* aClass) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->BreakClass(aClass);
    }
}

void TFeatureSetLookupList::RemoveClass(TGlyphClass* aClass) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->RemoveClass(aClass);
    }
}

void TFeatureSetLookupList::RemoveAnchorClass(TAnchorClass* aClass) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->RemoveAnchorClass(aClass);
    }
}

void TFeatureSetLookupList::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->ReplaceAnchorClass(aOld, aNew);
    }
}

// Tells the lookups to drop what they hold of aLookup; its own entry in this list stays.
void TFeatureSetLookupList::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->RemoveLookup(aLookup);
    }
}

void TFeatureSetLookupList::ResolveLookupReferences(TLookupList* aLookupList) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->ResolveLookupReferences(aLookupList);
    }
}

void TFeatureSetLookupList::CheckRanges() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->SubTables().CheckRanges();
    }
}

void TFeatureSetLookupList::ForceDefault(TFontMaster* aMaster) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->SubTables().ForceDefault(aMaster);
    }
}

void TFeatureSetLookupList::ForceIntersections() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->SubTables().ForceIntersections();
    }
}

void TFeatureSetLookupList::DeleteMaster(TFontMaster* aFontMaster) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->SubTables().DeleteMaster(aFontMaster);
    }
}

void TFeatureSetLookupList::DeleteVarLayers() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->SubTables().DeleteVarLayers();
    }
}

void TFeatureSetLookupList::RemoveInvalidItems() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->RemoveInvalidSubTableItems();
    }
}

// Calls the lookup's RemoveInvalidItems, whereas the list method of that name calls
// RemoveInvalidSubTableItems. Keep the two apart when changing either.
void TFeatureSetLookupList::OptimizeLookups() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->RemoveInvalidItems();
    }
}

// Runs from the end so that a deletion does not shift the entries still to be visited. The
// deletion goes through the feature set and not through this list.
void TFeatureSetLookupList::DeleteEmptyLookups() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // A deletion may have removed more than one entry (a list that does not belong to the set).
        if (i >= Count()) {
            // With five entries, a deletion at index 4 that removes two leaves three: index 3 is
            // skipped here and the loop goes on at 2.
            continue;
        }
        TAbstractFeatureSetLookup* lookup = Items(i);
        if (lookup->Empty()) {
            FeatureSet()->DeleteLookup(lookup);
        }
    }
}

// A lookup left without subtables stays in the list; deleting lookups is up to DeleteEmptyLookups.
void TFeatureSetLookupList::DeleteEmptySubTables() {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->RemoveEmptySubTables();
    }
}

// Replaces the contents of the list; a count of zero or less leaves it empty.
void TFeatureSetLookupList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // Checked before SetCapacity, so that no memory is reserved for a count the stream cannot
    // hold. The product is 64-bit: 100,000,000 entries of version 7 need 2,600,000,000 bytes, more
    // than an int32 holds.
    RequireRemainingDetailed(aStream, count * MinimumProjectLookupEntrySize(aVersion), u"lookup count");
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = StreamReadInteger(aStream);
        std::unique_ptr<TAbstractFeatureSetLookup> lookup = FeatureSet()->CreateLookup(kind);
        TAbstractFeatureSetLookup* created = lookup.get();
        Add(std::move(lookup));
        created->LoadFromProjectStreamQM13(aStream, aVersion);
    }
    // Has to wait for the last lookup, since one read early may refer to one read later.
    ResolveLookupReferences(nullptr);
}

// Writes what LoadFromProjectStream reads, in the same order: the count, then for each lookup its
// kind and its body. A change to one needs the same change in the other.
void TFeatureSetLookupList::SaveToProjectStream(TStream& aStream) {
    StreamWriteInteger(aStream, Count());
    for (TAbstractFeatureSetLookup* lookup : *this) {
        // Going through uint8_t stores the kind as 0 to 255, never as a negative number.
        StreamWriteInteger(aStream, static_cast<int32_t>(static_cast<uint8_t>(lookup->GetLookupType())));
        lookup->SaveToProjectStreamQM14(aStream);
    }
}

// ---------------------------------------------------------------------------------------------------
// TFeatureSetLookupReferenceList

TFeatureSetLookupReferenceList::TFeatureSetLookupReferenceList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetReferenceList<TAbstractFeatureSetLookup>(aFeatureSet) {}

// Adds the same lookup objects, not copies of them.
void TFeatureSetLookupReferenceList::AppendByRef(
    const TFeatureSetObjectList<TAbstractFeatureSetLookup>& aLookups) {
    if (&aLookups == this) {
        // Appending a list to itself doubles it; the source must not grow while it is read.
        const int32_t count = Count();
        for (int32_t i = 0; i < count; ++i) {
            Add(Items(i));
        }
        return;
    }
    for (TAbstractFeatureSetLookup* lookup : aLookups) {
        Add(lookup);
    }
}

void TFeatureSetLookupReferenceList::AssignByRef(
    const TFeatureSetObjectList<TAbstractFeatureSetLookup>& aLookups) {
    // Without this return, Clear would empty the source before it is read.
    if (&aLookups == this) {
        return;
    }
    Clear();
    AppendByRef(aLookups);
}

// Carries references over from another feature set by position: a source lookup with id 5 becomes
// entry 5 of this set's own list. This set's lookups must therefore already be there, in the order
// of the source set.
void TFeatureSetLookupReferenceList::Assign(const TFeatureSetLookupReferenceList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    TFeatureSetLookupList* lookups = FeatureSet()->Lookups();
    for (TAbstractFeatureSetLookup* source : aSource) {
        Add(lookups->Items(source->Id234()));
    }
}

TAbstractFeatureSetLookup* TFeatureSetLookupReferenceList::FindByName(std::u16string_view aName) const {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        if (lookup->Name() == aName) {
            return lookup;
        }
    }
    return nullptr;
}

// Tells only GSUB from GPOS: a value other than ltGSUB asks for a GPOS lookup.
bool TFeatureSetLookupReferenceList::ContainsLookupType(TLookupType aLookupType) const {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        if (aLookupType == TLookupType::ltGSUB ? lookup->IsGSUB() : lookup->IsGPOS()) {
            return true;
        }
    }
    return false;
}

void TFeatureSetLookupReferenceList::ReferenceLookups(bool aIncludeRev) {
    for (TAbstractFeatureSetLookup* lookup : *this) {
        lookup->ReferenceLookups(aIncludeRev);
    }
}

// Puts the references in the order of aLookups, the order in which OpenType applies lookups
// whatever order a feature names them in. References to positions 7, 2 and 5 end up as 2, 5, 7.
void TFeatureSetLookupReferenceList::ForceFeatureLookupOrder(
    const TFeatureSetObjectList<TAbstractFeatureSetLookup>& aLookups) {
    Sort([&aLookups](TAbstractFeatureSetLookup* const& a, TAbstractFeatureSetLookup* const& b) {
        int32_t ia = aLookups.IndexOf(a);
        int32_t ib = aLookups.IndexOf(b);
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    });
}

// Sorts by the numeric value of the kind, then by id, so the ids must be current. Kind 4 with id
// 1, kind 1 with id 9 and kind 4 with id 0 become kind 1 id 9, kind 4 id 0, kind 4 id 1.
void TFeatureSetLookupReferenceList::SortByType() {
    Sort([](TAbstractFeatureSetLookup* const& a, TAbstractFeatureSetLookup* const& b) {
        int32_t ka = static_cast<int32_t>(a->GetLookupType());
        int32_t kb = static_cast<int32_t>(b->GetLookupType());
        if (ka != kb) {
            return ka < kb ? -1 : 1;
        }
        return a->Id234() < b->Id234() ? -1 : (a->Id234() > b->Id234() ? 1 : 0);
    });
}

// With aReplace the list ends up holding aLookup alone.
void TFeatureSetLookupReferenceList::AddLookupUnique(TAbstractFeatureSetLookup* aLookup, bool aReplace) {
    if (aReplace) {
        Clear();
    }
    AddUnique(aLookup);
}

// Adds to what the list already holds, as nothing is cleared here. The set's lookups must be
// loaded first, because the stream has only their positions.
void TFeatureSetLookupReferenceList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    (void)aVersion;
    int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    RequireRemainingDetailed(aStream, int64_t{count} * 4, u"lookup reference count");
    TFeatureSetLookupList* lookups = FeatureSet()->Lookups();
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = StreamReadInteger(aStream);
        // The index comes from the stream, so it is tested before Items uses it; with ten lookups,
        // 0 to 9 pass.
        if (!lookups->ValidIndex(index)) {
            TOpenTypeFeatureSet::StaticClass().RaiseError(u"Lookup index out of bounds (%d)", {index});
        }
        Add(lookups->Items(index));
    }
}

} // namespace qm
