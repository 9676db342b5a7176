// glyf records of real fonts against fontTools: every record read by LoadFromGlyfStream at fontTools'
// loca offsets holds what Glyph.expand finds; written while the glyph loads (the file's box, hinting on,
// overlap off) it is the record Glyph.compile(recalcBBoxes=False) makes, up to fontTools' way of writing
// two equal flags; after a change the box is recalcBounds' (a composite's contains it and is at most a
// unit larger, as ours is made integer outwards and fontTools' is rounded); the composites' WOFF2 records
// are the compositeStream of WOFF2GlyfTable.transform; and a font whose glyf table is made of our records
// passes ots-sanitize. One fontTools run per font serves all the tests of that font.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fuzz/fuzz_reader_support.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "outline/composite_member.h"
#include "outline/glyf_records.h"
#include "outline/outline_base.h"
#include "outline/outline_element_list.h"
#include "outline/outline_elements.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "support/font_outline_fixture.h"
#include "support/glyf_font_fixture.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;
using qm::testing::Hex;
using qm::testing::TGlyfFontFixture;

namespace QM_UNITY_ID {
namespace {

// OracleFont compares paths with this one to leave out the WOFF2 stream, so this font can serve
// the tests of the glyf records but not those of the composite stream.
constexpr char kDejaVuSerifPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Input lines "FONT WOFF2": the font, and 1 when the WOFF2 composite stream is wanted.
constexpr const char* kGlyfRecordsOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.woff2 import WOFF2GlyfTable
from fontTools.misc.fixedTools import floatToFixedToFloat
out = open(sys.argv[2], 'w')
w = out.write
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    font = TTFont(f[0])
    order = font.getGlyphOrder()
    raw = font.reader['glyf']
    loca = font['loca']
    glyf = font['glyf']
    w('loca %s\n' % ' '.join(str(loca[i]) for i in range(len(order) + 1)))
    w('glyf %s\n' % raw.hex())
    for gid, name in enumerate(order):
        g = glyf[name]
        g.expand(glyf)
        w('g %s %d\n' % (name, g.numberOfContours))
        if g.numberOfContours > 0:
            coords, ends, flags = g.getCoordinates(glyf)
            w('e %s\n' % ' '.join(str(e) for e in ends))
            w('p %s\n' % ' '.join('%d %d %d' % (x, y, fl & 1) for (x, y), fl in zip(coords, flags)))
        elif g.isComposite():
            for c in g.components:
                t = getattr(c, 'transform', [[1, 0], [0, 1]])
                t = [floatToFixedToFloat(v, 14) for v in (t[0][0], t[0][1], t[1][0], t[1][1])]
                matched = hasattr(c, 'firstPt')
                a, b = (c.firstPt, c.secondPt) if matched else (c.x, c.y)
                w('c %d %d %d %d %d %r %r %r %r\n' % (font.getGlyphID(c.glyphName), matched, a, b, c.flags, *t))
        if hasattr(g, 'program'):
            w('i %s\n' % g.program.getBytecode().hex())
        if g.numberOfContours != 0:
            w('w %s\n' % g.compile(glyf, recalcBBoxes=False).hex())
            g.recalcBounds(glyf)
            w('b %d %d %d %d\n' % (g.xMin, g.yMin, g.xMax, g.yMax))
    if f[1] == '1':
        t = WOFF2GlyfTable()
        t.decompile(raw, font)
        t.transform(font)
        w('woff2 %s\n' % t.compositeStream.hex())
    w('end\n')
)PY";

// One "c" line of the oracle. The script gives a component without a transform the identity, 1 0 0
// 1, and prints each value with %r, so the double read back here is the very one Python held.
struct TOracleComponent {
    int32_t GlyphId = 0;
    // Chooses the meaning of A and B: true when the component is placed by matching two points,
    // false when it is placed by an offset.
    bool Matched = false;
    int32_t A = 0, B = 0; // offsets, or the two point numbers
    uint16_t Flags = 0;
    std::array<double, 4> Transform{}; // xx, xy (scale01), yx (scale10), yy
};

// What the oracle's lines from one "g" line to the next say of a glyph. Contours decides which
// members are filled: above 0 Ends and Points, at -1 Components. An empty glyph has no "w" or "b"
// line, so Compiled stays empty and Box stays zero.
struct TOracleGlyph {
    std::string Name;
    int32_t Contours = 0;
    // The index of each contour's last point, counted through the whole glyph: contours of 4 and 3
    // points give 3 and 6.
    std::vector<int32_t> Ends;
    std::vector<int32_t> Points; // x y on ...
    std::vector<TOracleComponent> Components;
    std::vector<uint8_t> Program;
    // Compiled before the script calls recalcBounds, so its header still has the box stored in the
    // font. The recalculated box is in Box alone.
    std::vector<uint8_t> Compiled;
    std::array<int32_t, 4> Box{};
};

// Everything one oracle run says of a font. Glyphs is in glyph order, so an index into it is the
// glyph ID.
struct TOracleFont {
    std::vector<uint8_t> Glyf;
    // Offsets into Glyf, one more than there are glyphs, as glyph i lies between entries i and i +
    // 1. The tests check that count before they index anything by glyph.
    std::vector<int64_t> Loca;
    std::vector<TOracleGlyph> Glyphs;
    std::vector<uint8_t> CompositeStream;
    // Set by the "end" line, the last thing the script writes; output cut off by a Python error
    // leaves it false.
    bool Complete = false;
};

// Reads up to the end of the line or the first word that is not a number. T has to be a real
// number type: with a byte type the stream would extract characters instead.
template <class T> std::vector<T> NumbersOf(std::istringstream& aLine) {
    std::vector<T> values;
    for (T v; aLine >> v;) {
        values.push_back(v);
    }
    return values;
}

// The lines depend on their order: "e", "p", "c", "i", "w" and "b" belong to the last "g" line
// before them, and are passed over when there has been none.
TOracleFont ParseOracleFont(const std::vector<std::string>& aLines) {
    TOracleFont font;
    for (const std::string& line : aLines) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        // Looked up anew for each line, as adding a glyph can move the vector's storage and leave
        // an older pointer dangling.
        TOracleGlyph* glyph = font.Glyphs.empty() ? nullptr : &font.Glyphs.back();
        std::string hex;
        if (kind == "loca") {
            font.Loca = NumbersOf<int64_t>(s);
        } else if (kind == "glyf") {
            s >> hex;
            font.Glyf = Hex(hex);
        } else if (kind == "g") {
            TOracleGlyph g;
            s >> g.Name >> g.Contours;
            font.Glyphs.push_back(std::move(g));
        } else if (kind == "e" && glyph) {
            glyph->Ends = NumbersOf<int32_t>(s);
        } else if (kind == "p" && glyph) {
            glyph->Points = NumbersOf<int32_t>(s);
        } else if (kind == "c" && glyph) {
            TOracleComponent c;
            // The script prints the Python bool with %d, so it arrives as 1 or 0.
            int32_t matched = 0;
            s >> c.GlyphId >> matched >> c.A >> c.B >> c.Flags >> c.Transform[0] >> c.Transform[1] >>
                c.Transform[2] >> c.Transform[3];
            c.Matched = matched != 0;
            glyph->Components.push_back(c);
        } else if (kind == "i" && glyph) {
            s >> hex;
            glyph->Program = Hex(hex);
        } else if (kind == "w" && glyph) {
            s >> hex;
            glyph->Compiled = Hex(hex);
        } else if (kind == "b" && glyph) {
            s >> glyph->Box[0] >> glyph->Box[1] >> glyph->Box[2] >> glyph->Box[3];
        } else if (kind == "woff2") {
            s >> hex;
            font.CompositeStream = Hex(hex);
        } else if (kind == "end") {
            font.Complete = true;
        }
    }
    return font;
}

