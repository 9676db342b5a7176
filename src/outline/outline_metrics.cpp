/*
 * Computes a glyph layer's bearings from its outline's boxes and two stored offsets, and changes
 * them by moving the outline or altering the offsets and advances. Texts per metric can link a
 * value to other glyphs: UpdateLinkedMetrics gathers the active ones, evaluates them through
 * EvaluateExpressionName and applies the results with the ordinary setters, horizontal before
 * vertical. Two binary forms, one of offsets as singles and one of measured values as doubles,
 * share the same block of texts and targets, and both loaders read and check a whole record before
 * applying it. The parent layer gives access to outline, glyph and font.
 */
#include "outline/outline_metrics.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/state_flags.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/unicode/content_serial.h"
#include "foundation/stream_helpers.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace qm {

namespace {

// Both stream forms follow this order, and the arrays of texts, targets, values, names and flags
// below are indexed by it. Reordering it would assign stored texts and targets to the wrong
// metrics.
constexpr TExpressionDestination kMetricsInStreamOrder[] = {
    TExpressionDestination::edLSB, TExpressionDestination::edRSB, TExpressionDestination::edAW,
    TExpressionDestination::edTSB, TExpressionDestination::edBSB, TExpressionDestination::edAH};

const char16_t* MetricFieldSuffix(TExpressionDestination aMetric) {
    switch (aMetric) {
    case TExpressionDestination::edLSB:
        return u"LSB";
    case TExpressionDestination::edRSB:
        return u"RSB";
    case TExpressionDestination::edAW:
        return u"AW";
    case TExpressionDestination::edTSB:
        return u"TSB";
    case TExpressionDestination::edBSB:
        return u"BSB";
    case TExpressionDestination::edAH:
        return u"AH";
    }
    return u"";
}

std::u16string MetricFieldName(const char16_t* aPrefix, TExpressionDestination aMetric) {
    return std::u16string(aPrefix) + MetricFieldSuffix(aMetric);
}

// The names of the per-metric fields in stream order, made once: every record read names them.
struct TMetricFieldNames {
    std::u16string Expression[6];
    std::u16string ExpressionLength[6];
    std::u16string Target[6];
    std::u16string Value[6];
};

const TMetricFieldNames& MetricFieldNames() {
    static const TMetricFieldNames names = [] {
        TMetricFieldNames made;
        for (int i = 0; i < 6; ++i) {
            made.Expression[i] = MetricFieldName(u"Expression", kMetricsInStreamOrder[i]);
            made.ExpressionLength[i] = made.Expression[i] + u" length";
            made.Target[i] = MetricFieldName(u"Target", kMetricsInStreamOrder[i]);
            made.Value[i] = MetricFieldName(u"Value", kMetricsInStreamOrder[i]);
        }
        return made;
    }();
    return names;
}

// The message joins field and reason, for example "Failed to read outline metrics: ValueLSB is out
// of range". It throws on every path, so callers need no return after it.
[[noreturn]] void RaiseMetricsFieldError(std::u16string_view aField, const std::u16string& aWhy) {
    throw EReadError(u"Failed to read outline metrics: " + std::u16string(aField) + u" " + aWhy);
}

// Trims blanks and control characters at both ends, as the text setters do.
std::u16string TrimmedMetricsText(const std::u16string& aText) {
    // The second loop stops at first, so a text made only of blanks gives last equal to first and
    // an empty result. A blank inside the text stays, since each loop ends at the first character
    // above the space.
    size_t first = 0;
    size_t last = aText.size();
    while (first < last && aText[first] <= u' ') {
        ++first;
    }
    while (last > first && aText[last - 1] <= u' ') {
        --last;
    }
    return aText.substr(first, last - first);
}

// Reads four little-endian bytes as raw bits, swaps them on a big-endian host and only then views
// them as a float. Infinity and NaN are refused here, so the loaders can compute with the result
// without checking again.
float ReadMetricsSingle(TStream& aStream, std::u16string_view aField) {
    uint32_t bits = 0;
    ReadExactOrRaiseDetailed(aStream, &bits, sizeof(bits), aField);
    if constexpr (std::endian::native == std::endian::big) {
        bits = __builtin_bswap32(bits);
    }
    const float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) {
        RaiseMetricsFieldError(aField, u"is not a finite number");
    }
    return value;
}

double ReadMetricsDouble(TStream& aStream, std::u16string_view aField) {
    uint64_t bits = 0;
    ReadExactOrRaiseDetailed(aStream, &bits, sizeof(bits), aField);
    if constexpr (std::endian::native == std::endian::big) {
        bits = __builtin_bswap64(bits);
    }
    const double value = std::bit_cast<double>(bits);
    if (!std::isfinite(value)) {
        RaiseMetricsFieldError(aField, u"is not a finite number");
    }
    return value;
}

// The writers keep to what the readers take back: a value beyond the field's range (an outline far out
// in a damaged file makes the measured ones so) is written as the nearest value the field holds, and a
// value that is no number as 0. Narrowing such a double to a single would be undefined, and infinity
// would make the whole record unreadable.
double MetricsValueInRange(double aValue, double aLimit) {
    if (std::isnan(aValue)) {
        return 0;
    }
    // An infinity ends at the limit of its sign, so what is written is finite for any input. NaN
    // has to be handled before this line, because clamp's comparisons with it are all false and
    // would hand it back unchanged.
    return std::clamp(aValue, -aLimit, aLimit);
}

// The single the project stream keeps of a value.
float StoredMetricsSingle(double aValue) {
    return static_cast<float>(MetricsValueInRange(aValue, std::numeric_limits<float>::max()));
}

void WriteMetricsSingle(TStream& aStream, double aValue) {
    const float single = StoredMetricsSingle(aValue);
    uint32_t bits = std::bit_cast<uint32_t>(single);
    if constexpr (std::endian::native == std::endian::big) {
        bits = __builtin_bswap32(bits);
    }
    aStream.WriteBuffer(&bits, sizeof(bits));
}

// The universal values are pasted as whole units in 32 bits.
void WriteMetricsDouble(TStream& aStream, double aValue) {
    // The limit matches the check in ScaledMetricsValue: a value of 3000000000 is written as
    // 2147483647, which a reader with scale 1 still accepts. With scale 2 the same stored value
    // exceeds the range and raises.
    const double value = MetricsValueInRange(aValue, double(std::numeric_limits<int32_t>::max()));
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if constexpr (std::endian::native == std::endian::big) {
        bits = __builtin_bswap64(bits);
    }
    aStream.WriteBuffer(&bits, sizeof(bits));
}

