#pragma once
// Anchor classes: one kind of attachment point each ("top", "bottom", ...). A mark glyph's mark anchor
// of a class attaches to a base glyph's base anchor of the same class. The cursive class stands for the
// entry and exit anchors of cursive attachment; every class list makes its own, owns it and never lists
// it among its items.
//
// A glyph may join differently in different cursive subtables. The entry/exit class holds the anchors
// of every subtable that agrees with it (in most fonts all of them); the list makes a further cursive
// class for each subtable whose anchors would contradict the classes it already has, and such a subtable
// reads and writes its anchors there. Further cursive classes are never items either; they stay with
// the list until it is destroyed, so no anchor set outlives its class.
//
// The font's classes are held by the layout feature set in a TAnchorClassList. Anchor sets refer to a
// class by object identity, streams by its id: its position in the font's list when the ids are valid
// (RebuildIds), -1 for the entry/exit class, -2, -3, ... for the further cursive classes.
//
// A list finds its classes by name through an index it builds on the first look-up after a change: a
// class added at the end joins it, any other change of the items, or a rename of any class anywhere,
// makes the next look-up build it again. A font's count of mark classes cannot make naming quadratic.
//
// Project form (SaveToStreamQM14 / LoadFromStreamQM14): a little-endian int32 count, then per class its
// name as a font-data string (uint16 big-endian byte length, then the code units big-endian). The
// cursive classes are not stored: a stream that names a further cursive class by its id makes it.

#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class TStream;
class TUnicodeNames;

class TAnchorClass {
public:
    // Not cursive, id 0, reference count 0; the provisional name "Anchor_%.8x" of the low 32 bits of
    // the object's address in upper-case hexadecimal.
    TAnchorClass();
    // Named aName from the start: a class no list holds yet needs no rename counted.
    explicit TAnchorClass(std::u16string aName);
    virtual ~TAnchorClass();
    TAnchorClass(const TAnchorClass&) = delete;
    TAnchorClass& operator=(const TAnchorClass&) = delete;

    bool IsCursive() const { return fIsCursive; }
    const std::u16string& Name() const { return fName; }
    // Sets the name as given, without any check.
    void SetName(std::u16string aName);
    int32_t RefCount() const { return fRefCount; }
    int32_t Id() const { return fId; }
    void SetId(int32_t aId) { fId = aId; }

    // The PostScript-safe form of the name: ASCII 33 to 126 without % ( ) / < > [ ] { }.
    void ForceValidName();
    // The cursive class: "Entry" for the mark side, "Exit" for the base side; any other class "Mark" or
    // "Base".
    std::u16string TypeName(bool aMark) const;
    void Reference() { ++fRefCount; }
    void ClearReferences() { fRefCount = 0; }
    // How many renames of any class this process has made: a list's name index holds while it stays.
    static uint64_t RenameCount();

protected:
    bool fIsCursive = false;

private:
    std::u16string fName;
    int32_t fRefCount = 0;
    int32_t fId = 0;
};

// A cursive class: the entry/exit class has id -1 and is named "Cursive"; a further cursive class of id
// -n is named "Cursive_n".
class TAnchorClassCursive : public TAnchorClass {
public:
    explicit TAnchorClassCursive(int32_t aId = -1);
};

// The classes by which a combining mark attaches; either may be nullptr.
struct TMarkAnchorClasses {
    TAnchorClass* AnchorClassBase = nullptr;
    TAnchorClass* AnchorClassMark = nullptr;
};

class TAnchorClassList : public TObjectList<TAnchorClass> {
public:
    explicit TAnchorClassList(bool aOwnsObjects = true);
    ~TAnchorClassList() override;

    // The cursive class (never one of the items).
    TAnchorClass* EntryExitClass() const { return fEntryExitClass.get(); }
    // The further cursive classes, made by CreateCursiveClass or ForceCursiveClassById.
    int32_t FurtherCursiveClassCount() const { return static_cast<int32_t>(fFurtherCursiveClasses.size()); }
    // The entry/exit class for aIndex 0, then the further cursive classes in the order they were made.
    TAnchorClass* CursiveClass(int32_t aIndex) const;
    // Appends a further cursive class (id: one below the lowest cursive id so far).
    TAnchorClass* CreateCursiveClass();
    // The cursive class of id aId (-1 and below), making the further classes up to it; an id below
    // LowestCursiveClassId raises EReadError naming aWhat.
    TAnchorClass* ForceCursiveClassById(int32_t aId, const char16_t* aWhat);
    // A font has at most 65,535 lookups, so no more cursive subtables can disagree with each other.
    static constexpr int32_t LowestCursiveClassId = -65536;
    bool IDsValid() const { return fIDsValid; }

