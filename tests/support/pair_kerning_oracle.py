# The kerning of a real font's pair adjustment lookup, flattened and judged (fontTools, hb-shape,
# ots-sanitize).
#
#   dump FONT [LOOKUP]  the font's glyphs ("glyphs N", then "g advance xMin xMax codePoint" per glyph,
#                       "- -" for no ink, -1 for no code point), the lookup's flag ("flag F") and its
#                       flat kerning: "p first second" and the eight value fields of both sides for
#                       every glyph pair the lookup kerns (a pair a later subtable gives is shadowed by
#                       an earlier one, and a first glyph that a class subtable covers ends the lookup
#                       there, as in a shaper). LOOKUP is the index of the lookup (default: the first
#                       pair adjustment lookup of the feature 'kern').
#   lookups FONT        the glyph count ("glyphs N"), then "l INDEX" for every pair adjustment lookup.
#   subtables FONT LOOKUP  the lookup's subtables as fontTools compiles them, "s HEX" one a line.
#   model FONT          reads "s HEX" (our subtables of a made-up lookup) and "e FIRST SECOND XADVANCE"
#                       (the kerning they must give, first glyph's XAdvance only) on stdin and prints
#                       "function same N" or "function differs ...", "ots ok" for the lookup framed
#                       alone in a copy of the font (flag 0), and "hb same M" when hb-shape gives every
#                       expected pair of mapped glyphs (M) the advance plus its kerning.
#   check FONT [LOOKUP] reads our subtables of that lookup, hexadecimal, one a line, on stdin, and
#                       prints "function same N" when they kern exactly the original's pairs (N) with
#                       its values, else "function differs ..."; frames them as the one lookup of a
#                       GPOS in a copy of the font without GSUB (original GDEF, the lookup's flag) and
#                       prints "ots ok" when ots-sanitize passes it, and "hb same N" when hb-shape
#                       gives every mapped pair of the flat kerning (N lines) the advances and offsets
#                       of the original lookup framed the same way.
import json
import os
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.otBase import CountReference, OTTableReader, OTTableWriter

FIELDS = ('XPlacement', 'YPlacement', 'XAdvance', 'YAdvance')


def values(v1, v2):
    return tuple(int(getattr(v, f, 0) or 0) if v is not None else 0 for v in (v1, v2) for f in FIELDS)


def flatten(font, subtables):
    gid = font.getGlyphID
    out = {}
    ended = set()
    for st in subtables:
        if st.Format == 1:
            for g1, ps in zip(st.Coverage.glyphs, st.PairSet):
                first = gid(g1)
                if first in ended:
                    continue
                for r in ps.PairValueRecord:
                    out.setdefault((first, gid(r.SecondGlyph)), values(r.Value1, r.Value2))
        else:
            cd1 = st.ClassDef1.classDefs if st.ClassDef1 else {}
            cd2 = {gid(g): c for g, c in (st.ClassDef2.classDefs if st.ClassDef2 else {}).items()
                   if 0 < c < st.Class2Count}
            class0 = st.Class1Record[0].Class2Record[0] if st.Class1Count else None
            for g1 in st.Coverage.glyphs:
                first = gid(g1)
                if first in ended:
                    continue
                row = st.Class1Record[cd1.get(g1, 0)].Class2Record
                for second, c2 in cd2.items():
                    out.setdefault((first, second), values(row[c2].Value1, row[c2].Value2))
                if class0 is not None:
                    zero = values(row[0].Value1, row[0].Value2)
                    if any(zero):
                        for second in range(len(font.getGlyphOrder())):
                            if second not in cd2:
                                out.setdefault((first, second), zero)
                ended.add(first)
    return {k: v for k, v in out.items() if any(v)}


def kern_lookup(font, index):
    lookups = font['GPOS'].table.LookupList.Lookup
    if index is None:
        for record in font['GPOS'].table.FeatureList.FeatureRecord:
            if record.FeatureTag == 'kern':
                for i in record.Feature.LookupListIndex:
                    if subtables_of(lookups[i]) and subtables_of(lookups[i])[0].LookupType == 2:
                        index = i
                        break
            if index is not None:
                break
    return lookups[index]


def subtables_of(lookup):
    return [st.ExtSubTable if lookup.LookupType == 9 else st for st in lookup.SubTable]


def compiled(font, st):
    w = OTTableWriter(tableTag='GPOS')
    w['LookupType'] = CountReference({'LookupType': 2}, 'LookupType')
    st.compile(w, font)
    return w.getAllData()


