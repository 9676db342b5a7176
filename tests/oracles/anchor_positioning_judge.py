"""Judges mark positioning rebuilt from a font's anchors against the font's own GPOS.

  pairs FONT OUT       writes one line per base+mark pair of the font's MarkBasePos subtables and per
                       mark+mark pair of its MarkMarkPos subtables (both glyphs mapped, not of two
                       different scripts, not changed by canonical decomposition): the pair's ISO 15924 script (Latn for Common and Inherited
                       ones), a tab and the two characters
  judge ORIG OURS TEXT prints "ots ok" or "ots failed MESSAGE" (ots-sanitize on OURS), then "lines N" (the
                       texts whose marks ORIG's shaping moves) and "differ K", then the first differing
                       lines: hb-shape of those texts in their script, glyph ids, advances and offsets,
                       OURS against ORIG
"""
import json
import os
import subprocess
import sys
import tempfile
import unicodedata

from fontTools.ttLib import TTFont
from fontTools.unicodedata import script


def mark_subtables(gpos, kind):
    for lookup in gpos.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                if sub.ExtensionLookupType != kind:
                    continue
                sub = sub.ExtSubTable
            elif lookup.LookupType != kind:
                continue
            yield sub


def pairs(path, out):
    font = TTFont(path)
    char_of = {}
    for cp, name in sorted(font.getBestCmap().items(), reverse=True):
        char_of[name] = cp
    gpos = font["GPOS"].table
    lines = []
    seen = set()
    for kind, mark_attr, base_attr, array_attr, record_attr, anchor_attr in (
            (4, "Mark", "BaseCoverage", "BaseArray", "BaseRecord", "BaseAnchor"),
            (6, "Mark1", "Mark2Coverage", "Mark2Array", "Mark2Record", "Mark2Anchor")):
        for sub in mark_subtables(gpos, kind):
            marks = getattr(sub, mark_attr + "Coverage").glyphs
            mark_records = getattr(sub, mark_attr + "Array").MarkRecord
            bases = getattr(sub, base_attr).glyphs
            records = getattr(getattr(sub, array_attr), record_attr)
            for b, record in zip(bases, records):
                anchors = getattr(record, anchor_attr)
                for m, mark_record in zip(marks, mark_records):
                    if anchors[mark_record.Class] is None or b not in char_of or m not in char_of:
                        continue
                    # Lookups are built per script: a pair of two different scripts is shaped by neither.
                    scripts = {script(chr(char_of[b])), script(chr(char_of[m]))} - {"Zyyy", "Zinh"}
                    if len(scripts) > 1:
                        continue
                    text = chr(char_of[b]) + chr(char_of[m])
                    # The shaper decomposes such a text into other glyphs than the pair.
                    if unicodedata.normalize("NFD", text) != text:
                        continue
                    if text not in seen:
                        seen.add(text)
                        lines.append("%s\t%s" % (scripts.pop() if scripts else "Latn", text))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# The pairs are the glyphs the cmap gives: substitutions that would put other glyphs in their place
# (cap forms of marks, contextual forms) stay off.
UNSUBSTITUTED = "-ccmp,-locl,-init,-medi,-fina,-isol,-rlig,-liga,-calt"


def shape_lines(font, entries, tmp):
    """hb-shape of every (script, text) entry, each in its script, in entry order."""
    by_script = {}
    for i, (code, text) in enumerate(entries):
        by_script.setdefault(code, []).append(i)
    results = [None] * len(entries)
    for code, indexes in by_script.items():
        path = os.path.join(tmp, "texts.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("".join(entries[i][1] + "\n" for i in indexes))
        out = subprocess.run(["hb-shape", "--output-format=json", "--no-glyph-names", "--script=" + code, "--features=" + UNSUBSTITUTED,
                              "--text-file", path, font], capture_output=True, text=True, check=True).stdout
        shaped = [json.dumps(json.loads(line), sort_keys=True) for line in out.splitlines() if line.strip()]
        for i, result in zip(indexes, shaped):
            results[i] = result
    return results


def judge(orig, ours, text_file):
    with open(text_file, encoding="utf-8") as f:
        entries = [tuple(line.split("\t", 1)) for line in f.read().split("\n") if line]
    texts = [text for _, text in entries]
    with tempfile.TemporaryDirectory() as tmp:
        ots = subprocess.run(["ots-sanitize", ours, os.path.join(tmp, "ots.ttf")], capture_output=True, text=True)
        print("ots ok" if ots.returncode == 0 else "ots failed " + (ots.stdout + ots.stderr).replace("\n", " "))
        a = shape_lines(orig, entries, tmp)
        b = shape_lines(ours, entries, tmp)
    # A pair the original leaves unpositioned in its script (its lookup is not wired to that script's
    # features) is not judged: the rebuilt lookups go to the script of the glyphs.
    positioned = [i for i in range(len(texts))
                  if a[i] is not None and any(g["dx"] or g["dy"] for g in json.loads(a[i]))]
    print("lines %d" % len(positioned))
    differ = [i for i in positioned if b[i] != a[i]]
    print("differ %d" % len(differ))
    for i in differ[:10]:
        print("%s: %s | %s" % (" ".join("U+%04X" % ord(c) for c in texts[i]), a[i] if i < len(a) else "-",
                               b[i] if i < len(b) else "-"))


if __name__ == "__main__":
    if sys.argv[1] == "pairs":
        pairs(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "judge":
        judge(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown command " + sys.argv[1])
