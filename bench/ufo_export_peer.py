"""ufoLib2's side of bench_ufo_export: the median seconds of 5 rounds of Font.save(p, overwrite=True).

  ufo_export_peer.py save PACKAGE FOLDER   ufoLib2.Font.open(PACKAGE, lazy=False) (not timed), then save()
                                           into FOLDER/peer.ufo, overwriting it; prints the median
                                           processor seconds, then the median wall-clock seconds
"""
import os
import sys
import time

import ufoLib2


def main():
    package, folder = sys.argv[2], sys.argv[3]
    font = ufoLib2.Font.open(package, lazy=False)
    target = os.path.join(folder, "peer.ufo")
    processor = []
    wall = []
    for _ in range(5):
        start = time.process_time()
        start_wall = time.perf_counter()
        font.save(target, overwrite=True)
        processor.append(time.process_time() - start)
        wall.append(time.perf_counter() - start_wall)
    processor.sort()
    wall.sort()
    print(processor[2])
    print(wall[2])


if __name__ == "__main__" and sys.argv[1] == "save":
    main()
