# Judges a font written back against the font read, on what a font read and written again keeps as it
# was: which of GSUB, GPOS and GDEF it has, GDEF's glyph classes, the OS/2 table (its version and every
# byte), and how HarfBuzz shapes a text with it (glyph ids, clusters, advances, offsets).
# Usage: layout_os2_oracle.py ORIGINAL WRITTEN TEXT
# Prints "layout same" or "layout: ORIGINAL TAGS, ours TAGS", "gdef same" or what differs, "os2 same"
# or what differs, and "shape same" or both shapings.
import subprocess
import sys

from fontTools.ttLib import TTFont

original_path, written_path, text = sys.argv[1], sys.argv[2], sys.argv[3]
original, written = TTFont(original_path), TTFont(written_path)


def layout_tags(font):
    return sorted(tag for tag in ("GDEF", "GPOS", "GSUB") if tag in font.reader)


if layout_tags(original) == layout_tags(written):
    print("layout same")
else:
    print("layout: %s, ours %s" % (" ".join(layout_tags(original)), " ".join(layout_tags(written))))


def glyph_classes(font):
    if "GDEF" not in font.reader or font["GDEF"].table.GlyphClassDef is None:
        return {}
    return font["GDEF"].table.GlyphClassDef.classDefs


if glyph_classes(original) == glyph_classes(written):
    print("gdef same")
else:
    print("gdef classes: %r, ours %r" % (glyph_classes(original), glyph_classes(written)))

theirs, ours = original.reader["OS/2"], written.reader["OS/2"]
if theirs == ours:
    print("os2 same")
else:
    print("os2: version %d of %d bytes, ours version %d of %d bytes"
          % (original["OS/2"].version, len(theirs), written["OS/2"].version, len(ours)))


def shape(path):
    return subprocess.run(["hb-shape", "--no-glyph-names", path, text], capture_output=True, text=True,
                          check=True).stdout.strip()


if shape(original_path) == shape(written_path):
    print("shape same")
else:
    print("shape: %s, ours %s" % (shape(original_path), shape(written_path)))
