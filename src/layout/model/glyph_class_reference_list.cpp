/*
 * Keeps an ordered list of references to a feature set's glyph classes, where a position may be
 * empty (null) or hold the built-in class0. Classes are stored as numbers in the project and undo
 * streams and are looked up again in the feature set's class list, so that list must be filled
 * before this one is read. Deleting glyphs takes two linked steps: the marked entries are written
 * to the undo stream with their positions, and DeleteMarkedGlyphs then drops them. Glyph queries,
 * flags, totals and descriptions are worked out from the referenced classes on request and skip
 * empty positions. The two sorts reorder the entries only and leave the classes' members as they
 * are.
 */
#include "layout/model/glyph_class_reference_list.h"

#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class_index.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/format.h"
#include "rtl/lists.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <unordered_set>

namespace qm {

namespace {

// One entry of a reference list's undo record: a position in the list and a class id.
constexpr int64_t kClassReferenceUndoEntrySize = 8;

// Up to this many entries FindClassByGlyph walks the classes, each answering from its own members.
constexpr int32_t kClassReferenceLinearSearchLimit = 4;

// Shared by the paths that turn class numbers or foreign classes into this feature set's classes.
// A missing feature set and a missing class list raise the same error, so callers can use the
// result without a check.
TGlyphClassList& GlyphClassListOfFeatureSetOrRaise(const TOpenTypeFeatureSet* aFeatureSet) {
    TGlyphClassList* classes = aFeatureSet != nullptr ? aFeatureSet->GlyphClasses() : nullptr;
    if (classes == nullptr) {
        throw Exception(u"The glyph class reference list belongs to no feature set with glyph classes");
    }
    return *classes;
}

// Accepts null, so the undo and delete loops can pass an empty position straight in; such a
// position never counts as marked.
bool ReferencedClassIsMarkedForDeletion(const TGlyphClass* aClass) {
    return aClass != nullptr && aClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion);
}

} // namespace

TGlyphClassReferenceList::TGlyphClassReferenceList(TOpenTypeFeatureSet* aFeatureSet)
    : TFeatureSetReferenceList<TGlyphClass>(aFeatureSet) {}

TGlyphClassReferenceList::~TGlyphClassReferenceList() = default;

// Compares by identity with this feature set's own class0, so the class0 of another feature set
// gives false, as does null or a list without a feature set.
bool TGlyphClassReferenceList::IsClass0(const TGlyphClass* aClass) const {
    if (aClass == nullptr || FeatureSet() == nullptr || FeatureSet()->GlyphClasses() == nullptr) {
        return false;
    }
    return aClass == FeatureSet()->GlyphClasses()->Class0();
}

void TGlyphClassReferenceList::ClearReferences() {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            glyphClass->ClearReferences();
        }
    }
}

void TGlyphClassReferenceList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    (void)aVersion;
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    // Four bytes per class number must still be in the stream before any capacity is reserved, so
    // a damaged count fails here and not in a huge allocation. The product is taken in 64 bits
    // because a large count times 4 would overflow 32 bits.
    RequireRemainingDetailed(aStream, int64_t{count} * 4, u"ClassId");
    TGlyphClassList& classes = GlyphClassListOfFeatureSetOrRaise(FeatureSet());
    SetCapacity(count);
    for (int32_t i = 0; i < count; ++i) {
        // The number -1, which is what class0 is saved as, comes back as this feature set's
        // class0; any other number outside the class list raises.
        Add(classes.GetItem(StreamReadInteger(aStream)));
    }
}

void TGlyphClassReferenceList::SaveToProjectStream(TStream& aStream) {
    // A position left empty has no class number; writing one would turn it into another class when read.
    for (int32_t i = 0; i < Count(); ++i) {
        // The whole list is checked before the first write, so a failure leaves the stream
        // untouched.
        if (Items(i) == nullptr) {
            throw Exception(
                Format(u"Cannot store the glyph class reference list: entry %d has no class", {i}));
        }
    }
    StreamWriteInteger(aStream, Count());
    for (const TGlyphClass* glyphClass : *this) {
        StreamWriteInteger(aStream, glyphClass->Id234());
    }
}

