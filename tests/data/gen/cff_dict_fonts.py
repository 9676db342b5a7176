#!/usr/bin/python3
"""Writes the small CFF fonts of the write-back tests on CFF DICT values into cff_dicts/ beside this
script. Run it again after changing it; the fonts are committed.

dicts.otf  a name-keyed bold CFF font whose Top DICT (Notice, Copyright, FullName, FamilyName, Weight,
           version, ItalicAngle, UnderlinePosition, UnderlineThickness, UniqueID, XUID) and Private DICT
           (every blue zone and stem array, BlueScale, BlueShift, BlueFuzz, LanguageGroup,
           ExpansionFactor, initialRandomSeed, both widths, no ForceBold) hold values no default gives
cid.otf    a CID-keyed font: ROS Adobe/Japan1/6, glyphs of CIDs 0, 3, 4, 5, 10, 700 and 701, three Font
           DICTs (one with its own FontMatrix) whose Private DICTs differ in every value and width,
           FDSelect of alternating runs, vhea and vmtx, a VORG that moves two glyphs' origins and a vert
           feature
"""
import os

from fontTools.cffLib import FDArrayIndex, FDSelect, FontDict, PrivateDict
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.ttLib import TTFont, newTable
from io import BytesIO

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "cff_dicts")


def box_program(width, nominal, default, x0, y0, w, h):
    """A box drawn with rmoveto and hlineto, its width stored unless it is the default."""
    program = [] if width == default else [width - nominal]
    return program + [x0, y0, "rmoveto", w, h, -w, "hlineto", "endchar"]


