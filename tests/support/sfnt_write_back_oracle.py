# Judges a font file we wrote: ots-sanitize must pass it, and fontTools must read it with every
# checksum checked (checkChecksums=2 raises on a wrong table checksum or checkSumAdjustment) and
# decompile every table without logging a warning or an error; an OS/2 table of version 2 or later must
# give the usMaxContext that fontTools' maxCtxFont computes from the font's GSUB and GPOS.
# Usage: sfnt_write_back_oracle.py FONT SANITIZED_OUT
# Prints "ots ok" or "ots failed: ...", then "fonttools ok" or one line per problem.
import io
import logging
import subprocess
import sys
import warnings

from fontTools.otlLib.maxContextCalc import maxCtxFont
from fontTools.ttLib import TTFont

font_path, sanitized = sys.argv[1], sys.argv[2]
ots = subprocess.run(["ots-sanitize", font_path, sanitized], capture_output=True, text=True)
if ots.returncode == 0:
    print("ots ok")
else:
    print("ots failed: " + " | ".join((ots.stdout + ots.stderr).split("\n")[:8]))

log = io.StringIO()
handler = logging.StreamHandler(log)
handler.setLevel(logging.WARNING)
logging.getLogger("fontTools").addHandler(handler)
problems = []
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    try:
        font = TTFont(font_path, checkChecksums=2, lazy=False)
        for tag in sorted(font.keys()):
            if tag == "GlyphOrder":
                continue
            try:
                font[tag].ensureDecompiled() if hasattr(font[tag], "ensureDecompiled") else None
            except Exception as e:
                problems.append("table %s: %r" % (tag, e))
        if "OS/2" in font and font["OS/2"].version >= 2:
            expected = maxCtxFont(font)
            if font["OS/2"].usMaxContext != expected:
                problems.append("OS/2 usMaxContext %d, maxCtxFont %d" % (font["OS/2"].usMaxContext, expected))
    except Exception as e:
        problems.append("open: %r" % (e,))
    problems += ["warning: %s" % w.message for w in caught]
problems += ["log: " + line for line in log.getvalue().splitlines() if line.strip()]
if problems:
    for p in problems:
        print(p)
else:
    print("fonttools ok")
