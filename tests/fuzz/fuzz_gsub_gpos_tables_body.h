// One fuzz input through the GSUB and GPOS table reader, over a font of 60 glyphs (one in five a mark,
// one in seven a ligature) with a default master and two variation axes, whose feature set holds two
// mark filtering sets and mark attachment classes 0 to 3, as GDEF would have left them.
//
// Input: byte 0 picks the table (even GSUB, odd GPOS), the rest is the table.
//
// The reader raises nothing for a table without a warning callback: damaged parts end their list with
// a warning and failed subtables are dropped. What it read must hold together: every lookup shapes a run
// of every glyph in order and backwards, the reference counts are taken, and the whole set is written
// to a project stream (which walks every reference the reader made). Then the set is written as the
// exporter writes it, read into a fresh font of the same glyphs and written again (fuzz_layout_round_trip.h):
// the second write must give the same bytes. A finding is a crash, a hang, an exception from the reader,
// the shaping or the stream, or a failed round trip.
#pragma once

#include "fuzz_layout_round_trip.h"
#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/feature_set_reader.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"
#include "variation/variation_axes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qm::fuzz {

namespace gsub_gpos_tables {

// Shaping every lookup of a big table would make one input run for long: the first ones suffice.
constexpr int32_t kShapedLookups = 24;

class TFuzzLayoutTableFixture {
public:
    // Without aGDEFClasses the font has no glyph classes yet: it is to read a GDEF table first.
    explicit TFuzzLayoutTableFixture(bool aGDEFClasses = true) {
        fFont.FontMasters()->AddDefault();
        for (int i = 0; i < 60; ++i) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->fName = u"g" + Utf8ToUtf16(std::to_string(i));
            glyph->SetOTType(i % 5 == 4   ? TGlyphOpenTypeType::gotMark
                             : i % 7 == 6 ? TGlyphOpenTypeType::gotLigature
                                          : TGlyphOpenTypeType::gotBase);
        }
        for (const char* tag : {"wght", "wdth"}) {
            TVariationAxis* axis = fFont.VariationAxes()->AddVariationAxis();
            axis->AxisTag = TTag::FromBytes(tag);
            axis->minValue = 100;
            axis->defaultValue = 400;
            axis->maxValue = 900;
        }
        fFont.VariationAxes()->RebuildIds();
        if (!aGDEFClasses) {
            return;
        }
        TOpenTypeFeatureSet* set = fFont.FeatureSet();
        for (int i = 0; i < 2; ++i) {
            AddClass(set->FilterClasses(), i);
        }
        for (int i = 0; i < 4; ++i) {
            AddClass(set->AttachClasses(), i);
        }
    }

    void Read(bool aGPOS, const uint8_t* data, size_t size) {
        TOpenTypeFeatureFontStream stream({data, size});
        if (aGPOS) {
            TGPOSOpenTypeFeatureSetReader(fFont.FeatureSet()).LoadFromStream(stream);
        } else {
            TGSUBOpenTypeFeatureSetReader(fFont.FeatureSet()).LoadFromStream(stream);
        }
    }

    void Shape() {
        TFeatureSetLookupList* lookups = fFont.FeatureSet()->Lookups();
        for (int32_t i = 0; i < lookups->Count() && i < kShapedLookups; ++i) {
            TScriptSegment segment;
            segment.DebugData()->SetRecordsEnabled(false);
            for (int32_t k = 0; k < 2 * fFont.Count(); ++k) {
                segment.AddGlyph(fFont.Items(k < fFont.Count() ? k : 2 * fFont.Count() - 1 - k));
            }
            lookups->Items(i)->ApplyToRunFull(&segment, 0);
        }
    }

    void Stream() {
        TOpenTypeFeatureSet* set = fFont.FeatureSet();
        set->UpdateReferenceCounters();
        TMemoryStream stream;
        set->SaveToProjectStreamEx(stream);
    }

    TFontContainer& Font() { return fFont; }

private:
    void AddClass(TGlyphClassReferenceList* aList, int aGlyph) {
        TOpenTypeFeatureSet* set = fFont.FeatureSet();
        auto glyphClass = std::make_unique<TGlyphClass>(set, TGlyphClassSource::gcsGDEF);
        glyphClass->AddGlyphByID(5 * aGlyph + 4);
        aList->Add(glyphClass.get());
        set->GlyphClasses()->Add(std::move(glyphClass));
    }

    TFontContainer fFont;
};

inline std::string CheckLayoutTable(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    TFuzzLayoutTableFixture fixture;
    try {
        fixture.Read((data[0] & 1) != 0, data + 1, size - 1);
    } catch (const std::exception& e) {
        return "reading the table: " + FuzzUnexpected(e);
    }
    try {
        fixture.Shape();
    } catch (const std::exception& e) {
        return "shaping with the lookups read: " + FuzzUnexpected(e);
    }
    try {
        fixture.Stream();
    } catch (const std::exception& e) {
        return "streaming the feature set read: " + FuzzUnexpected(e);
    }
    TFuzzLayoutTableFixture fresh(false);
    return FuzzLayoutRoundTrip(fixture.Font(), fresh.Font());
}

} // namespace gsub_gpos_tables

inline std::string FuzzGSUBGPOSTablesInput(const uint8_t* data, size_t size) {
    try {
        return gsub_gpos_tables::CheckLayoutTable(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
