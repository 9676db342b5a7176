#pragma once
// The variable anchor: TVarAnchorLayers holds, for each master with values of its own, one layer (a
// TOTGPOSAnchorList of that master, one slot per ligature component). Positions at a location without a
// layer (another master, an intermediate layer, a named instance) are interpolated on demand into a
// temporary layer that a TVarAnchorLayerInstance owns. The same type serves the anchor sets of glyphs
// and the anchor values of the positioning lookups.
//
// At most one layer per master is created by these operations (they look the master up first); layer
// order is creation order. Masters are reached through the feature set's font.
//
// Project form (little-endian): int32 layer count, then per layer the int32 master index and the anchor
// list in its QM14 form. Universal form of one layer: int32 slot count, per slot a present byte (1 for a
// valid anchor, 0 for a NULL slot) and, when present, int32 x and int32 y.

#include "fontdata/kinds/glyph_command_options.h"
#include "foundation/base_object.h"
#include "geometry/point_blocks.h"
#include "outline/gpos_anchor.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

class TBaseLayer;
class TFontMaster;
class TFontMasters;
class TFontMasterReferenceList;
class TOpenTypeFeatureSet;
class TStream;
class TVarTuple;
class TVariationAxes;
class TVarAnchorLayers;

class TVarAnchorLayerMaster : public TObjectEx {
    QM_CLASS(TVarAnchorLayerMaster, TObjectEx)
public:
    TVarAnchorLayerMaster();
    ~TVarAnchorLayerMaster() override;
    TVarAnchorLayerMaster(const TVarAnchorLayerMaster&) = delete;
    TVarAnchorLayerMaster& operator=(const TVarAnchorLayerMaster&) = delete;

    // One layer per anchor set and master: as the anchors, from the per-thread block storage.
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    // The design-space layer the anchors belong to; abstract here (EAbstractError).
    virtual TBaseLayer* BaseLayer() const;
    TOTGPOSAnchorList* Anchors() const { return &fAnchors; }

    void SaveToUniversalStream(TStream& aStream) const;
    // Present anchor i goes to slot i with both coordinates multiplied by aScale and rounded (ties to
    // even); absent slots are left as they are.
    void LoadFromUniversalStream(TStream& aStream, double aScale);

private:
    // Held in the layer itself: a font has a layer per anchor set and master, each one allocation less.
    mutable TOTGPOSAnchorList fAnchors;
};

class TVarAnchorLayerPrimary : public TVarAnchorLayerMaster {
    QM_CLASS(TVarAnchorLayerPrimary, TVarAnchorLayerMaster)
public:
    explicit TVarAnchorLayerPrimary(TFontMaster* aMaster);
    TBaseLayer* BaseLayer() const override;

    TFontMaster* fMaster;
    // Set while the layer is rebuilt from the other masters: the interpolator passes it over.
    bool fIgnore = false;
};

class TVarAnchorLayerIntermediate : public TVarAnchorLayerMaster {
    QM_CLASS(TVarAnchorLayerIntermediate, TVarAnchorLayerMaster)
public:
    explicit TVarAnchorLayerIntermediate(const TVarTuple& aTuple);
    ~TVarAnchorLayerIntermediate() override;
    TBaseLayer* BaseLayer() const override;

private:
    std::unique_ptr<TBaseLayer> fLayer;
};

// Every temporary interpolated layer.
class TVarAnchorLayerInterpolated : public TVarAnchorLayerIntermediate {
    QM_CLASS(TVarAnchorLayerInterpolated, TVarAnchorLayerIntermediate)
public:
    using TVarAnchorLayerIntermediate::TVarAnchorLayerIntermediate;
};

// The anchors to use at one location: a master's own layer (not owned) or a temporary interpolated one
// (owned). The caller frees the instance.
class TVarAnchorLayerInstance : public TObjectEx {
    QM_CLASS(TVarAnchorLayerInstance, TObjectEx)
public:
    // The master's own layer when aLayer is enabled and its layer holds a valid anchor; otherwise an
    // owned layer interpolated at aLayer's location. aLayer nullptr: the font's default master.
    TVarAnchorLayerInstance(const TVarAnchorLayers& aLayers, TBaseLayer* aLayer);
    // An owned, empty interpolated layer at aLayer's location: a location without anchors.
    explicit TVarAnchorLayerInstance(TBaseLayer* aLayer);
    ~TVarAnchorLayerInstance() override;

