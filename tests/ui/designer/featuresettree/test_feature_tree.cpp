// The feature tree's nodes, views, node states, guards, focus rules and actions, headless, over a small
// layout model made in code.

#include "ui/designer/featuresettree/feature_tree.h"

#include "foundation/application_settings.h"
#include "ui/designer/featuresettree/feature_tree_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace feature_tree_test;

class FeatureTree : public ::testing::Test {
protected:
    FeatureTree() : fTree(nullptr), fEvents(fTree) {}
    void Rebuild(bool aStoreStates = true) { fTree.Rebuild(fModel.Set.get(), aStoreStates, false); }
    TFeatureTreeNode* Node(const TNodeKey& aKey) {
        TFeatureTreeNode* node = FindNode(fTree, aKey);
        EXPECT_NE(node, nullptr);
        return node;
    }
    TNodeKey FocusedKey() { return KeyOf(fTree, fTree.Nodes().FocusedNode()); }
    std::vector<std::u16string> ChildCaptions(const TFeatureTreeNode* aNode) {
        std::vector<std::u16string> captions;
        for (int32_t i = 0; i < aNode->ChildCount(); ++i) {
            captions.push_back(TVirtualKerningFeatureTree::NodeText(aNode->Child(i)));
        }
        return captions;
    }
    void AnswerDeletes(int32_t aAnswer, bool* aNoSingleRef = nullptr) {
        auto ask = [aAnswer, aNoSingleRef](bool aNoSingleRefDelete) {
            if (aNoSingleRef != nullptr) {
                *aNoSingleRef = aNoSingleRefDelete;
            }
            return aAnswer;
        };
        fTree.fDeleteQuestions.AskDeleteFeature = ask;
        fTree.fDeleteQuestions.AskDeleteLookup = ask;
        fTree.fDeleteQuestions.ConfirmDeleteScript = [aAnswer] { return aAnswer >= 0; };
        fTree.fDeleteQuestions.ConfirmDeleteLanguage = [aAnswer] { return aAnswer >= 0; };
        fTree.fDeleteQuestions.ConfirmDeleteVariation = [aAnswer] { return aAnswer >= 0; };
    }

    TTreeSet fModel;
    TVirtualKerningFeatureTree fTree;
    TTreeEvents fEvents;
};

TEST_F(FeatureTree, FourViewsInOrderCaptionedWithTheirCounts) {
    EXPECT_EQ(ChildCaptions(fTree.Nodes().Root()), std::vector<std::u16string>{});
    Rebuild();
    EXPECT_EQ(
        ChildCaptions(fTree.Nodes().Root()),
        (std::vector<std::u16string>{u"Scripts (2)", u"Features (4)", u"Lookups (5)", u"Variations (2)"}));

    TFontContainer font;
    TOpenTypeFeatureSet empty(&font);
    fTree.Rebuild(&empty, true, false);
    EXPECT_EQ(
        ChildCaptions(fTree.Nodes().Root()),
        (std::vector<std::u16string>{u"Scripts (0)", u"Features (0)", u"Lookups (0)", u"Variations (0)"}));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fTree.Nodes().Root()->Child(i)->ChildCount(), 0);
    }
}

TEST_F(FeatureTree, TheDefaultLanguageSystemComesFirstAndFeaturesSortByCaption) {
    // The language system lists liga after kern in the model's order reversed: the tree sorts them.
    fModel.LatnDefault->Features()->Exchange(0, 1);
    Rebuild();
    TFeatureTreeNode* latn = Node(ScriptsKey(fModel.Latn));
    ASSERT_EQ(latn->ChildCount(), 3);
    EXPECT_EQ(TVirtualKerningFeatureTree::NodeText(latn->Child(0)), u"Default");
    EXPECT_EQ(KeyOf(fTree, latn->Child(0)), ScriptsKey(fModel.Latn, fModel.LatnDefault));
    EXPECT_EQ(KeyOf(fTree, latn->Child(1)), ScriptsKey(fModel.Latn, fModel.Deu));
    EXPECT_EQ(KeyOf(fTree, latn->Child(2)), ScriptsKey(fModel.Latn, fModel.Trk));
    EXPECT_EQ(ChildCaptions(latn->Child(0)), (std::vector<std::u16string>{u"kern (kern)", u"liga (liga)"}));
    // The lookups keep the global list's order, not their captions'.
    fModel.Kern1->SetName(u"zz");
    Rebuild();
    EXPECT_EQ(ChildCaptions(Node(FeaturesKey(fModel.Kern))),
              (std::vector<std::u16string>{u"zz (0)", u"kern2 (0)"}));
    EXPECT_EQ(ChildCaptions(Node(FeaturesKey())),
              (std::vector<std::u16string>{u"kern (kern)", u"liga (liga)", u"ornm (ornm) <- not used!",
                                           u"ss01 (ss01)"}));
}

