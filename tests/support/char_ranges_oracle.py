"""The OS/2 range words of a font as fontTools and Python's codecs see them.

    char_ranges_oracle.py FONT

Prints three lines:
    unicode BIT BIT ...   the ulUnicodeRange bits of fontTools' recalcUnicodeRanges (one character of a
                          block is enough there)
    codepage1 N           ulCodePageRange1 by the code-page rules below, from the font's stored word
    codepage2 N           ulCodePageRange2

A code page is supported when the font's best cmap maps, to a glyph other than glyph 0, at least one and
at least 82 % of the characters the code page adds to Windows-1252 (14 % for 1000 or more). The lists
come straight from the codecs, not from the program's tables.
"""

import sys

from fontTools.ttLib import TTFont

WINDOWS_1252_EXTRAS = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014,
    0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039,
    0x203A, 0x20AC, 0x2122}

OEM_LOOK_ALIKES = {0xE1: 0x03B2, 0xE3: 0x220F, 0xE4: 0x2211, 0xE9: 0x03B8, 0xEA: 0x2126, 0xED: 0x00F8,
                   0xF9: 0x2022}


def one_character(data, codec):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def code_page(codec, double=False):
    values = []
    singles = set()
    for code in range(0x100):
        value = one_character(bytes([code]), codec)
        if value is not None:
            singles.add(code)
            values.append(value)
    if double:
        for lead in range(0x81, 0xFF):
            if lead not in singles:
                for trail in range(0x40, 0xFF):
                    value = one_character(bytes([lead, trail]), codec)
                    if value is not None:
                        values.append(value)
    return values


def counts(value):
    in_range = 32 <= value <= 126 or 160 <= value <= 0xD7FF or 0xF900 <= value <= 0x10FFFF
    return in_range and not (value <= 0xFF or value in WINDOWS_1252_EXTRAS)


def main():
    font = TTFont(sys.argv[1])
    cmap = font.getBestCmap()
    notdef = font.getGlyphOrder()[0]

    def supported(values):
        values = [v for v in values if counts(v)]
        if not values:
            return False
        mapped = sum(1 for v in values if v in cmap and cmap[v] != notdef)
        return mapped > 0 and mapped * 100 >= len(values) * (82 if len(values) < 1000 else 14)

    def covers(first, last):
        return sum(1 for v in cmap if max(first, 32) <= v <= last) >= (last - first + 1) * 0.01

    def page(name, **options):
        return supported(code_page(name, **options))

    current = font["OS/2"].ulCodePageRange1
    word1 = 1
    for bit, codec in ((1, "cp1250"), (2, "cp1251"), (3, "cp1253"), (4, "cp1254"), (7, "cp1257"),
                       (8, "cp1258"), (16, "cp874"), (29, "mac_roman")):
        if page(codec):
            word1 |= 1 << bit
    oem = [OEM_LOOK_ALIKES.get(code, ord(bytes([code]).decode("cp437"))) for code in range(0x20, 0x100)]
    if supported(oem):
        word1 |= 1 << 30
    if covers(0x0590, 0x05FF) or page("cp1255"):
        word1 |= 1 << 5
    if covers(0x0600, 0x06FF) or page("cp1256"):
        word1 |= 1 << 6
    claims = current & (7 << 18)
    if current & (1 << 17) or (not claims and page("cp932", double=True)):
        word1 |= 1 << 17
    for bit, codec in ((18, "gbk"), (19, "cp949"), (20, "cp950")):
        if current & (1 << bit) and page(codec, double=True):
            word1 |= 1 << bit
    word1 |= current & (1 << 21)

    word2 = 0
    for bit, codec in ((16, "cp869"), (17, "cp866"), (18, "cp865"), (19, "cp864"), (20, "cp863"),
                       (21, "cp862"), (22, "cp861"), (23, "cp860"), (24, "cp857"), (25, "cp855"),
                       (26, "cp852"), (27, "cp775"), (28, "cp737"), (29, "iso8859_6"), (30, "cp850"),
                       (31, "cp437")):
        if page(codec):
            word2 |= 1 << bit

    print("unicode " + " ".join(str(b) for b in sorted(font["OS/2"].recalcUnicodeRanges(font))))
    print("codepage1 %d" % word1)
    print("codepage2 %d" % word2)


if __name__ == "__main__":
    main()
