/*
 * Implements the behaviour layers share, the table-driven font metrics and the font master. A
 * master holds its location twice, as a tuple and as coordinates; setting one recomputes the other
 * through the owner's axes, so neither should be changed alone. The metrics methods all work
 * through one table of tags and member pointers. Project streams carry no field names for a
 * master, so its load and save must read and write the same fields in the same order, with the
 * stream version deciding which of them exist.
 */
#include "variation/base_layers.h"

#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/unicode/content_serial.h"
#include "foundation/colors.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"
#include "variation/variation_metrics.h"

#include <array>
#include <cmath>
#include <typeinfo>

namespace qm {

namespace {

// The 38 MVAR value tags in the order of the project stream, beside the field that holds each value.
struct TMvarFieldEntry {
    TTag tag;
    // A pointer to member, so the same entry can read or write the field in whichever metrics
    // object it is applied to.
    int32_t TVariationMetrics::*field;
};

// Row order matters beyond the stream: gsp0 to gsp9 must stay at indexes 28 to 37, where GetGasp
// and SetGasp compute their place. Removing a row without lowering kMetricsCount still compiles
// and leaves a last entry whose member pointer is null.
constexpr std::array<TMvarFieldEntry, TVariationMetrics::kMetricsCount> kMvarFieldsInStreamOrder{{
    {Tag("hasc"), &TVariationMetrics::f_hasc}, {Tag("hdsc"), &TVariationMetrics::f_hdsc},
    {Tag("hlgp"), &TVariationMetrics::f_hlgp}, {Tag("hcla"), &TVariationMetrics::f_hcla},
    {Tag("hcld"), &TVariationMetrics::f_hcld}, {Tag("vasc"), &TVariationMetrics::f_vasc},
    {Tag("vdsc"), &TVariationMetrics::f_vdsc}, {Tag("vlgp"), &TVariationMetrics::f_vlgp},
    {Tag("hcrs"), &TVariationMetrics::f_hcrs}, {Tag("hcrn"), &TVariationMetrics::f_hcrn},
    {Tag("hcof"), &TVariationMetrics::f_hcof}, {Tag("vcrs"), &TVariationMetrics::f_vcrs},
    {Tag("vcrn"), &TVariationMetrics::f_vcrn}, {Tag("vcof"), &TVariationMetrics::f_vcof},
    {Tag("xhgt"), &TVariationMetrics::f_xhgt}, {Tag("cpht"), &TVariationMetrics::f_cpht},
    {Tag("sbxs"), &TVariationMetrics::f_sbxs}, {Tag("sbys"), &TVariationMetrics::f_sbys},
    {Tag("sbxo"), &TVariationMetrics::f_sbxo}, {Tag("sbyo"), &TVariationMetrics::f_sbyo},
    {Tag("spxs"), &TVariationMetrics::f_spxs}, {Tag("spys"), &TVariationMetrics::f_spys},
    {Tag("spxo"), &TVariationMetrics::f_spxo}, {Tag("spyo"), &TVariationMetrics::f_spyo},
    {Tag("strs"), &TVariationMetrics::f_strs}, {Tag("stro"), &TVariationMetrics::f_stro},
    {Tag("unds"), &TVariationMetrics::f_unds}, {Tag("undo"), &TVariationMetrics::f_undo},
    {Tag("gsp0"), &TVariationMetrics::f_gsp0}, {Tag("gsp1"), &TVariationMetrics::f_gsp1},
    {Tag("gsp2"), &TVariationMetrics::f_gsp2}, {Tag("gsp3"), &TVariationMetrics::f_gsp3},
    {Tag("gsp4"), &TVariationMetrics::f_gsp4}, {Tag("gsp5"), &TVariationMetrics::f_gsp5},
    {Tag("gsp6"), &TVariationMetrics::f_gsp6}, {Tag("gsp7"), &TVariationMetrics::f_gsp7},
    {Tag("gsp8"), &TVariationMetrics::f_gsp8}, {Tag("gsp9"), &TVariationMetrics::f_gsp9},
}};

// The stream index of an MVAR tag, -1 for a tag outside the 38. Tags compare as their normalised four
// bytes, as everywhere else tags are compared.
int32_t MvarFieldIndexOfTag(const TTag& aTag) {
    const uint32_t packed = TagToLongWord(aTag);
    for (size_t i = 0; i < kMvarFieldsInStreamOrder.size(); ++i) {
        if (TagToLongWord(kMvarFieldsInStreamOrder[i].tag) == packed) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Bytes of one (tag, value) pair of the metrics project form.
constexpr int64_t kMetricsPairSize = 8;

// The master palette of ForceColor, as red, green, blue.
constexpr std::array<std::array<uint8_t, 3>, 12> kMasterPaletteRgb{{
    {0xB9, 0x40, 0x30},
    {0x55, 0x84, 0x16},
    {0x2A, 0x3B, 0xAB},
    {0xB2, 0x4A, 0x90},
    {0xB1, 0x9C, 0x1D},
    {0x49, 0x7D, 0x87},
    {0xDC, 0x76, 0x2E},
    {0xA6, 0x67, 0x12},
    {0x5E, 0x3D, 0xB7},
    {0xE9, 0xBC, 0x30},
    {0x9D, 0xBA, 0x24},
    {0x50, 0x83, 0xDE},
}};

} // namespace

// ---------------------------------------------------------------------------------------------------
// TBaseLayer

TBaseLayer::TBaseLayer() : fEnabled(true) {}

TBaseLayer::~TBaseLayer() = default;

TVarTuple* TBaseLayer::Tuple() const {
    // Reached only when a layer class does not override Tuple; the axis methods and Compare below
    // depend on that override.
    AbstractError();
}

TLayerType TBaseLayer::LayerType() const {
    AbstractError();
}

std::u16string TBaseLayer::Name() const {
    return {};
}

void TBaseLayer::EnabledChanged(bool aValue) {
    (void)aValue;
}

void TBaseLayer::SetEnabled(bool aValue) {
    // A disabled layer is interpolated even where a glyph has a layer of its own.
    if (aValue != fEnabled) {
        // Reported only on a real change, and before fEnabled takes the new value.
        GlyphDataChanged();
    }
    fEnabled = aValue;
    // Called even when the value is the same as before, so an override must cope with a call that
    // changes nothing.
    EnabledChanged(aValue);
}

// Decides by LayerType, whereas AsMaster, IsDefault and IsVisible go by the object's class.
bool TBaseLayer::IsMaster() const {
    const TLayerType kind = LayerType();
    return kind == TLayerType::ltPrimaryMaster || kind == TLayerType::ltIntermediateMaster;
}

namespace {

// The layer as a font master, nullptr for other layers. Glyph layers ask for their default master all
// the time, and the layer they ask is a master of exactly this class: that is tested first, the cast
// through the class hierarchy only for other layers.
const TFontMaster* LayerAsFontMaster(const TBaseLayer* aLayer) {
    if (typeid(*aLayer) == typeid(TFontMaster)) {
        return static_cast<const TFontMaster*>(aLayer);
    }
    return dynamic_cast<const TFontMaster*>(aLayer);
}

} // namespace

TFontMaster* TBaseLayer::AsMaster() {
    auto* master = const_cast<TFontMaster*>(LayerAsFontMaster(this));
    // Other layers raise an exception here instead of yielding null, so callers need no null test
    // but must know what they hold. IsDefault and IsVisible use LayerAsFontMaster directly and
    // simply answer false.
    if (master == nullptr) {
        throw Exception(u"Error TBaseLayer.GetAsMaster but no master!");
    }
    return master;
}

const TFontMaster* TBaseLayer::AsMaster() const {
    // The const is cast away only to share the check above; nothing is modified.
    return const_cast<TBaseLayer*>(this)->AsMaster();
}

bool TBaseLayer::IsDefault() const {
    const TFontMaster* master = LayerAsFontMaster(this);
    // Compares identity, not location: a second master at the same place is not the default. A
    // master without an owner never is.
    return master != nullptr && master->fOwner != nullptr && master->fOwner->DefaultMaster() == master;
}

bool TBaseLayer::IsVisible() const {
    const TFontMaster* master = LayerAsFontMaster(this);
    return master != nullptr && master->Visible();
}

void TBaseLayer::AddVariationAxis(int32_t aIndex) {
    // A master's tuple is left alone by all three axis methods; only other layers are adjusted
    // here.
    if (IsMaster()) {
        return;
    }
    // A negative index appends. For a tuple (0.5, 1.0), index 1 gives (0.5, 0.0, 1.0) and -1 gives
    // (0.5, 1.0, 0.0). The new value 0.0 is the default position on a normalised axis, so the
    // layer does not move away along it.
    if (aIndex < 0) {
        Tuple()->Add(0.0);
    } else {
        Tuple()->Insert(aIndex, 0.0);
    }
}

void TBaseLayer::DeleteVariationAxis(int32_t aIndex) {
    if (!IsMaster()) {
        Tuple()->Delete(aIndex);
    }
}

void TBaseLayer::MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo) {
    if (!IsMaster()) {
        Tuple()->Move(aIndexFrom, aIndexTo);
    }
}

int32_t TBaseLayer::Compare(const TBaseLayer& aBaseLayer) const {
    // The location decides first and the name only breaks ties. Layers that keep the base Name(),
    // which is empty, compare equal at the same location.
    const int32_t byTuple = CompareVarTuples(*Tuple(), *aBaseLayer.Tuple());
    if (byTuple != 0) {
        return byTuple;
    }
    return Name().compare(aBaseLayer.Name());
}

// ---------------------------------------------------------------------------------------------------
// TVariationMetrics, TMetricsExtended

TVariationMetrics::TVariationMetrics() : TBaseLayer(TSkipLayerCreate{}) {
    // A caret slope is rise over run, so a rise of 1 with no run describes an upright caret.
    // NormalizeCaret looks for this horizontal pair.
    f_hcrs = 1;
    f_vcrs = 1;
}

TVariationMetrics::~TVariationMetrics() = default;

TTag TVariationMetrics::MetricTag(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= kMetricsCount) {
        // Raises for a bad index, unlike ValueAt, which returns 0, and SetValueAt, which ignores
        // the call.
        RaiseListIndexError(aIndex, kMetricsCount);
    }
    return kMvarFieldsInStreamOrder[static_cast<size_t>(aIndex)].tag;
}

int32_t TVariationMetrics::ValueAt(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= kMetricsCount) {
        return 0;
    }
    return this->*kMvarFieldsInStreamOrder[static_cast<size_t>(aIndex)].field;
}

