# fontTools' peer of the outline transform benchmark: every glyph of the font drawn through a
# TransformPen into a TTGlyphPen, the glyph rebuilt; prints the median seconds of 5 rounds.
import math
import sys
import time

from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
glyphs = font.getGlyphSet()
names = font.getGlyphOrder()
matrix = (math.cos(0.3), math.sin(0.3), -math.sin(0.3), math.cos(0.3), 3, 4)
rounds = []
for _ in range(5):
    start = time.process_time()
    for name in names:
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(TransformPen(pen, matrix))
        pen.glyph()
    rounds.append(time.process_time() - start)
rounds.sort()
print(rounds[2])
