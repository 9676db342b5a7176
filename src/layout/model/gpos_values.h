#pragma once
// GPOS adjustments: the value of one ValueRecord (TOTGPOSValue), its ValueFormat bits, and the values of
// one adjustment per font master (TGPOSValueLayers) with the interpolator that gives the value anywhere
// in the design space.
//
// A binary ValueRecord holds the int16 fields of its ValueFormat bits 0-3, then the uint16 offsets of
// bits 4-7 (device tables, relative to the subtable). In a variable font a device offset may point to a
// VariationIndex table (outer index, inner index, DeltaFormat 0x8000), whose deltas from the font's item
// variation store give the value at every master. Hinting device tables are dropped.
//
// Values are int16: setting one outside that range raises; the sums that a variable font's deltas give
// saturate at the int16 range and are reported as a warning.

#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/kinds/glyph_command_options.h"
#include "foundation/base_object.h"
#include "geometry/point_blocks.h"
#include "layout/model/layout_edit_stamp.h"
#include "rtl/lists.h"
#include "rtl/sets.h"
#include "variation/base_layers.h"
#include "variation/interpolator_base.h"
#include "variation/variation_regions.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class TBaseLayer;
class TFontMaster;
class TFontMasters;
class TOpenTypeFeatureSet;
class TStream;

enum class TValueFormat : uint8_t {
    vfXPlacement,
    vfYPlacement,
    vfXAdvance,
    vfYAdvance,
    vfXPlaDevice,
    vfYPlaDevice,
    vfXAdvDevice,
    vfYAdvDevice,
    vfReserved
};
using TValueFormats = TSet<TValueFormat>;

// The 16-bit ValueFormat word of a set (bit k = member k), and back (bits 0-7).
uint16_t ValueFormatsToWord(const TValueFormats& aFormats);
TValueFormats ValueFormatsFromWord(uint16_t aWord);
// "[XPlacement,XAdvance]" for the word 5; "[]" without bits 0-7.
std::u16string ValueFormatToString(uint16_t aFormat);
// 2 bytes per set bit among bits 0-7.
int32_t GetValueRecordSize(uint16_t aFormat);

// One int16 field of a value. Reading it is reading the number; a write that changes it moves the GPOS
// value stamp on, so that an answer shaping keeps from line to line about the values is worked out again
// however the field was written. Making a value (a copy) is no write.
class TGPOSValueField {
public:
    constexpr TGPOSValueField() = default;
    constexpr TGPOSValueField(int16_t aValue) : fValue(aValue) {}
    constexpr TGPOSValueField(const TGPOSValueField&) = default;
    TGPOSValueField& operator=(const TGPOSValueField& aOther) {
        Set(aOther.fValue);
        return *this;
    }
    TGPOSValueField& operator=(int16_t aValue) {
        Set(aValue);
        return *this;
    }
    constexpr operator int16_t() const { return fValue; }
    constexpr int16_t Get() const { return fValue; }

private:
    void Set(int16_t aValue) {
        if (aValue != fValue) {
            fValue = aValue;
            NoteGPOSValueEdit();
        }
    }
    int16_t fValue = 0;
};

class TOTGPOSValue : public TObjectEx {
    QM_CLASS(TOTGPOSValue, TObjectEx)
public:
    TOTGPOSValue() = default;
    // A plain value: the shaping run and the test lookups hold and pass copies.
    TOTGPOSValue(const TOTGPOSValue&) = default;
    TOTGPOSValue& operator=(const TOTGPOSValue&) = default;
    ~TOTGPOSValue() override;

    // A font's pair subtables make a value per pair, side and master: they take the per-thread block
    // storage of the outline points rather than one heap request each (as their layers and lists do).
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    void Assign(const TOTGPOSValue& aValue);
    void Clear();
    bool Empty() const { return fXPlacement == 0 && fYPlacement == 0 && fXAdvance == 0 && fYAdvance == 0; }
    // False for a null value.
    bool Matches(const TOTGPOSValue* aValue) const;
    bool HasEqualValues(const TOTGPOSValue& aValue, int32_t aMaxDiff) const;
    // Bits 0-3 of the fields that are not 0.
    TValueFormats ValueFormats() const;
    // The field of vfXPlacement .. vfYAdvance; 0 for every other member.
    int16_t ValueByFormat(TValueFormat aValueFormat) const;
    // Stores aValue into the selected field; a value outside int16 raises and changes nothing.
    void SetValueByFormat(TValueFormat aValueFormat, int32_t aValue);
    // "no change", "xy (10, 0) wh (50, 0)" and the like.
    std::u16string ToInfoString() const;
    // Four little-endian int16: XPlacement, YPlacement, XAdvance, YAdvance.
    void SaveToStreamQM14(TStream& aStream) const;
    void LoadFromStreamQM14(TStream& aStream);

