// The usage analysis of imported fonts against fontTools' reading of their GSUB and GPOS tables: the
// lookups each feature tag switches on per language system, and the lookups that rules call.

#include "languages/writers/fea_usage.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "layout/model/context_lookup_base.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Per table, per language system and feature tag, the lookups switched on; then the lookups that
// context and chaining context rules call.
constexpr const char* kUsageOracle = R"PY(
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
lines = []
for name in ("GSUB", "GPOS"):
    if name not in font:
        continue
    table = font[name].table
    features = table.FeatureList.FeatureRecord if table.FeatureList else []
    for srec in (table.ScriptList.ScriptRecord if table.ScriptList else []):
        systems = []
        if srec.Script.DefaultLangSys is not None:
            systems.append(("dflt", srec.Script.DefaultLangSys))
        for lrec in srec.Script.LangSysRecord:
            systems.append((lrec.LangSysTag.rstrip(), lrec.LangSys))
        for lang, ls in systems:
            indices = list(ls.FeatureIndex)
            if ls.ReqFeatureIndex != 0xFFFF:
                indices.append(ls.ReqFeatureIndex)
            byTag = {}
            for i in indices:
                rec = features[i]
                byTag.setdefault(rec.FeatureTag, set()).update(rec.Feature.LookupListIndex)
            for tag, lookups in byTag.items():
                if tag == "aalt" or not lookups:
                    continue
                lines.append("%s %s/%s %s: %s" % (name, srec.ScriptTag.rstrip(), lang, tag,
                                                  " ".join(str(i) for i in sorted(lookups))))
    called = set()
    for lookup in (table.LookupList.Lookup if table.LookupList else []):
        for sub in lookup.SubTable:
            if lookup.LookupType == (7 if name == "GSUB" else 9):
                sub = sub.ExtSubTable
            for attr in ("SubstLookupRecord", "PosLookupRecord"):
                for rec in getattr(sub, attr, None) or []:
                    called.add(rec.LookupListIndex)
            for sets in ("SubRuleSet", "SubClassSet", "ChainSubRuleSet", "ChainSubClassSet",
                         "PosRuleSet", "PosClassSet", "ChainPosRuleSet", "ChainPosClassSet"):
                for rs in getattr(sub, sets, None) or []:
                    if rs is None:
                        continue
                    for rule in (getattr(rs, "SubRule", None) or getattr(rs, "SubClassRule", None) or
                                 getattr(rs, "ChainSubRule", None) or getattr(rs, "ChainSubClassRule", None) or
                                 getattr(rs, "PosRule", None) or getattr(rs, "PosClassRule", None) or
                                 getattr(rs, "ChainPosRule", None) or getattr(rs, "ChainPosClassRule", None) or []):
                        for attr in ("SubstLookupRecord", "PosLookupRecord"):
                            for rec in getattr(rule, attr, None) or []:
                                called.add(rec.LookupListIndex)
    lines.append("%s called: %s" % (name, " ".join(str(i) for i in sorted(called))))
for line in sorted(lines):
    print(line)
)PY";