TEST_F(FeatureTree, DefaultExpansionsAndTheStatesKeptAcrossRebuilds) {
    Rebuild();
    struct TCase {
        const char* Name;
        TNodeKey Key;
        bool Expanded;
    };
    const std::vector<TCase> firstBuild = {
        {"Scripts view node", ScriptsKey(nullptr), true},
        {"script", ScriptsKey(fModel.Latn), true},
        {"language", ScriptsKey(fModel.Latn, fModel.Deu), true},
        {"feature under a language", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern), true},
        {"feature in the Features view", FeaturesKey(fModel.Kern), false},
        {"Lookups view node", LookupsKey(), true},
    };
    for (const TCase& c : firstBuild) {
        EXPECT_EQ(Node(c.Key)->fExpanded, c.Expanded) << c.Name;
    }
    // The user collapses kern under latn/DEU and expands kern in the Features view.
    Node(ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern))->fExpanded = false;
    Node(FeaturesKey(fModel.Kern))->fExpanded = true;
    Rebuild();
    const std::vector<TCase> kept = {
        {"the collapsed feature", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern), false},
        {"the same feature elsewhere", ScriptsKey(fModel.Latn, fModel.LatnDefault, fModel.Kern), true},
        {"its language", ScriptsKey(fModel.Latn, fModel.Deu), true},
        {"the expanded feature", FeaturesKey(fModel.Kern), true},
        {"another feature", FeaturesKey(fModel.Liga), false},
    };
    for (const TCase& c : kept) {
        EXPECT_EQ(Node(c.Key)->fExpanded, c.Expanded) << c.Name;
    }
    // Without states every node gets its default again.
    Rebuild(false);
    EXPECT_TRUE(Node(ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern))->fExpanded);
    EXPECT_FALSE(Node(FeaturesKey(fModel.Kern))->fExpanded);
}

TEST_F(FeatureTree, ACollapsedViewKeepsItsInnerStates) {
    Rebuild();
    Node(ScriptsKey(fModel.Latn, fModel.Deu))->fExpanded = false;
    Node(ScriptsKey())->fExpanded = false;
    Rebuild();
    EXPECT_FALSE(Node(ScriptsKey())->fExpanded);
    EXPECT_FALSE(Node(ScriptsKey(fModel.Latn, fModel.Deu))->fExpanded);
    EXPECT_TRUE(Node(ScriptsKey(fModel.Latn, fModel.Trk))->fExpanded);
}

TEST_F(FeatureTree, TheFocusReturnsToTheSameOccurrenceWithoutAnEvent) {
    Rebuild();
    struct TCase {
        const char* Name;
        TNodeKey Focused;
        TNodeKey After;
    };
    const std::vector<TCase> cases = {
        {"lookup under latn/DEU/kern", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern2),
         ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern2)},
        {"lookup under DFLT", ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern2),
         ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern2)},
        {"language", ScriptsKey(fModel.Latn, fModel.Trk), ScriptsKey(fModel.Latn, fModel.Trk)},
        {"feature in the Features view", FeaturesKey(fModel.Liga), FeaturesKey(fModel.Liga)},
        {"lookup in the Features view", FeaturesKey(fModel.Kern, fModel.Kern1),
         FeaturesKey(fModel.Kern, fModel.Kern1)},
        {"lookup in the Lookups view", LookupsKey(fModel.Kern2), LookupsKey(fModel.Kern2)},
        {"variation", VariationsKey(fModel.Variation2), VariationsKey(fModel.Variation2)},
        {"the Lookups node", LookupsKey(), LookupsKey()},
        {"the Variations node", VariationsKey(), VariationsKey()},
        {"the Scripts node", ScriptsKey(nullptr), TNodeKey{}},
        {"the Features node", FeaturesKey(), TNodeKey{}},
    };
    for (const TCase& c : cases) {
        Click(fTree, Node(c.Focused));
        const size_t events = fEvents.Events.size();
        Rebuild();
        EXPECT_EQ(FocusedKey(), c.After) << c.Name;
        if (c.After.View >= 0) {
            EXPECT_EQ(fEvents.Events.size(), events) << c.Name;
            EXPECT_EQ(fTree.Nodes().SelectedCount(), 1) << c.Name;
            EXPECT_TRUE(fTree.Nodes().FocusedNode()->fSelected) << c.Name;
        }
    }
}