    TGPOSValueField fXPlacement;
    TGPOSValueField fYPlacement;
    TGPOSValueField fXAdvance;
    TGPOSValueField fYAdvance;
};

// A VariationIndex table met while a ValueRecord is read: its indexes and the device field it came from.
class TVarValValueRecord : public TVarValueRecord {
    QM_CLASS(TVarValValueRecord, TVarValueRecord)
public:
    TValueFormat ValueFormat = TValueFormat::vfXPlaDevice;
};

class TGPOSValueLayerMaster : public TObjectEx {
    QM_CLASS(TGPOSValueLayerMaster, TObjectEx)
public:
    TGPOSValueLayerMaster();
    ~TGPOSValueLayerMaster() override;
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }
    // The layer whose tuple is the value's location. Abstract here.
    virtual TBaseLayer* BaseLayer() const;
    void Clear() { fValue->Clear(); }
    TOTGPOSValue* Value() const { return fValue.get(); }

    // Made with the layer and never replaced: the layer's value is changed in place.
    const std::unique_ptr<TOTGPOSValue> fValue;
};

class TGPOSValueLayerMasterPrimary : public TGPOSValueLayerMaster {
    QM_CLASS(TGPOSValueLayerMasterPrimary, TGPOSValueLayerMaster)
public:
    explicit TGPOSValueLayerMasterPrimary(TFontMaster* aMaster) : fMaster(aMaster) {}
    ~TGPOSValueLayerMasterPrimary() override;
    TBaseLayer* BaseLayer() const override;
    void Assign(const TGPOSValueLayerMasterPrimary& aSource);

    TFontMaster* fMaster = nullptr;
    bool fIgnore = false;
};

class TGPOSValueLayerIntermediate : public TGPOSValueLayerMaster {
    QM_CLASS(TGPOSValueLayerIntermediate, TGPOSValueLayerMaster)
public:
    explicit TGPOSValueLayerIntermediate(const TVarTuple& aTuple);
    ~TGPOSValueLayerIntermediate() override;
    TBaseLayer* BaseLayer() const override { return fLayer.get(); }

    std::unique_ptr<TBaseLayer> fLayer;
};

class TGPOSValueLayerInterpolated : public TGPOSValueLayerIntermediate {
    QM_CLASS(TGPOSValueLayerInterpolated, TGPOSValueLayerIntermediate)
public:
    using TGPOSValueLayerIntermediate::TGPOSValueLayerIntermediate;
    ~TGPOSValueLayerInterpolated() override;
};

class TGPOSValueLayers;

// A temporary view of the value at one layer: a master's own layer, or one interpolated for it.
class TGPOSLayerInstance : public TObjectEx {
    QM_CLASS(TGPOSLayerInstance, TObjectEx)
public:
    TGPOSLayerInstance(TGPOSValueLayers* aLayers, TBaseLayer* aLayer);
    ~TGPOSLayerInstance() override;
    TGPOSValueLayerMaster* Layer() const { return fLayer; }

    bool fOwnsLayer = false;
    TGPOSValueLayerMaster* fLayer = nullptr;
};

// The list of TGPOSValueLayers: two for each kerning pair, so its item storage is taken as the layers
// themselves are.
using TGPOSValueLayerList =
    TObjectList<TGPOSValueLayerMasterPrimary, TPointBlockAllocator<TGPOSValueLayerMasterPrimary*>>;

// The per-master values of one adjustment.
class TGPOSValueLayers : public TGPOSValueLayerList {
public:
    // aFeatureSet (not owned) leads to the font: its masters, axes and item variation store.
    explicit TGPOSValueLayers(TObjectEx* aFeatureSet);
    ~TGPOSValueLayers() override;
    static void* operator new(std::size_t aSize) { return TakePointBlock(aSize); }
    static void operator delete(void* aBlock, std::size_t aSize) noexcept { FreePointBlock(aBlock, aSize); }

