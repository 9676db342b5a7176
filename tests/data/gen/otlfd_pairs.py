#!/usr/bin/python3
"""otlfd sources paired with the feature-file text that says the same, for judging our otlfd compile by
feaLib's compile of the feature text. Both compile against the fixture of fea_fixture_font.py
(fea_fixture/gdef.ttf: bases a-z and a.sc-z.sc, ligatures f_i and f_f_i, four marks, GDEF classes).

Modes (first argument):
  list                 prints "case NAME HEX" for every shaping case and "params NAME HEX" for every
                       parameter case, HEX the otlfd source as UTF-8 bytes.
  judge NAME OURS      OURS: the fixture with our GDEF, GSUB and GPOS. Builds feaLib's font of the case's
                       feature text on the fixture, puts OURS's three tables raw into another copy of the
                       fixture and prints:
                         fealib ok | fealib failed TEXT
                         ots ok | ots failed TEXT
                         shape same N | shape differs OPTIONS TEXT: FEALIB | OURS
                       hb-shape's JSON (glyph ids, clusters, advances, offsets) is compared for every string
                       of one to four of the characters the feature text names (and acutecomb) and for
                       500 random strings (seed 64) of the fixture's characters, with the default
                       features and with every feature of the font on; N counts the strings compared.
  params NAME          prints the feature parameters feaLib builds from the case's feature text, one a line
                       and sorted: "size DESIGN SUBFAMILY START END" (decipoints), "size-name LANG TEXT",
                       "ss NN LANG TEXT", "cv NN label|tooltip|sample LANG TEXT", "cv NN param K LANG TEXT"
                       (K from 0), "cv NN chars C C ...". Names are those of platform 3, encoding 1.
"""
import itertools
import json
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.ttLib.tables.DefaultTable import DefaultTable  # noqa: E402

from fea_fixture_font import FEA_GLYPH_CLASSES  # noqa: E402

FIXTURE = os.path.join(HERE, "fea_fixture", "gdef.ttf")

# name: (otlfd source, feature text)
CASES = {}
PARAMS = {}


def case(name, otlfd, fea):
    assert name not in CASES, name
    CASES[name] = (otlfd, fea)


# ---- lookup rules: every substitution form, single and pair values, sections, mark, ligature and
# cursive attachment, every lookup flag
case("Single",
     "script latn { feature Liga; }\n"
     "feature Liga liga { lookup L; }\n"
     "class @lc [c d e];\n"
     "class @sc [c.sc d.sc e.sc];\n"
     "lookup L { sub a -> a.sc; sub b -> b.sc; sub @lc -> @sc; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { sub a by a.sc; sub b by b.sc; sub [c d e] by [c.sc d.sc e.sc]; } L;\n"
     "feature liga { lookup L; } liga;\n")
case("Multiple",
     "script latn { feature Ccmp; }\n"
     "feature Ccmp ccmp { lookup L; }\n"
     "lookup L { sub f_i -> f i; sub f_f_i -> f f i; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { sub f_i by f i; sub f_f_i by f f i; } L;\n"
     "feature ccmp { lookup L; } ccmp;\n")
case("Alternate",
     "script latn { feature Salt; }\n"
     "feature Salt salt { lookup L; }\n"
     "lookup L { sub a -> [a.sc b]; sub c -> [c.sc]; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { sub a from [a.sc b]; sub c from [c.sc]; } L;\n"
     "feature salt { lookup L; } salt;\n")
case("Ligature",
     "script latn { feature Liga; }\n"
     "feature Liga liga { lookup L; }\n"
     "lookup L { sub f f i -> f_f_i; sub f i -> f_i; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { sub f f i by f_f_i; sub f i by f_i; } L;\n"
     "feature liga { lookup L; } liga;\n")
case("Deletion",
     "script latn { feature Ccmp; }\n"
     "feature Ccmp ccmp { lookup L; }\n"
     "lookup L { sub macroncomb -> \"<delete>\"; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { sub macroncomb by NULL; } L;\n"
     "feature ccmp { lookup L; } ccmp;\n")
