/*
 * Converts a font's glyf and loca tables into the transformed glyf table of WOFF2 and back.
 * TransformGlyfRecords parses each glyph's record through a bounded cursor and spreads its parts
 * over separate streams, which it joins behind a header once every glyph has succeeded.
 * RebuildGlyfRecords opens one window per stream and walks the glyphs in the same order; no glyph
 * has an offset of its own there, so each must read exactly what was written for it or all later
 * ones go astray. The two directions therefore mirror each other in number forms, triplets, box
 * rule and stream order. Encoding answers false for what it cannot express, while decoding throws
 * EWOFFException.
 */
#include "fontio/woff2_glyf_transform.h"

#include "fontdata/streams/font_streams.h"
#include "fontio/woff_data_types.h"
#include "rtl/format.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace qm {

namespace {

// glyf record flags.
constexpr uint8_t kOnCurvePoint = 0x01;
// The short bit and the same-or-positive bit of an axis are read together. With the short bit set,
// the distance is one byte and the other bit is its sign, set for plus. Without it, the other bit
// means the coordinate repeats and takes no bytes; with both clear, an int16 distance follows.
constexpr uint8_t kXShortVector = 0x02;
constexpr uint8_t kYShortVector = 0x04;
// A byte after the flag gives the number of further points that share it.
constexpr uint8_t kRepeatFlag = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;
constexpr uint8_t kOverlapSimple = 0x40;
// These bits belong to the component records of composite glyphs and decide how many bytes each
// record takes.
constexpr uint16_t kArg1And2AreWords = 0x0001;
constexpr uint16_t kWeHaveAScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kWeHaveAnXAndYScale = 0x0040;
constexpr uint16_t kWeHaveATwoByTwo = 0x0080;
constexpr uint16_t kWeHaveInstructions = 0x0100;

// Bit of the header's option flags that announces an overlap bitmap after the last stream. The
// encoder leaves it clear; the decoder honours it.
constexpr uint16_t kOptionOverlapBitmap = 0x0001;

// The fields are wider than the int16 of the file because a box computed from decoded points may
// exceed that range and has to be checked before it is narrowed.
struct TGlyfBox {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    friend bool operator==(const TGlyfBox&, const TGlyfBox&) = default;
};

// Takes on-curve and off-curve points alike and gives a zero box for no points. The encoder drops
// a box that equals this result and the decoder computes it again, so a change here alters the box
// of every glyph stored without one.
TGlyfBox PointsBox(const std::vector<int32_t>& aX, const std::vector<int32_t>& aY) {
    TGlyfBox box;
    if (aX.empty()) {
        return box;
    }
    box.xMin = box.xMax = aX[0];
    box.yMin = box.yMax = aY[0];
    for (size_t i = 1; i < aX.size(); ++i) {
        box.xMin = std::min(box.xMin, aX[i]);
        box.xMax = std::max(box.xMax, aX[i]);
        box.yMin = std::min(box.yMin, aY[i]);
        box.yMax = std::max(box.yMax, aY[i]);
    }
    return box;
}

// Writes the variable-length number of WOFF2 in its short forms where possible: 200 is the single
// byte 200, 300 becomes 255, 47, 600 becomes 254, 94, and 1000 becomes 253, 3, 232. The values 253
// to 255 cannot stand alone, because as a first byte they announce the longer forms.
void Append255UInt16(std::vector<uint8_t>& aOut, uint16_t aValue) {
    if (aValue < 253) {
        aOut.push_back(static_cast<uint8_t>(aValue));
    } else if (aValue <= 508) {
        aOut.push_back(255);
        aOut.push_back(static_cast<uint8_t>(aValue - 253));
    } else if (aValue <= 761) {
        aOut.push_back(254);
        aOut.push_back(static_cast<uint8_t>(aValue - 506));
    } else {
        aOut.push_back(253);
        AppendBigEndian<uint16_t>(aOut, aValue);
    }
}

// The first triplet of the table into which the distance fits: a 0-bit field takes only 0, and a 0
// distance takes the negative entry, which comes first.
void AppendTriplet(std::vector<uint8_t>& aFlags, std::vector<uint8_t>& aData, bool aOnCurve, int32_t dx,
                   int32_t dy) {
    // The flag byte and the coordinate bytes go to different streams, and the flag alone tells the
    // decoder how many coordinate bytes to take. Its top bit marks an off-curve point, the reverse
    // of the on-curve bit in a glyf flag.
    const int32_t ax = std::abs(dx);
    const int32_t ay = std::abs(dy);
    const uint8_t offCurve = aOnCurve ? 0 : 128;
    const int32_t xSign = dx > 0 ? 1 : 0;
    const int32_t ySign = dy > 0 ? 1 : 0;
    // Bit 0 says that x is positive, bit 1 that y is. The base indexes 20, 84, 120 and 124 and
    // everything else added to them are multiples of four, so the decoder finds the signs in the
    // flag's two lowest bits.
    const int32_t xySigns = xSign + 2 * ySign;
    // Indexes 0 to 9 hold a purely vertical move: five blocks of 256 units, times two signs. For
    // dy = 300 the index is 2 + 1 = 3 and the byte is 44, since 256 + 44 = 300.
    if (dx == 0 && ay < 1280) {
        aFlags.push_back(static_cast<uint8_t>(offCurve + ((ay & 0xF00) >> 7) + ySign));
        aData.push_back(static_cast<uint8_t>(ay & 0xFF));
    } else if (dy == 0 && ax < 1280) {
        aFlags.push_back(static_cast<uint8_t>(offCurve + 10 + ((ax & 0xF00) >> 7) + xSign));
        // Both distances are non-zero here, because a zero paired with a small distance was taken
        // above, so 1 to 64 is stored as 0 to 63. For dx = 20, dy = -5 the flag is 20 + 16 + 0 + 1
        // = 37 and the byte is 0x34, the low four bits of 19 and of 4.
        aData.push_back(static_cast<uint8_t>(ax & 0xFF));
    } else if (ax < 65 && ay < 65) {
        aFlags.push_back(
            static_cast<uint8_t>(offCurve + 20 + ((ax - 1) & 0x30) + (((ay - 1) & 0x30) >> 2) + xySigns));
        // The stored values are again one less than the distances, with the block of 256 in the
        // index. For dx = 300, dy = -700 the flag is 84 + 12 + 8 + 1 = 105, and the bytes are 43
        // and 187.
        aData.push_back(static_cast<uint8_t>((((ax - 1) & 0xF) << 4) | ((ay - 1) & 0xF)));
    } else if (ax < 769 && ay < 769) {
        aFlags.push_back(static_cast<uint8_t>(offCurve + 84 + 12 * (((ax - 1) & 0x300) >> 8) +
                                              (((ay - 1) & 0x300) >> 6) + xySigns));
        aData.push_back(static_cast<uint8_t>((ax - 1) & 0xFF));
        // Twelve bits for each axis, packed into three bytes. No 1 is subtracted, since one of the
        // distances may be zero here, as in a vertical move of 1280 units or more.
        aData.push_back(static_cast<uint8_t>((ay - 1) & 0xFF));
    } else if (ax < 4096 && ay < 4096) {
        aFlags.push_back(static_cast<uint8_t>(offCurve + 120 + xySigns));
        aData.push_back(static_cast<uint8_t>(ax >> 4));
        aData.push_back(static_cast<uint8_t>(((ax & 0xF) << 4) | (ay >> 8)));
        aData.push_back(static_cast<uint8_t>(ay & 0xFF));
    } else {
        // Sixteen bits for each axis are enough, as two int16 coordinates are at most 65535 apart.
        aFlags.push_back(static_cast<uint8_t>(offCurve + 124 + xySigns));
        aData.push_back(static_cast<uint8_t>(ax >> 8));
        aData.push_back(static_cast<uint8_t>(ax & 0xFF));
        aData.push_back(static_cast<uint8_t>(ay >> 8));
        aData.push_back(static_cast<uint8_t>(ay & 0xFF));
    }
}

// A bounded reader of raw records: every read says whether the bytes were there.
struct TRawCursor {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    // The comparison subtracts instead of adding, so a large n cannot wrap around and pass.
    bool Has(size_t n) const { return Pos <= Size && n <= Size - Pos; }
    bool U16(uint16_t& v) {
        if (!Has(2)) {
            return false;
        }
        v = LoadBigEndian<uint16_t>(Data + Pos);
        Pos += 2;
        return true;
    }
    bool I16(int16_t& v) {
        // A failed read sets v to 0, whereas U16 and U8 leave their argument as it was; the result
        // has to be checked in either case.
        uint16_t u = 0;
        const bool ok = U16(u);
        v = static_cast<int16_t>(u);
        return ok;
    }
    bool U8(uint8_t& v) {
        if (!Has(1)) {
            return false;
        }
        v = Data[Pos++];
        return true;
    }
};

// Short loca entries hold half the byte offset, so an entry of 50 means byte 100; long entries
// hold the offset itself. A false result means that loca has no entry i.
bool LocaOffset(std::span<const uint8_t> aLoca, int32_t aIndexFormat, int32_t i, uint32_t& aOffset) {
    const size_t size = aIndexFormat == 0 ? 2 : 4;
    const size_t at = static_cast<size_t>(i) * size;
    if (at + size > aLoca.size()) {
        return false;
    }
    aOffset = aIndexFormat == 0 ? uint32_t{LoadBigEndian<uint16_t>(aLoca.data() + at)} * 2
                                : LoadBigEndian<uint32_t>(aLoca.data() + at);
    return true;
}

// The record of glyph i, or false when loca points outside glyf or backwards.
bool GlyphRecord(std::span<const uint8_t> aGlyf, std::span<const uint8_t> aLoca, int32_t aIndexFormat,
                 int32_t i, std::span<const uint8_t>& aRecord) {
    uint32_t begin = 0, end = 0;
    // A glyph runs from its own loca entry to the next one, so loca needs one entry more than
    // there are glyphs. Equal offsets are valid and give an empty record.
    if (!LocaOffset(aLoca, aIndexFormat, i, begin) || !LocaOffset(aLoca, aIndexFormat, i + 1, end) ||
        begin > end || end > aGlyf.size()) {
        return false;
    }
    // The result is a view into aGlyf and not a copy, so it is valid only as long as the table's
    // bytes are.
    aRecord = aGlyf.subspan(begin, end - begin);
    return true;
}

// Bitmap and Boxes form a single stream in the file. They are kept apart here because the bitmap
// has its full size from the start, while the boxes grow glyph by glyph.
struct TTransformStreams {
    std::vector<uint8_t> ContourCounts, PointCounts, Flags, Glyphs, Composites, Bitmap, Boxes, Instructions;
};

void AppendBox(std::vector<uint8_t>& aBoxes, const TGlyfBox& aBox) {
    AppendBigEndian<int16_t>(aBoxes, static_cast<int16_t>(aBox.xMin));
    AppendBigEndian<int16_t>(aBoxes, static_cast<int16_t>(aBox.yMin));
    AppendBigEndian<int16_t>(aBoxes, static_cast<int16_t>(aBox.xMax));
    AppendBigEndian<int16_t>(aBoxes, static_cast<int16_t>(aBox.yMax));
}

// Reads the record in its stored order: contour ends, instructions, flags, all x and then all y
// distances. The point counts are appended while reading, so after a false result the streams hold
// part of a glyph and must be thrown away, as TransformGlyfRecords does.
bool TransformSimple(TRawCursor& c, int16_t aContours, const TGlyfBox& aStored, int32_t aGlyph,
                     TTransformStreams& s) {
    std::vector<uint16_t> ends(static_cast<size_t>(aContours));
    for (uint16_t& e : ends) {
        if (!c.U16(e)) {
            return false;
        }
    }
    // Starting at -1 makes the first difference a count: the ends 3 and 7 give 4 and 4 points.
    // Equal neighbours give a contour of 0 points, and an end smaller than the one before it is
    // refused.
    int32_t previousEnd = -1;
    for (uint16_t e : ends) {
        if (int32_t{e} < previousEnd) {
            return false;
        }
        Append255UInt16(s.PointCounts, static_cast<uint16_t>(e - previousEnd));
        previousEnd = e;
    }
    const int32_t points = previousEnd + 1;
    uint16_t instructionLength = 0;
    if (!c.U16(instructionLength) || !c.Has(instructionLength)) {
        return false;
    }
    // The pointer is taken now because the cursor moves on, but the bytes are appended only when
    // the whole glyph has been read.
    const uint8_t* instructions = c.Data + c.Pos;
    c.Pos += instructionLength;
    std::vector<uint8_t> flags(static_cast<size_t>(points));
    for (int32_t i = 0; i < points;) {
        uint8_t flag = 0;
        if (!c.U8(flag)) {
            return false;
        }
        int32_t repeat = 1;
        if (flag & kRepeatFlag) {
            uint8_t more = 0;
            if (!c.U8(more)) {
                return false;
            }
            // The repeat byte counts the additional points, so a 3 makes the flag apply to four
            // points in all.
            repeat += more;
        }
        // A repeat that runs past the last point is refused; without this test the fill below
        // would write beyond the vector.
        if (i + repeat > points) {
            return false;
        }
        std::fill_n(flags.begin() + i, repeat, flag);
        i += repeat;
    }
    std::vector<int32_t> xs(static_cast<size_t>(points)), ys(static_cast<size_t>(points));
    // The record holds every x distance before the first y distance, so the flags are walked once
    // per axis.
    for (int axis = 0; axis < 2; ++axis) {
        const uint8_t shortBit = axis == 0 ? kXShortVector : kYShortVector;
        const uint8_t sameBit = axis == 0 ? kXSameOrPositive : kYSameOrPositive;
        std::vector<int32_t>& out = axis == 0 ? xs : ys;
        int32_t value = 0;
        for (int32_t i = 0; i < points; ++i) {
            const uint8_t flag = flags[static_cast<size_t>(i)];
            // A point with only the same bit set enters neither branch: it consumes no bytes and
            // keeps the previous coordinate.
            if (flag & shortBit) {
                uint8_t d = 0;
                if (!c.U8(d)) {
                    return false;
                }
                value += (flag & sameBit) ? d : -int32_t{d};
            } else if (!(flag & sameBit)) {
                int16_t d = 0;
                if (!c.I16(d)) {
                    return false;
                }
                value += d;
            }
            // glyf coordinates are int16; a sum that leaves the range has no triplet that gives it back.
            if (value < -32768 || value > 32767) {
                return false;
            }
            out[static_cast<size_t>(i)] = value;
        }
    }
    AppendBigEndian<int16_t>(s.ContourCounts, aContours);
    // The first point is encoded as its distance from the origin, which is also where the decoder
    // starts.
    int32_t px = 0, py = 0;
    for (int32_t i = 0; i < points; ++i) {
        const size_t k = static_cast<size_t>(i);
        AppendTriplet(s.Flags, s.Glyphs, (flags[k] & kOnCurvePoint) != 0, xs[k] - px, ys[k] - py);
        px = xs[k];
        py = ys[k];
    }
    // The length goes behind the glyph's triplets in the glyph stream, even when it is 0, because
    // the decoder reads it after the last point.
    Append255UInt16(s.Glyphs, instructionLength);
    s.Instructions.insert(s.Instructions.end(), instructions, instructions + instructionLength);
    // The box is stored only when it differs from the one the decoder will compute, and the
    // glyph's bit tells which case applies. Bits count from the top of each byte: glyph 10 has bit
    // 0x20 of byte 1.
    if (!(PointsBox(xs, ys) == aStored)) {
        s.Bitmap[static_cast<size_t>(aGlyph) / 8] |= static_cast<uint8_t>(0x80 >> (aGlyph % 8));
        AppendBox(s.Boxes, aStored);
    }
    return true;
}

// The component records from the cursor's position; false when they run past the record.
bool ComponentRecordsEnd(TRawCursor& c, bool& aHasInstructions) {
    // Component records carry no count, so the only way to find their end is to step through them
    // until one lacks the more-components bit.
    uint16_t flags = 0;
    do {
        uint16_t glyphIndex = 0;
        if (!c.U16(flags) || !c.U16(glyphIndex)) {
            return false;
        }
        // The arguments take 4 or 2 bytes, followed by a transform of 0, 2, 4 or 8 bytes. Word
        // arguments with a two-by-two matrix make 12 bytes after the flags and the glyph index.
        size_t rest = (flags & kArg1And2AreWords) ? 4 : 2;
        if (flags & kWeHaveAScale) {
            rest += 2;
        } else if (flags & kWeHaveAnXAndYScale) {
            rest += 4;
        } else if (flags & kWeHaveATwoByTwo) {
            rest += 8;
        }
        if (!c.Has(rest)) {
            return false;
        }
        c.Pos += rest;
    } while (flags & kMoreComponents);
    // The flags of the last component decide. RebuildGlyfRecords goes by the same one, and the two
    // have to agree, or a length would be written that is not read.
    aHasInstructions = (flags & kWeHaveInstructions) != 0;
    return true;
}

// The component records are copied byte for byte, with their glyph indexes unchanged. Only the
// instructions behind them are split into a length in the glyph stream and bytes in the
// instruction stream.
bool TransformComposite(TRawCursor& c, const TGlyfBox& aStored, int32_t aGlyph, TTransformStreams& s) {
    const size_t begin = c.Pos;
    bool hasInstructions = false;
    if (!ComponentRecordsEnd(c, hasInstructions)) {
        return false;
    }
    const size_t end = c.Pos;
    uint16_t instructionLength = 0;
    if (hasInstructions && (!c.U16(instructionLength) || !c.Has(instructionLength))) {
        return false;
    }
    // Nothing is appended before this point, as every check on the record has already passed.
    AppendBigEndian<int16_t>(s.ContourCounts, -1);
    s.Composites.insert(s.Composites.end(), c.Data + begin, c.Data + end);
    if (hasInstructions) {
        Append255UInt16(s.Glyphs, instructionLength);
        s.Instructions.insert(s.Instructions.end(), c.Data + c.Pos, c.Data + c.Pos + instructionLength);
    }
    // A composite always stores its box, since the decoder has no points of its own to compute it
    // from.
    s.Bitmap[static_cast<size_t>(aGlyph) / 8] |= static_cast<uint8_t>(0x80 >> (aGlyph % 8));
    AppendBox(s.Boxes, aStored);
    return true;
}

} // namespace

