// The write-and-read-again step the layout table fuzz bodies share. What a font's feature set holds after
// reading is written as the exporter writes it (PrepareBeforeSplit, the split, GSUB and GPOS of the two
// halves, then GDEF), the written bytes are read into a fresh font (GDEF, then GSUB, then GPOS, as the
// importer reads them), and that font is written again: the tables must come out byte for byte the same.
//
// The first write may refuse what the reader accepted where the writer refuses by design (an offset or a
// count beyond its 16-bit field, "Lookup Size Mismatch!", a subtable without items): that ends the input
// without a finding. Anything else, and any error reading or writing our own tables again, is one.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontio/feature_splitter.h"
#include "fontio/gdef_reader.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/binary/feature_set_writer.h"
#include "layout/binary/gdef_writer.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/virtual_feature_set.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fuzz {

struct TFuzzLayoutTables {
    std::vector<uint8_t> GSUB;
    std::vector<uint8_t> GPOS;
    std::vector<uint8_t> GDEF;
};

// GSUB and GPOS of both halves of the split (also an empty one), then GDEF from the font's own set.
inline TFuzzLayoutTables FuzzWriteLayout(TFontContainer& aFont) {
    TOpenTypeFeatureSet* set = aFont.FeatureSet();
    set->PrepareBeforeSplit();
    TOpenTypeFeatureSplitter splitter(set);
    splitter.Split();
    TFuzzLayoutTables tables;
    {
        TMemoryStream stream;
        TOpenTypeFeatureSetWriter(splitter.GSUBSet(), TLayoutTableKind::ltkGSUB).SaveToStream(stream);
        tables.GSUB = stream.ToBytes();
    }
    {
        TMemoryStream stream;
        TOpenTypeFeatureSetWriter(splitter.GPOSSet(), TLayoutTableKind::ltkGPOS).SaveToStream(stream);
        tables.GPOS = stream.ToBytes();
    }
    TMemoryStream stream;
    TGDEFOpenTypeFeatureSetWriter(set).SaveToStream(stream);
    tables.GDEF = stream.ToBytes();
    return tables;
}

inline void FuzzReadLayout(TFontContainer& aFont, const TFuzzLayoutTables& aTables) {
    TOpenTypeFeatureSet* set = aFont.FeatureSet();
    {
        TMemoryStream stream;
        FuzzFillMemoryStream(stream, aTables.GDEF.data(), aTables.GDEF.size());
        TGDEFOpenTypeFeatureSetReader(set).LoadFromStream(stream);
    }
    {
        TOpenTypeFeatureFontStream stream(aTables.GSUB);
        TGSUBOpenTypeFeatureSetReader(set).LoadFromStream(stream);
    }
    TOpenTypeFeatureFontStream stream(aTables.GPOS);
    TGPOSOpenTypeFeatureSetReader(set).LoadFromStream(stream);
}

// The writer's refusals by design of a model it cannot put into a table.
inline bool FuzzIsWriterRefusal(const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    if (own == nullptr) {
        return false;
    }
    if (FuzzIsExactly<TableOptimizerOffsetException>(*own) || FuzzIsExactly<FontException>(*own) ||
        FuzzIsExactly<EOTLFTableReaderException>(*own)) {
        return true;
    }
    const std::string_view message = own->what();
    return FuzzIsExactly<Exception>(*own) &&
           (message.ends_with("cannot be written") || message.ends_with("does not fit its 16-bit field") ||
            message.starts_with("The font contains too many OpenType features."));
}

// aFont holds what was read; aFresh is an empty font like it (same glyphs and axes) for the tables written.
inline std::string FuzzLayoutRoundTrip(TFontContainer& aFont, TFontContainer& aFresh) {
    TFuzzLayoutTables written;
    try {
        written = FuzzWriteLayout(aFont);
    } catch (const std::exception& e) {
        return FuzzIsWriterRefusal(e) ? std::string() : "writing what was read: " + FuzzUnexpected(e);
    }
    try {
        FuzzReadLayout(aFresh, written);
    } catch (const std::exception& e) {
        return "reading the tables written: " + FuzzUnexpected(e);
    }
    TFuzzLayoutTables again;
    try {
        again = FuzzWriteLayout(aFresh);
    } catch (const std::exception& e) {
        return "writing the tables read again: " + FuzzUnexpected(e);
    }
    if (again.GSUB != written.GSUB) {
        return "GSUB read and written again differs";
    }
    if (again.GPOS != written.GPOS) {
        return "GPOS read and written again differs";
    }
    if (again.GDEF != written.GDEF) {
        return "GDEF read and written again differs";
    }
    return {};
}

} // namespace qm::fuzz
