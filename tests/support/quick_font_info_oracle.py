"""Names of single font files as fontTools and fontconfig read them, for the quick-information tests.

Reads file paths from argv[1], one a line; writes to argv[2] one line per file:
path TAB family (name ID 1, getDebugName) TAB style (name ID 2) TAB the families fc-scan gives, joined
by "|".
"""
import subprocess
import sys

from fontTools.ttLib import TTFont


def fc_families(path):
    out = subprocess.run(["fc-scan", "--format", "%{family}\n", path], capture_output=True, text=True,
                         check=True).stdout
    families = set()
    for line in out.splitlines():
        families.update(f for f in line.split(",") if f)
    return sorted(families)


with open(sys.argv[2], "w", encoding="utf-8") as out:
    for path in open(sys.argv[1], encoding="utf-8").read().splitlines():
        font = TTFont(path, lazy=True)
        name = font["name"]
        family = name.getDebugName(1) or ""
        style = name.getDebugName(2) or ""
        out.write("%s\t%s\t%s\t%s\n" % (path, family, style, "|".join(fc_families(path))))
