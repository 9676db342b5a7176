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
#include "ui/designer/shaping_oracles.h"

#include "support/temp_folder.h"

#include <QtGui/QAction>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace proof_test;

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
