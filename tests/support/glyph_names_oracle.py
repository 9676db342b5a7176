"""fontTools' side of the glyph-name tests: what a font holds for naming its glyphs, and fontTools.agl's
judgement of the release names we gave them.

Modes (first argument):
  dump FONT       prints, from the font as fontTools reads it:
                    glyph NAME                  one line per glyph, in glyph order
                    cmap CODEPOINT GLYPHID      one line per character of the best cmap
                    comp GLYPHID MEMBERID ...   one line per TrueType composite glyph, its members in order
  judge           stdin lines:
                    mapped GLYPHID CODEPOINT OURS     a glyph mapped outside the Private Use Area with the
                                                      code point we took for it
                    unmapped GLYPHID FONTNAME OURS    a glyph without code points
                  prints one line per glyph whose name fontTools disagrees with:
                    differs GLYPHID OURS EXPECTED
                  where a mapped glyph expects ".null" (0), "nonmarkingreturn" (13), agl.UV2AGL[cp], else
                  "uni%04X" (BMP) or "u%04X", and an unmapped glyph expects agl.toUnicode of the font's
                  name before its first "." to equal that of ours. A font name with a "_" part that
                  agl reads as nothing ("Iogonek_loclNAV", "i_sc", "visarga_uni1CE2") cannot judge ours:
                  such glyphs are counted apart. Then "checked COUNT" and "unjudged COUNT".
"""
import sys

from fontTools import agl
from fontTools.ttLib import TTFont


def dump(path):
    font = TTFont(path)
    order = font.getGlyphOrder()
    gid = font.getReverseGlyphMap()
    for name in order:
        print("glyph %s" % name)
    for code, name in sorted(font.getBestCmap().items()):
        print("cmap %d %d" % (code, gid[name]))
    if "glyf" in font:
        glyf = font["glyf"]
        for i, name in enumerate(order):
            g = glyf[name]
            if g.isComposite():
                print("comp %d %s" % (i, " ".join(str(gid[c.glyphName]) for c in g.components)))


def expected_mapped(cp):
    if cp == 0:
        return ".null"
    if cp == 13:
        return "nonmarkingreturn"
    if cp in agl.UV2AGL:
        return agl.UV2AGL[cp]
    return ("uni%04X" if cp <= 0xFFFF else "u%04X") % cp


def readable(name):
    """agl reads every "_" part of the name before its first "." as some characters."""
    return all(agl.toUnicode(part) for part in name.split(".")[0].split("_"))


def judge():
    checked = 0
    unjudged = 0
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        checked += 1
        if words[0] == "mapped":
            gid, cp, ours = words[1], int(words[2]), words[3]
            expected = expected_mapped(cp)
            if ours != expected:
                print("differs %s %s %s" % (gid, ours, expected))
        elif words[0] == "unmapped":
            gid, font_name, ours = words[1], words[2], words[3]
            if not readable(font_name):
                unjudged += 1
                continue
            want = agl.toUnicode(font_name.split(".")[0])
            got = agl.toUnicode(ours.split(".")[0])
            if want != got:
                print("differs %s %s %s" % (gid, ours, font_name))
    print("checked %d" % checked)
    print("unjudged %d" % unjudged)


def splice_post(source, post, target):
    """Puts our post table as it stands into a copy of the font; prints the names read back from it."""
    from fontTools.ttLib import TTFont
    from fontTools.ttLib.tables.DefaultTable import DefaultTable

    font = TTFont(source)
    font.getGlyphOrder()
    table = DefaultTable("post")
    with open(post, "rb") as f:
        table.data = f.read()
    font["post"] = table
    font.save(target)
    # The post table's own names: a CFF font takes its glyph order from the CFF charset.
    for name in TTFont(target)["post"].getGlyphOrder():
        print(name)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "post":
        splice_post(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        judge()
