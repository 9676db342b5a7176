"""Dumps the GPOS anchors of a font for the anchor store tests, one record a line:

  glyph NAME                 every glyph, in glyph order
  char HEX NAME              the cmap (best table)
  anchor GLYPH CLASS SIDE COMPONENT NULL X Y
                             SIDE 1 for a mark (or cursive entry) anchor, 0 for a base (or exit) one;
                             NULL 1 for an empty ligature component slot
  format1 HEX                the compiled Anchor table (format 1) of (-120, 700)
  format2 HEX X Y            every format-2 Anchor table of the font, compiled by fontTools

Classes are named after their lookup, subtable and mark class ("L3S0C1"); cursive anchors belong to
the class "Cursive", the first lookup giving a glyph's entry or exit wins.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import OTTableWriter


def compiled(anchor, font):
    writer = OTTableWriter()
    anchor.compile(writer, font)
    return writer.getAllData().hex()


def subtables(lookup):
    for sub in lookup.SubTable:
        if lookup.LookupType == 9:
            yield sub.ExtensionLookupType, sub.ExtSubTable
        else:
            yield lookup.LookupType, sub


def main(path):
    font = TTFont(path)
    out = []
    for name in font.getGlyphOrder():
        out.append(f"glyph {name}")
    for code, name in sorted(font.getBestCmap().items()):
        out.append(f"char {code:X} {name}")
    anchors = {}
    format2 = []

    def add(glyph, cls, side, component, anchor):
        key = (glyph, cls, side, component)
        if key in anchors:
            return
        if anchor is None:
            anchors[key] = (1, 0, 0)
        else:
            anchors[key] = (0, anchor.XCoordinate, anchor.YCoordinate)
            if anchor.Format == 2:
                format2.append(anchor)

    gpos = font["GPOS"].table if "GPOS" in font else None
    lookups = gpos.LookupList.Lookup if gpos is not None and gpos.LookupList else []
    for li, lookup in enumerate(lookups):
        for si, (kind, sub) in enumerate(subtables(lookup)):
            prefix = f"L{li}S{si}C"
            if kind == 3:
                for glyph, rec in zip(sub.Coverage.glyphs, sub.EntryExitRecord):
                    if rec.EntryAnchor is not None:
                        add(glyph, "Cursive", 1, 0, rec.EntryAnchor)
                    if rec.ExitAnchor is not None:
                        add(glyph, "Cursive", 0, 0, rec.ExitAnchor)
            elif kind in (4, 5, 6):
                marks = sub.Mark1Coverage.glyphs if kind == 6 else sub.MarkCoverage.glyphs
                mark_array = sub.Mark1Array if kind == 6 else sub.MarkArray
                for glyph, rec in zip(marks, mark_array.MarkRecord):
                    add(glyph, prefix + str(rec.Class), 1, 0, rec.MarkAnchor)
                if kind == 4:
                    for glyph, rec in zip(sub.BaseCoverage.glyphs, sub.BaseArray.BaseRecord):
                        for c, anchor in enumerate(rec.BaseAnchor):
                            if anchor is not None:
                                add(glyph, prefix + str(c), 0, 0, anchor)
                elif kind == 6:
                    for glyph, rec in zip(sub.Mark2Coverage.glyphs, sub.Mark2Array.Mark2Record):
                        for c, anchor in enumerate(rec.Mark2Anchor):
                            if anchor is not None:
                                add(glyph, prefix + str(c), 0, 0, anchor)
                else:
                    for glyph, attach in zip(sub.LigatureCoverage.glyphs, sub.LigatureArray.LigatureAttach):
                        for c in range(sub.ClassCount):
                            slots = [comp.LigatureAnchor[c] for comp in attach.ComponentRecord]
                            if all(a is None for a in slots):
                                continue
                            for k, anchor in enumerate(slots):
                                add(glyph, prefix + str(c), 0, k, anchor)
    for (glyph, cls, side, component), (null, x, y) in anchors.items():
        out.append(f"anchor {glyph} {cls} {side} {component} {null} {x} {y}")
    one = otTables.Anchor()
    one.Format = 1
    one.XCoordinate = -120
    one.YCoordinate = 700
    out.append(f"format1 {compiled(one, font)}")
    for anchor in format2:
        out.append(f"format2 {compiled(anchor, font)} {anchor.XCoordinate} {anchor.YCoordinate}")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
