// Real glyphs: the blocks written from Cantarell Thin, Regular and ExtraBold (wght -1, 0, 1) through the
// glyph layer interpolator, read by fontTools' gvar decompiler with its IUP, give fontTools'
// VariationModel outlines and advances within 1 at 20 locations; and the blocks take at most 1.05 times
// the bytes of fontTools' own blocks built with iup_delta_optimize from the same model.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/var_tuples.h"
#include "outline/glyph_layers.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/master_fonts_fixture.h"
#include "support/python_oracle.h"
#include "variation/glyph_layer_interpolator.h"
#include "variation/glyph_variation_headers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// The arguments are the input path, the output path, the directory of variation_model_oracle and
// the three fonts, which must come in the order of the locations list. The first input line
// carries one wght peak per shared tuple; each later line is a glyph name and its block in hex,
// where a missing block means no variation. Four phantom points follow each master's outline
// points, all zero except the x of the second, which holds the advance, so the block must number
// them too. The output is one line: locations checked, worst difference, our bytes and fontTools'
// bytes.
const char* kCantarellBlocksOracle = R"(
import sys, os
import numpy
sys.path.insert(0, sys.argv[3])
from variation_model_oracle import glyph_contours
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import _g_v_a_r as g
from fontTools.ttLib.tables.TupleVariation import TupleVariation, compileSharedTuples
from fontTools.varLib.models import VariationModel, supportScalar
from fontTools.varLib.iup import iup_delta, iup_delta_optimize
from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
from fontTools.misc.roundTools import otRound
paths = sys.argv[4:7]
fonts = [TTFont(p) for p in paths]
locations = [{'wght': -1.0}, {}, {'wght': 1.0}]
model = VariationModel(locations)
lines = open(sys.argv[1]).read().splitlines()
shared = [{'wght': float(v)} for v in lines[0].split()[1:]]
out = open(sys.argv[2], 'w')
ours_total = theirs_total = 0
worst = 0.0
checked = 0
for line in lines[1:]:
    parts = line.split()
    name, hexdata = parts[0], (parts[1] if len(parts) > 1 else '')
    data = bytes.fromhex(hexdata)
    masters = []
    for f in fonts:
        contours = glyph_contours(f, name)
        pts = [(p[0], p[1]) for c in contours for p in c]
        aw = f['hmtx'][name][0]
        masters.append(pts + [(0, 0), (aw, 0), (0, 0), (0, 0)])
    ends, n = [], 0
    for c in glyph_contours(fonts[1], name):
        n += len(c); ends.append(n - 1)
    base = masters[1]
    variations = g.decompileGlyph_(len(base), shared, ['wght'], data) if data else []
    full = []
    for v in variations:
        d = v.coordinates
        if any(c is None for c in d):
            d = iup_delta(d, base, ends)
        full.append((v.axes, d))
    for i in range(20):
        loc = {'wght': -1.0 + 2.0 * i / 19}
        expected = list(model.interpolateFromMasters(loc, [numpy.array([c for p in m for c in p], dtype=float) for m in masters]))
        got = [c for p in base for c in p]
        for axes, d in full:
            s = supportScalar(loc, axes)
            for k, (dx, dy) in enumerate(d):
                got[2 * k] += s * dx
                got[2 * k + 1] += s * dy
        # Phantom points: compare the advance, pp2 - pp1.
        n2 = len(base) * 2
        for k in range(n2 - 8):
            worst = max(worst, abs(got[k] - expected[k]))
        worst = max(worst, abs((got[n2 - 6] - got[n2 - 8]) - (expected[n2 - 6] - expected[n2 - 8])))
        checked += 1
    ours_total += len(data)
    deltas = model.getDeltas([GlyphCoordinates(m) for m in masters])
    vs = []
    for support, delta in zip(model.supports[1:], deltas[1:]):
        delta = [(otRound(x), otRound(y)) for x, y in delta]
        if not any(x or y for x, y in delta):
            continue
        vs.append(TupleVariation(support, iup_delta_optimize(delta, base, ends, tolerance=0.5)))
    sharedTuples = compileSharedTuples(['wght'], vs)
    idx = {c: i for i, c in enumerate(sharedTuples)}
    theirs_total += len(g.compileGlyph_(vs, len(base), ['wght'], idx)) if vs else 0
out.write('%d %f %d %d\n' % (checked, worst, ours_total, theirs_total))
)";

