"""fontTools' side of bench_otl_io.

  otl_io_peer.py dump FONT   the glyph count, then "TAG HEX" for each of GSUB and GPOS the font has
  otl_io_peer.py read FONT   the median processor seconds of five rounds of decompiling GSUB and GPOS
                             completely (font[tag] and ensureDecompiled), each round on a font opened
                             afresh outside the timing with the raw tables already read
  otl_io_peer.py write FONT  the same for compiling GSUB and GPOS (compile), each round on a font opened
                             afresh and decompiled completely outside the timing
"""
import sys
import time

from fontTools.ttLib import TTFont

TAGS = ('GSUB', 'GPOS')


def read_round(path):
    font = TTFont(path)
    present = [tag for tag in TAGS if tag in font]
    for tag in present:
        font.reader[tag]
    start = time.process_time()
    for tag in present:
        font[tag].ensureDecompiled()
    return time.process_time() - start


def write_round(path):
    font = TTFont(path)
    present = [tag for tag in TAGS if tag in font]
    for tag in present:
        font[tag].ensureDecompiled()
    start = time.process_time()
    for tag in present:
        font[tag].compile(font)
    return time.process_time() - start


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == 'dump':
        font = TTFont(path)
        print(len(font.getGlyphOrder()))
        for tag in TAGS:
            if tag in font:
                print(tag, font.reader[tag].hex())
        return
    round_of = write_round if mode == 'write' else read_round
    rounds = sorted(round_of(path) for _ in range(5))
    print('%.6f' % rounds[len(rounds) // 2])


if __name__ == '__main__':
    main()
