"""Feature parameters, the aalt feature and table fields of a font, as sorted text lines that compare
between fontTools feaLib's build of a feature text and ours.

  fealib BASE FEA OUT      feaLib's build of the text into a copy of BASE, saved as OUT
  dump params FONT         size, ssNN and cvNN parameters with their name strings (platform 3)
  dump aalt FONT           per glyph of the aalt feature's lookups: its lookup kind and its alternates
  dump tables FONT IDS     GDEF glyph classes and carets, the name records of IDS (comma list),
                           head.fontRevision, hhea, vhea and OS/2 fields
"""
import sys

from fontTools.ttLib import TTFont


def names(font, name_id):
    if not name_id:
        return "-"
    found = sorted(
        "%d:%s" % (r.langID, r.toUnicode())
        for r in font["name"].names
        if r.nameID == name_id and r.platformID == 3
    )
    return "|".join(found) if found else "?"


def dump_params(font):
    lines = set()
    for tag in ("GSUB", "GPOS"):
        if tag not in font:
            continue
        for record in font[tag].table.FeatureList.FeatureRecord:
            params = record.Feature.FeatureParams
            if params is None:
                continue
            ftag = record.FeatureTag
            if ftag == "size":
                lines.add(
                    "size design=%d subfamily=%d name=%s range=%d..%d"
                    % (
                        round(params.DesignSize * 10),
                        params.SubfamilyID,
                        names(font, params.SubfamilyNameID),
                        round(params.RangeStart * 10),
                        round(params.RangeEnd * 10),
                    )
                )
            elif ftag.startswith("ss"):
                lines.add("%s name=%s" % (ftag, names(font, params.UINameID)))
            elif ftag.startswith("cv"):
                labels = [
                    names(font, params.FirstParamUILabelNameID + k) for k in range(params.NumNamedParameters)
                ]
                lines.add(
                    "%s label=%s tooltip=%s sample=%s params=%s chars=%s"
                    % (
                        ftag,
                        names(font, params.FeatUILabelNameID),
                        names(font, params.FeatUITooltipTextNameID),
                        names(font, params.SampleTextNameID),
                        ",".join(labels),
                        ",".join("%X" % c for c in params.Character),
                    )
                )
    return sorted(lines)


def dump_aalt(font):
    table = font["GSUB"].table
    indices = set()
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag == "aalt":
            indices.update(record.Feature.LookupListIndex)
    lines = []
    for index in sorted(indices):
        lookup = table.LookupList.Lookup[index]
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:
                kind, sub = sub.ExtensionLookupType, sub.ExtSubTable
            else:
                kind = lookup.LookupType
            if kind == 1:
                for glyph, out in sub.mapping.items():
                    lines.append("%s single %s" % (glyph, out))
            elif kind == 3:
                for glyph, outs in sub.alternates.items():
                    lines.append("%s alternate %s" % (glyph, ",".join(sorted(outs))))
            else:
                lines.append("lookup of type %d" % kind)
    return sorted(lines)


def dump_tables(font, ids):
    lines = []
    gdef = font["GDEF"].table if "GDEF" in font else None
    classes = gdef.GlyphClassDef.classDefs if gdef is not None and gdef.GlyphClassDef else {}
    for glyph, value in sorted(classes.items()):
        if value:
            lines.append("class %s %d" % (glyph, value))
    if gdef is not None and gdef.LigCaretList:
        carets = gdef.LigCaretList
        for glyph, ligature in zip(carets.Coverage.glyphs, carets.LigGlyph):
            lines.append("caret %s %s" % (glyph, ",".join(str(c.Coordinate) for c in ligature.CaretValue)))
    for name_id in ids:
        lines.append("name %d %s" % (name_id, names(font, name_id)))
    lines.append("head fontRevision %.5f" % font["head"].fontRevision)
    for tag, fields in (
        ("hhea", ("caretOffset", "caretSlopeRise", "caretSlopeRun", "ascent", "descent", "lineGap")),
        ("vhea", ("ascent", "descent", "lineGap")),
    ):
        if tag in font:
            lines.append(tag + " " + " ".join("%s=%d" % (f, getattr(font[tag], f)) for f in fields))
    os2 = font["OS/2"]
    fields = (
        "fsType usWeightClass usWidthClass sFamilyClass achVendID sTypoAscender sTypoDescender sTypoLineGap "
        "usWinAscent usWinDescent sxHeight sCapHeight ySubscriptXSize ySubscriptXOffset ySubscriptYSize "
        "ySubscriptYOffset ySuperscriptXSize ySuperscriptXOffset ySuperscriptYSize ySuperscriptYOffset "
        "yStrikeoutSize yStrikeoutPosition"
    ).split()
    for field in fields:
        lines.append("OS/2 %s=%s" % (field, getattr(os2, field, None)))
    panose = os2.panose
    lines.append("OS/2 panose=" + ",".join(str(getattr(panose, k)) for k in sorted(vars(panose))))
    for field in ("ulUnicodeRange1", "ulUnicodeRange2", "ulUnicodeRange3", "ulUnicodeRange4",
                  "ulCodePageRange1", "ulCodePageRange2"):
        lines.append("OS/2 %s=%08X" % (field, getattr(os2, field)))
    return lines


def main():
    if sys.argv[1] == "fealib":
        from fontTools.feaLib.builder import addOpenTypeFeaturesFromString

        base, fea, out = sys.argv[2:5]
        font = TTFont(base)
        addOpenTypeFeaturesFromString(font, open(fea, encoding="utf-8").read(), filename=fea)
        font.save(out)
        return
    kind, path = sys.argv[2:4]
    font = TTFont(path)
    if kind == "params":
        lines = dump_params(font)
    elif kind == "aalt":
        lines = dump_aalt(font)
    else:
        lines = dump_tables(font, [int(i) for i in sys.argv[4].split(",") if i])
    for line in lines:
        print(line)


if __name__ == "__main__":
    main()
