#pragma once
// The anchor class of each mark class of a mark attachment subtable: a list of pairs (mark glyph
// class, anchor class), both references owned elsewhere (the feature set's class list and the font's
// anchor classes). A glyph may belong to several mark classes: the first pair in list order whose class
// holds the glyph decides its anchor class everywhere, in the font as in the preview.
//
// Project form (little-endian): int32 pair count, then per pair int32 glyph class id and int32 anchor
// class id (-1: the cursive entry/exit class). Version 2 projects store one more int32 before each
// pair; projects up to version 10 store the anchor class index plus 1.
// Undo form: int32 count (patched), then per pair whose class is marked for deletion its int32 index
// and its project form; reading inserts each pair back at its index.

#include "layout/model/feature_set_lists.h"
#include "layout/model/feature_set_object.h"
#include "layout/model/layout_edit_stamp.h"

#include <cstdint>

namespace qm {

class TAnchorClass;
class TGlyphClass;
class TGlyphContainer;
class TStream;

class TMarkBaseSetAnchorPair : public TAbstractFeatureSetObject {
    QM_CLASS(TMarkBaseSetAnchorPair, TAbstractFeatureSetObject)
public:
    explicit TMarkBaseSetAnchorPair(TOpenTypeFeatureSet* aFeatureSet);
    ~TMarkBaseSetAnchorPair() override;

    TGlyphClass* MarkClass() const { return fMarkClass; }
    // An edit of the model: the layout edit stamp moves on.
    void SetMarkClass(TGlyphClass* aValue) {
        fMarkClass = aValue;
        NoteLayoutEdit();
    }
    TAnchorClass* AnchorClass() const { return fAnchorClass; }
    void SetAnchorClass(TAnchorClass* aValue) { fAnchorClass = aValue; }

    // Both references are the very same objects.
    bool Matches(const TMarkBaseSetAnchorPair* aPair) const;

    void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStreamQM14(TStream& aStream) override;

protected:
    TGlyphClass* fMarkClass = nullptr;
    TAnchorClass* fAnchorClass = nullptr;
};

class TMarkBaseSetAnchorPairList : public TFeatureSetObjectList<TMarkBaseSetAnchorPair> {
public:
    explicit TMarkBaseSetAnchorPairList(TOpenTypeFeatureSet* aFeatureSet);
    ~TMarkBaseSetAnchorPairList() override;

    // The anchor class of the first pair whose class holds aGlyph; nullptr when none.
    TAnchorClass* AnchorClassByGlyph(const TGlyphContainer* aGlyph) const;
    // The anchor class of the first pair of that very class; nullptr when none.
    TAnchorClass* FindAnchor(const TGlyphClass* aMarkClass) const;
    // Appends a new pair without looking for one of the class.
    TMarkBaseSetAnchorPair* ForceAnchor(TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass);
    // Deletes the first pair of that class and gives its anchor class; false when there is none.
    bool RemoveByMark(const TGlyphClass* aMarkClass, TAnchorClass*& aAnchorClass);
    // The first pair of that class gets aAnchorClass; false when there is none.
    bool UpdateAnchor(const TGlyphClass* aMarkClass, TAnchorClass* aAnchorClass);
    // Copies of another feature set's pairs: the class of the same index here, the anchor class of the
    // same name in this font.
    void AssignQM14(const TMarkBaseSetAnchorPairList& aSource);
    // Deletes the pairs whose class is marked for deletion.
    void DeleteMarkedItems();

    void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
    void SaveToProjectStream(TStream& aStream) override;
    void LoadFromUndoStream(TStream& aStream) override;
    void SaveToUndoStream(TStream& aStream) override;

private:
    int32_t IndexOfMark(const TGlyphClass* aMarkClass) const;
};

} // namespace qm
