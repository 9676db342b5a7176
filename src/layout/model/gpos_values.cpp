/*
 * Keeps a GPOS adjustment as a list of layers, each with four values for a font master, and
 * calculates the values for places that have no layer. TGPOSValueLayers finds, adds and copies
 * layers and reads them from a binary value record or a project stream. For a missing layer,
 * TGPOSValueInterpolator turns the masters into headers of deltas and adds the scaled deltas to
 * the default layer's values. It must be constructed, then prepared, and can then generate several
 * layers. Masters and axes come from the font container behind the feature set, which may be nil.
 */
#include "layout/model/gpos_values.h"

#include "fontcontainer/font_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "layout/model/feature_set.h"
#include "layout/model/layout_table_records.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/item_variation_store.h"
#include "variation/layer_instances.h"
#include "variation/variable_font_subsets.h"

#include <array>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// The order of the four values is that of bits 0 to 3 of a value format; the device bit of a value
// stands four places higher. The loops below rely on this when they cast an index to a
// TValueFormat.
constexpr int32_t kValueFieldCount = 4;

const char16_t* const kValueFormatNames[] = {u"XPlacement", u"YPlacement", u"XAdvance",   u"YAdvance",
                                             u"XPlaDevice", u"YPlaDevice", u"XAdvDevice", u"YAdvDevice"};

// Any index other than 0 to 2 ends at YAdvance, so a -1 from FieldIndexOf has to be caught by the
// caller before it gets here.
TGPOSValueField* ValueField(TOTGPOSValue& aValue, int32_t aIndex) {
    switch (aIndex) {
    case 0:
        return &aValue.fXPlacement;
    case 1:
        return &aValue.fYPlacement;
    case 2:
        return &aValue.fXAdvance;
    default:
        return &aValue.fYAdvance;
    }
}

int16_t FieldOf(const TOTGPOSValue& aValue, int32_t aIndex) {
    // The cast lets reading share the one switch with writing; the field is only read through it.
    return *ValueField(const_cast<TOTGPOSValue&>(aValue), aIndex);
}

// The value field a member names: 0-3 for the value bits, the same for their device bits, -1 else.
int32_t FieldIndexOf(TValueFormat aValueFormat, bool aDevice) {
    const auto bit = static_cast<int32_t>(aValueFormat);
    if (aDevice) {
        // XAdvDevice is bit 6, so it gives 2 when a device member is asked for and -1 when a value
        // member is.
        return bit >= 4 && bit < 8 ? bit - 4 : -1;
    }
    return bit < 4 ? bit : -1;
}

// Clamps instead of raising: 32767 + 1 gives 32767 and sets the flag. The flag is overwritten on
// each call, so a caller that cares must look at it before the next one.
int16_t SaturatedInt16(int64_t aValue, bool& aSaturated) {
    aSaturated = aValue < std::numeric_limits<int16_t>::min() || aValue > std::numeric_limits<int16_t>::max();
    return ClampToInt16(aValue);
}

TFontContainer* FontOf(const TGPOSValueLayers& aLayers) {
    TOpenTypeFeatureSet* featureSet = aLayers.FeatureSet();
    return featureSet != nullptr ? featureSet->FontContainer() : nullptr;
}

TFontMasters* MastersOf(const TGPOSValueLayers& aLayers) {
    TFontContainer* font = FontOf(aLayers);
    return font != nullptr ? font->FontMasters() : nullptr;
}

TVariationAxes* AxesOf(const TGPOSValueLayers& aLayers) {
    TFontContainer* font = FontOf(aLayers);
    return font != nullptr ? font->VariationAxes() : nullptr;
}

} // namespace

uint16_t ValueFormatsToWord(const TValueFormats& aFormats) {
    uint16_t word = 0;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if (aFormats.Contains(static_cast<TValueFormat>(bit))) {
            word |= static_cast<uint16_t>(1u << bit);
        }
    }
    return word;
}

TValueFormats ValueFormatsFromWord(uint16_t aWord) {
    TValueFormats formats;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if ((aWord & (1u << bit)) != 0) {
            formats.Include(static_cast<TValueFormat>(bit));
        }
    }
    return formats;
}

// Names the set bits from the lowest up: 0x0005 gives "[XPlacement,XAdvance]" and 0 gives "[]".
// Bits above the low byte are passed over.
std::u16string ValueFormatToString(uint16_t aFormat) {
    std::u16string text;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if ((aFormat & (1u << bit)) != 0) {
            text += kValueFormatNames[bit];
            text += u',';
        }
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return u"[" + text + u"]";
}

