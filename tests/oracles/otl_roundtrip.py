"""The outside judges of a layout round trip: a font's GDEF, GSUB and GPOS as we read and wrote them
again, put raw (DefaultTable) into a copy of the original font.

Modes (first argument):
  dump FONT            prints "glyphs N", then "glyph NAME" per glyph in order, then "table TAG HEX" for
                       each of GDEF, GSUB, GPOS the font has (its bytes as they stand in the file).
  judge FONT LINES     stdin: "table TAG HEX" lines, our tables. Frames them into a copy of FONT and
                       prints:
                         ots ok | ots failed TEXT
                         canonical same | canonical differs TAG PATH: ORIGINAL | OURS
                         shape same N | shape differs OPTIONS TEXT: ORIGINAL | OURS
                       The shaping compares hb-shape's output for LINES random lines of characters of
                       the cmap (seed 27, a fifth of them marks) per script and LangSys of GSUB and GPOS
                       (through HarfBuzz's private-use tags), with the default features and with every
                       feature of the font on. N counts the runs compared.
  bigpos OUT           writes a font whose GPOS, compiled by fontTools, exceeds 64 KB (fontTools makes
                       extension lookups of it); prints "glyphs N".
  sharedanchors OUT    writes a font whose one mark-to-base subtable (1500 bases, 8 mark classes) has
                       12,000 anchors of which 8 differ: stored apart they lie beyond its 16-bit offsets,
                       as fontTools compiles them (shared) the GPOS is small; prints "gpos BYTES".
  cursiveperlookup OUT writes a font whose cursive lookups give glyphs different entry and exit anchors:
                       JOIN2 (two subtables, which also differ from each other) contradicts JOIN1, JOIN3
                       agrees with it; prints "gpos BYTES".
  varfont OUT          writes a two-master variable font built by varLib (wght 400 to 900): a kerning
                       pair, a mark anchor and a ligature caret that move with the weight, and a feature
                       variation (addFeatureVariations) that turns "a" into "a.alt" from the middle on;
                       prints "axis TAG MIN DEFAULT MAX".
  fea FONT LINES       stdin: a feature file. Deletes GDEF, GSUB and GPOS from a copy of FONT, builds them
                       with feaLib from the text and prints:
                         fealib ok | fealib failed TEXT
                         ots ok | ots failed TEXT
                         shape same N | shape differs OPTIONS TEXT: ORIGINAL | OURS
                         aalt same | aalt differs GLYPH: ORIGINAL | OURS
                         classdefs same | classdefs differs GLYPH: ORIGINAL | OURS
                         marks same | marks differs KEY: ORIGINAL | OURS
                         carets same | carets differs GLYPH: ORIGINAL | OURS
                         params same | params differs TAG: ORIGINAL | OURS
                       The shaping compares hb-shape's JSON (glyph ids, clusters, advances, offsets) for the
                       sample words of the font's scripts (data/gen/layout_sample_words.txt) and LINES random
                       lines as judge makes them, per script and LangSys, with the default features and
                       with every feature but aalt on. "marks" compares, per table, feature and language
                       system, the lookups in order by type and the set of marks their flags let through
                       (a run of equal neighbours counted once); a language system that says what its
                       script's default says is left out, as HarfBuzz shapes it through the default.
  samples FONT OURS    prints "shape same N" or "shape differs OPTIONS TEXT: ORIGINAL | OURS": hb-shape's JSON
                       (glyph ids, clusters, advances, offsets) of OURS against FONT for the sample words
                       of FONT's scripts, per script and LangSys, with the default features.
  built FONT LINES     stdin: "table TAG HEX" lines, a layout built by us. Frames them into a copy of FONT
                       and prints the lines of fea after "fealib ok" (ots, shape, aalt, classdefs, marks,
                       carets, params), judged alike. A further argument "norequired" judges them against
                       FONT whose required features are plain features of their language systems, each
                       tag as a feature file spells it (leading blanks moved to the end).
With judge and fea, further arguments name variation settings ("wght=900"): every shaping run is then
made once per setting.
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.ttLib.tables.DefaultTable import DefaultTable  # noqa: E402

from otl_normalise import canonical  # noqa: E402
from otl_test_fonts import simple_font  # noqa: E402

# OpenType script tags whose ISO 15924 code is not the tag with a capital first letter.
ISO = {"DFLT": "Zyyy", "dev2": "Deva", "bng2": "Beng", "gjr2": "Gujr", "gur2": "Guru", "knd2": "Knda",
       "mlm2": "Mlym", "ory2": "Orya", "tml2": "Taml", "tel2": "Telu", "mym2": "Mymr", "nko ": "Nkoo",
       "lao ": "Laoo", "yi  ": "Yiii", "vai ": "Vaii", "kana": "Kana", "hani": "Hani", "math": "Zmth",
       "jamo": "Hang", "hang": "Hang", "latn": "Latn", "grek": "Grek", "cyrl": "Cyrl", "arab": "Arab"}


def dump(path):
    font = TTFont(path)
    order = font.getGlyphOrder()
    print("glyphs %d" % len(order))
    for name in order:
        print("glyph " + name)
    # The name table goes with the layout: feature parameters name their strings by name ID.
    for tag in ("GDEF", "GSUB", "GPOS", "name"):
        if tag in font.reader:
            print("table %s %s" % (tag, font.reader[tag].hex()))


def framed(original, tables, folder):
    font = TTFont(original)
    for tag, data in tables.items():
        table = DefaultTable(tag)
        table.data = data
        font[tag] = table
    path = os.path.join(folder, "ours" + os.path.splitext(original)[1])
    font.save(path)
    return path


def first_difference(a, b, path=""):
    if type(a) is not type(b):
        return path, a, b
    if isinstance(a, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                return path + "/" + str(k), a.get(k), b.get(k)
            d = first_difference(a[k], b[k], path + "/" + str(k))
            if d:
                return d
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return path + "#len", len(a), len(b)
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, "%s[%d]" % (path, i))
            if d:
                return d
        return None
    return None if a == b else (path, a, b)


def random_lines(font, count):
    rng = random.Random(27)
    cmap = sorted(font.getBestCmap())
    marks = [c for c in cmap if unicodedata.category(chr(c)).startswith("M")]
    others = [c for c in cmap if c not in set(marks) and c > 0x20 and unicodedata.category(chr(c))[0] != "C"]
    lines = []
    for _ in range(count):
        text = []
        for _ in range(rng.randint(1, 10)):
            pool = marks if marks and rng.random() < 0.2 else others
            text.append(chr(rng.choice(pool)))
        lines.append("".join(text))
    return lines


def language_systems(font):
    systems = set()
    tags = set()
    for tag in ("GSUB", "GPOS"):
        if tag not in font:
            continue
        table = font[tag].table
        for fr in table.FeatureList.FeatureRecord if table.FeatureList else []:
            tags.add(fr.FeatureTag)
        for sr in table.ScriptList.ScriptRecord if table.ScriptList else []:
            systems.add((sr.ScriptTag, None))
            for lr in sr.Script.LangSysRecord:
                systems.add((sr.ScriptTag, lr.LangSysTag))
    return sorted(systems, key=lambda s: (s[0], s[1] or "")), sorted(tags)


def shape(path, options, textfile):
    run = subprocess.run(["hb-shape", *options, "--text-file=" + textfile, path], capture_output=True)
    return run.stdout.decode("utf-8", "replace").splitlines() + ["rc %d" % run.returncode]


def judge(original, count, variations=()):
    tables = {}
    for line in sys.stdin.read().splitlines():
        words = line.split()
        if words and words[0] == "table":
            tables[words[1]] = bytes.fromhex(words[2] if len(words) > 2 else "")
    with tempfile.TemporaryDirectory() as folder:
        ours = framed(original, tables, folder)
        if os.environ.get("QM_OTL_ROUND_TRIP_KEEP"):
            # For a look at a failing font: the framed copy is kept in that folder.
            import shutil
            shutil.copy(ours, os.path.join(os.environ["QM_OTL_ROUND_TRIP_KEEP"], os.path.basename(original)))
        run = subprocess.run(["ots-sanitize", ours], capture_output=True, text=True)
        text = (run.stdout + run.stderr).replace("\n", " ")
        bad = run.returncode != 0 or any(t in text for t in ("GDEF", "GSUB", "GPOS", "Layout"))
        print(("ots failed " + text[-500:]) if bad else "ots ok")
        source, written = TTFont(original), TTFont(ours)
        a, b = canonical(source), canonical(written)
        diff = first_difference(a, b)
        if diff:
            print("canonical differs %s: %s | %s" % (diff[0], json.dumps(diff[1])[:400], json.dumps(diff[2])[:400]))
        else:
            print("canonical same")
        lines = random_lines(source, count)
        textfile = os.path.join(folder, "lines.txt")
        with open(textfile, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        systems, features = language_systems(source)
        all_on = "--features=" + ",".join(features)
        runs = 0
        differs = None
        for script, language in systems:
            iso = ISO.get(script, script[:1].upper() + script[1:].strip())
            lang = "x-hbsc%s" % script.strip() + ("-hbot%s" % language.strip() if language else "")
            settings = [["--variations=" + v] for v in variations] or [[]]
            for feature_options in [f + v for f in ([], [all_on]) for v in settings]:
                options = ["--script=" + iso, "--language=" + lang, *feature_options]
                x, y = shape(original, options, textfile), shape(ours, options, textfile)
                runs += 1
                if x != y and differs is None:
                    for i, (p, q) in enumerate(zip(x, y)):
                        if p != q:
                            differs = "%s %s: %s | %s" % (" ".join(options)[:200], lines[i] if i < len(lines)
                                                          else "", p[:300], q[:300])
                            break
                    else:
                        differs = "%s: output lengths %d | %d" % (" ".join(options), len(x), len(y))
        print(("shape differs " + differs) if differs else "shape same %d" % runs)


def sample_words(font):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gen", "layout_sample_words.txt")
    cmap = font.getBestCmap()
    words = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2 or line.startswith("#"):
                continue
            words.extend(w for w in parts[1:] if all(ord(c) in cmap for c in w))
    return words


def shape_json(path, options, textfile):
    run = subprocess.run(["hb-shape", "--output-format=json", "--no-glyph-names", *options,
                          "--text-file=" + textfile, path], capture_output=True)
    return run.stdout.decode("utf-8", "replace").splitlines() + ["rc %d" % run.returncode]


def lookup_kind(table, lookup):
    kind = lookup.LookupType
    if (table == "GSUB" and kind == 7) or (table == "GPOS" and kind == 9):
        kind = lookup.SubTable[0].ExtensionLookupType
    # A compiler writes every contextual lookup in its chained form.
    return {("GSUB", 5): 6, ("GPOS", 7): 8}.get((table, kind), kind)


def let_through(font, lookup):
    gdef = font["GDEF"].table if "GDEF" in font else None
    classes = gdef.GlyphClassDef.classDefs if gdef and gdef.GlyphClassDef else {}
    marks = {g for g, c in classes.items() if c == 3}
    flag = lookup.LookupFlag
    if flag & 8:
        return ()
    if flag & 0x10:
        sets = gdef.MarkGlyphSetsDef.Coverage if gdef and gdef.MarkGlyphSetsDef else []
        index = lookup.MarkFilteringSet
        return tuple(sorted(marks & set(sets[index].glyphs))) if index < len(sets) else ()
    if flag & 0xFF00:
        attach = gdef.MarkAttachClassDef.classDefs if gdef and gdef.MarkAttachClassDef else {}
        return tuple(sorted(g for g in marks if attach.get(g) == flag >> 8))
    return tuple(sorted(marks))


def flag_summary(font):
    result = {}
    for table in ("GSUB", "GPOS"):
        if table not in font:
            continue
        t = font[table].table
        if not t.FeatureList or not t.ScriptList:
            continue
        lookups = t.LookupList.Lookup if t.LookupList else []
        for sr in t.ScriptList.ScriptRecord:
            systems = [("dflt", sr.Script.DefaultLangSys)] if sr.Script.DefaultLangSys else []
            systems += [(lr.LangSysTag, lr.LangSys) for lr in sr.Script.LangSysRecord]
            summaries = {}
            for lang, ls in systems:
                byTag = {}
                required = ls.ReqFeatureIndex if ls.ReqFeatureIndex != 0xFFFF else None
                if required is not None:
                    # The required feature's tag need not survive (a compiler pads tags at the end).
                    byTag["(required)"] = set(t.FeatureList.FeatureRecord[required].Feature.LookupListIndex)
                for i in ls.FeatureIndex:
                    if i == required:
                        continue
                    fr = t.FeatureList.FeatureRecord[i]
                    byTag.setdefault(fr.FeatureTag, set()).update(fr.Feature.LookupListIndex)
                summary = {}
                for tag, indices in byTag.items():
                    if tag == "aalt":
                        continue
                    seq = []
                    for i in sorted(indices):
                        item = (lookup_kind(table, lookups[i]), lookups[i].LookupFlag & 0xF, let_through(font, lookups[i]))
                        if not seq or seq[-1] != item:
                            seq.append(item)
                    summary[tag] = seq
                summaries[lang] = summary
            for lang, summary in summaries.items():
                # A language system that says what its script's default says shapes as one left out.
                if lang != "dflt" and "dflt" in summaries and summary == summaries["dflt"]:
                    continue
                for tag, seq in summary.items():
                    result["%s %s/%s %s" % (table, sr.ScriptTag, lang, tag)] = seq
    return result


def aalt_sets(font):
    sets = {}
    if "GSUB" not in font or not font["GSUB"].table.FeatureList:
        return sets
    t = font["GSUB"].table
    for fr in t.FeatureList.FeatureRecord:
        if fr.FeatureTag != "aalt":
            continue
        for i in fr.Feature.LookupListIndex:
            lookup = t.LookupList.Lookup[i]
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:
                    sub = sub.ExtSubTable
                if hasattr(sub, "alternates"):
                    for g, alts in sub.alternates.items():
                        sets.setdefault(g, set()).update(alts)
                elif hasattr(sub, "mapping"):
                    for g, alt in sub.mapping.items():
                        sets.setdefault(g, set()).add(alt)
    return {g: sorted(a) for g, a in sets.items()}


def carets(font):
    result = {}
    gdef = font["GDEF"].table if "GDEF" in font else None
    if gdef and gdef.LigCaretList:
        for g, lig in zip(gdef.LigCaretList.Coverage.glyphs, gdef.LigCaretList.LigGlyph):
            result[g] = [getattr(c, "Coordinate", None) for c in lig.CaretValue]
    return result


def feature_params(font):
    names = font["name"] if "name" in font else None

    def text(nameID):
        if not names:
            return nameID
        return sorted((r.platformID, r.langID, r.toUnicode()) for r in names.names if r.nameID == nameID)

    result = {}
    if "GSUB" not in font or not font["GSUB"].table.FeatureList:
        return result
    for fr in font["GSUB"].table.FeatureList.FeatureRecord:
        params = fr.Feature.FeatureParams
        if params is None or not (fr.FeatureTag.startswith("ss") or fr.FeatureTag.startswith("cv")):
            continue
        fields = {}
        for key, value in sorted(vars(params).items()):
            if key.endswith("NameID") and value:
                fields[key] = text(value)
            elif key == "FirstParamUILabelNameID":
                fields["labels"] = [text(value + k) for k in range(params.NumNamedParameters)]
            elif key not in ("Version",):
                fields[key] = value
        result[fr.FeatureTag] = fields
    return result


def compare(label, a, b):
    for k in sorted(set(a) | set(b), key=str):
        if a.get(k) != b.get(k):
            print("%s differs %s: %s | %s" % (label, k, json.dumps(a.get(k), default=str)[:300],
                                              json.dumps(b.get(k), default=str)[:300]))
            return
    print(label + " same")


def fea(original, count, variations=()):
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString

    text = sys.stdin.read()
    with tempfile.TemporaryDirectory() as folder:
        ours = TTFont(original)
        for tag in ("GDEF", "GSUB", "GPOS"):
            if tag in ours:
                del ours[tag]
        try:
            addOpenTypeFeaturesFromString(ours, text)
        except Exception as e:  # noqa: BLE001 - every refusal is the verdict
            print("fealib failed " + str(e).replace("\n", " ")[:500])
            return
        print("fealib ok")
        path = os.path.join(folder, "ours" + os.path.splitext(original)[1])
        ours.save(path)
        if os.environ.get("QM_OTL_ROUND_TRIP_KEEP"):
            import shutil
            keep = os.environ["QM_OTL_ROUND_TRIP_KEEP"]
            shutil.copy(path, os.path.join(keep, os.path.basename(original)))
            with open(os.path.join(keep, os.path.basename(original) + ".fea"), "w", encoding="utf-8") as f:
                f.write(text)
        built_verdicts(original, path, count, folder, variations)


def built(original, count, options=()):
    tables = {}
    for line in sys.stdin.read().splitlines():
        words = line.split()
        if words and words[0] == "table":
            tables[words[1]] = bytes.fromhex(words[2] if len(words) > 2 else "")
    with tempfile.TemporaryDirectory() as folder:
        if "norequired" in options:
            # Judged against the font whose required features are plain features of their language
            # systems, each tag as a feature file spells it (leading blanks moved to the end).
            font = TTFont(original)
            for tag in ("GSUB", "GPOS"):
                if tag in font and font[tag].table.ScriptList:
                    t = font[tag].table
                    for sr in t.ScriptList.ScriptRecord:
                        systems = [sr.Script.DefaultLangSys] if sr.Script.DefaultLangSys else []
                        for ls in systems + [lr.LangSys for lr in sr.Script.LangSysRecord]:
                            if ls.ReqFeatureIndex != 0xFFFF:
                                record = t.FeatureList.FeatureRecord[ls.ReqFeatureIndex]
                                record.FeatureTag = record.FeatureTag.strip().ljust(4)
                                ls.FeatureIndex = sorted(set(ls.FeatureIndex) | {ls.ReqFeatureIndex})
                                ls.FeatureCount = len(ls.FeatureIndex)
                                ls.ReqFeatureIndex = 0xFFFF
            original = os.path.join(folder, "norequired" + os.path.splitext(original)[1])
            font.save(original)
        path = framed(original, tables, folder)
        if os.environ.get("QM_OTL_ROUND_TRIP_KEEP"):
            import shutil
            shutil.copy(path, os.path.join(os.environ["QM_OTL_ROUND_TRIP_KEEP"], os.path.basename(original)))
        built_verdicts(original, path, count, folder)


def built_verdicts(original, path, count, folder, variations=()):
    """The verdicts of fea after "fealib ok", on the built font PATH beside its ORIGINAL; each shaping
    run once per variation setting when there are any."""
    run = subprocess.run(["ots-sanitize", path], capture_output=True, text=True)
    out = (run.stdout + run.stderr).replace("\n", " ")
    bad = run.returncode != 0 or any(t in out for t in ("GDEF", "GSUB", "GPOS", "Layout"))
    print(("ots failed " + out[-500:]) if bad else "ots ok")
    source, written = TTFont(original), TTFont(path)
    lines = sample_words(source) + random_lines(source, count)
    textfile = os.path.join(folder, "lines.txt")
    with open(textfile, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    systems, features = language_systems(source)
    # A tag with a leading blank (a required feature's " RQD") names no feature HarfBuzz can be
    # asked for.
    all_on = "--features=" + ",".join(t for t in features if t != "aalt" and not t.startswith(" "))
    runs = 0
    differs = None
    for script, language in systems:
        iso = ISO.get(script, script[:1].upper() + script[1:].strip())
        lang = "x-hbsc%s" % script.strip() + ("-hbot%s" % language.strip() if language else "")
        settings = [["--variations=" + v] for v in variations] or [[]]
        for feature_options in [f + v for f in ([], [all_on]) for v in settings]:
            options = ["--script=" + iso, "--language=" + lang, *feature_options]
            x, y = shape_json(original, options, textfile), shape_json(path, options, textfile)
            runs += 1
            if x != y and differs is None:
                for i, (p, q) in enumerate(zip(x, y)):
                    if p != q:
                        differs = "%s %s: %s | %s" % (" ".join(options)[:200], lines[i] if i < len(lines)
                                                      else "", p[:300], q[:300])
                        break
                else:
                    differs = "%s: output lengths %d | %d" % (" ".join(options), len(x), len(y))
    print(("shape differs " + differs) if differs else "shape same %d" % runs)
    compare("aalt", aalt_sets(source), aalt_sets(written))

    def classdefs(font):
        gdef = font["GDEF"].table if "GDEF" in font else None
        return dict(gdef.GlyphClassDef.classDefs) if gdef and gdef.GlyphClassDef else {}

    compare("classdefs", classdefs(source), classdefs(written))
    compare("marks", flag_summary(source), flag_summary(written))
    compare("carets", carets(source), carets(written))
    compare("params", feature_params(source), feature_params(written))


def samples(original, ours):
    source = TTFont(original)
    lines = sample_words(source)
    with tempfile.TemporaryDirectory() as folder:
        textfile = os.path.join(folder, "lines.txt")
        with open(textfile, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        systems, _ = language_systems(source)
        runs = 0
        differs = None
        for script, language in systems:
            iso = ISO.get(script, script[:1].upper() + script[1:].strip())
            lang = "x-hbsc%s" % script.strip() + ("-hbot%s" % language.strip() if language else "")
            options = ["--script=" + iso, "--language=" + lang]
            x, y = shape_json(original, options, textfile), shape_json(ours, options, textfile)
            runs += 1
            if x != y and differs is None:
                for i, (p, q) in enumerate(zip(x, y)):
                    if p != q:
                        differs = "%s %s: %s | %s" % (" ".join(options), lines[i] if i < len(lines) else "",
                                                      p[:300], q[:300])
                        break
                else:
                    differs = "%s: output lengths %d | %d" % (" ".join(options), len(x), len(y))
        print(("shape differs " + differs) if differs else "shape same %d" % runs)


def bigpos(out):
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString

    names = [".notdef"] + ["g%d" % i for i in range(1, 700)]
    font = simple_font(names, {0x4E00 + i: n for i, n in enumerate(names[1:])}, {n: 600 for n in names}, "BigPos")
    rng = random.Random(64)
    fea = ["languagesystem DFLT dflt;", "languagesystem hani dflt;"]
    for k in range(6):
        fea.append("lookup kern%d {" % k)
        for i in range(1, 700, 2):
            for j in rng.sample(range(1, 700), 8):
                fea.append("  pos g%d g%d %d;" % (i, j, -rng.randint(1, 90)))
        fea.append("} kern%d;" % k)
    fea.append("feature kern {")
    fea.extend("  lookup kern%d;" % k for k in range(6))
    fea.append("} kern;")
    addOpenTypeFeaturesFromString(font, "\n".join(fea))
    font.save(out)
    font = TTFont(out)
    print("glyphs %d" % len(font.getGlyphOrder()))
    print("gpos %d" % len(font.reader["GPOS"]))


def sharedanchors(out):
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString

    bases = ["b%d" % i for i in range(1, 1501)]
    marks = ["m%d" % i for i in range(1, 9)]
    names = [".notdef"] + bases + marks
    cmap = {0x4E00 + i: n for i, n in enumerate(bases)}
    cmap.update({0x300 + i: n for i, n in enumerate(marks)})
    font = simple_font(names, cmap, {n: 0 if n in marks else 600 for n in names}, "SharedAnchors")
    fea = ["languagesystem DFLT dflt;", "languagesystem hani dflt;"]
    fea += ["markClass %s <anchor 0 %d> @M%d;" % (m, 500 + 10 * k, k) for k, m in enumerate(marks)]
    fea.append("@BASES = [%s];" % " ".join(bases))
    fea.append("table GDEF { GlyphClassDef @BASES, , [%s], ; } GDEF;" % " ".join(marks))
    fea.append("feature mark {")
    fea.append("  pos base @BASES " + " ".join("<anchor %d 700> mark @M%d" % (300 + k, k) for k in range(8)) + ";")
    fea.append("} mark;")
    addOpenTypeFeaturesFromString(font, "\n".join(fea))
    font.save(out)
    font = TTFont(out)
    print("gpos %d" % len(font.reader["GPOS"]))


def cursiveperlookup(out):
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString

    names = [".notdef", "a", "b", "c", "d"]
    font = simple_font(names, {ord(n): n for n in names[1:]}, {n: 600 for n in names}, "CursivePerLookup")
    addOpenTypeFeaturesFromString(font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
lookup JOIN1 {
  pos cursive a <anchor 0 0> <anchor 500 100>;
  pos cursive b <anchor 0 50> <anchor 450 150>;
} JOIN1;
lookup JOIN2 {
  pos cursive a <anchor 10 200> <anchor 520 -80>;
  pos cursive c <anchor 0 0> <anchor 400 0>;
} JOIN2;
lookup JOIN3 {
  pos cursive b <anchor 0 50> <anchor 450 150>;
  pos cursive d <anchor 30 30> <anchor NULL>;
} JOIN3;
feature curs { lookup JOIN1; } curs;
feature kern { lookup JOIN2; lookup JOIN3; } kern;
lookup JOIN2B {
  pos cursive a <anchor 40 40> <anchor 300 300>;
  pos cursive b <anchor 5 5> <anchor 250 60>;
} JOIN2B;
""")
    # feaLib breaks no cursive lookup into subtables: JOIN2B, the last lookup and in no feature, becomes
    # the second subtable of JOIN2.
    lookups = font["GPOS"].table.LookupList
    second = lookups.Lookup.pop()
    lookups.LookupCount -= 1
    lookups.Lookup[1].SubTable.extend(second.SubTable)
    lookups.Lookup[1].SubTableCount = len(lookups.Lookup[1].SubTable)
    font.save(out)
    font = TTFont(out)
    print("gpos %d" % len(font.reader["GPOS"]))


