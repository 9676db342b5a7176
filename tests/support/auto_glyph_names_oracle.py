"""Judges automatic glyph names given to a font that carries none (post format 3).

Usage: auto_glyph_names_oracle.py FONT < names
Each line is ours for one glyph in glyph order: its name, then after a tab the names the program's
glyph list gives its code points (comma-separated, empty where it has none). fontTools supplies the
cmap and the GSUB; every glyph's name must be justified by them:
  - glyphs 0, 1 and 2 may be ".notdef", ".null" and "nonmarkingreturn";
  - a mapped glyph: one of its list names (perhaps made unique), or a name agl.toUnicode reads as one
    of its code points; a mapped glyph without a list name (private use) may be named as an unmapped
    one;
  - an unmapped glyph reached by a single or ligature substitution: the name built from a source
    (the source glyphs' names, cut into base, "-script" and ".suffix", and the tag of a feature that
    reaches the lookup, directly or through a contextual lookup), perhaps made unique by ".<n>";
  - "glyph<i>" (its own index) only for an unmapped glyph no source could lend a name (each source
    holds a glyph numbered so itself, or one whose name has no base).
Prints one line per glyph that breaks these rules, then "checked <mapped> <from sources> <numbered>".
"""

import re
import sys

from fontTools import agl
from fontTools.ttLib import TTFont

NUMBERED = re.compile(r"^glyph\d+$")
UNIQUE = re.compile(r"\.\d+$")
RULES = (("SubRuleSet", "SubRule"), ("SubClassSet", "SubClassRule"), ("ChainSubRuleSet", "ChainSubRule"),
         ("ChainSubClassSet", "ChainSubClassRule"))


def cut(name):
    """Base, script and suffix: the first "." ends the base, a "-" in what is left starts the script."""
    if name.startswith("_"):
        return "", "", ""
    base, _, suffix = name.partition(".")
    base, _, script = base.partition("-")
    return base, script, suffix


def lookup_subtables(lookup):
    for sub in lookup.SubTable:
        if lookup.LookupType == 7:
            yield sub.ExtSubTable.LookupType, sub.ExtSubTable
        else:
            yield lookup.LookupType, sub


def nested_lookups(lookup):
    for kind, sub in lookup_subtables(lookup):
        if kind not in (5, 6):
            continue
        records = list(getattr(sub, "SubstLookupRecord", None) or [])
        for sets, rules in RULES:
            for rule_set in getattr(sub, sets, None) or []:
                for rule in (getattr(rule_set, rules, None) or []) if rule_set is not None else []:
                    records += rule.SubstLookupRecord or []
        for record in records:
            yield record.LookupListIndex


def main():
    font = TTFont(sys.argv[1])
    order = font.getGlyphOrder()
    lines = [line.split("\t") for line in sys.stdin.read().split("\n")[: len(order)]]
    ours = [line[0] for line in lines]
    listed = [set(line[1].split(",")) if len(line) > 1 else set() for line in lines]
    index = {name: i for i, name in enumerate(order)}
    codepoints = {}
    for table in font["cmap"].tables:
        if table.isUnicode():
            for cp, name in table.cmap.items():
                codepoints.setdefault(index[name], set()).add(cp)

    gsub = font["GSUB"].table
    lookups = gsub.LookupList.Lookup
    tags = {}
    for record in gsub.FeatureList.FeatureRecord:
        todo = list(record.Feature.LookupListIndex)
        seen = set()
        while todo:
            li = todo.pop()
            if li in seen or li >= len(lookups):
                continue
            seen.add(li)
            tags.setdefault(li, set()).add(record.FeatureTag.strip())
            todo += list(nested_lookups(lookups[li]))

    sources = {}  # glyph -> [(tags, [source glyphs], single)]
    for li, lookup in enumerate(lookups):
        for kind, sub in lookup_subtables(lookup):
            if kind == 1:
                for src, dst in sub.mapping.items():
                    sources.setdefault(index[dst], []).append((tags.get(li, set()), [index[src]], True))
            elif kind == 4:
                for first, ligatures in sub.ligatures.items():
                    for lig in ligatures:
                        parts = [index[first]] + [index[c] for c in lig.Component]
                        sources.setdefault(index[lig.LigGlyph], []).append((tags.get(li, set()), parts, False))

    def candidates(glyph):
        names = set()
        for feature_tags, parts, single in sources.get(glyph, []):
            # A glyph numbered at the end was unnamed while names were lent.
            if any(NUMBERED.match(ours[p]) for p in parts):
                continue
            cuts = [cut(ours[p]) for p in parts]
            if any(not base for base, _, _ in cuts):
                continue
            if single:
                base, script, own = cuts[0]
                suffixes = {own} if own else set(feature_tags)
            else:
                base = "_".join(b for b, _, _ in cuts)
                script = next((s for _, s, _ in cuts if s), "")
                own = next((x for _, _, x in cuts if x), "")
                suffixes = {"init", "isol", "fina"} | ({own} if own else set(feature_tags))
            full = base + ("-" + script if script else "")
            for suffix in suffixes:
                names.add(full + "." + suffix if suffix else full)
                if suffix in ("c2sc", "c2pc"):
                    names.add(full.lower() + "." + suffix)
        return names

    def is_mapped_name(glyph, name):
        # Two code points may share a list name; the second glyph is then made unique.
        if name in listed[glyph] or UNIQUE.sub("", name) in listed[glyph]:
            return True
        text = agl.toUnicode(name)
        return len(text) == 1 and ord(text) in codepoints[glyph]

    problems = []
    if len(set(ours)) != len(ours):
        problems.append("names repeat")
    mapped = from_sources = numbered = 0
    for glyph, name in enumerate(ours):
        if not name:
            problems.append("%d has no name" % glyph)
        elif (glyph, name) in ((0, ".notdef"), (1, ".null"), (2, "nonmarkingreturn")):
            mapped += 1
        elif glyph in codepoints and is_mapped_name(glyph, name):
            mapped += 1
        elif glyph in codepoints and any(listed[glyph]):
            problems.append("%d %s maps to %s" % (glyph, name, sorted(codepoints[glyph])))
        elif name == "glyph%d" % glyph and glyph not in codepoints:
            numbered += 1
            if candidates(glyph):
                problems.append("%d %s could be named %s" % (glyph, name, sorted(candidates(glyph))))
        else:
            from_sources += 1
            names = candidates(glyph)
            if name not in names and UNIQUE.sub("", name) not in names:
                problems.append("%d %s not from %s" % (glyph, name, sorted(names)))
    for line in problems:
        print(line)
    print("checked %d %d %d" % (mapped, from_sources, numbered))


if __name__ == "__main__":
    main()
