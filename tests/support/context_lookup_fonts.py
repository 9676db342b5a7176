"""Small fonts with contextual GSUB lookups, built by fontTools feaLib, and fontTools' and HarfBuzz's
judgement of context subtables that the layout model wrote back.

Every font has the same glyphs, in this order: .notdef, a to z (U+0061 to U+007A), a.alt to z.alt,
f_i, acutecomb (U+0301), gravecomb (U+0300), dotbelowcomb (U+0323). GDEF classes them: letters and
alternates base, f_i ligature, the combining marks mark. Lookups and features come from a feature
file; a feature file line "#! retarget FROM TO" makes every nested lookup record of lookup TO that
calls lookup FROM call TO itself (feaLib cannot name a lookup inside its own block, so self-recursion
is built this way).

Modes (first argument):
  build OUT.ttf   stdin: a feature file, or the single word "otformat2" for a font whose chained
                  format 2 subtable is built with otTables: in one class set a rule that looks ahead at
                  class 0 comes before a rule that looks ahead at class 1 (see otformat2_font); or
                  "otplain2" for a plain context format 2 subtable with a rule of class 0 and a class
                  that no rule uses (see otplain2_font). Writes the
                  font and prints, from the font as saved:
                    glyphs COUNT
                    glyph GLYPHID NAME           one line per glyph
                    cmap CODEPOINT GLYPHID       one line per character of the cmap
                    gdef GLYPHID CLASS           one line per glyph GDEF classes
                    markset INDEX GLYPHID ...    one line per mark glyph set
                    feature TAG LOOKUPINDEX ...  per feature record, with its lookups
                    lookup INDEX TYPE FLAG MARKSET   (MARKSET -1 when the lookup has none)
                    single IN OUT                per glyph of a single substitution (type 1)
                    ligature OUT FIRST NEXT ...  per ligature of a ligature substitution (type 4)
                    subtable HEX                 per subtable of a context lookup (types 5 and 6): its
                                                 bytes as OTTableWriter compiles it alone, with the
                                                 LookupType reference set as otlLib.builder sets it
  check SRC.ttf TEXT
                  stdin lines "lookup INDEX HEX ...": the subtables the model wrote for the context
                  lookup INDEX, each a chained context subtable (GSUB type 6). For each lookup fontTools
                  decompiles every subtable (otTables.ChainContextSubst) and the rule expansion of the
                  written lookup is compared with that of the source lookup; then the written bytes
                  replace the source lookups' subtables as they stand (lookup type 6), the font is saved
                  and judged by ots-sanitize, and hb-shape shapes TEXT with ss01 in both fonts. Prints:
                    decompiled INDEX FORMAT ...  the formats of the written subtables
                    expansion INDEX same         or "expansion INDEX differs" and both expansions
                    ots ok                       or "ots failed" and its output
                    shape SOURCE WRITTEN         hb-shape's glyph ids in both fonts
  decode COUNT    stdin lines of HEX: each a written chained context subtable of a font of COUNT
                  glyphs (named g0, g1, ...), decompiled by fontTools; per line "format N" followed by
                  the subtable's rules as fontTools reads them (see rule_texts).

A rule expansion lists, for every glyph that can start a rule, the rules a shaper tries at that glyph
in the order it tries them (subtable by subtable): backtrack, input and lookahead as sets of glyph
names per position (class 0 of a class definition is every glyph of the font that no other class of
that definition lists) and the nested lookup records.
"""
import copy
import subprocess
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.otlLib.builder import buildCoverage
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import CountReference, OTTableReader, OTTableWriter

LETTERS = [chr(c) for c in range(ord("a"), ord("z") + 1)]
MARKS = [("acutecomb", 0x301), ("gravecomb", 0x300), ("dotbelowcomb", 0x323)]
GLYPHS = [".notdef"] + LETTERS + [l + ".alt" for l in LETTERS] + ["f_i"] + [m for m, _ in MARKS]
GDEF_CLASSES = (
    "table GDEF {\n  GlyphClassDef [%s], [f_i], [%s], ;\n} GDEF;\n"
    % (" ".join(LETTERS + [l + ".alt" for l in LETTERS]), " ".join(m for m, _ in MARKS))
)


