#!/usr/bin/python3
"""Writes the small variable font of the variation-table export tests into variation_export/.

wght_wdth.ttf: axes wght 100 ... 400 ... 900 (with an avar map) and wdth 75 ... 100; STAT also lists an
"ital" axis that fvar does not have, with values of formats 1 to 4; gvar moves A, A.alt and B at the
weight extremes and at the narrowest width; MVAR varies x height, cap height and the ascender at those
same locations; an "rvrn" feature variation swaps A for A.alt from wght 0.5 (normalised) on; the
named instances carry PostScript name IDs. Run it again after changing it; the font is committed.
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.varLib import builder as varBuilder
from fontTools.varLib import featureVars

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "variation_export")


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def triangle(x0, x1, top):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, 0))
    pen.lineTo(((x0 + x1) // 2, top))
    pen.lineTo((x1, 0))
    pen.closePath()
    return pen.glyph()


def moves(count, dx, dy):
    # One delta per point, then the four phantom points (the advance grows by dx).
    return [(dx * (i % 2), dy * (i // 2 % 2)) for i in range(count)] + [(0, 0), (dx, 0), (0, 0), (0, 0)]


def build():
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "space", "A", "A.alt", "B"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B"})
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({".notdef": box(50, 0, 450, 700), "space": empty, "A": triangle(20, 580, 700),
                  "A.alt": box(40, 0, 560, 700), "B": box(60, 0, 540, 700)})
    fb.setupHorizontalMetrics({".notdef": (500, 50), "space": (250, 0), "A": (600, 20), "A.alt": (600, 40),
                               "B": (600, 60)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Varfix", "styleName": "Regular"})
    fb.setupOS2(version=4, sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                sxHeight=500, sCapHeight=700)
    fb.setupPost()
    axes = [("wght", 100, 400, 900, "Weight"), ("wdth", 75, 100, 100, "Width")]
    instances = [
        dict(location=dict(wght=100, wdth=100), stylename="Thin", postscriptfontname="Varfix-Thin"),
        dict(location=dict(wght=400, wdth=100), stylename="Regular", postscriptfontname="Varfix-Regular"),
        dict(location=dict(wght=900, wdth=100), stylename="Black", postscriptfontname="Varfix-Black"),
        dict(location=dict(wght=900, wdth=75), stylename="Black Condensed",
             postscriptfontname="Varfix-BlackCondensed"),
    ]
    fb.setupFvar(axes, instances)
    # User 250 -> design 200 and 650 -> 700, normalised.
    avar = newTable("avar")
    avar.segments = {"wght": {-1.0: -1.0, -0.5: -2 / 3, 0.0: 0.0, 0.5: 0.6, 1.0: 1.0},
                     "wdth": {-1.0: -1.0, 0.0: 0.0, 1.0: 1.0}}
    fb.font["avar"] = avar
    variations = {}
    for name, count, weight_dx in (("A", 3, 40), ("A.alt", 4, 30), ("B", 4, 50)):
        variations[name] = [
            TupleVariation({"wght": (0, 1, 1)}, moves(count, weight_dx, 20)),
            TupleVariation({"wght": (-1, -1, 0)}, moves(count, -weight_dx // 2, -10)),
            TupleVariation({"wdth": (-1, -1, 0)}, moves(count, -weight_dx, 0)),
        ]
    fb.setupGvar(variations)
    fb.setupStat([
        dict(tag="wght", name="Weight", values=[
            dict(value=100, name="Thin"),
            dict(value=400, name="Regular", flags=2, linkedValue=700),
            dict(value=900, name="Black"),
        ]),
        dict(tag="wdth", name="Width", values=[
            dict(value=75, name="Condensed"),
            dict(nominalValue=87.5, rangeMinValue=80, rangeMaxValue=95, name="SemiCondensed"),
            dict(value=100, name="Normal", flags=2),
        ]),
        dict(tag="ital", name="Italic", values=[dict(value=0, name="Roman", flags=2, linkedValue=1)]),
    ], locations=[dict(name="Black Condensed", location=dict(wght=900, wdth=75))])
    font = fb.font

    regions = [{"wght": (0, 1, 1)}, {"wght": (-1, -1, 0)}, {"wdth": (-1, -1, 0)}]
    store = varBuilder.buildVarStore(
        varBuilder.buildVarRegionList(regions, ["wght", "wdth"]),
        [varBuilder.buildVarData([0, 1, 2], [[20, -10, 0], [30, -15, -10], [0, 0, 5]], optimize=False)])
    mvar = newTable("MVAR")
    mvar.table = ot.MVAR()
    mvar.table.Version = 0x00010000
    mvar.table.Reserved = 0
    mvar.table.ValueRecordSize = 8
    mvar.table.VarStore = store
    records = []
    for tag, inner in (("xhgt", 0), ("cpht", 1), ("hasc", 2)):
        record = ot.MetricsValueRecord()
        record.ValueTag = tag
        record.VarIdx = inner
        records.append(record)
    mvar.table.ValueRecord = sorted(records, key=lambda r: r.ValueTag)
    mvar.table.ValueRecordCount = len(records)
    font["MVAR"] = mvar

    featureVars.addFeatureVariations(font, [([{"wght": (0.5, 1.0)}], {"A": "A.alt"})], featureTag="rvrn")
    os.makedirs(OUT, exist_ok=True)
    font.save(os.path.join(OUT, "wght_wdth.ttf"))


if __name__ == "__main__":
    build()
