"""Outside judge of the contour combiner (union, intersection, exclusion).

  overlap_oracle.py dump FONT OUT [NAME ...]
      Every glyph of FONT (or the named ones), composites decomposed, to OUT:
        "G <name>" then one line per contour: "Q x y on x y on ..." (TrueType points, on 1 = on-curve).
  overlap_oracle.py judge INPUT RESULTS [GRID]
      Judges the combiner's results. RESULTS holds blocks "R <name> <case>" followed by contour lines
      ("Q ..." quadratic or "C ..." cubic points), or a line "X <name> <case> <reason>" for a case the
      combiner refused. Cases: "union" (the glyph alone), "union2", "intersection2", "exclusion2" (the
      glyph together with its copy moved by (37, 23)).
      - At the points of a GRID x GRID lattice over the input's box that lie at least 0.5 unit from every
        edge of input and result, the result's nonzero winding must match the rule on the input's
        winding w (union: w != 0, intersection: |w| >= 2, exclusion: |w| == 1).
      - |area| of the result (AreaPen) must match booleanOperations' union, intersection or xor of the
        glyph against its moved copy within 0.1 % (1 unit^2 at least). booleanOperations gets the
        quadratics raised exactly to cubics; where it fails, or (intersection and exclusion) where the
        glyph's own contours overlap so that its rule differs from the winding rule, the lattice alone
        judges.
      Prints "FAIL ..." per fault, "REFUSED ..." per refusal, "NOPEER ..." per case that has no peer
      area because booleanOperations raised (on the case or on the glyph's own union), and last
      "SUMMARY key=value ..." (peer_failed counts the NOPEER cases).
  overlap_oracle.py bench FONT INPUT RESULTS
      Times booleanOperations' union (the glyph alone, the glyph with its moved copy) and FontForge's
      removeOverlap() over the same glyphs (processor time of the calls only), and prints
      "DISAGREE <peer> <name> <case> ours=<area> peer=<area>" where the areas differ as above, then
      "SECONDS bo_plain=.. bo_shifted=.. ff_plain=.. ff_shifted=.." and a SUMMARY line.
"""

import math
import sys
import time

import numpy as np
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.pointPen import PointToSegmentPen
from fontTools.ttLib import TTFont

SHIFT = (37.0, 23.0)
EDGE_CLEARANCE = 0.5
FLATNESS = 0.05
AREA_RELATIVE = 1e-3
AREA_FLOOR = 1.0


# ---------------------------------------------------------------------------------------------------
# Reading and writing outlines


def dump(font_path, out_path, names):
    font = TTFont(font_path)
    glyf = font["glyf"]
    order = [name for name in names if name in glyf] if names else font.getGlyphOrder()
    with open(out_path, "w") as out:
        for name in order:
            coords, ends, flags = glyf[name].getCoordinates(glyf)
            out.write("G %s\n" % name)
            start = 0
            for end in ends:
                triples = []
                for i in range(start, end + 1):
                    x, y = coords[i]
                    triples.append("%r %r %d" % (float(x), float(y), flags[i] & 1))
                start = end + 1
                if triples:
                    out.write("Q " + " ".join(triples) + "\n")


def parse_contour(line):
    kind, *values = line.split()
    points = []
    for i in range(0, len(values) - 2, 3):
        points.append((float(values[i]), float(values[i + 1]), values[i + 2] != "0"))
    return (kind, points)


def read_input(path):
    glyphs, order, current = {}, [], None
    with open(path) as f:
        for line in f:
            if line.startswith("G "):
                current = line[2:].strip()
                glyphs[current] = []
                order.append(current)
            elif line[:2] in ("Q ", "C "):
                glyphs[current].append(parse_contour(line))
    return glyphs, order


def read_results(path):
    """[(name, case, contours or None, reason)] in file order."""
    results, current = [], None
    with open(path) as f:
        for line in f:
            if line.startswith("R "):
                _, name, case = line.split()
                current = [name, case, [], ""]
                results.append(current)
            elif line.startswith("X "):
                _, name, case, reason = line.rstrip("\n").split(" ", 3)
                results.append([name, case, None, reason])
                current = None
            elif line[:2] in ("Q ", "C "):
                current[2].append(parse_contour(line))
    return results


def shifted(contours):
    dx, dy = SHIFT
    return [(kind, [(x + dx, y + dy, on) for x, y, on in pts]) for kind, pts in contours]


