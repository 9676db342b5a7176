#!/usr/bin/python3
"""Writes the named seeds of the raw_table_directory and woff_reader fuzz corpora.

Usage: python3 make_woff_seeds.py OUT

Three small fonts: the nine-glyph TrueType font of tests/support/woff_fixture_font.py (an overlapping
point, a composite placed by matching points, a stored box wider than its points, a private table), a
TrueType font of one empty glyph and a CFF font of two glyphs.
OUT/raw_table_directory/ gets the three sfnt files (fixture.ttf, empty.ttf, cff.otf) and two made by
hand: an offset table of no tables (no_tables) and one whose single record ends past the file
(record_past_end).
OUT/woff_reader/ gets each font as woff2_compress writes it (<font>_wc.woff2) and as fontTools does
(<font>_ft.woff, <font>_ft.woff2, and <font>_fthmtx.woff2 with glyf, loca and hmtx transformed), a few
KB each.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont
from fontTools.ttLib import woff2
from fontTools.ttLib.tables._g_l_y_f import Glyph

HERE = os.path.dirname(os.path.abspath(__file__))


def empty_font(path):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef"])
    fb.setupCharacterMap({})
    fb.setupGlyf({".notdef": Glyph()})
    fb.setupHorizontalMetrics({".notdef": (500, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Empty", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)


def cff_font(path):
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    pen = T2CharStringPen(500, None)
    pen.moveTo((50, 0)); pen.lineTo((50, 700)); pen.curveTo((200, 800), (300, 800), (450, 700))
    pen.lineTo((450, 0)); pen.closePath()
    a = pen.getCharString()
    fb.setupCFF("Seed", {"FullName": "Seed"}, {".notdef": T2CharStringPen(500, None).getCharString(), "A": a},
                {})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (500, 50)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seed", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)


def main(out):
    raw = os.path.join(out, "raw_table_directory")
    webfonts = os.path.join(out, "woff_reader")
    os.makedirs(raw, exist_ok=True)
    os.makedirs(webfonts, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        fonts = {"fixture": os.path.join(tmp, "fixture.ttf"), "empty": os.path.join(tmp, "empty.ttf"),
                 "cff": os.path.join(tmp, "cff.otf")}
        subprocess.run([sys.executable, os.path.join(HERE, "..", "support", "woff_fixture_font.py"),
                        fonts["fixture"]], check=True)
        empty_font(fonts["empty"])
        cff_font(fonts["cff"])
        for name, path in fonts.items():
            shutil.copyfile(path, os.path.join(raw, os.path.basename(path)))
            subprocess.run(["woff2_compress", path], check=True, capture_output=True)
            shutil.copyfile(os.path.splitext(path)[0] + ".woff2", os.path.join(webfonts, name + "_wc.woff2"))
            for flavor in ("woff", "woff2"):
                f = TTFont(path, recalcBBoxes=False, recalcTimestamp=False)
                f.flavor = flavor
                f.save(os.path.join(webfonts, name + "_ft." + flavor))
            if name != "cff":
                woff2.compress(path, os.path.join(webfonts, name + "_fthmtx.woff2"),
                               transform_tables={"glyf", "loca", "hmtx"})
    with open(os.path.join(raw, "no_tables"), "wb") as f:
        f.write(struct.pack(">IHHHH", 0x00010000, 0, 0, 0, 0))
    with open(os.path.join(raw, "record_past_end"), "wb") as f:
        f.write(struct.pack(">IHHHH", 0x00010000, 1, 16, 0, 0) + b"name" + struct.pack(">III", 0, 28, 8) + b"abcd")


if __name__ == "__main__":
    main(sys.argv[1])
