"""fontTools' view of a font collection, for the collection tests.

names <collection>: the number of members, then each member's full name (name ID 4, getDebugName).
compare <collection> <index> <font>: the member as TTCollection reads it against a standalone font,
table by table: the raw bytes of every table, except head (its fields, checkSumAdjustment aside) and
name (its records). Prints "same" or one line per difference.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


def name_records(font):
    return sorted((r.platformID, r.platEncID, r.langID, r.nameID, r.toBytes()) for r in font["name"].names)


def head_fields(font):
    head = font["head"]
    return {k: v for k, v in vars(head).items() if k not in ("checkSumAdjustment", "tableTag")}


def main():
    mode = sys.argv[1]
    collection = TTCollection(sys.argv[2], lazy=True)
    if mode == "names":
        print(len(collection.fonts))
        for font in collection.fonts:
            print(font["name"].getDebugName(4))
        return
    member = collection.fonts[int(sys.argv[3])]
    font = TTFont(sys.argv[4], lazy=True)
    differences = []
    tags = sorted(set(member.reader.keys()) | set(font.reader.keys()))
    for tag in tags:
        if tag not in member.reader or tag not in font.reader:
            differences.append("table %s only in one of them" % tag)
        elif tag == "head":
            if head_fields(member) != head_fields(font):
                differences.append("head fields differ")
        elif tag == "name":
            if name_records(member) != name_records(font):
                differences.append("name records differ")
        elif member.reader[tag] != font.reader[tag]:
            differences.append("table %s bytes differ" % tag)
    print("\n".join(differences) if differences else "same")


main()
