"""A small Arabic font with cursive attachment, made by fontTools when a test runs (nothing binary is kept).

    cursive_fonts.py make OUT WORDS   writes the font to OUT and to WORDS one line per sample word (the
                                      judge's "Arab", a tab and the word): five joining letters, each
                                      with an entry and an exit anchor at heights of its own, and a
                                      fatha mark; feaLib builds the curs lookup (right to left, marks
                                      ignored) and the GDEF classes.
"""
import itertools
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

LETTERS = [("beh", 0x0628), ("teh", 0x062A), ("lam", 0x0644), ("meem", 0x0645), ("heh", 0x0647)]
MARK = ("fatha", 0x064E)


def box(width):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 500))
    pen.lineTo((width - 50, 500))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def make(out, words_out):
    order = [".notdef"] + [name for name, _ in LETTERS] + [MARK[0]]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({cp: name for name, cp in LETTERS + [MARK]})
    glyphs = {name: box(600) for name in order}
    glyphs[MARK[0]] = box(200)
    fb.setupGlyf(glyphs)
    metrics = {name: (600, 50) for name in order}
    metrics[MARK[0]] = (0, 50)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Cursive Judge", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    rules = "\n".join("    pos cursive %s <anchor 0 %d> <anchor 600 %d>;" % (name, 100 + 30 * i, 160 + 20 * i)
                      for i, (name, _) in enumerate(LETTERS))
    fea = """languagesystem DFLT dflt;
languagesystem arab dflt;
table GDEF {
    GlyphClassDef [%s], , [%s], ;
} GDEF;
feature curs {
    lookupflag RightToLeft IgnoreMarks;
%s
} curs;
""" % (" ".join(name for name, _ in LETTERS), MARK[0], rules)
    addOpenTypeFeaturesFromString(fb.font, fea)
    fb.save(out)
    chars = [chr(cp) for _, cp in LETTERS]
    words = ["".join(p) for p in itertools.permutations(chars, 3)]
    words += [chars[0] + chr(MARK[1]) + chars[1] + chars[2], "".join(chars), chars[3] + chars[3]]
    with open(words_out, "w", encoding="utf-8") as f:
        f.write("".join("Arab\t%s\n" % w for w in words))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])