// Two bytes for each of the low eight bits that is set, as values and device offsets are both
// 16-bit: 0x0044 (XAdvance and its device offset) gives 4. ReadValueRecord consumes exactly this
// many bytes.
int32_t GetValueRecordSize(uint16_t aFormat) {
    return 2 * std::popcount(static_cast<uint16_t>(aFormat & 0xFF));
}

// ---------------------------------------------------------------------------------------------------
// Values

TOTGPOSValue::~TOTGPOSValue() = default;

void TOTGPOSValue::Assign(const TOTGPOSValue& aValue) {
    fXPlacement = aValue.fXPlacement;
    fYPlacement = aValue.fYPlacement;
    fXAdvance = aValue.fXAdvance;
    fYAdvance = aValue.fYAdvance;
}

void TOTGPOSValue::Clear() {
    fXPlacement = fYPlacement = fXAdvance = fYAdvance = 0;
}

bool TOTGPOSValue::Matches(const TOTGPOSValue* aValue) const {
    return aValue != nullptr && HasEqualValues(*aValue, 0);
}

bool TOTGPOSValue::HasEqualValues(const TOTGPOSValue& aValue, int32_t aMaxDiff) const {
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        // The fields are subtracted as int, so even -32768 against 32767 gives a true difference
        // of 65535 and cannot wrap into the tolerance.
        if (std::abs(FieldOf(*this, k) - FieldOf(aValue, k)) > aMaxDiff) {
            return false;
        }
    }
    return true;
}

TValueFormats TOTGPOSValue::ValueFormats() const {
    TValueFormats formats;
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        if (FieldOf(*this, k) != 0) {
            formats.Include(static_cast<TValueFormat>(k));
        }
    }
    return formats;
}

int16_t TOTGPOSValue::ValueByFormat(TValueFormat aValueFormat) const {
    const int32_t k = FieldIndexOf(aValueFormat, false);
    return k < 0 ? 0 : FieldOf(*this, k);
}

void TOTGPOSValue::SetValueByFormat(TValueFormat aValueFormat, int32_t aValue) {
    // A device member names no plain value. It is ignored here before the range check, so it does
    // not raise even with a value that is too large.
    const int32_t k = FieldIndexOf(aValueFormat, false);
    if (k < 0) {
        return;
    }
    // A value that does not fit raises before anything is stored, so the field keeps its old
    // value. Interpolation and reading from a font clamp instead.
    if (aValue < std::numeric_limits<int16_t>::min() || aValue > std::numeric_limits<int16_t>::max()) {
        StaticClass().RaiseError(u"GPOS value %d does not fit in 16 bits.", {aValue});
    }
    *ValueField(*this, k) = static_cast<int16_t>(aValue);
}

std::u16string TOTGPOSValue::ToInfoString() const {
    if (Empty()) {
        return u"no change";
    }
    std::u16string text;
    if (fXPlacement != 0 || fYPlacement != 0) {
        text = Format(u"xy (%d, %d)", {fXPlacement.Get(), fYPlacement.Get()});
    }
    if (fXAdvance != 0 || fYAdvance != 0) {
        text += Format(u" wh (%d, %d)", {fXAdvance.Get(), fYAdvance.Get()});
    }
    // When no placement is set, the text starts with the blank that parts the two halves; it is
    // dropped here.
    const size_t first = text.find_first_not_of(u' ');
    return first == std::u16string::npos ? std::u16string() : text.substr(first);
}

// Eight bytes, the four values in index order, with no count or format word. LoadFromStreamQM14
// must keep the same order.
void TOTGPOSValue::SaveToStreamQM14(TStream& aStream) const {
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        StreamWriteSmallInt(aStream, FieldOf(*this, k));
    }
}

void TOTGPOSValue::LoadFromStreamQM14(TStream& aStream) {
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        *ValueField(*this, k) = StreamReadSmallInt(aStream);
    }
}

// ---------------------------------------------------------------------------------------------------
// Layers

TGPOSValueLayerMaster::TGPOSValueLayerMaster() : fValue(std::make_unique<TOTGPOSValue>()) {}

TGPOSValueLayerMaster::~TGPOSValueLayerMaster() = default;

TBaseLayer* TGPOSValueLayerMaster::BaseLayer() const {
    AbstractError();
}

