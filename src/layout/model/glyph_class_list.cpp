/*
 * Keeps a font's glyph classes in order and answers find-or-create requests, so that equal
 * requests share one class. Classes with source gcsSingle stand for one glyph and are left out of
 * class name look-ups and member comparison; the rest, called group classes here, are found by
 * name or members. Between BeginFastGlyphId and EndFastGlyphId two side indexes replace walks over
 * the whole list, and Notify keeps them in step with it. Deleting glyphs runs
 * CalculateClassDeletionFlags, then SaveToUndoStream, then CleanClasses with gcfDeleteMarked,
 * because the last two read the flags the first one sets.
 */
#include "layout/model/glyph_class_list.h"

#include "layout/model/layout_explorer.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/performance_manager.h"
#include "foundation/stream_helpers.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/glyph_id_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>

namespace qm {

namespace {

constexpr char16_t kClassListClass0Name[] = u"class0";
constexpr char16_t kClassListClass0FullName[] = u"@class0";
constexpr char16_t kClassListReadOnlyName[] = u"RO";
constexpr char16_t kClassListForceByGlyphIdTimer[] = u"TGlyphClassList.ForceByGlyphId";
// The undo record's entry kinds: a whole class, or the pending members of a class.
constexpr uint8_t kClassListUndoWholeClass = 1;
constexpr uint8_t kClassListUndoPendingMembers = 2;
// The undo record of a class being restored is read as the current project version writes it.
constexpr int32_t kClassListUndoProjectVersion = 12;
// The smallest project record of a class: name and comment lengths, source, glyph count; and the
// smallest nested-class list: its count.
constexpr int64_t kClassListMinClassRecordBytes = 4 + 4 + 1 + 4;
constexpr int64_t kClassListMinNestedListBytes = 4;
// The smallest undo entry: kind and class position.
constexpr int64_t kClassListMinUndoEntryBytes = 1 + 4;

bool SameClassNameAsciiCaseFolded(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t ca = a[i];
        char16_t cb = b[i];
        if (ca >= u'A' && ca <= u'Z') {
            ca = static_cast<char16_t>(ca + (u'a' - u'A'));
        }
        if (cb >= u'A' && cb <= u'Z') {
            cb = static_cast<char16_t>(cb + (u'a' - u'A'));
        }
        if (ca != cb) {
            return false;
        }
    }
    return true;
}

bool GlyphCarriesCodePoint(const TGlyphContainer* aGlyph, int32_t aCodePoint) {
    return aGlyph != nullptr && aGlyph->fCodepoints.IndexOf(aCodePoint) >= 0;
}

// Ten members whose first nine carry the digits 0 to 8 in order: the figures.
bool ClassLooksLikeFigures(const TGlyphClass* aClass) {
    if (aClass->GlyphCount() != 10) {
        return false;
    }
    for (int32_t i = 0; i < 9; ++i) {
        if (!GlyphCarriesCodePoint(aClass->Glyphs().Items(i), u'0' + i)) {
            return false;
        }
    }
    return true;
}

} // namespace

void TGlyphClassRef::ResetToNil(int32_t aCount) {
    Clear();
    SetCapacity(aCount);
    RawItems().assign(static_cast<size_t>(std::max(aCount, 0)), nullptr);
}

// The built-in class0 lives beside the list, not in it: Count, iteration and the streams here
// never meet it. Its id -1 is the very index GetItem maps back to it, so GetClass works for it as
// well.
TGlyphClassList::TGlyphClassList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
    : TFeatureSetObjectList<TGlyphClass>(aFeatureSet, aOwnsObjects),
      fClass0(std::make_unique<TGlyphClass>(aFeatureSet, TGlyphClassSource::gcsSystem)) {
    fClass0->SetId234(-1);
    fClass0->SetName(kClassListClass0Name);
}

TGlyphClassList::~TGlyphClassList() {
    // Nothing needs the fast index any more; dropping it first spares every class its look-up there.
    fSinglesInSync = 0;
    fSingles.ResetToNil(0);
    fFastGroupClasses.clear();
    Clear();
}

TFontContainer& TGlyphClassList::FontOrRaise() const {
    TFontContainer* font = FeatureSet() != nullptr ? FeatureSet()->FontContainer() : nullptr;
    if (font == nullptr) {
        throw Exception(u"The glyph class list belongs to no font");
    }
    return *font;
}

// ---------------------------------------------------------------------------------------------------
// Items and counts

TGlyphClass* TGlyphClassList::GetItem(int32_t aIndex) const {
    if (aIndex == -1) {
        return fClass0.get();
    }
    return Items(aIndex);
}

