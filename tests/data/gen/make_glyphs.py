""".glyphs sources made by glyphsLib, by the tests as they run but for the "bracket" file, kept in the tree.

    make_glyphs.py font FONT OUT_FOLDER [CHARACTERS]
    make_glyphs.py designspace OUT_FOLDER
    make_glyphs.py bracket OUT_FILE

"font": FONT cut to CHARACTERS (a default set of Latin letters, figures, marks and the fi ligature;
"all" keeps every glyph) by fontTools' subsetter, written as a UFO 3 package by make_ufo.py (kerning
groups, anchors), given a features.fea (language systems, a glyph class, liga, ss01 with its
featureNames) and converted by glyphsLib.to_glyphs into OUT_FOLDER/NAME-v2.glyphs (format 2),
OUT_FOLDER/NAME-v3.glyphs (format 3) and OUT_FOLDER/NAME-v3.glyphspackage; NAME is FONT's file name
without its extension.

"designspace": make_designspace.py's two-axis document (axis map, sparse layer, rules) converted the
same way into OUT_FOLDER/Test-v2.glyphs, Test-v3.glyphs and Test-v3.glyphspackage.

"bracket": a format-3 file drawn by glyphsLib's object API: one axis (wght 100-900), masters Light (100)
and Bold (900), glyphs a, b and dollar, each master's dollar with a bracket layer (an alternate drawn
without its bar) for wght 500 and above. Its ids are fixed, so the file is the same on every run
(tests/data/glyphs/bracket-v3.glyphs is made by it).

The package is the format-3 file split as Glyphs 3 stores it: fontinfo.plist holds every root key but
"glyphs", order.plist the glyph names in order, glyphs/<file name>.glyph one glyph each, the file name
made from the glyph name by the UFO 3 user-name-to-file-name convention.
"""
import os
import subprocess
import sys
from collections import OrderedDict

import glyphsLib
import openstep_plist
import ufoLib2
from fontTools import subset
from fontTools.designspaceLib import DesignSpaceDocument
from fontTools.ttLib import TTFont
from fontTools.ufoLib.filenames import userNameToFileName
from glyphsLib import classes
from glyphsLib.writer import Writer

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CHARACTERS = " AVTWYaeinoflrv.,:012\u00e9\u00e8\u00c5\u00aa\u0301\u0300\ufb01"


def subset_font(source, out, characters):
    options = subset.Options()
    options.layout_features = ["*"]
    options.glyph_names = True
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.hinting = False
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in characters])
    subsetter.subset(font)
    font.save(out)


def feature_text(ufo):
    cmap = {}
    for glyph in ufo:
        for u in glyph.unicodes:
            cmap[u] = glyph.name
    figures = [cmap[u] for u in (0x30, 0x31, 0x32) if u in cmap]
    lines = ["languagesystem DFLT dflt;", "languagesystem latn dflt;", ""]
    if figures:
        lines += ["@figures = [%s];" % " ".join(figures), ""]
    if all(u in cmap for u in (0x66, 0x69, 0xFB01)):
        lines += ["feature liga {", "    sub %s %s by %s;" % (cmap[0x66], cmap[0x69], cmap[0xFB01]), "} liga;", ""]
    if 0x61 in cmap and 0xAA in cmap:
        lines += [
            "feature ss01 {",
            "    featureNames {",
            '        name "Feminine a";',
            "    };",
            "    sub %s by %s;" % (cmap[0x61], cmap[0xAA]),
            "} ss01;",
            "",
        ]
    return "\n".join(lines)


def save_versions(gs_font, out, name):
    paths = {}
    for version in (2, 3):
        gs_font.format_version = version
        path = os.path.join(out, "%s-v%d.glyphs" % (name, version))
        gs_font.save(path)
        paths[version] = path
    write_package(paths[3], os.path.join(out, "%s-v3.glyphspackage" % name))


def ordered(value):
    if isinstance(value, dict):
        return OrderedDict((k, ordered(v)) for k, v in value.items())
    if isinstance(value, list):
        return [ordered(v) for v in value]
    return value


def write_plist(value, path):
    with open(path, "w", encoding="utf-8") as f:
        writer = Writer(f, format_version=3)
        if isinstance(value, list):
            writer.writeArray(value)
            f.write("\n")
        else:
            writer.write(value)


