// The mark data of the designer over a real font's mark attachment: walking every subtable of DejaVu
// Sans's mark-to-base, mark-to-mark and mark-to-ligature lookups with SelectNext meets every pair of a
// base glyph and a mark class, and shows there the anchors fontTools reads from the MarkArray and the
// BaseArray (Mark2Array, LigatureArray); a ligature's component count is its LigatureAttach's.

#include "fontio/sfnt_import_test_support.h"
#include "layout/lookups/gpos/gpos_lookups.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "outline/gpos_anchor.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "ui/designer/activedata/active_mark_data.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// argv: the font. stdout, for the n-th GPOS lookup of type 4, 5 or 6 (extensions unwrapped) and its
// subtable s: "S n s type classCount", then per mark (mark1) glyph "M n s glyph class anchor", per base
// (mark2) glyph and class "B n s glyph class anchor", per ligature glyph, component and class
// "L n s glyph componentCount component class anchor"; an anchor is "x,y" or "none".
constexpr const char* kMarkOracle = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
def anchor(a):
    return 'none' if a is None else '%d,%d' % (a.XCoordinate, a.YCoordinate)
n = 0
for lookup in font['GPOS'].table.LookupList.Lookup:
    kind = lookup.LookupType
    subs = lookup.SubTable
    if kind == 9:
        kind = subs[0].ExtensionLookupType
        subs = [sub.ExtSubTable for sub in subs]
    if kind not in (4, 5, 6):
        continue
    for s, sub in enumerate(subs):
        print('S', n, s, kind, sub.ClassCount)
        if kind == 6:
            marks, records = sub.Mark1Coverage.glyphs, sub.Mark1Array.MarkRecord
        else:
            marks, records = sub.MarkCoverage.glyphs, sub.MarkArray.MarkRecord
        for glyph, record in zip(marks, records):
            print('M', n, s, glyph, record.Class, anchor(record.MarkAnchor))
        if kind == 4:
            for glyph, record in zip(sub.BaseCoverage.glyphs, sub.BaseArray.BaseRecord):
                for c in range(sub.ClassCount):
                    print('B', n, s, glyph, c, anchor(record.BaseAnchor[c]))
        elif kind == 6:
            for glyph, record in zip(sub.Mark2Coverage.glyphs, sub.Mark2Array.Mark2Record):
                for c in range(sub.ClassCount):
                    print('B', n, s, glyph, c, anchor(record.Mark2Anchor[c]))
        else:
            for glyph, attach in zip(sub.LigatureCoverage.glyphs, sub.LigatureArray.LigatureAttach):
                for k, component in enumerate(attach.ComponentRecord):
                    for c in range(sub.ClassCount):
                        print('L', n, s, glyph, attach.ComponentCount, k, c, anchor(component.LigatureAnchor[c]))
    n += 1
)PY";

// Holds one subtable as the script printed it. Glyphs are keyed by name and anchors kept as text,
// so every later check is a plain string comparison with what ShownAnchor returns.
struct TOracleSubtable {
    int32_t Kind = 0;
    // Mark glyph -> (class, anchor).
    std::map<std::string, std::pair<int32_t, std::string>> Marks;
    // (base glyph, class) -> anchor; for a ligature per component.
    std::map<std::pair<std::string, int32_t>, std::vector<std::string>> Bases;
    // Ligature glyph -> its LigatureAttach.ComponentCount.
    std::map<std::string, int32_t> ComponentCounts;
};

// Writes an anchor in the script's own format, so 120 and -5 become "120,-5". An invalid anchor
// gives "none", the word the script prints for an absent one, so two absent anchors compare equal.
std::string ShownAnchor(const TOTGPOSAnchor* aAnchor) {
    if (!IsAnchorValid(aAnchor)) {
        return "none";
    }
    return std::to_string(aAnchor->fXCoord) + "," + std::to_string(aAnchor->fYCoord);
}

