"""ufoLib2's side of bench_ufo_import: the median seconds of 5 rounds of Font.open(p, lazy=False).

  ufo_import_peer.py open PACKAGE   prints the median processor seconds, then the median wall-clock
                                    seconds
"""
import sys
import time

import ufoLib2


def main():
    package = sys.argv[2]
    processor = []
    wall = []
    for _ in range(5):
        start = time.process_time()
        start_wall = time.perf_counter()
        ufoLib2.Font.open(package, lazy=False)
        processor.append(time.process_time() - start)
        wall.append(time.perf_counter() - start_wall)
    processor.sort()
    wall.sort()
    print(processor[2])
    print(wall[2])


if __name__ == "__main__" and sys.argv[1] == "open":
    main()
