"""fontTools' reading and writing of OpenType Coverage and ClassDef tables, for the layout tests.

Modes (first argument):
  decode        stdin lines "cov HEX" or "cd HEX": fontTools decodes the bytes (otTables.Coverage /
                otTables.ClassDef .decompile); one output line per input line: the coverage's glyph ids
                in coverage order, or the ClassDef's "id:class" pairs (classes above 0) ascending by id.
  build         stdin lines "cov ID ..." (ids sorted, no repeats) or "cd ID:CLASS ...": the size in bytes
                of fontTools' own table (otlLib.builder.buildCoverage, or an otTables.ClassDef with those
                classDefs) compiled with OTTableWriter; one number per line.
  dump FONT     every Coverage and ClassDef that fontTools reads from the font's GSUB, GPOS and GDEF, each
                distinct table once: "cov HEX SIZE ID ..." or "cd HEX SIZE ID:CLASS ...", where HEX is the
                table's bytes as they stand in the font, SIZE the size of fontTools' own compiled form, and
                the rest its content as in decode.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import OTTableReader, OTTableWriter
from fontTools.otlLib.builder import buildCoverage


def id_font():
    font = TTFont()
    font.setGlyphOrder(["g%d" % i for i in range(65536)])
    return font


def coverage_content(table, font):
    return " ".join(str(font.getGlyphID(g)) for g in table.glyphs)


def classdef_content(table, font):
    pairs = sorted((font.getGlyphID(g), c) for g, c in table.classDefs.items())
    return " ".join("%d:%d" % p for p in pairs)


def compiled_size(table, font, tag):
    writer = OTTableWriter(tableTag=tag)
    table.compile(writer, font)
    return len(writer.getAllData())


def decode(lines):
    font = id_font()
    out = []
    for line in lines:
        kind, data = (line.split() + [""])[:2]
        raw = bytes.fromhex(data)
        if kind == "cov":
            table = otTables.Coverage()
            table.decompile(OTTableReader(raw, tableTag="GSUB"), font)
            out.append(coverage_content(table, font))
        else:
            table = otTables.ClassDef()
            table.decompile(OTTableReader(raw, tableTag="GSUB"), font)
            out.append(classdef_content(table, font))
    return out


def build(lines):
    font = id_font()
    order = font.getGlyphOrder()
    glyph_map = {name: i for i, name in enumerate(order)}
    out = []
    for line in lines:
        fields = line.split()
        if fields[0] == "cov":
            table = buildCoverage([order[int(i)] for i in fields[1:]], glyph_map)
            if table is None:
                table = otTables.Coverage()
                table.glyphs = []
        else:
            table = otTables.ClassDef()
            table.classDefs = {}
            for pair in fields[1:]:
                glyph, cls = pair.split(":")
                table.classDefs[order[int(glyph)]] = int(cls)
        out.append(str(compiled_size(table, font, "GSUB")))
    return out


def dump(path):
    captured = []

    def capturing(cls, kind):
        original = cls.decompile

        def decompile(self, reader, font, *args, **kwargs):
            start = reader.pos
            original(self, reader, font, *args, **kwargs)
            captured.append((kind, bytes(reader.data[start:reader.pos]), self, reader.tableTag))

        cls.decompile = decompile

    capturing(otTables.Coverage, "cov")
    capturing(otTables.ClassDef, "cd")
    font = TTFont(path, lazy=False)
    for tag in ("GSUB", "GPOS", "GDEF"):
        if tag in font:
            font[tag].ensureDecompiled()
    seen = set()
    out = []
    for kind, raw, table, tag in captured:
        if (kind, raw) in seen:
            continue
        seen.add((kind, raw))
        content = coverage_content(table, font) if kind == "cov" else classdef_content(table, font)
        size = compiled_size(table, font, tag)
        out.append(("%s %s %d %s" % (kind, raw.hex(), size, content)).rstrip())
    return out


def main():
    mode = sys.argv[1]
    if mode == "dump":
        out = dump(sys.argv[2])
    else:
        lines = [l.strip() for l in sys.stdin if l.strip()]
        out = decode(lines) if mode == "decode" else build(lines)
    sys.stdout.write("".join(l + "\n" for l in out))


main()
