"""A small font for automatic glyph naming, built by fontTools feaLib and saved with a post table of
format 3.0, so that the font file carries no glyph names.

Usage: python3 glyph_naming_fonts.py OUT.ttf   (stdin: a feature file)

The glyphs, in this order: .notdef, A (U+0041), a b c f i (U+0061 ...), then the unmapped glyphs
s1 s2 s3 s4 s5 s6 s7 s8 that the feature file produces, and orphan, which nothing produces. Prints, from
the font as saved, the dump that context_lookup_fonts.py build prints (glyph, cmap, feature, lookup,
single, ligature lines; see there), with the glyphs of the font as saved.
"""
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

MAPPED = [("A", 0x41), ("a", 0x61), ("b", 0x62), ("c", 0x63), ("f", 0x66), ("i", 0x69)]
UNMAPPED = ["s%d" % i for i in range(1, 9)] + ["orphan"]
GLYPHS = [".notdef"] + [n for n, _ in MAPPED] + UNMAPPED


def build(out_path):
    fea = sys.stdin.read()
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(GLYPHS)
    fb.setupCharacterMap({code: name for name, code in MAPPED})
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 500))
    pen.lineTo((450, 500))
    pen.closePath()
    box = pen.glyph()
    fb.setupGlyf({name: box for name in GLYPHS})
    fb.setupHorizontalMetrics({name: (500, 50) for name in GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Naming Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=False)
    addOpenTypeFeaturesFromString(fb.font, fea)
    fb.save(out_path)

    font = TTFont(out_path)
    if font["post"].formatType != 3.0:
        raise SystemExit("the post table kept glyph names")
    order = font.getGlyphOrder()
    gid = font.getGlyphID
    print("glyphs %d" % len(order))
    for i, name in enumerate(order):
        print("glyph %d %s" % (i, name))
    for code, name in sorted(font.getBestCmap().items()):
        print("cmap %d %d" % (code, gid(name)))
    gsub = font["GSUB"].table
    for record in gsub.FeatureList.FeatureRecord:
        print("feature %s %s" % (record.FeatureTag, " ".join(str(i) for i in record.Feature.LookupListIndex)))
    for index, lookup in enumerate(gsub.LookupList.Lookup):
        print("lookup %d %d %d -1" % (index, lookup.LookupType, lookup.LookupFlag))
        for st in lookup.SubTable:
            if lookup.LookupType == 1:
                for source, target in st.mapping.items():
                    print("single %d %d" % (gid(source), gid(target)))
            elif lookup.LookupType == 4:
                for first, ligatures in st.ligatures.items():
                    for ligature in ligatures:
                        print("ligature %d %s" % (gid(ligature.LigGlyph),
                                                  " ".join(str(gid(g)) for g in [first] + ligature.Component)))
            else:
                raise SystemExit("unexpected lookup type %d" % lookup.LookupType)


if __name__ == "__main__":
    build(sys.argv[1])