case("SingleValues",
     "script latn { feature Kern; }\n"
     "feature Kern kern { lookup L; }\n"
     "lookup L { pos a <10>; pos b <10 20>; pos c <1 -2 30 4>; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { pos a 10; pos b <0 0 10 20>; pos c <1 -2 30 4>; } L;\n"
     "feature kern { lookup L; } kern;\n")
case("PairValues",
     "script latn { feature Kern; }\n"
     "feature Kern kern { lookup L; lookup R; }\n"
     "lookup L { pos a b <-50>; pos a c <-10 5>; }\n"
     "lookup R { pos c d <1 2 3 4> <5 6 7 8>; pos e f <0 0 3 0> <-4>; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { pos a b -50; pos a c <0 0 -10 5>; } L;\n"
     "lookup R { pos c <1 2 3 4> d <5 6 7 8>; pos e <0 0 3 0> f <0 0 -4 0>; } R;\n"
     "feature kern { lookup L; lookup R; } kern;\n")
case("ClassPairsAndFormat1",
     "script latn { feature Kern; }\n"
     "feature Kern kern { lookup L; lookup E; }\n"
     "class @lc [a b c];\n"
     "class @rc [x y];\n"
     "lookup L { pos @lc @rc <-20>; pos d @rc <-30>; }\n"
     "lookup E { option PairPosFormat1; pos @lc @lc <7>; }\n",
     "languagesystem latn dflt;\n"
     "@lc = [a b c];\n"
     "@rc = [x y];\n"
     "lookup L { pos @lc @rc -20; pos d @rc -30; } L;\n"
     "lookup E { enum pos @lc @lc 7; } E;\n"
     "feature kern { lookup L; lookup E; } kern;\n")
case("PairSections",
     "script latn { feature Kern; }\n"
     "feature Kern kern { lookup L; }\n"
     "lookup L { subtable One { pos a b <-50>; } subtable { pos a b <-10>; pos a c <-5>; } }\n",
     "languagesystem latn dflt;\n"
     "lookup L { pos a b -50; subtable; pos a b -10; pos a c -5; } L;\n"
     "feature kern { lookup L; } kern;\n")
case("MarkToBase",
     "script latn { feature Marks; }\n"
     "feature Marks mark { lookup L; }\n"
     "lookup L {\n"
     "  anchor top; mark acutecomb 100 500; mark gravecomb 110 510;\n"
     "  pos a mark 250 600; pos b mark 260 610;\n"
     "  anchor bottom; mark dotbelowcomb 50 -20;\n"
     "  pos a mark 250 -10; pos b mark 240 -10;\n"
     "}\n",
     "languagesystem latn dflt;\n"
     "markClass acutecomb <anchor 100 500> @top;\n"
     "markClass gravecomb <anchor 110 510> @top;\n"
     "markClass dotbelowcomb <anchor 50 -20> @bottom;\n"
     "lookup L { pos base a <anchor 250 600> mark @top <anchor 250 -10> mark @bottom;\n"
     "  pos base b <anchor 260 610> mark @top <anchor 240 -10> mark @bottom; } L;\n"
     "feature mark { lookup L; } mark;\n")
case("MarkToMark",
     "script latn { feature Mkmk; }\n"
     "feature Mkmk mkmk { lookup L; }\n"
     "lookup L { anchor mtop; mark gravecomb 0 800; pos mark acutecomb mark 10 900; pos mark macroncomb mark 20 950; }\n",
     "languagesystem latn dflt;\n"
     "markClass gravecomb <anchor 0 800> @mtop;\n"
     "lookup L { pos mark acutecomb <anchor 10 900> mark @mtop; pos mark macroncomb <anchor 20 950> mark @mtop; } L;\n"
     "feature mkmk { lookup L; } mkmk;\n")
