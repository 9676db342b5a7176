/*
 * Keeps attachment classes in an ordered list and finds them by position, id or name. Classes the
 * list makes as items pass through AppendNewClass, which numbers them and settles their ownership.
 * Notify extends or drops the name index as items change, and FindClass rebuilds it when it is
 * stale. A process-wide rename counter links classes to lists, since a class does not know which
 * lists hold it. Cursive classes live outside the items under negative ids. Both loaders empty the
 * list before they read.
 */
#include "outline/anchor_classes.h"

#include "fontdata/records/font_vocabulary.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/unicode_names.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <atomic>
#include <cstdint>

namespace qm {

namespace {

// Every rename of a class; lists compare it with the count their name index was built at.
std::atomic<uint64_t> gAnchorClassRenames{0};

// Each class of the project form takes at least its uint16 byte length.
constexpr int64_t kSmallestStoredAnchorClass = 2;

[[noreturn]] void RaiseAnchorClassCountError(const char16_t* aField, int64_t aCount, int64_t aLeft) {
    throw EReadError(Format(u"Failed to read anchor class list: %s %d does not fit the %d bytes left",
                            {aField, aCount, aLeft}));
}

} // namespace

// TAnchorClass

TAnchorClass::TAnchorClass()
    : fName(Format(u"Anchor_%.8X", {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this))})) {}

TAnchorClass::TAnchorClass(std::u16string aName) : fName(std::move(aName)) {}

TAnchorClass::~TAnchorClass() = default;

// Every call counts, even one that sets the same name, and makes each list rebuild its index on
// the next look-up. Changing fName without counting would leave the class indexed under its old
// name.
void TAnchorClass::SetName(std::u16string aName) {
    fName = std::move(aName);
    gAnchorClassRenames.fetch_add(1, std::memory_order_relaxed);
}

uint64_t TAnchorClass::RenameCount() {
    return gAnchorClassRenames.load(std::memory_order_relaxed);
}

void TAnchorClass::ForceValidName() {
    std::u16string valid = SanitizePostScriptName(fName);
    if (valid != fName) {
        SetName(std::move(valid));
    }
}

std::u16string TAnchorClass::TypeName(bool aMark) const {
    if (fIsCursive) {
        return aMark ? u"Entry" : u"Exit";
    }
    return aMark ? u"Mark" : u"Base";
}

TAnchorClassCursive::TAnchorClassCursive(int32_t aId)
    : TAnchorClass(aId == -1 ? std::u16string(u"Cursive") : Format(u"Cursive_%d", {-aId})) {
    fIsCursive = true;
    SetId(aId);
}

// TAnchorClassList

TAnchorClassList::TAnchorClassList(bool aOwnsObjects)
    : TObjectList<TAnchorClass>(aOwnsObjects), fEntryExitClass(std::make_unique<TAnchorClassCursive>()) {}

TAnchorClassList::~TAnchorClassList() {
    // The items leave the list before the classes a non-owning list made are freed.
    Clear();
}

TAnchorClass* TAnchorClassList::AppendNewClass(std::unique_ptr<TAnchorClass> aClass) {
    TAnchorClass* result = aClass.get();
    result->SetId(Count());
    if (!OwnsObjects()) {
        // Clear and RemoveClass take such a class out of the items but not out of fMadeUnowned, so
        // pointers to it stay good until the list is destroyed.
        fMadeUnowned.push_back(std::move(aClass));
        TList<TAnchorClass*>::Add(result);
    } else {
        Add(std::move(aClass));
    }
    fIDsValid = false;
    return result;
}

void TAnchorClassList::Notify(TAnchorClass* const& aItem, TCollectionNotification aAction) {
    {
        const std::lock_guard<std::mutex> lock(fNameIndexLock);
        // Only an append can extend the index. A class inserted in the middle may come before one
        // of the same name, and a removal may uncover a later one, so these cases drop the index.
        if (fNameIndexValid && aAction == TCollectionNotification::cnAdded && Count() > 0 &&
            Last() == aItem) {
            // An earlier class of the same name stays the one found.
            fNameIndex.emplace(aItem->Name(), aItem);
        } else {
            fNameIndexValid = false;
        }
    }
    TObjectList<TAnchorClass>::Notify(aItem, aAction);
}

TAnchorClass* TAnchorClassList::CreateClass(std::u16string_view aName) {
    return AppendNewClass(std::make_unique<TAnchorClass>(std::u16string(aName)));
}

TAnchorClass* TAnchorClassList::CreateUniqueClass() {
    std::u16string name;
    do {
        // The counter only rises, so this list does not try a number again even after its class is
        // removed. From 0, with "Anchor_1" already present, the loop goes on to "Anchor_2".
        ++fAnchorCounter;
        name = Format(u"Anchor_%d", {fAnchorCounter});
    } while (FindClass(name) != nullptr);
    return CreateClass(name);
}

