"""Judges a variable font made from a designspace document against fontmake's build of the same
document.

    designspace_import_judge.py DESIGNSPACE OURS.ttf WORK_FOLDER

fontmake -m builds the reference variable font into WORK_FOLDER; both fonts are cut by fontTools'
instancer at the locations below (user coordinates, every axis pinned). Prints one line per location:
"LOCATION advances same" or "LOCATION advances differ: ..." and "LOCATION bounds within 1" or
"LOCATION bounds differ: ...", then "axes same" or "axes differ: ...".
"""
import os
import subprocess
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

LOCATIONS = [
    {"wght": 400, "wdth": 100, "SPAC": 0},
    {"wght": 250, "wdth": 80, "SPAC": 0},
    {"wght": 800, "wdth": 100, "SPAC": 0},
]


def location_text(location):
    return ",".join("%s=%g" % item for item in sorted(location.items()))


def bounds(font):
    glyph_set = font.getGlyphSet()
    result = {}
    for name in font.getGlyphOrder():
        pen = BoundsPen(glyph_set)
        glyph_set[name].draw(pen)
        result[name] = pen.bounds
    return result


def main():
    designspace, ours_path, work = sys.argv[1:4]
    theirs_path = os.path.join(work, "fontmake.ttf")
    subprocess.run(
        ["fontmake", "-m", designspace, "-o", "variable", "--output-path", theirs_path],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=work)
    ours_font = TTFont(ours_path)
    theirs_font = TTFont(theirs_path)
    ours_axes = [(a.axisTag, a.minValue, a.defaultValue, a.maxValue, a.flags) for a in ours_font["fvar"].axes]
    theirs_axes = [(a.axisTag, a.minValue, a.defaultValue, a.maxValue, a.flags)
                   for a in theirs_font["fvar"].axes]
    for location in LOCATIONS:
        text = location_text(location)
        ours = instancer.instantiateVariableFont(TTFont(ours_path), dict(location))
        theirs = instancer.instantiateVariableFont(TTFont(theirs_path), dict(location))
        ours_hmtx = ours["hmtx"].metrics
        theirs_hmtx = theirs["hmtx"].metrics
        names = [n for n in theirs.getGlyphOrder() if n != ".notdef"]
        differ = ["%s %s/%s" % (n, ours_hmtx.get(n, (None,))[0], theirs_hmtx[n][0])
                  for n in names if ours_hmtx.get(n, (None,))[0] != theirs_hmtx[n][0]]
        print("%s advances %s" % (text, "same" if not differ else "differ: " + " ".join(differ[:10])))
        ours_bounds = bounds(ours)
        theirs_bounds = bounds(theirs)
        differ = []
        for n in names:
            a = ours_bounds.get(n, "missing")
            b = theirs_bounds[n]
            if a is None and b is None:
                continue
            if a is None or b is None or a == "missing" or max(abs(x - y) for x, y in zip(a, b)) > 1:
                differ.append("%s %s/%s" % (n, a, b))
        print("%s bounds %s" % (text, "within 1" if not differ else "differ: " + " ".join(differ[:10])))
    print("axes same" if ours_axes == theirs_axes else "axes differ: %s / %s" % (ours_axes, theirs_axes))


if __name__ == "__main__":
    main()
