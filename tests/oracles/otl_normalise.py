"""Canonical JSON of the GSUB, GPOS and GDEF tables of a font as fontTools decompiles them, so that two
fonts whose layout tables differ only in how they are stored compare equal.

- Extension lookups are unwrapped; a lookup's mark attachment type and its mark filtering set both
  become the glyph set they name ("marks").
- Each lookup's content is given at glyph level in the order a shaper tries it: per covered glyph the
  rules of the subtables in subtable order; a rule a shaper can never reach (a glyph already covered by
  an earlier single, multiple or alternate subtable, a ligature already listed) is dropped.
- Formats, offsets, sharing, subtable splits, class numbers, feature and lookup indices are dropped:
  features are given by tag and their lookups' contents; nested lookup records name the canonical
  number of the lookup (its place among the lookups the features reach, in LookupList order).
- A LangSys that lists exactly what its script's default LangSys lists is dropped (a shaper falls back
  to the default for it), and an empty GDEF counts as none.

Module use: canonical(font) -> dict.  Command line: otl_normalise.py FONT prints the JSON.
"""
import json
import sys


def _gid(font):
    order = {name: i for i, name in enumerate(font.getGlyphOrder())}
    return order.get


def _anchor(a):
    if a is None:
        return None
    return [a.XCoordinate, a.YCoordinate]


def _value(v):
    if v is None:
        return [0, 0, 0, 0]
    return [getattr(v, f, 0) or 0 for f in ("XPlacement", "YPlacement", "XAdvance", "YAdvance")]


def _cov(c):
    return [] if c is None else list(c.glyphs)


def _classes(cd, glyphs):
    """glyph -> class of a ClassDef, class 0 for the glyphs it does not list."""
    defs = {} if cd is None else cd.classDefs
    return {g: defs.get(g, 0) for g in glyphs}


def _unwrap(lookup):
    kind = lookup.LookupType
    subs = []
    for st in lookup.SubTable:
        if kind in (7, 9) and hasattr(st, "ExtSubTable"):
            subs.append((st.ExtensionLookupType, st.ExtSubTable))
        else:
            subs.append((kind, st))
    real = subs[0][0] if subs else kind
    return real, [st for _, st in subs]