// A signed 32-bit count of UTF-16 code units, then the code units; a count of 0 or less is empty.
std::u16string ReadMetricsText(TStream& aStream, std::u16string_view aField,
                               std::u16string_view aLengthField) {
    int32_t count = 0;
    ReadExactOrRaiseDetailed(aStream, &count, sizeof(count), aLengthField);
    if constexpr (std::endian::native == std::endian::big) {
        count = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(count)));
    }
    if (count <= 0) {
        return {};
    }
    // The product is formed in 64 bits because a count near the 32-bit maximum doubles past it.
    // The remaining length is checked before the string is allocated, so a damaged count raises an
    // error instead of asking for gigabytes. A count of 3 needs 6 bytes.
    const int64_t bytes = int64_t{count} * 2;
    RequireRemainingDetailed(aStream, bytes, aField);
    std::u16string text(static_cast<size_t>(count), u'\0');
    ReadExactOrRaiseDetailed(aStream, text.data(), bytes, aField);
    if constexpr (std::endian::native == std::endian::big) {
        for (char16_t& c : text) {
            c = static_cast<char16_t>(__builtin_bswap16(c));
        }
    }
    return text;
}

TExpressionTarget ReadMetricsTarget(TStream& aStream, std::u16string_view aField) {
    uint8_t ordinal = 0;
    ReadExactOrRaiseDetailed(aStream, &ordinal, 1, aField);
    // The comparison relies on etReset being the highest accepted ordinal. A target added after it
    // would be refused here until this bound is moved.
    if (ordinal > static_cast<uint8_t>(TExpressionTarget::etReset)) {
        RaiseMetricsFieldError(aField, u"has the unknown value " + IntToStr(ordinal));
    }
    return static_cast<TExpressionTarget>(ordinal);
}

// The six texts and six targets of both stream forms.
struct TMetricsExpressionBlock {
    std::u16string Texts[6];
    TExpressionTarget Targets[6] = {TExpressionTarget::etValue, TExpressionTarget::etValue,
                                    TExpressionTarget::etValue, TExpressionTarget::etValue,
                                    TExpressionTarget::etValue, TExpressionTarget::etValue};
};

TMetricsExpressionBlock ReadMetricsExpressionBlock(TStream& aStream) {
    TMetricsExpressionBlock block;
    const TMetricFieldNames& names = MetricFieldNames();
    // All six texts come first and then all six target bytes, as the savers write them. Merging
    // the two loops would read a target byte out of the next text's length.
    for (int i = 0; i < 6; ++i) {
        block.Texts[i] = ReadMetricsText(aStream, names.Expression[i], names.ExpressionLength[i]);
    }
    for (int i = 0; i < 6; ++i) {
        block.Targets[i] = ReadMetricsTarget(aStream, names.Target[i]);
    }
    return block;
}

// A stored value scaled to whole font units; one that cannot be one is an error of the field.
int32_t ScaledMetricsValue(double aValue, double aScale, const std::u16string& aField) {
    const double scaled = aValue * aScale;
    // The check comes before rounding because a double outside the 32-bit range has no
    // whole-number result to return. The scale can push a finite stored value out of range, so the
    // product is tested and not the input. A stored 250 with scale 2.048 gives 512.
    if (!std::isfinite(scaled) || std::fabs(scaled) > double(std::numeric_limits<int32_t>::max())) {
        RaiseMetricsFieldError(aField, u"is out of range");
    }
    return RoundToInt(scaled);
}

} // namespace

TOutlineMetrics::TOutlineMetrics(TBaseGlyphLayer* aParent) : fParent(aParent) {}

TOutlineMetrics::~TOutlineMetrics() {
    fOnChange = nullptr;
}

// Tells the glyph that its links may have changed, which is separate from Changed, the notice to
// this object's own listener. Setters of targets and texts need both; a layer without a glyph
// simply notes nothing.
void TOutlineMetrics::NoteGlyphChange() {
    if (TGlyphContainer* glyph = GetLayerGlyph(fParent)) {
        glyph->NoteLinkedMetricsChange();
    }
}

void TOutlineMetrics::Changed() {
    if (fOnChange) {
        fOnChange(this);
    }
}

TOutlineBase* TOutlineMetrics::Outline() const {
    return GetLayerOutline(fParent);
}

// ---- measured values

double TOutlineMetrics::ValueLSB() const {
    return InkBox().Left - fHorizontalOffset;
}
double TOutlineMetrics::ValueRSB() const {
    return fHorizontalOffset + fAdvanceWidth - InkBox().Right;
}
// The slanted pair measures against the box BoundingBoxRevSlanted returns instead of the ink box.
// Linked metrics and the bearing setters SetLSBValueQM14 and SetRSBValueQM14 work with this pair.
double TOutlineMetrics::ValueLSBSlanted() const {
    return SlantedBox().Left - fHorizontalOffset;
}
double TOutlineMetrics::ValueRSBSlanted() const {
    return fHorizontalOffset + fAdvanceWidth - SlantedBox().Right;
}
// Bottom holds the larger y and Top the smaller one. With a vertical offset of 880, Bottom 700,
// Top -20 and an advance height of 1000, the top bearing is 180 and the bottom one 1000 - 880 - 20
// = 100; with the ink height of 720 they add up to 1000.
double TOutlineMetrics::ValueTSB() const {
    return fVerticalOffset - InkBox().Bottom;
}
double TOutlineMetrics::ValueBSB() const {
    return fAdvanceHeight - fVerticalOffset + InkBox().Top;
}
int32_t TOutlineMetrics::IntValueLSB() const {
    return RoundToInt(ValueLSB());
}
int32_t TOutlineMetrics::IntValueRSB() const {
    return RoundToInt(ValueRSB());
}
int32_t TOutlineMetrics::IntValueLSBSlanted() const {
    return RoundToInt(ValueLSBSlanted());
}
int32_t TOutlineMetrics::IntValueRSBSlanted() const {
    return RoundToInt(ValueRSBSlanted());
}
int32_t TOutlineMetrics::IntValueTSB() const {
    return RoundToInt(ValueTSB());
}
int32_t TOutlineMetrics::IntValueBSB() const {
    return RoundToInt(ValueBSB());
}
int32_t TOutlineMetrics::IntValueAW() const {
    return RoundToInt(fAdvanceWidth);
}
int32_t TOutlineMetrics::IntValueAH() const {
    return RoundToInt(fAdvanceHeight);
}
// These four measure against the point box, not the ink box, so they can differ from IntValueLSB
// and its companions for the same outline. The sum is rounded once, after the subtraction.
int32_t TOutlineMetrics::IntValueHmxtLSB() const {
    return RoundToInt(PointBox().Left - fHorizontalOffset);
}
int32_t TOutlineMetrics::IntValueHmxtRSB() const {
    return RoundToInt(fHorizontalOffset + fAdvanceWidth - PointBox().Right);
}
int32_t TOutlineMetrics::IntValueHmxtTSB() const {
    return RoundToInt(fVerticalOffset - PointBox().Bottom);
}
int32_t TOutlineMetrics::IntValueHmxtBSB() const {
    return RoundToInt(fAdvanceHeight - fVerticalOffset + PointBox().Top);
}
// The Pos methods give the edges of the advance cell in outline coordinates, not distances to the
// ink. The vertical offset is the upper edge, and the lower one lies an advance height beneath it:
// 880 and 1000 give -120.
int32_t TOutlineMetrics::PosLSB() const {
    return RoundToInt(fHorizontalOffset);
}
int32_t TOutlineMetrics::PosRSB() const {
    return RoundToInt(fHorizontalOffset + fAdvanceWidth);
}
int32_t TOutlineMetrics::PosTSB() const {
    return RoundToInt(fVerticalOffset);
}
int32_t TOutlineMetrics::PosBSB() const {
    return RoundToInt(fVerticalOffset - fAdvanceHeight);
}