def u16(*v):
    return b''.join(struct.pack('>H', x) for x in v)


# A GPOS of one script (DFLT), one feature (kern) and one extension lookup whose subtables are the
# given pair adjustment subtables: extension records take subtables beyond 16-bit offsets.
def framed_gpos(subtables, flag):
    script = u16(4, 0) + u16(0, 0xFFFF, 1, 0)
    script_list = u16(1) + b'DFLT' + u16(8) + script
    feature_list = u16(1) + b'kern' + u16(8) + u16(0, 1, 0)
    lookup = u16(9, flag, len(subtables))
    head = 6 + 2 * len(subtables)
    records = b''
    data = b''
    for i, st in enumerate(subtables):
        lookup += u16(head + 8 * i)
        records += u16(1, 2) + struct.pack('>I', 8 * (len(subtables) - i) + len(data))
        data += st
    lookup_list = u16(1, 4) + lookup + records + data
    head = struct.pack('>IHHH', 0x00010000, 10, 10 + len(script_list),
                       10 + len(script_list) + len(feature_list))
    gpos = DefaultTable('GPOS')
    gpos.data = head + script_list + feature_list + lookup_list
    return gpos


def framed_font(path, subtables, flag, out):
    font = TTFont(path)
    if 'GSUB' in font:
        del font['GSUB']
    font['GPOS'] = framed_gpos(subtables, flag)
    font.save(out)


def shape(path, text_file):
    return subprocess.run(['hb-shape', path, '--features=kern', '--no-glyph-names', '--no-clusters',
                           '--text-file', text_file], capture_output=True, text=True, check=True).stdout


# Default ignorable code points: hb-shape hides them (no advance), whatever the font kerns.
IGNORABLE = ({0xAD, 0x34F, 0x61C, 0x115F, 0x1160, 0x17B4, 0x17B5, 0x3164, 0xFEFF, 0xFFA0} |
             set(range(0x180B, 0x1810)) | set(range(0x200B, 0x2010)) | set(range(0x202A, 0x202F)) |
             set(range(0x2060, 0x2070)) | set(range(0xFE00, 0xFE10)) | set(range(0xFFF0, 0xFFF9)))


def mapped_characters(font):
    chars = {}
    for cp, name in sorted(font.getBestCmap().items()):
        # Line breaks and controls cannot stand in a line of the text file.
        if (cp >= 0x20 and cp not in (0x85, 0x2028, 0x2029) and not 0x7F <= cp < 0xA0 and
                cp not in IGNORABLE):
            chars.setdefault(font.getGlyphID(name), chr(cp))
    return chars


