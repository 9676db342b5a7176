// One fuzz input through the variation importer: one variation table read into a small font as the
// OpenType importer reads it, then the masters made and, for HVAR and VVAR, the metric deltas applied.
//
// The font is the one of tests/support/var_import_font.py: axes wght 100..400..900 and wdth 75..100..125
// (from a built-in fvar, unless the input is the fvar), the default master, and five glyphs: .notdef
// and square (a four-point square), triangle (four points), composite (square moved by 150, 20) and
// space (empty), with advance 600.
//
// Input: byte 0 chooses the table: (b % 7) is fvar, gvar, avar, STAT, MVAR, HVAR, VVAR; the rest is the
// table, read from a stream that is not a memory stream.
//
// A table may be refused with FontException, EVARException or EReadError; the masters must then still
// be made from what was read. Anything else is a finding.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/variation_import.h"
#include "geometry/outline_contours.h"
#include "outline/composite_member.h"
#include "outline/glyph_layer.h"
#include "outline/glyph_layers.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "outline/outline_metrics.h"
#include "rtl/streams.h"
#include "variation/font_masters.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace variation_import_fuzz {

// fvar: wght 100 400 900 (name 256), wdth 75 100 125 (name 257), no instances.
inline const std::vector<uint8_t>& FixedFvar() {
    static const std::vector<uint8_t> bytes = {
        0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x02, 0x00, 0x02, 0x00, 0x14, 0x00, 0x00,
        0x00, 0x0c, 'w',  'g',  'h',  't',  0x00, 0x64, 0x00, 0x00, 0x01, 0x90, 0x00, 0x00,
        0x03, 0x84, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'w',  'd',  't',  'h',  0x00, 0x4b,
        0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x7d, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01};
    return bytes;
}

inline void AddContour(TGlyphContainer& aGlyph, const std::vector<std::pair<double, double>>& aPoints) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const auto& [x, y] : aPoints) {
        contour->AddNewPointDouble(x, y, true);
    }
    contour->SetClosed(true);
    aGlyph.Layers()->DefaultMaster()->Outline()->Elements().AddPath(std::move(contour));
}

inline void AddGlyphs(TFontContainer& aFont) {
    const std::vector<std::pair<double, double>> square = {{100, 0}, {100, 700}, {500, 700}, {500, 0}};
    for (int32_t i = 0; i < 5; ++i) {
        aFont.AddGlyph()->Layers()->DefaultMaster()->Metrics()->InitAW(600);
    }
    AddContour(*aFont.Items(0), square);
    AddContour(*aFont.Items(1), square);
    AddContour(*aFont.Items(2), {{50, 0}, {300, 600}, {550, 0}, {300, 100}});
    TCompositeMember& member =
        aFont.Items(3)->Layers()->DefaultMaster()->Outline()->Elements().AddComponent()->CompositeMember();
    member.offsetX = 150;
    member.offsetY = 20;
    member.SetGlyphAndIndex(aFont.Items(1));
}

inline bool Documented(const Exception& e) {
    return FuzzIsExactly<FontException>(e) || FuzzIsExactly<EVARException>(e) || FuzzIsExactly<EReadError>(e);
}

} // namespace variation_import_fuzz

inline std::string FuzzVariationImportInput(const uint8_t* data, size_t size) {
    using namespace variation_import_fuzz;
    if (size < 1) {
        return {};
    }
    const int32_t kind = data[0] % 7;
    TFuzzSpanStream table(data + 1, size - 1);
    TFontContainer font;
    TVarImporter importer(&font);
    try {
        if (kind == 0) {
            importer.LoadFromStreamFvar(table);
        } else {
            TMemoryStream fvar;
            FuzzFillMemoryStream(fvar, FixedFvar().data(), FixedFvar().size());
            importer.LoadFromStreamFvar(fvar);
        }
    } catch (const Exception& e) {
        return Documented(e) ? std::string() : "fvar: " + FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return "fvar: " + FuzzUnexpected(e);
    }
    try {
        font.ForceDefaultInstance();
        AddGlyphs(font);
    } catch (const std::exception& e) {
        return "preparing the font: " + FuzzUnexpected(e);
    }
    try {
        switch (kind) {
        case 1:
            importer.LoadFromStreamGvar(table);
            break;
        case 2:
            importer.LoadFromStreamAvar(table);
            break;
        case 3:
            importer.LoadFromStreamSTAT(table);
            break;
        case 4:
            importer.LoadFromStreamMVAR(table);
            break;
        default:
            break;
        }
    } catch (const Exception& e) {
        if (!Documented(e)) {
            return FuzzUnexpected(e);
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        importer.InstantiateMasters();
        if (kind >= 5) {
            // The metric deltas go to the layers of the other masters: every glyph gets one at wght max.
            TVarTuple heavy{1.0, 0.0};
            TFontMaster* master = font.FontMasters()->ForceMaster(heavy, true);
            for (TGlyphContainer* glyph : font) {
                glyph->Layers()->AddMaster(master);
            }
        }
    } catch (const std::exception& e) {
        return "making the masters: " + FuzzUnexpected(e);
    }
    try {
        if (kind == 5) {
            importer.LoadFromStreamHVAR(table);
        } else if (kind == 6) {
            importer.LoadFromStreamVVAR(table);
        }
    } catch (const Exception& e) {
        return Documented(e) ? std::string() : FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    return {};
}

} // namespace qm::fuzz