TEST_F(FeatureTree, FocusEventsCompareObjectsNotNodes) {
    Rebuild();
    Click(fTree, Node(ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern1)));
    EXPECT_EQ(fEvents.Events, std::vector<std::string>{"lookup kern1"});
    Click(fTree, Node(LookupsKey(fModel.Kern1)));
    EXPECT_EQ(fEvents.Events.size(), 1u);
    Click(fTree, Node(FeaturesKey(fModel.Liga)));
    EXPECT_EQ(fEvents.Events, (std::vector<std::string>{"lookup kern1", "lookup nil", "feature liga"}));
    EXPECT_EQ(fTree.ActiveLookup(), nullptr);
    Click(fTree, Node(VariationsKey(fModel.Variation1)));
    EXPECT_EQ(fTree.ActiveFeature(), nullptr);
    EXPECT_EQ(fTree.ActiveVariation(), fModel.Variation1);
}

TEST_F(FeatureTree, ASuggestedFocusIsTakenByTheNextRebuild) {
    Rebuild();
    Click(fTree, Node(LookupsKey()));
    struct TCase {
        const char* Name;
        TOpenTypeFeatureScript* Script;
        TOpenTypeFeatureLanguage* Language;
        TOpenTypeFeature* Feature;
        TAbstractFeatureSetLookup* Lookup;
        TOpenTypeFeatureVariation* Variation;
        TNodeKey After;
    };
    const std::vector<TCase> cases = {
        {"Scripts view", fModel.Latn, fModel.LatnDefault, fModel.Liga, fModel.Liga1, nullptr,
         ScriptsKey(fModel.Latn, fModel.LatnDefault, fModel.Liga, fModel.Liga1)},
        {"Features view", nullptr, nullptr, fModel.Ornm, nullptr, nullptr, FeaturesKey(fModel.Ornm)},
        {"Lookups view", nullptr, nullptr, nullptr, fModel.Other, nullptr, LookupsKey(fModel.Other)},
        {"Variations view", nullptr, nullptr, nullptr, nullptr, fModel.Variation2,
         VariationsKey(fModel.Variation2)},
    };
    for (const TCase& c : cases) {
        fTree.SuggestFocus(c.Script, c.Language, c.Feature, c.Lookup, c.Variation);
        Rebuild();
        EXPECT_EQ(FocusedKey(), c.After) << c.Name;
        EXPECT_FALSE(fTree.LookupView().fForceFocus) << c.Name;
    }
}

TEST_F(FeatureTree, QueriesFollowTheOneSelectedNode) {
    Rebuild();
    struct TCase {
        const char* Name;
        TNodeKey Selected;
        const void* Script;
        const void* Language;
        const void* Feature;
        const void* Lookup;
    };
    const std::vector<TCase> cases = {
        {"script", ScriptsKey(fModel.Latn), fModel.Latn, nullptr, nullptr, nullptr},
        {"language", ScriptsKey(fModel.Latn, fModel.Deu), fModel.Latn, fModel.Deu, nullptr, nullptr},
        {"feature", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern), fModel.Latn, fModel.Deu, fModel.Kern,
         nullptr},
        {"lookup", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern2), fModel.Latn, fModel.Deu,
         fModel.Kern, fModel.Kern2},
        {"lookup in the Features view", FeaturesKey(fModel.Kern, fModel.Kern2), nullptr, nullptr, fModel.Kern,
         fModel.Kern2},
        {"lookup in the Lookups view", LookupsKey(fModel.Kern2), nullptr, nullptr, nullptr, fModel.Kern2},
        {"variation", VariationsKey(fModel.Variation1), nullptr, nullptr, nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        Click(fTree, Node(c.Selected));
        EXPECT_EQ(fTree.GetActiveScript(), c.Script) << c.Name;
        EXPECT_EQ(fTree.GetActiveLanguage(), c.Language) << c.Name;
        EXPECT_EQ(fTree.GetActiveFeature(), c.Feature) << c.Name;
        EXPECT_EQ(fTree.GetActiveLookup(), c.Lookup) << c.Name;
    }
    fTree.Nodes().ClearSelection();
    EXPECT_EQ(fTree.GetActiveLookup(), nullptr);
    EXPECT_FALSE(fTree.CanDelete());
}

