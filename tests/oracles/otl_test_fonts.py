"""Small TrueType fonts for the layout writer's oracles: every glyph the same triangle, built by
fontTools' fontBuilder.

simple_font(names, cmap, advances, family, axes=()) -> TTFont, not yet saved. cmap maps code points to
glyph names, advances glyph names to advance widths; axes are (tag, minimum, default, maximum) for an fvar
table without instances.
"""
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def simple_font(names, cmap, advances, family, axes=()):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(list(names))
    fb.setupCharacterMap(dict(cmap))
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, 500))
    pen.lineTo((500, 500))
    pen.closePath()
    glyph = pen.glyph()
    fb.setupGlyf({name: glyph for name in names})
    fb.setupHorizontalMetrics({name: (advances[name], 0) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    if axes:
        fb.setupFvar(axes=[(tag, lo, mid, hi, tag) for tag, lo, mid, hi in axes], instances=[])
    return fb.font
