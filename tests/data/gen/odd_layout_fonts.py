#!/usr/bin/python3
"""Small fonts whose GPOS and GDEF hold records that are legal but rare, made by fontTools when a test runs
(nothing binary is kept), and the judge of such a font written back.

    odd_layout_fonts.py emptyset OUT    six GDEF mark glyph sets, three of them empty (1, 3 and 5); three
                                        mark-to-base lookups with UseMarkFilteringSet: on "a" through set
                                        1, on "b" through set 4 (both marks), on "c" through set 5. Marks
                                        on "a" and "c" stay where they are.
    odd_layout_fonts.py classzero OUT   a variable font (wght 400 to 900) whose PairPosFormat2 subtable
                                        gives values to Class2 0, the glyphs its ClassDef2 leaves out
                                        ("c"): after "a" an XAdvance of 0 with a variation device (-20 at
                                        wght 900), after "b" -30; before "x" (class 1) -50 and -60.
    odd_layout_fonts.py pairsets OUT    a kerning lookup of two subtables: a PairPosFormat1 whose
                                        PairSetCount (2) exceeds its coverage ("a" alone; a b -40), then
                                        a class pair of "c" (c b -20).
    odd_layout_fonts.py ligature OUT    "f f i i" and "f f i" become the ligature f_f_i, whose
                                        LigatureAttach record has 3 components, on the last one the
                                        anchor (33, 333) of the marks above.
    odd_layout_fonts.py judge ORIGINAL WRITTEN TEXT [VARIATIONS...]
                                        prints "ots ok" (or "ots failed TEXT"), then "records same" or the
                                        first record that differs (the GDEF mark glyph sets in order, each
                                        lookup's flag and set index, and every pair value, mark-to-base and
                                        mark-to-ligature anchor at glyph level, with its variation delta
                                        at the axes' maximum, as fontTools reads them), then "shape same N"
                                        when hb-shape draws TEXT alike at each variation setting given
                                        ("wght=900") and the default, N settings in all.
"""
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables

from make_sfnt_import_fixtures import box

MARKS = ["acutecomb", "gravecomb", "dotbelowcomb"]


def base_font(axes=()):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "a", "b", "c", "x", "f", "i", "f_f_i"] + MARKS
    fb.setupGlyphOrder(order)
    cmap = {ord(n): n for n in order if len(n) == 1}
    cmap.update({0x301: "acutecomb", 0x300: "gravecomb", 0x323: "dotbelowcomb"})
    fb.setupCharacterMap(cmap)
    glyphs = {n: box(40, 0, 460, 700) for n in order}
    glyphs["f_f_i"] = box(40, 0, 1460, 700)
    glyphs.update({m: box(-300, 560, -100, 720) for m in MARKS})
    fb.setupGlyf(glyphs)
    metrics = {n: (500, 40) for n in order}
    metrics["f_f_i"] = (1500, 40)
    metrics.update({m: (0, -300) for m in MARKS})
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Odd Layout", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    if axes:
        fb.setupFvar(axes=[(tag, lo, mid, hi, tag) for tag, lo, mid, hi in axes], instances=[])
    return fb.font


GDEF_CLASSES = "table GDEF { GlyphClassDef [a b c x f i], [f_f_i], [%s], ; } GDEF;" % " ".join(MARKS)


def coverage(glyphs):
    c = otTables.Coverage()
    c.glyphs = list(glyphs)
    return c


