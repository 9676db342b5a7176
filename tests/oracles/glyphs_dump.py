"""Judges our import of .glyphs sources against glyphsLib's reading of the same sources.

    glyphs_dump.py SOURCE OURS.json [SOURCE OURS.json ...]

For each source (a .glyphs file, or a .glyphspackage folder judged by the .glyphs file beside it), glyphsLib.to_designspace(GSFont(SOURCE),
minimal=True, propagate_anchors=False) gives the reference; OURS.json is the test's dump of our import
(tests/sources/glyphs/glyphs_import_dump.h). Per master (the sources without a layer name, in order):
glyph order, code points, advances, contours as point lists from any start point, components (matrix
within 1e-4), anchors, flattened kerning, metrics and location; also axes with their maps, instances and
the family name. Coordinates agree within 0.5 unit. Prints "import same NAME" or "import differ NAME:
..." per source, then "versions same" when every dump equals the first, else "versions differ: ...".
"""
import json
import os
import sys

import glyphsLib
from glyphsLib import GSFont

TOLERANCE = 0.5


def canonical_points(points, closed):
    """Closed contours start at their smallest rotation (rounded), so any start point compares equal."""
    if not closed or not points:
        return points
    keys = [tuple((round(x), round(y), on) for x, y, on in points[i:] + points[:i]) for i in range(len(points))]
    start = min(range(len(points)), key=lambda i: keys[i])
    return points[start:] + points[:start]


def near(a, b, tolerance=TOLERANCE):
    return abs(a - b) <= tolerance


def same_points(ours, theirs):
    if len(ours) != len(theirs):
        return False
    return all(near(a[0], b[0]) and near(a[1], b[1]) and a[2] == b[2] for a, b in zip(ours, theirs))


def anchor_key(name, x, y, version):
    """The anchor's class, mark flag and ligature component as our import names it."""
    cursive = ("entry", "exit") if version == 2 else ("entry", "exit", "#entry", "#exit")
    if name in cursive:
        return ("#" + name.lstrip("#"), False, 0, round(x), round(y))
    mark = name.startswith("_")
    if mark:
        name = name[1:]
    index = 0
    last = name.rfind("_")
    if last > 0:
        try:
            number = int(name[last + 1:]) - 1
        except ValueError:
            number = -1
        if number >= 0:
            index = number
            name = name[:last]
    return (name, mark, index, round(x), round(y))


def flattened_kerning(ufo):
    groups = {name: list(members) for name, members in ufo.groups.items()}
    pairs = {}

    def sides(name):
        return groups.get(name, [name]) if name.startswith("public.kern") else [name]

    # Glyph pairs win over pairs with a group, which win over group pairs.
    def rank(item):
        (left, right), _ = item
        return (left.startswith("public.kern")) + (right.startswith("public.kern"))

    for (left, right), value in sorted(ufo.kerning.items(), key=rank):
        for a in sides(left):
            for b in sides(right):
                pairs.setdefault("%s %s" % (a, b), round(value))
    return {key: value for key, value in pairs.items() if value != 0}


def first(value, fallback):
    return value if value is not None else fallback


def nonspacing_mark(name):
    """glyphsLib gives glyphs that its glyph data calls nonspacing marks no advance."""
    info = glyphsLib.glyphdata.get_glyph(name)
    return info.category == "Mark" and info.subCategory == "Nonspacing"


