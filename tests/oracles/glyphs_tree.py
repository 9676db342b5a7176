"""Judges our property-list tree of .glyphs sources against openstep_plist's reading of the same files.

    glyphs_tree.py SOURCE OURS [SOURCE OURS ...]

SOURCE is a .glyphs file or a .glyphspackage folder (its fontinfo.plist, with the glyph files that
order.plist lists appended under a last key "glyphs"); OURS is our dump of its tree, one line per
scalar: the path ("/key" for a dictionary entry, "[i]" for a list element), "=", the value (backslash,
LF, CR and TAB escaped, CR LF counted as LF). Empty dictionaries and lists and binary data are empty
values. Prints one line per source: "tree same N" (N lines) or "tree differs ..." with the first
difference.
"""
import os
import sys

import openstep_plist


def escape(text):
    text = text.replace("\r\n", "\n")
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t")


def dump(value, path, lines):
    if isinstance(value, dict) and value:
        for key, child in value.items():
            dump(child, path + "/" + escape(key), lines)
    elif isinstance(value, list) and value:
        for i, child in enumerate(value):
            dump(child, "%s[%d]" % (path, i), lines)
    elif isinstance(value, str):
        lines.append(path + "=" + escape(value))
    else:
        lines.append(path + "=")


def load(path):
    with open(path, encoding="utf-8-sig") as f:
        return openstep_plist.load(f, use_numbers=False)


def read_source(source):
    if not os.path.isdir(source):
        return load(source)
    root = load(os.path.join(source, "fontinfo.plist"))
    from fontTools.ufoLib.filenames import userNameToFileName

    order = load(os.path.join(source, "order.plist"))
    root["glyphs"] = [load(os.path.join(source, "glyphs", userNameToFileName(n) + ".glyph")) for n in order]
    return root


def main():
    args = sys.argv[1:]
    for source, ours_path in zip(args[0::2], args[1::2]):
        theirs = []
        dump(read_source(source), "", theirs)
        with open(ours_path, encoding="utf-8") as f:
            ours = f.read().split("\n")[:-1]
        if ours == theirs:
            print("tree same %d" % len(ours))
            continue
        for i in range(max(len(ours), len(theirs))):
            a = ours[i] if i < len(ours) else "<none>"
            b = theirs[i] if i < len(theirs) else "<none>"
            if a != b:
                print("tree differs at line %d of %d/%d: ours %r theirs %r" % (i + 1, len(ours), len(theirs), a, b))
                break


if __name__ == "__main__":
    main()
