"""UFO packages made from a real font when a test runs (nothing of them is kept in the tree).

    make_ufo.py FONT OUT 3    a UFO 3 package written by ufoLib2
    make_ufo.py FONT OUT 2    a UFO 2 package written by fontTools' ufoLib.UFOWriter(formatVersion=2)

What goes in, from the font as fontTools reads it:
- the glyphs in the font's glyph order, each drawn from the glyph set into the glyph's point pen
  (TrueType quadratic or CFF cubic outlines, components kept), its advance from hmtx and its code points
  from the best cmap;
- fontinfo from head, hhea, OS/2, post and the name table, with localized names: every Windows name
  record in another language than US English, and German and French family and style names added;
- anchors from the GPOS mark, mkmk and curs lookups of the main script (arab for an Arabic font, else
  latn, else DFLT; anchors carry no script, so the other scripts' lookups, which may place the same
  marks otherwise, are left out) named as ufo2ft reads them back: the base side "NAME", the mark side
  "_NAME", ligature component k (0-based) "NAME_<k + 1>", cursive "entry" and "exit";
- groups and kerning from the PairPos lookups of the kern feature (summed over lookups, the first
  subtable that covers a first glyph deciding for it, as a shaper applies them): glyph pairs for the
  glyph-pair subtables, class pairs for the class subtables, the right-hand classes split where the
  subtables' classes overlap so that no glyph is in two groups of a side;
- lib: public.glyphOrder and public.openTypeCategories (from GDEF).
The second side of a PairPos value record and anything but its x advance are not kept: the fonts used
carry neither.
"""
import datetime
import sys
from collections import defaultdict

from fontTools.ttLib import TTFont

NAME_KEYS = {
    0: "copyright",
    3: "openTypeNameUniqueID",
    5: "openTypeNameVersion",
    6: "postscriptFontName",
    7: "trademark",
    8: "openTypeNameManufacturer",
    9: "openTypeNameDesigner",
    10: "openTypeNameDescription",
    11: "openTypeNameManufacturerURL",
    12: "openTypeNameDesignerURL",
    13: "openTypeNameLicense",
    14: "openTypeNameLicenseURL",
    19: "openTypeNameSampleText",
}
OS2_SELECTION_BITS = (1, 2, 3, 4, 7, 8, 9)
OS2_TYPE_BITS = (0, 1, 2, 3, 8, 9)
ADDED_LOCALIZED = [(1031, 1, "Deutsche Probe"), (1031, 2, "Normal"), (1036, 1, "Essai"), (1036, 2, "Normal")]


def bits(value, allowed):
    return [b for b in allowed if value & (1 << b)]


def bit_list(words, width):
    found = []
    for i, word in enumerate(words):
        for b in range(32):
            if word & (1 << b) and i * 32 + b < width:
                found.append(i * 32 + b)
    return found


def english_name(font, name_id):
    rec = font["name"].getName(name_id, 3, 1, 0x409)
    if rec is None:
        rec = font["name"].getName(name_id, 1, 0, 0)
    return rec.toUnicode() if rec is not None else None