def reference(source):
    if os.path.isdir(source):
        # This glyphsLib reads no package: the package is the format-3 file split up, so that file judges.
        source = source[:-len(".glyphspackage")] + ".glyphs"
    font = GSFont(source)
    version = 2 if font.format_version == 2 else 3
    document = glyphsLib.to_designspace(font, minimal=True, propagate_anchors=False)
    result = {"family": font.familyName, "axes": [], "instances": [], "masters": []}
    for axis in document.axes:
        result["axes"].append({"tag": axis.tag, "name": axis.name,
                               "map": [[float(u), float(d)] for u, d in axis.map]})
    axis_names = [axis.name for axis in document.axes]
    for instance in document.instances:
        result["instances"].append({"name": instance.styleName,
                                    "location": [instance.location.get(n, 0) for n in axis_names]})
    for source_descriptor in document.sources:
        if source_descriptor.layerName:
            continue
        ufo = source_descriptor.font
        info = ufo.info
        master = {"location": [source_descriptor.location.get(n, 0) for n in axis_names],
                  "metrics": {"typoAscender": first(info.openTypeOS2TypoAscender, info.ascender),
                              "typoDescender": first(info.openTypeOS2TypoDescender, info.descender),
                              "hheaAscender": first(info.openTypeHheaAscender, info.ascender),
                              "hheaDescender": first(info.openTypeHheaDescender, info.descender),
                              "winAscent": first(info.openTypeOS2WinAscent, info.ascender),
                              "winDescent": first(info.openTypeOS2WinDescent,
                                                  None if info.descender is None else -info.descender),
                              "capHeight": info.capHeight, "xHeight": info.xHeight},
                  "glyphOrder": list(ufo.lib.get("public.glyphOrder", [])), "glyphs": {},
                  "kerning": flattened_kerning(ufo)}
        for glyph in ufo:
            contours = []
            for contour in glyph.contours:
                points = [[p.x, p.y, p.segmentType is not None] for p in contour.points]
                closed = not (points and contour.points[0].segmentType == "move")
                contours.append({"closed": closed, "points": points})
            components = [[c.baseGlyph] + list(c.transformation) for c in glyph.components]
            anchors = sorted(anchor_key(a.name, a.x, a.y, version) for a in glyph.anchors)
            advance = None if nonspacing_mark(glyph.name) else glyph.width
            master["glyphs"][glyph.name] = {"unicodes": sorted(glyph.unicodes), "advance": advance,
                                            "contours": contours, "components": components, "anchors": anchors}
        result["masters"].append(master)
    return result


def ours_normalised(dump):
    for master in dump["masters"]:
        for glyph in master["glyphs"].values():
            glyph["unicodes"] = sorted(glyph["unicodes"])
            glyph["anchors"] = sorted(tuple(a[:3]) + (round(a[3]), round(a[4])) for a in glyph["anchors"])
            # Format 2 writes a component's matrix with five decimals, format 3 its scale as given.
            glyph["versionComponents"] = [[c[0]] + [round(v, 3) for v in c[1:5]] + [round(v, 1) for v in c[5:]]
                                          for c in glyph["components"]]
    return dump


def compare_glyph(name, ours, theirs, differences):
    if ours["unicodes"] != theirs["unicodes"]:
        differences.append("%s unicodes %s/%s" % (name, ours["unicodes"], theirs["unicodes"]))
    if theirs["advance"] is not None and not near(ours["advance"], theirs["advance"]):
        differences.append("%s advance %s/%s" % (name, ours["advance"], theirs["advance"]))
    ours_contours = sorted((c["closed"], canonical_points(c["points"], c["closed"])) for c in ours["contours"])
    theirs_contours = sorted((c["closed"], canonical_points(c["points"], c["closed"])) for c in theirs["contours"])
    if len(ours_contours) != len(theirs_contours) or not all(
            x[0] == y[0] and same_points(x[1], y[1]) for x, y in zip(ours_contours, theirs_contours)):
        differences.append("%s contours %s/%s" % (name, ours_contours[:2], theirs_contours[:2]))
    if len(ours["components"]) != len(theirs["components"]) or not all(
            x[0] == y[0] and all(abs(p - q) <= (1e-4 if i < 4 else TOLERANCE) for i, (p, q) in
                                 enumerate(zip(x[1:], y[1:])))
            for x, y in zip(ours["components"], theirs["components"])):
        differences.append("%s components %s/%s" % (name, ours["components"], theirs["components"]))
    if [list(a) for a in ours["anchors"]] != [list(a) for a in theirs["anchors"]]:
        differences.append("%s anchors %s/%s" % (name, ours["anchors"], theirs["anchors"]))


