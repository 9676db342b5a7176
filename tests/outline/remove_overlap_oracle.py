"""Outside judge of a layer's overlap removal over a whole font.

  remove_overlap_oracle.py FONT RESULTS
      RESULTS holds, per glyph, a line "R <name> <changed> <shifted>" (changed 1 when the removal rewrote
      the outline, else 0; shifted 1 when the layer held the glyph's contours together with their copy
      moved by (37, 23)) and one line per result contour ("Q x y on ..." quadratic or "C ..." cubic
      points, on 1 = on-curve), or "X <name> <reason>" for a glyph the removal left with an error.
      The glyph's own outline is read from FONT with fontTools (and moved as the layer's copy was). For a
      changed glyph, booleanOperations' union of that outline (quadratics raised exactly to cubics) must
      have the result's |area| (AreaPen) within 0.1 % (1 unit^2 at least) and as many contours. For an
      unchanged glyph, the union of its outline flattened to a quarter unit and united by pyclipper
      (booleanOperations' own clipping stage) must have as many contours as the glyph: an overlap the
      removal missed merges or splits some. Contours of fewer than three points enclose nothing and
      count on no side (the union drops them; a removal that finds no overlap keeps them).
      Where booleanOperations disagrees, pyclipper's union of the finely flattened outline decides
      ("PEERFAULT ..." when it agrees with the result; for the contours, its plain or its strictly
      simple union, as regions that touch at a point may be one contour or several). A moved copy left
      as it was is a refusal of the combiner ("REFUSED ...").
      Prints "FAIL ..." per fault and last "SUMMARY key=value ...".
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "geometry_oracle"))

import numpy as np  # noqa: E402
import overlap_oracle as oo  # noqa: E402
from fontTools.pens.areaPen import AreaPen  # noqa: E402
from fontTools.pens.pointPen import AbstractPointPen, PointToSegmentPen  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

CLIPPER_SCALE = 1 << 10
CLIPPER_FLATNESS = 0.05
# The outlines left alone are only counted: a quarter unit keeps apart what the font keeps apart.
KEPT_FLATNESS = 0.25


class CountingPointPen(AbstractPointPen):
    """Counts the contours drawn into it and passes them on to a segment pen."""

    def __init__(self, pen):
        self.contours = 0
        self.inner = PointToSegmentPen(pen)

    def beginPath(self, identifier=None, **kwargs):
        self.contours += 1
        self.inner.beginPath()

    def endPath(self):
        self.inner.endPath()

    def addPoint(self, pt, segmentType=None, smooth=False, name=None, identifier=None, **kwargs):
        self.inner.addPoint(pt, segmentType, smooth, name)

    def addComponent(self, baseGlyphName, transformation, identifier=None, **kwargs):
        raise ValueError("a component in a union")


def font_contours(glyf, name):
    coords, ends, flags = glyf[name].getCoordinates(glyf)
    contours, start = [], 0
    for end in ends:
        points = [(float(coords[i][0]), float(coords[i][1]), bool(flags[i] & 1)) for i in range(start, end + 1)]
        start = end + 1
        if points:
            contours.append(("Q", points))
    return contours


def peer_union(contours):
    """booleanOperations' union: (|area|, contours)."""
    import booleanOperations

    pen = AreaPen()
    counter = CountingPointPen(pen)
    booleanOperations.union([oo.PeerContour(c) for c in contours], counter)
    return abs(pen.value), counter.contours


def glyph_rings(glyf, names, flatness):
    """{name: the glyph's contours of three points or more as closed polygons of chords within flatness
    of their curves, in integer units of 1 / CLIPPER_SCALE}. The points of all the glyphs are worked at
    once: an on-curve point is implied between two off-curve ones, and each segment runs from one on-curve
    point to the next."""
    xy, on, lengths, glyph_of = [], [], [], []
    for index, name in enumerate(names):
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        sizes = np.diff(np.concatenate([[-1], np.array(ends, dtype=np.int64)]))
        keep = np.repeat(sizes >= 3, sizes)
        xy.append(np.array(coords, dtype=float).reshape(-1, 2)[keep])
        on.append((np.array(flags, dtype=np.int64) & 1).astype(bool)[keep])
        lengths.append(sizes[sizes >= 3])
        glyph_of.append(np.full(int((sizes >= 3).sum()), index))
    rings = {name: [] for name in names}
    if not names:
        return rings
    lengths = np.concatenate(lengths)
    if len(lengths) == 0:
        return rings
    xy, on, glyph_of = np.concatenate(xy), np.concatenate(on), np.concatenate(glyph_of)
    contour = np.repeat(np.arange(len(lengths)), lengths)

    def following(contour_of, lengths_of):
        last = np.cumsum(lengths_of) - 1
        index = np.arange(len(contour_of))
        return np.where(index == last[contour_of], last[contour_of] - lengths_of[contour_of] + 1, index + 1)

    after = following(contour, lengths)
    between = ~on & ~on[after]
    width = 1 + between
    at = np.cumsum(width) - width
    total = int(width.sum())
    new_xy = np.empty((total, 2))
    new_on = np.ones(total, dtype=bool)
    new_contour = np.empty(total, dtype=np.int64)
    new_xy[at], new_on[at], new_contour[at] = xy, on, contour
    mids = at[between] + 1
    new_xy[mids] = (xy[between] + xy[after[between]]) / 2
    new_contour[mids] = contour[between]
    lengths = np.bincount(new_contour, minlength=len(lengths))
    after = following(new_contour, lengths)
    starts = np.nonzero(new_on)[0]
    curved = ~new_on[after[starts]]
    p0 = new_xy[starts]
    p1 = np.where(curved[:, None], new_xy[after[starts]], p0)
    p2 = np.where(curved[:, None], new_xy[after[after[starts]]], new_xy[after[starts]])
    bend = np.where(curved, np.hypot(*(p0 - 2 * p1 + p2).T), 0.0)
    steps = np.maximum(1, np.ceil(np.sqrt(bend / (4 * flatness)))).astype(np.int64)
    which = np.repeat(np.arange(len(p0)), steps)
    first = np.repeat(np.cumsum(steps) - steps, steps)
    t = ((np.arange(len(which)) - first) / steps[which])[:, None]
    u = 1 - t
    points = np.round((u * u * p0[which] + 2 * u * t * p1[which] + t * t * p2[which]) * CLIPPER_SCALE)
    owner = new_contour[starts][which]
    cuts = np.nonzero(np.diff(owner))[0] + 1
    owners = owner[np.concatenate([[0], cuts])]
    for ring, contour_index in zip(np.split(points.astype(np.int64), cuts), owners):
        if len(ring) >= 3:
            rings[names[glyph_of[contour_index]]].append(ring.tolist())
    return rings


