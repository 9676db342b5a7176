"""Judges a designspace document written by the editor from a variable font.

  document <designspace> <font>
      Reads the document with fontTools' designspaceLib and compares it with the font: the axes
      (tags, user ranges, names, hidden flags; the maps give the font's avar), the named instances
      (locations and style names) and the rules (the conditions and substitutions of the font's
      feature variations). Every source package is read with ufoLib2 (validate=True) and fontTools'
      UFOReader (validate=True), every glyph included. Prints "ok" and then one line per difference.
  roundtrip <designspace> <original designspace>
      Compares the document with the designspace it was imported from, as far as the editor's model
      holds it: axes (tags, names, ranges, maps, hidden flags, labels), location labels, the source
      locations, instances, rules and variable fonts. Every source package is read as by "document".
  fontmake <designspace> <font or designspace> <folder>
      Builds a variable TTF from the document with fontmake (and from the original, when that is a
      designspace too) and cuts both with instancer.instantiateVariableFont at the default location
      and at two corners of the axes: advances equal, glyph bounds within 1 unit. Prints "ok" and then
      one line per difference.
"""

import os
import subprocess
import sys

import ufoLib2
from fontTools.designspaceLib import DesignSpaceDocument
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont
from fontTools.ufoLib import UFOReader
from fontTools.varLib import instancer
from fontTools.varLib.models import normalizeValue

problems = []


def problem(text):
    if len(problems) < 30:
        problems.append(text)


def close(a, b, tolerance=1e-3):
    return abs(a - b) <= tolerance


def name_text(font, name_id):
    record = font["name"].getDebugName(name_id)
    return record


def check_axes(doc, font):
    fvar = font["fvar"]
    axes = {axis.tag: axis for axis in doc.axes}
    if [a.tag for a in doc.axes] != [a.axisTag for a in fvar.axes]:
        problem("axis tags %s, font %s" % ([a.tag for a in doc.axes], [a.axisTag for a in fvar.axes]))
        return
    avar = font["avar"].segments if "avar" in font else {}
    for fa in fvar.axes:
        axis = axes[fa.axisTag]
        if (axis.minimum, axis.default, axis.maximum) != (fa.minValue, fa.defaultValue, fa.maxValue):
            problem("axis %s range %s %s %s, font %s %s %s" % (fa.axisTag, axis.minimum, axis.default,
                    axis.maximum, fa.minValue, fa.defaultValue, fa.maxValue))
        if axis.name != name_text(font, fa.axisNameID):
            problem("axis %s name %r, font %r" % (fa.axisTag, axis.name, name_text(font, fa.axisNameID)))
        if bool(axis.hidden) != bool(fa.flags & 1):
            problem("axis %s hidden %s" % (fa.axisTag, axis.hidden))
        # The avar a font built from the document gets, as varLib makes it from the map.
        segments = avar.get(fa.axisTag, {})
        identity = all(close(k, v, 1e-4) for k, v in segments.items())
        if not axis.map:
            if not identity:
                problem("axis %s has no map, font avar %s" % (fa.axisTag, segments))
            continue
        user = (axis.minimum, axis.default, axis.maximum)
        design = tuple(axis.map_forward(v) for v in user)
        built = {normalizeValue(i, user): normalizeValue(o, design) for i, o in axis.map}
        for key, value in segments.items():
            near = [k for k in built if close(k, key)]
            if not near or not close(built[near[0]], value, 1.0 / 8192):
                problem("axis %s avar %s -> %s, document %s" % (fa.axisTag, key, value, built))
                break


def check_instances(doc, font):
    by_style = {}
    for instance in doc.instances:
        by_style.setdefault(instance.styleName, instance)
    for fi in font["fvar"].instances:
        style = name_text(font, fi.subfamilyNameID)
        instance = by_style.get(style)
        if instance is None:
            problem("no instance %r" % style)
            continue
        location = instance.getFullDesignLocation(doc)
        for axis in doc.axes:
            user = axis.map_backward(location[axis.name])
            if not close(user, fi.coordinates[axis.tag], 0.5):
                problem("instance %r %s at %s, font %s" % (style, axis.tag, user, fi.coordinates[axis.tag]))


