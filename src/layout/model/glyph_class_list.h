#pragma once
// TGlyphClassList: the feature set's owning list of glyph classes. Besides the ordered list it holds the
// built-in "class0" (every glyph no other class of a position holds; never in the list, Id234 -1), finds
// or creates single-glyph classes, classes by name and classes by content, gives classes unique names,
// copies and merges whole lists, removes unreferenced or deleted classes, and streams all classes with
// their nested classes to project and undo streams.
//
// The fast glyph-id mode (BeginFastGlyphId .. EndFastGlyphId, nestable) keeps an index from glyph index
// to that glyph's single-glyph class, so that bulk work creating single-glyph classes by id (reading
// layout tables, converting kerning) costs one index access per id instead of a walk of the list. Only
// ForceByGlyphId reads and fills that index; a class leaving the list leaves the index too, so the index
// never hands out a freed class. While the mode is on, the names new classes are checked against come
// from a list of the classes that were not single-glyph classes when they joined, so that naming a new
// single-glyph class does not walk every other single-glyph class.

#include "layout/model/feature_set_lists.h"
#include "rtl/lists.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;
class TGlyphClass;
class TGlyphContainer;
class TGlyphIdList;
class TOpenTypeFeatureSet;
class TStream;
enum class TGlyphClassSource : uint8_t;

enum class TGlyphClassCleanFlag : uint8_t { gcfEmpty, gcfSingleOnly, gcfDeleteMarked };
using TGlyphClassCleanFlags = TSet<TGlyphClassCleanFlag>;

// A non-owning list of classes, nil where there is none: the fast mode's index by glyph index.
class TGlyphClassRef : public TList<TGlyphClass*> {
public:
    // Drops every entry, then holds aCount nil entries.
    void ResetToNil(int32_t aCount);
};

class TOTLFExplorerGroup;

