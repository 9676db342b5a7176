#!/usr/bin/python3
"""Imports and saves again (ExportToStream) every font that the font packages below install, every member of a collection
included, and judges each written font beside the one read:

- the write itself (bench_sfnt_import's "write" mode; a non-zero exit or a missing file is a write failure);
- ots-sanitize on the written font;
- fontTools: TTFont(out, checkChecksums=2) with every table decompiled;
- glyph order, the best cmap, the advance widths and every glyph's RecordingPen drawing, against the font read
  (lines that draw nothing, to the pen's own point or closing back to the start, left out on both sides;
  glyphs matched by index, as a CFF font is saved with the release glyph names; glyf outlines drawn as
  stored, since the export writes lsb = xMin);
- of a CFF font, the Top DICT and Private DICT values (of a CID-keyed one each Font DICT with its Private DICT,
  FDSelect and VORG too), offsets, charset, CharStrings, Encoding and Subrs aside: they are written anew;
- hb-shape of sample lines taken from the font's character map (runs of neighbouring code points, so that a
  script's consonants and signs meet), horizontal, and vertical too where the font has vmtx: glyph ids,
  clusters, advances and offsets.

Not a test: it takes many minutes. Run from the repository root after building the benchmarks optimised:

    bench/sfnt_write_back_sweep.py [--build build] [--jobs N] [--heavy-jobs N] [--only SUBSTRING] [--json FILE]

Judging a CJK collection member takes some 5 GB: files over 8 MB are judged by a pool of their own,
--heavy-jobs at a time (default 2), beside the --jobs of the rest. A judge that dies (the system's
out-of-memory killer, say) is counted as a problem of its font rather than stopping the sweep.

The summary counts the fonts, the write failures, the OTS failures, the fontTools failures and the fonts whose
glyph order, cmap, advances, drawings or shaping differ, then lists each font with what differs.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

# Files larger than this (the CJK collections) are judged by a pool of their own.
HEAVY_FILE_BYTES = 8 * 1024 * 1024

PACKAGES = [
    "fonts-noto-core",
    "fonts-noto-cjk",
    "fonts-dejavu-core",
    "fonts-dejavu-extra",
    "fonts-cantarell",
    "fonts-sil-gentiumplus",
]
FONT_ENDINGS = (".ttf", ".otf", ".ttc", ".otc")
# Lines of this many characters, at most this many lines a font.
LINE_LENGTH = 12
MAX_LINES = 160
WRITE_TIMEOUT = 900


def installed_fonts():
    paths = set()
    for package in PACKAGES:
        try:
            listing = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True, check=True).stdout
        except (subprocess.CalledProcessError, FileNotFoundError):
            print(f"sweep: package {package} is not installed", file=sys.stderr)
            continue
        for line in listing.splitlines():
            if line.lower().endswith(FONT_ENDINGS) and os.path.isfile(line) and not os.path.islink(line):
                paths.add(line)
    return sorted(paths)


def member_count(path):
    with open(path, "rb") as f:
        head = f.read(12)
    if head[:4] == b"ttcf" and len(head) == 12:
        return int.from_bytes(head[8:12], "big")
    return 0


def sample_lines(font):
    """Runs of neighbouring code points of the font's cmap, spread over the whole map."""
    cmap = font.getBestCmap() or {}
    codes = sorted(c for c in cmap if c >= 0x20 and not 0xD800 <= c <= 0xDFFF and c not in (0x2028, 0x2029))
    if not codes:
        return []
    runs = [codes[i:i + LINE_LENGTH] for i in range(0, len(codes), LINE_LENGTH)]
    if len(runs) > MAX_LINES:
        step = len(runs) / MAX_LINES
        runs = [runs[int(k * step)] for k in range(MAX_LINES)]
    return ["".join(chr(c) for c in run) for run in runs]


def shape(path, member, text_file, direction):
    command = ["hb-shape", path, f"--face-index={member}", f"--text-file={text_file}", "--no-glyph-names",
               f"--direction={direction}"]
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        return None, done.stderr.strip().splitlines()[:1]
    return done.stdout.splitlines(), None


