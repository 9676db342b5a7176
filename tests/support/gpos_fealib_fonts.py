"""Fonts whose GPOS (and GSUB) feaLib builds from a feature file, for comparing our positioning with
hb-shape's, and the judge of GPOS and GDEF tables we wrote back for them.

Modes (first argument):
  dejavu OUT      stdin: a feature file. A copy of DejaVu Sans without its GDEF, GSUB, GPOS and kern
                  tables gets the lookups of the feature file (and, unless it has a GDEF block of its
                  own, a GDEF whose GlyphClassDef makes the Latin letters bases, fi, fl, ff, ffi and ffl
                  ligatures and the combining marks U+0300 to U+036F marks); saved to OUT.
  variable OUT    stdin: a feature file (variable scalars on the axis wght). A font made by fontBuilder
                  with an fvar axis wght 100 / 400 / 900 and the glyphs .notdef, space, a to z, alef
                  (U+05D0) and bet (U+05D1) (advance 500), f_i (advance 900, GSUB-free: U+FB01) and the marks acutecomb (U+0301) and gravecomb
                  (U+0300) of advance 0, classed as in dejavu; saved to OUT. Prints "axis wght 100 400 900".
  scripts OUT [nogdef]
                  stdin: a feature file. A font made by fontBuilder with Latin, Arabic and Thai glyphs
                  (SCRIPT_GLYPHS: name, code point or none, advance), the Arabic letters with init, medi
                  and fina forms that the feature file substitutes, gets the lookups (and the GDEF
                  feaLib builds, its own or the one it infers from the lookups; with nogdef no GDEF at
                  all); saved to OUT.
  frame FONT OUT  stdin: "table TAG HEX" lines. Frames the tables raw into a copy of FONT saved as OUT
                  and prints "ots ok" (or "ots failed TEXT") from ots-sanitize and "fonttools ok" when
                  fontTools decompiles every framed table (or "fonttools failed TEXT").
  judge FONT LOCATION...
                  stdin: "table TAG HEX" lines (our tables) and "text JSON" lines. Frames the tables as
                  frame does, with its two verdicts, then prints "shape same N" when hb-shape places
                  every glyph of every text within one unit of where it places it in FONT at every
                  LOCATION ("wght=650"; N texts times locations), else "shape differs LOCATION TEXT:
                  ORIGINAL | OURS".
"""
import json
import os
import subprocess
import sys
import tempfile

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LIGATURES = ["fi", "fl", "uniFB00", "uniFB03", "uniFB04", "f_i"]


def gdef_block(font):
    cmap = font.getBestCmap()
    order = set(font.getGlyphOrder())
    letters = sorted({cmap[c] for c in list(range(0x41, 0x5B)) + list(range(0x61, 0x7B)) if c in cmap})
    marks = sorted({cmap[c] for c in range(0x300, 0x370) if c in cmap})
    ligatures = [g for g in LIGATURES if g in order]
    return "table GDEF { GlyphClassDef [%s], [%s], [%s], ; } GDEF;\n" % (
        " ".join(letters), " ".join(ligatures), " ".join(marks))


def add_features(font, fea):
    if "table GDEF" not in fea:
        fea = fea + "\n" + gdef_block(font)
    addOpenTypeFeaturesFromString(font, fea)


def dejavu(out):
    font = TTFont(DEJAVU)
    for tag in ("GDEF", "GSUB", "GPOS", "kern"):
        if tag in font:
            del font[tag]
    add_features(font, sys.stdin.read())
    font.save(out)


def variable(out):
    letters = [chr(c) for c in range(ord("a"), ord("z") + 1)]
    names = [".notdef", "space"] + letters + ["alef", "bet", "f_i", "acutecomb", "gravecomb"]
    cmap = {ord(g): g for g in letters}
    cmap.update({0x20: "space", 0x5D0: "alef", 0x5D1: "bet"})
    cmap.update({0xFB01: "f_i", 0x301: "acutecomb", 0x300: "gravecomb"})
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({g: TTGlyphPen(None).glyph() for g in names})
    widths = {g: 500 for g in names}
    widths.update({"f_i": 900, "acutecomb": 0, "gravecomb": 0})
    fb.setupHorizontalMetrics({g: (w, 0) for g, w in widths.items()})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "GposVar", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.setupFvar([("wght", 100, 400, 900, "Weight")], [])
    add_features(fb.font, sys.stdin.read())
    fb.save(out)
    print("axis wght 100 400 900")