def varfont(out):
    from fontTools import varLib
    from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
    from fontTools.varLib.featureVars import addFeatureVariations

    def master(kern, anchor, caret):
        names = [".notdef", "a", "b", "f", "i", "f_i", "a.alt", "acutecomb"]
        cmap = {ord("a"): "a", ord("b"): "b", ord("f"): "f", ord("i"): "i", 0x301: "acutecomb"}
        font = simple_font(names, cmap, {n: 0 if n == "acutecomb" else 600 for n in names}, "VarLayout")
        addOpenTypeFeaturesFromString(font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
markClass acutecomb <anchor 0 600> @TOP;
feature liga { sub f i by f_i; } liga;
feature kern { pos a b %d; } kern;
feature mark { pos base [a b a.alt] <anchor %d 700> mark @TOP; } mark;
table GDEF { GlyphClassDef [a b f i a.alt], [f_i], [acutecomb], ; LigatureCaretByPos f_i %d; } GDEF;
""" % (kern, anchor, caret))
        return font

    folder = tempfile.mkdtemp()
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 400, 400, 900
    doc.addAxis(axis)
    for weight, kern, anchor, caret in ((400, -40, 250, 300), (900, -90, 320, 350)):
        path = os.path.join(folder, "m%d.ttf" % weight)
        master(kern, anchor, caret).save(path)
        source = SourceDescriptor()
        source.path, source.location = path, {"Weight": weight}
        doc.addSource(source)
    vf, _, _ = varLib.build(doc)
    addFeatureVariations(vf, [([{"wght": (0.5, 1.0)}], {"a": "a.alt"})])
    vf.save(out)
    print("axis wght 400 400 900")


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "judge":
        judge(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    elif sys.argv[1] == "sharedanchors":
        sharedanchors(sys.argv[2])
    elif sys.argv[1] == "cursiveperlookup":
        cursiveperlookup(sys.argv[2])
    elif sys.argv[1] == "fea":
        fea(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    elif sys.argv[1] == "samples":
        samples(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "built":
        built(sys.argv[2], int(sys.argv[3]), sys.argv[4:])
    elif sys.argv[1] == "varfont":
        varfont(sys.argv[2])
    else:
        bigpos(sys.argv[2])
