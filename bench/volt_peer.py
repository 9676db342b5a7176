"""The VOLT benchmark's peer and its text.

  volt_peer.py write FONT OUT   writes a VOLT project for FONT: a DEF_GLYPH per glyph (id, code point,
                                the GDEF type), a group per GDEF class, the pairs of the font's kern
                                feature as ADJUST_PAIR lookups of at most 200 first glyphs each, and its
                                mark-to-base attachments with their anchors, under latn/dflt.
  volt_peer.py time OUT         prints the median seconds (processor time, 5 rounds) of voltLib's parse
                                of that text, on its first line.
"""
import io
import sys
import time

from fontTools.ttLib import TTFont


def write(font_path, out_path):
    font = TTFont(font_path)
    order = font.getGlyphOrder()
    cmap = {}
    for code, name in font.getBestCmap().items():
        cmap.setdefault(name, code)
    classes = {}
    if "GDEF" in font and font["GDEF"].table.GlyphClassDef:
        classes = font["GDEF"].table.GlyphClassDef.classDefs
    names = {1: "BASE", 2: "LIGATURE", 3: "MARK", 4: "COMPONENT"}
    lines = []
    for gid, name in enumerate(order):
        text = 'DEF_GLYPH "%s" ID %d' % (name, gid)
        if name in cmap:
            text += " UNICODE %d" % cmap[name]
        if classes.get(name) in names:
            text += " TYPE " + names[classes[name]]
        lines.append(text + " END_GLYPH")
    pairs = []
    marks = []
    class_pairs = []
    gpos = font["GPOS"].table
    for lookup in gpos.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 9:
                sub = sub.ExtSubTable
            if sub.LookupType == 2 and sub.Format == 1:
                for first, ps in zip(sub.Coverage.glyphs, sub.PairSet):
                    for record in ps.PairValueRecord:
                        adv = getattr(record.Value1, "XAdvance", 0) or 0 if record.Value1 else 0
                        pairs.append((first, record.SecondGlyph, adv))
            elif sub.LookupType == 2 and sub.Format == 2:
                class_pairs.append(sub)
            elif sub.LookupType == 4:
                marks.append(sub)
    lookups = []
    body = []
    for start in range(0, len(pairs), 2000):
        chunk = pairs[start:start + 2000]
        firsts = sorted({p[0] for p in chunk})
        seconds = sorted({p[1] for p in chunk})
        fi = {g: i + 1 for i, g in enumerate(firsts)}
        si = {g: i + 1 for i, g in enumerate(seconds)}
        name = "kern\\%d" % (len(lookups) + 1)
        lookups.append(name)
        body.append('DEF_LOOKUP "%s" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR' % name)
        body.append("AS_POSITION")
        body.append("ADJUST_PAIR")
        body += [' FIRST GLYPH "%s"' % g for g in firsts]
        body += [' SECOND GLYPH "%s"' % g for g in seconds]
        body += [" %d %d BY POS ADV %d END_POS POS END_POS" % (fi[a], si[b], adv) for a, b, adv in chunk]
        body.append("END_ADJUST")
        body.append("END_POSITION")
    groups = []
    for n, sub in enumerate(class_pairs):
        covered = set(sub.Coverage.glyphs)
        first = {}
        for g in sub.Coverage.glyphs:
            first.setdefault(sub.ClassDef1.classDefs.get(g, 0), []).append(g)
        second = {}
        for g, c in sub.ClassDef2.classDefs.items():
            second.setdefault(c, []).append(g)
        firsts = sorted(first)
        seconds = sorted(c for c in second if c != 0)
        fi = {c: i + 1 for i, c in enumerate(firsts)}
        si = {c: i + 1 for i, c in enumerate(seconds)}
        for c in firsts:
            groups.append('DEF_GROUP "k%d_1_%d" ENUM %s END_ENUM END_GROUP'
                          % (n, c, " ".join('GLYPH "%s"' % g for g in sorted(first[c], key=order.index))))
        for c in seconds:
            groups.append('DEF_GROUP "k%d_2_%d" ENUM %s END_ENUM END_GROUP'
                          % (n, c, " ".join('GLYPH "%s"' % g for g in sorted(second[c], key=order.index))))
        name = "kern\\c%d" % (n + 1)
        lookups.append(name)
        body.append('DEF_LOOKUP "%s" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR' % name)
        body.append("AS_POSITION")
        body.append("ADJUST_PAIR")
        body += [' FIRST GROUP "k%d_1_%d"' % (n, c) for c in firsts]
        body += [' SECOND GROUP "k%d_2_%d"' % (n, c) for c in seconds]
        for c1 in firsts:
            for c2 in seconds:
                rec = sub.Class1Record[c1].Class2Record[c2]
                adv = getattr(rec.Value1, "XAdvance", 0) or 0 if rec.Value1 else 0
                if adv:
                    body.append(" %d %d BY POS ADV %d END_POS POS END_POS" % (fi[c1], si[c2], adv))
                    pairs.append((c1, c2, adv))
        body.append("END_ADJUST")
        body.append("END_POSITION")
    anchors = []
    for n, sub in enumerate(marks):
        name = "mark%d" % (n + 1)
        lookups.append(name)
        body.append('DEF_LOOKUP "%s" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR' % name)
        body.append("AS_POSITION")
        body.append("ATTACH " + " ".join('GLYPH "%s"' % g for g in sub.BaseCoverage.glyphs))
        body.append("TO " + " ".join('GLYPH "%s" AT ANCHOR "a%d_%d"' % (g, n, rec.Class)
                                     for g, rec in zip(sub.MarkCoverage.glyphs, sub.MarkArray.MarkRecord)))
        body.append("END_ATTACH")
        body.append("END_POSITION")
        for g, rec in zip(sub.MarkCoverage.glyphs, sub.MarkArray.MarkRecord):
            anchors.append('DEF_ANCHOR "MARK_a%d_%d" ON %d GLYPH %s COMPONENT 1 AT POS DX %d DY %d END_POS END_ANCHOR'
                           % (n, rec.Class, order.index(g), g, rec.MarkAnchor.XCoordinate, rec.MarkAnchor.YCoordinate))
        for g, rec in zip(sub.BaseCoverage.glyphs, sub.BaseArray.BaseRecord):
            for c, anchor in enumerate(rec.BaseAnchor):
                if anchor is not None:
                    anchors.append('DEF_ANCHOR "a%d_%d" ON %d GLYPH %s COMPONENT 1 AT POS DX %d DY %d END_POS END_ANCHOR'
                                   % (n, c, order.index(g), g, anchor.XCoordinate, anchor.YCoordinate))
    lines += groups
    lines.append('DEF_SCRIPT NAME "Latin" TAG "latn"')
    lines.append('DEF_LANGSYS NAME "Default" TAG "dflt"')
    lines.append('DEF_FEATURE NAME "Kerning" TAG "kern"')
    lines += ['LOOKUP "%s"' % l for l in lookups if l.startswith("kern")]
    lines.append("END_FEATURE")
    lines.append('DEF_FEATURE NAME "Mark" TAG "mark"')
    lines += ['LOOKUP "%s"' % l for l in lookups if l.startswith("mark")]
    lines.append("END_FEATURE")
    lines.append("END_LANGSYS")
    lines.append("END_SCRIPT")
    lines += body
    lines += anchors
    lines.append("END")
    with open(out_path, "w", encoding="utf-8", newline="") as f:
        f.write("\r\n".join(lines))
    print("pairs %d marks %d" % (len(pairs), len(marks)))


def time_parse(path):
    from fontTools.voltLib.parser import Parser
    text = open(path, encoding="utf-8").read()
    rounds = []
    for _ in range(5):
        start = time.process_time()
        Parser(io.StringIO(text)).parse()
        rounds.append(time.process_time() - start)
    print(sorted(rounds)[2])


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        time_parse(sys.argv[2])