def check_rules(doc, font):
    if "GSUB" not in font or getattr(font["GSUB"].table, "FeatureVariations", None) is None:
        if doc.rules:
            problem("%d rules for a font without feature variations" % len(doc.rules))
        return
    gsub = font["GSUB"].table
    axes = font["fvar"].axes
    expected = []
    for record in gsub.FeatureVariations.FeatureVariationRecord:
        conditions = {}
        for condition in record.ConditionSet.ConditionTable:
            conditions[axes[condition.AxisIndex].axisTag] = (condition.FilterRangeMinValue,
                                                             condition.FilterRangeMaxValue)
        subs = set()
        for subst in record.FeatureTableSubstitution.SubstitutionRecord:
            for index in subst.Feature.LookupListIndex:
                lookup = gsub.LookupList.Lookup[index]
                for table in lookup.SubTable:
                    if lookup.LookupType == 7:
                        table = table.ExtSubTable
                    subs.update(getattr(table, "mapping", {}).items())
        expected.append((conditions, subs))
    tags = {axis.name: axis.tag for axis in doc.axes}
    got = []
    for rule in doc.rules:
        for conditionset in rule.conditionSets:
            conditions = {}
            for condition in conditionset:
                axis = doc.getAxis(condition["name"])
                user = (axis.minimum, axis.default, axis.maximum)
                design = tuple(axis.map_forward(v) for v in user)
                low = condition.get("minimum")
                high = condition.get("maximum")
                low = design[0] if low is None else low
                high = design[2] if high is None else high
                conditions[tags[condition["name"]]] = (normalizeValue(low, design), normalizeValue(high, design))
            got.append((conditions, set(rule.subs)))
    if len(got) != len(expected):
        problem("%d condition sets, font %d" % (len(got), len(expected)))
        return
    for (gc, gs), (ec, es) in zip(got, expected):
        if gs != es:
            problem("substitutions %s, font %s" % (sorted(gs), sorted(es)))
        if set(gc) != set(ec) or any(not close(gc[t][0], ec[t][0], 1e-3) or not close(gc[t][1], ec[t][1], 1e-3)
                                     for t in ec):
            problem("conditions %s, font %s" % (gc, ec))


def check_sources(doc, font, path):
    if not doc.sources:
        problem("no sources")
    folder = os.path.dirname(os.path.abspath(path))
    order = font.getGlyphOrder() if font is not None else None
    defaults = doc.findDefault()
    for source in doc.sources:
        package = os.path.normpath(os.path.join(folder, source.filename))
        if not package.startswith(os.path.join(folder, "masters") + os.sep):
            problem("source %s outside masters" % source.filename)
        try:
            ufo = ufoLib2.Font.open(package, validate=True)
            reader = UFOReader(package, validate=True)
            glyph_set = reader.getGlyphSet(validateRead=True)
            for name in glyph_set.keys():
                glyph_set.readGlyph(name, ufo.get(name))
            reader.readInfo(ufo.info)
            reader.readGroups()
            reader.readKerning()
            reader.readLib()
        except Exception as error:  # noqa: BLE001 - every failure is reported
            problem("%s: %s" % (source.filename, error))
            continue
        if order is not None and source is defaults and len(ufo) != len(order):
            problem("default source %d glyphs, font %d" % (len(ufo), len(order)))


def document(path, font_path):
    doc = DesignSpaceDocument.fromfile(path)
    font = TTFont(font_path)
    check_axes(doc, font)
    check_instances(doc, font)
    check_rules(doc, font)
    check_sources(doc, font, path)


def axis_summary(axis):
    labels = sorted((l.name, l.userValue, l.userMinimum, l.userMaximum, l.linkedUserValue, bool(l.elidable),
                     bool(l.olderSibling)) for l in axis.axisLabels)
    values = getattr(axis, "values", None)
    return (axis.tag, axis.name, getattr(axis, "minimum", None), axis.default, getattr(axis, "maximum", None),
            values, [tuple(m) for m in axis.map], bool(axis.hidden), labels)


def rounded_location(location):
    return tuple(sorted((k, round(v, 3)) for k, v in location.items()))


def rule_summary(doc):
    # A condition without an end reaches to the axis's end in design coordinates.
    def ends(condition):
        axis = doc.getAxis(condition["name"])
        low, high = condition.get("minimum"), condition.get("maximum")
        low = axis.map_forward(axis.minimum) if low is None else low
        high = axis.map_forward(axis.maximum) if high is None else high
        return (condition["name"], round(low, 3), round(high, 3))
    return [([sorted(ends(c) for c in cs) for cs in r.conditionSets], sorted(r.subs)) for r in doc.rules]