def segments(contour):
    """A closed contour as ("line", p0, p1), ("qcurve", p0, c, p1) or ("curve", p0, c1, c2, p1)."""
    kind, pts = contour
    n = len(pts)
    if n == 0:
        return []
    if kind == "C":
        start = next((i for i, p in enumerate(pts) if p[2]), None)
        if start is None:
            return []
        ring = [(p[0], p[1], p[2]) for p in pts[start:] + pts[:start]]
        result, i = [], 0
        while i < n:
            p0 = ring[i][:2]
            j = i + 1
            offs = []
            while not ring[j % n][2]:
                offs.append(ring[j % n][:2])
                j += 1
            p1 = ring[j % n][:2]
            if not offs:
                result.append(("line", p0, p1))
            elif len(offs) == 2:
                result.append(("curve", p0, offs[0], offs[1], p1))
            else:
                raise ValueError("cubic contour with %d control points in a row" % len(offs))
            i = j
        return result
    # TrueType: an on-curve point is implied between two off-curve points.
    ring = []
    for i in range(n):
        p, q = pts[i], pts[(i + 1) % n]
        ring.append(p)
        if not p[2] and not q[2]:
            ring.append(((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, True))
    start = next(i for i, p in enumerate(ring) if p[2])
    ring = ring[start:] + ring[:start]
    m = len(ring)
    result, i = [], 0
    while i < m:
        p0 = ring[i][:2]
        nxt = ring[(i + 1) % m]
        if nxt[2]:
            result.append(("line", p0, nxt[:2]))
            i += 1
        else:
            result.append(("qcurve", p0, nxt[:2], ring[(i + 2) % m][:2]))
            i += 2
    return result


def draw(contours, pen):
    for contour in contours:
        segs = segments(contour)
        if not segs:
            continue
        pen.moveTo(segs[0][1])
        for seg in segs:
            if seg[0] == "line":
                pen.lineTo(seg[2])
            elif seg[0] == "qcurve":
                pen.qCurveTo(seg[2], seg[3])
            else:
                pen.curveTo(seg[2], seg[3], seg[4])
        pen.closePath()


def area(contours):
    pen = AreaPen()
    draw(contours, pen)
    return abs(pen.value)


def flatten(contours):
    """Every edge as chords within FLATNESS of the curve: an array of rows (x1, y1, x2, y2)."""
    rows = []
    for contour in contours:
        for seg in segments(contour):
            if seg[0] == "line":
                rows.append((*seg[1], *seg[2]))
                continue
            if seg[0] == "qcurve":
                (x0, y0), (x1, y1), (x2, y2) = seg[1:]
                bend = math.hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2)
                steps = max(1, math.ceil(math.sqrt(bend / (4 * FLATNESS))))

                def at(t):
                    u = 1 - t
                    return (
                        u * u * x0 + 2 * u * t * x1 + t * t * x2,
                        u * u * y0 + 2 * u * t * y1 + t * t * y2,
                    )

            else:
                (x0, y0), (x1, y1), (x2, y2), (x3, y3) = seg[1:]
                bend = max(
                    math.hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                    math.hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3),
                )
                steps = max(1, math.ceil(math.sqrt(6 * bend / (8 * FLATNESS))))

                def at(t):
                    u = 1 - t
                    return (
                        u**3 * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t**3 * x3,
                        u**3 * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t**3 * y3,
                    )

            prev = at(0.0)
            for k in range(1, steps + 1):
                cur = at(k / steps) if k < steps else seg[-1]
                rows.append((*prev, *cur))
                prev = cur
    return np.array(rows, dtype=float).reshape(-1, 4)


def winding(edges, gx, gy):
    """Winding numbers at the lattice points gx x gy (rows by y), from crossings of each row's line."""
    w = np.zeros((len(gy), len(gx)), dtype=np.int64)
    x1, y1, x2, y2 = edges[:, 0], edges[:, 1], edges[:, 2], edges[:, 3]
    for row, y in enumerate(gy):
        up = (y1 <= y) & (y2 > y)
        down = (y1 > y) & (y2 <= y)
        hit = up | down
        if not hit.any():
            continue
        t = (y - y1[hit]) / (y2[hit] - y1[hit])
        xs = x1[hit] + t * (x2[hit] - x1[hit])
        signs = np.where(up[hit], 1, -1)
        order = np.argsort(xs)
        xs, signs = xs[order], signs[order]
        # Crossings to the right of each point: the suffix sums of the sorted crossings.
        suffix = np.concatenate([np.cumsum(signs[::-1])[::-1], [0]])
        w[row] = suffix[np.searchsorted(xs, gx, side="right")]
    return w