// ---- targets, expressions, validity

TExpressionTarget& TOutlineMetrics::TargetField(TExpressionDestination aMetric) {
    switch (aMetric) {
    case TExpressionDestination::edLSB:
        return fTargetLSB;
    case TExpressionDestination::edRSB:
        return fTargetRSB;
    case TExpressionDestination::edAW:
        return fTargetAW;
    case TExpressionDestination::edTSB:
        return fTargetTSB;
    case TExpressionDestination::edBSB:
        return fTargetBSB;
    case TExpressionDestination::edAH:
        break;
    }
    return fTargetAH;
}

std::u16string& TOutlineMetrics::ExpressionField(TExpressionDestination aMetric) {
    switch (aMetric) {
    case TExpressionDestination::edLSB:
        return fExpressionLSB;
    case TExpressionDestination::edRSB:
        return fExpressionRSB;
    case TExpressionDestination::edAW:
        return fExpressionAW;
    case TExpressionDestination::edTSB:
        return fExpressionTSB;
    case TExpressionDestination::edBSB:
        return fExpressionBSB;
    case TExpressionDestination::edAH:
        break;
    }
    return fExpressionAH;
}

bool& TOutlineMetrics::ExpressionValidField(TExpressionDestination aMetric) {
    switch (aMetric) {
    case TExpressionDestination::edLSB:
        return fExpressionValidLSB;
    case TExpressionDestination::edRSB:
        return fExpressionValidRSB;
    case TExpressionDestination::edAW:
        return fExpressionValidAW;
    case TExpressionDestination::edTSB:
        return fExpressionValidTSB;
    case TExpressionDestination::edBSB:
        return fExpressionValidBSB;
    case TExpressionDestination::edAH:
        break;
    }
    return fExpressionValidAH;
}

TExpressionTarget TOutlineMetrics::Target(TExpressionDestination aMetric) const {
    return const_cast<TOutlineMetrics*>(this)->TargetField(aMetric);
}

void TOutlineMetrics::SetTarget(TExpressionDestination aMetric, TExpressionTarget Value) {
    // A request to reset is stored as etValue, so resetting a metric that already has a plain
    // value counts as no change and notifies nobody.
    if (Value == TExpressionTarget::etReset) {
        Value = TExpressionTarget::etValue;
    }
    TExpressionTarget& field = TargetField(aMetric);
    if (field == Value) {
        return;
    }
    field = Value;
    NoteGlyphChange();
    Changed();
}

const std::u16string& TOutlineMetrics::Expression(TExpressionDestination aMetric) const {
    return const_cast<TOutlineMetrics*>(this)->ExpressionField(aMetric);
}

void TOutlineMetrics::SetExpression(TExpressionDestination aMetric, const std::u16string& Value) {
    // The trimmed text is what gets compared and stored, so adding blanks around an existing
    // expression is no change. LoadFromStreamQM14 writes the field directly and keeps a text
    // exactly as stored.
    std::u16string trimmed = TrimmedMetricsText(Value);
    std::u16string& field = ExpressionField(aMetric);
    if (field == trimmed) {
        return;
    }
    field = std::move(trimmed);
    NoteGlyphChange();
    Changed();
}

bool TOutlineMetrics::ExpressionValid(TExpressionDestination aMetric) const {
    return const_cast<TOutlineMetrics*>(this)->ExpressionValidField(aMetric);
}

void TOutlineMetrics::SetTargetLSB(TExpressionTarget Value) {
    SetTarget(TExpressionDestination::edLSB, Value);
}
void TOutlineMetrics::SetTargetRSB(TExpressionTarget Value) {
    SetTarget(TExpressionDestination::edRSB, Value);
}
void TOutlineMetrics::SetTargetAW(TExpressionTarget Value) {
    SetTarget(TExpressionDestination::edAW, Value);
}
void TOutlineMetrics::SetTargetTSB(TExpressionTarget Value) {
    SetTarget(TExpressionDestination::edTSB, Value);
}
void TOutlineMetrics::SetTargetBSB(TExpressionTarget Value) {
    SetTarget(TExpressionDestination::edBSB, Value);
}
void TOutlineMetrics::SetTargetAH(TExpressionTarget Value) {
    SetTarget(TExpressionDestination::edAH, Value);
}
void TOutlineMetrics::SetExpressionLSB(const std::u16string& Value) {
    SetExpression(TExpressionDestination::edLSB, Value);
}
void TOutlineMetrics::SetExpressionRSB(const std::u16string& Value) {
    SetExpression(TExpressionDestination::edRSB, Value);
}
void TOutlineMetrics::SetExpressionAW(const std::u16string& Value) {
    SetExpression(TExpressionDestination::edAW, Value);
}
void TOutlineMetrics::SetExpressionTSB(const std::u16string& Value) {
    SetExpression(TExpressionDestination::edTSB, Value);
}
void TOutlineMetrics::SetExpressionBSB(const std::u16string& Value) {
    SetExpression(TExpressionDestination::edBSB, Value);
}
void TOutlineMetrics::SetExpressionAH(const std::u16string& Value) {
    SetExpression(TExpressionDestination::edAH, Value);
}

// ---- setters

void TOutlineMetrics::InitAW(double aAW) {
    if (aAW < 0) {
        aAW = 0;
    }
    if (SameValueCoarse(aAW, fAdvanceWidth)) {
        return;
    }
    fAdvanceWidth = aAW;
    GlyphDataChanged();
    Changed();
}

void TOutlineMetrics::InitAH(double aAH) {
    if (aAH < 0) {
        aAH = 0;
    }
    if (SameValueCoarse(aAH, fAdvanceHeight)) {
        return;
    }
    fAdvanceHeight = aAH;
    Changed();
}

void TOutlineMetrics::SetVerticalOffset(double Value) {
    if (SameValueCoarse(Value, fVerticalOffset)) {
        return;
    }
    fVerticalOffset = Value;
    Changed();
}

// The difference between x and the stored offset goes into the outline as a shift, and
// fHorizontalOffset itself is not written here. With a stored offset of 0, passing 20 moves the
// outline 20 units to the right. That is why callers below can pass a plain distance d.
void TOutlineMetrics::ApplyHorizontalOffset(double x) {
    if (SameValueCoarse(x, fHorizontalOffset)) {
        return;
    }
    MoveLayerOutline(x - fHorizontalOffset);
    Changed();
}