def emptyset():
    font = base_font()
    addOpenTypeFeaturesFromString(font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
markClass [acutecomb gravecomb] <anchor 0 0> @TOP;
lookup OnA { lookupflag UseMarkFilteringSet [acutecomb]; pos base a <anchor 250 700> mark @TOP; } OnA;
lookup OnB { lookupflag UseMarkFilteringSet [gravecomb]; pos base b <anchor 260 710> mark @TOP; } OnB;
lookup OnC { lookupflag UseMarkFilteringSet [acutecomb gravecomb]; pos base c <anchor 270 720> mark @TOP; } OnC;
feature mark { lookup OnA; lookup OnB; lookup OnC; } mark;
""" + GDEF_CLASSES)
    sets = [["acutecomb"], [], ["gravecomb"], [], ["acutecomb", "gravecomb"], []]
    font["GDEF"].table.MarkGlyphSetsDef.Coverage = [coverage(s) for s in sets]
    font["GDEF"].table.MarkGlyphSetsDef.MarkSetCount = len(sets)
    for lookup, index in zip(font["GPOS"].table.LookupList.Lookup, (1, 4, 5)):
        lookup.MarkFilteringSet = index
    return font


def classzero():
    font = base_font(axes=[("wght", 400, 400, 900)])
    addOpenTypeFeaturesFromString(font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
@FIRST_A = [a];
@FIRST_B = [b];
@SECOND_X = [x];
@SECOND_C = [c];
feature kern {
  pos @FIRST_A @SECOND_X -50;
  pos @FIRST_B @SECOND_X -60;
  pos @FIRST_A @SECOND_C (wght=400:0 wght=900:-20);
  pos @FIRST_B @SECOND_C -30;
} kern;
""" + GDEF_CLASSES)
    (subtable,) = font["GPOS"].table.LookupList.Lookup[0].SubTable
    assert subtable.Format == 2
    # "c" leaves ClassDef2: its values move to Class2 0, and its class, the last, goes.
    c_class = subtable.ClassDef2.classDefs.pop("c")
    assert c_class == subtable.Class2Count - 1
    for record in subtable.Class1Record:
        record.Class2Record[0] = record.Class2Record.pop(c_class)
    subtable.Class2Count -= 1
    return font


def pairsets():
    font = base_font()
    addOpenTypeFeaturesFromString(font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
@FIRST_C = [c];
@SECOND_B = [b];
feature kern { pos a b -40; pos @FIRST_C @SECOND_B -20; } kern;
""" + GDEF_CLASSES)
    first, second = font["GPOS"].table.LookupList.Lookup[0].SubTable
    assert first.Format == 1 and first.Coverage.glyphs == ["a"] and second.Format == 2
    # A second pair set that no covered glyph reaches.
    first.PairSet.append(first.PairSet[0])
    first.PairSetCount = 2
    return font


def ligature():
    font = base_font()
    addOpenTypeFeaturesFromString(font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
markClass acutecomb <anchor 0 0> @TOP;
markClass dotbelowcomb <anchor 0 0> @BOTTOM;
feature liga { sub f f i i by f_f_i; sub f f i by f_f_i; } liga;
feature mark {
  pos ligature f_f_i <anchor 100 700> mark @TOP <anchor 110 -10> mark @BOTTOM
    ligComponent <anchor 600 700> mark @TOP <anchor NULL> mark @BOTTOM
    ligComponent <anchor 33 333> mark @TOP <anchor NULL> mark @BOTTOM;
} mark;
""" + GDEF_CLASSES)
    return font


def value(v, instancer):
    if v is None:
        return [0] * 4
    out = [getattr(v, f, 0) or 0 for f in ("XPlacement", "YPlacement", "XAdvance", "YAdvance")]
    for f in ("XPlaDevice", "YPlaDevice", "XAdvDevice", "YAdvDevice"):
        device = getattr(v, f, None)
        if device is not None and device.DeltaFormat == 0x8000:
            out.append((f, instancer[(device.StartSize << 16) + device.EndSize]))
    return out


def anchor(a):
    return None if a is None else [a.XCoordinate, a.YCoordinate]