TGPOSValueLayerMasterPrimary::~TGPOSValueLayerMasterPrimary() = default;

TBaseLayer* TGPOSValueLayerMasterPrimary::BaseLayer() const {
    return fMaster;
}

// The master is shared with the source, while the values are copied into this layer's own record,
// so later edits of one layer do not show in the other.
void TGPOSValueLayerMasterPrimary::Assign(const TGPOSValueLayerMasterPrimary& aSource) {
    fMaster = aSource.fMaster;
    fValue->Assign(*aSource.fValue);
}

TGPOSValueLayerIntermediate::TGPOSValueLayerIntermediate(const TVarTuple& aTuple)
    : fLayer(std::make_unique<TLayerInterpolated>(aTuple)) {}

TGPOSValueLayerIntermediate::~TGPOSValueLayerIntermediate() = default;

TGPOSValueLayerInterpolated::~TGPOSValueLayerInterpolated() = default;

// Gives the values at a layer's place, either by pointing at an existing layer or by calculating a
// temporary one. A nil argument leaves the instance without a layer, which InterpolateLayer checks
// for.
TGPOSLayerInstance::TGPOSLayerInstance(TGPOSValueLayers* aLayers, TBaseLayer* aLayer) {
    if (aLayer == nullptr || aLayers == nullptr) {
        return;
    }
    // The stored values of a disabled layer are not used, even where the list has them. It gets
    // values calculated from the enabled masters, since CollectMasters leaves disabled ones out
    // too.
    if (aLayer->Enabled()) {
        fLayer = aLayers->FindByLayer(aLayer);
    }
    if (fLayer != nullptr) {
        return;
    }
    fOwnsLayer = true;
    auto* layer = new TGPOSValueLayerInterpolated(*aLayer->Tuple());
    fLayer = layer;
    TGPOSValueInterpolator interpolator(AxesOf(*aLayers), aLayers);
    interpolator.Prepare();
    interpolator.Generate(*layer);
}

TGPOSLayerInstance::~TGPOSLayerInstance() {
    // Only a calculated layer is deleted. One found by FindByLayer belongs to the list, and
    // deleting it would leave the list with a dangling entry.
    if (fOwnsLayer) {
        delete fLayer;
    }
}

TGPOSValueLayers::TGPOSValueLayers(TObjectEx* aFeatureSet)
    : TGPOSValueLayerList(true), fFeatureSet(aFeatureSet) {}

TGPOSValueLayers::~TGPOSValueLayers() = default;

TOpenTypeFeatureSet* TGPOSValueLayers::FeatureSet() const {
    // An object of another class gives nil here, and so nil for the font, masters and axes that
    // are reached through it.
    return dynamic_cast<TOpenTypeFeatureSet*>(fFeatureSet);
}

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::AddMaster(TFontMaster* aMaster) {
    auto layer = std::make_unique<TGPOSValueLayerMasterPrimary>(aMaster);
    TGPOSValueLayerMasterPrimary* result = layer.get();
    Add(std::move(layer));
    return result;
}

// Compares by identity, not by place in the design space: another master with an equal tuple is
// not found. A nil argument finds a layer that has no master.
TGPOSValueLayerMasterPrimary* TGPOSValueLayers::FindByLayer(const TBaseLayer* aLayer) const {
    for (TGPOSValueLayerMasterPrimary* layer : *this) {
        if (layer->fMaster == aLayer) {
            return layer;
        }
    }
    return nullptr;
}

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::DefaultMaster() const {
    // A lone layer is the answer whichever master it has: its master need not be asked.
    if (Count() == 1) {
        return Items(0);
    }
    for (TGPOSValueLayerMasterPrimary* layer : *this) {
        if (layer->fMaster != nullptr && layer->fMaster->IsDefault()) {
            return layer;
        }
    }
    // Without a layer for the default master, the first one serves as the base. Only an empty list
    // gives nil.
    return Count() > 0 ? Items(0) : nullptr;
}

// Copies the values that hold at the layer's place into it. The base layer must be one the
// instance can resolve; with nil the values stay as they are.
void TGPOSValueLayers::InterpolateLayer(TGPOSValueLayerMaster& aLayer) {
    TGPOSLayerInstance instance(this, aLayer.BaseLayer());
    if (instance.Layer() != nullptr && instance.Layer() != &aLayer) {
        aLayer.fValue->Assign(*instance.Layer()->fValue);
    }
}