void TGlyphClassList::SetItem(int32_t aIndex, TGlyphClass* aClass) {
    SetItems(aIndex, aClass);
}

// Uses the id of aClass as a position in this list, so a class of another list yields its
// counterpart here, provided both lists have the same order and current ids.
TGlyphClass* TGlyphClassList::GetClass(const TGlyphClass* aClass) const {
    return aClass == nullptr ? nullptr : GetItem(aClass->Id234());
}

// Adds up the members of all classes, repeats included; the number of classes is Count(). Two
// classes of 3 and 5 glyphs give 8.
int32_t TGlyphClassList::GetCount() const {
    int32_t total = 0;
    for (const TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            total += glyphClass->GlyphCount();
        }
    }
    return total;
}

// Counts the classes whose source is not gcsSingle, so those with source gcsAuto are included in
// spite of the name.
int32_t TGlyphClassList::NonAutoCount() const {
    int32_t count = 0;
    for (const TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && !glyphClass->IsSingleClass()) {
            ++count;
        }
    }
    return count;
}

// Makes and names a class but does not put it in the list; the caller holds it until it passes it
// to Add. Thus a class can be filled, compared or dropped first.
std::unique_ptr<TGlyphClass> TGlyphClassList::AddGlyphClass(TGlyphClassSource aSource,
                                                            const std::u16string& aName) const {
    auto glyphClass = std::make_unique<TGlyphClass>(FeatureSet(), aSource);
    glyphClass->SetName(aName);
    return glyphClass;
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

bool TGlyphClassList::FindByGlyph(const TGlyphContainer* aGlyph, TGlyphClass*& aClass) const {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && glyphClass->Matches(aGlyph)) {
            aClass = glyphClass;
            return true;
        }
    }
    aClass = nullptr;
    return false;
}

bool TGlyphClassList::FindByGlyphId(int32_t aGlyphId, TGlyphClass*& aClass) const {
    for (TGlyphClass* glyphClass : *this) {
        // An empty class reports -1 as its glyph index, so the test of aGlyphId keeps a search for
        // -1 from finding one.
        if (glyphClass != nullptr && glyphClass->IsSingleClass() &&
            glyphClass->PrimaryGlyphIndex() == aGlyphId && aGlyphId >= 0) {
            aClass = glyphClass;
            return true;
        }
    }
    aClass = nullptr;
    return false;
}

bool TGlyphClassList::FindByGlyphName(const std::u16string& aName, TGlyphClass*& aClass) const {
    for (TGlyphClass* glyphClass : *this) {
        TGlyphContainer* glyph = nullptr;
        if (glyphClass != nullptr && glyphClass->IsSingleClass() && glyphClass->TryGetPrimaryGlyph(glyph) &&
            glyph->fName == aName) {
            aClass = glyphClass;
            return true;
        }
    }
    aClass = nullptr;
    return false;
}

TGlyphClass* TGlyphClassList::FindClassByGlyph(const TGlyphContainer* aGlyph) const {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && glyphClass->HasGlyph(aGlyph)) {
            return glyphClass;
        }
    }
    return nullptr;
}

// Equal means the same glyph objects at the same places: A, B does not find B, A. One-glyph
// classes are never returned, not even when aClass has a single member.
bool TGlyphClassList::FindByClass(const TGlyphClass* aClass, TGlyphClass*& aFound) const {
    if (IsInFastGlyphId()) {
        // The group classes alone, not every one-glyph class too; of several equal ones the earliest in
        // the list, as the plain search finds it.
        aFound = nullptr;
        int32_t foundIndex = -1;
        for (TGlyphClass* glyphClass : fFastGroupClasses) {
            // The source is tested again because it can change after the class joined the group
            // list: Merge adds a class as gcsFont and sets its real source afterwards.
            if (!glyphClass->IsSingleClass() && glyphClass->Matches(aClass)) {
                // Removals reorder the group list, so its order says nothing about the main list,
                // and positions are looked up with IndexOf, though not before a second match turns
                // up. With equal classes met at positions 7, 2 and 5, the first is taken without a
                // look-up, 2 beats 7, and 5 loses to 2.
                const int32_t index = aFound == nullptr ? -1 : IndexOf(glyphClass);
                if (aFound == nullptr) {
                    aFound = glyphClass;
                } else if (index < (foundIndex >= 0 ? foundIndex : (foundIndex = IndexOf(aFound)))) {
                    aFound = glyphClass;
                    foundIndex = index;
                }
            }
        }
        return aFound != nullptr;
    }
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && !glyphClass->IsSingleClass() && glyphClass->Matches(aClass)) {
            aFound = glyphClass;
            return true;
        }
    }
    aFound = nullptr;
    return false;
}

