# fontTools' peer of the clipboard renderings benchmark: every glyph of the font drawn through an
# SVGPathPen and its path data taken; prints the median processor seconds of 5 rounds.
import sys
import time

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
names = font.getGlyphOrder()
rounds = []
for _ in range(5):
    start = time.process_time()
    for name in names:
        pen = SVGPathPen(glyphs)
        glyphs[name].draw(pen)
        pen.getCommands()
    rounds.append(time.process_time() - start)
rounds.sort()
print(rounds[2])
