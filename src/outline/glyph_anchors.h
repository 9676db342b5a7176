#pragma once
// TGlyphAnchors: the font-wide anchor store of the layout feature set, one TAnchorContainer per glyph
// that has anchors, each with the glyph's anchor sets per class and side (anchor_sets.h), each set with
// its anchors per master (var_anchor_layers.h).
//
// At most one container per glyph, in creation order (a new one is appended). A glyph without a
// container has no anchors; containers and sets left empty may stay until a compaction. Wherever a
// master or layer parameter may be nullptr, it stands for the font's default master. The cursive class
// is the class list's own; class ids resolve through AnchorClassById (-1 the entry/exit class, -2 and
// below a further cursive class, made when missing, otherwise a position in the class list, anything
// else the list's range error).
//
// Containers are found through a glyph -> container index kept beside the list, so a font with tens of
// thousands of anchored glyphs does not search the list once per glyph.
//
// Stream forms (little-endian):
// - project form (also the whole-store undo snapshot): int32 container count, then per container the
//   int32 glyph index and its set list;
// - undo form of glyphs pending deletion: the same records for those glyphs only, behind a count;
// - undo form of masters pending deletion: int32 record count, then per set touching such a master the
//   glyph index, class id, side byte and the set's layers;
// - universal form of one glyph (clipboard, edit snapshots): classes by name, masters by design-space
//   location, read with a scale factor; and the same at one layer.

#include "geometry/point_blocks.h"
#include "outline/anchor_sets.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace qm {

class TStream;
class TAnchorClass;
class TAnchorClassList;
class TAnchorSelection;
class TBaseGlyphLayer;
class TBaseLayer;
class TFontContainer;
class TFontMaster;
class TFontMasterReferenceList;
class TGlyphContainer;
class TGlyphLayerMaster;
class TOpenTypeFeatureSet;
class TOTGPOSAnchor;
class TOTGPOSAnchorList;
class TVarAnchorLayerInstance;
class TVarAnchorSet;
class TVarAnchorSetList;
struct TCM;
struct TDoubleRect;
struct TMarkAnchorClasses;

// The anchors of one glyph.
class TAnchorContainer {
public:
    TAnchorContainer(TOpenTypeFeatureSet* aFeatureSet, TGlyphContainer* aGlyph);
    ~TAnchorContainer();
    TAnchorContainer(const TAnchorContainer&) = delete;
    TAnchorContainer& operator=(const TAnchorContainer&) = delete;

    // One per anchored glyph: as the anchors, from the per-thread block storage.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    TGlyphContainer* Glyph() const { return fGlyph; }
    TVarAnchorSetList* AnchorSets() const { return &fVarAnchorSetList; }
    // The glyph's set of a class and side (aMark: the mark side, or entry for the cursive class); nullptr
    // when it has none.
    TVarAnchorSet* FindAnchorSet(const TAnchorClass* aClass, bool aMark) const;
    // The glyph's sets of both classes on that side exist and hold matching anchors at the default
    // master.
    bool DefaultAnchorsMatch(TAnchorClass* aClassA, TAnchorClass* aClassB, bool aMark) const;

private:
    friend class TGlyphAnchors;

    TOpenTypeFeatureSet* fFeatureSet;
    TGlyphContainer* fGlyph;
    mutable TVarAnchorSetList fVarAnchorSetList;
    // The container's position in the store while the store's positions are valid.
    mutable int32_t fIndex = -1;
};

class TGlyphAnchors : public TObjectList<TAnchorContainer> {
public:
    explicit TGlyphAnchors(TOpenTypeFeatureSet* aFeatureSet);
    ~TGlyphAnchors() override;

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    TFontContainer* FontContainer() const;
    TAnchorClassList* AnchorClasses() const;
    // -1: the entry/exit class; below: that further cursive class (made when the list lacks it);
    // otherwise the class at that position (the list's range error outside).
    TAnchorClass* AnchorClassById(int32_t aId) const;

    // ---- lookups and creation