// fontTools' view of the font, one run per font and test binary; a failed run fails every test that asks.
const TOracleFont& OracleFont(const std::string& aPath) {
    // Both maps last as long as the process. A std::map does not move its elements when others are
    // added, so the reference returned for one font stays valid while further fonts are parsed.
    static std::map<std::string, std::unique_ptr<qm::testing::TCachedPythonOracle>> runs;
    static std::map<std::string, TOracleFont> parsed;
    auto& run = runs[aPath];
    if (!run) {
        // The second word of the input line. The script builds the WOFF2 stream only for "1", and
        // a font run with "0" has an empty CompositeStream.
        const bool woff2 = aPath != kDejaVuSerifPath;
        run = std::make_unique<qm::testing::TCachedPythonOracle>(
            kGlyfRecordsOracle, std::vector<std::string>{aPath + (woff2 ? " 1" : " 0")});
    }
    // Asked for before the parsed fonts are searched, so each test goes through the run itself and
    // not just the first one to need the font.
    const std::vector<std::string>& lines = run->Lines();
    auto found = parsed.find(aPath);
    if (found == parsed.end()) {
        found = parsed.emplace(aPath, ParseOracleFont(lines)).first;
    }
    return found->second;
}

// Gives the writer a fresh memory stream and returns all it wrote; a writer that writes nothing
// gives an empty vector.
std::vector<uint8_t> Written(const std::function<void(TStream&)>& aWrite) {
    TMemoryStream stream;
    aWrite(stream);
    return stream.ToBytes();
}

