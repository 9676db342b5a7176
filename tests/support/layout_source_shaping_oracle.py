#!/usr/bin/python3
"""Judges a layout written as source text: built into the original font, or in a font we wrote, does it
shape a table of strings as the original does?

Modes (first argument):
  fea ORIGINAL FEA OUT     deletes GDEF, GSUB and GPOS from a copy of ORIGINAL, builds them from the
                           feature file with feaLib's addOpenTypeFeatures, saves OUT and prints the tags of
                           the layout tables OUT has ("GDEF GSUB GPOS").
  shape ORIGINAL OURS CASE...
                           shapes each case with hb-shape in both fonts and prints "same N" (N cases) or,
                           for the first case that differs, the case and both results. A case is
                           "OPTIONS|TEXT" (hb-shape options separated by blanks, such as
                           "--features=smcp --language=sr") or TEXT alone. Compared per glyph: the glyph
                           name, the cluster, the advances and the offsets, as hb-shape
                           --output-format=json gives them.
"""
import json
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.ttLib import TTFont

LAYOUT = ("GDEF", "GSUB", "GPOS")


def build(original, fea, out):
    font = TTFont(original)
    for tag in LAYOUT:
        if tag in font:
            del font[tag]
    addOpenTypeFeatures(font, fea)
    font.save(out)
    print(" ".join(t for t in LAYOUT if t in TTFont(out)))


def shaped(font, options, text):
    out = subprocess.run(["hb-shape", "--output-format=json", *options.split(), font, text],
                         capture_output=True, text=True, check=True).stdout
    return [(g["g"], g["cl"], g["ax"], g["ay"], g["dx"], g["dy"]) for g in json.loads(out)]


def compare(original, ours, cases):
    for case in cases:
        options, _, text = case.rpartition("|")
        a, b = shaped(original, options, text), shaped(ours, options, text)
        if a != b:
            print("differs for %r:\n%s\n%s" % (case, a, b))
            return
    print("same %d" % len(cases))


def main():
    mode = sys.argv[1]
    if mode == "fea":
        build(*sys.argv[2:5])
    elif mode == "shape":
        compare(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
