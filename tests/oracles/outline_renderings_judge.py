"""Judges the EPS and SVG texts written for glyph outlines against fontTools, svgLib and Ghostscript.

Usage: outline_renderings_judge.py MANIFEST
MANIFEST: one line per glyph, tab-separated: font file, glyph id, EPS file, SVG file.

For each glyph the outline is drawn by fontTools (components decomposed, quadratic segments raised to
cubics as BasePen does) and placed in the clipboard's vector space (512 units per em, origin 100, 600):
- EPS: Ghostscript runs the file under a prolog that defines the Illustrator operators and dumps every
  path with pathforall; its points must be the outline's (x' = s x + 100, y' = s y - 600) within 0.006.
  Ghostscript's bbox device, with the paths filled, must lie within 1 of the file's BoundingBox.
- SVG: every path's d attribute is read by svgLib's parse_path; the points, aligned at their smallest
  x and y, must be the mirrored outline's (x' = s x, y' = -s y), aligned the same way, within 0.012.
Points are compared as one list per glyph, consecutive repeats and a closing point equal to the start
left out. Prints "ok <count>" or one "FAIL ..." line per glyph that differs.
"""
import re
import subprocess
import sys
import tempfile

from fontTools.pens.basePen import BasePen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.svgLib.path import parse_path
from fontTools.ttLib import TTFont

# User space at 100 device units to the point, so that the device's fixed-point path keeps the
# hundredths that pathforall gives back.
PROLOG = b"""
100 100 scale
/A {pop} def /u {} def /U {} def /O {pop} def /k {pop pop pop pop} def
/J {setlinecap} def /j {setlinejoin} def /w {setlinewidth} def /M {setmiterlimit} def /d {setdash} def
/m {moveto} def /l {lineto} def /c {curveto} def
/qmnum { 20 string cvs print } def
/s { closepath
     { (M ) print exch qmnum ( ) print qmnum (\\n) print }
     { (L ) print exch qmnum ( ) print qmnum (\\n) print }
     { (C ) print 6 -2 roll exch qmnum ( ) print qmnum ( ) print 4 -2 roll exch qmnum ( ) print qmnum
       ( ) print exch qmnum ( ) print qmnum (\\n) print }
     { (Z\\n) print } pathforall newpath } def
/showpage {} def
"""

FILL_PROLOG = b"""
/A {pop} def /u {} def /U {} def /O {pop} def /k {pop pop pop pop} def
/J {setlinecap} def /j {setlinejoin} def /w {setlinewidth} def /M {setmiterlimit} def /d {setdash} def
/m {moveto} def /l {lineto} def /c {curveto} def /s {closepath fill} def
/qmpage { 1000 1000 translate } def
"""


class PointsPen(BasePen):
    def __init__(self, glyphset):
        super().__init__(glyphset)
        self.contours = []

    def _moveTo(self, pt):
        self.contours.append([pt])

    def _lineTo(self, pt):
        self.contours[-1].append(pt)

    def _curveToOne(self, p1, p2, p3):
        self.contours[-1].extend([p1, p2, p3])

    def _closePath(self):
        pass

    _endPath = _closePath


def normalised(contours):
    points = []
    for contour in contours:
        kept = []
        for p in contour:
            if kept and abs(kept[-1][0] - p[0]) < 1e-6 and abs(kept[-1][1] - p[1]) < 1e-6:
                continue
            kept.append(p)
        while len(kept) > 1 and abs(kept[-1][0] - kept[0][0]) < 1e-6 and abs(kept[-1][1] - kept[0][1]) < 1e-6:
            kept.pop()
        points.extend(kept)
    return points


def matched(ours, expected, tolerance):
    """The lists hold the same points within the tolerance (each used once); else the first one left."""
    if len(ours) != len(expected):
        return "%d points, expected %d" % (len(ours), len(expected))
    left = sorted(ours)
    for p in sorted(expected):
        best = None
        for i, q in enumerate(left):
            if q[0] > p[0] + tolerance:
                break
            if abs(q[0] - p[0]) <= tolerance and abs(q[1] - p[1]) <= tolerance:
                best = i
                break
        if best is None:
            near = min(left, key=lambda q: abs(q[0] - p[0]) + abs(q[1] - p[1])) if left else None
            return "no point near (%.4f, %.4f); nearest %s" % (p[0], p[1], near)
        del left[best]
    return None


