#pragma once
// Tiny sfnt fonts and collections for the collection and quick-information tests: a font is a table
// list written as a standalone font; a collection puts such fonts behind a 'ttcf' header, their table
// offsets moved to count from the collection's start.

#include "fontdata/names/name_table.h"
#include "fontdata/streams/font_streams.h"
#include "fontio/font_collection.h"
#include "rtl/streams.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/font_table_list.h"
#include "sfnt/os2_table.h"
#include "sfnt/raw_table_holders.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm::testing {

struct TTinyFontSpec {
    std::u16string Family = u"Tiny";
    std::u16string Style = u"Regular";
    std::u16string FullName = u"Tiny Regular";
    uint32_t Version = 0x00010000;
    bool WithHead = true;
    uint16_t Weight = 400;
    uint16_t Selection = 0x40;
    // Raw tables of four bytes each (glyf, GSUB, fvar ...).
    std::vector<const char*> RawTags = {"glyf"};
    // (platformID, encodingID) records of a cmap; none: no cmap.
    std::vector<std::pair<uint16_t, uint16_t>> CmapEncodings;
    // Every name ID also as (1,0) Mac Roman English.
    bool WithMacNames = false;
};

inline std::vector<uint8_t> TinyCmapBytes(const std::vector<std::pair<uint16_t, uint16_t>>& aEncodings) {
    std::vector<uint8_t> bytes;
    AppendBigEndian<uint16_t>(bytes, 0);
    AppendBigEndian<uint16_t>(bytes, static_cast<uint16_t>(aEncodings.size()));
    for (const auto& [platform, encoding] : aEncodings) {
        AppendBigEndian<uint16_t>(bytes, platform);
        AppendBigEndian<uint16_t>(bytes, encoding);
        AppendBigEndian<uint32_t>(bytes, 0);
    }
    return bytes;
}

inline void AddRawTable(TFontTables& aTables, const TTag& aTag, const std::vector<uint8_t>& aBytes) {
    auto table = std::make_unique<TTableOTBase>(aTag);
    TBytesStream stream(aBytes);
    stream.SetPosition(0);
    table->LoadFromStream(stream);
    aTables.Add(std::move(table));
}

inline std::vector<uint8_t> TinyFontBytes(const TTinyFontSpec& aSpec) {
    TTrueTypeCollectionFont font;
    font.FVersion = aSpec.Version;
    TFontTables& tables = *font.FontTables;
    if (aSpec.WithHead) {
        tables.Add(std::make_unique<TTableHead>(TTableHead::kTableTag));
    }
    auto name = std::make_unique<TTableName>(TTableName::kTableTag);
    const std::pair<uint16_t, std::u16string> names[] = {
        {1, aSpec.Family}, {2, aSpec.Style}, {4, aSpec.FullName}, {6, aSpec.Family + u"-" + aSpec.Style}};
    for (const auto& [id, text] : names) {
        name->SetNameString(3, 1, 0x409, id, text);
        if (aSpec.WithMacNames) {
            name->SetNameString(1, 0, 0, id, u"Mac " + text);
        }
    }
    tables.Add(std::move(name));
    // A version 0 OS/2 table (78 bytes): usWeightClass at 4, fsSelection at 62.
    std::vector<uint8_t> os2Bytes(78, 0);
    StoreBigEndian<uint16_t>(os2Bytes.data() + 4, aSpec.Weight);
    StoreBigEndian<uint16_t>(os2Bytes.data() + 62, aSpec.Selection);
    auto os2 = std::make_unique<TTableOS_2>(TTableOS_2::kTableTag);
    TBytesStream os2Stream(os2Bytes);
    os2Stream.SetPosition(0);
    os2->LoadFromStream(os2Stream);
    tables.Add(std::move(os2));
    for (const char* tag : aSpec.RawTags) {
        AddRawTable(tables, TTag::FromBytes(tag), {1, 2, 3, 4});
    }
    if (!aSpec.CmapEncodings.empty()) {
        AddRawTable(tables, Tag("cmap"), TinyCmapBytes(aSpec.CmapEncodings));
    }
    TMemoryStream stream;
    font.SaveToStream(stream);
    return stream.ToBytes();
}

// The fonts behind a 'ttcf' header of version 1.0, each at a four-byte boundary.
inline std::vector<uint8_t> TinyCollectionBytes(const std::vector<std::vector<uint8_t>>& aFonts) {
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), {'t', 't', 'c', 'f', 0, 1, 0, 0});
    AppendBigEndian<uint32_t>(bytes, static_cast<uint32_t>(aFonts.size()));
    const size_t offsetsAt = bytes.size();
    bytes.resize(bytes.size() + 4 * aFonts.size());
    for (size_t f = 0; f < aFonts.size(); ++f) {
        bytes.resize((bytes.size() + 3) & ~size_t{3});
        const uint32_t start = static_cast<uint32_t>(bytes.size());
        StoreBigEndian<uint32_t>(bytes.data() + offsetsAt + 4 * f, start);
        std::vector<uint8_t> font = aFonts[f];
        const uint16_t numTables = LoadBigEndian<uint16_t>(font.data() + 4);
        for (uint16_t t = 0; t < numTables; ++t) {
            uint8_t* offset = font.data() + 12 + 16 * t + 8;
            StoreBigEndian<uint32_t>(offset, LoadBigEndian<uint32_t>(offset) + start);
        }
        bytes.insert(bytes.end(), font.begin(), font.end());
    }
    return bytes;
}

} // namespace qm::testing
