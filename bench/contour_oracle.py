"""Outline dumps and fontTools timings for the contour benchmarks.

  contour_oracle.py measures FONT OUT   TrueType outlines, decomposed: one contour a line of
                                        "x y on" triples (on 1 for an on-curve point)
  contour_oracle.py cu2qu FONT OUT      cubic outlines: one contour a line of "M x y", "L x y" and
                                        "C x1 y1 x2 y2 x3 y3" commands

After writing OUT the same outlines are measured (BoundsPen, calcQuadraticArcLength and line lengths
per segment, AreaPen) or converted (Cu2QuPen, max_err 1.0), a few rounds; the last line printed is
"seconds=<median of a round> contours=<n> total=<checksum>", seconds of processor time; the cu2qu line
ends with "compiled=1" when fontTools' cu2qu module is the compiled one, "compiled=0" when it runs as plain
Python (several times slower, so no fair peer).
"""

import math
import statistics
import sys
import time

from fontTools.cu2qu import cu2qu as cu2qu_module
from fontTools.misc.bezierTools import calcQuadraticArcLength
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.basePen import BasePen, decomposeQuadraticSegment
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

# Rounds until about a second has passed, at most five; a slow round counts alone.
MIN_SECONDS = 1.0
MAX_ROUNDS = 5


def contours_of(recording):
    """Splits a pen recording into closed contours, each a list of (operator, points)."""
    contours, current = [], []
    for op, args in recording:
        if op == "moveTo":
            current = [(op, args)]
        elif op in ("closePath", "endPath"):
            if current:
                contours.append(current)
            current = []
        else:
            current.append((op, args))
    return contours


def replay(contour, pen):
    for op, args in contour:
        getattr(pen, op)(*args)
    pen.closePath()


def recordings(font):
    glyph_set = font.getGlyphSet()
    for name in font.getGlyphOrder():
        pen = DecomposingRecordingPen(glyph_set)
        glyph_set[name].draw(pen)
        yield from contours_of(pen.value)


class LengthPen:
    """Line lengths plus calcQuadraticArcLength of every quadratic segment, the closing line included."""

    def __init__(self):
        self.length = 0.0
        self.start = self.current = None

    def moveTo(self, pt):
        self.start = self.current = pt

    def lineTo(self, pt):
        self.length += math.hypot(pt[0] - self.current[0], pt[1] - self.current[1])
        self.current = pt

    def qCurveTo(self, *points):
        if points[-1] is None:
            # A contour of off-curve points only: its on-curve points are the implied midpoints.
            offs = points[:-1]
            n = len(offs)
            for i in range(n):
                a = ((offs[i - 1][0] + offs[i][0]) / 2, (offs[i - 1][1] + offs[i][1]) / 2)
                c = ((offs[i][0] + offs[(i + 1) % n][0]) / 2, (offs[i][1] + offs[(i + 1) % n][1]) / 2)
                self.length += calcQuadraticArcLength(a, offs[i], c)
            return
        for pt1, pt2 in decomposeQuadraticSegment(points):
            self.length += calcQuadraticArcLength(self.current, pt1, pt2)
            self.current = pt2

    def closePath(self):
        if self.start is not None and self.current != self.start:
            self.lineTo(self.start)


class CountingPen(BasePen):
    """Counts the off-curve points of the quadratic curves it receives."""

    def __init__(self):
        super().__init__(None)
        self.pieces = 0

    def qCurveTo(self, *points):
        self.pieces += len(points) - 1

    def _moveTo(self, pt):
        pass

    def _lineTo(self, pt):
        pass

    def _closePath(self):
        pass


def quadratic_points(contour):
    """The TrueType points of a contour: (x, y, on)."""
    points = []
    for op, args in contour:
        if op in ("moveTo", "lineTo"):
            points.append((args[0][0], args[0][1], 1))
        elif op == "qCurveTo":
            for x, y in args[:-1]:
                points.append((x, y, 0))
            if args[-1] is not None:
                points.append((args[-1][0], args[-1][1], 1))
        else:
            raise ValueError("unexpected segment " + op)
    # The closing point repeats the start in some recordings.
    if len(points) > 1 and points[-1] == points[0]:
        points.pop()
    return points


def cubic_commands(contour):
    words = []
    for op, args in contour:
        letter = {"moveTo": "M", "lineTo": "L", "curveTo": "C"}[op]
        words.append(letter)
        for x, y in args:
            words.append(repr(float(x)))
            words.append(repr(float(y)))
    return " ".join(words)


def timed(work):
    rounds, total, result = [], 0.0, None
    while not rounds or (total < MIN_SECONDS and len(rounds) < MAX_ROUNDS):
        start = time.process_time()
        result = work()
        elapsed = time.process_time() - start
        rounds.append(elapsed)
        total += elapsed
    return statistics.median(rounds), result


def measures(font_path, out_path):
    contours = list(recordings(TTFont(font_path)))
    with open(out_path, "w") as out:
        for contour in contours:
            out.write(" ".join("%r %r %d" % (float(x), float(y), on) for x, y, on in quadratic_points(contour)))
            out.write("\n")

    def work():
        total = 0.0
        for contour in contours:
            bounds = BoundsPen(None)
            replay(contour, bounds)
            length = LengthPen()
            replay(contour, length)
            area = AreaPen()
            replay(contour, area)
            if bounds.bounds:
                total += bounds.bounds[2] - bounds.bounds[0] + bounds.bounds[3] - bounds.bounds[1]
            total += length.length
        return total

    seconds, total = timed(work)
    print("seconds=%.6f contours=%d total=%.3f" % (seconds, len(contours), total))


def cu2qu(font_path, out_path):
    contours = list(recordings(TTFont(font_path)))
    with open(out_path, "w") as out:
        for contour in contours:
            out.write(cubic_commands(contour))
            out.write("\n")

    def work():
        counter = CountingPen()
        pen = Cu2QuPen(counter, max_err=1.0, reverse_direction=False)
        for contour in contours:
            replay(contour, pen)
        return counter.pieces

    seconds, pieces = timed(work)
    compiled = 1 if getattr(cu2qu_module, "COMPILED", False) else 0
    print("seconds=%.6f contours=%d total=%d compiled=%d" % (seconds, len(contours), pieces, compiled))


if __name__ == "__main__":
    {"measures": measures, "cu2qu": cu2qu}[sys.argv[1]](sys.argv[2], sys.argv[3])