std::vector<uint8_t> InstructionBytes(TOutlineBase& aOutline) {
    return aOutline.InstructionStream().ToBytes();
}

// Empty when the outline holds what fontTools read, else what differs.
std::string CompareRead(TOutlineBase& aOutline, const TOracleGlyph& aOracle) {
    std::ostringstream s;
    // Does not return, so a difference found further down is added to the same message.
    if (InstructionBytes(aOutline) != aOracle.Program) {
        s << "instructions differ; ";
    }
    TOutlineElements& elements = aOutline.Elements();
    if (aOracle.Contours > 0) {
        // A simple glyph has one element per contour and no composite members. The equal counts
        // also make Ends[c] below a valid index.
        if (elements.OutlineComponents().Count() != 0 ||
            elements.Count() != static_cast<int32_t>(aOracle.Ends.size())) {
            s << elements.Count() << " elements, fontTools " << aOracle.Ends.size() << " contours";
            return s.str();
        }
        // Counts points through all contours without a restart, as fontTools numbers them. Point k
        // is at 3k, 3k + 1 and 3k + 2 of Points.
        int32_t k = 0;
        for (int32_t c = 0; c < elements.Count(); ++c) {
            const TContour& contour = elements.Items(c)->AsPath()->Contour();
            for (int32_t i = 0; i < contour.Count(); ++i, ++k) {
                const TTrueTypePoint& p = *contour.Items(i);
                // The bound is tested first, so a glyph with more points than fontTools found is
                // reported as a difference and not read past the end of Points.
                if (3 * k + 2 >= static_cast<int32_t>(aOracle.Points.size()) ||
                    p.Coordinate.X != aOracle.Points[3 * k] || p.Coordinate.Y != aOracle.Points[3 * k + 1] ||
                    p.OnCurve != (aOracle.Points[3 * k + 2] != 0)) {
                    s << "point " << k << " differs";
                    return s.str();
                }
            }
            // k is already one past the contour's last point. After a first contour of 4 points k
            // is 4, and the end to compare is 3.
            if (k - 1 != aOracle.Ends[c]) {
                s << "contour " << c << " ends at " << k - 1 << ", fontTools " << aOracle.Ends[c];
                return s.str();
            }
        }
        // Finds points that fontTools has after the last of ours, which the loop over our own
        // points cannot see.
        if (3 * k != static_cast<int32_t>(aOracle.Points.size())) {
            s << k << " points, fontTools " << aOracle.Points.size() / 3;
        }
    } else if (aOracle.Contours == -1) {
        TOutlineComponents& members = elements.OutlineComponents();
        // Each element of a composite has to be a member; an ordinary contour among them would
        // make the two counts differ.
        if (elements.Count() != members.Count() ||
            members.Count() != static_cast<int32_t>(aOracle.Components.size())) {
            s << elements.Count() << " elements, fontTools " << aOracle.Components.size() << " components";
            return s.str();
        }
        for (int32_t i = 0; i < members.Count(); ++i) {
            const TCompositeMember& m = *members.Items(i);
            const TOracleComponent& c = aOracle.Components[i];
            // Puts the flag word together again from the member's separate switches. It is
            // compared with the whole of c.Flags, so a bit set there outside these five counts as
            // a difference too.
            const uint16_t flags =
                (m.UseRound ? glyf_component_flags::ROUND_XY_TO_GRID : 0) |
                (m.UseMetrics ? glyf_component_flags::USE_MY_METRICS : 0) |
                (m.OverlapCompound ? glyf_component_flags::OVERLAP_COMPOUND : 0) |
                (m.ScaledComponentOffset ? glyf_component_flags::SCALED_COMPONENT_OFFSET : 0) |
                (m.UnscaledComponentOffset ? glyf_component_flags::UNSCALED_COMPONENT_OFFSET : 0);
            // A component placed by points must also have zero offsets. For one placed by an
            // offset the match numbers are not looked at.
            const bool placed = c.Matched ? (!m.AreXYValues && m.Match1 == c.A && m.Match2 == c.B &&
                                             m.offsetX == 0 && m.offsetY == 0)
                                          : (m.AreXYValues && m.offsetX == c.A && m.offsetY == c.B);
            // The scales are compared exactly, without a tolerance. They are multiples of 1/16384,
            // which binary floating point holds without rounding: 0.75 is 12288/16384.
            if (m.GlyphIndexOrg != c.GlyphId || !placed || flags != c.Flags || m.xScale != c.Transform[0] ||
                m.scale01 != c.Transform[1] || m.scale10 != c.Transform[2] || m.yScale != c.Transform[3]) {
                s << "component " << i << " differs";
                return s.str();
            }
        }
    } else if (elements.Count() != 0) {
        s << "an empty glyph has elements";
    }
    return s.str();
}

