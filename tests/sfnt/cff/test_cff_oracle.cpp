// The CFF table judged by fontTools and OTS: every glyph of real and generated CFF fonts (Cantarell,
// DejaVu Sans redrawn as CFF at 2048 units per em, a CID-keyed copy of Cantarell with two Font DICTs
// and FDSelect format 3, a font of seac and flex charstrings) reads as fontTools draws it; the
// non-CID fonts, converted with their names and metrics and written again, pass ots-sanitize and read back in
// fontTools with the same glyph names, Top DICT names, outlines and widths.

#include "cff_test_support.h"
#include "sfnt/cff/cff_table.h"
#include "sfnt/cff/true_type_to_cff_converter.h"
#include "sfnt/sfnt_test_fonts.h"
#include "support/python_oracle.h"

#include "fontdata/names/localized_names.h"
#include "fontdata/records/font_data_types.h"
#include "fontdata/records/font_properties.h"
#include "fontdata/records/font_vocabulary.h"
#include "fontdata/records/global_metrics.h"
#include "outline/outline_metrics.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "sfnt/cmap/cmap_table.h"
#include "sfnt/font_header_tables.h"
#include "sfnt/metrics_tables.h"
#include "variation/base_layers.h"
#include "variation/named_instances.h"

#include <nlohmann/json.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// argv: "dump" FONT: per glyph (glyph order; CID fonts by index) the contours of
// CharStrings[g].draw(RecordingPen()), a closing point equal to the first dropped, and the components
// as glyph index and offset. "check" ORIGINAL OURS OUT FULLNAME FAMILYNAME: splices our CFF table into a copy
// of the original, saves it as OUT and compares glyph names, Top DICT names (FULLNAME, FAMILYNAME), outlines
// and widths, then the hb-shape extents of the cmap's characters; prints "equal" or the first difference.
constexpr const char* kCFFOracle = R"PY(
import sys, json
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.pens.recordingPen import RecordingPen

def outline(font, charstring):
    pen = RecordingPen()
    charstring.draw(pen)
    contours, components, cur = [], [], None
    def close():
        if cur is not None:
            if len(cur) > 1 and cur[-1][2] and cur[-1][:2] == cur[0][:2]:
                cur.pop()
            contours.append(cur)
    for op, args in pen.value:
        if op == 'moveTo':
            close()
            cur = [[args[0][0], args[0][1], 1]]
        elif op == 'lineTo':
            cur.append([args[0][0], args[0][1], 1])
        elif op == 'curveTo':
            cur += [[args[0][0], args[0][1], 0], [args[1][0], args[1][1], 0], [args[2][0], args[2][1], 1]]
        elif op in ('closePath', 'endPath'):
            close()
            cur = None
        elif op == 'addComponent':
            t = args[1]
            components.append([font.getGlyphID(args[0]), t[4], t[5]])
    close()
    return {'c': contours, 'k': components}

def glyphs(font):
    top = font['CFF '].cff.topDictIndex[0]
    return [outline(font, top.CharStrings[name]) for name in font.getGlyphOrder()]

if sys.argv[1] == 'dump':
    font = TTFont(sys.argv[2])
    print(json.dumps(glyphs(font)))
elif sys.argv[1] == 'info':
    font = TTFont(sys.argv[2])
    name, os2, post, head = font['name'], font['OS/2'], font['post'], font['head']
    info = {k: name.getDebugName(i) or '' for k, i in (('ps', 6), ('full', 4), ('family', 1), ('subfamily', 2),
                                                      ('copyright', 0))}
    info.update(revision=round(head.fontRevision * 65536), weight=os2.usWeightClass, selection=os2.fsSelection,
                panose=[os2.panose.bFamilyType, os2.panose.bProportion], avg=os2.xAvgCharWidth,
                underline=[post.underlinePosition, post.underlineThickness], italic=post.italicAngle,
                bbox=[head.xMin, head.yMin, head.xMax, head.yMax])
    print(json.dumps(info))