void TOutlineMetrics::InitMetrics(double aLSB, double aAW, bool aPropagate) {
    // The distance is measured before the move. With ink starting at 30 and a wanted bearing of
    // 50, d is 20: the outline moves by 20, and if asked, the font is given -20 for the members
    // that refer to this glyph, to offset the shift of the shape they use.
    const double d = aLSB - InkBox().Left;
    if (!SameValueCoarse(d, 0)) {
        ApplyHorizontalOffset(d);
        if (aPropagate) {
            MoveReferringMembers(-d);
        }
    }
    InitAW(aAW);
}

void TOutlineMetrics::InitMetricsQM13(double aLSB, double aAW) {
    // Only remembers the bearing and sets the width, without touching the outline. FixLSB does the
    // move later, so it has to run after this call to have a bearing to work with.
    fLegacyQM13LSB = aLSB;
    InitAW(aAW);
}

void TOutlineMetrics::FixLSB() {
    const double d = fLegacyQM13LSB - InkBox().Left;
    // Differences of half a unit or less are left alone, as they can come from rounding a bearing
    // to a whole number. A remembered 40 with ink at 40.4 stays; ink at 42 is moved by -2, and
    // referring members get +2.
    if (std::fabs(d) > 0.5) {
        ApplyHorizontalOffset(d);
        MoveReferringMembers(-d);
    }
}

void TOutlineMetrics::InitHmtxMetrics(double aLSB, double aAW) {
    // Keeps the gap between the given bearing and the point box as a number instead of moving the
    // outline. A bearing of 50 over points starting at 45 gives 5.
    fHorDiff = aLSB - PointBox().Left;
    InitAW(aAW);
}

void TOutlineMetrics::InitSB(int32_t aLSB, int32_t aRSB) {
    // This call moves the outline and carries the width along, so the width has to be set
    // afterwards. The box is then read anew: bearings of 50 and 30 around ink 400 wide give a
    // width of 480.
    SetLSBValueQM14(aLSB);
    const TDoubleRect ink = InkBox();
    InitAW(double(aLSB) + (ink.Right - ink.Left) + double(aRSB));
}

void TOutlineMetrics::SetLSBValueQM14(double aLSB) {
    const double d = aLSB - ValueLSBSlanted();
    ApplyHorizontalOffset(d);
    // The width grows by the same distance as the outline moves, which keeps the right bearing.
    // Going from 40 to 50 with a width of 600 moves the outline by 10 and makes the width 610.
    // InitAW still applies its floor of 0.
    InitAW(fAdvanceWidth + d);
    Changed();
}

void TOutlineMetrics::SetRSBValueQM14(int32_t aRSB) {
    const TDoubleRect slanted = SlantedBox();
    // The right bearing is changed through the width alone and the outline stays where it is. A
    // left bearing of 40, a slanted box 400 wide and a wanted 60 give a width of 500.
    InitAW(ValueLSBSlanted() + (slanted.Right - slanted.Left) + double(aRSB));
}

void TOutlineMetrics::SetTSBValueQM14(int32_t aTSB) {
    const double d = double(aTSB) - ValueTSB();
    // Raising the upper edge and growing the height by the same amount keeps the lower edge in
    // place. From a top bearing of 100 to 120, the offset and the height both gain 20. The height
    // is rounded before d is added, so a fraction in it is dropped.
    SetVerticalOffset(fVerticalOffset + d);
    InitAH(double(IntValueAH()) + d);
}

void TOutlineMetrics::SetBSBValueQM14(int32_t aBSB) {
    const double d = double(aBSB) - ValueBSB();
    InitAH(double(IntValueAH()) + d);
}

void TOutlineMetrics::InitVerticalMetrics(double aTSB, double aAH) {
    const double d = aTSB - ValueTSB();
    SetVerticalOffset(fVerticalOffset + d);
    InitAH(aAH);
}

void TOutlineMetrics::InitVerticalMetricsOffset(double aOffset, double aAH) {
    // The offset counts to the lower edge of the cell while the field holds the upper one, so the
    // height is added: -120 with a height of 1000 stores 880, and PosBSB then gives -120 again.
    SetVerticalOffset(aOffset + aAH);
    InitAH(aAH);
}

void TOutlineMetrics::InitVerticalMetricsOrigin(double aVertOrigin, double aVertWidth) {
    InitVerticalMetricsOffset(aVertOrigin, aVertWidth);
}

// Adds deltas to the current state, so applying the same set twice counts twice. The width and the
// two vertical fields are written directly, without the floor, the tolerance check or the notice
// of the single setters.
void TOutlineMetrics::VFInc(double aDeltaHorOffset, double aDeltaHorAdvWth, double aDeltaVerOffset,
                            double aDeltaVerAdvHgt) {
    ApplyHorizontalOffset(fHorizontalOffset + aDeltaHorOffset);
    fAdvanceWidth += aDeltaHorAdvWth;
    GlyphDataChanged();
    fVerticalOffset += aDeltaVerOffset;
    fAdvanceHeight += aDeltaVerAdvHgt;
}

// Resets the four numbers only. The outline is not moved and the texts, targets and validity flags
// stay as they are, so a linked metric is computed again at the next UpdateLinkedMetrics.
void TOutlineMetrics::Clear() {
    fHorizontalOffset = 0;
    fAdvanceWidth = 0;
    GlyphDataChanged();
    fVerticalOffset = 0;
    fAdvanceHeight = 0;
}

void TOutlineMetrics::ClearExpressions() {
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        ExpressionField(metric).clear();
    }
    NoteGlyphChange();
}

void TOutlineMetrics::ClearInvalidExpressions() {
    // The flags are only as fresh as the last evaluation, so they are renewed before being judged.
    // A failing metric loses its link but keeps its text, and its flag stays false until a later
    // update resets it.
    UpdateLinkedMetrics();
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        if (!ExpressionValid(metric)) {
            SetTarget(metric, TExpressionTarget::etValue);
        }
    }
}

// Copies the horizontal offset as a number and leaves the outline where it is, whereas AssignQM14
// turns the offset into a move. Validity flags are not taken over.
void TOutlineMetrics::Assign(const TOutlineMetrics& aSource) {
    fHorizontalOffset = aSource.fHorizontalOffset;
    fAdvanceWidth = aSource.fAdvanceWidth;
    GlyphDataChanged();
    fVerticalOffset = aSource.fVerticalOffset;
    fAdvanceHeight = aSource.fAdvanceHeight;
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        TargetField(metric) = aSource.Target(metric);
        ExpressionField(metric) = aSource.Expression(metric);
    }
    NoteGlyphChange();
}

// ---- queries

bool TOutlineMetrics::EqualHorizontal(const TOutlineMetrics& aOther) const {
    // Compares rounded values, so layers differing by fractions count as equal: bearings of 39.8
    // and 40.2 are both 40.
    return IntValueLSB() == aOther.IntValueLSB() && IntValueAW() == aOther.IntValueAW();
}

bool TOutlineMetrics::EqualHorizontalSlanted(const TOutlineMetrics& aOther) const {
    return IntValueLSBSlanted() == aOther.IntValueLSBSlanted() && IntValueAW() == aOther.IntValueAW();
}

