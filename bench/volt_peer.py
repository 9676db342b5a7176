"""voltLib's side of bench_volt.

  volt_peer.py TEXT   prints the median processor seconds of five rounds of
                      fontTools.voltLib.parser.Parser(io.StringIO(text)).parse() on the VOLT text in
                      the file TEXT (read outside the timing)
"""
import io
import sys
import time

from fontTools.voltLib.parser import Parser


def parse_round(text):
    start = time.process_time()
    Parser(io.StringIO(text)).parse()
    return time.process_time() - start


def main():
    with open(sys.argv[1], encoding="utf-8", newline="") as f:
        text = f.read()
    rounds = sorted(parse_round(text) for _ in range(5))
    print("%.6f" % rounds[len(rounds) // 2])


if __name__ == "__main__":
    main()