TAnchorClass* TAnchorClassList::FindClass(std::u16string_view aName) const {
    const std::lock_guard<std::mutex> lock(fNameIndexLock);
    // Read before the names, so that a rename counted during the build leaves fNameIndexRenames
    // behind and the next look-up builds again.
    const uint64_t renames = TAnchorClass::RenameCount();
    if (!fNameIndexValid || fNameIndexRenames != renames) {
        fNameIndex.clear();
        fNameIndex.reserve(static_cast<size_t>(Count()));
        for (TAnchorClass* anchorClass : *this) {
            // emplace leaves an existing key alone: of two classes named "top", the one at the
            // lower position is found.
            fNameIndex.emplace(anchorClass->Name(), anchorClass);
        }
        fNameIndexValid = true;
        fNameIndexRenames = renames;
    }
    const auto found = fNameIndex.find(std::u16string(aName));
    return found != fNameIndex.end() ? found->second : nullptr;
}

TAnchorClass* TAnchorClassList::ForceClass(std::u16string_view aName) {
    TAnchorClass* found = FindClass(aName);
    return found != nullptr ? found : CreateClass(aName);
}

TAnchorClass* TAnchorClassList::CursiveClass(int32_t aIndex) const {
    if (aIndex == 0) {
        return fEntryExitClass.get();
    }
    // Index 1 is element 0 of the vector and has id -2. An index out of range, negative ones
    // included, gives nullptr.
    return aIndex > 0 && aIndex <= FurtherCursiveClassCount()
               ? fFurtherCursiveClasses[static_cast<size_t>(aIndex - 1)].get()
               : nullptr;
}

TAnchorClass* TAnchorClassList::CreateCursiveClass() {
    // The left side is the lowest cursive id in use. With 65,535 further classes it is -65536, and
    // no id is left.
    if (-1 - FurtherCursiveClassCount() <= LowestCursiveClassId) {
        throw EListError(
            Format(u"An anchor class list holds at most %d cursive classes", {-LowestCursiveClassId}));
    }
    // The id is worked out before the vector grows: -2 for the first further class, -3 for the
    // second. Ids stay without gaps, so CursiveClass can find a class from its id alone.
    fFurtherCursiveClasses.push_back(std::make_unique<TAnchorClassCursive>(-2 - FurtherCursiveClassCount()));
    return fFurtherCursiveClasses.back().get();
}

TAnchorClass* TAnchorClassList::ForceCursiveClassById(int32_t aId, const char16_t* aWhat) {
    if (aId > -1 || aId < LowestCursiveClassId) {
        throw EReadError(Format(u"Failed to read %s: cursive anchor class id %d lies outside -1 to %d",
                                {aWhat, aId, LowestCursiveClassId}));
    }
    // For id -4 on a list without further classes this makes -2, -3 and -4, and CursiveClass(3)
    // returns the last. The range check above keeps CreateCursiveClass from reaching its limit
    // here.
    while (-1 - FurtherCursiveClassCount() > aId) {
        CreateCursiveClass();
    }
    return CursiveClass(-1 - aId);
}

TAnchorClass* TAnchorClassList::FindClassByIndex(int32_t aIndex) const {
    if (aIndex < 0) {
        // -1 becomes index 0 and -3 becomes index 2. The subtraction cannot overflow: the lowest
        // int32 gives 2147483647, for which CursiveClass returns nullptr.
        return CursiveClass(-1 - aIndex);
    }
    if (aIndex < Count()) {
        return Items(aIndex);
    }
    return nullptr;
}

void TAnchorClassList::RebuildIds() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->SetId(i);
    }
}

void TAnchorClassList::Assign(const TAnchorClassList& aSource) {
    // Without this check, Clear would empty the source before it is read.
    if (&aSource == this) {
        return;
    }
    Clear();
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        TAnchorClass* source = aSource.Items(i);
        if (OwnsObjects()) {
            // The copy's reference count starts at 0. Its id is the source's, which need not equal
            // its position.
            auto copy = std::make_unique<TAnchorClass>(source->Name());
            copy->SetId(source->Id());
            Add(std::move(copy));
        } else {
            TList<TAnchorClass*>::Add(source);
        }
    }
}

void TAnchorClassList::Merge(const TAnchorClassList& aSource) {
    for (int32_t i = 0; i < aSource.Count(); ++i) {
        ForceClass(aSource.Items(i)->Name());
    }
}

bool TAnchorClassList::Matches(const TAnchorClassList& aOther) const {
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i) != aOther.Items(i)) {
            return false;
        }
    }
    return true;
}

void TAnchorClassList::ForceValidNames() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->ForceValidName();
    }
}

void TAnchorClassList::ClearReferences() {
    for (int32_t i = 0; i < Count(); ++i) {
        Items(i)->ClearReferences();
    }
}

void TAnchorClassList::RemoveClass(TAnchorClass* aClass) {
    const int32_t index = aClass != nullptr ? IndexOf(aClass) : -1;
    if (index >= 0) {
        Delete(index);
    }
}

TMarkAnchorClasses TAnchorClassList::GetMarkAnchorClasses(int32_t aMasterCodePoint) const {
    return GetMarkAnchorClasses(aMasterCodePoint, GlobalUnicodeNames);
}

