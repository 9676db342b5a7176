// The substitution and rule data of the designer over a real font: the rules of DejaVu Sans's chaining
// lookups as the page shows them (backtrack in reading order, input, lookahead, nested lookups), its
// ligatures as the preview writes them, and the glyph pairs of its single substitutions, each equal to
// what fontTools reads from the font.

#include "fontio/sfnt_import_test_support.h"
#include "layout/lookups/gsub/gsub_lookups.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/context_rules.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "layout/model/glyph_class_reference_list.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "ui/designer/activedata/active_gsub_data.h"
#include "variation/font_masters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// argv: the font. stdout, one line each, n being the GSUB LookupList index (extensions unwrapped):
//   "rule n s bt=... in=... la=... st=..." per rule of a contextual or chaining subtable s: the backtrack
//     in reading order (farthest glyph first), each position as its sorted glyph names joined by ","
//     ("class0" for class value 0 of a class-based subtable), positions joined by ";"; the nested
//     lookups as "sequence:index" joined by ";";
//   "lig n /first/second...>ligature" per ligature;
//   "single n input>output" per glyph pair of a single substitution.
constexpr const char* kGSUBOracle = R"PY(
import sys
from collections import defaultdict
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
lookups = font['GSUB'].table.LookupList.Lookup
def unwrap(lookup):
    for sub in lookup.SubTable:
        if lookup.LookupType == 7:
            yield sub.ExtensionLookupType, sub.ExtSubTable
        else:
            yield lookup.LookupType, sub
def classes(classDef):
    result = defaultdict(list)
    for glyph, value in classDef.classDefs.items():
        result[value].append(glyph)
    return result
def names(glyphs):
    return ','.join(sorted(glyphs))
def seq(positions):
    return ';'.join(positions)
def records(recs):
    return ';'.join('%d:%d' % (r.SequenceIndex, r.LookupListIndex) for r in recs)
out = []
for n, lookup in enumerate(lookups):
    for s, (kind, sub) in enumerate(unwrap(lookup)):
        if kind == 1:
            for first, second in sub.mapping.items():
                out.append('single %d %s>%s' % (n, first, second))
        elif kind == 4:
            for first, ligatures in sub.ligatures.items():
                for lig in ligatures:
                    out.append('lig %d %s>%s' % (n, ''.join('/' + g for g in [first] + lig.Component), lig.LigGlyph))
        elif kind in (5, 6):
            chained = kind == 6
            def line(bt, inp, la, recs):
                out.append('rule %d %d bt=%s in=%s la=%s st=%s' % (n, s, seq(bt), seq(inp), seq(la), records(recs)))
            if sub.Format == 1:
                for i, first in enumerate(sub.Coverage.glyphs):
                    sets = sub.ChainSubRuleSet if chained else sub.SubRuleSet
                    ruleSet = sets[i]
                    if ruleSet is None:
                        continue
                    for rule in (ruleSet.ChainSubRule if chained else ruleSet.SubRule):
                        bt = list(reversed(rule.Backtrack)) if chained else []
                        la = rule.LookAhead if chained else []
                        line(bt, [first] + list(rule.Input), la, rule.SubstLookupRecord)
            elif sub.Format == 2:
                def name(values, v):
                    return 'class0' if v == 0 else names(values[v])
                inputClasses = classes(sub.InputClassDef)
                btClasses = classes(sub.BacktrackClassDef) if chained else {}
                laClasses = classes(sub.LookAheadClassDef) if chained else {}
                sets = sub.ChainSubClassSet if chained else sub.SubClassSet
                for c, classSet in enumerate(sets):
                    if classSet is None:
                        continue
                    for rule in (classSet.ChainSubClassRule if chained else classSet.SubClassRule):
                        bt = [name(btClasses, v) for v in reversed(rule.Backtrack)] if chained else []
                        inp = [name(inputClasses, v) for v in [c] + list(rule.Input if chained else rule.Class)]
                        la = [name(laClasses, v) for v in rule.LookAhead] if chained else []
                        line(bt, inp, la, rule.SubstLookupRecord)
            else:
                if chained:
                    line([names(c.glyphs) for c in reversed(sub.BacktrackCoverage)],
                         [names(c.glyphs) for c in sub.InputCoverage],
                         [names(c.glyphs) for c in sub.LookAheadCoverage], sub.SubstLookupRecord)
                else:
                    line([], [names(c.glyphs) for c in sub.Coverage], [], sub.SubstLookupRecord)
for text in out:
    print(text)
)PY";

