"""Small fonts with one GSUB lookup each, built by fontTools fontBuilder and feaLib, and HarfBuzz's and
OTS's judgement of the same lookup with a subtable that our writer gave.

Every font has the glyphs of tests/layout/gsub_test_font.h in its order, so glyph ids agree with the
test's model. A glyph whose name is one letter is mapped from that letter; every other glyph but
.notdef from U+E000 + its glyph id, so that any run of glyphs can be typed as text.

Modes (first argument), both with a folder for the fonts as second argument:
  build DIR   stdin lines "NAME TAG FEATURE-RULES": a font per line, the rules inside "feature TAG";
              saved as DIR/NAME.fea.ttf. Prints "NAME TYPE HEX" per font: the type of its one lookup
              and the bytes of its one subtable as fontTools compiles it alone. A font with another
              number of lookups or subtables fails the run.
  judge DIR   stdin lines "NAME TAG TYPE HEX GLYPHS": the bytes framed unchanged into a GSUB of one
              script (DFLT), one feature TAG and one lookup of TYPE, in a copy of DIR/NAME.fea.ttf
              saved as DIR/NAME.ours.ttf; GLYPHS is the run to shape, glyph names joined by commas.
              Prints "NAME OTS FEA OURS": OTS "ok" or "failed:" with its output, then hb-shape's
              glyph names (joined by "|") of the run with feature TAG in the feaLib font and in ours.
"""
import copy
import struct
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.otBase import CountReference, OTTableWriter

GLYPHS = [".notdef", "a", "b", "c", "d", "e", "f", "i", "x", "y", "z", "a.1", "b.1", "c.1", "a.2", "b.2",
          "c.2", "f_i", "f_f", "f_f_i", "F", "I", "f_I", "F_i", "F_I", "m1", "m2"]


def codepoint(gid, name):
    return ord(name) if len(name) == 1 else 0xE000 + gid


def new_font():
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(GLYPHS)
    fb.setupCharacterMap({codepoint(i, n): n for i, n in enumerate(GLYPHS) if i > 0})
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 500))
    pen.lineTo((450, 500))
    pen.closePath()
    box = pen.glyph()
    fb.setupGlyf({name: box for name in GLYPHS})
    fb.setupHorizontalMetrics({name: (500, 50) for name in GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "GSUB Shaping Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    return fb


def subtable_bytes(st, font):
    writer = OTTableWriter(tableTag="GSUB")
    writer["LookupType"] = CountReference({"LookupType": st.LookupType}, "LookupType")
    copy.deepcopy(st).compile(writer, font)
    return writer.getAllData()


def build(folder):
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        name, tag, rules = line.split(" ", 2)
        fb = new_font()
        addOpenTypeFeaturesFromString(fb.font, "feature %s {\n%s\n} %s;\n" % (tag, rules, tag))
        path = "%s/%s.fea.ttf" % (folder, name)
        fb.save(path)
        font = TTFont(path)
        lookups = font["GSUB"].table.LookupList.Lookup
        if len(lookups) != 1 or len(lookups[0].SubTable) != 1:
            sys.exit("%s: %d lookups, expected one lookup of one subtable" % (name, len(lookups)))
        st = lookups[0].SubTable[0]
        print("%s %d %s" % (name, lookups[0].LookupType, subtable_bytes(st, font).hex()))


def framed_gsub(tag, lookup_type, data):
    """GSUB 1.0: one script DFLT with a default LangSys of feature 0, one feature, one lookup."""
    script_list = struct.pack(">H4sH", 1, b"DFLT", 8) + struct.pack(">HH", 4, 0) + struct.pack(
        ">HHHH", 0, 0xFFFF, 1, 0)
    feature_list = struct.pack(">H4sH", 1, tag.encode("ascii"), 8) + struct.pack(">HHH", 0, 1, 0)
    lookup_list = struct.pack(">HH", 1, 4) + struct.pack(">HHHH", lookup_type, 0, 1, 8) + data
    header = 10
    return (struct.pack(">HHHHH", 1, 0, header, header + len(script_list),
                        header + len(script_list) + len(feature_list))
            + script_list + feature_list + lookup_list)


def shape(path, tag, text):
    run = subprocess.run(["/usr/bin/hb-shape", "--features=" + tag, "--no-positions", "--no-clusters",
                          path, text], capture_output=True, text=True, check=True)
    return run.stdout.strip().strip("[]")


def judge(folder):
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        name, tag, lookup_type, data, glyphs = line.split(" ")
        source = "%s/%s.fea.ttf" % (folder, name)
        font = TTFont(source)
        table = DefaultTable("GSUB")
        table.data = framed_gsub(tag, int(lookup_type), bytes.fromhex(data))
        font["GSUB"] = table
        ours = "%s/%s.ours.ttf" % (folder, name)
        font.save(ours)
        ots = subprocess.run(["ots-sanitize", ours], capture_output=True, text=True)
        verdict = "ok" if ots.returncode == 0 and not ots.stderr.strip() else (
            "failed:" + (ots.stdout + ots.stderr).replace("\n", "_").replace(" ", "_"))
        text = "".join(chr(codepoint(GLYPHS.index(g), g)) for g in glyphs.split(","))
        print("%s %s %s %s" % (name, verdict, shape(source, tag, text), shape(ours, tag, text)))


if __name__ == "__main__":
    {"build": build, "judge": judge}[sys.argv[1]](sys.argv[2])