// Always calculates, with no look for an existing layer of the same master as InterpolateLayer
// has.
void TGPOSValueLayers::GenerateValue(TGPOSValueLayerMaster& aLayer) {
    TGPOSValueInterpolator interpolator(AxesOf(*this), this);
    interpolator.Prepare();
    interpolator.Generate(aLayer);
}

// Returns the master's layer and adds one if there is none, so repeated calls do not make
// duplicates. A new layer has the values of the interpolation only when that is asked for and the
// list has something to interpolate from; otherwise it keeps the fresh record's values.
TGPOSValueLayerMasterPrimary* TGPOSValueLayers::ForceMaster(TFontMaster* aMaster, bool aInterpolate) {
    if (TGPOSValueLayerMasterPrimary* found = FindByLayer(aMaster)) {
        return found;
    }
    auto layer = std::make_unique<TGPOSValueLayerMasterPrimary>(aMaster);
    if (aInterpolate && Count() > 0) {
        // The values are calculated before the layer is added. In the list already, it would be
        // found as the answer for its own master and its unset values would take part.
        InterpolateLayer(*layer);
    }
    TGPOSValueLayerMasterPrimary* result = layer.get();
    Add(std::move(layer));
    return result;
}

void TGPOSValueLayers::ForceDefault(TFontMaster* aMaster) {
    if (FindByLayer(aMaster) != nullptr) {
        return;
    }
    auto layer = std::make_unique<TGPOSValueLayerMasterPrimary>(aMaster);
    // Calculated ahead of Add, so that the new layer does not count as one of the masters it is
    // derived from.
    GenerateValue(*layer);
    Add(std::move(layer));
}

// Gives every master of the font a layer. One interpolator, made when the first gap is met, serves
// all of them: its masters were collected before any layer was added, so layers made in this loop
// do not influence one another, and a list without gaps costs no preparation.
void TGPOSValueLayers::ForceIntersections() {
    TFontMasters* masters = MastersOf(*this);
    if (masters == nullptr) {
        return;
    }
    std::unique_ptr<TGPOSValueInterpolator> interpolator;
    for (int32_t i = 0; i < masters->Count(); ++i) {
        TFontMaster* master = masters->Items(i);
        if (FindByLayer(master) != nullptr) {
            continue;
        }
        if (!interpolator) {
            interpolator = std::make_unique<TGPOSValueInterpolator>(AxesOf(*this), this);
            interpolator->Prepare();
        }
        auto layer = std::make_unique<TGPOSValueLayerMasterPrimary>(master);
        interpolator->Generate(*layer);
        Add(std::move(layer));
    }
}

TGPOSValueLayerMasterPrimary* TGPOSValueLayers::Reinterpolate(TFontMaster* aFontMaster) {
    if (TGPOSValueLayerMasterPrimary* layer = FindByLayer(aFontMaster)) {
        layer->fIgnore = true;
        try {
            InterpolateLayer(*layer);
        } catch (...) {
            // The flag has to be put back before the exception goes on. Left set, it would make
            // CollectMasters pass over this layer in every later interpolation.
            layer->fIgnore = false;
            throw;
        }
        layer->fIgnore = false;
        return layer;
    }
    auto layer = std::make_unique<TGPOSValueLayerMasterPrimary>(aFontMaster);
    InterpolateLayer(*layer);
    TGPOSValueLayerMasterPrimary* result = layer.get();
    Add(std::move(layer));
    return result;
}

// The caller owns the instance, but its layer may be one of this list, so the instance must not be
// used after that layer has been deleted.
std::unique_ptr<TGPOSLayerInstance> TGPOSValueLayers::InstanceNeededEx(TBaseLayer* aLayer) {
    return std::make_unique<TGPOSLayerInstance>(this, aLayer);
}

void TGPOSValueLayers::DeleteMaster(TFontMaster* aFontMaster) {
    // Backwards, as a deletion moves only the entries behind it, which have been visited already.
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (Items(i)->fMaster == aFontMaster) {
            Delete(i);
        }
    }
}

void TGPOSValueLayers::DeleteVarLayers() {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // A layer without a master goes as well, so the list can end up empty when no layer
        // belongs to the default master.
        if (Items(i)->fMaster == nullptr || !Items(i)->fMaster->IsDefault()) {
            Delete(i);
        }
    }
}