def new_font():
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(GLYPHS)
    cmap = {ord(l): l for l in LETTERS}
    for name, code in MARKS:
        cmap[code] = name
    fb.setupCharacterMap(cmap)
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 500))
    pen.lineTo((450, 500))
    pen.closePath()
    box = pen.glyph()
    fb.setupGlyf({name: box for name in GLYPHS})
    fb.setupHorizontalMetrics({name: (0 if name.endswith("comb") else 500, 50) for name in GLYPHS})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Context Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    return fb


def class_def(classes):
    cd = otTables.ClassDef()
    cd.classDefs = dict(classes)
    return cd


def record(sequence, lookup):
    r = otTables.SubstLookupRecord()
    r.SequenceIndex = sequence
    r.LookupListIndex = lookup
    return r


def chain_class_rule(backtrack, inputs, lookahead, records):
    rule = otTables.ChainSubClassRule()
    rule.Backtrack, rule.Input, rule.LookAhead = list(backtrack), list(inputs), list(lookahead)
    rule.BacktrackGlyphCount, rule.InputGlyphCount = len(rule.Backtrack), len(rule.Input) + 1
    rule.LookAheadGlyphCount = len(rule.LookAhead)
    rule.SubstLookupRecord = list(records)
    rule.SubstCount = len(rule.SubstLookupRecord)
    return rule


def otformat2_font(fb):
    """Lookups 0 (x -> x.alt) and 1 (x -> z.alt), and lookup 2 (chained format 2, in ss01): input class 1
    = {x}, lookahead class 1 = {b}. Class set 1 holds first "x followed by a glyph of lookahead class 0"
    (lookup 0), then "x followed by b" (lookup 1): x b takes the second rule, x followed by anything
    else the first. The coverage holds x."""
    addOpenTypeFeaturesFromString(
        fb.font, GDEF_CLASSES + "lookup ALT { sub x by x.alt; } ALT;\n"
        "lookup ZALT { sub x by z.alt; } ZALT;\n"
        "lookup CTX { sub x' lookup ALT z; } CTX;\nfeature ss01 { lookup CTX; } ss01;\n")
    gsub = fb.font["GSUB"].table
    st = otTables.ChainContextSubst()
    st.Format = 2
    st.Coverage = buildCoverage(["x"], fb.font.getReverseGlyphMap())
    st.BacktrackClassDef = class_def({})
    st.InputClassDef = class_def({"x": 1})
    st.LookAheadClassDef = class_def({"b": 1})
    class_set = otTables.ChainSubClassSet()
    class_set.ChainSubClassRule = [chain_class_rule([], [], [0], [record(0, 0)]),
                                   chain_class_rule([], [], [1], [record(0, 1)])]
    class_set.ChainSubClassRuleCount = 2
    st.ChainSubClassSet = [None, class_set]
    st.ChainSubClassSetCount = 2
    lookup = gsub.LookupList.Lookup[2]
    lookup.LookupType = 6
    lookup.SubTable = [st]
    lookup.SubTableCount = 1


def class_rule(inputs, records):
    rule = otTables.SubClassRule()
    rule.Class = list(inputs)
    rule.GlyphCount = len(rule.Class) + 1
    rule.SubstLookupRecord = list(records)
    rule.SubstCount = len(rule.SubstLookupRecord)
    return rule


def otplain2_font(fb):
    """Lookups 0 (x -> x.alt) and 1 (x -> z.alt), and lookup 2 (plain context format 2, in ss01): class
    1 = {x}, 2 = {a b}, 3 = {c}. Class set 1 holds "x c" (lookup 1), then "x followed by a glyph of class
    0" (lookup 0); no rule uses class 2, which keeps a and b out of class 0 all the same: x followed by
    a or b is left alone. The coverage holds x."""
    addOpenTypeFeaturesFromString(
        fb.font, GDEF_CLASSES + "lookup ALT { sub x by x.alt; } ALT;\n"
        "lookup ZALT { sub x by z.alt; } ZALT;\n"
        "lookup CTX { sub x' lookup ALT z; } CTX;\nfeature ss01 { lookup CTX; } ss01;\n")
    gsub = fb.font["GSUB"].table
    st = otTables.ContextSubst()
    st.Format = 2
    st.Coverage = buildCoverage(["x"], fb.font.getReverseGlyphMap())
    st.ClassDef = class_def({"x": 1, "a": 2, "b": 2, "c": 3})
    class_set = otTables.SubClassSet()
    class_set.SubClassRule = [class_rule([3], [record(0, 1)]), class_rule([0], [record(0, 0)])]
    class_set.SubClassRuleCount = 2
    st.SubClassSet = [None, class_set]
    st.SubClassSetCount = 2
    lookup = gsub.LookupList.Lookup[2]
    lookup.LookupType = 5
    lookup.SubTable = [st]
    lookup.SubTableCount = 1