def without_empty_lines(value):
    """Leaves out the lines that draw nothing: a lineTo to the point the pen stands on, and a contour's last
    lineTo back to its moveTo point before closePath. CFF outlines often spell them out; a font written
    again may leave them to the closePath or drop the repeated point."""
    result = []
    start = current = None
    for k, (operator, points) in enumerate(value):
        if operator == "moveTo":
            start = points[0]
        if operator == "lineTo" and (points[0] == current or (
                points[0] == start and k + 1 < len(value) and value[k + 1][0] == "closePath")):
            continue
        if points:
            current = points[-1]
        result.append((operator, points))
    return result


def drawings(font):
    # glyf outlines are drawn as stored: the glyph set would shift each by its hmtx lsb - xMin, and the
    # export writes lsb = xMin.
    glyf = font["glyf"] if "glyf" in font else None
    glyph_set = font.getGlyphSet()
    result = {}
    for name in font.getGlyphOrder():
        pen = RecordingPen()
        try:
            if glyf is not None:
                glyf[name].draw(pen, glyf)
            else:
                glyph_set[name].draw(pen)
        except Exception as e:  # an outline fontTools cannot draw is a difference of its own
            result[name] = f"draw failed: {e}"
            continue
        result[name] = without_empty_lines(pen.value)
    return result


def advances(font):
    if "hmtx" not in font:
        return {}
    return {name: metrics[0] for name, metrics in font["hmtx"].metrics.items()}


CFF_REBUILT = {"charset", "CharStrings", "Private", "Encoding", "FDArray", "FDSelect"}


def cff_values(font):
    """What a CFF font written back keeps: Top DICT, Private DICT or Font DICTs with theirs, FDSelect, VORG."""
    if "CFF " not in font:
        return {}
    top = font["CFF "].cff.topDictIndex[0]

    def values(d):
        return {k: v for k, v in d.rawDict.items() if k not in CFF_REBUILT}

    def private(p):
        return {k: v for k, v in p.rawDict.items() if k != "Subrs"}

    result = {"CFF Top DICT": values(top)}
    if "FDArray" in top.rawDict:
        result["CFF Font DICTs"] = [(values(fd), private(fd.Private)) for fd in top.FDArray]
        result["CFF FDSelect"] = list(top.FDSelect.gidArray)
        result["VORG"] = (font["VORG"].defaultVertOriginY, font["VORG"].VOriginRecords) if "VORG" in font else None
    elif "Private" in top.rawDict:
        result["CFF Private DICT"] = private(top.Private)
    return result


