// The variation tables written from an imported variable font's model (STAT, avar, fvar, gvar, MVAR):
// swapped into the source font they must describe the font the source described (fontTools decompiles
// every table, fvar and STAT list the same axes, instances and values by name text, the instancer gives
// the same outlines and metrics at every corner of the design space, HarfBuzz shapes alike); and the
// layout rules of the tables, the refusals and warnings, and the exporter step that adds the tables.

#include "sfnt_import_test_support.h"

#include "fontdata/names/name_table.h"
#include "fontdata/streams/warning_collector.h"
#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/variation_export.h"
#include "outline/glyph_layers.h"
#include "rtl/streams.h"
#include "sfnt/font_table_list.h"
#include "sfnt/raw_table_holders.h"
#include "support/python_oracle.h"
#include "variation/font_masters.h"
#include "variation/glyph_layer_interpolator.h"
#include "variation/glyph_variation_headers.h"
#include "variation/named_instances.h"
#include "variation/style_attributes.h"
#include "variation/variation_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::fontio_test;
using qm::testing::OracleOutputLines;

constexpr char kInter[] = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

std::string FixturePath() {
    return std::string(QM_TEST_DATA) + "/gen/variation_export/wght_wdth.ttf";
}

using TBytes = std::vector<uint8_t>;
using TWriter = void (TVarExporter::*)(TStream&);

// Runs one writer of a new exporter on the model and returns the bytes. Taking the writer as a
// member pointer lets the tests loop over tables; what two calls share is the font, so a change
// made to the model shows in the next call.
TBytes Table(TFontContainer& aFont, TWriter aWriter) {
    TMemoryStream stream;
    TVarExporter exporter(&aFont);
    (exporter.*aWriter)(stream);
    return stream.ToBytes();
}

// Reads big-endian. at() throws on a table that is too short, which fails the test instead of
// reading past the end.
uint32_t U16(const TBytes& aBytes, size_t aAt) {
    return (uint32_t{aBytes.at(aAt)} << 8) | aBytes.at(aAt + 1);
}

// U16 already returns 32 bits, so the shift loses nothing: the bytes 00 02 00 00 give 2 << 16 =
// 0x20000.
uint32_t U32(const TBytes& aBytes, size_t aAt) {
    return (U16(aBytes, aAt) << 16) | U16(aBytes, aAt + 2);
}

// Unlike U16 this has no range check: four bytes must exist from aAt on.
std::string TagAt(const TBytes& aBytes, size_t aAt) {
    return std::string(aBytes.begin() + static_cast<std::ptrdiff_t>(aAt),
                       aBytes.begin() + static_cast<std::ptrdiff_t>(aAt + 4));
}

