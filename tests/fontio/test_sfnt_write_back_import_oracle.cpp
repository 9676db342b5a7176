// A font opened and saved again: imported into a container and exported (ExportToStream) with the outlines
// it was read with and every glyph, keeping what the font held. Judged by ots-sanitize and by fontTools
// reading the file with every checksum checked and every table decompiled without a warning
// (tests/support/sfnt_write_back_oracle.py); CFF fonts also by their DICT values beside the font read
// (tests/support/cff_dict_write_back_oracle.py).

#include "fontcontainer/font_container.h"
#include "fontcontainer/kern_table.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/export_options.h"
#include "fontio/kern_conversion.h"
#include "fontio/sfnt_importer.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_set.h"
#include "layout/model/lookup_lists.h"
#include "rtl/streams.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "sfnt/font_table_list.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/export_imported_font.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "write_back_test_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace QM_UNITY_ID {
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

// Writes the font the importer filled to aOut as a font opened and saved again is exported.
void SaveWrittenBack(TOpenTypeImporter& aImporter, TFontContainer& aFont, const std::filesystem::path& aOut) {
    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(aImporter, aFont);
    std::ofstream(aOut, std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), long(written.size()));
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

    const std::filesystem::path out = fRoot / "out.font";
    SaveWrittenBack(importer, font, out);
    const std::vector<uint8_t> written = ReadFontBytes(out.string());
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

    const std::vector<uint8_t> written = qm::testing::ExportImportedFont(importer, font);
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

const std::string kKernSubtablesOracle = std::string(QM_TEST_DATA) + "/../support/kern_subtables_oracle.py";
const std::string kDejaVuExtraLight = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";

// Imports the font and writes it back to aOut; returns the pairs the imported kern table held.
int32_t WriteBackImported(const std::string& aFont, const std::filesystem::path& aOut,
                          bool& aKernBecameLookup) {
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(ReadFontBytes(aFont));
    importer.ImportFromStream(input, TImportContext::Normal);
    aKernBecameLookup =
        font.FeatureSet()->Lookups()->FindByName(TKerningConverter::kKernTableLookupName) != nullptr;
    const auto* kern = dynamic_cast<TTableKern*>(importer.FontTables().TableByName(TTableKern::kTableTag));
    const int32_t pairs = kern != nullptr ? kern->Count() : -1;
    SaveWrittenBack(importer, font, aOut);
    return pairs;
}

// DejaVu Sans ExtraLight's kern table has four subtables (10,665, 10,481, 10,513 and 255 pairs) beside
// its GPOS kerning: every pair is read, and the table is written back in subtables that ots-sanitize
// keeps, with the same pairs; hb-shape (which takes the GPOS kerning) draws every kerned pair alike.
TEST_F(SfntWriteBackKern, EveryKernSubtableOfDejaVuSansExtraLightIsWrittenBack) {
    const std::filesystem::path out = fRoot / "out.ttf";
    bool kernBecameLookup = true;
    EXPECT_EQ(WriteBackImported(kDejaVuExtraLight, out, kernBecameLookup), 10665 + 10481 + 10513 + 255);
    EXPECT_FALSE(kernBecameLookup);
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kKernSubtablesOracle, {"judge", kDejaVuExtraLight, out.string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "kern kept by ots", "kern pairs same 31914",
                                                 "shape same 31914"}));
}

// Without its GPOS, the font's kern table of four subtables is its only kerning: all of it becomes the
// lookup "KerningFromKernTable", and the written GPOS draws every kerned pair as the kern table does.
TEST_F(SfntWriteBackKern, DejaVuSansExtraLightKernSubtablesWrittenAsGPOSShapeAsTheOriginal) {
    const std::filesystem::path original = fRoot / "kern-only.ttf";
    qm::testing::RunPythonFile(kKernSubtablesOracle, {"kern-only", kDejaVuExtraLight, original.string()});
    const std::filesystem::path out = fRoot / "out.ttf";
    bool kernBecameLookup = false;
    EXPECT_EQ(WriteBackImported(original.string(), out, kernBecameLookup), 31914);
    EXPECT_TRUE(kernBecameLookup);
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kKernSubtablesOracle, {"judge", original.string(), out.string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "shape same 31914"}));
}

