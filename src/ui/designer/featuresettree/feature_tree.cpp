/*
 * Keeps the designer's tree in step with a feature set and runs the commands on its nodes. An edit
 * goes to the feature set first, then Rebuild discards the nodes and lets the views build new
 * ones, and the data change callback follows. Queries and guards read the single selected node,
 * while FocusChanged maintains the active lookup, feature and variation, so selection and focus
 * should move together. Node data points at model objects, so nodes are marked ignored before
 * their object is destroyed. The host widget may be absent; scroll offsets are then kept here.
 */
#include "ui/designer/featuresettree/feature_tree.h"

#include "foundation/application_settings.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_variations.h"
#include "layout/model/features.h"
#include "layout/model/lookup_lists.h"
#include "layout/model/lookup_subtable.h"
#include "layout/model/naming_helpers.h"

#include <exception>

namespace qm {

namespace {

// Null for a missing node, a node without data, an ignored node and data of another type, so
// callers can chain casts without testing the node first.
template <class T> T* LiveDataAs(const TFeatureTreeNode* aNode) {
    return dynamic_cast<T*>(TVirtualKerningFeatureTree::LiveData(aNode));
}

// A view's top node carries the view object itself as its data, which is what tells it from the
// nodes that show model objects.
bool IsViewNode(const TFeatureTreeNode* aNode) {
    return aNode != nullptr && dynamic_cast<TFeatureSetTreeView*>(aNode->Data()) != nullptr;
}

bool IsKindIn(uint8_t aKind, std::initializer_list<uint8_t> aKinds) {
    for (uint8_t kind : aKinds) {
        if (kind == aKind) {
            return true;
        }
    }
    return false;
}

// Tags compare as their four characters (the default language system reads "DFLT").
bool SameScriptTag(const TOpenTypeFeatureScript* aScript, TOpenTypeScriptTag aTag) {
    return aScript != nullptr && aScript->Tag().ToString() == aTag.ToString();
}

bool SameLanguageTag(const TOpenTypeFeatureLanguage* aLanguage, TOpenTypeLanguageTag aTag) {
    return aLanguage != nullptr && aLanguage->Tag().ToWideString() == aTag.ToWideString();
}

// The node is a language node of that tag under a script node of that tag.
bool IsLanguageNodeOf(const TFeatureTreeNode* aNode, TOpenTypeScriptTag aScript,
                      TOpenTypeLanguageTag aLanguage) {
    // Both levels have to match, because the same language tag can occur under several scripts. A
    // null node gives false, and so does a language node whose parent has been marked ignored.
    auto* language = LiveDataAs<TLanguageNodeData>(aNode);
    auto* script = aNode != nullptr ? LiveDataAs<TScriptNodeData>(aNode->Parent()) : nullptr;
    return language != nullptr && script != nullptr && SameLanguageTag(language->fLanguage, aLanguage) &&
           SameScriptTag(script->fScript, aScript);
}

// The feature of a node's parent when the parent is a feature node.
TOpenTypeFeature* ParentFeature(const TFeatureTreeNode* aNode) {
    // Null when the node hangs directly under a view, which is how callers tell a lookup listed on
    // its own from one shown inside a feature.
    auto* feature = aNode != nullptr ? LiveDataAs<TFeatureNodeData>(aNode->Parent()) : nullptr;
    return feature != nullptr ? feature->fFeature : nullptr;
}

// Calls aEnd when the scope is left, also by an exception.
template <class F> class TScopeExit {
public:
    explicit TScopeExit(F aEnd) : fEnd(std::move(aEnd)) {}
    // A copy would run the callback a second time, so copying is ruled out.
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    // Destructors are noexcept by default, so a callback that throws here ends the program.
    ~TScopeExit() { fEnd(); }

private:
    F fEnd;
};

} // namespace

TFeatureTreeDropMode FeatureTreeDropModeAt(int32_t aNodeTop, int32_t aNodeHeight, int32_t aPointerY) {
    // Doubling the distance avoids rounding half the height. With top 100 and height 20, pointer
    // 109 gives 18 < 20 and drops above, while 110 gives 20 < 20, which is false, and drops below.
    // With height 21, pointer 110 still counts as above.
    return static_cast<int64_t>(aPointerY - aNodeTop) * 2 < aNodeHeight ? TFeatureTreeDropMode::dmAbove
                                                                        : TFeatureTreeDropMode::dmBelow;
}

TVirtualKerningFeatureTree::TVirtualKerningFeatureTree(TAppSettings* aSettings) : fSettings(aSettings) {
    // The order of the Add calls is the order in which RebuildNodes lets the views build their
    // branches, and so the order in which their nodes come into being.
    fScriptLangFeatLookView = new TScriptLangFeatLookView();
    fViews.Add(fScriptLangFeatLookView);
    fFeatureView = new TFeatureView();
    fViews.Add(fFeatureView);
    fLookupView = new TLookupView();
    fViews.Add(fLookupView);
    fVariationsView = new TVariationsView();
    fViews.Add(fVariationsView);
    // The collapsed flags are loaded before any rebuild so that the first build can already use
    // them. Without settings the views keep their own defaults.
    if (fSettings != nullptr) {
        fScriptLangFeatLookView->fCollapsed = fSettings->OpenTypeDesignerCollapsedScripts;
        fFeatureView->fCollapsed = fSettings->OpenTypeDesignerCollapsedFeatures;
        fLookupView->fCollapsed = fSettings->OpenTypeDesignerCollapsedLookups;
        fVariationsView->fCollapsed = fSettings->OpenTypeDesignerCollapsedVariations;
    }
    fNodes.OnFocusChanged = [this](TFeatureTreeNode* aNode) { FocusChanged(aNode); };
}

TVirtualKerningFeatureTree::~TVirtualKerningFeatureTree() {
    // The views take over the present node states first, while the nodes still exist, because the
    // flags written to the settings below are read from the views.
    fViews.StoreNodeStates(false);
    if (fSettings != nullptr) {
        fSettings->OpenTypeDesignerCollapsedScripts = fScriptLangFeatLookView->fCollapsed;
        fSettings->OpenTypeDesignerCollapsedFeatures = fFeatureView->fCollapsed;
        fSettings->OpenTypeDesignerCollapsedLookups = fLookupView->fCollapsed;
        fSettings->OpenTypeDesignerCollapsedVariations = fVariationsView->fCollapsed;
    }
    // The handler calls back into this object, so it is taken off before Clear; a focus change
    // caused by clearing then reaches nobody.
    fNodes.OnFocusChanged = nullptr;
    fNodes.Clear();
}

TAbstractNodeData* TVirtualKerningFeatureTree::LiveData(const TFeatureTreeNode* aNode) {
    // An ignored node may point at an object that has already been destroyed. Treating its data as
    // absent keeps the queries, guards and text lookups from touching that object until the next
    // rebuild drops the node.
    if (aNode == nullptr || aNode->Data() == nullptr || aNode->Data()->fIgnore) {
        return nullptr;
    }
    return aNode->Data();
}

// ---- queries

TFeatureTreeNode* TVirtualKerningFeatureTree::SingleSelected() const {
    // No selection and a multiple selection both give null, which switches off the guards built on
    // this one.
    return fNodes.SelectedCount() == 1 ? fNodes.FirstSelected() : nullptr;
}

TAbstractFeatureSetLookup* TVirtualKerningFeatureTree::GetActiveLookup() const {
    auto* lookup = LiveDataAs<TLookupNodeData>(SingleSelected());
    return lookup != nullptr ? lookup->fLookup : nullptr;
}

// A selected lookup answers with the feature it is shown in. The same lookup selected directly
// under the lookup view has no feature parent and gives null.
TOpenTypeFeature* TVirtualKerningFeatureTree::GetActiveFeature() const {
    TFeatureTreeNode* node = SingleSelected();
    if (auto* feature = LiveDataAs<TFeatureNodeData>(node)) {
        return feature->fFeature;
    }
    if (LiveDataAs<TLookupNodeData>(node) != nullptr) {
        return ParentFeature(node);
    }
    return nullptr;
}

TOpenTypeFeatureLanguage* TVirtualKerningFeatureTree::GetActiveLanguage() const {
    TFeatureTreeNode* node = SingleSelected();
    if (node == nullptr) {
        return nullptr;
    }
    // The language sits one level above a feature and two above a lookup. In the other branches
    // the climb ends on a node without language data, for instance the feature view's node, and
    // the result is null.
    if (LiveDataAs<TFeatureNodeData>(node) != nullptr) {
        node = node->Parent();
    } else if (LiveDataAs<TLookupNodeData>(node) != nullptr) {
        TFeatureTreeNode* parent = node->Parent();
        node = parent != nullptr ? parent->Parent() : nullptr;
    }
    auto* language = LiveDataAs<TLanguageNodeData>(node);
    return language != nullptr ? language->fLanguage : nullptr;
}

TOpenTypeFeatureScript* TVirtualKerningFeatureTree::GetActiveScript() const {
    TFeatureTreeNode* node = SingleSelected();
    // Four steps cover the deepest path: lookup at level 0, feature at 1, language at 2, script at
    // 3. The climb ends early at a node whose data is not a feature set node or is ignored.
    for (int32_t level = 0; level <= 3 && LiveDataAs<TFeatureSetNode>(node) != nullptr; ++level) {
        if (auto* script = LiveDataAs<TScriptNodeData>(node)) {
            return script->fScript;
        }
        if (LiveDataAs<TVariationNodeData>(node) != nullptr) {
            return nullptr;
        }
        node = node->Parent();
    }
    return nullptr;
}

// ---- guards

uint8_t TVirtualKerningFeatureTree::SelectedLookupKind() const {
    auto* lookup = LiveDataAs<TLookupNodeData>(SingleSelected());
    // 0 stands for no single live lookup. None of the kind lists in the guards contains 0, so they
    // need no separate test for a missing selection.
    return lookup != nullptr ? lookup->fLookup->GetLookupType() : 0;
}

bool TVirtualKerningFeatureTree::CanAddItem() const {
    TFeatureTreeNode* node = SingleSelected();
    // Lookup nodes are the one live kind excluded; view nodes pass, which is how a new item can be
    // started from an empty branch.
    return LiveData(node) != nullptr && LiveDataAs<TLookupNodeData>(node) == nullptr;
}

bool TVirtualKerningFeatureTree::CanAddUnlinkedFeature() const {
    TFeatureTreeNode* node = SingleSelected();
    // Compares identity rather than type, so that of the view nodes just the feature view's own
    // node qualifies.
    return node != nullptr && node->Data() == fFeatureView;
}

bool TVirtualKerningFeatureTree::CanAddUnlinkedLookup() const {
    TFeatureTreeNode* node = SingleSelected();
    return node != nullptr && node->Data() == fLookupView;
}

bool TVirtualKerningFeatureTree::CanAddVariation() const {
    TFeatureTreeNode* node = SingleSelected();
    return node != nullptr && node->Data() == fVariationsView;
}

bool TVirtualKerningFeatureTree::CanAutoClass() const {
    return IsKindIn(SelectedLookupKind(), {1, 2, 3, 4, 11});
}

bool TVirtualKerningFeatureTree::CanAutoKern() const {
    return SelectedLookupKind() == 2;
}

bool TVirtualKerningFeatureTree::CanAutoName() const {
    // Goes by the contents of the set, not by the selection, since automatic naming is offered for
    // the set as a whole.
    return fFeatureSet != nullptr &&
           (fFeatureSet->Features()->Count() > 0 || fFeatureSet->Lookups()->Count() > 0);
}

bool TVirtualKerningFeatureTree::CanBreakClass() const {
    return IsKindIn(SelectedLookupKind(), {1, 2, 3, 4, 6, 7, 11, 12, 13, 14});
}

bool TVirtualKerningFeatureTree::CanChangeTag() const {
    TAbstractNodeData* data = LiveData(SingleSelected());
    return dynamic_cast<TFeatureNodeData*>(data) != nullptr ||
           dynamic_cast<TScriptNodeData*>(data) != nullptr ||
           dynamic_cast<TLanguageNodeData*>(data) != nullptr;
}

bool TVirtualKerningFeatureTree::CanClearLookup() const {
    return LiveDataAs<TLookupNodeData>(SingleSelected()) != nullptr;
}

bool TVirtualKerningFeatureTree::CanDelete() const {
    return LiveDataAs<TFeatureSetNode>(SingleSelected()) != nullptr;
}

bool TVirtualKerningFeatureTree::CanMoveUp() const {
    TFeatureTreeNode* node = SingleSelected();
    TAbstractNodeData* data = LiveData(node);
    // The sibling is read after the type tests on purpose: live data implies a node, so node is
    // not null by the time it is dereferenced.
    return (dynamic_cast<TLookupNodeData*>(data) != nullptr ||
            dynamic_cast<TVariationNodeData*>(data) != nullptr) &&
           node->PrevSibling() != nullptr;
}

bool TVirtualKerningFeatureTree::CanMoveDown() const {
    TFeatureTreeNode* node = SingleSelected();
    TAbstractNodeData* data = LiveData(node);
    return (dynamic_cast<TLookupNodeData*>(data) != nullptr ||
            dynamic_cast<TVariationNodeData*>(data) != nullptr) &&
           node->NextSibling() != nullptr;
}

bool TVirtualKerningFeatureTree::CanOpenInCodeEditor() const {
    TAbstractFeatureSetLookup* lookup = GetActiveLookup();
    // A lookup without subtables is refused here even though it is otherwise a valid selection.
    return lookup != nullptr && lookup->SubTables().Count() > 0;
}

bool TVirtualKerningFeatureTree::CanRename() const {
    return GetActiveLookup() != nullptr || GetActiveFeature() != nullptr;
}

// There are two ways to qualify: a feature node tagged ornm, or a lookup inside a feature whose
// tag is listed and whose kind is the one expected for that tag. A lookup selected in the lookup
// view has no feature and is refused.
bool TVirtualKerningFeatureTree::CanRebuildLookup() const {
    TOpenTypeFeature* feature = GetActiveFeature();
    TFeatureTreeNode* node = SingleSelected();
    if (feature == nullptr || node == nullptr) {
        return false;
    }
    const uint32_t tag = feature->Tag().Signature;
    if (LiveDataAs<TFeatureNodeData>(node) != nullptr) {
        return tag == FeatureTag("ornm");
    }
    if (LiveDataAs<TLookupNodeData>(node) == nullptr) {
        return false;
    }
    static constexpr uint32_t kRebuildable[] = {
        FeatureTag("c2sc"), FeatureTag("smcp"), FeatureTag("c2pc"), FeatureTag("pcap"),
        FeatureTag("subs"), FeatureTag("sups"), FeatureTag("sinf"), FeatureTag("case"),
        FeatureTag("dnom"), FeatureTag("numr"), FeatureTag("nalt"), FeatureTag("curs"),
        FeatureTag("cpsp"), FeatureTag("init"), FeatureTag("medi"), FeatureTag("fina")};
    bool listed = false;
    for (uint32_t rebuildable : kRebuildable) {
        listed = listed || rebuildable == tag;
    }
    if (!listed) {
        return false;
    }
    // The kind depends on the tag: a lookup under cpsp has to be of kind 1, under curs of kind 7,
    // under any other listed tag of kind 11. So a kind 11 lookup under smcp passes and a kind 2
    // lookup there does not.
    const uint8_t expected = tag == FeatureTag("cpsp") ? 1 : (tag == FeatureTag("curs") ? 7 : 11);
    return SelectedLookupKind() == expected;
}

// ---- actions

void TVirtualKerningFeatureTree::DoOpenTypeDataChange() {
    if (OnOpenTypeDataChange) {
        OnOpenTypeDataChange(this);
    }
}

// The callback receives the lookup that has the focus, or null when none is active, whereas
// CanAutoClass reads the selection. The other commands that pass fActiveLookup work the same way.
void TVirtualKerningFeatureTree::DoAutoClass() {
    if (OnDoAutoClass) {
        OnDoAutoClass(fActiveLookup);
    }
}

void TVirtualKerningFeatureTree::DoAutoKern() {
    if (OnDoAutokern) {
        OnDoAutokern(fActiveLookup);
    }
}

void TVirtualKerningFeatureTree::DoBreakClasses() {
    if (OnDoBreakClasses) {
        OnDoBreakClasses(fActiveLookup);
    }
}

void TVirtualKerningFeatureTree::DoClearLookup() {
    if (OnDoClearLookup) {
        OnDoClearLookup(fActiveLookup);
    }
}

void TVirtualKerningFeatureTree::DoOpenInCodeEditor() {
    if (OnDoOpenInCodeEditor) {
        OnDoOpenInCodeEditor(fActiveLookup);
    }
}

void TVirtualKerningFeatureTree::DoTrim() {
    // Nobody can subscribe to the trim event; the designer offers no Trim command.
    if (fOnDoTrim) {
        fOnDoTrim(fActiveLookup);
    }
}

void TVirtualKerningFeatureTree::DoRebuildLookup() {
    if (OnDoRebuildLookup) {
        // For a selected and focused feature node the lookup argument is null, so the handler must
        // cope with a feature alone; this is the ornm case that CanRebuildLookup admits.
        OnDoRebuildLookup(GetActiveFeature(), fActiveLookup);
    }
}

void TVirtualKerningFeatureTree::DoGenerateAndUpdate() {
    if (OnDoGenerateAndUpdate) {
        OnDoGenerateAndUpdate(this);
    }
}

void TVirtualKerningFeatureTree::DoAutoClassAll() {
    if (fFeatureSet == nullptr) {
        return;
    }
    fFeatureSet->AutoClass();
    // The tree is rebuilt before the data change is announced, so that handlers which query the
    // tree find nodes matching the changed set. Stored states are restored and the view is not
    // scrolled to the focus.
    Rebuild(fFeatureSet, true, false);
    DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoBreakClassAll() {
    if (fFeatureSet == nullptr) {
        return;
    }
    fFeatureSet->BreakReferencedClasses();
    Rebuild(fFeatureSet, true, false);
    DoOpenTypeDataChange();
}

// Prefers the previous sibling, then the next one, then the parent. With lookups A, B and C under
// one feature, focus on B goes to A and focus on A goes to B; a lookup without siblings passes the
// focus to its feature.
void TVirtualKerningFeatureTree::MoveFocusAway() {
    TFeatureTreeNode* focused = fNodes.FocusedNode();
    if (focused == nullptr) {
        return;
    }
    TFeatureTreeNode* target = focused->PrevSibling();
    if (target == nullptr) {
        target = focused->NextSibling();
    }
    if (target == nullptr) {
        target = focused->Parent();
    }
    fNodes.SetFocusedNode(target);
}

void TVirtualKerningFeatureTree::DoCleanup() {
    if (fFeatureSet == nullptr) {
        return;
    }
    // Focus leaves an active lookup that nothing references before CleanUp runs, while its nodes
    // and data are still intact. fInDelete is not set here, so FocusChanged reports the change to
    // the designer in the ordinary way.
    if (fActiveLookup != nullptr && fActiveLookup->RefCount() == 0 && fNodes.FocusedNode() != nullptr) {
        MoveFocusAway();
    }
    fFeatureSet->CleanUp();
    Rebuild(fFeatureSet, true, true);
    // A rebuild that ends without focus clears the active lookup silently, so the designer is told
    // here. When a node has the focus, there is nothing to add.
    if (fNodes.FocusedNode() == nullptr) {
        fActiveLookup = nullptr;
        if (OnLookupChange) {
            OnLookupChange(this, nullptr);
        }
    }
    DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoCollapse() {
    if (TFeatureTreeNode* node = SingleSelected()) {
        // The node model is changed first and the widget then copies the state from it, so that
        // both agree; without a widget the model alone holds it.
        fNodes.FullCollapse(node);
        if (fHost != nullptr) {
            fHost->ApplyExpansion(node);
        }
    }
}

void TVirtualKerningFeatureTree::DoExpand() {
    if (TFeatureTreeNode* node = SingleSelected()) {
        fNodes.FullExpand(node);
        if (fHost != nullptr) {
            fHost->ApplyExpansion(node);
        }
    }
}

// Marks the subtree of aNode and, when aObject is given, the subtrees of the other nodes that show
// the same object. A feature can appear under several languages and in the feature view; once it
// is destroyed, each of those nodes would hold a dangling pointer. Pass null when the object lives
// on and just this place in the tree goes away.
void TVirtualKerningFeatureTree::IgnoreNodesOf(TFeatureTreeNode* aNode, const void* aObject) {
    auto ignoreSubtree = [this](TFeatureTreeNode* aTop) {
        // The node after the subtree marks its end. It is null when the subtree is the last in the
        // tree, and the walk then runs to the end.
        TFeatureTreeNode* end = fNodes.GetNextSkippingChildren(aTop);
        for (TFeatureTreeNode* node = aTop; node != nullptr && node != end; node = fNodes.GetNext(node)) {
            // View nodes stay live because their data is the view itself, which is used again by
            // the next rebuild.
            if (node->Data() != nullptr && !IsViewNode(node)) {
                node->Data()->fIgnore = true;
            }
        }
    };
    ignoreSubtree(aNode);
    if (aObject == nullptr) {
        return;
    }
    for (TFeatureTreeNode* node = fNodes.GetFirst(); node != nullptr;) {
        const void* shown = nullptr;
        TAbstractNodeData* data = node->Data();
        if (auto* script = dynamic_cast<TScriptNodeData*>(data)) {
            shown = script->fScript;
        } else if (auto* language = dynamic_cast<TLanguageNodeData*>(data)) {
            shown = language->fLanguage;
        } else if (auto* feature = dynamic_cast<TFeatureNodeData*>(data)) {
            shown = feature->fFeature;
        } else if (auto* lookup = dynamic_cast<TLookupNodeData*>(data)) {
            shown = lookup->fLookup;
        } else if (auto* variation = dynamic_cast<TVariationNodeData*>(data)) {
            shown = variation->fVariation;
        }
        // The subtree has just been marked as a whole, so the search goes on behind it instead of
        // visiting its nodes again.
        if (shown == aObject) {
            ignoreSubtree(node);
            node = fNodes.GetNextSkippingChildren(node);
        } else {
            node = fNodes.GetNext(node);
        }
    }
}

// Asks, marks the affected nodes, changes the feature set, moves the focus, rebuilds, and then
// reports. The marking has to come before the call that destroys the object, since it reads the
// nodes' pointers and shields later queries from them.
void TVirtualKerningFeatureTree::DoDelete() {
    TFeatureTreeNode* node = SingleSelected();
    TAbstractNodeData* data = LiveData(node);
    if (fFeatureSet == nullptr || dynamic_cast<TFeatureSetNode*>(data) == nullptr) {
        return;
    }
    const TFeatureTreeDeleteQuestions& ask = fDeleteQuestions;
    // The object a destroying answer frees, and whether it was the active item then.
    const void* freed = nullptr;
    const void* activeBefore = nullptr;
    auto destroys = [&](const void* aObject) {
        freed = aObject;
        // The comparison has to happen before the object is destroyed and before the rebuild
        // alters the active items. A script or language matches none of the three, so activeBefore
        // stays null for it.
        if (aObject == fActiveLookup || aObject == fActiveFeature || aObject == fActiveVariation) {
            activeBefore = aObject;
        }
    };
    // The questions are asked by the tag dialogs' delete confirmations and delete dialog, which the designer
    // hands in once those dialogs exist; until then an unanswered question deletes nothing.
    bool removed = false;
    if (auto* script = dynamic_cast<TScriptNodeData*>(data)) {
        if (ask.ConfirmDeleteScript && ask.ConfirmDeleteScript()) {
            IgnoreNodesOf(node, script->fScript);
            destroys(script->fScript);
            fFeatureSet->DeleteScript(script->fScript);
            removed = true;
        }
    } else if (auto* language = dynamic_cast<TLanguageNodeData*>(data)) {
        if (ask.ConfirmDeleteLanguage && ask.ConfirmDeleteLanguage()) {
            IgnoreNodesOf(node, language->fLanguage);
            destroys(language->fLanguage);
            fFeatureSet->DeleteLanguage(language->fLanguage);
            removed = true;
        }
    } else if (auto* feature = dynamic_cast<TFeatureNodeData*>(data)) {
        // The question is told whether the feature is shown without a language. Answer 0 takes it
        // out of that language, 1 calls the set's RemoveFeature, 2 destroys it, and -1, used when
        // no question is installed, matches no branch.
        const int32_t answer =
            ask.AskDeleteFeature ? ask.AskDeleteFeature(feature->fLanguage == nullptr) : -1;
        // Taking the feature out of its language makes sense just for a node that has one, so
        // answer 0 in the feature view deletes nothing.
        if (answer == 0 && feature->fLanguage != nullptr) {
            IgnoreNodesOf(node, nullptr);
            feature->fLanguage->RemoveFeature(feature->fFeature);
            removed = true;
        } else if (answer == 1) {
            // The object is not treated as freed here: nodes elsewhere keep their live data and no
            // active item has to be forgotten.
            IgnoreNodesOf(node, nullptr);
            fFeatureSet->RemoveFeature(feature->fFeature);
            removed = true;
        } else if (answer == 2) {
            IgnoreNodesOf(node, feature->fFeature);
            destroys(feature->fFeature);
            fFeatureSet->DeleteFeature(feature->fFeature);
            removed = true;
        }
    } else if (auto* lookup = dynamic_cast<TLookupNodeData*>(data)) {
        // The same scheme as for features, with the lookup's feature in the place of the language.
        const int32_t answer = ask.AskDeleteLookup ? ask.AskDeleteLookup(lookup->fFeature == nullptr) : -1;
        if (answer == 0 && lookup->fFeature != nullptr) {
            IgnoreNodesOf(node, nullptr);
            lookup->fFeature->RemoveLookup(lookup->fLookup);
            removed = true;
        } else if (answer == 1) {
            IgnoreNodesOf(node, nullptr);
            fFeatureSet->RemoveLookup(lookup->fLookup);
            removed = true;
        } else if (answer == 2) {
            IgnoreNodesOf(node, lookup->fLookup);
            destroys(lookup->fLookup);
            fFeatureSet->DeleteLookup(lookup->fLookup);
            removed = true;
        }
    } else if (auto* variation = dynamic_cast<TVariationNodeData*>(data)) {
        if (ask.ConfirmDeleteVariation && ask.ConfirmDeleteVariation()) {
            IgnoreNodesOf(node, variation->fVariation);
            destroys(variation->fVariation);
            fFeatureSet->DeleteVariation(variation->fVariation);
            removed = true;
        }
    }
    if (!removed) {
        return;
    }
    {
        // FocusChanged returns at once while this flag is set, so moving off the deleted node
        // raises no change event for the neighbour that gets the focus in passing. The scope guard
        // resets the flag even if a step throws; otherwise later focus changes would be lost.
        fInDelete = true;
        TScopeExit endDelete([this] { fInDelete = false; });
        MoveFocusAway();
        fFeatureSet->UpdateReferenceCounters();
    }
    Rebuild(fFeatureSet, true, false);
    fFeatureSet->UpdateReferenceCounters();
    // Runs after the rebuild because it depends on whether the new tree has a focused node.
    ForgetFreedActiveItem(freed, activeBefore);
    DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::ForgetFreedActiveItem(const void* aFreed, const void* aActiveBefore) {
    // A rebuild that focuses a node sets the active items from it; one that focuses none would leave
    // the designer holding the freed item, so it hears of its end.
    if (aFreed == nullptr || aFreed != aActiveBefore || fNodes.FocusedNode() != nullptr) {
        return;
    }
    // aFreed no longer points at a live object. It is compared as an address here and must not be
    // dereferenced.
    if (aFreed == fActiveFeature) {
        fActiveFeature = nullptr;
        if (OnFeatureChange) {
            OnFeatureChange(this, nullptr);
        }
    } else if (aFreed == fActiveVariation) {
        fActiveVariation = nullptr;
        if (OnVariationChange) {
            OnVariationChange(this, nullptr);
        }
    } else {
        // The rebuild has already let go of the lookup (no node in focus), without telling.
        fActiveLookup = nullptr;
        if (OnLookupChange) {
            OnLookupChange(this, nullptr);
        }
    }
}

void TVirtualKerningFeatureTree::DoDuplicateLookup() {
    TAbstractFeatureSetLookup* lookup = GetActiveLookup();
    if (fFeatureSet == nullptr || lookup == nullptr) {
        return;
    }
    // Feature, script and language are worked out from the selected node, so they have to be read
    // before Rebuild discards that node.
    TOpenTypeFeature* feature = GetActiveFeature();
    TOpenTypeFeatureScript* script = GetActiveScript();
    TOpenTypeFeatureLanguage* language = GetActiveLanguage();
    const TOpenTypeScriptTag scriptTag = script != nullptr ? script->Tag() : TOpenTypeScriptTag();
    const TOpenTypeLanguageTag languageTag = language != nullptr ? language->Tag() : TOpenTypeLanguageTag();
    TAbstractFeatureSetLookup* clone = fFeatureSet->CloneLookup(lookup);
    // Inside a feature the copy joins that feature's lookups. A lookup duplicated from the lookup
    // view leaves the features alone, and its copy is found in the lookup view afterwards.
    if (feature != nullptr) {
        feature->Lookups()->Add(clone);
    }
    Rebuild(fFeatureSet, true, false);
    fFeatureSet->UpdateReferenceCounters();
    // A lookup duplicated under the feature view has no language above it, so no language node
    // matches and the copy is selected in the lookup view instead.
    SetActiveLookup(scriptTag, languageTag, feature, clone);
    DoOpenTypeDataChange();
}

// Reorders the feature set's own lists; a feature's list of lookups is not touched. Lookups that
// share a feature change places through their positions in the whole set, which may be far apart.
void TVirtualKerningFeatureTree::MoveNode(bool aUp) {
    TFeatureTreeNode* node = fNodes.FirstSelected();
    TAbstractNodeData* data = LiveData(node);
    if (fFeatureSet == nullptr || data == nullptr) {
        return;
    }
    // Live data implies a node, so node can be dereferenced here.
    TFeatureTreeNode* sibling = aUp ? node->PrevSibling() : node->NextSibling();
    if (auto* lookup = dynamic_cast<TLookupNodeData*>(data)) {
        TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
        const int32_t from = lookups.IndexOf(lookup->fLookup);
        int32_t to = -1;
        // The target is the neighbour's position in the set, not the next index. If a feature
        // shows lookups at set positions 2 and 7, moving the second one up calls Move(7, 2); a
        // step of one would pass a lookup that this feature does not show.
        if (GetActiveFeature() != nullptr && ParentFeature(node) != nullptr) {
            auto* neighbour = LiveDataAs<TLookupNodeData>(sibling);
            to = neighbour != nullptr ? lookups.IndexOf(neighbour->fLookup) : -1;
        } else if (IsViewNode(node->Parent())) {
            // Directly under the view the nodes stand for the whole list, so a step of one is
            // right.
            to = from + (aUp ? -1 : 1);
        }
        // Rejects the ends of the list as well as unknown items: moving up from 0 gives -1, and
        // moving down from the last index gives Count.
        if (from < 0 || to < 0 || to >= lookups.Count()) {
            return;
        }
        lookups.Move(from, to);
    } else if (auto* variation = dynamic_cast<TVariationNodeData*>(data)) {
        TOpenTypeFeatureVariationList& variations = *fFeatureSet->Variations();
        const int32_t from = variations.IndexOf(variation->fVariation);
        const int32_t to = from + (aUp ? -1 : 1);
        if (from < 0 || to < 0 || to >= variations.Count()) {
            return;
        }
        variations.Move(from, to);
    } else {
        return;
    }
    Rebuild(fFeatureSet, true, false);
    DoOpenTypeDataChange();
}

void TVirtualKerningFeatureTree::DoMoveUp() {
    MoveNode(true);
}

void TVirtualKerningFeatureTree::DoMoveDown() {
    MoveNode(false);
}

bool TVirtualKerningFeatureTree::CanDrag(const TFeatureTreeNode* aNode) const {
    // Lookups are the one kind that can be dragged; DoDrop checks the same condition on the
    // selected node.
    return LiveDataAs<TLookupNodeData>(aNode) != nullptr;
}

bool TVirtualKerningFeatureTree::DoDrop(TFeatureTreeNode* aTarget, TFeatureTreeDropEffect aEffect,
                                        bool aFromThisTree) {
    // The dragged node is taken from the selection, not passed in, so the selection must still be
    // on it when the drop arrives.
    TFeatureTreeNode* source = fNodes.FirstSelected();
    auto* dragged = LiveDataAs<TLookupNodeData>(source);
    if (!aFromThisTree || aTarget == nullptr || dragged == nullptr || fFeatureSet == nullptr) {
        return false;
    }
    TAbstractFeatureSetLookup* lookup = dragged->fLookup;
    TOpenTypeFeature* sourceFeature = ParentFeature(source);
    TAbstractFeatureSetLookup* targetLookup = nullptr;
    TOpenTypeFeature* targetFeature = nullptr;
    // A drop on a lookup yields both a position and that lookup's feature, while a drop on a
    // feature yields the feature alone. In the lookup view a target lookup has no feature, so
    // targetFeature stays null.
    if (auto* target = LiveDataAs<TLookupNodeData>(aTarget)) {
        targetLookup = target->fLookup;
        targetFeature = ParentFeature(aTarget);
    } else if (auto* feature = LiveDataAs<TFeatureNodeData>(aTarget)) {
        targetFeature = feature->fFeature;
    }
    if (aEffect == TFeatureTreeDropEffect::deCopy) {
        if (targetFeature != nullptr) {
            // AddUnique keeps a feature from listing the same lookup twice when it is copied to
            // where it already is.
            targetFeature->Lookups()->AddUnique(lookup);
        }
    } else {
        // A move changes membership just when the features differ. Dragging from feature X onto a
        // lookup of feature Y takes it out of X and adds it to Y; dragging within X leaves
        // membership alone and affects the order.
        if (sourceFeature != targetFeature) {
            if (sourceFeature != nullptr) {
                sourceFeature->RemoveLookup(lookup);
            }
            if (targetFeature != nullptr) {
                targetFeature->Lookups()->AddUnique(lookup);
            }
        }
        // The lookup also takes the target's position in the set. With the dragged lookup at 5 and
        // the target at 1 this is Move(5, 1), whichever feature the two are in.
        if (targetLookup != nullptr) {
            TFeatureSetLookupList& lookups = *fFeatureSet->Lookups();
            const int32_t from = lookups.IndexOf(lookup);
            const int32_t to = lookups.IndexOf(targetLookup);
            if (from >= 0 && to >= 0) {
                lookups.Move(from, to);
            }
        }
    }
    {
        if (fHost != nullptr) {
            // RebuildNodes opens an update of its own inside this one, so the host has to accept
            // nested pairs. The outer pair also covers OnRebuildDone and the reference counters.
            fHost->BeginTreeUpdate();
        }
        TScopeExit endUpdate([this] {
            if (fHost != nullptr) {
                fHost->EndTreeUpdate();
            }
        });
        Rebuild(fFeatureSet, true, false);
        fFeatureSet->UpdateReferenceCounters();
    }
    DoOpenTypeDataChange();
    return true;
}

// ---- rebuild, focus and selection

int TVirtualKerningFeatureTree::CompareNodes(const TFeatureTreeNode* aNode1, const TFeatureTreeNode* aNode2) {
    // Just two feature nodes are ordered by text. Other pairs count as equal, and as the sort is
    // stable they keep the order in which the views built them, which for lookups and variations
    // the user sets by hand.
    if (LiveDataAs<TFeatureNodeData>(aNode1) == nullptr || LiveDataAs<TFeatureNodeData>(aNode2) == nullptr) {
        return 0;
    }
    return CompareStrLogical(NodeText(aNode1), NodeText(aNode2));
}

std::u16string TVirtualKerningFeatureTree::NodeText(const TFeatureTreeNode* aNode) {
    TAbstractNodeData* data = LiveData(aNode);
    if (data == nullptr) {
        return {};
    }
    try {
        // A display name that cannot be produced becomes empty text, so one failing node does not
        // abort a sort or a path search.
        return data->GetDisplayName();
    } catch (const std::exception&) {
        return {};
    }
}

void TVirtualKerningFeatureTree::Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates,
                                         bool aScrollIntoView) {
    RebuildNodes(aFeatureSet, aStoreStates, aScrollIntoView);
    // Runs after the guards inside RebuildNodes have closed the host's reset and update, so a
    // handler may query or focus nodes of the finished tree.
    if (OnRebuildDone) {
        OnRebuildDone(this);
    }
}

// The order matters: states and offsets are read from the old nodes, the host is warned, the nodes
// are cleared and built anew, and then states, sorting and offsets are applied. Passing a null set
// leaves an empty tree.
void TVirtualKerningFeatureTree::RebuildNodes(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates,
                                              bool aScrollIntoView) {
    if (fHost != nullptr) {
        fHost->BeginTreeUpdate();
    }
    // Declared before endReset, so it is destroyed after it: on every way out AfterRebuild comes
    // before EndTreeUpdate.
    TScopeExit endUpdate([this] {
        if (fHost != nullptr) {
            fHost->EndTreeUpdate();
        }
    });
    fViews.ResetNodeStates();
    fViews.StoreNodeStates(aStoreStates);
    const int32_t offsetX = fHost != nullptr ? fHost->OffsetX() : fHeadlessOffsetX;
    const int32_t offsetY = fHost != nullptr ? fHost->OffsetY() : fHeadlessOffsetY;

    fFeatureSet = aFeatureSet;
    bool resetOpen = false;
    if (fHost != nullptr) {
        // From here until AfterRebuild the host must not rely on nodes it was given earlier,
        // because Clear destroys them.
        fHost->BeforeClear();
        resetOpen = true;
    }
    // A build that fails leaves the widget a consistent, possibly partial, tree.
    TScopeExit endReset([this, &resetOpen] {
        if (resetOpen) {
            resetOpen = false;
            fHost->AfterRebuild();
        }
    });
    for (TFeatureSetTreeView* view : fViews) {
        // The views would otherwise keep pointers to nodes that Clear is about to destroy.
        view->fViewNode = nullptr;
    }
    fNodes.Clear();

    if (fFeatureSet != nullptr) {
        // Called before the views read the set, so that the nodes are built in the order it leaves
        // behind.
        fFeatureSet->ForceEditingOrder();
        for (TFeatureSetTreeView* view : fViews) {
            view->Rebuild(this, fFeatureSet, fNodes.Root());
        }
    }
    if (aStoreStates) {
        RestoreNodeStates();
    }
    fNodes.StableSortTree(CompareNodes);
    if (resetOpen) {
        // The flag is cleared before the call, so the guard does not call AfterRebuild a second
        // time, even if this call throws. Closing the reset here, not at the end of the scope,
        // lets the offsets and the focus below apply to the rebuilt tree.
        resetOpen = false;
        fHost->AfterRebuild();
    }

    if (fHost != nullptr) {
        // The old position is put back first; scrolling to the focused node, when asked for, then
        // starts from there.
        fHost->SetOffsets(offsetX, offsetY);
        if (aScrollIntoView && fNodes.FocusedNode() != nullptr) {
            fHost->ShowFocusedNode(true, true);
        }
    } else {
        fHeadlessOffsetX = offsetX;
        fHeadlessOffsetY = offsetY;
    }
    if (fNodes.FocusedNode() == nullptr) {
        // Silent on purpose: no event is raised here, and DoCleanup and ForgetFreedActiveItem send
        // the missing notice where one is due.
        fActiveLookup = nullptr;
    }
}

void TVirtualKerningFeatureTree::RestoreNodeStates() {
    fViews.RestoreNodeStates();
    // Restoring brings back the focus, and the focused node is selected as well because the
    // queries read the selection.
    if (TFeatureTreeNode* focused = fNodes.FocusedNode()) {
        fNodes.SetSelected(focused, true);
    }
}

void TVirtualKerningFeatureTree::FocusChanged(TFeatureTreeNode* aNode) {
    // Set by DoDelete while the focus is only passing through a neighbour.
    if (fInDelete) {
        return;
    }
    TAbstractNodeData* data = LiveData(aNode);
    auto* lookupData = dynamic_cast<TLookupNodeData*>(data);
    auto* featureData = dynamic_cast<TFeatureNodeData*>(data);
    auto* variationData = dynamic_cast<TVariationNodeData*>(data);
    TAbstractFeatureSetLookup* lookup = lookupData != nullptr ? lookupData->fLookup : nullptr;
    TOpenTypeFeature* feature = featureData != nullptr ? featureData->fFeature : nullptr;
    TOpenTypeFeatureVariation* variation = variationData != nullptr ? variationData->fVariation : nullptr;
    // At most one of the three new items is set. Lookup, feature and variation are handled in
    // turn, and taking up a new item clears the other two without an event. Going from feature F
    // to lookup L raises just OnLookupChange with L; going from L to F raises OnLookupChange with
    // null first, then OnFeatureChange with F.
    if (lookup != fActiveLookup) {
        fActiveLookup = lookup;
        if (lookup != nullptr) {
            fActiveFeature = nullptr;
            fActiveVariation = nullptr;
        }
        if (OnLookupChange) {
            OnLookupChange(this, lookup);
        }
    }
    if (feature != fActiveFeature) {
        fActiveFeature = feature;
        if (feature != nullptr) {
            fActiveLookup = nullptr;
            fActiveVariation = nullptr;
        }
        if (OnFeatureChange) {
            OnFeatureChange(this, feature);
        }
    }
    if (variation != fActiveVariation) {
        fActiveVariation = variation;
        if (variation != nullptr) {
            fActiveLookup = nullptr;
            fActiveFeature = nullptr;
        }
        if (OnVariationChange) {
            OnVariationChange(this, variation);
        }
    }
}

void TVirtualKerningFeatureTree::SuggestFocus(TOpenTypeFeatureScript* aScript,
                                              TOpenTypeFeatureLanguage* aLanguage, TOpenTypeFeature* aFeature,
                                              TAbstractFeatureSetLookup* aLookup,
                                              TOpenTypeFeatureVariation* aVariation) {
    for (TFeatureSetTreeView* view : fViews) {
        view->ForceFocus();
    }
    // The most specific place wins: with a script the item is sought in the script branch,
    // otherwise a feature goes to the feature view and a lone lookup to the lookup view. With none
    // of these the variations view gets the call, even for a null variation.
    if (aScript != nullptr) {
        fScriptLangFeatLookView->SuggestFocus(aScript, aLanguage, aFeature, aLookup);
    } else if (aFeature != nullptr) {
        fFeatureView->SuggestFocus(aFeature, aLookup);
    } else if (aLookup != nullptr) {
        fLookupView->SuggestFocus(aLookup);
    } else {
        fVariationsView->SuggestFocus(aVariation);
    }
}

TFeatureTreeNode*
TVirtualKerningFeatureTree::FindNode(const std::function<bool(const TFeatureTreeNode*)>& aTest) const {
    // Returns the first match in tree order. Visibility is not considered, so a caller that needs
    // a visible node has to test for it.
    for (TFeatureTreeNode* node = fNodes.GetFirst(); node != nullptr; node = fNodes.GetNext(node)) {
        if (aTest(node)) {
            return node;
        }
    }
    return nullptr;
}

void TVirtualKerningFeatureTree::FocusNode(TFeatureTreeNode* aNode, bool aScroll) {
    // The selection first, so that the handlers of the focus change see it.
    fNodes.SelectOnly(aNode);
    fNodes.SetFocusedNode(aNode);
    if (fHost != nullptr) {
        fHost->ShowFocusedNode(aScroll, true);
    }
}

void TVirtualKerningFeatureTree::SetActiveLanguage(TOpenTypeScriptTag aScript,
                                                   TOpenTypeLanguageTag aLanguage) {
    // Without a matching node the selection and focus stay as they are.
    if (TFeatureTreeNode* node = FindNode(
            [&](const TFeatureTreeNode* aNode) { return IsLanguageNodeOf(aNode, aScript, aLanguage); })) {
        FocusNode(node, true);
    }
}

void TVirtualKerningFeatureTree::SetActiveFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                                  TOpenTypeFeature* aFeature) {
    // The same feature can be shown under several languages, so the tags pick the right
    // occurrence. If that language does not show it, the feature view's entry is used.
    TFeatureTreeNode* node = FindNode([&](const TFeatureTreeNode* aNode) {
        auto* feature = LiveDataAs<TFeatureNodeData>(aNode);
        return feature != nullptr && feature->fFeature == aFeature &&
               IsLanguageNodeOf(aNode->Parent(), aScript, aLanguage);
    });
    if (node != nullptr) {
        FocusNode(node, true);
    } else {
        SetActiveFeatureInFeaturesCategory(aFeature);
    }
}

void TVirtualKerningFeatureTree::SetActiveFeatureInFeaturesCategory(TOpenTypeFeature* aFeature) {
    TFeatureTreeNode* node = FindNode([&](const TFeatureTreeNode* aNode) {
        auto* feature = LiveDataAs<TFeatureNodeData>(aNode);
        // The parent has to be a view node, which excludes the occurrences of the feature under
        // languages.
        return feature != nullptr && feature->fFeature == aFeature && IsViewNode(aNode->Parent());
    });
    if (node != nullptr) {
        FocusNode(node, true);
    }
}

void TVirtualKerningFeatureTree::SetActiveLookup(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                                                 TOpenTypeFeature* aFeature,
                                                 TAbstractFeatureSetLookup* aLookup) {
    TFeatureTreeNode* node = nullptr;
    if (aFeature != nullptr) {
        node = FindNode([&](const TFeatureTreeNode* aNode) {
            auto* lookup = LiveDataAs<TLookupNodeData>(aNode);
            // Besides filtering, the comparison with the non-null aFeature proves that the node
            // has a live parent, so Parent()->Parent() below can be evaluated. The grandparent may
            // be a view node, and the language test then fails.
            if (lookup == nullptr || lookup->fLookup != aLookup || ParentFeature(aNode) != aFeature) {
                return false;
            }
            return IsLanguageNodeOf(aNode->Parent()->Parent(), aScript, aLanguage);
        });
    }
    if (node != nullptr) {
        FocusNode(node, true);
    } else {
        // Reached with a null feature as well as when the feature is not shown under that
        // language.
        SetActiveLookupInLookupsCategory(aLookup);
    }
}

void TVirtualKerningFeatureTree::SetActiveLookupInLookupsCategory(TAbstractFeatureSetLookup* aLookup) {
    TFeatureTreeNode* node = FindNode([&](const TFeatureTreeNode* aNode) {
        auto* lookup = LiveDataAs<TLookupNodeData>(aNode);
        return lookup != nullptr && lookup->fLookup == aLookup && IsViewNode(aNode->Parent());
    });
    if (node != nullptr) {
        FocusNode(node, true);
    }
}

void TVirtualKerningFeatureTree::SetActiveVariation(TOpenTypeFeatureVariation* aVariation) {
    if (aVariation == nullptr) {
        return;
    }
    TFeatureTreeNode* node = FindNode([&](const TFeatureTreeNode* aNode) {
        auto* variation = LiveDataAs<TVariationNodeData>(aNode);
        return variation != nullptr && variation->fVariation == aVariation;
    });
    if (node != nullptr) {
        FocusNode(node, true);
    }
}

void TVirtualKerningFeatureTree::SelectFirstLookup() {
    TFeatureTreeNode* node = FindNode([&](const TFeatureTreeNode* aNode) {
        // Skips lookups that are not visible, for instance those inside collapsed branches, so the
        // first one the user can see is chosen.
        return LiveDataAs<TLookupNodeData>(aNode) != nullptr && fNodes.IsVisible(aNode);
    });
    if (node != nullptr) {
        FocusNode(node, true);
    }
}

// Swaps the pointer in place, without a rebuild and without raising OnLookupChange, so a caller
// that needs handlers to know of the new object has to tell them itself.
void TVirtualKerningFeatureTree::ReplaceLookup(TAbstractFeatureSetLookup* aLookupOld,
                                               TAbstractFeatureSetLookup* aLookupNew) {
    if (fActiveLookup == aLookupOld) {
        fActiveLookup = aLookupNew;
    }
    for (TFeatureTreeNode* node = fNodes.GetFirst(); node != nullptr; node = fNodes.GetNext(node)) {
        // Reads the data directly instead of through LiveData, so that ignored nodes showing the
        // old lookup are redirected too.
        auto* lookup = dynamic_cast<TLookupNodeData*>(node->Data());
        if (lookup != nullptr && lookup->fLookup == aLookupOld) {
            lookup->ReplaceLookup(aLookupNew);
        }
    }
}

// The selection is kept as a path of texts because node pointers do not survive a rebuild.
// RestoreState therefore finds the node again just while the texts along the path are unchanged.
void TVirtualKerningFeatureTree::StoreState() {
    fStoredStateOffsetY = fHost != nullptr ? fHost->OffsetY() : fHeadlessOffsetY;
    fStoredStatePath = PathByNode(fNodes.FirstSelected());
}

void TVirtualKerningFeatureTree::RestoreState() {
    // The path is selected without scrolling, and the stored vertical offset is applied afterwards
    // so that it has the last word. The horizontal offset stays as it is now.
    SetSelectedPath(fStoredStatePath);
    if (fHost != nullptr) {
        fHost->SetOffsets(fHost->OffsetX(), fStoredStateOffsetY);
    } else {
        fHeadlessOffsetY = fStoredStateOffsetY;
    }
}

std::u16string TVirtualKerningFeatureTree::PathByNode(const TFeatureTreeNode* aNode) {
    std::u16string path;
    // Climbs to the top node and leaves out the root, which has no parent. A node "B" under "A"
    // gives "A -#- B -#- ", with a separator at the end; a null node gives an empty path.
    for (const TFeatureTreeNode* node = aNode; node != nullptr && node->Parent() != nullptr;
         node = node->Parent()) {
        path = NodeText(node) + u" -#- " + path;
    }
    return path;
}

void TVirtualKerningFeatureTree::SetSelectedPath(const std::u16string& aPath) {
    TFeatureTreeNode* found = nullptr;
    // The loop does not stop at a match, so of several nodes with equal paths the last one is
    // taken. An empty path matches no node, because a node's path contains at least one separator.
    for (TFeatureTreeNode* node = fNodes.GetFirst(); node != nullptr; node = fNodes.GetNext(node)) {
        if (PathByNode(node) == aPath) {
            found = node;
        }
    }
    if (found != nullptr) {
        FocusNode(found, false);
        return;
    }
    // With no match the designer is told that no lookup is active; selection, focus and the active
    // feature and variation are left unchanged.
    fActiveLookup = nullptr;
    if (OnLookupChange) {
        OnLookupChange(this, nullptr);
    }
}

} // namespace qm