void TVariationMetrics::SetValueAt(int32_t aIndex, int32_t aValue) {
    if (aIndex >= 0 && aIndex < kMetricsCount) {
        this->*kMvarFieldsInStreamOrder[static_cast<size_t>(aIndex)].field = aValue;
    }
}

int32_t TVariationMetrics::Value(const TTag& aTag) const {
    // An unknown tag becomes index -1 and so reads as 0, which a caller cannot tell from a stored
    // zero.
    return ValueAt(MvarFieldIndexOfTag(aTag));
}

// Adds to the current value and does not replace it: an f_xhgt of 500 with a delta of -20 becomes
// 480. A tag outside the table is ignored.
void TVariationMetrics::ProcessDelta(const TTag& aTag, int32_t aDelta) {
    const int32_t index = MvarFieldIndexOfTag(aTag);
    if (index >= 0) {
        // Wraps like the 32-bit sum it is, never overflows into undefined behaviour.
        SetValueAt(index, static_cast<int32_t>(static_cast<uint32_t>(ValueAt(index)) +
                                               static_cast<uint32_t>(aDelta)));
    }
}

int32_t TVariationMetrics::GetGasp(int32_t aIndex) const {
    // 28 is the table index of gsp0, so index 9 reaches 37, the last row.
    return aIndex >= 0 && aIndex <= 9 ? ValueAt(28 + aIndex) : 0;
}

