#!/usr/bin/python3
"""Writes the GSUB of a font as feature-file text, for the tests that compile a real layout with feaLib and
with our compiler and compare the two.

  fea_from_font.py FONT OUT.fea [GDEF.fea]

The text uses lookup blocks, lookupflag, subtable, the substitution rules, languagesystem and feature
blocks of script, language ... exclude_dflt and lookup references:
- one named lookup block per lookup ("L<index>"), in LookupList order but for lookups that only other
  lookups call, which come right before their first caller (a lookup is declared before it is used);
  extension lookups unwrapped, one "subtable;" between two subtables;
- context and chained context subtables of every format as rules, class-based ones with their classes
  listed out (class 0 as the glyphs of no class), a rule without lookup records as an ignore rule;
- per lookup of a feature and per feature tag that lists it, a feature block naming every script and
  language (exclude_dflt) of the tag: the blocks come in LookupList order, so the order in which lookups
  are first referenced is their LookupList order, and every language is named, so none inherits a
  default language's lookups it did not have.
Left out (each named on stderr): the features aalt (its own grammar), required features and tags that a
feature file cannot write.

With a third argument, also writes the table GDEF block of the font's GlyphClassDef there (feaLib writes
GDEF from the text alone).
"""
import re
import sys

from fontTools.ttLib import TTFont

FLAG_NAMES = [(0x0001, "RightToLeft"), (0x0002, "IgnoreBaseGlyphs"), (0x0004, "IgnoreLigatures"),
              (0x0008, "IgnoreMarks")]
TAG = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_.]{0,3}$")


def name(glyph):
    return "\\" + glyph


def glyph_list(glyphs):
    return "[" + " ".join(name(g) for g in glyphs) + "]"


def unwrap(lookup):
    kind = lookup.LookupType
    subtables = list(lookup.SubTable)
    if kind == 7:
        kind = subtables[0].ExtensionLookupType
        subtables = [s.ExtSubTable for s in subtables]
    return kind, subtables