TGlyphClass* TGlyphClassList::GetClassByName(const std::u16string& aName) const {
    if (aName == kClassListClass0Name) {
        return fClass0.get();
    }
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && !glyphClass->IsSingleClass() && glyphClass->Name() == aName) {
            return glyphClass;
        }
    }
    return nullptr;
}

TGlyphClass* TGlyphClassList::GetClassByFullName(const std::u16string& aName) const {
    if (aName == kClassListClass0FullName) {
        return fClass0.get();
    }
    if (aName.empty() || aName[0] != u'@') {
        return nullptr;
    }
    const std::u16string_view name = std::u16string_view(aName).substr(1);
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && !glyphClass->IsSingleClass() && glyphClass->Name() == name) {
            return glyphClass;
        }
    }
    return nullptr;
}

TGlyphClass* TGlyphClassList::GetClassByNameCI(const std::u16string& aName) const {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && !glyphClass->IsSingleClass() &&
            SameClassNameAsciiCaseFolded(glyphClass->Name(), aName)) {
            return glyphClass;
        }
    }
    return nullptr;
}

// Gives the same answer in and out of the fast mode; in it the walk covers the group classes
// alone, which matters when nearly every glyph has a one-glyph class.
bool TGlyphClassList::ClassNameInUse(const std::u16string& aName) const {
    if (!IsInFastGlyphId()) {
        return GetClassByName(aName) != nullptr;
    }
    if (aName == kClassListClass0Name) {
        return true;
    }
    for (const TGlyphClass* glyphClass : fFastGroupClasses) {
        if (!glyphClass->IsSingleClass() && glyphClass->Name() == aName) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Find-or-create

TGlyphClass* TGlyphClassList::AppendSingleClass(TGlyphContainer* aGlyph) {
    std::unique_ptr<TGlyphClass> owned = AddGlyphClass(TGlyphClassSource::gcsSingle, std::u16string());
    TGlyphClass* glyphClass = owned.get();
    Add(std::move(owned));
    // The member goes in before the naming, because the name is made from it: glyph A gives "_A",
    // or "_A1" when a group class already has that name.
    glyphClass->AddUniqueByGlyph(aGlyph);
    CreateUniqueClassName(glyphClass, std::u16string());
    return glyphClass;
}

TGlyphClass* TGlyphClassList::ForceByGlyph(TGlyphContainer* aGlyph) {
    TGlyphClass* glyphClass = nullptr;
    if (FindByGlyph(aGlyph, glyphClass)) {
        return glyphClass;
    }
    return AppendSingleClass(aGlyph);
}

TGlyphClass* TGlyphClassList::ForceByGlyphId(int32_t aGlyphId) {
    const TPerformanceTimerScope timer(kClassListForceByGlyphIdTimer);
    TFontContainer& font = FontOrRaise();
    if (!font.ValidGlyphId(aGlyphId)) {
        aGlyphId = 0;
    }
    TGlyphClass* glyphClass = nullptr;
    if (IsInFastGlyphId()) {
        glyphClass = fSingles.Items(aGlyphId);
        if (glyphClass == nullptr) {
            glyphClass = AppendSingleClass(font.Items(aGlyphId));
            // A nil entry means that no class was stored for this glyph yet. The new one has to be
            // stored here, because Notify takes up group classes alone; without this the next
            // request would make a second class.
            fSingles.Items(aGlyphId) = glyphClass;
        }
    } else if (!FindByGlyphId(aGlyphId, glyphClass)) {
        glyphClass = AppendSingleClass(font.Items(aGlyphId));
    }
    return glyphClass;
}

bool TGlyphClassList::ForceByGlyphName(const std::u16string& aName, TGlyphClass*& aClass) {
    if (FindByGlyphName(aName, aClass)) {
        return true;
    }
    TGlyphContainer* glyph = nullptr;
    if (!FontOrRaise().GlyphByName(aName, glyph)) {
        aClass = nullptr;
        return false;
    }
    // Named after the glyph as it stands, with no uniqueness check: one-glyph classes are left out
    // of the class name look-ups, so the name cannot hide a group class.
    std::unique_ptr<TGlyphClass> owned = AddGlyphClass(TGlyphClassSource::gcsSingle, glyph->fName);
    aClass = owned.get();
    Add(std::move(owned));
    aClass->AddUniqueByGlyph(glyph);
    return true;
}

// Tries a class name with its leading sign first, then a glyph name: "@caps" finds a group class,
// "A" the class of glyph A, made if need be. No group class is created here.
bool TGlyphClassList::ForceFullByName(const std::u16string& aName, TGlyphClass*& aClass) {
    aClass = GetClassByFullName(aName);
    if (aClass != nullptr) {
        return true;
    }
    return ForceByGlyphName(aName, aClass);
}

// A name not found gives an empty class for the caller to fill. The result may also be class0,
// which a caller that writes to it has to rule out, as Merge does.
TGlyphClass* TGlyphClassList::ForceByName(const std::u16string& aName) {
    if (TGlyphClass* found = GetClassByName(aName)) {
        return found;
    }
    std::unique_ptr<TGlyphClass> owned = AddGlyphClass(TGlyphClassSource::gcsFont, aName);
    TGlyphClass* glyphClass = owned.get();
    Add(std::move(owned));
    return glyphClass;
}

// Takes ownership either way: when an equal group class exists, aClass is freed and aFound is the
// older one, so the caller must go on with aFound and drop its own pointers. The result is true
// when aClass itself was added.
bool TGlyphClassList::ForceByClass(std::unique_ptr<TGlyphClass> aClass, TGlyphClass*& aFound) {
    if (FindByClass(aClass.get(), aFound)) {
        return false;
    }
    aFound = aClass.get();
    Add(std::move(aClass));
    return true;
}

bool TGlyphClassList::ForceByGlyphIds(const TGlyphIdList& aIds, TGlyphClass*& aFound) {
    std::unique_ptr<TGlyphClass> glyphClass = AddGlyphClass(TGlyphClassSource::gcsFont, std::u16string());
    glyphClass->AddGlyphByIDs(aIds);
    return ForceByClass(std::move(glyphClass), aFound);
}

// ---------------------------------------------------------------------------------------------------
// Names

std::u16string TGlyphClassList::ClassNameLetterSuffix(const TGlyphContainer* aGlyph) {
    const int32_t codePoint = aGlyph == nullptr ? -1 : aGlyph->FirstCodePoint();
    if ((codePoint >= u'A' && codePoint <= u'Z') || (codePoint >= u'a' && codePoint <= u'z')) {
        return std::u16string(u"_") + static_cast<char16_t>(codePoint);
    }
    return std::u16string();
}

// The name is prefix, suffix and, if needed, a number. One member gives "_" and the glyph's name
// as the suffix, several give the first member's letter if it has one, none gives nothing. Prefix
// and suffix alone are used when free; without a suffix a number is always added, so context
// classes become "CG_1", "CG_2" and so on. The class must have its members before the call. In a
// read-only font all classes get the same fixed name.
void TGlyphClassList::CreateUniqueClassName(TGlyphClass* aClass, const std::u16string& aPrefix,
                                            int32_t* aCounter) {
    if (FontOrRaise().fIsReadOnly) {
        aClass->SetName(kClassListReadOnlyName);
        return;
    }
    int32_t number = (aCounter != nullptr && *aCounter != 0) ? *aCounter : 1;
    std::u16string suffix;
    const int32_t memberCount = aClass->GlyphCount();
    if (memberCount == 1) {
        suffix = u"_" + Trim(aClass->Glyphs().Items(0)->fName);
    } else if (memberCount > 1) {
        suffix = ClassNameLetterSuffix(aClass->Glyphs().Items(0));
    }
    const std::u16string base = aPrefix + suffix;
    if (!suffix.empty() && !ClassNameInUse(base)) {
        aClass->SetName(base);
        return;
    }
    // The numbers in use behind the base, gathered in one pass over the classes (a pass per number tried
    // made naming the n-th automatic class of a kind cost n passes). Of the numbers from the first tried
    // on, only as many as there are classes can be taken, so a bitmap one longer always has a free one.
    std::vector<bool> used(static_cast<size_t>(Count()) + 2, false);
    // Only a number as IntToStr writes it (decimal digits, no leading zero) can equal a candidate.
    const auto noteName = [&](const std::u16string& aName) {
        // The length limit allows one to nine digits after the base, so the value stays below
        // 1000000000. "CG_07" is refused for its leading zero, "CG_0" is not.
        if (aName.size() <= base.size() || aName.size() > base.size() + 9 ||
            aName.compare(0, base.size(), base) != 0 ||
            (aName[base.size()] == u'0' && aName.size() > base.size() + 1)) {
            return;
        }
        int64_t value = 0;
        for (size_t i = base.size(); i < aName.size(); ++i) {
            if (aName[i] < u'0' || aName[i] > u'9') {
                return;
            }
            value = value * 10 + (aName[i] - u'0');
        }
        // With number 1, the names CG_1, CG_2 and CG_4 set entries 0, 1 and 3, and the loop below
        // stops at entry 2, giving CG_3. Numbers beyond the bitmap cannot be the first free one.
        if (value >= number && value - number < static_cast<int64_t>(used.size())) {
            used[static_cast<size_t>(value - number)] = true;
        }
    };
    noteName(kClassListClass0Name);
    if (IsInFastGlyphId()) {
        for (const TGlyphClass* glyphClass : fFastGroupClasses) {
            if (!glyphClass->IsSingleClass()) {
                noteName(glyphClass->Name());
            }
        }
    } else {
        for (const TGlyphClass* glyphClass : *this) {
            if (glyphClass != nullptr && !glyphClass->IsSingleClass()) {
                noteName(glyphClass->Name());
            }
        }
    }
    const int32_t first = number;
    // Count() listed classes and class0 set at most Count() + 1 of the Count() + 2 entries, so
    // this ends inside the bitmap.
    while (used[static_cast<size_t>(number - first)]) {
        ++number;
    }
    const std::u16string candidate = base + IntToStr(number);
    aClass->SetName(candidate);
    // Keeps the number just given, not the one after it; a next call with the same base finds it
    // taken and moves on. Lower numbers are not tried again, so a gap that opens there is not
    // filled. A name that needed no number leaves the counter as it was.
    if (aCounter != nullptr) {
        *aCounter = number;
    }
}

void TGlyphClassList::CreateUniqueAutoClassName(TGlyphClass* aClass, const std::u16string& aPrefix,
                                                int32_t* aCounter) {
    CreateUniqueClassName(aClass, ClassLooksLikeFigures(aClass) ? std::u16string(u"FIGS") : aPrefix,
                          aCounter);
}

void TGlyphClassList::CreateUniqueContextClassName(TGlyphClass* aClass) {
    CreateUniqueClassName(aClass, u"CG_");
}

void TGlyphClassList::CreateUniqueM2XClassName(TGlyphClass* aClass, bool aMarkToBase, bool aBase) {
    if (aMarkToBase) {
        if (aBase) {
            CreateUniqueClassName(aClass, u"M2B_B_", &fM2BBCounter);
        } else {
            CreateUniqueClassName(aClass, u"M2B_M_", &fM2BMCounter);
        }
    } else if (aBase) {
        CreateUniqueClassName(aClass, u"M2M_B_", &fM2MBCounter);
    } else {
        CreateUniqueClassName(aClass, u"M2M_M_", &fM2MMCounter);
    }
}

// Of names that differ at most in ASCII case the earliest stays and later group classes get a
// number. "Liga", "LIGA", "liga" become "Liga", "LIGA_1", "liga_2", since "liga_1" equals "LIGA_1"
// when case is ignored. One-glyph classes are never renamed, but can be the earlier one.
void TGlyphClassList::ForceUniqueCI() {
    const int32_t countAtStart = Count();
    for (int32_t i = 0; i < countAtStart; ++i) {
        TGlyphClass* first = Items(i);
        if (first == nullptr) {
            continue;
        }
        for (int32_t j = i + 1; j < Count(); ++j) {
            TGlyphClass* other = Items(j);
            if (other == nullptr || other->IsSingleClass() ||
                !SameClassNameAsciiCaseFolded(first->Name(), other->Name())) {
                continue;
            }
            const std::u16string oldName = other->Name();
            other->SetName(std::u16string());
            int32_t number = 1;
            std::u16string candidate = oldName + u"_" + IntToStr(number);
            while (GetClassByNameCI(candidate) != nullptr) {
                ++number;
                candidate = oldName + u"_" + IntToStr(number);
            }
            other->SetName(candidate);
        }
    }
}

void TGlyphClassList::ForceValidNames() {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            glyphClass->ForceValidName();
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Fast glyph-id mode

void TGlyphClassList::BeginFastGlyphId() {
    // Brackets may nest, and the outermost one builds the indexes. They are built before the count
    // goes up, so a list without a font raises without having entered the mode.
    if (!IsInFastGlyphId()) {
        RebuildSingles();
    }
    ++fSinglesInSync;
}

void TGlyphClassList::EndFastGlyphId() {
    if (fSinglesInSync <= 0) {
        return;
    }
    --fSinglesInSync;
    if (fSinglesInSync == 0) {
        // The index is valid only inside the mode; dropping it keeps nothing stale between brackets.
        fSingles.ResetToNil(0);
        fFastGroupClasses.clear();
    }
}

// Entries are stored by glyph index and the table is sized once, so glyphs must be neither added
// nor renumbered while the mode is on. Empty one-glyph classes report -1 and are left out.
void TGlyphClassList::RebuildSingles() {
    const int32_t glyphCount = FontOrRaise().Count();
    fSingles.ResetToNil(glyphCount);
    fFastGroupClasses.clear();
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass == nullptr) {
            continue;
        }
        if (!glyphClass->IsSingleClass()) {
            fFastGroupClasses.push_back(glyphClass);
            continue;
        }
        const int32_t glyphIndex = glyphClass->PrimaryGlyphIndex();
        if (glyphIndex >= 0 && glyphIndex < glyphCount) {
            fSingles.Items(glyphIndex) = glyphClass;
        }
    }
}

// Must run while aClass is alive, as its members are read. Without it the indexes would go on
// handing out a class that has left the list.
void TGlyphClassList::ForgetFastEntries(const TGlyphClass* aClass) {
    if (!IsInFastGlyphId()) {
        return;
    }
    // A group class is never in the index (the index holds only classes that were single-glyph
    // classes when they were stored, the group list only those that were not when they joined).
    if (auto it = std::find(fFastGroupClasses.begin(), fFastGroupClasses.end(), aClass);
        it != fFastGroupClasses.end()) {
        *it = fFastGroupClasses.back(); // order does not matter to the name checks
        fFastGroupClasses.pop_back();
        return;
    }
    // A single-glyph class sits at its primary glyph's index unless its members changed since it was
    // stored, or it was made by other means than ForceByGlyphId while the mode is on: then look
    // everywhere.
    const int32_t glyphIndex = aClass->PrimaryGlyphIndex();
    // The entry is compared with aClass because another class of the same glyph may hold the place
    // and must stay.
    if (glyphIndex >= 0 && glyphIndex < fSingles.Count() && fSingles.Items(glyphIndex) == aClass) {
        fSingles.Items(glyphIndex) = nullptr;
        return;
    }
    for (TGlyphClass*& entry : fSingles) {
        if (entry == aClass) {
            entry = nullptr;
        }
    }
}

// Any action but cnAdded counts as leaving the list. A new one-glyph class is not indexed here,
// because AppendSingleClass adds it before it has a member. The inherited part comes last, since
// ForgetFastEntries still reads the class.
void TGlyphClassList::Notify(TGlyphClass* const& aItem, TCollectionNotification aAction) {
    if (aItem != nullptr) {
        if (aAction == TCollectionNotification::cnAdded) {
            if (IsInFastGlyphId() && !aItem->IsSingleClass()) {
                fFastGroupClasses.push_back(aItem);
            }
        } else {
            ForgetFastEntries(aItem);
        }
    }
    TFeatureSetObjectList<TGlyphClass>::Notify(aItem, aAction);
}

// ---------------------------------------------------------------------------------------------------
// Copying, counting, clean-up

void TGlyphClassList::Assign(const TGlyphClassList& aSource) {
    if (&aSource == this) {
        return;
    }
    Clear();
    for (const TGlyphClass* source : aSource) {
        if (source == nullptr) {
            continue;
        }
        std::unique_ptr<TGlyphClass> glyphClass = AddGlyphClass(source->Source(), std::u16string());
        // Copies by glyph index, so the new classes hold this font's glyphs, not the source
        // font's; the nested classes are not carried over.
        glyphClass->AssignByValue(source);
        Add(std::move(glyphClass));
    }
    RebuildIds();
}

void TGlyphClassList::AssignByRef(const TFeatureSetObjectList<TGlyphClass>& aList) {
    if (&aList == this) {
        return;
    }
    // Two owning lists would free the same classes twice, so sharing pointers is allowed for a
    // non-owning list alone.
    if (OwnsObjects()) {
        throw Exception(u"Cannot assign glyph classes by reference to a list that owns its classes");
    }
    Clear();
    for (TGlyphClass* glyphClass : aList) {
        Add(glyphClass);
    }
}

// Appends without clearing, so several lists can be gathered in turn. The reference counts have to
// be current, as nothing is counted here.
void TGlyphClassList::AssignReferenced(const TFeatureSetObjectList<TGlyphClass>& aList) {
    if (&aList == this) {
        return;
    }
    if (OwnsObjects()) {
        throw Exception(u"Cannot add referenced glyph classes to a list that owns its classes");
    }
    for (TGlyphClass* glyphClass : aList) {
        if (glyphClass != nullptr && glyphClass->RefCount() > 0) {
            Add(glyphClass);
        }
    }
}

// Classes are matched by exact name: a group class found that way has its source and members
// replaced by those of the source class, otherwise a new class is appended.
void TGlyphClassList::Merge(const TGlyphClassList& aSource) {
    if (&aSource == this) {
        return;
    }
    for (const TGlyphClass* source : aSource) {
        if (source == nullptr) {
            continue;
        }
        TGlyphClass* glyphClass = ForceByName(source->Name());
        // A source class named class0 finds the built-in one, which must not be overwritten, so a
        // listed class is made for it.
        if (glyphClass == fClass0.get()) {
            std::unique_ptr<TGlyphClass> owned = AddGlyphClass(source->Source(), source->Name());
            glyphClass = owned.get();
            Add(std::move(owned));
        }
        glyphClass->SetSource(source->Source());
        glyphClass->AssignByValue(source);
    }
    RebuildIds();
}

void TGlyphClassList::ReferenceClasses() {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            glyphClass->Reference();
        }
    }
}