// Leaves the list with a single fresh layer rather than with none, so DefaultMaster has something
// to return. Without a font that layer has no master.
void TGPOSValueLayers::SetEmpty() {
    Clear();
    TFontMasters* masters = MastersOf(*this);
    AddMaster(masters != nullptr ? masters->DefaultMaster() : nullptr);
}

void TGPOSValueLayers::ClearValues() {
    for (TGPOSValueLayerMasterPrimary* layer : *this) {
        layer->Clear();
    }
}

// Copies the default layer's values over all other layers. ReadValueRecord uses it as the starting
// point to which variation deltas are added. On an empty list the nil default is never followed,
// as the loop has no turns.
void TGPOSValueLayers::LayersToDefault() {
    const TGPOSValueLayerMasterPrimary* defaultLayer = DefaultMaster();
    for (TGPOSValueLayerMasterPrimary* layer : *this) {
        if (layer != defaultLayer) {
            layer->fValue->Assign(*defaultLayer->fValue);
        }
    }
}

bool TGPOSValueLayers::AllEmpty() const {
    for (const TGPOSValueLayerMasterPrimary* layer : *this) {
        if (!layer->fValue->Empty()) {
            return false;
        }
    }
    return true;
}

// The value bits come from the default layer, and a device bit is set where some layer differs
// from it. A default XAdvance of 20 against 30 in another master gives 0x0044; a default of 0
// against 30 gives 0x0040 alone. The list must have at least one layer.
TValueFormats TGPOSValueLayers::GetValueFormats() const {
    const TOTGPOSValue& d = *DefaultMaster()->fValue;
    TValueFormats formats = d.ValueFormats();
    for (const TGPOSValueLayerMasterPrimary* layer : *this) {
        for (int32_t k = 0; k < kValueFieldCount; ++k) {
            if (FieldOf(*layer->fValue, k) != FieldOf(d, k)) {
                formats.Include(static_cast<TValueFormat>(k + 4));
            }
        }
    }
    return formats;
}

bool TGPOSValueLayers::Matches(const TGPOSValueLayers& aOther) const {
    if (Count() != aOther.Count()) {
        return false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        const TBaseLayer* a = Items(i)->BaseLayer();
        const TBaseLayer* b = aOther.Items(i)->BaseLayer();
        // Places are compared by tuple and not by master, so layers of two fonts can match. The
        // order counts, and a layer without a base layer matches nothing.
        if (a == nullptr || b == nullptr || !a->Tuple()->Equals(b->Tuple()) ||
            !Items(i)->fValue->Matches(aOther.Items(i)->fValue.get())) {
            return false;
        }
    }
    return true;
}

TDeleteRange TGPOSValueLayers::ContainsMasterMarkedForDeletion() const {
    int32_t marked = 0;
    for (const TGPOSValueLayerMasterPrimary* layer : *this) {
        if (layer->fMaster != nullptr && layer->fMaster->MarkedForDeletion()) {
            ++marked;
        }
    }
    // An empty list has as many marked layers as layers, 0 of 0, and therefore answers drAll. The
    // test for all has to come first for that.
    return marked == Count() ? TDeleteRange::drAll
           : marked == 0     ? TDeleteRange::drNone
                             : TDeleteRange::drSome;
}

void TGPOSValueLayers::Assign(const TGPOSValueLayers& aSource) {
    Assign(aSource, MastersOf(*this), MastersOf(aSource));
}

TFontMasters* TGPOSValueLayers::Masters() const {
    return MastersOf(*this);
}

void TGPOSValueLayers::Assign(const TGPOSValueLayers& aSource, TFontMasters* aMasters,
                              TFontMasters* aSourceMasters) {
    Clear();
    TFontMasters* masters = aMasters;
    TFontMasters* sourceMasters = aSourceMasters;
    // Without masters to attach layers to, the list stays empty after the Clear above.
    if (masters == nullptr) {
        return;
    }
    // Within one feature set both lists refer to the same font's masters, so a layer is carried
    // over by its master itself. A layer whose master is not found is left out.
    if (fFeatureSet == aSource.fFeatureSet) {
        for (const TGPOSValueLayerMasterPrimary* layer : aSource) {
            TFontMaster* master = nullptr;
            if (masters->FindByLayer(layer->fMaster, master)) {
                ForceMaster(master, false)->fValue->Assign(*layer->fValue);
            }
        }
        return;
    }
    // Two fonts with one master each need no matching names: the only source layer goes to the
    // only master here.
    if (masters->Count() == 1 && sourceMasters != nullptr && sourceMasters->Count() == 1 &&
        aSource.Count() == 1) {
        ForceMaster(masters->DefaultMaster(), false)->fValue->Assign(*aSource.Items(0)->fValue);
        return;
    }
    // Between fonts with more masters the name is the link. Source layers whose name has no
    // counterpart are dropped, and two that meet in one master leave the values of the later one.
    for (const TGPOSValueLayerMasterPrimary* layer : aSource) {
        TFontMaster* master = nullptr;
        if (layer->fMaster != nullptr && masters->FindByName(layer->fMaster->Name(), master)) {
            ForceMaster(master, false)->fValue->Assign(*layer->fValue);
        }
    }
}

