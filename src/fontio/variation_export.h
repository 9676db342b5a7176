#pragma once
// TVarExporter: writes the variation tables of an exported font (STAT, avar, fvar, gvar and MVAR) from
// the variation model of the prepared working copy. Every writer takes the stream of its table object,
// writes the complete table from the stream's position and leaves the stream after it; offsets inside a
// table count from its first byte. The interpolation data (regions, tuple variation headers, item
// variation stores, shared tuples) comes from the variation model; the writers here lay out the
// headers, offsets and record order:
//
//   STAT 1.2  majorVersion 1, minorVersion 2, designAxisSize 8, designAxisCount (every axis, used or
//             not), designAxesOffset (20, or 0 without axes), axisValueCount, offsetToAxisValueOffsets
//             (20 + 8 x designAxisCount, or 0 without values), elidedFallbackNameID; the design-axis
//             records (tag, name ID, ordering) in axis order; then the axis-value offsets, counted from
//             the start of their array, and the axis-value tables in value order. An axisIndex is the
//             position of the axis in the axis list.
//   avar 1.0  axisCount = used axes, then the segment map of each used axis.
//   fvar 1.0  axesArrayOffset 16, reserved 2, axisCount = used axes, axisSize 20, the included named
//             instances, instanceSize 4 x axisCount + 4, or + 6 when some included instance has a
//             PostScript name ID other than 6 and 0xFFFF (then every instance record carries one).
//   gvar 1.0  axisCount = used axes; glyph data in glyph order, 16-bit offsets (stored halved, odd glyph
//             data padded with a zero byte) while the padded data stays below 0x20000 bytes, else 32-bit
//             offsets (flags 1) and the data unpadded; the shared tuples between offsets and data.
//   MVAR 1.0  one value record (sorted by tag) per font-wide metric that varies at some master.
//
// A glyph whose outline at some master is not compatible with the default master's is written without
// variations, with a warning (TWarningCollector) naming the glyph and the master. More than 4095 tuple
// variation headers for one glyph raise FontException "Too many tuple variation headers (%d) for glyph
// %d".

#include "fontio/variation_import.h"
#include "foundation/base_object.h"

namespace qm {

class TFontContainer;
class TStream;

class TVarExporter : public TObjectEx {
    QM_CLASS(TVarExporter, TObjectEx, .LogTagName = u"VarExporter",
             .Exception = &ExceptionClassOf<EVARException>)
public:
    // aFontContainer is read (its variation model is renumbered and its glyphs' interpolators built), not
    // owned, and must outlive the exporter.
    explicit TVarExporter(TFontContainer* aFontContainer);
    TVarExporter(const TVarExporter&) = delete;
    TVarExporter& operator=(const TVarExporter&) = delete;
    ~TVarExporter() override;

    void SaveToStreamSTAT(TStream& aStream);
    void SaveToStreamAvar(TStream& aStream);
    void SaveToStreamFvar(TStream& aStream);
    void SaveToStreamGvar(TStream& aStream);
    void SaveToStreamMVAR(TStream& aStream);

    TFontContainer* fFontContainer = nullptr;

private:
    // False, with the warning, when a master's outline of the glyph does not match the default's.
    bool GlyphVariesCompatibly(int32_t aGlyphIndex);
};

} // namespace qm
