# Single, cursive and mark attachment lookups of a real font, judged by hb-shape.
#
#   gpos_lookup_shaping.py dump FONT    "font glyphCount", then per lookup of type 1, 3, 4, 5 or 6
#                                       "lookup index type" and one "sub hex" line per subtable
#   gpos_lookup_shaping.py check FONT   stdin: "lookup index hex hex ..." (our subtables of each lookup);
#                                       prints "same index texts moved" (moved: the texts
#                                       the lookup changes) or "differs index ..." per lookup,
#                                       then "ots ok" when ots-sanitize passes both framed fonts
#   gpos_lookup_shaping.py apart FONT OUT   the font at OUT with a GSUB of no lookups, and the code
#                                       points of its base + mark texts that NFC leaves apart
#
# Both sides are framed the same way: each lookup alone under a private feature of DFLT in a GPOS that
# replaces the font's, with the font's GDEF and GSUB, shaped by hb-shape with that feature on. Texts:
# every mapped covered glyph of a single adjustment, every mapped base (ligature, mark) of the lookup's
# coverage with the first mapped mark of each mark class, pairs of mapped cursive glyphs, and for a font
# with Arabic letters a few hundred words made from its cmap.
import os
import random
import struct
import subprocess
import sys
import tempfile
import unicodedata

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.otBase import CountReference, OTTableWriter

TYPES = (1, 3, 4, 5, 6)
mode, path = sys.argv[1], sys.argv[2]
font = TTFont(path)
lookups = []
for index, lookup in enumerate(font['GPOS'].table.LookupList.Lookup):
    subs = [st.ExtSubTable if lookup.LookupType == 9 else st for st in lookup.SubTable]
    if subs and subs[0].LookupType in TYPES:
        lookups.append((index, subs[0].LookupType, lookup, subs))


def compiled(st):
    w = OTTableWriter(tableTag='GPOS')
    w['LookupType'] = CountReference({'LookupType': st.LookupType}, 'LookupType')
    st.compile(w, font)
    return w.getAllData()


def u16(*values):
    return b''.join(struct.pack('>H', v) for v in values)


def empty_gsub():
    # A GSUB of no lookups that still has the joining and required ligature features a shaper would
    # otherwise make up from the cmap's presentation forms when a font has none: the glyphs stay
    # as the cmap gives them.
    tags = [b'fin2', b'fin3', b'fina', b'init', b'isol', b'med2', b'medi', b'rlig']
    n = len(tags)
    scripts = u16(1) + b'DFLT' + u16(8, 4, 0, 0, 0xFFFF, n) + u16(*range(n))
    features = u16(n) + b''.join(tag + u16(2 + 6 * n + 4 * k) for k, tag in enumerate(tags)) + u16(0, 0) * n
    head = struct.pack('>IHHH', 0x00010000, 10, 10 + len(scripts), 10 + len(scripts) + len(features))
    table = DefaultTable('GSUB')
    table.data = head + scripts + features + u16(0)
    return table


# Rough script blocks: a text whose mark is of another script than its base is shaped by hb-shape as
# one run of the first script, and split into runs by our shaping; a base of no script (digits,
# symbols, mathematical letters) leaves hb-shape at DFLT where our shaping takes Latin.
BLOCKS = [(0x0000, 0x024F, 'L'), (0x1E00, 0x1EFF, 'L'), (0x2C60, 0x2C7F, 'L'), (0xA720, 0xA7FF, 'L'),
          (0x0370, 0x03FF, 'G'), (0x1F00, 0x1FFF, 'G'), (0x0400, 0x052F, 'C'), (0x0590, 0x05FF, 'H'),
          (0xFB1D, 0xFB4F, 'H'), (0x0600, 0x06FF, 'A'), (0x0750, 0x077F, 'A'), (0x08A0, 0x08FF, 'A'),
          (0xFB50, 0xFDFF, 'A'), (0xFE70, 0xFEFF, 'A'), (0x0900, 0x097F, 'D'), (0xA8E0, 0xA8FF, 'D')]
INHERITED = [(0x0300, 0x036F), (0x064B, 0x0655), (0x0670, 0x0670), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF),
             (0x20D0, 0x20F0), (0xFE20, 0xFE2F)]