// Leftovers have to go first, because the compare script swaps in whatever .bin files it finds in
// the folder; a table from an earlier run would be judged along with the new ones.
std::filesystem::path FreshFolder(const std::string& aName) {
    const std::filesystem::path folder =
        std::filesystem::path(QM_TEST_BINARY_DIR) / "variation_export" / aName;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The stream closes on return, so the file is complete before the script is started.
void WriteBytes(const std::filesystem::path& aPath, const TBytes& aBytes) {
    std::ofstream out(aPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

// An export whose working copy is the imported font itself, with a name table of one Windows platform
// that holds the font's PostScript name only, and no other table than those of the variation step.
class TVariationTablesExporter : public TOpenTypeExporter {
public:
    // The font and the options are held by address or reference, so both must outlive the
    // exporter.
    TVariationTablesExporter(TFontContainer& aSource, TAbstractTTFExportOptions& aOptions)
        : TOpenTypeExporter(&aSource, &aOptions, nullptr), fSource(aSource) {
        // Records each progress call as text and percentage, such as "Collecting variable font
        // data 47". The callback captures this, so the exporter must stay where it was built.
        fOnProgress = [this](TObjectEx*, const std::u16string& aText, int32_t aPercentage, bool) {
            fProgress.push_back(Utf16ToUtf8(aText) + " " + std::to_string(aPercentage));
        };
    }
    // The order matters: the font is assigned to the exporter's own container first, then the name
    // table is added, and only then does the variation step run, which puts the names of axes,
    // instances and STAT values into that table.
    void Build() {
        FontContainer()->AssignQM14(fSource);
        auto name = std::make_unique<TTableName>(TTableName::kTableTag);
        // Platform 3 with encoding 1 is Windows with Unicode BMP text, the platform that Name
        // reads back.
        name->AddPlatform(3, 1);
        // The name-table step has written the PostScript name of the font's instance as name ID 6.
        if (const TVarInstance* instance = FontContainer()->GetDefaultVarInstance()) {
            name->FromSingleNameList(instance->fNamePostScript, 6);
        }
        // Ownership passes to the table list here, so from now on the name table is reached
        // through FontTableName.
        FontTables().Add(std::move(name));
        BuildVariationTables();
    }
    // Looks a name up in US English (language 0x409). Tests pass IDs read from the written tables,
    // which ties the bytes of fvar and STAT to the text they refer to.
    std::u16string Name(int32_t aNameID) const {
        std::u16string text;
        static_cast<TTableName*>(FontTableName())
            ->NameList()
            .GetWindowsPlatform()
            ->GetNameStringEx(0x409, static_cast<uint16_t>(aNameID), text);
        return text;
    }
    // Tags come in the order of the table list. Build adds name first, yet the tests expect it
    // last, after MVAR, STAT, avar, fvar and gvar: sorted by character code, capitals before small
    // letters.
    std::vector<std::string> Tags() const {
        std::vector<std::string> tags;
        for (int32_t i = 0; i < FontTables().Count(); ++i) {
            tags.push_back(Utf16ToUtf8(TagToString(FontTables().Items(i)->TableTag())));
        }
        return tags;
    }
    // The cast holds only for tables kept as a stream, such as fvar and STAT here. The name table
    // is a TTableName and must not be asked for this way.
    TBytes Bytes(const char* aTag) const {
        return static_cast<TStreamTable*>(FontTableByTag(TTag::FromBytes(aTag)))->MemoryStream().ToBytes();
    }

    TFontContainer& fSource;
    std::vector<std::string> fProgress;
};

// Swaps the tables of the folder (<tag>.bin) into the source font and judges the result against the
// source: every swapped table decompiled (checksums checked, warnings of fontTools reported), fvar and
// STAT as name texts (STAT's version aside), avar within an F2DOT14 step; then at every location the
// instancer's outlines and advances (points within one unit) and font-wide metrics, and HarfBuzz's
// shaping of the text, with HVAR dropped from both fonts so that the advances come from gvar.
constexpr char kCompareScript[] = R"PY(
import json, logging, os, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.varLib import instancer

source, folder, locations, text = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
locations = [dict((kv.split("=")[0], float(kv.split("=")[1])) for kv in loc.split(","))
             for loc in locations.split(";")]
tags = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".bin"))
problems = []
class Collect(logging.Handler):
    def emit(self, record):
        problems.append(record.getMessage())
logging.getLogger("fontTools").addHandler(Collect(logging.WARNING))

font = TTFont(source)
for tag in tags:
    table = DefaultTable(tag)
    table.data = open(os.path.join(folder, tag + ".bin"), "rb").read()
    font[tag] = table
swapped = os.path.join(folder, "swapped.ttf")
font.save(swapped)

run = subprocess.run(["ots-sanitize", swapped, os.path.join(folder, "sanitized.ttf")], capture_output=True,
                     text=True)
print("ots-sanitize: " + ("passed" if run.returncode == 0 else run.stdout + run.stderr))
src = TTFont(source)
ours = TTFont(swapped, checkChecksums=2)
for tag in tags:
    ours[tag]
if "gvar" in tags:
    variations = ours["gvar"].variations
    for name in ours.getGlyphOrder():
        variations.get(name)
print("decompiled " + " ".join(tags))

def name(f, i):
    if i is None or i == 0xFFFF:
        return "-"
    n = f["name"].getDebugName(i)
    return n if n is not None else "#%d" % i

def fvar_lines(f):
    fvar = f["fvar"]
    lines = ["axis %s %g %g %g %d %s" % (a.axisTag, a.minValue, a.defaultValue, a.maxValue, a.flags,
                                         name(f, a.axisNameID)) for a in fvar.axes]
    for i in fvar.instances:
        coords = " ".join("%s=%g" % (t, round(v, 3)) for t, v in sorted(i.coordinates.items()))
        lines.append("instance %s %d %s %s" % (name(f, i.subfamilyNameID), i.flags, coords,
                                               name(f, i.postscriptNameID)))
    return lines

def stat_lines(f):
    stat = f["STAT"].table
    axes = stat.DesignAxisRecord.Axis if stat.DesignAxisRecord else []
    lines = ["axis %s %s %d" % (a.AxisTag, name(f, a.AxisNameID), a.AxisOrdering) for a in axes]
    tags = [a.AxisTag for a in axes]
    for v in (stat.AxisValueArray.AxisValue if stat.AxisValueArray else []):
        if v.Format == 4:
            where = " ".join("%s=%g" % (tags[r.AxisIndex], r.Value) for r in v.AxisValueRecord)
        elif v.Format == 2:
            where = "%s=%g %g..%g" % (tags[v.AxisIndex], v.NominalValue, v.RangeMinValue, v.RangeMaxValue)
        elif v.Format == 3:
            where = "%s=%g ->%g" % (tags[v.AxisIndex], v.Value, v.LinkedValue)
        else:
            where = "%s=%g" % (tags[v.AxisIndex], v.Value)
        lines.append("value %d %s %d %s" % (v.Format, where, v.Flags, name(f, v.ValueNameID)))
    lines.append("elided %s" % name(f, getattr(stat, "ElidedFallbackNameID", None)))
    return lines

def compare(what, a, b):
    if a == b:
        print(what + " equal")
    else:
        print(what + " differs: source %s ours %s" % (a, b))

if "fvar" in tags:
    compare("fvar", fvar_lines(src), fvar_lines(ours))
if "STAT" in tags:
    compare("STAT", stat_lines(src), stat_lines(ours))
if "avar" in tags:
    # An empty segment map is the identity.
    identity = {-1.0: -1.0, 0.0: 0.0, 1.0: 1.0}
    a, b = [{t: m or identity for t, m in f["avar"].segments.items()} for f in (src, ours)]
    same = sorted(a) == sorted(b) and all(
        len(a[t]) == len(b[t]) and all(abs(x - y) <= 2 / 16384 and abs(a[t][x] - b[t][y]) <= 2 / 16384
                                       for x, y in zip(sorted(a[t]), sorted(b[t]))) for t in a)
    compare("avar", a if not same else 0, b if not same else 0)

def without_hvar(path, out):
    f = TTFont(path)
    if "HVAR" in f:
        del f["HVAR"]
    f.save(out)
    return out

def instance(path, location):
    f = TTFont(path)
    for tag in ("GSUB", "GPOS", "GDEF", "STAT", "cvar"):
        if tag in f:
            del f[tag]
    i = instancer.instantiateVariableFont(f, location)
    glyf, hmtx = i["glyf"], i["hmtx"]
    points = {g: (list(glyf[g].getCoordinates(glyf)[0]), hmtx[g][0]) for g in i.getGlyphOrder()}
    metrics = (i["hhea"].ascent, i["hhea"].descent, i["hhea"].lineGap, i["OS/2"].sxHeight,
               i["OS/2"].sCapHeight, i["OS/2"].sTypoAscender)
    return points, metrics

if "gvar" in tags:
    plain_src = without_hvar(source, os.path.join(folder, "source_no_hvar.ttf"))
    plain_ours = without_hvar(swapped, os.path.join(folder, "ours_no_hvar.ttf"))
    for location in locations:
        where = ",".join("%s=%g" % kv for kv in sorted(location.items()))
        (p1, m1), (p2, m2) = instance(plain_src, location), instance(plain_ours, location)
        bad = [g for g in p1 if len(p1[g][0]) != len(p2[g][0]) or abs(p1[g][1] - p2[g][1]) > 1 or
               any(abs(x1 - x2) > 1 or abs(y1 - y2) > 1 for (x1, y1), (x2, y2) in zip(p1[g][0], p2[g][0]))]
        print("outlines at %s: %s" % (where, "equal" if not bad else "differ in %s" % bad[:5]))
        print("metrics at %s: %s" % (where, "equal" if all(abs(a - b) <= 1 for a, b in zip(m1, m2))
                                     else "differ %s %s" % (m1, m2)))
        shaped = []
        for path in (plain_src, plain_ours):
            run = subprocess.run(["hb-shape", "--output-format=json", "--variations=" + where, path, text],
                                 capture_output=True, text=True, check=True)
            shaped.append(json.loads(run.stdout))
        print("shaping at %s: %s" % (where, "equal" if shaped[0] == shaped[1] else
                                     "differs %s %s" % (shaped[0][:4], shaped[1][:4])))
print("problems: %s" % problems)
)PY";

