"""fontTools' side of bench_layout_writers.

  layout_writers_peer.py FONT   the median processor seconds of five rounds of saveXML of GDEF, GSUB and
                                GPOS, each round on a font opened afresh with those tables decompiled
                                completely outside the timing
"""
import io
import sys
import time

from fontTools.ttLib import TTFont

TAGS = ['GDEF', 'GSUB', 'GPOS']


def xml_round(path):
    font = TTFont(path)
    present = [tag for tag in TAGS if tag in font]
    for tag in present:
        font[tag].ensureDecompiled()
    out = io.StringIO()
    start = time.process_time()
    font.saveXML(out, tables=present)
    return time.process_time() - start


def main():
    path = sys.argv[1]
    rounds = sorted(xml_round(path) for _ in range(5))
    print('%.6f' % rounds[len(rounds) // 2])


if __name__ == '__main__':
    main()
