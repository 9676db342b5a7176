#!/usr/bin/python3
"""Writes the named seeds of the project_file fuzz corpus.

Usage: python3 make_project_file_seeds.py OUT FONT14 OURS...

OURS are project files our program saved (small fonts of corpus/sfnt_import with a grid and an export
path set); each is kept as it is (ours_<name>). From the first one the judge (tests/oracles/qmp_file.py)
writes variants: its blocks in reverse order with an unknown block among them, each of META, FONT, XPRT
and PSET with a damaged CRC, the font block alone, and the container marked as format 19.0 and 20.1.
FONT14 (a small font file) becomes a project of format 14.0 with naming, note, settings and export
blocks (older_14), and again with older outline, property, anchor and layout blocks that hold nothing
readable (older_14_unreadable_blocks). The judge's page orders come from fixed seeds.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oracles"))
import qmp_file  # noqa: E402


def blocks_of(path):
    raw = open(path, "rb").read()
    count = struct.unpack_from("<I", raw, 16)[0]
    blocks = []
    for i in range(count):
        tag, _crc, flags, size, offset = struct.unpack_from("<4sIBII", raw, 20 + 17 * i)
        content = raw[offset:offset + size]
        if flags & 1:
            content, _ = qmp_file.decode_paged(content)
        blocks.append((tag, bool(flags & 1), content))
    return raw, blocks


def damaged(raw, tag):
    out = bytearray(raw)
    count = struct.unpack_from("<I", raw, 16)[0]
    for i in range(count):
        at = 20 + 17 * i
        if out[at:at + 4] == tag:
            out[at + 4] ^= 1
    return bytes(out)


def with_version(raw, major, minor):
    out = bytearray(raw)
    struct.pack_into("<HH", out, 12, major, minor)
    return bytes(out)


def main():
    out = os.path.join(sys.argv[1], "project_file")
    os.makedirs(out, exist_ok=True)
    font14 = sys.argv[2]
    ours = sys.argv[3:]
    for path in ours:
        name = os.path.splitext(os.path.basename(path))[0]
        open(os.path.join(out, "ours_" + name), "wb").write(open(path, "rb").read())
    raw, blocks = blocks_of(ours[0])
    reordered = list(reversed(blocks))
    reordered.insert(1, (b"ZZZZ", True, b"unknown block content " * 20))
    qmp_file.write_container(os.path.join(out, "reordered_with_unknown_block"), reordered, 3, 20, 0)
    for tag in (b"META", b"FONT", b"XPRT", b"PSET"):
        open(os.path.join(out, "damaged_" + tag.decode()), "wb").write(damaged(raw, tag))
    qmp_file.write_container(os.path.join(out, "font_only"), [b for b in blocks if b[0] == b"FONT"], 4, 20, 0)
    open(os.path.join(out, "format_19_0"), "wb").write(with_version(raw, 19, 0))
    open(os.path.join(out, "format_20_1"), "wb").write(with_version(raw, 20, 1))
    sys.stdout = open(os.devnull, "w")
    older = os.path.join(out, "older_14")
    qmp_file.legacy(older, font14, 5)
    _, legacy_blocks = blocks_of(older)
    unreadable = [(b"LUTL", True, bytes.fromhex("000000017fffffff")), (b"GLYF", False, bytes(8)),
                  (b"ANCH", False, b"\xff" * 16), (b"KERN", False, b"\xff" * 16)]
    qmp_file.write_container(os.path.join(out, "older_14_unreadable_blocks"), legacy_blocks + unreadable, 6, 14, 0)


if __name__ == "__main__":
    main()
