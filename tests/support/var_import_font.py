"""Builds a small TrueType variable font for the variation import tests and prints what fontTools reads.

Usage: python3 var_import_font.py FOLDER

The font (FOLDER/var-import.ttf) has two axes, wght 100..400..900 and wdth 75..100..125, an avar map on
wght, four named instances with PostScript names, glyph variation data (a square moved on both axes and
in an intermediate region, a triangle whose deltas leave points to be inferred, a composite whose
component moves, an empty glyph), a STAT table with axis values of formats 1 to 4 (one on an axis fvar
lacks), an MVAR table, and HVAR and VVAR tables kept beside it (an HVAR with an advance map, one
without, and a VVAR with advance-height and vertical-origin maps).

Printed as JSON: "tables", every variation table's bytes in hexadecimal ("HVARimplicit" the HVAR
without map); "axes" and "instances" as fontTools reads fvar, each instance with its user coordinates
and its design coordinates (avar applied, mapped back to user units); "masters", every distinct
normalised location the glyph variation data names (peaks, starts and ends); "glyphs", for every glyph
and master location the points fontTools computes (inferred deltas included; a component as
["component", name, dx, dy]) and the advance; "mvarTags" and "mvar", "hvar", "hvarImplicit",
"vvarAdvance" and "vvarOrigin", the deltas fontTools finds at every master location (per MVAR record,
per glyph).
"""
import json
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.otlLib.builder import buildStatTable
from fontTools.pens.pointPen import AbstractPointPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.varLib.models import VariationModel, normalizeValue, piecewiseLinearMap, supportScalar
from fontTools.varLib.varStore import OnlineVarStoreBuilder, VarStoreInstancer

AXES = [("wght", 100, 400, 900, "Weight"), ("wdth", 75, 100, 125, "Width")]
TAGS = ["wght", "wdth"]
ORDER = [".notdef", "square", "triangle", "composite", "space"]
AVAR = {-1.0: -1.0, -0.5: -0.25, 0.0: 0.0, 0.5: 0.7, 1.0: 1.0}


def square():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


def triangle():
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((300, 600))
    pen.lineTo((550, 0))
    pen.lineTo((300, 100))
    pen.closePath()
    return pen.glyph()


def composite(glyphs):
    pen = TTGlyphPen(glyphs)
    pen.addComponent("square", (1, 0, 0, 1, 150, 20))
    return pen.glyph()


def variations():
    return {
        "square": [
            TupleVariation({"wght": (0.0, 1.0, 1.0)},
                           [(40, 0), (40, 10), (-40, 10), (-40, 0), (0, 0), (30, 0), (0, 0), (0, 0)]),
            TupleVariation({"wght": (0.0, 0.5, 1.0)},
                           [(5, 5), (5, 5), (5, 5), (5, 5), (0, 0), (8, 0), (0, 0), (0, 0)]),
            TupleVariation({"wdth": (-1.0, -1.0, 0.0)},
                           [(20, 0), (20, 0), (-20, 0), (-20, 0), (0, 0), (-40, 0), (0, 0), (0, 0)]),
            TupleVariation({"wght": (0.0, 1.0, 1.0), "wdth": (0.0, 1.0, 1.0)},
                           [(3, 1), (3, 1), (3, 1), (3, 1), (0, 0), (0, 0), (0, 0), (0, 0)]),
        ],
        # Only points 0 and 2 are listed: 1 and 3 are inferred from them.
        "triangle": [
            TupleVariation({"wght": (0.0, 1.0, 1.0)}, [(-20, 0), None, (20, 0), None, None, (40, 0), None, None]),
            TupleVariation({"wght": (-1.0, -1.0, 0.0)}, [(10, 0), None, (-10, 0), None, None, (-20, 0), None, None]),
        ],
        "composite": [
            TupleVariation({"wght": (0.0, 1.0, 1.0)}, [(50, 0), (0, 0), (60, 0), (0, 0), (0, 0)]),
        ],
    }


def master_locations():
    seen = []
    for tuples in variations().values():
        for var in tuples:
            for k in range(3):
                loc = [var.axes.get(tag, (0.0, 0.0, 0.0))[k] for tag in TAGS]
                if loc not in seen:
                    seen.append(loc)
    return seen


