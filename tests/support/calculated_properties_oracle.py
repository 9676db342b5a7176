"""fontTools' side of the font-wide calculated values and of the cubic outlines of a TrueType font.

Usage: python3 calculated_properties_oracle.py props FONT
       python3 calculated_properties_oracle.py cubic FONT

props prints JSON: "maxp" (TrueType only: maxp.recalc's maxPoints, maxContours, maxCompositePoints,
maxCompositeContours, maxComponentElements, maxComponentDepth), "hhea" (hhea.recalc's
advanceWidthMax, minLeftSideBearing, minRightSideBearing, xMaxExtent), "head" (xMin, yMin, xMax, yMax
as recalculated from the glyphs) and "avgCharWidth" (the sum of the non-zero advance widths divided by
their count, rounded down).

cubic prints JSON: per glyph in glyph order its contours as a DecomposingRecordingPen draws them from
the glyf table (in the file's coordinates: fontTools' glyph set would move the few glyphs whose hmtx
left side bearing differs from their xMin, where we keep the difference in the metrics), reversed as cubic (PostScript) outlines run (ReverseContourPen: the first point stays first), every
quadratic segment raised to a cubic one (the control points at two thirds towards the quadratic
control point), each contour a list of [x, y, on-curve] from its first on-curve point, a closing point
equal to the start dropped, and contours of a single point left out (the conversion deletes them).
"""
import json
import sys

from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.reverseContourPen import ReverseContourPen
from fontTools.ttLib import TTFont


def props(font):
    out = {}
    if "glyf" in font:
        maxp = font["maxp"]
        maxp.recalc(font)
        out["maxp"] = [maxp.maxPoints, maxp.maxContours, maxp.maxCompositePoints, maxp.maxCompositeContours,
                       maxp.maxComponentElements, maxp.maxComponentDepth]
        head = font["head"]
        out["head"] = [head.xMin, head.yMin, head.xMax, head.yMax]
    else:
        glyph_set = font.getGlyphSet()
        box = None
        for name in font.getGlyphOrder():
            pen = BoundsPen(glyph_set)
            glyph_set[name].draw(pen)
            if pen.bounds is not None:
                b = pen.bounds
                box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]),
                                             max(box[3], b[3]))
        out["head"] = list(box)
    hhea = font["hhea"]
    hhea.recalc(font)
    out["hhea"] = [hhea.advanceWidthMax, hhea.minLeftSideBearing, hhea.minRightSideBearing, hhea.xMaxExtent]
    widths = [w for w, _ in font["hmtx"].metrics.values() if w > 0]
    out["avgCharWidth"] = sum(widths) // len(widths) if widths else 0
    return out


class CubicContours(BasePen):
    def __init__(self, glyph_set):
        super().__init__(glyph_set)
        self.contours = []

    def _moveTo(self, pt):
        self.contours.append([[pt[0], pt[1], 1]])

    def _lineTo(self, pt):
        self.contours[-1].append([pt[0], pt[1], 1])

    def _curveToOne(self, pt1, pt2, pt3):
        c = self.contours[-1]
        c.append([pt1[0], pt1[1], 0])
        c.append([pt2[0], pt2[1], 0])
        c.append([pt3[0], pt3[1], 1])

    def _closePath(self):
        c = self.contours[-1]
        if len(c) > 1 and c[-1][0] == c[0][0] and c[-1][1] == c[0][1]:
            c.pop()
        if len(c) == 1:
            self.contours.pop()

    _endPath = _closePath


class GlyfDrawing:
    def __init__(self, glyf, name):
        self.glyf, self.name = glyf, name

    def draw(self, pen):
        self.glyf[self.name].draw(pen, self.glyf)


def cubic(font):
    glyf = font["glyf"]
    glyph_set = {name: GlyfDrawing(glyf, name) for name in font.getGlyphOrder()}
    glyphs = []
    for name in font.getGlyphOrder():
        recording = DecomposingRecordingPen(glyph_set)
        glyph_set[name].draw(recording)
        pen = CubicContours(glyph_set)
        recording.replay(ReverseContourPen(pen))
        glyphs.append({"name": name, "contours": pen.contours})
    return glyphs


def main():
    font = TTFont(sys.argv[2])
    result = props(font) if sys.argv[1] == "props" else cubic(font)
    sys.stdout.write(json.dumps(result, separators=(",", ":")))


if __name__ == "__main__":
    main()
