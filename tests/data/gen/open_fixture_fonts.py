"""Fonts the opening tests read, made by fontTools when a test runs (nothing of them is kept in the tree).

    open_fixture_fonts.py fixtures OUT_FOLDER
        OUT_FOLDER/colour.ttf: FontBuilder TrueType font with glyphs .notdef, A, B and a colour glyph C
        (layers A and B), a 'kern' table with one pair, COLR/CPAL, an SVG table and post format 3;
        OUT_FOLDER/colour.woff and colour.woff2: the same font as WOFF and WOFF2.
    open_fixture_fonts.py expect FONT...
        per font one line "contours=0 psnames=... kerning=... outlinefmt=... color=..." with what the
        export settings must say after opening it ("-" for a key that is not written).
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0


def square(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def fixtures(folder):
    order = [".notdef", "A", "B", "C"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x43: "C"})
    fb.setupGlyf({
        ".notdef": square(50, 0, 450, 700),
        "A": square(100, 0, 500, 700),
        "B": square(100, 0, 300, 700),
        "C": square(100, 0, 500, 700),
    })
    fb.setupHorizontalMetrics({name: (600, 50 if name == ".notdef" else 100) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Open Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost(keepGlyphNames=False)
    fb.setupCOLR({"C": [("A", 0), ("B", 1)]})
    fb.setupCPAL([[(1, 0, 0, 1), (0, 0, 1, 1)]])
    svg = ('<svg xmlns="http://www.w3.org/2000/svg"><g id="glyph3">'
           '<rect x="100" y="-700" width="400" height="700" fill="red"/></g></svg>')
    font = fb.font
    svg_table = newTable("SVG ")
    svg_table.docList = [(svg, 3, 3)]
    font["SVG "] = svg_table
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version = 0
    sub.coverage = 1
    sub.format = 0
    sub.kernTable = {("A", "B"): -50}
    kern.kernTables = [sub]
    font["kern"] = kern
    font.save(f"{folder}/colour.ttf")
    for flavor in ("woff", "woff2"):
        web = TTFont(f"{folder}/colour.ttf")
        web.flavor = flavor
        web.save(f"{folder}/colour.{flavor}")


def expect(path):
    font = TTFont(path, lazy=True)
    keys = {"contours": "0"}
    post = font["post"] if "post" in font else None
    has_names = post is not None and post.formatType == 2.0 and len(getattr(post, "extraNames", [])) + 1 > 0
    keys["psnames"] = "-" if has_names else "0"
    keys["kerning"] = "1" if "kern" in font else "-"
    keys["outlinefmt"] = "1" if "CFF " in font else "-"
    if "COLR" in font:
        keys["color"] = "1"
    elif "SVG " in font:
        keys["color"] = "3" if "CPAL" in font else "2"
    else:
        keys["color"] = "-"
    return " ".join(f"{k}={v}" for k, v in keys.items())


def main():
    if sys.argv[1] == "fixtures":
        fixtures(sys.argv[2])
    else:
        for path in sys.argv[2:]:
            print(expect(path))


main()
