"""A kern feature of glyph and class pairs, the text the feature-file tokenizer is measured and judged on.

    kern_feature_text.py N OUT    writes a feature file of N pair rules ("pos a b -40;" style): class
                                  definitions of the left and right groups first, then one kern feature
                                  whose rules mix glyph pairs, class pairs and enum pairs. The text is the
                                  same for the same N.
"""
import sys

LETTERS = "abcdefghijklmnopqrstuvwxyz"


def glyph_names():
    names = []
    for c in LETTERS:
        names.append(c)
        names.append(c.upper())
        names.append(c + ".sc")
        names.append("uni%04X" % (0x0400 + len(names)))
    names += ["f_f_i", "f_f_l", "T_h", "quoteright", "period", "comma", "hyphen", "zero.tf", "one.tf"]
    return names


def main():
    count = int(sys.argv[1])
    names = glyph_names()
    lines = ["# Kerning of %d pairs" % count, "languagesystem DFLT dflt;", "languagesystem latn dflt;", ""]
    groups = 40
    for g in range(groups):
        members = [names[(g * 7 + k * 3) % len(names)] for k in range(1 + g % 6)]
        lines.append("@L_%d = [%s];" % (g, " ".join(members)))
        lines.append("@R_%d = [%s];" % (g, " ".join(reversed(members))))
    lines += ["", "feature kern {"]
    for i in range(count):
        left = names[(i * 13) % len(names)]
        right = names[(i * 29 + i // len(names)) % len(names)]
        value = -((i * 37) % 120) - 1 if i % 5 else (i * 11) % 60
        kind = i % 10
        if kind == 3:
            lines.append("    pos @L_%d @R_%d %d;" % (i % groups, (i * 7) % groups, value))
        elif kind == 7:
            lines.append("    enum pos %s @R_%d %d;" % (left, i % groups, value))
        elif kind == 9:
            lines.append("    pos %s %s <%d 0 %d 0>;" % (left, right, value, value))
        else:
            lines.append("    pos %s %s %d;" % (left, right, value))
    lines += ["} kern;", ""]
    with open(sys.argv[2], "w", newline="\n") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
