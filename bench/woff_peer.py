"""fontTools' WOFF 1.0 save, the peer of bench_woff: the median processor seconds of 5 rounds of
TTFont(path) and save(flavor "woff") into memory, printed on the first line."""
import io
import sys

from fontTools.ttLib import TTFont

sys.path.insert(0, __import__("os").path.dirname(__file__))
from peer_timing import median  # noqa: E402


def save(path):
    f = TTFont(path)
    f.flavor = "woff"
    f.save(io.BytesIO())


print("%.6f" % median(lambda: save(sys.argv[1])))