def compare(ours, theirs):
    differences = []
    if ours["family"] != theirs["family"]:
        differences.append("family %s/%s" % (ours["family"], theirs["family"]))
    ours_axes = [(a["tag"], a["name"]) for a in ours["axes"]]
    theirs_axes = [(a["tag"], a["name"]) for a in theirs["axes"]]
    # A font of one master varies along no axis: glyphsLib's default axes are not judged there.
    if len(theirs["masters"]) > 1 and ours_axes != theirs_axes:
        differences.append("axes %s/%s" % (ours_axes, theirs_axes))
    for a, b in zip(ours["axes"], theirs["axes"] if len(theirs["masters"]) > 1 else []):
        theirs_map = sorted(b["map"])
        if theirs_map and sorted(a["map"]) != theirs_map:
            differences.append("map of %s %s/%s" % (a["tag"], a["map"], theirs_map))
    ours_instances = [(i["name"], [round(v, 3) for v in i["location"]]) for i in ours["instances"]]
    theirs_instances = [(i["name"], [round(v, 3) for v in i["location"]]) for i in theirs["instances"]]
    if ours_instances != theirs_instances:
        differences.append("instances %s/%s" % (ours_instances, theirs_instances))
    if len(ours["masters"]) != len(theirs["masters"]):
        differences.append("masters %d/%d" % (len(ours["masters"]), len(theirs["masters"])))
    for index, (a, b) in enumerate(zip(ours["masters"], theirs["masters"])):
        prefix = "master %d: " % index
        if not all(near(x, y) for x, y in zip(a["location"], b["location"])):
            differences.append(prefix + "location %s/%s" % (a["location"], b["location"]))
        for key, value in b["metrics"].items():
            if value is not None and a["metrics"][key] != value:
                differences.append(prefix + "%s %s/%s" % (key, a["metrics"][key], value))
        if b["glyphOrder"] and a["glyphOrder"] != b["glyphOrder"]:
            differences.append(prefix + "glyph order %s/%s" % (a["glyphOrder"][:8], b["glyphOrder"][:8]))
        if sorted(a["glyphs"]) != sorted(b["glyphs"]):
            differences.append(prefix + "glyphs %s" % sorted(set(a["glyphs"]) ^ set(b["glyphs"]))[:8])
        for name in b["glyphs"]:
            if name in a["glyphs"]:
                compare_glyph(prefix + name, a["glyphs"][name], b["glyphs"][name], differences)
        if a["kerning"] != b["kerning"]:
            keys = sorted(set(a["kerning"].items()) ^ set(b["kerning"].items()))
            differences.append(prefix + "kerning differs at %s" % keys[:6])
    return differences


def main():
    arguments = sys.argv[1:]
    dumps = []
    for source, ours_path in zip(arguments[0::2], arguments[1::2]):
        with open(ours_path, encoding="utf-8") as stream:
            ours = ours_normalised(json.load(stream))
        ours_versions = dict(ours, masters=[dict(m, glyphs={n: dict(g, components=g["versionComponents"])
                                                            for n, g in m["glyphs"].items()})
                                             for m in ours["masters"]])
        if len(ours["masters"]) <= 1:
            # Format 2 names no axes of a font of one master; format 3 lists its axes.
            ours_versions = dict(ours_versions, axes=[],
                                 masters=[dict(m, location=[]) for m in ours_versions["masters"]])
        dumps.append(ours_versions)
        differences = compare(ours, reference(source))
        name = os.path.basename(source)
        if differences:
            print("import differ %s: %s" % (name, "; ".join(differences[:12])))
        else:
            print("import same %s" % name)
    differ = [first_difference(dumps[0], dump) for dump in dumps[1:] if dump != dumps[0]]
    print("versions same" if not differ else "versions differ: %s" % "; ".join(differ))


def first_difference(a, b, path=""):
    """The first place where two dumps differ, as a key path."""
    if isinstance(a, dict) and isinstance(b, dict):
        for key in sorted(set(a) | set(b)):
            if a.get(key) != b.get(key):
                return first_difference(a.get(key), b.get(key), path + "/" + str(key))
    elif isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for index, (x, y) in enumerate(zip(a, b)):
            if x != y:
                return first_difference(x, y, path + "[%d]" % index)
    return "%s: %s/%s" % (path, str(a)[:80], str(b)[:80])


if __name__ == "__main__":
    main()