TEST_F(FeatureTree, GuardsByNode) {
    Rebuild();
    struct TCase {
        const char* Name;
        TNodeKey Selected;
        // AddItem, Delete, MoveUp, MoveDown, AutoKern, AutoClass, BreakClass, ChangeTag, ClearLookup, Rename,
        // RebuildLookup, AddUnlinkedLookup
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"Scripts node", ScriptsKey(nullptr), "100000000000"},
        {"Lookups node", LookupsKey(), "100000000001"},
        {"script", ScriptsKey(fModel.Latn), "110000010000"},
        {"language", ScriptsKey(fModel.Latn, fModel.Deu), "110000010000"},
        {"feature", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern), "110000010100"},
        {"first lookup of kern", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern1),
         "010111101100"},
        {"last lookup of kern", ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern2),
         "011011101100"},
        {"only lookup of liga", ScriptsKey(fModel.Latn, fModel.LatnDefault, fModel.Liga, fModel.Liga1),
         "010000101100"},
        {"ornm feature", FeaturesKey(fModel.Ornm), "110000010110"},
        {"lookup under ornm", FeaturesKey(fModel.Ornm, fModel.Other), "010001101100"},
        {"first variation", VariationsKey(fModel.Variation1), "110100000000"},
        {"last variation", VariationsKey(fModel.Variation2), "111000000000"},
        {"first lookup of the list", LookupsKey(fModel.Kern1), "010111101100"},
    };
    for (const TCase& c : cases) {
        Click(fTree, Node(c.Selected));
        const std::string got = std::string() + (fTree.CanAddItem() ? '1' : '0') +
                                (fTree.CanDelete() ? '1' : '0') + (fTree.CanMoveUp() ? '1' : '0') +
                                (fTree.CanMoveDown() ? '1' : '0') + (fTree.CanAutoKern() ? '1' : '0') +
                                (fTree.CanAutoClass() ? '1' : '0') + (fTree.CanBreakClass() ? '1' : '0') +
                                (fTree.CanChangeTag() ? '1' : '0') + (fTree.CanClearLookup() ? '1' : '0') +
                                (fTree.CanRename() ? '1' : '0') + (fTree.CanRebuildLookup() ? '1' : '0') +
                                (fTree.CanAddUnlinkedLookup() ? '1' : '0');
        EXPECT_EQ(got, c.Expected) << c.Name;
    }
    EXPECT_TRUE(fTree.CanAutoName());
    EXPECT_FALSE(fTree.CanOpenInCodeEditor());
    Click(fTree, Node(LookupsKey(fModel.Kern1)));
    fModel.Kern1->AddSubTable();
    EXPECT_TRUE(fTree.CanOpenInCodeEditor());
}

TEST_F(FeatureTree, MovingALookupUnderAFeatureSwapsItWithItsNeighbourInTheGlobalList) {
    Rebuild();
    // kern1, liga1, ss01a, other, kern2: under kern, kern2 goes up past the three between.
    Click(fTree, Node(ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern2)));
    fTree.DoMoveUp();
    EXPECT_EQ(fModel.LookupOrder(),
              (std::vector<TAbstractFeatureSetLookup*>{fModel.Kern2, fModel.Kern1, fModel.Liga1, fModel.Ss01a,
                                                       fModel.Other}));
    EXPECT_EQ(fModel.LookupsOf(fModel.Kern),
              (std::vector<TAbstractFeatureSetLookup*>{fModel.Kern2, fModel.Kern1}));
    EXPECT_EQ(FocusedKey(), ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern2));
    EXPECT_EQ(fEvents.Count("data"), 1);
    fTree.DoMoveDown();
    EXPECT_EQ(fModel.LookupOrder(),
              (std::vector<TAbstractFeatureSetLookup*>{fModel.Kern1, fModel.Kern2, fModel.Liga1, fModel.Ss01a,
                                                       fModel.Other}));
    // In the Lookups view and among the variations, one place.
    Click(fTree, Node(LookupsKey(fModel.Ss01a)));
    fTree.DoMoveDown();
    EXPECT_EQ(fModel.LookupOrder(),
              (std::vector<TAbstractFeatureSetLookup*>{fModel.Kern1, fModel.Kern2, fModel.Liga1, fModel.Other,
                                                       fModel.Ss01a}));
    Click(fTree, Node(VariationsKey(fModel.Variation1)));
    fTree.DoMoveDown();
    EXPECT_EQ(fModel.Set->Variations()->Items(0), fModel.Variation2);
    EXPECT_EQ(FocusedKey(), VariationsKey(fModel.Variation1));
}

TEST_F(FeatureTree, DeletingTheOnlyLookupOfAFeatureFocusesTheFeatureWithoutEventsDuringTheDeletion) {
    Rebuild();
    Click(fTree, Node(ScriptsKey(fModel.Latn, fModel.Trk, fModel.Ss01, fModel.Ss01a)));
    fEvents.Events.clear();
    AnswerDeletes(0);
    fTree.DoDelete();
    EXPECT_FALSE(fEvents.DuringDelete);
    EXPECT_TRUE(fModel.LookupsOf(fModel.Ss01).empty());
    EXPECT_EQ(FocusedKey(), ScriptsKey(fModel.Latn, fModel.Trk, fModel.Ss01));
    EXPECT_EQ(fEvents.Events, (std::vector<std::string>{"lookup nil", "feature ss01", "data"}));
}

