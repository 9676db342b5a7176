"""Judges a font that our UFO import made, exported as sfnt, against the font the package came from
(tests/data/gen/make_ufo.py wrote the package from ORIGINAL).

    ufo_judge.py read ORIGINAL OURS [NAMES]     NAMES: a file of the glyph names as read, one a line,
                                                for an export that renames the glyphs (CFF)

prints one verdict a line:
    glyphs same N | glyphs differ N M
    order same | order differs at I: A B          glyph names by index
    cmap same N | cmap differs U+XXXX: A B
    advances same | advances differ NAME: A B
    outlines same | outlines differ NAME          fontTools' recording of each glyph's drawing (point
                                                  pens, so a contour's start and closing point do not
                                                  matter; components by the index they name)
    ots ok | ots failed: ...
    kerning same N | kerning differs TEXT         hb-shape of N two-character strings
    marks same N | marks differ TEXT              hb-shape of N base + mark strings, ccmp off (the mark-to-base and
                                                  mark-to-ligature lookups of the main script's mark
                                                  feature, the anchors make_ufo.py writes)
    arabic same N | arabic differs TEXT           hb-shape of N Arabic words (only for a font of more
                                                  Arabic than Latin letters)
The reference of the hb-shape checks is the original without GSUB and with its GPOS features cut to
their PairPos and mark attachment lookups: what a UFO package without features.fea carries.

    ufo_judge.py same FIRST SECOND [NAMES]

the same verdicts for two exports of one font (a round trip through a UFO package), each shaped with
all its features.
"""
import os
import subprocess
import sys
import tempfile

from fontTools.pens.pointPen import SegmentToPointPen
from fontTools.pens.recordingPen import RecordingPointPen
from fontTools import unicodedata
from fontTools.ttLib import TTFont

PAIR_LIMIT = 70
BASE_LIMIT = 40
MARK_LIMIT = 16
ARABIC_WORDS = [
    "\u0643\u062a\u0627\u0628", "\u0645\u062f\u0631\u0633\u0629", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629",
    "\u0628\u0650\u0633\u0652\u0645\u0650", "\u0627\u0644\u0644\u0651\u064e\u0647\u0650",
    "\u0627\u0644\u0631\u0651\u064e\u062d\u0652\u0645\u064e\u0646\u0650", "\u0633\u064e\u0644\u064e\u0627\u0645",
    "\u0642\u064e\u0644\u064e\u0645\u064c", "\u0634\u064e\u0645\u0652\u0633\u064c", "\u064a\u064e\u0648\u0652\u0645",
    "\u0641\u064a", "\u0644\u0627", "\u0643\u064f\u062a\u064f\u0628\u064c", "\u062d\u064e\u0628\u0651",
    "\u0645\u064f\u062d\u064e\u0645\u0651\u064e\u062f\u064c", "\u0639\u064e\u064a\u0652\u0646\u064c",
]
MARK_TYPES = (4, 5, 6)


def real_subtables(lookup):
    for sub in lookup.SubTable:
        if lookup.LookupType == 9:
            yield sub.ExtSubTable.LookupType, sub.ExtSubTable
        else:
            yield lookup.LookupType, sub


def lookup_kind(lookup):
    return lookup.SubTable[0].ExtSubTable.LookupType if lookup.LookupType == 9 else lookup.LookupType


def reference_font(path, out):
    font = TTFont(path)
    if "GSUB" in font:
        del font["GSUB"]
    if "GPOS" in font:
        gpos = font["GPOS"].table
        kinds = [lookup_kind(lookup) for lookup in gpos.LookupList.Lookup]
        for rec in gpos.FeatureList.FeatureRecord:
            rec.Feature.LookupListIndex = [i for i in rec.Feature.LookupListIndex if kinds[i] in (2,) + MARK_TYPES]
            rec.Feature.LookupCount = len(rec.Feature.LookupListIndex)
    font.save(out)


