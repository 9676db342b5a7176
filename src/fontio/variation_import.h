#pragma once
// TVarImporter: reads the variation tables of an sfnt font into the variation model of a font
// container: design axes and named instances (fvar), the axes' value maps (avar), glyph variation data
// (gvar), STAT design axes and axis values, font-wide metric deltas (MVAR), and, for CFF2 fonts, the
// advance and vertical-origin deltas (HVAR, VVAR). InstantiateMasters then makes a master at every
// location the glyph variation data mentions and gives every glyph a layer per master.
//
// The OpenType importer calls, in this order and each only when its table was read: LoadFromStreamFvar
// (before the outlines), then, after outlines and glyph metrics, LoadFromStreamGvar, LoadFromStreamAvar,
// LoadFromStreamSTAT, LoadFromStreamMVAR, InstantiateMasters (always), and for CFF2 fonts
// LoadFromStreamHVAR and LoadFromStreamVVAR.
//
// Every loader takes the table's bytes as a stream positioned at the table's first byte; the table runs
// to the stream's end, and offsets inside it count from that first byte. Record sizes, counts and
// offsets are checked against the table before anything is read or allocated: a table whose records do
// not fit raises FontException naming the field; a glyph whose variation data cannot be read within its
// share of gvar stays static, with a warning (TWarningCollector) naming it.

#include "foundation/base_object.h"
#include "rtl/exceptions.h"
#include "rtl/lists.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TFontContainer;
class TItemVariationStore;
class TMVValueRecords;
class TStream;
class TTupleVariationHeaders;

QM_DECLARE_EXCEPTION(EVARException, Exception)

// One glyph's row of a delta-set index map (HVAR, VVAR).
struct TDeltaSetIndex {
    uint32_t outer = 0;
    uint32_t inner = 0;
};

// The variation metric a delta-set index map feeds.
enum class TVarMetricKind : uint8_t { vmkAdvanceWidth, vmkAdvanceHeight, vmkVerticalOffset };

class TVarImporter : public TObjectEx {
    QM_CLASS(TVarImporter, TObjectEx, .LogTagName = u"VarImporter",
             .Exception = &ExceptionClassOf<EVARException>)
public:
    // aFontContainer is not owned and must outlive the importer.
    explicit TVarImporter(TFontContainer* aFontContainer);
    TVarImporter(const TVarImporter&) = delete;
    TVarImporter& operator=(const TVarImporter&) = delete;
    ~TVarImporter() override;

    // Appends the fvar axes (marked used, the first one selected) and the named instances with their
    // user coordinates. A major version other than 1 raises FontException "Unknown fvar table version
    // (%d.%d)".
    void LoadFromStreamFvar(TStream& aStream);
    // One glyph variation block per glyph of the container, kept until InstantiateMasters. The axis
    // count must be the number of used axes and the glyph count the container's, else EVARException.
    void LoadFromStreamGvar(TStream& aStream);
    // The segment maps of the first axisCount axes; another major version is ignored.
    void LoadFromStreamAvar(TStream& aStream);
    // Design axes (a tag fvar lacks becomes an unused axis) and axis values of formats 1 to 4. An
    // axisIndex beyond the design axes, or whose tag names no axis, raises EVARException.
    void LoadFromStreamSTAT(TStream& aStream);
    // The value records and the item variation store, applied by InstantiateMasters.
    void LoadFromStreamMVAR(TStream& aStream);
    // Instances to design coordinates, masters at every region the glyph data uses, MVAR applied to the
    // primary masters, and every glyph's layer per master generated from its variation data.
    void InstantiateMasters();
    // Advance-width deltas of every glyph's master layers; a major version other than 1 is ignored.
    void LoadFromStreamHVAR(TStream& aStream);
    // Advance-height and vertical-origin deltas; a major version other than 1 is ignored.
    void LoadFromStreamVVAR(TStream& aStream);

    // The entries of a DeltaSetIndexMap (format 0: 16-bit mapCount, format 1: 32-bit) at the stream's
    // position, one per glyph for aGlyphCount glyphs: a glyph at or beyond mapCount repeats the last
    // entry (outer 0, inner 0 for an empty map). A map larger than the bytes left raises FontException.
    static std::vector<TDeltaSetIndex> ReadDeltaSetIndexMap(TStream& aStream, int32_t aGlyphCount);

    TFontContainer* fFontContainer = nullptr;
    // Glyph variation data, one entry per glyph in glyph order (an empty list for a static glyph).
    TObjectList<TTupleVariationHeaders> fGlyphVariations;
    std::unique_ptr<TMVValueRecords> fValueRecords;
    std::unique_ptr<TItemVariationStore> fItemVariationStore;

private:
    void ApplyMVAR();
    void ApplyIndexMap(TItemVariationStore& aStore, const std::vector<TDeltaSetIndex>& aMap,
                       TVarMetricKind aKind);
    // Every glyph i takes outer 0, inner i.
    void ApplyImplicitIndexMap(TItemVariationStore& aStore, TVarMetricKind aKind);
    void ApplyMetricDelta(int32_t aGlyphIndex, TItemVariationStore& aStore, uint32_t aOuter, uint32_t aInner,
                          TVarMetricKind aKind);
    // The delta-set index map at aOffset applied to aKind, or the implicit map for offset 0 when
    // aImplicitWhenMissing.
    void ReadAndApplyMapping(TStream& aStream, int64_t aTableStart, uint32_t aOffset,
                             TItemVariationStore& aStore, TVarMetricKind aKind, bool aImplicitWhenMissing,
                             const char16_t* aTableName);
    void LoadMetricsVariations(TStream& aStream, bool aVertical);
};

} // namespace qm