// A kern table of a format 0 and a format 2 (class) subtable, kerning some pairs both: the importer
// reads the sum of the two for each of the 10 pairs they kern, and the written GPOS draws every
// two-letter string as hb-shape draws the original with its kern table.
TEST_F(SfntWriteBackKern, ClassSubtableWrittenAsGPOSShapesAsTheOriginal) {
    const std::filesystem::path original = fRoot / "classes.ttf";
    qm::testing::RunPythonFile(kKernSubtablesOracle, {"classes", original.string()});
    const std::filesystem::path out = fRoot / "out.ttf";
    bool kernBecameLookup = false;
    EXPECT_EQ(WriteBackImported(original.string(), out, kernBecameLookup), 10);
    EXPECT_TRUE(kernBecameLookup);
    const std::vector<std::string> verdict = qm::testing::OracleOutputLines(
        qm::testing::RunPythonFile(kKernSubtablesOracle, {"judge", original.string(), out.string()}));
    EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "shape same 64"}));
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
        const std::filesystem::path out = fRoot / "out.ttf";
        SaveWrittenBack(importer, font, out);
        const std::vector<std::string> verdict = qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
            kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()}));
        EXPECT_EQ(verdict, (std::vector<std::string>{"ots ok", "fonttools ok"}));
    }
}

const std::string kLayoutOS2Oracle = std::string(QM_TEST_DATA) + "/../support/layout_os2_oracle.py";
const std::string kLayoutOS2Fonts = std::string(QM_TEST_DATA) + "/gen/layout_os2/";

class SfntWriteBackAsRead : public qm::testing::TTempFolderTest {};

// A font read and written again has GSUB, GPOS and GDEF as it had them: an empty GSUB or GPOS stays
// (without a GPOS HarfBuzz moves marks by its fallback positioning), a GDEF of a font without GSUB or GPOS
// keeps its glyph classes, and no empty table is added. Its OS/2 table keeps its version, 0 and 1 included,
// byte for byte.
TEST_F(SfntWriteBackAsRead, LayoutTablesAndOS2VersionStayAsTheFontHadThem) {
    struct TCase {
        std::string Path;
        const char* Text;
    };
    const TCase cases[] = {
        {kLayoutOS2Fonts + "empty_gpos.ttf", "ab a\u0301"},
        {kLayoutOS2Fonts + "empty_gsub.ttf", "ab a\u0301"},
        {kLayoutOS2Fonts + "gdef_only.ttf", "a\u0301b"},
        {kLayoutOS2Fonts + "no_layout.ttf", "a\u0301b"},
        {kLayoutOS2Fonts + "os2_v0.ttf", "Hx"},
        {kLayoutOS2Fonts + "os2_v1.ttf", "Hx"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", "x\u0302 a\u0301 \u2211"},
        {"/usr/share/fonts/truetype/noto/NotoSansTagbanwa-Regular.ttf", "\u1760\u1772\u1766\u1773"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf", "Tafi a\u0301 AVA"},
        // GPOS lists a DFLT script with no features: a mark alone keeps its advance.
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "\u0328"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        TBytesStream input(ReadFontBytes(c.Path));
        importer.ImportFromStream(input, TImportContext::Normal);
        const std::filesystem::path out = fRoot / "out.ttf";
        SaveWrittenBack(importer, font, out);
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
                      kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()})),
                  (std::vector<std::string>{"ots ok", "fonttools ok"}));
        std::vector<std::string> verdict = qm::testing::OracleOutputLines(
            qm::testing::RunPythonFile(kLayoutOS2Oracle, {c.Path, out.string(), c.Text}));
        // OS/2 is written from the document in the version read, though not byte for byte as read: the
        // figures the export calculates (xAvgCharWidth, the first character, the style bits of
        // fsSelection, the PANOSE weight) are its own.
        ASSERT_EQ(verdict.size(), 4u) << ::testing::PrintToString(verdict);
        const std::smatch os2 = [&] {
            std::smatch m;
            std::regex_match(verdict[2], m, std::regex(R"(os2: (version \d+ of \d+ bytes), ours (.*))"));
            return m;
        }();
        EXPECT_TRUE(verdict[2] == "os2 same" || (os2.size() == 3 && os2[1] == os2[2])) << verdict[2];
        verdict.erase(verdict.begin() + 2);
        EXPECT_EQ(verdict, (std::vector<std::string>{"layout same", "gdef same", "shape same"}));
    }
}

