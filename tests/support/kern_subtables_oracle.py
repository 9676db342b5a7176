# Judges a written-back font whose original has a kern table of several subtables.
#   kern_subtables_oracle.py kern-only FONT OUT   FONT without its GPOS: the kern table its only kerning
#   kern_subtables_oracle.py classes OUT          a font of box glyphs A..H whose only kerning is a kern
#                                                 table of a format 0 and a format 2 (class) subtable,
#                                                 the two kerning some pairs both
#   kern_subtables_oracle.py judge ORIG OUT       prints "ots ok" (or why not); when OUT has a kern table,
#                                                 "kern kept by ots" when ots-sanitize keeps it and
#                                                 "kern pairs same N" when its subtables give the N pairs
#                                                 and values those of ORIG give; then "shape same N" when
#                                                 hb-shape gives the same glyphs, clusters and glyph
#                                                 origins in both fonts on N lines, one per kerned pair
#                                                 of two encoded glyphs (every two-letter string of a
#                                                 font of at most 60 characters), or the first difference
import os
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

# Glyph ids, clusters and where each glyph lands, per line (the legacy kern table and GPOS spread a kern
# differently over advance and offset).
from kern_pairs_oracle import shape

LETTERS = "ABCDEFGH"


def kern_only(path, out):
    font = TTFont(path)
    del font["GPOS"]
    font.save(out)


def classes_font(out):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib.tables.DefaultTable import DefaultTable

    names = [".notdef"] + list(LETTERS)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({ord(n): n for n in LETTERS})
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((450, 700))
    pen.lineTo((450, 0))
    pen.closePath()
    box = pen.glyph()
    fb.setupGlyf({n: box for n in names})
    fb.setupHorizontalMetrics({n: (500, 50) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "KernClasses", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    gid = {n: i for i, n in enumerate(names)}
    pairs = sorted([(gid["A"], gid["B"], -40), (gid["C"], gid["D"], -20), (gid["G"], gid["H"], 30)])
    format0 = struct.pack(">HHHH", len(pairs), 12, 1, 6) + b"".join(struct.pack(">HHh", *p) for p in pairs)
    # Left glyphs A..E: A in row 0, B and C in row 1, D and E in no row (offset 0). Right glyphs B..D in
    # columns 1, 2 and 1; column 0, the one of every other glyph, holds zeros.
    rows = [[0, -15, 25], [0, -35, 10]]
    row_width = 2 * len(rows[0])
    left_rows, right_columns = [0, 1, 1, None, None], [1, 2, 1]
    left = 14
    right = left + 4 + 2 * len(left_rows)
    array = right + 4 + 2 * len(right_columns)
    format2 = struct.pack(">HHHH", row_width, left, right, array)
    format2 += struct.pack(">HH", gid["A"], len(left_rows))
    format2 += b"".join(struct.pack(">H", 0 if r is None else array + r * row_width) for r in left_rows)
    format2 += struct.pack(">HH", gid["B"], len(right_columns))
    format2 += b"".join(struct.pack(">H", 2 * c) for c in right_columns)
    format2 += b"".join(struct.pack(">h", v) for row in rows for v in row)
    data = struct.pack(">HH", 0, 2)
    for coverage, body in ((0x0001, format0), (0x0201, format2)):
        data += struct.pack(">HHH", 0, 6 + len(body), coverage) + body
    kern = DefaultTable("kern")
    kern.data = data
    fb.font["kern"] = kern
    fb.save(out)


def summed_pairs(font):
    """The value of every pair over the horizontal, added subtables, as a shaper sums them."""
    pairs = {}
    for sub in font["kern"].kernTables:
        if sub.format != 0 or not sub.coverage & 1 or sub.coverage & 6:
            continue
        for key, value in sub.kernTable.items():
            pairs[key] = value if sub.coverage & 8 else pairs.get(key, 0) + value
    return pairs


def judge(orig, written):
    folder = tempfile.mkdtemp()
    sanitized = os.path.join(folder, "sanitized.ttf")
    ots = subprocess.run(["ots-sanitize", written, sanitized], capture_output=True, text=True)
    print("ots ok" if ots.returncode == 0 else
          "ots failed: " + (ots.stdout + ots.stderr).replace("\n", " | ")[:400])
    original, out = TTFont(orig), TTFont(written)
    pairs = summed_pairs(original)
    if "kern" in out:
        print("kern kept by ots" if ots.returncode == 0 and "kern" in TTFont(sanitized) else
              "kern dropped by ots: " + (ots.stdout + ots.stderr).replace("\n", " | ")[:400])
        got = summed_pairs(out)
        if got == pairs:
            print("kern pairs same %d" % len(got))
        else:
            differ = sorted(set(got.items()) ^ set(pairs.items()))
            print("kern pairs differ: %d of %d, %d (first %s)" % (len(differ), len(pairs), len(got), differ[:3]))
    code_of = {}
    for code, name in sorted(original.getBestCmap().items(), reverse=True):
        code_of[name] = code
    lines = ["%c%c" % (code_of[a], code_of[b]) for (a, b) in sorted(pairs) if a in code_of and b in code_of]
    if len(code_of) <= 60:
        lines = ["%c%c" % (a, b) for a in sorted(code_of.values()) for b in sorted(code_of.values())]
    lines_file = os.path.join(folder, "pairs.txt")
    with open(lines_file, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    expected, got = shape(orig, lines_file), shape(written, lines_file)
    if len(expected) != len(lines) or len(got) != len(lines):
        print("shape lines %d and %d of %d" % (len(expected), len(got), len(lines)))
        return
    for i, (e, g) in enumerate(zip(expected, got)):
        if e != g:
            print("shape differs on %r: %s against %s" % (lines[i], e, g))
            return
    print("shape same %d" % len(lines))


if sys.argv[1] == "kern-only":
    kern_only(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "classes":
    classes_font(sys.argv[2])
else:
    judge(sys.argv[2], sys.argv[3])
