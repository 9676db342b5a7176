#pragma once
// An imported font written out by ExportToStream as a font opened and saved again is: the outlines it was
// read with (CFF under 'OTTO', else glyf), variable when it is, production glyph names, legacy data kept
// and every glyph kept, .notdef not forced.
//
//   const std::vector<uint8_t> bytes = qm::testing::ExportImportedFont(importer, font);
//
// ExportFontAsSaved does the same for a font whatever read it, with glyf outlines unless aAsCFF.
//
// The export works on a copy of the font, so the container stays as it was.

#include "fontcontainer/font_container.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "rtl/streams.h"

#include <cstdint>
#include <vector>

namespace qm::testing {

inline std::vector<uint8_t> ExportFontAsSaved(TFontContainer& aFont, bool aAsCFF = false) {
    TCustomTTFExportOptions options;
    options.ExportVar = aFont.IsVariable() ? TExportVar::evVariable : TExportVar::evSingleInstance;
    options.ExportAsCFF = aAsCFF;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    options.ExcludeLegacyFontData = false;
    TAppSettings settings;
    settings.FontExportExcludeUnusedGlyphs = false;
    settings.FontExportForceNotdef = false;
    TOpenTypeExporter exporter(&aFont, &options, nullptr);
    exporter.SetAppSettings(&settings);
    TBytesStream output;
    exporter.ExportToStream(output);
    return output.Bytes();
}

inline std::vector<uint8_t> ExportImportedFont(const TOpenTypeImporter& aImporter, TFontContainer& aFont) {
    return ExportFontAsSaved(aFont, aImporter.Version() == TOpenTypeExporter::kVersionCFF);
}

} // namespace qm::testing
