#pragma once
// TGlyphClass: a named, ordered group of the font's glyphs that layout rules refer to (rule positions,
// the two sides of pair kerning, mark and base groups, mark attachment classes, mark filtering sets).
// A class holds the glyph objects, not glyph ids, so renumbering glyphs never touches it; ids appear only
// in its streams and in the Coverage and ClassDef forms. The class list owns the classes; rules hold them
// through glyph class reference lists.

#include "fontcontainer/glyph_container.h"
#include "fontcontainer/glyph_container_list.h"
#include "layout/model/feature_set_object.h"
#include "rtl/sets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;
class TGlyphClassReferenceList;
class TGlyphIdList;
class TOpenTypeCoverageTable;
class TOpenTypeFeatureSet;
class TStream;
enum class TGlyphOpenTypeType : uint8_t;

// Deletion marks, computed before glyphs are deleted. Ordinals are bit numbers.
enum class TGlyphClassFlag : uint8_t {
    kgfMarkedForDeletion,    // every member glyph is pending deletion
    kgfHasGlyphsDeleting,    // at least one member glyph is pending deletion
    kgfMarkedForDeletionFull // only in a reference list's combined flags: every class is marked
};
using TGlyphClassFlags = TSet<TGlyphClassFlag>;

// How a class came into being. Stored as one byte in project streams: only ever append.
enum class TGlyphClassSource : uint8_t {
    gcsUndefined, // a class being read from a stream; the stream sets the real source
    gcsAuto,      // made by converters and tools
    gcsFont,      // read from a font's layout tables or declared in a layout source
    gcsUser,      // made by the user
    gcsSingle,    // stands for exactly one glyph
    gcsGDEF,      // mark filtering set read from GDEF
    gcsSystem     // the class list's built-in "class0"
};

// Cached answer to whether no glyph occurs twice.
enum class TClassUniqueState : uint8_t { cusUnknown, cusYes, cusNo };

class TGlyphClass : public TAbstractFeatureSetObject {
    QM_CLASS(TGlyphClass, TAbstractFeatureSetObject)
public:
    TGlyphClass(TOpenTypeFeatureSet* aFeatureSet, TGlyphClassSource aSource);
    TGlyphClass(const TGlyphClass&) = delete;
    TGlyphClass& operator=(const TGlyphClass&) = delete;
    // Frees the nested-class list and the member list, never the glyphs or the nested classes.
    ~TGlyphClass() override;

    // The glyph's name for a single-glyph class that has a member, otherwise "@" and the Name.
    std::u16string DisplayName() const override;
    // True when the class has no member.
    bool Empty() const override;
    // Both copy Name, Comment, the source and the member list (the very same glyph objects, in order).
    void AssignContent(TAbstractFeatureSetObject* aSource) override;
    void AssignContentByRef(TAbstractFeatureSetObject* aSource) override;
    // Base part, uint8 source, int32 glyph count, int32 glyph index per member.
    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;
    // The members pending deletion: int32 count, then int32 position and int32 glyph index each.
    void SaveToUndoStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;

    TGlyphClassFlags Flags() const { return fFlags; }
    void SetFlags(TGlyphClassFlags aValue) { fFlags = aValue; }
    // The nested classes (those the class was declared from in a layout source); owned.
    TGlyphClassReferenceList* SubClasses() const { return fSubClasses.get(); }
    TGlyphClassSource Source() const { return fSource; }
    void SetSource(TGlyphClassSource aValue) { fSource = aValue; }
    TClassUniqueState UniqueState() const { return fUniqueState; }
    // The members in order; a glyph may occur more than once. Changed only through the operations below.
    const TGlyphContainerList& Glyphs() const { return fGlyphs; }
    int32_t GlyphCount() const { return fGlyphs.Count(); }

    // Queries.
    bool IsSingleClass() const { return fSource == TGlyphClassSource::gcsSingle; }
    // The first member whatever the source; false and nil for an empty class.
    bool TryGetPrimaryGlyph(TGlyphContainer*& aGlyph) const;
    // The glyph index of the primary glyph, -1 for an empty class.
    int32_t PrimaryGlyphIndex() const;
    // True for a single-glyph class whose first member is aGlyph (not nil).
    bool Matches(const TGlyphContainer* aGlyph) const;
    // The same number of members and the same glyph object at every position.
    bool Matches(const TGlyphClass* aClass) const;
    // Whether every glyph of aClass is a member. Uses the glyphs' scratch counters.
    bool Contains(const TGlyphClass* aClass) const;
    // Whether the two classes share a glyph. Uses the glyphs' scratch counters.
    bool OverlapsWith(const TGlyphClass* aClass) const;
    // True when no glyph occurs twice; when that is worked out anew (the cache was unknown) and a glyph
    // does repeat, aInfo receives its name. With a cached answer aInfo is left as passed.
    bool GetIsUnique(std::u16string& aInfo);
    // True when some member glyph is pending deletion.
    bool Deleting() const;
    // Whether aGlyph is a member. Answered from a membership index that is built on first use and
    // dropped by every change of the members, so lookups that ask per glyph of a run stay cheap.
    bool HasGlyph(const TGlyphContainer* aGlyph) const;
    // A number no other state of any class's members had: taken anew at construction and at every change
    // of the members, so that an index built from the members can tell it is out of date.
    uint64_t MemberStamp() const { return fMemberStamp; }
    // Appends the glyph index of every member, in order, without clearing aList.
    void GetGlyphIdList(TGlyphIdList& aList) const;
    // Clears aList, then appends the members in order (nested classes are not visited).
    void GetRecursiveGlyphsList(TGlyphContainerList& aList) const;
    // Clears aCoverage, appends every member's glyph index, then sorts it ascending; repeats stay.
    void BuildCoverageTable(TOpenTypeCoverageTable& aCoverage) const;

