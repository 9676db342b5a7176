// One fuzz input through the GDEF reader: a GDEF table read into a font of some glyphs, with or without
// a "wght" axis.
//
// Input: bytes 0-1: the glyph count (big-endian, modulo 512); byte 2: bit 0 set gives the font a "wght"
// axis; the rest is the table, read from a stream that is not a memory stream.
//
// The reader may refuse a sub-table whose own content is unreadable with EOTLFTableReaderException (a
// Coverage), FontException (an item variation store) or EReadError. A table that reads must leave every
// glyph a known OpenType type, at most 256 mark attachment classes (class0 and the values a LookupFlag
// can name), and glyph classes only of the font's own glyphs; written as the exporter writes it, read
// into a fresh font and written again, it must give the same bytes (fuzz_layout_round_trip.h). Anything
// else is a finding.
#pragma once

#include "fuzz_layout_round_trip.h"
#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/font_data_enums.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/gdef_reader.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

inline std::string FuzzGDEFTableChecked(TFontContainer& aFont) {
    TOpenTypeFeatureSet& set = *aFont.FeatureSet();
    for (TGlyphContainer* glyph : aFont) {
        if (static_cast<int>(glyph->OTType()) > static_cast<int>(TGlyphOpenTypeType::gotAuto)) {
            return "a glyph got an OpenType type outside the known ones";
        }
    }
    if (set.AttachClasses()->Count() > TGDEFOpenTypeFeatureSetReader::kMaxMarkAttachClass + 1) {
        return "more mark attachment classes than a LookupFlag can name";
    }
    for (TGlyphClass* glyphClass : *set.GlyphClasses()) {
        for (TGlyphContainer* glyph : glyphClass->Glyphs()) {
            if (glyph == nullptr || !aFont.ValidGlyphId(glyph->GlyphIndex()) ||
                aFont.Items(glyph->GlyphIndex()) != glyph) {
                return "a glyph class holds a glyph that is not the font's";
            }
        }
    }
    return {};
}

// A font of aGlyphs glyphs on a default master, with a "wght" axis when aWeightAxis.
inline void FuzzGDEFFont(TFontContainer& aFont, int32_t aGlyphs, bool aWeightAxis) {
    if (aWeightAxis) {
        TVariationAxis* axis = aFont.VariationAxes()->AddVariationAxis(-1);
        axis->AxisTag = TTag::FromBytes("wght");
        axis->minValue = 100;
        axis->defaultValue = 400;
        axis->maxValue = 900;
        aFont.VariationAxes()->RebuildIds();
    }
    aFont.FontMasters()->AddDefault();
    aFont.BeginUpdate();
    aFont.SetGlyphCount(aGlyphs);
    aFont.EndUpdate(false);
}

inline std::string FuzzGDEFTableInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return {};
    }
    const int32_t glyphs = ((data[0] << 8) | data[1]) % 512;
    const bool weightAxis = (data[2] & 1) != 0;
    TFontContainer font;
    FuzzGDEFFont(font, glyphs, weightAxis);
    font.BeginUpdate();
    std::string finding;
    bool read = false;
    try {
        TFuzzSpanStream in(data + 3, size - 3);
        TGDEFOpenTypeFeatureSetReader reader(font.FeatureSet());
        reader.LoadFromStream(in);
        finding = FuzzGDEFTableChecked(font);
        read = true;
    } catch (const Exception& e) {
        if (!FuzzIsExactly<EOTLFTableReaderException>(e) && !FuzzIsExactly<FontException>(e) &&
            !FuzzIsExactly<EReadError>(e)) {
            finding = FuzzUnexpected(e);
        }
    } catch (const std::exception& e) {
        finding = FuzzUnexpected(e);
    }
    font.EndUpdate(false);
    if (read && finding.empty()) {
        TFontContainer fresh;
        FuzzGDEFFont(fresh, glyphs, weightAxis);
        finding = FuzzLayoutRoundTrip(font, fresh);
    }
    return finding;
}

} // namespace qm::fuzz