TEST_F(FeatureTree, DeleteChoicesAndWhatTheyRemove) {
    struct TCase {
        const char* Name;
        int Which;
        int32_t Answer;
        bool NoSingleRef;
    };
    const std::vector<TCase> cases = {
        {"lookup from its feature", 0, 0, false},
        {"lookup from every feature", 0, 1, false},
        {"lookup itself", 0, 2, false},
        {"lookup of the Lookups view", 1, 2, true},
        {"feature of the Features view", 2, 1, true},
        {"feature itself", 3, 2, false},
        {"cancelled", 0, -1, false},
        {"script", 4, 0, false},
        {"language", 5, 0, false},
        {"variation", 6, 0, false},
    };
    for (const TCase& c : cases) {
        TTreeSet model;
        TVirtualKerningFeatureTree tree(nullptr);
        TTreeEvents events(tree);
        tree.Rebuild(model.Set.get(), true, false);
        const TNodeKey keys[] = {ScriptsKey(model.Latn, model.Deu, model.Kern, model.Kern2),
                                 LookupsKey(model.Kern2),
                                 FeaturesKey(model.Kern),
                                 ScriptsKey(model.Latn, model.Deu, model.Kern),
                                 ScriptsKey(model.Latn),
                                 ScriptsKey(model.Latn, model.Trk),
                                 VariationsKey(model.Variation1)};
        Click(tree, FindNode(tree, keys[c.Which]));
        bool noSingleRef = false;
        auto ask = [&](bool aNoSingleRef) {
            noSingleRef = aNoSingleRef;
            return c.Answer;
        };
        tree.fDeleteQuestions = {[] { return true; }, [] { return true; }, [] { return true; }, ask, ask};
        events.Events.clear();
        tree.DoDelete();
        EXPECT_EQ(noSingleRef, c.NoSingleRef) << c.Name;
        EXPECT_FALSE(events.DuringDelete) << c.Name;
        EXPECT_EQ(events.Count("data"), c.Answer < 0 ? 0 : 1) << c.Name;
        const int kernRefs =
            FindNode(tree, ScriptsKey(model.Latn, model.LatnDefault, model.Kern, model.Kern2)) ? 1 : 0;
        switch (c.Which * 10 + c.Answer) {
        case 0: // only under latn/DEU: the feature is shared, so every occurrence goes
            EXPECT_EQ(model.LookupsOf(model.Kern), std::vector<TAbstractFeatureSetLookup*>{model.Kern1})
                << c.Name;
            EXPECT_EQ(model.Set->Lookups()->Count(), 5) << c.Name;
            break;
        case 1:
            EXPECT_EQ(kernRefs, 0) << c.Name;
            EXPECT_NE(FindNode(tree, LookupsKey(model.Kern2)), nullptr) << c.Name;
            break;
        case 2:
        case 12:
            EXPECT_EQ(model.Set->Lookups()->Count(), 4) << c.Name;
            EXPECT_EQ(tree.Nodes().Root()->Child(2)->ChildCount(), 4) << c.Name;
            break;
        case 21:
            EXPECT_EQ(FindNode(tree, ScriptsKey(model.Latn, model.Deu, model.Kern)), nullptr) << c.Name;
            EXPECT_EQ(model.Set->Features()->Count(), 4) << c.Name;
            break;
        case 32:
            EXPECT_EQ(model.Set->Features()->Count(), 3) << c.Name;
            EXPECT_EQ(FindNode(tree, FeaturesKey(model.Kern)), nullptr) << c.Name;
            break;
        case -1:
            EXPECT_EQ(model.LookupsOf(model.Kern).size(), 2u) << c.Name;
            EXPECT_TRUE(events.Events.empty()) << c.Name;
            break;
        case 40:
            EXPECT_EQ(model.Set->Scripts()->Count(), 1) << c.Name;
            break;
        case 50:
            EXPECT_EQ(model.Latn->Languages()->Count(), 1) << c.Name;
            break;
        case 60:
            EXPECT_EQ(model.Set->Variations()->Count(), 1) << c.Name;
            EXPECT_EQ(KeyOf(tree, tree.Nodes().FocusedNode()), VariationsKey(model.Variation2)) << c.Name;
            break;
        default:
            ADD_FAILURE() << c.Name;
        }
    }
}

TEST_F(FeatureTree, WithoutTheDeleteQuestionsNothingIsDeleted) {
    Rebuild();
    Click(fTree, Node(ScriptsKey(fModel.Latn)));
    fEvents.Events.clear();
    fTree.DoDelete();
    EXPECT_EQ(fModel.Set->Scripts()->Count(), 2);
    EXPECT_TRUE(fEvents.Events.empty());
}