// One run of the comparison. The same fields steer which tables are written, what the script is
// told to do and which lines it is expected to print.
struct TOracleCase {
    // Serves as test name and as folder name, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char* Name;
    // The tables of the exporter step, with the name table whose IDs it gave the names, or the tables
    // of each writer alone, referring to the imported name IDs.
    bool ThroughExporterStep;
    std::string Path;
    // The tables to write and to expect. For a run through the exporter step the list must match
    // what that step adds, without name, because the script reports every .bin file in the folder.
    std::vector<std::string> Tags;
    // Locations are written as the script prints them, axes in tag order and numbers in %g form,
    // for example "wdth=87.5,wght=100". "87.50" would mean the same place but fail the text
    // comparison.
    std::vector<std::string> Locations;
    // The text that HarfBuzz shapes with both fonts at each location.
    std::string Text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TOracleCase& aCase, std::ostream* aOut) {
    *aOut << aCase.Name;
}

class VariationExportOracle : public ::testing::TestWithParam<TOracleCase> {};

// The imported model is written out as .bin files, the script swaps them into the source font and
// prints one verdict per line, and the test builds the same lines from the case and compares the
// two lists.
TEST_P(VariationExportOracle, TablesSwappedIntoTheSourceDescribeTheSameFont) {
    const TOracleCase& c = GetParam();
    // Has to come before the import, which needs the file.
    if (!std::filesystem::exists(c.Path)) {
        GTEST_SKIP() << c.Path << " is not installed";
    }
    auto imported = ImportFile(c.Path);
    TFontContainer& font = *imported->Font;
    const std::filesystem::path folder = FreshFolder(c.Name);
    std::vector<std::string> tags = c.Tags;
    if (c.ThroughExporterStep) {
        // The options stay at their defaults, which give a variable export: fvar and gvar are
        // among the tables expected from this step.
        TCustomTTFExportOptions options;
        TVariationTablesExporter exporter(font, options);
        exporter.Build();
        for (int32_t i = 0; i < exporter.FontTables().Count(); ++i) {
            TFontTable* table = exporter.FontTables().Items(i);
            TMemoryStream stream;
            // Goes through the table's own SaveToStream, since the list mixes stream tables with
            // the name table.
            table->SaveToStream(stream);
            WriteBytes(folder / (Utf16ToUtf8(TagToString(table->TableTag())) + ".bin"), stream.ToBytes());
        }
        // The name table is swapped in with the others. The step gave the names IDs in its own
        // name table, so the source's table could resolve those IDs to other texts or to none.
        tags.push_back("name");
    }
    const std::vector<std::pair<std::string, TWriter>> writers = {{"STAT", &TVarExporter::SaveToStreamSTAT},
                                                                  {"avar", &TVarExporter::SaveToStreamAvar},
                                                                  {"fvar", &TVarExporter::SaveToStreamFvar},
                                                                  {"gvar", &TVarExporter::SaveToStreamGvar},
                                                                  {"MVAR", &TVarExporter::SaveToStreamMVAR}};
    // Without the exporter step the writers run one by one on the imported model, and only for the
    // tags of the case. The IDs are then those of the source, whose name table stays in place.
    for (const auto& [tag, writer] : writers) {
        if (!c.ThroughExporterStep && std::find(c.Tags.begin(), c.Tags.end(), tag) != c.Tags.end()) {
            WriteBytes(folder / (tag + ".bin"), Table(font, writer));
        }
    }
    // The model has value maps where the source has avar, and metrics that vary where it has MVAR, and
    // also where the caret offsets it computes for slanted masters differ (Inter's slnt axis): the
    // exporter step first sets the offset of an upright caret to 0, as the source has it, and so writes
    // no MVAR for Inter.
    const auto has = [&](const char* aTag) {
        return std::find(c.Tags.begin(), c.Tags.end(), aTag) != c.Tags.end();
    };
    // Checks that the model agrees with the tag list of the case: Inter lists MVAR but not avar,
    // so it must have varying metrics and no value maps; the fixture must have both.
    if (!c.ThroughExporterStep) {
        EXPECT_EQ(font.VariationAxes()->HasAxisValueMaps(), has("avar"));
        EXPECT_EQ(font.FontMasters()->HasVariableMetrics(), has("MVAR"));
    }

    // Joins the locations with semicolons, which the script splits again:
    // "slnt=0,wght=100;slnt=0,wght=250" are two locations of two axes.
    std::string locations;
    for (const std::string& location : c.Locations) {
        locations += (locations.empty() ? "" : ";") + location;
    }
    const std::vector<std::string> lines = OracleOutputLines(
        qm::testing::RunPythonScript(kCompareScript, {c.Path, folder.string(), locations, c.Text}));
    std::vector<std::string> expected;
    std::vector<std::string> sortedTags = tags;
    std::sort(sortedTags.begin(), sortedTags.end());
    std::string decompiled = "decompiled";
    for (const std::string& tag : sortedTags) {
        decompiled += " " + tag;
    }
    expected.push_back("ots-sanitize: passed");
    expected.push_back(decompiled);
    // gvar and MVAR get no line of their own; the outlines, metrics and shaping at the locations
    // judge them.
    for (const char* tag : {"fvar", "STAT", "avar"}) {
        if (has(tag)) {
            expected.push_back(std::string(tag) + " equal");
        }
    }
    // The script prints these three lines per location only when gvar is among the tables, which
    // holds for the four cases below.
    for (std::string location : c.Locations) {
        for (const char* what : {"outlines", "metrics", "shaping"}) {
            expected.push_back(std::string(what) + " at " + location + ": equal");
        }
    }
    expected.push_back("problems: []");
    EXPECT_EQ(lines, expected);
}