    // The container's position, -1 when the glyph has none.
    int32_t IndexOfGlyph(const TGlyphContainer* aGlyph) const;
    TAnchorContainer* ByGlyph(const TGlyphContainer* aGlyph) const;
    bool FindByGlyph(const TGlyphContainer* aGlyph, TVarAnchorSetList*& aVarAnchorSetList) const;
    TVarAnchorSetList* ForceByGlyph(TGlyphContainer* aGlyph);
    TVarAnchorSet* FindAnchorSet(const TGlyphContainer* aGlyph, const TAnchorClass* aClass, bool aMark) const;
    TVarAnchorSet* FindAnchorSet(const TBaseGlyphLayer* aGlyphLayer, int32_t aAnchorClassId,
                                 bool aMark) const;
    TVarAnchorSet* FindAnchorSetBase(const TGlyphContainer* aGlyph, const TAnchorClass* aClass) const;
    TVarAnchorSet* FindAnchorSetMark(const TGlyphContainer* aGlyph, const TAnchorClass* aClass) const;
    TVarAnchorSet* FindAnchorSetEntry(const TGlyphContainer* aGlyph) const;
    TVarAnchorSet* FindAnchorSetExit(const TGlyphContainer* aGlyph) const;
    TVarAnchorSet* ForceAnchorSet(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark);
    TVarAnchorSet* ForceAnchorSetEntry(TGlyphContainer* aGlyph);
    TVarAnchorSet* ForceAnchorSetExit(TGlyphContainer* aGlyph);
    // True when aGlyph has an anchor set of aClass on that side.
    bool FindAnchor(const TGlyphContainer* aGlyph, const TAnchorClass* aClass, bool aMark) const;
    // The anchor in that slot of the set's layer of that master, NULL anchors included; nullptr when
    // container, set, layer or slot is missing.
    TOTGPOSAnchor* FindAnchor(const TGlyphContainer* aGlyph, const TAnchorClass* aClass, bool aMark,
                              int32_t aComponentIndex, const TBaseLayer* aLayer) const;
    TOTGPOSAnchor* FindAnchor(const TGlyphContainer* aGlyph, int32_t aAnchorClassId, bool aMark,
                              int32_t aComponentIndex, const TBaseLayer* aLayer) const;
    TOTGPOSAnchor* FindEntry(const TGlyphContainer* aGlyph, const TBaseLayer* aLayer) const;
    TOTGPOSAnchor* FindExit(const TGlyphContainer* aGlyph, const TBaseLayer* aLayer) const;
    TOTGPOSAnchorList* FindBaseAnchors(const TGlyphContainer* aGlyph, const TAnchorClass* aClass,
                                       const TBaseLayer* aLayer) const;
    // The master's anchor list, creating container, set and an empty layer as needed.
    TOTGPOSAnchorList* ForceAnchors(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark,
                                    TFontMaster* aMaster);
    // A valid anchor in the slot, (0, 0) when new.
    TOTGPOSAnchor* ForceAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark,
                               int32_t aComponentIndex, TFontMaster* aMaster);
    TOTGPOSAnchor* ForceAnchor(TGlyphLayerMaster* aGlyphLayer, TAnchorClass* aClass, bool aMark,
                               int32_t aComponentIndex);
    TOTGPOSAnchor* ForceEntry(TGlyphContainer* aGlyph, TFontMaster* aLayer);
    TOTGPOSAnchor* ForceExit(TGlyphContainer* aGlyph, TFontMaster* aLayer);
    // The set's anchors at that layer's location; an instance owning an empty layer when the glyph has
    // no such set. Never nullptr.
    std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededEx(const TGlyphContainer* aGlyph,
                                                              const TAnchorClass* aClass, bool aMark,
                                                              TBaseLayer* aLayer) const;
    // InstanceNeededEx made in aInstance (which the caller keeps while it reads the anchors) rather than
    // on the heap: shaping asks it twice for every mark it attaches.
    void MakeInstance(std::optional<TVarAnchorLayerInstance>& aInstance, const TGlyphContainer* aGlyph,
                      const TAnchorClass* aClass, bool aMark, TBaseLayer* aLayer) const;
    std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededEntry(const TGlyphContainer* aGlyph,
                                                                 TBaseLayer* aLayer) const;
    std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededExit(const TGlyphContainer* aGlyph,
                                                                TBaseLayer* aLayer) const;
    // The glyph has a set of type atMark.
    bool GlyphHasMarkAnchors(TGlyphContainer* aGlyph) const;
    void CollectMasters(const TGlyphContainer* aGlyph, TFontMasterReferenceList& aFontMasters) const;

    // ---- editing

    // With a layer of that master: the slot becomes NULL, the glyph's sets are compacted (the container
    // goes when nothing is left) and the glyph is told its anchors changed.
    void DeleteAnchor(TGlyphContainer* aGlyph, TAnchorClass* aClass, bool aMark, int32_t aComponentIndex,
                      const TBaseLayer* aActiveLayer);
    void DeleteByGlyph(const TGlyphContainer* aGlyph);
    // Frees the containers of glyphs marked for deletion.
    void DeleteMarkedGlyphs();
    // Every glyph drops its sets of aClass, then CompactAll.
    void DeleteClassReferences(TAnchorClass* aClass);
    void DeleteMaster(TFontMaster* aFontMaster);
    void DeleteVarLayers();
    // Sets of class aOld become aNew; of several sets of aNew on one side the latest in the list stays.
    void ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew);
    void LockAnchors(const TGlyphContainer* aGlyph, bool aLock);
    void RemoveInheritedAnchors(const TGlyphContainer* aGlyph);
    void ReferenceAnchor(const TGlyphContainer* aGlyph, const TAnchorClass* aClass, bool aMark,
                         int32_t aComponentIndex);
    void ClearReferences();
    void ClearInternalFlags();
    // The anchors of that layer (inherited ones only while the glyph positions its members itself).
    void TransMatrix(const TGlyphContainer* aGlyph, const TBaseLayer* aLayer, const TCM& aMatrix);
    // Drops the glyph's selected anchors that are not valid anchors in that layer.
    void ValidateSelection(TGlyphContainer* aGlyph, const TBaseLayer* aLayer);
    bool AnchorsInRectangle(const TBaseGlyphLayer* aGlyphLayer, const TDoubleRect& aRect,
                            TAnchorSelection* aAnchors) const;
    // From the last container to the first: compacts its sets and frees it when none is left.
    void CompactAll();
    // Containers by ascending glyph index, then every set list by class id (list quicksort).
    void SortEx();

    // ---- masters

    void ForceDefault(TFontMaster* aMaster);
    void ForceIntersections();
    void Reinterpolate(TFontMaster* aFontMaster);
    // Copies the anchors of aSrcMaster in aSource into aDstMaster here, glyphs matched by name.
    void ImportMaster(TFontMaster* aDstMaster, const TGlyphAnchors& aSource, TFontMaster* aSrcMaster);

    // ---- whole store

    // Copies every glyph's anchor sets, finding each glyph by its glyph index in this store's font.
    void Assign(const TGlyphAnchors& aSource);
    // As Assign, but a glyph that already has anchors merges the source's sets into them.
    void Merge(const TGlyphAnchors& aSource);

    // ---- composite auto-attachment

    void AssignKnownBaseMarks(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo, int32_t aComponentIndex,
                              int32_t aOffsetX, int32_t aOffsetY, TFontMaster* aMaster);
    void AssignKnownMarkMarksCool(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo,
                                  TAnchorClass* aAnchorClass, int32_t aComponentIndex);
    void AssignKnownCursiveEntry(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo, int32_t aOffsetX,
                                 int32_t aOffsetY, TFontMaster* aLayer);
    void AssignKnownCursiveExit(TGlyphContainer* aGlyphFrom, TGlyphContainer* aGlyphTo, int32_t aOffsetX,
                                int32_t aOffsetY, TFontMaster* aLayer);
    // The most important class shared by the mark's mark sets and the base's base sets; compacts both
    // glyphs' sets first.
    TAnchorClass* GetBestMarkAnchorClass(int32_t aMasterCodePoint, TGlyphContainer* aGlyphBase,
                                         TGlyphContainer* aGlyphMark);
    TMarkAnchorClasses GetMarkAnchorClassesFallback(const TGlyphContainer* aGlyph) const;

    // ---- streams

    void SaveToProjectStream(TStream& aStream) const;
    // Empties the store, then reads the project form.
    void LoadFromStreamQM14(TStream& aStream);
    void SaveToUndoStream(TStream& aStream) const;
    void LoadFromUndoStream(TStream& aStream);
    void SaveToUndoStreamMasters(TStream& aStream) const;
    void LoadFromUndoStreamMasters(TStream& aStream);
    void SaveToUniversalStream(TStream& aStream, const TGlyphContainer* aGlyph) const;
    void LoadFromUniversalStream(TStream& aStream, TGlyphContainer* aGlyph, double aScale);
    void SaveToUniversalStreamInstance(TStream& aStream, const TGlyphContainer* aGlyph,
                                       TBaseLayer* aBaseLayer) const;
    void LoadFromUniversalStreamInstance(TStream& aStream, TGlyphContainer* aGlyph, double aScale,
                                         TFontMaster* aBaseLayer);