def judge_model(font, path):
    ours = []
    expected = {}
    for line in sys.stdin.read().splitlines():
        words = line.split()
        if words and words[0] == 's':
            ours.append(bytes.fromhex(words[1]))
        elif words and words[0] == 'e':
            expected[(int(words[1]), int(words[2]))] = (0, 0, int(words[3]), 0, 0, 0, 0, 0)
    decoded = []
    for data in ours:
        st = otTables.PairPos()
        st.decompile(OTTableReader(data), font)
        decoded.append(st)
    function = flatten(font, decoded)
    if function == expected:
        print('function same', len(expected))
    else:
        changed = [k for k in expected if function.get(k) != expected[k]]
        print('function differs: %d of %d pairs changed or missing (first %s), %d more' %
              (len(changed), len(expected), changed[:3], len([k for k in function if k not in expected])))
    folder = tempfile.mkdtemp()
    ours_path = os.path.join(folder, 'ours.ttf')
    framed_font(path, ours, 0, ours_path)
    ots = subprocess.run(['ots-sanitize', ours_path, os.path.join(folder, 'sanitized.ttf')],
                         capture_output=True, text=True)
    print('ots ok' if ots.returncode == 0 else 'ots fails: ' + (ots.stderr + ots.stdout).replace('\n', ' '))
    chars = mapped_characters(font)
    # hb-shape zeroes the advance of a mark (GDEF) after positioning: only other first glyphs show it.
    marks = set()
    if 'GDEF' in font and font['GDEF'].table.GlyphClassDef:
        marks = {font.getGlyphID(g) for g, c in font['GDEF'].table.GlyphClassDef.classDefs.items() if c == 3}
    pairs = [k for k in expected if k[0] in chars and k[1] in chars and k[0] not in marks]
    text_file = os.path.join(folder, 'pairs.txt')
    with open(text_file, 'w', encoding='utf-8') as f:
        f.write('\n'.join(chars[a] + chars[b] for a, b in pairs) + '\n')
    out = subprocess.run(['hb-shape', ours_path, '--features=kern', '--output-format=json',
                          '--text-file', text_file], capture_output=True, text=True, check=True).stdout
    hmtx = font['hmtx']
    order = font.getGlyphOrder()
    wrong = []
    for (a, b), line in zip(pairs, out.splitlines()):
        glyphs = json.loads(line)
        if len(glyphs) != 2 or glyphs[0]['ax'] != hmtx[order[a]][0] + expected[(a, b)][2]:
            wrong.append((a, b))
    if len(out.splitlines()) == len(pairs) and not wrong:
        print('hb same', len(pairs))
    else:
        print('hb differs: %d of %d pairs (first %s)' % (len(wrong), len(pairs), wrong[:3]))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    index = int(sys.argv[3]) if len(sys.argv) > 3 else None
    font = TTFont(path)
    if mode == 'model':
        judge_model(font, path)
        return
    if mode == 'lookups':
        print('glyphs', len(font.getGlyphOrder()))
        for i, lookup in enumerate(font['GPOS'].table.LookupList.Lookup):
            subtables = subtables_of(lookup)
            if subtables and subtables[0].LookupType == 2:
                print('l', i)
        return
    lookup = kern_lookup(font, index)
    original = flatten(font, subtables_of(lookup))
    if mode == 'subtables':
        for st in subtables_of(lookup):
            print('s', compiled(font, st).hex())
        return
    if mode == 'dump':
        order = font.getGlyphOrder()
        glyf = font['glyf'] if 'glyf' in font else None
        hmtx = font['hmtx']
        codes = {}
        for cp, name in font.getBestCmap().items():
            codes.setdefault(name, cp)
        print('glyphs', len(order))
        for name in order:
            g = glyf[name] if glyf is not None else None
            ink = g is not None and getattr(g, 'numberOfContours', 0) != 0
            if ink:
                g.recalcBounds(glyf)
            box = '%d %d' % (g.xMin, g.xMax) if ink else '- -'
            print('g', hmtx[name][0], box, codes.get(name, -1))
        print('flag', lookup.LookupFlag)
        for (first, second), v in original.items():
            print('p', first, second, ' '.join(str(x) for x in v))
        return
    ours = [bytes.fromhex(line) for line in sys.stdin.read().split()]
    decoded = []
    for data in ours:
        st = otTables.PairPos()
        st.decompile(OTTableReader(data), font)
        decoded.append(st)
    function = flatten(font, decoded)
    if function == original:
        print('function same', len(original))
    else:
        missing = [k for k in original if function.get(k) != original[k]]
        extra = [k for k in function if k not in original]
        print('function differs: %d of %d pairs changed or missing (first %s), %d more (first %s)' %
              (len(missing), len(original), missing[:3], len(extra), extra[:3]))
    folder = tempfile.mkdtemp()
    ours_path = os.path.join(folder, 'ours.ttf')
    original_path = os.path.join(folder, 'original.ttf')
    framed_font(path, ours, lookup.LookupFlag, ours_path)
    framed_font(path, [compiled(font, st) for st in subtables_of(lookup)], lookup.LookupFlag, original_path)
    ots = subprocess.run(['ots-sanitize', ours_path, os.path.join(folder, 'sanitized.ttf')],
                         capture_output=True, text=True)
    print('ots ok' if ots.returncode == 0 else 'ots fails: ' + (ots.stderr + ots.stdout).replace('\n', ' '))
    chars = mapped_characters(font)
    lines = [chars[a] + chars[b] for a, b in original if a in chars and b in chars]
    if not lines:
        # No pair of mapped glyphs (a font that kerns only glyphs its substitutions make): nothing to
        # shape from text.
        print('hb same 0')
        return
    text_file = os.path.join(folder, 'pairs.txt')
    with open(text_file, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    ours_shaped = shape(ours_path, text_file).splitlines()
    original_shaped = shape(original_path, text_file).splitlines()
    if len(ours_shaped) == len(lines) and ours_shaped == original_shaped:
        print('hb same', len(lines))
    else:
        differ = [i for i, (a, b) in enumerate(zip(ours_shaped, original_shaped)) if a != b]
        print('hb differs: %d of %d lines (first %s: %s / %s)' %
              (len(differ), len(lines), differ[:1], ours_shaped[differ[0]] if differ else '',
               original_shaped[differ[0]] if differ else ''))


main()
