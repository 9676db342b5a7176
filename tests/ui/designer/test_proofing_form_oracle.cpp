// The shaping proof window fed by a test owner that shapes as the designer will (ApplyToRunSL), judged by
// hb-shape and fontTools on DejaVu Sans, Gentium Plus and Noto Sans Arabic:
// - at "Complete" the output line is hb-shape's (--no-positions --no-clusters; right to left reversed);
// - stepping "Lookup" from "Restart" meets hb-shape --trace's distinct GSUB buffers in order (Latin);
// - the lookup rows with an action row below them are the lookups after whose "start lookup N feature
//   'tag'" hb-shape --trace logs "replaced", "ligated", "kerned" or "attached", as (table, LookupList
//   index, tag of the feature row above): in order for Latin, as a set for Arabic, compact or not; our
//   lookup counts per table are fontTools' LookupCount, and each such lookup's type (extension unwrapped)
//   and its place in the tag's FeatureRecord are fontTools'.

#include "ui/designer/proof_window_fixture.h"

#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping_oracle_font.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <QtGui/QAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace proof_test;

// argv[1]: the font. Prints "count TABLE n" per layout table, "type TABLE i t" per lookup (extension
// unwrapped) and "feature TABLE tag i,j,..." per FeatureRecord; then for every JSON text line of stdin
// "output [..]" (hb-shape --no-positions --no-clusters), "gsub [..]" per distinct buffer of the GSUB
// stage of hb-shape --trace, "act TABLE N tag" per lookup in whose run an action is logged (in order,
// once each), and "end".
constexpr const char* kProofOracle = R"PY(
import json, re, subprocess, sys
from fontTools.ttLib import TTFont
path = sys.argv[1]
font = TTFont(path)
for tag, extension in (("GSUB", 7), ("GPOS", 9)):
    if tag not in font or font[tag].table.LookupList is None:
        continue
    table = font[tag].table
    print("count", tag, table.LookupList.LookupCount)
    for i, lookup in enumerate(table.LookupList.Lookup):
        kind = lookup.LookupType
        if kind == extension:
            kind = lookup.SubTable[0].ExtensionLookupType
        print("type", tag, i, kind)
    for record in table.FeatureList.FeatureRecord:
        print("feature", tag, record.FeatureTag, ",".join(str(i) for i in record.Feature.LookupListIndex) or "-")
for line in sys.stdin:
    if not line.strip():
        continue
    text = json.loads(line)
    shaped = subprocess.run(["hb-shape", "--no-positions", "--no-clusters", path, text],
                            capture_output=True, text=True, check=True)
    print("output", shaped.stdout.strip())
    trace = subprocess.run(["hb-shape", "--trace", "--no-positions", "--no-clusters", path, text],
                           capture_output=True, text=True, check=True)
    stage = None
    current = None
    last = None
    acts = []
    for entry in (trace.stdout + trace.stderr).splitlines():
        match = re.match(r"trace: (.*?)\tbuffer: (\[.*\])", entry)
        if not match:
            continue
        message, buffer = match.groups()
        if message.startswith("start table "):
            stage = message.split()[2]
            current = None
        if stage == "GSUB" and buffer != last:
            print("gsub", buffer)
            last = buffer
        lookup = re.match(r"start lookup (\d+) feature '(.{4})'", message)
        if lookup:
            current = (stage, int(lookup.group(1)), lookup.group(2))
        if current and re.search(r"\b(replaced|ligated|kerned|attached)\b", message) and current not in acts:
            acts.append(current)
    for act in acts:
        print("act", act[0], act[1], act[2].strip())
    print("end")
)PY";

// (table, LookupList index, feature tag)
using TLookupAct = std::tuple<std::string, int32_t, std::string>;

struct TTextVerdict {
    std::string Output;
    std::vector<std::string> GsubBuffers;
    std::vector<TLookupAct> Acts;
};

