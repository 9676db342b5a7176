// One fuzz input through a mark-to-base, mark-to-mark, mark-to-ligature or cursive subtable reader,
// over a font of 40 glyphs (one in five a mark, one in seven a ligature) with one default master. The
// first byte picks the reader (its value modulo 4: base, mark, ligature, cursive); the rest is the
// subtable, its posFormat word first.
//
// A subtable that loads shapes a run of every glyph in order and then backwards, once plainly and once
// skipping marks. Then it is written alone with its own optimizer; those bytes must load again into a
// fresh font and write the same bytes. A finding is a crash, a hang, a broken round trip, or an exception
// the reader does not document: EOTLFTableReaderException for bytes it cannot follow, and the general
// exception class for the counts that do not match their coverage.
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

namespace gpos_mark_attachment {

class TFuzzMarkFixture {
public:
    explicit TFuzzMarkFixture(int32_t aKind) {
        fFont.FontMasters()->AddDefault();
        for (int i = 0; i < 40; ++i) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->fName = u"g" + Utf8ToUtf16(std::to_string(i));
            glyph->SetOTType(i % 5 == 4   ? TGlyphOpenTypeType::gotMark
                             : i % 7 == 6 ? TGlyphOpenTypeType::gotLigature
                                          : TGlyphOpenTypeType::gotBase);
        }
        fLookup = fFont.FeatureSet()->AddLookup(aKind);
    }

    void Load(std::span<const uint8_t> aBytes) {
        TOpenTypeFeatureFontStream stream(aBytes);
        fLookup->AddSubTable()->LoadFromFontStream(stream);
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

inline std::string CheckMarkSubTable(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    constexpr int32_t kKinds[] = {3, 4, 6, 7};
    const int32_t kind = kKinds[data[0] % 4];
    TFuzzMarkFixture fixture(kind);
    try {
        fixture.Load({data + 1, size - 1});
    } catch (const EOTLFTableReaderException&) {
        return {};
    } catch (const Exception& e) {
        const std::string message = Utf16ToUtf8(e.Message());
        if (message.find("does not match") != std::string::npos ||
            message.find("Expecting coverage table") != std::string::npos ||
            message.find("Unsupported Mark To Base format") != std::string::npos ||
            message.find("is not below markClassCount") != std::string::npos) {
            return {};
        }
        return FuzzUnexpected(e);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
    try {
        fixture.Shape(0);
        fixture.Shape(0x0008);
    } catch (const std::exception& e) {
        return "shaping with an attachment subtable read: " + FuzzUnexpected(e);
    }
    std::vector<std::vector<uint8_t>> first;
    try {
        first = fixture.Write();
    } catch (const std::exception& e) {
        return "writing an attachment subtable read: " + FuzzUnexpected(e);
    }
    TFuzzMarkFixture again(kind);
    try {
        for (const std::vector<uint8_t>& bytes : first) {
            again.Load(bytes);
        }
    } catch (const std::exception& e) {
        return "written attachment subtables do not read back: " + FuzzUnexpected(e);
    }
    if (again.Write() != first) {
        return "written attachment subtables read back write other bytes";
    }
    return {};
}

} // namespace gpos_mark_attachment

inline std::string FuzzGPOSMarkAttachmentInput(const uint8_t* data, size_t size) {
    try {
        return gpos_mark_attachment::CheckMarkSubTable(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
