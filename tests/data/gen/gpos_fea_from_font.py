#!/usr/bin/python3
"""Writes the GPOS of a font as feature-file text, beside fea_from_font.py (which writes its GSUB), for
the tests that compile a real positioning layout with feaLib and with our compiler and compare the two.

  gpos_fea_from_font.py FONT OUT.fea [GDEF.fea]

The lookups, subtables, lookup flags, language systems and feature blocks are written as
fea_from_font.py writes them. The rules:
- single adjustments per glyph (format 1 as one class), pair adjustments as glyph pairs (format 1) and
  class pairs (format 2, class 0 of the first side as the covered glyphs of no class, pairs with no
  adjustment on either side left out), values as <x y xAdvance yAdvance>;
- cursive attachment with NULL anchors; mark attachment with one markClass per lookup, subtable and mark
  class ("@M<lookup>_<subtable>_<class>", declared before the lookup), base anchors that are NULL left
  out, and a ligature component without anchors written with a NULL anchor of the first mark class;
- a single, cursive or mark attachment lookup of several subtables as one lookup per subtable
  ("L<index>s<n>" after the first), each referenced where the lookup is: a feature file splits only
  pair and contextual lookups into subtables, and keeps a mark in one class per lookup;
- context and chained context positioning of every format as rules, as the GSUB's are written.
Device tables and contour points are dropped (anchors keep their coordinates); a subtable statement
stands only between two subtables of class pairs (glyph pairs go ahead of class pairs in either
compiler) and between the subtables of contextual lookups.
"""
import re
import sys

from fontTools.ttLib import TTFont

import fea_from_font
from fea_from_font import Dumper, glyph_list, name


def unwrap(lookup):
    kind = lookup.LookupType
    subtables = list(lookup.SubTable)
    if kind == 9:
        kind = subtables[0].ExtensionLookupType
        subtables = [s.ExtSubTable for s in subtables]
    return kind, subtables


def value_text(value):
    if value is None:
        return "<0 0 0 0>"
    return "<%d %d %d %d>" % tuple(getattr(value, f, 0) or 0 for f in
                                   ("XPlacement", "YPlacement", "XAdvance", "YAdvance"))


def is_zero(value):
    return value is None or not any(getattr(value, f, 0) for f in
                                    ("XPlacement", "YPlacement", "XAdvance", "YAdvance"))


def anchor_text(anchor):
    if anchor is None:
        return "<anchor NULL>"
    return "<anchor %d %d>" % (anchor.XCoordinate, anchor.YCoordinate)