def judge(job):
    path, member, build = job
    label = f"{path}#{member}" if member_count(path) else path
    result = {"font": label, "problems": []}
    problems = result["problems"]
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "written" + os.path.splitext(path)[1].replace("ttc", "ttf").replace("otc", "otf"))
        command = [os.path.join(build, "bench", "bench_sfnt_import"), "write", "1", path, out]
        if member_count(path):
            command.append(str(member))
        try:
            done = subprocess.run(command, capture_output=True, text=True, timeout=WRITE_TIMEOUT)
            failed = done.returncode != 0 or not os.path.isfile(out)
            message = (done.stderr.strip().splitlines() or [f"exit {done.returncode}"])[-1] if failed else ""
        except subprocess.TimeoutExpired:
            failed, message = True, f"no result after {WRITE_TIMEOUT} s"
        if failed:
            result["write_failure"] = message
            return result

        ots = subprocess.run(["ots-sanitize", out, os.path.join(folder, "sanitized")], capture_output=True,
                             text=True)
        if ots.returncode != 0:
            result["ots_failure"] = " ".join((ots.stderr or ots.stdout).strip().splitlines()[:2])

        try:
            written = TTFont(out, checkChecksums=2)
            for tag in written.keys():
                written[tag]
            written.ensureDecompiled()
        except Exception as e:
            result["fonttools_failure"] = f"{type(e).__name__}: {e}"
            return result

        original = TTFont(path, fontNumber=member) if member_count(path) else TTFont(path)
        order, written_order = original.getGlyphOrder(), written.getGlyphOrder()
        # A CFF font is saved with the release glyph names, so glyphs are matched by index; a TrueType
        # one keeps its names.
        if len(order) != len(written_order) or ("CFF " not in written and order != written_order):
            problems.append("glyph order")
        as_original = dict(zip(written_order, order))

        def renamed(values):
            return {as_original.get(name, name): value for name, value in values.items()}

        written_cmap = {code: as_original.get(name, name) for code, name in (written.getBestCmap() or {}).items()}
        # The import takes the control codes of a Macintosh Roman subtable as characters of their own.
        best = original.getBestCmap() or {}
        mac = original["cmap"].getcmap(1, 0) if "cmap" in original else None
        for code in (0, 8, 9, 13, 29):
            if code not in best and mac is not None and mac.cmap.get(code) == written_cmap.get(code):
                written_cmap.pop(code, None)
        if best != written_cmap:
            problems.append("cmap")
        a, b = advances(original), renamed(advances(written))
        changed = [name for name in a if a.get(name) != b.get(name)]
        if changed:
            problems.append(f"advances of {len(changed)} glyphs (first {changed[0]})")
        a, b = drawings(original), renamed(drawings(written))
        changed = [name for name in a if a.get(name) != b.get(name)]
        if changed:
            problems.append(f"drawings of {len(changed)} glyphs (first {changed[0]})")

        a, b = cff_values(original), cff_values(written)
        problems += [key for key in a if a[key] != b.get(key)]

        lines = sample_lines(original)
        if lines:
            text_file = os.path.join(folder, "text.txt")
            with open(text_file, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            directions = ["ltr"] + (["ttb"] if "vmtx" in original else [])
            for direction in directions:
                before, error = shape(path, member, text_file, direction)
                after, error_after = shape(out, 0, text_file, direction)
                if error or error_after or before is None or after is None:
                    problems.append(f"hb-shape ({direction}) failed: {error or error_after}")
                    continue
                differing = [k for k in range(max(len(before), len(after)))
                             if k >= len(before) or k >= len(after) or before[k] != after[k]]
                if differing:
                    k = differing[0]
                    result.setdefault("shaping", []).append(
                        f"{direction}: {len(differing)} of {len(lines)} lines, first {lines[k]!r}: "
                        f"{before[k] if k < len(before) else '-'} -> {after[k] if k < len(after) else '-'}")
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--heavy-jobs", type=int, default=2, help="judges at a time of files over 8 MB")
    parser.add_argument("--only", help="judge only the fonts whose path holds this text")
    parser.add_argument("--json", help="also write every font's result to this file")
    arguments = parser.parse_args()

    jobs = []
    for path in installed_fonts():
        if arguments.only and arguments.only not in path:
            continue
        members = member_count(path)
        for member in range(max(members, 1)):
            jobs.append((path, member, arguments.build))

    results = []
    heavy = [job for job in jobs if os.path.getsize(job[0]) > HEAVY_FILE_BYTES]
    light = [job for job in jobs if os.path.getsize(job[0]) <= HEAVY_FILE_BYTES]
    with concurrent.futures.ProcessPoolExecutor(max(1, arguments.jobs)) as light_pool, \
            concurrent.futures.ProcessPoolExecutor(max(1, arguments.heavy_jobs)) as heavy_pool:
        futures = {heavy_pool.submit(judge, job): job for job in heavy}
        futures.update({light_pool.submit(judge, job): job for job in light})
        for future in concurrent.futures.as_completed(futures):
            path, member, _ = futures[future]
            try:
                result = future.result()
            except Exception as e:  # a judge process that died takes its pool's waiting jobs with it
                result = {"font": f"{path}#{member}", "problems": [f"judge failed: {type(e).__name__} {e}"]}
            results.append(result)
            print("." if not any(k in result for k in ("write_failure", "ots_failure", "fonttools_failure",
                                                       "shaping")) and not result["problems"] else "x",
                  end="", flush=True)
    print()
    results.sort(key=lambda r: r["font"])

    def count(key):
        return sum(1 for r in results if key in r)

    print(f"fonts {len(results)}   write failures {count('write_failure')}   OTS failures {count('ots_failure')}"
          f"   fontTools failures {count('fonttools_failure')}   shaping differences {count('shaping')}"
          f"   other differences {sum(1 for r in results if r['problems'])}")
    for r in results:
        lines = []
        for key in ("write_failure", "ots_failure", "fonttools_failure"):
            if key in r:
                lines.append(f"{key.replace('_', ' ')}: {r[key]}")
        lines += r.get("shaping", [])
        lines += r["problems"]
        if lines:
            print(r["font"])
            for line in lines:
                print("    " + line[:300])
    if arguments.json:
        with open(arguments.json, "w", encoding="utf-8") as f:
            json.dump(results, f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
