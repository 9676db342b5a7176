#pragma once
// The anchor block of older projects: a flat list of entries (glyph, class, side, anchors) without
// masters. Opening such a project lets a TAnchorManager read the block: its classes replace the font's
// anchor classes and every entry's anchors go to the font's glyph anchors at the default master. Nothing
// writes the block any more.
//
// Block (little-endian): uint32 version (1 or 2), the class list in its QM13 form, int32 entry count,
// then the entries. Version 1 entry: int32 glyph index, or the marker -2 followed by the glyph index and
// an anchor list (int32 count of OpenType Anchor tables); without the marker exactly one OpenType Anchor
// table; then int32 class reference (0 the cursive class, n the class at position n - 1) and int32 flags
// (bit 0: mark side, or entry). Version 2 entry: glyph index, anchor list in the legacy project form,
// class reference, flags. The OpenType Anchor tables inside are big-endian.

#include "fontdata/streams/font_streams.h"
#include "foundation/base_object.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TAnchorClass;
class TAnchorClassManagerEntries;
class TFontContainer;
class TGlyphContainer;
class TOTGPOSAnchor;
class TOTGPOSAnchorList;
class TStream;

class TAnchorClassManagerEntry : public TObjectEx {
    QM_CLASS(TAnchorClassManagerEntry, TObjectEx, .Exception = &ExceptionClassOf<FontException>)
public:
    TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphContainer* aGlyph, bool aMark,
                             TAnchorClass* aClass);
    TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphContainer* aGlyph, bool aMark,
                             int16_t aX, int16_t aY, TAnchorClass* aClass);
    // One valid anchor at aAnchor's coordinates, or at (0, 0) without aAnchor.
    TAnchorClassManagerEntry(TAnchorClassManagerEntries* aParent, TGlyphContainer* aGlyph, bool aMark,
                             const TOTGPOSAnchor* aAnchor, TAnchorClass* aClass);
    ~TAnchorClassManagerEntry() override;

    TGlyphContainer* Glyph() const { return fGlyph; }
    TOTGPOSAnchorList* Anchors() const { return fAnchors.get(); }
    bool Mark() const { return fMark; }
    TAnchorClass* AnchorClass() const { return fClass; }
    int32_t Id() const { return fId; }
    void SetId(int32_t aId) { fId = aId; }

    // No valid anchor.
    bool Empty() const;
    void Reference() { ++fRefCount; }
    void ClearReferences() { fRefCount = 0; }
    void LockAnchors(bool aLock);
    // From the last slot to the first: an inherited anchor goes when it is the last slot, else becomes NULL.
    void RemoveInheritedAnchors();
    void DeleteAnchor(int32_t aAnchorIndex);

    // Reads one record of that block version into this entry; another version raises
    // "Unsupported anchor format %.8x".
    void LoadFromStreamQM13(TStream& aStream, uint32_t aVersion);
    void LoadFromStreamQM13V2(TStream& aStream);

private:
    // The glyph of the record's index and the class of its reference.
    void ReadClassAndFlags(TStream& aStream);
    void TakeGlyph(int32_t aGlyphIndex);

    TGlyphContainer* fGlyph;
    std::unique_ptr<TOTGPOSAnchorList> fAnchors;
    bool fMark;
    TAnchorClassManagerEntries* fParent;
    int32_t fRefCount = 0;
    TAnchorClass* fClass;
    int32_t fId = 0;
};

class TAnchorManager;

class TAnchorClassManagerEntries : public TObjectList<TAnchorClassManagerEntry> {
public:
    TAnchorClassManagerEntries(TAnchorManager* aParent, bool aOwnsObjects);

    TAnchorManager* Parent() const { return fParent; }
    // Reads the entries, hands them to the glyph anchors (the first entry of a glyph, class and side
    // wins) and empties the list.
    void LoadFromStreamQM13(TStream& aStream, uint32_t aVersion);
    TAnchorClassManagerEntry* FindEntry(const TGlyphContainer* aGlyph, bool aMark,
                                        const TAnchorClass* aClass) const;
    void DeleteEntry(const TGlyphContainer* aGlyph, bool aMark, const TAnchorClass* aClass);
    void DeleteClassReferences(const TAnchorClass* aClass);
    void RebuildIds();
    void ClearReferences();

private:
    TAnchorManager* fParent;
};

class TAnchorManager : public TObjectEx {
    QM_CLASS(TAnchorManager, TObjectEx, .Exception = &ExceptionClassOf<FontException>)
public:
    explicit TAnchorManager(TFontContainer* aFontContainer);
    ~TAnchorManager() override;

    TFontContainer* FontContainer() const { return fFontContainer; }
    TAnchorClassManagerEntries* Entries() const { return fEntries.get(); }
    // Reads the block; the font's former anchor classes are deleted from the whole layout model first,
    // so that no lookup or anchor keeps a class that is freed.
    void LoadFromStream(TStream& aStream);

private:
    TFontContainer* fFontContainer;
    std::unique_ptr<TAnchorClassManagerEntries> fEntries;
};

} // namespace qm