else:
    original = TTFont(sys.argv[2], recalcBBoxes=False, recalcTimestamp=False)
    raw = DefaultTable('CFF ')
    raw.data = open(sys.argv[3], 'rb').read()
    original['CFF '] = raw
    original.save(sys.argv[4])
    ours = TTFont(sys.argv[4])
    source = TTFont(sys.argv[2])
    top = ours['CFF '].cff.topDictIndex[0]
    if list(top.charset) != source.getGlyphOrder():
        print('glyph names differ')
        sys.exit(0)
    if getattr(top, 'FullName', '') != sys.argv[5] or getattr(top, 'FamilyName', '') != sys.argv[6]:
        print('Top DICT names differ')
        sys.exit(0)
    # The writer leaves out lines of length 0: an on-curve point repeating the point before it.
    def without_repeats(g):
        return {'c': [[p for i, p in enumerate(c) if i == 0 or not p[2] or p != c[i - 1]] for c in g['c']],
                'k': g['k']}
    a = [without_repeats(g) for g in glyphs(source)]
    b = [without_repeats(g) for g in glyphs(ours)]
    hmtx = source['hmtx']
    for i, name in enumerate(source.getGlyphOrder()):
        if a[i] != b[i]:
            print('outline of', name, 'differs')
            sys.exit(0)
        cs = top.CharStrings[name]
        cs.draw(RecordingPen())
        if cs.width != hmtx[name][0]:
            print('width of', name, 'differs:', cs.width, hmtx[name][0])
            sys.exit(0)
    # HarfBuzz draws the glyphs of the cmap's characters with the same extents.
    import subprocess, tempfile
    text = ''.join(chr(c) for c in sorted(source.getBestCmap()) if c > 32 and not 0xD800 <= c < 0xE000)
    with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.txt') as f:
        f.write(text)
        f.flush()
        shaped = [subprocess.run(['hb-shape', '--show-extents', '--no-glyph-names', '--text-file', f.name, font],
                                 capture_output=True, text=True, check=True).stdout for font in (sys.argv[2], sys.argv[4])]
    if shaped[0] != shaped[1]:
        print('hb-shape extents differ')
        sys.exit(0)
    print('equal')
)PY";

// Compares the CFF reader and writer with fontTools, FreeType and OTS on whole fonts. A fixture
// becomes a font file through FixturePath, TReadFont loads its CFF and cmap tables, and the tests
// draw its glyphs into the layers of a TLayerFont. The two reading tests compare those outlines
// point by point with the other library's. The writing test goes on to fill in names and metrics,
// converts and saves the table, and leaves the verdict to the Python script and ots-sanitize.
// Built fonts live in the test's scratch folder, which must outlast every use of the path.
struct TFixtureFont {
    std::string name;
    std::vector<std::string> build; // cff_fixture_fonts.py arguments before OUT / after it; empty: installed
    std::string source;
};

// The font file of a fixture: installed, or built into aFolder.
std::string FixturePath(const TFixtureFont& aFont, const TScratchFolder& aFolder) {
    // An installed font is used in place; nothing is copied into the folder.
    if (aFont.build.empty()) {
        return aFont.source;
    }
    const std::string out = (aFolder.Path() / (aFont.name + ".otf")).string();
    // The script takes a mode, the output path and, if the fixture has one, a source font.
    // CantarellCID passes "cid", the path of CantarellCID.otf and the Cantarell path; SeacFlex has
    // no source and passes two arguments.
    std::vector<std::string> args = {aFont.build[0], out};
    if (!aFont.source.empty()) {
        args.push_back(aFont.source);
    }
    RunPythonFile(CFFFixtureScript(), args);
    return out;
}

uint32_t HeadUnitsPerEm(const std::vector<uint8_t>& aFile) {
    // unitsPerEm is the two-byte field at offset 18 of the head table.
    return BigEndianAt(FontTableBytes(aFile, "head"), 18, 2);
}

