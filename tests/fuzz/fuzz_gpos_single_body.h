// One fuzz input through the single adjustment subtable reader, over a font of 40 glyphs (one in five a
// mark) with one default master; the input is the subtable, its posFormat word first.
//
// A subtable that loads shapes a run of every glyph in order and then backwards, once plainly and once
// skipping marks. Then it is written as a table writer writes it (prepared, split, each subtable alone
// with its own optimizer); those bytes must load again and write the same bytes. A finding is a crash, a
// hang, a broken round trip, or an exception the reader does not document: it raises
// EOTLFTableReaderException for bytes it cannot follow.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/strings.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace gpos_single {

class TFuzzSingleFixture {
public:
    TFuzzSingleFixture() {
        fFont.FontMasters()->AddDefault();
        for (int i = 0; i < 40; ++i) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->fName = u"g" + Utf8ToUtf16(std::to_string(i));
            glyph->SetOTType(i % 5 == 4 ? TGlyphOpenTypeType::gotMark : TGlyphOpenTypeType::gotBase);
        }
        fLookup = fFont.FeatureSet()->AddLookup(&TGPOSSingleLookup::Create);
    }
    TFontContainer& Font() { return fFont; }
    TAbstractFeatureSetLookup* Lookup() const { return fLookup; }

    void Load(std::span<const uint8_t> aBytes) {
        TOpenTypeFeatureFontStream stream(aBytes);
        TGlyphClassList* classes = fFont.FeatureSet()->GlyphClasses();
        classes->BeginFastGlyphId();
        try {
            fLookup->AddSubTable()->LoadFromFontStream(stream);
        } catch (...) {
            classes->EndFastGlyphId();
            throw;
        }
        classes->EndFastGlyphId();
        fLookup->SortItems();
    }
    void Shape(uint16_t aFlags) {
        fLookup->SetFlags(aFlags);
        TScriptSegment segment;
        segment.DebugData()->SetRecordsEnabled(false);
        for (int32_t i = 0; i < 2 * fFont.Count(); ++i) {
            segment.AddGlyph(fFont.Items(i < fFont.Count() ? i : 2 * fFont.Count() - 1 - i));
        }
        fLookup->ApplyToRunFull(&segment, 0);
        fLookup->SetFlags(0);
    }
    std::vector<std::vector<uint8_t>> Write() {
        fLookup->PrepareForFontSave();
        fLookup->SubTables().PrepareForFontSave();
        fLookup->SplitOversizedSubTables();
        fLookup->RemoveEmptySubTables();
        std::vector<std::vector<uint8_t>> written;
        for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables()) {
            TMemoryStream bytes;
            TTableOptimizer optimizer(&bytes, 0);
            sub->SaveToFontStream(bytes, &optimizer);
            optimizer.ProcessAll(bytes, 0);
            written.push_back(bytes.ToBytes());
        }
        return written;
    }

private:
    TFontContainer fFont;
    TAbstractFeatureSetLookup* fLookup = nullptr;
};

inline std::string CheckSingleSubTable(const uint8_t* data, size_t size) {
    TFuzzSingleFixture fixture;
    try {
        fixture.Load({data, size});
    } catch (const EOTLFTableReaderException&) {
        return {};
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        fixture.Shape(0);
        fixture.Shape(0x0008);
    } catch (const std::exception& e) {
        return "shaping with a single adjustment read: " + FuzzUnexpected(e);
    }
    std::vector<std::vector<uint8_t>> first;
    try {
        first = fixture.Write();
    } catch (const std::exception& e) {
        return "writing a single adjustment read: " + FuzzUnexpected(e);
    }
    TFuzzSingleFixture again;
    try {
        for (const std::vector<uint8_t>& bytes : first) {
            again.Load(bytes);
        }
    } catch (const std::exception& e) {
        return "written single adjustments do not read back: " + FuzzUnexpected(e);
    }
    if (again.Write() != first) {
        return "written single adjustments read back write other bytes";
    }
    return {};
}

} // namespace gpos_single

inline std::string FuzzGPOSSingleInput(const uint8_t* data, size_t size) {
    try {
        return gpos_single::CheckSingleSubTable(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