case("MarkToLigature",
     "script latn { feature Marks; }\n"
     "feature Marks mark { lookup L; }\n"
     "lookup L { anchor top; mark acutecomb 100 500;\n"
     "  pos f_f_i index 1 mark 100 700; pos f_f_i index 2 mark NULL; pos f_f_i index 3 mark 800 700;\n"
     "  pos f_i index 1 mark 120 700; pos f_i index 2 mark 500 700; }\n",
     "languagesystem latn dflt;\n"
     "markClass acutecomb <anchor 100 500> @top;\n"
     "lookup L { pos ligature f_f_i <anchor 100 700> mark @top ligComponent <anchor NULL> ligComponent <anchor 800 700> mark @top;\n"
     "  pos ligature f_i <anchor 120 700> mark @top ligComponent <anchor 500 700> mark @top; } L;\n"
     "feature mark { lookup L; } mark;\n")
case("Cursive",
     "script latn { feature Curs; }\n"
     "feature Curs curs { lookup L; }\n"
     "lookup L { cursive a entry 0 300; cursive a exit 500 300; cursive b entry 10 300; cursive c exit 480 290; }\n",
     "languagesystem latn dflt;\n"
     "lookup L { pos cursive a <anchor 0 300> <anchor 500 300>; pos cursive b <anchor 10 300> <anchor NULL>; pos cursive c <anchor NULL> <anchor 480 290>; } L;\n"
     "feature curs { lookup L; } curs;\n")
case("LookupFlags",
     "script latn { feature Liga; feature Mkmk; feature Curs; feature Kern; }\n"
     "feature Liga liga { lookup Lig; }\n"
     "feature Mkmk mkmk { lookup MkMk; }\n"
     "feature Curs curs { lookup Join; }\n"
     "feature Kern kern { lookup K1; lookup K2; lookup K3; }\n"
     "class @M [acutecomb gravecomb];\n"
     "class @D [dotbelowcomb];\n"
     "lookup Lig { lookupflags IgnoreMarks; sub f i -> f_i; }\n"
     "lookup MkMk { lookupflags UseMarkFilteringSet @M; anchor mtop; mark gravecomb 0 800; pos mark acutecomb mark 10 900; }\n"
     "lookup Join { lookupflags RightToLeft IgnoreMarks; cursive a entry 0 300; cursive a exit 500 300; }\n"
     "lookup K1 { lookupflags IgnoreBaseGlyphs; pos acutecomb gravecomb <-40>; }\n"
     "lookup K2 { lookupflags IgnoreLigatures MarkAttachmentType @D; pos a b <-20>; }\n"
     "lookup K3 { lookupflags IgnoreMarks; pos c d <-15>; }\n",
     "languagesystem latn dflt;\n"
     "@M = [acutecomb gravecomb];\n"
     "@D = [dotbelowcomb];\n"
     "lookup Lig { lookupflag IgnoreMarks; sub f i by f_i; } Lig;\n"
     "markClass gravecomb <anchor 0 800> @mtop;\n"
     "lookup MkMk { lookupflag UseMarkFilteringSet @M; pos mark acutecomb <anchor 10 900> mark @mtop; } MkMk;\n"
     "lookup Join { lookupflag RightToLeft IgnoreMarks; pos cursive a <anchor 0 300> <anchor 500 300>; } Join;\n"
     "lookup K1 { lookupflag IgnoreBaseGlyphs; pos acutecomb gravecomb -40; } K1;\n"
     "lookup K2 { lookupflag IgnoreLigatures UseMarkFilteringSet @D; pos a b -20; } K2;\n"
     "lookup K3 { lookupflag IgnoreMarks; pos c d -15; } K3;\n"
     "feature liga { lookup Lig; } liga;\n"
     "feature mkmk { lookup MkMk; } mkmk;\n"
     "feature curs { lookup Join; } curs;\n"
     "feature kern { lookup K1; lookup K2; lookup K3; } kern;\n")