// Crosses four weights with the values of a second axis. Two slant values give 8 locations, three
// widths give 12. The weights 250 and 700 lie inside the span from 100 to 900, so places between
// its ends are compared too.
std::vector<std::string> Corners(const char* aSecondAxis, const std::vector<const char*>& aSecondValues) {
    std::vector<std::string> locations;
    for (const char* second : aSecondValues) {
        for (const char* weight : {"100", "250", "700", "900"}) {
            // In tag order, as the oracle prints them.
            const std::string w = std::string("wght=") + weight;
            const std::string s = std::string(aSecondAxis) + "=" + second;
            // Both slnt and wdth sort before wght, so the second axis comes first, as in
            // "slnt=-10,wght=900". The comparison keeps this right for a tag that sorts after
            // wght.
            locations.push_back(std::string(aSecondAxis) < "wght" ? s + "," + w : w + "," + s);
        }
    }
    return locations;
}

// Each font runs twice, once with the writers alone and once through the exporter step, so a
// difference between the two runs points to the step or to its name IDs.
INSTANTIATE_TEST_SUITE_P(Fonts, VariationExportOracle,
                         ::testing::Values(TOracleCase{"Inter",
                                                       false,
                                                       kInter,
                                                       {"STAT", "fvar", "gvar", "MVAR"},
                                                       Corners("slnt", {"0", "-10"}),
                                                       "Hamburgefonstiv 0123 Ågé"},
                                           TOracleCase{"Fixture",
                                                       false,
                                                       FixturePath(),
                                                       {"STAT", "avar", "fvar", "gvar", "MVAR"},
                                                       Corners("wdth", {"100", "75", "87.5"}),
                                                       "ABAB A"},
                                           TOracleCase{"InterExported",
                                                       true,
                                                       kInter,
                                                       {"STAT", "fvar", "gvar"},
                                                       Corners("slnt", {"0", "-10"}),
                                                       "Hamburgefonstiv 0123 Ågé"},
                                           TOracleCase{"FixtureExported",
                                                       true,
                                                       FixturePath(),
                                                       {"STAT", "avar", "fvar", "gvar", "MVAR"},
                                                       Corners("wdth", {"100", "75", "87.5"}),
                                                       "ABAB A"}),
                         [](const ::testing::TestParamInfo<TOracleCase>& aInfo) {
                             // Replaces the running number in the test name by the case name.
                             return std::string(aInfo.param.Name);
                         });

