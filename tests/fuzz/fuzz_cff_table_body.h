// One fuzz input as units per em (uint16, big-endian) followed by a 'CFF ' table: read, then every glyph
// drawn into a layer (without a character map, so an accented glyph cannot find its parts).
//
// A finding is a crash, a hang, or an exception other than those the reader documents for data it
// cannot take: FontException (structure errors: INDEX, DICT, charset, FDSelect, charstring limits),
// the general Exception of the CFF reader ("Invalid CFF header", the name count, CID operators, the
// FDSelect format, a window outside the data) and EReadError for data that ends inside a value.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "sfnt/cff/cff_table.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

namespace cff_table {

inline bool Documented(const Exception& e) {
    return FuzzIsExactly<FontException>(e) || FuzzIsExactly<Exception>(e) || FuzzIsExactly<EReadError>(e);
}

} // namespace cff_table

inline std::string FuzzCFFTableInput(const uint8_t* data, size_t size) {
    using namespace cff_table;
    TWarningCollector::Clear();
    if (size < 2) {
        return {};
    }
    TTableCFF table(Tag("CFF "));
    table.fUnitsPerEm = data[0] << 8 | data[1];
    try {
        TFuzzSpanStream in(data + 2, size - 2);
        table.LoadFromStream(in);
    } catch (const Exception& e) {
        return Documented(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    TFontContainer font;
    font.FontMasters()->AddDefault();
    TGlyphLayerMaster* layer = font.AddGlyph()->Layers()->DefaultMaster();
    for (int32_t g = 0; g < table.GlyphCount(); ++g) {
        TOutlineElements& elements = layer->Outline()->Elements();
        elements.ClearPaths();
        elements.ClearComponents();
        try {
            table.GetGlyphOutlines(g, nullptr, layer);
            table.GetGlyphName(g);
        } catch (const Exception& e) {
            if (!Documented(e)) {
                return FuzzUnexpected(e);
            }
        } catch (const std::exception& e) {
            return FuzzUnexpected(e);
        }
    }
    return {};
}

} // namespace qm::fuzz
