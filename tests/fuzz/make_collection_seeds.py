#!/usr/bin/python3
"""Writes the seeds of the font_collection and quick_font_info fuzz corpora.

Usage: python3 make_collection_seeds.py OUT

Tiny fonts built with fontTools' FontBuilder (two glyphs, the usual tables, names in the Windows and Mac
platforms): TrueType, CFF, TrueType with GSUB and a variable TrueType font. OUT/quick_font_info/ gets
each font; OUT/font_collection/ gets collections of them made by TTCollection (tables shared where they
are equal): two TrueType members, TrueType and CFF, three members, a version 2.0 header and a single
member. Each file is a few KB.

fontTools decides some bytes (time stamps are fixed by SOURCE_DATE_EPOCH), so a new run may write other
bytes; the corpus keeps what was committed.
"""
import hashlib
import io
import os
import sys

os.environ.setdefault("SOURCE_DATE_EPOCH", "0")

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


def square(pen):
    pen.moveTo((100, 0))
    pen.lineTo((100, 500))
    pen.lineTo((400, 500))
    pen.lineTo((400, 0))
    pen.closePath()


def build(family, style, cff=False, gsub=False, variable=False):
    fb = FontBuilder(1000, isTTF=not cff)
    order = [".notdef", "A"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})
    if cff:
        glyphs = {}
        for name in order:
            pen = T2CharStringPen(500, None)
            square(pen)
            glyphs[name] = pen.getCharString()
        fb.setupCFF(family.replace(" ", "") + "-" + style, {"FullName": family + " " + style}, glyphs, {})
    else:
        glyphs = {}
        for name in order:
            pen = TTGlyphPen(None)
            square(pen)
            glyphs[name] = pen.glyph()
        fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (500, 100) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": style}, mac=True)
    fb.setupOS2(usWeightClass=700 if style == "Bold" else 400)
    fb.setupPost()
    if gsub:
        fb.addOpenTypeFeatures("feature liga { sub A by A; } liga;")
    if variable:
        fb.setupFvar([("wght", 100, 400, 900, "Weight")], [])
    out = io.BytesIO()
    fb.font.save(out)
    out.seek(0)
    return TTFont(out)


def font_bytes(font):
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def collection_bytes(fonts, version=1):
    collection = TTCollection()
    collection.fonts = [TTFont(io.BytesIO(font_bytes(f))) for f in fonts]
    out = io.BytesIO()
    collection.save(out, shareTables=True)
    data = bytearray(out.getvalue())
    if version == 2:
        data[4:8] = b"\x00\x02\x00\x00"
    return bytes(data)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    regular = build("Seed Sans", "Regular")
    bold = build("Seed Sans", "Bold")
    cff = build("Seed CFF", "Regular", cff=True)
    layout = build("Seed Layout", "Regular", gsub=True)
    variable = build("Seed Var", "Regular", variable=True)
    quick = os.path.join(out, "quick_font_info")
    for name, font in (("seed_truetype", regular), ("seed_bold", bold), ("seed_cff", cff),
                       ("seed_gsub", layout), ("seed_variable", variable)):
        write(quick, name, font_bytes(font))
    collections = os.path.join(out, "font_collection")
    write(collections, "seed_two_truetype", collection_bytes([regular, bold]))
    write(collections, "seed_truetype_and_cff", collection_bytes([regular, cff]))
    write(collections, "seed_three", collection_bytes([regular, bold, layout]))
    write(collections, "seed_version_2", collection_bytes([regular, cff], version=2))
    write(collections, "seed_single_member", collection_bytes([variable]))


main()
