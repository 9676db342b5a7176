# Judges a font the exporter wrote from a document imported from SOURCE: ots-sanitize must pass it;
# fontTools must read it with every checksum checked (checkChecksums=2) and decompile every table without a
# warning; its glyph order, best cmap, hmtx and drawn glyphs must be those of the source (with the edits the
# test made to the document); head's box, hhea and maxp must be what fontTools' recalc computes, usMaxContext
# what maxCtxFont computes, and hb-shape must shape a sample text of each script as it shapes the source.
# The glyph order and the character map are compared with the document's (DOCUMENT_JSON: "names", the glyph
# names in order, and "cmap", [code point, glyph index] pairs), which the import may have renamed or extended
# (Macintosh codes below 32, say); a CFF font takes valid PostScript names, so there only the count counts.
# The outlines are compared point by point (glyf) or as drawn (CFF), not through fontTools' glyph set, which
# shifts a glyf glyph by the source's hmtx lsb minus its stored xMin where a source font has the two differ;
# the lsb written must be the glyph's real xMin.
# Usage: sfnt_export_oracle.py SOURCE MEMBER OUT SANITIZED MODE EDITS_JSON DOCUMENT_JSON
#   MODE "same": the outlines are drawn exactly as the source's; "converted" (cubic to quadratic): every glyph's
#   bounds within 1.5 units and its area within 1 % of the source's.
#   EDITS_JSON: {"rename": [gid, name], "advance": [gid, width], "family": text, "char": [codepoint, gid],
#   "point": [gid, index, dx, dy]} (each optional).
# Prints "ots ok" or "ots failed: ...", then "fonttools ok" or one line per problem.
import io
import json
import logging
import subprocess
import sys
import warnings

from fontTools.otlLib.maxContextCalc import maxCtxFont
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import BoundsPen, ControlBoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

source_path, member, out_path, sanitized, mode, edits_json, document_path = sys.argv[1:8]
edits = json.loads(edits_json)
with open(document_path, encoding="utf-8") as f:
    document = json.load(f)
ots = subprocess.run(["ots-sanitize", out_path, sanitized], capture_output=True, text=True)
print("ots ok" if ots.returncode == 0 else "ots failed: " + " | ".join((ots.stdout + ots.stderr).split("\n")[:8]))

# The quadratic curves of a converted font, on integer coordinates, may reach this far past the cubic
# original's bounds and enclose an area this much off its area.
BOUNDS_TOLERANCE = 1.5
AREA_TOLERANCE = 0.01
# The most glyph names a post table of format 2.0 can hold beyond the 258 standard ones.
POST_NAME_CAPACITY = 65536 - 258
SAMPLES = {
    "latn": "Hamburgefonstiv fi ffl AVATAR Tj 0123 \u00e9\u00e8\u0151",
    "grek": "\u0391\u03b2\u03b3\u03b4\u03ad\u03c2",
    "cyrl": "\u041f\u0440\u0438\u0432\u0435\u0442 \u0439\u0451",
    "arab": "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0644\u0627",
    "hani": "\u4e2d\u6587\u5b57\u4f53\u6e2c\u8a66",
}

log = io.StringIO()
handler = logging.StreamHandler(log)
handler.setLevel(logging.WARNING)
logging.getLogger("fontTools").addHandler(handler)
problems = []


def shape(path, index, text):
    run = subprocess.run(["hb-shape", "--face-index=%d" % index, "--output-format=json", "--no-glyph-names",
                          path, text], capture_output=True, text=True)
    return run.stdout.strip() if run.returncode == 0 else "failed: " + run.stderr.strip()


def points_of(ttfont, name):
    """The glyph's points (components resolved), contour ends and on-curve flags."""
    glyph = ttfont["glyf"][name]
    if glyph.numberOfContours == 0:
        return ()
    coordinates, ends, flags = glyph.getCoordinates(ttfont["glyf"])
    if len(coordinates) == 0:
        return ()
    return (tuple(map(tuple, coordinates)), tuple(ends), tuple(f & 1 for f in flags))


def uses_glyph(ttfont, name, component):
    """Whether the glyf glyph uses the component, at any depth."""
    glyph = ttfont["glyf"][name]
    if not glyph.isComposite():
        return False
    return any(c.glyphName == component or uses_glyph(ttfont, c.glyphName, component) for c in glyph.components)


