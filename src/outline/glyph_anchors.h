#pragma once
// TGlyphAnchors: the font-wide anchor store of the layout feature set, one TAnchorContainer per glyph
// that has anchors, each with the glyph's anchor sets per class and side.
//
// The anchors themselves (the containers' anchor sets and their per-master layers) are not built yet:
// the store holds no glyph entries, so every whole-store operation has nothing to visit. Its streams
// already have their final outer form (int32 count, then per glyph its glyph index and its anchor
// sets); they write a count of 0, and a stream that holds glyph entries is refused with a clear error
// instead of being read as something else.

#include "rtl/lists.h"

#include <cstdint>

namespace qm {

class TStream;
class TAnchorClass;
class TFontMaster;
class TGlyphContainer;
class TOpenTypeFeatureSet;
class TVarAnchorSet;
class TVarAnchorSetList;

// The anchors of one glyph.
class TAnchorContainer {
public:
    explicit TAnchorContainer(TGlyphContainer* aGlyph);
    ~TAnchorContainer();
    TAnchorContainer(const TAnchorContainer&) = delete;
    TAnchorContainer& operator=(const TAnchorContainer&) = delete;

    TGlyphContainer* Glyph() const { return fGlyph; }
    // The glyph's anchor sets; nullptr until the sets exist.
    TVarAnchorSetList* AnchorSets() const { return fAnchorSets; }
    // The glyph's set of a class and side (aMark: the mark side, or entry for the cursive class); nullptr
    // when it has none.
    TVarAnchorSet* FindAnchorSet(TAnchorClass* aClass, bool aMark) const;
    // The glyph's sets of both classes on that side exist and hold matching anchors at the default
    // master.
    bool DefaultAnchorsMatch(TAnchorClass* aClassA, TAnchorClass* aClassB, bool aMark) const;

private:
    TGlyphContainer* fGlyph;
    TVarAnchorSetList* fAnchorSets = nullptr;
};

class TGlyphAnchors : public TObjectList<TAnchorContainer> {
public:
    explicit TGlyphAnchors(TOpenTypeFeatureSet* aFeatureSet);
    ~TGlyphAnchors() override;

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

    // The glyph's container, nullptr when it has none.
    TAnchorContainer* ByGlyph(TGlyphContainer* aGlyph) const;
    // The glyph's anchor set of aClass on the mark side (aMark) or the base side; nullptr when none.
    TVarAnchorSet* FindAnchorSet(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark) const;
    // True when aGlyph has an anchor set of aClass on that side.
    bool FindAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark) const;
    // True when the glyph has an anchor set on the mark side of some class.
    bool GlyphHasMarkAnchors(TGlyphContainer* aGlyph) const;

    // Copies every glyph's anchor sets, finding each glyph by its glyph index in this store's font.
    void Assign(const TGlyphAnchors& aSource);
    // As Assign, but a glyph that already has anchors merges the source's sets into them.
    void Merge(const TGlyphAnchors& aSource);
    // Sets the reference counts of all anchor sets to 0.
    void ClearReferences();
    // Every glyph drops its anchors of aClass, then empty entries are compacted.
    void DeleteClassReferences(TAnchorClass* aClass);
    // Every anchor of class aOld becomes one of class aNew.
    void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
    // From the last container to the first: compacts its sets and frees it when none is left.
    void CompactAll();
    // Frees the containers of glyphs marked for deletion.
    void DeleteMarkedGlyphs();
    void DeleteMaster(TFontMaster* aFontMaster);
    void DeleteVarLayers();
    void ForceDefault(TFontMaster* aMaster);
    void ForceIntersections();
    // Copies the anchor positions of aSrcMaster in aSource into aDstMaster here.
    void ImportMaster(TFontMaster* aDstMaster, const TGlyphAnchors& aSource, TFontMaster* aSrcMaster);
    void Reinterpolate(TFontMaster* aFontMaster);

    // int32 count, then per glyph its glyph index and its anchor sets.
    void SaveToProjectStream(TStream& aStream) const;
    // Empties the store, then reads that form.
    void LoadFromStreamQM14(TStream& aStream);
    // The anchors a glyph deletion would lose, behind an int32 count.
    void SaveToUndoStream(TStream& aStream) const;
    void LoadFromUndoStream(TStream& aStream);
    // The anchors a master deletion would lose, behind an int32 count.
    void SaveToUndoStreamMasters(TStream& aStream) const;
    void LoadFromUndoStreamMasters(TStream& aStream);

private:
    // Reads the int32 glyph-entry count of one of the stream forms; a count other than 0 raises
    // EReadError naming aWhat (glyph entries are not read yet; a negative count is never valid).
    static void ReadEmptyGlyphEntryCount(TStream& aStream, const char16_t* aWhat);

    TOpenTypeFeatureSet* fFeatureSet;
};

} // namespace qm
