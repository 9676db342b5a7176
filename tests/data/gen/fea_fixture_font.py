#!/usr/bin/python3
"""Writes the font the feature-file tests compile their texts against into fea_fixture/ beside this
script. Run it again after changing it; the font is committed.

gdef.ttf  the glyphs a-z (mapped from their letters), a.sc-z.sc (unmapped), f_i and f_f_i (unmapped
          ligatures) and the combining marks acutecomb, gravecomb, dotbelowcomb and macroncomb (mapped);
          a GDEF whose GlyphClassDef makes the letters and small capitals bases, f_i and f_f_i ligatures
          and the four marks marks.

FEA_GLYPH_CLASSES is the GlyphClassDef statement of the same classes, which a feature text compiled by
feaLib into this font needs (feaLib writes GDEF from the text alone).
"""
import os
import string

from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables

from make_sfnt_import_fixtures import box

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fea_fixture")

LETTERS = list(string.ascii_lowercase)
SMALL_CAPS = [c + ".sc" for c in LETTERS]
LIGATURES = ["f_i", "f_f_i"]
MARKS = {"acutecomb": 0x301, "gravecomb": 0x300, "dotbelowcomb": 0x323, "macroncomb": 0x304}
ORDER = [".notdef"] + LETTERS + SMALL_CAPS + LIGATURES + list(MARKS)
FEA_GLYPH_CLASSES = "table GDEF { GlyphClassDef [%s], [%s], [%s], ; } GDEF;\n" % (
    " ".join(LETTERS + SMALL_CAPS), " ".join(LIGATURES), " ".join(MARKS))


def glyph_class_def():
    classes = {}
    for name in LETTERS + SMALL_CAPS:
        classes[name] = 1
    for name in LIGATURES:
        classes[name] = 2
    for name in MARKS:
        classes[name] = 3
    definition = otTables.GlyphClassDef()
    definition.classDefs = classes
    return definition


def build():
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    cmap = {ord(c): c for c in LETTERS}
    cmap.update({code: name for name, code in MARKS.items()})
    fb.setupCharacterMap(cmap)
    glyphs = {".notdef": box(50, 0, 450, 700)}
    metrics = {".notdef": (500, 50)}
    for index, name in enumerate(LETTERS):
        glyphs[name] = box(40, 0, 460, 480 + index * 4)
        metrics[name] = (500 + index * 10, 40)
    for index, name in enumerate(SMALL_CAPS):
        glyphs[name] = box(40, 0, 440, 520)
        metrics[name] = (480 + index * 10, 40)
    for index, name in enumerate(LIGATURES):
        glyphs[name] = box(40, 0, 900 + index * 400, 700)
        metrics[name] = (1000 + index * 400, 40)
    for name in MARKS:
        glyphs[name] = box(-300, 560, -100, 720)
        metrics[name] = (0, -300)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fea Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200, sxHeight=480,
                sCapHeight=700)
    fb.setupPost()
    gdef = newTable("GDEF")
    gdef.table = otTables.GDEF()
    gdef.table.Version = 0x00010000
    gdef.table.GlyphClassDef = glyph_class_def()
    gdef.table.AttachList = None
    gdef.table.LigCaretList = None
    gdef.table.MarkAttachClassDef = None
    fb.font["GDEF"] = gdef
    return fb.font


def main():
    os.makedirs(OUT, exist_ok=True)
    build().save(os.path.join(OUT, "gdef.ttf"))


if __name__ == "__main__":
    main()