void TVariationMetrics::SetGasp(int32_t aIndex, int32_t aValue) {
    if (aIndex >= 0 && aIndex <= 9) {
        SetValueAt(28 + aIndex, aValue);
    }
}

void TVariationMetrics::Assign(const TVariationMetrics& aFontMetrics) {
    // Copies the table's values and nothing else; layer state such as the enabled flag stays with
    // this object.
    for (const TMvarFieldEntry& entry : kMvarFieldsInStreamOrder) {
        this->*entry.field = aFontMetrics.*entry.field;
    }
}

void TVariationMetrics::Clear() {
    // Also zeroes f_hcrs and f_vcrs, which the constructor sets to 1. Loading depends on this
    // because it adds the stored values: with the 1 left in place, a stored rise of 1 would come
    // back as 2.
    for (const TMvarFieldEntry& entry : kMvarFieldsInStreamOrder) {
        this->*entry.field = 0;
    }
}

void TVariationMetrics::LoadFromProjectStream(TStream& aStream) {
    Clear();
    const int32_t count = StreamReadInteger(aStream);
    // Checked before any pair is read. With 80 bytes left a count of 10 passes and 11 raises, as
    // does a negative one. Clear has already run by then, so a refused stream leaves every value
    // at zero.
    if (count < 0 || count > (aStream.Size() - aStream.Position()) / kMetricsPairSize) {
        throw EReadError(
            Format(u"Variation metrics: a value count of %d does not fit the data left", {count}));
    }
    for (int32_t i = 0; i < count; ++i) {
        // The tag is read in a statement of its own because C++ does not fix the order in which
        // call arguments are evaluated, and both reads advance the stream. Unknown tags are
        // consumed and ignored; a tag that occurs twice has its values added.
        const TTag tag = StreamReadTag(aStream);
        ProcessDelta(tag, StreamReadInteger(aStream));
    }
}

