#pragma once
// The hb-shape oracles of the designer's tests: the trace of a text (what hb-shape --trace applies, its
// GSUB buffers and its output) with fontTools' lookup types and FeatureRecords, and the names and advances
// of a shaped text; and the lookups that acted in a proof window's rows, in the same terms.

#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/feature_tags.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/shaping/run/otlf_debug_nodes.h"
#include "layout/shaping_oracle_font.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"
#include "ui/designer/proof/proof_tree.h"

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qm::proof_test {

// argv[1]: the font. Prints "count TABLE n" per layout table, "type TABLE i t" per lookup (extension
// unwrapped) and "feature TABLE tag i,j,..." per FeatureRecord; then for every JSON text line of stdin
// "output [..]" (hb-shape --no-positions --no-clusters), "gsub [..]" per distinct buffer of the GSUB
// stage of hb-shape --trace, "act TABLE N tag" per lookup in whose run an action is logged (in order,
// once each), and "end".
inline constexpr const char* kProofOracle = R"PY(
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

inline TFontVerdict AskOracle(const char* aFont, const std::vector<std::u16string>& aTexts) {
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
inline std::string Reversed(const std::string& aOutput) {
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

// The table and LookupList index of our lookup (its place among the lookups of its table).
inline std::pair<std::string, int32_t> LookupListIndex(TOpenTypeFeatureSet& aSet,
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
inline int32_t LookupCount(TOpenTypeFeatureSet& aSet, bool aGSUB) {
    int32_t count = 0;
    for (const TAbstractFeatureSetLookup* lookup : *aSet.Lookups()) {
        count += lookup->IsGSUB() == aGSUB && (lookup->IsGSUB() || lookup->IsGPOS()) ? 1 : 0;
    }
    return count;
}
// The lookup rows (outermost: not under another lookup row) with an action row below them, in tree
// order, as (table, index, tag of the feature row above).
inline std::vector<TLookupAct>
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
                const TOpenTypeFeature* f =
                    feature->TargetFeature() != nullptr ? feature->TargetFeature() : feature->SourceFeature();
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

// argv[1]: the font, argv[2]: the text, argv[3]: hb-shape's variations ("" for none). Prints one "name
// advance" line per glyph of hb-shape's output (default features).
inline constexpr const char* kHarfBuzzGlyphs = R"PY(
import json, subprocess, sys
command = ["/usr/bin/hb-shape", "--output-format=json", sys.argv[1], sys.argv[2]]
if sys.argv[3]:
    command.insert(1, "--variations=" + sys.argv[3])
shaped = subprocess.run(command, capture_output=True, text=True, check=True)
for glyph in json.loads(shaped.stdout):
    print(glyph["g"], glyph["ax"])
)PY";

struct THarfBuzzGlyph {
    std::string Name;
    int32_t Advance = 0;
};

inline std::vector<THarfBuzzGlyph> HarfBuzzGlyphs(const char* aFont, const std::string& aText,
                                                  const std::string& aVariations) {
    std::vector<THarfBuzzGlyph> glyphs;
    for (const std::string& line : qm::testing::OracleOutputLines(
             qm::testing::RunPythonScript(kHarfBuzzGlyphs, {aFont, aText, aVariations}))) {
        std::istringstream words(line);
        THarfBuzzGlyph glyph;
        words >> glyph.Name >> glyph.Advance;
        glyphs.push_back(glyph);
    }
    return glyphs;
}

} // namespace qm::proof_test