    TGPOSValueLayerMasterPrimary* AddMaster(TFontMaster* aMaster);
    TGPOSValueLayerMasterPrimary* FindByLayer(const TBaseLayer* aLayer) const;
    // The default master's layer, else the first; null for an empty set.
    TGPOSValueLayerMasterPrimary* DefaultMaster() const;
    TGPOSValueLayerMasterPrimary* ForceMaster(TFontMaster* aMaster, bool aInterpolate);
    void ForceDefault(TFontMaster* aMaster);
    void ForceIntersections();
    TGPOSValueLayerMasterPrimary* Reinterpolate(TFontMaster* aFontMaster);
    std::unique_ptr<TGPOSLayerInstance> InstanceNeededEx(TBaseLayer* aLayer);
    void DeleteMaster(TFontMaster* aFontMaster);
    void DeleteVarLayers();
    void SetEmpty();
    void ClearValues();
    void LayersToDefault();
    bool AllEmpty() const;
    // The default's value bits, plus the device bit of every field some layer changes.
    TValueFormats GetValueFormats() const;
    bool Matches(const TGPOSValueLayers& aOther) const;
    TDeleteRange ContainsMasterMarkedForDeletion() const;
    void Assign(const TGPOSValueLayers& aSource);
    // Assign with the masters of both fonts (Masters of this set and of aSource) already looked up, as a
    // copy of thousands of pairs does once.
    void Assign(const TGPOSValueLayers& aSource, TFontMasters* aMasters, TFontMasters* aSourceMasters);
    // The masters of the font of the feature set; null without one.
    TFontMasters* Masters() const;
    // Reads one binary ValueRecord of format aFields at the stream position; device offsets are
    // relative to aParentTableStartPos. Leaves the stream right behind the record.
    void ReadValueRecord(TStream& aStream, int64_t aParentTableStartPos, uint16_t aFields);
    void SaveToStreamQM14(TStream& aStream) const;
    void LoadFromStreamQM14(TStream& aStream);
    void LoadFromStreamQM13(TStream& aStream);

    TOpenTypeFeatureSet* FeatureSet() const;

    TObjectEx* fFeatureSet = nullptr;

protected:
    // A layer coming or going is a change of the values.
    void Notify(TGPOSValueLayerMasterPrimary* const& aItem, TCollectionNotification aAction) override {
        NoteGPOSValueEdit();
        TGPOSValueLayerList::Notify(aItem, aAction);
    }

private:
    void InterpolateLayer(TGPOSValueLayerMaster& aLayer);
    void GenerateValue(TGPOSValueLayerMaster& aLayer);
};

// One master's deltas: x placement, y placement, x advance, y advance.
class TGPOSValueHeader : public TVarIntegerHeader {
    QM_CLASS(TGPOSValueHeader, TVarIntegerHeader)
public:
    using TVarIntegerHeader::TVarIntegerHeader;
    ~TGPOSValueHeader() override;

    void Apply(TSingleList& aDoubleList, const TVarTuple& aTuple, bool aAllowExtrapolation) const;
    void BuildDeltas(const TGPOSValueLayerMaster& aMasterDefault, const TGPOSValueLayerMaster& aMasterPeak);
    // The delta of the field a device member stands for; 0 for every other member.
    int32_t GetSingleValue(TValueFormat aValueFormat) const;
};

class TGPOSValueHeaders : public TObjectVarIntegerHeaderList<TGPOSValueHeader> {
public:
    explicit TGPOSValueHeaders(TObjectEx* aDefault);
    ~TGPOSValueHeaders() override;
    // aLayer's value := the default's plus the headers' sums at its location, each rounded once.
    void InterpolateFromDeltas(TGPOSValueLayerMaster& aLayer, bool aAllowExtrapolation) const;
};

class TGPOSValueInterpolator : public TGlyphLayerInterpolatorBase {
    QM_CLASS(TGPOSValueInterpolator, TGlyphLayerInterpolatorBase)
public:
    TGPOSValueInterpolator(TVariationAxes* aVariationAxes, TGPOSValueLayers* aLayers);
    ~TGPOSValueInterpolator() override;

    TFontMaster* GetDefaultMaster() override;
    void AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                         const TVarTuple& aEndTuple) override;
    void CollectMasters() override;
    void CombineHeaders() override;
    void Generate(TGPOSValueLayerMaster& aInstance) const;
    TGPOSValueHeaders* GPOSValueHeaders() const { return fGPOSValueHeaders.get(); }

    TGPOSValueLayers* fLayers = nullptr;
    std::unique_ptr<TGPOSValueHeaders> fGPOSValueHeaders;
};

} // namespace qm