// An empty result means the metric is not linked, whether through its target or because the chosen
// text is empty. A text can therefore be stored and still have no effect while the target is
// etValue.
std::u16string TOutlineMetrics::EffectiveExpression(TExpressionDestination aMetric) const {
    switch (Target(aMetric)) {
    case TExpressionTarget::etGlyph:
        return GlyphExpression(aMetric);
    case TExpressionTarget::etLayer:
        return Expression(aMetric);
    case TExpressionTarget::etValue:
    case TExpressionTarget::etReset:
        break;
    }
    return {};
}

bool TOutlineMetrics::UseBaseLeft() const {
    // The comparison is exact: "base()+10" evaluates as an expression but does not count as taking
    // the base's bearing.
    return EffectiveExpression(TExpressionDestination::edLSB) == u"base()";
}

bool TOutlineMetrics::UseBaseWidth() const {
    return EffectiveExpression(TExpressionDestination::edAW) == u"base()";
}

bool TOutlineMetrics::UseBaseRight() const {
    // The right side also follows the base when left bearing and width both do, since those two
    // leave the right bearing no freedom of its own.
    return EffectiveExpression(TExpressionDestination::edRSB) == u"base()" ||
           (UseBaseLeft() && UseBaseWidth());
}

// ---- linked metrics

bool TOutlineMetrics::EvaluateLinkedMetric(TExpressionDestination aMetric, const std::u16string& aText,
                                           int32_t& aResult) {
    // The callback captures this object, which works because the expression is local and gone when
    // the method returns. On failure aResult keeps its old value and the flag is cleared; success
    // does not set the flag, which is why UpdateLinkedMetrics sets all six to true first.
    std::unique_ptr<TBasicExpression> expression = NewBasicExpression(
        [this](TObjectEx* Sender, TExpressionDestination aDestination, const std::u16string& aFunction,
               const std::vector<std::u16string>& aParams, bool& aValid, double& aValue) {
            EvaluateExpressionName(Sender, aDestination, aFunction, aParams, aValid, aValue);
        },
        aMetric);
    if (expression == nullptr || !expression->Process(aText)) {
        ExpressionValidField(aMetric) = false;
        return false;
    }
    aResult = expression->fValue;
    return true;
}

bool TOutlineMetrics::HasLinkedMetrics() const {
    using D = TExpressionDestination;
    return std::any_of(std::begin(kMetricsInStreamOrder), std::end(kMetricsInStreamOrder), [this](D metric) {
        switch (Target(metric)) {
        case TExpressionTarget::etGlyph:
            if (!GlyphExpression(metric).empty()) {
                return true;
            }
            break;
        case TExpressionTarget::etLayer:
            if (!Expression(metric).empty()) {
                return true;
            }
            break;
        case TExpressionTarget::etValue:
        case TExpressionTarget::etReset:
            break;
        }
        // A metric that failed earlier keeps the update going even if its link has since been
        // removed. Otherwise the early return would leave its flag false forever.
        return !ExpressionValid(metric);
    });
}

void TOutlineMetrics::UpdateLinkedMetrics() {
    using D = TExpressionDestination;
    // Most layers link nothing and were never marked failed: they are left as they are without building
    // the six texts, which a whole font's pass would do for every layer of every glyph.
    if (!HasLinkedMetrics()) {
        return;
    }
    for (D metric : kMetricsInStreamOrder) {
        ExpressionValidField(metric) = true;
    }
    // The texts are copied before the first result is applied, as the setters below raise change
    // notices whose handlers could alter texts or targets midway. From here on the order matters:
    // the left bearing moves the outline, the right one sets the width from it, and the width
    // comes last.
    const std::u16string textLSB = EffectiveExpression(D::edLSB);
    const std::u16string textRSB = EffectiveExpression(D::edRSB);
    const std::u16string textAW = EffectiveExpression(D::edAW);
    const std::u16string textTSB = EffectiveExpression(D::edTSB);
    const std::u16string textBSB = EffectiveExpression(D::edBSB);
    const std::u16string textAH = EffectiveExpression(D::edAH);
    int32_t r = 0;

    // A bearing that already rounds to its result is left as it is: the result is a whole number, and
    // moving the outline by the fraction would shift a glyph whose ink edge falls between units (a curve
    // extreme) every time its linked metrics are evaluated, an opened font's composites among them.
    if (!textLSB.empty() && EvaluateLinkedMetric(D::edLSB, textLSB, r) && r != IntValueLSBSlanted()) {
        SetLSBValueQM14(r);
    }
    // The right bearing needs a variable of its own because the width's evaluation reuses r, and
    // the final shift below needs both results.
    int32_t rsbResult = 0;
    const bool rsbApplied = !textRSB.empty() && EvaluateLinkedMetric(D::edRSB, textRSB, rsbResult);
    if (rsbApplied && rsbResult != IntValueRSBSlanted()) {
        SetRSBValueQM14(rsbResult);
    }
    if (!textAW.empty()) {
        if (!textLSB.empty() && !textRSB.empty()) {
            // Both bearings fix the width already.
            fExpressionValidAW = false;
        } else if (EvaluateLinkedMetric(D::edAW, textAW, r)) {
            InitAW(r);
            if (!textRSB.empty() && textLSB.empty() && rsbApplied) {
                // The new width has just undone the right bearing, so the outline is moved to
                // restore it and the left side gives way. With a width of 600, a slanted box
                // ending at 520 and a bearing of 50, the shift is 30 and the box ends at 550.
                ApplyHorizontalOffset(fAdvanceWidth - SlantedBox().Right - rsbResult);
            }
        }
    }

    // The vertical metrics repeat the horizontal scheme, with the offset in the role of the
    // outline's position, so no outline moves here.
    if (!textTSB.empty() && EvaluateLinkedMetric(D::edTSB, textTSB, r) && r != IntValueTSB()) {
        SetTSBValueQM14(r);
    }
    int32_t bsbResult = 0;
    const bool bsbApplied = !textBSB.empty() && EvaluateLinkedMetric(D::edBSB, textBSB, bsbResult);
    if (bsbApplied && bsbResult != IntValueBSB()) {
        SetBSBValueQM14(bsbResult);
    }
    if (!textAH.empty()) {
        if (!textTSB.empty() && !textBSB.empty()) {
            fExpressionValidAH = false;
        } else if (EvaluateLinkedMetric(D::edAH, textAH, r)) {
            InitAH(r);
            if (!textBSB.empty() && textTSB.empty() && bsbApplied) {
                // Solves the bottom bearing for the offset after the height has changed. A height
                // of 1000, Top at -20 and a bearing of 80 give 900, and 1000 - 900 - 20 is 80
                // again.
                SetVerticalOffset(fAdvanceHeight + SlantedBox().Top - bsbResult);
            }
        }
    }
}

// ---- streams

