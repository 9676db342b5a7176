# Seeds of the bitmap tracer's fuzz corpus (tests/fuzz/corpus/bitmap_tracer/, format in
# tests/fuzz/fuzz_bitmap_tracer_body.h): shapes drawn into pictures of up to 64 x 64 pixels with a few
# option sets each. Run with /usr/bin/python3 from the repository's root; the libFuzzer merge keeps the
# seeds that add coverage.
import math
import os
import random

OUT = os.path.join("tests", "fuzz", "corpus", "bitmap_tracer")


def picture(width, height, ink):
    bits = bytearray((width * height + 7) // 8)
    for y in range(height):
        for x in range(width):
            if ink(x, y):
                bit = y * width + x
                bits[bit // 8] |= 0x80 >> (bit % 8)
    return bytes(bits)


def seed(name, width, height, options, erode, threshold, resize, ink):
    header = bytes([width - 1, height - 1, options, erode + 3, threshold, resize])
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + picture(width, height, ink))


def main():
    os.makedirs(OUT, exist_ok=True)
    ring = lambda x, y: 12 < math.hypot(x - 31.5, y - 31.5) < 28
    seed("seed_ring", 64, 64, 0, 0, 128, 0, ring)
    seed("seed_ring_smooth_2", 64, 64, 2, 0, 128, 0, ring)
    seed("seed_ring_shrunk_pixels", 64, 64, 8, 0, 128, 1, ring)
    seed("seed_disc_dilated_grown", 40, 40, 1, -1, 128, 5, lambda x, y: math.hypot(x - 20, y - 20) < 15)
    seed("seed_letter_eroded", 32, 48, 0, 2, 128, 0,
         lambda x, y: (4 <= x < 10 and 4 <= y < 44) or (4 <= y < 10 and x < 28) or (20 <= y < 26 and x < 22))
    seed("seed_last_column_and_row", 16, 16, 0, 0, 128, 0, lambda x, y: x == 15 or y == 15)
    seed("seed_checker_inverted", 24, 24, 4, 0, 128, 0, lambda x, y: (x // 3 + y // 3) % 2 == 0)
    seed("seed_diagonal_touching", 20, 20, 0, 0, 128, 6, lambda x, y: x == y or x == 19 - y)
    rng = random.Random(0x73C)
    seed("seed_noise", 64, 64, 0, 0, 128, 3, lambda x, y: rng.random() < 0.45)
    seed("seed_single_pixel", 1, 1, 8, 0, 128, 7, lambda x, y: True)


main()