TEST(GlyphVariationDataCantarell, FontToolsReadsOurBlocksAsTheModelAndTheyAreSmall) {
    TMasterFontsFixture fixture = LoadCantarellMastersFixture();
    ASSERT_NE(fixture.font, nullptr);
    std::vector<std::string> lines;
    // One list serves all glyphs, because a gvar block can name a shared tuple by its index in the
    // font-wide list. It is written out only after the loop, when no further SaveToStream call can
    // change it.
    TVarTuples shared;
    std::vector<std::string> glyphLines;
    int32_t written = 0;
    for (int32_t i = 0; i < fixture.font->Count(); ++i) {
        TGlyphContainer* glyph = fixture.font->Items(i);
        TGlyphLayers& layers = *glyph->Layers();
        TGlyphLayerInterpolator* interpolator = layers.GetInterpolator();
        // The null test has to come first, as a later condition uses the interpolator. The script
        // works with three masters and compares contour points, while gvar deltas of a composite
        // glyph move its components, so glyphs with components are left out.
        if (interpolator == nullptr || layers.Count() != 3 ||
            !interpolator->TupleVariationHeaders()->FullyCompatible() ||
            layers.MainOutline()->NumberOfComponentsElements() > 0) {
            continue;
        }
        TBytesStream stream;
        interpolator->TupleVariationHeaders()->SaveToStream(stream, shared, i);
        std::ostringstream line;
        line << Utf16ToUtf8(glyph->fName) << ' ';
        for (uint8_t b : stream.Bytes()) {
            static const char* digits = "0123456789abcdef";
            // The high half goes first, as bytes.fromhex expects: 0x0a becomes 0a.
            line << digits[b >> 4] << digits[b & 15];
        }
        glyphLines.push_back(line.str());
        // Glyphs with an empty block count too, since the script checks 20 locations for every
        // glyph line, with or without data.
        ++written;
    }
    std::ostringstream sharedLine;
    // The script drops the first word of this line and reads the rest as peaks, so "shared -1 1"
    // gives two tuples, at wght -1 and 1.
    sharedLine << "shared";
    for (const TVarTuple* tuple : shared) {
        sharedLine << ' ' << (*tuple)[0];
    }
    lines.push_back(sharedLine.str());
    lines.insert(lines.end(), glyphLines.begin(), glyphLines.end());
    // Without enough glyphs the later checks would prove little: zero glyphs give zero checks,
    // zero difference and zero bytes on both sides.
    ASSERT_GT(written, 100);

    std::string pattern = (std::filesystem::path(QM_TEST_BINARY_DIR) / "oracle_XXXXXX").string();
    // mkdtemp replaces the X letters inside the buffer, so dir can be made from pattern only after
    // this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir(pattern);
    {
        // The inner scope closes the file, and so flushes it, before the script opens it.
        std::ofstream in(dir / "in.txt");
        for (const std::string& l : lines) {
            in << l << '\n';
        }
    }
    const std::string supportDir =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "support").string();
    const TPythonRun run =
        RunPythonScriptUnchecked(kCantarellBlocksOracle,
                                 {(dir / "in.txt").string(), (dir / "out.txt").string(), supportDir,
                                  kCantarellThinPath, kCantarellRegularPath, kCantarellExtraBoldPath},
                                 {});
    ASSERT_TRUE(run.Failure.empty()) << run.Failure;
    std::istringstream out(ReadOracleFile(dir / "out.txt"));
    std::filesystem::remove_all(dir);
    int64_t checked = 0;
    double worst = 0;
    int64_t ours = 0;
    int64_t theirs = 0;
    // If the output is empty, checked stays 0 and the comparison with 20 * written fails, as
    // written is above 100 here.
    out >> checked >> worst >> ours >> theirs;
    EXPECT_EQ(checked, 20 * written);
    EXPECT_LE(worst, 1.0);
    // Both totals count glyph blocks alone, without the shared tuples. Against 10000 bytes from
    // fontTools, 10500 pass and 10501 fail.
    EXPECT_LE(static_cast<double>(ours), 1.05 * static_cast<double>(theirs)) << ours << " vs " << theirs;
    RecordProperty("our_bytes", std::to_string(ours));
    RecordProperty("fontTools_bytes", std::to_string(theirs));
}

} // namespace
} // namespace QM_UNITY_ID
