"""Judges our variable sfnt export of an imported .glyphs source against fontmake's variable build of it.

    glyphs_peer_variable.py SOURCE OURS.ttf WORK_FOLDER TEXT AXIS=V...

fontmake -g SOURCE -o variable builds the reference into WORK_FOLDER. Prints one verdict a line:
    ots ok | ots failed: ...                   ots-sanitize of ours, then of fontmake's
    AXIS=V shaping same: GLYPHS | AXIS=V shaping differs: OURS / THEIRS
                                               hb-shape --variations of TEXT at each location: glyph
                                               names and advances; a bracket alternate's name is
                                               compared without the rule value fontmake appends
                                               ("dollar.BRACKET.500" is "dollar.BRACKET")
    axes same | axes differ: OURS / THEIRS     fvar axes: tag, minimum, default, maximum, flags
"""
import json
import os
import re
import subprocess
import sys

from fontTools.ttLib import TTFont

BRACKET_SUFFIX = re.compile(r"(\.BRACKET)(\.[0-9._-]+)?$")


def shaped(font, text, location):
    result = subprocess.run(["hb-shape", "--output-format=json", "--variations=" + location, "--text=" + text,
                             font], capture_output=True, text=True, check=True).stdout
    return " ".join("%s+%d" % (BRACKET_SUFFIX.sub(r"\1", g["g"]), g["ax"]) for g in json.loads(result))


def ots(font, work):
    result = subprocess.run(["ots-sanitize", font, os.path.join(work, "ots.ttf")], capture_output=True, text=True)
    return "ots ok" if result.returncode == 0 else "ots failed: " + (result.stdout + result.stderr).strip()[:300]


def axes(font):
    return [(a.axisTag, a.minValue, a.defaultValue, a.maxValue, a.flags) for a in TTFont(font)["fvar"].axes]


def main():
    source, ours, work, text = sys.argv[1:5]
    theirs = os.path.join(work, "fontmake-variable.ttf")
    subprocess.run(["fontmake", "-g", source, "-o", "variable", "--output-path", theirs],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=work)
    print(ots(ours, work))
    print(ots(theirs, work))
    for location in sys.argv[5:]:
        a, b = shaped(ours, text, location), shaped(theirs, text, location)
        print("%s shaping same: %s" % (location, a) if a == b else
              "%s shaping differs: %s / %s" % (location, a, b))
    a, b = axes(ours), axes(theirs)
    print("axes same" if a == b else "axes differ: %s / %s" % (a, b))


if __name__ == "__main__":
    main()