    TVarAnchorLayerMaster* Layer() const { return fLayer; }
    bool OwnsLayer() const { return fOwnsLayer; }
    TOTGPOSAnchorList* Anchors() const;

private:
    bool fOwnsLayer = false;
    TVarAnchorLayerMaster* fLayer = nullptr;
};

class TVarAnchorLayers : public TObjectList<TVarAnchorLayerPrimary> {
public:
    explicit TVarAnchorLayers(TOpenTypeFeatureSet* aFeatureSet);

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    // The font's masters and axes; nullptr without a font.
    TFontMasters* FontMasters() const;
    TVariationAxes* VariationAxes() const;

    TVarAnchorLayerPrimary* FindByLayer(const TBaseLayer* aLayer) const;
    // The default master's layer, else the first; nullptr for an empty list.
    TVarAnchorLayerPrimary* DefaultMaster() const;
    // The master's layer; a new one is appended when missing, filled with the master's interpolated
    // anchors when aInterpolate and the list is not empty.
    TVarAnchorLayerPrimary* ForceMaster(TFontMaster* aMaster, bool aInterpolate);
    // The layer of the font's master at aIndex (found or created empty); outside the master list the
    // list's range error.
    TVarAnchorLayerPrimary* ForceMasterByIndex(int32_t aIndex);
    void ForceDefault(TFontMaster* aMaster);
    // A layer interpolated from the existing ones for every font master without one; new layers do not
    // feed each other.
    void ForceIntersections();
    TVarAnchorLayerPrimary* Reinterpolate(TFontMaster* aFontMaster);
    std::unique_ptr<TVarAnchorLayerInstance> InstanceNeededEx(TBaseLayer* aLayer) const;
    void DeleteMaster(TFontMaster* aFontMaster);
    void DeleteVarLayers();
    void SetEmpty() { Clear(); }
    bool IsNull() const { return Count() == 0; }
    // Compacts every layer's slots, then drops the layers left without any.
    void Compact();
    bool ContainsAnchor(int32_t aComponentIndex) const;
    int32_t MaxComponents() const;
    bool SameX(int32_t aComponentIndex, int32_t& aValue) const;
    bool SameY(int32_t aComponentIndex, int32_t& aValue) const;
    // Same layer count and matching anchor lists position by position (masters are not compared).
    bool SameEx(const TVarAnchorLayers& aOther) const;
    // This single-component anchor equals slot aComponentIndex of aOther in every master of either.
    bool MatchesComponent(const TVarAnchorLayers& aOther, int32_t aComponentIndex) const;
    // Layers matched by master index in this font.
    void Assign(const TVarAnchorLayers& aSource);
    void AssignToComponent(const TVarAnchorLayers& aSource, int32_t aComponentIndex);
    void CollectMasters(TFontMasterReferenceList& aFontMasters) const;
    // drAll also for a list without layers.
    TDeleteRange ContainsMasterMarkedForDeletion() const;
    void LockAnchors(bool aLock);
    void ReferenceAnchor(int32_t aComponentIndex);
    void RemoveInheritedAnchors();
    void ClearInternalFlags();
    void ClearReferences();

    // Removes all layers, then appends each record's slots to the layer of its master.
    void LoadFromStreamQM14(TStream& aStream);
    void SaveToProjectStream(TStream& aStream) const;

private:
    bool SameCoordinate(int32_t aComponentIndex, int32_t& aValue, bool aX) const;
    // aMaster, or the font's default master for nullptr.
    TBaseLayer* LayerOrDefault(TBaseLayer* aLayer) const;
    friend class TVarAnchorLayerInstance;

    TOpenTypeFeatureSet* fFeatureSet;
};

} // namespace qm