// A contour without repeated on-curve points (lines of length 0) and without a closing point equal to
// the first: the form in which FreeType and we can be compared.
std::vector<TPlainPoint> Normalised(const std::vector<TPlainPoint>& aContour) {
    std::vector<TPlainPoint> out;
    for (const TPlainPoint& p : aContour) {
        // A point is dropped only if it and the last kept point are both on the curve and equal.
        // Control points stay even where they coincide with a neighbour, since they belong to a
        // curve. For example, on-curve points (0,0), (5,0), (5,0), (5,9) become (0,0), (5,0),
        // (5,9).
        if (!(p.on && !out.empty() && out.back().on && out.back().x == p.x && out.back().y == p.y)) {
            out.push_back(p);
        }
    }
    // Runs after the loop, when repeats at the end have already shrunk to one point, so a single
    // pop is enough. The size check keeps a contour of one point from being compared with itself
    // and emptied.
    if (out.size() > 1 && out.front().on && out.back().on && out.front().x == out.back().x &&
        out.front().y == out.back().y) {
        out.pop_back();
    }
    return out;
}

// The contours of FT_Outline_Decompose, in font units.
struct TFreeTypeOutline {
    std::vector<std::vector<TPlainPoint>> contours;
    // Set if FreeType reports a quadratic segment. CFF charstrings have only lines and cubic
    // curves, so the test expects it to stay false.
    bool quadratic = false;

    // FreeType passes the caller's pointer through as void*, so the last argument of
    // FT_Outline_Decompose must be a TFreeTypeOutline.
    static TFreeTypeOutline& Of(void* aUser) { return *static_cast<TFreeTypeOutline*>(aUser); }
    static int MoveTo(const FT_Vector* to, void* user) {
        Of(user).contours.push_back({{double(to->x), double(to->y), true}});
        // As in the other callbacks, 0 means success; any other value would make
        // FT_Outline_Decompose stop and return it.
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        // back() relies on FreeType opening each contour with a move, so there is already a
        // contour to extend.
        Of(user).contours.back().push_back({double(to->x), double(to->y), true});
        return 0;
    }
    static int ConicTo(const FT_Vector*, const FT_Vector*, void* user) {
        Of(user).quadratic = true;
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        // The curve's start is the last point stored, so only two control points and the end are
        // added, the same order in which our own outlines list a cubic.
        auto& contour = Of(user).contours.back();
        contour.push_back({double(c1->x), double(c1->y), false});
        contour.push_back({double(c2->x), double(c2->y), false});
        contour.push_back({double(to->x), double(to->y), true});
        return 0;
    }
};

// The font's CFF table read by us, with its cmap for accented glyphs.
struct TReadFont {
    explicit TReadFont(const std::string& aPath) : file(ReadFileBytes(aPath)) {
        const std::vector<uint8_t> cff = FontTableBytes(file, "CFF ");
        // The value comes from the head table, not from the CFF bytes, and is set first so that it
        // is in place for the load and for the later outline calls.
        table.fUnitsPerEm = static_cast<int32_t>(HeadUnitsPerEm(file));
        TBytesStream cffStream(cff);
        table.LoadFromStream(cffStream);
        const std::vector<uint8_t> cmapBytes = FontTableBytes(file, "cmap");
        // A font without a cmap leaves the member as constructed; the tests still pass it to
        // GetGlyphOutlines.
        if (!cmapBytes.empty()) {
            TBytesStream cmapStream(cmapBytes);
            cmap.LoadFromStream(cmapStream);
        }
    }

    // Kept because the writing test later takes hhea, hmtx and head from the same bytes.
    std::vector<uint8_t> file;
    TTableCFF table{Tag("CFF ")};
    TTableCmap cmap{Tag("cmap")};
};

// Three empty classes rather than one, because each test is instantiated with its own list of
// fonts.
class CFFRead : public ::testing::TestWithParam<TFixtureFont> {};
class CFFWrite : public ::testing::TestWithParam<TFixtureFont> {};
class CFFFreeType : public ::testing::TestWithParam<TFixtureFont> {};

