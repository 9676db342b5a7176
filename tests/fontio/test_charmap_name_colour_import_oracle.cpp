// The character map, name and colour steps of the importer on real fonts and on fontTools-built colour
// fonts, judged by fontTools: getBestCmap, the format 14 variation sequences, the Windows name records,
// the CPAL palettes and the COLR layers.

#include "fontio/charmap_name_colour_import.h"

#include "import_test_font.h"

#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"

#include "fontcontainer/character_list.h"
#include "fontcontainer/color_glyphs.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontcontainer/uni_var_sequences.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/names/name_table.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/global_metrics.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "sfnt/cmap/cmap_table.h"
#include "sfnt/colour_tables.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/svg_table.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::fontio_test::TImportFont;
using qm::testing::BigEndianAt;
using qm::testing::FontTableBytes;
using qm::testing::ReadFileBytes;

namespace QM_UNITY_ID {
namespace {

using Bytes = std::vector<uint8_t>;

// A collection of several fonts in one file, whose format 14 subtable supplies the variation
// sequences for the test further down. The test needs this font to be installed at this path.
constexpr const char* kNotoSansCJKPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Builds a table object and fills it from the raw table bytes. It suits tables that need nothing
// but their own bytes; the cmap has to know the glyph count before loading, so ImportedCmap sets
// it up by hand.
template <class T> std::unique_ptr<T> LoadedTable(const Bytes& aBytes, const char* aTag) {
    auto table = std::make_unique<T>(TTag::FromBytes(aTag));
    TBytesStream in(aBytes);
    table->LoadFromStream(in);
    return table;
}

// The whole file, read in one piece (the collection is large).
Bytes WholeFile(const char* aPath) {
    // Opening at the end makes tellg return the file size, so the buffer can be allocated once.
    // The seek back to 0 is needed before the read, which would otherwise start at the end and
    // deliver nothing.
    std::ifstream in(aPath, std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The table of member aMember of a font collection.
Bytes CollectionTableBytes(const Bytes& aFile, uint32_t aMember, const char (&aTag)[5]) {
    // After the collection header comes an array of 32-bit offsets, one per member, each pointing
    // to that member's table directory. Member 0 is read at the header size itself, member 2 would
    // be read 8 bytes later. The whole file is passed on because table offsets within a collection
    // count from the start of the file, not from the member's directory.
    const size_t directory =
        BigEndianAt(aFile, kCollectionHeaderLayout.Size + 4 * static_cast<size_t>(aMember), 4);
    return FontTableBytes(aFile, aTag, directory);
}

// Importer and oracle list their results in different orders, so both sides are sorted as text
// before they are compared. Duplicates are kept, so a line that appears twice on one side only
// still fails the test.
std::vector<std::string> Sorted(std::vector<std::string> aLines) {
    std::sort(aLines.begin(), aLines.end());
    return aLines;
}

// Gives the same lower-case digits as Python's bytes.hex(), for example c3a9 for e-acute. The
// unsigned loop variable matters: a negative char would be sign-extended and print as ffffffc3
// instead of c3. The buffer holds two digits and the terminator.
std::string Hex(const std::u16string& aText) {
    std::string out;
    for (unsigned char c : Utf16ToUtf8(aText)) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

// ---- character map and variation sequences

// argv: the font, the collection member. getBestCmap as "code glyph" with the control codes of the
// Macintosh Roman subtable that it lacks, glyph 0 left out (the importer ignores mappings to .notdef), then
// "uvs base selector glyph" per format 14 sequence whose glyph is known (a default sequence takes its base's
// glyph; one whose base is unmapped is left out).
constexpr const char* kCmapOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
ids = font.getReverseGlyphMap()
best = font.getBestCmap()
mapped = dict(best)
# The Macintosh Roman subtable adds its control codes that the Unicode subtables lack.
mac = font['cmap'].getcmap(1, 0)
if mac is not None:
    for code in (0, 8, 9, 13, 29):
        if code in mac.cmap and code not in mapped and ids[mac.cmap[code]] != 0:
            mapped[code] = mac.cmap[code]
for code, name in mapped.items():
    if ids[name] != 0:
        print(code, ids[name])
uvs = font['cmap'].getcmap(0, 5)
if uvs is not None:
    for selector, pairs in uvs.uvsDict.items():
        for base, name in pairs:
            if name is None:
                if base not in best:
                    continue
                name = best[base]
            print('uvs', base, selector, ids[name])
)PY";

// Lines holds characters and variation sequences together in the oracle's format. The sequences
// are also counted separately, so a test can insist that there were some.
struct TCmapImportResult {
    std::vector<std::string> Lines;
    int32_t UvsCount = 0;
};

TCmapImportResult ImportedCmap(const Bytes& aCmap, int32_t aGlyphs) {
    TImportFont font(aGlyphs);
    auto cmap = std::make_unique<TTableCmap>(TTag::FromBytes("cmap"));
    // The glyph count has to be set before the table is loaded. The cast loses nothing for a real
    // font, as maxp stores the count in 16 bits.
    cmap->InitializeNumGlyphs(static_cast<uint16_t>(aGlyphs));
    TBytesStream in(aCmap);
    cmap->LoadFromStream(in);
    // An EXPECT, because the ASSERT macros return without a value and so cannot be used in a
    // function that returns a result.
    EXPECT_FALSE(ImportCharactersFromCmap(font.Font(), cmap.get()));
    TCmapImportResult result;
    const TCharacterList& characters = *font.Font().Characters();
    for (int32_t i = 0; i < characters.Count(); ++i) {
        // Must match the output of the Python print call character by character: decimal numbers
        // separated by one space, such as "65 36".
        result.Lines.push_back(std::to_string(characters.Items(i)->Codepoint()) + " " +
                               std::to_string(characters.Items(i)->Glyph()->GlyphIndex()));
    }
    const TUniVarSequences& uvs = *font.Font().UniVarSequences();
    for (int32_t i = 0; i < uvs.Count(); ++i) {
        result.Lines.push_back("uvs " + std::to_string(uvs.Items(i)->Base) + " " +
                               std::to_string(uvs.Items(i)->Selector) + " " +
                               std::to_string(uvs.Items(i)->Glyph->GlyphIndex()));
    }
    result.UvsCount = uvs.Count();
    return result;
}

TEST(CharmapImportOracle, RealFontsMatchFontToolsBestCmap) {
    for (const char* path : {qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath}) {
        SCOPED_TRACE(path);
        const Bytes file = ReadFileBytes(path);
        // The importer is given the font's real glyph count, since it drops mappings to glyphs
        // beyond the end of the font.
        const TCmapImportResult ours =
            ImportedCmap(FontTableBytes(file, "cmap"), qm::testing::FontNumGlyphs(file));
        const std::vector<std::string> theirs =
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kCmapOracle, {path, "0"}));
        // Two empty lists would compare equal, so the oracle must first prove that it delivered a
        // full character map.
        ASSERT_GT(theirs.size(), 1000u);
        EXPECT_EQ(Sorted(ours.Lines), Sorted(theirs));
    }
}

TEST(CharmapImportOracle, VariationSequencesOfACollectionMemberMatchFontTools) {
    const Bytes file = WholeFile(kNotoSansCJKPath);
    const Bytes maxp = CollectionTableBytes(file, 0, "maxp");
    // numGlyphs is a 16-bit big-endian field. It lies at the same offset in maxp version 0.5, used
    // by CFF fonts, and in version 1.0, so the short layout serves for both.
    const TCmapImportResult ours = ImportedCmap(
        CollectionTableBytes(file, 0, "cmap"),
        static_cast<int32_t>(BigEndianAt(maxp, TTableMaxp::TFields::Version05.OffsetOf(u"numGlyphs"), 2)));
    const std::vector<std::string> theirs =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kCmapOracle, {kNotoSansCJKPath, "0"}));
    // Guards against a comparison that succeeds without covering the subject: without any
    // sequences on either side, the plain character lines alone would still match.
    EXPECT_GT(ours.UvsCount, 10000);
    EXPECT_EQ(Sorted(ours.Lines), Sorted(theirs));
}