def pair_records(st, order, instancer):
    """"FIRST SECOND" -> both values, for the pairs whose values are not all zero."""
    cells = []
    if st.Format == 1:
        for g, ps in zip(st.Coverage.glyphs, st.PairSet):
            cells.extend((g, r.SecondGlyph, r) for r in ps.PairValueRecord)
    else:
        defs1 = st.ClassDef1.classDefs if st.ClassDef1 else {}
        defs2 = st.ClassDef2.classDefs if st.ClassDef2 else {}
        for g in st.Coverage.glyphs:
            row = st.Class1Record[defs1.get(g, 0)].Class2Record
            cells.extend((g, s, row[defs2.get(s, 0)]) for s in order)
    out = {}
    for g, s, r in cells:
        values = [value(getattr(r, "Value1", None), instancer), value(getattr(r, "Value2", None), instancer)]
        if values != [[0] * 4, [0] * 4]:
            out[g + " " + s] = values
    return out


def attachment_records(kind, st):
    cover = {g: (r.Class, anchor(r.MarkAnchor)) for g, r in zip(st.MarkCoverage.glyphs, st.MarkArray.MarkRecord)}
    out = {"marks": cover}
    if kind == 4:
        for b, rec in zip(st.BaseCoverage.glyphs, st.BaseArray.BaseRecord):
            out[b] = [anchor(a) for a in rec.BaseAnchor]
    else:
        for b, rec in zip(st.LigatureCoverage.glyphs, st.LigatureArray.LigatureAttach):
            out[b] = [[anchor(a) for a in cr.LigatureAnchor] for cr in rec.ComponentRecord]
    return out


def records(font):
    from fontTools.varLib.varStore import VarStoreInstancer

    gdef = font["GDEF"].table if "GDEF" in font else None
    out = {"sets": None, "lookups": []}
    # A MarkGlyphSetsDef without sets says what a missing one says.
    if gdef is not None and getattr(gdef, "MarkGlyphSetsDef", None) is not None:
        out["sets"] = [list(c.glyphs) for c in gdef.MarkGlyphSetsDef.Coverage] or None
    store = getattr(gdef, "VarStore", None) if gdef is not None else None
    axes = font["fvar"].axes if "fvar" in font else []
    instancer = VarStoreInstancer(store, axes, {a.axisTag: 1.0 for a in axes})
    order = font.getGlyphOrder()
    for lookup in font["GPOS"].table.LookupList.Lookup:
        entry = {"type": lookup.LookupType, "flag": lookup.LookupFlag,
                 "set": lookup.MarkFilteringSet if lookup.LookupFlag & 0x10 else None, "subtables": []}
        for st in lookup.SubTable:
            if lookup.LookupType == 2:
                entry["subtables"].append(pair_records(st, order, instancer))
            elif lookup.LookupType in (4, 5):
                entry["subtables"].append(attachment_records(lookup.LookupType, st))
        out["lookups"].append(entry)
    return out


def first_difference(a, b, path=""):
    if isinstance(a, dict) and isinstance(b, dict):
        for k in sorted(set(a) | set(b), key=str):
            d = first_difference(a.get(k), b.get(k), path + "/" + str(k))
            if d:
                return d
        return None
    if isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, "%s[%d]" % (path, i))
            if d:
                return d
        return None
    return None if a == b else "%s: %r | %r" % (path, a, b)


def shape(path, text, options):
    return subprocess.run(["hb-shape", "--no-glyph-names", *options, path, text], capture_output=True,
                          text=True).stdout.strip()


def judge(original, written, text, variations):
    run = subprocess.run(["ots-sanitize", written], capture_output=True, text=True)
    print("ots ok" if run.returncode == 0 else "ots failed " + (run.stdout + run.stderr).replace("\n", " "))
    diff = first_difference(records(TTFont(original)), records(TTFont(written)))
    print("records differ " + diff if diff else "records same")
    settings = [[]] + [["--variations=" + v] for v in variations]
    for options in settings:
        theirs, ours = shape(original, text, options), shape(written, text, options)
        if theirs != ours:
            print("shape differs %s: %s | %s" % (" ".join(options), theirs, ours))
            return
    print("shape same %d" % len(settings))


if __name__ == "__main__":
    if sys.argv[1] == "judge":
        judge(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        made = {"emptyset": emptyset, "classzero": classzero, "pairsets": pairsets, "ligature": ligature}
        made[sys.argv[1]]().save(sys.argv[2])