def near_edges(edges, gx, gy, distance):
    """The lattice points closer than distance to some edge: only the points in an edge's widened box are
    measured."""
    near = np.zeros((len(gy), len(gx)), dtype=bool)
    sx, sy = gx[1] - gx[0], gy[1] - gy[0]
    for x1, y1, x2, y2 in edges:
        i0 = max(0, math.ceil((min(x1, x2) - distance - gx[0]) / sx))
        i1 = min(len(gx) - 1, math.floor((max(x1, x2) + distance - gx[0]) / sx))
        j0 = max(0, math.ceil((min(y1, y2) - distance - gy[0]) / sy))
        j1 = min(len(gy) - 1, math.floor((max(y1, y2) + distance - gy[0]) / sy))
        if i0 > i1 or j0 > j1:
            continue
        qx, qy = np.meshgrid(gx[i0 : i1 + 1], gy[j0 : j1 + 1])
        dx, dy = x2 - x1, y2 - y1
        length2 = dx * dx + dy * dy
        t = np.clip(((qx - x1) * dx + (qy - y1) * dy) / length2, 0.0, 1.0) if length2 > 0 else 0.0
        near[j0 : j1 + 1, i0 : i1 + 1] |= np.hypot(qx - (x1 + t * dx), qy - (y1 + t * dy)) < distance
    return near


def rule(case, w):
    if case.startswith("union"):
        return w != 0
    if case.startswith("intersection"):
        return np.abs(w) >= 2
    return np.abs(w) == 1


def lattice_check(case, source, result, grid):
    """(points judged, points where the result is wrong, a sample wrong point)."""
    source_edges = flatten(source)
    if len(source_edges) == 0:
        return 0, 0, None
    result_edges = flatten(result)
    xs = np.concatenate([source_edges[:, 0], source_edges[:, 2]])
    ys = np.concatenate([source_edges[:, 1], source_edges[:, 3]])
    left, right, bottom, top = xs.min() - 5, xs.max() + 5, ys.min() - 5, ys.max() + 5
    # Off the integer lattice so that the points do not line up with the font's straight edges.
    gx = left + (np.arange(grid) + 0.371) * (right - left) / grid
    gy = bottom + (np.arange(grid) + 0.613) * (top - bottom) / grid
    keep = ~near_edges(source_edges, gx, gy, EDGE_CLEARANCE + FLATNESS)
    keep &= ~near_edges(result_edges, gx, gy, EDGE_CLEARANCE + FLATNESS)
    want = rule(case, winding(source_edges, gx, gy))[keep]
    have = (winding(result_edges, gx, gy) != 0)[keep]
    px, py = (a[keep] for a in np.meshgrid(gx, gy))
    wrong = np.nonzero(want != have)[0]
    sample = None if len(wrong) == 0 else (float(px[wrong[0]]), float(py[wrong[0]]), bool(want[wrong[0]]))
    return len(px), len(wrong), sample


# ---------------------------------------------------------------------------------------------------
# booleanOperations


class PeerContour:
    """A closed contour for booleanOperations: point-pen drawing, quadratics raised exactly to cubics."""

    def __init__(self, contour):
        self.points = []
        for seg in segments(contour):
            if seg[0] == "line":
                self.points.append((seg[2], "line"))
            elif seg[0] == "qcurve":
                (x0, y0), (x1, y1), (x2, y2) = seg[1:]
                self.points.append(((x0 + 2 * (x1 - x0) / 3, y0 + 2 * (y1 - y0) / 3), None))
                self.points.append(((x2 + 2 * (x1 - x2) / 3, y2 + 2 * (y1 - y2) / 3), None))
                self.points.append(((x2, y2), "curve"))
            else:
                self.points += [(seg[2], None), (seg[3], None), (seg[4], "curve")]

    def __len__(self):
        return len(self.points)

    def drawPoints(self, pen):
        pen.beginPath()
        for pt, kind in self.points:
            pen.addPoint(pt, segmentType=kind)
        pen.endPath()


def peer(case, source, moved):
    """booleanOperations' area for the case, or None when it fails."""
    import booleanOperations

    subject = [PeerContour(c) for c in source]
    clip = [PeerContour(c) for c in moved]
    pen = AreaPen()
    point_pen = PointToSegmentPen(pen)
    try:
        if case == "union":
            booleanOperations.union(subject, point_pen)
        elif case == "union2":
            booleanOperations.union(subject + clip, point_pen)
        elif case == "intersection2":
            booleanOperations.intersection(subject, clip, point_pen)
        else:
            booleanOperations.xor(subject, clip, point_pen)
    except Exception:
        return None
    return abs(pen.value)