void TOutlineMetrics::SaveToStreamQM14(TStream& aStream) const {
    // The record holds the raw offsets and advances, not measured bearings: four singles, or 16
    // bytes, then six texts, then six target bytes.
    WriteMetricsSingle(aStream, fHorizontalOffset);
    WriteMetricsSingle(aStream, fAdvanceWidth);
    WriteMetricsSingle(aStream, fVerticalOffset);
    WriteMetricsSingle(aStream, fAdvanceHeight);
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        WriteUnicodeStringToStream(aStream, Expression(metric));
    }
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        const uint8_t ordinal = static_cast<uint8_t>(Target(metric));
        aStream.WriteBuffer(&ordinal, 1);
    }
}

void TOutlineMetrics::LoadFromStreamQM14(TStream& aStream, int32_t aVersion) {
    // Everything is read before anything is applied, so a short or damaged record leaves the metrics
    // and the outline as they were.
    const float horizontalOffset = ReadMetricsSingle(aStream, u"HorizontalOffset");
    const float advanceWidth = ReadMetricsSingle(aStream, u"AdvanceWidth");
    const float verticalOffset = ReadMetricsSingle(aStream, u"VerticalOffset");
    const float advanceHeight = ReadMetricsSingle(aStream, u"AdvanceHeight");
    TMetricsExpressionBlock block;
    // Records up to version 5 end after the four numbers. Reading texts from them would consume
    // the data that follows, so the existing texts and targets are kept instead.
    const bool hasExpressions = aVersion > 5;
    if (hasExpressions) {
        block = ReadMetricsExpressionBlock(aStream);
    }
    // The stored offset becomes a move of the outline, so the outline must already be in place;
    // with none attached the move does nothing.
    ApplyHorizontalOffset(horizontalOffset);
    fAdvanceWidth = advanceWidth;
    GlyphDataChanged();
    fVerticalOffset = verticalOffset;
    fAdvanceHeight = advanceHeight;
    if (hasExpressions) {
        for (int i = 0; i < 6; ++i) {
            ExpressionField(kMetricsInStreamOrder[i]) = std::move(block.Texts[i]);
            TargetField(kMetricsInStreamOrder[i]) = block.Targets[i];
        }
        NoteGlyphChange();
    }
}

void TOutlineMetrics::AssignQM14(const TOutlineMetrics& aSource) {
    // Copying onto itself would narrow the own values to singles and could lose precision.
    if (&aSource == this) {
        return;
    }
    // In the reader's order: the offset moves the outline, then the advances and the links follow.
    ApplyHorizontalOffset(StoredMetricsSingle(aSource.fHorizontalOffset));
    fAdvanceWidth = StoredMetricsSingle(aSource.fAdvanceWidth);
    GlyphDataChanged();
    fVerticalOffset = StoredMetricsSingle(aSource.fVerticalOffset);
    fAdvanceHeight = StoredMetricsSingle(aSource.fAdvanceHeight);
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        ExpressionField(metric) = aSource.Expression(metric);
        TargetField(metric) = aSource.Target(metric);
    }
    NoteGlyphChange();
}

// Writes the measured bearings rather than the offsets, so the values can be applied to another
// outline. They are followed by the same texts and targets as the other form.
void TOutlineMetrics::SaveToUniversalStream(TStream& aStream) const {
    WriteMetricsDouble(aStream, ValueLSB());
    WriteMetricsDouble(aStream, ValueRSB());
    WriteMetricsDouble(aStream, ValueAW());
    WriteMetricsDouble(aStream, ValueTSB());
    WriteMetricsDouble(aStream, ValueBSB());
    WriteMetricsDouble(aStream, ValueAH());
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        WriteUnicodeStringToStream(aStream, Expression(metric));
    }
    for (TExpressionDestination metric : kMetricsInStreamOrder) {
        const uint8_t ordinal = static_cast<uint8_t>(Target(metric));
        aStream.WriteBuffer(&ordinal, 1);
    }
}

void TOutlineMetrics::LoadFromUniversalStream(TStream& aStream, double aScale,
                                              TGlyphPropertyFlags aGlyphPropertyFlags,
                                              TMetricsPropertyFlags aMetricsPropertyFlags) {
    using M = TMetricsPropertyFlag;
    // The whole record is read even when the flags select little of it, which leaves the stream at
    // its end. Scaling and its range errors also come before the first change.
    double raw[6];
    for (int i = 0; i < 6; ++i) {
        raw[i] = ReadMetricsDouble(aStream, MetricFieldNames().Value[i]);
    }
    TMetricsExpressionBlock block = ReadMetricsExpressionBlock(aStream);
    int32_t value[6];
    for (int i = 0; i < 6; ++i) {
        value[i] = ScaledMetricsValue(raw[i], aScale, MetricFieldNames().Value[i]);
    }
    const int32_t lsb = value[0], rsb = value[1], aw = value[2], tsb = value[3], bsb = value[4],
                  ah = value[5];

    if (aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpMetrics)) {
        const TMetricsPropertyFlags& flags = aMetricsPropertyFlags;
        if (flags.Contains(M::mpAW)) {
            if (flags.Contains(M::mpLSB)) {
                // With both values given, the outline goes to its bearing and the width is taken
                // as stored. A left bearing alone goes through SetLSBValueQM14 instead, which
                // carries the width along to preserve the right side.
                InitMetrics(lsb, aw, false);
            } else {
                InitAW(aw);
            }
        } else if (flags.Contains(M::mpLSB)) {
            SetLSBValueQM14(lsb);
        }
        // This comes after the width on purpose: a right bearing recomputes the width from the
        // outline, so it wins over a pasted width.
        if (flags.Contains(M::mpRSB)) {
            SetRSBValueQM14(rsb);
        }
        if (flags.Contains(M::mpAH)) {
            InitAH(ah);
        }
        if (flags.Contains(M::mpTSB)) {
            SetTSBValueQM14(tsb);
        }
        if (flags.Contains(M::mpBSB)) {
            SetBSBValueQM14(bsb);
        }
        const M flagOfMetric[6] = {M::mpLSB, M::mpRSB, M::mpAW, M::mpTSB, M::mpBSB, M::mpAH};
        for (int i = 0; i < 6; ++i) {
            if (flags.Contains(flagOfMetric[i])) {
                // A pasted number unlinks its metric, or the next update would replace it with the
                // expression's result. This must precede the expressions block, whose targets are
                // meant to stand when both are pasted.
                SetTarget(kMetricsInStreamOrder[i], TExpressionTarget::etValue);
            }
        }
    }
    if (aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpExpressions)) {
        for (int i = 0; i < 6; ++i) {
            SetExpression(kMetricsInStreamOrder[i], block.Texts[i]);
            SetTarget(kMetricsInStreamOrder[i], block.Targets[i]);
        }
    }
}

// ---- the layer's outline, glyph and font

TDoubleRect TOutlineMetrics::InkBox() const {
    // The box is fetched anew at each call, so a caller that moves the outline must not reuse an
    // earlier result. A layer without an outline gets a default rectangle instead of an error, as
    // in the two methods below.
    TOutlineBase* outline = Outline();
    return outline != nullptr ? outline->BoundingBoxInk() : TDoubleRect{};
}

TDoubleRect TOutlineMetrics::SlantedBox() const {
    TOutlineBase* outline = Outline();
    return outline != nullptr ? outline->BoundingBoxRevSlanted() : TDoubleRect{};
}