// The per-point flags of a simple record from aAt on, and where they end; empty when they run short.
std::vector<uint8_t> ExpandedFlags(const std::vector<uint8_t>& aRecord, size_t aAt, size_t aPoints,
                                   size_t& aEnd) {
    std::vector<uint8_t> flags;
    // Stops at the wanted number of points or at the end of the record, whichever comes first. A
    // last run is not cut, so the result can be longer than aPoints, and the comparison then sees
    // the extra flags.
    while (flags.size() < aPoints && aAt < aRecord.size()) {
        const uint8_t flag = aRecord[aAt++];
        // The byte after a repeated flag says how many more times it occurs: 0x09 followed by 3
        // stands for four flags of 0x01.
        size_t run = 1;
        if ((flag & glyf_point_flags::REPEAT_FLAG) && aAt < aRecord.size()) {
            run += aRecord[aAt++];
        }
        // The repeat bit is dropped because it tells how the flags are stored and nothing of the
        // point. Without this, 01 01 and 09 01, both two equal flags, would compare as different.
        flags.insert(flags.end(), run, static_cast<uint8_t>(flag & ~glyf_point_flags::REPEAT_FLAG));
    }
    aEnd = aAt;
    return flags;
}

// Empty when the simple records are equal but for how runs of flags are written, else what differs.
std::string CompareSimpleRecords(const std::vector<uint8_t>& aOurs, const std::vector<uint8_t>& aTheirs) {
    // The sizes must agree in spite of the two ways to write flags, as a pair of equal flags takes
    // two bytes either way. Equal sizes also let the ranges below be compared without a second
    // end.
    if (aOurs.size() != aTheirs.size()) {
        return "ours is " + std::to_string(aOurs.size()) + " bytes, fontTools' " +
               std::to_string(aTheirs.size());
    }
    if (aOurs.size() < 12) {
        return "short record";
    }
    // Positions are worked out from fontTools' record and used for both. The glyph must have at
    // least one contour, since the last end point is read just before endsAt.
    const size_t contours = static_cast<size_t>(aTheirs[0] << 8 | aTheirs[1]);
    // The header takes 10 bytes and each end point 2. With 2 contours the end points stop at 14; a
    // last end point of 7, in bytes 12 and 13, means 8 points. The instruction length is in bytes
    // 14 and 15, so with 3 bytes of instructions the flags start at 19.
    const size_t endsAt = 10 + 2 * contours;
    const size_t points = static_cast<size_t>(aTheirs[endsAt - 2] << 8 | aTheirs[endsAt - 1]) + 1;
    const size_t flagsAt = endsAt + 2 + static_cast<size_t>(aTheirs[endsAt] << 8 | aTheirs[endsAt + 1]);
    // Covers the two lengths that flagsAt was computed from, so once this passes the offset is
    // right for our record as well.
    if (!std::equal(aOurs.begin(), aOurs.begin() + static_cast<std::ptrdiff_t>(flagsAt), aTheirs.begin())) {
        return "header, end points or instructions differ";
    }
    size_t oursEnd = 0, theirsEnd = 0;
    if (ExpandedFlags(aOurs, flagsAt, points, oursEnd) !=
        ExpandedFlags(aTheirs, flagsAt, points, theirsEnd)) {
        return "the flags differ";
    }
    // What follows the flags is the x and then the y coordinates. The ends are compared first:
    // only when they are equal do the two remaining ranges have the same length.
    if (oursEnd != theirsEnd || !std::equal(aOurs.begin() + static_cast<std::ptrdiff_t>(oursEnd), aOurs.end(),
                                            aTheirs.begin() + static_cast<std::ptrdiff_t>(theirsEnd))) {
        return "the coordinates differ";
    }
    return {};
}

