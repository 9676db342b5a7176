// Substitution subtables built in the model, written alone and framed as the one lookup of a GSUB in a
// font of the test glyphs: hb-shape substitutes the run as our preview does. The cases are the ones
// where the written form has to follow the model rather than the plain reading of the items: classes of
// unequal size, class items broken per input glyph, alternates per input glyph, ligature combinations,
// deletions, the first item for a glyph winning, and reverse rules with and without context.

#include "layout/gsub_test_font.h"

#include "layout/model/context_rules.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_subtable.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "support/stream_test_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using namespace qm;
using namespace qm::gsub_test;
using Names = std::vector<std::u16string>;

// argv: lookup type, feature value, the font's glyph names and the run's glyph names (comma separated);
// stdin: the subtables in hex. Glyph i is mapped to U+E000 + i; hb-shape's glyph names are printed.
constexpr const char* kOneLookupGsubScript = R"(
import json, os, struct, subprocess, sys, tempfile
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable
kind, value = int(sys.argv[1]), int(sys.argv[2])
names = sys.argv[3].split(',')
run = sys.argv[4].split(',')
subtables = [bytes.fromhex(h) for h in sys.stdin.read().split()]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0xE000 + i: n for i, n in enumerate(names) if i > 0})
pen = TTGlyphPen(None)
fb.setupGlyf({n: pen.glyph() for n in names})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'GsubLone', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
def u16(*v): return b''.join(struct.pack('>H', x) for x in v)
script = u16(4, 0) + u16(0, 0xFFFF, 1, 0)
scriptList = u16(1) + b'DFLT' + u16(8) + script
featureList = u16(1) + b'test' + u16(8) + u16(0, 1, 0)
lookup = u16(kind, 0, len(subtables))
at = 6 + 2 * len(subtables)
for s in subtables:
    lookup += u16(at)
    at += len(s)
lookup += b''.join(subtables)
lookupList = u16(1, 4) + lookup
head = struct.pack('>IHHH', 0x00010000, 10, 10 + len(scriptList), 10 + len(scriptList) + len(featureList))
gsub = DefaultTable('GSUB')
gsub.data = head + scriptList + featureList + lookupList
fb.font['GSUB'] = gsub
path = os.path.join(tempfile.mkdtemp(), 'lone.ttf')
fb.save(path)
text = ''.join(chr(0xE000 + names.index(n)) for n in run)
out = subprocess.run(['hb-shape', path, '--features=test=%d' % value, '--output-format=json',
                      '--text=' + text], capture_output=True, text=True, check=True).stdout
os.remove(path)
for g in json.loads(out):
    print(g['g'])
)";

// The comma goes in only once some text is there, so {a, b} gives "a,b" and an empty list gives an
// empty string. A name must not contain a comma itself, because the script splits its arguments
// there.
std::string Utf8List(const Names& aNames) {
    std::string text;
    for (const std::u16string& name : aNames) {
        text += (text.empty() ? "" : ",") + Utf16ToUtf8(name);
    }
    return text;
}

// hb-shape's glyphs for the run, with our subtable of that lookup type framed alone.
Names HarfBuzzShapes(int32_t aType, int32_t aAlternateIndex, TAbstractFeatureSetLookupSub* aSub,
                     const Names& aRun) {
    // Write puts out the subtable in its present state, so the caller has to run the matching
    // preparation first. The bytes hold glyph ids, not names; they fit the script's font because
    // it takes its glyph order from the same GSUBTestGlyphNames list.
    const std::string hex = qm::testing::HexText(TGSUBTestFont::Write(aSub));
    // Our alternate index counts from 0, while HarfBuzz takes 0 as "feature off" and 1 as the
    // first alternate. Index 1 therefore goes out as test=2.
    const std::vector<std::string> lines = qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kOneLookupGsubScript,
                                     {std::to_string(aType), std::to_string(aAlternateIndex + 1),
                                      Utf8List(GSUBTestGlyphNames()), Utf8List(aRun)},
                                     hex));
    Names result;
    // Each line is one glyph of the shaped run, in order. A deleted glyph prints no line, so the
    // result can be shorter than the run, and a multiple substitution can make it longer.
    for (const std::string& line : lines) {
        result.push_back(Utf8ToUtf16(line));
    }
    return result;
}

