"""The peer of bench_layer_interpolator: fontTools' VariationModel over the same masters and glyphs.

Usage: python3 layer_interpolator_peer.py THIN REGULAR EXTRABOLD

The three fonts are the masters at wght -1, 0 and 1. Every glyph whose masters have the same contour
and point counts is drawn as the outline fixture draws it, its points held as GlyphCoordinates (what
varLib's gvar builder hands the model). One round takes, per glyph, getDeltas over the three masters
and interpolateFromDeltas at 20 locations in [-1, 1]; the model itself is built once, outside the
rounds. Prints the median processor seconds of a round on the first line and the glyph count on the
second.
"""
import os
import sys
import time

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
from fontTools.varLib.models import VariationModel

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from font_outline_dump import CubicContourPen  # noqa: E402

LOCATIONS = [-1.0 + 2.0 * i / 19 for i in range(20)]


def points(font, name):
    pen = CubicContourPen()
    font.getGlyphSet()[name].draw(pen)
    return [[(p[0], p[1]) for p in c["points"]] for c in pen.contours]


def main():
    fonts = [TTFont(path) for path in sys.argv[1:4]]
    model = VariationModel([{}, {"wght": -1.0}, {"wght": 1.0}], axisOrder=["wght"])
    # Master order of the model: default, thin, extra bold.
    ordered = [fonts[1], fonts[0], fonts[2]]
    glyphs = []
    for name in fonts[1].getGlyphOrder():
        if not all(name in f.getGlyphOrder() for f in ordered):
            continue
        drawn = [points(f, name) for f in ordered]
        if any([len(c) for c in d] != [len(c) for c in drawn[0]] for d in drawn):
            continue
        glyphs.append([GlyphCoordinates(sum(d, [])) for d in drawn])
    locations = [{"wght": v} for v in LOCATIONS]
    rounds = []
    total = 0.0
    while not rounds or (total < 2.0 and len(rounds) < 25):
        # getDeltas subtracts in place: every round gets fresh copies, made before the clock starts.
        copies = [[GlyphCoordinates(m) for m in masters] for masters in glyphs]
        start = time.process_time()
        for masters in copies:
            deltas = model.getDeltas(masters)
            for location in locations:
                model.interpolateFromDeltas(location, deltas)
        rounds.append(time.process_time() - start)
        total += rounds[-1]
    rounds.sort()
    print(rounds[len(rounds) // 2])
    print(len(glyphs))


if __name__ == "__main__":
    main()