struct TFontVerdict {
    std::map<std::string, int32_t> Counts;
    std::map<std::pair<std::string, int32_t>, int32_t> Types;
    // (table, tag) -> every LookupList index of its records
    std::map<std::pair<std::string, std::string>, std::set<int32_t>> Features;
    std::vector<TTextVerdict> Texts;
};

TFontVerdict AskOracle(const char* aFont, const std::vector<std::u16string>& aTexts) {
    std::string input;
    for (const std::u16string& text : aTexts) {
        input += layout_test::JsonString(text) + "\n";
    }
    TFontVerdict verdict;
    TTextVerdict text;
    for (const std::string& line :
         qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kProofOracle, {aFont}, input))) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "count") {
            std::string table;
            int32_t count = 0;
            words >> table >> count;
            verdict.Counts[table] = count;
        } else if (kind == "type") {
            std::string table;
            int32_t index = 0;
            int32_t type = 0;
            words >> table >> index >> type;
            verdict.Types[{table, index}] = type;
        } else if (kind == "feature") {
            std::string table;
            std::string tag;
            std::string indexes;
            words >> table >> tag >> indexes;
            std::set<int32_t>& all = verdict.Features[{table, tag}];
            std::istringstream list(indexes);
            for (std::string index; std::getline(list, index, ',');) {
                if (index != "-") {
                    all.insert(std::stoi(index));
                }
            }
        } else if (kind == "output") {
            std::string buffer;
            words >> buffer;
            text.Output = buffer;
        } else if (kind == "gsub") {
            std::string buffer;
            words >> buffer;
            text.GsubBuffers.push_back(buffer);
        } else if (kind == "act") {
            TLookupAct act;
            words >> std::get<0>(act) >> std::get<1>(act) >> std::get<2>(act);
            text.Acts.push_back(act);
        } else if (kind == "end") {
            verdict.Texts.push_back(text);
            text = TTextVerdict();
        }
    }
    return verdict;
}

// "/a/b/c" reversed name by name.
std::string Reversed(const std::string& aOutput) {
    std::vector<std::string> names;
    std::istringstream parts(aOutput);
    for (std::string name; std::getline(parts, name, '/');) {
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    std::string text;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        text += "/" + *it;
    }
    return text;
}

// Our lookup code as OpenType's lookup type in its table (a contextual kind: both of its types).
std::set<int32_t> OpenTypeTypes(int32_t aKind) {
    switch (aKind) {
    case 1:
        return {1};
    case 2:
        return {2};
    case 3:
        return {4};
    case 4:
        return {6};
    case 5:
        return {7, 8};
    case 6:
        return {5};
    case 7:
        return {3};
    case 11:
        return {1};
    case 12:
        return {2};
    case 13:
        return {3};
    case 14:
        return {4};
    case 15:
        return {5, 6};
    case 17:
        return {8};
    default:
        return {};
    }
}

