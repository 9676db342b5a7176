"""fontTools' side of bench_char_ranges: OS/2 recalcUnicodeRanges of a font whose cmap and OS/2 tables
are already decompiled. Prints the median processor seconds of 5 rounds, then the bits found."""
import sys

from fontTools.ttLib import TTFont

from peer_timing import median


def main():
    font = TTFont(sys.argv[1])
    font["cmap"]
    os2 = font["OS/2"]
    bits = set()

    def work():
        bits.clear()
        bits.update(os2.recalcUnicodeRanges(font))

    print("%.9f" % median(work))
    print(" ".join(str(b) for b in sorted(bits)))


if __name__ == "__main__":
    main()