void TVariationMetrics::SaveToProjectStream(TStream& aStream) const {
    // LoadFromProjectStream reads exactly this many pairs, so the number must agree with the rows
    // written below.
    StreamWriteInteger(aStream, kMetricsStreamCount);
    for (const TMvarFieldEntry& entry : kMvarFieldsInStreamOrder) {
        StreamWriteTag(aStream, entry.tag);
        StreamWriteInteger(aStream, this->*entry.field);
    }
}

TMetricsExtended::~TMetricsExtended() = default;

void TMetricsExtended::Assign(const TMetricsExtended& aSource) {
    fAscender = aSource.fAscender;
    fDescender = aSource.fDescender;
    fLineGap = aSource.fLineGap;
    fItalicAngle = aSource.fItalicAngle;
}

void TMetricsExtended::LoadFromProjectStream(TStream& aStream) {
    // The block has no count or version of its own; the font master's loader decides from the
    // stream version whether it is there at all.
    fAscender = StreamReadInteger(aStream);
    fDescender = StreamReadInteger(aStream);
    fLineGap = StreamReadInteger(aStream);
    fItalicAngle = StreamReadDouble(aStream);
}

void TMetricsExtended::SaveToProjectStream(TStream& aStream) const {
    StreamWriteInteger(aStream, fAscender);
    StreamWriteInteger(aStream, fDescender);
    StreamWriteInteger(aStream, fLineGap);
    StreamWriteDouble(aStream, fItalicAngle);
}

// ---------------------------------------------------------------------------------------------------
// TVarValueRecord

void TVarValueRecord::Assign(const TVarValueRecord& aSource) {
    deltaSetOuterIndex = aSource.deltaSetOuterIndex;
    deltaSetInnerIndex = aSource.deltaSetInnerIndex;
}

bool TVarValueRecord::EqualIndexes(const TVarValueRecord& aOther) const {
    // Both halves must match, since an inner index has meaning only within its outer one.
    return deltaSetOuterIndex == aOther.deltaSetOuterIndex && deltaSetInnerIndex == aOther.deltaSetInnerIndex;
}

// ---------------------------------------------------------------------------------------------------
// TFontMaster

TFontMaster::TFontMaster(TFontMasters* aOwner)
    : fOwner(aOwner), fTuple(std::make_unique<TVarTuple>()),
      fCoordinates(std::make_unique<TVarCoordinates>()),
      fMetrics(std::make_unique<TVariationMetricsPrimary>(this)),
      fMetricsEx(std::make_unique<TVariationMetricsExPrimary>(this)) {}

TFontMaster::~TFontMaster() = default;

TVarTuple* TFontMaster::Tuple() const {
    return fTuple.get();
}

