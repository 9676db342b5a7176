# The judge of the bitmap tracer: for each glyph bitmap (a PBM file) the area of the glyph's own outline
# (fontTools AreaPen, scaled to pixels), of potrace's trace of the same bitmap (its SVG read by svgLib
# with its transforms) and of our traced contours, with the three contour counts.
#
# Arguments: the font, the job file, the output file. A job line is "glyph|pbm|scale|ours", where ours
# holds our closed contours as "x,y,on x,y,on ..." joined by ";" (quadratic pieces, pixel units). One
# output line per job: "outline_area outline_contours potrace_area potrace_contours ours_area
# ours_contours".
import re
import subprocess
import sys
from xml.etree import ElementTree

from fontTools.pens.areaPen import AreaPen
from fontTools.pens.pointPen import PointToSegmentPen
from fontTools.svgLib import SVGPath
from fontTools.misc.transform import Transform
from fontTools.ttLib import TTFont


class CountingAreaPen(AreaPen):
    def __init__(self, glyphset=None):
        super().__init__(glyphset)
        self.contours = 0

    def closePath(self):
        super().closePath()
        self.contours += 1

    def endPath(self):
        super().endPath()
        self.contours += 1


def outline(glyphset, name, scale):
    pen = CountingAreaPen(glyphset)
    glyphset[name].draw(pen)
    return abs(pen.value) * scale * scale, pen.contours


def group_transform(svg):
    """The transform of potrace's group (its 10-units-a-pixel path data back to pixels), which svgLib
    leaves to the caller: "translate(x,y) scale(sx,sy)"."""
    transform = Transform()
    group = ElementTree.parse(svg).getroot().find("{http://www.w3.org/2000/svg}g")
    for kind, values in re.findall(r"(translate|scale)\(([^)]*)\)", group.get("transform", "")):
        numbers = [float(v) for v in re.split(r"[ ,]+", values.strip())]
        transform = transform.translate(*numbers) if kind == "translate" else transform.scale(*numbers)
    return transform


def traced(pbm):
    svg = pbm[: -len(".pbm")] + ".svg"
    pen = CountingAreaPen()
    SVGPath(svg, transform=group_transform(svg)).draw(pen)
    return abs(pen.value), pen.contours


def ours(text):
    pen = CountingAreaPen()
    point_pen = PointToSegmentPen(pen)
    for contour in filter(None, text.split(";")):
        point_pen.beginPath()
        for point in contour.split(" "):
            x, y, on = point.split(",")
            point_pen.addPoint((float(x), float(y)), "qcurve" if on == "1" else None)
        point_pen.endPath()
    return abs(pen.value), pen.contours


def main():
    font_path, job_path, out_path = sys.argv[1:4]
    with open(job_path) as f:
        jobs = [line.rstrip("\n").split("|") for line in f if line.strip()]
    # One potrace process for every bitmap; each SVG lands beside its PBM.
    subprocess.run(["potrace", "-b", "svg"] + [job[1] for job in jobs], check=True)
    glyphset = TTFont(font_path).getGlyphSet()
    with open(out_path, "w") as out:
        for name, pbm, scale, contours in jobs:
            values = outline(glyphset, name, float(scale)) + traced(pbm) + ours(contours)
            out.write(" ".join(repr(v) for v in values) + "\n")


main()