# ---- contextual, chained and reverse chaining rules
case("ContextOneCall",
     "script latn { feature Calt; }\nfeature Calt calt { lookup Ctx; }\n"
     "lookup Sc { sub a -> a.sc; }\n"
     "lookup Ctx { context a; sub 0 Sc; }\n",
     "languagesystem latn dflt;\nlookup Sc { sub a by a.sc; } Sc;\n"
     "feature calt { sub a' lookup Sc; } calt;\n")
case("ContextBacktrackLookaheadTwoCalls",
     "script latn { feature Calt; }\nfeature Calt calt { lookup Ctx; }\n"
     "lookup Sc { sub a -> a.sc; sub b -> b.sc; }\n"
     "lookup Ctx { context (x y) a b (z w); sub 0 Sc; sub 1 Sc; }\n",
     "languagesystem latn dflt;\nlookup Sc { sub a by a.sc; sub b by b.sc; } Sc;\n"
     "feature calt { sub x y a' lookup Sc b' lookup Sc z w; } calt;\n")
case("ContextClassesAndRules",
     "script latn { feature Calt; }\nfeature Calt calt { lookup Ctx; }\n"
     "class @front [p q r];\nclass @mid [a b c];\n"
     "lookup Sc { sub a -> a.sc; sub b -> b.sc; sub c -> c.sc; }\n"
     "lookup Ctx { context (@front) @mid; sub 0 Sc; context @mid (s); sub 0 Sc; context (t) a b; sub 1 Sc; }\n",
     "languagesystem latn dflt;\n@front = [p q r];\n@mid = [a b c];\n"
     "lookup Sc { sub a by a.sc; sub b by b.sc; sub c by c.sc; } Sc;\n"
     "feature calt { sub @front @mid' lookup Sc; sub @mid' lookup Sc s; sub t a' b' lookup Sc; } calt;\n")
case("ContextLigatureThenSingle",
     "script latn { feature Calt; }\nfeature Calt calt { lookup Ctx; }\n"
     "lookup Lig { sub f i -> f_i; }\nlookup Sc { sub c -> c.sc; }\n"
     "lookup Ctx { context f i c; sub 0 Lig; sub 2 Sc; }\n",
     "languagesystem latn dflt;\nlookup Lig { sub f i by f_i; } Lig;\nlookup Sc { sub c by c.sc; } Sc;\n"
     "feature calt { sub f' lookup Lig i' c' lookup Sc; } calt;\n")
case("ContextIgnore",
     "script latn { feature Calt; }\nfeature Calt calt { lookup Ctx; }\n"
     "lookup Sc { sub a -> a.sc; }\n"
     "lookup Ctx { ignore context (x) a; ignore context a (y z); context a; sub 0 Sc; }\n",
     "languagesystem latn dflt;\nlookup Sc { sub a by a.sc; } Sc;\n"
     "feature calt { ignore sub x a', a' y z; sub a' lookup Sc; } calt;\n")
case("ContextIgnoreMarks",
     "script latn { feature Calt; }\nfeature Calt calt { lookup Ctx; }\n"
     "lookup Sc { sub e -> e.sc; }\n"
     "lookup Ctx { lookupflags IgnoreMarks; context (d) e (f); sub 0 Sc; }\n",
     "languagesystem latn dflt;\nlookup Sc { sub e by e.sc; } Sc;\n"
     "feature calt { lookupflag IgnoreMarks; sub d e' lookup Sc f; } calt;\n")
case("ContextSections",
     "script latn { feature Calt; }\nfeature Calt calt { lookup Ctx; }\n"
     "lookup Sc { sub a -> a.sc; sub b -> b.sc; }\n"
     "lookup Ctx { subtable One { context (x) a; sub 0 Sc; } subtable Two { context a b; sub 1 Sc; } }\n",
     "languagesystem latn dflt;\nlookup Sc { sub a by a.sc; sub b by b.sc; } Sc;\n"
     "lookup Ctx { sub x a' lookup Sc; subtable; sub a b' lookup Sc; } Ctx;\n"
     "feature calt { lookup Ctx; } calt;\n")
