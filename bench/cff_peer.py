"""fontTools' side of bench_cff; prints the median processor seconds of 5 rounds.

  cff_peer.py decode FONT   TTFont(FONT) and CharStrings[g].draw(RecordingPen()) of every glyph
  cff_peer.py encode FONT   every glyph's drawing (recorded beforehand) replayed into a T2CharStringPen
                            with its advance width, then FontBuilder.setupCFF and the table's compile
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont

from peer_timing import median


def decode(path):
    font = TTFont(path)
    top = font['CFF '].cff.topDictIndex[0]
    for name in font.getGlyphOrder():
        top.CharStrings[name].draw(RecordingPen())


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == 'decode':
        print('%.6f' % median(lambda: decode(path)))
        return
    font = TTFont(path)
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    hmtx = font['hmtx'].metrics
    recordings = {}
    for name in order:
        pen = RecordingPen()
        glyphs[name].draw(pen)
        recordings[name] = pen

    def encode():
        charstrings = {}
        for name in order:
            pen = T2CharStringPen(hmtx[name][0], None)
            recordings[name].replay(pen)
            charstrings[name] = pen.getCharString()
        fb = FontBuilder(font['head'].unitsPerEm, isTTF=False)
        fb.setupGlyphOrder(order)
        fb.setupCFF("DejaVuSans", {"FullName": "DejaVu Sans"}, charstrings, {})
        fb.font['CFF '].compile(fb.font)

    print('%.6f' % median(encode))


if __name__ == '__main__':
    main()
