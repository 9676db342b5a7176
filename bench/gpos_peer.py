"""fontTools' side of bench_gpos.

  gpos_peer.py dump FONT   the glyph count, then per GPOS subtable (extension subtables unwrapped) its
                           lookup type, the lookup's index and its bytes as fontTools compiles it alone
                           ("TYPE LOOKUP HEX")
  gpos_peer.py time FONT   the median processor seconds of five rounds of reading the whole GPOS table
                           (the table object from the font's bytes, then ensureDecompiled), then of five
                           rounds of compiling it (the decompiled table's compile), one a line
"""
import sys
import time

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.otBase import OTTableWriter, CountReference


def subtables(font):
    result = []
    for index, lookup in enumerate(font['GPOS'].table.LookupList.Lookup):
        for st in lookup.SubTable:
            kind = lookup.LookupType
            if kind == 9:
                kind, st = st.ExtensionLookupType, st.ExtSubTable
            result.append((kind, index, st))
    return result


def compiled(font, kind, st):
    w = OTTableWriter(tableTag='GPOS')
    w['LookupType'] = CountReference({'LookupType': kind}, 'LookupType')
    st.compile(w, font)
    return w.getAllData()


def median(rounds):
    rounds.sort()
    return rounds[len(rounds) // 2]


def main():
    mode, path = sys.argv[1], sys.argv[2]
    font = TTFont(path)
    if mode == 'dump':
        print(len(font.getGlyphOrder()))
        for kind, index, st in subtables(font):
            print(kind, index, compiled(font, kind, st).hex())
        return
    data = font.reader['GPOS']
    reading = []
    for _ in range(5):
        start = time.process_time()
        table = newTable('GPOS')
        table.decompile(data, font)
        table.ensureDecompiled()
        reading.append(time.process_time() - start)
    table = newTable('GPOS')
    table.decompile(data, font)
    table.ensureDecompiled()
    writing = []
    for _ in range(5):
        start = time.process_time()
        table.compile(font)
        writing.append(time.process_time() - start)
    print('%.6f' % median(reading))
    print('%.6f' % median(writing))


if __name__ == '__main__':
    main()
