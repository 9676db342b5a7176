#pragma once
// The WOFF2 glyf transform: the glyf and loca tables of a TrueType font as the eight streams of a
// transformed glyf table, and back.
//
// The transformed table is a 36-byte header (reserved, option flags, number of glyphs, index format,
// then the sizes of the contour-count, point-count, flag, glyph, composite, bounding-box and
// instruction streams) followed by the streams in that order; with option flag bit 0 the overlap
// bitmap (one bit per glyph, OVERLAP_SIMPLE of its first point) follows the instructions. A point is a
// triplet: a flag byte (index 0-127, plus 128 when the point is off-curve) and 0 to 4 data bytes of its
// distance from the glyph's previous point.
//
// The encoder works on the raw records, so that points, on-curve flags, instructions and component
// records stay exactly as read (it writes no overlap bitmap, which older decoders refuse: OVERLAP_SIMPLE
// does not travel); a simple glyph whose stored box is not its points' box keeps it as an explicit box,
// composites always do. The decoder rebuilds glyf records (each padded to a multiple of 4) and loca.

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

inline constexpr int32_t kWOFF2GlyfHeaderSize = 36;

// Appends the transformed glyf of the raw tables to aOut and returns true; returns false, appending
// nothing, when a record cannot be transformed without loss (damaged, or a form the transform has no
// place for), so that the tables are stored as they are. aLoca holds aNumGlyphs + 1 offsets of the
// format aIndexFormat (0 short, 1 long).
bool TransformGlyfRecords(std::span<const uint8_t> aGlyf, std::span<const uint8_t> aLoca, int32_t aNumGlyphs,
                          int32_t aIndexFormat, std::vector<uint8_t>& aOut);

struct TRebuiltGlyf {
    std::vector<uint8_t> Glyf;
    std::vector<uint8_t> Loca;
    int32_t NumGlyphs = 0;
    int32_t IndexFormat = 0;
    // Each glyph's xMin as written in its record (0 for an empty glyph): the left side bearings of a
    // transformed hmtx.
    std::vector<int16_t> XMins;
};

// Rebuilds glyf and loca from a transformed glyf table. Raises EWOFFException naming the field or
// stream that damaged data runs out of or breaks ("Invalid nContour value", "Bounding Box required for
// composite glyphs", a stream window outside the table, a glyf too long for the short loca format).
TRebuiltGlyf RebuildGlyfRecords(std::span<const uint8_t> aTransformed);

// Each glyph's xMin from glyf and loca records as they are (0 for an empty or unreadable glyph).
std::vector<int16_t> GlyfRecordXMins(std::span<const uint8_t> aGlyf, std::span<const uint8_t> aLoca,
                                     int32_t aNumGlyphs, int32_t aIndexFormat);

} // namespace qm
