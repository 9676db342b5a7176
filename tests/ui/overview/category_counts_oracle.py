"""Counts what the font overview's glyph categories count, with fontTools.

Usage: category_counts_oracle.py count <font> [<font number>]
    Prints "name count" lines: Glyphs (maxp.numGlyphs), Empty, Simple, Composite (glyf numberOfContours
    and isComposite()), Member (glyphs named as a component), Unmapped and Multi Mapped (over the union of
    the Unicode cmap subtables and the ASCII part, codes below 0x80, of a Macintosh Roman subtable, whose
    codes there are the Unicode ones: the import maps DejaVu's control codes of .null and
    nonmarkingreturn from it).
Usage: category_counts_oracle.py colr <output font>
    Builds a small COLR version 0 font with fontTools' colorLib and prints the COLR (glyphs with layers) and
    Member (distinct layer glyphs) counts read back from the written font.
"""

import sys

from fontTools.ttLib import TTFont


def count_font(path, number):
    font = TTFont(path, fontNumber=number, lazy=True)
    order = font.getGlyphOrder()
    counts = {"Glyphs": font["maxp"].numGlyphs, "Empty": 0, "Simple": 0, "Composite": 0}
    members = set()
    glyf = font["glyf"]
    for name in order:
        glyph = glyf[name]
        if glyph.isComposite():
            counts["Composite"] += 1
            members.update(component.glyphName for component in glyph.components)
        elif glyph.numberOfContours == 0:
            counts["Empty"] += 1
        else:
            counts["Simple"] += 1
    counts["Member"] = len(members)
    mapped = {}
    for table in font["cmap"].tables:
        ascii_only = table.platformID == 1 and table.platEncID == 0
        if (table.isUnicode() and table.format != 14) or ascii_only:
            for code, name in table.cmap.items():
                if not ascii_only or code < 0x80:
                    mapped.setdefault(name, set()).add(code)
    counts["Unmapped"] = sum(1 for name in order if name not in mapped)
    counts["Multi Mapped"] = sum(1 for codes in mapped.values() if len(codes) > 1)
    return counts


def build_colr(path):
    from fontTools.colorLib.builder import buildCOLR, buildCPAL
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    names = [".notdef", "A", "B", "C", "l1", "l2", "l3"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x43: "C"})
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(None)
        pen.moveTo((0, 0))
        pen.lineTo((0, 500))
        pen.lineTo((400, 0))
        pen.closePath()
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (500, 0) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Overview COLR", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.font["COLR"] = buildCOLR({"A": [("l1", 0), ("l2", 1)], "B": [("l2", 0), ("l3", 1)], "C": [("l1", 1)]},
                                version=0)
    fb.font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)]])
    fb.save(path)
    font = TTFont(path)
    layers = font["COLR"].ColorLayers
    print("COLR", sum(1 for name in layers if layers[name]))
    print("Member", len({layer.name for name in layers for layer in layers[name]}))


def main():
    if sys.argv[1] == "count":
        number = int(sys.argv[3]) if len(sys.argv) > 3 else -1
        for name, count in count_font(sys.argv[2], number).items():
            print(name, count)
    else:
        build_colr(sys.argv[2])


if __name__ == "__main__":
    main()