// Puts the imported lookups into the words of the script: numbers the GSUB lookups and writes
// classes and rules in the same line format, so both sides compare as plain strings. The numbers
// are taken once in the constructor, so a lookup added to the set afterwards would have none.
class GSUBOracle {
public:
    // Lookups that are not GSUB take no number, because the script numbers the GSUB list alone: a
    // set holding GSUB, GPOS, GSUB gives 0, none, 1. The numbers agree with fontTools as long as
    // the set keeps the GSUB lookups in the order of the font's LookupList.
    explicit GSUBOracle(TOpenTypeFeatureSet* aSet) : fSet(aSet) {
        int32_t index = 0;
        for (int32_t i = 0; i < aSet->Lookups()->Count(); ++i) {
            TAbstractFeatureSetLookup* lookup = aSet->Lookups()->Items(i);
            if (lookup->IsGSUB()) {
                fIndex[lookup] = index++;
            }
        }
    }
    // Gives -1 for a lookup without a number. The test skips such lookups; in a rule's nested
    // lookups it would appear as "0:-1", which matches no line of the script and so shows up as a
    // difference.
    int32_t Index(TAbstractFeatureSetLookup* aLookup) const {
        auto it = fIndex.find(aLookup);
        return it != fIndex.end() ? it->second : -1;
    }
    std::string ClassText(const TGlyphClass* aClass) const {
        // Class 0 is recognised by identity and must be tested before its glyphs are read: the
        // script writes the word "class0" for it, not a list of names.
        if (aClass == fSet->GlyphClasses()->Class0()) {
            return "class0";
        }
        std::vector<std::string> glyphs;
        for (const TGlyphContainer* glyph : aClass->Glyphs()) {
            glyphs.push_back(Utf16ToUtf8(glyph->Name()));
        }
        // Sorting makes the text independent of the order in which the class holds its glyphs. It
        // happens after the conversion to UTF-8, whose byte order is the code point order Python
        // sorts by. A class of b and a gives "a,b".
        std::sort(glyphs.begin(), glyphs.end());
        std::string text;
        for (const std::string& glyph : glyphs) {
            text += (text.empty() ? "" : ",") + glyph;
        }
        return text;
    }
    // The rule selected in the data, its lists read as the page reads them.
    std::string RuleText(TActiveChainedContextData& aData, int32_t aLookup, int32_t aSub) const {
        // aAt turns the position on the page into an index of the list. Input and lookahead pass
        // it through unchanged; the backtrack goes through the data, because it is shown in the
        // opposite order.
        auto join = [&](const TGlyphClassReferenceList* aList, auto aAt) {
            std::string text;
            for (int32_t i = 0; i < aList->Count(); ++i) {
                text += (i == 0 ? "" : ";") + ClassText(aList->Items(aAt(i)));
            }
            return text;
        };
        // The backtrack position shown at i is the one SelectedBackTrackReversed selects there.
        auto shown = [&](int32_t aShown) {
            // The reversal is asked of the data instead of being computed here, so the mapping the
            // page relies on is itself compared with fontTools. The call moves the selection,
            // which is why the data is passed as non-const.
            aData.SetSelectedBackTrackReversed(aShown);
            return aData.SelectedBackTrack();
        };
        auto same = [](int32_t aIndex) { return aIndex; };
        std::string records;
        // The nested lookups keep their stored order, as in the script, since they are applied in
        // that order. Sequence 0 with lookup 5, then sequence 2 with lookup 7, gives "0:5;2:7".
        for (int32_t i = 0; i < aData.SubstTables()->Count(); ++i) {
            const TContextSubstTable* entry = aData.SubstTables()->Items(i);
            records += (i == 0 ? "" : ";") + std::to_string(entry->Sequence()) + ":" +
                       std::to_string(Index(entry->Table()));
        }
        return "rule " + std::to_string(aLookup) + " " + std::to_string(aSub) +
               " bt=" + join(aData.BackTrack(), shown) + " in=" + join(aData.Input(), same) +
               " la=" + join(aData.LookAhead(), same) + " st=" + records;
    }

private:
    // Not owned: the set has to outlive the oracle, which compares against its class 0 in each
    // ClassText call.
    TOpenTypeFeatureSet* fSet;
    std::map<const TAbstractFeatureSetLookup*, int32_t> fIndex;
};