protected:
    void Notify(TAnchorContainer* const& aItem, TCollectionNotification aAction) override;

private:
    // The copy of one set of another font's store: the class by name, the cursive class to ours.
    TAnchorClass* TargetClassOf(const TAnchorClass* aSourceClass);
    // The glyph of this font at aIndex (the list's range error outside it).
    TGlyphContainer* GlyphAt(int32_t aIndex) const;
    // The font's master at aIndex, or the default master for nullptr.
    TFontMaster* MasterOrDefault(TFontMaster* aMaster) const;
    const TBaseLayer* LayerOrDefault(const TBaseLayer* aLayer) const;
    // Copies one valid source anchor into the target slot during auto-attachment.
    static void CopyAutoAttached(TOTGPOSAnchor& aSource, TOTGPOSAnchor& aTarget, int32_t aOffsetX,
                                 int32_t aOffsetY);
    void CompactGlyph(const TGlyphContainer* aGlyph);
    void WriteContainers(TStream& aStream, bool aPendingDeletionOnly) const;
    void ReadContainers(TStream& aStream, const char16_t* aWhat);
    void RebuildPositions() const;

    TOpenTypeFeatureSet* fFeatureSet;
    std::unordered_map<const TGlyphContainer*, TAnchorContainer*> fByGlyph;
    // The containers' positions are renumbered on the first IndexOfGlyph after a change of order.
    mutable bool fPositionsValid = true;
};

} // namespace qm
