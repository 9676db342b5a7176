"""An outside judge of the project container (.qmp): reads the files we write and writes files we read.

Only the standard library (struct, zlib, configparser) is used, from the layout of the file alone.

Modes (first argument):
  read FILE        prints "version MAJOR MINOR" and "count N", then per directory entry in order
                     block TAG FLAGS SIZE crc=ok|bad HEX
                   (TAG the four characters, FLAGS the flag byte, SIZE the stored size, HEX the decoded
                   content). A paged entry is checked first: page size a power of two, N pages exactly,
                   a page table that is a permutation of 0..N-1 ending in N-1; a failed check prints
                     bad TAG WHAT
                   instead. For "META" and "XPRT" the content is also read as INI text (UTF-16LE with
                   byte-order mark, CR LF lines) by configparser and printed in order as
                     ini TAG [SECTION] KEY=VALUE
  digest FILE      as read, with the SHA-256 of each decoded block in place of its content.
  legacy OUT FONT SEED
                   writes a project of format 14.0 as the older program stored it: "FONT" the font file
                   FONT (paged), "PROP" a naming block of version 2, "NOTE" two lines of text, "PSET" a
                   settings block with one grid section and "XPRT" export settings naming an output file;
                   the hmtx left side bearing of glyph 36 is moved by 40 units.
                   Prints what the reader must find, as lines "expect KEY VALUE".
  write OUT SEED   stdin: lines "block TAG PAGED HEX" (PAGED 1 or 0); writes a container of those blocks
                   with format version 20.0, each paged block deflated by zlib at level 9 and its pages
                   shuffled by a random permutation (random.Random(SEED)) that ends in N-1, with the page
                   size the block's length picks. Prints "written N".
"""

import configparser
import hashlib
import random
import struct
import sys
import zlib

SIGNATURE = bytes([0x89, 0x51, 0x4D, 0x50, 0x0D, 0x0A, 0x1A, 0x0A])


def page_size(size):
    if size < 10240:
        return 1024
    if size < 51200:
        return 2048
    if size < 102400:
        return 8192
    if size < 1024000:
        return 32768
    return 524288


def decode_paged(block):
    if len(block) < 8:
        return None, "short header"
    n, p = struct.unpack_from("<II", block, 0)
    if p == 0 or p & (p - 1):
        return None, "page size %d" % p
    if n == 0 or 8 + 4 * n > len(block):
        return None, "page count %d" % n
    table = list(struct.unpack_from("<%dI" % n, block, 8))
    data = block[8 + 4 * n:]
    if (len(data) + p - 1) // p != n:
        return None, "pages %d for %d bytes of %d" % (n, len(data), p)
    if sorted(table) != list(range(n)) or table[-1] != n - 1:
        return None, "table %r" % table[:16]
    logical = bytearray(len(data))
    for i in range(n):
        k = table[i]
        piece = data[i * p:(i + 1) * p]
        logical[k * p:k * p + len(piece)] = piece
    return zlib.decompress(bytes(logical)), None


def ini_lines(tag, content):
    if content[:2] != b"\xff\xfe":
        print("bad %s no byte-order mark" % tag)
        return
    text = content[2:].decode("utf-16-le")
    if "\n" in text.replace("\r\n", ""):
        print("bad %s bare line feed" % tag)
    parser = configparser.ConfigParser(interpolation=None, strict=False, delimiters=("=",))
    parser.optionxform = str
    parser.read_string(text)
    for section in parser.sections():
        for key, value in parser.items(section, raw=True):
            print("ini %s [%s] %s=%s" % (tag, section, key, value))


def read(path, digest=False):
    raw = open(path, "rb").read()
    assert raw[:8] == SIGNATURE, "signature"
    _wmaj, _wmin, fmaj, fmin, count = struct.unpack_from("<HHHHI", raw, 8)
    print("version %d %d" % (fmaj, fmin))
    print("count %d" % count)
    for i in range(count):
        tag, crc, flags, size, offset = struct.unpack_from("<4sIBII", raw, 20 + 17 * i)
        tag = tag.decode("latin-1")
        block = raw[offset:offset + size]
        if len(block) != size:
            print("bad %s outside the file" % tag)
            continue
        content = block
        if flags & 1:
            content, why = decode_paged(block)
            if content is None:
                print("bad %s %s" % (tag, why))
                continue
        ok = "ok" if zlib.crc32(content) & 0xFFFFFFFF == crc else "bad"
        shown = hashlib.sha256(content).hexdigest() if digest else content.hex()
        print("block %s %d %d crc=%s %s" % (tag, flags, size, ok, shown))
        if tag in ("META", "XPRT"):
            ini_lines(tag, content)