class PointCollector(AbstractPointPen):
    def __init__(self):
        self.points = []

    def beginPath(self, identifier=None, **kwargs):
        pass

    def endPath(self):
        pass

    def addPoint(self, pt, segmentType=None, smooth=False, name=None, identifier=None, **kwargs):
        self.points.append([pt[0], pt[1]])

    def addComponent(self, glyphName, transformation, identifier=None, **kwargs):
        self.points.append(["component", glyphName, transformation[4], transformation[5]])


def store_builder():
    builder = OnlineVarStoreBuilder(TAGS)
    builder.setModel(VariationModel([{}, {"wght": 1.0}, {"wdth": -1.0}], axisOrder=TAGS))
    return builder


def compiled(tag, table, font):
    holder = newTable(tag)
    holder.table = table
    return holder.compile(font).hex()


def build(folder):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x41: "square", 0x42: "triangle", 0x43: "composite", 0x20: "space"})
    glyphs = {".notdef": square(), "square": square(), "triangle": triangle(), "space": TTGlyphPen(None).glyph()}
    glyphs["composite"] = composite(glyphs)
    fb.setupGlyf(glyphs)
    # Side bearings equal to the glyphs' left edges, so that fontTools draws the points as stored.
    fb.setupHorizontalMetrics({n: (600, getattr(fb.font["glyf"][n], "xMin", 0)) for n in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "VarImport", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.setupFvar(
        AXES,
        [
            {"location": {"wght": 100, "wdth": 100}, "stylename": "Thin", "postscriptfontname": "VarImport-Thin"},
            {"location": {"wght": 400, "wdth": 100}, "stylename": "Regular",
             "postscriptfontname": "VarImport-Regular"},
            {"location": {"wght": 650, "wdth": 100}, "stylename": "SemiBold",
             "postscriptfontname": "VarImport-SemiBold"},
            {"location": {"wght": 250, "wdth": 75}, "stylename": "Light Condensed",
             "postscriptfontname": "VarImport-LightCondensed"},
        ],
    )
    avar = fb.font["avar"] = newTable("avar")
    avar.segments = {"wght": dict(AVAR), "wdth": {-1.0: -1.0, 0.0: 0.0, 1.0: 1.0}}
    fb.setupGvar(variations())
    buildStatTable(
        fb.font,
        [
            {"tag": "wght", "name": "Weight", "ordering": 1, "values": [
                {"value": 400, "name": "Regular", "flags": 0x2, "linkedValue": 700},
                {"value": 100, "name": "Thin"},
                {"nominalValue": 650, "rangeMinValue": 600, "rangeMaxValue": 700, "name": "SemiBold"},
            ]},
            {"tag": "wdth", "name": "Width", "ordering": 0, "values": [{"value": 100, "name": "Normal", "flags": 0x2}]},
            {"tag": "ital", "name": "Italic", "ordering": 2, "values": [
                {"value": 0, "name": "Upright", "flags": 0x2, "linkedValue": 1}]},
        ],
        locations=[{"name": "Light Condensed", "location": {"wght": 250, "wdth": 75}}],
    )

    mvar_builder = store_builder()
    records = []
    for tag, values in (("xhgt", [500, 540, 480]), ("cpht", [700, 730, 690]), ("hasc", [800, 800, 790])):
        record = ot.MetricsValueRecord()
        record.ValueTag = tag
        _, record.VarIdx = mvar_builder.storeMasters(values)
        records.append(record)
    records.sort(key=lambda r: r.ValueTag)
    mvar = ot.MVAR()
    mvar.Version = 0x00010000
    mvar.Reserved = 0
    mvar.VarStore = mvar_builder.finish(optimize=False)
    mvar.ValueRecordSize = 8
    mvar.ValueRecordCount = len(records)
    mvar.ValueRecord = records
    fb.font["MVAR"] = newTable("MVAR")
    fb.font["MVAR"].table = mvar

    path = os.path.join(folder, "var-import.ttf")
    fb.save(path)
    font = TTFont(path)
    tables = {tag: font.reader[tag].hex() for tag in ("fvar", "avar", "gvar", "STAT", "MVAR")}

    # HVAR with a map: glyphs share rows; HVAR without: one row per glyph in glyph order.
    hvar_builder = store_builder()
    mapping = {}
    for i, name in enumerate(ORDER):
        _, mapping[name] = hvar_builder.storeMasters([600, 600 + 10 * (i % 2 + 1), 600 - 7])
    hvar = ot.HVAR()
    hvar.Version = 0x00010000
    hvar.VarStore = hvar_builder.finish(optimize=False)
    hvar.AdvWidthMap = ot.VarIdxMap()
    hvar.AdvWidthMap.mapping = mapping
    hvar.LsbMap = hvar.RsbMap = None
    tables["HVAR"] = compiled("HVAR", hvar, font)
    implicit_builder = store_builder()
    for i, name in enumerate(ORDER):
        _, index = implicit_builder.storeMasters([600, 600 + 3 * (i + 1), 600 - 2 * (i + 1)])
        assert index == i, "the implicit HVAR needs one row per glyph in glyph order"
    implicit = ot.HVAR()
    implicit.Version = 0x00010000
    implicit.VarStore = implicit_builder.finish(optimize=False)
    implicit.AdvWidthMap = implicit.LsbMap = implicit.RsbMap = None
    tables["HVARimplicit"] = compiled("HVAR", implicit, font)
    vvar_builder = store_builder()
    heights, origins = {}, {}
    for i, name in enumerate(ORDER):
        _, heights[name] = vvar_builder.storeMasters([1000, 1000 + 5 * (i + 1), 1000 - 4])
        _, origins[name] = vvar_builder.storeMasters([880, 880 + 6, 880 - 3 * (i + 1)])
    vvar = ot.VVAR()
    vvar.Version = 0x00010000
    vvar.VarStore = vvar_builder.finish(optimize=False)
    vvar.AdvHeightMap = ot.VarIdxMap()
    vvar.AdvHeightMap.mapping = heights
    vvar.VOrgMap = ot.VarIdxMap()
    vvar.VOrgMap.mapping = origins
    vvar.TsbMap = vvar.BsbMap = None
    tables["VVAR"] = compiled("VVAR", vvar, font)

    fvar = font["fvar"]
    axes = [{"tag": a.axisTag, "min": a.minValue, "default": a.defaultValue, "max": a.maxValue,
             "flags": a.flags, "nameID": a.axisNameID} for a in fvar.axes]
    instances = []
    for inst in fvar.instances:
        user = [inst.coordinates[a.axisTag] for a in fvar.axes]
        design = []
        for a in fvar.axes:
            n = normalizeValue(inst.coordinates[a.axisTag], (a.minValue, a.defaultValue, a.maxValue))
            n = piecewiseLinearMap(n, font["avar"].segments[a.axisTag])
            side = (a.maxValue - a.defaultValue) if n >= 0 else (a.defaultValue - a.minValue)
            design.append(a.defaultValue + n * side)
        instances.append({"user": user, "design": design, "subfamilyNameID": inst.subfamilyNameID,
                          "postscriptNameID": inst.postscriptNameID, "flags": inst.flags})

    masters = master_locations()
    glyph_points = {}
    gvar = font["gvar"]
    for name in ORDER:
        per_master = []
        for loc in masters:
            location = dict(zip(TAGS, loc))
            pen = PointCollector()
            font.getGlyphSet(location=location, normalized=True)[name].drawPoints(pen)
            advance = 600.0
            for var in gvar.variations.get(name, []):
                pp1, pp2 = var.coordinates[-4] or (0, 0), var.coordinates[-3] or (0, 0)
                advance += supportScalar(location, var.axes) * (pp2[0] - pp1[0])
            per_master.append({"location": loc, "points": pen.points, "advance": advance})
        glyph_points[name] = per_master

    def deltas_at(table, indexes):
        out = []
        for loc in masters:
            instancer = VarStoreInstancer(table.VarStore, fvar.axes, dict(zip(TAGS, loc)))
            out.append({"location": loc, "deltas": [instancer[i] for i in indexes]})
        return out

    result = {
        "tables": tables,
        "axes": axes,
        "instances": instances,
        "masters": masters,
        "glyphs": glyph_points,
        "mvarTags": [r.ValueTag for r in records],
        "mvar": deltas_at(mvar, [r.VarIdx for r in records]),
        "hvar": deltas_at(hvar, [mapping[n] for n in ORDER]),
        "hvarImplicit": deltas_at(implicit, list(range(len(ORDER)))),
        "vvarAdvance": deltas_at(vvar, [heights[n] for n in ORDER]),
        "vvarOrigin": deltas_at(vvar, [origins[n] for n in ORDER]),
    }
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    build(sys.argv[1])
