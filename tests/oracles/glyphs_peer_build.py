"""Judges our sfnt export of an imported .glyphs source against fontmake's build of the same source.

    glyphs_peer_build.py SOURCE OURS.ttf WORK_FOLDER

fontmake -g SOURCE -o ttf --keep-overlaps builds the reference into WORK_FOLDER (unless an earlier call
left it there). Prints one verdict a line:
    outlines same N | outlines differ NAME     each glyph's contours by name, from any start point and
                                               in either direction (fontmake turns them round for
                                               TrueType), components by base name and matrix
    advances same N | advances differ NAME: A B
    ots ok | ots failed: ...
    kerning same N | kerning differs TEXT      hb-shape of two-character strings of the kern pairs
    marks same N | marks differ TEXT           hb-shape of base + mark strings (bases with anchors of
                                               their own)
    liga same | liga differs: A B              hb-shape of the ligature text
    ss01 same | ss01 differs: A B              hb-shape with ss01 on
"""
import os
import subprocess
import sys

from fontTools.pens.pointPen import SegmentToPointPen
from fontTools.pens.recordingPen import RecordingPointPen
from fontTools.ttLib import TTFont
import glyphsLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ufo_judge  # noqa: E402

LIGA_TEXT = "fi ffi fl office"
SS01_TEXT = "AVTWYaeinoflrv012"


def canonical(points):
    """A closed contour from its smallest rotation, in whichever direction gives the smaller sequence."""
    if not points or points[0][2] == "move":
        return tuple(points)
    best = None
    for sequence in (points, list(reversed(points))):
        for start in range(len(sequence)):
            rotated = tuple(sequence[start:] + sequence[:start])
            # Reversed, a point's segment type belongs to the next on-curve point: compare coordinates
            # and on-curve flags only.
            key = tuple((x, y, kind is not None) for x, y, kind in rotated)
            if best is None or key < best:
                best = key
    return best


def drawing(font, name):
    pen = RecordingPointPen()
    font.getGlyphSet()[name].draw(SegmentToPointPen(pen))
    shapes = []
    current = []
    for op, args, kwargs in pen.value:
        if op == "beginPath":
            current = []
        elif op == "addPoint":
            pt, kind = args[0], args[1] if len(args) > 1 else kwargs.get("segmentType")
            current.append((round(pt[0]), round(pt[1]), kind))
        elif op == "endPath":
            current = [p for i, p in enumerate(current)
                       if not (p[2] == "line" and len(current) > 1 and current[i - 1][:2] == p[:2])]
            shapes.append(("contour", canonical(current)))
        elif op == "addComponent":
            shapes.append(("component", args[0], tuple(round(v, 4) for v in args[1])))
    return sorted(shapes, key=repr)


def shaped(font, text, work, features=None):
    command = ["hb-shape", "--text=" + text, font]
    if features:
        command.insert(1, "--features=" + features)
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()


def main():
    source, ours_path, work = sys.argv[1:4]
    theirs_path = os.path.join(work, "fontmake.ttf")
    # A build already in the folder (of the same source, by an earlier call) is judged again.
    if not os.path.exists(theirs_path):
        subprocess.run(["fontmake", "-g", source, "-o", "ttf", "--keep-overlaps", "--output-path", theirs_path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=work)
    ours, theirs = TTFont(ours_path), TTFont(theirs_path)
    names = [n for n in theirs.getGlyphOrder() if n != ".notdef"]
    ours_names = set(ours.getGlyphOrder())
    bad = next((n for n in names if n not in ours_names or drawing(ours, n) != drawing(theirs, n)), None)
    print("outlines same %d" % len(names) if bad is None else "outlines differ %s" % bad)
    # glyphsLib gives the glyphs its glyph data calls nonspacing marks no advance.
    spacing = [n for n in names if not (glyphsLib.glyphdata.get_glyph(n).category == "Mark" and
                                        glyphsLib.glyphdata.get_glyph(n).subCategory == "Nonspacing")]
    bad = next((n for n in spacing if n not in ours_names or ours["hmtx"][n][0] != theirs["hmtx"][n][0]), None)
    print("advances same %d" % len(spacing) if bad is None else "advances differ %s: %s %s" % (
        bad, ours["hmtx"][bad][0] if bad in ours_names else None, theirs["hmtx"][bad][0]))
    ots = subprocess.run(["ots-sanitize", ours_path, os.path.join(work, "ots.ttf")], capture_output=True, text=True)
    print("ots ok" if ots.returncode == 0 else "ots failed: " + (ots.stdout + ots.stderr).strip()[:300])
    print(ufo_judge.compare_shaping("kerning", theirs_path, ours_path, ufo_judge.kerning_lines(theirs), work,
                                    "differs"))
    # fontmake gives composites their components' anchors; only bases with anchors of their own judge.
    source_font = glyphsLib.GSFont(source)
    own = {g.name for g in source_font.glyphs if any(layer.anchors for layer in g.layers)}
    characters = {chr(code): name for code, name in theirs.getBestCmap().items()}
    lines = [line for line in ufo_judge.mark_lines(theirs) if characters.get(line[0]) in own]
    print(ufo_judge.compare_shaping("marks", theirs_path, ours_path, lines, work))
    for label, text, features in (("liga", LIGA_TEXT, None), ("ss01", SS01_TEXT, "ss01")):
        a, b = shaped(theirs_path, text, work, features), shaped(ours_path, text, work, features)
        print("%s same" % label if a == b else "%s differs: %s %s" % (label, a[:200], b[:200]))


if __name__ == "__main__":
    main()
