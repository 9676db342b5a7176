"""A designspace document and its UFO masters, made from NotoSans-Regular when a test runs (nothing of
them is kept in the tree).

    make_designspace.py OUT_FOLDER [FONT]

writes OUT_FOLDER/Test.designspace (format 5.0, by fontTools' designspaceLib) and the masters in
OUT_FOLDER/masters/ (UFO 3, by ufoLib2):
- axes: Weight (wght, user 100 to 900, default 400, mapped to design 20, 80 and 200 with a bend at
  700 -> 170), Width (wdth, user 75 to 100, default 100, design = user) and a hidden axis Spacing
  (SPAC, 0 to 100, default 0, no master off its default);
- the masters: NotoSans-Regular's glyphs for a few characters (with the glyphs their components use)
  and a glyph dollar.alt, their x coordinates and advances scaled: Regular at the default (x 1), Thin
  at wght 20 (x 0.9), Bold at wght 200 (x 1.2), Condensed at wdth 75 (x 0.8);
- a sparse layer "support" of the Regular package holding A and o (x 1.1) at wght 140;
- a rule swapping dollar for dollar.alt from design wght 150 on, axis labels (a range label and a linked
  one among them), location labels, instances, and a variable font with axis subsets.
"""
import os
import sys

import ufoLib2
from fontTools.designspaceLib import (
    AxisDescriptor,
    AxisLabelDescriptor,
    DesignSpaceDocument,
    InstanceDescriptor,
    LocationLabelDescriptor,
    RangeAxisSubsetDescriptor,
    RuleDescriptor,
    SourceDescriptor,
    VariableFontDescriptor,
)
from fontTools.ttLib import TTFont

CHARACTERS = " AHOSVWaegnosvw$.,01\u00c5\u00e9"
MASTERS = [
    # style name, x scale, location (design)
    ("Regular", 1.0, {"Weight": 80, "Width": 100}),
    ("Thin", 0.9, {"Weight": 20, "Width": 100}),
    ("Bold", 1.2, {"Weight": 200, "Width": 100}),
    ("Condensed", 0.8, {"Weight": 80, "Width": 75}),
]
SPARSE_GLYPHS = ("A", "o")
SPARSE_SCALE = 1.1


class ScaledPointPen:
    """Passes the points, components and advances on with x multiplied."""

    def __init__(self, out, scale):
        self.out = out
        self.scale = scale

    def beginPath(self, identifier=None, **kwargs):
        self.out.beginPath()

    def endPath(self):
        self.out.endPath()

    def addPoint(self, pt, segmentType=None, smooth=False, name=None, identifier=None, **kwargs):
        self.out.addPoint((round(pt[0] * self.scale), pt[1]), segmentType, smooth, name)

    def addComponent(self, baseGlyphName, transformation, identifier=None, **kwargs):
        xx, xy, yx, yy, dx, dy = transformation
        self.out.addComponent(baseGlyphName, (xx, xy, yx, yy, round(dx * self.scale), dy))


def glyph_set_closure(font, names):
    glyf = font["glyf"]
    todo = list(names)
    seen = []
    while todo:
        name = todo.pop(0)
        if name in seen:
            continue
        seen.append(name)
        glyph = glyf[name]
        if glyph.isComposite():
            todo.extend(c.glyphName for c in glyph.components)
    order = font.getGlyphOrder()
    return sorted(seen, key=order.index)


def make_master(font, names, style, scale, cmap_by_name):
    ufo = ufoLib2.Font()
    ufo.info.familyName = "Quill DS Test"
    ufo.info.styleName = style
    ufo.info.unitsPerEm = font["head"].unitsPerEm
    ufo.info.ascender = font["hhea"].ascent
    ufo.info.descender = font["hhea"].descent
    ufo.info.xHeight = font["OS/2"].sxHeight
    ufo.info.capHeight = font["OS/2"].sCapHeight
    glyph_set = font.getGlyphSet()
    hmtx = font["hmtx"]
    for name in names:
        add_glyph(ufo.layers.defaultLayer, glyph_set, hmtx, name, name, scale, cmap_by_name.get(name, []))
    add_glyph(ufo.layers.defaultLayer, glyph_set, hmtx, "dollar", "dollar.alt", scale * 0.9, [])
    ufo.lib["public.glyphOrder"] = list(names) + ["dollar.alt"]
    return ufo


def add_glyph(layer, glyph_set, hmtx, source, name, scale, unicodes):
    glyph = layer.newGlyph(name)
    glyph.width = round(hmtx[source][0] * scale)
    glyph.unicodes = list(unicodes)
    glyph_set[source].drawPoints(ScaledPointPen(glyph.getPointPen(), scale))


