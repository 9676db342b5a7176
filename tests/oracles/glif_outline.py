"""The outside judge of our GLIF outline text: fontTools' glifLib reads it, and writes the same contours
itself for comparison.

stdin: per glyph
  glyph NAME
  contour KIND CLOSED X,Y,ON X,Y,ON ...   per contour; KIND q (quadratic) or c (cubic), CLOSED and ON 0 or 1
  glif LINE                               our outline lines of the contours, one per line
  end
stdout: per glyph "NAME<TAB>OURS<TAB>THEIRS": the points ("x y type", joined by ";", contours joined by
"|") that glifLib.readGlyphFromString gives a RecordingPointPen for our lines, and those it gives for
the text glifLib.writeGlyphToString writes when the contours are drawn through a SegmentToPointPen. The contour's
segments are found here from its points alone: an open contour runs from its first to its last
on-curve point (off-curve points beyond them belong to no segment); a closed one starts at an on-curve
point and, when it has none, is one quadratic curve of implied on-curve points. A closed contour's
points from fontTools are turned to start where ours do when they are a rotation of ours.
"""
import sys

from fontTools.pens.pointPen import SegmentToPointPen
from fontTools.pens.recordingPen import RecordingPointPen
from fontTools.ufoLib import glifLib


class Glyph:
    pass


def read_contours(text):
    pen = RecordingPointPen()
    glifLib.readGlyphFromString(text, Glyph(), pen)
    contours = []
    for operator, args, kwargs in pen.value:
        if operator == "beginPath":
            contours.append([])
        elif operator == "addPoint":
            (x, y), segment_type = args[0], args[1]
            contours[-1].append("%g %g %s" % (x, y, segment_type or "offcurve"))
    return contours


def draw_segments(pen, kind, closed, points):
    if not points:
        return False
    if not closed:
        on = [i for i, p in enumerate(points) if p[2]]
        if not on:
            return False
        points = points[on[0] : on[-1] + 1]
    elif not any(p[2] for p in points):
        pen.qCurveTo(*[p[:2] for p in points], None)
        pen.closePath()
        return True
    else:
        start = next(i for i, p in enumerate(points) if p[2])
        points = points[start:] + points[:start] + [points[start]]
    pen.moveTo(points[0][:2])
    offs = []
    for j in range(1, len(points)):
        x, y, on = points[j]
        if not on:
            offs.append((x, y))
            continue
        if not offs:
            # The line back to the start of a closed contour is closePath's.
            if not (closed and j == len(points) - 1):
                pen.lineTo((x, y))
        elif kind == "q":
            pen.qCurveTo(*offs, (x, y))
        else:
            pen.curveTo(*offs, (x, y))
        offs = []
    if closed:
        pen.closePath()
    else:
        pen.endPath()
    return True


def glyph_text(outline_lines):
    return '<?xml version="1.0" encoding="UTF-8"?>\n<glyph name="g" format="2">\n  <outline>\n%s\n  </outline>\n</glyph>\n' % (
        "\n".join(outline_lines)
    )


def turned_like(ours, their_points):
    if len(ours) == len(their_points):
        for k in range(len(their_points)):
            if their_points[k:] + their_points[:k] == ours:
                return ours
    return their_points


def joined(contours):
    return "|".join(";".join(points) for points in contours if points)


def main():
    glyphs = []  # (name, contours, our lines)
    for line in sys.stdin:
        line = line.rstrip("\n")
        if line.startswith("glyph "):
            glyphs.append((line[6:], [], []))
        elif line.startswith("contour "):
            f = line.split()
            points = []
            for p in f[3:]:
                x, y, on = p.split(",")
                points.append((int(x), int(y), on == "1"))
            glyphs[-1][1].append((f[1], f[2] == "1", points))
        elif line.startswith("glif "):
            glyphs[-1][2].append(line[5:])
    # All glyphs go through glifLib as one outline each way, then are split again: the contours of our
    # lines by their <contour> elements, fontTools' by the contours drawn.
    ours = read_contours(glyph_text([l for g in glyphs for l in g[2]]))
    drawn_per_glyph = []

    def draw(point_pen):
        pen = SegmentToPointPen(point_pen)
        for name, contours, lines in glyphs:
            drawn_per_glyph.append([c for c in contours if draw_segments(pen, *c)])

    theirs = read_contours(glifLib.writeGlyphToString("g", Glyph(), draw, formatVersion=2))
    at_ours = at_theirs = 0
    out = sys.stdout
    for (name, contours, lines), drawn in zip(glyphs, drawn_per_glyph):
        n = sum(1 for l in lines if l.strip() == "<contour>")
        mine = ours[at_ours : at_ours + n]
        ref = theirs[at_theirs : at_theirs + len(drawn)]
        at_ours += n
        at_theirs += len(drawn)
        # Closed contours may start elsewhere in fontTools' writing: turned to start where ours do.
        mine_drawn = [c for c in mine if c]
        if len(mine_drawn) == len(ref):
            ref = [turned_like(m, r) if c[1] else r for m, r, c in zip(mine_drawn, ref, drawn)]
        out.write("%s\t%s\t%s\n" % (name, joined(mine), joined(ref)))


main()
