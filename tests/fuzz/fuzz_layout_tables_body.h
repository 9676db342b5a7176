// One fuzz input through the readers of the layout model's glyph sets: the OpenType Coverage and
// ClassDef tables and the project stream of a feature set's glyph classes.
//
// Input: byte 0 modulo 3 chooses the reader, the rest is the stream:
//   0  TOpenTypeCoverageTable::LoadFromStream
//   1  TOTClassDef::LoadFromStream
//   2  TGlyphClassList::LoadFromProjectStream over a font of 300 glyphs; byte 1 is the project version
//      (1 to 12), the stream follows it
// The font tables are read through a stream that is not a memory stream, so that the general read path
// runs.
//
// A Coverage table that loads must save (unless no form can hold it) to bytes that load to the same ids
// in the same order. A ClassDef that loads must save to bytes that give every glyph the same class value
// (the lowest class above 0 that lists it). A class list that loads must save to bytes that load again
// to their end and save the same bytes. A finding is a broken round trip, a reader that leaves the
// stream, or an exception the readers do not document: the Coverage and ClassDef readers raise only
// EOTLFTableReaderException; the project reader raises EReadError for a stream that ends early and the
// list's index error or a plain Exception for stored ids and sources that do not fit.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "layout/binary/table_io/feature_font_stream.h"
#include "layout/model/class_definition.h"
#include "layout/model/coverage_table.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace qm::fuzz {

namespace layout_tables {

inline std::vector<uint16_t> IdsOf(const TGlyphIdList& aList) {
    return std::vector<uint16_t>(aList.begin(), aList.end());
}

inline std::string CheckCoverage(const uint8_t* data, size_t size) {
    TFuzzSpanStream in(data, size);
    TOpenTypeCoverageTable coverage(nullptr);
    try {
        coverage.LoadFromStream(in);
    } catch (const EOTLFTableReaderException&) {
        return coverage.Count() == 0 ? std::string() : "a refused Coverage table kept ids";
    }
    TMemoryStream saved;
    try {
        coverage.SaveToStream(saved);
    } catch (const Exception& e) {
        // Only a table that no form can hold is refused: 65,536 ids in as many runs.
        if (coverage.Count() > 65535 && coverage.RunCount() > 65535 && saved.Size() == 0) {
            return {};
        }
        return FuzzUnexpected(e);
    }
    saved.SetPosition(0);
    TOpenTypeCoverageTable reread(nullptr);
    reread.LoadFromStream(saved);
    if (saved.Position() != saved.Size()) {
        return "a written Coverage table reads back to another length";
    }
    if (IdsOf(reread) != IdsOf(coverage)) {
        return "a written Coverage table reads back to other ids";
    }
    return {};
}

// Every listed glyph's class value: the lowest class above 0 that lists it, else 0.
inline std::map<uint16_t, int32_t> ClassValues(const TOTClassDef& aClassDef) {
    std::map<uint16_t, int32_t> values;
    for (int32_t c = aClassDef.ClassCount() - 1; c >= 0; --c) {
        for (uint16_t id : aClassDef.GetClass(c)) {
            if (c > 0 || values.find(id) == values.end()) {
                values[id] = c;
            }
        }
    }
    for (auto it = values.begin(); it != values.end();) {
        it = it->second == 0 ? values.erase(it) : std::next(it);
    }
    return values;
}

inline std::string CheckClassDef(const uint8_t* data, size_t size) {
    TFuzzSpanStream in(data, size);
    TOTClassDef classDef;
    try {
        classDef.LoadFromStream(in);
    } catch (const EOTLFTableReaderException&) {
        return {};
    }
    const std::map<uint16_t, int32_t> expected = ClassValues(classDef);
    TMemoryStream saved;
    try {
        classDef.SaveToStream(saved);
    } catch (const Exception& e) {
        // Refused only when no form can hold it: a class value or a span beyond 16 bits, or more
        // records than 16 bits count.
        int32_t largestValue = 0;
        for (const auto& entry : expected) {
            largestValue = std::max(largestValue, entry.second);
        }
        const bool valueTooLarge = largestValue > 65535;
        const bool spanTooLarge =
            !expected.empty() && expected.rbegin()->first - expected.begin()->first + 1 > 65535;
        if (saved.Size() == 0 && (valueTooLarge || spanTooLarge)) {
            return {};
        }
        return FuzzUnexpected(e);
    }
    saved.SetPosition(0);
    TOTClassDef reread;
    reread.LoadFromStream(saved);
    if (saved.Position() != saved.Size()) {
        return "a written ClassDef reads back to another length";
    }
    if (ClassValues(reread) != expected) {
        return "a written ClassDef gives glyphs other class values";
    }
    return {};
}

// A font of 300 named glyphs with its feature set.
class TFuzzLayoutFontFixture {
public:
    TFuzzLayoutFontFixture() : fFeatureSet(&fFont) {
        for (int i = 0; i < 300; ++i) {
            fFont.AddGlyph()->fName = u"g" + Utf8ToUtf16(std::to_string(i));
        }
    }
    TOpenTypeFeatureSet& FeatureSet() { return fFeatureSet; }

private:
    TFontContainer fFont;
    TOpenTypeFeatureSet fFeatureSet;
};

inline std::string CheckClassListProjectStream(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {};
    }
    const int32_t version = 1 + data[0] % 12;
    TMemoryStream in;
    FuzzFillMemoryStream(in, data + 1, size - 1);
    TFuzzLayoutFontFixture fixture;
    TGlyphClassList& classes = *fixture.FeatureSet().GlyphClasses();
    try {
        classes.LoadFromProjectStream(in, version);
    } catch (const Exception&) {
        return {};
    }
    classes.RebuildIds();
    TMemoryStream saved;
    classes.SaveToProjectStream(saved);
    saved.SetPosition(0);
    TFuzzLayoutFontFixture second;
    TGlyphClassList& reread = *second.FeatureSet().GlyphClasses();
    reread.LoadFromProjectStream(saved, 12);
    if (saved.Position() != saved.Size()) {
        return "saved glyph classes read back to another length";
    }
    reread.RebuildIds();
    TMemoryStream resaved;
    reread.SaveToProjectStream(resaved);
    if (saved.ToBytes() != resaved.ToBytes()) {
        return "saved glyph classes read back save other bytes";
    }
    return {};
}

} // namespace layout_tables

inline std::string FuzzLayoutTablesInput(const uint8_t* data, size_t size) {
    using namespace layout_tables;
    if (size == 0) {
        return {};
    }
    try {
        switch (data[0] % 3) {
        case 0:
            return CheckCoverage(data + 1, size - 1);
        case 1:
            return CheckClassDef(data + 1, size - 1);
        default:
            return CheckClassListProjectStream(data + 1, size - 1);
        }
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
