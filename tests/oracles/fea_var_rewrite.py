"""A feature file whose variable values name locations (locationDef lines and "(v @Name:v ...)") as
feaLib 4.38 reads it: stdin the text, stdout the text with each "@Name:v" spelled "AXIS=N,...:v" by its
locationDef, the bare default value of a "(...)" spelled at the default location (the locationDef
commented "# Default", else FONT's fvar defaults) and the locationDef lines left out. With FONT, a name
"glyphN" the font does not have (our import's name for a glyph whose own name it does not take, such
as "_part.f_base") becomes the font's name of glyph N.

  fea_var_rewrite.py [FONT]
"""
import re
import sys

LOCATION_DEF = re.compile(r"^\s*locationDef\s+(.*?)\s+@([A-Za-z0-9_.\-]+)\s*;(.*)$")


def location_text(text):
    """ "wght=400d, wdth=100d" as feaLib's "wght=400,wdth=100" (user and design units agree without avar)."""
    parts = []
    for part in text.split(","):
        axis, _, value = part.strip().partition("=")
        value = value.strip()
        if value.endswith(("d", "u")):
            value = value[:-1]
        if value.endswith("n"):
            raise SystemExit("normalized location not supported: " + text)
        parts.append("%s=%s" % (axis.strip(), value))
    return ",".join(parts)


def main():
    text = sys.stdin.read()
    locations = {}
    default = None
    kept = []
    for line in text.splitlines(keepends=True):
        m = LOCATION_DEF.match(line)
        if m:
            locations[m.group(2)] = location_text(m.group(1))
            if "Default" in m.group(3):
                default = locations[m.group(2)]
            continue
        kept.append(line)
    order = None
    if len(sys.argv) > 1:
        from fontTools.ttLib import TTFont

        font = TTFont(sys.argv[1])
        order = font.getGlyphOrder()
        if default is None:
            default = ",".join("%s=%g" % (a.axisTag, a.defaultValue) for a in font["fvar"].axes)

    item_pattern = re.compile(r"(?:@([A-Za-z0-9_.\-]+):)?(<[^<>]*>|[^\s<>]+)")

    def scalar(m):
        # Items "v" (the default) and "@Name:v"; v a number or a tuple "<x y ...>" (an anchor or a whole
        # value record per location), which becomes one scalar per field.
        items = []
        for name, value in item_pattern.findall(m.group(1)):
            if name:
                if name not in locations:
                    raise SystemExit("unknown location @" + name)
                where = locations[name]
            else:
                if default is None:
                    raise SystemExit("no default location for " + m.group(0))
                where = default
            fields = value[1:-1].split() if value.startswith("<") else [value]
            items.append((where, fields))
        if not any(len(fields) > 1 for _, fields in items) and not any(
                value.startswith("<") for _, value in item_pattern.findall(m.group(1))):
            return "(" + " ".join("%s:%s" % (where, fields[0]) for where, fields in items) + ")"
        count = len(items[0][1])
        scalars = ["(" + " ".join("%s:%s" % (where, fields[k]) for where, fields in items) + ")"
                   for k in range(count)]
        prefix = m.string[:m.start()]
        joined = " ".join(scalars)
        return joined if prefix.rstrip().endswith("<anchor") else "<" + joined + ">"

    names = set(order) if order is not None else set()

    def glyph_name(m):
        index = int(m.group(1))
        if m.group(0) in names or index >= len(order):
            return m.group(0)
        return order[index]

    body = "".join(kept)
    # A variable value: parentheses holding at least one "@Name:" item, outside comments.
    result = []
    for line in body.splitlines(keepends=True):
        code, hash_, comment = line.partition("#")
        code = re.sub(r"\(([^()]*@[^()]*:[^()]*)\)", scalar, code)
        if order is not None:
            code = re.sub(r"(?<![\w.@-])glyph(\d+)(?![\w.-])", glyph_name, code)
        result.append(code + hash_ + comment)
    sys.stdout.write("".join(result))


if __name__ == "__main__":
    main()
