"""Fonts with a legacy kern table, made by fontTools when a test runs (nothing binary is kept).

    kern_fonts.py dejavu OUT      DejaVu Sans without its GPOS: the kern table is its only kerning.
    kern_fonts.py pairs N OUT     a small TrueType font whose kern table holds N glyph pairs (N up to
                                  65535): glyphs .notdef, then g1 .. gK where K*K >= N, mapped from
                                  U+0100 onwards (Latin letters); pair i kerns g(1 + i // K) against
                                  g(1 + i % K) by -(1 + i % 200). 20000 pairs overflow the subtable's
                                  16-bit length, which fontTools keeps to its low bits as every writer
                                  does.
    kern_fonts.py judge FONT GPOS the font with the GPOS table in file GPOS instead of its kern table:
                                  "ots ok" when ots-sanitize passes it, then "hb same N" when hb-shape
                                  draws all N two-letter strings of its mapped glyphs with the same
                                  glyphs at the same places as the original font with its kern table.
    kern_fonts.py dump FONT       "glyphs N", then "p LEFT RIGHT VALUE" (glyph ids) for every pair of
                                  kernTables[0].kernTable, as fontTools reads it, in table order.

Each command that writes a font also writes the raw bytes of its kern table to OUT + ".kern".
"""
import json
import math
import os
import subprocess
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# Latin Extended-A and -B: one script, so that a shaper looks up the latn language system.
FIRST_CODE_POINT = 0x100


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
    fb.setupCharacterMap({FIRST_CODE_POINT + i - 1: "g%d" % i for i in range(1, side + 1)})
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


def shape(path, text_file):
    out = subprocess.run(["hb-shape", path, "--output-format=json", "--no-glyph-names",
                          "--text-file", text_file], capture_output=True, text=True, check=True).stdout
    lines = []
    for line in out.splitlines():
        # Where each glyph is drawn, and the line's width: a shaper may split a kern value between the
        # advance of one glyph and the offset and advance of the next, which draws the same.
        pen, placed = 0, []
        for g in json.loads(line):
            placed.append((g["g"], pen + g["dx"], g["dy"]))
            pen += g["ax"]
        lines.append((placed, pen))
    return lines


def judge(path, gpos_path):
    folder = tempfile.mkdtemp()
    ours = os.path.join(folder, "ours.ttf")
    font = TTFont(path)
    del font["kern"]
    gpos = DefaultTable("GPOS")
    gpos.data = open(gpos_path, "rb").read()
    font["GPOS"] = gpos
    font.save(ours)
    ots = subprocess.run(["ots-sanitize", ours, os.path.join(folder, "sanitized.ttf")],
                         capture_output=True, text=True)
    print("ots ok" if ots.returncode == 0 else "ots fails: " + (ots.stderr + ots.stdout).replace("\n", " "))
    chars = [chr(cp) for cp in sorted(TTFont(path).getBestCmap())]
    text_file = os.path.join(folder, "pairs.txt")
    with open(text_file, "w", encoding="utf-8") as f:
        f.write("\n".join(a + b for a in chars for b in chars) + "\n")
    original, converted = shape(path, text_file), shape(ours, text_file)
    differ = [i for i, (a, b) in enumerate(zip(original, converted)) if a != b]
    if len(original) == len(converted) == len(chars) ** 2 and not differ:
        print("hb same %d" % len(original))
    else:
        print("hb differs: %d of %d lines (first %s)" % (len(differ), len(original), differ[:3]))


def main(argv):
    if argv[1] == "dejavu":
        dejavu(argv[2])
    elif argv[1] == "pairs":
        pairs_font(int(argv[2]), argv[3])
    elif argv[1] == "judge":
        judge(argv[2], argv[3])
    elif argv[1] == "dump":
        dump(argv[2])
    else:
        raise SystemExit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
