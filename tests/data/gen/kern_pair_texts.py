"""Large kerning feature files and the font they kern, made when a test or benchmark runs.

    kern_pair_texts.py font OUT        a TrueType font of .notdef and the glyphs g1 .. g150, mapped from
                                       U+0100 onwards, advance 500.
    kern_pair_texts.py glyphs N OUT    N glyph pairs: pair i kerns g(1 + i // 150) against
                                       g(1 + i % 150) by -(1 + i * 7 % 200).
    kern_pair_texts.py classes N OUT   N class pairs in blocks of 2,500: per block 50 left classes
                                       (named) and 50 right classes (bracketed) of three glyphs each,
                                       every left with every right; each block's classes are shifted by
                                       one glyph against the block before, so they overlap it, and every
                                       second block starts with a subtable statement.
    kern_pair_texts.py exceptions N OUT
                                       class pairs of one block as above, then N glyph pairs among the
                                       same glyphs with values of their own, some repeating a pair.
The texts are the same for the same arguments.
"""
import sys

GLYPHS = 150


def name(i):
    return "g%d" % (1 + i % GLYPHS)


def font(out):
    sys.path.insert(0, __file__.rsplit("/", 3)[0] + "/oracles")
    from otl_test_fonts import simple_font
    names = [".notdef"] + [name(i) for i in range(GLYPHS)]
    cmap = {0x100 + i: name(i) for i in range(GLYPHS)}
    simple_font(names, cmap, {n: 500 for n in names}, "Kern Pairs").save(out)


def glyph_pairs(count):
    return ["    pos %s %s %d;" % (name(i // GLYPHS), name(i), -(1 + i * 7 % 200)) for i in range(count)]


def class_block(block, lines, definitions):
    for j in range(50):
        members = " ".join(name(3 * j + k + block) for k in range(3))
        definitions.append("@L_%d_%d = [%s];" % (block, j, members))
    for j in range(50):
        right = "[%s]" % " ".join(name(3 * j + k + 2 * block) for k in range(3))
        for i in range(50):
            lines.append("    pos @L_%d_%d %s %d;" % (block, i, right, -(1 + (block * 2500 + i * 50 + j) % 180)))


def main():
    kind, out = sys.argv[1], sys.argv[-1]
    if kind == "font":
        font(out)
        return
    count = int(sys.argv[2])
    definitions, lines = [], []
    if kind == "glyphs":
        lines = glyph_pairs(count)
    elif kind == "classes":
        for block in range((count + 2499) // 2500):
            if block % 2 == 1:
                lines.append("    subtable;")
            class_block(block, lines, definitions)
    elif kind == "exceptions":
        class_block(0, lines, definitions)
        lines += ["    pos %s %s %d;" % (name(i * 11 % 97), name(i * 17 % 89), 10 + i % 50) for i in range(count)]
    text = "\n".join(["languagesystem DFLT dflt;"] + definitions + ["feature kern {"] + lines + ["} kern;", ""])
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