// Reads the plain values, then the offsets of the device tables, each in ascending bit order as
// the record stores them. For a variable font it then follows the offsets, makes a layer for each
// place where a delta applies, and adds the deltas. A format of 0x0044 reads two words, the
// XAdvance and the offset of its variation index.
void TGPOSValueLayers::ReadValueRecord(TStream& aStream, int64_t aParentTableStartPos, uint16_t aFields) {
    Clear();
    std::array<int16_t, kValueFieldCount> fields{};
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        if ((aFields & (1u << k)) != 0) {
            fields[static_cast<size_t>(k)] = static_cast<int16_t>(ReadUInt16BE(aStream));
        }
    }
    TFontContainer* font = FontOf(*this);
    TFontMasters* masters = font != nullptr ? font->FontMasters() : nullptr;
    TGPOSValueLayerMasterPrimary* defaultLayer =
        AddMaster(masters != nullptr ? masters->DefaultMaster() : nullptr);
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        *ValueField(*defaultLayer->fValue, k) = fields[static_cast<size_t>(k)];
    }
    std::array<uint16_t, kValueFieldCount> offsets{};
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        if ((aFields & (1u << (k + 4))) != 0) {
            offsets[static_cast<size_t>(k)] = ReadUInt16BE(aStream);
        }
    }
    // The offsets have been consumed by now even if they are not used, so the stream already
    // stands behind the record.
    if (font == nullptr || !font->IsVariable()) {
        return;
    }
    // Following the offsets moves the stream away; this is where the caller expects the next
    // record, and it is restored at the end.
    const int64_t behind = aStream.Position();
    TItemVariationStore& store = *font->ItemVariationStore();
    TObjectList<TVarValValueRecord> records;
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        const uint16_t offset = offsets[static_cast<size_t>(k)];
        // Offsets count from the start of the parent table, not from the record. An offset of 0
        // means no table, and one whose table would run past the end of the stream is skipped,
        // which leaves the plain value without variation.
        if (offset == 0 ||
            aParentTableStartPos + offset + static_cast<int64_t>(kVariationIndexTableLayout.Size) >
                aStream.Size()) {
            continue;
        }
        aStream.SetPosition(aParentTableStartPos + offset);
        TVariationIndexTable table;
        kVariationIndexTableLayout.Read(aStream, table);
        // An ordinary device table has the same size and position but holds pixel corrections for
        // a range of sizes; its words must not be taken for delta set indexes.
        if (table.deltaFormat != kVariationIndexDeltaFormat) {
            continue;
        }
        auto record = std::make_unique<TVarValValueRecord>();
        record->deltaSetOuterIndex = table.deltaSetOuterIndex;
        record->deltaSetInnerIndex = table.deltaSetInnerIndex;
        record->ValueFormat = static_cast<TValueFormat>(k + 4);
        TVarTupleRefs tuples;
        store.ApplicableTuples(record->deltaSetOuterIndex, tuples);
        // All layers are made in this first pass, before any delta is added. If XPlacement varies
        // by weight and XAdvance by width, the layers made for either need the deltas of both.
        for (TVarTuple* tuple : tuples) {
            TVarTuple location;
            location.Assign(*tuple);
            ForceMaster(masters->ForceMaster(location, true), false);
        }
        records.Add(std::move(record));
    }
    // Layers made above do not yet have the default values. They must get them here, before the
    // deltas, as a later copy would wipe the sums out.
    LayersToDefault();
    for (const TVarValValueRecord* record : records) {
        // Turns the device member back into its value index: XAdvDevice, stored above as 2 + 4,
        // gives 2.
        const int32_t k = FieldIndexOf(record->ValueFormat, true);
        for (TGPOSValueLayerMasterPrimary* layer : *this) {
            if (layer->BaseLayer() == nullptr) {
                continue;
            }
            const int32_t delta = store.GetDelta(*layer->BaseLayer()->Tuple(), record->deltaSetOuterIndex,
                                                 record->deltaSetInnerIndex);
            if (delta == 0) {
                continue;
            }
            TGPOSValueField* field = ValueField(*layer->fValue, k);
            bool saturated = false;
            const int16_t sum = SaturatedInt16(static_cast<int64_t>(*field) + delta, saturated);
            // The warning comes before the assignment because it prints the old value. With 32700
            // and a delta of 100, it reports both and 32767 is kept.
            if (saturated) {
                LogFontWarningFmt(
                    u"GPOS %s value %d plus its variation delta %d leaves the 16-bit range; %d is kept.",
                    {kValueFormatNames[k], field->Get(), delta, sum});
            }
            *field = sum;
        }
    }
    aStream.SetPosition(behind);
}