// ---- names

// argv: the font. Every Windows Unicode record but name ID 15 as "nameID language hex-of-UTF-8".
constexpr const char* kNamesOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], lazy=True)
for n in font['name'].names:
    if n.platformID == 3 and n.platEncID == 1 and n.nameID != 15 and n.nameID <= 25:
        print(n.nameID, n.langID, n.toUnicode().encode('utf-8').hex())
)PY";

// Where the font keeps the names of an ID.
TSingleNameList* NamesOfId(TFontContainer& aFont, int32_t aNameID) {
    // The result may be null for an ID without names, so the caller has to test it before
    // iterating.
    return aFont.GetSingleNameListByNameID(aNameID);
}

TEST(NameImportOracle, DefaultInstanceAndGlobalNamesMatchFontTools) {
    for (const char* path : {qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath}) {
        SCOPED_TRACE(path);
        const Bytes file = ReadFileBytes(path);
        // One glyph is enough, as the lines compared below contain only name IDs, languages and
        // texts.
        TImportFont font(1);
        const auto name = LoadedTable<TTableName>(FontTableBytes(file, "name"), "name");
        ImportNamesFromNameTable(font.Font(), name.get());
        std::vector<std::string> ours;
        // The range agrees with the oracle's limit of 25. ID 15 is included although the oracle
        // prints nothing for it, so an entry stored under that ID would show up as a surplus line.
        for (int32_t id = 0; id <= 25; ++id) {
            if (const TSingleNameList* list = NamesOfId(font.Font(), id)) {
                for (const TSingleName* entry : *list) {
                    // The text goes out in hexadecimal because names may contain line breaks and
                    // non-ASCII characters, which would upset a comparison line by line.
                    ours.push_back(std::to_string(id) + " " + std::to_string(entry->Language) + " " +
                                   Hex(entry->Value));
                }
            }
        }
        const std::vector<std::string> theirs =
            qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kNamesOracle, {path}));
        // Makes sure the comparison has something to compare; a failed or empty oracle run must
        // not pass as agreement.
        ASSERT_GE(theirs.size(), 10u);
        EXPECT_EQ(Sorted(ours), Sorted(theirs));
    }
}