    // Appends a class named aName with its position as id; no check for a class of that name.
    TAnchorClass* CreateClass(std::u16string_view aName);
    // "Anchor_" and the next counter value not yet used as a name.
    TAnchorClass* CreateUniqueClass();
    // The first class of exactly that name (case-sensitive); nullptr when none.
    TAnchorClass* FindClass(std::u16string_view aName) const;
    // FindClass, else CreateClass.
    TAnchorClass* ForceClass(std::u16string_view aName);
    // The class at aIndex, the cursive class of that id for -1 and below, otherwise nullptr.
    TAnchorClass* FindClassByIndex(int32_t aIndex) const;
    // Every class's id becomes its position.
    void RebuildIds();
    // Empties the list; an owning list appends a copy (name and id) per source class, a non-owning list
    // the source's class objects themselves.
    void Assign(const TAnchorClassList& aSource);
    // ForceClass with the name of each source class, in source order.
    void Merge(const TAnchorClassList& aSource);
    // Same count and the very same class object at every position.
    bool Matches(const TAnchorClassList& aOther) const;
    // ForceValidName on every class (not on the cursive class).
    void ForceValidNames();
    void ClearReferences();
    // Removes aClass from the list (an owning list destroys it); nothing when it is not listed.
    void RemoveClass(TAnchorClass* aClass);
    // The classes proposed for a combining mark by its Unicode general category and combining class
    // (from the process-wide Unicode table, or from aNames).
    TMarkAnchorClasses GetMarkAnchorClasses(int32_t aMasterCodePoint) const;
    TMarkAnchorClasses GetMarkAnchorClasses(int32_t aMasterCodePoint, const TUnicodeNames* aNames) const;

    void SaveToStreamQM14(TStream& aStream) const;
    // Empties the list, then reads the classes in stream order and numbers them. A count that the bytes
    // left cannot hold raises EReadError naming the field.
    void LoadFromStreamQM14(TStream& aStream);
    // The older little-endian form: int32 record count, record 0 the cursive class's place (skipped),
    // then per class an int32 character count and UTF-16LE code units.
    void LoadFromStreamQM13(TStream& aStream);

protected:
    void Notify(TAnchorClass* const& aItem, TCollectionNotification aAction) override;

private:
    // Appends a class made by this list (id: its position) and clears fIDsValid.
    TAnchorClass* AppendNewClass(std::unique_ptr<TAnchorClass> aClass);

    // The first class of each name, valid while fNameIndexValid and no class was renamed since
    // fNameIndexRenames; the mutex keeps two readers from building it at once.
    mutable std::mutex fNameIndexLock;
    mutable std::unordered_map<std::u16string, TAnchorClass*> fNameIndex;
    mutable bool fNameIndexValid = false;
    mutable uint64_t fNameIndexRenames = 0;

    bool fIDsValid = false;
    int32_t fAnchorCounter = 0;
    std::unique_ptr<TAnchorClass> fEntryExitClass;
    std::vector<std::unique_ptr<TAnchorClass>> fFurtherCursiveClasses;
    // The classes a non-owning list made itself: nobody else owns them, so they live as long as it.
    std::vector<std::unique_ptr<TAnchorClass>> fMadeUnowned;
};

// A class list that does not own its items (it still makes its own cursive class).
class TAnchorClassReferenceList : public TAnchorClassList {
public:
    TAnchorClassReferenceList();
};

// A plain list of classes that it does not own.
class TAnchorClassRefs : public TList<TAnchorClass*> {
public:
    // The score of a class name: one bit per word it contains ("stacked" 20, "top" 15, "bottom" 14,
    // "left" 13, "right" 12, "cedilla" 11, "ogonek" 10, "horn" 9, "hook" 8, "ring" 7, "caron" 6,
    // "overlay" 5).
    static int32_t Importance(std::u16string_view aName);
    // Descending importance by the list quicksort: equal scores do not keep their order.
    void SortByImportance();
};

} // namespace qm
