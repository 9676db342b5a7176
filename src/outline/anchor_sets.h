#pragma once
// The anchor sets of a glyph: at most one TVarAnchorSet per anchor class and side (the base side, where
// marks of the class attach to the glyph, and the mark side, by which the glyph attaches as a mark; for
// the cursive class the exit and the entry anchor), each with its anchors per master. TVarAnchorSetList
// is the list of one glyph's sets, held by the glyph's TAnchorContainer in the font's TGlyphAnchors.
//
// Project form of a set list (little-endian): int32 set count, then per set the int32 class id (-1 for
// the cursive class), the side as one byte and the layers in their project form. Reading does not empty
// the list: each record replaces the layers of the set of its class and side.

#include "geometry/point_blocks.h"
#include "outline/var_anchor_layers.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TAnchorClass;
class TAnchorContainer;
class TBaseLayer;
class TFontMaster;
class TGlyphAnchors;
class TOTGPOSAnchor;
class TStream;
class TVarAnchorSetList;

enum class TAnchorType : uint8_t { atEntry, atExit, atBase, atMark };

class TVarAnchorSet {
public:
    TVarAnchorSet(TVarAnchorSetList* aParent, TAnchorClass* aAnchorClass, bool aMark);
    ~TVarAnchorSet();
    TVarAnchorSet(const TVarAnchorSet&) = delete;
    TVarAnchorSet& operator=(const TVarAnchorSet&) = delete;

    // One set per glyph, class and side: as the anchors, from the per-thread block storage.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    TVarAnchorSetList* Parent() const { return fParent; }
    bool Mark() const { return fMark; }
    TAnchorClass* AnchorClass() const { return fAnchorClass; }
    void SetAnchorClass(TAnchorClass* aAnchorClass) { fAnchorClass = aAnchorClass; }
    TVarAnchorLayers* AnchorsLayers() const { return &fAnchorsLayers; }

    TAnchorType AnchorType() const;
    // "Entry", "Exit", "Base" or "Mark".
    std::u16string AnchorClassTypeName() const;
    // The ligature component count in use for the base side of a ligature, otherwise 1.
    int32_t UsedAnchorCount() const;
    // Slot aIndex of the layer of that master; nullptr without such a layer; an index beyond the
    // layer's slots raises the list's range error.
    TOTGPOSAnchor* FindAnchor(int32_t aIndex, const TBaseLayer* aLayer) const;
    void SaveToProjectStream(TStream& aStream) const;

private:
    TVarAnchorSetList* fParent;
    bool fMark;
    mutable TVarAnchorLayers fAnchorsLayers;
    TAnchorClass* fAnchorClass;
};

class TVarAnchorSetList : public TObjectList<TVarAnchorSet> {
public:
    explicit TVarAnchorSetList(TAnchorContainer* aParent);

    TAnchorContainer* Parent() const { return fParent; }
    TVarAnchorSet* FindAnchorSet(const TAnchorClass* aAnchorClass, bool aMark) const;
    TVarAnchorSet* ForceAnchorSet(TAnchorClass* aAnchorClass, bool aMark);
    bool HasMarkAnchors() const;
    // Copies of another font's sets: classes by name (created when new; the cursive class to this
    // font's), layers by master index. Assign empties the list first; Merge replaces the layers of the
    // matching sets and adds the others.
    void Assign(const TVarAnchorSetList& aSource);
    void Merge(const TVarAnchorSetList& aSource);
    // Compacts every set's layers, then drops the sets left without layers (last to first).
    void Compact();
    void DeleteClassReferences(const TAnchorClass* aClass);
    // Drops every set's layers of that master, then compacts.
    void DeleteLayer(const TBaseLayer* aBaseLayer);
    void DeleteMaster(TFontMaster* aFontMaster);
    void DeleteVarLayers();
    void ForceDefault(TFontMaster* aMaster);
    void ForceIntersections();
    void ClearInternalFlags();
    void ClearReferences();
    // Ascending class id by the list quicksort (the cursive class, -1, first).
    void SortByAnchorClass();

    void LoadFromStreamQM14(TStream& aStream, TGlyphAnchors& aGlyphAnchors);
    void SaveToProjectStream(TStream& aStream) const;

private:
    TVarAnchorSet* CopySet(const TVarAnchorSet& aSource);

    TAnchorContainer* fParent;
};

// The sets of several glyphs side by side, compared by their layers.
class TVarAnchorSetRefList : public TList<TVarAnchorSet*> {
public:
    bool SameEx(const TVarAnchorSetRefList& aOther) const;
};

} // namespace qm
