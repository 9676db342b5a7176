"""fontTools' side of bench_layer_compatibility: varLib.interpolatable.test over the glyph sets of the given
fonts (the default master first), every glyph of the first font. The glyph sets are made once and one
round is run before the timing, so that every charstring is decompiled already. Prints the median
processor seconds of one round, then the number of glyphs reported with a problem."""
import sys
import time

from fontTools.ttLib import TTFont
from fontTools.varLib import interpolatable


def main():
    paths = sys.argv[1:]
    sets = [TTFont(p).getGlyphSet() for p in paths]
    interpolatable.test(sets, names=paths)
    rounds = []
    problems = {}
    while not rounds or (sum(rounds) < 4.0 and len(rounds) < 5):
        start = time.process_time()
        problems = interpolatable.test(sets, names=paths)
        rounds.append(time.process_time() - start)
    rounds.sort()
    print("%.6f" % rounds[len(rounds) // 2])
    print(len(problems))


if __name__ == "__main__":
    main()