void TGlyphClassList::RemoveUnreferenced(TGlyphClass* aClass) {
    if (aClass != nullptr && aClass->RefCount() == 0) {
        Remove(aClass);
    }
}

void TGlyphClassList::CalculateClassDeletionFlags() {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            glyphClass->CalculateClassDeletionFlags();
        }
    }
}

// Works in one of two ways. With gcfDeleteMarked it acts on the flags set by
// CalculateClassDeletionFlags and ignores reference counts. Otherwise it counts the references
// anew and deletes the classes left at 0, or with gcfSingleOnly just the one-glyph ones among
// them.
void TGlyphClassList::CleanClasses(TGlyphClassCleanFlags aFlags) {
    if (aFlags.Contains(TGlyphClassCleanFlag::gcfDeleteMarked)) {
        // Goes backwards, so that Delete(i) shifts only positions already dealt with.
        for (int32_t i = Count() - 1; i >= 0; --i) {
            TGlyphClass* glyphClass = Items(i);
            if (glyphClass == nullptr) {
                continue;
            }
            if (glyphClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
                Delete(i);
            } else if (glyphClass->Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting)) {
                glyphClass->RemoveDeletedGlyphs();
            }
        }
        return;
    }
    // Clearing and counting are separate passes because all counts must be zero before the first
    // list is counted; in a single pass, resetting a class could wipe out a reference that an
    // earlier class had just added.
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            glyphClass->ClearReferences();
        }
    }
    // A class that another class names as nested, or that the GDEF lists hold, is still referred to:
    // freeing it would leave that list pointing at freed memory.
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr) {
            glyphClass->SubClasses()->ReferenceItems();
        }
    }
    if (TOpenTypeFeatureSet* featureSet = FeatureSet()) {
        featureSet->Lookups()->ReferenceClasses(true);
        if (TGlyphClassReferenceList* attachClasses = featureSet->AttachClasses()) {
            attachClasses->ReferenceItems();
        }
        if (TGlyphClassReferenceList* filterClasses = featureSet->FilterClasses()) {
            filterClasses->ReferenceItems();
        }
    }
    // Whatever else comes to hold classes of this list must add its references before this point,
    // or its classes are freed below.
    const bool singleOnly = aFlags.Contains(TGlyphClassCleanFlag::gcfSingleOnly);
    for (int32_t i = Count() - 1; i >= 0; --i) {
        TGlyphClass* glyphClass = Items(i);
        if (glyphClass != nullptr && glyphClass->RefCount() == 0 &&
            (!singleOnly || glyphClass->IsSingleClass())) {
            Delete(i);
        }
    }
}