def font_info(font):
    info = {}
    head, hhea, os2, post = font["head"], font["hhea"], font["OS/2"], font["post"]
    family = english_name(font, 16) or english_name(font, 1)
    style = english_name(font, 17) or english_name(font, 2)
    info["familyName"] = family
    info["styleName"] = style
    info["styleMapFamilyName"] = english_name(font, 1)
    style_map = (english_name(font, 2) or "").lower()
    if style_map in ("regular", "italic", "bold", "bold italic"):
        info["styleMapStyleName"] = style_map
    major = int(head.fontRevision)
    info["versionMajor"] = major
    info["versionMinor"] = int(round((head.fontRevision - major) * 1000))
    for name_id, key in NAME_KEYS.items():
        text = english_name(font, name_id)
        if text:
            info[key] = text
    info["unitsPerEm"] = head.unitsPerEm
    info["ascender"] = hhea.ascent
    info["descender"] = hhea.descent
    if os2.version >= 2:
        info["xHeight"] = os2.sxHeight
        info["capHeight"] = os2.sCapHeight
    info["italicAngle"] = post.italicAngle
    created = head.created
    stamp = datetime.datetime(1904, 1, 1) + datetime.timedelta(seconds=created)
    info["openTypeHeadCreated"] = stamp.strftime("%Y/%m/%d %H:%M:%S")
    info["openTypeHeadLowestRecPPEM"] = head.lowestRecPPEM
    info["openTypeHeadFlags"] = bits(head.flags, range(15))
    info["openTypeHheaAscender"] = hhea.ascent
    info["openTypeHheaDescender"] = hhea.descent
    info["openTypeHheaLineGap"] = hhea.lineGap
    info["openTypeHheaCaretSlopeRise"] = hhea.caretSlopeRise
    info["openTypeHheaCaretSlopeRun"] = hhea.caretSlopeRun
    info["openTypeHheaCaretOffset"] = hhea.caretOffset
    info["openTypeOS2WidthClass"] = os2.usWidthClass
    info["openTypeOS2WeightClass"] = os2.usWeightClass
    info["openTypeOS2Selection"] = bits(os2.fsSelection, OS2_SELECTION_BITS)
    info["openTypeOS2VendorID"] = os2.achVendID.rstrip()
    p = os2.panose
    info["openTypeOS2Panose"] = [p.bFamilyType, p.bSerifStyle, p.bWeight, p.bProportion, p.bContrast,
                                 p.bStrokeVariation, p.bArmStyle, p.bLetterForm, p.bMidline, p.bXHeight]
    info["openTypeOS2FamilyClass"] = [os2.sFamilyClass >> 8, os2.sFamilyClass & 0xFF]
    info["openTypeOS2UnicodeRanges"] = bit_list(
        [os2.ulUnicodeRange1, os2.ulUnicodeRange2, os2.ulUnicodeRange3, os2.ulUnicodeRange4], 123)
    if os2.version >= 1:
        info["openTypeOS2CodePageRanges"] = bit_list([os2.ulCodePageRange1, os2.ulCodePageRange2], 64)
    info["openTypeOS2TypoAscender"] = os2.sTypoAscender
    info["openTypeOS2TypoDescender"] = os2.sTypoDescender
    info["openTypeOS2TypoLineGap"] = os2.sTypoLineGap
    info["openTypeOS2WinAscent"] = os2.usWinAscent
    info["openTypeOS2WinDescent"] = os2.usWinDescent
    info["openTypeOS2Type"] = bits(os2.fsType, OS2_TYPE_BITS)
    info["openTypeOS2SubscriptXSize"] = os2.ySubscriptXSize
    info["openTypeOS2SubscriptYSize"] = os2.ySubscriptYSize
    info["openTypeOS2SubscriptXOffset"] = os2.ySubscriptXOffset
    info["openTypeOS2SubscriptYOffset"] = os2.ySubscriptYOffset
    info["openTypeOS2SuperscriptXSize"] = os2.ySuperscriptXSize
    info["openTypeOS2SuperscriptYSize"] = os2.ySuperscriptYSize
    info["openTypeOS2SuperscriptXOffset"] = os2.ySuperscriptXOffset
    info["openTypeOS2SuperscriptYOffset"] = os2.ySuperscriptYOffset
    info["openTypeOS2StrikeoutSize"] = os2.yStrikeoutSize
    info["openTypeOS2StrikeoutPosition"] = os2.yStrikeoutPosition
    info["postscriptUnderlineThickness"] = post.underlineThickness
    info["postscriptUnderlinePosition"] = post.underlinePosition
    records = []
    for rec in font["name"].names:
        if rec.platformID == 3 and rec.langID != 0x409:
            records.append({"nameID": rec.nameID, "platformID": 3, "encodingID": rec.platEncID,
                            "languageID": rec.langID, "string": rec.toUnicode()})
    for lang, name_id, text in ADDED_LOCALIZED:
        records.append({"nameID": name_id, "platformID": 3, "encodingID": 1, "languageID": lang,
                        "string": text})
    info["openTypeNameRecords"] = records
    return info


def real_subtables(lookup):
    for sub in lookup.SubTable:
        if lookup.LookupType == 9:
            yield sub.ExtSubTable.LookupType, sub.ExtSubTable
        else:
            yield lookup.LookupType, sub


def feature_lookups(gpos, tags):
    found = set()
    for rec in gpos.FeatureList.FeatureRecord:
        if rec.FeatureTag in tags:
            found.update(rec.Feature.LookupListIndex)
    return sorted(found)


def main_script_lookups(font, tags):
    """The lookups of the features tagged tags in the default language system of the font's main
    script: arab for a font of more Arabic than Latin letters, else latn, else DFLT (the lookups of
    every script without either)."""
    gpos = font["GPOS"].table
    scripts = {rec.ScriptTag: rec.Script for rec in gpos.ScriptList.ScriptRecord}
    codes = font.getBestCmap()
    arabic = sum(0x600 <= c <= 0x6FF for c in codes) > sum(0x41 <= c <= 0x24F for c in codes)
    order = (["arab"] if arabic else []) + ["latn", "DFLT"]
    chosen = next((tag for tag in order if tag in scripts), None)
    if chosen is None or scripts[chosen].DefaultLangSys is None:
        return sorted({i for rec in gpos.FeatureList.FeatureRecord if rec.FeatureTag in tags
                       for i in rec.Feature.LookupListIndex})
    found = set()
    for index in scripts[chosen].DefaultLangSys.FeatureIndex:
        rec = gpos.FeatureList.FeatureRecord[index]
        if rec.FeatureTag in tags:
            found.update(rec.Feature.LookupListIndex)
    return sorted(found)


