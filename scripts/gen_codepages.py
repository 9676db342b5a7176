#!/usr/bin/env python3
"""Makes the code-page tables the OS/2 code-page range calculation reads.

Writes the 33 files of resources/data/codepages/ (one per code page, named by the code page and
".dat") from the mappings of Python's codecs:

    scripts/gen_codepages.py [--out resources/data/codepages]

Each file starts with comment lines naming the code page, the last of them "# Index;Unicode", then one
line per code of the code page: the code and its Unicode value, each as (at least) four upper-case
hexadecimal digits, separated by ";". A double-byte code page lists its single bytes, then every lead
and trail byte pair that decodes to one character. ASCII only, LF line ends.

Three files are special: "MSWC708" (Arabic, ASMO 708) is ISO 8859-6; "MSWC1361" (Korean Johab) holds the
two comment lines only; "OEM" is code page 437 from 0x20 to 0xFF, with the look-alike characters a
DOS font draws for seven of its Greek and mathematical codes.
"""

import argparse
import codecs
import os
import sys

# File name, Python codec, title, double-byte.
CODE_PAGES = [
    ("MCROMAN", "mac_roman", "Mac OS Roman", False),
    ("MSWC437", "cp437", "DOS code page 437 (United States)", False),
    ("MSWC708", "iso8859_6", "Code page 708 (Arabic, ASMO 708), as ISO 8859-6", False),
    ("MSWC737", "cp737", "DOS code page 737 (Greek)", False),
    ("MSWC775", "cp775", "DOS code page 775 (Baltic)", False),
    ("MSWC850", "cp850", "DOS code page 850 (Western European)", False),
    ("MSWC852", "cp852", "DOS code page 852 (Central European)", False),
    ("MSWC855", "cp855", "DOS code page 855 (Cyrillic)", False),
    ("MSWC857", "cp857", "DOS code page 857 (Turkish)", False),
    ("MSWC860", "cp860", "DOS code page 860 (Portuguese)", False),
    ("MSWC861", "cp861", "DOS code page 861 (Icelandic)", False),
    ("MSWC862", "cp862", "DOS code page 862 (Hebrew)", False),
    ("MSWC863", "cp863", "DOS code page 863 (Canadian French)", False),
    ("MSWC864", "cp864", "DOS code page 864 (Arabic)", False),
    ("MSWC865", "cp865", "DOS code page 865 (Nordic)", False),
    ("MSWC866", "cp866", "DOS code page 866 (Cyrillic, Russian)", False),
    ("MSWC869", "cp869", "DOS code page 869 (Modern Greek)", False),
    ("MSWC874", "cp874", "Windows code page 874 (Thai)", False),
    ("MSWC932", "cp932", "Windows code page 932 (Japanese, Shift JIS)", True),
    ("MSWC936", "gbk", "Windows code page 936 (Simplified Chinese, GBK)", True),
    ("MSWC949", "cp949", "Windows code page 949 (Korean, Unified Hangul Code)", True),
    ("MSWC950", "cp950", "Windows code page 950 (Traditional Chinese, Big5)", True),
    ("MSWC1250", "cp1250", "Windows code page 1250 (Central European)", False),
    ("MSWC1251", "cp1251", "Windows code page 1251 (Cyrillic)", False),
    ("MSWC1252", "cp1252", "Windows code page 1252 (Western European)", False),
    ("MSWC1253", "cp1253", "Windows code page 1253 (Greek)", False),
    ("MSWC1254", "cp1254", "Windows code page 1254 (Turkish)", False),
    ("MSWC1255", "cp1255", "Windows code page 1255 (Hebrew)", False),
    ("MSWC1256", "cp1256", "Windows code page 1256 (Arabic)", False),
    ("MSWC1257", "cp1257", "Windows code page 1257 (Baltic)", False),
    ("MSWC1258", "cp1258", "Windows code page 1258 (Vietnamese)", False),
]

# The characters a DOS font draws for these codes of code page 437.
OEM_LOOK_ALIKES = {
    0xE1: 0x03B2,  # beta for sharp s
    0xE3: 0x220F,  # n-ary product for pi
    0xE4: 0x2211,  # n-ary summation for capital sigma
    0xE9: 0x03B8,  # theta for capital theta
    0xEA: 0x2126,  # ohm sign for capital omega
    0xED: 0x00F8,  # o with stroke for phi
    0xF9: 0x2022,  # bullet for bullet operator
}


def decoded(data, codec):
    """The one character the bytes decode to, or None."""
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def single_byte_rows(codec, first=0x00):
    rows = []
    for code in range(first, 0x100):
        value = decoded(bytes([code]), codec)
        if value is not None:
            rows.append((code, value))
    return rows


def double_byte_rows(codec):
    rows = single_byte_rows(codec)
    singles = {code for code, _ in rows}
    for lead in range(0x81, 0xFF):
        if lead in singles:
            continue
        for trail in range(0x40, 0xFF):
            value = decoded(bytes([lead, trail]), codec)
            if value is not None:
                rows.append((lead << 8 | trail, value))
    return rows


def write_table(path, titles, rows):
    with open(path, "w", encoding="ascii", newline="\n") as out:
        for title in titles:
            out.write("# %s\n" % title)
        out.write("# Index;Unicode\n")
        for code, value in rows:
            out.write("%04X;%04X\n" % (code, value))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "data",
                               "codepages")
    parser.add_argument("--out", default=default_out)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    source = "Python %d.%d codecs" % sys.version_info[:2]
    for name, codec, title, double in CODE_PAGES:
        codecs.lookup(codec)
        rows = double_byte_rows(codec) if double else single_byte_rows(codec)
        write_table(os.path.join(args.out, name + ".dat"), [title, "From the '%s' codec of %s" % (codec, source)],
                    rows)
    oem = [(code, OEM_LOOK_ALIKES.get(code, value)) for code, value in single_byte_rows("cp437", 0x20)]
    write_table(os.path.join(args.out, "OEM.dat"),
                ["OEM character set: code page 437 from 0x20, with the look-alikes of a DOS font",
                 "From the 'cp437' codec of %s" % source], oem)
    with open(os.path.join(args.out, "MSWC1361.dat"), "w", encoding="ascii", newline="\n") as out:
        out.write("# Windows code page 1361 (Korean, Johab)\n# Index;Unicode\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