// Writes a count and then a pair of position and class number for each marked entry. With five
// entries of which 1 and 3 are marked, the record is 2, then 1 and its class number, then 3 and
// its class number. It has to run before DeleteMarkedGlyphs, while the positions and marks are
// still there.
void TGlyphClassReferenceList::SaveToUndoStream(TStream& aStream) {
    const int64_t countPosition = aStream.Position();
    int32_t count = 0;
    // A placeholder: the number of marked entries is known only after the loop, which then
    // overwrites these bytes at the remembered position.
    StreamWriteInteger(aStream, count);
    for (int32_t i = 0; i < Count(); ++i) {
        const TGlyphClass* glyphClass = Items(i);
        if (ReferencedClassIsMarkedForDeletion(glyphClass)) {
            StreamWriteInteger(aStream, i);
            StreamWriteInteger(aStream, glyphClass->Id234());
            ++count;
        }
    }
    WriteBufferAt(aStream, &count, sizeof(count), countPosition);
}

// Puts the recorded entries back among those still in the list, which is why the list is not
// cleared first. Positions were recorded in ascending order and refer to the list before deletion,
// so they must be inserted in stream order: after 1 and 3 were removed from five entries,
// inserting at 1 and then at 3 restores the old order.
void TGlyphClassReferenceList::LoadFromUndoStream(TStream& aStream) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    RequireRemainingDetailed(aStream, int64_t{count} * kClassReferenceUndoEntrySize,
                             u"glyph class reference undo entries");
    TGlyphClassList& classes = GlyphClassListOfFeatureSetOrRaise(FeatureSet());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t position = StreamReadInteger(aStream);
        const int32_t classId = StreamReadInteger(aStream);
        // A position equal to the count is allowed, since it puts the entry back at the end.
        if (position > Count()) {
            throw Exception(Format(u"Undo/Redo stream error: Group index out of bounds (%d)", {position}));
        }
        if (classId > classes.Count()) {
            throw Exception(Format(u"Undo/Redo stream error: GroupId out of bounds (%d)", {classId}));
        }
        Insert(position, classes.GetItem(classId));
    }
}

// Equality is decided by the classes' Matches, not by pointer, so a different class object can be
// the hit. The lowest matching position wins.
int32_t TGlyphClassReferenceList::FindEqualClass(const TGlyphClass* aClass) const {
    if (aClass == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i) != nullptr && Items(i)->Matches(aClass)) {
            return i;
        }
    }
    return -1;
}

// Returns the position of an equal class already in the list, or that of the new entry. Null never
// counts as found, so each call with null appends another empty position.
int32_t TGlyphClassReferenceList::AddUnique(TGlyphClass* aClass) {
    const int32_t found = FindEqualClass(aClass);
    return found >= 0 ? found : Add(aClass);
}

// Order matters, and an empty position matches nothing, not even another empty one; a list holding
// one therefore does not match itself. Two lists without entries match.
bool TGlyphClassReferenceList::Matches(const TGlyphClassReferenceList* aList) const {
    if (aList == nullptr || aList->Count() != Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TGlyphClass* own = Items(i);
        const TGlyphClass* other = aList->Items(i);
        if (own == nullptr || other == nullptr || !own->Matches(other)) {
            return false;
        }
    }
    return true;
}

TGlyphClass* TGlyphClassReferenceList::FindClassByGlyph(const TGlyphContainer* aGlyph) const {
    if (Count() > kClassReferenceLinearSearchLimit) {
        // Queries are const and may come from several threads, so the index object is created
        // once, on the first query that needs it.
        std::call_once(fGlyphIndexMade, [this] { fGlyphIndex = std::make_unique<TGlyphItemIndex>(); });
        // The index outlives the call, so it is given the current count and entries each time
        // before it is asked for candidates.
        fGlyphIndex->Update(Count(), [this](int32_t i) { return begin()[i]; });
        const std::span<const int32_t> found = fGlyphIndex->Candidates(aGlyph);
        return found.empty() ? nullptr : Items(found.front());
    }
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && glyphClass->HasGlyph(aGlyph)) {
            return glyphClass;
        }
    }
    return nullptr;
}

