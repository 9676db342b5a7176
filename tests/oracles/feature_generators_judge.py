"""Judges generated layout by hb-shape.

  table MANIFEST      MANIFEST: one case a line, tab-separated: name, original font, our export, our
                      feature-file text (a file), text, script, language, hb-shape features, expected
                      glyphs (blank-separated names; NAME:DX:AX also judges the offset and advance).
                      Prints per export "ots NAME ok" (or "ots NAME failed ..."), per feature file
                      "fealib NAME ok" (feaLib builds it into the original), then per case and font
                      "NAME ours TEXT ok" and "NAME fealib TEXT ok", or what hb-shape gave instead.
  compare ORIG OURS SPEC
                      SPEC: lines of hb-shape features, script and text, tab-separated. Prints "ots ok"
                      for OURS, then per line "same" or "differ FEATURES TEXT: ORIG | OURS" (glyph
                      ids, offsets and advances).
"""
import json
import os
import subprocess
import sys
import tempfile

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont


def hb_shape(font, text, script, language, features):
    command = ["hb-shape", "--output-format=json", "--no-glyph-names", "--text=" + text]
    if script:
        command.append("--script=" + script)
    if language:
        command.append("--language=" + language)
    if features:
        command.append("--features=" + features)
    command.append(font)
    return json.loads(subprocess.run(command, capture_output=True, text=True, check=True).stdout)


def ots(font, work):
    run = subprocess.run(["ots-sanitize", font, os.path.join(work, "ots.ttf")], capture_output=True, text=True)
    return "ok" if run.returncode == 0 else "failed " + (run.stdout + run.stderr).replace("\n", " ")[:300]


def judged(glyphs, order, expected):
    """The shaped glyphs in the form of the expected tokens."""
    tokens = []
    for token, glyph in zip(expected + [""] * len(glyphs), glyphs):
        name = order[glyph["g"]]
        tokens.append("%s:%d:%d" % (name, glyph["dx"], glyph["ax"]) if ":" in token else name)
    return tokens


def table(manifest):
    with open(manifest, encoding="utf-8") as f:
        cases = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    with tempfile.TemporaryDirectory() as work:
        built = {}
        for name, original, ours, fea, *_ in cases:
            if name in built:
                continue
            print("ots %s %s" % (name, ots(ours, work)))
            font = TTFont(original)
            with open(fea, encoding="utf-8") as f:
                text = f.read()
            path = os.path.join(work, name + ".fealib.ttf")
            try:
                addOpenTypeFeaturesFromString(font, text)
                font.save(path)
                print("fealib %s ok" % name)
                built[name] = path
            except Exception as error:  # the text is judged: any failure of feaLib is the verdict
                print("fealib %s error %s" % (name, str(error).replace("\n", " ")[:300]))
                built[name] = None
        for name, original, ours, fea, text, script, language, features, expected in cases:
            order = TTFont(original).getGlyphOrder()
            tokens = expected.split()
            for label, font in (("ours", ours), ("fealib", built[name])):
                if font is None:
                    continue
                got = judged(hb_shape(font, text, script, language, features), order, tokens)
                print("%s %s %s %s" % (name, label, text, "ok" if got == tokens else "gave " + " ".join(got)))


def compare(orig, ours, spec):
    with open(spec, encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    with tempfile.TemporaryDirectory() as work:
        print("ots " + ots(ours, work))
    for features, script, text in lines:
        a = hb_shape(orig, text, script, "", features)
        b = hb_shape(ours, text, script, "", features)
        if a == b:
            print("same")
        else:
            brief = lambda glyphs: " ".join("%d@%d,%d+%d" % (g["g"], g["dx"], g["dy"], g["ax"]) for g in glyphs)
            print("differ %s %s: %s | %s" % (features, text, brief(a), brief(b)))


if __name__ == "__main__":
    if sys.argv[1] == "table":
        table(sys.argv[2])
    elif sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown command " + sys.argv[1])
