/*
 * Implements one component of a composite outline, a glyph reference with a scale matrix and an
 * offset, and the comparison of component lists between layers. The reference exists twice, as the
 * pointer fGlyph and as the number GlyphIndexOrg. The loaders fill in only the number or hand back
 * a glyph name, while saving, decomposing and comparing use the pointer, so it has to be resolved
 * in between. Decomposing enters the glyph under a TComponentWalk guard, picks the layer for the
 * requested master and passes this member's matrix on to that layer's outline.
 */
#include "outline/composite_member.h"

#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "foundation/stream_helpers.h"
#include "geometry/outline_contours_list.h"
#include "outline/component_walk.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_data.h"
#include "rtl/format.h"
#include "rtl/streams.h"

#include <cmath>

namespace qm {

namespace {

constexpr double kMemberRadiansToDegrees = 57.29577951308232;

double ReadMemberDouble(TStream& aStream, const char16_t* aField) {
    return std::bit_cast<double>(ReadLittleEndian<uint64_t>(aStream, aField));
}

bool ReadMemberBoolean(TStream& aStream, const char16_t* aField) {
    // Any byte other than 0 reads as true.
    return ReadLittleEndian<uint8_t>(aStream, aField) != 0;
}

// The nine matrix elements of the element and universal forms, row by row; the member keeps the first
// two rows.
TCM ReadMemberMatrix(TStream& aStream) {
    // In this row order scale10 comes before scale01, at elements 1 and 3. LoadFromStream has a
    // different order, with both main scales first.
    static constexpr const char16_t* kElementNames[9] = {u"xScale",    u"scale10",   u"offsetX",
                                                         u"scale01",   u"yScale",    u"offsetY",
                                                         u"matrix[6]", u"matrix[7]", u"matrix[8]"};
    TCM m;
    for (int i = 0; i < 9; ++i) {
        m[i] = ReadMemberDouble(aStream, kElementNames[i]);
    }
    return m;
}

void WriteMemberMatrix(TStream& aStream, const TCM& aMatrix) {
    // All nine elements are written, 72 bytes, to mirror ReadMemberMatrix, although SetMatrix
    // ignores the last three on loading.
    for (int i = 0; i < 9; ++i) {
        StreamWriteDouble(aStream, aMatrix[i]);
    }
}

const TGlyphContainer& GlyphOfMemberToSave(const TCompositeMember& aMember) {
    // Both save methods call this before their first write, so an unresolved member raises without
    // leaving half a record in the stream.
    if (aMember.fGlyph == nullptr) {
        RaiseFontExceptionFmt(u"Cannot save the component of glyph index %d: its glyph is not resolved",
                              {static_cast<int32_t>(aMember.GlyphIndexOrg)});
    }
    return *aMember.fGlyph;
}

// The scale as a single-precision value. Out of line: GCC 12's SLP vectoriser at -O2 drops the
// double -> float -> double round trip of two neighbouring fields when it is written inline.
[[gnu::noinline]] double SinglePrecisionOfScale(double aScale) {
    return static_cast<double>(static_cast<float>(aScale));
}

double DistanceOfMemberOffsets(const TCompositeMember& a, const TCompositeMember& b) {
    return std::hypot(a.offsetX - b.offsetX, a.offsetY - b.offsetY);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Glyph reference

void TCompositeMember::SetGlyphAndIndex(TGlyphContainer* aGlyph) {
    fGlyph = aGlyph;
    if (aGlyph != nullptr) {
        // Only the low 16 bits are kept: an index of -1 becomes 65535. With a null glyph the
        // former number stays, so the reference can still be resolved later.
        GlyphIndexOrg = static_cast<uint16_t>(static_cast<uint32_t>(aGlyph->GlyphIndex()) & 0xFFFF);
    }
}

// ---------------------------------------------------------------------------------------------------
// Matrix

TCM TCompositeMember::Matrix() const {
    TCM m;
    m[0] = xScale;
    m[1] = scale10;
    m[2] = offsetX;
    m[3] = scale01;
    m[4] = yScale;
    m[5] = offsetY;
    // The last element of an affine matrix; the offsets stand in elements 2 and 5.
    m[8] = 1.0;
    return m;
}

void TCompositeMember::SetMatrix(const TCM& aMatrix) {
    // Elements 6 to 8 are dropped, since a member has no place for a last row.
    xScale = aMatrix[0];
    scale10 = aMatrix[1];
    offsetX = aMatrix[2];
    scale01 = aMatrix[3];
    yScale = aMatrix[4];
    offsetY = aMatrix[5];
}

// ---------------------------------------------------------------------------------------------------
// Copying and comparison

void TCompositeMember::Assign(const TCompositeMember& aSource) {
    // Copies the number, matrix and direction but not fGlyph, which AssignEx adds. The flags need
    // a separate AssignFlags; AreXYValues and the match points are copied by none of the three.
    GlyphIndexOrg = aSource.GlyphIndexOrg;
    xScale = aSource.xScale;
    yScale = aSource.yScale;
    scale01 = aSource.scale01;
    scale10 = aSource.scale10;
    offsetX = aSource.offsetX;
    offsetY = aSource.offsetY;
    OppositeDirection = aSource.OppositeDirection;
}

void TCompositeMember::AssignEx(const TCompositeMember& aSource) {
    Assign(aSource);
    fGlyph = aSource.fGlyph;
}

void TCompositeMember::AssignFlags(const TCompositeMember& aSource) {
    UseRound = aSource.UseRound;
    UseMetrics = aSource.UseMetrics;
    OverlapCompound = aSource.OverlapCompound;
    ScaledComponentOffset = aSource.ScaledComponentOffset;
    UnscaledComponentOffset = aSource.UnscaledComponentOffset;
}

bool TCompositeMember::Equals(const TCompositeMember& aOther) const {
    // Two members count as equal by glyph pointer and matrix alone; direction, flags and
    // GlyphIndexOrg play no part.
    return fGlyph == aOther.fGlyph && SameMatrix(Matrix(), aOther.Matrix());
}

bool TCompositeMember::SameScale(const TCompositeMember& aOther) const {
    // The offsets are left out on purpose of the comparison: components may stand at different
    // positions in two masters and still interpolate.
    return SameValueCoarse(xScale, aOther.xScale) && SameValueCoarse(yScale, aOther.yScale) &&
           SameValueCoarse(scale01, aOther.scale01) && SameValueCoarse(scale10, aOther.scale10);
}

// ---------------------------------------------------------------------------------------------------
// Matrix tests

bool TCompositeMember::Is2By2() const {
    // Compared exactly, so even a tiny value off the diagonal counts as a 2 by 2 matrix and makes
    // IsScaled true.
    return scale01 != 0.0 || scale10 != 0.0;
}

bool TCompositeMember::IsScaled() const {
    // The main scales have a tolerance: 1.000005 counts as unscaled, 1.00002 as scaled.
    return Is2By2() || std::fabs(xScale - 1.0) > 1e-5 || std::fabs(yScale - 1.0) > 1e-5;
}

bool TCompositeMember::IdentityMatrix() const {
    // Rounded as doubles, so that an offset beyond the integer range is simply not the identity.
    TCM m = Matrix();
    // An offset of 0.5 rounds to the even 0 and still passes as identity, while 0.6 does not. The
    // scales are compared exactly, so a scale of 1.000001 fails here although IsScaled ignores it.
    m[2] = RoundHalfEvenToDouble(m[2]);
    m[5] = RoundHalfEvenToDouble(m[5]);
    return m[0] == 1.0 && m[1] == 0.0 && m[2] == 0.0 && m[3] == 0.0 && m[4] == 1.0 && m[5] == 0.0;
}

bool TCompositeMember::ScaleOutOfBounds() const {
    // F2Dot14 is a signed 16-bit number with 14 fraction bits, from -2 to about 1.99994.
    return !FitsF2Dot14(xScale) || !FitsF2Dot14(yScale) || !FitsF2Dot14(scale01) || !FitsF2Dot14(scale10);
}

bool TCompositeMember::OutOfBounds() const {
    // Rounded as doubles: an offset beyond the integer range must count as out of bounds, not wrap.
    const double x = RoundHalfEvenToDouble(offsetX);
    const double y = RoundHalfEvenToDouble(offsetY);
    // The limits are those of int16 after rounding: 32767.4 is inside, 32767.5 rounds to 32768 and
    // is outside. A NaN fails each comparison and so counts as out of bounds.
    const bool offsetInside = x >= -32768.0 && x <= 32767.0 && y >= -32768.0 && y <= 32767.0;
    return ScaleOutOfBounds() || !offsetInside;
}

// ---------------------------------------------------------------------------------------------------
// Editing

void TCompositeMember::Move(double aDiffX, double aDiffY) {
    offsetX += aDiffX;
    offsetY += aDiffY;
}

void TCompositeMember::Reset() {
    // Of the flags only this one is cleared; the glyph, the direction and the other flags stay.
    UseMetrics = false;
    xScale = 1.0;
    yScale = 1.0;
    scale01 = 0.0;
    scale10 = 0.0;
    offsetX = 0.0;
    offsetY = 0.0;
}

void TCompositeMember::RoundOffset() {
    // Rounded into locals first, so a failure on the second offset does not leave the first one
    // changed.
    const double x = RoundToInt(offsetX);
    const double y = RoundToInt(offsetY);
    offsetX = x;
    offsetY = y;
}

void TCompositeMember::RoundOffsetEx(int32_t aDecimals) {
    // With 2 decimals f is 100, and 12.3456 becomes 1234.56, then 1235, then 12.35. Zero or
    // negative decimals round to whole units. The scaled value is what has to fit the rounding, so
    // more decimals allow smaller offsets.
    const double f = aDecimals <= 0 ? 1.0 : std::pow(10.0, aDecimals);
    // Both computed before either is stored: a value too large to round raises and changes nothing.
    const double x = RoundToInt(f * offsetX) / f;
    const double y = RoundToInt(f * offsetY) / f;
    offsetX = x;
    offsetY = y;
}

void TCompositeMember::TransMatrix(const TCM& aMatrix) {
    // The order of the factors matters: the given matrix is the first one and the member's own the
    // second.
    SetMatrix(MultiplyMatrix(aMatrix, Matrix()));
}

void TCompositeMember::TransMatrixEx(const TCM& aMatrix) {
    // Both scales are saved before TransMatrix overwrites them; the other two matrix elements and
    // the offsets do take the change. Even an identity matrix narrows the scales to single
    // precision: 0.1 comes back as 0.10000000149.
    const double keptXScale = SinglePrecisionOfScale(xScale);
    const double keptYScale = SinglePrecisionOfScale(yScale);
    TransMatrix(aMatrix);
    xScale = keptXScale;
    yScale = keptYScale;
}

// ---------------------------------------------------------------------------------------------------
// Decomposition

void TCompositeMember::ConvertCompositeIndexToSimpleEx(TOutlineContours& aOutlineContours,
                                                       TBaseLayer* aBaseLayer) const {
    if (fGlyph == nullptr) {
        return;
    }
    // Must stay in scope until the end of the method, because the glyph's own outline may hold
    // components whose descent has to see this glyph on the path.
    TComponentWalk walk(fGlyph);
    if (!walk.Entered()) {
        return;
    }
    TGlyphLayers* layers = fGlyph->Layers();
    if (layers == nullptr) {
        return;
    }
    // The instance frees an interpolated layer when it goes, also when the decomposition raises.
    const std::unique_ptr<TLayerInstance> instance = layers->InstanceNeededEx(aBaseLayer);
    // A glyph without a usable layer or outline adds no contours and raises nothing.
    if (instance == nullptr || instance->fLayer == nullptr || instance->fLayer->Outline() == nullptr) {
        return;
    }
    instance->fLayer->Outline()->ConvertToSimple(aOutlineContours, Matrix(), OppositeDirection);
}

// ---------------------------------------------------------------------------------------------------
// Description

std::u16string TCompositeMember::Info() const {
    double tx = 0, ty = 0, sx = 1, sy = 1, rotation = 0, skew = 0;
    DecomposeMatrix(Matrix(), tx, ty, sx, sy, rotation, skew);
    const std::u16string name = fGlyph != nullptr ? fGlyph->fName : std::u16string();
    std::u16string text = Format(u"glyph %s, position: (%d, %d)", {name, RoundToInt(tx), RoundToInt(ty)});
    // Each further part is added only when it differs from the identity, so an unrotated member at
    // half size shows its position and "scale: (50.0000%, 50.0000%)".
    if (!SameValueFine(rotation, 0)) {
        // The angle is in radians: 0.5 shows as 28.6479 degrees.
        text += Format(u" rotate: (%.4f degrees)", {rotation * kMemberRadiansToDegrees});
    }
    if (!SameValueFine(skew, 0)) {
        text += Format(u" skew horizontal: (%.4f degrees)", {skew * kMemberRadiansToDegrees});
    }
    if (!SameValueFine(sx, 1) || !SameValueFine(sy, 1)) {
        text += Format(u" scale: (%.4f%%, %.4f%%)", {sx * 100, sy * 100});
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Streams

void TCompositeMember::LoadFromStream(TStream& aStream) {
    // Read whole before anything is stored, so that a short stream leaves the member as it was.
    const uint16_t glyphIndex = ReadUInt16BE(aStream);
    // The record mixes byte orders: the glyph index and match points are big-endian, the doubles
    // little-endian. It takes 62 bytes in all.
    const bool areXYValues = ReadMemberBoolean(aStream, u"AreXYValues");
    // These two bytes are read only to reach the next field.
    uint8_t skipped[2];
    ReadBytesExact(aStream, skipped, 2, u"reserved");
    const bool useRound = ReadMemberBoolean(aStream, u"UseRound");
    const bool useMetrics = ReadMemberBoolean(aStream, u"UseMetrics");
    static constexpr const char16_t* kScaleNames[6] = {u"xScale",  u"yScale",  u"scale01",
                                                       u"scale10", u"offsetX", u"offsetY"};
    double values[6];
    for (int i = 0; i < 6; ++i) {
        values[i] = ReadMemberDouble(aStream, kScaleNames[i]);
    }
    // The older form kept only the low byte of a point number; it is read back unsigned (0 .. 255),
    // which is what the byte held for the points a composite of that generation could match.
    const auto match1 = static_cast<int32_t>(ReadBigEndian<uint16_t>(aStream, u"Match1") & 0xFF);
    // A stored 0x0103 gives 3.
    const auto match2 = static_cast<int32_t>(ReadBigEndian<uint16_t>(aStream, u"Match2") & 0xFF);
    const bool overlapCompound = ReadMemberBoolean(aStream, u"OverlapCompound");
    const bool scaledOffset = ReadMemberBoolean(aStream, u"ScaledComponentOffset");
    const bool unscaledOffset = ReadMemberBoolean(aStream, u"UnscaledComponentOffset");

    // No read follows, so the fields change together. fGlyph and OppositeDirection are not part of
    // this form and keep their values.
    GlyphIndexOrg = glyphIndex;
    AreXYValues = areXYValues;
    UseRound = useRound;
    UseMetrics = useMetrics;
    xScale = values[0];
    yScale = values[1];
    scale01 = values[2];
    scale10 = values[3];
    offsetX = values[4];
    offsetY = values[5];
    Match1 = match1;
    Match2 = match2;
    OverlapCompound = overlapCompound;
    ScaledComponentOffset = scaledOffset;
    UnscaledComponentOffset = unscaledOffset;
}

void TCompositeMember::LoadFromStreamEx(TStream& aStream) {
    const auto index = ReadLittleEndian<uint32_t>(aStream, u"glyph index");
    const TCM m = ReadMemberMatrix(aStream);
    const bool opposite = ReadMemberBoolean(aStream, u"OppositeDirection");
    // Stored after all reads have succeeded. The form has 32 bits for the index but the member
    // keeps 16, and fGlyph still has to be resolved from it.
    GlyphIndexOrg = static_cast<uint16_t>(index & 0xFFFF);
    SetMatrix(m);
    OppositeDirection = opposite;
}

void TCompositeMember::SaveToStreamEx(TStream& aStream) const {
    const TGlyphContainer& glyph = GlyphOfMemberToSave(*this);
    // Writes the glyph's present index, not GlyphIndexOrg, so the record stays right after glyphs
    // have been reordered.
    StreamWriteInteger(aStream, glyph.GlyphIndex());
    WriteMemberMatrix(aStream, Matrix());
    StreamWriteBoolean(aStream, OppositeDirection);
}

void TCompositeMember::SaveToStreamUniversal(TStream& aStream) const {
    const TGlyphContainer& glyph = GlyphOfMemberToSave(*this);
    // The name replaces the index, which makes the record independent of the glyph order. The rest
    // is laid out as in SaveToStreamEx.
    StreamWriteUnicodeString(aStream, glyph.fName);
    WriteMemberMatrix(aStream, Matrix());
    StreamWriteBoolean(aStream, OppositeDirection);
}

void TCompositeMember::LoadFromStreamUniversal(TStream& aStream, std::u16string& aGlyphName) {
    const auto length = ReadLittleEndian<int32_t>(aStream, u"glyph name length");
    std::u16string name;
    // The length counts UTF-16 units, not bytes; zero or a negative length gives an empty name.
    if (length > 0) {
        // Checked before the resize, so a damaged length raises instead of requesting a huge
        // string. The product is 64 bits wide because a length of 1500000000 means 3000000000
        // bytes, beyond int32.
        RequireRemainingDetailed(aStream, 2 * static_cast<int64_t>(length), u"glyph name");
        name.resize(static_cast<size_t>(length));
        for (char16_t& c : name) {
            c = static_cast<char16_t>(ReadLittleEndian<uint16_t>(aStream, u"glyph name"));
        }
    }
    const TCM m = ReadMemberMatrix(aStream);
    const bool opposite = ReadMemberBoolean(aStream, u"OppositeDirection");
    // The name and the member change only after the last read, so a short stream leaves both as
    // they were.
    aGlyphName = std::move(name);
    SetMatrix(m);
    OppositeDirection = opposite;
}

TGlyphContainer* GetMemberGlyph(const TCompositeMember* aMember) {
    return aMember != nullptr ? aMember->fGlyph : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TOutlineComponents

TInterpolationIssues TOutlineComponents::Compatible(const TOutlineComponents& aOutlineComponents) const {
    using enum TLayerCompatibilityIssue;
    if (Count() != aOutlineComponents.Count()) {
        return {lciOutlines};
    }
    // Glyphs are checked through the whole list before any scale, so a glyph mismatch at the end
    // is reported ahead of a scale mismatch at the start. Members pair up by position: the same
    // glyphs in another order are a mismatch.
    for (int32_t i = 0; i < Count(); ++i) {
        if (Items(i)->fGlyph != aOutlineComponents.Items(i)->fGlyph) {
            return {lciOutlines, lciOutlineGlyphMismatch};
        }
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (!Items(i)->SameScale(*aOutlineComponents.Items(i))) {
            return {lciOutlineGlyphMatrix};
        }
    }
    return {};
}

TInterpolationIssuesExtended
TOutlineComponents::CompatibleExtended(const TOutlineComponents& aOutlineComponents) const {
    // Looks for two members of the same glyph that trade places between the layers, which
    // Compatible cannot notice. The other list is read at the same positions, so it needs at least
    // as many members as this one.
    for (int32_t i = 0; i < Count(); ++i) {
        for (int32_t j = i + 1; j < Count(); ++j) {
            const TCompositeMember& a = *Items(i);
            const TCompositeMember& b = *Items(j);
            if (a.fGlyph != b.fGlyph) {
                continue;
            }
            const TCompositeMember& otherA = *aOutlineComponents.Items(i);
            const TCompositeMember& otherB = *aOutlineComponents.Items(j);
            const double ownDistance = DistanceOfMemberOffsets(a, otherA);
            // Each member must lie less than half as far from the other's counterpart as a lies
            // from its own. With a at (0, 0), b at (100, 0) and counterparts at (90, 0) and (40,
            // 0), own is 90 and the doubled cross distances are 80 and 20: swapped. If a has not
            // moved, own is 0 and the strict test fails.
            if (2 * DistanceOfMemberOffsets(a, otherB) < ownDistance &&
                2 * DistanceOfMemberOffsets(b, otherA) < ownDistance) {
                return {TLayerCompatibilityIssueExtended::lciOutlineGlyphSwapped};
            }
        }
    }
    return {};
}

void TOutlineComponents::ResetUseMyMetrics() {
    for (TCompositeMember* member : *this) {
        member->UseMetrics = false;
    }
}

} // namespace qm
