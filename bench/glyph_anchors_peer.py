"""fontTools beside the anchor store: a GPOS holding the mark lookups (mark-to-base, mark-to-ligature,
mark-to-mark) of a font, decompiled and compiled again. Prints the median processor seconds of one
round on the first line, then the number of lookups."""
import sys
import time

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables

MARK_TYPES = (4, 5, 6)


def kind(lookup):
    if lookup.LookupType == 9:
        return lookup.SubTable[0].ExtensionLookupType
    return lookup.LookupType


def main(path):
    font = TTFont(path, lazy=False)
    gpos = font["GPOS"].table
    marks = [l for l in gpos.LookupList.Lookup if kind(l) in MARK_TYPES]
    table = newTable("GPOS")
    table.table = otTables.GPOS()
    table.table.Version = 0x00010000
    table.table.ScriptList = otTables.ScriptList()
    table.table.ScriptList.ScriptRecord = []
    table.table.FeatureList = otTables.FeatureList()
    table.table.FeatureList.FeatureRecord = []
    table.table.LookupList = otTables.LookupList()
    table.table.LookupList.Lookup = marks
    data = table.compile(font)
    rounds = []
    total = 0.0
    while not rounds or (total < 2.0 and len(rounds) < 25):
        start = time.process_time()
        fresh = newTable("GPOS")
        fresh.decompile(data, font)
        fresh.ensureDecompiled()
        fresh.compile(font)
        rounds.append(time.process_time() - start)
        total += rounds[-1]
    rounds.sort()
    print(rounds[len(rounds) // 2])
    print(len(marks))


if __name__ == "__main__":
    main(sys.argv[1])