void TFontMaster::Assign(const TFontMaster& aSource) {
    // The owner is not copied, nor is the owner's choice of default master changed.
    SetItemIndex(aSource.ItemIndex());
    SetEnabled(aSource.Enabled());
    // The type is taken over before the IsPrimary test, so the test speaks for the source's kind
    // of master. Copying from an intermediate master leaves the metrics already held here
    // unchanged.
    fLayerType = aSource.fLayerType;
    fName = aSource.fName;
    if (IsPrimary()) {
        fMetrics->Assign(*aSource.fMetrics);
        fMetricsEx->Assign(*aSource.fMetricsEx);
    }
    fNote = aSource.fNote;
    // Both forms of the location are copied as they are, not through SetTuple or SetCoordinates,
    // so nothing is recomputed with this owner's axes.
    fTuple->Assign(*aSource.fTuple);
    fCoordinates->Assign(*aSource.fCoordinates);
    fVisible = aSource.fVisible;
    SetLocked(aSource.Locked());
    fColor = aSource.fColor;
}

int32_t TFontMaster::Compare(const TFontMaster& aMaster) const {
    // Orders by coordinates, where TBaseLayer::Compare orders by tuple; the name again breaks
    // ties.
    const int32_t byCoordinates = CompareVarCoordinates(*fCoordinates, *aMaster.fCoordinates);
    if (byCoordinates != 0) {
        return byCoordinates;
    }
    return fName.compare(aMaster.fName);
}

void TFontMaster::SetNameFromCoordinates() {
    if (fOwner != nullptr && fOwner->VariationAxes() != nullptr) {
        fName = fOwner->VariationAxes()->DisplayName(*fCoordinates);
    }
}

void TFontMaster::SetTuple(const TVarTuple& aTuple) {
    fTuple->Assign(aTuple);
    // Without an owner or its axes there is nothing to convert with, and the coordinates keep
    // their earlier values. The same holds for the tuple in SetCoordinates.
    RecalcCoordinates();
}

void TFontMaster::SetCoordinates(const TVarCoordinates& aCoordinates) {
    fCoordinates->Assign(aCoordinates);
    RecalcTuple();
}

void TFontMaster::RecalcCoordinates() {
    if (fOwner != nullptr && fOwner->VariationAxes() != nullptr) {
        fOwner->VariationAxes()->SetCoordinates(*fCoordinates, *fTuple, true);
    }
}

void TFontMaster::RecalcTuple() {
    if (fOwner != nullptr && fOwner->VariationAxes() != nullptr) {
        fOwner->VariationAxes()->SetTuple(*fTuple, *fCoordinates);
    }
}

// True when every used axis agrees; unused axes are skipped, so with no used axis at all the
// answer is true. Without an owner or axes it is false.
bool TFontMaster::MatchLocation(const TDSLocation& aLocation) const {
    if (fOwner == nullptr || fOwner->VariationAxes() == nullptr) {
        return false;
    }
    TVariationAxes& axes = *fOwner->VariationAxes();
    for (int32_t i = 0; i < axes.Count(); ++i) {
        const TVariationAxis& axis = *axes[i];
        if (!axis.axisUsed) {
            continue;
        }
        const TAxisValue* value = aLocation.FindAxis(axis.AxisTag);
        // An axis the location does not mention is taken at its design space default, so a partial
        // location can still match.
        const double expected =
            value != nullptr ? axis.AxisValueToDesignSpace(*value) : axis.DesignSpaceDef();
        const int32_t k = axis.LocationIndex();
        // A used axis with no coordinate in this master is a mismatch. The tolerance absorbs
        // rounding in the conversion: 400.00005 matches an expected 400, 400.001 does not.
        if (k < 0 || k >= fCoordinates->Count() || std::fabs(expected - (*fCoordinates)[k]) > 1e-4) {
            return false;
        }
    }
    return true;
}

void TFontMaster::ForceColor() {
    // The remainder keeps the sign of its left side in C++, so the second step lifts negative
    // indexes into 0 to 11: -1 gives 11, and 13 gives 1. Masters twelve apart share a colour.
    const int32_t index = ((ItemIndex() % 12) + 12) % 12;
    const auto& rgb = kMasterPaletteRgb[static_cast<size_t>(index)];
    fColor = ColorToOpaqueArgb(MakeColorRGB(rgb[0], rgb[1], rgb[2]));
}