// ---- the layout rules of the tables, on the fixture's model

class VariationExport : public ::testing::Test {
protected:
    // Imports the fixture anew, so a test may change the model freely. It can also be called again
    // within a test to get an unchanged font back.
    void SetUp() override {
        fImported = ImportFile(FixturePath());
        // Three axes, of which two vary: the offsets in the tests below rest on this. STAT has
        // three axis records, while fvar, avar and gvar count two.
        ASSERT_EQ(Font().VariationAxes()->Count(), 3);
        ASSERT_EQ(Font().VariationAxes()->Used(), 2);
    }
    // The reference is good until SetUp runs again, which replaces the import that owns the font.
    TFontContainer& Font() { return *fImported->Font; }
    std::unique_ptr<TImportedFont> fImported;
};

TEST_F(VariationExport, AnAxisOnlySTATKnowsIsListedThereAndCountedNowhereElse) {
    const TBytes stat = Table(Font(), &TVarExporter::SaveToStreamSTAT);
    // Version 1.2 has the elided fallback name ID at offset 18, which makes the header 20 bytes
    // long; the axis records start right behind it.
    EXPECT_EQ(U16(stat, 0), 1u);
    EXPECT_EQ(U16(stat, 2), 2u);
    EXPECT_EQ(U16(stat, 4), 8u);  // designAxisSize
    EXPECT_EQ(U16(stat, 6), 3u);  // designAxisCount: wght, wdth and the unused ital
    EXPECT_EQ(U32(stat, 8), 20u); // designAxesOffset
    // The third record of 8 bytes, at 20 + 16 = 36, begins with its tag.
    EXPECT_EQ(TagAt(stat, 20 + 2 * 8), "ital");
    const uint32_t valueCount = U16(stat, 12);
    EXPECT_EQ(valueCount, 8u);
    // 20 + 24 = 44: the value offsets follow the three axis records without a gap.
    EXPECT_EQ(U32(stat, 14), 20u + 3 * 8); // offsetToAxisValueOffsets
    // The offsets count from their own array, the first table right after it.
    EXPECT_EQ(U16(stat, 44), 2 * valueCount);
    for (const TWriter writer : {&TVarExporter::SaveToStreamAvar, &TVarExporter::SaveToStreamFvar}) {
        // The axis count sits at offset 6 in avar and at 8 in fvar, so the writer decides where to
        // look.
        EXPECT_EQ(U16(Table(Font(), writer), writer == &TVarExporter::SaveToStreamAvar ? 6 : 8), 2u);
    }
    EXPECT_EQ(U16(Table(Font(), &TVarExporter::SaveToStreamGvar), 4), 2u);
}

// With two axes an instance takes 2 bytes for its name ID, 2 for flags and 2 * 4 for coordinates,
// 12 in all; a PostScript name ID adds 2. The size is shared by all records, so one named instance
// lengthens the others as well.
TEST_F(VariationExport, InstanceSizeHoldsAPostScriptNameIDOnlyWhenOneIsNamed) {
    struct TCase {
        int32_t PostScriptNameID;
        uint32_t InstanceSize;
    };
    // The middle case shows that name ID 6, the font's own PostScript name, does not bring in the
    // extra field, while ID 300 does.
    for (const TCase c : {TCase{kNoPostScriptNameID, 12}, TCase{6, 12}, TCase{300, 14}}) {
        // Sets the whole list back, so that no ID from the case before remains, and includes all
        // instances, so that the count written equals the count of the model.
        for (TVarInstance* instance : *Font().VarInstances()) {
            instance->fInclude = true;
            instance->PostScriptNameID = kNoPostScriptNameID;
        }
        // The second instance gets the ID, which leaves the first to show what a record without a
        // name holds.
        Font().VarInstances()->Instances(1)->PostScriptNameID = c.PostScriptNameID;
        const TBytes fvar = Table(Font(), &TVarExporter::SaveToStreamFvar);
        const uint32_t count = U16(fvar, 12);
        EXPECT_EQ(count, static_cast<uint32_t>(Font().VarInstances()->Count()));
        EXPECT_EQ(U16(fvar, 14), c.InstanceSize) << c.PostScriptNameID;
        // A header of 16 bytes, two axis records of 20 and the instances, with nothing after them.
        EXPECT_EQ(fvar.size(), 16u + 2 * 20 + count * c.InstanceSize);
        if (c.InstanceSize == 14) {
            EXPECT_EQ(U16(fvar, 16 + 40 + 14 + 12), 300u);                     // the named one
            EXPECT_EQ(U16(fvar, 16 + 40 + 12), uint32_t{kNoPostScriptNameID}); // the others keep 0xFFFF
        }
    }
    // An instance that is not included is not written.
    Font().VarInstances()->Instances(0)->fInclude = false;
    // Leaving out one instance lowers the count by exactly one.
    EXPECT_EQ(U16(Table(Font(), &TVarExporter::SaveToStreamFvar), 12),
              static_cast<uint32_t>(Font().VarInstances()->Count() - 1));
}

