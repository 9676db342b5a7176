"""glyphsLib's side of bench_glyphs: the median seconds of 5 rounds of reading a .glyphs file.

  glyphs_peer.py FILE        prints four numbers: the median processor seconds of openstep_plist.load
                             and of glyphsLib.GSFont(FILE), then the same as wall-clock seconds
  glyphs_peer.py FILE OUT    also the median processor and wall-clock seconds of GSFont.save(OUT) of
                             the font read once, two more numbers
"""
import sys
import time

import glyphsLib
import openstep_plist


def median(timer, action):
    values = []
    for _ in range(5):
        start = timer()
        action()
        values.append(timer() - start)
    values.sort()
    return values[2]


def load_plist(path):
    with open(path, encoding="utf-8") as f:
        openstep_plist.load(f, use_numbers=True)


def main():
    path = sys.argv[1]
    results = []
    for timer in (time.process_time, time.perf_counter):
        results.append(median(timer, lambda: load_plist(path)))
        results.append(median(timer, lambda: glyphsLib.GSFont(path)))
    if len(sys.argv) > 2:
        font = glyphsLib.GSFont(path)
        for timer in (time.process_time, time.perf_counter):
            results.append(median(timer, lambda: font.save(sys.argv[2])))
    print(" ".join("%.6f" % r for r in results))


if __name__ == "__main__":
    main()