def retarget(font, fea, builder_names):
    for line in fea.splitlines():
        words = line.split()
        if words[:2] != ["#!", "retarget"]:
            continue
        source, target = builder_names[words[2]], builder_names[words[3]]
        for st in font["GSUB"].table.LookupList.Lookup[target].SubTable:
            for rec in all_records(st):
                if rec.LookupListIndex == source:
                    rec.LookupListIndex = target


def lookup_names(fea):
    """The lookup blocks' names in file order; feaLib numbers lookups the same way when every lookup
    is a named block."""
    names = {}
    for line in fea.splitlines():
        words = line.replace("{", " { ").split()
        if len(words) >= 3 and words[0] == "lookup" and words[2] == "{":
            names[words[1]] = len(names)
    return names


def all_records(st):
    found = list(getattr(st, "SubstLookupRecord", None) or [])
    for set_attr, rule_attr in (("ChainSubRuleSet", "ChainSubRule"), ("ChainSubClassSet", "ChainSubClassRule"),
                                ("SubRuleSet", "SubRule"), ("SubClassSet", "SubClassRule")):
        for rule_set in getattr(st, set_attr, None) or []:
            for rule in (getattr(rule_set, rule_attr, None) or []) if rule_set else []:
                found.extend(rule.SubstLookupRecord or [])
    return found


def subtable_bytes(st, font):
    writer = OTTableWriter(tableTag="GSUB")
    writer["LookupType"] = CountReference({"LookupType": st.LookupType}, "LookupType")
    copy.deepcopy(st).compile(writer, font)
    return writer.getAllData()


def build(out_path):
    fea = sys.stdin.read()
    fb = new_font()
    if fea.strip() == "otformat2":
        otformat2_font(fb)
    elif fea.strip() == "otplain2":
        otplain2_font(fb)
    else:
        addOpenTypeFeaturesFromString(fb.font, GDEF_CLASSES + fea)
        retarget(fb.font, fea, lookup_names(fea))
    fb.save(out_path)
    font = TTFont(out_path)
    gid = font.getGlyphID
    print("glyphs %d" % len(font.getGlyphOrder()))
    for i, name in enumerate(font.getGlyphOrder()):
        print("glyph %d %s" % (i, name))
    for code, name in sorted(font.getBestCmap().items()):
        print("cmap %d %d" % (code, gid(name)))
    gdef = font["GDEF"].table
    for name, cls in sorted(gdef.GlyphClassDef.classDefs.items(), key=lambda p: gid(p[0])):
        print("gdef %d %d" % (gid(name), cls))
    if getattr(gdef, "MarkGlyphSetsDef", None):
        for i, cov in enumerate(gdef.MarkGlyphSetsDef.Coverage):
            print("markset %d %s" % (i, " ".join(str(gid(g)) for g in cov.glyphs)))
    for record in font["GSUB"].table.FeatureList.FeatureRecord:
        print("feature %s %s" % (record.FeatureTag,
                                 " ".join(str(i) for i in record.Feature.LookupListIndex)))
    for i, lookup in enumerate(font["GSUB"].table.LookupList.Lookup):
        markset = getattr(lookup, "MarkFilteringSet", None)
        print("lookup %d %d %d %d" % (i, lookup.LookupType, lookup.LookupFlag,
                                      -1 if markset is None else markset))
        for st in lookup.SubTable:
            if lookup.LookupType == 1:
                for a, b in sorted(st.mapping.items(), key=lambda p: gid(p[0])):
                    print("single %d %d" % (gid(a), gid(b)))
            elif lookup.LookupType == 4:
                for first, ligatures in st.ligatures.items():
                    for lig in ligatures:
                        print("ligature %d %d %s" % (gid(lig.LigGlyph), gid(first),
                                                      " ".join(str(gid(c)) for c in lig.Component)))
            elif lookup.LookupType in (5, 6):
                print("subtable %s" % subtable_bytes(st, font).hex())


# Rule expansions.