def main():
    out = sys.argv[1]
    font_path = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
    font = TTFont(font_path)
    cmap = font.getBestCmap()
    wanted = [cmap[ord(c)] for c in CHARACTERS]
    names = glyph_set_closure(font, [".notdef"] + wanted)
    cmap_by_name = {}
    for code, name in sorted(cmap.items()):
        if name in names:
            cmap_by_name.setdefault(name, []).append(code)

    os.makedirs(os.path.join(out, "masters"), exist_ok=True)
    doc = DesignSpaceDocument()
    doc.formatVersion = "5.0"
    weight = AxisDescriptor()
    weight.name, weight.tag = "Weight", "wght"
    weight.minimum, weight.default, weight.maximum = 100, 400, 900
    weight.map = [(100, 20), (400, 80), (700, 170), (900, 200)]
    weight.axisOrdering = 0
    weight.axisLabels = [
        AxisLabelDescriptor(name="Thin", userValue=100),
        AxisLabelDescriptor(name="Regular", userValue=400, elidable=True, linkedUserValue=700),
        AxisLabelDescriptor(name="Bold", userValue=700, userMinimum=600, userMaximum=800),
        AxisLabelDescriptor(name="Black", userValue=900),
    ]
    width = AxisDescriptor()
    width.name, width.tag = "Width", "wdth"
    width.minimum, width.default, width.maximum = 75, 100, 100
    width.axisOrdering = 1
    width.axisLabels = [
        AxisLabelDescriptor(name="Condensed", userValue=75),
        AxisLabelDescriptor(name="Normal", userValue=100, elidable=True),
    ]
    spacing = AxisDescriptor()
    spacing.name, spacing.tag = "Spacing", "SPAC"
    spacing.minimum, spacing.default, spacing.maximum = 0, 0, 100
    spacing.hidden = True
    doc.axes = [weight, width, spacing]
    doc.elidedFallbackName = "Regular"

    for style, scale, location in MASTERS:
        ufo = make_master(font, names, style, scale, cmap_by_name)
        file_name = "masters/QuillDSTest-%s.ufo" % style
        if style == "Regular":
            sparse = ufo.newLayer("support")
            glyph_set = font.getGlyphSet()
            for name in SPARSE_GLYPHS:
                add_glyph(sparse, glyph_set, font["hmtx"], name, name, SPARSE_SCALE, [])
        ufo.save(os.path.join(out, file_name), overwrite=True)
        source = SourceDescriptor()
        source.filename = file_name
        source.name = "master." + style
        source.styleName = style
        source.familyName = "Quill DS Test"
        source.location = dict(location)
        doc.sources.append(source)
    sparse_source = SourceDescriptor()
    sparse_source.filename = "masters/QuillDSTest-Regular.ufo"
    sparse_source.name = "master.support"
    sparse_source.layerName = "support"
    sparse_source.location = {"Weight": 140, "Width": 100}
    doc.sources.append(sparse_source)

    rule = RuleDescriptor()
    rule.name = "heavy dollar"
    rule.conditionSets = [[{"name": "Weight", "minimum": 150, "maximum": 200}]]
    rule.subs = [("dollar", "dollar.alt")]
    doc.rules = [rule]

    doc.locationLabels = [
        LocationLabelDescriptor(name="Condensed Bold", userLocation={"Weight": 700, "Width": 75}),
        LocationLabelDescriptor(name="Book", userLocation={"Weight": 400, "Width": 100}, elidable=True),
    ]
    for style, user in (("Light", {"Weight": 300, "Width": 100}), ("Bold", {"Weight": 700, "Width": 100}),
                        ("Condensed", {"Weight": 400, "Width": 75})):
        instance = InstanceDescriptor()
        instance.familyName = "Quill DS Test"
        instance.styleName = style
        instance.filename = "instances/QuillDSTest-%s.ufo" % style
        instance.userLocation = user
        doc.instances.append(instance)

    doc.variableFonts = [
        VariableFontDescriptor(
            name="QuillDSTest",
            filename="QuillDSTest-VF.ttf",
            axisSubsets=[
                RangeAxisSubsetDescriptor(name="Weight"),
                RangeAxisSubsetDescriptor(name="Width"),
                RangeAxisSubsetDescriptor(name="Spacing"),
            ],
        ),
    ]
    doc.lib["public.skipExportGlyphs"] = []
    doc.lib["com.github.fonttools.varLib.featureVarsFeatureTag"] = "rvrn"
    doc.write(os.path.join(out, "Test.designspace"))


if __name__ == "__main__":
    main()
