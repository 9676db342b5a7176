"""What the positioning of composite members must give for a real font, as outside tools read it.

  member_positioning_oracle.py kern FONT TEXT...
      per text of two characters, one line "kern FIRST SECOND VALUE": the glyph names hb-shape gives
      (--features=kern) and the kerning it applies to the first, its x-advance minus the hmtx advance.
  member_positioning_oracle.py marks FONT
      per composite glyph of two components, a base then a mark (GDEF classes 1 and 3), itself a base
      and without component transformations, one line "mark COMPOSITE BASE MARK DX DY": where the
      mark-to-base attachment of the font's GPOS puts the mark, the base anchor minus the mark anchor as
      fontTools reads them; the first lookup that attaches the pair wins.
"""
import json
import subprocess
import sys

from fontTools.ttLib import TTFont

from gpos_anchor_dump import subtables


def kern(path, texts):
    font = TTFont(path)
    advances = font["hmtx"].metrics
    for text in texts:
        out = subprocess.run(["hb-shape", "--features=kern", "--output-format=json", path, text],
                             check=True, capture_output=True, text=True).stdout
        glyphs = json.loads(out)
        if len(glyphs) != 2:
            sys.exit(f"{text}: hb-shape gave {len(glyphs)} glyphs")
        first, second = glyphs[0]["g"], glyphs[1]["g"]
        print(f"kern {first} {second} {glyphs[0]['ax'] - advances[first][0]}")


def mark_to_base(font):
    attachments = {}
    for lookup in font["GPOS"].table.LookupList.Lookup:
        for kind, sub in subtables(lookup):
            if kind != 4:
                continue
            bases = sub.BaseCoverage.glyphs
            for mark, record in zip(sub.MarkCoverage.glyphs, sub.MarkArray.MarkRecord):
                for base, base_record in zip(bases, sub.BaseArray.BaseRecord):
                    anchor = base_record.BaseAnchor[record.Class]
                    if anchor is None or (base, mark) in attachments:
                        continue
                    attachments[(base, mark)] = (anchor.XCoordinate - record.MarkAnchor.XCoordinate,
                                                 anchor.YCoordinate - record.MarkAnchor.YCoordinate)
    return attachments


def marks(path):
    font = TTFont(path)
    classes = font["GDEF"].table.GlyphClassDef.classDefs
    attachments = mark_to_base(font)
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if not glyph.isComposite() or len(glyph.components) != 2 or classes.get(name) != 1:
            continue
        base, mark = glyph.components
        if any(hasattr(c, "transform") for c in glyph.components):
            continue
        if classes.get(base.glyphName) != 1 or classes.get(mark.glyphName) != 3:
            continue
        offset = attachments.get((base.glyphName, mark.glyphName))
        if offset is not None:
            print(f"mark {name} {base.glyphName} {mark.glyphName} {offset[0]} {offset[1]}")


if __name__ == "__main__":
    if sys.argv[1] == "kern":
        kern(sys.argv[2], sys.argv[3:])
    else:
        marks(sys.argv[2])
