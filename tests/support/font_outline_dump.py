"""Dumps the glyph outlines of a font as JSON for the font outline fixture (font_outline_fixture.h).

Usage: python3 font_outline_dump.py FONT [OUT]   (OUT omitted: stdout)

TrueType glyphs come as stored: each contour its points with their on-curve flags; components with the
glyph name, the 2x2 (transform[0][1] is the share of x in y), the offsets or the two match points, and
the component flags fontTools keeps (round, use-my-metrics, overlap, offset scaling); and the glyph's
TrueType instructions as hexadecimal text, when it has any. CFF glyphs come
as cubic contours drawn through a pen, the closing point dropped when it equals the start.
"""
import json
import sys

from fontTools.ttLib import TTFont
from fontTools.pens.basePen import AbstractPen


class CubicContourPen(AbstractPen):
    def __init__(self):
        self.contours = []
        self.current = None

    def moveTo(self, pt):
        self.current = [[pt[0], pt[1], 1]]

    def lineTo(self, pt):
        self.current.append([pt[0], pt[1], 1])

    def curveTo(self, *pts):
        if len(pts) != 3:
            raise ValueError("only plain cubic curves are expected in CFF outlines")
        for p in pts[:-1]:
            self.current.append([p[0], p[1], 0])
        self.current.append([pts[-1][0], pts[-1][1], 1])

    def qCurveTo(self, *pts):
        raise ValueError("quadratic curve in a CFF outline")

    def _finish(self, closed):
        c = self.current
        if closed and len(c) > 1 and c[-1][2] and c[-1][0] == c[0][0] and c[-1][1] == c[0][1]:
            c.pop()
        self.contours.append({"closed": closed, "points": c})
        self.current = None

    def closePath(self):
        self._finish(True)

    def endPath(self):
        self._finish(False)

    def addComponent(self, glyphName, transformation):
        raise ValueError("component in a CFF outline")


def ttf_glyph(font, glyf, name):
    g = glyf[name]
    out = {"contours": [], "components": []}
    program = getattr(g, "program", None)
    if program is not None:
        out["instructions"] = program.getBytecode().hex()
    if g.isComposite():
        for c in g.components:
            comp = {"glyph": c.glyphName, "index": font.getGlyphID(c.glyphName), "flags": c.flags}
            if hasattr(c, "transform"):
                t = c.transform
                comp["transform"] = [float(t[0][0]), float(t[0][1]), float(t[1][0]), float(t[1][1])]
            else:
                comp["transform"] = [1.0, 0.0, 0.0, 1.0]
            if hasattr(c, "firstPt"):
                comp["offset"] = [0, 0]
                comp["match"] = [c.firstPt, c.secondPt]
            else:
                comp["offset"] = [c.x, c.y]
            out["components"].append(comp)
    elif g.numberOfContours > 0:
        coords, ends, flags = g.getCoordinates(glyf)
        start = 0
        for end in ends:
            pts = [[coords[i][0], coords[i][1], flags[i] & 1] for i in range(start, end + 1)]
            out["contours"].append({"closed": True, "points": pts})
            start = end + 1
    return out


def cff_glyph(glyph_set, name):
    pen = CubicContourPen()
    glyph_set[name].draw(pen)
    return {"contours": pen.contours, "components": []}


def main():
    font = TTFont(sys.argv[1])
    is_cff = "CFF " in font
    hmtx = font["hmtx"]
    glyf = None if is_cff else font["glyf"]
    glyph_set = font.getGlyphSet() if is_cff else None
    glyphs = []
    for name in font.getGlyphOrder():
        g = cff_glyph(glyph_set, name) if is_cff else ttf_glyph(font, glyf, name)
        g["name"] = name
        g["advance"] = hmtx[name][0]
        glyphs.append(g)
    dump = {
        "cubic": is_cff,
        "unitsPerEm": font["head"].unitsPerEm,
        "italicAngle": float(font["post"].italicAngle),
        "glyphs": glyphs,
    }
    text = json.dumps(dump, separators=(",", ":"))
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
