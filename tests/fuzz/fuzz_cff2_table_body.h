// One fuzz input as a glyph count (uint16, big-endian, taken modulo 512), an axis count (one byte,
// modulo 3) and a CFF2 table, imported into a font of that many glyphs with that many used axes and
// a default master.
//
// A finding is an exception outside the importer's own classes (Exception and those derived from it:
// the reader's structural errors, stream read errors at the end of the data, FontExceptions naming a
// missing Font DICT, subroutine or variation data), or an import that succeeds and leaves a glyph
// without a layer for some master.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/font_data_types.h"
#include "outline/glyph_layers.h"
#include "sfnt/cff2/cff2_importer.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

inline std::string FuzzCFF2TableInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return {};
    }
    const int32_t glyphs = ((data[0] << 8) | data[1]) % 512;
    const int32_t axes = data[2] % 3;
    TFontContainer font;
    for (int32_t a = 0; a < axes; ++a) {
        TVariationAxis* axis = font.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes(a == 0 ? "wght" : "wdth");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
    }
    font.VariationAxes()->RebuildIds();
    font.FontMasters()->AddDefault();
    font.BeginUpdate();
    std::string finding;
    try {
        font.SetGlyphCount(glyphs);
        TFuzzSpanStream in(data + 3, size - 3);
        TCFF2Importer importer(&font);
        importer.LoadFromCFF2Table(in);
        for (TGlyphContainer* glyph : font) {
            for (TFontMaster* master : *font.FontMasters()) {
                if (glyph->Layers()->FindByMaster(master) == nullptr) {
                    finding = "a glyph has no layer for a master after a successful import";
                }
            }
        }
    } catch (const Exception&) {
        // The importer's errors fail the import: documented.
    } catch (const std::exception& e) {
        finding = FuzzUnexpected(e);
    }
    font.EndUpdate(false);
    return finding;
}

} // namespace qm::fuzz
