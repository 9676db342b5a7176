#pragma once
// TGlyphClassReferenceList: an ordered list of glyph classes it does not own: one entry per position of a
// rule (input, backtrack, lookahead), the first and second classes of class kerning, mark attachment
// groups, a class's nested classes, the feature set's mark attachment classes and mark filtering sets.
// Entries are classes of the feature set's class list, "class0" included (in a position it stands for
// every glyph that no other class of the list and of a given include list holds). An entry may be nil
// where a caller left a position empty; every walk passes over such entries.

#include "layout/model/feature_set_lists.h"
#include "layout/model/glyph_class.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace qm {

class TGlyphContainer;
class TGlyphItemIndex;
class TOpenTypeFeatureSet;
class TStream;

class TGlyphClassReferenceList : public TFeatureSetReferenceList<TGlyphClass> {
public:
    explicit TGlyphClassReferenceList(TOpenTypeFeatureSet* aFeatureSet);
    ~TGlyphClassReferenceList() override;

    // Resets the reference count of every referenced class.
    void ClearReferences() override;
    // int32 count, then the int32 class id of every entry (its position in the class list, -1 for
    // "class0"). The reader clears the list first; an id outside the class list raises its index error.
    // A list with an empty position cannot be stored (no class id stands for none) and raises.
    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStream(TStream& aStream) override;
    // The entries whose class is marked for deletion: int32 count, then int32 position and int32 class
    // id each, in ascending positions; the reader inserts them back.
    void LoadFromUndoStream(TStream& aStream) override;
    void SaveToUndoStream(TStream& aStream) override;

    // The position of the first entry whose class matches aClass (same glyphs in the same order), -1.
    int32_t FindEqualClass(const TGlyphClass* aClass) const;
    // The position of an equal entry, else of aClass appended. Equality is by content, not identity.
    int32_t AddUnique(TGlyphClass* aClass);
    // The same length and, at every position, two classes that match.
    bool Matches(const TGlyphClassReferenceList* aList) const;
    // The first referenced class that has aGlyph as a member, nil when none. A long list answers from
    // an index of its classes' members, built on first use and followed by every edit of the list and
    // of the classes' members, as shaping asks it glyph after glyph (cursive entries and exits).
    TGlyphClass* FindClassByGlyph(const TGlyphContainer* aGlyph) const;
    // True when a referenced class other than "class0" has aGlyph as a member.
    bool ContainsGlyph(const TGlyphContainer* aGlyph) const;
    // At a "class0" position: neither this list nor aIncludeList (may be nil) holds the glyph. Elsewhere:
    // the entry's class has the glyph. A position outside the list raises the list's index error.
    bool ClassContainsGlyph(int32_t aPosition, const TGlyphClassReferenceList* aIncludeList,
                            const TGlyphContainer* aGlyph) const;
    // The primary glyph of the first entry, nil when that class is empty; an empty list raises the
    // list's index error.
    TGlyphContainer* FirstGlyph() const;
    // The glyph index of FirstGlyph, -1 when the first class is empty.
    int32_t FirstGlyphIndex() const;
    // The sum of the member counts of all entries.
    int32_t GetTotalGlyphCount() const;

    // The union of the entries' flags, plus kgfMarkedForDeletionFull when every entry is marked for
    // deletion (an empty list gives that flag alone).
    TGlyphClassFlags Flags() const;
    // True when some referenced class has a member pending deletion.
    bool Deleting() const;
    // Removes, from the last entry to the first, every entry whose class is marked for deletion.
    void DeleteMarkedGlyphs();

    // Appends the members of every referenced class, entry by entry, to aClass; with aUniqueOnly a glyph
    // aClass already holds is skipped. aClass is not cleared first.
    void GetFlatClass(TGlyphClass* aClass, bool aUniqueOnly) const;
    // Clears the list, then appends for every source entry the class of this feature set's class list
    // at the source class's number (Id234).
    void AssignQM14(const TGlyphClassReferenceList* aSource);
    // Reference on every referenced class; aIncludeSingle is not used by this list.
    void ReferenceClasses(bool aIncludeSingle);
    // The display names of the entries, in order, joined by one blank.
    std::u16string Description() const;
    // The same, last entry first.
    std::u16string DescriptionRev() const;
    // The order the pair adjustment format 2 writer wants: by primary glyph index (empty classes last),
    // then the class with the most members moved to the front.
    void Sort4PairAdjustmentFormat2();
    // By the name of each class's first member (UTF-16 code units), then by its glyph index. Every entry
    // must have a member: otherwise the list's index error is raised and the list is left as it was.
    void SortByGlyphName();

private:
    bool IsClass0(const TGlyphClass* aClass) const;

    // FindClassByGlyph's index, made once by the first thread that needs it.
    mutable std::once_flag fGlyphIndexMade;
    mutable std::unique_ptr<TGlyphItemIndex> fGlyphIndex;
};

} // namespace qm
