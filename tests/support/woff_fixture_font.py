"""A small TrueType font of nine glyphs for the WOFF tests, written to the path given: an overlapping
first point (A), a composite with instructions, a scale and a component placed by matching points (C),
a point 28000 units from the previous one (B, with instructions), empty glyphs (space, D), a stored box
wider than the points (E), a private table 'zzzz' and the font revision 1.5. Each left side bearing
is the glyph's xMin."""
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent, flagOverlapSimple
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables.DefaultTable import DefaultTable

def box(x0, y0, x1, y1):
    p = TTGlyphPen(None)
    p.moveTo((x0, y0)); p.lineTo((x0, y1)); p.qCurveTo((x1, y1), (x1, y0)); p.closePath()
    return p.glyph()

order = [".notdef", "space", "A", "B", "C", "D", "E", "F", "G"]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B", 0x43: "C"})
glyphs = {n: box(50, 0, 450, 700) for n in order}
glyphs["space"] = Glyph()
b = TTGlyphPen(None)
b.moveTo((0, 0)); b.lineTo((0, 2000)); b.lineTo((-1500, 30000)); b.lineTo((300, -4)); b.closePath()
glyphs["B"] = b.glyph()
glyphs["B"].program = ttProgram.Program(); glyphs["B"].program.fromBytecode(bytes([0xB0, 0x01, 0x2C]))
comp = Glyph(); comp.numberOfContours = -1
c1 = GlyphComponent(); c1.glyphName = "A"; c1.x, c1.y = 10, -20; c1.flags = 0x0004
c2 = GlyphComponent(); c2.glyphName = "B"; c2.firstPt, c2.secondPt = 1, 2; c2.flags = 0
c2.transform = [[0.5, 0], [0, 0.5]]
comp.components = [c1, c2]
comp.program = ttProgram.Program(); comp.program.fromBytecode(bytes([0xB0, 0x07]))
glyphs["C"] = comp
glyphs["D"] = Glyph()
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (500, 50) for n in order})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "WoffFixture", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
fb.setupHead(fontRevision=1.5)
f = fb.font
glyf = f["glyf"]
glyf["A"].flags[0] |= flagOverlapSimple
f["head"].fontRevision = 1.5
p = DefaultTable("zzzz"); p.data = b"\x01\x02\x03\x04"
f["zzzz"] = p
f.save(sys.argv[1])
from fontTools.ttLib import TTFont
t = TTFont(sys.argv[1], recalcBBoxes=False)
t["glyf"]["E"].xMin = -100
# Every left side bearing is its glyph's xMin (0 when empty), so that hmtx can be stored transformed.
for name in order:
    t["hmtx"].metrics[name] = (500, getattr(t["glyf"][name], "xMin", 0))
t.save(sys.argv[1], reorderTables=True)
