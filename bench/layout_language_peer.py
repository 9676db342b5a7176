"""feaLib's side of bench_layout_language: fontTools.feaLib.lexer.Lexer over a feature file read into a
string beforehand. Prints the median processor seconds of 5 rounds, then the number of tokens."""
import sys

from fontTools.feaLib.lexer import Lexer

from peer_timing import median


def main():
    path = sys.argv[1]
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    count = [0]

    def work():
        n = 0
        for _ in Lexer(text, path):
            n += 1
        count[0] = n

    print("%.9f" % median(work))
    print(count[0])


if __name__ == "__main__":
    main()
