"""A small Latin font whose glyph names drive the feature generators, made by fontTools when a test runs
(nothing binary is kept); it has no layout tables.

    feature_generator_fonts.py make OUT   figures with .numr and .dnom forms, slash, fraction slash,
                                          space and thin space; f, i, l and the ligatures fi (U+FB01)
                                          and f_f_i; i.loclTRK; L, l, the middle dot and the Catalan
                                          ligatures U+013F and U+0140; A, B, a, b and the small
                                          capitals a.sc, b.sc. Every glyph is a box of its advance;
                                          the names are those our import gives, so that feaLib can
                                          build our feature file into this font.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

DIGITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]

# name, code point (None: unmapped), advance
GLYPHS = (
    [(".notdef", None, 500), ("space", 0x20, 250), ("thinspace", 0x2009, 100), ("slash", 0x2F, 300),
     ("fraction", 0x2044, 200)]
    + [(name, 0x30 + i, 500) for i, name in enumerate(DIGITS)]
    + [(name + ".numr", None, 300) for name in DIGITS]
    + [(name + ".dnom", None, 300) for name in DIGITS]
    + [("f", 0x66, 300), ("i", 0x69, 250), ("l", 0x6C, 250), ("fi", 0xFB01, 550), ("f_f_i", None, 850),
       ("i.loclTRK", None, 250), ("L", 0x4C, 500), ("periodcentered", 0xB7, 200), ("Lmiddledot", 0x13F, 600),
       ("lmiddledot", 0x140, 400), ("A", 0x41, 600), ("B", 0x42, 640), ("a", 0x61, 500), ("b", 0x62, 520),
       ("a.sc", None, 450), ("b.sc", None, 460)])


def box(width):
    pen = TTGlyphPen(None)
    pen.moveTo((20, 0))
    pen.lineTo((20, 500))
    pen.lineTo((max(width - 20, 40), 500))
    pen.lineTo((max(width - 20, 40), 0))
    pen.closePath()
    return pen.glyph()


def make(out):
    order = [name for name, _, _ in GLYPHS]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({cp: name for name, cp, _ in GLYPHS if cp is not None})
    fb.setupGlyf({name: box(width) for name, _, width in GLYPHS})
    fb.setupHorizontalMetrics({name: (width, 20) for name, _, width in GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Generator Judge", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sys.exit("unknown command " + sys.argv[1])
