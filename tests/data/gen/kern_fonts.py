"""Fonts with a legacy kern table, made by fontTools when a test runs (nothing binary is kept).

    kern_fonts.py dejavu OUT      DejaVu Sans without its GPOS: the kern table is its only kerning.
    kern_fonts.py pairs N OUT     a small TrueType font whose kern table holds N glyph pairs (N up to
                                  65535): glyphs .notdef, then g1 .. gK mapped to U+4E00 onwards, where
                                  K*K >= N; pair i kerns g(1 + i // K) against g(1 + i % K) by
                                  -(1 + i % 200). 20000 pairs overflow the subtable's 16-bit length,
                                  which fontTools keeps to its low bits as every writer does.
    kern_fonts.py dump FONT       "glyphs N", then "p LEFT RIGHT VALUE" (glyph ids) for every pair of
                                  kernTables[0].kernTable, as fontTools reads it, in table order.

Each command that writes a font also writes the raw bytes of its kern table to OUT + ".kern".
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def write_with_kern_bytes(font, out):
    font.save(out)
    saved = TTFont(out)
    with open(out + ".kern", "wb") as f:
        f.write(saved.reader["kern"])


def dejavu(out):
    font = TTFont(DEJAVU)
    del font["GPOS"]
    write_with_kern_bytes(font, out)


def pairs_font(count, out):
    side = max(1, math.isqrt(count - 1) + 1) if count > 0 else 1
    names = [".notdef"] + ["g%d" % i for i in range(1, side + 1)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x4E00 + i - 1: "g%d" % i for i in range(1, side + 1)})
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 600))
    pen.lineTo((450, 600))
    pen.closePath()
    glyph = pen.glyph()
    fb.setupGlyf({name: glyph for name in names})
    fb.setupHorizontalMetrics({name: (500, 50) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Kern Pairs", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    subtable = KernTable_format_0()
    subtable.coverage = 1
    subtable.kernTable = {
        (names[1 + i // side], names[1 + i % side]): -(1 + i % 200) for i in range(count)
    }
    kern = newTable("kern")
    kern.version = 0
    kern.kernTables = [subtable]
    fb.font["kern"] = kern
    write_with_kern_bytes(fb.font, out)


def dump(path):
    font = TTFont(path)
    print("glyphs %d" % len(font.getGlyphOrder()))
    for (left, right), value in font["kern"].kernTables[0].kernTable.items():
        print("p %d %d %d" % (font.getGlyphID(left), font.getGlyphID(right), value))


def main(argv):
    if argv[1] == "dejavu":
        dejavu(argv[2])
    elif argv[1] == "pairs":
        pairs_font(int(argv[2]), argv[3])
    elif argv[1] == "dump":
        dump(argv[2])
    else:
        raise SystemExit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
