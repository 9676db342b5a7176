"""The same large layout written twice, as otlfd source and as feature text, for the font of
kern_pair_texts.py (g1 .. g150), made when the benchmark runs.

    otlfd_bench_texts.py PAIRS BASES OUT_OTLFD OUT_FEA
        PAIRS glyph pairs as kern_pair_texts.py's glyph texts make them, in one lookup of the kern
        feature; then a mark-to-base lookup of the mark feature with BASES base entries: g101 .. g150
        are the marks, two to an anchor class, each class a section of the run whose base entries
        name g1 .. g100 in order (so BASES / 100 sections).
The texts are the same for the same arguments.
"""
import sys

GLYPHS = 150
BASES = 100


def name(i):
    return "g%d" % (1 + i % GLYPHS)


def main():
    pairs, bases, out_otlfd, out_fea = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    sections = max(1, bases // BASES)
    assert 2 * sections <= GLYPHS - BASES, "too many sections for the marks"
    kern = [(name(i // GLYPHS), name(i), -(1 + i * 7 % 200)) for i in range(pairs)]
    marks = [[(name(BASES + 2 * s + k), 10 * s + k, 500 + s) for k in range(2)] for s in range(sections)]

    def base_anchor(b, s):
        return 100 + b, 600 + 7 * s + b % 13

    otlfd = ["script latn { feature Kerning; feature Marks; }",
             "feature Kerning kern { lookup K; }", "feature Marks mark { lookup M; }", "lookup K {"]
    otlfd += ["  pos %s %s <%d>;" % p for p in kern]
    otlfd += ["}", "lookup M {"]
    for s in range(sections):
        otlfd.append("  anchor A%d;" % s)
        otlfd += ["  mark %s %d %d;" % m for m in marks[s]]
        otlfd += ["  pos %s mark %d %d;" % ((name(b),) + base_anchor(b, s)) for b in range(BASES)]
    otlfd.append("}")

    fea = ["languagesystem latn dflt;"]
    for s in range(sections):
        fea += ["markClass %s <anchor %d %d> @A%d;" % (m + (s,)) for m in marks[s]]
    fea.append("lookup K {")
    fea += ["    pos %s %s %d;" % p for p in kern]
    fea += ["} K;", "lookup M {"]
    for b in range(BASES):
        anchors = " ".join("<anchor %d %d> mark @A%d" % (base_anchor(b, s) + (s,)) for s in range(sections))
        fea.append("    pos base %s %s;" % (name(b), anchors))
    fea += ["} M;", "feature kern { lookup K; } kern;", "feature mark { lookup M; } mark;"]

    with open(out_otlfd, "w") as f:
        f.write("\n".join(otlfd) + "\n")
    with open(out_fea, "w") as f:
        f.write("\n".join(fea) + "\n")


if __name__ == "__main__":
    main()
