// fontTools judges the Scripts view of fonts opened as the program opens them: its scripts, the language
// systems of each script and the features of each language system (as multisets), each feature with the
// lookup kinds of its lookups, against the ScriptList and FeatureList of GSUB and GPOS.

#include "ui/designer/featuresettree/feature_tree.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Builds the feature tree of three installed font files and compares its Scripts branch, as sorted
// text lines, with the lines a Python script prints for the same file. The test loads each font
// through a font manager, rebuilds a tree from its feature set and has the branch flattened by
// walking script, language system, feature and lookup rows. Both sides must use exactly the same
// line format, because they are compared as plain strings. Two set differences then name the lines
// the tree lacks and those it has beyond the script's.
const std::filesystem::path kTreeOracle = std::filesystem::path(QM_TEST_DATA).parent_path() / "ui" /
                                          "designer" / "featuresettree" / "feature_tree_oracle.py";

// The Scripts view's lines in the oracle's form: "S script", "L script|language", "F
// script|language|feature|kinds".
std::vector<std::string> ScriptsViewLines(TVirtualKerningFeatureTree& aTree) {
    std::vector<std::string> lines;
    // The Scripts view is taken by position, as the root's first child, and the caption check in
    // the test relies on the same position.
    TFeatureTreeNode* view = aTree.Nodes().Root()->Child(0);
    for (int32_t s = 0; s < view->ChildCount(); ++s) {
        TFeatureTreeNode* scriptNode = view->Child(s);
        auto* script = dynamic_cast<TScriptNodeData*>(scriptNode->Data());
        const std::string scriptTag = Utf16ToUtf8(script->fScript->Tag().ToString());
        lines.push_back("S " + scriptTag);
        for (int32_t l = 0; l < scriptNode->ChildCount(); ++l) {
            TFeatureTreeNode* languageNode = scriptNode->Child(l);
            auto* language = dynamic_cast<TLanguageNodeData*>(languageNode->Data());
            // The default language system gets a fixed word instead of a tag, and the Python
            // script has to print the same word for the lines to match.
            const std::string languageTag = language->fLanguage->IsDefault()
                                                ? "<default>"
                                                : Utf16ToUtf8(language->fLanguage->Tag().ToWideString());
            lines.push_back("L " + scriptTag + "|" + languageTag);
            for (int32_t f = 0; f < languageNode->ChildCount(); ++f) {
                TFeatureTreeNode* featureNode = languageNode->Child(f);
                auto* feature = dynamic_cast<TFeatureNodeData*>(featureNode->Data());
                // One entry per lookup row, repeats included: lookups of kinds 4, 1 and 4 end up
                // as "1,4,4".
                std::vector<int> kinds;
                for (int32_t k = 0; k < featureNode->ChildCount(); ++k) {
                    kinds.push_back(dynamic_cast<TLookupNodeData*>(featureNode->Child(k)->Data())
                                        ->fLookup->GetLookupType());
                }
                // Sorting as numbers makes the text independent of the order of the lookup rows.
                std::sort(kinds.begin(), kinds.end());
                std::string kindText;
                for (int kind : kinds) {
                    // The comma goes in front of every kind but the first; a feature without
                    // lookup rows keeps an empty last field, so its line ends in "|".
                    kindText += (kindText.empty() ? "" : ",") + std::to_string(kind);
                }
                lines.push_back("F " + scriptTag + "|" + languageTag + "|" +
                                Utf16ToUtf8(feature->fFeature->Tag().ToWideString()) + "|" + kindText);
            }
        }
    }
    // std::set_difference in the test needs sorted input; equal lines stay in the list, so a
    // feature shown twice is also counted twice.
    std::sort(lines.begin(), lines.end());
    return lines;
}

class FeatureTreeOracle : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        // Several tests can run in one process, so the main thread is registered only when none is
        // yet.
        if (!TMainThreadQueue::HasMainThread()) {
            TMainThreadQueue::InitMainThread();
        }
    }
};

TEST_F(FeatureTreeOracle, TheScriptsViewShowsTheFontsLanguageSystems) {
    struct TCase {
        const char* Path;
        // Null means the caption of that font is not compared.
        const char* ScriptsCaption;
    };
    const std::vector<TCase> cases = {
        {testing::kDejaVuSansPath, "Scripts (20)"},
        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", nullptr},
        {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", nullptr},
    };
    for (const TCase& c : cases) {
        // Declared before the manager and the tree, which both receive its address, so it is
        // destroyed after them.
        TAppSettings settings;
        TTrueTypeFontManager manager;
        manager.SetAppSettings(&settings);
        // A failed ASSERT leaves the whole test, so the fonts after this one are not tried.
        ASSERT_TRUE(manager.LoadFontFromFileEx(Utf8ToUtf16(c.Path)).Succeeded()) << c.Path;
        TVirtualKerningFeatureTree tree(&settings);
        tree.Rebuild(manager.FontContainer()->FeatureSet(), true, false);
        if (c.ScriptsCaption != nullptr) {
            EXPECT_EQ(Utf16ToUtf8(TVirtualKerningFeatureTree::NodeText(tree.Nodes().Root()->Child(0))),
                      c.ScriptsCaption);
        }
        std::vector<std::string> expected =
            testing::OracleOutputLines(testing::RunPythonFile(kTreeOracle, {c.Path}));
        std::sort(expected.begin(), expected.end());
        // Without this check an oracle that printed nothing would agree with a tree that shows
        // nothing, and the comparisons below would pass.
        ASSERT_FALSE(expected.empty()) << c.Path;
        const std::vector<std::string> got = ScriptsViewLines(tree);
        std::vector<std::string> missing;
        std::vector<std::string> extra;
        // Repeated lines are matched one for one: a line expected twice and shown once remains
        // once in missing.
        std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                            std::back_inserter(missing));
        std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        EXPECT_EQ(missing, std::vector<std::string>{}) << c.Path;
        EXPECT_EQ(extra, std::vector<std::string>{}) << c.Path;
        EXPECT_EQ(got.size(), expected.size()) << c.Path;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