def collect_anchors(font):
    """Anchors by glyph: name -> (x, y), the first of a name kept."""
    anchors = defaultdict(dict)
    if "GPOS" not in font:
        return anchors
    gpos = font["GPOS"].table

    def put(glyph, name, anchor):
        if anchor is not None and name not in anchors[glyph]:
            anchors[glyph][name] = (anchor.XCoordinate, anchor.YCoordinate)

    for li in main_script_lookups(font, {"mark", "mkmk", "curs"}):
        for si, (kind, sub) in enumerate(real_subtables(gpos.LookupList.Lookup[li])):
            base_name = "L%dS%dC%%d" % (li, si)
            if kind == 3:
                for glyph, rec in zip(sub.Coverage.glyphs, sub.EntryExitRecord):
                    put(glyph, "entry", rec.EntryAnchor)
                    put(glyph, "exit", rec.ExitAnchor)
            elif kind in (4, 5, 6):
                marks = sub.Mark1Coverage.glyphs if kind == 6 else sub.MarkCoverage.glyphs
                mark_array = sub.Mark1Array if kind == 6 else sub.MarkArray
                for glyph, rec in zip(marks, mark_array.MarkRecord):
                    put(glyph, "_" + base_name % rec.Class, rec.MarkAnchor)
                if kind == 4:
                    for glyph, rec in zip(sub.BaseCoverage.glyphs, sub.BaseArray.BaseRecord):
                        for c, anchor in enumerate(rec.BaseAnchor):
                            put(glyph, base_name % c, anchor)
                elif kind == 6:
                    for glyph, rec in zip(sub.Mark2Coverage.glyphs, sub.Mark2Array.Mark2Record):
                        for c, anchor in enumerate(rec.Mark2Anchor):
                            put(glyph, base_name % c, anchor)
                else:
                    for glyph, lig in zip(sub.LigatureCoverage.glyphs, sub.LigatureArray.LigatureAttach):
                        for k, comp in enumerate(lig.ComponentRecord):
                            for c, anchor in enumerate(comp.LigatureAnchor):
                                put(glyph, (base_name % c) + "_%d" % (k + 1), anchor)
    return anchors


def collect_kerning(font, glyph_order):
    """Groups (kern1 list, kern2 list of glyph lists) and the pairs: ("g"|1|2, left, right) -> value."""
    if "GPOS" not in font:
        return [], [], {}, set(), set()
    gpos = font["GPOS"].table
    lookups = []
    for li in feature_lookups(gpos, {"kern"}):
        subs = [sub for kind, sub in real_subtables(gpos.LookupList.Lookup[li]) if kind == 2]
        if subs:
            lookups.append(subs)

    def class1_of(sub, glyph):
        return sub.ClassDef1.classDefs.get(glyph, 0) if sub.ClassDef1 else 0

    def class2_of(sub, glyph):
        return sub.ClassDef2.classDefs.get(glyph, 0) if sub.ClassDef2 else 0

    def x_advance(record):
        value = record.Value1 if record is not None else None
        return getattr(value, "XAdvance", 0) or 0 if value is not None else 0

    # For each lookup: the class subtable owning each first glyph, and the glyph-pair values a first
    # glyph meets before that (a later glyph-pair subtable behind an owning class subtable never applies).
    owners = []
    glyph_pairs = []
    for subs in lookups:
        owner = {}
        pairs = {}
        for sub in subs:
            covered = sub.Coverage.glyphs
            if sub.Format == 1:
                for left, pair_set in zip(covered, sub.PairSet):
                    if left in owner:
                        continue
                    for rec in pair_set.PairValueRecord:
                        pairs.setdefault((left, rec.SecondGlyph), x_advance(rec))
            else:
                for left in covered:
                    owner.setdefault(left, sub)
        owners.append(owner)
        glyph_pairs.append(pairs)

    def class_value(index, left, right):
        sub = owners[index].get(left)
        if sub is None:
            return 0
        rec = sub.Class1Record[class1_of(sub, left)].Class2Record[class2_of(sub, right)]
        return x_advance(rec)

    def value(index, left, right):
        pair = glyph_pairs[index].get((left, right))
        return pair if pair is not None else class_value(index, left, right)

    class_subs = []
    for subs in lookups:
        class_subs.extend(sub for sub in subs if sub.Format == 2)
    # The sides split into the coarsest classes on which every class subtable agrees.
    left_sig = defaultdict(list)
    for glyph in glyph_order:
        sig = tuple((id(o[glyph]), class1_of(o[glyph], glyph)) if glyph in o else None for o in owners)
        if any(s is not None for s in sig):
            left_sig[sig].append(glyph)
    right_sig = defaultdict(list)
    for glyph in glyph_order:
        right_sig[tuple(class2_of(sub, glyph) for sub in class_subs)].append(glyph)
    kern1 = list(left_sig.values())
    kern2 = list(right_sig.values())
    kerning = {}
    for i, lefts in enumerate(kern1):
        for j, rights in enumerate(kern2):
            total = sum(class_value(n, lefts[0], rights[0]) for n in range(len(lookups)))
            if total:
                kerning[(1, i, j)] = total
    for n in range(len(lookups)):
        for (left, right) in glyph_pairs[n]:
            total = sum(value(m, left, right) for m in range(len(lookups)))
            kerning[("g", left, right)] = total
    # Groups that no pair names are left out.
    used1 = {k[1] for k in kerning if k[0] == 1}
    used2 = {k[2] for k in kerning if k[0] == 1}
    return kern1, kern2, kerning, used1, used2