const std::string kOddLayoutFonts = std::string(QM_TEST_DATA) + "/gen/odd_layout_fonts.py";

// GPOS and GDEF records that few fonts hold, read and written back as the font had them: six mark glyph
// sets of which three are empty, one used by a lookup (its marks stay unattached) and the lookups' set
// numbers; PairPosFormat2 values for Class2 0, the glyphs ClassDef2 leaves out, one of them an advance
// of 0 that a variation device moves; a PairPosFormat1 whose pairSetCount (2) exceeds its coverage (1),
// read as far as the coverage reaches with a warning; a LigatureAttach of 3 components on a ligature
// that a substitution makes of 4 glyphs. fontTools finds the same records in the written tables,
// ots-sanitize passes the font and hb-shape draws the text alike at each variation setting.
TEST_F(SfntWriteBackAsRead, RareLayoutRecordsStayAsTheFontHadThem) {
    struct TCase {
        const char* Kind;
        const char* Text;
        std::vector<std::string> Variations;
        const char* Warning;
    };
    const TCase cases[] = {
        {"emptyset", "a\u0301 b\u0300 c\u0300 a\u0300 b\u0301", {}, nullptr},
        {"classzero", "acbcaxbxa", {"wght=900", "wght=650"}, nullptr},
        {"pairsets",
         "abcbab",
         {},
         "[GPOS] PairPosFormat1 pairSetCount 2 differs from its coverage's glyph count 1"},
        {"ligature", "ffii\u0301 ffi\u0301", {}, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        const std::filesystem::path original = fRoot / (std::string(c.Kind) + ".ttf");
        qm::testing::RunPythonFile(kOddLayoutFonts, {c.Kind, original.string()});
        TWarningCollector::Clear();
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        TBytesStream input(ReadFontBytes(original.string()));
        importer.ImportFromStream(input, TImportContext::Normal);
        if (c.Warning != nullptr) {
            const std::string warnings = Utf16ToUtf8(TWarningCollector::Warnings().Text());
            EXPECT_NE(warnings.find(c.Warning), std::string::npos) << warnings;
        }
        const std::filesystem::path out = fRoot / "out.ttf";
        SaveWrittenBack(importer, font, out);
        std::vector<std::string> args{"judge", original.string(), out.string(), c.Text};
        args.insert(args.end(), c.Variations.begin(), c.Variations.end());
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kOddLayoutFonts, args)),
                  (std::vector<std::string>{"ots ok", "records same",
                                            "shape same " + std::to_string(1 + c.Variations.size())}));
    }
}

const std::string kAsReadTablesOracle = std::string(QM_TEST_DATA) + "/../support/as_read_tables_oracle.py";

std::string ImportFixturePath(const char* aName) {
    return std::string(QM_TEST_DATA) + "/gen/sfnt_import/" + aName;
}

// Imports the file, lets aEdit change the container, writes it back to aOut; the warnings of the write.
template <class TEdit>
std::vector<std::string> WriteBackEdited(const std::string& aFont, const std::filesystem::path& aOut,
                                         TEdit aEdit) {
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    TBytesStream input(qm::testing::ReadFontBytes(aFont));
    importer.ImportFromStream(input, TImportContext::Normal);
    aEdit(font);
    TWarningCollector::Clear();
    SaveWrittenBack(importer, font, aOut);
    std::vector<std::string> warnings;
    const TStringList list = TWarningCollector::Warnings();
    for (int32_t i = 0; i < list.Count(); ++i) {
        warnings.push_back(Utf16ToUtf8(list[i]));
    }
    return warnings;
}

