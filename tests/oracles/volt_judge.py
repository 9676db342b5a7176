"""The outside judge of the VOLT compiler: voltLib reads the same VOLT project, a small translation of its
syntax tree into a feature file goes through feaLib, and HarfBuzz shapes both fonts.

Modes (first argument):
  make BASE TSIV VOLT    writes BASE, a font of a few glyphs without layout tables, and TSIV, the same font
                         carrying the VOLT project (the file VOLT) in a TSIV table.
  judge BASE OURS VOLT TEXT...
                         builds the reference: the project's groups, lookups, anchors, features and glyph
                         types as a feature file compiled by feaLib into a copy of BASE. Prints
                           ots ok | ots failed MESSAGE          (ots-sanitize on OURS)
                           shape same TEXT | shape differs TEXT: REFERENCE | OURS
                         for every TEXT, with hb-shape's JSON output without glyph names.
The translation knows the forms the tests use: single, multiple and ligature substitutions, single and
pair adjustments, mark-to-base attachment, contexts of IN_CONTEXT clauses, and lookup groups ("a\\b").
"""
import json
import os
import subprocess
import sys
import tempfile

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.voltLib import ast
from fontTools.voltLib.parser import Parser

GLYPHS = [".notdef", "a", "b", "c", "d", "f", "i", "f_i", "acute", "a.sc", "b.sc"]
CMAP = {ord("a"): "a", ord("b"): "b", ord("c"): "c", ord("d"): "d", ord("f"): "f", ord("i"): "i",
        0x301: "acute"}


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def make(base, tsiv, volt):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(GLYPHS)
    fb.setupCharacterMap(CMAP)
    glyphs = {}
    metrics = {}
    for i, name in enumerate(GLYPHS):
        if name == "acute":
            glyphs[name] = box(-200, 600, -100, 700)
            metrics[name] = (0, -200)
        else:
            glyphs[name] = box(50, 0, 450, 500 + 10 * i)
            metrics[name] = (500, 50)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "VoltJudge", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(base)
    font = TTFont(base)
    table = newTable("TSIV")
    table.data = open(volt, "rb").read()
    font["TSIV"] = table
    font.save(tsiv)


def names(glyph_set, order):
    return "[" + " ".join(order[g] if isinstance(g, int) else g for g in glyph_set) + "]"


def value(pos):
    if pos is None:
        return "<0 0 0 0>"
    return "<%d %d %d 0>" % (pos.dx or 0, pos.dy or 0, pos.adv or 0)


