# The language systems of a font's GSUB and GPOS tables as the feature tree's Scripts view shows them: per
# script and language system, each feature record's tag with the lookup kinds of its lookups (extensions
# unwrapped), in the layout model's kind numbers. The two tables are one model: GSUB's scripts first,
# then GPOS's merged into those of the same tag as a font's reader merges them (a table whose script
# lists no language systems lends its default language system's features to the other table's ones).
import sys
from fontTools.ttLib import TTFont

GPOS_KINDS = {1: 1, 2: 2, 3: 7, 4: 3, 5: 6, 6: 4, 7: 5, 8: 5}
GSUB_KINDS = {1: 11, 2: 12, 3: 13, 4: 14, 5: 15, 6: 15, 8: 17}
DEFAULT = "<default>"


def lookup_kind(lookup, kinds, extension_type):
    kind_type = lookup.LookupType
    if kind_type == extension_type:
        kind_type = lookup.SubTable[0].ExtensionLookupType
    return kinds.get(kind_type, 0)


def table_scripts(font, table_tag, kinds, extension_type):
    """script tag -> (default features or None, {language tag: features}), features as "tag|kinds"."""
    result = {}
    if table_tag not in font:
        return result
    table = font[table_tag].table
    if not table.ScriptList:
        return result
    features = table.FeatureList.FeatureRecord if table.FeatureList else []
    lookups = table.LookupList.Lookup if table.LookupList else []

    def entries(lang):
        indexes = list(lang.FeatureIndex)
        if lang.ReqFeatureIndex != 0xFFFF and lang.ReqFeatureIndex not in indexes:
            indexes.append(lang.ReqFeatureIndex)
        found = []
        for index in indexes:
            record = features[index]
            kinds_found = sorted(lookup_kind(lookups[i], kinds, extension_type) for i in record.Feature.LookupListIndex)
            found.append(record.FeatureTag + "|" + ",".join(str(k) for k in kinds_found))
        return found

    for script in table.ScriptList.ScriptRecord:
        default = script.Script.DefaultLangSys
        langs = {}
        for record in script.Script.LangSysRecord:
            langs.setdefault(record.LangSysTag, []).extend(entries(record.LangSys))
        result[script.ScriptTag] = (entries(default) if default is not None else None, langs)
    return result


font = TTFont(sys.argv[1])
merged = table_scripts(font, "GSUB", GSUB_KINDS, 7)
for tag, (new_default, new_langs) in table_scripts(font, "GPOS", GPOS_KINDS, 9).items():
    if tag not in merged:
        merged[tag] = (new_default, new_langs)
        continue
    old_default, old_langs = merged[tag]
    if not old_langs and new_langs:
        for lang, found in new_langs.items():
            old_langs.setdefault(lang, []).extend(found + (old_default or []))
    elif old_langs and not new_langs:
        for lang in old_langs:
            old_langs[lang].extend(new_default or [])
    else:
        for lang, found in new_langs.items():
            old_langs.setdefault(lang, []).extend(found)
    if new_default is not None:
        old_default = (old_default or []) + new_default
    merged[tag] = (old_default, old_langs)

out = sys.stdout
for script_tag in sorted(merged):
    out.write("S %s\n" % script_tag)
    default, langs = merged[script_tag]
    systems = dict(langs)
    if default is not None:
        systems[DEFAULT] = default
    for lang_tag in sorted(systems):
        out.write("L %s|%s\n" % (script_tag, lang_tag))
        for entry in sorted(systems[lang_tag]):
            out.write("F %s|%s|%s\n" % (script_tag, lang_tag, entry))