TEST_F(FeatureTree, DeletingALookupShownInManyPlacesReadsNoneOfThemAgain) {
    Rebuild();
    TFeatureTreeNode* node = Node(ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern1));
    Click(fTree, node);
    // The model's own delete frees the lookup; the nodes of all its occurrences are passed over from then
    // on (the sanitizer build reports any read of it).
    bool sawFreedNodes = false;
    fTree.fDeleteQuestions.AskDeleteLookup = [&](bool) { return 2; };
    fTree.OnLookupChange = [&](TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup* aLookup) {
        sawFreedNodes = sawFreedNodes || aLookup == fModel.Kern1;
    };
    fTree.DoDelete();
    EXPECT_FALSE(sawFreedNodes);
    EXPECT_EQ(fModel.Set->Lookups()->Count(), 4);
    EXPECT_EQ(FocusedKey(), ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern2));
    EXPECT_EQ(fTree.ActiveLookup(), fModel.Kern2);
}

TEST_F(FeatureTree, DeletingTheActiveItemWhereNothingTakesTheFocusTellsOfItsEnd) {
    // The one feature of the Features view: the focus moves to the view's node, which a rebuild does not
    // focus again.
    TFontContainer font;
    TOpenTypeFeatureSet set(&font);
    TOpenTypeFeature* feature = set.AddFeature(TOpenTypeFeatureTagRec(FeatureTag("liga")));
    fTree.Rebuild(&set, true, false);
    Click(fTree, fTree.Nodes().Root()->Child(1)->Child(0));
    ASSERT_EQ(fTree.ActiveFeature(), feature);
    fTree.fDeleteQuestions.AskDeleteFeature = [](bool) { return 2; };
    fEvents.Events.clear();
    fTree.DoDelete();
    EXPECT_EQ(set.Features()->Count(), 0);
    EXPECT_EQ(fTree.Nodes().FocusedNode(), nullptr);
    EXPECT_EQ(fTree.ActiveFeature(), nullptr);
    EXPECT_EQ(fEvents.Events, (std::vector<std::string>{"feature nil", "data"}));
}

TEST_F(FeatureTree, StoringStatesSkipsIgnoredNodes) {
    Rebuild();
    TFeatureTreeNode* feature = Node(ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern));
    feature->fExpanded = false;
    feature->Data()->fIgnore = true;
    Click(fTree, feature->Child(0));
    feature->Child(0)->Data()->fIgnore = true;
    fTree.Views().ResetNodeStates();
    fTree.Views().StoreNodeStates(true);
    EXPECT_EQ(fTree.ScriptLangFeatLookView().fStates.Count(), 0);
    EXPECT_TRUE(fTree.ScriptLangFeatLookView().fStates.IsFocused(nullptr, nullptr, nullptr, nullptr));
    // Nor do the guards or the queries read them.
    EXPECT_FALSE(fTree.CanDelete());
    EXPECT_EQ(fTree.GetActiveLookup(), nullptr);
}

TEST_F(FeatureTree, Drops) {
    struct TCase {
        const char* Name;
        int Source;
        int Target;
        TFeatureTreeDropEffect Effect;
        bool FromThisTree;
        std::vector<int> Kern;
        std::vector<int> Liga;
        std::vector<int> Order;
    };
    using E = TFeatureTreeDropEffect;
    // Lookups by number: 0 kern1, 1 liga1, 2 ss01a, 3 other, 4 kern2.
    const std::vector<TCase> cases = {
        {"copy onto a feature that has it", 0, 0, E::deCopy, true, {0, 4}, {1}, {0, 1, 2, 3, 4}},
        {"copy onto another feature", 0, 1, E::deCopy, true, {0, 4}, {0, 1}, {0, 1, 2, 3, 4}},
        {"move onto a language", 4, 2, E::deMove, true, {0}, {1}, {0, 1, 2, 3, 4}},
        {"move onto a script", 4, 3, E::deMove, true, {0}, {1}, {0, 1, 2, 3, 4}},
        {"move onto a lookup of another feature", 4, 4, E::deMove, true, {0}, {4, 1}, {0, 4, 1, 2, 3}},
        {"move onto a lookup of its feature", 4, 5, E::deMove, true, {4, 0}, {1}, {4, 0, 1, 2, 3}},
        {"from the Lookups view onto a feature", 6, 1, E::deMove, true, {0, 4}, {1, 3}, {0, 1, 2, 3, 4}},
        {"from another tree", 0, 1, E::deCopy, false, {0, 4}, {1}, {0, 1, 2, 3, 4}},
    };
    for (const TCase& c : cases) {
        TTreeSet model;
        TVirtualKerningFeatureTree tree(nullptr);
        TTreeEvents events(tree);
        tree.Rebuild(model.Set.get(), true, false);
        TAbstractFeatureSetLookup* lookups[] = {model.Kern1, model.Liga1, model.Ss01a, model.Other,
                                                model.Kern2};
        const TNodeKey sources[] = {ScriptsKey(model.Latn, model.Deu, model.Kern, model.Kern1),
                                    {},
                                    {},
                                    {},
                                    ScriptsKey(model.Latn, model.LatnDefault, model.Kern, model.Kern2),
                                    {},
                                    LookupsKey(model.Other)};
        const TNodeKey targets[] = {ScriptsKey(model.Dflt, model.DfltDefault, model.Kern),
                                    ScriptsKey(model.Dflt, model.DfltDefault, model.Liga),
                                    ScriptsKey(model.Latn, model.Trk),
                                    ScriptsKey(model.Dflt),
                                    ScriptsKey(model.Latn, model.LatnDefault, model.Liga, model.Liga1),
                                    ScriptsKey(model.Latn, model.LatnDefault, model.Kern, model.Kern1)};
        Click(tree, FindNode(tree, sources[c.Source]));
        events.Events.clear();
        const bool dropped = tree.DoDrop(FindNode(tree, targets[c.Target]), c.Effect, c.FromThisTree);
        EXPECT_EQ(dropped, c.FromThisTree) << c.Name;
        auto numbers = [&](const std::vector<TAbstractFeatureSetLookup*>& aList) {
            std::vector<int> result;
            for (TAbstractFeatureSetLookup* lookup : aList) {
                for (int i = 0; i < 5; ++i) {
                    if (lookups[i] == lookup) {
                        result.push_back(i);
                    }
                }
            }
            return result;
        };
        EXPECT_EQ(numbers(model.LookupsOf(model.Kern)), c.Kern) << c.Name;
        EXPECT_EQ(numbers(model.LookupsOf(model.Liga)), c.Liga) << c.Name;
        EXPECT_EQ(numbers(model.LookupOrder()), c.Order) << c.Name;
        EXPECT_EQ(events.Count("data"), c.FromThisTree ? 1 : 0) << c.Name;
    }
}