def without_empty_lines(value):
    """Pen operations without lines of no length, which draw nothing."""
    result, current, start = [], None, None
    for op, args in value:
        if op == "lineTo" and args[0] == current:
            continue
        if op == "closePath" and result and result[-1][0] == "lineTo" and result[-1][1][0] == start:
            result.pop()  # the line back to the start, which closing the contour draws anyway
        result.append((op, args))
        if op == "moveTo":
            start = args[0]
        if args:
            current = args[-1]
    return result


with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    try:
        font = TTFont(out_path, checkChecksums=2, lazy=False)
        for tag in sorted(font.keys()):
            if tag != "GlyphOrder":
                try:
                    font[tag].ensureDecompiled() if hasattr(font[tag], "ensureDecompiled") else None
                except Exception as e:
                    problems.append("table %s: %r" % (tag, e))
    except Exception as e:
        problems.append("open: %r" % (e,))
        font = None
    problems += ["warning: %s" % w.message for w in caught]
problems += ["log: " + line for line in log.getvalue().splitlines() if line.strip()]

if font is not None:
    source = TTFont(source_path, fontNumber=int(member), lazy=True)
    order = document["names"]
    if "CFF " in font and len(font.getGlyphOrder()) == len(order):
        order = font.getGlyphOrder()
    if "post" in font and font["post"].formatType == 3.0 and len(order) > POST_NAME_CAPACITY:
        # post 2.0 indexes its stored names in 16 bits after the 258 standard ones: a font needing more
        # is written without names, and fontTools makes up a distinct name for every glyph.
        names = font.getGlyphOrder()
        if len(set(names)) != len(names) or any("#" in n for n in names):
            problems.append("made-up glyph names repeat: %s" % [n for n in names if "#" in n][:5])
        order = names
    if font.getGlyphOrder() != order:
        diff = [i for i, (a, b) in enumerate(zip(font.getGlyphOrder(), order)) if a != b][:5]
        problems.append("glyph order differs (%d vs %d glyphs; first at %s)" % (len(font.getGlyphOrder()),
                                                                               len(order), diff))
    cmap = {cp: gid for cp, gid in document["cmap"]}
    if "rename" in edits and document["names"][edits["rename"][0]] != edits["rename"][1]:
        problems.append("the document was not renamed")
    if any(cp > 0xFFFF for cp in cmap) and not all(font["cmap"].getcmap(p, e) for p, e in ((3, 10), (0, 4))):
        problems.append("no (3,10) and (0,4) subtables for the characters above U+FFFF")
    ours = {cp: font.getGlyphID(name) for cp, name in font.getBestCmap().items()}
    if ours != cmap:
        missing = sorted(set(cmap.items()) ^ set(ours.items()))[:5]
        problems.append("best cmap differs: %s" % missing)
    if "cmap" in source and "cmap" in font:
        # By glyph index: the import may rename glyphs.
        def uvs_of(ttfont):
            for table in ttfont["cmap"].tables:
                if table.format == 14:
                    return {k: sorted((base, -1 if name is None else ttfont.getGlyphID(name)) for base, name in v)
                            for k, v in table.uvsDict.items()}
            return {}
        if uvs_of(source) != uvs_of(font):
            problems.append("uvsDict differs")
    source_order = source.getGlyphOrder()
    ours_order = font.getGlyphOrder()
    source_glyphs = source.getGlyphSet()
    ours_glyphs = font.getGlyphSet()
    point_gid = edits["point"][0] if "point" in edits else -1
    bad_metrics, bad_drawn = [], []
    # Converted outlines of a large font are drawn for an even sample of at most 8,192 glyphs (every
    # glyph goes through the same conversion); the metrics are checked for all.
    draw_stride = max(1, -(-len(source_order) // 8192)) if mode == "converted" else 1
    for gid, name in enumerate(source_order):
        if gid >= len(ours_order):
            break
        advance, lsb = source["hmtx"][name]
        if "advance" in edits and edits["advance"][0] == gid:
            advance = edits["advance"][1]
        ours_advance, ours_lsb = font["hmtx"][ours_order[gid]]
        if "glyf" in font:
            glyph = font["glyf"][ours_order[gid]]
            points = glyph.getCoordinates(font["glyf"])[0] if glyph.numberOfContours != 0 else []
            lsb_ok = len(points) == 0 or abs(ours_lsb - min(x for x, y in points)) < 1
        else:
            # The lsb written is the glyph's xMin (of its outline or of its control points), which a
            # source's hmtx may not give.
            lsb_ok = abs(ours_lsb - lsb) <= 1
            for pen_class in (BoundsPen, ControlBoundsPen):
                bounds = pen_class(ours_glyphs)
                ours_glyphs[ours_order[gid]].draw(bounds)
                lsb_ok = lsb_ok or (bounds.bounds is not None and abs(ours_lsb - bounds.bounds[0]) < 1)
        if ours_advance != advance or not lsb_ok:
            bad_metrics.append((gid, (advance, lsb), (ours_advance, ours_lsb)))
        if gid == point_gid or (point_gid >= 0 and uses_glyph(source, name, source_order[point_gid])):
            continue
        if gid % draw_stride != 0:
            continue
        if mode == "same" and "glyf" in font:
            if points_of(source, name) != points_of(font, ours_order[gid]):
                bad_drawn.append(gid)
        elif mode == "same":
            a = DecomposingRecordingPen(source_glyphs)
            source_glyphs[name].draw(a)
            b = DecomposingRecordingPen(ours_glyphs)
            ours_glyphs[ours_order[gid]].draw(b)
            if without_empty_lines(a.value) != without_empty_lines(b.value):
                bad_drawn.append(gid)
        else:
            a, b = BoundsPen(source_glyphs), BoundsPen(ours_glyphs)
            source_glyphs[name].draw(a)
            ours_glyphs[ours_order[gid]].draw(b)
            if (a.bounds is None) != (b.bounds is None) or (
                    a.bounds is not None and max(abs(x - y) for x, y in zip(a.bounds, b.bounds)) > BOUNDS_TOLERANCE):
                bad_drawn.append(gid)
                continue
            a, b = AreaPen(source_glyphs), AreaPen(ours_glyphs)
            source_glyphs[name].draw(a)
            ours_glyphs[ours_order[gid]].draw(b)
            # CFF contours run the other way round: the area's sign flips.
            if abs(abs(a.value) - abs(b.value)) > AREA_TOLERANCE * abs(a.value) + 0.5:
                bad_drawn.append(gid)
    if bad_metrics:
        problems.append("hmtx differs at %d glyphs: %s" % (len(bad_metrics), bad_metrics[:3]))
    if bad_drawn:
        problems.append("drawn differently: %d glyphs, first %s" % (len(bad_drawn), bad_drawn[:5]))
    if "point" in edits:
        gid, index, dx, dy = edits["point"]
        was = source["glyf"][source_order[gid]].getCoordinates(source["glyf"])[0][index]
        now = font["glyf"][ours_order[gid]].getCoordinates(font["glyf"])[0][index]
        if (now[0] - was[0], now[1] - was[1]) != (dx, dy):
            problems.append("point %d of glyph %d: %s, was %s" % (index, gid, now, was))
    if "family" in edits:
        family = font["name"].getDebugName(16) or font["name"].getDebugName(1)
        if family != edits["family"]:
            problems.append("family name %r" % family)
    # The figures fontTools computes itself.
    before = {k: getattr(font["hhea"], k) for k in ("advanceWidthMax", "minLeftSideBearing",
                                                   "minRightSideBearing", "xMaxExtent")}
    if "glyf" in font:
        head_before = tuple(getattr(font["head"], k) for k in ("xMin", "yMin", "xMax", "yMax"))
        maxp_before = dict(vars(font["maxp"]))
        font["maxp"].recalc(font)
        head_after = tuple(getattr(font["head"], k) for k in ("xMin", "yMin", "xMax", "yMax"))
        if head_before != head_after:
            problems.append("head box %s, recalc %s" % (head_before, head_after))
        for key in ("numGlyphs", "maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours",
                    "maxComponentElements", "maxComponentDepth"):
            if maxp_before.get(key) != getattr(font["maxp"], key, None):
                problems.append("maxp %s %s, recalc %s" % (key, maxp_before.get(key), getattr(font["maxp"], key)))
    font["hhea"].recalc(font)
    after = {k: getattr(font["hhea"], k) for k in before}
    if before != after:
        problems.append("hhea %s, recalc %s" % (before, after))
    if "OS/2" in font and font["OS/2"].version >= 2 and font["OS/2"].usMaxContext != maxCtxFont(font):
        problems.append("usMaxContext %d, maxCtxFont %d" % (font["OS/2"].usMaxContext, maxCtxFont(font)))
    for script, text in SAMPLES.items():
        if not all(ord(c) in source.getBestCmap() or c == " " for c in text):
            continue
        if "char" in edits and chr(edits["char"][0]) in text:
            continue
        theirs = shape(source_path, int(member), text)
        mine = shape(out_path, 0, text)
        if theirs != mine and "advance" not in edits and "point" not in edits:
            problems.append("hb-shape %s: %s vs %s" % (script, mine[:200], theirs[:200]))

if problems:
    for p in problems:
        print(p)
else:
    print("fonttools ok")