TDoubleRect TOutlineMetrics::PointBox() const {
    TOutlineBase* outline = Outline();
    return outline != nullptr ? outline->BoundingBox() : TDoubleRect{};
}

void TOutlineMetrics::MoveLayerOutline(double aDeltaX) {
    if (TOutlineBase* outline = Outline()) {
        outline->MoveOutline(aDeltaX, 0);
    }
}

void TOutlineMetrics::MoveReferringMembers(double aDeltaX) {
    TGlyphContainer* glyph = GetLayerGlyph(fParent);
    TFontContainer* font = GetLayerFont(fParent);
    if (glyph != nullptr && font != nullptr) {
        font->MoveCompositeMembers(glyph, aDeltaX);
    }
}

std::u16string TOutlineMetrics::GlyphExpression(TExpressionDestination aMetric) const {
    TGlyphContainer* glyph = GetLayerGlyph(fParent);
    if (glyph == nullptr) {
        return {};
    }
    switch (aMetric) {
    case TExpressionDestination::edLSB:
        return glyph->ExpressionLSB();
    case TExpressionDestination::edRSB:
        return glyph->ExpressionRSB();
    case TExpressionDestination::edAW:
        return glyph->ExpressionAW();
    case TExpressionDestination::edTSB:
        return glyph->ExpressionTSB();
    case TExpressionDestination::edBSB:
        return glyph->ExpressionBSB();
    case TExpressionDestination::edAH:
        break;
    }
    return glyph->ExpressionAH();
}

// ---- the names of metric expressions: the layer's own metrics ("self", what "+=" and "-=" expand to),
// the metrics and ink boxes of other glyphs ("lsb(H)", "bw(o, Bold)"), the side of a component measured
// through the composite ("comp(acutecomb)", "base()") and the font's vertical metrics ("snap(xheight)").

