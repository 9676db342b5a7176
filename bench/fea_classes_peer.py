"""feaLib's side of bench_fea_classes: fontTools.feaLib.parser.Parser over a feature file of class
definitions, with the glyph names given. Prints the median processor seconds of 5 rounds, then the
number of class definitions."""
import sys

from fontTools.feaLib import ast
from fontTools.feaLib.parser import Parser

from peer_timing import median


def main():
    path = sys.argv[1]
    names = sys.argv[2].split(",")
    count = [0]

    def work():
        doc = Parser(path, glyphNames=names).parse()
        count[0] = sum(isinstance(s, ast.GlyphClassDefinition) for s in doc.statements)

    print("%.9f" % median(work))
    print(count[0])


if __name__ == "__main__":
    main()