bool TransformGlyfRecords(std::span<const uint8_t> aGlyf, std::span<const uint8_t> aLoca, int32_t aNumGlyphs,
                          int32_t aIndexFormat, std::vector<uint8_t>& aOut) {
    // The header stores the glyph count in 16 bits.
    if (aNumGlyphs < 0 || aNumGlyphs > 65535) {
        return false;
    }
    // Everything is gathered in local streams, and aOut is extended only after the last glyph, so
    // a false result leaves aOut unchanged.
    TTransformStreams s;
    const size_t n = static_cast<size_t>(aNumGlyphs);
    // One bit per glyph, rounded up to whole groups of four bytes: 32 glyphs take 4 bytes and 33
    // take 8. The decoder derives the same size from the glyph count.
    s.Bitmap.assign((n + 31) / 32 * 4, 0);
    s.ContourCounts.reserve(2 * n);
    for (int32_t i = 0; i < aNumGlyphs; ++i) {
        std::span<const uint8_t> record;
        if (!GlyphRecord(aGlyf, aLoca, aIndexFormat, i, record)) {
            return false;
        }
        if (record.empty()) {
            // An empty glyph contributes its zero contour count and nothing else; its box bit
            // stays clear.
            AppendBigEndian<int16_t>(s.ContourCounts, 0);
            continue;
        }
        TRawCursor c{record.data(), record.size()};
        int16_t contours = 0;
        TGlyfBox stored;
        int16_t v[4] = {};
        // Every non-empty record begins with ten bytes: the contour count and the four sides of
        // the box.
        if (!c.I16(contours) || !c.I16(v[0]) || !c.I16(v[1]) || !c.I16(v[2]) || !c.I16(v[3])) {
            return false;
        }
        stored = {v[0], v[1], v[2], v[3]};
        bool ok = false;
        if (contours > 0) {
            ok = TransformSimple(c, contours, stored, i, s);
        } else if (contours == -1) {
            ok = TransformComposite(c, stored, i, s);
        }
        // A record with no contours, or with a count below -1, has no form in the transform.
        if (!ok) {
            return false;
        }
    }
    // The header has 36 bytes: four 16-bit fields, then seven 32-bit stream sizes.
    AppendBigEndian<uint16_t>(aOut, 0);
    // No overlap bitmap: decoders that predate it refuse a table longer than its seven streams.
    AppendBigEndian<uint16_t>(aOut, 0);
    AppendBigEndian<uint16_t>(aOut, static_cast<uint16_t>(aNumGlyphs));
    AppendBigEndian<uint16_t>(aOut, static_cast<uint16_t>(aIndexFormat));
    for (const std::vector<uint8_t>* stream :
         {&s.ContourCounts, &s.PointCounts, &s.Flags, &s.Glyphs, &s.Composites}) {
        AppendBigEndian<uint32_t>(aOut, static_cast<uint32_t>(stream->size()));
    }
    // Bitmap and boxes are counted as one size, the sixth; the decoder separates them again by the
    // bitmap's computed length.
    AppendBigEndian<uint32_t>(aOut, static_cast<uint32_t>(s.Bitmap.size() + s.Boxes.size()));
    AppendBigEndian<uint32_t>(aOut, static_cast<uint32_t>(s.Instructions.size()));
    // The data must follow in the order of the sizes, because a stream's start is known only as
    // the sum of the sizes before it.
    for (const std::vector<uint8_t>* stream : {&s.ContourCounts, &s.PointCounts, &s.Flags, &s.Glyphs,
                                               &s.Composites, &s.Bitmap, &s.Boxes, &s.Instructions}) {
        aOut.insert(aOut.end(), stream->begin(), stream->end());
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Rebuilding

namespace {

// A window on one stream of the transformed table; a read past its end names the stream and glyph.
struct TStreamWindow {
    // The window points into the caller's table and owns nothing.
    const char16_t* Name;
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    // Points to the loop counter of RebuildGlyfRecords, so an error names the glyph being read
    // without the number being passed to each call.
    int32_t* Glyph = nullptr;

    [[noreturn]] void Overrun() const {
        throw EWOFFException(
            Format(u"Transformed glyf: the %s stream ends inside glyph %d", {std::u16string(Name), *Glyph}));
    }
    // Returns the next n bytes and moves past them, or throws before moving. All reads of the
    // window come through here, so this is the only bounds check they need.
    const uint8_t* Take(size_t n) {
        if (Pos > Size || n > Size - Pos) {
            Overrun();
        }
        const uint8_t* at = Data + Pos;
        Pos += n;
        return at;
    }
    uint8_t U8() { return *Take(1); }
    uint16_t U16() { return LoadBigEndian<uint16_t>(Take(2)); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    // Reverses Append255UInt16, but also accepts longer forms than that function writes: 506 may
    // arrive as 255, 253 or as 254, 0.
    uint16_t Read255UInt16() {
        const uint8_t code = U8();
        switch (code) {
        case 253:
            return U16();
        case 254:
            return static_cast<uint16_t>(506 + U8());
        case 255:
            return static_cast<uint16_t>(253 + U8());
        default:
            return code;
        }
    }
};

// Looks at bit 0 only, where a set bit means plus. For y, callers shift the flag right by one to
// bring its sign bit there.
int32_t WithSign(int32_t aFlag, int32_t aValue) {
    return (aFlag & 1) ? aValue : -aValue;
}

// The distance of one triplet (the flag's index without the on-curve bit).
void DecodeTriplet(uint8_t aFlag, TStreamWindow& aGlyphs, int32_t& dx, int32_t& dy) {
    // The index ranges are those of AppendTriplet, whose arithmetic each branch undoes. The branch
    // also fixes how many bytes are taken, so a wrong bound would shift the reading of all later
    // points.
    const int32_t flag = aFlag & 0x7F;
    if (flag < 10) {
        dx = 0;
        dy = WithSign(flag, ((flag & 14) << 7) + aGlyphs.U8());
    } else if (flag < 20) {
        // Index 13 with the byte 5 gives (3 & 14) << 7 = 256, plus 5, and the set low bit makes it
        // dx = +261.
        dx = WithSign(flag, (((flag - 10) & 14) << 7) + aGlyphs.U8());
        dy = 0;
    } else if (flag < 84) {
        // The index holds bits 4 and 5 of both distances and the byte holds their low four bits.
        // Adding 1 restores what the encoder took off.
        const int32_t b0 = flag - 20;
        const int32_t b1 = aGlyphs.U8();
        dx = WithSign(flag, 1 + (b0 & 0x30) + (b1 >> 4));
        dy = WithSign(flag >> 1, 1 + ((b0 & 0x0C) << 2) + (b1 & 0x0F));
    } else if (flag < 120) {
        // Twelve indexes share one x block, and within them four share one y block. Index 105
        // leaves b0 = 21, so x is in block 1 and y in block 2.
        const int32_t b0 = flag - 84;
        const uint8_t* b = aGlyphs.Take(2);
        dx = WithSign(flag, 1 + ((b0 / 12) << 8) + b[0]);
        dy = WithSign(flag >> 1, 1 + (((b0 % 12) >> 2) << 8) + b[1]);
    } else if (flag < 124) {
        // The middle byte is shared: its upper half ends x and its lower half begins y.
        const uint8_t* b = aGlyphs.Take(3);
        dx = WithSign(flag, (b[0] << 4) + (b[1] >> 4));
        dy = WithSign(flag >> 1, ((b[1] & 0x0F) << 8) + b[2]);
    } else {
        const uint8_t* b = aGlyphs.Take(4);
        dx = WithSign(flag, (b[0] << 8) + b[1]);
        dy = WithSign(flag >> 1, (b[2] << 8) + b[3]);
    }
}

// The casts lose nothing: a box reaching this point was either read as int16 values or checked
// against that range.
void PutHeader(std::vector<uint8_t>& aOut, int16_t aContours, const TGlyfBox& aBox) {
    AppendBigEndian<int16_t>(aOut, aContours);
    AppendBigEndian<int16_t>(aOut, static_cast<int16_t>(aBox.xMin));
    AppendBigEndian<int16_t>(aOut, static_cast<int16_t>(aBox.yMin));
    AppendBigEndian<int16_t>(aOut, static_cast<int16_t>(aBox.xMax));
    AppendBigEndian<int16_t>(aOut, static_cast<int16_t>(aBox.yMax));
}

// The points of a simple glyph in glyf form: flags with repeats, then the x and the y distances.
void PutSimplePoints(std::vector<uint8_t>& aOut, const std::vector<int32_t>& aX,
                     const std::vector<int32_t>& aY, const std::vector<uint8_t>& aOnCurve, bool aOverlap,
                     int32_t aGlyph) {
    const size_t n = aX.size();
    // Flags, x data and y data are collected apart because a glyf record stores them one after the
    // other, while a single pass over the points produces all three.
    std::vector<uint8_t> flags(n);
    std::vector<uint8_t> xData, yData;
    xData.reserve(2 * n);
    yData.reserve(2 * n);
    int32_t px = 0, py = 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t flag = aOnCurve[i] ? kOnCurvePoint : 0;
        // The overlap mark belongs on the first flag only. It is set before the runs are formed,
        // so the first point then never merges with the second.
        if (i == 0 && aOverlap) {
            flag |= kOverlapSimple;
        }
        const int32_t d[2] = {aX[i] - px, aY[i] - py};
        for (int axis = 0; axis < 2; ++axis) {
            const int32_t delta = d[axis];
            std::vector<uint8_t>& data = axis == 0 ? xData : yData;
            const uint8_t shortBit = axis == 0 ? kXShortVector : kYShortVector;
            const uint8_t sameBit = axis == 0 ? kXSameOrPositive : kYSameOrPositive;
            // Takes the shortest form for each distance: no byte for 0, one byte up to 255 either
            // way, otherwise two. A distance of -40 sets the short bit, leaves the sign bit clear
            // and stores 40.
            if (delta == 0) {
                flag |= sameBit;
            } else if (delta >= -255 && delta <= 255) {
                flag |= shortBit;
                if (delta > 0) {
                    flag |= sameBit;
                }
                data.push_back(static_cast<uint8_t>(std::abs(delta)));
            } else {
                // A triplet can hold distances up to 65535, but a glyf record has only an int16
                // for them, so a valid triplet may still have no glyf form.
                if (delta < -32768 || delta > 32767) {
                    throw EWOFFException(Format(
                        u"Transformed glyf: point %d of glyph %d lies %d units from the previous one, beyond "
                        u"what a glyf record holds",
                        {static_cast<int64_t>(i), aGlyph, delta}));
                }
                AppendBigEndian<int16_t>(data, static_cast<int16_t>(delta));
            }
        }
        flags[i] = flag;
        px = aX[i];
        py = aY[i];
    }
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        // A run ends at 256 points, the flag itself plus the 255 repeats that its count byte can
        // express. Five equal flags become the flag with the repeat bit, followed by 4.
        while (run < 256 && i + run < n && flags[i + run] == flags[i]) {
            ++run;
        }
        if (run == 1) {
            aOut.push_back(flags[i]);
        } else {
            aOut.push_back(static_cast<uint8_t>(flags[i] | kRepeatFlag));
            aOut.push_back(static_cast<uint8_t>(run - 1));
        }
        i += run;
    }
    aOut.insert(aOut.end(), xData.begin(), xData.end());
    aOut.insert(aOut.end(), yData.begin(), yData.end());
}

} // namespace

// Builds glyf, loca and the list of xMin values in one pass. The bytes need not match the table
// that was once transformed: flags are packed anew and records padded, while component records and
// instructions are copied as they are.
TRebuiltGlyf RebuildGlyfRecords(std::span<const uint8_t> aTransformed) {
    if (aTransformed.size() < static_cast<size_t>(kWOFF2GlyfHeaderSize)) {
        throw EWOFFException(
            Format(u"Transformed glyf: the table has %d bytes, fewer than its 36-byte header",
                   {static_cast<int64_t>(aTransformed.size())}));
    }
    const uint8_t* h = aTransformed.data();
    TRebuiltGlyf result;
    const uint16_t optionFlags = LoadBigEndian<uint16_t>(h + 2);
    result.NumGlyphs = LoadBigEndian<uint16_t>(h + 4);
    result.IndexFormat = LoadBigEndian<uint16_t>(h + 6);
    if (result.IndexFormat > 1) {
        throw EWOFFException(Format(u"Transformed glyf: invalid indexFormat %d", {result.IndexFormat}));
    }
    int32_t glyph = 0;
    static constexpr const char16_t* kNames[7] = {u"nContour",  u"nPoints", u"flag",       u"glyph",
                                                  u"composite", u"bbox",    u"instruction"};
    static constexpr const char16_t* kSizeFields[7] = {
        u"nContourStreamSize",  u"nPointsStreamSize", u"flagStreamSize",       u"glyphStreamSize",
        u"compositeStreamSize", u"bboxStreamSize",    u"instructionStreamSize"};
    TStreamWindow windows[7] = {{kNames[0]}, {kNames[1]}, {kNames[2]}, {kNames[3]},
                                {kNames[4]}, {kNames[5]}, {kNames[6]}};
    // Stays at or below the table's size, because each stream is checked before it is added; the
    // subtraction below therefore cannot wrap.
    uint64_t at = kWOFF2GlyfHeaderSize;
    for (int k = 0; k < 7; ++k) {
        const uint32_t size = LoadBigEndian<uint32_t>(h + 8 + 4 * k);
        if (size > aTransformed.size() - at) {
            throw EWOFFException(
                Format(u"Transformed glyf: %s %u reaches beyond the table's %d bytes",
                       {std::u16string(kSizeFields[k]), size, static_cast<int64_t>(aTransformed.size())}));
        }
        windows[k].Data = h + at;
        windows[k].Size = size;
        windows[k].Glyph = &glyph;
        at += size;
    }
    TStreamWindow& contourCounts = windows[0];
    TStreamWindow& pointCounts = windows[1];
    TStreamWindow& flagStream = windows[2];
    TStreamWindow& glyphStream = windows[3];
    TStreamWindow& compositeStream = windows[4];
    TStreamWindow& instructionStream = windows[6];
    const size_t n = static_cast<size_t>(result.NumGlyphs);
    // Has to be the same rounding as in TransformGlyfRecords, since the boxes begin right behind
    // the bitmap.
    const size_t bitmapSize = (n + 31) / 32 * 4;
    if (windows[5].Size < bitmapSize) {
        throw EWOFFException(
            Format(u"Transformed glyf: bboxStreamSize %d is smaller than the bbox bitmap of %d "
                   u"bytes",
                   {static_cast<int64_t>(windows[5].Size), static_cast<int64_t>(bitmapSize)}));
    }
    const uint8_t* bitmap = windows[5].Data;
    // The sixth stream is split in two: the bitmap is looked up by glyph number, and only the
    // boxes are read in sequence.
    TStreamWindow boxes{u"bbox", windows[5].Data + bitmapSize, windows[5].Size - bitmapSize, 0, &glyph};
    const uint8_t* overlap = nullptr;
    if (optionFlags & kOptionOverlapBitmap) {
        // The overlap bitmap has no size field; its length follows from the glyph count, rounded
        // up to whole bytes and not to groups of four.
        const size_t overlapSize = (n + 7) / 8;
        if (overlapSize > aTransformed.size() - at) {
            throw EWOFFException(u"Transformed glyf: the overlapSimpleBitmap reaches beyond the table");
        }
        overlap = h + at;
    }

    std::vector<uint8_t>& out = result.Glyf;
    out.reserve(aTransformed.size() * 2);
    std::vector<uint32_t> offsets;
    offsets.reserve(n + 1);
    result.XMins.assign(n, 0);
    std::vector<int32_t> xs, ys;
    std::vector<uint8_t> onCurve;
    // The loop has to run on this very variable, as the windows point to it for their error
    // messages.
    for (glyph = 0; glyph < result.NumGlyphs; ++glyph) {
        const size_t g = static_cast<size_t>(glyph);
        // Recorded after the previous glyph's padding, so every offset is a multiple of four. The
        // cast is lossless thanks to the size check at the end of each round.
        offsets.push_back(static_cast<uint32_t>(out.size()));
        const bool hasBox = (bitmap[g / 8] & (0x80 >> (g % 8))) != 0;
        const int16_t contours = contourCounts.I16();
        if (contours < -1) {
            throw EWOFFException(u"Invalid nContour value");
        }
        // Stays all zero for an empty glyph, which thereby gets an xMin of 0.
        TGlyfBox box;
        if (contours == -1 && !hasBox) {
            throw EWOFFException(u"Bounding Box required for composite glyphs");
        }
        if (contours == -1) {
            // The records are only measured here to find their end, then copied in one piece from
            // this position.
            const size_t begin = compositeStream.Pos;
            uint16_t flags = 0;
            do {
                flags = compositeStream.U16();
                compositeStream.Take(2);
                size_t rest = (flags & kArg1And2AreWords) ? 4 : 2;
                if (flags & kWeHaveAScale) {
                    rest += 2;
                } else if (flags & kWeHaveAnXAndYScale) {
                    rest += 4;
                } else if (flags & kWeHaveATwoByTwo) {
                    rest += 8;
                }
                compositeStream.Take(rest);
            } while (flags & kMoreComponents);
            // Values in a braced list are evaluated from left to right, so the four reads follow
            // the stored order xMin, yMin, xMax, yMax.
            box = {boxes.I16(), boxes.I16(), boxes.I16(), boxes.I16()};
            PutHeader(out, -1, box);
            out.insert(out.end(), compositeStream.Data + begin, compositeStream.Data + compositeStream.Pos);
            // After the loop, flags holds the value of the last component.
            if (flags & kWeHaveInstructions) {
                const uint16_t length = glyphStream.Read255UInt16();
                const uint8_t* bytes = instructionStream.Take(length);
                AppendBigEndian<uint16_t>(out, length);
                out.insert(out.end(), bytes, bytes + length);
            }
        } else if (contours > 0) {
            std::vector<uint16_t> ends(static_cast<size_t>(contours));
            int64_t total = 0;
            for (uint16_t& end : ends) {
                // Counts become end points by summing: 4 and 4 give the ends 3 and 7.
                total += pointCounts.Read255UInt16();
                if (total > 65535) {
                    throw EWOFFException(
                        Format(u"Transformed glyf: glyph %d has more than 65535 points", {glyph}));
                }
                end = static_cast<uint16_t>(total - 1);
            }
            // Contours without points would give an end point before the first one.
            if (total == 0) {
                throw EWOFFException(
                    Format(u"Transformed glyf: glyph %d has contours but no points", {glyph}));
            }
            const size_t points = static_cast<size_t>(total);
            // Each point has exactly one flag byte, so the glyph's flags can be taken in a single
            // step, with one bounds check.
            const uint8_t* flagBytes = flagStream.Take(points);
            xs.resize(points);
            ys.resize(points);
            onCurve.resize(points);
            int32_t x = 0, y = 0;
            for (size_t i = 0; i < points; ++i) {
                int32_t dx = 0, dy = 0;
                DecodeTriplet(flagBytes[i], glyphStream, dx, dy);
                x += dx;
                y += dy;
                xs[i] = x;
                ys[i] = y;
                onCurve[i] = (flagBytes[i] & 0x80) == 0;
            }
            // Can be read only now: the length lies behind the last triplet, and where that ends
            // is known only after decoding every point.
            const uint16_t instructionLength = glyphStream.Read255UInt16();
            const uint8_t* instructions = instructionStream.Take(instructionLength);
            // A stored box is used as it is, even if the points would give another one, because it
            // was stored for just that difference.
            if (hasBox) {
                box = {boxes.I16(), boxes.I16(), boxes.I16(), boxes.I16()};
            } else {
                box = PointsBox(xs, ys);
                // The coordinates are running sums and can leave the int16 range although each
                // single distance is valid; the record's header could not hold such a box.
                if (box.xMin < -32768 || box.yMin < -32768 || box.xMax > 32767 || box.yMax > 32767) {
                    throw EWOFFException(Format(
                        u"Transformed glyf: the points of glyph %d lie beyond the int16 range", {glyph}));
                }
            }
            PutHeader(out, contours, box);
            for (uint16_t end : ends) {
                AppendBigEndian<uint16_t>(out, end);
            }
            AppendBigEndian<uint16_t>(out, instructionLength);
            out.insert(out.end(), instructions, instructions + instructionLength);
            const bool overlapping = overlap != nullptr && (overlap[g / 8] & (0x80 >> (g % 8))) != 0;
            PutSimplePoints(out, xs, ys, onCurve, overlapping, glyph);
        } else if (hasBox) {
            // An empty glyph with its bit set still takes a box, which the empty record drops.
            boxes.Take(8);
        }
        result.XMins[g] = static_cast<int16_t>(box.xMin);
        // The padding counts as part of this glyph's length in loca. An empty glyph adds no bytes,
        // so its two offsets are equal, which is how loca marks it.
        while (out.size() % 4 != 0) {
            out.push_back(0);
        }
        if (out.size() > std::numeric_limits<uint32_t>::max()) {
            throw EWOFFException(u"Transformed glyf: the rebuilt glyf table exceeds 4 GiB");
        }
    }
    offsets.push_back(static_cast<uint32_t>(out.size()));
    // A short entry holds at most 65535 and stands for twice that, so the table may reach 131070
    // bytes; with the padding to four, the longest that fits is 131068.
    if (result.IndexFormat == 0 && out.size() / 2 > 0xFFFF) {
        throw EWOFFException(
            Format(u"Transformed glyf: the rebuilt glyf table of %d bytes is too long for the "
                   u"short loca format (indexFormat 0)",
                   {static_cast<int64_t>(out.size())}));
    }
    result.Loca.reserve((n + 1) * (result.IndexFormat == 0 ? 2 : 4));
    // There is one entry more than glyphs, the last being the table's end. Halving for the short
    // format is exact because all offsets are multiples of four.
    for (uint32_t offset : offsets) {
        if (result.IndexFormat == 0) {
            AppendBigEndian<uint16_t>(result.Loca, static_cast<uint16_t>(offset / 2));
        } else {
            AppendBigEndian<uint32_t>(result.Loca, offset);
        }
    }
    return result;
}

// Reads xMin straight from the records of an untransformed glyf table, where it follows the 2-byte
// contour count. Unlike the conversions it does not fail: a glyph that is empty, too short or
// outside the table keeps 0.
std::vector<int16_t> GlyfRecordXMins(std::span<const uint8_t> aGlyf, std::span<const uint8_t> aLoca,
                                     int32_t aNumGlyphs, int32_t aIndexFormat) {
    std::vector<int16_t> result(static_cast<size_t>(std::max(aNumGlyphs, 0)), 0);
    for (int32_t i = 0; i < aNumGlyphs; ++i) {
        std::span<const uint8_t> record;
        if (GlyphRecord(aGlyf, aLoca, aIndexFormat, i, record) && record.size() >= 4) {
            result[static_cast<size_t>(i)] = LoadBigEndian<int16_t>(record.data() + 2);
        }
    }
    return result;
}

} // namespace qm
