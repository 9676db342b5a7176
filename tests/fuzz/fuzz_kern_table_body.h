// One fuzz input through the legacy kern table: the table's bytes, read through a stream of the general
// kind.
//
// Reading never raises. The table is written, read again from those bytes and written again: both
// writings must be equal and hold the same pairs. Then the pairs become a GPOS pair lookup over a font
// of 300 glyphs (made once; its layout is cleared after each input): every pair of two glyphs the font
// has, and no other, must be in the lookup's one subtable.
// A finding is any exception, a crash or hang, a broken round trip or a wrong conversion.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/kern_table.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/kern_conversion.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/lookups/gpos/gpos_pair.h"
#include "layout/model/feature_set.h"
#include "variation/font_masters.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace kern_table {

constexpr int32_t kGlyphCount = 300;

// A font container costs more to make than a kern table to read: one serves every input.
inline TFontContainer& SharedFont() {
    static TFontContainer* font = [] {
        auto* made = new TFontContainer();
        made->FontMasters()->AddDefault();
        made->BeginUpdate();
        made->SetGlyphCount(kGlyphCount);
        made->EndUpdate(false);
        return made;
    }();
    return *font;
}

inline std::vector<uint8_t> Saved(TTableKern& aTable) {
    TMemoryStream stream;
    aTable.SaveToStream(stream);
    return stream.ToBytes();
}

inline std::string Judge(const uint8_t* data, size_t size) {
    TTableKern kern(Tag("kern"));
    TFuzzSpanStream in(data, size);
    kern.LoadFromStream(in);
    const std::vector<uint8_t> first = Saved(kern);
    TTableKern again(Tag("kern"));
    TMemoryStream firstStream;
    FuzzFillMemoryStream(firstStream, first.data(), first.size());
    again.LoadFromStream(firstStream);
    if (again.Count() != kern.Count() || Saved(again) != first) {
        return "the written kern table reads back to other pairs or bytes";
    }

    TFontContainer& font = SharedFont();
    int32_t inside = 0;
    for (int32_t i = 0; i < kern.Count(); ++i) {
        inside += kern.Get(i)->Left < kGlyphCount && kern.Get(i)->Right < kGlyphCount ? 1 : 0;
    }
    TGPOSPairLookup* lookup = TKerningConverter::KernToGPOS(font.FeatureSet(), &kern);
    const int32_t converted =
        lookup->SubTables().Count() == 1
            ? static_cast<TGPOSPairLookupSub*>(lookup->SubTables().Items(0))->Items().Count()
            : -1;
    font.FeatureSet()->Clear(true);
    if (converted != inside) {
        return "the lookup holds " + std::to_string(converted) + " pairs for " + std::to_string(inside) +
               " kern pairs of glyphs the font has";
    }
    return {};
}

} // namespace kern_table

inline std::string FuzzKernTableInput(const uint8_t* data, size_t size) {
    TWarningCollector::Clear();
    try {
        return kern_table::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
