"""Builds a small CFF2 variable font from Cantarell Thin, Regular and ExtraBold and dumps its outlines.

Usage: python3 cff2_variable_font.py FOLDER

The three masters are subset to glyphs whose outlines are compatible, without hints, and joined with
fontTools.varLib.build on one "wght" axis (100, 400, 800; Regular is the default), which writes CFF2.
The font is saved as FOLDER/cantarell-vf.otf. Printed as JSON: "table", the CFF2 table's bytes as
stored in the file (hexadecimal), "glyphs", the glyph order, and "locations", for each weight the
outline dump of font_outline_dump.py (cubic contours drawn through fontTools' glyph set at that
location, a closing point equal to the start dropped).
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fontTools import subset  # noqa: E402
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.varLib import build  # noqa: E402

from font_outline_dump import cff_glyph  # noqa: E402

MASTERS = ((100, "Thin"), (400, "Regular"), (800, "ExtraBold"))
TEXT = "AHOQSWcfmnostz05&%?\u00df\u0126"


def main():
    folder = sys.argv[1]
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 100, 400, 800
    doc.addAxis(axis)
    for weight, style in MASTERS:
        font = TTFont("/usr/share/fonts/opentype/cantarell/Cantarell-%s.otf" % style)
        options = subset.Options()
        options.hinting = False
        options.desubroutinize = True
        options.notdef_outline = True
        options.layout_features = []
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=TEXT)
        subsetter.subset(font)
        path = os.path.join(folder, "master-%s.otf" % style)
        font.save(path)
        source = SourceDescriptor()
        source.path = path
        source.location = {"Weight": weight}
        doc.addSource(source)
    vf, _, _ = build(doc)
    path = os.path.join(folder, "cantarell-vf.otf")
    vf.save(path)
    vf = TTFont(path)
    locations = []
    for weight, _ in MASTERS:
        glyph_set = vf.getGlyphSet(location={"wght": weight})
        glyphs = []
        for name in vf.getGlyphOrder():
            g = cff_glyph(glyph_set, name)
            g["name"] = name
            g["advance"] = glyph_set[name].width
            glyphs.append(g)
        dump = {"cubic": True, "unitsPerEm": vf["head"].unitsPerEm, "italicAngle": 0.0, "glyphs": glyphs}
        locations.append({"wght": weight, "dump": dump})
    out = {"table": vf.reader["CFF2"].hex(), "glyphs": vf.getGlyphOrder(), "locations": locations}
    sys.stdout.write(json.dumps(out, separators=(",", ":")))


if __name__ == "__main__":
    main()
