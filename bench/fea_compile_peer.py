"""feaLib's side of bench_fea_compile: addOpenTypeFeaturesFromString of a feature file into a fresh copy
of the font, then the compile of its GSUB, GPOS and GDEF. Prints the median processor seconds of 5
rounds (the font is read outside the timing), then the number of GPOS lookups."""
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont

from peer_timing import median


def main():
    font_path, fea_path = sys.argv[1], sys.argv[2]
    text = open(fea_path).read()
    fonts = [TTFont(font_path) for _ in range(5)]
    lookups = [0]

    def work():
        font = fonts.pop()
        addOpenTypeFeaturesFromString(font, text)
        for tag in ("GSUB", "GPOS", "GDEF"):
            if tag in font:
                font[tag].compile(font)
        lookups[0] = len(font["GPOS"].table.LookupList.Lookup) if "GPOS" in font else 0

    print("%.9f" % median(work))
    print(lookups[0])


if __name__ == "__main__":
    main()
