"""A small variable TrueType font from Cantarell Thin, Regular and ExtraBold, and what fontTools' instancer
and hb-shape make of its gvar (or of ours put in its place).

Usage:
  python3 gvar_fixture_fonts.py build DIR
      Converts a few dozen glyphs of the three CFF masters to quadratic together (cu2qu, the same
      segments in every master), gives every glyph a private-use code point, horizontal and vertical
      metrics, and builds DIR/vf.ttf with varLib at wght 100/400/800 (no HVAR, VVAR or MVAR: the
      metrics vary through gvar's phantom points alone). Glyph "H" is the one whose origins move: its
      ExtraBold left side bearing is 40 units more than its ink left, and its vertical origin and advance
      height differ in every master. Writes:
        DIR/master-N.ttf   the masters (N = 0 Thin, 1 Regular, 2 ExtraBold) with their origins as
                           drawn, each outline moved so that its horizontal origin is at x = 0
        DIR/metrics.txt    per master and glyph: "N name verticalOrigin advanceHeight"
        DIR/blocks.txt     "shared t1 t2 ..." then per glyph "name hex" of vf.ttf's gvar blocks
  python3 gvar_fixture_fonts.py expect DIR LOCATIONS...
      For every user wght location: "loc L", then per glyph
        "g name aw vorg ah x y x y ..."  instancer's outline (relative to the horizontal origin) and metrics
        "hb name xb yb w h ax"           hb-shape's extents and advance, left to right
        "hv name ay dy"                  hb-shape's advance and offset, top to bottom
  python3 gvar_fixture_fonts.py ours DIR OURS LOCATIONS...
      Frames the blocks of OURS (same form as blocks.txt) into a gvar table, puts it into a copy of
      vf.ttf, and prints "worst W checked N bytes OURS THEIRS": the largest difference of instancer's and
      hb-shape's results between the two fonts over every location and glyph, and the bytes of the blocks
      of both.
"""
import json
import os
import struct
import subprocess
import sys

from fontTools.cu2qu import curves_to_quadratic
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.varLib import build as varlib_build
from fontTools.varLib.instancer import instantiateVariableFont

SOURCES = ["/usr/share/fonts/opentype/cantarell/Cantarell-Thin.otf",
           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
           "/usr/share/fonts/opentype/cantarell/Cantarell-ExtraBold.otf"]
WEIGHTS = [100, 400, 800]
CHARS = "ABCDEHIKLMNORSTVWXZabcdehklmnopqrsuvwxz012345789&?"
PHANTOM = "H"
PHANTOM_LSB_SHIFT = [0, 0, 40]
PHANTOM_VORG = [850, 880, 950]
PHANTOM_AH = [900, 1000, 1200]
VORG = 880
AH = 1000


def quadratic_glyphs(recordings):
    """The glyphs drawn quadratic, one per master, or None for masters of different structure."""
    ops = [[op for op, _ in r.value] for r in recordings]
    if any(o != ops[0] for o in ops):
        return None
    pens = [TTGlyphPen(None) for _ in recordings]
    current = [None] * len(recordings)
    for k, op in enumerate(ops[0]):
        args = [r.value[k][1] for r in recordings]
        if op == "curveTo":
            if any(len(a) != 3 for a in args):
                return None
            splines = curves_to_quadratic([[current[m]] + list(a) for m, a in enumerate(args)],
                                          [1.0] * len(args))
            for m, spline in enumerate(splines):
                pens[m].qCurveTo(*spline[1:])
                current[m] = args[m][-1]
            continue
        for m, a in enumerate(args):
            getattr(pens[m], op)(*a)
            if a:
                current[m] = a[-1]
    glyphs = [p.glyph() for p in pens]
    counts = [(g.numberOfContours, len(g.coordinates) if g.numberOfContours else 0) for g in glyphs]
    return glyphs if all(c == counts[0] for c in counts) else None


