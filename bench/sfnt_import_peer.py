"""fontTools' side of bench_sfnt_import; prints the median processor seconds of 5 rounds.

  sfnt_import_peer.py load FONT [NUMBER]   TTFont(FONT, fontNumber=NUMBER) and ensureDecompiled(); for a
                                           CFF font also every glyph drawn into a BoundsPen (fontTools
                                           decompiles charstrings only when they are drawn)
"""
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

from peer_timing import median


def load(path, number):
    font = TTFont(path, fontNumber=number)
    font.ensureDecompiled()
    if 'CFF ' in font:
        glyphs = font.getGlyphSet()
        for name in font.getGlyphOrder():
            glyphs[name].draw(BoundsPen(glyphs))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    number = int(sys.argv[3]) if len(sys.argv) > 3 else -1
    if mode != 'load':
        raise SystemExit('unknown mode ' + mode)
    print('%.6f' % median(lambda: load(path, number)))


if __name__ == '__main__':
    main()
