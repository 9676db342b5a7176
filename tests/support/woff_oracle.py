"""The WOFF writer's and reader's judges: OTS, fontTools and the woff2 reference tools.

prepare SOURCE DIR [hinted]: copies the font (SOURCE "fixture": builds woff_fixture_font.py's) to DIR/source.<ext> (or hints it there with ttfautohint)
    and writes the peers' web fonts of it: DIR/wc.woff2 (woff2_compress), DIR/ft.woff and DIR/ft.woff2
    (fontTools' flavors) and DIR/fthmtx.woff2 (fontTools with glyf, loca and hmtx transformed).
judge DIR: DIR/our.woff and DIR/our.woff2 are our writer's files of DIR/source.*, DIR/<peer>.sfnt our
    reader's sfnt of each peer's file (and of ours). Prints one line per finding, then "done".
"""
import os
import shutil
import struct
import subprocess
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib import woff2

PEERS = ["wc.woff2", "ft.woff", "ft.woff2", "fthmtx.woff2", "our.woff", "our.woff2"]


def source_path(d):
    for name in os.listdir(d):
        if name.startswith("source."):
            return os.path.join(d, name)
    raise SystemExit("no source font in " + d)


def prepare(src, d, hinted):
    ext = os.path.splitext(src)[1] or ".ttf"
    target = os.path.join(d, "source" + ext)
    if src == "fixture":
        target = os.path.join(d, "source.ttf")
        fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "woff_fixture_font.py")
        subprocess.run([sys.executable, fixture, target], check=True, capture_output=True)
    elif hinted:
        subprocess.run(["ttfautohint", src, target], check=True, capture_output=True)
    else:
        shutil.copyfile(src, target)
    shutil.copyfile(target, os.path.join(d, "wc" + ext))
    subprocess.run(["woff2_compress", os.path.join(d, "wc" + ext)], check=True, capture_output=True)
    for flavor in ("woff", "woff2"):
        f = TTFont(target, recalcBBoxes=False, recalcTimestamp=False)
        f.flavor = flavor
        f.save(os.path.join(d, "ft." + flavor), reorderTables=False)
    woff2.compress(target, os.path.join(d, "fthmtx.woff2"), transform_tables={"glyf", "loca", "hmtx"})


def glyph_key(g, flagMask):
    n = g.numberOfContours
    box = tuple(getattr(g, a, 0) for a in ("xMin", "yMin", "xMax", "yMax"))
    program = g.program.getBytecode() if hasattr(g, "program") else b""
    if n > 0:
        return (n, box, list(g.coordinates), list(g.endPtsOfContours), [f & flagMask for f in g.flags], program)
    if n == -1:
        comps = []
        for c in g.components:
            place = (c.x, c.y) if hasattr(c, "x") else (c.firstPt, c.secondPt)
            comps.append((c.glyphName, place, c.flags, repr(getattr(c, "transform", None))))
        return (n, box, comps, program)
    return (0,)


def head_key(f):
    h = f["head"]
    d = {k: v for k, v in vars(h).items() if k not in ("checkSumAdjustment", "tableTag")}
    d["flags"] = h.flags & ~0x0800
    return d


class Font:
    """A font's tables as the judges compare them: glyf glyph by glyph, hmtx as metrics, head without
    checkSumAdjustment and flags bit 11, loca not at all (it follows glyf), the rest as bytes."""

    def __init__(self, path, **kw):
        self.font = TTFont(path, lazy=False, **kw) if kw else TTFont(path)
        f = self.font
        self.tags = set(t for t in f.keys() if t != "GlyphOrder")
        self.glyphs = None
        if "glyf" in self.tags:
            glyf = f["glyf"]
            order = f.getGlyphOrder()
            # On-curve and OVERLAP_SIMPLE; WOFF2 carries the latter only in an overlap bitmap, which no
            # WOFF2 encoder here writes (nor ours: the fontTools of Debian 12 refuses a glyf with one).
            self.glyphs = {name: glyph_key(glyf[name], 0x41) for name in order}
            self.glyphsOnCurve = {name: glyph_key(glyf[name], 0x01) for name in order}

    def table(self, tag):
        if tag == "head":
            return head_key(self.font)
        if tag == "hmtx":
            return dict(self.font["hmtx"].metrics)
        return self.font.reader[tag]


def compare(label, a, b, out, dropped=(), woff2=False):
    if a.tags - set(dropped) != b.tags:
        out.append("%s: tables %s, the source has %s" % (label, sorted(b.tags), sorted(a.tags)))
        return
    for tag in sorted(b.tags):
        if tag in ("glyf", "loca"):
            continue
        if a.table(tag) != b.table(tag):
            out.append("%s: table %s differs" % (label, tag))
    if a.glyphs is not None:
        ga, gb = (a.glyphsOnCurve, b.glyphsOnCurve) if woff2 else (a.glyphs, b.glyphs)
        bad = [n for n in ga if ga[n] != gb.get(n)]
        if bad:
            out.append("%s: %d glyphs differ, first %s: %r against the source's %r"
                       % (label, len(bad), bad[0], gb.get(bad[0]), ga[bad[0]]))


def ots(path, d, out):
    r = subprocess.run(["ots-sanitize", path, os.path.join(d, "ots.out")], capture_output=True, text=True)
    if r.returncode != 0:
        out.append("ots-sanitize refuses %s: %s" % (os.path.basename(path), (r.stdout + r.stderr).strip()))


def whole_sum(path):
    data = open(path, "rb").read()
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def judge(d):
    out = []
    src = Font(source_path(d))
    for name in ("our.woff", "our.woff2"):
        path = os.path.join(d, name)
        ots(path, d, out)
        compare("fontTools reading " + name, src, Font(path), out, woff2=name.endswith("2"))
    shutil.copyfile(os.path.join(d, "our.woff2"), os.path.join(d, "ourwc.woff2"))
    r = subprocess.run(["woff2_decompress", os.path.join(d, "ourwc.woff2")], capture_output=True, text=True)
    if r.returncode != 0:
        out.append("woff2_decompress refuses our.woff2: " + (r.stdout + r.stderr).strip())
    else:
        compare("woff2_decompress of our.woff2", src, Font(os.path.join(d, "ourwc.ttf")), out, woff2=True)
    for name in PEERS:
        path = os.path.join(d, name + ".sfnt")
        try:
            ours = Font(path, checkChecksums=2)
            for tag in ours.tags:
                ours.font.reader[tag]
        except Exception as e:  # a checksum the reader refuses, or a table it cannot read
            out.append("our sfnt of %s: %s" % (name, e))
            continue
        # The other encoders drop DSIG from WOFF2 (the transforms would break a signature); ours keeps it.
        dropped = ("DSIG",) if name.endswith(".woff2") and not name.startswith("our") else ()
        compare("our sfnt of " + name, src, ours, out, dropped, name.endswith("2"))
        if name.endswith(".woff2") and whole_sum(path) != 0xB1B0AFBA:
            out.append("our sfnt of %s: checkSumAdjustment does not make the font sum to 0xB1B0AFBA" % name)
        ots(path, d, out)
    for line in out:
        print(line)
    print("done")


if __name__ == "__main__":
    if sys.argv[1] == "prepare":
        prepare(sys.argv[2], sys.argv[3], len(sys.argv) > 4)
    else:
        judge(sys.argv[2])
