// One fuzz input through the readers of the context subtables, over a font of 40 glyphs whose feature set
// holds three lookups (so that nested lookup records bind): lookup 1 is the one read.
//
// Input: byte 0 modulo 4 chooses the reader, the rest is the subtable (its format word first):
//   0  GSUB plain context (TGSUBContextLookupSub, lookup type 5)
//   1  GSUB chained context (TGSUBChainedContextLookupSub, lookup type 6)
//   2  GPOS plain context (TGPOSContextLookupSub, lookup type 7)
//   3  GPOS chained context (TGPOSChainedContextLookupSub, lookup type 8)
//
// A subtable that loads first shapes a run of the font's glyphs (every glyph in order, then backwards;
// one glyph in five a mark) with the trace off. Then it is written the way a table writer writes it: a plain
// context lookup is first re-created as a chained one, the lookup's subtables are prepared and split, empty
// ones dropped, and each is written alone with its own table optimizer. Those bytes must load again (as
// chained subtables) and write the same bytes. A finding is a crash, a hang, a broken round trip, or an
// exception the readers do not document: they raise EOTLFTableReaderException for bytes they cannot follow
// and the layout objects' Exception for an unknown format word and a format 2 plain subtable without its
// ClassDef; writing may refuse only with TableOptimizerOffsetException (an offset beyond its field).
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/binary/table_io/table_optimizer.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/lookup_lists.h"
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

namespace context_lookups {

// A font of 40 named glyphs with a feature set of three lookups; lookup 1 is of aLookupClass.
class TFuzzContextFixture {
public:
    explicit TFuzzContextFixture(TFeatureSetLookupClass aLookupClass) {
        for (int i = 0; i < 40; ++i) {
            TGlyphContainer* glyph = fFont.AddGlyph();
            glyph->fName = u"g" + Utf8ToUtf16(std::to_string(i));
            glyph->SetOTType(i % 5 == 4 ? TGlyphOpenTypeType::gotMark : TGlyphOpenTypeType::gotBase);
        }
        fFeatureSet = std::make_unique<TOpenTypeFeatureSet>(&fFont);
        fFeatureSet->AddLookup(&TGSUBSingleLookup::Create);
        fFeatureSet->AddLookup(aLookupClass);
        fFeatureSet->AddLookup(&TGPOSSingleLookup::Create);
    }
    TOpenTypeFeatureSet& FeatureSet() { return *fFeatureSet; }
    TFontContainer& Font() { return fFont; }
    TAbstractFeatureSetLookup* Lookup() const { return fFeatureSet->Lookups()->Items(1); }

private:
    TFontContainer fFont;
    std::unique_ptr<TOpenTypeFeatureSet> fFeatureSet;
};

// Reads one subtable into the lookup, bracketed as the table reader brackets its reading.
inline void LoadContextSubTable(TOpenTypeFeatureSet& aSet, TAbstractFeatureSetLookup* aLookup,
                                std::span<const uint8_t> aBytes) {
    TOpenTypeFeatureFontStream stream(aBytes);
    aSet.GlyphClasses()->BeginFastGlyphId();
    try {
        TAbstractFeatureSetLookupSub* sub = aLookup->AddSubTable();
        try {
            sub->LoadFromFontStream(stream);
        } catch (...) {
            aLookup->SubTables().Delete(aLookup->SubTables().Count() - 1);
            throw;
        }
    } catch (...) {
        aSet.GlyphClasses()->EndFastGlyphId();
        throw;
    }
    aSet.GlyphClasses()->EndFastGlyphId();
    aLookup->ResolveLookupReferences(nullptr);
}

// The lookup applied over a run of every glyph of the font in order and then backwards, as a feature
// applies it, with the trace off.
inline void ShapeWithContextLookup(TFontContainer& aFont, TAbstractFeatureSetLookup* aLookup) {
    TScriptSegment segment;
    segment.DebugData()->SetRecordsEnabled(false);
    for (int32_t i = 0; i < 2 * aFont.Count(); ++i) {
        segment.AddGlyph(aFont.Items(i < aFont.Count() ? i : 2 * aFont.Count() - 1 - i));
    }
    aLookup->ApplyToRunFull(&segment, 0);
}

// The lookup's subtables as the table writer writes them, each alone; nothing when the optimizer
// refuses an offset.
inline std::optional<std::vector<std::vector<uint8_t>>> WriteContextLookup(TOpenTypeFeatureSet& aSet) {
    aSet.RecreatePlainContextLookups();
    aSet.RebuildIds();
    TAbstractFeatureSetLookup* lookup = aSet.Lookups()->Items(1);
    lookup->PrepareForFontSave();
    lookup->SplitOversizedSubTables();
    lookup->RemoveEmptySubTables();
    std::vector<std::vector<uint8_t>> written;
    for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
        TMemoryStream bytes;
        TTableOptimizer optimizer(&bytes, 0);
        try {
            sub->SaveToFontStream(bytes, &optimizer);
            optimizer.ProcessAll(bytes, 0);
        } catch (const TableOptimizerOffsetException&) {
            return std::nullopt;
        }
        written.push_back(bytes.ToBytes());
    }
    return written;
}

inline TFeatureSetLookupClass ContextLookupClassOf(uint8_t aSelector, bool aChained) {
    const bool gpos = aSelector % 4 >= 2;
    if (gpos) {
        return aChained ? &TGPOSChainedContextLookup::Create : &TGPOSContextLookup::Create;
    }
    return aChained ? &TGSUBChainedContextLookup::Create : &TGSUBContextLookup::Create;
}

inline std::string CheckContextSubTable(uint8_t aSelector, const uint8_t* data, size_t size) {
    TFuzzContextFixture fixture(ContextLookupClassOf(aSelector, aSelector % 2 == 1));
    try {
        LoadContextSubTable(fixture.FeatureSet(), fixture.Lookup(), {data, size});
    } catch (const EOTLFTableReaderException&) {
        return {};
    } catch (const Exception& e) {
        if (FuzzIsExactly<Exception>(e)) {
            return {};
        }
        return FuzzUnexpected(e);
    }
    try {
        ShapeWithContextLookup(fixture.Font(), fixture.Lookup());
    } catch (const std::exception& e) {
        return "shaping with a context subtable read: " + FuzzUnexpected(e);
    }
    const auto first = WriteContextLookup(fixture.FeatureSet());
    if (!first) {
        return {};
    }

    TFuzzContextFixture again(ContextLookupClassOf(aSelector, true));
    try {
        for (const std::vector<uint8_t>& bytes : *first) {
            LoadContextSubTable(again.FeatureSet(), again.Lookup(), bytes);
        }
    } catch (const std::exception& e) {
        return "written context subtables do not read back: " + FuzzUnexpected(e);
    }
    if (again.Lookup()->SubTables().Count() != static_cast<int32_t>(first->size())) {
        return "written context subtables read back to another number of subtables";
    }
    const auto second = WriteContextLookup(again.FeatureSet());
    if (!second) {
        return "written context subtables read back do not write again";
    }
    if (*second != *first) {
        return "written context subtables read back write other bytes";
    }
    return {};
}

} // namespace context_lookups

inline std::string FuzzContextLookupsInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    try {
        return context_lookups::CheckContextSubTable(data[0], data + 1, size - 1);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