def build(out_dir):
    sources = [TTFont(p) for p in SOURCES]
    cmaps = [s.getBestCmap() for s in sources]
    names = [".notdef"]
    drawn = {".notdef": [TTGlyphPen(None).glyph() for _ in sources]}
    for ch in CHARS:
        name = cmaps[1].get(ord(ch))
        if name is None or any(c.get(ord(ch)) != name for c in cmaps):
            continue
        recordings = []
        for s in sources:
            pen = RecordingPen()
            s.getGlyphSet()[name].draw(pen)
            recordings.append(pen)
        glyphs = quadratic_glyphs(recordings)
        if glyphs is not None:
            names.append(name)
            drawn[name] = glyphs
    if PHANTOM not in names:
        raise SystemExit("the glyph whose origins move is missing")
    cmap = {0xE000 + i: n for i, n in enumerate(names) if i > 0}
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 100, 400, 800
    doc.addAxis(axis)
    metrics_lines = []
    for m, s in enumerate(sources):
        glyf = {}
        hmtx = {}
        vmtx = {}
        for n in names:
            g = drawn[n][m]
            g.recalcBounds(None)
            x_min = g.xMin if g.numberOfContours else 0
            y_max = g.yMax if g.numberOfContours else 0
            shift = PHANTOM_LSB_SHIFT[m] if n == PHANTOM else 0
            vorg = PHANTOM_VORG[m] if n == PHANTOM else VORG
            ah = PHANTOM_AH[m] if n == PHANTOM else AH
            glyf[n] = g
            hmtx[n] = (s["hmtx"][n][0], x_min + shift)
            vmtx[n] = (ah, vorg - y_max)
            metrics_lines.append("%d %s %d %d" % (m, n, vorg, ah))
        fb = FontBuilder(1000, isTTF=True)
        fb.setupGlyphOrder(names)
        fb.setupCharacterMap(cmap)
        fb.setupGlyf(glyf)
        fb.setupHorizontalMetrics(hmtx)
        fb.setupHorizontalHeader(ascent=900, descent=-300)
        fb.setupVerticalMetrics(vmtx)
        fb.setupVerticalHeader(ascent=500, descent=-500)
        fb.setupNameTable({"familyName": "Gvar Fixture", "styleName": "W%d" % WEIGHTS[m]})
        fb.setupOS2(usWeightClass=WEIGHTS[m])
        fb.setupPost()
        path = os.path.join(out_dir, "source-%d.ttf" % m)
        fb.save(path)
        source = SourceDescriptor()
        source.path = path
        source.location = {"Weight": WEIGHTS[m]}
        doc.addSource(source)
        # Our masters have their horizontal origin at x = 0: the outline moves by the origin's offset.
        ours = TTFont(path)
        for n in names:
            lsb = ours["hmtx"][n][1]
            g = ours["glyf"][n]
            if g.numberOfContours > 0 and lsb != g.xMin:
                g.coordinates.translate((lsb - g.xMin, 0))
                g.recalcBounds(ours["glyf"])
        ours.save(os.path.join(out_dir, "master-%d.ttf" % m))
    with open(os.path.join(out_dir, "metrics.txt"), "w") as f:
        f.write("\n".join(metrics_lines) + "\n")
    vf, _, _ = varlib_build(doc, exclude=["HVAR", "VVAR", "MVAR", "STAT"], optimize=True)
    vf.save(os.path.join(out_dir, "vf.ttf"))
    vf = TTFont(os.path.join(out_dir, "vf.ttf"))
    write_blocks(vf, os.path.join(out_dir, "blocks.txt"))


def gvar_blocks(data):
    """The shared tuples (one axis) and the glyph blocks of a gvar table's bytes."""
    (_, _, axis_count, shared_count, shared_offset, glyph_count, flags,
     array_offset) = struct.unpack(">HHHHIHHI", data[:20])
    if flags & 1:
        offsets = struct.unpack(">%dI" % (glyph_count + 1), data[20:20 + 4 * (glyph_count + 1)])
    else:
        offsets = [2 * o for o in struct.unpack(">%dH" % (glyph_count + 1), data[20:20 + 2 * (glyph_count + 1)])]
    shared = [struct.unpack(">h", data[shared_offset + 2 * i:shared_offset + 2 * i + 2])[0] / 16384.0
              for i in range(shared_count * axis_count)]
    blocks = [data[array_offset + offsets[i]:array_offset + offsets[i + 1]] for i in range(glyph_count)]
    return shared, blocks


def write_blocks(vf, path):
    shared, blocks = gvar_blocks(vf.getTableData("gvar"))
    with open(path, "w") as f:
        f.write("shared " + " ".join(repr(t) for t in shared) + "\n")
        for name, block in zip(vf.getGlyphOrder(), blocks):
            f.write("%s %s\n" % (name, block.hex()))