class ProofWindowOracle : public qm::testing::TTempHomeFolderTest {
protected:
    // The table and LookupList index of our lookup (its place among the lookups of its table).
    static std::pair<std::string, int32_t> LookupListIndex(TOpenTypeFeatureSet& aSet,
                                                           const TAbstractFeatureSetLookup* aLookup) {
        int32_t index = 0;
        for (const TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
            if (lookup == aLookup) {
                return {aLookup->IsGSUB() ? "GSUB" : "GPOS", index};
            }
            if (lookup->IsGSUB() == aLookup->IsGSUB()) {
                ++index;
            }
        }
        return {"?", -1};
    }
    static int32_t LookupCount(TOpenTypeFeatureSet& aSet, bool aGSUB) {
        int32_t count = 0;
        for (const TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
            count += lookup->IsGSUB() == aGSUB && (lookup->IsGSUB() || lookup->IsGPOS()) ? 1 : 0;
        }
        return count;
    }
    // The lookup rows (outermost: not under another lookup row) with an action row below them, in tree
    // order, as (table, index, tag of the feature row above).
    static std::vector<TLookupAct>
    ActingLookups(TOpenTypeFeatureSet& aSet, const TProofTree& aTree,
                  std::vector<const TAbstractFeatureSetLookup*>* aLookups = nullptr) {
        std::vector<TLookupAct> acts;
        for (int32_t node = 0; node < aTree.Count(); ++node) {
            const auto* lookup = dynamic_cast<const TOTLFDebugLookup*>(aTree.Item(node));
            if (lookup == nullptr) {
                continue;
            }
            bool nested = false;
            std::string tag = "?";
            for (int32_t up = aTree.Node(node).Parent; up >= 0; up = aTree.Node(up).Parent) {
                nested = nested || dynamic_cast<const TOTLFDebugLookup*>(aTree.Item(up)) != nullptr;
                if (const auto* feature = dynamic_cast<const TOTLFDebugFeature*>(aTree.Item(up));
                    feature != nullptr && tag == "?") {
                    const TOpenTypeFeature* f = feature->TargetFeature() != nullptr
                                                    ? feature->TargetFeature()
                                                    : feature->SourceFeature();
                    if (f != nullptr) {
                        tag = Utf16ToUtf8(FeatureTagToTrimmedString(f->Tag().Signature));
                    }
                }
            }
            if (nested) {
                continue;
            }
            // An action row in the subtree: the rows after it up to its next sibling's.
            bool acting = false;
            for (int32_t below = node + 1; below < aTree.Count() && !acting; ++below) {
                int32_t up = aTree.Node(below).Parent;
                while (up > node) {
                    up = aTree.Node(up).Parent;
                }
                if (up != node) {
                    break;
                }
                acting = ProofItemIsOfKind(aTree.Item(below), TProofStepKind::pskAction);
            }
            if (acting) {
                const auto [table, index] = LookupListIndex(aSet, lookup->Lookup());
                acts.emplace_back(table, index, tag);
                if (aLookups != nullptr) {
                    aLookups->push_back(lookup->Lookup());
                }
            }
        }
        return acts;
    }

