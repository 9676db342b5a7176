// One fuzz input as a whole sfnt font file (its offset table at the first byte), imported into a fresh
// font container the way a font file is opened (context Normal, no automatic glyph names).
//
// A hostile font must end in a clear exception of the system's own family (FontException, the table
// readers' read errors) or import with warnings. A finding is any other exception (the runtime's own,
// or a list index, abstract-call, cast or range error, which mean a count or offset was used unchecked),
// a container left inside its update bracket, or more glyphs than an sfnt can number. A font that imports
// is then exported as a static TrueType font into memory, which may only fail with FontException (or one
// of its family): any other exception is a finding too.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "rtl/streams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::fuzz {

// The classes that tell of a programming error rather than of bad font data.
inline bool FuzzIsProgrammingError(const Exception& e) {
    for (std::string_view name :
         {EArgumentOutOfRangeException::StaticClassName(), EArgumentException::StaticClassName(),
          EListError::StaticClassName(), EAbstractError::StaticClassName(), EInvalidCast::StaticClassName(),
          EInvalidPointer::StaticClassName(), ERangeError::StaticClassName(),
          EIntOverflow::StaticClassName()}) {
        if (name == e.ClassName()) {
            return true;
        }
    }
    return false;
}

// The imported font written as a static TrueType font.
inline std::string FuzzExportImported(TFontContainer& aFont) {
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evSingleInstance;
    options.IncludeGlyphNames = TGlyphNameStyle::gnsProduction;
    try {
        TOpenTypeExporter exporter(&aFont, &options, nullptr);
        exporter.PrepareSingleInstance();
        TMemoryStream out;
        exporter.SaveToStream(out);
    } catch (const FontException&) {
    } catch (const Exception& e) {
        return "export: " + FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return "export: " + FuzzUnexpected(e);
    }
    if (aFont.IsUpdating()) {
        return "the export left the source font inside an update";
    }
    return {};
}

inline std::string FuzzSfntImportInput(const uint8_t* data, size_t size) {
    TFuzzSpanStream stream(data, size);
    TFontContainer font;
    {
        TOpenTypeImporter importer(&font);
        importer.SetFixGlyphNames(TFixGlyphNames::fgnNever);
        try {
            importer.ImportFromStream(stream, TImportContext::Normal);
        } catch (const Exception& e) {
            if (FuzzIsProgrammingError(e)) {
                return FuzzUnexpected(e);
            }
        } catch (const std::exception& e) {
            return FuzzUnexpected(e);
        }
    }
    if (font.IsUpdating()) {
        return "the import left the font inside an update";
    }
    if (font.Count() > 65535) {
        return "more glyphs than an sfnt can number";
    }
    return FuzzExportImported(font);
}

} // namespace qm::fuzz
