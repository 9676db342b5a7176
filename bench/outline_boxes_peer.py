"""fontTools' side of bench_outline_boxes: the point box (ControlBoundsPen) and the ink box (BoundsPen)
of every glyph of a font, composites decomposed by the glyph set. Prints the median processor seconds of
one round over all glyphs, then the sum of the box values as a checksum."""
import sys
import time

from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    glyph_set = font.getGlyphSet()
    names = font.getGlyphOrder()

    def work():
        total = 0.0
        for name in names:
            glyph = glyph_set[name]
            ink = BoundsPen(glyph_set)
            glyph.draw(ink)
            control = ControlBoundsPen(glyph_set)
            glyph.draw(control)
            for box in (ink.bounds, control.bounds):
                if box is not None:
                    total += sum(box)
        return total

    rounds = []
    total = 0.0
    while not rounds or (sum(rounds) < 2.0 and len(rounds) < 5):
        start = time.process_time()
        total = work()
        rounds.append(time.process_time() - start)
    rounds.sort()
    print("%.6f" % rounds[len(rounds) // 2])
    print("%.3f" % total)


if __name__ == "__main__":
    main()
