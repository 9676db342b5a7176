// One fuzz input through the pair adjustment subtable reader, over a font of 40 glyphs (one in five a
// mark) with one default master; the input is the subtable, its posFormat word first.
//
// A subtable that loads shapes a run in which every glyph follows every glyph, once plainly and once skipping
// marks. AutoClass of the same subtable read again must position that run alike. Then both are written
// as a table writer writes them (prepared, split, each subtable alone with its own optimizer); those
// bytes must load again and write the same bytes. A finding is a crash, a hang, a broken round trip, a
// conversion that moves a glyph, or an exception the reader does not document: it raises
// EOTLFTableReaderException for bytes it cannot follow, and its own "Expecting coverage table to be the
// same size as number of kerning pairs" for a PairSet count unlike the coverage's.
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
#include "layout/shaping/run/glyph_positioning.h"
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

namespace gpos_pair {

constexpr int32_t kGlyphCount = 40;

class TFuzzPairFixture {
public:
    TFuzzPairFixture() {
        fFont.FontMasters()->AddDefault();
        for (int32_t i = 0; i < kGlyphCount; ++i) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->fName = u"g" + Utf8ToUtf16(std::to_string(i));
            glyph->SetOTType(i % 5 == 4 ? TGlyphOpenTypeType::gotMark : TGlyphOpenTypeType::gotBase);
        }
        fLookup = fFont.FeatureSet()->AddLookup(&TGPOSPairLookup::Create);
    }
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
    // A run in which every glyph follows every glyph once (the words of one or two glyphs in
    // lexicographic order, a de Bruijn sequence), positioned by the lookup with the flags.
    std::string Shape(uint16_t aFlags) {
        fLookup->SetFlags(aFlags);
        TScriptSegment segment;
        segment.DebugData()->SetRecordsEnabled(false);
        for (int32_t i = 0; i < kGlyphCount; ++i) {
            segment.AddGlyph(fFont.Items(i));
            for (int32_t j = i + 1; j < kGlyphCount; ++j) {
                segment.AddGlyph(fFont.Items(i));
                segment.AddGlyph(fFont.Items(j));
            }
        }
        segment.AddGlyph(fFont.Items(0));
        fLookup->ApplyToRunFull(&segment, 0);
        fLookup->SetFlags(0);
        std::string positions;
        for (const TGlyphPositioning* record : segment) {
            positions += std::to_string(record->XPlacementVal()) + "," +
                         std::to_string(record->YPlacement()) + "," + std::to_string(record->XAdvance()) +
                         "," + std::to_string(record->YAdvance()) + ";";
        }
        return positions;
    }
    void AutoClass() {
        for (TAbstractFeatureSetLookupSub* sub : fLookup->SubTables()) {
            sub->AutoClass();
        }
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

// The fixture's subtables written, read into a fresh fixture and written again give the same bytes.
// With aSettle the bytes of the second writing are judged: a class pair of zero values (merged from
// glyph pairs of zero values) is written, and a reader skips zero records, which shapes the same.
inline std::string CheckRoundTrip(TFuzzPairFixture& aFixture, const char* aWhat, bool aSettle = false) {
    std::vector<std::vector<uint8_t>> first;
    try {
        first = aFixture.Write();
        if (aSettle) {
            TFuzzPairFixture settled;
            for (const std::vector<uint8_t>& bytes : first) {
                settled.Load(bytes);
            }
            first = settled.Write();
        }
    } catch (const std::exception& e) {
        return std::string("writing ") + aWhat + ": " + FuzzUnexpected(e);
    }
    TFuzzPairFixture again;
    try {
        for (const std::vector<uint8_t>& bytes : first) {
            again.Load(bytes);
        }
    } catch (const std::exception& e) {
        return std::string("written ") + aWhat + " do not read back: " + FuzzUnexpected(e);
    }
    if (again.Write() != first) {
        return std::string("written ") + aWhat + " read back write other bytes";
    }
    return {};
}

inline std::string CheckPairSubTable(const uint8_t* data, size_t size) {
    TFuzzPairFixture fixture;
    try {
        fixture.Load({data, size});
    } catch (const EOTLFTableReaderException&) {
        return {};
    } catch (const Exception& e) {
        // The one error the subtable raises itself: a PairSet count unlike the coverage's.
        if (Utf16ToUtf8(e.Message()).find("Expecting coverage table to be the same size") !=
            std::string::npos) {
            return {};
        }
        return FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    std::string plain;
    std::string skippingMarks;
    try {
        plain = fixture.Shape(0);
        skippingMarks = fixture.Shape(0x0008);
    } catch (const std::exception& e) {
        return "shaping with pair adjustments read: " + FuzzUnexpected(e);
    }
    TFuzzPairFixture converted;
    try {
        converted.Load({data, size});
        converted.AutoClass();
        if (converted.Shape(0) != plain || converted.Shape(0x0008) != skippingMarks) {
            return "pair adjustments converted to classes position other glyphs";
        }
    } catch (const std::exception& e) {
        return "converting pair adjustments read: " + FuzzUnexpected(e);
    }
    std::string finding = CheckRoundTrip(fixture, "pair adjustments read");
    if (finding.empty()) {
        finding = CheckRoundTrip(converted, "pair adjustments converted", true);
    }
    return finding;
}

} // namespace gpos_pair

inline std::string FuzzGPOSPairInput(const uint8_t* data, size_t size) {
    try {
        return gpos_pair::CheckPairSubTable(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
