"""fontTools' side of bench_gsub_write.

  gsub_write_peer.py dump FONT   the glyph count, then per GSUB subtable of types 1 to 4 (extension
                                 subtables unwrapped) its type and its bytes as fontTools compiles it
                                 alone ("TYPE HEX")
  gsub_write_peer.py time FONT   the same subtables, decompiled once, compiled each with its own
                                 OTTableWriter (compile and getAllData); prints the median processor
                                 seconds of five rounds over all subtables, then the bytes written
"""
import sys
import time

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.otBase import OTTableWriter, CountReference


def subtables(font):
    result = []
    for lookup in font['GSUB'].table.LookupList.Lookup:
        for st in lookup.SubTable:
            kind = lookup.LookupType
            if kind == 7:
                kind, st = st.ExtensionLookupType, st.ExtSubTable
            if kind in (1, 2, 3, 4):
                result.append((kind, st))
    return result


def compiled(font, kind, st):
    w = OTTableWriter()
    w.localState = {'LookupType': CountReference({'LookupType': kind}, 'LookupType')}
    st.compile(w, font)
    return w.getAllData()


def main():
    mode, path = sys.argv[1], sys.argv[2]
    font = TTFont(path, lazy=False)
    found = subtables(font)
    if mode == 'dump':
        print(len(font.getGlyphOrder()))
        for kind, st in found:
            print(kind, compiled(font, kind, st).hex())
        return

    def work():
        return sum(len(compiled(font, kind, st)) for kind, st in found)

    rounds = []
    total = 0
    for _ in range(5):
        start = time.process_time()
        total = work()
        rounds.append(time.process_time() - start)
    rounds.sort()
    print('%.6f' % rounds[len(rounds) // 2])
    print(total)


if __name__ == '__main__':
    main()