// The parameter is the path of the font. The tests share the cached oracle, but each builds its
// own fixture and so may change the glyphs it loads.
class GlyfRecordsOracle : public ::testing::TestWithParam<std::string> {
protected:
    // ASSERT macros need a function returning void, so these checks record a failure and go on.
    // That is why each test repeats the size check and returns: after a run without output there
    // are 0 offsets for 0 glyphs, where 1 would be needed.
    const TOracleFont& Oracle() {
        const TOracleFont& font = OracleFont(GetParam());
        EXPECT_TRUE(font.Complete);
        EXPECT_EQ(font.Loca.size(), font.Glyphs.size() + 1);
        return font;
    }
    // Glyph names for the messages of the writer.
    static void NameGlyphs(TGlyfFontFixture& aFixture, const TOracleFont& aOracle) {
        // Index i must be the same glyph on both sides, so this is called only after the sizes of
        // Loca and Glyphs have been checked.
        for (int32_t i = 0; i < aFixture.Font().Count(); ++i) {
            aFixture.Font().Items(i)->fName = Utf8ToUtf16(aOracle.Glyphs[i].Name);
        }
    }
};

TEST_P(GlyfRecordsOracle, ReadsEveryGlyphAsFontToolsExpands) {
    const TOracleFont& oracle = Oracle();
    if (oracle.Loca.size() != oracle.Glyphs.size() + 1) {
        return;
    }
    TGlyfFontFixture fixture(oracle.Glyf, oracle.Loca);
    // Read from the memory stream, then again through a stream of the general kind.
    qm::fuzz::TFuzzSpanStream plain(oracle.Glyf.data(), oracle.Glyf.size());
    // The first pass compares what the fixture's constructor loaded; the second loads all glyphs
    // again through the other stream before it compares.
    for (const bool memory : {true, false}) {
        if (!memory) {
            fixture.ReadAll(plain);
        }
        // Ten failures end a pass, which keeps a general fault from filling the log with thousands
        // of glyphs.
        int32_t failures = 0;
        for (int32_t i = 0; i < fixture.Font().Count() && failures < 10; ++i) {
            const std::string difference = CompareRead(fixture.Outline(i), oracle.Glyphs[i]);
            if (!difference.empty()) {
                ADD_FAILURE() << GetParam() << (memory ? "" : " (plain stream)") << " glyph " << i << " "
                              << oracle.Glyphs[i].Name << ": " << difference;
                ++failures;
            }
        }
    }
}