TEST_F(FeatureTree, ADuplicateIsFocusedWhereItsOriginalWas) {
    Rebuild();
    Click(fTree, Node(ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, fModel.Kern1)));
    fTree.DoDuplicateLookup();
    ASSERT_EQ(fModel.Set->Lookups()->Count(), 6);
    TAbstractFeatureSetLookup* clone = fModel.Set->Lookups()->Items(1);
    EXPECT_NE(clone->Name(), fModel.Kern1->Name());
    EXPECT_EQ(fModel.LookupsOf(fModel.Kern),
              (std::vector<TAbstractFeatureSetLookup*>{fModel.Kern1, clone, fModel.Kern2}));
    EXPECT_EQ(FocusedKey(), ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern, clone));
    EXPECT_EQ(fTree.ActiveLookup(), clone);

    Click(fTree, Node(LookupsKey(fModel.Other)));
    fTree.DoDuplicateLookup();
    TAbstractFeatureSetLookup* second = fModel.Set->Lookups()->Items(5);
    EXPECT_EQ(FocusedKey(), LookupsKey(second));
    EXPECT_EQ(fModel.LookupsOf(fModel.Ornm), std::vector<TAbstractFeatureSetLookup*>{fModel.Other});
}

TEST_F(FeatureTree, SettingTheActiveItem) {
    Rebuild();
    const TOpenTypeScriptTag latn(FeatureTag("latn"));
    struct TCase {
        const char* Name;
        std::function<void()> Set;
        TNodeKey Focused;
    };
    const std::vector<TCase> cases = {
        {"language", [&] { fTree.SetActiveLanguage(latn, TOpenTypeLanguageTag(FeatureTag("TRK "))); },
         ScriptsKey(fModel.Latn, fModel.Trk)},
        {"default language by DFLT",
         [&] { fTree.SetActiveLanguage(latn, TOpenTypeLanguageTag(FeatureTag("DFLT"))); },
         ScriptsKey(fModel.Latn, fModel.LatnDefault)},
        {"feature",
         [&] { fTree.SetActiveFeature(latn, TOpenTypeLanguageTag(FeatureTag("DEU ")), fModel.Kern); },
         ScriptsKey(fModel.Latn, fModel.Deu, fModel.Kern)},
        {"feature not found there",
         [&] { fTree.SetActiveFeature(latn, TOpenTypeLanguageTag(FeatureTag("DEU ")), fModel.Liga); },
         FeaturesKey(fModel.Liga)},
        {"lookup", [&] { fTree.SetActiveLookup(latn, TOpenTypeLanguageTag(), fModel.Kern, fModel.Kern2); },
         ScriptsKey(fModel.Latn, fModel.LatnDefault, fModel.Kern, fModel.Kern2)},
        {"lookup without a feature",
         [&] { fTree.SetActiveLookup(latn, TOpenTypeLanguageTag(), nullptr, fModel.Kern2); },
         LookupsKey(fModel.Kern2)},
        {"variation", [&] { fTree.SetActiveVariation(fModel.Variation2); }, VariationsKey(fModel.Variation2)},
        {"first lookup", [&] { fTree.SelectFirstLookup(); },
         ScriptsKey(fModel.Dflt, fModel.DfltDefault, fModel.Kern, fModel.Kern1)},
    };
    for (const TCase& c : cases) {
        c.Set();
        EXPECT_EQ(FocusedKey(), c.Focused) << c.Name;
        EXPECT_EQ(fTree.Nodes().SelectedCount(), 1) << c.Name;
        EXPECT_TRUE(fTree.Nodes().FocusedNode()->fSelected) << c.Name;
    }
}

