"""Builds the CFF fonts the CFF tests read, with fontTools.

Usage: python3 cff_fixture_fonts.py KIND OUT [SOURCE]
  dejavu OUT SOURCE   DejaVuSans (TrueType) redrawn as CFF: upem 2048, T2CharStringPen, setupCFF
  cid OUT SOURCE      a CID-keyed copy of a CFF font: two Font DICTs sharing the Private DICT and its
                      subroutines, FDSelect format 3 (glyphs from the middle on use the second)
  seacflex OUT        a small font: an accented glyph made by a four-operand endchar (seac), flex,
                      hflex, hflex1 and flex1 charstrings, a hint mask and a width on every glyph
"""
import sys
import copy

from fontTools.ttLib import TTFont
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.misc.psCharStrings import T2CharString


def dejavu(out, source):
    src = TTFont(source)
    order = src.getGlyphOrder()
    glyphset = src.getGlyphSet()
    hmtx = src['hmtx'].metrics
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(hmtx[name][0], glyphset)
        glyphset[name].draw(pen)
        charstrings[name] = pen.getCharString()
    fb = FontBuilder(2048, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(src.getBestCmap())
    fb.setupCFF("DejaVuSans", {"FullName": "DejaVu Sans", "FamilyName": "DejaVu Sans", "Weight": "Book",
                               "version": "2.37"}, charstrings, {})
    fb.setupHorizontalMetrics({n: hmtx[n] for n in order})
    fb.setupHorizontalHeader(ascent=1901, descent=-483)
    fb.setupNameTable({"familyName": "DejaVu Sans", "styleName": "Book"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(out)


def cid(out, source):
    from fontTools.cffLib import FDArrayIndex, FontDict, FDSelect
    font = TTFont(source)
    cff = font['CFF '].cff
    top = cff.topDictIndex[0]
    order = font.getGlyphOrder()
    private = top.Private
    fdarray = FDArrayIndex()
    fdarray.strings = cff.strings
    fdarray.GlobalSubrs = cff.GlobalSubrs
    for i in range(2):
        fd = FontDict()
        fd.setCFF2(False)
        fd.Private = private if i == 0 else copy.deepcopy(private)
        fd.FontName = "CantarellCID-%d" % i
        fdarray.append(fd)
    top.FDArray = fdarray
    half = len(order) // 2
    select = FDSelect()
    select.format = 3
    select.gidArray = [0 if g < half else 1 for g in range(len(order))]
    top.FDSelect = select
    top.ROS = ("Adobe", "Identity", 0)
    top.CIDCount = len(order)
    del top.rawDict["Private"]
    del top.Private
    for g, name in enumerate(order):
        cs = top.CharStrings[name]
        cs.private = fdarray[select.gidArray[g]].Private
    newnames = [".notdef"] + ["cid%05d" % g for g in range(1, len(order))]
    cs_by_name = top.CharStrings.charStrings
    mapping = dict(zip(order, newnames))
    for old in order:
        cs_by_name[mapping[old]] = cs_by_name.pop(old)
    top.charset = newnames
    hmtx = font['hmtx'].metrics
    font['hmtx'].metrics = {mapping[n]: hmtx[n] for n in order}
    for sub in font['cmap'].tables:
        sub.cmap = {c: mapping[n] for c, n in sub.cmap.items()}
    font['post'].formatType = 3.0
    for table in ('GSUB', 'GPOS', 'GDEF'):
        if table in font:
            del font[table]
    font.setGlyphOrder(newnames)
    font.save(out)
    check = TTFont(out)
    assert check['CFF '].cff.topDictIndex[0].FDSelect.format == 3


def seacflex(out):
    order = [".notdef", "A", "acute", "Aacute", "flexes", "masked"]
    widths = {".notdef": 500, "A": 600, "acute": 300, "Aacute": 600, "flexes": 900, "masked": 700}
    programs = {
        ".notdef": [500, 0, 0, "rmoveto", 400, 700, -400, "hlineto", "endchar"],
        "A": [600, 10, 0, "rmoveto", 290, 700, "rlineto", 290, -700, "rlineto", "endchar"],
        "acute": [300, 100, 750, "rmoveto", 100, 150, "rlineto", -50, "hlineto", "endchar"],
        # accent offset (50, 20), base "A" (65) and accent "acute" (194) in the standard encoding
        "Aacute": [600, 50, 20, 65, 194, "endchar"],
        "flexes": [900, 0, 100, "rmoveto",
                   100, 10, 100, 20, 100, 0, 100, -20, 100, -10, 100, 0, 50, "flex",
                   50, 50, 50, 50, 100, 50, 50, "hflex",
                   50, 20, 50, 30, 100, 50, 50, -30, 50, "hflex1",
                   20, -50, 30, -50, 0, -100, 0, -50, -30, -50, 20, "flex1",
                   "endchar"],
        "masked": [700, 0, 20, 100, 30, "hstemhm", 10, 20, 300, 40, "hintmask", bytes([0xE0]),
                   50, 50, "rmoveto", 200, 300, -200, "hlineto", "endchar"],
    }
    charstrings = {n: T2CharString(program=p) for n, p in programs.items()}
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0xB4: "acute", 0xC1: "Aacute"})
    fb.setupCFF("SeacFlex", {"FullName": "Seac Flex"}, charstrings, {})
    fb.setupHorizontalMetrics({n: (widths[n], 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Seac Flex", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(out)


if __name__ == "__main__":
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "dejavu":
        dejavu(out, sys.argv[3])
    elif kind == "cid":
        cid(out, sys.argv[3])
    elif kind == "seacflex":
        seacflex(out)
    else:
        raise SystemExit("unknown kind " + kind)
