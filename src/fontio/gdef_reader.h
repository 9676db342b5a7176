#pragma once
// TGDEFOpenTypeFeatureSetReader: reads a font's GDEF table into its layout model and glyphs, before the
// GSUB and GPOS readers run, so that they find the glyph types, classes and variation store in place:
// - GlyphClassDef: each glyph's OpenType type (base, ligature, mark, component). A glyph the table leaves
//   unclassed (class 0, or a value above 4, which no shaper knows) becomes gotUnassigned, so that the
//   GDEF writer leaves it unclassed again instead of guessing a type for it.
// - ItemVariationStore: the font container's store.
// - LigCaretList: anchors of the anchor class "caret" on the base side, one per caret index (the
//   ligature component), in the default master and, for carets with a variation index, in the master
//   at every location of the regions the deltas use. Contour-point carets (format 2) have no coordinate
//   and are skipped; their index stays free.
// - MarkAttachClassDef: new glyph classes in AttachClasses, entry n for class value n (entry 0 is
//   "class0"). Only values a LookupFlag can name (up to 255) are kept.
// - MarkGlyphSetsDef: new glyph classes in FilterClasses, entry n for set n.
// The AttachList is not read.
//
// Every offset and count is checked against the table before it is followed: a bad one ends that
// sub-table or list with a warning (TWarningCollector) and the rest of the table is still read. A
// Coverage, ClassDef or item variation store whose own content cannot be read raises, as their
// readers do.

#include "foundation/base_object.h"

#include <cstdint>
#include <memory>

namespace qm {

class TFontContainer;
class TOpenTypeFeatureFontStream;
class TOpenTypeFeatureSet;
class TStream;

class TGDEFOpenTypeFeatureSetReader : public TObjectEx {
    QM_CLASS(TGDEFOpenTypeFeatureSetReader, TObjectEx)
public:
    // The highest mark attachment class value a lookup can name (the high byte of its LookupFlag).
    static constexpr int32_t kMaxMarkAttachClass = 255;

    explicit TGDEFOpenTypeFeatureSetReader(TOpenTypeFeatureSet* aFeatureSet);
    ~TGDEFOpenTypeFeatureSetReader() override;

    // Reads the table from the stream's position to its end; offsets count from that position. A major
    // version other than 1 changes nothing.
    void LoadFromStream(TStream& aStream);

private:
    void ReadGlyphClassDef(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset);
    void ReadItemVariationStore(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset);
    void ReadLigCaretList(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset);
    // False when the ligature's table is unusable (the caret list ends there).
    bool ReadLigGlyph(TOpenTypeFeatureFontStream& aTable, int64_t aStart, int32_t aGlyphIndex);
    void ReadCaretVariation(TOpenTypeFeatureFontStream& aTable, int64_t aDeviceStart, int32_t aGlyphIndex,
                            int32_t aComponentIndex, int16_t aCoordinate);
    void ReadMarkAttachClassDef(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset);
    void ReadMarkGlyphSets(TOpenTypeFeatureFontStream& aTable, uint32_t aOffset);

    TFontContainer& Font() const;

    TOpenTypeFeatureSet* fFeatureSet;
};

} // namespace qm