// ---- palettes, colour layers and SVG documents of a fontTools colour font

// argv: the font. "palette i argb ..." per CPAL palette, "layers base glyph:entry ..." per COLR base
// glyph in glyph order, "svg start end" per SVG document record.
constexpr const char* kColourOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
ids = font.getReverseGlyphMap()
for i, palette in enumerate(font['CPAL'].palettes):
    print('palette', i, ' '.join('%08x' % (c.alpha << 24 | c.red << 16 | c.green << 8 | c.blue) for c in palette))
for base, layers in sorted(font['COLR'].ColorLayers.items(), key=lambda item: ids[item[0]]):
    print('layers', ids[base], ' '.join('%d:%d' % (ids[l.name], l.colorID) for l in layers))
for doc in font['SVG '].docList:
    print('svg', doc.startGlyphID, doc.endGlyphID)
)PY";

// Each test gets a colour font generated afresh by a Python script. The importer works on the
// bytes in fFile, the oracle on the file in the folder, so both judge the same font.
class ColourImportOracle : public ::testing::Test {
protected:
    void SetUp() override {
        // The script has to finish before the next statement reads the font it writes.
        qm::testing::RunPythonFile(std::string(QM_TEST_DATA) + "/gen/colour_fonts.py",
                                   {fFolder.Path().string()});
        fFile = ReadFileBytes((fFolder.Path() / "colour_v0.ttf").string());
    }
    // As a fixture member, the folder lasts until the test body has ended. The body needs the file
    // again when it starts the oracle.
    qm::testing::TScratchFolder fFolder;
    Bytes fFile;
};