def polygons(contours, flatness):
    """Every contour as a closed polygon of chords within flatness of its curves."""
    result = []
    for contour in contours:
        ring = []
        for seg in segments(contour):
            p0 = seg[1]
            if seg[0] == "line":
                ring.append(p0)
                continue
            ctrl = seg[1:]
            bend = max(
                math.hypot(a[0] - 2 * b[0] + c[0], a[1] - 2 * b[1] + c[1]) for a, b, c in zip(ctrl, ctrl[1:], ctrl[2:])
            )
            scale = 1.0 if seg[0] == "qcurve" else 6.0 / 8.0 * 4.0
            steps = max(1, math.ceil(math.sqrt(scale * bend / (4 * flatness))))
            for k in range(steps):
                t, u = k / steps, 1 - k / steps
                if seg[0] == "qcurve":
                    w = (u * u, 2 * u * t, t * t)
                else:
                    w = (u**3, 3 * u * u * t, 3 * u * t * t, t**3)
                ring.append((sum(c[0] * f for c, f in zip(ctrl, w)), sum(c[1] * f for c, f in zip(ctrl, w))))
        if len(ring) >= 3:
            result.append(ring)
    return result


def clipped_area(case, source, moved):
    """The case done by pyclipper (booleanOperations' clipping stage, without its curve fitting) on finely
    flattened contours: (area, bound of the error the flattening can cause)."""
    import pyclipper

    flatness, scale = 0.002, 1 << 12
    if case in ("union", "union2"):
        subject, clip = polygons(source if case == "union" else source + moved, flatness), []
    else:
        subject, clip = polygons(source, flatness), polygons(moved, flatness)
    perimeter = sum(math.dist(p, q) for ring in subject + clip for p, q in zip(ring, ring[1:] + ring[:1]))
    clipper = pyclipper.Pyclipper()
    for ring in subject:
        clipper.AddPath([(round(x * scale), round(y * scale)) for x, y in ring], pyclipper.PT_SUBJECT, True)
    for ring in clip:
        clipper.AddPath([(round(x * scale), round(y * scale)) for x, y in ring], pyclipper.PT_CLIP, True)
    kind = {"union": pyclipper.CT_UNION, "union2": pyclipper.CT_UNION,
            "intersection2": pyclipper.CT_INTERSECTION, "exclusion2": pyclipper.CT_XOR}[case]
    paths = clipper.Execute(kind, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
    return abs(sum(pyclipper.Area(path) for path in paths)) / (scale * scale), perimeter * flatness


def areas_agree(ours, theirs):
    return abs(ours - theirs) <= max(AREA_RELATIVE * abs(theirs), AREA_FLOOR)


def self_overlapping(source, union_area, tolerance):
    """The glyph's own contours overlap: its winding-rule area differs from its union's area."""
    pen = AreaPen()
    draw(source, pen)
    return abs(abs(pen.value) - union_area) > tolerance


def judge(input_path, results_path, grid):
    glyphs, _ = read_input(input_path)
    results = read_results(results_path)
    counts = dict(cases=0, refused=0, fails=0, peer_failed=0, peer_fault=0, area_checked=0, lattice_only=0,
                  points=0)
    union_areas = {}
    for name, case, contours, reason in results:
        counts["cases"] += 1
        if contours is None:
            counts["refused"] += 1
            print("REFUSED %s %s %s" % (name, case, reason))
            continue
        base = glyphs[name]
        moved = shifted(base)
        source = base if case == "union" else base + moved
        judged, wrong, sample = lattice_check(case, source, contours, grid)
        counts["points"] += judged
        if wrong:
            counts["fails"] += 1
            print("FAIL %s %s lattice wrong=%d of %d, first at %.3f %.3f (should be %s)"
                  % (name, case, wrong, judged, sample[0], sample[1], "filled" if sample[2] else "empty"))
        theirs = peer(case, base, moved)
        if theirs is None:
            counts["peer_failed"] += 1
            counts["lattice_only"] += 1
            print("NOPEER %s %s" % (name, case))
            continue
        if case in ("intersection2", "exclusion2"):
            if name not in union_areas:
                union_areas[name] = peer("union", base, moved)
            own = union_areas[name]
            if own is None:
                # Whether the glyph overlaps itself takes booleanOperations' union of it, which failed.
                counts["peer_failed"] += 1
                counts["lattice_only"] += 1
                print("NOPEER %s %s (its own union)" % (name, case))
                continue
            if self_overlapping(base, own, max(AREA_RELATIVE * abs(theirs), AREA_FLOOR)):
                counts["lattice_only"] += 1
                continue
        elif case == "union":
            union_areas.setdefault(name, theirs)
        counts["area_checked"] += 1
        ours = area(contours)
        if not areas_agree(ours, theirs):
            # booleanOperations fits curves to its clipped polygons again, and that step goes wrong on
            # some outlines; its clipping alone on finer polygons tells whose area is off.
            flat, bound = clipped_area(case, base, moved)
            if abs(ours - flat) <= max(AREA_RELATIVE * flat, AREA_FLOOR, bound):
                counts["peer_fault"] += 1
                print("PEERFAULT %s %s ours=%.3f booleanOperations=%.3f clipped=%.3f"
                      % (name, case, ours, theirs, flat))
                continue
            counts["fails"] += 1
            print("FAIL %s %s area ours=%.3f booleanOperations=%.3f clipped=%.3f"
                  % (name, case, ours, theirs, flat))
    print("SUMMARY " + " ".join("%s=%d" % kv for kv in counts.items()))


# ---------------------------------------------------------------------------------------------------
# Benchmark peers


def fontforge_areas(font_path, names, with_copy):
    """FontForge's removeOverlap() on every glyph (optionally joined with its moved copy): the seconds of
    processor time of the calls and the area of each result."""
    import fontforge
    import psMat

    font = fontforge.open(font_path)
    seconds, areas = 0.0, {}
    for name in names:
        if name not in font:
            continue
        glyph = font[name]
        glyph.unlinkRef()
        if with_copy:
            layer = glyph.foreground
            copy = layer.dup()
            copy.transform(psMat.translate(*SHIFT))
            layer += copy
            glyph.foreground = layer
        start = time.process_time()
        glyph.removeOverlap()
        seconds += time.process_time() - start
        pen = AreaPen()
        for contour in glyph.foreground:
            points = [(p.x, p.y, p.on_curve) for p in contour]
            draw([("Q" if contour.is_quadratic else "C", points)], pen)
        areas[name] = abs(pen.value)
    font.close()
    return seconds, areas


def bench(font_path, input_path, results_path):
    glyphs, order = read_input(input_path)
    ours = {(name, case): contours for name, case, contours, _ in read_results(results_path)}
    timings, disagree, counts = {}, 0, dict(glyphs=len(order), bo_failed=0, ff_missing=0)
    for case, key in (("union", "bo_plain"), ("union2", "bo_shifted")):
        import booleanOperations

        seconds, peer_areas = 0.0, {}
        for name in order:
            base = glyphs[name]
            contours = [PeerContour(c) for c in (base if case == "union" else base + shifted(base))]
            pen = AreaPen()
            start = time.process_time()
            try:
                booleanOperations.union(contours, PointToSegmentPen(pen))
            except Exception:
                seconds += time.process_time() - start
                counts["bo_failed"] += 1
                continue
            seconds += time.process_time() - start
            peer_areas[name] = abs(pen.value)
        timings[key] = seconds
        for name, theirs in peer_areas.items():
            mine = ours.get((name, case))
            if mine is not None and not areas_agree(area(mine), theirs):
                disagree += 1
                print("DISAGREE booleanOperations %s %s ours=%.3f peer=%.3f"
                      % (name, case, area(mine), theirs))
    for case, key, with_copy in (("union", "ff_plain", False), ("union2", "ff_shifted", True)):
        seconds, peer_areas = fontforge_areas(font_path, order, with_copy)
        timings[key] = seconds
        counts["ff_missing"] += len(order) - len(peer_areas)
        for name, theirs in peer_areas.items():
            mine = ours.get((name, case))
            if mine is not None and not areas_agree(area(mine), theirs):
                disagree += 1
                print("DISAGREE FontForge %s %s ours=%.3f peer=%.3f" % (name, case, area(mine), theirs))
    counts["disagreements"] = disagree
    print("SECONDS " + " ".join("%s=%.6f" % kv for kv in timings.items()))
    print("SUMMARY " + " ".join("%s=%d" % kv for kv in counts.items()))


def main(argv):
    if len(argv) >= 3 and argv[0] == "dump":
        dump(argv[1], argv[2], argv[3:])
    elif len(argv) in (3, 4) and argv[0] == "judge":
        judge(argv[1], argv[2], int(argv[3]) if len(argv) == 4 else 48)
    elif len(argv) == 4 and argv[0] == "bench":
        bench(argv[1], argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
