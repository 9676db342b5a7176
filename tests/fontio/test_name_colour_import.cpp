// The name, palette, colour layer and SVG steps of the importer on tables built in memory: what is
// offered to the parts of the font that refer to name IDs, which palettes, layers and documents are
// taken and which are skipped.

#include "fontio/charmap_name_colour_import.h"

#include "import_test_font.h"

#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "rtl/streams.h"
#include "sfnt/colour_tables.h"
#include "sfnt/svg_table.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using qm::fontio_test::TImportFont;

namespace QM_UNITY_ID {
namespace {

// Turns the glyph's stored bytes into text unchanged, so that a test sees each byte the importer
// kept or removed.
std::string SvgText(TFontContainer& aFont, int32_t aGlyph) {
    const std::vector<uint8_t> bytes = aFont.Items(aGlyph)->SVGDocument().ToBytes();
    return std::string(bytes.begin(), bytes.end());
}

// Adds one record for the glyphs aStart to aEnd, both included. The range is taken as given, so a
// test can pass a reversed one or one beyond the font's glyphs. The table takes over the document.
void AddSvg(TTableSVG& aTable, uint16_t aStart, uint16_t aEnd, const std::string& aText) {
    auto document = std::make_unique<TSVGDocument>();
    document->StartGlyphID = aStart;
    document->EndGlyphID = aEnd;
    document->Document->WriteBuffer(aText.data(), static_cast<int64_t>(aText.size()));
    aTable.SVGDocuments.Add(std::move(document));
}

// ---- names

TEST(NameImport, WindowsRecordsReachTheInstancesThatReferToThem) {
    // Both passes use the same name IDs and languages and swap the encodings: the Unicode font
    // takes encoding 1 and ignores 0, the symbol font the reverse.
    for (const bool symbol : {false, true}) {
        SCOPED_TRACE(symbol ? "symbol font" : "Unicode font");
        TImportFont font(1);
        font.Font().SetIsSymbol(symbol);
        TVarInstance* bold = font.Font().VarInstances()->AddInstance();
        // The reference has to stand before the import, because a name is offered to the parts
        // that already refer to its ID. IDs from 256 up are free for a font's own use.
        bold->SubfamilyNameID = 256;
        TTableName name(TTag::FromBytes("name"));
        // The arguments are platform, encoding, language and name ID. Platform 3 is Windows;
        // languages 1033, 1031 and 1036 are English, German and French.
        name.SetNameString(3, symbol ? 0 : 1, 1033, 1, u"Family");
        name.SetNameString(3, symbol ? 0 : 1, 1033, 256, u"Bold");
        name.SetNameString(3, symbol ? 0 : 1, 1031, 256, u"Fett");
        // The other Windows encoding is not offered.
        name.SetNameString(3, symbol ? 1 : 0, 1036, 256, u"Gras");
        ImportNamesFromNameTable(font.Font(), &name);
        EXPECT_EQ(font.Font().GetDefaultVarInstance()->fNameFontFamily.DefaultName(), u"Family");
        EXPECT_EQ(bold->fStyleName.NameByLanguage(1033), u"Bold");
        EXPECT_EQ(bold->fStyleName.NameByLanguage(1031), u"Fett");
        EXPECT_EQ(bold->fStyleName.FindName(1036), nullptr);
    }
}

TEST(NameImport, NameId15IsNotReadAndNoTableChangesNothing) {
    TImportFont font(1);
    TTableName name(TTag::FromBytes("name"));
    // OpenType reserves ID 15, while 16 is the typographic family name. Both are stored under the
    // same language, so the one that arrives shows which was read.
    name.SetNameString(3, 1, 1033, 15, u"reserved");
    name.SetNameString(3, 1, 1033, 16, u"Typographic");
    ImportNamesFromNameTable(font.Font(), &name);
    EXPECT_EQ(font.Font().GlobalMetrics()->FontName().DefaultName(), u"Typographic");
    ImportNamesFromNameTable(font.Font(), nullptr);
    // A null table neither clears the name read before nor adds another.
    EXPECT_EQ(font.Font().GlobalMetrics()->FontName().Count(), 1);
}

// ---- palettes and colour layers

TEST(ColourImport, PalettesTakeTheirOwnColoursAndAFontWithoutCpalGetsTheDefault) {
    TImportFont font(3);
    TTableCPAL cpal(TTag::FromBytes("CPAL"));
    // Two palettes of three entries share five colour records. The first starts at record 0 and
    // takes 0 to 2, the second starts at 2 and takes 2 to 4, so record 2 belongs to both.
    cpal.NumPaletteEntries = 3;
    cpal.Palettes.Add(std::make_unique<TCPALPalette>(0));
    cpal.Palettes.Add(std::make_unique<TCPALPalette>(2));
    for (uint32_t c : {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0xFF000005u}) {
        cpal.Colors.Add(std::make_unique<TCPALColor>(c));
    }
    ImportPalettesFromCPAL(font.Font(), &cpal);
    const TPalettesList& palettes = *font.Font().Palettes();
    ASSERT_EQ(palettes.Count(), 2);
    const std::vector<std::vector<uint32_t>> expected = {{0xFF000001u, 0xFF000002u, 0xFF000003u},
                                                         {0xFF000003u, 0xFF000004u, 0xFF000005u}};
    for (int32_t p = 0; p < 2; ++p) {
        // The order counts as well as the values, since a colour layer names its colour by the
        // index in the palette.
        std::vector<uint32_t> colors;
        for (const TFontColor* color : *palettes.Items(p)) {
            colors.push_back(color->Color());
        }
        EXPECT_EQ(colors, expected[static_cast<size_t>(p)]);
    }

    // Without a table the font still ends up with one palette that has at least one colour.
    TImportFont plain(3);
    ImportPalettesFromCPAL(plain.Font(), nullptr);
    EXPECT_EQ(plain.Font().Palettes()->Count(), 1);
    EXPECT_GT(plain.Font().PaletteColorsCount(), 0);
}

TEST(ColourImport, LayersOfValidGlyphsAndEntriesOnly) {
    TImportFont font(6);
    TTableCPAL cpal(TTag::FromBytes("CPAL"));
    cpal.NumPaletteEntries = 2;
    cpal.Palettes.Add(std::make_unique<TCPALPalette>(0));
    cpal.Colors.Add(std::make_unique<TCPALColor>(0xFFFF0000u));
    cpal.Colors.Add(std::make_unique<TCPALColor>(0xFF00FF00u));
    // The palettes come first, because the layer import checks entry indexes against them: with
    // two entries, 0 and 1 are valid.
    ImportPalettesFromCPAL(font.Font(), &cpal);

    TTableCOLR colr(TTag::FromBytes("COLR"));
    colr.BaseGlyphs.Add(std::make_unique<TColrBaseGlyph>(1, 0, 6)); // runs past the 5 layer records
    colr.BaseGlyphs.Add(std::make_unique<TColrBaseGlyph>(9, 0, 2)); // not a glyph of the font
    colr.BaseGlyphs.Add(std::make_unique<TColrBaseGlyph>(2, 1, 0)); // no layers
    colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(3, 0));
    colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(4, 0xFFFF)); // the foreground colour
    colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(40, 1));     // not a glyph of the font
    colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(5, 2));      // not an entry of the palettes
    colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(5, 1));
    ImportColorLayersFromCOLR(font.Font(), &colr);

    // Each pair is the layer's glyph index and its palette entry, in drawing order.
    std::vector<std::pair<int32_t, int32_t>> layers;
    const TColorGlyphs& got = *font.Font().Items(1)->ColorGlyphs();
    for (int32_t i = 0; i < got.Count(); ++i) {
        layers.emplace_back(got.Items(i)->Glyph()->GlyphIndex(), got.Items(i)->PaletteEntryIndex());
    }
    // Glyph 1 asks for six layers and five exist, so records 0 to 4 are looked at. Record 2 drops
    // out for its glyph 40 and record 3 for its entry 2, which leaves records 0, 1 and 4. 0xFFFF
    // passes although it is beyond the two entries. One bad layer doesn't cost the glyph its
    // others.
    EXPECT_EQ(layers, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {4, 0xFFFF}, {5, 1}}));
    EXPECT_EQ(font.Font().Items(2)->ColorGlyphs()->Count(), 0);
}