# Letters 500 (Arabic 400, lam-alef 600) wide; most Latin and Arabic marks 0 wide, dot below, shadda and
# the Thai above marks wide, as a font may draw them spacing and leave the zeroing to GDEF.
SCRIPT_GLYPHS = [
    (".notdef", None, 500), ("space", 0x20, 250),
    ("a", 0x61, 500), ("b", 0x62, 500), ("x", 0x78, 500), ("v", 0x76, 500), ("w", 0x77, 500),
    ("acutecomb", 0x301, 0), ("gravecomb", 0x300, 0), ("dotbelowcomb", 0x323, 150),
    ("beh", 0x628, 400), ("beh.init", None, 400), ("beh.medi", None, 400), ("beh.fina", None, 400),
    ("heh", 0x647, 400), ("heh.init", None, 400), ("heh.medi", None, 400), ("heh.fina", None, 400),
    ("lam", 0x644, 400), ("lam.init", None, 400), ("lam.medi", None, 400),
    ("alef", 0x627, 400), ("alef.fina", None, 400), ("lam_alef", None, 600), ("lam_alef.fina", None, 600),
    ("fatha", 0x64E, 0), ("kasra", 0x650, 0), ("shadda", 0x651, 100),
    ("kokai", 0xE01, 500), ("popla", 0xE1B, 500), ("maiek", 0xE48, 200), ("sarai", 0xE34, 200),
    ("maitho", 0xE49, 200),
]


def scripts(out, gdef):
    names = [g for g, _, _ in SCRIPT_GLYPHS]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({code: g for g, code, _ in SCRIPT_GLYPHS if code is not None})
    fb.setupGlyf({g: TTGlyphPen(None).glyph() for g in names})
    fb.setupHorizontalMetrics({g: (w, 0) for g, _, w in SCRIPT_GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "GposScripts", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, sys.stdin.read())
    if not gdef and "GDEF" in fb.font:
        del fb.font["GDEF"]
    fb.save(out)


def positions(path, location, textfile):
    run = subprocess.run(["hb-shape", "--output-format=json", "--variations=" + location, path,
                          "--text-file=" + textfile], capture_output=True, text=True, check=True)
    lines = []
    for line in run.stdout.splitlines():
        x, placed = 0, []
        for glyph in json.loads(line):
            placed.append((glyph["g"], x + glyph["dx"], glyph["dy"]))
            x += glyph["ax"]
        lines.append(placed)
    return lines


def near(a, b):
    return len(a) == len(b) and all(p[0] == q[0] and abs(p[1] - q[1]) <= 1 and abs(p[2] - q[2]) <= 1
                                    for p, q in zip(a, b))


def read_input():
    tables, texts = {}, []
    for line in sys.stdin.read().splitlines():
        words = line.split(" ", 2)
        if words[0] == "table":
            tables[words[1]] = bytes.fromhex(words[2] if len(words) > 2 else "")
        elif words[0] == "text":
            texts.append(json.loads(line[5:]))
    return tables, texts


def frame(original, tables, out):
    font = TTFont(original)
    for tag, data in tables.items():
        table = DefaultTable(tag)
        table.data = data
        font[tag] = table
    font.save(out)
    run = subprocess.run(["ots-sanitize", out], capture_output=True, text=True)
    text = (run.stdout + run.stderr).replace("\n", " ")
    print("ots ok" if run.returncode == 0 else "ots failed " + text[-500:])
    try:
        again = TTFont(out)
        for tag in tables:
            again[tag].ensureDecompiled()
        print("fonttools ok")
    except Exception as error:  # noqa: BLE001 - any failure to decompile is the verdict
        print("fonttools failed %r" % error)


def judge(original, locations):
    tables, texts = read_input()
    with tempfile.TemporaryDirectory() as folder:
        ours = os.path.join(folder, "ours.ttf")
        frame(original, tables, ours)
        textfile = os.path.join(folder, "texts.txt")
        with open(textfile, "w", encoding="utf-8") as f:
            f.write("".join(t + "\n" for t in texts))
        count, differs = 0, None
        for location in locations:
            a, b = positions(original, location, textfile), positions(ours, location, textfile)
            for k, text in enumerate(texts):
                count += 1
                if differs is None and not (k < len(a) and k < len(b) and near(a[k], b[k])):
                    differs = "%s %s: %s | %s" % (location, json.dumps(text), a[k:k + 1], b[k:k + 1])
        print(("shape differs " + differs) if differs else "shape same %d" % count)


def main():
    if sys.argv[1] == "dejavu":
        dejavu(sys.argv[2])
    elif sys.argv[1] == "variable":
        variable(sys.argv[2])
    elif sys.argv[1] == "scripts":
        scripts(sys.argv[2], sys.argv[3:] != ["nogdef"])
    elif sys.argv[1] == "frame":
        frame(sys.argv[2], read_input()[0], sys.argv[3])
    elif sys.argv[1] == "judge":
        judge(sys.argv[2], sys.argv[3:])
    else:
        raise SystemExit("unknown mode " + sys.argv[1])


main()