class _Canon:
    def __init__(self, font, tag):
        self.font = font
        self.tag = tag
        self.gpos = tag == "GPOS"
        self.order = font.getGlyphOrder()
        self.gdef = font["GDEF"].table if "GDEF" in font else None
        self.table = font[tag].table
        self.lookups = self.table.LookupList.Lookup if self.table.LookupList else []
        self.number = {}

    def marks(self, lookup):
        flag = lookup.LookupFlag
        if flag & 0x10 and self.gdef is not None and self.gdef.MarkGlyphSetsDef is not None:
            return sorted(self.gdef.MarkGlyphSetsDef.Coverage[lookup.MarkFilteringSet].glyphs)
        if flag & 0xFF00 and self.gdef is not None and self.gdef.MarkAttachClassDef is not None:
            value = flag >> 8
            return sorted(g for g, c in self.gdef.MarkAttachClassDef.classDefs.items() if c == value)
        return None

    def reach(self):
        """The lookups the features (and the feature variations) reach, nested ones included."""
        seen = set()
        todo = []
        features = self.table.FeatureList.FeatureRecord if self.table.FeatureList else []
        for fr in features:
            todo.extend(fr.Feature.LookupListIndex)
        fv = getattr(self.table, "FeatureVariations", None)
        if fv is not None:
            for rec in fv.FeatureVariationRecord:
                for s in rec.FeatureTableSubstitution.SubstitutionRecord:
                    todo.extend(s.Feature.LookupListIndex)
        while todo:
            i = todo.pop()
            if i in seen or i >= len(self.lookups):
                continue
            seen.add(i)
            _, subs = _unwrap(self.lookups[i])
            for st in subs:
                for rec in self.nested_records(st):
                    todo.append(rec.LookupListIndex)
        for n, i in enumerate(sorted(seen)):
            self.number[i] = n
        return sorted(seen)

    def nested_records(self, st):
        out = []
        for attr in ("SubstLookupRecord", "PosLookupRecord"):
            out.extend(getattr(st, attr, None) or [])
        for set_attr, rule_attr in (("ChainSubRuleSet", "ChainSubRule"), ("ChainSubClassSet", "ChainSubClassRule"),
                                    ("SubRuleSet", "SubRule"), ("SubClassSet", "SubClassRule"),
                                    ("ChainPosRuleSet", "ChainPosRule"), ("ChainPosClassSet", "ChainPosClassRule"),
                                    ("PosRuleSet", "PosRule"), ("PosClassSet", "PosClassRule")):
            for rs in getattr(st, set_attr, None) or []:
                if rs is None:
                    continue
                for r in getattr(rs, rule_attr, None) or []:
                    out.extend(getattr(r, "SubstLookupRecord", None) or getattr(r, "PosLookupRecord", None) or [])
        return out

    def records(self, recs):
        return [[r.SequenceIndex, self.number.get(r.LookupListIndex, -1)] for r in recs or []]

    def context_rules(self, kind, st):
        """Rules per first glyph, as lists of glyph sets per position and the nested records."""
        chained = kind == (8 if self.gpos else 6)
        fmt = st.Format
        rules = []
        rec_attr = "PosLookupRecord" if self.gpos else "SubstLookupRecord"
        if fmt == 3:
            if chained:
                back = [sorted(c.glyphs) for c in st.BacktrackCoverage]
                inp = [sorted(c.glyphs) for c in st.InputCoverage]
                ahead = [sorted(c.glyphs) for c in st.LookAheadCoverage]
            else:
                back, ahead = [], []
                inp = [sorted(c.glyphs) for c in st.Coverage]
            recs = self.records(getattr(st, rec_attr))
            for g in inp[0]:
                rules.append((g, [back, [[g]] + inp[1:], ahead, recs]))
            return rules
        prefix = "Chain" if chained else ""
        body = "Pos" if self.gpos else "Sub"
        if fmt == 1:
            sets = getattr(st, prefix + body + "RuleSet")
            for g, rs in zip(st.Coverage.glyphs, sets):
                for r in (getattr(rs, prefix + body + "Rule") if rs else []):
                    back = [[x] for x in (r.Backtrack if chained else [])]
                    inp = [[g]] + [[x] for x in r.Input]
                    ahead = [[x] for x in (r.LookAhead if chained else [])]
                    rules.append((g, [back, inp, ahead, self.records(getattr(r, rec_attr))]))
            return rules
        cds = ([st.BacktrackClassDef, st.InputClassDef, st.LookAheadClassDef] if chained
               else [None, st.ClassDef, None])
        members = []
        for cd in cds:
            cl = _classes(cd, self.order)
            inv = {}
            for g, c in cl.items():
                inv.setdefault(c, []).append(g)
            members.append(inv)
        in_classes = _classes(cds[1], st.Coverage.glyphs)
        sets = getattr(st, prefix + body + "ClassSet")
        for g in st.Coverage.glyphs:
            c = in_classes[g]
            rs = sets[c] if c < len(sets) else None
            for r in (getattr(rs, prefix + body + "ClassRule") if rs else []):
                back = [sorted(members[0].get(x, [])) for x in (r.Backtrack if chained else [])]
                inp = [[g]] + [sorted(members[1].get(x, [])) for x in (r.Input if chained else r.Class)]
                ahead = [sorted(members[2].get(x, [])) for x in (r.LookAhead if chained else [])]
                rules.append((g, [back, inp, ahead, self.records(getattr(r, rec_attr))]))
        return rules

    def lookup(self, i):
        lk = self.lookups[i]
        kind, subs = _unwrap(lk)
        # A context lookup is a chained one without backtrack and lookahead: both give the same rules.
        plain_context = 7 if self.gpos else 5
        out = {"type": kind + 1 if kind == plain_context else kind, "flag": lk.LookupFlag & 0x000F,
               "marks": self.marks(lk)}
        per = {}
        if not self.gpos and kind in (1, 2, 3):
            for st in subs:
                src = st.mapping if kind in (1, 2) else st.alternates
                for g, v in src.items():
                    per.setdefault(g, v if kind == 1 else list(v))
        elif not self.gpos and kind == 4:
            # A ligature is never reached when an earlier one's components begin its own; the others
            # are listed sorted: of two reachable ones with one a prefix of the other, the longer comes
            # first in any table, and the order of any other two never decides anything.
            for st in subs:
                for g, ligs in st.ligatures.items():
                    lst = per.setdefault(g, [])
                    for lig in ligs:
                        comp = list(lig.Component)
                        if all(c != comp[:len(c)] for c, _ in lst):
                            lst.append((comp, lig.LigGlyph))
            per = {g: sorted(lst) for g, lst in per.items()}
        elif not self.gpos and kind == 8:
            for st in subs:
                back = [sorted(c.glyphs) for c in st.BacktrackCoverage]
                ahead = [sorted(c.glyphs) for c in st.LookAheadCoverage]
                for g, s in zip(st.Coverage.glyphs, st.Substitute):
                    rules = per.setdefault(g, [])
                    if [back, ahead, s] not in rules:
                        rules.append([back, ahead, s])
        elif (not self.gpos and kind in (5, 6)) or (self.gpos and kind in (7, 8)):
            # A rule that repeats an earlier one at the same glyph is never reached.
            for st in subs:
                for g, rule in self.context_rules(kind, st):
                    rules = per.setdefault(g, [])
                    if rule not in rules:
                        rules.append(rule)
        elif self.gpos and kind == 1:
            for st in subs:
                glyphs = st.Coverage.glyphs
                for n, g in enumerate(glyphs):
                    v = st.Value if st.Format == 1 else st.Value[n]
                    per.setdefault(g, _value(v))
        elif self.gpos and kind == 2:
            out["pairs"] = self.pairs(subs)
        elif self.gpos and kind == 3:
            for st in subs:
                for g, r in zip(st.Coverage.glyphs, st.EntryExitRecord):
                    per.setdefault(g, [_anchor(r.EntryAnchor), _anchor(r.ExitAnchor)])
        elif self.gpos and kind in (4, 5, 6):
            out["attach"] = self.attachments(kind, subs)
        out["glyphs"] = {g: per[g] for g in sorted(per)}
        return out

    def pairs(self, subs):
        """(first, second) -> values of the first subtable that applies; class 0 of the second glyph
        stands as "*" for every glyph its ClassDef2 does not list."""
        decided = {}
        star = {}
        for st in subs:
            if st.Format == 1:
                for g, ps in zip(st.Coverage.glyphs, st.PairSet):
                    if g in star:
                        continue
                    for pvr in ps.PairValueRecord:
                        decided.setdefault((g, pvr.SecondGlyph), [_value(pvr.Value1), _value(pvr.Value2)])
            else:
                c1 = _classes(st.ClassDef1, st.Coverage.glyphs)
                defs2 = st.ClassDef2.classDefs if st.ClassDef2 else {}
                for g in st.Coverage.glyphs:
                    if g in star:
                        continue
                    rec = st.Class1Record[c1[g]].Class2Record
                    for second, c2 in defs2.items():
                        decided.setdefault((g, second), [_value(rec[c2].Value1), _value(rec[c2].Value2)])
                    star[g] = [_value(rec[0].Value1), _value(rec[0].Value2)]
        zero = [[0, 0, 0, 0], [0, 0, 0, 0]]
        out = {}
        for (g, s), v in decided.items():
            if v != zero or star.get(g, zero) != zero:
                out.setdefault(g, {})[s] = v
        for g, v in star.items():
            if v != zero:
                out.setdefault(g, {})["*"] = v
        return {g: dict(sorted(out[g].items())) for g in sorted(out)}

    def attachments(self, kind, subs):
        marks, bases = {}, {}
        for st in subs:
            if kind == 6:
                mcov, bcov, marr, brecs = st.Mark1Coverage, st.Mark2Coverage, st.Mark1Array, st.Mark2Array.Mark2Record
            elif kind == 4:
                mcov, bcov, marr, brecs = st.MarkCoverage, st.BaseCoverage, st.MarkArray, st.BaseArray.BaseRecord
            else:
                mcov, bcov, marr, brecs = (st.MarkCoverage, st.LigatureCoverage, st.MarkArray,
                                           st.LigatureArray.LigatureAttach)
            cover = {}
            for g, r in zip(mcov.glyphs, marr.MarkRecord):
                cover[g] = (r.Class, _anchor(r.MarkAnchor))
            for b, rec in zip(bcov.glyphs, brecs):
                for m, (c, ma) in cover.items():
                    key = b + " " + m
                    if key in bases:
                        continue
                    if kind == 5:
                        bases[key] = [[ma, _anchor(cr.LigatureAnchor[c])] for cr in rec.ComponentRecord]
                    else:
                        anchors = rec.BaseAnchor if kind == 4 else rec.Mark2Anchor
                        bases[key] = [ma, _anchor(anchors[c])]
        return {k: bases[k] for k in sorted(bases)}

    def feature(self, index):
        f = self.table.FeatureList.FeatureRecord[index]
        return [f.FeatureTag, [self.number[i] for i in sorted(set(f.Feature.LookupListIndex))
                               if i in self.number]]

    def langsys(self, ls):
        if ls is None:
            return None
        req = ls.ReqFeatureIndex
        return {"required": self.feature(req) if req != 0xFFFF else None,
                "features": sorted(self.feature(i) for i in ls.FeatureIndex if i != req)}

    def run(self):
        reached = self.reach()
        out = {"lookups": [self.lookup(i) for i in reached], "scripts": {}}
        for sr in (self.table.ScriptList.ScriptRecord if self.table.ScriptList else []):
            default = self.langsys(sr.Script.DefaultLangSys)
            langs = {}
            for lr in sr.Script.LangSysRecord:
                ls = self.langsys(lr.LangSys)
                if ls != default:
                    langs[lr.LangSysTag] = ls
            out["scripts"][sr.ScriptTag] = {"default": default, "languages": dict(sorted(langs.items()))}
        fv = getattr(self.table, "FeatureVariations", None)
        if fv is not None:
            recs = []
            for rec in fv.FeatureVariationRecord:
                conds = sorted([c.AxisIndex, round(c.FilterRangeMinValue, 4), round(c.FilterRangeMaxValue, 4)]
                               for c in (rec.ConditionSet.ConditionTable if rec.ConditionSet else []))
                subs = sorted([self.table.FeatureList.FeatureRecord[s.FeatureIndex].FeatureTag,
                               [self.number[i] for i in s.Feature.LookupListIndex if i in self.number]]
                              for s in rec.FeatureTableSubstitution.SubstitutionRecord)
                recs.append([conds, subs])
            out["variations"] = recs
        return out


