"""fontTools' side of bench_sfnt_import; prints the median processor seconds of 5 rounds.

  sfnt_import_peer.py load FONT [NUMBER]   TTFont(FONT, fontNumber=NUMBER) and ensureDecompiled(); for a
                                           CFF font also every glyph drawn into a BoundsPen (fontTools
                                           decompiles charstrings only when they are drawn)
  sfnt_import_peer.py save FONT            TTFont(FONT), ensureDecompiled() and save() to memory
  sfnt_import_peer.py fontforge FONT       fontforge.open(FONT) and generate() into a temporary file
"""
import io
import os
import sys
import tempfile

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


def save(path):
    font = TTFont(path)
    font.ensureDecompiled()
    font.save(io.BytesIO())


def fontforge_round_trip(path, folder):
    import fontforge
    font = fontforge.open(path)
    font.generate(os.path.join(folder, 'out.ttf'))
    font.close()


def main():
    mode, path = sys.argv[1], sys.argv[2]
    number = int(sys.argv[3]) if len(sys.argv) > 3 else -1
    if mode == 'load':
        print('%.6f' % median(lambda: load(path, number)))
    elif mode == 'save':
        print('%.6f' % median(lambda: save(path)))
    elif mode == 'fontforge':
        with tempfile.TemporaryDirectory() as folder:
            print('%.6f' % median(lambda: fontforge_round_trip(path, folder)))
    else:
        raise SystemExit('unknown mode ' + mode)


if __name__ == '__main__':
    main()