// The lines of one side missing from the other, at most ten.
std::string Missing(const std::multiset<std::string>& aFrom, const std::multiset<std::string>& aIn) {
    std::vector<std::string> missing;
    // set_difference needs sorted ranges, which multisets give. Repeats count: a line held three
    // times in aFrom and once in aIn is reported twice.
    std::set_difference(aFrom.begin(), aFrom.end(), aIn.begin(), aIn.end(), std::back_inserter(missing));
    std::string text;
    // The limit shortens the message without hiding a failure: one missing line already makes the
    // text non-empty.
    for (size_t i = 0; i < missing.size() && i < 10; ++i) {
        text += missing[i] + "\n";
    }
    return text;
}

// Walks each subtable of each GSUB lookup through the two data objects, selecting rule after rule
// and item after item as a user would, and collects what is then shown as lines. The script's
// lines for the same font file must be the same multiset.
TEST(ActiveGSUBDataOracle, DejaVuSansRulesLigaturesAndSinglesAreWhatFontToolsReads) {
    auto imported = fontio_test::ImportFile(testing::kDejaVuSansPath);
    TOpenTypeFeatureSet* set = imported->Font->FeatureSet();
    const GSUBOracle oracle(set);
    TActiveChainedContextData rules(nullptr);
    TActiveGSUBSimpleData simple(nullptr);
    std::multiset<std::string> shown;
    int32_t ruleCount = 0;
    int32_t ligatureCount = 0;
    int32_t singleCount = 0;
    for (int32_t i = 0; i < set->Lookups()->Count(); ++i) {
        TAbstractFeatureSetLookup* lookup = set->Lookups()->Items(i);
        const int32_t index = oracle.Index(lookup);
        if (index < 0) {
            continue;
        }
        for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
            TAbstractFeatureSetLookupSub* sub = lookup->SubTables().Items(s);
            // Both data objects are offered the same subtable, and a null SubTable() skips the
            // block, so no switch over lookup types is needed. The position s is part of a rule
            // line, so rules must also sit in the same subtable as in the font.
            rules.SetSubTable(lookup, sub);
            if (TAbstractContextBaseLookupSub* context = rules.SubTable()) {
                for (int32_t r = 0; r < context->Rules().Count(); ++r) {
                    // RuleText reads the lists of the selected rule, so the selection comes first.
                    // The assertion stops the test if another rule was selected, before a
                    // misleading line is collected.
                    rules.SetSelectedRuleIndex(r);
                    ASSERT_EQ(rules.SelectedRule(), context->Rules().Items(r));
                    shown.insert(oracle.RuleText(rules, index, s));
                    ++ruleCount;
                }
            }
            simple.SetSubTable(lookup, sub);
            if (TAbstractGSUBSimpleLookupSub* items = simple.SubTable()) {
                for (TGSUBSimpleItem* item : items->Items()) {
                    simple.SetSelectedItem(item);
                    ASSERT_EQ(simple.SelectedItem(), item);
                    // Type 14 items become "lig" lines and type 11 items "single" lines. Items of
                    // another type are selected and checked but add no line, just as the script
                    // prints nothing for kinds 2, 3 and 8.
                    if (lookup->GetLookupType() == 14) {
                        shown.insert("lig " + std::to_string(index) + " " +
                                     Utf16ToUtf8(simple.SelectionToPreviewText()) + ">" +
                                     Utf16ToUtf8(simple.GlyphOutput()->Name()));
                        ++ligatureCount;
                    } else if (lookup->GetLookupType() == 11) {
                        // One item can stand for several glyph pairs, so the list is read after
                        // the item is selected and the counter counts pairs, not items.
                        for (const TFlatListItem* pair : simple.SingleSubsList()) {
                            shown.insert("single " + std::to_string(index) + " " +
                                         Utf16ToUtf8(pair->Left->Name()) + ">" +
                                         Utf16ToUtf8(pair->Right->Name()));
                            ++singleCount;
                        }
                    }
                }
            }
        }
    }
    // Lower bounds against an empty success: if the import and the script both gave nothing, the
    // comparisons below would still hold.
    EXPECT_GT(ruleCount, 10);
    EXPECT_GT(ligatureCount, 10);
    EXPECT_GT(singleCount, 100);

    const std::vector<std::string> lines =
        testing::OracleOutputLines(testing::RunPythonScript(kGSUBOracle, {testing::kDejaVuSansPath}));
    // A multiset ignores the order of the lines, which follows dictionaries in the script and the
    // item lists here, but keeps repeats, so a ligature shown twice and read once is a failure.
    const std::multiset<std::string> expected(lines.begin(), lines.end());
    // The two sizes tell how far apart the sides are, which the lists below cannot, as they stop
    // at ten lines.
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_EQ(Missing(expected, shown), "") << "read by fontTools, not shown";
    EXPECT_EQ(Missing(shown, expected), "") << "shown, not read by fontTools";
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