class GPOSDumper(Dumper):
    def __init__(self, font):
        self.font = font
        self.order = font.getGlyphOrder()
        self.gsub = font["GPOS"].table
        self.gdef = font["GDEF"].table if "GDEF" in font else None
        self.lookups = self.gsub.LookupList.Lookup
        self.out = []
        self.declared = set()
        self.index = {g: i for i, g in enumerate(self.order)}

    def sorted_glyphs(self, glyphs):
        return sorted(glyphs, key=self.index.__getitem__)

    def called(self, index):
        kind, subtables = unwrap(self.lookups[index])
        result = []
        for st in subtables:
            if kind in (7, 8):
                for _, _, _, records in self.context_rules(kind, st):
                    result.extend(r.LookupListIndex for r in records)
        return result

    def context_rules(self, kind, st):
        fmt = st.Format
        if fmt == 3:
            # A coverage that lists a glyph twice is the class of its glyphs once.
            def unique(coverages):
                return [list(dict.fromkeys(c.glyphs)) for c in coverages]
            if kind == 7:
                return [([], unique(st.Coverage), [], st.PosLookupRecord)]
            return [(unique(st.BacktrackCoverage), unique(st.InputCoverage), unique(st.LookAheadCoverage),
                     st.PosLookupRecord)]
        rules = []
        coverage = st.Coverage.glyphs
        if fmt == 1:
            sets = st.PosRuleSet if kind == 7 else st.ChainPosRuleSet
            for first, rule_set in zip(coverage, sets):
                if rule_set is None:
                    continue
                for r in (rule_set.PosRule if kind == 7 else rule_set.ChainPosRule):
                    inputs = [[first]] + [[g] for g in r.Input]
                    if kind == 7:
                        rules.append(([], inputs, [], r.PosLookupRecord))
                    else:
                        rules.append(([[g] for g in r.Backtrack], inputs, [[g] for g in r.LookAhead],
                                      r.PosLookupRecord))
            return rules
        if kind == 7:
            sets, input_def, back_def, ahead_def = st.PosClassSet, st.ClassDef, None, None
        else:
            sets, input_def = st.ChainPosClassSet, st.InputClassDef
            back_def, ahead_def = st.BacktrackClassDef, st.LookAheadClassDef
        covered = set(coverage)
        for value, rule_set in enumerate(sets):
            if rule_set is None:
                continue
            first = [g for g in self.class_members(input_def, value, universe=coverage) if g in covered]
            if not first:
                continue
            for r in (rule_set.PosClassRule if kind == 7 else rule_set.ChainPosClassRule):
                inputs = [first] + [self.class_members(input_def, v) for v in (r.Class if kind == 7 else r.Input)]
                if kind == 7:
                    rules.append(([], inputs, [], r.PosLookupRecord))
                else:
                    rules.append(([self.class_members(back_def, v) for v in r.Backtrack], inputs,
                                  [self.class_members(ahead_def, v) for v in r.LookAhead], r.PosLookupRecord))
        return rules

    def rule_text(self, backtrack, inputs, lookahead, records):
        text = Dumper.rule_text(self, backtrack, inputs, lookahead, records)
        return "ignore pos" + text[len("ignore sub"):] if text.startswith("ignore sub") else "pos" + text[3:]

    def mark_class(self, index, sub, value):
        return "@M%d_%d_%d" % (index, sub, value)

    def mark_classes(self, index, kind, subtables):
        lines = []
        for n, st in enumerate(subtables):
            if kind not in (4, 5, 6):
                continue
            glyphs = st.MarkCoverage.glyphs if kind != 6 else st.Mark1Coverage.glyphs
            records = st.MarkArray.MarkRecord if kind != 6 else st.Mark1Array.MarkRecord
            for glyph, record in zip(glyphs, records):
                lines.append("markClass %s %s %s;" % (name(glyph), anchor_text(record.MarkAnchor),
                                                      self.mark_class(index, n, record.Class)))
        return lines

    def subtable_lines(self, kind, st, index=0, n=0):
        lines = []
        if kind == 1:
            glyphs = st.Coverage.glyphs
            if st.Format == 1:
                lines.append("pos %s %s;" % (glyph_list(glyphs), value_text(st.Value)))
            else:
                for g, v in zip(glyphs, st.Value):
                    lines.append("pos %s %s;" % (name(g), value_text(v)))
        elif kind == 2 and st.Format == 1:
            for first, pair_set in zip(st.Coverage.glyphs, st.PairSet):
                for r in pair_set.PairValueRecord:
                    if st.ValueFormat2 == 0:
                        lines.append("pos %s %s %s;" % (name(first), name(r.SecondGlyph), value_text(r.Value1)))
                    else:
                        lines.append("pos %s %s %s %s;" % (name(first), value_text(getattr(r, "Value1", None)),
                                                           name(r.SecondGlyph), value_text(r.Value2)))
        elif kind == 2:
            coverage = st.Coverage.glyphs
            covered = set(coverage)
            for c1, record in enumerate(st.Class1Record):
                firsts = [g for g in self.class_members(st.ClassDef1, c1, universe=coverage) if g in covered]
                if not firsts:
                    continue
                for c2, pair in enumerate(record.Class2Record):
                    v1, v2 = getattr(pair, "Value1", None), getattr(pair, "Value2", None)
                    if is_zero(v1) and is_zero(v2):
                        continue
                    seconds = self.class_members(st.ClassDef2, c2)
                    if not seconds:
                        continue
                    if st.ValueFormat2 == 0:
                        lines.append("pos %s %s %s;" % (glyph_list(firsts), glyph_list(seconds), value_text(v1)))
                    else:
                        lines.append("pos %s %s %s %s;" % (glyph_list(firsts), value_text(v1), glyph_list(seconds),
                                                           value_text(v2)))
        elif kind == 3:
            for g, record in zip(st.Coverage.glyphs, st.EntryExitRecord):
                if record.EntryAnchor is None and record.ExitAnchor is None:
                    continue
                lines.append("pos cursive %s %s %s;" % (name(g), anchor_text(record.EntryAnchor),
                                                        anchor_text(record.ExitAnchor)))
        elif kind in (4, 6):
            bases = st.BaseCoverage.glyphs if kind == 4 else st.Mark2Coverage.glyphs
            records = st.BaseArray.BaseRecord if kind == 4 else st.Mark2Array.Mark2Record
            for g, record in zip(bases, records):
                anchors = record.BaseAnchor if kind == 4 else record.Mark2Anchor
                parts = ["%s mark %s" % (anchor_text(a), self.mark_class(index, n, c))
                         for c, a in enumerate(anchors) if a is not None]
                if parts:
                    lines.append("pos %s %s %s;" % ("base" if kind == 4 else "mark", name(g), " ".join(parts)))
        elif kind == 5:
            for g, attach in zip(st.LigatureCoverage.glyphs, st.LigatureArray.LigatureAttach):
                components = []
                for component in attach.ComponentRecord:
                    parts = ["%s mark %s" % (anchor_text(a), self.mark_class(index, n, c))
                             for c, a in enumerate(component.LigatureAnchor) if a is not None]
                    components.append(" ".join(parts) or "<anchor NULL> mark %s" % self.mark_class(index, n, 0))
                lines.append("pos ligature %s %s;" % (name(g), " ligComponent ".join(components)))
        elif kind in (7, 8):
            for backtrack, inputs, lookahead, records in self.context_rules(kind, st):
                lines.append(self.rule_text(backtrack, inputs, lookahead, records))
        return lines

    def declare(self, index, stack=()):
        if index in self.declared or index in stack:
            return
        for called in self.called(index):
            if called not in self.declared and called not in self.featured:
                self.declare(called, stack + (index,))
        self.declared.add(index)
        kind, subtables = unwrap(self.lookups[index])
        self.out.extend(self.mark_classes(index, kind, subtables))
        if kind in (1, 3, 4, 5, 6) and len(subtables) > 1:
            # A feature file splits only pair and contextual lookups into subtables (and keeps a mark
            # glyph in one mark class per lookup): each subtable becomes a lookup of its own,
            # referenced wherever the lookup is.
            names = ["L%d" % index] + ["L%ds%d" % (index, n) for n in range(1, len(subtables))]
            self.split[index] = names
            for n, (label, st) in enumerate(zip(names, subtables)):
                self.out.append("lookup %s {" % label)
                self.out.append("  " + self.flag_text(self.lookups[index]))
                self.out.extend("  " + line for line in self.subtable_lines(kind, st, index, n))
                self.out.append("} %s;" % label)
            return
        self.out.append("lookup L%d {" % index)
        self.out.append("  " + self.flag_text(self.lookups[index]))
        written = False
        for n, st in enumerate(subtables):
            lines = self.subtable_lines(kind, st, index, n)
            # A subtable left without rules (its pairs all without adjustment) gets no break, and only
            # class pairs are split: glyph pairs go ahead of them whatever the breaks, and feaLib ends a
            # class-pair subtable after its first pair when a break follows glyph pairs.
            if lines and written and (kind != 2 or st.Format == 2):
                self.out.append("  subtable;")
            written = written or (bool(lines) and (kind != 2 or st.Format == 2))
            self.out.extend("  " + line for line in lines)
        self.out.append("} L%d;" % index)

    def dump(self):
        self.split = {}
        lines = Dumper.dump(self).split("\n")
        pattern = re.compile(r"lookup L(\d+)(?=[ ;])")
        for i, line in enumerate(lines):
            feature = line.startswith("feature ")
            if not feature and not line.startswith("  pos ") and not line.startswith("  ignore pos "):
                continue
            # A feature lists every part of a split lookup; a rule calls them one after the other.
            join = "; " if feature else " "
            lines[i] = pattern.sub(lambda m: join.join("lookup " + n for n in self.split.get(
                int(m.group(1)), ["L" + m.group(1)])), line)
        return "\n".join(lines)


def main():
    font = TTFont(sys.argv[1])
    dumper = GPOSDumper(font)
    with open(sys.argv[2], "w") as out:
        out.write(dumper.dump())
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w") as out:
            out.write(dumper.gdef_text())


if __name__ == "__main__":
    fea_from_font.unwrap = unwrap
    main()