case("ContextPositioning",
     "script latn { feature Kern; }\nfeature Kern kern { lookup Ctx; }\n"
     "lookup Move { pos a <30>; pos b <-20>; }\n"
     "lookup Ctx { context (v) a b; sub 0 Move; sub 1 Move; context a (w); sub 0 Move; }\n",
     "languagesystem latn dflt;\nlookup Move { pos a 30; pos b -20; } Move;\n"
     "feature kern { pos v a' lookup Move b' lookup Move; pos a' lookup Move w; } kern;\n")
case("ContextPositioningIgnore",
     "script latn { feature Kern; }\nfeature Kern kern { lookup Ctx; }\n"
     "lookup Move { pos c <0 40 0 0>; }\n"
     "lookup Ctx { ignore context (y) c; context c; sub 0 Move; }\n",
     "languagesystem latn dflt;\nlookup Move { pos c <0 40 0 0>; } Move;\n"
     "feature kern { ignore pos y c'; pos c' lookup Move; } kern;\n")
case("ReverseChaining",
     "script latn { feature Rclt; }\nfeature Rclt rclt { lookup Rev; }\n"
     "lookup Sc { sub b -> b.sc; }\n"
     "lookup Rev { reverse context (a) (c); sub Sc; }\n",
     "languagesystem latn dflt;\n"
     "feature rclt { rsub a b' c by b.sc; } rclt;\n")
case("ReverseChainingClasses",
     "script latn { feature Rclt; }\nfeature Rclt rclt { lookup Rev; }\n"
     "class @de [d e];\nclass @gh [g h];\n"
     "lookup Sc { sub d -> d.sc; sub e -> e.sc; }\n"
     "lookup Rev { reverse context (k @gh) (); sub Sc; }\n",
     "languagesystem latn dflt;\n@gh = [g h];\n"
     "feature rclt { rsub k @gh [d e]' by [d.sc e.sc]; } rclt;\n")

# ---- feature parameters
PARAMS["SizeSetsVariants"] = (
    "script latn { feature Sz; feature S1; feature S4; feature C1; feature C7; }\n"
    "feature Sz size { params Size; }\n"
    "feature S1 ss01 { params One; }\n"
    "feature S4 ss04 { params Four; }\n"
    "feature C1 cv01 { params Var; }\n"
    "feature C7 cv07 { params Chars; }\n"
    "params Size sizeparams { designsize 105; subfamily 3; range 80 139;\n"
    "  name 1033 \"Text Size\"; name 1031 Textgroesse; }\n"
    "params One ssetparams { name 1033 \"Single storey\"; name 1036 \"Un etage\"; }\n"
    "params Four ssetparams { name 1033 Four; }\n"
    "params Var cvarparams {\n"
    "  label { name 1033 \"Alternate a\"; name 1031 \"Anderes a\"; }\n"
    "  tooltip { name 1033 Tip; }\n"
    "  sampletext { name 1033 \"a b c\"; }\n"
    "  variant { name 1033 \"First form\"; }\n"
    "  variant { name 1033 \"Second form\"; name 1031 Zweite; }\n"
    "  characters [ 97 98 1114111 ];\n"
    "}\n"
    "params Chars cvarparams { label { name 1033 Seven; } characters [ 65 ]; }\n",
    "languagesystem latn dflt;\n"
    "feature size { parameters 10.5 3 8.0 13.9; sizemenuname \"Text Size\"; sizemenuname 3 1 0x407 \"Textgroesse\";"
    " } size;\n"
    "feature ss01 { featureNames { name \"Single storey\"; name 3 1 0x40C \"Un etage\"; }; sub a by a.sc; } ss01;\n"
    "feature ss04 { featureNames { name \"Four\"; }; sub b by b.sc; } ss04;\n"
    "feature cv01 { cvParameters {\n"
    "  FeatUILabelNameID { name \"Alternate a\"; name 3 1 0x407 \"Anderes a\"; };\n"
    "  FeatUITooltipTextNameID { name \"Tip\"; };\n"
    "  SampleTextNameID { name \"a b c\"; };\n"
    "  ParamUILabelNameID { name \"First form\"; };\n"
    "  ParamUILabelNameID { name \"Second form\"; name 3 1 0x407 \"Zweite\"; };\n"
    "  Character 97; Character 98; Character 0x10FFFF;\n"
    "}; sub c by c.sc; } cv01;\n"
    "feature cv07 { cvParameters { FeatUILabelNameID { name \"Seven\"; }; Character 65; }; sub d by d.sc; } cv07;\n")