// ---- SVG documents

TEST(SvgImport, TheStartGlyphGetsTheDocumentWithoutItsOwnId) {
    // Twelve glyphs give indexes 0 to 11. Glyph 10 therefore exists, and its record can be skipped
    // for the reversed range alone.
    TImportFont font(12);
    TTableSVG svg(TTag::FromBytes("SVG "));
    // Here the id is "glyph" and the record's own start glyph, so the attribute goes, with the
    // space before it. In the next two records the id has another form or names another glyph and
    // stays.
    AddSvg(svg, 5, 9, R"(<svg xmlns="http://www.w3.org/2000/svg" id="glyph5"><g/></svg>)");
    AddSvg(svg, 6, 6, R"(<svg id="g6"/>)");
    AddSvg(svg, 7, 7, R"(<svg id="glyph6"/>)");
    AddSvg(svg, 8, 8, "not <xml & kept");
    AddSvg(svg, 10, 9, R"(<svg id="glyph10"/>)"); // ends before it starts
    AddSvg(svg, 30, 30, R"(<svg/>)");             // not a glyph of the font
    // The empty last argument passes no abort callback, so the import runs through all the
    // records.
    ImportSVGDocumentsFromSVG(font.Font(), &svg, {});
    EXPECT_EQ(SvgText(font.Font(), 5), R"(<svg xmlns="http://www.w3.org/2000/svg"><g/></svg>)");
    EXPECT_EQ(SvgText(font.Font(), 6), R"(<svg id="g6"/>)");
    EXPECT_EQ(SvgText(font.Font(), 7), R"(<svg id="glyph6"/>)");
    EXPECT_EQ(SvgText(font.Font(), 8), "not <xml & kept");
    // Glyph 9 lies inside the range 5 to 9 but isn't its start, so it gets no copy of the
    // document.
    for (int32_t g : {9, 10}) {
        EXPECT_EQ(font.Font().Items(g)->SVGDocument().Size(), 0);
    }
}

TEST(SvgImport, AnAbortSkipsTheRemainingRecords) {
    TImportFont font(4);
    TTableSVG svg(TTag::FromBytes("SVG "));
    AddSvg(svg, 1, 1, "<svg/>");
    AddSvg(svg, 2, 2, "<svg/>");
    AddSvg(svg, 3, 3, "<svg/>");
    int32_t asked = 0;
    // The callback is asked before each record is taken. The first answer is false and lets glyph
    // 1 through; the second is true and stops the import before glyph 2, and the count of 2 shows
    // that it isn't asked again.
    ImportSVGDocumentsFromSVG(font.Font(), &svg, [&asked] { return ++asked == 2; });
    EXPECT_EQ(asked, 2);
    EXPECT_GT(font.Font().Items(1)->SVGDocument().Size(), 0);
    EXPECT_EQ(font.Font().Items(2)->SVGDocument().Size(), 0);
    EXPECT_EQ(font.Font().Items(3)->SVGDocument().Size(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