def classdef_sets(cd, glyphs):
    """Glyph sets by class value; class 0 is every glyph no other class lists."""
    values = dict(cd.classDefs) if cd is not None else {}
    sets = {}
    for g in glyphs:
        sets.setdefault(values.get(g, 0), set()).add(g)
    return {k: frozenset(v) for k, v in sets.items()}, values


def class_set(sets, value):
    return sets.get(value, frozenset())


def expansion(subtables, glyphs):
    """glyph -> the rules tried at that glyph, subtable by subtable."""
    result = {}

    def add(g, backtrack, rest, lookahead, records):
        recs = tuple((r.SequenceIndex, r.LookupListIndex) for r in records or [])
        result.setdefault(g, []).append((tuple(backtrack), tuple(rest), tuple(lookahead), recs))

    for st in subtables:
        chained = isinstance(st, otTables.ChainContextSubst)
        if st.Format == 1:
            sets = st.ChainSubRuleSet if chained else st.SubRuleSet
            for i, g in enumerate(st.Coverage.glyphs):
                rule_set = sets[i] if i < len(sets) else None
                for rule in (rule_set.ChainSubRule if chained else rule_set.SubRule) if rule_set else []:
                    one = lambda names: [frozenset([n]) for n in names]
                    add(g, one(rule.Backtrack) if chained else [], one(rule.Input),
                        one(rule.LookAhead) if chained else [], rule.SubstLookupRecord)
        elif st.Format == 2:
            if chained:
                bsets, _ = classdef_sets(st.BacktrackClassDef, glyphs)
                isets, ivalues = classdef_sets(st.InputClassDef, glyphs)
                lsets, _ = classdef_sets(st.LookAheadClassDef, glyphs)
                sets = st.ChainSubClassSet
            else:
                isets, ivalues = classdef_sets(st.ClassDef, glyphs)
                sets = st.SubClassSet
            for g in st.Coverage.glyphs:
                c = ivalues.get(g, 0)
                rule_set = sets[c] if c < len(sets) else None
                for rule in (rule_set.ChainSubClassRule if chained else rule_set.SubClassRule) if rule_set else []:
                    if chained:
                        add(g, [class_set(bsets, v) for v in rule.Backtrack],
                            [class_set(isets, v) for v in rule.Input],
                            [class_set(lsets, v) for v in rule.LookAhead], rule.SubstLookupRecord)
                    else:
                        add(g, [], [class_set(isets, v) for v in rule.Class], [], rule.SubstLookupRecord)
        else:
            cov = lambda tables: [frozenset(t.glyphs) for t in tables]
            inputs = cov(st.InputCoverage if chained else st.Coverage)
            if not inputs:
                continue
            for g in sorted(inputs[0], key=glyphs.index):
                add(g, cov(st.BacktrackCoverage) if chained else [], inputs[1:],
                    cov(st.LookAheadCoverage) if chained else [], st.SubstLookupRecord)
    return result


def expansion_text(exp, glyphs):
    def seq(sets):
        return "[" + " ".join("{" + ",".join(sorted(s, key=glyphs.index)) + "}" for s in sets) + "]"
    lines = []
    for g in sorted(exp, key=glyphs.index):
        for backtrack, rest, lookahead, recs in exp[g]:
            lines.append("  %s: %s %s %s %s" % (g, seq(backtrack), seq(rest), seq(lookahead), list(recs)))
    return "\n".join(lines)


def decompile_chained(data, font):
    st = otTables.ChainContextSubst()
    reader = OTTableReader(data, tableTag="GSUB")
    st.decompile(reader, font)
    return st


class RawSubtable:
    """A subtable written as the bytes it is given: the written form goes into the font unchanged."""

    def __init__(self, data):
        self.data = data
        self.LookupType = 6

    def compile(self, writer, font):
        writer.writeData(self.data)


def shape(path, text):
    run = subprocess.run(["/usr/bin/hb-shape", "--features=ss01", "--no-positions", "--no-clusters",
                          "--no-glyph-names", path, text], capture_output=True, text=True, check=True)
    return run.stdout.strip()