// Turns one-member classes that were neither read from a font nor made by the user into one-glyph
// classes, which also takes them out of the class name look-ups.
void TGlyphClassList::UpgradeSingleSources() {
    for (TGlyphClass* glyphClass : *this) {
        if (glyphClass != nullptr && glyphClass->GlyphCount() == 1 &&
            glyphClass->Source() != TGlyphClassSource::gcsFont &&
            glyphClass->Source() != TGlyphClassSource::gcsUser) {
            glyphClass->SetSource(TGlyphClassSource::gcsSingle);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Streams

void TGlyphClassList::SaveToProjectStream(TStream& aStream) {
    // All class records come first and all nested lists after them. LoadFromProjectStream reads in
    // the same order, so every class exists by the time a nested list is read.
    StreamWriteInteger(aStream, Count());
    for (TGlyphClass* glyphClass : *this) {
        glyphClass->SaveToProjectStreamQM14(aStream);
    }
    for (TGlyphClass* glyphClass : *this) {
        glyphClass->SubClasses()->SaveToProjectStream(aStream);
    }
}

void TGlyphClassList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    Clear();
    const int32_t classCount = StreamReadInteger(aStream);
    if (classCount > 0) {
        // Checks the count against the bytes left before any class is made. A class needs at least
        // 17 bytes, 13 for its record and 4 for its nested list, so 1000 classes need 17000. The
        // constants are 64-bit, so the product cannot overflow.
        RequireRemainingDetailed(aStream,
                                 classCount * (kClassListMinClassRecordBytes + kClassListMinNestedListBytes),
                                 u"ClassCount");
    }
    // Classes are appended as they are read, so that a stream ending early leaves only whole classes.
    for (int32_t i = 0; i < classCount; ++i) {
        std::unique_ptr<TGlyphClass> glyphClass =
            AddGlyphClass(TGlyphClassSource::gcsUndefined, std::u16string());
        glyphClass->LoadFromProjectStreamQM13(aStream, aVersion);
        Add(std::move(glyphClass));
    }
    for (int32_t i = 0; i < classCount; ++i) {
        Items(i)->SubClasses()->LoadFromProjectStream(aStream, aVersion);
    }
    if (aVersion < 5) {
        UpgradeSingleSources();
    }
}

void TGlyphClassList::SaveToUndoStream(TStream& aStream) {
    const int64_t countPosition = aStream.Position();
    int32_t count = 0;
    StreamWriteInteger(aStream, count);
    for (int32_t i = 0; i < Count(); ++i) {
        TGlyphClass* glyphClass = Items(i);
        if (glyphClass == nullptr || !glyphClass->Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting)) {
            continue;
        }
        if (glyphClass->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) {
            WriteUInt8(aStream, kClassListUndoWholeClass);
            // The position is the one before any deletion, and entries are written in ascending
            // order; LoadFromUndoStream relies on both.
            StreamWriteInteger(aStream, i);
            glyphClass->SaveToProjectStreamQM14(aStream);
        } else {
            WriteUInt8(aStream, kClassListUndoPendingMembers);
            StreamWriteInteger(aStream, i);
            glyphClass->SaveToUndoStream(aStream);
        }
        ++count;
    }
    uint8_t countBytes[4];
    StoreLittleEndian(countBytes, count);
    WriteBufferAt(aStream, countBytes, sizeof countBytes, countPosition);
}

void TGlyphClassList::LoadFromUndoStream(TStream& aStream) {
    const int32_t count = StreamReadInteger(aStream);
    if (count <= 0) {
        return;
    }
    RequireRemainingDetailed(aStream, count * kClassListMinUndoEntryBytes, u"Count");
    for (int32_t entry = 0; entry < count; ++entry) {
        const uint8_t kind = ReadUInt8(aStream);
        const int32_t position = StreamReadInteger(aStream);
        // Position Count() is allowed because a class deleted from the end goes back there. For A,
        // B, C, D with B and D deleted, the list A, C takes B at 1 and then D at 3, which is the
        // count by then. Ascending entries mean that the deleted classes before a position are
        // back when it is used.
        if (position < 0 || position > Count()) {
            throw Exception(Format(u"Undo/Redo data corrupted: Invalid class index %d", {position}));
        }
        if (kind == kClassListUndoWholeClass) {
            std::unique_ptr<TGlyphClass> glyphClass =
                AddGlyphClass(TGlyphClassSource::gcsUndefined, std::u16string());
            glyphClass->LoadFromProjectStreamQM13(aStream, kClassListUndoProjectVersion);
            Insert(position, glyphClass.release());
        } else if (kind == kClassListUndoPendingMembers) {
            GetItem(position)->LoadFromUndoStream(aStream);
        }
    }
}

// One-glyph classes are left out, so the group shows just the group classes that hold the glyph.
void TGlyphClassList::BuildExplorer(TOTLFExplorerGroup* aGroup, TGlyphContainer* aGlyph) const {
    if (aGroup == nullptr || aGlyph == nullptr) {
        return;
    }
    for (TGlyphClass* glyphClass : *this) {
        if (!glyphClass->IsSingleClass() && glyphClass->HasGlyph(aGlyph)) {
            aGroup->AddNode<TOTLFExplorerClass>(glyphClass);
        }
    }
}

} // namespace qm
