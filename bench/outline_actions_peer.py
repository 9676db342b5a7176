# fontTools' peer of the outline transform benchmark: every glyph of the font drawn through a
# TransformPen into a TTGlyphPen, the glyph rebuilt; prints the median processor seconds of the timed
# rounds (the second argument, 5 when not given), which follow one untimed round.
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
count = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def transform_all():
    for name in names:
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(TransformPen(pen, matrix))
        pen.glyph()


# The first pass also decompiles the glyphs from the file; only the passes after it are timed, as our
# side times a font that is open already.
transform_all()
rounds = []
for _ in range(count):
    start = time.process_time()
    transform_all()
    rounds.append(time.process_time() - start)
rounds.sort()
print(rounds[len(rounds) // 2])