def clipped_union_count(rings, strictly_simple=False):
    """The contours of pyclipper's union; strictly simple: none touches itself or another at a point."""
    import pyclipper

    if not rings:
        return 0
    clipper = pyclipper.Pyclipper()
    clipper.StrictlySimple = strictly_simple
    clipper.AddPaths(rings, pyclipper.PT_SUBJECT, True)
    return len(clipper.Execute(pyclipper.CT_UNION, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO))


def clipped_union_contours(contours, strictly_simple=False):
    rings = [[(round(x * CLIPPER_SCALE), round(y * CLIPPER_SCALE)) for x, y in ring]
             for ring in oo.polygons(contours, CLIPPER_FLATNESS)]
    return clipped_union_count(rings, strictly_simple)


def judge_union(name, source, ours, counts):
    """Area and contours against booleanOperations'. Its curve fitting after the clipping goes wrong on
    some outlines: where it disagrees with us, its clipping alone on finely flattened contours (pyclipper)
    tells whose answer is off."""
    theirs, peer_count = peer_union(source)
    mine = oo.area(ours)
    if not oo.areas_agree(mine, theirs):
        flat, bound = oo.clipped_area("union", source, [])
        if abs(mine - flat) <= max(oo.AREA_RELATIVE * flat, oo.AREA_FLOOR, bound):
            counts["peer_fault"] += 1
            print("PEERFAULT %s area ours=%.3f booleanOperations=%.3f clipped=%.3f" % (name, mine, theirs, flat))
        else:
            counts["fails"] += 1
            print("FAIL %s area ours=%.3f booleanOperations=%.3f clipped=%.3f" % (name, mine, theirs, flat))
    if len(ours) != peer_count:
        # Regions that touch at a point may be one contour or several; pyclipper's strictly simple
        # union keeps them apart, its plain one joins them as booleanOperations does.
        clipped = clipped_union_contours(source)
        strict = clipped_union_contours(source, True)
        if len(ours) in (clipped, strict):
            counts["peer_fault"] += 1
            print("PEERFAULT %s contours ours=%d booleanOperations=%d clipped=%d strictly_simple=%d"
                  % (name, len(ours), peer_count, clipped, strict))
        else:
            counts["fails"] += 1
            print("FAIL %s contours ours=%d booleanOperations=%d clipped=%d strictly_simple=%d"
                  % (name, len(ours), peer_count, clipped, strict))


def main(font_path, results_path):
    glyf = TTFont(font_path)["glyf"]
    counts = dict(glyphs=0, changed=0, refused=0, errors=0, fails=0, peer_fault=0)
    current = None
    entries = []
    with open(results_path) as f:
        for line in f:
            if line.startswith("R "):
                _, name, changed, moved = line.split()
                current = [name, changed == "1", moved == "1", []]
                entries.append(current)
            elif line.startswith("X "):
                counts["errors"] += 1
                print("FAIL %s error %s" % tuple(line[2:].rstrip("\n").split(" ", 1)))
                current = None
            elif line[:2] in ("Q ", "C "):
                current[3].append(oo.parse_contour(line))
    # The outlines left alone are many: their polygons are made all at once.
    kept = glyph_rings(glyf, [name for name, changed, moved, _ in entries if not changed and not moved],
                       KEPT_FLATNESS)
    for name, changed, moved, ours in entries:
        counts["glyphs"] += 1
        ours = [c for c in ours if len(c[1]) >= 3]
        if not moved and not changed:
            united = clipped_union_count(kept[name])
            if united != len(ours):
                counts["fails"] += 1
                print("FAIL %s unchanged with %d contours, their union has %d" % (name, len(ours), united))
            continue
        source = [c for c in font_contours(glyf, name) if len(c[1]) >= 3]
        if moved:
            source = source + oo.shifted(source)
        if moved and not changed:
            # The glyph and its moved copy always overlap: the removal declined, and the layer kept its
            # contours as they were.
            counts["refused"] += 1
            print("REFUSED %s" % name)
        else:
            counts["changed"] += 1
            judge_union(name, source, ours, counts)
    print("SUMMARY " + " ".join("%s=%d" % kv for kv in counts.items()))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