// Class0 is left out because ClassContainsGlyph defines class0's content as whatever this function
// does not find.
bool TGlyphClassReferenceList::ContainsGlyph(const TGlyphContainer* aGlyph) const {
    for (const TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && !IsClass0(glyphClass) && glyphClass->HasGlyph(aGlyph)) {
            return true;
        }
    }
    return false;
}

// For class0 the answer is derived from the other entries. With class0 at position 0 and a class
// of A at position 1, asking position 0 for A gives false and for B gives true, unless
// aIncludeList has B in one of its ordinary classes.
bool TGlyphClassReferenceList::ClassContainsGlyph(int32_t aPosition,
                                                  const TGlyphClassReferenceList* aIncludeList,
                                                  const TGlyphContainer* aGlyph) const {
    const TGlyphClass* glyphClass = Items(aPosition);
    if (IsClass0(glyphClass)) {
        return !ContainsGlyph(aGlyph) && (aIncludeList == nullptr || !aIncludeList->ContainsGlyph(aGlyph));
    }
    return glyphClass != nullptr && glyphClass->HasGlyph(aGlyph);
}

TGlyphContainer* TGlyphClassReferenceList::FirstGlyph() const {
    const TGlyphClass* first = Items(0);
    TGlyphContainer* glyph = nullptr;
    if (first != nullptr) {
        first->TryGetPrimaryGlyph(glyph);
    }
    return glyph;
}

int32_t TGlyphClassReferenceList::FirstGlyphIndex() const {
    const TGlyphContainer* glyph = FirstGlyph();
    return glyph != nullptr ? glyph->GlyphIndex() : -1;
}

// Sums class sizes, so a glyph in two classes counts twice: classes of A, B and of B, C give 4.
int32_t TGlyphClassReferenceList::GetTotalGlyphCount() const {
    int32_t total = 0;
    for (const TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            total += glyphClass->GlyphCount();
        }
    }
    return total;
}

// Combines the flags of all classes. kgfMarkedForDeletion is thus set when at least one class
// carries it, while kgfMarkedForDeletionFull is added only if no class lacks it.
TGlyphClassFlags TGlyphClassReferenceList::Flags() const {
    TGlyphClassFlags flags;
    bool allMarked = true;
    for (const TGlyphClass* glyphClass : *this) {
        if (glyphClass == nullptr) {
            continue;
        }
        flags = flags + glyphClass->Flags();
        allMarked = allMarked && glyphClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion);
    }
    if (allMarked) {
        flags.Include(TGlyphClassFlag::kgfMarkedForDeletionFull);
    }
    return flags;
}

bool TGlyphClassReferenceList::Deleting() const {
    for (const TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && glyphClass->Deleting()) {
            return true;
        }
    }
    return false;
}

void TGlyphClassReferenceList::DeleteMarkedGlyphs() {
    // Runs from the end so that a removal does not shift entries still to be visited. Whole
    // entries are dropped; the classes' own glyphs are not touched here.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (ReferencedClassIsMarkedForDeletion(Items(i))) {
            Delete(i);
        }
    }
}

void TGlyphClassReferenceList::GetFlatClass(TGlyphClass* aClass, bool aUniqueOnly) const {
    if (aClass == nullptr) {
        return;
    }
    if (!aUniqueOnly) {
        for (const TGlyphClass* glyphClass : *this) {
            if (glyphClass != nullptr) {
                aClass->AddByClass(glyphClass);
            }
        }
        return;
    }
    // The new glyphs are gathered with one membership set and added in one step (AddUniqueByClass per
    // class rebuilds its set each time: a list of a thousand one-glyph classes went quadratic).
    std::unordered_set<const TGlyphContainer*> members(aClass->Glyphs().begin(), aClass->Glyphs().end());
    TGlyphClass added(aClass->FeatureSet(), TGlyphClassSource::gcsAuto);
    for (const TGlyphClass* glyphClass : *this) {
        // The target's own glyphs are already in the set, so if it is itself an entry it has
        // nothing to add.
        if (glyphClass == nullptr || glyphClass == aClass) {
            continue;
        }
        for (const TGlyphContainer* glyph : glyphClass->Glyphs()) {
            // The set also grows with each accepted glyph, which removes repeats between the
            // listed classes: with A in the target and entries A, B and B, C, only B and C are
            // gathered.
            if (glyph != nullptr && members.insert(glyph).second) {
                added.AddGlyphByID(glyph->GlyphIndex());
            }
        }
    }
    aClass->AddUniqueByClass(&added);
}