class SfntWriteBackOutlines : public qm::testing::TTempFolderTest {};

// A font of glyf and CFF outlines both is written with the glyf outlines it was read from, and no CFF; CFF
// outlines under sfnt version 1.0 are written as CFF under 'OTTO'.
TEST_F(SfntWriteBackOutlines, OnlyTheOutlineTablesReadAreWritten) {
    struct TCase {
        const char* Fixture;
        std::vector<std::string> Present;
        std::vector<std::string> Absent;
    };
    const TCase cases[] = {
        {"glyf_and_cff.ttf", {"glyf", "loca"}, {"CFF "}},
        {"cff_version_1.otf", {"CFF "}, {"glyf", "loca"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fixture);
        const std::filesystem::path out = fRoot / "out.font";
        WriteBackEdited(ImportFixturePath(c.Fixture), out, [](TFontContainer&) {});
        const std::vector<std::string> tags = TagsOf(ReadFontBytes(out.string()));
        for (const std::string& tag : c.Present) {
            EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
        }
        for (const std::string& tag : c.Absent) {
            EXPECT_EQ(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
        }
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
                      qm::testing::kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()})),
                  (std::vector<std::string>{"ots ok", "fonttools ok"}));
    }
}

class SfntWriteBackAsReadTables : public qm::testing::TTempFolderTest {};

const std::vector<std::string> kGlyphTables = {"hdmx", "LTSH", "VDMX", "PCLT", "TeX ", "TSI0",
                                               "TSI1", "TSI2", "TSI3", "TSI4", "TSI5", "Silf",
                                               "Glat", "Gloc", "Feat", "Sill"};

// The oracle's lines for the tables given: each the same as in the original, or missing.
std::vector<std::string> ExpectedVerdict(const std::vector<std::string>& aSame,
                                         const std::vector<std::string>& aMissing) {
    std::vector<std::string> lines = {"ots ok", "checksums ok"};
    for (const std::string& tag : aSame) {
        lines.push_back(tag + " same");
    }
    for (const std::string& tag : aMissing) {
        lines.push_back(tag + " missing");
    }
    lines.push_back("decompiled ok");
    return lines;
}

// Written back as read, the tables of other programs keep their bytes: cvar beside the cvt it varies, the
// glyph-indexed ones while the glyphs are those read. After a glyph moved they all go, named in one
// warning, and cvar stays; without a cvt, cvar goes and the others stay.
TEST_F(SfntWriteBackAsReadTables, TablesOfOtherProgramsAreKeptByteForByteWhileTheyStillHold) {
    struct TCase {
        const char* Name;
        const char* Fixture;
        bool MoveGlyph;
        std::vector<std::string> Same;
        std::vector<std::string> Missing;
        std::vector<std::string> Warnings;
    };
    std::vector<std::string> cvarAndGlyphTables = {"cvar"};
    cvarAndGlyphTables.insert(cvarAndGlyphTables.end(), kGlyphTables.begin(), kGlyphTables.end());
    const TCase cases[] = {
        {"as read", "other_programs.ttf", false, cvarAndGlyphTables, {}, {}},
        {"glyph moved",
         "other_programs.ttf",
         true,
         {"cvar"},
         kGlyphTables,
         {"Tables left out, as the font's glyphs or cvt are no longer those read: Feat, Glat, Gloc, LTSH, "
          "PCLT, "
          "Silf, Sill, TSI0, TSI1, TSI2, TSI3, TSI4, TSI5, TeX , VDMX, hdmx"}},
        {"no cvt",
         "cvar_no_cvt.ttf",
         false,
         kGlyphTables,
         {"cvar"},
         {"Tables left out, as the font's glyphs or cvt are no longer those read: cvar"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path out = fRoot / "out.ttf";
        const std::vector<std::string> warnings =
            WriteBackEdited(ImportFixturePath(c.Fixture), out, [&c](TFontContainer& aFont) {
                if (c.MoveGlyph) {
                    aFont.MoveGlyph(3, 1);
                }
            });
        EXPECT_EQ(warnings, c.Warnings);
        std::vector<std::string> args = {ImportFixturePath(c.Fixture), out.string(),
                                         (fRoot / "sanitized.ttf").string()};
        args.insert(args.end(), c.Same.begin(), c.Same.end());
        args.insert(args.end(), c.Missing.begin(), c.Missing.end());
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(kAsReadTablesOracle, args)),
                  ExpectedVerdict(c.Same, c.Missing));
    }
}