TEST(ActiveMarkDataOracle, SelectNextOverDejaVuSansMeetsFontToolsAnchors) {
    // Keyed by lookup number and subtable index, where the lookup number counts mark lookups alone
    // and is not the index in the font's lookup list.
    std::map<std::pair<int32_t, int32_t>, TOracleSubtable> oracle;
    int32_t oracleLookups = 0;
    for (const std::string& line :
         testing::OracleOutputLines(testing::RunPythonScript(kMarkOracle, {testing::kDejaVuSansPath}, ""))) {
        std::istringstream fields(line);
        std::string tag;
        int32_t n = 0;
        int32_t s = 0;
        fields >> tag >> n >> s;
        // The "S" line of a subtable creates its entry here; the lines after it with the same n
        // and s add to that entry.
        TOracleSubtable& sub = oracle[{n, s}];
        // The numbers start at 0, so the highest n plus 1 is the number of mark lookups.
        oracleLookups = std::max(oracleLookups, n + 1);
        std::string glyph;
        std::string anchor;
        int32_t c = 0;
        if (tag == "S") {
            fields >> sub.Kind;
        } else if (tag == "M") {
            fields >> glyph >> c >> anchor;
            sub.Marks[glyph] = {c, anchor};
        } else if (tag == "B") {
            fields >> glyph >> c >> anchor;
            // A base or mark2 glyph has one anchor per class, so the list has a single element,
            // read later at index 0.
            sub.Bases[{glyph, c}] = {anchor};
        } else if (tag == "L") {
            int32_t count = 0;
            int32_t k = 0;
            fields >> glyph >> count >> k >> c >> anchor;
            sub.ComponentCounts[glyph] = count;
            std::vector<std::string>& anchors = sub.Bases[{glyph, c}];
            // One glyph and class comes back once per component. The first line sizes the list;
            // later resizes to the same count change nothing and keep what is stored. With count
            // 2, component 0 gives {a0, "none"} and component 1 then gives {a0, a1}.
            anchors.resize(static_cast<size_t>(count), "none");
            anchors[static_cast<size_t>(k)] = anchor;
        }
    }
    // Stops here if the script gave too little output, as there would be nothing to compare the
    // walk with.
    ASSERT_GE(oracleLookups, 10);

    auto imported = fontio_test::ImportFile(testing::kDejaVuSansPath);
    TOpenTypeFeatureSet* set = imported->Font->FeatureSet();
    TActiveGPOSMarkData data(imported->Font->FontMasters()->DefaultMaster());
    data.SetAnchorClasses(set->AnchorClasses());
    int32_t markLookup = 0;
    int64_t visits = 0;
    int32_t ligatures = 0;
    std::vector<std::string> mismatches;
    // Collects texts instead of failing at each pair, since one systematic error could repeat over
    // thousands of visits. Only the first 20 are kept, which is enough for the emptiness check at
    // the end.
    auto mismatch = [&](const std::string& aText) {
        if (mismatches.size() < 20) {
            mismatches.push_back(aText);
        }
    };
    for (int32_t i = 0; i < set->Lookups()->Count(); ++i) {
        // Lookups of other kinds are skipped without advancing markLookup, just as the script
        // raises n only for types 4, 5 and 6. For a list of pair, mark, mark, the last two items
        // get n = 0 and n = 1, so both sides must keep the same order.
        auto* lookup = dynamic_cast<TGPOSMarkToXXXLookup*>(set->Lookups()->Items(i));
        if (lookup == nullptr) {
            continue;
        }
        const int32_t n = markLookup++;
        for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
            SCOPED_TRACE("mark lookup " + std::to_string(n) + " subtable " + std::to_string(s));
            // Has to come before the at() below, which throws when the key is absent.
            ASSERT_EQ(oracle.count({n, s}), 1u);
            const TOracleSubtable& expected = oracle.at({n, s});
            // GetLookupType uses other numbers than the font's GPOS table: type 4 is expected as
            // 3, type 5 as 6 and type 6 as 4.
            EXPECT_EQ(lookup->GetLookupType(), expected.Kind == 4 ? 3 : expected.Kind == 5 ? 6 : 4);
            data.SetSubTable(lookup, lookup->SubTables().Items(s));
            ASSERT_NE(data.SubTable(), nullptr);
            // Sets, because many marks can share a class and so lead to the same base and class
            // pair again.
            std::set<std::pair<std::string, int32_t>> met;
            std::set<std::string> marks;
            for (int64_t step = 0;; ++step) {
                // Turns a walk that never reports its end into a failure instead of a hang.
                ASSERT_LT(step, 1000000) << "the walk does not end";
                ASSERT_NE(data.GlyphLeft(), nullptr);
                ASSERT_NE(data.GlyphRight(), nullptr);
                const std::string base = Utf16ToUtf8(data.GlyphLeft()->Name());
                const std::string mark = Utf16ToUtf8(data.GlyphRight()->Name());
                const std::string where = base + "/" + mark;
                ++visits;
                const auto markRecord = expected.Marks.find(mark);
                if (markRecord == expected.Marks.end()) {
                    mismatch(where + ": no MarkRecord");
                } else {
                    // The mark's class selects the anchor on the other glyph: a mark of class 2
                    // over base "a" is checked against the entry {"a", 2}.
                    const int32_t c = markRecord->second.first;
                    marks.insert(mark);
                    met.insert({base, c});
                    if (ShownAnchor(data.ValueRight()) != markRecord->second.second) {
                        mismatch(where + ": mark anchor " + ShownAnchor(data.ValueRight()) + ", fontTools " +
                                 markRecord->second.second);
                    }
                    const auto baseRecord = expected.Bases.find({base, c});
                    if (baseRecord == expected.Bases.end()) {
                        mismatch(where + ": no base record");
                    } else if (expected.Kind == 5) {
                        // Counts visits, not distinct ligature glyphs; the total only has to show
                        // that this branch ran.
                        ++ligatures;
                        const int32_t count = expected.ComponentCounts.at(base);
                        if (data.ComponentCount() != count) {
                            mismatch(where + ": " + std::to_string(data.ComponentCount()) +
                                     " components, LigatureAttach.ComponentCount " + std::to_string(count));
                        }
                        // ValueLeft is read again after each change of component. The index is
                        // read back too, so a component that was not accepted is reported even if
                        // its anchor happens to match.
                        for (int32_t k = 0; k < count; ++k) {
                            data.SetComponentIndex(k);
                            if (data.ComponentIndex() != k ||
                                ShownAnchor(data.ValueLeft()) != baseRecord->second[static_cast<size_t>(k)]) {
                                mismatch(where + " component " + std::to_string(k) + ": " +
                                         ShownAnchor(data.ValueLeft()) + ", fontTools " +
                                         baseRecord->second[static_cast<size_t>(k)]);
                            }
                        }
                        // Puts the component back to the first, so that the last index of the loop
                        // is not carried into the next step.
                        data.SetComponentIndex(0);
                    } else if (ShownAnchor(data.ValueLeft()) != baseRecord->second[0]) {
                        mismatch(where + ": base anchor " + ShownAnchor(data.ValueLeft()) + ", fontTools " +
                                 baseRecord->second[0]);
                    }
                }
                // Must precede SelectNext: the end of the walk is recognised by empty update sets,
                // and changes left from SetSubTable or SetComponentIndex would look like another
                // step.
                data.ClearChanges();
                data.SelectNext();
                // No update requested after SelectNext means the selection did not move. The last
                // pair has already been checked by then, as the test stands at the bottom of the
                // loop.
                if (data.RequiredAdditionalUpdatesUI().IsEmpty() && data.RequiredUpdatesUI().IsEmpty()) {
                    break;
                }
            }
            // Every base (mark2, ligature) glyph with every class, and every mark glyph.
            std::set<std::pair<std::string, int32_t>> all;
            // The script prints a line for each class even when the anchor is "none", so the walk
            // must also reach pairs that have no anchor.
            for (const auto& [key, anchors] : expected.Bases) {
                all.insert(key);
            }
            // A class enters met only through a mark that carries it, so this also relies on each
            // class of the subtable having at least one mark.
            EXPECT_EQ(met, all);
            // Comparing sizes is enough, because marks receives only names found in
            // expected.Marks.
            EXPECT_EQ(marks.size(), expected.Marks.size());
        }
    }
    // Finds mark lookups that the import lacks; a surplus one already stops at the oracle.count
    // assertion.
    EXPECT_EQ(markLookup, oracleLookups);
    // Keeps the test from passing on a walk that hardly moved, in which few mismatches could show
    // up.
    EXPECT_GT(visits, 10000);
    EXPECT_GT(ligatures, 0);
    // The lambda runs only when the expectation fails, and then lists the collected texts one per
    // line.
    EXPECT_TRUE(mismatches.empty()) << [&] {
        std::string text;
        for (const std::string& m : mismatches) {
            text += m + "\n";
        }
        return text;
    }();
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