def aligned(points):
    x0 = min(p[0] for p in points)
    y0 = min(p[1] for p in points)
    return [(p[0] - x0, p[1] - y0) for p in points]


def ps_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def gs_paths(eps_paths):
    """The paths of every file, one run of Ghostscript for all."""
    with tempfile.NamedTemporaryFile(suffix=".ps") as driver:
        driver.write(PROLOG)
        for i, path in enumerate(eps_paths):
            driver.write(("(F %d\\n) print %s run\n" % (i, ps_string(path))).encode())
        driver.flush()
        out = subprocess.run(["gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-dBATCH", "-dNOPAUSE", driver.name],
                             capture_output=True, check=True, text=True).stdout
    files = []
    for line in out.splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "F":
            files.append([])
        elif parts[0] == "M":
            files[-1].append([(float(parts[1]), float(parts[2]))])
        elif parts[0] in ("L", "C"):
            values = [float(v) for v in parts[1:]]
            files[-1][-1].extend(zip(values[0::2], values[1::2]))
    return files


def gs_boxes(eps_paths):
    """The filled box of every file, one page each, one run of Ghostscript for all."""
    with tempfile.NamedTemporaryFile(suffix=".ps") as driver:
        driver.write(FILL_PROLOG)
        for path in eps_paths:
            driver.write(("qmpage %s run\n" % ps_string(path)).encode())
        driver.flush()
        err = subprocess.run(["gs", "-q", "-dNOSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                              "-dDEVICEWIDTHPOINTS=4000", "-dDEVICEHEIGHTPOINTS=4000", "-dFIXEDMEDIA", driver.name],
                             capture_output=True, check=True, text=True).stderr
    return [[float(v) - 1000 for v in m] for m in
            re.findall(r"%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)", err)]


def main(manifest):
    fonts = {}
    failures = []
    count = 0
    entries = [line.rstrip("\n").split("\t") for line in open(manifest)]
    all_paths = gs_paths([e[2] for e in entries])
    all_boxes = gs_boxes([e[2] for e in entries])
    if len(all_paths) != len(entries) or len(all_boxes) != len(entries):
        print("FAIL Ghostscript read %d and filled %d of %d files" % (len(all_paths), len(all_boxes), len(entries)))
        return
    for index, (font_path, gid, eps_path, svg_path) in enumerate(entries):
        font = fonts.setdefault(font_path, TTFont(font_path))
        glyphset = font.getGlyphSet()
        name = font.getGlyphOrder()[int(gid)]
        pen = PointsPen(glyphset)
        glyphset[name].draw(pen)
        s = 512.0 / font["head"].unitsPerEm
        where = "%s %s (%s)" % (font_path.rsplit("/", 1)[-1], gid, name)

        eps_expected = normalised([[(s * x + 100, s * y - 600) for x, y in c] for c in pen.contours])
        problem = matched(normalised(all_paths[index]), eps_expected, 0.006)
        if problem:
            failures.append("FAIL %s EPS paths: %s" % (where, problem))
        eps_text = open(eps_path, encoding="ascii").read()
        box = [int(v) for v in re.search(r"%%BoundingBox: (\S+) (\S+) (\S+) (\S+)", eps_text).groups()]
        gs_box = all_boxes[index]
        if any(abs(a - b) > 1 for a, b in zip(box, gs_box)):
            failures.append("FAIL %s EPS box %s, Ghostscript %s" % (where, box, gs_box))

        svg_points = []
        for d in re.findall(r' d="([^"]*)"', open(svg_path, encoding="utf-8").read()):
            recording = RecordingPen()
            parse_path(d, recording)
            contour = []
            for op, args in recording.value:
                if op == "moveTo":
                    contour = list(args)
                elif op in ("lineTo", "curveTo"):
                    contour.extend(args)
                elif op in ("closePath", "endPath"):
                    svg_points.append(contour)
        svg_expected = normalised([[(s * x, -s * y) for x, y in c] for c in pen.contours])
        ours = normalised(svg_points)
        if not ours or not svg_expected:
            problem = "no points" if ours != svg_expected else None
        else:
            problem = matched(aligned(ours), aligned(svg_expected), 0.012)
        if problem:
            failures.append("FAIL %s SVG paths: %s" % (where, problem))
        count += 1
    for failure in failures:
        print(failure)
    if not failures:
        print("ok %d" % count)


if __name__ == "__main__":
    main(sys.argv[1])