    // Editing. The font glyph of an id is the font container's glyph at that index; an id the font does
    // not have gives glyph 0.
    void AddGlyphByID(int32_t aGlyphId);
    void AddGlyphByIDs(const TGlyphIdList& aIds);
    // Appends aGlyph unless it is already a member (identity); a nil glyph is not added.
    void AddUniqueByGlyph(TGlyphContainer* aGlyph);
    void AddUniqueGlyphByID(int32_t aGlyphId);
    // Appends all members of aClass in order, repeats included.
    void AddByClass(const TGlyphClass* aClass);
    void AddUniqueByClass(const TGlyphClass* aClass);
    // Copies the Name, then the members as the glyphs with the same glyph indexes in this class's font
    // (a class copied between fonts by glyph index). An index beyond this font's glyphs raises the
    // list's index error.
    void AssignByValue(const TGlyphClass* aSource);
    // Clears the members, then appends the font glyph of every coverage id in order.
    void BuildFromCoverageTable(const TOpenTypeCoverageTable& aCoverage);
    // Removes repeats, keeping the first occurrence of every glyph in its place.
    void RemoveDupes();
    void SortByGlyphId();
    void SortByCodePoint();
    // Adds aFlag to the usage flags of the first aCount members where it is missing; returns how many
    // glyphs were newly flagged.
    int32_t MarkGlyphFlags(TGlyphContainerFlag aFlag, int32_t aCount);
    int32_t MarkGlyphFlagsAll(TGlyphContainerFlag aFlag);
    // Sets every member's calculated GDEF glyph type and raises (never lowers) its calculated ligature
    // component count to aLigaCompCount.
    void SetOTTypeCalc(TGlyphOpenTypeType aType, int32_t aLigaCompCount);
    // Adds kgfHasGlyphsDeleting when a member is pending deletion, and kgfMarkedForDeletion as well when
    // all are (and there is one). Flags are only ever added.
    void CalculateClassDeletionFlags();
    // Removes every member pending deletion; returns whether members remain.
    bool RemoveDeletedGlyphs();

private:
    // The member list; every change of membership drops the owner's membership index.
    class TGlyphClassMemberList : public TGlyphContainerList {
    public:
        explicit TGlyphClassMemberList(TGlyphClass* aOwner) : fOwner(aOwner) {}
        TGlyphClassMemberList(const TGlyphClassMemberList&) = delete;
        TGlyphClassMemberList& operator=(const TGlyphClassMemberList&) = delete;

    protected:
        void Notify(TGlyphContainer* const& aItem, TCollectionNotification aAction) override;

    private:
        TGlyphClass* fOwner;
    };

    TFontContainer& FontOrRaise() const;
    // The font glyph of aGlyphId, glyph 0 for an id the font does not have.
    TGlyphContainer* FontGlyphOrGlyph0(int32_t aGlyphId) const;
    void CopyMembersFrom(const TGlyphClass& aSource);
    void CheckUnique(std::u16string& aInfo);
    void InvalidateMemberIndex();

    TGlyphClassFlags fFlags;
    std::unique_ptr<TGlyphClassReferenceList> fSubClasses;
    TGlyphClassSource fSource;
    TClassUniqueState fUniqueState = TClassUniqueState::cusUnknown;
    TGlyphClassMemberList fGlyphs{this};
    // The members by address, valid while fMemberIndexValid; used by HasGlyph for large classes. An open
    // addressing table of 2^(64 - fMemberShift) entries, at most a quarter of them taken (free: nil).
    mutable std::vector<const TGlyphContainer*> fMemberIndex;
    mutable unsigned fMemberShift = 63;
    mutable bool fMemberIndexValid = false;
    uint64_t fMemberStamp;
};

// The member count of a class position; 0 for a position without a class.
inline int32_t GlyphCountOf(const TGlyphClass* aClass) {
    return aClass != nullptr ? aClass->GlyphCount() : 0;
}

} // namespace qm