TEST_P(GlyfRecordsOracle, WritesWhileLoadingAsFontToolsCompiles) {
    const TOracleFont& oracle = Oracle();
    if (oracle.Loca.size() != oracle.Glyphs.size() + 1) {
        return;
    }
    // Finish is not called here. The outlines count as still loading, and the records are expected
    // to carry the box from the file, as fontTools' do with recalcBBoxes=False.
    TGlyfFontFixture fixture(oracle.Glyf, oracle.Loca);
    NameGlyphs(fixture, oracle);
    int32_t failures = 0;
    int32_t simple = 0, composite = 0;
    for (int32_t i = 0; i < fixture.Font().Count() && failures < 10; ++i) {
        const TOracleGlyph& g = oracle.Glyphs[i];
        const std::vector<uint8_t> ours =
            Written([&](TStream& s) { fixture.Outline(i).SaveToStreamTTF(s, false, true, false); });
        std::string difference;
        // Only simple glyphs have point flags, so only they need the tolerant comparison.
        // Composites must match byte for byte, and an empty glyph must write nothing, as its
        // Compiled is empty.
        if (g.Contours > 0) {
            ++simple;
            difference = CompareSimpleRecords(ours, g.Compiled);
        } else if (ours != g.Compiled) {
            ++composite;
            difference = "the records differ";
        } else {
            composite += g.Contours == -1;
        }
        if (!difference.empty()) {
            ADD_FAILURE() << GetParam() << " glyph " << i << " " << g.Name << ": " << difference;
            ++failures;
        }
    }
    // Show that the loop really met many glyphs of both kinds; with few or none the test would
    // otherwise pass without proving much. When ten failures have ended the loop early, these can
    // fail as a result.
    EXPECT_GT(simple, 1000);
    EXPECT_GT(composite, 1000);
}

// Once loaded and changed, the boxes are our own; the composites are now connected to their glyphs, and
// their records after the box stay fontTools'.
TEST_P(GlyfRecordsOracle, BoxesAfterAChangeAsFontToolsRecalculates) {
    const TOracleFont& oracle = Oracle();
    if (oracle.Loca.size() != oracle.Glyphs.size() + 1) {
        return;
    }
    TGlyfFontFixture fixture(oracle.Glyf, oracle.Loca);
    NameGlyphs(fixture, oracle);
    // Has to come before the glyphs are changed and written: a composite's box depends on the
    // glyphs it refers to, so these must be connected first.
    fixture.Finish();
    int32_t failures = 0;
    for (int32_t i = 0; i < fixture.Font().Count() && failures < 10; ++i) {
        const TOracleGlyph& g = oracle.Glyphs[i];
        // An empty glyph has no record, and so no header to take a box from.
        if (g.Contours == 0) {
            continue;
        }
        TOutlineBase& outline = fixture.Outline(i);
        // Makes the outline stop using the box that came from the file; without it the comparison
        // with the recalculated box would test the wrong numbers.
        outline.Changed();
        const std::vector<uint8_t> ours =
            Written([&](TStream& s) { outline.SaveToStreamTTF(s, false, true, false); });
        std::ostringstream s;
        // A new box takes the same room as the old one, so the length must not change. Equal
        // lengths are also what the comparison of the components below relies on.
        if (ours.size() != g.Compiled.size()) {
            s << "ours is " << ours.size() << " bytes, fontTools' " << g.Compiled.size();
        } else {
            TGlyfRecordHeader header;
            kGlyfRecordHeaderLayout.Load(ours, header);
            std::array<int32_t, 4> box{header.xMin, header.yMin, header.xMax, header.yMax};
            // Exact for simple glyphs, whose points are integers and leave nothing to round.
            if (g.Contours > 0 && box != g.Box) {
                s << "box differs";
            }
            if (g.Contours == -1) {
                // Each side is judged by itself. A left edge at 10.6 is 10 for us and 11 for
                // fontTools, and a right edge at 10.4 is 11 for us and 10 for fontTools; both
                // pass, being outside by one unit.
                const bool contains =
                    box[0] <= g.Box[0] && box[1] <= g.Box[1] && box[2] >= g.Box[2] && box[3] >= g.Box[3];
                const bool close = box[0] >= g.Box[0] - 1 && box[1] >= g.Box[1] - 1 &&
                                   box[2] <= g.Box[2] + 1 && box[3] <= g.Box[3] + 1;
                if (!contains || !close) {
                    s << "box differs";
                }
                // Starts after the header, which holds the contour count and the box, so the
                // components and any instructions have to be identical.
                if (!std::equal(ours.begin() + kGlyfRecordHeaderLayout.Size, ours.end(),
                                g.Compiled.begin() + kGlyfRecordHeaderLayout.Size)) {
                    s << "components differ";
                }
            }
            if (!s.str().empty()) {
                s << " (ours " << box[0] << ' ' << box[1] << ' ' << box[2] << ' ' << box[3] << ", fontTools "
                  << g.Box[0] << ' ' << g.Box[1] << ' ' << g.Box[2] << ' ' << g.Box[3] << ')';
            }
        }
        if (!s.str().empty()) {
            ADD_FAILURE() << GetParam() << " glyph " << i << " " << g.Name << ": " << s.str();
            ++failures;
        }
    }
}