TEST_F(ColourImportOracle, PalettesLayersAndDocumentsMatchFontTools) {
    // The font gets as many glyphs as the file has, so that the glyph indices in the COLR and SVG
    // tables find their glyphs.
    TImportFont font(qm::testing::FontNumGlyphs(fFile));
    const auto cpal = LoadedTable<TTableCPAL>(FontTableBytes(fFile, "CPAL"), "CPAL");
    const auto colr = LoadedTable<TTableCOLR>(FontTableBytes(fFile, "COLR"), "COLR");
    const auto svg = LoadedTable<TTableSVG>(FontTableBytes(fFile, "SVG "), "SVG ");
    ImportPalettesFromCPAL(font.Font(), cpal.get());
    ImportColorLayersFromCOLR(font.Font(), colr.get());
    ImportSVGDocumentsFromSVG(font.Font(), svg.get(), {});

    // These lines are compared unsorted at the end. They must therefore be built in the order in
    // which the oracle prints: palettes first, then layers by ascending base glyph, then SVG
    // records.
    std::vector<std::string> ours;
    const TPalettesList& palettes = *font.Font().Palettes();
    for (int32_t p = 0; p < palettes.Count(); ++p) {
        std::string line = "palette " + std::to_string(p);
        // A colour is printed as eight digits with alpha in the highest byte, then red, green and
        // blue, as the oracle composes it: opaque red is ffff0000. The buffer has room for the
        // eight digits and the terminator.
        for (const TFontColor* color : *palettes.Items(p)) {
            char b[9];
            std::snprintf(b, sizeof b, "%08x", color->Color());
            line += std::string(" ") + b;
        }
        ours.push_back(line);
    }
    // Walking the glyphs by index gives the same order as the oracle's sort by glyph ID. Glyphs
    // without layers are skipped because COLR has no record for them and the oracle prints no
    // line.
    for (int32_t g = 0; g < font.Font().Count(); ++g) {
        const TColorGlyphs& layers = *font.Font().Items(g)->ColorGlyphs();
        if (layers.Count() == 0) {
            continue;
        }
        std::string line = "layers " + std::to_string(g);
        for (int32_t l = 0; l < layers.Count(); ++l) {
            line += " " + std::to_string(layers.Items(l)->Glyph()->GlyphIndex()) + ":" +
                    std::to_string(layers.Items(l)->PaletteEntryIndex());
        }
        ours.push_back(line);
    }
    // The ranges are taken from the loaded table, not from the font, so this part checks the
    // reading of the SVG records. What the import made of the documents is checked after the
    // comparison.
    for (const TSVGDocument* document : svg->SVGDocuments) {
        ours.push_back("svg " + std::to_string(document->StartGlyphID) + " " +
                       std::to_string(document->EndGlyphID));
    }
    const std::vector<std::string> theirs = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kColourOracle, {(fFolder.Path() / "colour_v0.ttf").string()}));
    EXPECT_EQ(ours, theirs);

    // The documents went to their start glyphs without the id the table asks for.
    for (int32_t g : {1, 3}) {
        const Bytes document = font.Font().Items(g)->SVGDocument().ToBytes();
        const std::string text(document.begin(), document.end());
        // With start position 0, rfind can match only at the very beginning, which makes this a
        // prefix test. The path element following directly on the namespace shows that the svg
        // element has no id attribute left. The document is printed if the test fails.
        EXPECT_EQ(text.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"><path ", 0), 0u) << text;
    }
    // Glyph 4 is not the start glyph of a document and must not have been given one.
    EXPECT_EQ(font.Font().Items(4)->SVGDocument().Size(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