def categories(font):
    if "GDEF" not in font or font["GDEF"].table.GlyphClassDef is None:
        return {}
    names = {1: "base", 2: "ligature", 3: "mark", 4: "component"}
    return {g: names[c] for g, c in font["GDEF"].table.GlyphClassDef.classDefs.items() if c in names}


def main():
    source, out, version = sys.argv[1], sys.argv[2], int(sys.argv[3])
    font = TTFont(source)
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    cmap = defaultdict(list)
    for code, name in sorted(font.getBestCmap().items()):
        cmap[name].append(code)
    hmtx = font["hmtx"]
    anchors = collect_anchors(font)
    kern1, kern2, pairs, used1, used2 = collect_kerning(font, order)
    if version == 3:
        group1 = {i: "public.kern1.K%d" % i for i in used1}
        group2 = {j: "public.kern2.K%d" % j for j in used2}
    else:
        group1 = {i: "@MMK_L_K%d" % i for i in used1}
        group2 = {j: "@MMK_R_K%d" % j for j in used2}
    groups = {group1[i]: kern1[i] for i in sorted(used1)}
    groups.update({group2[j]: kern2[j] for j in sorted(used2)})
    kerning = {}
    for key, v in pairs.items():
        if key[0] == "g":
            kerning.setdefault(key[1], {})[key[2]] = v
        else:
            kerning.setdefault(group1[key[1]], {})[group2[key[2]]] = v
    lib = {"public.glyphOrder": list(order)}
    cats = categories(font)
    if cats:
        lib["public.openTypeCategories"] = cats
    info = font_info(font)
    if version == 3:
        import ufoLib2

        ufo = ufoLib2.Font()
        for key, v in info.items():
            setattr(ufo.info, key, v)
        for name in order:
            glyph = ufo.newGlyph(name)
            glyph.width = hmtx[name][0]
            glyph.unicodes = cmap.get(name, [])
            glyph_set[name].draw(glyph.getPen())
            for anchor_name, (x, y) in anchors.get(name, {}).items():
                glyph.appendAnchor({"name": anchor_name, "x": x, "y": y})
        ufo.groups.update(groups)
        ufo.kerning.update({(l, r): v for l, rights in kerning.items() for r, v in rights.items()})
        ufo.lib.update(lib)
        ufo.save(out, overwrite=True)
    else:
        from fontTools.pens.pointPen import SegmentToPointPen
        from fontTools.ufoLib import UFOWriter

        class Info:
            pass

        class Glyph:
            pass

        writer = UFOWriter(out, formatVersion=2)
        info_object = Info()
        for key, v in info.items():
            setattr(info_object, key, v)
        writer.writeInfo(info_object)
        glyphs = writer.getGlyphSet()
        for name in order:
            glyph = Glyph()
            glyph.width = hmtx[name][0]
            glyph.unicodes = cmap.get(name, [])
            glyph.anchors = [{"name": n, "x": x, "y": y} for n, (x, y) in anchors.get(name, {}).items()]

            def draw(point_pen, name=name):
                glyph_set[name].draw(SegmentToPointPen(point_pen))

            glyphs.writeGlyph(name, glyph, draw)
        glyphs.writeContents()
        writer.writeGroups(groups)
        writer.writeKerning({(l, r): v for l, rights in kerning.items() for r, v in rights.items()})
        writer.writeLib(lib)
        writer.close()


if __name__ == "__main__":
    main()