// The text has to match what the Python script prints. Trailing spaces are dropped as its rstrip()
// does for scripts and languages, and zero becomes the "dflt" that it writes for a script's
// default language system.
std::string TagText(uint32_t aTag) {
    if (aTag == 0) {
        return "dflt";
    }
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += static_cast<char>(aTag >> (8 * i) & 0xFF);
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

class FeaUsageOracle : public ::testing::TestWithParam<const char*> {};

// Works in three steps on one imported font: compare the lookups per language system with
// fontTools, check that rule-called lookups are global, then walk the definitions in writing order
// and check that order.
TEST_P(FeaUsageOracle, LookupsPerLanguageSystemAndGlobalOrder) {
    const std::string path = GetParam();
    // A font that is not installed skips its case instead of failing it, so the suite also runs on
    // machines without these fonts.
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is missing";
    }
    TFontContainer font;
    TOpenTypeImporter importer(&font);
    importer.ImportFromFile(Utf8ToUtf16(path));
    // The set is reached through the font, so the font must stay alive as long as the analysis and
    // the lookup pointers below are in use.
    TOpenTypeFeatureSet* set = font.FeatureSet();
    TFEAUsageAnalysis analysis;
    analysis.PrepareUsage(set);

    // The lookup's table and index in it: the model keeps each table's lookups in their order.
    std::unordered_map<const TAbstractFeatureSetLookup*, std::pair<int, int>> place;
    int counts[2] = {0, 0};
    for (const TAbstractFeatureSetLookup* lookup : *set->Lookups()) {
        const int table = lookup->IsGPOS() ? 1 : 0;
        // Each table has its own counter: lookups in the order GSUB, GSUB, GPOS get the places
        // (0,0), (0,1) and (1,0). These are the indices that fontTools reports, whereas Id234
        // counts on across both tables.
        place[lookup] = {table, counts[table]++};
    }
    const char* tableNames[2] = {"GSUB", "GPOS"};

    // What the text gives each language system: the mutual lookups (named again or not), the
    // script's default lookups when the language includes them, and its own.
    std::set<std::string> ours;
    for (const TFeatureUsage* usage : analysis.FeaturesAll()) {
        const std::string tag = TagText(usage->Feature().Signature);
        // The analysis picks the mutual lookups of aalt by a different rule, so the tag is left
        // out here and in the Python script alike.
        if (tag == "aalt") {
            continue;
        }
        // Default entries are collected in a pass of their own, so the next loop can find a
        // script's default wherever it stands in the list.
        std::map<uint32_t, const TScriptLanguageUsage*> defaults;
        for (const TScriptLanguageUsage* entry : usage->UsageList()) {
            if (entry->IsDefault()) {
                defaults[entry->Script()] = entry;
            }
        }
        for (const TScriptLanguageUsage* entry : usage->UsageList()) {
            // A set per table removes duplicates, as when a mutual lookup is named again, and
            // sorts the indices ascending as the script does.
            std::set<int> lookups[2];
            const auto add = [&](const TLookupList& aList) {
                for (const TAbstractFeatureSetLookup* lookup : aList) {
                    lookups[place[lookup].first].insert(place[lookup].second);
                }
            };
            add(usage->MutualLookups());
            add(entry->Lookups());
            const auto defaultEntry = defaults.find(entry->Script());
            // Three conditions must hold: the entry is not itself the default, it does not exclude
            // the defaults, and its script has a default entry at all. Otherwise the language has
            // only the mutual lookups and its own.
            if (!entry->IsDefault() && entry->IncludeDefault() && defaultEntry != defaults.end()) {
                add(defaultEntry->second->Lookups());
            }
            // One feature tag can have lookups in both tables, so an entry gives up to two lines.
            // An empty table gives none, just as the script skips features without lookups.
            for (int table = 0; table < 2; ++table) {
                if (lookups[table].empty()) {
                    continue;
                }
                // The line must equal the script's output character for character, in the form
                // "GSUB latn/TRK liga: 0 4".
                std::string line = std::string(tableNames[table]) + " " + TagText(entry->Script()) + "/" +
                                   TagText(entry->Language()) + " " + tag + ":";
                for (int i : lookups[table]) {
                    line += " " + std::to_string(i);
                }
                ours.insert(line);
            }
        }
    }
    std::set<std::string> theirs;
    std::vector<std::string> called[2];
    for (const std::string& line :
         qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kUsageOracle, {path}))) {
        const size_t at = line.find(" called:");
        if (at != std::string::npos) {
            // The marker " called:" is 8 characters long, so the rest of the line is just the list
            // of indices, which may be empty.
            called[line.starts_with("GPOS") ? 1 : 0].push_back(line.substr(at + 8));
        } else {
            theirs.insert(line);
        }
    }
    // Two empty sets would compare equal and prove nothing, so the script has to have reported
    // some features.
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);

    // Every lookup that a context rule calls is global.
    std::unordered_map<int, const TAbstractFeatureSetLookup*> byPlace[2];
    // Turns the map around, from table and index back to the lookup, because the script names
    // called lookups by index.
    for (const auto& [lookup, where] : place) {
        byPlace[where.first][where.second] = lookup;
    }
    for (int table = 0; table < 2; ++table) {
        for (const std::string& list : called[table]) {
            std::istringstream in(list);
            // Extraction skips the blanks between numbers and fails at the end of the text, which
            // ends the loop; an empty list gives no round.
            for (int index; in >> index;) {
                EXPECT_TRUE(analysis.IsGlobal(byPlace[table][index])) << tableNames[table] << " " << index;
            }
        }
    }

    // The document defines the lookups that features use in list order per table: the global section,
    // then those written in place, feature by feature. Every lookup a rule calls is defined before the
    // caller (its original, or its copy where CallsCopy says so).
    std::unordered_set<const TAbstractFeatureSetLookup*> defined;
    // Kept apart from the originals, because a copy does not satisfy a call meant for the
    // original, nor the other way round.
    std::unordered_set<const TAbstractFeatureSetLookup*> copies;
    // One running maximum per table, since the two tables are ordered independently. It starts at
    // -1 so that a lookup with id 0 passes the strict comparison.
    int32_t last[2] = {-1, -1};
    // Must run before the caller itself is recorded, so that it sees only what was defined
    // earlier. The copy flag is passed on because a copy and its original may need different
    // targets for the same call.
    const auto checkCalls = [&](TAbstractFeatureSetLookup* aLookup, bool aIsCopy) {
        TLookupList calls;
        aLookup->GetUsedLookups(&calls, 2);
        for (const TAbstractFeatureSetLookup* callee : calls) {
            if (!analysis.IsGlobal(callee)) {
                continue;
            }
            const bool ok = analysis.CallsCopy(aLookup, aIsCopy, callee) ? copies.contains(callee)
                                                                         : defined.contains(callee);
            EXPECT_TRUE(ok) << aLookup->Id234() << " calls " << callee->Id234();
        }
    };
    // Gathers the lookups that features name. Only these have to rise in list order; a lookup
    // called solely by rules, or not used at all, may stand anywhere in the global section.
    std::unordered_set<const TAbstractFeatureSetLookup*> used;
    for (const TFeatureUsage* usage : analysis.FeaturesAll()) {
        if (TagText(usage->Feature().Signature) == "aalt") {
            continue;
        }
        used.insert(usage->MutualLookups().begin(), usage->MutualLookups().end());
        for (const TScriptLanguageUsage* entry : usage->UsageList()) {
            used.insert(entry->Lookups().begin(), entry->Lookups().end());
        }
    }
    const auto define = [&](TAbstractFeatureSetLookup* aLookup) {
        if (used.contains(aLookup)) {
            const int table = place[aLookup].first;
            // The comparison is strict, so a used lookup defined a second time fails here as well
            // as one that comes too late.
            EXPECT_GT(aLookup->Id234(), last[table]) << "defined out of list order";
            last[table] = aLookup->Id234();
        }
        defined.insert(aLookup);
    };
    for (const TGlobalLookupEntry& entry : analysis.GlobalSection()) {
        checkCalls(entry.Lookup, entry.IsCopy);
        // A copy is not checked for list order and does not count as a definition of the original,
        // which needs an entry of its own.
        if (entry.IsCopy) {
            copies.insert(entry.Lookup);
        } else {
            define(entry.Lookup);
        }
    }
    // At this point only originals from the global section have been recorded. Equal counts show
    // that the section defines as many different lookups as the analysis calls global, with copies
    // coming on top.
    EXPECT_EQ(defined.size(), static_cast<size_t>(analysis.GlobalLookups().Count()));
    // Continues after the global section in writing order: feature by feature, first the mutual
    // lookups and then the entries. The maxima and the defined set carry over, so a lookup written
    // in place must also follow the global ones of its table.
    for (const TFeatureUsage* usage : analysis.FeaturesAll()) {
        if (TagText(usage->Feature().Signature) == "aalt") {
            continue;
        }
        const auto walk = [&](const TLookupList& aList) {
            for (TAbstractFeatureSetLookup* lookup : aList) {
                // Global lookups were already defined in the section and are only referred to
                // here.
                if (!analysis.IsGlobal(lookup)) {
                    checkCalls(lookup, false);
                    define(lookup);
                }
            }
        };
        walk(usage->MutualLookups());
        for (const TScriptLanguageUsage* entry : usage->UsageList()) {
            walk(entry->Lookups());
        }
    }
}

// Runs the test once per path. The paths are absolute locations of installed system fonts, so
// which cases really run depends on the machine.
INSTANTIATE_TEST_SUITE_P(Fonts, FeaUsageOracle,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"));

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
