"""fontTools beside the SVG path data reader: the outline of every glyph of a font as SVG path data
(SVGPathPen), and each of those paths again with a circle of two arcs put behind it, read by svgLib's
parse_path into a RecordingPen. Writes the path strings, one a line, to the output file; prints the median
processor seconds of five rounds over all of them on the first line, then the number of paths."""
import sys
import time

from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.svgLib.path import parse_path
from fontTools.ttLib import TTFont


def path_strings(font_path):
    font = TTFont(font_path)
    glyphs = font.getGlyphSet()
    paths = []
    for name in font.getGlyphOrder():
        pen = SVGPathPen(glyphs)
        glyphs[name].draw(pen)
        d = pen.getCommands()
        if d:
            paths.append(d)
    arcs = [d + " M10 0 a10 10 0 1 0 20 0 a10 10 0 1 0 -20 0 z" for d in paths]
    return paths + arcs


def main(font_path, out_path):
    paths = path_strings(font_path)
    with open(out_path, "w") as out:
        for d in paths:
            out.write(d + "\n")
    rounds = []
    for _ in range(5):
        start = time.process_time()
        for d in paths:
            parse_path(d, RecordingPen())
        rounds.append(time.process_time() - start)
    rounds.sort()
    print(rounds[2])
    print(len(paths))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