TEST_F(FeatureTree, PathsOfNodesAndTheirRestore) {
    Rebuild();
    TFeatureTreeNode* node = Node(LookupsKey(fModel.Kern2));
    EXPECT_EQ(TVirtualKerningFeatureTree::PathByNode(node), u"Lookups (5) -#- kern2 (0) -#- ");
    EXPECT_EQ(TVirtualKerningFeatureTree::PathByNode(nullptr), u"");
    Click(fTree, node);
    fTree.StoreState();
    Rebuild(false);
    EXPECT_EQ(fTree.Nodes().FocusedNode(), nullptr);
    fTree.RestoreState();
    EXPECT_EQ(FocusedKey(), LookupsKey(fModel.Kern2));
    fEvents.Events.clear();
    fTree.SetSelectedPath(u"Lookups (5) -#- nothing -#- ");
    EXPECT_EQ(fEvents.Events, std::vector<std::string>{"lookup nil"});
}

TEST_F(FeatureTree, ReplacingALookupRenamesTheNodesInPlace) {
    Rebuild();
    Click(fTree, Node(LookupsKey(fModel.Other)));
    fTree.ReplaceLookup(fModel.Other, fModel.Kern1);
    EXPECT_EQ(fTree.ActiveLookup(), fModel.Kern1);
    EXPECT_EQ(KeyOf(fTree, fTree.Nodes().FocusedNode()), LookupsKey(fModel.Kern1));
}

TEST_F(FeatureTree, TheViewsCollapsedFlagsComeFromAndGoToTheSettings) {
    TAppSettings settings;
    settings.OpenTypeDesignerCollapsedFeatures = true;
    {
        TVirtualKerningFeatureTree tree(&settings);
        tree.Rebuild(fModel.Set.get(), true, false);
        EXPECT_FALSE(FindNode(tree, FeaturesKey())->fExpanded);
        EXPECT_TRUE(FindNode(tree, ScriptsKey(nullptr))->fExpanded);
        FindNode(tree, LookupsKey())->fExpanded = false;
        FindNode(tree, FeaturesKey())->fExpanded = true;
    }
    EXPECT_FALSE(settings.OpenTypeDesignerCollapsedFeatures);
    EXPECT_TRUE(settings.OpenTypeDesignerCollapsedLookups);
    EXPECT_FALSE(settings.OpenTypeDesignerCollapsedScripts);
}

TEST_F(FeatureTree, ACleanUpThatLeavesNoFocusResetsTheActiveLookup) {
    Rebuild();
    Click(fTree, Node(LookupsKey(fModel.Other)));
    fModel.Ornm->Lookups()->Clear();
    fModel.Set->UpdateReferenceCounters();
    fEvents.Events.clear();
    // Every lookup of the model is empty, so the clean-up takes them all.
    fTree.DoCleanup();
    EXPECT_EQ(fModel.Set->Lookups()->Count(), 0);
    EXPECT_EQ(fTree.Nodes().Root()->Child(2)->ChildCount(), 0);
    EXPECT_EQ(fTree.ActiveLookup(), nullptr);
    EXPECT_EQ(fEvents.Events.back(), "data");
    EXPECT_GE(fEvents.Count("lookup nil"), 1);
}

TEST(FeatureTreeDropMode, AboveInTheUpperHalfBelowOtherwise) {
    struct TCase {
        int32_t Top, Height, Y;
        TFeatureTreeDropMode Mode;
    };
    using M = TFeatureTreeDropMode;
    const std::vector<TCase> cases = {
        {100, 20, 100, M::dmAbove}, {100, 20, 109, M::dmAbove}, {100, 20, 110, M::dmBelow},
        {100, 20, 119, M::dmBelow}, {0, 17, 8, M::dmAbove},     {0, 17, 9, M::dmBelow},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FeatureTreeDropModeAt(c.Top, c.Height, c.Y), c.Mode)
            << c.Top << " " << c.Height << " " << c.Y;
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
