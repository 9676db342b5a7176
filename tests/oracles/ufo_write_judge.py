"""Judges a UFO package written by the editor from an OpenType font.

  validate <package> <font>
      Reads the package with fontTools' UFOReader in validating mode (info, groups, kerning, lib and
      every glyph), with ufoLib2 (validate=True) and with defcon; then compares it with the font: glyph
      order, code points, advances and glyph bounds (within 1 unit). Prints "ok" and then one line per
      difference (at most 20).
  fontmake <package> <font> <folder> [text]
      Builds TTF and OTF from the package with fontmake and compares each with the font: ots-sanitize
      passes, advances equal, glyph bounds within 1, hb-shape of the text (a Latin sample by default)
      equal.
"""

import os
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont
from fontTools.ufoLib import UFOReader


def font_glyph_data(font):
    glyph_set = font.getGlyphSet()
    # The editor reads the code points of every Unicode subtable, and those of the Macintosh Roman
    # subtable below 0x80, where Mac Roman and Unicode agree.
    codes = {}
    for table in font["cmap"].tables:
        if table.isUnicode():
            codes.update(table.cmap)
    for table in font["cmap"].tables:
        if (table.platformID, table.platEncID) == (1, 0):
            for code, name in table.cmap.items():
                if code < 0x80:
                    codes.setdefault(code, name)
    cmap = {}
    for code, name in codes.items():
        cmap.setdefault(name, []).append(code)
    data = {}
    for name in font.getGlyphOrder():
        pen = BoundsPen(glyph_set)
        glyph_set[name].draw(pen)
        data[name] = (font["hmtx"][name][0], sorted(cmap.get(name, [])), pen.bounds)
    return data


def bounds_differ(a, b):
    if a is None or b is None:
        return (a is None) != (b is None)
    return any(abs(x - y) > 1 for x, y in zip(a, b))


def validate(package, font_path):
    problems = []
    reader = UFOReader(package, validate=True)

    class Info:
        pass

    reader.readInfo(Info())
    reader.readGroups()
    reader.readKerning()
    reader.readLib()
    reader.readFeatures()
    glyph_set = reader.getGlyphSet(validateRead=True)
    for name in glyph_set.keys():
        glyph_set.readGlyph(name, validate=True)

    import ufoLib2

    ufo = ufoLib2.Font.open(package, validate=True)
    import defcon

    defcon.Font(package)

    font = TTFont(font_path)
    expected = font_glyph_data(font)
    # Glyphs are compared by glyph index: the editor may name a glyph otherwise than the font's post
    # table does (".null" for NULL), which is the importer's business and not the package's.
    order = ufo.lib.get("public.glyphOrder", [])
    if len(order) != len(font.getGlyphOrder()):
        problems.append("%d glyphs in the glyph order, expected %d" % (len(order), len(font.getGlyphOrder())))
    layer = ufo.layers.defaultLayer
    if sorted(order) != sorted(layer.keys()):
        problems.append("the glyph order does not list the layer's glyphs")
    for ours, name in zip(order, font.getGlyphOrder()):
        advance, codes, bounds = expected[name]
        if ours not in layer:
            problems.append("%s missing" % ours)
            continue
        glyph = layer[ours]
        if glyph.width != advance:
            problems.append("%s advance %s, expected %s" % (ours, glyph.width, advance))
        if sorted(glyph.unicodes) != codes:
            problems.append("%s unicodes %s, expected %s" % (ours, glyph.unicodes, codes))
        pen = BoundsPen(layer)
        glyph.draw(pen)
        if bounds_differ(pen.bounds, bounds):
            problems.append("%s bounds %s, expected %s" % (ours, pen.bounds, bounds))
    print("ok")
    for line in problems[:20]:
        print(line)


SAMPLE = "Hamburgefonstiv AVATAR Wo To fi 1/2 \u00e9\u00e0\u00f1 a\u0301 o\u0308 n\u0303 g\u0327"


def shape(path, text):
    return subprocess.run(
        ["hb-shape", "--no-glyph-names", path, text], check=True, capture_output=True, text=True
    ).stdout.strip()


def fontmake(package, font_path, folder, text=SAMPLE):
    run = subprocess.run(
        ["fontmake", "-u", package, "-o", "ttf", "otf", "--keep-overlaps", "--output-dir", folder],
        capture_output=True,
        text=True,
    )
    if run.returncode != 0:
        sys.exit("fontmake failed:\n" + run.stderr[-3000:])
    original = TTFont(font_path)
    expected = font_glyph_data(original)
    for built in sorted(os.listdir(folder)):
        path = os.path.join(folder, built)
        ots = subprocess.run(["ots-sanitize", path, os.devnull], capture_output=True, text=True)
        print("%s ots %s" % (built, "ok" if ots.returncode == 0 else "failed: " + ots.stderr.strip()[:200]))
        font = TTFont(path)
        data = font_glyph_data(font)
        # By glyph index, as the package keeps the font's order (its names may differ, see validate).
        differ = [
            name
            for ours, name in zip(font.getGlyphOrder(), original.getGlyphOrder())
            if data[ours][0] != expected[name][0] or bounds_differ(data[ours][2], expected[name][2])
        ]
        if len(font.getGlyphOrder()) != len(original.getGlyphOrder()):
            differ.append("(glyph count %d)" % len(font.getGlyphOrder()))
        print("%s glyphs differ %d %s" % (built, len(differ), " ".join(differ[:5])))
        same = shape(path, text) == shape(font_path, text)
        print("%s shaping %s" % (built, "same" if same else "differs"))


if __name__ == "__main__":
    if sys.argv[1] == "validate":
        validate(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "fontmake":
        fontmake(*sys.argv[2:6])
    else:
        sys.exit("unknown mode " + sys.argv[1])