void TFontMaster::NormalizeCaret() {
    // Only the exact pair of rise 1 and run 0 resets the offset; any other slope keeps it.
    if (IsPrimary() && fMetrics->f_hcrn == 0 && fMetrics->f_hcrs == 1) {
        fMetrics->f_hcof = 0;
    }
}

void TFontMaster::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
    fName = StreamReadUnicodeString(aStream);
    // Must be known before the tail of the record, because IsPrimary decides there whether metrics
    // follow.
    fLayerType = StreamReadBoolean(aStream) ? TLayerType::ltPrimaryMaster : TLayerType::ltIntermediateMaster;
    if (aVersion >= 4) {
        fTuple->LoadFromStreamEx2(aStream);
    } else {
        fTuple->LoadFromStreamExOld(aStream);
    }
    if (aVersion >= 5) {
        fCoordinates->LoadFromStreamQM14(aStream);
    } else {
        // Older streams keep no coordinates: they come from the tuple, which must cover every used axis.
        const TVariationAxes* axes = fOwner != nullptr ? fOwner->VariationAxes() : nullptr;
        if (axes != nullptr && fTuple->Count() < axes->Used()) {
            throw EReadError(Format(u"Master \"%s\": the tuple holds %d values for %d used axes",
                                    {fName, fTuple->Count(), axes->Used()}));
        }
        RecalcCoordinates();
    }
    // The read has to stand first in the condition: with the owner test in front, a master without
    // an owner would leave the flag in the stream and every later field would be misread. A false
    // flag does not clear the owner's present default.
    if (StreamReadBoolean(aStream) && fOwner != nullptr) {
        fOwner->fDefaultMaster = this;
    }
    fVisible = StreamReadBoolean(aStream);
    SetLocked(StreamReadBoolean(aStream));
    // Colours travel as signed 32-bit numbers; the casts here and in SaveToProjectStream keep the
    // bits, so a value with the top bit set is stored as negative and returns unchanged.
    fColor = static_cast<uint32_t>(StreamReadLongInt(aStream));
    if (IsPrimary()) {
        fMetrics->LoadFromProjectStream(aStream);
        // The note follows this block in the stream although it exists from version 2 on and the
        // block only from 3. Whatever a version lacks keeps the value the object already had.
        if (aVersion >= 3) {
            fMetricsEx->LoadFromProjectStream(aStream);
        }
        if (aVersion >= 2) {
            fNote = StreamReadUnicodeString(aStream);
        }
    }
}

void TFontMaster::SaveToProjectStream(TStream& aStream) const {
    StreamWriteUnicodeString(aStream, fName);
    StreamWriteBoolean(aStream, IsPrimary());
    // Saving has just one layout, with the newer tuple form and stored coordinates, so its output
    // can be read back only with aVersion 5 or higher.
    fTuple->SaveToStreamEx2(aStream);
    fCoordinates->SaveToStreamQM14(aStream);
    StreamWriteBoolean(aStream, IsDefault());
    StreamWriteBoolean(aStream, fVisible);
    StreamWriteBoolean(aStream, Locked());
    StreamWriteLongInt(aStream, static_cast<int32_t>(fColor));
    if (IsPrimary()) {
        fMetrics->SaveToProjectStream(aStream);
        fMetricsEx->SaveToProjectStream(aStream);
        StreamWriteUnicodeString(aStream, fNote);
    }
}

void TFontMaster::LoadFromUndoStream(TStream& aStream) {
    // The undo record covers only the name and both metrics blocks; location, colour, note and
    // flags are not restored. The metrics are written for intermediate masters too, so no type
    // test is needed on either side.
    fName = StreamReadUnicodeString(aStream);
    fMetrics->LoadFromProjectStream(aStream);
    fMetricsEx->LoadFromProjectStream(aStream);
}

void TFontMaster::SaveToUndoStream(TStream& aStream) const {
    StreamWriteUnicodeString(aStream, fName);
    fMetrics->SaveToProjectStream(aStream);
    fMetricsEx->SaveToProjectStream(aStream);
}

} // namespace qm
