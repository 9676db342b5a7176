# A TrueType font whose only kerning is a legacy kern table with many pairs, and the judge of its
# written-back copy.
#   kern_pairs_oracle.py make OUT PAIRS   writes the font: 150 box glyphs on U+0100.., a format 0 kern
#                                         table of PAIRS pairs (values -300..-1, none 0), no GPOS
#   kern_pairs_oracle.py judge ORIG OUT   prints "ots ok" (or why not), then "shape same" when hb-shape
#                                         gives the same glyphs, clusters and positions on lines of
#                                         every kerned pair in both fonts, or the first difference
import json
import subprocess
import sys

GLYPHS = 150
FIRST = 0x100


def make(out, pairs):
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import newTable
    from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0

    names = [".notdef"] + ["g%03d" % i for i in range(GLYPHS)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({FIRST + i: "g%03d" % i for i in range(GLYPHS)})
    glyphs = {}
    for n in names:
        pen = TTGlyphPen(None)
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((450, 700))
        pen.lineTo((450, 0))
        pen.closePath()
        glyphs[n] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (500, 50) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "KernPairs", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version = 0
    sub.coverage = 1
    sub.format = 0
    sub.kernTable = {}
    n = 0
    for a in range(GLYPHS):
        for b in range(GLYPHS):
            if n == pairs:
                break
            sub.kernTable[("g%03d" % a, "g%03d" % b)] = -1 - (a * 7 + b * 13) % 300
            n += 1
    kern.kernTables = [sub]
    fb.font["kern"] = kern
    fb.save(out)


def shape(font, lines_file):
    """Per line: glyph ids, clusters and glyph origins (legacy kern and GPOS spread a kern differently
    over ax and dx; where the glyphs land is what must agree), then the line's advance."""
    out = subprocess.run(["hb-shape", "--output-format=json", "--no-glyph-names", font,
                          "--text-file=" + lines_file], capture_output=True, text=True, check=True).stdout
    result = []
    for line in out.splitlines():
        pen, glyphs = 0, []
        for g in json.loads(line):
            glyphs.append((g["g"], g["cl"], pen + g["dx"], g["dy"]))
            pen += g["ax"]
        result.append((glyphs, pen))
    return result


def judge(orig, written):
    ots = subprocess.run(["ots-sanitize", written], capture_output=True, text=True)
    print("ots ok" if ots.returncode == 0 else "ots failed: " + (ots.stdout + ots.stderr).replace("\n", " | ")[:400])
    # Line a holds every pair that starts with glyph a.
    import os
    import tempfile
    fd, lines_file = tempfile.mkstemp(suffix=".txt")
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        for a in range(GLYPHS):
            f.write("".join(chr(FIRST + a) + chr(FIRST + b) for b in range(GLYPHS)) + "\n")
    try:
        expected, got = shape(orig, lines_file), shape(written, lines_file)
    finally:
        os.unlink(lines_file)
    if len(expected) != GLYPHS or expected[0][1] == 500 * 2 * GLYPHS:
        print("the original is not kerned")
        return
    for a, (e, g) in enumerate(zip(expected, got)):
        if e != g:
            print("shape differs on line %d" % a)
            return
    print("shape same")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    else:
        judge(sys.argv[2], sys.argv[3])
