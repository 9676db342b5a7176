// The colour layer, colour palette and SVG glyph tables: their byte form, what they refuse and skip, and
// round trips of tables fontTools built (tests/data/gen/colour_fonts.py), which must come back byte for
// byte.

#include "sfnt/colour_tables.h"
#include "sfnt/svg_table.h"

#include "sfnt_test_fonts.h"
#include "support/python_oracle.h"
#include "table_test_support.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/streams/font_streams.h"
#include "fontdata/streams/warning_collector.h"
#include "rtl/streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::BigEndianAt;
using qm::testing::CollectedWarnings;
using qm::testing::FontTableBytes;
using qm::testing::LoadTable;
using qm::testing::SavedTable;

namespace QM_UNITY_ID {
namespace {

using Bytes = std::vector<uint8_t>;

// Each value is cut to its low 16 bits, so a 32-bit field is written as two words, high word
// first: 0, 14 stands for the offset 14.
Bytes Words(std::initializer_list<uint32_t> aWords) {
    Bytes out;
    for (uint32_t w : aWords) {
        AppendBigEndian<uint16_t>(out, static_cast<uint16_t>(w));
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> aParts) {
    Bytes out;
    for (const Bytes& p : aParts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes TextBytes(const std::string& aText) {
    return Bytes(aText.begin(), aText.end());
}

Bytes StreamBytes(const TMemoryStream& aStream) {
    return aStream.ToBytes();
}

std::string StreamText(const TMemoryStream& aStream) {
    const Bytes b = aStream.ToBytes();
    return std::string(b.begin(), b.end());
}

// A gzip member of the bytes, as zlib writes it.
Bytes Gzip(const Bytes& aData, int aLevel = 9) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    deflateInit2(&zs, aLevel, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The single deflate call has to finish the stream, so the buffer must hold the whole result.
    // deflateBound comes after deflateInit2 because the bound depends on the settings made there.
    Bytes out(deflateBound(&zs, static_cast<uLong>(aData.size())) + 64);
    zs.next_in = const_cast<Bytef*>(aData.data());
    zs.avail_in = static_cast<uInt>(aData.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

Bytes Gunzip(const Bytes& aData) {
    z_stream zs{};
    inflateInit2(&zs, 16 + MAX_WBITS);
    // The output is limited to 1 MiB. A larger document would not reach Z_STREAM_END and would
    // fail the expectation below.
    Bytes out(1 << 20);
    zs.next_in = const_cast<Bytef*>(aData.data());
    zs.avail_in = static_cast<uInt>(aData.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

// An SVG table of the documents, each record (start, end, bytes as stored), list at 10.
Bytes SvgTableOf(const std::vector<std::tuple<uint16_t, uint16_t, Bytes>>& aDocuments) {
    Bytes records = Words({static_cast<uint32_t>(aDocuments.size())});
    Bytes data;
    // Document offsets count from the start of the document list, not of the table. With two
    // documents the first lies at 2 + 2 * 12 = 26.
    uint32_t offset = 2 + 12 * static_cast<uint32_t>(aDocuments.size());
    for (const auto& [start, end, bytes] : aDocuments) {
        // Offset and length are 32-bit fields, so each goes in as a high and a low word.
        records = Concat({records, Words({start, end, offset >> 16, offset & 0xFFFF,
                                          static_cast<uint32_t>(bytes.size()) >> 16,
                                          static_cast<uint32_t>(bytes.size()) & 0xFFFF})});
        data = Concat({data, bytes});
        offset += static_cast<uint32_t>(bytes.size());
    }
    // The header is the version, the 32-bit list offset 10 and four reserved bytes, 10 bytes
    // together, so the list follows directly.
    return Concat({Words({0, 0, 10, 0, 0}), records, data});
}

// ---- COLR

TEST(ColourTables, ColrWrittenLayout) {
    TTableCOLR colr(TTag::FromBytes("COLR"));
    // The arguments are glyph, first layer and number of layers: glyph 3 takes layers 0 and 1,
    // glyph 7 layers 2 to 4.
    colr.BaseGlyphs.Add(std::make_unique<TColrBaseGlyph>(3, 0, 2));
    colr.BaseGlyphs.Add(std::make_unique<TColrBaseGlyph>(7, 2, 3));
    for (int32_t i = 0; i < 5; ++i) {
        // The last layer uses 0xFFFF, which means the text colour rather than a palette entry, and
        // must pass through unchanged.
        colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(10 + i, i == 4 ? 0xFFFF : i));
    }
    const Bytes saved = SavedTable(colr);
    // The header takes 14 bytes, so the base glyphs start at 14. Two records of 6 bytes put the
    // layers at 14 + 12 = 26.
    EXPECT_EQ(saved, Concat({Words({0, 2, 0, 14, 0, 26, 5}), Words({3, 0, 2, 7, 2, 3}),
                             Words({10, 0, 11, 1, 12, 2, 13, 3, 14, 0xFFFF})}));

    TTableCOLR again(TTag::FromBytes("COLR"));
    LoadTable(again, saved);
    ASSERT_EQ(again.BaseGlyphs.Count(), 2);
    EXPECT_EQ(again.BaseGlyphs.Items(1)->GlyphIndex, 7);
    EXPECT_EQ(again.BaseGlyphs.Items(1)->FirstLayerIndex, 2);
    EXPECT_EQ(again.BaseGlyphs.Items(1)->NumLayers, 3);
    EXPECT_EQ(again.GlyphLayers.Items(4)->PaletteIndex, 0xFFFF);
    EXPECT_EQ(SavedTable(again), saved);
}

TEST(ColourTables, EmptyColrIsEmptyAndWritesItsHeader) {
    TTableCOLR colr(TTag::FromBytes("COLR"));
    // With no records, both offsets still point just past the 14-byte header, and saving must give
    // the same form.
    LoadTable(colr, Words({0, 0, 0, 14, 0, 14, 0}));
    EXPECT_TRUE(colr.IsEmpty());
    EXPECT_EQ(SavedTable(colr), Words({0, 0, 0, 14, 0, 14, 0}));
}

TEST(ColourTables, Version1ColrWithoutVersion0RecordsIsNotEmpty) {
    // A version 1 header (34 bytes) whose glyphs would all be painted by its version 1 lists.
    const Bytes table = Words({1, 0, 0, 0, 0, 0, 0, 0, 34, 0, 0, 0, 0, 0, 0, 0, 0});
    TTableCOLR colr(TTag::FromBytes("COLR"));
    LoadTable(colr, table);
    EXPECT_EQ(colr.BaseGlyphs.Count(), 0);
    // Emptiness cannot rest on the version 0 counts alone, or a font painted only by version 1
    // lists would lose its table.
    EXPECT_FALSE(colr.IsEmpty());
    EXPECT_EQ(SavedTable(colr), table);
}

TEST(ColourTables, UnknownVersionsAndWrongTagsRaise) {
    TTableCOLR colr(TTag::FromBytes("COLR"));
    TTableCPAL cpal(TTag::FromBytes("CPAL"));
    TTableSVG svg(TTag::FromBytes("SVG "));
    const std::vector<std::pair<TFontTable*, std::string>> cases = {
        {&colr, "Unknown COLR table version (2)"},
        {&cpal, "Unknown CPAL table version (2)"},
        {&svg, "Unknown SVG table version (2)"},
    };
    for (const auto& [table, message] : cases) {
        try {
            // The first word is the version for all three tables, so one input serves them all.
            LoadTable(*table, Words({2, 0, 0, 0, 0, 0, 0}));
            // Reached only when loading did not throw. Without it a reader that accepts version 2
            // would pass unnoticed.
            ADD_FAILURE() << "no exception for " << message;
        } catch (const FontException& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_THROW(TTableCOLR(TTag::FromBytes("CPAL")), FontException);
    EXPECT_THROW(TTableCPAL(TTag::FromBytes("COLR")), FontException);
    // The tag has four bytes, the last one a space, so the three-letter form is refused.
    EXPECT_THROW(TTableSVG(TTag::FromBytes("SVG")), FontException);
}

TEST(ColourTables, RecordsPastTheTableAreLeftOutWithAWarning) {
    TWarningCollector::Clear();
    TTableCOLR colr(TTag::FromBytes("COLR"));
    // Three base glyph records claimed, one present; layer records far beyond the table.
    LoadTable(colr, Concat({Words({0, 3, 0, 14, 0, 0x4000, 2}), Words({1, 0, 2})}));
    EXPECT_EQ(colr.BaseGlyphs.Count(), 1);
    EXPECT_EQ(colr.GlyphLayers.Count(), 0);
    // A short list does not raise: the records that are there are kept, and each list gives one
    // warning with the number held and the number claimed.
    EXPECT_EQ(CollectedWarnings(), "'COLR' table holds 1 of its 3 base glyph records\n"
                                   "'COLR' table holds 0 of its 2 layer records\n");
}

TEST(ColourTables, CountsBeyondSixteenBitsRaiseOnWriting) {
    TTableCOLR colr(TTag::FromBytes("COLR"));
    // 65,536 is one more than the 16-bit count field can hold. Written without a check it would
    // wrap to 0.
    for (int32_t i = 0; i < 65536; ++i) {
        colr.GlyphLayers.Add(std::make_unique<TColrGlyphLayer>(1, 0));
    }
    colr.BaseGlyphs.Add(std::make_unique<TColrBaseGlyph>(2, 0, 65535));
    TMemoryStream out;
    EXPECT_THROW(colr.SaveToStream(out), FontException);
    // The counts are checked before the first byte goes out, so a refused table leaves nothing
    // half written. This also lets the same stream serve the palette table below.
    EXPECT_EQ(out.Size(), 0);

    TTableCPAL cpal(TTag::FromBytes("CPAL"));
    cpal.NumPaletteEntries = 1;
    for (int32_t i = 0; i < 65536; ++i) {
        cpal.Colors.Add(std::make_unique<TCPALColor>(0xFF000000));
    }
    cpal.Palettes.Add(std::make_unique<TCPALPalette>(0));
    EXPECT_THROW(cpal.SaveToStream(out), FontException);
    EXPECT_EQ(out.Size(), 0);
}

// ---- CPAL

TEST(ColourTables, CpalWrittenLayoutAndColourBytes) {
    TTableCPAL cpal(TTag::FromBytes("CPAL"));
    cpal.NumPaletteEntries = 3;
    cpal.Palettes.Add(std::make_unique<TCPALPalette>(0));
    cpal.Palettes.Add(std::make_unique<TCPALPalette>(3));
    for (uint32_t i = 0; i < 6; ++i) {
        // Colours are held as alpha, red, green, blue from the high byte down: 0x40302010 has
        // alpha 0x40 and blue 0x10. Adding i changes only the blue byte.
        cpal.Colors.Add(std::make_unique<TCPALColor>(0x40302010 + i));
    }
    const Bytes saved = SavedTable(cpal);
    // 12 bytes of header, two 2-byte palette starts and six 4-byte colours make 12 + 4 + 24 = 40.
    ASSERT_EQ(saved.size(), 40u);
    // Version 0, 3 entries a palette, 2 palettes, 6 colour records, colour offset 16, then the
    // palette starts 0 and 3.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 16), Words({0, 3, 2, 6, 0, 16, 0, 3}));
    // Blue, green, red, alpha.
    EXPECT_EQ(Bytes(saved.begin() + 16, saved.begin() + 20), (Bytes{0x10, 0x20, 0x30, 0x40}));

    TTableCPAL again(TTag::FromBytes("CPAL"));
    LoadTable(again, saved);
    EXPECT_EQ(again.NumPaletteEntries, 3);
    ASSERT_EQ(again.Palettes.Count(), 2);
    EXPECT_EQ(again.Palettes.Items(1)->FirstColorIndex, 3);
    EXPECT_EQ(again.Colors.Items(0)->Color, 0x40302010u);
    EXPECT_EQ(SavedTable(again), saved);
}

TEST(ColourTables, CpalWithoutColourRecordsReadsNoPalette) {
    TTableCPAL cpal(TTag::FromBytes("CPAL"));
    // Two palettes are claimed but no colour records, so neither start index has a colour to point
    // at and both are left out.
    LoadTable(cpal, Words({0, 3, 2, 0, 0, 16, 0, 3}));
    EXPECT_EQ(cpal.Palettes.Count(), 0);
    EXPECT_EQ(cpal.Colors.Count(), 0);
}

TEST(ColourTables, CpalPalettePastTheColourRecordsIsSkippedWithAWarning) {
    TWarningCollector::Clear();
    TTableCPAL cpal(TTag::FromBytes("CPAL"));
    // Palettes at 0 and 2 of two entries each over three colour records.
    LoadTable(cpal, Concat({Words({0, 2, 2, 3, 0, 16, 0, 2}), Words({1, 2, 3, 4, 5, 6})}));
    ASSERT_EQ(cpal.Palettes.Count(), 1);
    EXPECT_EQ(cpal.Palettes.Items(0)->FirstColorIndex, 0);
    EXPECT_EQ(CollectedWarnings(),
              "'CPAL' palette 1 starts at colour record 2, and its 2 colours lie past the 3 "
              "colour records; the palette was skipped\n");
}

// ---- SVG

TEST(SvgTable, AddDocumentSetsTheRootIdOrKeepsTextThatIsNotXml) {
    TTableSVG svg(TTag::FromBytes("SVG "));
    TBytesStream xml(TextBytes(R"(<svg xmlns="http://www.w3.org/2000/svg" id="old" width="5"><g/></svg>)"));
    svg.AddDocument(12, xml);
    TBytesStream noId(TextBytes("<svg><path d=\"M0 0\"/></svg>"));
    // A glyph number above 16 bits is kept whole in the id text but cut in the record: 70000 &
    // 0xFFFF = 4464.
    svg.AddDocument(70000, noId);
    TBytesStream text(TextBytes("not <xml"));
    svg.AddDocument(3, text);
    ASSERT_EQ(svg.SVGDocuments.Count(), 3);
    // Only the value of the existing id changes; the other attributes keep their place and text.
    EXPECT_EQ(StreamText(*svg.SVGDocuments.Items(0)->Document),
              R"(<svg xmlns="http://www.w3.org/2000/svg" id="glyph12" width="5"><g/></svg>)");
    EXPECT_EQ(svg.SVGDocuments.Items(0)->StartGlyphID, 12);
    EXPECT_EQ(svg.SVGDocuments.Items(0)->EndGlyphID, 12);
    EXPECT_EQ(StreamText(*svg.SVGDocuments.Items(1)->Document),
              "<svg id=\"glyph70000\"><path d=\"M0 0\"/></svg>");
    EXPECT_EQ(svg.SVGDocuments.Items(1)->StartGlyphID, 70000 & 0xFFFF);
    // Text that does not parse is stored unchanged rather than refused. It is the third item
    // although its glyph is the lowest, so documents stay in the order they were added.
    EXPECT_EQ(StreamText(*svg.SVGDocuments.Items(2)->Document), "not <xml");
}

TEST(SvgTable, ReadsCompressedAndPlainDocumentsAndWritesThemCompressed) {
    const Bytes first = TextBytes("<svg id=\"glyph1\"/>");
    const Bytes second = TextBytes("<svg id=\"glyph2\"><g/></svg>");
    // These two bytes open every gzip member, but a gzip header alone needs 10, so the document
    // has to be taken as plain data.
    const Bytes shortGzipStart{0x1F, 0x8B};
    TTableSVG svg(TTag::FromBytes("SVG "));
    LoadTable(svg, SvgTableOf({{1, 1, Gzip(first)}, {2, 4, second}, {5, 5, shortGzipStart}}));
    ASSERT_EQ(svg.SVGDocuments.Count(), 3);
    EXPECT_EQ(StreamBytes(*svg.SVGDocuments.Items(0)->Document), first);
    EXPECT_EQ(StreamBytes(*svg.SVGDocuments.Items(1)->Document), second);
    EXPECT_EQ(svg.SVGDocuments.Items(1)->EndGlyphID, 4);
    EXPECT_EQ(StreamBytes(*svg.SVGDocuments.Items(2)->Document), shortGzipStart);

    const Bytes saved = SavedTable(svg);
    const TBoundedReader table(saved);
    TSvgTableHeader header;
    table.ReadRecord(0, kSvgVersionLayout, header);
    table.ReadRecord(kSvgVersionLayout.Size, kSvgDocumentListOffsetLayout, header);
    EXPECT_EQ(header.version, 0u);
    const uint32_t list = header.svgDocumentListOffset;
    // The version, list offset and reserved field take 2 + 4 + 4 = 10 bytes.
    EXPECT_EQ(list, kSvgVersionLayout.Size + kSvgDocumentListOffsetLayout.Size + kSvgReservedLayout.Size);
    EXPECT_EQ(table.Read<uint16_t>(list, u"numEntries"), 3u);
    // Records at list offsets 2, 14 and 26, the first document at 38, the others right after it.
    uint32_t expectedOffset = 2 + 3 * kSvgDocumentRecordLayout.Size;
    const std::vector<Bytes> documents = {first, second, shortGzipStart};
    for (size_t i = 0; i < 3; ++i) {
        TSvgDocumentRecord record;
        table.ReadRecord(list + 2 + kSvgDocumentRecordLayout.Size * i, kSvgDocumentRecordLayout, record);
        EXPECT_EQ(record.svgDocOffset, expectedOffset);
        const Bytes stored(saved.begin() + list + record.svgDocOffset,
                           saved.begin() + list + record.svgDocOffset + record.svgDocLength);
        // Guards the two index reads below. A gzip member has a 10-byte header, so anything
        // shorter was not compressed.
        ASSERT_GT(stored.size(), 10u);
        EXPECT_EQ(stored[0], 0x1F);
        EXPECT_EQ(stored[1], 0x8B);
        // Every document is compressed on saving, however it was read, even the two-byte one,
        // which grows by it.
        EXPECT_EQ(Gunzip(stored), documents[i]);
        // The documents lie back to back without padding, so each offset is the previous one plus
        // the stored length.
        expectedOffset += record.svgDocLength;
    }
    EXPECT_EQ(saved.size(), list + expectedOffset);
}

TEST(SvgTable, RecordPastTheTableIsSkippedWithAWarning) {
    TWarningCollector::Clear();
    Bytes table = SvgTableOf({{1, 1, TextBytes("<svg/>")}, {2, 2, TextBytes("<svg/>")}});
    // The second record's length reaches past the table.
    table[10 + 2 + 12 + 8 + 3] = 0x60;
    TTableSVG svg(TTag::FromBytes("SVG "));
    LoadTable(svg, table);
    ASSERT_EQ(svg.SVGDocuments.Count(), 1);
    EXPECT_EQ(svg.SVGDocuments.Items(0)->StartGlyphID, 1);
    // The 32 in the message is the offset from the list start: 2 + 2 * 12 for count and records,
    // and 6 for the first document.
    EXPECT_EQ(CollectedWarnings(),
              "'SVG ' record 1 (glyphs 2 to 2): its document of 96 bytes at 32 lies past the "
              "table's end; the record was skipped\n");
}

TEST(SvgTable, InflatingStopsAt64MiBAndBrokenDataRaises) {
    // One byte more than the limit, so the limit itself is tested. A run of spaces packs well even
    // at level 1, which keeps the setup quick.
    const Bytes bomb = Gzip(Bytes(static_cast<size_t>(kMaxSVGDocumentSize) + 1, ' '), 1);
    TTableSVG svg(TTag::FromBytes("SVG "));
    try {
        LoadTable(svg, SvgTableOf({{4, 4, bomb}}));
        ADD_FAILURE() << "no exception";
    } catch (const FontException& e) {
        // The message names the glyph range and the limit, 64 * 1024 * 1024 = 67108864.
        EXPECT_EQ(std::string(e.what()),
                  "The SVG document of glyphs 4 to 4 inflates to more than 67108864 bytes");
    }
    Bytes cut = Gzip(TextBytes("<svg id=\"glyph1\"><g/><g/><g/></svg>"));
    // The gzip trailer is 8 bytes, so cutting 12 also takes the last 4 bytes of compressed data
    // and the stream can never end.
    cut.resize(cut.size() - 12);
    EXPECT_THROW(LoadTable(svg, SvgTableOf({{1, 1, cut}})), FontException);
    Bytes broken = Gzip(TextBytes("<svg/>"));
    // The compressed data starts after the 10-byte header, so byte 12 lies inside it. Flipping it
    // spoils either the decoding or the checksum.
    broken[12] ^= 0xFF;
    EXPECT_THROW(LoadTable(svg, SvgTableOf({{1, 1, broken}})), FontException);
}

// ---- round trips of tables fontTools built

class ColourFontsOracle : public ::testing::Test {
protected:
    // The fonts are made once, by the first test that runs: a failure to make them fails each test (a
    // failure in SetUpTestSuite would only skip them, and an oracle that cannot judge must not pass).
    void SetUp() override {
        if (fFolder != nullptr) {
            return;
        }
        // A local owner holds the folder until the script has succeeded. On a failure the folder
        // is removed and fFolder stays null, so the next test tries again and fails too.
        auto folder = std::make_unique<qm::testing::TScratchFolder>();
        qm::testing::RunPythonFile(std::string(QM_TEST_DATA) + "/gen/colour_fonts.py",
                                   {folder->Path().string()});
        ASSERT_FALSE(HasFailure()) << "the colour fonts could not be made";
        fFolder = folder.release();
    }
    static void TearDownTestSuite() {
        delete fFolder;
        // Resetting the pointer lets SetUp make the fonts anew if the suite runs again in the same
        // process.
        fFolder = nullptr;
    }
    // A missing file or table gives empty bytes rather than an error, which is why the tests
    // assert that the tables are not empty before comparing.
    static Bytes Table(const char* aFont, const char (&aTag)[5]) {
        return FontTableBytes(qm::testing::ReadFileBytes((fFolder->Path() / aFont).string()), aTag);
    }
    static qm::testing::TScratchFolder* fFolder;
};

qm::testing::TScratchFolder* ColourFontsOracle::fFolder = nullptr;

// aTag has to be the tag T accepts, since the table constructors throw on any other.
template <class T> Bytes RoundTrip(const Bytes& aBytes, const char* aTag) {
    T table(TTag::FromBytes(aTag));
    LoadTable(table, aBytes);
    return SavedTable(table);
}

TEST_F(ColourFontsOracle, Version0TablesComeBackByteForByte) {
    const Bytes colr = Table("colour_v0.ttf", "COLR");
    const Bytes cpal = Table("colour_v0.ttf", "CPAL");
    ASSERT_FALSE(colr.empty());
    ASSERT_FALSE(cpal.empty());
    EXPECT_EQ(RoundTrip<TTableCOLR>(colr, "COLR"), colr);
    EXPECT_EQ(RoundTrip<TTableCPAL>(cpal, "CPAL"), cpal);

    TTableCOLR table(TTag::FromBytes("COLR"));
    LoadTable(table, colr);
    ASSERT_EQ(table.BaseGlyphs.Count(), 2);
    EXPECT_EQ(table.GlyphLayers.Items(3)->PaletteIndex, 0xFFFF);
}

TEST_F(ColourFontsOracle, Version1TablesKeepTheirBytes) {
    const Bytes colr = Table("colour_v1.ttf", "COLR");
    const Bytes cpal = Table("colour_v1.ttf", "CPAL");
    ASSERT_FALSE(colr.empty());
    TTableCOLR colrTable(TTag::FromBytes("COLR"));
    LoadTable(colrTable, colr);
    EXPECT_EQ(colrTable.Version(), 1);
    // The version 0 part: A layered; D is painted by the version 1 graph only.
    ASSERT_EQ(colrTable.BaseGlyphs.Count(), 1);
    EXPECT_EQ(colrTable.BaseGlyphs.Items(0)->GlyphIndex, 1);
    EXPECT_FALSE(colrTable.IsEmpty());
    // The version 1 graph is not part of BaseGlyphs, so equal bytes show that it is carried along
    // from the loaded table.
    EXPECT_EQ(SavedTable(colrTable), colr);
    EXPECT_EQ(RoundTrip<TTableCPAL>(cpal, "CPAL"), cpal);

    // Cleared, the table is a version 0 table to fill afresh.
    colrTable.Clear();
    EXPECT_EQ(colrTable.Version(), 0);
    EXPECT_EQ(SavedTable(colrTable), Words({0, 0, 0, 14, 0, 14, 0}));
}

TEST_F(ColourFontsOracle, SvgComesBackByteForByteAndPlainDocumentsAreCompressedAsFontToolsDoes) {
    const Bytes compressed = Table("colour_v0.ttf", "SVG ");
    const Bytes plain = Table("svg_plain.ttf", "SVG ");
    ASSERT_FALSE(compressed.empty());
    EXPECT_EQ(RoundTrip<TTableSVG>(compressed, "SVG "), compressed);
    // Both fonts must give the same bytes, so the compression settings and gzip header have to
    // match those of fontTools. Another level would still be readable but fail here.
    EXPECT_EQ(RoundTrip<TTableSVG>(plain, "SVG "), compressed);

    TTableSVG svg(TTag::FromBytes("SVG "));
    LoadTable(svg, compressed);
    ASSERT_EQ(svg.SVGDocuments.Count(), 2);
    EXPECT_EQ(svg.SVGDocuments.Items(1)->StartGlyphID, 3);
    EXPECT_EQ(svg.SVGDocuments.Items(1)->EndGlyphID, 5);
    // rfind with position 0 can match only at the start, so this checks that the document begins
    // with the text.
    EXPECT_EQ(StreamText(*svg.SVGDocuments.Items(0)->Document)
                  .rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"glyph1\">", 0),
              0u);
}

} // namespace
} // namespace QM_UNITY_ID
