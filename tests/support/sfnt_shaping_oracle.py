#!/usr/bin/python3
"""Shapes sample texts with hb-shape in an original font and in the font we wrote back from its import.

argv: ORIGINAL WRITTEN TEXT...; prints "same" or, for the first text that differs, the text and both
results. Compared per glyph: the glyph id, the cluster and the origin (x: the sum of the advances before
it plus its x offset; y: its y offset), as hb-shape --output-format=json --no-glyph-names gives them; and
the sum of all the advances, so that the last glyph's advance counts too.
"""
import json
import subprocess
import sys


def shaped(font, text):
    out = subprocess.run(['hb-shape', '--output-format=json', '--no-glyph-names', font, text],
                         capture_output=True, text=True, check=True).stdout
    glyphs, pen = [], 0
    for g in json.loads(out):
        glyphs.append((g['g'], g['cl'], pen + g['dx'], g['dy']))
        pen += g['ax']
    glyphs.append(('advance', pen))
    return glyphs


def main():
    original, written = sys.argv[1], sys.argv[2]
    for text in sys.argv[3:]:
        a, b = shaped(original, text), shaped(written, text)
        if a != b:
            print('differs for %r:\n%s\n%s' % (text, a, b))
            return
    print('same')


if __name__ == '__main__':
    main()
