"""What the fontTools peers of the benchmarks share: the median processor seconds of 5 rounds."""
import time


def median(work):
    rounds = []
    for _ in range(5):
        start = time.process_time()
        work()
        rounds.append(time.process_time() - start)
    rounds.sort()
    return rounds[2]
