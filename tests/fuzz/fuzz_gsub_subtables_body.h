// One fuzz input through the readers of the GSUB single, multiple, alternate, ligature and reverse
// chaining subtables, over a font of 40 glyphs.
//
// Input: byte 0 modulo 5 chooses the reader, the rest is the subtable (its format word first):
//   0 single (type 1), 1 multiple (2), 2 alternate (3), 3 ligature (4), 4 reverse chaining (8).
//
// A subtable that loads is sorted as the table reader sorts it and shapes a run of every glyph in order
// and backwards (one glyph in five a mark), with the trace off and alternate index -1. It is then
// prepared as the writer prepares it and written alone with its own table optimizer; those bytes must
// load again and write the same bytes. A finding is a crash, a hang, a broken round trip, or an
// exception the readers do not document: EOTLFTableReaderException for bytes they cannot follow and
// the layout objects' Exception for an unknown format or counts that disagree; writing may refuse only
// with TableOptimizerOffsetException.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_subtable.h"
#include "layout/shaping/run/otlf_debug_data.h"
#include "layout/shaping/run/script_segment.h"
#include "rtl/strings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace gsub_subtables {

inline TFeatureSetLookupClass GSUBFuzzLookupClass(uint8_t aSelector) {
    switch (aSelector % 5) {
    case 0:
        return &TGSUBSingleLookup::Create;
    case 1:
        return &TGSUBMultipleLookup::Create;
    case 2:
        return &TGSUBAlternateLookup::Create;
    case 3:
        return &TGSUBLigatureLookup::Create;
    default:
        return &TGSUBRevChainingContextLookup::Create;
    }
}

class TFuzzGSUBFixture {
public:
    explicit TFuzzGSUBFixture(uint8_t aSelector) {
        for (int i = 0; i < 40; ++i) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->fName = u"g" + Utf8ToUtf16(std::to_string(i));
            glyph->SetOTType(i % 5 == 4 ? TGlyphOpenTypeType::gotMark : TGlyphOpenTypeType::gotBase);
        }
        fFeatureSet = std::make_unique<TOpenTypeFeatureSet>(&fFont);
        fLookup = fFeatureSet->AddLookup(GSUBFuzzLookupClass(aSelector));
    }
    TOpenTypeFeatureSet& FeatureSet() { return *fFeatureSet; }
    TFontContainer& Font() { return fFont; }
    TAbstractFeatureSetLookup* Lookup() const { return fLookup; }

    // Reads one subtable, bracketed and sorted as the table reader does; a failed one is removed.
    void Load(std::span<const uint8_t> aBytes) {
        TOpenTypeFeatureFontStream stream(aBytes);
        fFeatureSet->GlyphClasses()->BeginFastGlyphId();
        TAbstractFeatureSetLookupSub* sub = fLookup->AddSubTable();
        try {
            sub->LoadFromFontStream(stream);
        } catch (...) {
            fLookup->SubTables().Delete(fLookup->SubTables().Count() - 1);
            fFeatureSet->GlyphClasses()->EndFastGlyphId();
            throw;
        }
        fFeatureSet->GlyphClasses()->EndFastGlyphId();
        sub->SortItems();
    }

    void Shape() {
        TScriptSegment segment;
        segment.DebugData()->SetRecordsEnabled(false);
        for (int32_t i = 0; i < 2 * fFont.Count(); ++i) {
            segment.AddGlyph(fFont.Items(i < fFont.Count() ? i : 2 * fFont.Count() - 1 - i));
        }
        fLookup->ApplyToRunFull(&segment, -1);
    }

    // The subtable prepared and written alone; nothing when the optimizer refuses an offset.
    std::optional<std::vector<uint8_t>> Write() {
        TAbstractFeatureSetLookupSub* sub = fLookup->SubTables().Items(0);
        if (auto* reverse = dynamic_cast<TGSUBRevChainingContextLookupSub*>(sub)) {
            reverse->PrepareForExport();
        } else {
            sub->PrepareForFontSave();
        }
        TMemoryStream bytes;
        TTableOptimizer optimizer(&bytes, 0);
        try {
            sub->SaveToFontStream(bytes, &optimizer);
            optimizer.ProcessAll(bytes, 0);
        } catch (const TableOptimizerOffsetException&) {
            return std::nullopt;
        }
        return bytes.ToBytes();
    }

private:
    TFontContainer fFont;
    std::unique_ptr<TOpenTypeFeatureSet> fFeatureSet;
    TAbstractFeatureSetLookup* fLookup = nullptr;
};

inline std::string CheckGSUBSubTable(uint8_t aSelector, const uint8_t* data, size_t size) {
    TFuzzGSUBFixture fixture(aSelector);
    try {
        fixture.Load({data, size});
    } catch (const EOTLFTableReaderException&) {
        return {};
    } catch (const Exception& e) {
        if (FuzzIsExactly<Exception>(e)) {
            return {};
        }
        return FuzzUnexpected(e);
    }
    try {
        fixture.Shape();
    } catch (const std::exception& e) {
        return "shaping with a substitution subtable read: " + FuzzUnexpected(e);
    }
    const auto first = fixture.Write();
    if (!first) {
        return {};
    }
    TFuzzGSUBFixture again(aSelector);
    try {
        again.Load(*first);
    } catch (const std::exception& e) {
        return "a written substitution subtable does not read back: " + FuzzUnexpected(e);
    }
    const auto second = again.Write();
    if (!second) {
        return "a written substitution subtable read back does not write again";
    }
    if (*second != *first) {
        return "a written substitution subtable read back writes other bytes";
    }
    return {};
}

} // namespace gsub_subtables

inline std::string FuzzGSUBSubTablesInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    try {
        return gsub_subtables::CheckGSUBSubTable(data[0], data + 1, size - 1);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
