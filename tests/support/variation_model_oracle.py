"""Judges interpolated glyph outlines against fontTools' VariationModel.

Usage: python3 variation_model_oracle.py AXIS_TAG FONT:LOCATION ... < POINTS

The fonts are the masters of one axis at the given normalised locations (one of them at 0); their
glyphs are drawn as font_outline_dump.py draws them, so the points come in the same order as the
fixture's. POINTS holds, per glyph, a line "glyph NAME COMPATIBLE" (1 or 0: whether the code under test
made complete variation data) and then one line per location "at LOCATION x0 y0 x1 y1 ...", the
interpolated points in contour order.

For every glyph the masters that have it are modelled with VariationModel; a glyph whose masters differ
in contour count or in the point count of a contour is incompatible (there is no point-by-point model
of it). One line per glyph is printed:
"NAME COMPATIBLE LOCATIONS MAXERROR", COMPATIBLE being the oracle's verdict, LOCATIONS the number of
locations it compared and MAXERROR the largest coordinate difference to the model (0 when it compared
nothing: an incompatible glyph, or a compatible one the code under test gave no points for).
"""
import os
import sys

import numpy
from fontTools.ttLib import TTFont
from fontTools.varLib.models import VariationModel

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from font_outline_dump import CubicContourPen  # noqa: E402


def glyph_contours(font, name):
    glyph_set = font.getGlyphSet()
    if "glyf" in font:
        glyf = font["glyf"]
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        contours, start = [], 0
        for end in ends:
            contours.append([(coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, end + 1)])
            start = end + 1
        return contours
    pen = CubicContourPen()
    glyph_set[name].draw(pen)
    return [[tuple(p) for p in c["points"]] for c in pen.contours]


def structure(contours):
    return [len(c) for c in contours]


def read_points(stream):
    glyphs = {}
    current = None
    for line in stream:
        words = line.split()
        if not words:
            continue
        if words[0] == "glyph":
            current = {"compatible": words[2] == "1", "at": []}
            glyphs[words[1]] = current
        elif words[0] == "at":
            values = [float(v) for v in words[2:]]
            current["at"].append((float(words[1]), values))
        else:
            raise ValueError("unexpected line: " + line[:40])
    return glyphs


def main():
    tag = sys.argv[1]
    masters = []
    for arg in sys.argv[2:]:
        path, location = arg.rsplit(":", 1)
        masters.append((TTFont(path), float(location)))
    ours = read_points(sys.stdin)
    default_font = next(font for font, location in masters if location == 0)
    for name in default_font.getGlyphOrder():
        present = [(font, loc) for font, loc in masters if name in font.getGlyphOrder()]
        drawn = [glyph_contours(font, name) for font, _ in present]
        compatible = all(structure(d) == structure(drawn[0]) for d in drawn)
        compared, max_error = 0, 0.0
        mine = ours.get(name)
        if compatible and mine is not None:
            model = VariationModel([{tag: loc} if loc else {} for _, loc in present], axisOrder=[tag])
            flat = [numpy.array([v for p in sum(d, []) for v in p[:2]], dtype=float) for d in drawn]
            for location, values in mine["at"]:
                # getDeltas subtracts in place: the masters' arrays are handed over as copies.
                expected = list(model.interpolateFromMasters({tag: location}, [a.copy() for a in flat]))
                if len(values) != len(expected):
                    max_error = float("inf")
                else:
                    for got, want in zip(values, expected):
                        max_error = max(max_error, abs(got - want))
                compared += 1
        print(name, 1 if compatible else 0, compared, repr(max_error))


if __name__ == "__main__":
    main()