def roundtrip(path, original_path):
    ours = DesignSpaceDocument.fromfile(path)
    theirs = DesignSpaceDocument.fromfile(original_path)
    compare = [
        ("axes", [axis_summary(a) for a in ours.axes], [axis_summary(a) for a in theirs.axes]),
        ("elided fallback name", ours.elidedFallbackName, theirs.elidedFallbackName),
        ("location labels",
         sorted((l.name, rounded_location(l.userLocation), bool(l.elidable)) for l in ours.locationLabels),
         sorted((l.name, rounded_location(l.userLocation), bool(l.elidable)) for l in theirs.locationLabels)),
        ("source locations",
         sorted(rounded_location(s.getFullDesignLocation(ours)) for s in ours.sources),
         sorted(rounded_location(s.getFullDesignLocation(theirs)) for s in theirs.sources)),
        ("default source", rounded_location(ours.findDefault().getFullDesignLocation(ours)),
         rounded_location(theirs.findDefault().getFullDesignLocation(theirs))),
        ("instances",
         sorted((i.styleName, rounded_location(i.getFullDesignLocation(ours))) for i in ours.instances),
         sorted((i.styleName, rounded_location(i.getFullDesignLocation(theirs))) for i in theirs.instances)),
        ("rules", rule_summary(ours), rule_summary(theirs)),
        ("rules processing last", ours.rulesProcessingLast, theirs.rulesProcessingLast),
        ("variable fonts",
         [(v.name, sorted(repr(sorted(vars(s).items())) for s in v.axisSubsets)) for v in ours.variableFonts],
         [(v.name, sorted(repr(sorted(vars(s).items())) for s in v.axisSubsets)) for v in theirs.variableFonts]),
        ("skipped glyphs", ours.lib.get("public.skipExportGlyphs", []), theirs.lib.get("public.skipExportGlyphs", [])),
    ]
    for what, got, expected in compare:
        if got != expected:
            problem("%s: %s, source %s" % (what, got, expected))
    check_sources(ours, None, path)


def build_variable(path, folder):
    os.makedirs(folder, exist_ok=True)
    run = subprocess.run(["fontmake", "-m", path, "-o", "variable", "--output-dir", folder],
                         capture_output=True, text=True)
    if run.returncode != 0:
        problem("fontmake failed on %s: %s" % (path, run.stderr[-2000:]))
        return None
    return [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".ttf")][0]


def glyph_metrics(font):
    glyph_set = font.getGlyphSet()
    result = {}
    for name in font.getGlyphOrder():
        pen = BoundsPen(glyph_set)
        glyph_set[name].draw(pen)
        result[name] = (font["hmtx"][name][0], pen.bounds)
    return result


def fontmake(path, font_path, folder):
    built_path = build_variable(path, os.path.join(folder, "ours"))
    if font_path.endswith(".designspace"):
        font_path = build_variable(font_path, os.path.join(folder, "original"))
    if built_path is None or font_path is None:
        return
    original = TTFont(font_path)
    axes = original["fvar"].axes
    locations = [
        {a.axisTag: a.defaultValue for a in axes},
        {a.axisTag: a.minValue for a in axes},
        {a.axisTag: a.maxValue for a in axes},
    ]
    for location in locations:
        ours = glyph_metrics(instancer.instantiateVariableFont(TTFont(built_path), dict(location)))
        theirs = glyph_metrics(instancer.instantiateVariableFont(TTFont(font_path), dict(location)))
        for name, (advance, bounds) in theirs.items():
            if name not in ours:
                problem("%s: no glyph %s" % (location, name))
                continue
            our_advance, our_bounds = ours[name]
            if our_advance != advance:
                problem("%s: %s advance %s, font %s" % (location, name, our_advance, advance))
            if (bounds is None) != (our_bounds is None) or (
                    bounds is not None and any(abs(a - b) > 1 for a, b in zip(bounds, our_bounds))):
                problem("%s: %s bounds %s, font %s" % (location, name, our_bounds, bounds))


def main():
    mode = sys.argv[1]
    if mode == "document":
        document(sys.argv[2], sys.argv[3])
    elif mode == "roundtrip":
        roundtrip(sys.argv[2], sys.argv[3])
    elif mode == "fontmake":
        fontmake(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("unknown mode " + mode)
    print("ok")
    for line in problems:
        print(line)


if __name__ == "__main__":
    main()
