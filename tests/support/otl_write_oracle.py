"""Judges layout tables that our writers produced, for the layout writer tests.

stdin lines:
  glyph NAME CODEPOINT ADVANCE      the font's glyphs in order (CODEPOINT -1: not in the cmap)
  table TAG HEX                     a table's bytes, put into the font as they are (DefaultTable)
  axis TAG MIN DEFAULT MAX          a variation axis of the font (an fvar table, no instances)
  shape OPTIONS... -- TEXT          an hb-shape run on the framed font (TEXT in UTF-8, no blanks)
A font of those glyphs (empty outlines) is built with fontBuilder, the tables are put in raw, and the
font is saved. Output lines:
  ots ok | ots failed TEXT          ots-sanitize's verdict on the saved font
  canonical JSON                    tests/oracles/otl_normalise.py's canonical form of its tables
  raw TAG JSON                      per table as fontTools reads it: the version; GSUB and GPOS lookups
                                    (type, flag, mark filtering set, subtable count), scripts and
                                    features with their indices; GDEF's mark glyph sets
  shape GLYPHS                      per shape line: hb-shape's glyph names (with positions when asked)
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oracles"))

from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.ttLib.tables.DefaultTable import DefaultTable  # noqa: E402

from otl_normalise import canonical  # noqa: E402
from otl_test_fonts import simple_font  # noqa: E402


def build(glyphs, axes, path):
    simple_font([g[0] for g in glyphs], {cp: name for name, cp, _ in glyphs if cp >= 0},
                {name: adv for name, _, adv in glyphs}, "OtlWrite", axes).save(path)


def raw(font, tag):
    t = font[tag].table
    out = {"version": t.Version}
    if tag == "GDEF":
        sets = getattr(t, "MarkGlyphSetsDef", None)
        out["marksets"] = [] if sets is None else [sorted(c.glyphs) for c in sets.Coverage]
        return out
    lookups = []
    for lk in t.LookupList.Lookup:
        lookups.append([lk.LookupType, lk.LookupFlag, getattr(lk, "MarkFilteringSet", None), len(lk.SubTable)])
    out["lookups"] = lookups
    scripts = {}
    for sr in t.ScriptList.ScriptRecord:
        d = sr.Script.DefaultLangSys
        langs = {lr.LangSysTag: [lr.LangSys.ReqFeatureIndex, list(lr.LangSys.FeatureIndex)]
                 for lr in sr.Script.LangSysRecord}
        scripts[sr.ScriptTag] = [None if d is None else [d.ReqFeatureIndex, list(d.FeatureIndex)], langs]
    out["scripts"] = scripts
    out["features"] = [[fr.FeatureTag, list(fr.Feature.LookupListIndex)] for fr in t.FeatureList.FeatureRecord]
    return out


def main():
    glyphs, tables, shapes, axes = [], {}, [], []
    for line in sys.stdin.read().splitlines():
        words = line.split()
        if not words:
            continue
        if words[0] == "glyph":
            glyphs.append((words[1], int(words[2]), int(words[3])))
        elif words[0] == "table":
            tables[words[1]] = bytes.fromhex(words[2] if len(words) > 2 else "")
        elif words[0] == "axis":
            axes.append((words[1], float(words[2]), float(words[3]), float(words[4])))
        elif words[0] == "shape":
            cut = words.index("--")
            shapes.append((words[1:cut], " ".join(words[cut + 1:])))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "framed.ttf")
        build(glyphs, axes, path)
        font = TTFont(path)
        for tag, data in tables.items():
            table = DefaultTable(tag)
            table.data = data
            font[tag] = table
        font.save(path)
        run = subprocess.run(["ots-sanitize", path], capture_output=True, text=True)
        text = (run.stdout + run.stderr).replace("\n", " ")[-400:]
        print("ots ok" if run.returncode == 0 else "ots failed " + text)
        font = TTFont(path)
        print("canonical " + json.dumps(canonical(font), sort_keys=True))
        for tag in sorted(tables):
            print("raw %s %s" % (tag, json.dumps(raw(font, tag), sort_keys=True)))
        for options, text in shapes:
            shaped = subprocess.run(["hb-shape", "--no-clusters", *options, path, text],
                                    capture_output=True, text=True, check=True)
            print("shape " + shaped.stdout.strip())


main()