def check(src_path, text):
    font = TTFont(src_path)
    glyphs = font.getGlyphOrder()
    lookups = font["GSUB"].table.LookupList.Lookup
    written = {}
    for line in sys.stdin:
        words = line.split()
        if words and words[0] == "lookup":
            written[int(words[1])] = [bytes.fromhex(h) for h in words[2:]]
    for index, datas in sorted(written.items()):
        decoded = [decompile_chained(d, font) for d in datas]
        print("decompiled %d %s" % (index, " ".join(str(st.Format) for st in decoded)))
        ours = expansion(decoded, glyphs)
        theirs = expansion(lookups[index].SubTable, glyphs)
        if ours == theirs:
            print("expansion %d same" % index)
        else:
            print("expansion %d differs\n source:\n%s\n written:\n%s" % (
                index, expansion_text(theirs, glyphs), expansion_text(ours, glyphs)))
    before = shape(src_path, text)
    spliced = TTFont(src_path)
    for index, datas in written.items():
        lookup = spliced["GSUB"].table.LookupList.Lookup[index]
        lookup.LookupType = 6
        lookup.SubTable = [RawSubtable(d) for d in datas]
        lookup.SubTableCount = len(datas)
    out_path = src_path + ".written.ttf"
    spliced.save(out_path)
    ots = subprocess.run(["ots-sanitize", out_path], capture_output=True, text=True)
    if ots.returncode == 0:
        print("ots ok")
    else:
        print("ots failed " + (ots.stdout + ots.stderr).replace("\n", " | "))
    print("shape %s %s" % (before, shape(out_path, text)))


# Reading written subtables back for the format tests.

def rule_texts(st):
    """One text per rule, as fontTools reads it: "B=... I=... L=... R=..." with glyph ids (format 1),
    class values (format 2) or coverage glyph ids per position (format 3, "1,2/3" for two positions)."""
    def ids(names):
        return ",".join(str(GID[n]) for n in names)

    def recs(records):
        return ",".join("%d:%d" % (r.SequenceIndex, r.LookupListIndex) for r in records or [])

    texts = []
    if st.Format == 1:
        for g, rule_set in zip(st.Coverage.glyphs, st.ChainSubRuleSet):
            for rule in rule_set.ChainSubRule if rule_set else []:
                texts.append("B=%s I=%s L=%s R=%s" % (ids(rule.Backtrack), ids([g] + rule.Input),
                                                       ids(rule.LookAhead), recs(rule.SubstLookupRecord)))
    elif st.Format == 2:
        for c, rule_set in enumerate(st.ChainSubClassSet):
            for rule in rule_set.ChainSubClassRule if rule_set else []:
                texts.append("B=%s I=%s L=%s R=%s" % (
                    ",".join(map(str, rule.Backtrack)), ",".join(map(str, [c] + rule.Input)),
                    ",".join(map(str, rule.LookAhead)), recs(rule.SubstLookupRecord)))
    else:
        cov = lambda tables: "/".join(ids(t.glyphs) for t in tables)
        texts.append("B=%s I=%s L=%s R=%s" % (cov(st.BacktrackCoverage), cov(st.InputCoverage),
                                               cov(st.LookAheadCoverage), recs(st.SubstLookupRecord)))
    return texts


def class_text(cd):
    if cd is None:
        return "none"
    return ",".join("%d:%d" % (GID[g], c) for g, c in sorted(cd.classDefs.items(), key=lambda p: GID[p[0]])
                    if c != 0)


GID = {}


def decode(count):
    font = TTFont()
    font.setGlyphOrder(["g%d" % i for i in range(count)])
    GID.update({"g%d" % i: i for i in range(count)})
    for line in sys.stdin:
        if not line.strip():
            continue
        st = decompile_chained(bytes.fromhex(line.strip()), font)
        words = ["format %d" % st.Format]
        if st.Format in (1, 2):
            words.append("cov=" + ",".join(str(GID[g]) for g in st.Coverage.glyphs))
        if st.Format == 2:
            words.append("bcd=" + class_text(st.BacktrackClassDef))
            words.append("icd=" + class_text(st.InputClassDef))
            words.append("lcd=" + class_text(st.LookAheadClassDef))
            words.append("sets=%d" % len(st.ChainSubClassSet))
        print(" ".join(words + ["|"] + [" | ".join(rule_texts(st))]))


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "build":
        build(sys.argv[2])
    elif mode == "check":
        check(sys.argv[2], sys.argv[3])
    elif mode == "decode":
        decode(int(sys.argv[2]))
    else:
        sys.exit("unknown mode " + mode)