// The outer level lists the positions and the inner one the glyphs of a position: {{a, b}} is one
// position that accepts a or b, {{a}, {b}} is the sequence a b. An empty Output means deletion.
struct TItem {
    TPositions Input;
    TPositions Output;
};

// Type serves both sides: it picks the model's lookup class and is also the lookup type the script
// writes in front of the subtable, so the two cannot drift apart.
struct TLoneCase {
    const char* Name;
    int32_t Type;
    // Order matters: when two items take the same input, the earlier one must win on both sides.
    std::vector<TItem> Items;
    Names Run;
    // Counts from 0 and may lie outside the set: 4 with the three alternates x, y, z asks HarfBuzz
    // for the fifth.
    int32_t AlternateIndex;
};

// Covers types 1 to 4 only. Anything that is not 1, 2 or 3 becomes a ligature lookup, so a case of
// another kind needs its own branch here first.
TFeatureSetLookupClass SimpleLookupClass(int32_t aType) {
    switch (aType) {
    case 1:
        return &TGSUBSingleLookup::Create;
    case 2:
        return &TGSUBMultipleLookup::Create;
    case 3:
        return &TGSUBAlternateLookup::Create;
    default:
        return &TGSUBLigatureLookup::Create;
    }
}

// No expected glyphs are listed, as HarfBuzz's result is the reference. A new case needs only its
// items, a run and an index, and the run should include a glyph that no item covers if untouched
// glyphs matter to it.
TEST(GSUBLoneLookupOracle, HarfBuzzSubstitutesTheWrittenSubtableAsThePreviewDoes) {
    const TLoneCase cases[] = {
        {"single classes of unequal size",
         1,
         {{{{u"a", u"b", u"c", u"d", u"e"}}, {{u"x", u"y", u"z"}}}},
         {u"a", u"b", u"c", u"e", u"f", u"d"},
         0},
        {"single first item wins",
         1,
         {{{{u"a"}}, {{u"x"}}}, {{{u"a"}}, {{u"y"}}}, {{{u"b", u"c"}}, {{u"b.1", u"c.1"}}}},
         {u"a", u"c", u"d", u"b"},
         0},
        {"multiple varying class",
         2,
         {{{{u"a", u"b", u"c"}}, {{u"x"}, {u"a.1", u"b.1", u"c.1"}}}},
         {u"b", u"c", u"a"},
         0},
        {"multiple fixed outputs for a class",
         2,
         {{{{u"a", u"b", u"c"}}, {{u"x"}, {u"y"}}}},
         {u"b", u"c", u"d"},
         0},
        {"multiple shorter output class",
         2,
         {{{{u"a", u"b", u"c"}}, {{u"a.1", u"b.1"}}}},
         {u"b", u"c", u"a"},
         0},
        {"multiple deletion", 2, {{{{u"a", u"b", u"c"}}, {}}}, {u"x", u"c", u"a", u"a", u"d"}, 0},
        {"multiple first item wins",
         2,
         {{{{u"a"}}, {{u"x"}, {u"y"}}}, {{{u"a"}}, {{u"y"}}}},
         {u"a", u"b"},
         0},
        {"alternates per input glyph, first",
         3,
         {{{{u"a", u"b"}}, {{u"a.1", u"b.1"}, {u"a.2", u"b.2"}}}},
         {u"a", u"b", u"c"},
         0},
        {"alternates per input glyph, second",
         3,
         {{{{u"a", u"b"}}, {{u"a.1", u"b.1"}, {u"a.2", u"b.2"}}}},
         {u"b", u"a"},
         1},
        {"one alternate for every input", 3, {{{{u"a", u"b"}}, {{u"x"}}}}, {u"a", u"b"}, 0},
        {"alternate index beyond the set", 3, {{{{u"a"}}, {{u"x"}, {u"y"}, {u"z"}}}}, {u"a"}, 4},
        {"longer ligatures first",
         4,
         {{{{u"f"}, {u"i"}}, {{u"f_i"}}},
          {{{u"f"}, {u"f"}}, {{u"f_f"}}},
          {{{u"f"}, {u"f"}, {u"i"}}, {{u"f_f_i"}}}},
         {u"f", u"f", u"i", u"f", u"i", u"f", u"f"},
         0},
        {"ligature combinations",
         4,
         {{{{u"f", u"F"}, {u"i", u"I"}}, {{u"f_i", u"f_I", u"F_i", u"F_I"}}}},
         {u"F", u"I", u"f", u"I", u"F", u"i", u"f", u"i"},
         0},
        {"ligature combinations with too few glyphs",
         4,
         {{{{u"f", u"F"}, {u"i", u"I"}}, {{u"f_i", u"f_I"}}}},
         {u"F", u"I", u"f", u"I"},
         0},
    };
    for (const TLoneCase& test : cases) {
        // A new font for each case keeps the lookups and classes of one case out of the next.
        TGSUBTestFont font;
        TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(SimpleLookupClass(test.Type));
        // The cast is unchecked. It relies on SimpleLookupClass returning only the four kinds
        // whose subtables share this base and its item list.
        auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
        for (const TItem& item : test.Items) {
            font.AddItem(sub->Items(), item.Input, item.Output);
        }
        // Sorting moves longer inputs to the front and marks later duplicates. The case that lists
        // f i and f f before f f i depends on it: otherwise a shorter ligature would stand ahead
        // of the long one.
        sub->SortItems();
        // The preview comes from the sorted model before the preparation, and HarfBuzz sees the
        // bytes written after it. The comparison thus also covers whatever the preparation does to
        // the items.
        const Names ours = font.Shape(lookup, test.Run, test.AlternateIndex);
        sub->PrepareForFontSave();
        EXPECT_EQ(HarfBuzzShapes(test.Type, test.AlternateIndex, sub, test.Run), ours) << test.Name;
    }
}