def same_script(base, mark):
    def block(c):
        return next((b for lo, hi, b in BLOCKS if lo <= ord(c) <= hi), None)
    if block(base) is None or not unicodedata.category(base).startswith('L'):
        return False
    return any(lo <= ord(mark) <= hi for lo, hi in INHERITED) or block(base) == block(mark)


if mode == 'apart':
    # The font without GSUB at argv[3], and one line of code points (hex) per base + mark text of
    # its mark attachment lookups that NFC leaves as it is, so that hb-shape keeps both glyphs.
    copy = TTFont(path)
    copy['GSUB'] = empty_gsub()
    copy.save(sys.argv[3])
    cmap = font.getBestCmap()
    char_of = {}
    for code in sorted(cmap):
        char_of.setdefault(cmap[code], chr(code))
    seen = set()
    for index, kind, lookup, subs in lookups:
        for st in subs:
            if kind not in (4, 5):
                continue
            cov = st.MarkCoverage
            marks = {}
            for g, rec in zip(cov.glyphs, st.MarkArray.MarkRecord):
                if g in char_of and rec.MarkAnchor is not None:
                    marks.setdefault(rec.Class, char_of[g])
            bases = st.BaseCoverage.glyphs if kind == 4 else st.LigatureCoverage.glyphs
            for g in bases:
                if g not in char_of:
                    continue
                base = char_of[g]
                if unicodedata.normalize('NFD', base) != base:
                    continue
                for m in marks.values():
                    text = base + m
                    if (unicodedata.normalize('NFC', text) == text and text not in seen and
                            same_script(base, m)):
                        seen.add(text)
                        print(' '.join('%x' % ord(c) for c in text))
    sys.exit(0)

if mode == 'dump':
    print('font', len(font.getGlyphOrder()))
    for index, kind, lookup, subs in lookups:
        print('lookup', index, kind)
        for st in subs:
            print('sub', compiled(st).hex())
    sys.exit(0)


def framed_gpos(framed):
    # framed: (type, flag, markFilteringSet or None, [subtable bytes]) per lookup; lookup k is the one
    # lookup of feature 'z%03d' % k, and every feature is in DFLT's default language system.
    n = len(framed)
    scripts = u16(1) + b'DFLT' + u16(8, 4, 0, 0, 0xFFFF, n) + u16(*range(n))
    features = u16(n)
    body = b''
    for k in range(n):
        features += ('z%03d' % k).encode() + u16(2 + 6 * n + len(body))
        body += u16(0, 1, k)
    features += body
    # Every subtable behind an extension record, the records of all lookups ahead of all subtables,
    # so that a lookup of more than 64 KB still fits.
    tables = []
    for kind, flag, filtering, subs in framed:
        size = 6 + 2 * len(subs) + (2 if filtering is not None else 0)
        tables.append([u16(9, flag, len(subs)) + u16(*(size + 8 * i for i in range(len(subs)))) +
                       (u16(filtering) if filtering is not None else b''), kind, subs])
    lookup_list_size = 2 + 2 * n + sum(len(t[0]) + 8 * len(t[2]) for t in tables)
    lookup_list = u16(n)
    position = 2 + 2 * n
    for table in tables:
        lookup_list += u16(position)
        position += len(table[0]) + 8 * len(table[2])
    data = b''
    for head, kind, subs in tables:
        lookup_list += head
        for sub in subs:
            here = len(lookup_list)
            lookup_list += u16(1, kind) + struct.pack('>I', lookup_list_size + len(data) - here)
            data += sub
    lookup_list += data
    head = struct.pack('>IHHH', 0x00010000, 10, 10 + len(scripts), 10 + len(scripts) + len(features))
    if lookup_list_size > 0xFFFF or 10 + len(scripts) + len(features) > 0xFFFF:
        raise SystemExit('framed GPOS too large')
    return head + scripts + features + lookup_list


def save(folder, name, framed):
    # A fresh, lazily read font: every table but GPOS is copied as it is.
    copy = TTFont(path)
    table = DefaultTable('GPOS')
    table.data = framed_gpos(framed)
    copy['GPOS'] = table
    out = os.path.join(folder, name + '.ttf')
    copy.save(out)
    return out


cmap = font.getBestCmap()
char_of = {}
for code in sorted(cmap):
    char_of.setdefault(cmap[code], chr(code))