// These are the fonts for which all tests of the suite run; each must have more than 1000 simple
// and more than 1000 composite glyphs to meet the counts asked for above.
INSTANTIATE_TEST_SUITE_P(Fonts, GlyfRecordsOracle,
                         ::testing::Values(qm::testing::kDejaVuSansPath, kDejaVuSerifPath,
                                           qm::testing::kNotoSansPath),
                         [](const ::testing::TestParamInfo<std::string>& aInfo) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite. Only the exact stems DejaVuSerif and
                             // DejaVuSans are recognised; "DejaVuSerif-Bold" would be cut to
                             // "DejaVuSerif-" and end as NotoSans. A further font therefore needs
                             // its own branch here.
                             return std::filesystem::path(aInfo.param).stem().string().substr(0, 12) ==
                                            "DejaVuSerif"
                                        ? std::string("DejaVuSerif")
                                    : std::filesystem::path(aInfo.param).stem().string() == "DejaVuSans"
                                        ? std::string("DejaVuSans")
                                        : std::string("NotoSans");
                         });

// A suite of its own, because its fonts must be ones for which OracleFont asks for the WOFF2
// stream.
class GlyfRecordsWoff2Oracle : public ::testing::TestWithParam<std::string> {};

TEST_P(GlyfRecordsWoff2Oracle, CompositeStreamAsFontToolsTransforms) {
    const TOracleFont& oracle = OracleFont(GetParam());
    ASSERT_TRUE(oracle.Complete);
    ASSERT_EQ(oracle.Loca.size(), oracle.Glyphs.size() + 1);
    TGlyfFontFixture fixture(oracle.Glyf, oracle.Loca);
    fixture.Finish();
    // One stream takes the composites of the whole font, one after the other in glyph order, as
    // compositeStream is a single run of bytes for the table. Simple and empty glyphs add nothing
    // to it.
    TMemoryStream stream;
    for (TGlyphContainer* glyph : fixture.Font()) {
        if (glyph->MainOutline()->GlyphType() == TGlyphType::gtComposite) {
            glyph->MainOutline()->SaveToStreamWoffComposite(stream);
        }
    }
    const std::vector<uint8_t> ours = stream.ToBytes();
    // Keeps two empty or nearly empty streams from passing as equal.
    EXPECT_GT(ours.size(), 10000u);
    ASSERT_EQ(ours.size(), oracle.CompositeStream.size());
    EXPECT_TRUE(ours == oracle.CompositeStream);
}