void TGPOSValueLayers::SaveToStreamQM14(TStream& aStream) const {
    StreamWriteInteger(aStream, Count());
    for (const TGPOSValueLayerMasterPrimary* layer : *this) {
        // Masters are stored by their position in the font's master list, so they have to be in
        // the same order when the stream is read.
        StreamWriteInteger(aStream, layer->fMaster != nullptr ? layer->fMaster->ItemIndex() : -1);
        layer->fValue->SaveToStreamQM14(aStream);
    }
}

void TGPOSValueLayers::LoadFromStreamQM14(TStream& aStream) {
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    // Each entry is a master index and four int16.
    if (count > 0 && static_cast<int64_t>(count) * 12 > aStream.Size() - aStream.Position()) {
        TOTGPOSValue::StaticClass().RaiseError(
            u"GPOS value layers: %d entries run past the end of the stream.", {count});
    }
    TFontMasters* masters = MastersOf(*this);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = StreamReadInteger(aStream);
        if (masters == nullptr) {
            RaiseListIndexError(index, 0);
        }
        // An entry that repeats a master index finds the layer made before and overwrites its
        // values instead of adding a second layer.
        ForceMaster(masters->Items(index), false)->fValue->LoadFromStreamQM14(aStream);
    }
}

// This form has no count and no master index, just four values for the default master. The layer
// is added to what the list already holds.
void TGPOSValueLayers::LoadFromStreamQM13(TStream& aStream) {
    TFontMasters* masters = MastersOf(*this);
    AddMaster(masters != nullptr ? masters->DefaultMaster() : nullptr)->fValue->LoadFromStreamQM14(aStream);
}

// ---------------------------------------------------------------------------------------------------
// Interpolation

TGPOSValueHeader::~TGPOSValueHeader() = default;

// Adds this header's share to the running sums: with a scalar of 0.5, a delta of 40 adds 20. A
// scalar of about 0 means the place is outside the header's reach, and the sums stay untouched.
void TGPOSValueHeader::Apply(TSingleList& aDoubleList, const TVarTuple& aTuple,
                             bool aAllowExtrapolation) const {
    const double s = CalcAxisScalar(aTuple, aAllowExtrapolation);
    if (SameValueCoarse(s, 0)) {
        return;
    }
    for (int32_t k = 0; k < kValueFieldCount && k < fDeltas.Count(); ++k) {
        aDoubleList[k] = static_cast<float>(aDoubleList[k] + s * fDeltas[k]);
    }
}

void TGPOSValueHeader::BuildDeltas(const TGPOSValueLayerMaster& aMasterDefault,
                                   const TGPOSValueLayerMaster& aMasterPeak) {
    // Stored as peak minus default in index order, which Apply and GetSingleValue rely on. The
    // deltas are appended, so this is to be called once per header.
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        fDeltas.Add(FieldOf(*aMasterPeak.fValue, k) - FieldOf(*aMasterDefault.fValue, k));
    }
}

int32_t TGPOSValueHeader::GetSingleValue(TValueFormat aValueFormat) const {
    // Deltas are asked for by their device member, as they are what varies: XAdvDevice gives the
    // delta of XAdvance, while XAdvance itself gives 0.
    const int32_t k = FieldIndexOf(aValueFormat, true);
    return k < 0 || k >= fDeltas.Count() ? 0 : fDeltas[k];
}

TGPOSValueHeaders::TGPOSValueHeaders(TObjectEx* aDefault)
    : TObjectVarIntegerHeaderList<TGPOSValueHeader>(aDefault) {}