const std::string kCFFDictOracle = std::string(QM_TEST_DATA) + "/../support/cff_dict_write_back_oracle.py";
const std::string kCFFDictFonts = std::string(QM_TEST_DATA) + "/gen/cff_dicts/";

class SfntWriteBackCFF : public qm::testing::TTempFolderTest {};

// A CFF font written back has its Top DICT and Private DICT values as read (blue zones and stem arrays,
// BlueScale, BlueShift, BlueFuzz, LanguageGroup, ExpansionFactor, initialRandomSeed, both widths; the
// names, version, underline, UniqueID and XUID), and no ForceBold of its own, bold as it is; only the
// charstrings are new, and they shape as before.
TEST_F(SfntWriteBackCFF, ACFFFontWrittenBackKeepsItsTopAndPrivateDictValues) {
    struct TCase {
        std::string Path;
        const char* Text;
    };
    const TCase cases[] = {
        {kCFFDictFonts + "dicts.otf", "AB BA"},
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf", "Cantarell fiffl"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::filesystem::path out = fRoot / "out.otf";
        bool kernBecameLookup = false;
        WriteBackImported(c.Path, out, kernBecameLookup);
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
                      kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()})),
                  (std::vector<std::string>{"ots ok", "fonttools ok"}));
        // The shapes are compared by glyph index: a CFF export names its glyphs by the release names.
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
                      kCFFDictOracle, {c.Path, out.string(), c.Text, "--no-glyph-names"})),
                  (std::vector<std::string>{"ots ok", "top same", "private same", "shape ltr same"}));
    }
}

// A CID-keyed font is written CID-keyed: ROS and the other Top DICT values, every Font DICT with its
// own Private DICT values (and FontMatrix), each glyph's Font DICT and CID as read, no glyph name in the
// String INDEX, VORG as read; it shapes alike horizontally and vertically. The fixture has three Font
// DICTs and CIDs with gaps; the first member of Noto Sans CJK has 65,535 glyphs and 18 Font DICTs.
TEST_F(SfntWriteBackCFF, ACIDKeyedFontIsWrittenCIDKeyedWithItsFontDictsAndVORG) {
    struct TCase {
        std::string Path;
        const char* Text;
        const char* FontDicts;
    };
    const TCase cases[] = {
        {kCFFDictFonts + "cid.otf", "A\u6F22\u5B57\u2460\u3001", "fdarray same 3"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
         "\u6F22\u5B57\u3042\u30A2\uD55CAa\u3001\u3002", "fdarray same 18"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::filesystem::path out = fRoot / "out.otf";
        bool kernBecameLookup = false;
        WriteBackImported(c.Path, out, kernBecameLookup);
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
                      kWriteBackOracle, {out.string(), (fRoot / "sanitized.font").string()})),
                  (std::vector<std::string>{"ots ok", "fonttools ok"}));
        EXPECT_EQ(qm::testing::OracleOutputLines(qm::testing::RunPythonFile(
                      kCFFDictOracle, {c.Path, out.string(), c.Text, "--no-glyph-names"})),
                  (std::vector<std::string>{"ots ok", "top same", c.FontDicts, "fdselect same", "cids same",
                                            "glyph names in strings 0", "vorg same", "shape ltr same",
                                            "shape ttb same"}));
    }
}

} // namespace
} // namespace QM_UNITY_ID