def canonical_gdef(font):
    if "GDEF" not in font:
        return None
    t = font["GDEF"].table
    # Mark glyph sets count only through the lookups that use them, whose "marks" list their glyphs.
    out = {"classes": {}, "carets": {}}
    if t.GlyphClassDef is not None:
        out["classes"] = dict(sorted(t.GlyphClassDef.classDefs.items()))
    if t.LigCaretList is not None:
        for g, lg in zip(t.LigCaretList.Coverage.glyphs, t.LigCaretList.LigGlyph):
            carets = [cv.Coordinate for cv in lg.CaretValue if cv.Format in (1, 3)]
            out["carets"][g] = carets
        out["carets"] = dict(sorted(out["carets"].items()))
    out["varstore"] = getattr(t, "VarStore", None) is not None
    # A GDEF without classes, carets, mark glyph sets or variations says nothing a missing one does not.
    if not (out["classes"] or out["carets"] or out["varstore"]):
        return None
    return out


def canonical(font):
    out = {"GDEF": canonical_gdef(font)}
    for tag in ("GSUB", "GPOS"):
        out[tag] = _Canon(font, tag).run() if tag in font else None
    return out


if __name__ == "__main__":
    from fontTools.ttLib import TTFont

    print(json.dumps(canonical(TTFont(sys.argv[1])), sort_keys=True))
