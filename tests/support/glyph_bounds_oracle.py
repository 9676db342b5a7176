"""Prints fontTools' tight bounds (BoundsPen: on-curve points and curve extremes) of every glyph of a
TrueType font, for the selection box tests.

Usage: python3 glyph_bounds_oracle.py FONT

One line per glyph in glyph order: "NAME XMIN YMIN XMAX YMAX" at full precision, or "NAME none" for a
glyph that draws nothing.

The glyphs are drawn from their glyf records as stored: fontTools' glyph set would move each one so
that its xMin becomes the hmtx left side bearing, which is not the outline's geometry. A glyph's own
contours count whole, a lone point too (it is the box of that path); a component counts the ink of its
glyph, contours of at least 2 points, as the decomposed member is measured (DejaVu Sans keeps lone
anchor points as contours, "u" one at y = 1147, which the composites built on "u" do not show).
"""
import sys

from fontTools.pens.basePen import AbstractPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


class ContourFilterPen(AbstractPen):
    """Passes on the contours of at least min_points points; components are drawn through a pen that
    keeps only their ink."""

    def __init__(self, out, glyf, min_points):
        self.out, self.glyf, self.min_points, self.calls = out, glyf, min_points, []

    def moveTo(self, pt):
        self.calls = [("moveTo", (pt,))]

    def lineTo(self, pt):
        self.calls.append(("lineTo", (pt,)))

    def curveTo(self, *pts):
        self.calls.append(("curveTo", pts))

    def qCurveTo(self, *pts):
        self.calls.append(("qCurveTo", pts))

    def _end(self, how):
        points = sum(len([p for p in args if p is not None]) for _, args in self.calls)
        if self.calls and self.calls[0][0] == "moveTo" and self.calls[-1][0] != "moveTo":
            last = self.calls[-1][1][-1]
            if last is not None and last == self.calls[0][1][0]:
                points -= 1  # the closing point repeats the start
        if points >= self.min_points:
            for name, args in self.calls:
                getattr(self.out, name)(*args)
            getattr(self.out, how)()
        self.calls = []

    def closePath(self):
        self._end("closePath")

    def endPath(self):
        self._end("endPath")

    def addComponent(self, name, transformation):
        ink = ContourFilterPen(TransformPen(self.out, transformation), self.glyf, 2)
        self.glyf[name].draw(ink, self.glyf, 0)


def main():
    font = TTFont(sys.argv[1])
    if "glyf" not in font:
        raise SystemExit("glyph_bounds_oracle.py: %s has no glyf table" % sys.argv[1])
    glyf = font["glyf"]
    out = []
    for name in font.getGlyphOrder():
        pen = BoundsPen(None)
        glyf[name].draw(ContourFilterPen(pen, glyf, 1), glyf, 0)
        if pen.bounds is None:
            out.append(name + " none")
        else:
            out.append(name + " " + " ".join(repr(float(v)) for v in pen.bounds))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
