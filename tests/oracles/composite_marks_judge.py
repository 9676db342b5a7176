"""Judges composites rebuilt by the composer against the font's own composites.

usage: composite_marks_judge.py ORIGINAL OURS REQUESTS

REQUESTS holds one line per glyph: "glyphId recipeBaseId name", recipeBaseId being the font's glyph for
the recipe's base member (-1 when it has none); both fonts have the same glyph order, whatever their
glyph names. For each glyph one line is printed:

    glyph baseSame dx dy ours|theirs

baseSame is "1" or "0" when the font's own composite uses the recipe's base glyph (ours must then have it
as its base too), "-" otherwise. The base component is the recipe's base glyph where a composite uses it,
else its widest component. dx is the difference of the horizontal centres of the ink boxes
of the non-base components (BoundsPen through the component offsets), dy the difference of their gaps
to the base component's ink box (mark bottom to base top for marks above, base bottom to mark top for
marks below), both in ems, ours minus the font's own; "nan" when either side has no marks to measure.
The last field gives the component glyph ids of both sides, the base first.
"""

import math
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


def component_box(font, component):
    glyph_set = font.getGlyphSet()
    pen = BoundsPen(glyph_set)
    transform = (1, 0, 0, 1, component.x, component.y)
    if hasattr(component, "transform"):
        (a, b), (c, d) = component.transform
        transform = (a, b, c, d, component.x, component.y)
    glyph_set[component.glyphName].draw(TransformPen(pen, transform))
    return pen.bounds


def union(boxes):
    boxes = [b for b in boxes if b is not None]
    if not boxes:
        return None
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
            max(b[3] for b in boxes))


def measure(font, name, recipe_base):
    """The base component's glyph id, the component ids, the marks' centre x and their gap."""
    glyph = font["glyf"][name]
    if not glyph.isComposite():
        return None, [], None, None
    components = glyph.components
    names = [str(font.getGlyphID(c.glyphName)) for c in components]
    # The base: the recipe's base glyph where the composite uses it, else the widest component (fonts
    # list marks before or after their base).
    if recipe_base in names:
        base_index = names.index(recipe_base)
    else:
        widths = [font["hmtx"][c.glyphName][0] for c in components]
        base_index = widths.index(max(widths))
    base = component_box(font, components[base_index])
    marks = union([component_box(font, c) for i, c in enumerate(components) if i != base_index])
    names.insert(0, names.pop(base_index))
    if base is None or marks is None:
        return names[0], names, None, None
    centre_x = (marks[0] + marks[2]) / 2
    if (marks[1] + marks[3]) / 2 >= (base[1] + base[3]) / 2:
        gap = marks[1] - base[3]
    else:
        gap = base[1] - marks[3]
    return names[0], names, centre_x, gap


def main():
    theirs_font = TTFont(sys.argv[1])
    ours_font = TTFont(sys.argv[2])
    upem = theirs_font["head"].unitsPerEm
    their_order = theirs_font.getGlyphOrder()
    our_order = ours_font.getGlyphOrder()
    for line in open(sys.argv[3]):
        glyph_id, recipe_base, name = line.split()
        their_base, their_names, their_x, their_gap = measure(theirs_font, their_order[int(glyph_id)], recipe_base)
        our_base, our_names, our_x, our_gap = measure(ours_font, our_order[int(glyph_id)], recipe_base)
        same = "-"
        if recipe_base in their_names:
            same = "1" if our_base == recipe_base else "0"
        if their_x is None or our_x is None:
            dx = dy = float("nan")
        else:
            dx = (our_x - their_x) / upem
            dy = (our_gap - their_gap) / upem
        print("%s %s %r %r %s|%s" % (name, same, dx, dy, ",".join(our_names), ",".join(their_names)))


main()
