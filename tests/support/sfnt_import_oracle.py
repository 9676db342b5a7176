#!/usr/bin/python3
"""Judges what the sfnt importer read from a font against fontTools.

argv: FONT OURS, where OURS holds one line per fact the importer gave:
  g INDEX NAME ADVANCE           a glyph in glyph order with its default-master advance width
  u CODEPOINT INDEX              a character mapping
  c INDEX X Y ON                 a point of the current contour of glyph INDEX ("c INDEX -" starts one)
  k INDEX NAME XX XY YX YY DX DY a component
  d INDEX CLASS                  the glyph's GDEF class (0 unassigned)
Prints "equal" or the first differences.
"""
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen


def canonical(contour):
    """The points without a closing copy of the first, rotated to the least rotation."""
    pts = [tuple(p) for p in contour]
    if len(pts) > 1 and pts[-1] == pts[0]:
        pts.pop()
    if not pts:
        return ()
    return min(tuple(pts[i:] + pts[:i]) for i in range(len(pts)))


def drawn(font, glyph_set, name):
    """The glyph as fontTools draws it. fontTools moves a simple glyf glyph by hmtx's lsb minus the
    glyph's xMin; a font whose head flags say the lsb is at x = 0 keeps its points as they are, so the
    move is taken back for it."""
    pen = RecordingPen()
    glyph_set[name].draw(pen)
    shift = 0
    if 'glyf' in font and font['head'].flags & 2:
        glyph = font['glyf'][name]
        if glyph.numberOfContours > 0:
            shift = font['hmtx'][name][1] - glyph.xMin
    if shift:
        moved = RecordingPen()
        from fontTools.pens.transformPen import TransformPen
        pen.replay(TransformPen(moved, (1, 0, 0, 1, -shift, 0)))
        pen = moved
    contours, components, cur = [], [], None
    for op, args in pen.value:
        if op == 'moveTo':
            cur = [(round(args[0][0], 3), round(args[0][1], 3), 1)]
        elif op == 'lineTo':
            cur.append((round(args[0][0], 3), round(args[0][1], 3), 1))
        elif op == 'curveTo':
            cur += [(round(a[0], 3), round(a[1], 3), 0) for a in args[:-1]]
            cur.append((round(args[-1][0], 3), round(args[-1][1], 3), 1))
        elif op == 'qCurveTo':
            if cur is None:
                cur = []
            offs = args[:-1] if args[-1] is not None else args[:-1]
            cur += [(round(a[0], 3), round(a[1], 3), 0) for a in offs]
            if args[-1] is not None:
                cur.append((round(args[-1][0], 3), round(args[-1][1], 3), 1))
        elif op in ('closePath', 'endPath'):
            contours.append(canonical(cur or []))
            cur = None
        elif op == 'addComponent':
            t = args[1]
            components.append((args[0],) + tuple(round(v, 3) for v in t))
    return sorted(contours), components


def main():
    font = TTFont(sys.argv[1])
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    hmtx = font['hmtx']
    names, advances, cmap, contours, components, classes = [], [], {}, {}, {}, {}
    with open(sys.argv[2], encoding='utf-8') as f:
        for line in f:
            parts = line.rstrip('\n').split(' ')
            kind, index = parts[0], int(parts[1])
            if kind == 'g':
                names.append(parts[2])
                advances.append(int(parts[3]))
            elif kind == 'u':
                cmap[index] = int(parts[2])
            elif kind == 'c':
                if parts[2] == '-':
                    contours.setdefault(index, []).append([])
                else:
                    x, y, on = float(parts[2]), float(parts[3]), int(parts[4])
                    contours[index][-1].append((round(x, 3), round(y, 3), on))
            elif kind == 'k':
                components.setdefault(index, []).append(
                    (parts[2],) + tuple(round(float(v), 3) for v in parts[3:9]))
            elif kind == 'd':
                classes[index] = int(parts[2])
    problems = []
    if names != order:
        first = next((i for i in range(min(len(names), len(order))) if names[i] != order[i]), None)
        problems.append('glyph order differs (%d vs %d glyphs, first at %s)' % (len(names), len(order), first))
    for i, name in enumerate(order[:len(advances)]):
        if advances[i] != hmtx[name][0]:
            problems.append('advance of %s: %d, fontTools %d' % (name, advances[i], hmtx[name][0]))
            break
    best = {cp: font.getGlyphID(n) for cp, n in font.getBestCmap().items()}
    # The Macintosh Roman subtable adds the characters the Windows subtables leave out.
    mac = font['cmap'].getcmap(1, 0)
    if mac is not None:
        for code, name in mac.cmap.items():
            cp = ord(bytes([code]).decode('mac_roman'))
            if cp not in best and font.getGlyphID(name) != 0:
                best[cp] = font.getGlyphID(name)
    if cmap != best:
        missing = sorted(set(best.items()) ^ set(cmap.items()))[:5]
        problems.append('cmap differs: %s' % missing)
    bad = 0
    for i, name in enumerate(order):
        theirs_c, theirs_k = drawn(font, glyph_set, name)
        ours_c = sorted(canonical(c) for c in contours.get(i, []))
        ours_k = components.get(i, [])
        if ours_c != theirs_c or ours_k != theirs_k:
            problems.append('outline of %s differs: ours %s %s, fontTools %s %s' %
                            (name, ours_c[:2], ours_k[:2], theirs_c[:2], theirs_k[:2]))
            bad += 1
            if bad >= 3:
                break
    if 'GDEF' in font and font['GDEF'].table.GlyphClassDef is not None:
        defs = font['GDEF'].table.GlyphClassDef.classDefs
        for i, name in enumerate(order):
            expected = defs.get(name, 0)
            if classes.get(i, 0) != expected:
                problems.append('GDEF class of %s: %d, fontTools %d' % (name, classes.get(i, 0), expected))
                break
    print('\n'.join(problems[:8]) if problems else 'equal')


if __name__ == '__main__':
    main()