TMarkAnchorClasses TAnchorClassList::GetMarkAnchorClasses(int32_t aMasterCodePoint,
                                                          const TUnicodeNames* aNames) const {
    TMarkAnchorClasses result;
    const TUnicodeMapping* info =
        aNames != nullptr ? aNames->GetUnicodeCodePointInfo(aMasterCodePoint) : nullptr;
    // Only nonspacing marks get a proposal. The names below are looked up and never created, so a
    // side stays nullptr when the list lacks that class.
    if (info == nullptr || info->GeneralCategory != TGeneralCategory::gcNonspacingMark) {
        return result;
    }
    switch (info->CanonicalCombiningClass) {
    case 1:
        result.AnchorClassMark = FindClass(u"center");
        break;
    case 202:
        // The code point decides within this combining class: U+0327 proposes "cedilla" for both
        // sides, while U+0328 proposes "ogonek" and the rest "bottom" for the mark side only.
        if (aMasterCodePoint == 0x0327) {
            result.AnchorClassBase = FindClass(u"cedilla");
            result.AnchorClassMark = result.AnchorClassBase;
        } else if (aMasterCodePoint == 0x0328) {
            result.AnchorClassMark = FindClass(u"ogonek");
        } else {
            result.AnchorClassMark = FindClass(u"bottom");
        }
        break;
    case 216:
        result.AnchorClassMark = FindClass(u"horn");
        break;
    case 220:
        result.AnchorClassBase = FindClass(u"bottom");
        result.AnchorClassMark = result.AnchorClassBase;
        break;
    case 230:
        result.AnchorClassBase = FindClass(u"top");
        result.AnchorClassMark = result.AnchorClassBase;
        break;
    case 232:
        result.AnchorClassMark = FindClass(u"topright");
        break;
    default:
        break;
    }
    return result;
}

void TAnchorClassList::SaveToStreamQM14(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (int32_t i = 0; i < Count(); ++i) {
        StreamWriteUnicodeStringBigEndian(aStream, Items(i)->Name());
    }
}

void TAnchorClassList::LoadFromStreamQM14(TStream& aStream) {
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    const int64_t left = aStream.Remaining();
    // Checked before SetCapacity, so a damaged count cannot ask for a huge allocation. With 10
    // bytes left at most 5 classes pass, since even an empty name takes 2 bytes.
    if (count < 0 || count > left / kSmallestStoredAnchorClass) {
        RaiseAnchorClassCountError(u"count", count, left);
    }
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        CreateClass(StreamReadUnicodeStringBigEndian(aStream));
    }
    RebuildIds();
}

void TAnchorClassList::LoadFromStreamQM13(TStream& aStream) {
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // Every record takes at least its int32 character count.
    const int64_t left = aStream.Remaining();
    if (count > left / 4) {
        RaiseAnchorClassCountError(u"record count", count, left);
    }
    StreamReadUnicodeString(aStream); // the cursive class's place
    for (int32_t i = 1; i < count; ++i) {
        std::u16string name = StreamReadUnicodeString(aStream);
        // A record without a name keeps the class's provisional name.
        auto anchorClass =
            name.empty() ? std::make_unique<TAnchorClass>() : std::make_unique<TAnchorClass>(std::move(name));
        // Record i lands at position i - 1: a count of 3 gives two classes, with ids 0 and 1.
        // Class references in anchor entries count the skipped record too, so they are one above
        // the id.
        AppendNewClass(std::move(anchorClass))->SetId(i - 1);
    }
}

TAnchorClassReferenceList::TAnchorClassReferenceList() : TAnchorClassList(false) {}

// TAnchorClassRefs

int32_t TAnchorClassRefs::Importance(std::u16string_view aName) {
    struct TImportanceWord {
        std::u16string_view Word;
        int32_t Bit;
    };
    static constexpr TImportanceWord kWords[] = {
        {u"stacked", 20}, {u"top", 15}, {u"bottom", 14}, {u"left", 13}, {u"right", 12}, {u"cedilla", 11},
        {u"ogonek", 10},  {u"horn", 9}, {u"hook", 8},    {u"ring", 7},  {u"caron", 6},  {u"overlay", 5}};
    int32_t score = 0;
    // Case-sensitive substring match: "topright" scores 32768 + 4096 = 36864. Each word outweighs
    // all later words of the table together, so "top" alone (32768) still beats "bottomleft"
    // (16384 + 8192 = 24576).
    for (const TImportanceWord& word : kWords) {
        if (aName.find(word.Word) != std::u16string_view::npos) {
            score |= int32_t{1} << word.Bit;
        }
    }
    return score;
}

void TAnchorClassRefs::SortByImportance() {
    Sort([](TAnchorClass* const& a, TAnchorClass* const& b) {
        const int32_t scoreA = Importance(a->Name());
        const int32_t scoreB = Importance(b->Name());
        return scoreA > scoreB ? -1 : (scoreA < scoreB ? 1 : 0);
    });
}

} // namespace qm