TGPOSValueHeaders::~TGPOSValueHeaders() = default;

void TGPOSValueHeaders::InterpolateFromDeltas(TGPOSValueLayerMaster& aLayer, bool aAllowExtrapolation) const {
    TSingleList sums;
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        sums.Add(0.0f);
    }
    // A layer without a base layer has no place to calculate for; its sums stay 0 and it ends up
    // with the plain default values.
    const TBaseLayer* base = aLayer.BaseLayer();
    if (base != nullptr) {
        for (const TGPOSValueHeader* header : *this) {
            header->Apply(sums, *base->Tuple(), aAllowExtrapolation);
        }
    }
    if (const auto* defaultLayer = dynamic_cast<const TGPOSValueLayerMaster*>(fDefault)) {
        // For the default layer itself the copy is needless, and the sums go straight onto its own
        // values.
        if (defaultLayer != &aLayer) {
            aLayer.fValue->Assign(*defaultLayer->fValue);
        }
    }
    bool saturated = false;
    // Rounding happens once, on the finished sum. Two shares of 0.4 give 0.8 and so 1, where
    // rounding each would give 0. A result beyond 16 bits is clamped without a warning.
    for (int32_t k = 0; k < kValueFieldCount; ++k) {
        TGPOSValueField* field = ValueField(*aLayer.fValue, k);
        *field = SaturatedInt16(static_cast<int64_t>(*field) + RoundToInt(sums[k]), saturated);
    }
}

TGPOSValueInterpolator::TGPOSValueInterpolator(TVariationAxes* aVariationAxes, TGPOSValueLayers* aLayers)
    : TGlyphLayerInterpolatorBase(aVariationAxes), fLayers(aLayers),
      fGPOSValueHeaders(
          std::make_unique<TGPOSValueHeaders>(aLayers != nullptr ? aLayers->DefaultMaster() : nullptr)) {}

TGPOSValueInterpolator::~TGPOSValueInterpolator() = default;

TFontMaster* TGPOSValueInterpolator::GetDefaultMaster() {
    TGPOSValueLayerMasterPrimary* layer = fLayers != nullptr ? fLayers->DefaultMaster() : nullptr;
    return layer != nullptr ? layer->fMaster : nullptr;
}

// Stores only what the headers so far do not explain at this master's peak. If the default
// XAdvance is 10 and a weight header gives 30 at a corner whose own value is 45, the corner's
// header holds 15. The result thus depends on the order in which masters are handed in.
void TGPOSValueInterpolator::AddMasterDeltas(TBaseLayer* aMaster, const TVarTuple& aStartTuple,
                                             const TVarTuple& aEndTuple) {
    TGPOSValueLayerMasterPrimary* own = fLayers->FindByLayer(aMaster);
    if (own == nullptr) {
        return;
    }
    const TVarTuple& peak = *aMaster->Tuple();
    TGPOSValueLayerInterpolated scratch(peak);
    // The scratch layer gets the rounded and clamped prediction at the peak, so that adding the
    // new delta there leads back to the master's own value.
    fGPOSValueHeaders->InterpolateFromDeltas(scratch, false);
    auto header = std::make_unique<TGPOSValueHeader>(aStartTuple, peak, aEndTuple, fVariationAxes);
    header->BuildDeltas(scratch, *own);
    if (!header->Useless()) {
        fGPOSValueHeaders->Add(std::move(header));
    }
}

void TGPOSValueInterpolator::CollectMasters() {
    if (fLayers == nullptr) {
        return;
    }
    for (TGPOSValueLayerMasterPrimary* layer : *fLayers) {
        // Layers being recalculated, layers without a master and disabled masters give no deltas.
        if (!layer->fIgnore && layer->fMaster != nullptr && layer->fMaster->Enabled()) {
            fMasters->Add(layer->fMaster);
        }
    }
}

void TGPOSValueInterpolator::CombineHeaders() {
    fGPOSValueHeaders->DoCombineEx();
}

// Needs the headers that Prepare builds. Extrapolation is allowed here, unlike in the predictions
// AddMasterDeltas makes. Since only the given layer changes, one prepared interpolator can serve
// many layers.
void TGPOSValueInterpolator::Generate(TGPOSValueLayerMaster& aInstance) const {
    fGPOSValueHeaders->InterpolateFromDeltas(aInstance, true);
}

} // namespace qm
