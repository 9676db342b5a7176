#pragma once
// The byte layout of one TrueType glyf glyph record, as the outline reads and writes it
// (TOutlineBase::LoadFromGlyfStream, SaveToStreamTTF and SaveToStreamWoffComposite, defined in
// glyf_records.cpp): the record header, the point flags of a simple glyph and the flags of a component
// record. Everything is big-endian, as OpenType stores it.

#include "fontdata/streams/font_record_layout.h"

#include <cstdint>

namespace qm {

class TCompositeMember;

// numberOfContours and the box; numberOfContours is -1 for a composite glyph.
struct TGlyfRecordHeader {
    int16_t numberOfContours = 0;
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;
};
inline constexpr TRecordLayout kGlyfRecordHeaderLayout{
    TRecordField{u"numberOfContours", &TGlyfRecordHeader::numberOfContours},
    TRecordField{u"xMin", &TGlyfRecordHeader::xMin}, TRecordField{u"yMin", &TGlyfRecordHeader::yMin},
    TRecordField{u"xMax", &TGlyfRecordHeader::xMax}, TRecordField{u"yMax", &TGlyfRecordHeader::yMax}};
static_assert(kGlyfRecordHeaderLayout.Size == 10);

// The fixed start of a component record; the arguments and the scale follow as the flags say.
struct TGlyfComponentHead {
    uint16_t flags = 0;
    uint16_t glyphIndex = 0;
};
inline constexpr TRecordLayout kGlyfComponentHeadLayout{
    TRecordField{u"flags", &TGlyfComponentHead::flags},
    TRecordField{u"glyphIndex", &TGlyfComponentHead::glyphIndex}};
static_assert(kGlyfComponentHeadLayout.Size == 4);

// The two arguments of a component record, as words with ARG_1_AND_2_ARE_WORDS, else as bytes: offsets
// (signed) with ARGS_ARE_XY_VALUES, else point numbers (unsigned).
template <class T> struct TGlyfComponentArguments {
    T argument1 = 0;
    T argument2 = 0;
};
inline constexpr TRecordLayout kGlyfComponentWordArgumentsLayout{
    TRecordField{u"argument1", &TGlyfComponentArguments<uint16_t>::argument1},
    TRecordField{u"argument2", &TGlyfComponentArguments<uint16_t>::argument2}};
static_assert(kGlyfComponentWordArgumentsLayout.Size == 4);
inline constexpr TRecordLayout kGlyfComponentByteArgumentsLayout{
    TRecordField{u"argument1", &TGlyfComponentArguments<uint8_t>::argument1},
    TRecordField{u"argument2", &TGlyfComponentArguments<uint8_t>::argument2}};
static_assert(kGlyfComponentByteArgumentsLayout.Size == 2);

// The F2DOT14 transform that ends a component record in one of three forms, as the flags say:
// WE_HAVE_A_SCALE (one scale for both axes), WE_HAVE_AN_X_AND_Y_SCALE, WE_HAVE_A_TWO_BY_TWO.
struct TGlyfComponentTransform {
    int16_t xScale = 0;
    int16_t scale01 = 0;
    int16_t scale10 = 0;
    int16_t yScale = 0;
};
inline constexpr TRecordLayout kGlyfComponentScaleLayout{
    TRecordField{u"scale", &TGlyfComponentTransform::xScale}};
static_assert(kGlyfComponentScaleLayout.Size == 2);
inline constexpr TRecordLayout kGlyfComponentXYScaleLayout{
    TRecordField{u"xScale", &TGlyfComponentTransform::xScale},
    TRecordField{u"yScale", &TGlyfComponentTransform::yScale}};
static_assert(kGlyfComponentXYScaleLayout.Size == 4);
inline constexpr TRecordLayout kGlyfComponentTwoByTwoLayout{
    TRecordField{u"xScale", &TGlyfComponentTransform::xScale},
    TRecordField{u"scale01", &TGlyfComponentTransform::scale01},
    TRecordField{u"scale10", &TGlyfComponentTransform::scale10},
    TRecordField{u"yScale", &TGlyfComponentTransform::yScale}};
static_assert(kGlyfComponentTwoByTwoLayout.Size == 8);

// Flags of the points of a simple glyph.
namespace glyf_point_flags {
inline constexpr uint8_t ON_CURVE_POINT = 0x01;
inline constexpr uint8_t X_SHORT_VECTOR = 0x02;
inline constexpr uint8_t Y_SHORT_VECTOR = 0x04;
// The next byte counts further points with the same flag.
inline constexpr uint8_t REPEAT_FLAG = 0x08;
// With X_SHORT_VECTOR the sign of the byte (set: positive); without it, x is the previous x.
inline constexpr uint8_t X_IS_SAME_OR_POSITIVE_X_SHORT_VECTOR = 0x10;
inline constexpr uint8_t Y_IS_SAME_OR_POSITIVE_Y_SHORT_VECTOR = 0x20;
// Written on the first point only; ignored when read.
inline constexpr uint8_t OVERLAP_SIMPLE = 0x40;
} // namespace glyf_point_flags

// Flags of a component record.
namespace glyf_component_flags {
inline constexpr uint16_t ARG_1_AND_2_ARE_WORDS = 0x0001;
inline constexpr uint16_t ARGS_ARE_XY_VALUES = 0x0002;
inline constexpr uint16_t ROUND_XY_TO_GRID = 0x0004;
inline constexpr uint16_t WE_HAVE_A_SCALE = 0x0008;
inline constexpr uint16_t MORE_COMPONENTS = 0x0020;
inline constexpr uint16_t WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
inline constexpr uint16_t WE_HAVE_A_TWO_BY_TWO = 0x0080;
inline constexpr uint16_t WE_HAVE_INSTRUCTIONS = 0x0100;
inline constexpr uint16_t USE_MY_METRICS = 0x0200;
inline constexpr uint16_t OVERLAP_COMPOUND = 0x0400;
inline constexpr uint16_t SCALED_COMPONENT_OFFSET = 0x0800;
inline constexpr uint16_t UNSCALED_COMPONENT_OFFSET = 0x1000;
} // namespace glyf_component_flags

// Where a member stands in its outline, and what the whole record says, for its component flags.
struct TCompositeFlagsContext {
    bool First = false;
    bool Last = false;
    // The glyph overlaps: OVERLAP_COMPOUND on the first member.
    bool HasOverlap = false;
    // The record carries instructions: WE_HAVE_INSTRUCTIONS on the last member.
    bool HasInstructions = false;
};

// The flags a member's component record is written with, its offsets rounded to (aOffsetX, aOffsetY):
// always offsets (ARGS_ARE_XY_VALUES; point matching is never written), words when an offset leaves
// -128 ... 127, the scale form the matrix needs (within 1e-7), and the member's round, use-my-metrics
// and offset-scaling flags. The member's own OverlapCompound is not written.
uint16_t CalcCompositeFlags(const TCompositeMember& aMember, int32_t aOffsetX, int32_t aOffsetY,
                            const TCompositeFlagsContext& aContext);

} // namespace qm
