"""fontTools' side of bench_font_copy; prints the median processor seconds of 5 rounds.

  font_copy_peer.py FONT   copy.deepcopy of TTFont(FONT) after ensureDecompiled() (the font read from
                           memory, so that the copy has no open file to carry)
"""
import copy
import io
import sys

from fontTools.ttLib import TTFont

from peer_timing import median


def main():
    with open(sys.argv[1], 'rb') as f:
        data = f.read()
    font = TTFont(io.BytesIO(data))
    font.ensureDecompiled()
    copies = []
    print('%.6f' % median(lambda: copies.append(copy.deepcopy(font))))


if __name__ == '__main__':
    main()