class TGlyphClassList : public TFeatureSetObjectList<TGlyphClass> {
public:
    TGlyphClassList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects = true);
    TGlyphClassList(const TGlyphClassList&) = delete;
    TGlyphClassList& operator=(const TGlyphClassList&) = delete;
    // Frees the classes (while the fast-mode index still exists), then class0 and the index.
    ~TGlyphClassList() override;

    // Items and counts.
    // Index -1 gives class0; any other index outside the list raises the list's index error.
    TGlyphClass* GetItem(int32_t aIndex) const;
    void SetItem(int32_t aIndex, TGlyphClass* aClass);
    // The entry at aClass's Id234: a class of another feature set of the same layout maps to the class
    // at the same place here. Nil gives nil.
    TGlyphClass* GetClass(const TGlyphClass* aClass) const;
    // The number of member glyphs over all classes (not the number of classes).
    int32_t GetCount() const;
    // The number of classes that are not single-glyph classes.
    int32_t NonAutoCount() const;
    // A new class of this list's feature set; the caller adds it to a list.
    std::unique_ptr<TGlyphClass> AddGlyphClass(TGlyphClassSource aSource, const std::u16string& aName) const;
    TGlyphClass* Class0() const { return fClass0.get(); }

    // Look-ups: each walks the list in order and takes the first hit. An out class is meaningful only
    // when the result is true.
    bool FindByGlyph(const TGlyphContainer* aGlyph, TGlyphClass*& aClass) const;
    bool FindByGlyphId(int32_t aGlyphId, TGlyphClass*& aClass) const;
    bool FindByGlyphName(const std::u16string& aName, TGlyphClass*& aClass) const;
    // Any class, of any source, that has the glyph as a member; nil when none.
    TGlyphClass* FindClassByGlyph(const TGlyphContainer* aGlyph) const;
    // A class that is not a single-glyph class and has the same glyphs in the same order.
    bool FindByClass(const TGlyphClass* aClass, TGlyphClass*& aFound) const;
    // "class0" gives class0; otherwise a class that is not a single-glyph class with exactly that Name.
    TGlyphClass* GetClassByName(const std::u16string& aName) const;
    // A class node in aGroup for every class that is not a single-glyph class and has aGlyph.
    void BuildExplorer(TOTLFExplorerGroup* aGroup, TGlyphContainer* aGlyph) const;
    // "@class0" gives class0; otherwise a class that is not a single-glyph class whose "@" + Name is aName.
    TGlyphClass* GetClassByFullName(const std::u16string& aName) const;
    // A class that is not a single-glyph class whose Name equals aName with A-Z folded to lower case.
    TGlyphClass* GetClassByNameCI(const std::u16string& aName) const;

    // Find-or-create.
    // FindByGlyph, else a new single-glyph class of the glyph, appended and named "_" + glyph name.
    TGlyphClass* ForceByGlyph(TGlyphContainer* aGlyph);
    // An id the font rejects becomes 0. In the fast mode the index answers (and learns new classes).
    TGlyphClass* ForceByGlyphId(int32_t aGlyphId);
    // FindByGlyphName, else a new single-glyph class named like the font's glyph of that name; false
    // when the font has no such glyph.
    bool ForceByGlyphName(const std::u16string& aName, TGlyphClass*& aClass);
    // GetClassByFullName, else ForceByGlyphName.
    bool ForceFullByName(const std::u16string& aName, TGlyphClass*& aClass);
    // GetClassByName, else a new empty font class of that Name, appended.
    TGlyphClass* ForceByName(const std::u16string& aName);
    // When FindByClass finds an equal class, aClass is freed, aFound is that class and the result is
    // false; otherwise the list takes aClass over, aFound is it and the result is true.
    bool ForceByClass(std::unique_ptr<TGlyphClass> aClass, TGlyphClass*& aFound);
    // A new font class of the ids (invalid ids give glyph 0), then ForceByClass.
    bool ForceByGlyphIds(const TGlyphIdList& aIds, TGlyphClass*& aFound);

    // Names.
    // "FIGS" replaces the prefix for a class of ten glyphs whose first nine carry U+0030 .. U+0038.
    // aCounter as for CreateUniqueClassName.
    void CreateUniqueAutoClassName(TGlyphClass* aClass, const std::u16string& aPrefix,
                                   int32_t* aCounter = nullptr);
    void CreateUniqueContextClassName(TGlyphClass* aClass);
    void CreateUniqueM2XClassName(TGlyphClass* aClass, bool aMarkToBase, bool aBase);
    // The naming rule every generated name goes through; aCounter (may be null) gives the first number
    // to try and receives the number used.
    void CreateUniqueClassName(TGlyphClass* aClass, const std::u16string& aPrefix,
                               int32_t* aCounter = nullptr);
    // "_" + the glyph's lowest code point when that is an ASCII letter, else empty.
    static std::u16string ClassNameLetterSuffix(const TGlyphContainer* aGlyph);
    void ForceUniqueCI();
    void ForceValidNames();

    // Fast glyph-id mode.
    void BeginFastGlyphId();
    // An End without a Begin leaves the mode off; it never counts below 0.
    void EndFastGlyphId();
    bool IsInFastGlyphId() const { return fSinglesInSync > 0; }
    void RebuildSingles();

    // Copying, counting, clean-up.
    // New classes filled by AssignByValue (Name and members by glyph index), then RebuildIds. Nothing
    // when aSource is this list.
    void Assign(const TGlyphClassList& aSource);
    // Shares aList's classes (nothing when it is this list). Only for a list that does not own its
    // classes: an owning list raises and stays as it is.
    void AssignByRef(const TFeatureSetObjectList<TGlyphClass>& aList);
    // Appends aList's classes whose reference count is above 0 (nothing when it is this list). Only for
    // a list that does not own its classes: an owning list raises and stays as it is.
    void AssignReferenced(const TFeatureSetObjectList<TGlyphClass>& aList);
    // Per source class: ForceByName, its source, AssignByValue; then RebuildIds. Nothing when aSource is
    // this list. A source class named "class0" arrives as a new class: class0 itself is never changed.
    void Merge(const TGlyphClassList& aSource);
    void ReferenceClasses();
    void RemoveUnreferenced(TGlyphClass* aClass);
    void CalculateClassDeletionFlags();
    void CleanClasses(TGlyphClassCleanFlags aFlags);
    // Every class with one member that is neither a font nor a user class becomes a single-glyph class
    // (projects before version 5 did not mark them).
    void UpgradeSingleSources();

    // Project stream: the class records, then every class's nested-class list.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStream(TStream& aStream) override;
    // Undo stream: the classes a glyph deletion is about to change.
    void LoadFromUndoStream(TStream& aStream) override;
    void SaveToUndoStream(TStream& aStream) override;

    // Last numbers given to the names with the prefixes "M2B_B_", "M2B_M_", "M2M_B_", "M2M_M_".
    int32_t fM2BBCounter = 0;
    int32_t fM2BMCounter = 0;
    int32_t fM2MBCounter = 0;
    int32_t fM2MMCounter = 0;

protected:
    void Notify(TGlyphClass* const& aItem, TCollectionNotification aAction) override;

private:
    // GetClassByName (aName) finds something; in the fast mode asked of the group-class list.
    bool ClassNameInUse(const std::u16string& aName) const;
    // A new single-glyph class of the glyph, appended and named.
    TGlyphClass* AppendSingleClass(TGlyphContainer* aGlyph);
    // Drops a class leaving the list from the fast mode's index and group-class list.
    void ForgetFastEntries(const TGlyphClass* aClass);
    // The feature set's font; a list without one raises.
    TFontContainer& FontOrRaise() const;

    std::unique_ptr<TGlyphClass> fClass0;
    int32_t fSinglesInSync = 0;
    TGlyphClassRef fSingles;
    // In the fast mode: the classes that were not single-glyph classes when the mode began or when they
    // joined the list since; empty outside the mode.
    std::vector<TGlyphClass*> fFastGroupClasses;
};

} // namespace qm