def to_fea(doc, font_order):
    gid_of = {}
    types = {}
    anchors = {}
    for st in doc.statements:
        if isinstance(st, ast.GlyphDefinition):
            gid_of[st.name] = st.id
            types.setdefault(st.type, []).append(st.name)
        elif isinstance(st, ast.AnchorDefinition):
            anchors.setdefault(st.name, {})[st.glyph_name] = st.pos

    def font_name(volt_name):
        return font_order[gid_of[volt_name]]

    def cov(coverage):
        out = []
        for element in coverage:
            out += [font_name(g) for g in element.glyphSet()]
        return "[" + " ".join(out) + "]"

    def ident(name):
        return name.replace("\\", "_")

    lines = []
    for kind, gdef in (("BASE", "base"), ("MARK", "mark"), ("LIGATURE", "lig")):
        if types.get(kind):
            lines.append("@GDEF_%s = [%s];" % (gdef, " ".join(font_name(n) for n in types[kind])))
    classdef = ", ".join("@GDEF_%s" % k if types.get(v) else "" for v, k in
                         (("BASE", "base"), ("LIGATURE", "lig"), ("MARK", "mark"), ("COMPONENT", "x")))
    lines.append("table GDEF { GlyphClassDef %s; } GDEF;" % classdef)
    mark_classes = set()
    for st in doc.statements:
        if not isinstance(st, ast.LookupDefinition):
            continue
        flags = []
        if st.direction == "RTL":
            flags.append("RightToLeft")
        if st.process_marks is False:
            flags.append("IgnoreMarks")
        if st.process_base is False:
            flags.append("IgnoreBaseGlyphs")
        flag = "lookupflag %s;" % (" ".join(flags) if flags else "0")
        body = []
        inputs = []
        if st.sub is not None:
            for src, dst in st.sub.mapping.items():
                inputs.append(" ".join(cov([s]) for s in src))
                body.append("sub %s by %s;" % (inputs[-1], " ".join(cov([d]) for d in dst)))
            keyword = "sub"
        elif isinstance(st.pos, ast.PositionAdjustSingleDefinition):
            for coverage, pos in st.pos.adjust_single:
                inputs.append(cov(coverage))
                body.append("pos %s %s;" % (cov(coverage), value(pos)))
            keyword = "pos"
        elif isinstance(st.pos, ast.PositionAdjustPairDefinition):
            for (i, j), (p1, p2) in st.pos.adjust_pair.items():
                body.append("pos %s %s %s %s;" % (cov(st.pos.coverages_1[i - 1]), value(p1),
                                                  cov(st.pos.coverages_2[j - 1]), value(p2)))
            keyword = "pos"
        elif isinstance(st.pos, ast.PositionAttachDefinition):
            for coverage, anchor in st.pos.coverage_to:
                mark_pos = None
                for glyph in coverage:
                    mark_pos = anchors["MARK_" + anchor][list(glyph.glyphSet())[0]]
                mc = "@MC_" + anchor
                if mc not in mark_classes:
                    lines.append("markClass %s <anchor %d %d> %s;" % (cov(coverage), mark_pos.dx or 0,
                                                                    mark_pos.dy or 0, mc))
                    mark_classes.add(mc)
                for base in st.pos.coverage:
                    for g in base.glyphSet():
                        p = anchors[anchor][g]
                        body.append("pos base %s <anchor %d %d> mark %s;" % (font_name(g), p.dx or 0,
                                                                           p.dy or 0, mc))
            keyword = "pos"
        else:
            raise SystemExit("unsupported lookup " + st.name)
        name = ident(st.name)
        if st.context:
            lines.append("lookup %s_body { %s %s } %s_body;" % (name, flag, " ".join(body), name))
            rules = []
            for context in st.context:
                left = " ".join(cov(c) for c in context.left)
                right = " ".join(cov(c) for c in context.right)
                for inp in inputs:
                    rules.append("%s %s %s' lookup %s_body %s;" % (keyword, left, inp, name, right))
            lines.append("lookup %s { %s %s } %s;" % (name, flag, " ".join(rules), name))
        else:
            lines.append("lookup %s { %s %s } %s;" % (name, flag, " ".join(body), name))
    for st in doc.statements:
        if not isinstance(st, ast.ScriptDefinition):
            continue
        for lang in st.langs:
            for feature in lang.features:
                refs = " ".join("lookup %s;" % ident(l) for l in feature.lookups)
                language = "dflt" if lang.tag == "dflt" else lang.tag
                lines.append("feature %s { script %s; language %s; %s } %s;" % (
                    feature.tag, st.tag, language, refs, feature.tag))
    return "\n".join(lines) + "\n"


def shape(font, text):
    out = subprocess.run(["hb-shape", "--output-format=json", "--no-glyph-names", font, text],
                         capture_output=True, text=True, check=True).stdout
    return json.dumps(json.loads(out), sort_keys=True)


def judge(base, ours, volt, texts):
    doc = Parser(volt).parse()
    font = TTFont(base)
    fea = to_fea(doc, font.getGlyphOrder())
    with tempfile.TemporaryDirectory() as tmp:
        ref = os.path.join(tmp, "ref.ttf")
        addOpenTypeFeaturesFromString(font, fea)
        font.save(ref)
        # VOLT's source, compiled on import, is not written back (an empty table record would be refused).
        if "TSIV" in TTFont(ours):
            print("TSIV written")
        ots = subprocess.run(["ots-sanitize", ours, os.path.join(tmp, "ots.ttf")], capture_output=True,
                             text=True)
        print("ots ok" if ots.returncode == 0 else "ots failed " + (ots.stdout + ots.stderr).replace("\n", " "))
        for text in texts:
            a = shape(ref, text)
            b = shape(ours, text)
            print("shape same %s" % text if a == b else "shape differs %s: %s | %s" % (text, a, b))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "judge":
        judge(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
