#pragma once
// TImportedFontExporter: writes a font just imported back out as an sfnt font, before any table
// building of the export exists for it. The tables are those the import kept, each written by its own
// class (taken out of the importer's table list, so the importer must not be asked for them afterwards),
// with the container's hinting and unknown tables, the tables of other programs the importer kept for a font
// written back as read (while they still hold), and GSUB, GPOS and GDEF written anew from the
// container's feature set: PrepareBeforeSplit, the split into a GSUB and a GPOS set, each written, then
// GDEF. Each of the three is written when the font read had it (an empty one stays, empty) or when the
// feature set now has content for it; none is added empty. A kern table that the import turned into the
// lookup "KerningFromKernTable" is left out, since the lookup now carries its pairs in GPOS. Of glyf and
// loca, CFF and CFF2, only the outline tables the import read the outlines from are written. CFF outlines are
// converted again from the imported glyphs (the CFF table writes the font set a conversion fills), with maxp
// as version 0.5. The file is laid out as every export lays it out (order lists, checksums,
// checkSumAdjustment).
//
// Writing prepares the container's feature set for the split, so the container is for writing only.

#include "fontio/sfnt_exporter.h"

namespace qm {

class TFontContainer;
class TOpenTypeImporter;

class TImportedFontExporter : public TOpenTypeExporter {
    QM_CLASS(TImportedFontExporter, TOpenTypeExporter, .LogTagName = u"TImportedFontExporter")
public:
    // aImporter has imported aFontContainer; both must outlive the exporter.
    TImportedFontExporter(TOpenTypeImporter& aImporter, TFontContainer& aFontContainer);

protected:
    void BuildFontTables() override;

private:
    void TakeImportedTables();
    void RebuildCFFTables();
    void AddRawTables();
    // The tables of other programs the importer kept for writing back as read: cvar while the cvt it
    // varies is written, the glyph-indexed others while the glyphs are those read; each left out is named
    // in a warning.
    void KeepAsReadTables();
    void WriteLayoutTables();
    // hhea and vhea count the full records that hmtx and vmtx will write.
    void MatchMetricsHeaders();
    // OS/2 usMaxContext (and the layout tables' own figure) from the GSUB and GPOS just written.
    void UpdateMaxContext();

    TOpenTypeImporter& fImporter;
    TFontContainer& fImported;
};

} // namespace qm