def shape(font, lines, work, features=()):
    text_file = os.path.join(work, "text.txt")
    with open(text_file, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    options = ["--features=" + ",".join(features)] if features else []
    run = subprocess.run(["hb-shape", "--no-glyph-names", "--text-file=" + text_file] + options + [font],
                         capture_output=True, text=True, check=True)
    return run.stdout.splitlines()


def compare_shaping(label, ref, ours, lines, work, plural="differ", features=()):
    if not lines:
        return "%s same 0" % label
    a = shape(ref, lines, work, features)
    b = shape(ours, lines, work, features)
    for text, x, y in zip(lines, a, b):
        if x != y:
            return "%s %s %s: %s %s" % (label, plural, text.encode("unicode_escape").decode(), x, y)
    return "%s same %d" % (label, len(lines))


def drawing(font, name, index_of):
    pen = RecordingPointPen()
    font.getGlyphSet()[name].draw(SegmentToPointPen(pen))
    contours = []
    current = []
    for op, args, kwargs in pen.value:
        if op == "beginPath":
            current = []
        elif op == "addPoint":
            pt, segment_type = args[0], args[1] if len(args) > 1 else kwargs.get("segmentType")
            current.append((round(pt[0]), round(pt[1]), segment_type))
        elif op == "endPath":
            # A line to the point it starts from draws nothing (CFF writers drop it).
            current = [p for i, p in enumerate(current)
                       if not (p[2] == "line" and len(current) > 1 and current[i - 1][:2] == p[:2])]
            # A closed contour may start anywhere: rotate to its smallest point.
            if current and current[0][2] != "move":
                start = min(range(len(current)), key=lambda i: (current[i][0], current[i][1], str(current[i][2])))
                current = current[start:] + current[:start]
            contours.append(("contour", tuple(current)))
        elif op == "addComponent":
            contours.append(("component", index_of.get(args[0], args[0]), tuple(round(v, 4) for v in args[1])))
    return sorted(contours, key=repr)


def cmapped(font):
    return {code: name for code, name in font.getBestCmap().items()}


def kerning_lines(font):
    if "GPOS" not in font:
        return []
    gpos = font["GPOS"].table
    firsts, seconds = set(), set()
    for rec in gpos.FeatureList.FeatureRecord:
        if rec.FeatureTag != "kern":
            continue
        for index in rec.Feature.LookupListIndex:
            for kind, sub in real_subtables(gpos.LookupList.Lookup[index]):
                if kind != 2:
                    continue
                firsts.update(sub.Coverage.glyphs)
                if sub.Format == 1:
                    for pair_set in sub.PairSet:
                        seconds.update(r.SecondGlyph for r in pair_set.PairValueRecord)
                else:
                    seconds.update(sub.ClassDef2.classDefs)
    by_glyph = {}
    for code, name in sorted(cmapped(font).items()):
        if code >= 0x21:
            by_glyph.setdefault(name, chr(code))
    lefts = [by_glyph[g] for g in sorted(firsts, key=font.getGlyphID) if g in by_glyph][:PAIR_LIMIT]
    rights = [by_glyph[g] for g in sorted(seconds, key=font.getGlyphID) if g in by_glyph][:PAIR_LIMIT]
    return [a + b for a in lefts for b in rights]


def main_script_lookups(font, tags):
    """The lookups of the features tagged tags in the default language system of the font's main
    script: arab for a font of more Arabic than Latin letters, else latn, else DFLT (the lookups of
    every script without either)."""
    gpos = font["GPOS"].table
    scripts = {rec.ScriptTag: rec.Script for rec in gpos.ScriptList.ScriptRecord}
    codes = font.getBestCmap()
    arabic = sum(0x600 <= c <= 0x6FF for c in codes) > sum(0x41 <= c <= 0x24F for c in codes)
    order = (["arab"] if arabic else []) + ["latn", "DFLT"]
    chosen = next((tag for tag in order if tag in scripts), None)
    if chosen is None or scripts[chosen].DefaultLangSys is None:
        return sorted({i for rec in gpos.FeatureList.FeatureRecord if rec.FeatureTag in tags
                       for i in rec.Feature.LookupListIndex})
    found = set()
    for index in scripts[chosen].DefaultLangSys.FeatureIndex:
        rec = gpos.FeatureList.FeatureRecord[index]
        if rec.FeatureTag in tags:
            found.update(rec.Feature.LookupListIndex)
    return sorted(found)


def main_script_text(font):
    codes = font.getBestCmap()
    return "Arab" if sum(0x600 <= c <= 0x6FF for c in codes) > sum(0x41 <= c <= 0x24F for c in codes) else "Latn"


def mark_lines(font):
    if "GPOS" not in font:
        return []
    gpos = font["GPOS"].table
    by_glyph = {}
    for code, name in sorted(cmapped(font).items()):
        by_glyph.setdefault(name, chr(code))
    script = main_script_text(font)
    lines = []
    for index in main_script_lookups(font, {"mark"}):
        for kind, sub in real_subtables(gpos.LookupList.Lookup[index]):
            if kind not in (4, 5):
                continue
            marks = sub.MarkCoverage.glyphs
            bases = sub.BaseCoverage.glyphs if kind == 4 else sub.LigatureCoverage.glyphs
            mark_chars = [by_glyph[g] for g in marks if g in by_glyph][:MARK_LIMIT]
            # A base of another script (or of none: DFLT) is shaped with that script's lookups.
            base_chars = [by_glyph[g] for g in bases if g in by_glyph
                          and unicodedata.script(by_glyph[g]) == script][:BASE_LIMIT]
            for base in base_chars:
                for mark in mark_chars:
                    lines.append(base + mark)
    seen = set()
    return [line for line in lines if not (line in seen or seen.add(line))]


def judge_read(original, ours, names=None, cut=True):
    a, b = TTFont(original), TTFont(ours)
    out = []
    order_a, order_b = a.getGlyphOrder(), b.getGlyphOrder()
    if names is not None:
        # A CFF export gives the glyphs names of its own: the order is judged by the names as read.
        with open(names, encoding="utf-8") as f:
            order_b = f.read().split()
    out.append("glyphs same %d" % len(order_a) if len(order_a) == len(order_b)
               else "glyphs differ %d %d" % (len(order_a), len(order_b)))
    diff = next((i for i, (x, y) in enumerate(zip(order_a, order_b)) if x != y), None)
    out.append("order same" if diff is None else "order differs at %d: %s %s" % (diff, order_a[diff], order_b[diff]))
    ids_a = {n: i for i, n in enumerate(order_a)}
    ids_b = {n: i for i, n in enumerate(b.getGlyphOrder())}
    cmap_a = {c: ids_a[n] for c, n in cmapped(a).items()}
    cmap_b = {c: ids_b[n] for c, n in cmapped(b).items()}
    order_b = b.getGlyphOrder()
    bad = sorted(c for c in set(cmap_a) | set(cmap_b) if cmap_a.get(c) != cmap_b.get(c))
    out.append("cmap same %d" % len(cmap_a) if not bad
               else "cmap differs U+%04X: %s %s" % (bad[0], cmap_a.get(bad[0]), cmap_b.get(bad[0])))
    adv = next((i for i in range(min(len(order_a), len(order_b)))
                if a["hmtx"][order_a[i]][0] != b["hmtx"][order_b[i]][0]), None)
    out.append("advances same" if adv is None else "advances differ %s: %d %d" % (
        order_a[adv], a["hmtx"][order_a[adv]][0], b["hmtx"][order_b[adv]][0]))
    bad_outline = None
    for i in range(min(len(order_a), len(order_b))):
        if drawing(a, order_a[i], ids_a) != drawing(b, order_b[i], ids_b):
            bad_outline = order_a[i]
            break
    out.append("outlines same" if bad_outline is None else "outlines differ %s" % bad_outline)
    with tempfile.TemporaryDirectory() as work:
        ots = subprocess.run(["ots-sanitize", ours, os.path.join(work, "ots.font")], capture_output=True, text=True)
        out.append("ots ok" if ots.returncode == 0 else "ots failed: " + (ots.stdout + ots.stderr).strip()[:300])
        ref = original
        if cut:
            ref = os.path.join(work, "reference" + os.path.splitext(original)[1])
            reference_font(original, ref)
        out.append(compare_shaping("kerning", ref, ours, kerning_lines(a), work, "differs"))
        # The anchor build also composes marks (case forms after capitals): attachment is judged on the
        # marks as typed.
        out.append(compare_shaping("marks", ref, ours, mark_lines(a), work, features=("-ccmp",)))
        if main_script_text(a) == "Arab":
            out.append(compare_shaping("arabic", ref, ours, ARABIC_WORDS, work, "differs"))
    return out


def main():
    if sys.argv[1] == "read":
        print("\n".join(judge_read(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)))
    elif sys.argv[1] == "same":
        print("\n".join(judge_read(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None, False)))
    else:
        sys.exit("unknown check " + sys.argv[1])


if __name__ == "__main__":
    main()
