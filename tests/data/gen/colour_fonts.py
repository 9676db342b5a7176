"""Colour fonts for the COLR, CPAL and SVG table tests, built with fontTools' FontBuilder.

Usage: colour_fonts.py <folder>. Writes, each with the glyphs .notdef A B C D E layer1 .. layer4:
  colour_v0.ttf   COLR 0 (A and B layered, B with the foreground entry 0xFFFF), CPAL 0 (two palettes of three
                  colours, the second sharing no colour with the first), SVG with gzip-compressed documents
                  for glyph A (1) and for glyphs C to E (3 to 5)
  svg_plain.ttf   the same SVG documents uncompressed
  colour_v1.ttf   COLR 1 (A layered as in version 0, D painted by a version 1 graph), CPAL 1 (palette types)
"""

import sys

from fontTools.colorLib.builder import ColorPaletteType, buildCOLR, buildCPAL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.S_V_G_ import SVGDocument

GLYPHS = [".notdef", "A", "B", "C", "D", "E", "layer1", "layer2", "layer3", "layer4"]

PALETTES = [
    [(1.0, 0.0, 0.0, 1.0), (0.0, 0.5, 0.0, 1.0), (0.0, 0.0, 1.0, 0.5)],
    [(0.2, 0.4, 0.6, 1.0), (0.8, 0.6, 0.4, 0.2), (1.0, 1.0, 1.0, 1.0)],
]

LAYERS_V0 = {"A": [("layer1", 0), ("layer2", 1)], "B": [("layer3", 2), ("layer1", 0xFFFF)]}


def svg_document(glyph_id, paths):
    body = "".join('<path d="M%d %d h100 v-100 h-100 z" fill="#%06x"/>' % (i * 10, -i * 10, i * 4099)
                   for i in range(paths))
    return ('<svg xmlns="http://www.w3.org/2000/svg" id="glyph%d">%s</svg>' % (glyph_id, body))


def base_font():
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(GLYPHS)
    fb.setupCharacterMap({0x41 + i: name for i, name in enumerate(GLYPHS[1:6])})
    glyphs = {}
    for name in GLYPHS:
        pen = TTGlyphPen(None)
        pen.moveTo((0, 0))
        pen.lineTo((0, 500))
        pen.lineTo((400, 500))
        pen.closePath()
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (500, 0) for name in GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Colour Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    return fb


def svg_table(compressed):
    table = newTable("SVG ")
    table.docList = [SVGDocument(svg_document(1, 12), 1, 1, compressed),
                     SVGDocument(svg_document(3, 20), 3, 5, compressed)]
    return table


def main(folder):
    fb = base_font()
    fb.font["COLR"] = buildCOLR(LAYERS_V0, version=0, glyphMap=fb.font.getReverseGlyphMap())
    fb.font["CPAL"] = buildCPAL(PALETTES)
    fb.font["SVG "] = svg_table(True)
    fb.save(folder + "/colour_v0.ttf")

    fb = base_font()
    fb.font["SVG "] = svg_table(False)
    fb.save(folder + "/svg_plain.ttf")

    fb = base_font()
    paint = {"Format": ot.PaintFormat.PaintGlyph, "Glyph": "layer4",
             "Paint": {"Format": ot.PaintFormat.PaintSolid, "PaletteIndex": 2, "Alpha": 0.75}}
    fb.font["COLR"] = buildCOLR({"A": LAYERS_V0["A"], "D": paint}, version=None,
                                glyphMap=fb.font.getReverseGlyphMap())
    fb.font["CPAL"] = buildCPAL(PALETTES, paletteTypes=[ColorPaletteType.USABLE_WITH_LIGHT_BACKGROUND,
                                                        ColorPaletteType.USABLE_WITH_DARK_BACKGROUND])
    fb.save(folder + "/colour_v1.ttf")


if __name__ == "__main__":
    main(sys.argv[1])
