#!/usr/bin/python3
"""Writes the small fonts of the write-back tests on layout tables as the font had them and on the OS/2
version into layout_os2/ beside this script. Run it again after changing it; the fonts are committed.

empty_gpos.ttf  a GSUB with a ligature, a GPOS with the script DFLT and no feature, no GDEF
empty_gsub.ttf  a GPOS with a pair, a GSUB with the script DFLT and no feature, no GDEF
gdef_only.ttf   a GDEF with glyph classes (a base, acutecomb a mark) and neither GSUB nor GPOS
no_layout.ttf   no GSUB, GPOS or GDEF
os2_v0.ttf      OS/2 version 0 (78 bytes, no code page ranges)
os2_v1.ttf      OS/2 version 1 (86 bytes)
"""
import os

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables

from make_sfnt_import_fixtures import box

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "layout_os2")


def base_font(os2_version=4):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "a", "b", "a_b", "acutecomb", "H", "x", "space"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x61: "a", 0x62: "b", 0x301: "acutecomb", 0x48: "H", 0x78: "x", 0x20: "space"})
    fb.setupGlyf({".notdef": box(50, 0, 450, 700), "a": box(40, 0, 460, 480), "b": box(40, 0, 460, 700),
                  "a_b": box(40, 0, 960, 700), "acutecomb": box(-300, 560, -100, 720),
                  "H": box(40, 0, 560, 700), "x": box(40, 0, 460, 480), "space": box(0, 0, 0, 0)})
    fb.setupHorizontalMetrics({".notdef": (500, 50), "a": (500, 40), "b": (500, 40), "a_b": (1000, 40),
                               "acutecomb": (0, -300), "H": (600, 40), "x": (500, 40), "space": (250, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Layout Fixture", "styleName": "Regular"})
    fb.setupOS2(version=os2_version, sTypoAscender=800, sTypoDescender=-200, usWinAscent=800,
                usWinDescent=200, sxHeight=480, sCapHeight=700)
    fb.setupPost()
    return fb.font


def empty_table(tag):
    table = getattr(otTables, tag)()
    table.Version = 0x00010000
    table.ScriptList = otTables.ScriptList()
    record = otTables.ScriptRecord()
    record.ScriptTag = "DFLT"
    record.Script = otTables.Script()
    record.Script.DefaultLangSys = otTables.DefaultLangSys()
    record.Script.DefaultLangSys.LookupOrder = None
    record.Script.DefaultLangSys.ReqFeatureIndex = 0xFFFF
    record.Script.DefaultLangSys.FeatureIndex = []
    record.Script.LangSysRecord = []
    table.ScriptList.ScriptRecord = [record]
    table.FeatureList = otTables.FeatureList()
    table.FeatureList.FeatureRecord = []
    table.LookupList = otTables.LookupList()
    table.LookupList.Lookup = []
    wrapper = newTable(tag)
    wrapper.table = table
    return wrapper


def layout_with_empty(features, empty_tag):
    font = base_font()
    addOpenTypeFeaturesFromString(font, features)
    font[empty_tag] = empty_table(empty_tag)
    if "GDEF" in font:
        del font["GDEF"]
    return font


def gdef_only():
    font = base_font()
    gdef = otTables.GDEF()
    gdef.Version = 0x00010000
    gdef.GlyphClassDef = otTables.GlyphClassDef()
    gdef.GlyphClassDef.classDefs = {"a": 1, "acutecomb": 3}
    gdef.AttachList = None
    gdef.LigCaretList = None
    gdef.MarkAttachClassDef = None
    font["GDEF"] = newTable("GDEF")
    font["GDEF"].table = gdef
    return font


def main():
    os.makedirs(OUT, exist_ok=True)
    fonts = {"empty_gpos.ttf": layout_with_empty("feature liga { sub a b by a_b; } liga;", "GPOS"),
             "empty_gsub.ttf": layout_with_empty("feature kern { pos a b -40; } kern;", "GSUB"), "gdef_only.ttf": gdef_only(), "no_layout.ttf": base_font(),
             "os2_v0.ttf": base_font(0), "os2_v1.ttf": base_font(1)}
    for name, font in fonts.items():
        # Fixed dates, so that writing the fonts again gives the same bytes.
        font.recalcTimestamp = False
        font["head"].created = font["head"].modified = 0x7C259DC0
        font.save(os.path.join(OUT, name))


if __name__ == "__main__":
    main()