// The offsets of a gvar table; short ones doubled back.
std::vector<uint32_t> GvarOffsets(const TBytes& aGvar) {
    // There is one offset more than there are glyphs, hence the <= in the loop: glyph g owns the
    // bytes from offset g to offset g + 1, and the last offset is the length of all data. The
    // offsets start behind the 20-byte header and count from the start of the glyph data, not of
    // the table.
    const uint32_t glyphCount = U16(aGvar, 12);
    const bool longOffsets = (U16(aGvar, 14) & 1) != 0;
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i <= glyphCount; ++i) {
        // A short entry holds half the real value: 6 stands for byte 12.
        offsets.push_back(longOffsets ? U32(aGvar, 20 + 4 * i) : 2 * U16(aGvar, 20 + 2 * i));
    }
    return offsets;
}

// Halved offsets can reach even positions only, so glyph data of odd length needs a padding byte
// before the next glyph starts.
TEST_F(VariationExport, SmallGlyphDataHasHalvedShortOffsetsAndPaddedOddData) {
    const TBytes gvar = Table(Font(), &TVarExporter::SaveToStreamGvar);
    EXPECT_EQ(U16(gvar, 14), 0u); // short offsets
    const uint32_t glyphCount = U16(gvar, 12);
    EXPECT_EQ(glyphCount, static_cast<uint32_t>(Font().Count()));
    const std::vector<uint32_t> offsets = GvarOffsets(gvar);
    const uint32_t sharedTuplesOffset = U32(gvar, 8);
    // Shared tuples follow the offsets directly; five glyphs have six short offsets, which puts
    // the tuples at 20 + 12 = 32.
    EXPECT_EQ(sharedTuplesOffset, 20 + 2 * (glyphCount + 1));
    const uint32_t dataOffset = U32(gvar, 16);
    // A shared tuple has one 2-byte coordinate for each of the two axes, so it takes 4 bytes.
    EXPECT_EQ(dataOffset, sharedTuplesOffset + 2 * 2 * U16(gvar, 6));
    // The last offset is the end of the glyph data, so the table must end there too.
    EXPECT_EQ(gvar.size(), dataOffset + offsets.back());
    // .notdef and space do not vary; A, A.alt and B do.
    EXPECT_EQ(offsets[1], 0u);
    // Equal neighbouring offsets mean a glyph without data, so the first two glyphs take no space.
    EXPECT_EQ(offsets[2], 0u);
    // Glyph g has data when its end lies beyond its start.
    for (size_t g = 2; g < 5; ++g) {
        EXPECT_GT(offsets[g + 1], offsets[g]) << g;
    }
}

TEST(VariationExportLarge, GlyphDataFrom128KiBOnHasLongOffsetsUnpadded) {
    if (!std::filesystem::exists(kInter)) {
        GTEST_SKIP() << kInter << " is not installed";
    }
    auto imported = ImportFile(kInter);
    const TBytes gvar = Table(*imported->Font, &TVarExporter::SaveToStreamGvar);
    EXPECT_EQ(U16(gvar, 14), 1u);
    const std::vector<uint32_t> offsets = GvarOffsets(gvar);
    // A short entry reaches at most 65535 * 2 = 131070 bytes. 0x20000 is 131072, the first even
    // length that no longer fits, so the font must have at least that much data for the test to
    // mean something.
    EXPECT_GE(offsets.back(), 0x20000u);
    EXPECT_EQ(gvar.size(), U32(gvar, 16) + offsets.back());
    // Without padding some glyph's data has an odd length.
    bool odd = false;
    // Compares neighbours, so it stops one short of the last offset.
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        odd = odd || (offsets[i + 1] - offsets[i]) % 2 != 0;
    }
    EXPECT_TRUE(odd);
}

TEST_F(VariationExport, MvarRecordsAreInTagOrder) {
    const TBytes mvar = Table(Font(), &TVarExporter::SaveToStreamMVAR);
    // The size of one value record: a 4-byte tag and two 2-byte indices into the variation store.
    EXPECT_EQ(U16(mvar, 6), 8u);
    const uint32_t count = U16(mvar, 8);
    // The store follows the 12-byte header and the records; three records put it at 12 + 24 = 36.
    EXPECT_EQ(U16(mvar, 10), 12 + 8 * count);
    std::vector<std::string> tags;
    for (uint32_t i = 0; i < count; ++i) {
        tags.push_back(TagAt(mvar, 12 + 8 * i));
    }
    // The records must be sorted because readers may search them by tag. Only metrics that differ
    // between masters have one: here cap height, ascender and x-height.
    EXPECT_EQ(tags, (std::vector<std::string>{"cpht", "hasc", "xhgt"}));
}