def frame_gvar(shared, blocks):
    """A gvar table of one axis with long offsets around the blocks (each padded to an even length)."""
    offsets, body = [0], b""
    for b in blocks:
        body += b + (b"\0" if len(b) % 2 else b"")
        offsets.append(len(body))
    shared_bytes = b"".join(struct.pack(">h", round(t * 16384)) for t in shared)
    shared_offset = 20 + 4 * len(offsets)
    array_offset = shared_offset + len(shared_bytes)
    head = struct.pack(">HHHHIHHI", 1, 0, 1, len(shared), shared_offset, len(blocks), 1, array_offset)
    return head + struct.pack(">%dI" % len(offsets), *offsets) + shared_bytes + body


def hb_shape(path, names, wght, direction):
    text = ",".join("%04X" % (0xE000 + i) for i in range(1, len(names)))
    run = subprocess.run(["hb-shape", path, "-u", text, "--variations=wght=%s" % wght, "--show-extents",
                          "--output-format=json", "--no-glyph-names", "--direction=" + direction],
                         check=True, capture_output=True, text=True)
    return json.loads(run.stdout)


def expected(path, locations):
    """Per location, per glyph: instancer's outline and metrics, hb-shape's extents and advances."""
    font = TTFont(path)
    names = font.getGlyphOrder()
    result = []
    for wght in locations:
        inst = instantiateVariableFont(TTFont(path), {"wght": float(wght)})
        glyf, hmtx, vmtx = inst["glyf"], inst["hmtx"], inst["vmtx"]
        glyphs = {}
        for n in names:
            coords, _ = glyf._getCoordinatesAndControls(n, hmtx.metrics, vmtx.metrics)
            pp1, pp2, pp3, pp4 = coords[-4:]
            pts = [(x - pp1[0], y) for x, y in coords[:-4]]
            glyphs[n] = (pp2[0] - pp1[0], pp3[1], pp3[1] - pp4[1], pts)
        h = hb_shape(path, names, wght, "ltr")
        v = hb_shape(path, names, wght, "ttb")
        hb = {names[g["g"]]: (g["xb"], g["yb"], g["w"], g["h"], g["ax"]) for g in h}
        hv = {names[g["g"]]: (g["ay"], g["dy"]) for g in v}
        result.append((wght, glyphs, hb, hv))
    return names, result


def expect(out_dir, locations):
    names, result = expected(os.path.join(out_dir, "vf.ttf"), locations)
    lines = []
    for wght, glyphs, hb, hv in result:
        lines.append("loc %s" % wght)
        for n in names:
            aw, vorg, ah, pts = glyphs[n]
            lines.append("g %s %s %s %s %s" % (n, aw, vorg, ah, " ".join("%s %s" % p for p in pts)))
            if n in hb:
                lines.append("hb %s %s %s %s %s %s" % ((n,) + hb[n]))
                lines.append("hv %s %s %s" % ((n,) + hv[n]))
    print("\n".join(lines))


def ours(out_dir, ours_path, locations):
    lines = open(ours_path).read().splitlines()
    shared = [float(t) for t in lines[0].split()[1:]]
    by_name = {}
    for line in lines[1:]:
        parts = line.split()
        by_name[parts[0]] = bytes.fromhex(parts[1]) if len(parts) > 1 else b""
    vf_path = os.path.join(out_dir, "vf.ttf")
    font = TTFont(vf_path)
    names = font.getGlyphOrder()
    font["gvar"].decompile(frame_gvar(shared, [by_name.get(n, b"") for n in names]), font)
    ours_font = os.path.join(out_dir, "ours.ttf")
    font.save(ours_font)
    _, theirs = expected(vf_path, locations)
    _, mine = expected(ours_font, locations)
    worst, checked = 0, 0
    for (_, tg, thb, thv), (_, og, ohb, ohv) in zip(theirs, mine):
        for n in names:
            t, o = tg[n], og[n]
            if len(t[3]) != len(o[3]):
                raise SystemExit("point counts differ in " + n)
            worst = max([worst, abs(t[0] - o[0]), abs(t[1] - o[1]), abs(t[2] - o[2])] +
                        [abs(a - b) for p, q in zip(t[3], o[3]) for a, b in zip(p, q)])
            if n in thb:
                worst = max([worst] + [abs(a - b) for a, b in zip(thb[n] + thv[n], ohb[n] + ohv[n])])
            checked += 1
    theirs_bytes = sum(len(b) for b in gvar_blocks(TTFont(vf_path).getTableData("gvar"))[1])
    print("worst %s checked %d bytes %d %d" % (worst, checked, sum(len(b) for b in by_name.values()),
                                               theirs_bytes))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "build":
        build(sys.argv[2])
    elif command == "expect":
        expect(sys.argv[2], sys.argv[3:])
    elif command == "ours":
        ours(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        raise SystemExit("unknown command " + command)
