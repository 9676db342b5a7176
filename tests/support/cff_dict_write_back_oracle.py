# Judges a CFF font written back beside the font read: ots-sanitize must pass it; fontTools must find
# the same Top DICT values and, name-keyed, the same Private DICT values, or, CID-keyed, the same ROS
# (with the Top DICT), the same Font DICTs each with its Private DICT values, the same Font DICT for
# every glyph, the same CID for every glyph, no glyph name in the String INDEX and the same VORG; and
# hb-shape must shape TEXT alike, horizontally and, where the font has vmtx, vertically. Offsets,
# charset, CharStrings, Encoding and Subrs are left out: they are written anew.
# Usage: cff_dict_write_back_oracle.py ORIGINAL WRITTEN TEXT [--no-glyph-names]
#   (a collection's first member is read; with --no-glyph-names the shapes are compared by glyph index,
#   for a font written with names of its own)
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

original_path, written_path, text = sys.argv[1], sys.argv[2], sys.argv[3]
by_index = "--no-glyph-names" in sys.argv[4:]
with tempfile.TemporaryDirectory() as folder:
    ots = subprocess.run(["ots-sanitize", written_path, folder + "/sanitized"], capture_output=True, text=True)
print("ots ok" if ots.returncode == 0 else "ots failed: " + " | ".join((ots.stdout + ots.stderr).split("\n")[:4]))

REBUILT = {"charset", "CharStrings", "Private", "Encoding", "FDArray", "FDSelect"}


def dict_values(d):
    return {k: v for k, v in d.rawDict.items() if k not in REBUILT}


def private_values(p):
    return {k: v for k, v in p.rawDict.items() if k != "Subrs"}


def report(what, a, b):
    print(f"{what} same" if a == b else f"{what} differs: {a} -> {b}")


original = TTFont(original_path, fontNumber=0, lazy=True)
written = TTFont(written_path, lazy=True)
top_a = original["CFF "].cff.topDictIndex[0]
top_b = written["CFF "].cff.topDictIndex[0]
report("top", dict_values(top_a), dict_values(top_b))
if "ROS" in top_a.rawDict:
    fds_a = [(dict_values(fd), private_values(fd.Private)) for fd in top_a.FDArray]
    fds_b = [(dict_values(fd), private_values(fd.Private)) for fd in top_b.FDArray] \
        if "FDArray" in top_b.rawDict else []
    print(f"fdarray same {len(fds_a)}" if fds_a == fds_b else f"fdarray differs: {fds_a} -> {fds_b}")
    select_b = list(top_b.FDSelect.gidArray) if "FDSelect" in top_b.rawDict else None
    report("fdselect", list(top_a.FDSelect.gidArray), select_b)
    report("cids", list(top_a.charset), list(top_b.charset))
    glyph_names = set(written.getGlyphOrder())
    print("glyph names in strings %d" % sum(1 for s in written["CFF "].cff.strings.strings if s in glyph_names))
    vorg_a = (original["VORG"].defaultVertOriginY, original["VORG"].VOriginRecords) if "VORG" in original else None
    vorg_b = (written["VORG"].defaultVertOriginY, written["VORG"].VOriginRecords) if "VORG" in written else None
    report("vorg", vorg_a, vorg_b)
else:
    report("private", private_values(top_a.Private), private_values(top_b.Private))


def shape(path, direction):
    names = ["--no-glyph-names"] if by_index else []
    return subprocess.run(["hb-shape", path, "--face-index=0", f"--direction={direction}", *names, text],
                          capture_output=True, text=True).stdout.strip()


for direction in ["ltr"] + (["ttb"] if "vmtx" in original else []):
    a, b = shape(original_path, direction), shape(written_path, direction)
    print(f"shape {direction} same" if a == b and a else f"shape {direction} differs: {a} -> {b}")