TEST_P(CFFRead, EveryGlyphReadsAsFontToolsDrawsIt) {
    TScratchFolder folder;
    const std::string path = FixturePath(GetParam(), folder);
    // An array indexed by glyph. "c" holds the contours as lists of [x, y, on-curve flag], and "k"
    // holds the components as [glyph index, dx, dy].
    const nlohmann::json expected = nlohmann::json::parse(RunPythonScript(kCFFOracle, {"dump", path}));
    TReadFont font(path);
    // This has to be an ASSERT: the loop below indexes expected with our glyph numbers.
    ASSERT_EQ(font.table.GlyphCount(), static_cast<int32_t>(expected.size()));
    TLayerFont layers(font.table.GlyphCount());
    int32_t failures = 0;
    // Stops after five differing glyphs, so that one general error does not print the whole font.
    for (int32_t g = 0; g < font.table.GlyphCount() && failures < 5; ++g) {
        font.table.GetGlyphOutlines(g, &font.cmap, layers.Layer(g));
        const TPlainOutline ours = PlainOutline(*layers.Layer(g));
        const nlohmann::json& theirs = expected[static_cast<size_t>(g)];
        // Equal counts come first, and the loops below run only while same holds, so no index goes
        // past the end of the shorter side.
        bool same =
            ours.contours.size() == theirs["c"].size() && ours.components.size() == theirs["k"].size();
        for (size_t c = 0; same && c < ours.contours.size(); ++c) {
            const nlohmann::json& contour = theirs["c"][c];
            same = ours.contours[c].size() == contour.size();
            for (size_t k = 0; same && k < contour.size(); ++k) {
                const TPlainPoint& p = ours.contours[c][k];
                // Coordinates may be fractional and pass through JSON text, hence a small
                // tolerance; the on-curve flag must match exactly.
                same = std::fabs(p.x - contour[k][0].get<double>()) < 1e-6 &&
                       std::fabs(p.y - contour[k][1].get<double>()) < 1e-6 &&
                       p.on == (contour[k][2].get<int>() != 0);
            }
        }
        for (size_t k = 0; same && k < ours.components.size(); ++k) {
            const nlohmann::json& component = theirs["k"][k];
            // Component glyphs and offsets are compared without a tolerance.
            same = ours.components[k].glyph == component[0].get<int32_t>() &&
                   ours.components[k].dx == component[1].get<double>() &&
                   ours.components[k].dy == component[2].get<double>();
        }
        if (!same) {
            ++failures;
            ADD_FAILURE() << GetParam().name << ": glyph " << g << " differs from " << theirs.dump();
        }
    }
}