namespace {

constexpr double kExpressionDegreesToRadians = 0.017453292519943295;

const char16_t* ExpressionDestinationName(TExpressionDestination aDestination) {
    switch (aDestination) {
    case TExpressionDestination::edLSB:
        return u"lsb";
    case TExpressionDestination::edRSB:
        return u"rsb";
    case TExpressionDestination::edAW:
        return u"aw";
    case TExpressionDestination::edTSB:
        return u"tsb";
    case TExpressionDestination::edBSB:
        return u"bsb";
    case TExpressionDestination::edAH:
        return u"ah";
    }
    return u"";
}

// The metric a function name reads of a glyph's metrics ("lsb" ... "ah").
std::optional<TExpressionDestination> MetricOfName(const std::u16string& aName) {
    for (TExpressionDestination metric :
         {TExpressionDestination::edLSB, TExpressionDestination::edRSB, TExpressionDestination::edAW,
          TExpressionDestination::edTSB, TExpressionDestination::edBSB, TExpressionDestination::edAH}) {
        // Compares with the names ExpressionDestinationName gives, so a function name and the
        // default used for an empty one cannot drift apart.
        if (aName == ExpressionDestinationName(metric)) {
            return metric;
        }
    }
    return std::nullopt;
}

// Values are returned unrounded, so a factor or sum in the expression works on the full value. The
// horizontal bearings come from the slanted box, matching what UpdateLinkedMetrics sets.
double MetricValue(const TOutlineMetrics& aMetrics, TExpressionDestination aMetric) {
    switch (aMetric) {
    case TExpressionDestination::edLSB:
        return aMetrics.ValueLSBSlanted();
    case TExpressionDestination::edRSB:
        return aMetrics.ValueRSBSlanted();
    case TExpressionDestination::edAW:
        return aMetrics.ValueAW();
    case TExpressionDestination::edTSB:
        return aMetrics.ValueTSB();
    case TExpressionDestination::edBSB:
        return aMetrics.ValueBSB();
    case TExpressionDestination::edAH:
        return aMetrics.ValueAH();
    }
    return 0;
}

// One side of the ink box by the names "bl", "br", "bw", "bt", "bb", "bh".
std::optional<double> InkBoxValue(const std::u16string& aName, const TDoubleRect& aBox) {
    if (aName == u"bl") {
        return aBox.Left;
    }
    if (aName == u"br") {
        return aBox.Right;
    }
    if (aName == u"bw") {
        return aBox.Right - aBox.Left;
    }
    // The name for the top reads Bottom because Bottom holds the larger y. A box with Top -10 and
    // Bottom 700 gives "bt" 700, "bb" -10 and "bh" 710.
    if (aName == u"bt") {
        return aBox.Bottom;
    }
    if (aName == u"bb") {
        return aBox.Top;
    }
    if (aName == u"bh") {
        return aBox.Bottom - aBox.Top;
    }
    return std::nullopt;
}

// The index of the first (left and top sides, advances) or the last (right and bottom sides) component
// element whose glyph is named aName; -1 when there is none.
int32_t ComponentIndexNamed(TOutlineBase& aOutline, const std::u16string& aName,
                            TExpressionDestination aDestination) {
    const bool last =
        aDestination == TExpressionDestination::edRSB || aDestination == TExpressionDestination::edBSB;
    TOutlineElements& elements = aOutline.Elements();
    int32_t found = -1;
    for (int32_t i = 0; i < elements.Count(); ++i) {
        const TOutlineComponent* component = elements.Elements(i)->AsComponent();
        if (component == nullptr) {
            continue;
        }
        const TGlyphContainer* glyph = component->CompositeMember().fGlyph;
        if (glyph != nullptr && glyph->fName == aName) {
            // The index counts every element, not just components, because the outline's box
            // method is later called with it. In a list of contour, acute, acute, a left bearing
            // finds 1 and a right bearing 2.
            found = i;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

} // namespace

void TOutlineMetrics::EvaluateExpressionName(TObjectEx* /*Sender*/, TExpressionDestination aDestination,
                                             const std::u16string& aFunction,
                                             const std::vector<std::u16string>& aParams, bool& aValid,
                                             double& aValue) {
    // Failure is assumed from the start, so each early return below rejects the name and only a
    // path that finds a value sets aValid.
    aValid = false;
    aValue = 0;
    TBaseGlyphLayer* layer = fParent;
    TGlyphContainer* glyph = GetLayerGlyph(layer);
    TFontContainer* font = GetLayerFont(layer);
    if (layer == nullptr || glyph == nullptr || font == nullptr) {
        return;
    }
    // Both spellings share one path from here on, so later tests need to know only "comp".
    std::u16string function = aFunction == u"umm" ? std::u16string(u"comp") : aFunction;

    if (function == u"self" && aParams.empty()) {
        // Only once the glyph's members have been placed in this update is the own value the one to
        // build on.
        if (!glyph->fStates.Contains(TGlyphContainerState::gsAutoAttachProcessed)) {
            return;
        }
        switch (aDestination) {
        case TExpressionDestination::edLSB:
            aValue = IntValueLSBSlanted();
            break;
        case TExpressionDestination::edRSB:
            aValue = IntValueRSBSlanted();
            break;
        case TExpressionDestination::edAW:
            aValue = ValueAW();
            break;
        case TExpressionDestination::edTSB:
            aValue = IntValueTSB();
            break;
        case TExpressionDestination::edBSB:
            aValue = IntValueBSB();
            break;
        case TExpressionDestination::edAH:
            aValue = IntValueAH();
            break;
        }
        aValid = true;
        return;
    }

    // A bare reference means the same metric of the named glyph: an empty function with the
    // parameter H in a left bearing is read as "lsb(H)".
    if (function.empty()) {
        function = ExpressionDestinationName(aDestination);
    }
    if (aParams.size() > 2) {
        return;
    }
    // The first parameter names a glyph, component or vertical metric and the second a master. An
    // empty first one keeps this layer's own glyph, so a metric can be read from the same glyph at
    // another master.
    const std::u16string p0 = aParams.size() > 0 ? aParams[0] : std::u16string();
    const std::u16string p1 = aParams.size() > 1 ? aParams[1] : std::u16string();

    TBaseLayer* location = layer->BaseLayer();
    if (!p1.empty()) {
        TFontMaster* master = nullptr;
        if (!font->FontMasters()->FindByName(p1, master)) {
            return;
        }
        location = master;
    }

    TOutlineBase* outline = layer->Outline();
    if (function == u"snap") {
        std::unique_ptr<TMetricsInstance> metrics = font->FontMasters()->MetricsNeeded(location);
        if (metrics == nullptr || metrics->Metrics() == nullptr) {
            return;
        }
        const TVariationMetrics& m = *metrics->Metrics();
        double v = 0;
        if (p0 == u"typoascender") {
            v = m.f_hasc;
        } else if (p0 == u"typodescender") {
            v = m.f_hdsc;
        } else if (p0 == u"xheight") {
            v = m.f_xhgt;
        } else if (p0 == u"capheight") {
            v = m.f_cpht;
        } else if (p0 != u"baseline" && p0 != u"origin") {
            return;
        }
        // Both formulas put an edge of the advance cell on the chosen line. For a line at 500 and
        // ink reaching 510, the top bearing is -10, and offset = bearing + Bottom gives 500 again.
        // The baseline and origin names leave v at 0; horizontal metrics and advances have no such
        // line and fail.
        const TDoubleRect ink = outline->BoundingBoxInk();
        if (aDestination == TExpressionDestination::edTSB) {
            aValue = v - ink.Bottom;
        } else if (aDestination == TExpressionDestination::edBSB) {
            aValue = ink.Top - v;
        } else {
            return;
        }
        aValid = true;
        return;
    }

    TGlyphContainer* reference = glyph;
    double scale = 1;
    int32_t component = -1;
    if (function == u"base") {
        TOutlineElements& elements = outline->Elements();
        // The base is the first element, and it has to be a component with a glyph; a contour in
        // front makes "base()" invalid.
        const TOutlineComponent* first = elements.Count() > 0 ? elements.Elements(0)->AsComponent() : nullptr;
        if (first == nullptr || first->CompositeMember().fGlyph == nullptr) {
            return;
        }
        component = 0;
        reference = first->CompositeMember().fGlyph;
        scale = first->CompositeMember().xScale;
    } else if (!p0.empty() && !font->GlyphByName(p0, reference)) {
        return;
    }

    // The referenced glyph's own links are brought up to date before it is measured, so a chain of
    // references does not read a stale value from its middle.
    reference->UpdateLinkedMetrics(false);
    // The instance pointer has to stay in scope for the rest of the method, because m below refers
    // to metrics reached through it.
    std::unique_ptr<TLayerInstance> instance = reference->Layers()->InstanceNeededEx(location);
    TGlyphLayerNew* instanceLayer = instance != nullptr ? instance->Layer() : nullptr;
    if (instanceLayer == nullptr) {
        return;
    }
    const TOutlineMetrics& m = *instanceLayer->Metrics();

    if (const std::optional<TExpressionDestination> metric = MetricOfName(function)) {
        // A metric defined by itself has no value.
        if (instanceLayer == layer && *metric == aDestination) {
            return;
        }
        aValue = MetricValue(m, *metric);
        aValid = true;
        return;
    }
    if (const std::optional<double> side =
            InkBoxValue(function, instanceLayer->Outline()->BoundingBoxInk())) {
        aValue = *side;
        aValid = true;
        return;
    }
    if (function == u"comp" && !p0.empty()) {
        // The glyph name must also occur among this outline's components. Being known to the font
        // is not enough, since the member's position in the composite is measured below.
        component = ComponentIndexNamed(*outline, p0, aDestination);
    } else if (function != u"base") {
        return;
    }
    if (component < 0) {
        return;
    }

    // The width and the height are the member's own. Only the bearings measure the member inside the
    // composite: its decomposed box and the composite's boxes are the dearest part of the evaluation,
    // and after the left bearing moved the outline the boxes would be worked out anew for nothing.
    if (aDestination == TExpressionDestination::edAW || aDestination == TExpressionDestination::edAH) {
        aValue = aDestination == TExpressionDestination::edAW ? m.ValueAW() : m.ValueAH();
        aValid = true;
        return;
    }
    const double angle = font->ItalicAngle(layer->BaseLayer()) * kExpressionDegreesToRadians;
    const TDoubleRect member = outline->GetSkewedBoundingBoxWithBoxes(component, angle);
    const TDoubleRect slanted = outline->BoundingBoxRevSlanted();
    const TDoubleRect ink = outline->BoundingBoxInk();
    switch (aDestination) {
    case TExpressionDestination::edAW:
    case TExpressionDestination::edAH:
        break;
    case TExpressionDestination::edLSB:
        // Chooses the bearing that gives the member the distance it has in its own glyph. With the
        // composite starting at 45, the member at 60 and a base bearing of 40, the result is 25;
        // the outline moves by -20 and the member starts at 40. A negative scale mirrors the
        // member, so its other bearing is taken, with the sign turned back.
        aValue = slanted.Left + (scale >= 0 ? scale * m.ValueLSBSlanted() : -scale * m.ValueRSBSlanted()) -
                 member.Left;
        break;
    case TExpressionDestination::edRSB:
        // The right side mirrors the left one. A member ending at 500 with a bearing of 30, in a
        // composite ending at 520, gives 10, so the advance edge lies at 530, 30 units from the
        // member.
        aValue = member.Right + (scale >= 0 ? scale * m.ValueRSBSlanted() : -scale * m.ValueLSBSlanted()) -
                 slanted.Right;
        break;
    case TExpressionDestination::edTSB:
        // Ink above the member reduces the bearing by its extra height. A member bearing of 180
        // with Bottom at 700, under ink reaching 900, gives -20 and keeps the cell's upper edge at
        // 880.
        aValue = m.ValueTSB() - ink.Bottom + member.Bottom;
        break;
    case TExpressionDestination::edBSB:
        aValue = m.ValueBSB() + ink.Top - member.Top;
        break;
    }
    aValid = true;
}

} // namespace qm