PARAMS["BareSizeAndSharedSet"] = (
    "script latn { feature Sz; feature A; feature B; }\n"
    "feature Sz size { params Size; }\n"
    "feature A ss02 { params Shared; }\n"
    "feature B ss03 { params Shared; }\n"
    "params Size sizeparams { designsize 120; }\n"
    "params Shared ssetparams { name 1033 Shared; name 1031 Geteilt; }\n",
    "languagesystem latn dflt;\n"
    "feature size { parameters 12.0 0; } size;\n"
    "feature ss02 { featureNames { name \"Shared\"; name 3 1 0x407 \"Geteilt\"; }; sub a by a.sc; } ss02;\n"
    "feature ss03 { featureNames { name \"Shared\"; name 3 1 0x407 \"Geteilt\"; }; sub b by b.sc; } ss03;\n")


def feature_text(text):
    return FEA_GLYPH_CLASSES + text


def fealib_font(text, path):
    from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
    font = TTFont(FIXTURE)
    addOpenTypeFeaturesFromString(font, feature_text(text))
    font.save(path)


def framed(ours, path):
    font = TTFont(FIXTURE)
    source = TTFont(ours)
    for tag in ("GDEF", "GSUB", "GPOS"):
        if tag in font:
            del font[tag]
        if tag in source.reader:
            table = DefaultTable(tag)
            table.data = source.reader[tag]
            font[tag] = table
    font.save(path)


def case_characters(font, text):
    names = {name: code for code, name in font.getBestCmap().items()}
    # A mark joins every case's characters, so that the short strings also try the lookup flags.
    words = set(re.findall(r"[A-Za-z_][A-Za-z0-9_.]*", text)) | {"acutecomb"}
    return sorted(chr(names[w]) for w in words if w in names)


def random_strings(font, count):
    rng = random.Random(64)
    codes = sorted(font.getBestCmap())
    marks = [c for c in codes if 0x300 <= c < 0x370]
    others = [c for c in codes if c not in set(marks)]
    lines = []
    for _ in range(count):
        text = []
        for _ in range(rng.randint(1, 10)):
            text.append(chr(rng.choice(marks if rng.random() < 0.2 else others)))
        lines.append("".join(text))
    return lines


def shape(path, options, textfile):
    run = subprocess.run(["hb-shape", "--output-format=json", "--no-glyph-names", *options,
                          "--text-file=" + textfile, path], capture_output=True)
    return run.stdout.decode("utf-8", "replace").splitlines() + ["rc %d" % run.returncode]