// Refills this list with the classes at the same numbers in its own feature set, so the two lists
// can belong to different feature sets. The source must be another list, because this one is
// emptied first.
void TGlyphClassReferenceList::AssignQM14(const TGlyphClassReferenceList* aSource) {
    Clear();
    if (aSource == nullptr) {
        return;
    }
    TGlyphClassList& classes = GlyphClassListOfFeatureSetOrRaise(FeatureSet());
    for (const TGlyphClass* glyphClass : *aSource) {
        // A position left empty stays empty; "class0" is numbered -1 and maps to this set's own.
        Add(classes.GetClass(glyphClass));
    }
}

void TGlyphClassReferenceList::ReferenceClasses(bool aIncludeSingle) {
    (void)aIncludeSingle;
    ReferenceItems();
}

std::u16string TGlyphClassReferenceList::Description() const {
    std::u16string text;
    for (const TGlyphClass* glyphClass : *this) {
        if (glyphClass == nullptr) {
            continue;
        }
        if (!text.empty()) {
            text += u' ';
        }
        text += glyphClass->DisplayName();
    }
    return text;
}

// Each name is added with a space before it, and the final Trim removes the leading one: entries
// A, B give B A.
std::u16string TGlyphClassReferenceList::DescriptionRev() const {
    std::u16string text;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (const TGlyphClass* glyphClass = Items(i)) {
            text += u' ';
            text += glyphClass->DisplayName();
        }
    }
    return Trim(text);
}

// Orders the classes by primary glyph index, then moves the one with the most glyphs to the front.
void TGlyphClassReferenceList::Sort4PairAdjustmentFormat2() {
    // Empty classes (and empty positions) go last, so the order is a strict weak one and the sort's
    // scans have a consistent answer for every pair.
    Sort([](TGlyphClass* const& a, TGlyphClass* const& b) {
        const int32_t keyA = a != nullptr ? a->PrimaryGlyphIndex() : -1;
        const int32_t keyB = b != nullptr ? b->PrimaryGlyphIndex() : -1;
        if (keyA < 0 || keyB < 0) {
            return (keyA < 0 ? 1 : 0) - (keyB < 0 ? 1 : 0);
        }
        return keyA < keyB ? -1 : (keyA > keyB ? 1 : 0);
    });
    int32_t largest = -1;
    int32_t largestCount = -1;
    for (int32_t i = 0; i < Count(); ++i) {
        const int32_t members = Items(i) != nullptr ? Items(i)->GlyphCount() : 0;
        // The strict comparison keeps the earliest of equally large classes: sizes 2, 5, 5, 1
        // after sorting select position 1, which then moves to 0.
        if (members > largestCount) {
            largest = i;
            largestCount = members;
        }
    }
    if (largest > 0) {
        Move(largest, 0);
    }
}

void TGlyphClassReferenceList::SortByGlyphName() {
    // Checked before sorting, so that a failure leaves the order as it was.
    for (int32_t i = 0; i < Count(); ++i) {
        // The comparison below uses both classes' first glyphs without a check, so empty positions
        // and empty classes must be refused here.
        if (Items(i) == nullptr || Items(i)->Empty()) {
            throw EArgumentOutOfRangeException(
                Format(u"Cannot sort glyph classes by glyph name: entry %d has no glyph", {i}));
        }
    }
    Sort([](TGlyphClass* const& a, TGlyphClass* const& b) {
        const TGlyphContainer* glyphA = a->Glyphs().First();
        const TGlyphContainer* glyphB = b->Glyphs().First();
        const int byName = CompareStr(glyphA->fName, glyphB->fName);
        if (byName != 0) {
            return byName;
        }
        // Glyphs with the same name are ordered by index, so the result does not depend on their
        // earlier order.
        const int32_t indexA = glyphA->GlyphIndex();
        const int32_t indexB = glyphB->GlyphIndex();
        return indexA < indexB ? -1 : (indexA > indexB ? 1 : 0);
    });
}

} // namespace qm