INSTANTIATE_TEST_SUITE_P(Fonts, GlyfRecordsWoff2Oracle,
                         ::testing::Values(qm::testing::kDejaVuSansPath, qm::testing::kNotoSansPath),
                         [](const ::testing::TestParamInfo<std::string>& aInfo) {
                             return std::filesystem::path(aInfo.param).stem().string() == "DejaVuSans"
                                        ? std::string("DejaVuSans")
                                        : std::string("NotoSans");
                         });

// The font with every glyf record replaced by ours (boxes our own, written after a change), put back by
// fontTools without recomputing boxes, then judged by ots-sanitize.
constexpr const char* kGlyfReplacedOtsOracle = R"PY(
import struct, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph
font_path, records_path, out_path = sys.argv[1:4]
font = TTFont(font_path, recalcBBoxes=False)
glyf = font['glyf']
data = open(records_path, 'rb').read()
at = 0
for name in font.getGlyphOrder():
    n, = struct.unpack('>I', data[at:at + 4])
    glyf.glyphs[name] = Glyph(data[at + 4:at + 4 + n])
    at += 4 + n
assert at == len(data)
font.save(out_path)
check = TTFont(out_path)
for name in check.getGlyphOrder():
    check['glyf'][name].expand(check['glyf'])
r = subprocess.run(['ots-sanitize', out_path], capture_output=True, text=True)
print('ots %d %s' % (r.returncode, (r.stdout + r.stderr).replace('\n', ' | ')))
)PY";

// Needs ots-sanitize on the path as well as fontTools, since the script starts it as a separate
// program.
TEST(GlyfRecordsOts, DejaVuSansWithOurRecordsPassesOtsSanitize) {
    const TOracleFont& oracle = OracleFont(qm::testing::kDejaVuSansPath);
    ASSERT_TRUE(oracle.Complete);
    ASSERT_EQ(oracle.Loca.size(), oracle.Glyphs.size() + 1);
    TGlyfFontFixture fixture(oracle.Glyf, oracle.Loca);
    fixture.Finish();
    // The file for the script: for each glyph the length of its record in four bytes, then the
    // record. Glyphs are told apart by position alone, so they must come in glyph order, and one
    // with an empty record still needs its length of 0.
    std::string records;
    for (TGlyphContainer* glyph : fixture.Font()) {
        glyph->MainOutline()->Changed();
        const std::vector<uint8_t> record =
            Written([&](TStream& s) { glyph->MainOutline()->SaveToStreamTTF(s, false, true, false); });
        const uint32_t n = static_cast<uint32_t>(record.size());
        // Highest byte first, as the script unpacks with '>I': a record of 300 bytes is preceded
        // by 00 00 01 2C.
        records += static_cast<char>(n >> 24);
        records += static_cast<char>(n >> 16);
        records += static_cast<char>(n >> 8);
        records += static_cast<char>(n);
        records.append(record.begin(), record.end());
    }
    const std::filesystem::path dir = std::filesystem::path(QM_TEST_BINARY_DIR) / "glyf_records_ots";
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(dir / "records.bin", std::ios::binary) << records;
    const std::string out = qm::testing::RunPythonScript(
        kGlyfReplacedOtsOracle, {qm::testing::kDejaVuSansPath, (dir / "records.bin").string(),
                                 (dir / "DejaVuSans-ours.ttf").string()});
    // Looks for the text at position 0 only, so the output must begin with exit code 0 from
    // ots-sanitize. A script that stops earlier, for instance at its assert on the total length,
    // prints no such line and fails here too.
    EXPECT_EQ(out.rfind("ots 0 ", 0), 0u) << out;
    // Reached after a failed check as well, since EXPECT does not end the test; the replaced font
    // is then gone, and the printed output is what remains to look at.
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace QM_UNITY_ID