class Dumper:
    def __init__(self, font):
        self.font = font
        self.order = font.getGlyphOrder()
        self.gsub = font["GSUB"].table
        self.gdef = font["GDEF"].table if "GDEF" in font else None
        self.lookups = self.gsub.LookupList.Lookup
        self.out = []
        self.declared = set()

    def class_members(self, class_def, value, universe=None):
        defs = class_def.classDefs if class_def is not None else {}
        if value == 0:
            pool = universe if universe is not None else self.order
            return [g for g in pool if defs.get(g, 0) == 0]
        return sorted((g for g, v in defs.items() if v == value), key=self.order.index)

    def flag_text(self, lookup):
        flag = lookup.LookupFlag
        words = [n for bit, n in FLAG_NAMES if flag & bit]
        if flag & 0xFF00 and self.gdef is not None and self.gdef.MarkAttachClassDef is not None:
            words.append("MarkAttachmentType " +
                         glyph_list(self.class_members(self.gdef.MarkAttachClassDef, flag >> 8)))
        if flag & 0x0010 and self.gdef is not None:
            glyphs = self.gdef.MarkGlyphSetsDef.Coverage[lookup.MarkFilteringSet].glyphs
            words.append("UseMarkFilteringSet " + glyph_list(sorted(glyphs, key=self.order.index)))
        return "lookupflag " + (" ".join(words) if words else "0") + ";"

    def called(self, index):
        kind, subtables = unwrap(self.lookups[index])
        result = []
        for st in subtables:
            if kind in (5, 6):
                for records in self.rule_records(kind, st):
                    result.extend(r.LookupListIndex for r in records)
        return result

    def rule_records(self, kind, st):
        fmt = st.Format
        if fmt == 3:
            return [st.SubstLookupRecord if kind == 5 else st.SubstLookupRecord]
        sets = (st.SubRuleSet if fmt == 1 else st.SubClassSet) if kind == 5 else \
            (st.ChainSubRuleSet if fmt == 1 else st.ChainSubClassSet)
        records = []
        for rule_set in sets or []:
            if rule_set is None:
                continue
            rules = (rule_set.SubRule if fmt == 1 else rule_set.SubClassRule) if kind == 5 else \
                (rule_set.ChainSubRule if fmt == 1 else rule_set.ChainSubClassRule)
            records.extend(r.SubstLookupRecord for r in rules)
        return records

    def context_rules(self, kind, st):
        """(backtrack nearest first, input, lookahead, records) with glyph lists per position."""
        fmt = st.Format
        rules = []
        if fmt == 3:
            if kind == 5:
                inputs = [c.glyphs for c in st.Coverage]
                rules.append(([], inputs, [], st.SubstLookupRecord))
            else:
                rules.append(([c.glyphs for c in st.BacktrackCoverage], [c.glyphs for c in st.InputCoverage],
                              [c.glyphs for c in st.LookAheadCoverage], st.SubstLookupRecord))
            return rules
        coverage = st.Coverage.glyphs
        if fmt == 1:
            sets = st.SubRuleSet if kind == 5 else st.ChainSubRuleSet
            for first, rule_set in zip(coverage, sets):
                if rule_set is None:
                    continue
                for r in (rule_set.SubRule if kind == 5 else rule_set.ChainSubRule):
                    if kind == 5:
                        rules.append(([], [[first]] + [[g] for g in r.Input], [], r.SubstLookupRecord))
                    else:
                        rules.append(([[g] for g in r.Backtrack], [[first]] + [[g] for g in r.Input],
                                      [[g] for g in r.LookAhead], r.SubstLookupRecord))
            return rules
        if kind == 5:
            sets, input_def, back_def, ahead_def = st.SubClassSet, st.ClassDef, None, None
        else:
            sets, input_def = st.ChainSubClassSet, st.InputClassDef
            back_def, ahead_def = st.BacktrackClassDef, st.LookAheadClassDef
        for value, rule_set in enumerate(sets):
            if rule_set is None:
                continue
            first = self.class_members(input_def, value, universe=coverage)
            first = [g for g in first if g in set(coverage)] if value != 0 else first
            if not first:
                continue
            for r in (rule_set.SubClassRule if kind == 5 else rule_set.ChainSubClassRule):
                inputs = [first] + [self.class_members(input_def, v) for v in (r.Class if kind == 5 else r.Input)]
                if kind == 5:
                    rules.append(([], inputs, [], r.SubstLookupRecord))
                else:
                    rules.append(([self.class_members(back_def, v) for v in r.Backtrack], inputs,
                                  [self.class_members(ahead_def, v) for v in r.LookAhead], r.SubstLookupRecord))
        return rules

    def rule_text(self, backtrack, inputs, lookahead, records):
        parts = [glyph_list(g) for g in reversed(backtrack)]
        by_position = {}
        for r in records:
            by_position.setdefault(r.SequenceIndex, []).append(r.LookupListIndex)
        for position, glyphs in enumerate(inputs):
            parts.append(glyph_list(glyphs) + "'")
            for index in by_position.get(position, []):
                parts.append("lookup L%d" % index)
        parts.extend(glyph_list(g) for g in lookahead)
        if not records:
            return "ignore sub " + " ".join(parts) + ";"
        return "sub " + " ".join(parts) + ";"

    def subtable_lines(self, kind, st):
        lines = []
        if kind == 1:
            for g, h in sorted(st.mapping.items(), key=lambda item: self.order.index(item[0])):
                lines.append("sub %s by %s;" % (name(g), name(h)))
        elif kind == 2:
            for g, seq in sorted(st.mapping.items(), key=lambda item: self.order.index(item[0])):
                lines.append("sub %s by %s;" % (name(g), " ".join(name(h) for h in seq) if seq else "NULL"))
        elif kind == 3:
            for g, alternates in sorted(st.alternates.items(), key=lambda item: self.order.index(item[0])):
                lines.append("sub %s from %s;" % (name(g), glyph_list(alternates)))
        elif kind == 4:
            for first, ligatures in st.ligatures.items():
                for lig in ligatures:
                    lines.append("sub %s by %s;" % (" ".join(name(g) for g in [first] + lig.Component),
                                                    name(lig.LigGlyph)))
        elif kind in (5, 6):
            for backtrack, inputs, lookahead, records in self.context_rules(kind, st):
                lines.append(self.rule_text(backtrack, inputs, lookahead, records))
        elif kind == 8:
            backtrack = [c.glyphs for c in st.BacktrackCoverage]
            lookahead = [c.glyphs for c in st.LookAheadCoverage]
            parts = [glyph_list(g) for g in reversed(backtrack)] + [glyph_list(st.Coverage.glyphs) + "'"] + \
                [glyph_list(g) for g in lookahead]
            lines.append("rsub %s by %s;" % (" ".join(parts), glyph_list(st.Substitute)))
        return lines

    def declare(self, index, stack=()):
        if index in self.declared or index in stack:
            return
        for called in self.called(index):
            if called not in self.declared and called not in self.featured:
                self.declare(called, stack + (index,))
        self.declared.add(index)
        kind, subtables = unwrap(self.lookups[index])
        self.out.append("lookup L%d {" % index)
        self.out.append("  " + self.flag_text(self.lookups[index]))
        for n, st in enumerate(subtables):
            if n > 0:
                self.out.append("  subtable;")
            self.out.extend("  " + line for line in self.subtable_lines(kind, st))
        self.out.append("} L%d;" % index)

    def dump(self):
        scripts = []
        uses = {}  # lookup -> tag -> set of (script, lang)
        skipped = set()
        for record in self.gsub.ScriptList.ScriptRecord:
            script = record.ScriptTag
            systems = []
            if record.Script.DefaultLangSys is not None:
                systems.append(("dflt", record.Script.DefaultLangSys))
            systems.extend((r.LangSysTag.strip(), r.LangSys) for r in record.Script.LangSysRecord)
            scripts.append((script.strip(), [lang for lang, _ in systems]))
            for lang, langsys in systems:
                if langsys.ReqFeatureIndex != 0xFFFF:
                    skipped.add("required feature of %s/%s" % (script, lang))
                for fi in langsys.FeatureIndex:
                    feature = self.gsub.FeatureList.FeatureRecord[fi]
                    tag = feature.FeatureTag
                    if tag == "aalt" or not TAG.match(tag):
                        skipped.add("feature %r" % tag)
                        continue
                    for li in feature.Feature.LookupListIndex:
                        uses.setdefault(li, {}).setdefault(tag, set()).add((script.strip(), lang))
        self.featured = set(uses)
        for script, langs in scripts:
            for lang in langs:
                self.out.append("languagesystem %s %s;" % (script, lang))
        for index in range(len(self.lookups)):
            if index in self.featured:
                self.declare(index)
        for index in range(len(self.lookups)):
            self.declare(index)
        for index in sorted(uses):
            for tag in sorted(uses[index]):
                systems = uses[index][tag]
                body = []
                for script, langs in scripts:
                    if not any(s == script for s, _ in systems):
                        continue
                    body.append("script %s;" % script)
                    for lang in langs:
                        body.append("language %s%s;" % (lang, "" if lang == "dflt" else " exclude_dflt"))
                        if (script, lang) in systems:
                            body.append("lookup L%d;" % index)
                self.out.append("feature %s { %s } %s;" % (tag, " ".join(body), tag))
        for note in sorted(skipped):
            print("left out: " + note, file=sys.stderr)
        return "\n".join(self.out) + "\n"

    def gdef_text(self):
        if self.gdef is None or self.gdef.GlyphClassDef is None:
            return ""
        defs = self.gdef.GlyphClassDef.classDefs
        classes = [[g for g in self.order if defs.get(g) == v] for v in (1, 2, 3, 4)]
        return "table GDEF { GlyphClassDef %s; } GDEF;\n" % ", ".join(
            glyph_list(c) if c else "" for c in classes)


def main():
    font = TTFont(sys.argv[1])
    dumper = Dumper(font)
    with open(sys.argv[2], "w") as out:
        out.write(dumper.dump())
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w") as out:
            out.write(dumper.gdef_text())


if __name__ == "__main__":
    main()
