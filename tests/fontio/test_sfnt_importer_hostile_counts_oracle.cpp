// Counts a font gives that cost more than their bytes: a mark attachment subtable may claim 65,535 mark
// classes in a dozen bytes, each of which becomes an anchor class of the feature set. The fonts are made
// by fontTools when the test runs; OTS accepts them.

#include "fontio/sfnt_importer.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_classes.h"

#include "fontio/sfnt_import_test_support.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace QM_UNITY_ID {
namespace {

using qm::fontio_test::ImportFile;

// kind OUT: a three-glyph TrueType font whose GPOS has one lookup with one subtable of that kind
// (base, ligature or mark, for MarkBasePos, MarkLigPos and MarkMarkPos) holding no records at all, with
// its mark class count raised to 65,535 in the bytes (fontTools would count the classes the records use).
constexpr const char* kHostileMarkFont = R"PY(
import struct, sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.DefaultTable import DefaultTable

kind, out = sys.argv[1], sys.argv[2]
pen = TTGlyphPen(None)
pen.moveTo((0, 0)); pen.lineTo((0, 100)); pen.lineTo((100, 100)); pen.lineTo((100, 0)); pen.closePath()
order = [".notdef", "a", "acutecomb"]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({0x61: "a", 0x301: "acutecomb"})
fb.setupGlyf({g: pen.glyph() for g in order})
fb.setupHorizontalMetrics({g: (500, 0) for g in order})
fb.setupHorizontalHeader(); fb.setupOS2(); fb.setupPost()
fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})

def coverage():
    c = ot.Coverage(); c.glyphs = []; return c

def mark_array():
    a = ot.MarkArray(); a.MarkRecord = []; a.MarkCount = 0; return a

if kind == "base":
    sub, lookup_type = ot.MarkBasePos(), 4
    sub.MarkCoverage, sub.BaseCoverage, sub.MarkArray = coverage(), coverage(), mark_array()
    sub.BaseArray = ot.BaseArray(); sub.BaseArray.BaseRecord = []; sub.BaseArray.BaseCount = 0
elif kind == "ligature":
    sub, lookup_type = ot.MarkLigPos(), 5
    sub.MarkCoverage, sub.LigatureCoverage, sub.MarkArray = coverage(), coverage(), mark_array()
    sub.LigatureArray = ot.LigatureArray(); sub.LigatureArray.LigatureAttach = []
    sub.LigatureArray.LigatureCount = 0
else:
    sub, lookup_type = ot.MarkMarkPos(), 6
    sub.Mark1Coverage, sub.Mark2Coverage, sub.Mark1Array = coverage(), coverage(), mark_array()
    sub.Mark2Array = ot.Mark2Array(); sub.Mark2Array.Mark2Record = []; sub.Mark2Array.MarkCount = 0
sub.Format, sub.ClassCount = 1, 0
lookup = ot.Lookup(); lookup.LookupType, lookup.LookupFlag, lookup.SubTable = lookup_type, 0, [sub]
gpos = ot.GPOS(); gpos.Version = 0x00010000
gpos.LookupList = ot.LookupList(); gpos.LookupList.Lookup = [lookup]
record = ot.FeatureRecord(); record.FeatureTag = "mark"
record.Feature = ot.Feature(); record.Feature.FeatureParams = None; record.Feature.LookupListIndex = [0]
gpos.FeatureList = ot.FeatureList(); gpos.FeatureList.FeatureRecord = [record]
langsys = ot.LangSys(); langsys.ReqFeatureIndex, langsys.FeatureIndex, langsys.LookupOrder = 0xFFFF, [0], None
script = ot.ScriptRecord(); script.ScriptTag = "DFLT"; script.Script = ot.Script()
script.Script.DefaultLangSys, script.Script.LangSysRecord = langsys, []
gpos.ScriptList = ot.ScriptList(); gpos.ScriptList.ScriptRecord = [script]
table = newTable("GPOS"); table.table = gpos; fb.font["GPOS"] = table
fb.font.save(out)

font = TTFont(out)
data = bytearray(font.reader["GPOS"])
lookup_list = struct.unpack(">H", data[8:10])[0]
lookup_at = lookup_list + struct.unpack(">H", data[lookup_list + 2:lookup_list + 4])[0]
subtable_at = lookup_at + struct.unpack(">H", data[lookup_at + 6:lookup_at + 8])[0]
data[subtable_at + 6:subtable_at + 8] = struct.pack(">H", 65535)
raw = DefaultTable("GPOS"); raw.data = bytes(data)
font["GPOS"] = raw
font.save(out)
)PY";

class SfntImporterHostileCountsOracle : public qm::testing::TTempFolderTest,
                                        public ::testing::WithParamInterface<const char*> {};

TEST_P(SfntImporterHostileCountsOracle, SixtyFiveThousandMarkClassesImportInLinearTime) {
    const std::string path = (fRoot / "hostile.ttf").string();
    qm::testing::RunPythonScript(kHostileMarkFont, {GetParam(), path});
    const auto start = std::chrono::steady_clock::now();
    const auto imported = ImportFile(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(imported->Font->FeatureSet()->AnchorClasses()->Count(), 65535);
    // Naming the classes one by one against all made before took 15 s in an optimised build; the import
    // takes about 0.1 s. The limit leaves room for a machine busy with other work (wall-clock time).
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kLimit = 20.0;
#else
    constexpr double kLimit = 3.0;
#endif
    EXPECT_LT(seconds, kLimit);
}

INSTANTIATE_TEST_SUITE_P(MarkAttachmentKinds, SfntImporterHostileCountsOracle,
                         ::testing::Values("base", "ligature", "mark"));

} // namespace
} // namespace QM_UNITY_ID