TEST(GSUBLoneLookupOracle, HarfBuzzAppliesWrittenReverseRulesAsThePreviewDoes) {
    struct TReverseCase {
        const char* Name;
        std::vector<TItem> Items;
        Names BackTrack;
        Names Run;
    };
    // In the second case x a b x b must become x a.1 b x b.1: the first b follows a, not x, and
    // stays. Without context each a and b changes, so a c b a becomes a.1 c b.1 a.1.
    const TReverseCase cases[] = {
        {"no context", {{{{u"a", u"b"}}, {{u"a.1", u"b.1"}}}}, {}, {u"a", u"c", u"b", u"a"}},
        {"after x", {{{{u"a", u"b"}}, {{u"a.1", u"b.1"}}}}, {u"x"}, {u"x", u"a", u"b", u"x", u"b"}},
    };
    for (const TReverseCase& test : cases) {
        TGSUBTestFont font;
        TAbstractFeatureSetLookup* lookup = font.Set->AddLookup(&TGSUBRevChainingContextLookup::Create);
        auto* sub = static_cast<TGSUBRevChainingContextLookupSub*>(lookup->AddSubTable());
        // The rule holds no glyph pairs itself; they sit in a single substitution lookup that it
        // refers to. That helper lookup is never framed for HarfBuzz, so the pairs have to reach
        // the written reverse subtable through PrepareForExport.
        TAbstractFeatureSetLookup* single = font.Set->AddLookup(&TGSUBSingleLookup::Create);
        auto* singleSub = static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable());
        for (const TItem& item : test.Items) {
            font.AddItem(singleSub->Items(), item.Input, item.Output);
        }
        sub->Rule().SubstTables().Add(single, -1);
        // Each name becomes a backtrack position of its own, not a member of one shared class.
        for (const std::u16string& glyph : test.BackTrack) {
            sub->Rule().BackTrack().Add(font.S(glyph));
        }
        const Names ours = font.Shape(lookup, test.Run);
        // Has to stand between the preview and the writing: it gathers the pairs from the rule's
        // substitution tables into the subtable that Write puts out.
        sub->PrepareForExport();
        // Type 8 is reverse chaining single substitution. Index 0 becomes feature value 1, which
        // simply switches the feature on.
        EXPECT_EQ(HarfBuzzShapes(8, 0, sub, test.Run), ours) << test.Name;
    }
}

} // namespace
} // namespace QM_UNITY_ID
