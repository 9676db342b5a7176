// The write path of an imported font: imported into a container, written back with the tables the import
// kept (each by its class), the container's hinting and unknown tables and GSUB, GPOS and GDEF from the
// imported feature set. Judged by ots-sanitize and by fontTools reading the file with every checksum
// checked and every table decompiled without a warning (tests/support/sfnt_write_back_oracle.py).

#include "fontcontainer/font_container.h"
#include "fontio/kern_conversion.h"
#include "fontio/sfnt_importer.h"
#include "fontio/sfnt_write_back.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "sfnt/font_table_list.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "write_back_test_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qm;

using qm::testing::kImportWriteBackFonts;
using qm::testing::kWriteBackFonts;
using qm::testing::kWriteBackOracle;
using qm::testing::ReadFontBytes;

std::vector<std::string> TagsOf(const std::vector<uint8_t>& aFont) {
    std::vector<std::string> tags;
    for (const TTableRecord& record : qm::testing::TableRecordsOf(aFont)) {
        tags.emplace_back(record.tableTag.Bytes());
    }
    return tags;
}

class SfntWriteBackImported : public qm::testing::TTempFolderTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(SfntWriteBackImported, AnImportedFontWrittenBackPassesOtsAndFontToolsChecksums) {
    const std::vector<uint8_t> original = ReadFontBytes(GetParam());
    ASSERT_GT(original.size(), 12u);
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(original);
    importer.ImportFromStream(input, TImportContext::Normal);
    const bool kernBecameLookup =
        font.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName) != nullptr;

    TImportedFontExporter exporter(importer, font);
    TBytesStream output;
    exporter.SaveToStream(output);
    const std::vector<uint8_t> written = output.Bytes();
    const std::vector<std::string> tags = TagsOf(written);
    for (const char* tag : {"head", "hhea", "maxp", "OS/2", "name", "cmap", "post", "hmtx"}) {
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    }
    const std::vector<std::string> originalTags = TagsOf(original);
    for (const char* tag : {"GSUB", "GPOS", "GDEF"}) {
        if (std::find(originalTags.begin(), originalTags.end(), tag) != originalTags.end()) {
            EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
        }
    }
    if (kernBecameLookup) {
        EXPECT_EQ(std::find(tags.begin(), tags.end(), "kern"), tags.end());
    }

    const std::filesystem::path out = fRoot / "out.font";
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "fonttools ok"}))
        << ::testing::PrintToString(tags);
}

INSTANTIATE_TEST_SUITE_P(RealFonts, SfntWriteBackImported, ::testing::ValuesIn(kWriteBackFonts));
INSTANTIATE_TEST_SUITE_P(IndicFonts, SfntWriteBackImported, ::testing::ValuesIn(kImportWriteBackFonts));

const std::string kKernPairsOracle = std::string(QM_TEST_DATA) + "/../support/kern_pairs_oracle.py";

class SfntWriteBackKern : public qm::testing::TTempFolderTest {};

// The legacy pairs become the lookup "KerningFromKernTable", which GPOS carries instead of the kern table.
TEST_F(SfntWriteBackKern, TwentyThousandLegacyPairsWrittenAsGPOSShapeAsTheOriginal) {
    const std::filesystem::path original = fRoot / "kern.ttf";
    qm::testing::RunPythonFile(kKernPairsOracle, {"make", original.string(), "20000"});
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadFontBytes(original.string()));
    importer.ImportFromStream(input, TImportContext::Normal);
    ASSERT_NE(font.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName), nullptr);

    TImportedFontExporter exporter(importer, font);
    TBytesStream output;
    exporter.SaveToStream(output);
    const std::vector<uint8_t> written = output.Bytes();
    const std::vector<std::string> tags = TagsOf(written);
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "kern"), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), "GPOS"), tags.end());
    const std::filesystem::path out = fRoot / "out.ttf";
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kKernPairsOracle, {"judge", original.string(), out.string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "shape same"}));
}

// A small font whose only layout is the given feature code (compiled by feaLib), saved to argv[1]; the
// font's maxCtxFont on stdout.
constexpr const char* kFeatureFontScript = R"PY(
import sys
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.otlLib.maxContextCalc import maxCtxFont
from fontTools.pens.ttGlyphPen import TTGlyphPen

names = [".notdef"] + list("abcdefghi") + ["f_f_i"]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({ord(n): n for n in names if len(n) == 1})
pen = TTGlyphPen(None)
pen.moveTo((0, 0)); pen.lineTo((0, 500)); pen.lineTo((400, 500)); pen.closePath()
box = pen.glyph()
fb.setupGlyf({n: box for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Context", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost()
addOpenTypeFeaturesFromString(fb.font, sys.stdin.read())
fb.font["OS/2"].usMaxContext = 0
fb.save(sys.argv[1])
print(maxCtxFont(fb.font))
)PY";

class SfntWriteBackMaxContext : public qm::testing::TTempFolderTest {};

// OS/2 usMaxContext of the written font is what fontTools' maxCtxFont finds in the written GSUB and GPOS
// (the judge compares them), for each kind of lookup that counts.
TEST_F(SfntWriteBackMaxContext, UsMaxContextIsTheWrittenLayoutsLongestContext) {
    struct TCase {
        const char* Features;
        const char* MaxContext;
    };
    const TCase cases[] = {
        {"feature liga { sub f f i by f_f_i; } liga;", "3"},
        {"lookup S { sub a by b; } S;\nfeature calt { sub h a' lookup S b c d; } calt;", "4"},
        {"feature calt { rsub [a b]' c d e f by [g h]; } calt;", "6"},
        {"feature kern { pos a b -20; } kern;", "2"},
        {"lookup P { pos a 10; } P;\nfeature kern { pos a' lookup P b c; } kern;", "3"},
        {"feature ccmp { sub a by b c; } ccmp;", "1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Features);
        const std::filesystem::path original = fRoot / "features.ttf";
        const std::string computed =
            qm::testing::RunPythonScript(kFeatureFontScript, {original.string()}, c.Features);
        ASSERT_EQ(computed, std::string(c.MaxContext) + "\n");
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        TBytesStream input(ReadFontBytes(original.string()));
        importer.ImportFromStream(input, TImportContext::Normal);
        TImportedFontExporter exporter(importer, font);
        TBytesStream output;
        exporter.SaveToStream(output);
        const std::vector<uint8_t> written = output.Bytes();
        const std::filesystem::path out = fRoot / "out.ttf";
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
        const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
            kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()}));
        EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "fonttools ok"}));
    }
}

} // namespace
