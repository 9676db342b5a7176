"""The same large layout written twice, as otlfd source and as feature text, for the font of
kern_pair_texts.py (g1 .. g150), made when the benchmark runs.

    otlfd_bench_texts.py PAIRS BASES RULES OUT_OTLFD OUT_FEA
        PAIRS glyph pairs as kern_pair_texts.py's glyph texts make them, in one lookup of the kern
        feature; then a mark-to-base lookup of the mark feature with BASES base entries: g101 .. g150
        are the marks, two to an anchor class, each class a section of the run whose base entries
        name g1 .. g100 in order (so BASES / 100 sections); then RULES chained context rules of the
        calt feature, each with a glyph before and after the one it substitutes through a single
        substitution lookup (g1 .. g50 to g51 .. g100).
The texts are the same for the same arguments.
"""
import sys

GLYPHS = 150
BASES = 100


def name(i):
    return "g%d" % (1 + i % GLYPHS)


def main():
    pairs, bases, rules = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    out_otlfd, out_fea = sys.argv[4], sys.argv[5]
    sections = max(1, bases // BASES)
    assert 2 * sections <= GLYPHS - BASES, "too many sections for the marks"
    kern = [(name(i // GLYPHS), name(i), -(1 + i * 7 % 200)) for i in range(pairs)]
    marks = [[(name(BASES + 2 * s + k), 10 * s + k, 500 + s) for k in range(2)] for s in range(sections)]

    def base_anchor(b, s):
        return 100 + b, 600 + 7 * s + b % 13

    context = [(name(i), name(i * 7 % 50), name(i * 11 % GLYPHS)) for i in range(rules)]
    otlfd = ["script latn { feature Kerning; feature Marks; feature Contexts; }",
             "feature Kerning kern { lookup K; }", "feature Marks mark { lookup M; }",
             "feature Contexts calt { lookup C; }", "lookup K {"]
    otlfd += ["  pos %s %s <%d>;" % p for p in kern]
    otlfd += ["}", "lookup M {"]
    for s in range(sections):
        otlfd.append("  anchor A%d;" % s)
        otlfd += ["  mark %s %d %d;" % m for m in marks[s]]
        otlfd += ["  pos %s mark %d %d;" % ((name(b),) + base_anchor(b, s)) for b in range(BASES)]
    otlfd.append("}")
    otlfd.append("lookup S { %s }" % " ".join("sub %s -> %s;" % (name(i), name(50 + i)) for i in range(50)))
    otlfd.append("lookup C {")
    otlfd += ["  context (%s) %s (%s); sub 0 S;" % rule for rule in context]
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
    fea.append("} M;")
    fea.append("lookup S { %s } S;" % " ".join("sub %s by %s;" % (name(i), name(50 + i)) for i in range(50)))
    fea.append("lookup C {")
    fea += ["    sub %s %s' lookup S %s;" % rule for rule in context]
    fea += ["} C;", "feature kern { lookup K; } kern;", "feature mark { lookup M; } mark;",
            "feature calt { lookup C; } calt;"]

    with open(out_otlfd, "w") as f:
        f.write("\n".join(otlfd) + "\n")
    with open(out_fea, "w") as f:
        f.write("\n".join(fea) + "\n")


if __name__ == "__main__":
    main()