def judge(name, ours):
    otlfd, fea = CASES[name]
    with tempfile.TemporaryDirectory() as folder:
        theirs = os.path.join(folder, "fealib.ttf")
        try:
            fealib_font(fea, theirs)
        except Exception as error:  # noqa: BLE001 - the verdict names whatever feaLib raised
            print("fealib failed " + str(error).replace("\n", " ")[:400])
            return
        print("fealib ok")
        mine = os.path.join(folder, "ours.ttf")
        framed(ours, mine)
        run = subprocess.run(["ots-sanitize", mine], capture_output=True, text=True)
        text = (run.stdout + run.stderr).replace("\n", " ")
        bad = run.returncode != 0 or any(t in text for t in ("GDEF", "GSUB", "GPOS", "Layout"))
        print(("ots failed " + text[-400:]) if bad else "ots ok")
        font = TTFont(FIXTURE)
        characters = case_characters(font, fea)
        lines = ["".join(p) for n in range(1, 5) for p in itertools.product(characters, repeat=n)]
        lines += random_strings(font, 500)
        textfile = os.path.join(folder, "lines.txt")
        with open(textfile, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        features = set()
        for tag in ("GSUB", "GPOS"):
            if tag in TTFont(theirs):
                table = TTFont(theirs)[tag].table
                features.update(fr.FeatureTag for fr in table.FeatureList.FeatureRecord)
        settings = [[]] + ([["--features=" + ",".join(sorted(features))]] if features else [])
        for options in settings:
            options = ["--script=Latn", "--language=en"] + options
            x, y = shape(theirs, options, textfile), shape(mine, options, textfile)
            if x != y:
                for i, (p, q) in enumerate(zip(x, y)):
                    if p != q:
                        shown = lines[i] if i < len(lines) else ""
                        print("shape differs %s %s: %s | %s" % (" ".join(options), json.dumps(shown), p[:300],
                                                               q[:300]))
                        return
                print("shape differs %s: output lengths %d | %d" % (" ".join(options), len(x), len(y)))
                return
        print("shape same %d" % (len(lines) * len(settings)))


def name_texts(font, name_id):
    texts = []
    for record in font["name"].names:
        if record.nameID == name_id and record.platformID == 3 and record.platEncID == 1:
            texts.append((record.langID, record.toUnicode()))
    return sorted(texts)


def params(name):
    otlfd, fea = PARAMS[name]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "fealib.ttf")
        fealib_font(fea, path)
        font = TTFont(path)
    out = []
    table = font["GSUB"].table if "GSUB" in font else None
    records = list(table.FeatureList.FeatureRecord) if table else []
    if "GPOS" in font:
        records += list(font["GPOS"].table.FeatureList.FeatureRecord)
    seen = set()
    for record in records:
        tag, p = record.FeatureTag, record.Feature.FeatureParams
        if p is None or tag in seen:
            continue
        seen.add(tag)
        if tag == "size":
            out.append("size %d %d %d %d" % (round(p.DesignSize * 10), p.SubfamilyID, round(p.RangeStart * 10),
                                             round(p.RangeEnd * 10)))
            for lang, text in name_texts(font, p.SubfamilyNameID) if p.SubfamilyNameID else []:
                out.append("size-name %d %s" % (lang, text))
        elif tag.startswith("ss"):
            for lang, text in name_texts(font, p.UINameID):
                out.append("ss %s %d %s" % (tag[2:], lang, text))
        elif tag.startswith("cv"):
            for role, nid in (("label", p.FeatUILabelNameID), ("tooltip", p.FeatUITooltipTextNameID),
                              ("sample", p.SampleTextNameID)):
                if nid:
                    for lang, text in name_texts(font, nid):
                        out.append("cv %s %s %d %s" % (tag[2:], role, lang, text))
            for k in range(p.NumNamedParameters):
                for lang, text in name_texts(font, p.FirstParamUILabelNameID + k):
                    out.append("cv %s param %d %d %s" % (tag[2:], k, lang, text))
            if p.Character:
                out.append("cv %s chars %s" % (tag[2:], " ".join(str(c) for c in p.Character)))
    for line in sorted(out):
        print(line)


def main():
    mode = sys.argv[1]
    if mode == "list":
        for name, (otlfd, _) in CASES.items():
            print("case %s %s" % (name, otlfd.encode("utf-8").hex()))
        for name, (otlfd, _) in PARAMS.items():
            print("params %s %s" % (name, otlfd.encode("utf-8").hex()))
    elif mode == "judge":
        judge(sys.argv[2], sys.argv[3])
    elif mode == "params":
        params(sys.argv[2])
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