// Returns the glyph's own headers, not a copy, so a change made through the reference ends up in
// the next gvar written. EXPECT is used because ASSERT cannot return from a function that has a
// result.
TTupleVariationHeaders& HeadersOf(TFontContainer& aFont, const std::u16string& aGlyph) {
    TGlyphContainer* glyph = nullptr;
    EXPECT_TRUE(aFont.GlyphByName(aGlyph, glyph));
    return *glyph->Layers()->GetInterpolator()->TupleVariationHeaders();
}

// The count of headers is stored in the low 12 bits of a 16-bit field, so 0x0FFF = 4095 is the
// most a glyph can have. The list is filled to 4096, the first number that does not fit.
TEST_F(VariationExport, MoreThan4095HeadersForAGlyphStopTheExport) {
    TTupleVariationHeaders& headers = HeadersOf(Font(), u"B");
    ASSERT_GT(headers.Count(), 0);
    const TTupleVariationHeader& model = *headers.Items(0);
    while (headers.Count() < 4096) {
        // The copies share the region of the first header and get the same number of deltas, so
        // they differ from a real header in number alone.
        auto header = std::make_unique<TTupleVariationHeader>(
            headers.fLayers, model.fStartTuple, model.fPeakTuple, model.fEndTuple, Font().VariationAxes());
        header->Deltas()->Init(model.Deltas()->Count());
        headers.Add(std::move(header));
    }
    TMemoryStream stream;
    TVarExporter exporter(&Font());
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too: it must
    // give the count and the glyph's index.
    try {
        exporter.SaveToStreamGvar(stream);
        FAIL() << "4096 headers were written";
    } catch (const FontException& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()), "Too many tuple variation headers (4096) for glyph 4");
    }
}

// One incompatible header is enough to drop all variations of its glyph, while the export goes on
// with the other glyphs.
TEST_F(VariationExport, AGlyphIncompatibleAtAMasterDoesNotVaryAndIsNamedInAWarning) {
    TTupleVariationHeaders& headers = HeadersOf(Font(), u"A.alt");
    ASSERT_GT(headers.Count(), 0);
    headers.Items(headers.Count() - 1)->fIncompatible = true;
    TFontMaster* master = nullptr;
    // The peak of the marked header is the location of its master, which gives the name expected
    // in the warning.
    ASSERT_TRUE(Font().FontMasters()->FindByTuple(headers.Items(headers.Count() - 1)->fPeakTuple, master));
    // Clears what the import may have reported, so the list at the end holds only the warnings of
    // this write.
    TWarningCollector::Clear();
    const TBytes gvar = Table(Font(), &TVarExporter::SaveToStreamGvar);
    const std::vector<uint32_t> offsets = GvarOffsets(gvar);
    // No data between the two offsets: the glyph keeps its default outline everywhere.
    EXPECT_EQ(offsets[4], offsets[3]); // A.alt, glyph 3
    EXPECT_GT(offsets[5], offsets[4]); // B still varies
    const std::string expected =
        "Glyph \"A.alt\" (3) is written without variations: its outline at master \"" +
        Utf16ToUtf8(Font().VariationAxes()->DisplayName(*master)) +
        "\" is not compatible with the default master.";
    EXPECT_EQ(ImportWarnings(), std::vector<std::string>{expected});
}

// ---- the exporter step that adds the tables to an export

TEST_F(VariationExport, AVariableExportAddsEveryTableAndNamesTheAxesAndInstances) {
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evVariable;
    TVariationTablesExporter exporter(Font(), options);
    exporter.Build();
    // The full list is compared, so a table too many fails as much as a missing one.
    EXPECT_EQ(exporter.Tags(), (std::vector<std::string>{"MVAR", "STAT", "avar", "fvar", "gvar", "name"}));
    // Pins the number, order and percentages of the progress calls. The last two share their text
    // and differ in percentage only.
    EXPECT_EQ(exporter.fProgress,
              (std::vector<std::string>{
                  "Collecting variable font data 47", "Collecting variable font data. 50",
                  "Collecting variable font data.. 54", "Collecting variable font data... 58",
                  "Collecting variable font data.... 62", "Collecting variable font data..... 63",
                  "Collecting variable font data...... 63", "Collecting variable font data...... 65"}));
    // The names the tables refer to are in the name table.
    const TBytes fvar = exporter.Bytes("fvar");
    // In the first axis record the name ID follows the tag, three 4-byte values and the flags: 4 +
    // 12 + 2 = 18.
    EXPECT_EQ(exporter.Name(static_cast<int32_t>(U16(fvar, 16 + 18))), u"Weight");
    // The first instance begins behind the two axis records of 20 bytes, with its name ID in
    // front.
    EXPECT_EQ(exporter.Name(static_cast<int32_t>(U16(fvar, 16 + 40))), u"Thin");
    const TBytes stat = exporter.Bytes("STAT");
    // The third axis record starts at 20 + 16; its name ID follows the 4-byte tag.
    EXPECT_EQ(exporter.Name(static_cast<int32_t>(U16(stat, 20 + 16 + 4))), u"Italic");
    // Offset 18 holds the name used when all parts of a style name are elided.
    EXPECT_EQ(exporter.Name(static_cast<int32_t>(U16(stat, 18))), u"Regular");
    // The open font is not touched.
    EXPECT_EQ(Font().VariationAxes()->Used(), 2);
}