def dicts_font():
    order = [".notdef", "A", "B", "space"]
    widths = {".notdef": 500, "A": 640, "B": 600, "space": 250}
    private = {"BlueValues": [-12, 0, 486, 498, 712, 724], "OtherBlues": [-250, -238],
               "FamilyBlues": [-14, 0, 480, 494, 700, 714], "FamilyOtherBlues": [-240, -226],
               "StdHW": 71, "StdVW": 93, "StemSnapH": [71, 80, 94], "StemSnapV": [93, 104],
               "BlueScale": 0.0416667, "BlueShift": 5, "BlueFuzz": 0, "LanguageGroup": 1,
               "ExpansionFactor": 0.08, "initialRandomSeed": 4711, "defaultWidthX": 600,
               "nominalWidthX": 580}
    boxes = {".notdef": (50, 0, 400, 700), "A": (30, 0, 580, 712), "B": (60, 0, 480, 712), "space": None}
    charstrings = {}
    for name in order:
        b = boxes[name]
        if b is None:
            charstrings[name] = T2CharString(program=[widths[name] - 580, "endchar"])
        else:
            charstrings[name] = T2CharString(program=box_program(widths[name], 580, 600, *b))
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x20: "space"})
    top = {"version": "3.141", "Notice": "Dict fixture notice, not a real font",
           "Copyright": "Copyright 2024 the Quillmoor fixture makers", "FullName": "Dict Fixture Heavy Test",
           "FamilyName": "Dict Fixture Family", "Weight": "Heavyish", "ItalicAngle": -4.5,
           "UnderlinePosition": -133, "UnderlineThickness": 47, "UniqueID": 4000123,
           "XUID": [1000000, 4000123]}
    fb.setupCFF("DictFixture-Bold", top, charstrings, private)
    fb.setupHorizontalMetrics({n: (widths[n], boxes[n][0] if boxes[n] else 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Dict Fixture", "styleName": "Bold"})
    fb.setupOS2(usWeightClass=700, fsSelection=0x20, sTypoAscender=800, sTypoDescender=-200,
                usWinAscent=800, usWinDescent=200)
    fb.setupPost(underlinePosition=-110, underlineThickness=60)
    fb.updateHead(macStyle=1)
    fb.save(os.path.join(OUT, "dicts.otf"))


# Font DICT name, FontMatrix (None: none), Private values, nominalWidthX, defaultWidthX.
FONT_DICTS = [
    ("CIDFixture-Alphabetic", None,
     {"BlueValues": [-13, 0, 544, 557, 735, 747], "OtherBlues": [-250, -229], "StdHW": 78, "StdVW": 85,
      "StemSnapH": [78, 111], "StemSnapV": [85, 95]}, 560, 500),
    ("CIDFixture-Ideographs", None,
     {"BlueValues": [-250, -250, 1100, 1100], "StdHW": 58, "StdVW": 63, "StemSnapH": [58, 65, 84],
      "StemSnapV": [63, 73, 89], "LanguageGroup": 1, "BlueScale": 0.039625, "ExpansionFactor": 0.07},
     107, 1000),
    ("CIDFixture-Dingbats", [0.0005, 0, 0, 0.0005, 0, 0],
     {"BlueValues": [-1100, -1100, 1900, 1900], "StdHW": 66, "StdVW": 69, "StemSnapH": [32, 40, 66],
      "LanguageGroup": 1, "BlueShift": 9, "BlueFuzz": 2}, 1107, 2000),
]
# CID, Font DICT, advance (in the Font DICT's design units where it has its own matrix), box.
CID_GLYPHS = [(0, 1, 1000, (100, -120, 800, 880)), (3, 0, 500, (40, 0, 420, 700)),
              (4, 0, 560, (40, 0, 500, 712)), (5, 1, 1000, (60, -100, 880, 840)),
              (10, 1, 1000, (80, -80, 840, 820)), (700, 2, 2000, (100, -100, 1700, 1600)),
              (701, 0, 500, (30, 0, 430, 700))]


def cid_font():
    order = [".notdef"] + ["cid%05d" % cid for cid, _, _, _ in CID_GLYPHS[1:]]
    placeholder = {name: T2CharString(program=["endchar"]) for name in order}
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "cid00003", 0x42: "cid00004", 0x6F22: "cid00005", 0x5B57: "cid00010",
                          0x2460: "cid00700", 0x3001: "cid00701"})
    fb.setupCFF("CIDFixture-Regular", {"FullName": "CID Fixture Regular", "FamilyName": "CID Fixture",
                                       "Weight": "Regular", "Notice": "CID fixture notice"}, placeholder, {})
    advances = {}
    for (cid, fd, advance, _), name in zip(CID_GLYPHS, order):
        advances[name] = advance if fd != 2 else advance // 2
    fb.setupHorizontalMetrics({n: (advances[n], 40) for n in order})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupVerticalMetrics({n: (1000, 120) for n in order})
    fb.setupVerticalHeader(ascent=500, descent=-500)
    fb.setupNameTable({"familyName": "CID Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    # Saved and read again, the CFF table has the String INDEX the Font DICTs share.
    buffer = BytesIO()
    fb.save(buffer)
    buffer.seek(0)
    font = TTFont(buffer)
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    top.CharStrings  # decompiled by glyph name before the Top DICT becomes CID-keyed
    fdarray = FDArrayIndex()
    fdarray.strings = cff.strings
    fdarray.GlobalSubrs = cff.GlobalSubrs
    for name, matrix, values, nominal, default in FONT_DICTS:
        fd = FontDict()
        fd.setCFF2(False)
        private = PrivateDict(strings=cff.strings)
        for key, value in values.items():
            setattr(private, key, value)
        private.nominalWidthX = nominal
        private.defaultWidthX = default
        fd.Private = private
        fd.FontName = name
        if matrix:
            fd.FontMatrix = matrix
        fdarray.append(fd)
    top.FDArray = fdarray
    select = FDSelect()
    select.format = 3
    select.gidArray = [fd for _, fd, _, _ in CID_GLYPHS]
    top.FDSelect = select
    top.ROS = ("Adobe", "Japan1", 6)
    top.CIDCount = 702
    top.CIDFontVersion = 1.5
    top.Private  # decompiled, so that it can be taken out
    del top.rawDict["Private"]
    del top.Private
    for (cid, fd, advance, b), name in zip(CID_GLYPHS, order):
        _, _, _, nominal, default = FONT_DICTS[fd]
        x0, y0, x1, y1 = b
        cs = top.CharStrings[name]
        cs.program = box_program(advance, nominal, default, x0, y0, x1 - x0, y1 - y0)
        cs.bytecode = None
        cs.private = fdarray[fd].Private
    top.charset = order
    vorg = newTable("VORG")
    vorg.majorVersion, vorg.minorVersion = 1, 0
    vorg.defaultVertOriginY = 880
    vorg.VOriginRecords = {"cid00005": 840, "cid00010": 820}
    vorg.numVertOriginYMetrics = 2
    font["VORG"] = vorg
    addOpenTypeFeaturesFromString(font, "feature vert { sub cid00701 by cid00003; } vert;")
    font.save(os.path.join(OUT, "cid.otf"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    dicts_font()
    cid_font()
