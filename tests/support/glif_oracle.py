"""Writes glyph files of a real font with fontTools' glifLib and prints what fontTools reads back.

Usage: glif_oracle.py FONT FOLDER FORMAT COUNT
Writes the first COUNT glyphs of FONT (and every glyph their components use) into FOLDER with
glifLib.GlyphSet.writeGlyph in GLIF format FORMAT, then prints one line per glyph in the glyph set's
contents order: the glyph name, the file name and the outline as readGlyphFromString gives it to a
RecordingPointPen, tab-separated. An outline is its parts joined by " | ": a contour is "P" and its points
"x,y,type,smooth" (type "-" for an off-curve point, smooth 0 or 1), a component "C base" and its six
transformation values. Numbers are the shortest text that reads back the value (integers without
a fraction).
"""
import os
import sys

from fontTools.pens.pointPen import SegmentToPointPen
from fontTools.pens.recordingPen import RecordingPointPen
from fontTools.ttLib import TTFont
from fontTools.ufoLib import glifLib


class GlyphObject:
    pass


def number(v):
    v = float(v)
    return str(int(v)) if v.is_integer() else repr(v)


def dump(recorded):
    parts = []
    current = None
    for method, args, kwargs in recorded:
        if method == "beginPath":
            current = ["P"]
        elif method == "addPoint":
            pt, segmentType, smooth, name = (list(args) + [None, False, None])[:4]
            segmentType = kwargs.get("segmentType", segmentType)
            smooth = kwargs.get("smooth", smooth)
            current.append("%s,%s,%s,%d" % (number(pt[0]), number(pt[1]), segmentType or "-", 1 if smooth else 0))
        elif method == "endPath":
            parts.append(" ".join(current))
            current = None
        elif method == "addComponent":
            base, transformation = args[0], args[1]
            parts.append(" ".join(["C", base] + [number(v) for v in transformation]))
    return " | ".join(parts)


def main():
    font_path, folder, fmt, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    font = TTFont(font_path)
    glyph_set = font.getGlyphSet()
    order = font.getGlyphOrder()
    wanted = list(order[:count])
    if "glyf" in font:
        glyf = font["glyf"]
        i = 0
        while i < len(wanted):
            g = glyf[wanted[i]]
            if g.isComposite():
                for c in g.components:
                    if c.glyphName not in wanted:
                        wanted.append(c.glyphName)
            i += 1
    cmap = {}
    for code, name in font.getBestCmap().items():
        cmap.setdefault(name, []).append(code)
    os.makedirs(folder, exist_ok=True)
    writer = glifLib.GlyphSet(folder, ufoFormatVersion=3 if fmt == 2 else 2)
    for name in wanted:
        g = GlyphObject()
        g.width = glyph_set[name].width
        g.unicodes = sorted(cmap.get(name, []))
        writer.writeGlyph(name, g, lambda pen, n=name: glyph_set[n].draw(SegmentToPointPen(pen)),
                          formatVersion=fmt)
    writer.writeContents()
    reader = glifLib.GlyphSet(folder)
    for name in reader.keys():
        text = reader.getGLIF(name)
        pen = RecordingPointPen()
        target = GlyphObject()
        glifLib.readGlyphFromString(text, target, pen)
        print("%s\t%s\t%s" % (name, reader.contents[name], dump(pen.value)))


main()