    void Judge(const char* aFont, uint32_t aScript, const std::vector<std::u16string>& aTexts, bool aLatin) {
        const TFontVerdict verdict = AskOracle(aFont, aTexts);
        ASSERT_EQ(verdict.Texts.size(), aTexts.size()) << aFont;
        TProofOwner owner(aFont, aScript);
        ASSERT_TRUE(owner.Loaded()) << aFont;
        ASSERT_TRUE(owner.ScriptFound()) << aFont;
        TOpenTypeFeatureSet& set = *owner.Font().FeatureSet();
        EXPECT_EQ(LookupCount(set, true), verdict.Counts.count("GSUB") ? verdict.Counts.at("GSUB") : 0)
            << aFont;
        EXPECT_EQ(LookupCount(set, false), verdict.Counts.count("GPOS") ? verdict.Counts.at("GPOS") : 0)
            << aFont;
        owner.Form->show();
        for (size_t k = 0; k < aTexts.size(); ++k) {
            const std::string label = std::string(aFont) + " " + Utf16ToUtf8(aTexts[k]);
            const TTextVerdict& expected = verdict.Texts[k];
            const std::string harfBuzz = TProofOwner::OutputOf(expected.Output);
            // Every text here is changed by some lookup, and by GSUB.
            ASSERT_FALSE(expected.Acts.empty()) << label;
            ASSERT_FALSE(harfBuzz.empty()) << label;
            ASSERT_GE(expected.GsubBuffers.size(), 2u) << label;
            for (const bool compact : {false, true}) {
                SCOPED_TRACE(label + (compact ? " (compact)" : ""));
                owner.Form->acCompact->setChecked(compact);
                owner.SetText(aTexts[k]);
                owner.Form->acComplete->trigger();
                EXPECT_EQ(owner.Output(), aLatin ? harfBuzz : Reversed(harfBuzz));

                std::vector<const TAbstractFeatureSetLookup*> lookups;
                std::vector<TLookupAct> acts = ActingLookups(set, owner.Form->Tree(), &lookups);
                if (aLatin) {
                    EXPECT_EQ(acts, expected.Acts);
                } else {
                    EXPECT_EQ(std::set<TLookupAct>(acts.begin(), acts.end()),
                              std::set<TLookupAct>(expected.Acts.begin(), expected.Acts.end()));
                }
                for (size_t i = 0; i < acts.size(); ++i) {
                    const auto& [table, index, tag] = acts[i];
                    const auto type = verdict.Types.find({table, index});
                    ASSERT_NE(type, verdict.Types.end()) << table << " " << index;
                    EXPECT_EQ(OpenTypeTypes(lookups[i]->GetLookupType()).count(type->second), 1u)
                        << table << " " << index << " kind " << lookups[i]->GetLookupType();
                    const auto feature = verdict.Features.find({table, tag});
                    ASSERT_NE(feature, verdict.Features.end()) << table << " " << tag;
                    EXPECT_EQ(feature->second.count(index), 1u) << table << " " << index << " " << tag;
                }

                if (aLatin) {
                    // "Restart", then "Lookup" until the shaping runs to the end: the distinct outputs.
                    owner.Form->acRestart->trigger();
                    std::vector<std::string> outputs{owner.Output()};
                    for (int32_t step = 0; step < 1000 && owner.Form->Tree().BreakpointNode() >= 0; ++step) {
                        owner.Form->acNextLookup->trigger();
                        if (owner.Output() != outputs.back()) {
                            outputs.push_back(owner.Output());
                        }
                    }
                    EXPECT_LT(owner.Form->Tree().BreakpointNode(), 0);
                    std::vector<std::string> buffers;
                    for (const std::string& buffer : expected.GsubBuffers) {
                        buffers.push_back(TProofOwner::OutputOf(buffer));
                    }
                    EXPECT_EQ(outputs, buffers);
                }
            }
        }
    }
};

TEST_F(ProofWindowOracle, DejaVuSansLatin) {
    Judge(kDejaVuSans, ScriptTag("latn"), {u"AVAT office", u"fi"}, true);
}

TEST_F(ProofWindowOracle, GentiumPlusLatin) {
    Judge(kGentiumPlus, ScriptTag("latn"), {u"AVAT office", u"fi"}, true);
}

TEST_F(ProofWindowOracle, NotoSansArabic) {
    Judge(kNotoSansArabic, ScriptTag("arab"),
          {u"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647", u"\u0628\u0650\u0633\u0652\u0645\u0650"}, false);
}

// The two lookups the issue names: DejaVu Sans' "fi" acts in GSUB 18 alone; "بِسْمِ" in GSUB 6, 5, 4
// and GPOS 3.
TEST_F(ProofWindowOracle, NamedLookups) {
    {
        TProofOwner owner(kDejaVuSans, ScriptTag("latn"));
        ASSERT_TRUE(owner.Loaded());
        owner.Form->show();
        owner.SetText(u"fi");
        EXPECT_EQ(ActingLookups(*owner.Font().FeatureSet(), owner.Form->Tree()),
                  (std::vector<TLookupAct>{{"GSUB", 18, "liga"}}));
    }
    TProofOwner owner(kNotoSansArabic, ScriptTag("arab"));
    ASSERT_TRUE(owner.Loaded());
    owner.Form->show();
    owner.SetText(u"\u0628\u0650\u0633\u0652\u0645\u0650");
    const std::vector<TLookupAct> acts = ActingLookups(*owner.Font().FeatureSet(), owner.Form->Tree());
    EXPECT_EQ(std::set<TLookupAct>(acts.begin(), acts.end()),
              (std::set<TLookupAct>{
                  {"GSUB", 6, "fina"}, {"GSUB", 5, "medi"}, {"GSUB", 4, "init"}, {"GPOS", 3, "mark"}}));
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
