"""feaLib's side of bench_fea_compile.

  fea_compile_peer.py time FONT FEA [PREFIX]
      addOpenTypeFeaturesFromString of the feature file (after the text of PREFIX, a table GDEF block)
      into a fresh copy of the font, then the compile of its GSUB, GPOS and GDEF. Prints the median
      processor seconds of 5 rounds (the font is read outside the timing), then the number of lookups.
  fea_compile_peer.py layout DUMPER FONT FOLDER TAG
      writes FOLDER/font.ttf (FONT without kern and without the layout table other than TAG), the table
      TAG of it as feature text (FOLDER/layout.fea, by the DUMPER of tests/data/gen) and its glyph
      classes as a table GDEF block (FOLDER/gdef.fea).
"""
import os
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont

from peer_timing import median


def time_compile(font_path, fea_path, prefix_path):
    text = (open(prefix_path).read() if prefix_path else "") + open(fea_path).read()
    fonts = [TTFont(font_path) for _ in range(5)]
    lookups = [0]

    def work():
        font = fonts.pop()
        addOpenTypeFeaturesFromString(font, text, filename=fea_path)
        lookups[0] = 0
        for tag in ("GSUB", "GPOS", "GDEF"):
            if tag in font:
                font[tag].compile(font)
                if tag != "GDEF":
                    lookups[0] += len(font[tag].table.LookupList.Lookup)

    print("%.9f" % median(work))
    print(lookups[0])


def layout(dumper, source, folder, tag):
    font = TTFont(source)
    for other in ("GSUB", "GPOS", "kern"):
        if other != tag and other in font:
            del font[other]
    stripped = os.path.join(folder, "font.ttf")
    font.save(stripped)
    subprocess.run([sys.executable, dumper, stripped, os.path.join(folder, "layout.fea"),
                    os.path.join(folder, "gdef.fea")], capture_output=True, check=True)


if __name__ == "__main__":
    if sys.argv[1] == "time":
        time_compile(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    else:
        layout(*sys.argv[2:6])
