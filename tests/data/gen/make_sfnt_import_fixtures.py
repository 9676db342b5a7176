#!/usr/bin/python3
"""Writes the small sfnt fonts of the importer's tests into sfnt_import/ beside this script.

A base TrueType font is built with fontTools' FontBuilder; each fixture then lays its tables out again
with a directory of its own (order, offsets, duplicate or missing records, version), which FontBuilder
cannot express. Run it again after changing it; the fonts are committed.
"""
import array
import os
import struct
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.ttLib.ttCollection import TTCollection
from io import BytesIO

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sfnt_import")


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def base_font(family="Fixture"):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "A", "B", "C"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x43: "C"})
    glyphs = {".notdef": box(50, 0, 450, 700), "A": box(30, 0, 570, 700),
              "B": box(60, 0, 540, 700), "C": box(60, 0, 540, 700)}
    fb.setupGlyf(glyphs)
    # B and C share the advance, so hmtx keeps fewer long records than glyphs (numberOfHMetrics 3).
    fb.setupHorizontalMetrics({".notdef": (500, 50), "A": (600, 50), "B": (600, 60), "C": (600, 60)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    buf = BytesIO()
    fb.save(buf)
    return buf.getvalue()


def cff_font():
    """The base font's glyphs as CFF outlines (an OpenType font of version 'OTTO')."""
    fb = FontBuilder(1000, isTTF=False)
    order = [".notdef", "A", "B", "C"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x43: "C"})
    charStrings = {}
    for name, (x0, x1) in zip(order, [(50, 450), (30, 570), (60, 540), (60, 540)]):
        pen = T2CharStringPen(600, None)
        pen.moveTo((x0, 0))
        pen.lineTo((x0, 700))
        pen.lineTo((x1, 700))
        pen.lineTo((x1, 0))
        pen.closePath()
        charStrings[name] = pen.getCharString()
    fb.setupCFF("FixtureCFF", {"FullName": "Fixture CFF"}, charStrings, {})
    fb.setupHorizontalMetrics({".notdef": (500, 50), "A": (600, 30), "B": (600, 60), "C": (600, 60)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture CFF", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    buf = BytesIO()
    fb.save(buf)
    return buf.getvalue()


def other_programs_font():
    """The base font with a weight axis and the tables of other programs that index its glyphs or its
    cvt: cvar, hdmx, LTSH, VDMX, PCLT, TeX, the VTT tables TSI0 to TSI5 and the Graphite tables (their
    bytes need only survive, so Silf, TeX and TSI4 hold bytes of no meaning)."""
    font = TTFont(BytesIO(base_font("Other Programs")))
    order = font.getGlyphOrder()
    fvar = FontBuilder(font=font)
    fvar.setupFvar([("wght", 100, 400, 900, "Weight")], [])
    font["cvt "] = newTable("cvt ")
    font["cvt "].values = array.array("h", [0, 100, 200])
    font["cvar"] = newTable("cvar")
    font["cvar"].version = 0x00010000
    font["cvar"].variations = [TupleVariation({"wght": (0.0, 1.0, 1.0)}, [None, 10, 20])]
    # head.flags bit 4 (instructions may alter advance widths) is what makes hdmx worth keeping.
    font["head"].flags |= 1 << 4
    font["hdmx"] = newTable("hdmx")
    font["hdmx"].hdmx = {12: {name: 7 for name in order}, 16: {name: 10 for name in order}}
    font["LTSH"] = newTable("LTSH")
    font["LTSH"].yPels = {name: 1 for name in order}
    font["TSI1"] = newTable("TSI1")
    font["TSI1"].glyphPrograms = {"A": "SVTCA[Y]", "B": "SVTCA[X]"}
    font["TSI1"].extraPrograms = {"fpgm": "PUSH[] 1"}
    font["TSI0"] = newTable("TSI0")
    font["TSI3"] = newTable("TSI3")
    font["TSI3"].glyphPrograms = {"A": "/* A */"}
    font["TSI3"].extraPrograms = {}
    font["TSI2"] = newTable("TSI2")
    font["TSI5"] = newTable("TSI5")
    font["TSI5"].glyphGrouping = {name: 1 for name in order}
    buf = BytesIO()
    font.save(buf)
    raw = [
        (b"VDMX", struct.pack(">HHH", 0, 0, 0)),
        (b"PCLT", struct.pack(">L", 0x00010000) + bytes(50)),
        (b"TeX ", b"TeX table bytes!"),
        (b"TSI4", b"VTT stroke data"),
        # No features, no languages, and no attributes for any glyph.
        (b"Feat", struct.pack(">LHHL", 0x00020000, 0, 0, 0)),
        (b"Sill", struct.pack(">LHHHH", 0x00010000, 0, 0, 0, 0) + struct.pack(">LHH", 0, 0, 20)),
        (b"Glat", struct.pack(">L", 0x00010000)),
        (b"Gloc", struct.pack(">LHH", 0x00010000, 0, 0) + struct.pack(">5H", 4, 4, 4, 4, 4)),
        (b"Silf", b"Graphite Silf bytes"),
    ]
    return assemble(tables_of(buf.getvalue()) + raw)


def layout_font():
    """The base font with a GDEF (A and B bases, C a mark of attachment class 1) and a GSUB using it."""
    font = TTFont(BytesIO(base_font()))
    addOpenTypeFeaturesFromString(font, """
        @marks = [C];
        table GDEF { GlyphClassDef [A B], , [C], ; } GDEF;
        feature liga { lookupflag MarkAttachmentType @marks; sub A by B; } liga;
    """)
    buf = BytesIO()
    font.save(buf)
    return buf.getvalue()


def without_glyphs(tables):
    """maxp with numGlyphs 0; every other table is kept."""
    t = dict(tables)
    maxp = bytearray(t[b"maxp"])
    maxp[4:6] = struct.pack(">H", 0)
    t[b"maxp"] = bytes(maxp)
    return [(tag, t[tag]) for tag, _ in tables]


def tables_of(data):
    """The (tag, bytes) of every table, in directory order."""
    num = struct.unpack(">H", data[4:6])[0]
    out = []
    for i in range(num):
        tag, _, off, length = struct.unpack(">4sLLL", data[12 + 16 * i:28 + 16 * i])
        out.append((tag, data[off:off + length]))
    return out


def assemble(tables, version=b"\x00\x01\x00\x00", fixed=None):
    """A font of the tables in the given directory order, data after the directory, each padded to 4.

    fixed maps a directory index to an (offset, length) written instead of the table's own place.
    """
    fixed = fixed or {}
    n = len(tables)
    header = version + struct.pack(">HHHH", n, 0, 0, 0)
    pos = 12 + 16 * n
    records, blobs = [], []
    for i, (tag, blob) in enumerate(tables):
        off, length = pos, len(blob)
        if i in fixed:
            off, length = fixed[i]
        records.append(struct.pack(">4sLLL", tag, 0, off, length))
        if i not in fixed:
            padded = blob + b"\0" * (-len(blob) % 4)
            blobs.append(padded)
            pos += len(padded)
    return header + b"".join(records) + b"".join(blobs)


def with_glyph_offsets(tables, begin, end):
    """loca in the long format with glyph 1 spanning begin..end; the glyf data are kept."""
    t = dict(tables)
    font = TTFont(BytesIO(assemble(tables)))
    offsets = font["loca"].locations
    offsets = list(offsets)
    offsets[1], offsets[2] = begin, end
    head = bytearray(t[b"head"])
    head[50:52] = struct.pack(">h", 1)
    t[b"head"] = bytes(head)
    t[b"loca"] = b"".join(struct.pack(">L", o) for o in offsets)
    return [(tag, t[tag]) for tag, _ in tables]


def with_glyph_record(tables, index, record):
    """glyf with glyph index's record replaced, loca (long) following it."""
    t = dict(tables)
    font = TTFont(BytesIO(assemble(tables)))
    offsets = list(font["loca"].locations)
    glyf = t[b"glyf"]
    records = [glyf[offsets[i]:offsets[i + 1]] for i in range(len(offsets) - 1)]
    records[index] = record
    data, new_offsets = b"", [0]
    for r in records:
        data += r
        new_offsets.append(len(data))
    head = bytearray(t[b"head"])
    head[50:52] = struct.pack(">h", 1)
    t[b"head"] = bytes(head)
    t[b"glyf"] = data
    t[b"loca"] = b"".join(struct.pack(">L", o) for o in new_offsets)
    return [(tag, t[tag]) for tag, _ in tables]


def vmtx_of_four_glyphs():
    """Four long vertical records (advanceHeight 1000, topSideBearing 100 + 10 per glyph)."""
    return b"".join(struct.pack(">Hh", 1000, 100 + 10 * i) for i in range(4))


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    base = tables_of(base_font())
    write("base.ttf", assemble(base))

    # Two records at offsets 95 and 96, four bytes each (inside the directory: only the offset counts).
    extra = base + [(b"zzz1", b"\0\0\0\0"), (b"zzz2", b"\0\0\0\0")]
    write("offsets_95_96.ttf", assemble(extra, fixed={len(base): (95, 4), len(base) + 1: (96, 4)}))

    # Two name records: the first, "First", must win.
    second_name = dict(tables_of(base_font("Second")))[b"name"]
    first = [(tag, blob) for tag, blob in tables_of(base_font("First"))]
    write("duplicate_name.ttf", assemble(first + [(b"name", second_name)]))

    # hmtx listed before hhea (and before maxp): its counts still come from them.
    reordered = sorted(base, key=lambda tb: (tb[0] != b"hmtx", tb[0]))
    write("hmtx_before_hhea.ttf", assemble(reordered))

    # Glyph 1 with loca offsets 100 and 40.
    write("loca_100_40.ttf", assemble(with_glyph_offsets(base, 100, 40)))

    # Glyph 1 ending past the glyf data.
    write("loca_past_glyf.ttf", assemble(with_glyph_offsets(base, 40, 10000)))

    # sfnt version "true" (Apple's TrueType tag).
    write("version_true.ttf", assemble(base, version=b"true"))

    # No maxp, outlines and all else present.
    write("no_maxp.ttf", assemble([(tag, blob) for tag, blob in base if tag != b"maxp"]))

    # No hhea, and no hmtx.
    write("no_hhea.ttf", assemble([(tag, blob) for tag, blob in base if tag != b"hhea"]))
    write("no_hmtx.ttf", assemble([(tag, blob) for tag, blob in base if tag != b"hmtx"]))

    # A loca of two bytes in the short format: no glyph at all (not minus one).
    write("loca_short.ttf", assemble([(tag, b"\0\0" if tag == b"loca" else blob) for tag, blob in base]))

    # Glyph 1's record claims a last end point of 65535, which the glyf reader refuses.
    bad = struct.pack(">hhhhhHH", 1, 0, 0, 100, 100, 0xFFFF, 0)
    write("glyph_raises.ttf", assemble(with_glyph_record(base, 1, bad)))

    # A VOLT source table.
    write("tsiv.ttf", assemble(base + [(b"TSIV", b"DEF_GLYPH \"A\" ID 1 TYPE BASE END_GLYPH\r\nEND\r\n")]))

    # An unknown table zzzz (kept) and a DSIG table (dropped).
    dsig = struct.pack(">LHH", 1, 0, 0)
    write("zzzz_dsig.ttf", assemble(base + [(b"DSIG", dsig), (b"zzzz", b"keep me!")]))

    # A vmtx without the vhea that counts its long records.
    write("vmtx_no_vhea.ttf", assemble(base + [(b"vmtx", vmtx_of_four_glyphs())]))

    # A length that runs past the end of the data: the last table is cut to what is there.
    long_tail = base + [(b"zzzz", b"tail")]
    data = bytearray(assemble(long_tail))
    data[12 + 16 * len(base) + 12:12 + 16 * len(base) + 16] = struct.pack(">L", 400)
    write("length_past_end.ttf", bytes(data))

    # glyf and loca beside a CFF table of the same glyphs: the outlines come from glyf.
    cff = dict(tables_of(cff_font()))[b"CFF "]
    write("glyf_and_cff.ttf", assemble(base + [(b"CFF ", cff)]))

    # CFF outlines under the TrueType sfnt version 1.0.
    write("cff_version_1.otf", assemble(tables_of(cff_font())))

    # Bitmaps and no outlines: the base font without glyf and loca, with each kind of bitmap table.
    no_outlines = [(tag, blob) for tag, blob in base if tag not in (b"glyf", b"loca")]
    bitmaps = {"cbdt_only.ttf": [b"CBDT", b"CBLC"], "sbix_only.ttf": [b"sbix"],
               "ebdt_only.ttf": [b"EBDT", b"EBLC"]}
    for name, tags in bitmaps.items():
        write(name, assemble(no_outlines + [(tag, struct.pack(">L", 0x00030000)) for tag in tags]))

    # The base font as WOFF and WOFF2 web fonts.
    for flavor in ("woff", "woff2"):
        font = TTFont(BytesIO(assemble(base)))
        font.flavor = flavor
        buf = BytesIO()
        font.save(buf)
        write("base." + flavor, buf.getvalue())

    # The tables of other programs, and the same without the cvt that cvar varies.
    other_programs = other_programs_font()
    write("other_programs.ttf", other_programs)
    write("cvar_no_cvt.ttf", assemble([(tag, blob) for tag, blob in tables_of(other_programs) if tag != b"cvt "]))

    # maxp numbers no glyph, beside a GDEF with glyph and mark attachment classes and a GSUB using them.
    write("no_glyphs_with_layout.ttf", assemble(without_glyphs(tables_of(layout_font()))))

    # A collection of two members, "Member Zero" and "Member One" (fontTools shares their equal tables).
    collection = TTCollection()
    collection.fonts = [TTFont(BytesIO(base_font(family))) for family in ("Member Zero", "Member One")]
    buf = BytesIO()
    collection.save(buf)
    write("collection.ttc", buf.getvalue())


if __name__ == "__main__":
    sys.exit(main())