def write(path, seed):
    blocks = []
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        _, tag, paged, hexdata = (line.split(" ") + [""])[:4]
        blocks.append((tag.encode("latin-1"), paged == "1", bytes.fromhex(hexdata)))
    write_container(path, blocks, seed, 20, 0)
    print("written %d" % len(blocks))


def utf16_ini(lines):
    return b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le")


def naming_string(text):
    units = text.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2) + units


def moved_lsb(font, gid, by):
    """The font with the hmtx left side bearing of glyph gid moved by `by` units: the older program kept
    the bearing apart from the outline, and a reader must move the outline to it."""
    font = bytearray(font)
    count = struct.unpack_from(">H", font, 4)[0]
    tables = {}
    for i in range(count):
        tag, _sum, offset, _length = struct.unpack_from(">4sIII", font, 12 + 16 * i)
        tables[tag] = offset
    # A small font may have fewer glyphs: its last one with an advance then.
    gid = min(gid, struct.unpack_from(">H", font, tables[b"hhea"] + 34)[0] - 1)
    at = tables[b"hmtx"] + 4 * gid + 2
    lsb = struct.unpack_from(">h", font, at)[0] + by
    struct.pack_into(">h", font, at, lsb)
    return bytes(font), lsb


def legacy(path, font_path, seed):
    font, lsb = moved_lsb(open(font_path, "rb").read(), 36, 40)
    family, subfamily, full = "Fixture Sans", "Oblique", "Fixture Sans Oblique"
    # Version 2: full name, family, copyright, then subfamily and 18 more strings (font name and style
    # name among them, left empty: the reader takes them from family and subfamily).
    strings = [full, family, "Copyright fixture", subfamily] + [""] * 18
    prop = struct.pack("<i", 2) + b"".join(naming_string(t) for t in strings)
    note_lines = ["First note line", "Second note line"]
    note = "".join(line + "\r\n" for line in note_lines).encode("ascii")
    grid = struct.pack("<iBiiii", 3, 1, 2, 0x123456, 50, 8) + bytes([1, 1])
    pset = struct.pack("<ii", 1, 1) + b"GRID" + struct.pack("<i", len(grid)) + grid
    xprt = utf16_ini(["[options.ttf]", "instances=0", "psnames=1", "hinting=2", "files=1",
                      "path=/home/designer/fonts/out/Fixture.ttf", "[options.woff]", "instances=0",
                      "psnames=0", "hinting=2", "files=1", "path="])
    blocks = [(b"FONT", True, font), (b"PROP", False, prop), (b"NOTE", False, note),
              (b"PSET", False, pset), (b"XPRT", False, xprt)]
    write_container(path, blocks, seed, 14, 0)
    print("expect family %s" % family)
    print("expect subfamily %s" % subfamily)
    print("expect note %s" % "|".join(note_lines))
    print("expect gridunits 50")
    print("expect gridcolor %d" % 0x123456)
    print("expect ttfpath /home/designer/fonts/out")
    print("expect lsb36 %d" % lsb)


def write_container(path, blocks, seed, major, minor):
    rng = random.Random(int(seed))
    out = bytearray()
    out += SIGNATURE + struct.pack("<HHHHI", 1, 2, major, minor, len(blocks))
    directory_at = len(out)
    out += bytes(17 * len(blocks))
    entries = []
    for tag, paged, content in blocks:
        offset = len(out)
        if paged:
            comp = zlib.compress(content, 9)
            p = page_size(len(comp))
            n = (len(comp) + p - 1) // p
            head = list(range(n - 1))
            rng.shuffle(head)
            table = head + [n - 1]
            stored = bytearray(struct.pack("<II", n, p) + struct.pack("<%dI" % n, *table))
            for k in table:
                stored += comp[k * p:(k + 1) * p]
            out += stored
            entries.append((tag, zlib.crc32(content), 1, len(stored), offset))
        else:
            out += content
            entries.append((tag, zlib.crc32(content), 0, len(content), offset))
    for i, (tag, crc, flags, size, offset) in enumerate(entries):
        struct.pack_into("<4sIBII", out, directory_at + 17 * i, tag, crc & 0xFFFFFFFF, flags, size, offset)
    open(path, "wb").write(bytes(out))


def main():
    if sys.argv[1] == "read":
        read(sys.argv[2])
    elif sys.argv[1] == "digest":
        read(sys.argv[2], digest=True)
    elif sys.argv[1] == "legacy":
        legacy(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit("unknown mode " + sys.argv[1])


if __name__ == "__main__":
    main()