def write_package(source, package):
    """The file split as Glyphs 3 stores a package, written by glyphsLib's writer as Glyphs writes."""
    with open(source, encoding="utf-8") as f:
        root = ordered(openstep_plist.load(f, use_numbers=True))
    glyphs = root.pop("glyphs", [])
    os.makedirs(os.path.join(package, "glyphs"), exist_ok=True)
    write_plist(root, os.path.join(package, "fontinfo.plist"))
    write_plist([glyph["glyphname"] for glyph in glyphs], os.path.join(package, "order.plist"))
    for glyph in glyphs:
        write_plist(glyph, os.path.join(package, "glyphs", userNameToFileName(glyph["glyphname"]) + ".glyph"))


def from_font(source, out, characters):
    os.makedirs(out, exist_ok=True)
    name = os.path.splitext(os.path.basename(source))[0]
    font_path = source
    if characters != "all":
        font_path = os.path.join(out, name + "-subset.ttf")
        subset_font(source, font_path, characters)
    ufo_path = os.path.join(out, name + ".ufo")
    subprocess.run([sys.executable, os.path.join(HERE, "make_ufo.py"), font_path, ufo_path, "3"], check=True)
    ufo = ufoLib2.Font.open(ufo_path)
    ufo.features.text = feature_text(ufo)
    save_versions(glyphsLib.to_glyphs([ufo]), out, name)


def from_designspace(out):
    folder = os.path.join(out, "designspace")
    subprocess.run([sys.executable, os.path.join(HERE, "make_designspace.py"), folder], check=True)
    document = DesignSpaceDocument.fromfile(os.path.join(folder, "Test.designspace"))
    document.loadSourceFonts(ufoLib2.Font.open)
    # glyphsLib wants every instance placed on every axis, in design coordinates.
    for instance in document.instances:
        instance.designLocation = instance.getFullDesignLocation(document)
        instance.userLocation = {}
    save_versions(glyphsLib.to_glyphs(document), out, "Test")


def add_rectangle(layer, x0, y0, x1, y1):
    path = classes.GSPath()
    for x, y in ((x0, y0), (x1, y0), (x1, y1), (x0, y1)):
        path.nodes.append(classes.GSNode((x, y), "line"))
    path.closed = True
    layer.paths.append(path)


def bracket_font(out):
    font = classes.GSFont()
    font.familyName = "Bracket Test"
    font.upm = 1000
    font.format_version = 3
    axis = classes.GSAxis()
    axis.name = "Weight"
    axis.axisTag = "wght"
    font.axes = [axis]
    for index, (name, weight) in enumerate((("Light", 100), ("Bold", 900))):
        master = classes.GSFontMaster()
        master.id = "MASTER-%d" % index
        master.name = name
        master._name = name  # the format-3 writer writes only a stored name
        master.axes = [weight]
        font.masters.append(master)
    for name, code, height in (("a", "0061", 500), ("b", "0062", 700), ("dollar", "0024", 500)):
        glyph = classes.GSGlyph(name)
        glyph.unicode = code
        font.glyphs.append(glyph)
        for index, master in enumerate(font.masters):
            stem = (40, 160)[index]
            layer = classes.GSLayer()
            layer.layerId = master.id
            layer.width = 500 + 100 * index
            add_rectangle(layer, 50, 0, 50 + stem, height)
            if name == "dollar":
                add_rectangle(layer, 50, -100, 50 + stem // 2, 800)
            glyph.layers.append(layer)
            if name == "dollar":
                alternate = classes.GSLayer()
                alternate.layerId = "BRACKET-%d" % index
                alternate.associatedMasterId = master.id
                alternate.name = "Alternate"
                alternate.attributes["axisRules"] = [{"min": 500}]
                alternate.width = 520 + 100 * index
                add_rectangle(alternate, 50, 0, 50 + stem, height)
                glyph.layers.append(alternate)
    font.save(out)


def main():
    if sys.argv[1] == "font":
        from_font(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else DEFAULT_CHARACTERS)
    elif sys.argv[1] == "designspace":
        from_designspace(sys.argv[2])
    elif sys.argv[1] == "bracket":
        bracket_font(sys.argv[2])
    else:
        sys.exit("unknown kind " + sys.argv[1])


if __name__ == "__main__":
    main()
