# Judges the tables of other programs in a font written back: ots-sanitize must pass the written font,
# fontTools must open it with every checksum checked, and each table named is compared with the
# original's bytes.
# Usage: as_read_tables_oracle.py ORIGINAL WRITTEN SANITIZED_OUT TAG...
# Prints "ots ok" or "ots failed: ...", "checksums ok" or the error, then per tag "TAG same", "TAG
# differs" or "TAG missing"; then "decompiled ok" when fontTools reads every table named that it has a
# reader for (cvar, hdmx, LTSH, VDMX, PCLT, the TSI tables, Feat, Sill, Glat, Gloc) with the written font's
# glyph order, or one line per table it fails on.
import subprocess
import sys

from fontTools.ttLib import TTFont

original_path, written_path, sanitized = sys.argv[1:4]
tags = sys.argv[4:]
ots = subprocess.run(["ots-sanitize", written_path, sanitized], capture_output=True, text=True)
print("ots ok" if ots.returncode == 0 else "ots failed: " + " | ".join((ots.stdout + ots.stderr).split("\n")[:8]))

original = TTFont(original_path)
try:
    written = TTFont(written_path, checkChecksums=2)
    print("checksums ok")
except Exception as e:
    print("checksums: %r" % (e,))
    sys.exit(0)
for tag in tags:
    if tag not in written.reader:
        print(tag + " missing")
    else:
        print(tag + (" same" if written.reader[tag] == original.reader[tag] else " differs"))

readable = {"cvar", "hdmx", "LTSH", "VDMX", "PCLT", "TSI0", "TSI1", "TSI2", "TSI3", "TSI5", "Feat", "Sill",
            "Glat", "Gloc"}
failures = []
for tag in tags:
    if tag in readable and tag in written.reader:
        try:
            written[tag]
        except Exception as e:
            failures.append("%s: %r" % (tag, e))
print("\n".join(failures) if failures else "decompiled ok")
