// fontTools judges the mark attachment sub-tables the table optimizer lays out: a MarkBasePos and a
// MarkLigPos subtable whose MarkArray, BaseArray and LigatureAttach tables come from the optimizer read
// back with the marks' classes and anchors, and with NULL anchors where a base or component has none.

#include "layout/binary/table_io/table_optimizer.h"

#include "fontdata/streams/font_streams.h"
#include "layout/model/coverage_table.h"
#include "layout/model/mark_anchor_pairs.h"
#include "rtl/streams.h"

#include "layout/mark_anchor_test_font.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using testing::TMarkAnchorTestFont;
// Offset width of every field here whose placeholder the test writes itself.
constexpr TOffsetFormat k16 = TOffsetFormat::ofuint16;

// Reads "<MarkBasePos|MarkLigPos> <hex>" lines and prints each mark and each base or component anchor.
constexpr const char* kMarkAttachmentOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables.otBase import OTTableReader

font = TTFont()
font.setGlyphOrder(["g%d" % i for i in range(8)])

def anchor(a):
    return "NULL" if a is None else "%d:%d,%d" % (a.Format, a.XCoordinate, a.YCoordinate)

out = []
for line in open(sys.argv[1]):
    kind, data = line.split()
    table = getattr(otTables, kind)()
    table.decompile(OTTableReader(bytes.fromhex(data)), font)
    for glyph, record in zip(table.MarkCoverage.glyphs, table.MarkArray.MarkRecord):
        out.append("mark %s class %d %s" % (glyph, record.Class, anchor(record.MarkAnchor)))
    if kind == "MarkBasePos":
        for glyph, record in zip(table.BaseCoverage.glyphs, table.BaseArray.BaseRecord):
            out.append("base %s %s" % (glyph, " ".join(anchor(a) for a in record.BaseAnchor)))
    else:
        for glyph, attach in zip(table.LigatureCoverage.glyphs, table.LigatureArray.LigatureAttach):
            for c, record in enumerate(attach.ComponentRecord):
                out.append("lig %s %d %s" % (glyph, c, " ".join(anchor(a) for a in record.LigatureAnchor)))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)PY";

// Two lowercase digits per byte and no separator, because the oracle splits each line on
// whitespace and hands the second word to bytes.fromhex.
std::string Hex(const std::vector<uint8_t>& aBytes) {
    std::string text;
    // Two digits and the terminating NUL that snprintf writes.
    char digits[3];
    for (uint8_t byte : aBytes) {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        text += digits;
    }
    return text;
}

TEST(TableOptimizerOracle, FontToolsReadsTheMarkAttachmentArrays) {
    // The oracle's glyph order holds g0 to g7, so glyph ids used below must stay under 8.
    TMarkAnchorTestFont f(8, false);
    TAnchorClass* top = f.AnchorClass(u"top");
    TAnchorClass* bottom = f.AnchorClass(u"bottom");
    f.Put(5, u"top", true, 0, 10, 20);
    f.Put(6, u"bottom", true, 0, 30, -40);
    f.Put(1, u"top", false, 0, 100, 500);
    f.Put(1, u"bottom", false, 0, 100, -10);
    // Glyph 2 gets no bottom anchor, so the second column of its base record must read back as
    // NULL.
    f.Put(2, u"top", false, 0, 200, 600);
    f.Put(3, u"top", false, 0, 150, 700);
    // Component 2 is put before component 1, and neither has both anchors: the attach table must
    // order by component and leave NULL in the gaps.
    f.Put(3, u"top", false, 2, 450, 700);
    f.Put(3, u"bottom", false, 1, 300, -20);
    TMarkBaseSetAnchorPairList pairs(f.FeatureSet());
    pairs.ForceAnchor(f.Class(u"m_top", {5}), top);
    pairs.ForceAnchor(f.Class(u"m_bottom", {6}), bottom);
    // The order of this list numbers the mark classes and orders the anchors within a record: top
    // is 0, bottom is 1.
    TAnchorClassReferenceList classes;
    classes.Add(top);
    classes.Add(bottom);
    TGlyphClass* marks = f.Class(u"marks", {5, 6});
    TGlyphClass* bases = f.Class(u"bases", {1, 2});
    TOpenTypeCoverageTable markCoverage(nullptr);
    TOpenTypeCoverageTable baseCoverage(nullptr);
    // Coverage and array are built from the same glyph class, since the oracle pairs the n-th
    // covered glyph with the n-th record.
    marks->BuildCoverageTable(markCoverage);
    bases->BuildCoverageTable(baseCoverage);
    TOpenTypeCoverageTable ligatureCoverage(nullptr);
    ligatureCoverage.Add(3);

    std::vector<std::string> lines;
    // The ligature pass also turns packing on, so the two passes cover both settings.
    for (const bool ligature : {false, true}) {
        TMemoryStream dest;
        TTableOptimizer optimizer(&dest, 0);
        optimizer.SetCompressOTLF(ligature);
        WriteUInt16BE(dest, 1);
        optimizer.OptStoreInstantCoverage(dest, &markCoverage);
        optimizer.OptStoreInstantCoverage(dest, ligature ? &ligatureCoverage : &baseCoverage);
        // The mark class count must equal the size of classes, as the reader takes that many
        // anchors per base or component record.
        WriteUInt16BE(dest, 2);
        // The position passed is that of the offset field itself, 8 here, because the placeholder
        // is written only after the store returns.
        WriteUInt16BE(dest, optimizer.OptStoreMarkArray(dest, dest.Position(), k16, &pairs, marks, &classes));
        if (ligature) {
            // The LigatureArray follows the head; its offsets count from its own start.
            WriteUInt16BE(dest, 12);
            // The attach field lies at 14, after the array's count. A sub-table laid out at
            // position p gets the offset p - 12.
            optimizer.SetSubOffset(12);
            WriteUInt16BE(dest, 1);
            WriteUInt16BE(dest,
                          optimizer.OptStoreLigatureAttach(dest, dest.Position(), k16, f.Glyph(3), &classes));
            // The attach store keeps the 12 it was made with; later stores would count from the
            // subtable's start again.
            optimizer.SetSubOffset(0);
        } else {
            WriteUInt16BE(dest, optimizer.OptStoreBaseArray(dest, dest.Position(), k16, bases, &classes));
        }
        // Until this call the offset fields hold placeholders, so the bytes may be taken only
        // afterwards.
        optimizer.ProcessAll(dest, 0);
        // The first word is the otTables class name the oracle looks up.
        lines.push_back(std::string(ligature ? "MarkLigPos " : "MarkBasePos ") + Hex(dest.ToBytes()));
    }
    // Anchors read format:x,y. The mark lines occur twice, once per subtable, in the order of the
    // loop.
    const std::vector<std::string> expected = {
        "mark g5 class 0 1:10,20", "mark g6 class 1 1:30,-40", "base g1 1:100,500 1:100,-10",
        "base g2 1:200,600 NULL",  "mark g5 class 0 1:10,20",  "mark g6 class 1 1:30,-40",
        "lig g3 0 1:150,700 NULL", "lig g3 1 NULL 1:300,-20",  "lig g3 2 1:450,700 NULL"};
    EXPECT_EQ(testing::RunPythonOracle(kMarkAttachmentOracle, lines), expected);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