// FreeType's outlines (FT_LOAD_NO_SCALE) are rounded to font units and leave out lines of length 0 and
// contours of a lone moveto.
TEST_P(CFFFreeType, EveryGlyphReadsAsFreeTypeDecomposesIt) {
    TScratchFolder folder;
    const std::string path = FixturePath(GetParam(), folder);
    TReadFont font(path);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
    ASSERT_EQ(font.table.GlyphCount(), face->num_glyphs);
    TLayerFont layers(font.table.GlyphCount());
    // The two zeros are shift and delta: no scaling and no offset, so the callbacks receive the
    // coordinates as they are stored.
    const FT_Outline_Funcs funcs = {TFreeTypeOutline::MoveTo,
                                    TFreeTypeOutline::LineTo,
                                    TFreeTypeOutline::ConicTo,
                                    TFreeTypeOutline::CubicTo,
                                    0,
                                    0};
    int32_t failures = 0;
    for (int32_t g = 0; g < font.table.GlyphCount() && failures < 5; ++g) {
        // The face has one glyph slot that each load overwrites, so the outline must be decomposed
        // before the next glyph is loaded.
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE), 0) << g;
        TFreeTypeOutline theirs;
        ASSERT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &theirs), 0);
        EXPECT_FALSE(theirs.quadratic);
        font.table.GetGlyphOutlines(g, &font.cmap, layers.Layer(g));
        TPlainOutline ours = PlainOutline(*layers.Layer(g));
        // A moveto that draws nothing is a contour of one point for us (and fontTools), none for FreeType.
        std::erase_if(ours.contours, [](const std::vector<TPlainPoint>& c) { return c.size() == 1; });
        bool same = ours.contours.size() == theirs.contours.size();
        for (size_t c = 0; same && c < ours.contours.size(); ++c) {
            // Both sides are normalised, so it does not matter which of them repeats a point or
            // writes out the closing one.
            const std::vector<TPlainPoint> a = Normalised(ours.contours[c]);
            const std::vector<TPlainPoint> b = Normalised(theirs.contours[c]);
            same = a.size() == b.size();
            for (size_t k = 0; same && k < a.size(); ++k) {
                // Half a unit covers the rounding: 10.4 may arrive as 10, and 10.5 as 10 or 11,
                // and both pass. A whole unit of difference still fails.
                same = std::fabs(a[k].x - b[k].x) <= 0.5 && std::fabs(a[k].y - b[k].y) <= 0.5 &&
                       a[k].on == b[k].on;
            }
        }
        if (!same) {
            ++failures;
            ADD_FAILURE() << GetParam().name << ": glyph " << g << " differs from FreeType's outline";
        }
    }
    // The face goes first, because closing the library also destroys the faces it still owns.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_P(CFFWrite, WrittenAgainPassesOTSAndReadsBackInFontTools) {
    TScratchFolder folder;
    const std::string path = FixturePath(GetParam(), folder);
    TReadFont font(path);
    const int32_t count = font.table.GlyphCount();
    TLayerFont layers(count);
    // Advance widths from hmtx, as the importer takes them.
    const std::vector<uint8_t> hhea = FontTableBytes(font.file, "hhea");
    const std::vector<uint8_t> hmtx = FontTableBytes(font.file, "hmtx");
    // The number of full advance and side bearing records in hmtx, which can be smaller than the
    // number of glyphs.
    const int32_t metrics =
        static_cast<int32_t>(BigEndianAt(hhea, kHheaLayout.OffsetOf(u"numberOfHMetrics"), 2));
    for (int32_t g = 0; g < count; ++g) {
        font.table.GetGlyphOutlines(g, &font.cmap, layers.Layer(g));
        layers.font->Items(g)->fName = font.table.GetGlyphName(g);
        // Glyphs past the last full record share its advance. With 3 records of 4 bytes, glyph 5
        // uses record 2 and reads the two bytes at offset 8.
        layers.Layer(g)->Metrics()->InitAW(
            BigEndianAt(hmtx, kLongHorMetricLayout.Size * static_cast<size_t>(std::min(g, metrics - 1)), 2));
    }
    // Names and metrics as the importer takes them from the other tables (fontTools reads them here), then
    // the exporter's conversion.
    const nlohmann::json info = nlohmann::json::parse(RunPythonScript(kCFFOracle, {"info", path}));
    TFontContainer& target = *layers.font;
    auto text = [&](const char* aKey) { return Utf8ToUtf16(info[aKey].get<std::string>()); };
    TVarInstance& instance = *target.GetDefaultVarInstance();
    instance.fNamePostScript.SetDefaultName(text("ps"));
    instance.fNameFullFontName.SetDefaultName(text("full"));
    instance.fNameFontFamily.SetDefaultName(text("family"));
    instance.fNameFontSubfamily.SetDefaultName(text("subfamily"));
    instance.fWeightClass = info["weight"].get<int32_t>();
    instance.fSelection = info["selection"].get<uint32_t>();
    instance.fPanose.FamilyType = info["panose"][0].get<uint8_t>();
    instance.fPanose.Proportion = info["panose"][1].get<uint8_t>();
    TGlobalMetrics& global = *target.GlobalMetrics();
    global.NameCopyright().SetDefaultName(text("copyright"));
    const uint32_t revision = info["revision"].get<uint32_t>();
    // The script gives the revision as a 16.16 number. For 2.5 that is 163840, or 0x28000: the low
    // half 0x8000 is the fraction, and the high half 2 is the whole part.
    global.fFontRevision =
        TFixedRec{static_cast<uint16_t>(revision & 0xFFFF), static_cast<int16_t>(revision >> 16)};
    global.fUnitsPerEm = static_cast<int32_t>(HeadUnitsPerEm(font.file));
    TFontMaster* master = target.FontMasters()->DefaultMaster();
    // The script lists the post table's underline position first and its thickness second.
    master->Metrics()->f_undo = info["underline"][0].get<int32_t>();
    master->Metrics()->f_unds = info["underline"][1].get<int32_t>();
    master->MetricsEx()->fItalicAngle = info["italic"].get<double>();
    TCalculatedProperties properties;
    properties.AvgCharWidth = info["avg"].get<int32_t>();
    const auto& box = info["bbox"];
    // The order is xMin, yMin, xMax, yMax, as the script lists the head table's box.
    properties.BoundingBoxInfo.BoundingBox =
        TDoubleRect{box[0].get<double>(), box[1].get<double>(), box[2].get<double>(), box[3].get<double>()};
    TTableCFF written(Tag("CFF "));
    // The converter reads the container, the master and the calculated properties, so all the
    // assignments above must come before this line.
    TTrueTypeToCFFConverter(&target, master, properties, &written).Convert();
    // The expected full name is cut to 26 characters first and cleaned afterwards, so a character
    // removed in cleaning shortens the result and does not pull in the 27th. The family name is
    // only cleaned.
    const std::string fullName = Utf16ToUtf8(CleanPrintableText(text("full").substr(0, 26)));
    const std::string familyName = Utf16ToUtf8(CleanPrintableText(text("family")));
    TMemoryStream ours;
    written.SaveToStream(ours);
    WriteFileBytes(folder.Path() / "cff.bin", ours.ToBytes());
    const std::filesystem::path spliced = folder.Path() / "spliced.otf";
    // The script ends normally even when it finds a difference, so its printed text is the
    // verdict; on failure the message shows the first difference. This call also creates
    // spliced.otf, which the OTS run below needs.
    EXPECT_EQ(RunPythonScript(kCFFOracle, {"check", path, (folder.Path() / "cff.bin").string(),
                                           spliced.string(), fullName, familyName}),
              "equal\n");
    // The paths are quoted for the shell, and both output streams go to ots.txt, whose text is
    // shown if the exit status is not 0.
    const std::string ots = "ots-sanitize '" + spliced.string() + "' '" +
                            (folder.Path() / "out.otf").string() + "' > '" +
                            (folder.Path() / "ots.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(ots.c_str()), 0) << ReadOracleFile(folder.Path() / "ots.txt");
    // Our own reader gets the glyph count and names back.
    TTableCFF back(Tag("CFF "));
    // Saving left the stream at its end, so it has to go back to the start of the table.
    ours.SetPosition(0);
    back.LoadFromStream(ours);
    ASSERT_EQ(back.GlyphCount(), count);
    // The last name is a good probe: a name lost or added earlier in the charset would shift it.
    EXPECT_EQ(back.GetGlyphName(count - 1), font.table.GetGlyphName(count - 1));
}

