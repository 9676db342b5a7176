// TOpenTypeExporter::BuildVariationTables while this tree has no writer of the variation tables: a static
// export loses the copy's variation data as it will with the writer, and a copy that still has axes (whose
// STAT the writer makes) is refused, so that no font is written without the tables it needs. The
// variable-font table writer's own BuildVariationTables (variation_export.cpp) replaces this file.

#include "fontcontainer/font_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "variation/variation_axes.h"

namespace qm {

void TOpenTypeExporter::BuildVariationTables() {
    CheckAbort();
    DoProgress(u"Collecting variable font data", 47, true);
    TFontContainer& font = *fFontContainer;
    if (Options().ExportVar != TExportVar::evVariable) {
        font.RemoveVar();
    }
    if (font.VariationAxes()->Count() > 0) {
        // STAT, avar, fvar, gvar and MVAR come from the variable-font table writer, which this
        // exporter does not hold yet.
        RaiseFontException(u"Variable-font tables (STAT, avar, fvar, gvar, MVAR) cannot be written yet.");
    }
    DoProgressPercent(65);
}

} // namespace qm