def first_marks(cov, array):
    by_class = {}
    for g, rec in zip(cov.glyphs, array.MarkRecord):
        if g in char_of and rec.MarkAnchor is not None:
            by_class.setdefault(rec.Class, char_of[g])
    return [by_class[c] for c in sorted(by_class)]


def texts_of(kind, subs):
    texts = []
    for st in subs:
        if kind == 1:
            texts += [char_of[g] for g in st.Coverage.glyphs if g in char_of]
        elif kind == 3:
            chars = [char_of[g] for g in st.Coverage.glyphs if g in char_of]
            texts += [a + b for a, b in zip(chars, chars[1:] + chars[:1])]
        else:
            if kind == 4:
                marks, bases = first_marks(st.MarkCoverage, st.MarkArray), st.BaseCoverage.glyphs
            elif kind == 5:
                marks, bases = first_marks(st.MarkCoverage, st.MarkArray), st.LigatureCoverage.glyphs
            else:
                marks, bases = first_marks(st.Mark1Coverage, st.Mark1Array), st.Mark2Coverage.glyphs
            texts += [char_of[g] + m for g in bases if g in char_of for m in marks]
    return texts


def words():
    letters = [chr(c) for c in range(0x0620, 0x064B) if c in cmap]
    marks = [chr(c) for c in range(0x064B, 0x0653) if c in cmap]
    if len(letters) < 10:
        return []
    rng = random.Random(26)
    out = []
    for _ in range(300):
        word = ''
        for _ in range(rng.randint(2, 7)):
            word += rng.choice(letters)
            if marks and rng.random() < 0.3:
                word += rng.choice(marks)
        out.append(word)
    return out


def shape(font_path, k, text_file):
    # k None: every framed feature off, the glyphs as they are before the lookup.
    feature = '--features=z%03d' % k if k is not None else '--features=-z000'
    run = subprocess.run(['hb-shape', feature, '--no-glyph-names', '--output-format=text',
                          font_path, '--text-file=' + text_file], capture_output=True, text=True, check=True)
    return run.stdout.splitlines()


ours = {}
for line in sys.stdin.read().splitlines():
    fields = line.split()
    ours[int(fields[1])] = [bytes.fromhex(h) for h in fields[2:]]
originals, written = [], []
for index, kind, lookup, subs in lookups:
    filtering = getattr(lookup, 'MarkFilteringSet', None) if lookup.LookupFlag & 0x10 else None
    originals.append((kind, lookup.LookupFlag, filtering, [compiled(st) for st in subs]))
    written.append((kind, lookup.LookupFlag, filtering, ours.get(index, [])))
arabic = words()
with tempfile.TemporaryDirectory() as folder:
    original_path = save(folder, 'original', originals)
    ours_path = save(folder, 'ours', written)
    for k, (index, kind, lookup, subs) in enumerate(lookups):
        texts = texts_of(kind, subs) + arabic
        if index not in ours:
            print('differs', index, 'not written')
            continue
        if not texts:
            print('same', index, 0, 0)
            continue
        text_file = os.path.join(folder, 'texts.txt')
        with open(text_file, 'w', encoding='utf-8') as f:
            f.write(''.join(t + '\n' for t in texts))
        expected, got = shape(original_path, k, text_file), shape(ours_path, k, text_file)
        wrong = [(t, e, g) for t, e, g in zip(texts, expected, got) if e != g]
        if len(expected) != len(texts) or len(got) != len(texts):
            print('differs', index, 'line counts', len(texts), len(expected), len(got))
        elif wrong:
            t, e, g = wrong[0]
            print('differs', index, len(wrong), 'of', len(texts), ascii(t), e[:200], '|', g[:200])
        else:
            before = shape(original_path, None, text_file)
            print('same', index, len(texts), sum(b != e for b, e in zip(before, expected)))
    # Last line: OTS on both framed fonts (the original's framing as the control).
    verdict = 'ots ok'
    for name, framed_path in (('original', original_path), ('ours', ours_path)):
        run = subprocess.run(['ots-sanitize', framed_path], capture_output=True, text=True)
        if run.returncode != 0:
            verdict = 'ots rejects %s: %s' % (name, (run.stdout + run.stderr)[-300:].replace('\n', ' '))
            break
    print(verdict)