std::string FixtureName(const ::testing::TestParamInfo<TFixtureFont>& info) {
    // GoogleTest accepts only letters, digits and underscores here, and names must be unique
    // within a suite. FixturePath uses the same name for the built file.
    return info.param.name;
}

// The empty build list makes FixturePath return the installed file.
const TFixtureFont kCantarell{"CantarellRegular", {}, kCantarellRegularPath};
const TFixtureFont kDejaVuSansCFF{"DejaVuSansCFF", {"dejavu"}, kDejaVuSansPath};

// Only this suite includes the seac font. The names come out as, for example,
// Fonts/CFFRead.EveryGlyphReadsAsFontToolsDrawsIt/CantarellCID.
INSTANTIATE_TEST_SUITE_P(Fonts, CFFRead,
                         ::testing::Values(kCantarell, kDejaVuSansCFF,
                                           TFixtureFont{"CantarellCID", {"cid"}, kCantarellRegularPath},
                                           TFixtureFont{"SeacFlex", {"seacflex"}, ""}),
                         FixtureName);
// FreeType makes one outline of an accented glyph's parts, so the seac font is left to fontTools.
INSTANTIATE_TEST_SUITE_P(Fonts, CFFFreeType,
                         ::testing::Values(kCantarell, kDejaVuSansCFF,
                                           TFixtureFont{"CantarellCID", {"cid"}, kCantarellRegularPath}),
                         FixtureName);
// CID-keyed fonts are never written, and the writer leaves accented (seac) glyphs to the exporter.
INSTANTIATE_TEST_SUITE_P(Fonts, CFFWrite, ::testing::Values(kCantarell, kDejaVuSansCFF), FixtureName);

} // namespace
} // namespace QM_UNITY_ID
