"""fontTools' side of bench_glyf_records.

  glyf_records_peer.py time FONT   every glyf record of the font read (Glyph(data).expand) and written
                                   again (compile(recalcBBoxes=False)); prints the median processor
                                   seconds of one round over all records, then the bytes written
  glyf_records_peer.py dump FONT   the font's loca offsets ("loca o0 o1 ...") and glyf table ("glyf HEX")
"""
import sys
import time

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph


def records(font):
    raw = font.reader['glyf']
    loca = font['loca']
    return raw, [raw[loca[i]:loca[i + 1]] for i in range(len(font.getGlyphOrder()))]


def main():
    mode, path = sys.argv[1], sys.argv[2]
    font = TTFont(path)
    glyf = font['glyf']
    raw, datas = records(font)
    if mode == 'dump':
        loca = font['loca']
        print('loca ' + ' '.join(str(loca[i]) for i in range(len(datas) + 1)))
        print('glyf ' + raw.hex())
        return

    def work():
        total = 0
        for data in datas:
            glyph = Glyph(data)
            glyph.expand(glyf)
            total += len(glyph.compile(glyf, recalcBBoxes=False))
        return total

    rounds = []
    total = 0
    while not rounds or (sum(rounds) < 2.0 and len(rounds) < 7):
        start = time.process_time()
        total = work()
        rounds.append(time.process_time() - start)
    rounds.sort()
    print('%.6f' % rounds[len(rounds) // 2])
    print(total)


if __name__ == '__main__':
    main()