// The location is the copy's default master: the font's own, or another master made the default first
// (as the export of one instance does).
TEST_F(VariationExport, AStaticExportKeepsOnlyASTATCutToItsLocation) {
    struct TCase {
        double Weight;
        std::vector<std::string> Kept;
    };
    for (const TCase& c :
         {TCase{400, {"Regular", "Normal", "Roman"}}, TCase{900, {"Black", "Normal", "Roman"}}}) {
        // ForceDefault changes the open font, so each case starts from a new import.
        SetUp();
        TFontMaster* location = nullptr;
        for (TFontMaster* master : *Font().FontMasters()) {
            const TVariationAxis* weight = Font().VariationAxes()->FindByTag(Tag("wght"));
            const TVariationAxis* width = Font().VariationAxes()->FindByTag(Tag("wdth"));
            // Coordinates are kept in design space and converted to user values here; the
            // tolerance absorbs rounding. Width must be 100 as well, because masters of the same
            // weight may differ in width.
            if (std::abs(weight->DesignSpaceToUser(master->Coordinates()->Items(weight->LocationIndex())) -
                         c.Weight) < 1e-3 &&
                std::abs(width->DesignSpaceToUser(master->Coordinates()->Items(width->LocationIndex())) -
                         100) < 1e-3) {
                location = master;
            }
        }
        ASSERT_NE(location, nullptr) << c.Weight;
        // Must happen before Build, which takes the font over with its default master.
        Font().ForceDefault(location);
        TCustomTTFExportOptions options;
        options.ExportVar = TExportVar::evSingleInstance;
        TVariationTablesExporter exporter(Font(), options);
        exporter.Build();
        EXPECT_EQ(exporter.Tags(), (std::vector<std::string>{"STAT", "name"}));
        const TBytes stat = exporter.Bytes("STAT");
        EXPECT_EQ(U16(stat, 6), 3u); // every axis, none of them used now
        std::vector<std::string> values;
        // Reads the exporter's own container, where the values were cut down, and compares them in
        // their stored order.
        for (const TStatAxisValue* value : exporter.FontContainer()->StyleAttributes()->StatAxisValues) {
            values.push_back(Utf16ToUtf8(value->ValueNames.DefaultName()));
        }
        EXPECT_EQ(values, c.Kept) << c.Weight;
        EXPECT_EQ(U16(stat, 12), static_cast<uint32_t>(c.Kept.size()));
        // The names of the values kept are in the name table.
        const uint32_t first = 20 + 3 * 8 + U16(stat, 20 + 3 * 8);
        EXPECT_EQ(Utf16ToUtf8(exporter.Name(static_cast<int32_t>(U16(stat, first + 6)))), c.Kept[0]);
    }
}

// Both tables depend on the data, not on the option: without value maps there is no avar, and
// without a metric that differs between masters no MVAR.
TEST_F(VariationExport, AVariableFontWithoutValueMapsOrVaryingMetricsGetsNoAvarOrMVAR) {
    for (TVariationAxis* axis : *Font().VariationAxes()) {
        axis->AxisValueMaps.Clear();
    }
    for (TFontMaster* master : *Font().FontMasters()) {
        // Giving the other masters the default's metrics leaves nothing to vary; the default needs
        // no copy of itself.
        if (master != Font().FontMasters()->DefaultMaster()) {
            master->Metrics()->Assign(*Font().FontMasters()->DefaultMaster()->Metrics());
        }
    }
    // Called after the metrics were changed directly and before the exporter takes the font over.
    Font().FontMasters()->InvalidateInstance();
    TCustomTTFExportOptions options;
    TVariationTablesExporter exporter(Font(), options);
    exporter.Build();
    EXPECT_EQ(exporter.Tags(), (std::vector<std::string>{"STAT", "fvar", "gvar", "name"}));
}

TEST_F(VariationExport, AnAbortedExportStopsBeforeTheVariationTables) {
    TCustomTTFExportOptions options;
    TVariationTablesExporter exporter(Font(), options);
    // Abort is requested before Build starts, so the first check inside the variation step has to
    // notice it.
    exporter.Abort();
    EXPECT_THROW(exporter.Build(), ETTFExportAborted);
    // Build adds the name table before it calls the variation step, so that table alone remains
    // after the exception.
    EXPECT_EQ(exporter.Tags(), std::vector<std::string>{"name"});
}

} // namespace
} // namespace QM_UNITY_ID
