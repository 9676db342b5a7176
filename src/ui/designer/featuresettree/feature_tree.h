#pragma once
// TVirtualKerningFeatureTree: the feature tree of the OpenType designer, apart from its widget. It
// shows a feature set through its four views (views.h) in a node tree (node_tree.h), follows the
// focused node's lookup, feature or feature variation as the active item and tells the designer of
// every change, answers the guards of the designer's tree actions and carries out the actions that only
// restructure the model (delete, duplicate, move, drop, clean-up, automatic classes). Actions that need
// the designer's editors are passed on as events.
//
// The widget (feature_tree_widget.h) is an IFeatureTreeHost: the tree brackets every rebuild with it
// (BeginTreeUpdate, BeforeClear before the nodes go, AfterRebuild once the new nodes are sorted,
// EndTreeUpdate), and asks it for the scroll offset and to show a node. The widget mirrors the user's
// expanding, collapsing, focusing and selecting into the node tree, whose focus changes come back here
// (FocusChanged). Without a host everything works the same, headless.

#include "fontdata/unicode/script_tags.h"
#include "foundation/base_object.h"
#include "layout/model/feature_tags.h"
#include "ui/designer/featuresettree/node_tree.h"
#include "ui/designer/featuresettree/views.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class TAbstractFeatureSetLookup;
class TAppSettings;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TOpenTypeFeatureVariation;
class TVirtualKerningFeatureTree;

using TOnLookupChange = std::function<void(TVirtualKerningFeatureTree*, TAbstractFeatureSetLookup*)>;
using TOnFeatureChange = std::function<void(TVirtualKerningFeatureTree*, TOpenTypeFeature*)>;
using TOnVariationChange = std::function<void(TVirtualKerningFeatureTree*, TOpenTypeFeatureVariation*)>;
using TOnLookupAction = std::function<void(TAbstractFeatureSetLookup*)>;
using TOnDoAutoKern = TOnLookupAction;
using TOnDoAutoClass = TOnLookupAction;
using TOnDoBreakClasses = TOnLookupAction;
using TOnDoClearLookup = TOnLookupAction;
using TOnDoOpenInCodeEditor = TOnLookupAction;
using TOnDoTrim = TOnLookupAction;
using TOnDoRebuildLookup = std::function<void(TOpenTypeFeature*, TAbstractFeatureSetLookup*)>;
using TOnTreeNotify = std::function<void(TVirtualKerningFeatureTree*)>;

// The effect of a drop, as the platform's drag and drop chooses it.
enum class TFeatureTreeDropEffect : uint8_t { deCopy, deMove };
// Where a drop goes: above or below the node under the pointer (never onto it).
enum class TFeatureTreeDropMode : uint8_t { dmAbove, dmBelow };

// The drop position over a node's rectangle: above in its upper half, below otherwise.
TFeatureTreeDropMode FeatureTreeDropModeAt(int32_t aNodeTop, int32_t aNodeHeight, int32_t aPointerY);

class IFeatureTreeHost {
public:
    virtual ~IFeatureTreeHost() = default;
    virtual void BeginTreeUpdate() = 0;
    virtual void EndTreeUpdate() = 0;
    // The nodes are about to be freed.
    virtual void BeforeClear() = 0;
    // The new nodes are built and sorted: show them with their expansion, focus and selection.
    virtual void AfterRebuild() = 0;
    virtual int32_t OffsetX() const = 0;
    virtual int32_t OffsetY() const = 0;
    virtual void SetOffsets(int32_t aX, int32_t aY) = 0;
    // Shows the node's focus and selection (the node tree already holds them), scrolling it into view
    // (centred with aCenter) when aScroll is set.
    virtual void ShowFocusedNode(bool aScroll, bool aCenter) = 0;
    // The expanded flags of aNode's subtree changed in the node tree.
    virtual void ApplyExpansion(TFeatureTreeNode* aNode) = 0;
};

// The delete questions of the tag dialogs: yes/no confirmations, and the choice of how to delete a feature
// or a lookup (0 the reference under the parent, 1 every reference, 2 the item itself, -1 cancelled;
// aNoSingleRefDelete: the item is shown without a parent). The designer fills them in with the tag
// dialogs' functions; a question left empty answers No (cancelled).
struct TFeatureTreeDeleteQuestions {
    std::function<bool()> ConfirmDeleteScript;
    std::function<bool()> ConfirmDeleteLanguage;
    std::function<bool()> ConfirmDeleteVariation;
    std::function<int32_t(bool aNoSingleRefDelete)> AskDeleteFeature;
    std::function<int32_t(bool aNoSingleRefDelete)> AskDeleteLookup;
};

class TVirtualKerningFeatureTree : public TObjectEx {
    QM_CLASS(TVirtualKerningFeatureTree, TObjectEx)
public:
    // The views' collapsed flags come from aSettings (none: all expanded) and go back there when the
    // tree is destroyed.
    explicit TVirtualKerningFeatureTree(TAppSettings* aSettings);
    TVirtualKerningFeatureTree(const TVirtualKerningFeatureTree&) = delete;
    TVirtualKerningFeatureTree& operator=(const TVirtualKerningFeatureTree&) = delete;
    ~TVirtualKerningFeatureTree() override;

    TFeatureTreeNodes& Nodes() { return fNodes; }
    const TFeatureTreeNodes& Nodes() const { return fNodes; }
    void SetHost(IFeatureTreeHost* aHost) { fHost = aHost; }
    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    TFeatureSetTreeViewList& Views() { return fViews; }
    TScriptLangFeatLookView& ScriptLangFeatLookView() const { return *fScriptLangFeatLookView; }
    TFeatureView& FeatureView() const { return *fFeatureView; }
    TLookupView& LookupView() const { return *fLookupView; }
    TVariationsView& VariationsView() const { return *fVariationsView; }
    bool InDelete() const { return fInDelete; }
    TAbstractFeatureSetLookup* ActiveLookup() const { return fActiveLookup; }
    TOpenTypeFeature* ActiveFeature() const { return fActiveFeature; }
    TOpenTypeFeatureVariation* ActiveVariation() const { return fActiveVariation; }
    // The data of a node that has data and is not marked ignored; nullptr otherwise.
    static TAbstractNodeData* LiveData(const TFeatureTreeNode* aNode);

    // Queries: nullptr unless exactly one node is selected.
    TAbstractFeatureSetLookup* GetActiveLookup() const;
    TOpenTypeFeature* GetActiveFeature() const;
    TOpenTypeFeatureLanguage* GetActiveLanguage() const;
    TOpenTypeFeatureScript* GetActiveScript() const;

    // Guards of the designer's actions.
    bool CanAddItem() const;
    bool CanAddUnlinkedFeature() const;
    bool CanAddUnlinkedLookup() const;
    bool CanAddVariation() const;
    bool CanAutoClass() const;
    bool CanAutoKern() const;
    bool CanAutoName() const;
    bool CanBreakClass() const;
    bool CanChangeTag() const;
    bool CanClearLookup() const;
    bool CanDelete() const;
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanOpenInCodeEditor() const;
    bool CanRename() const;
    bool CanRebuildLookup() const;

    // Actions.
    void DoAutoClass();
    void DoAutoKern();
    void DoBreakClasses();
    void DoClearLookup();
    void DoOpenInCodeEditor();
    void DoTrim();
    void DoRebuildLookup();
    void DoGenerateAndUpdate();
    void DoAutoClassAll();
    void DoBreakClassAll();
    void DoCleanup();
    void DoCollapse();
    void DoExpand();
    void DoDelete();
    void DoDuplicateLookup();
    void DoMoveUp();
    void DoMoveDown();
    // A drop of the first selected node's lookup onto aTarget (nullptr: no target, nothing happens);
    // aFromThisTree: the drag started in this tree and carries its data.
    bool DoDrop(TFeatureTreeNode* aTarget, TFeatureTreeDropEffect aEffect, bool aFromThisTree);
    // Only lookup nodes are dragged.
    bool CanDrag(const TFeatureTreeNode* aNode) const;

    // Selection and focus.
    void Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView);
    void SuggestFocus(TOpenTypeFeatureScript* aScript, TOpenTypeFeatureLanguage* aLanguage,
                      TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup,
                      TOpenTypeFeatureVariation* aVariation);
    void SetActiveLanguage(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage);
    void SetActiveFeature(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                          TOpenTypeFeature* aFeature);
    void SetActiveFeatureInFeaturesCategory(TOpenTypeFeature* aFeature);
    void SetActiveLookup(TOpenTypeScriptTag aScript, TOpenTypeLanguageTag aLanguage,
                         TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup);
    void SetActiveLookupInLookupsCategory(TAbstractFeatureSetLookup* aLookup);
    void SetActiveVariation(TOpenTypeFeatureVariation* aVariation);
    void SelectFirstLookup();
    void ReplaceLookup(TAbstractFeatureSetLookup* aLookupOld, TAbstractFeatureSetLookup* aLookupNew);
    void StoreState();
    void RestoreState();
    static std::u16string PathByNode(const TFeatureTreeNode* aNode);
    void SetSelectedPath(const std::u16string& aPath);
    void RestoreNodeStates();
    // The compare handler of the sort: feature nodes by caption in natural order, every other pair equal.
    static int CompareNodes(const TFeatureTreeNode* aNode1, const TFeatureTreeNode* aNode2);
    // A node's caption; an exception while making it leaves the text empty.
    static std::u16string NodeText(const TFeatureTreeNode* aNode);

    TFeatureTreeDeleteQuestions fDeleteQuestions;

    TOnLookupChange OnLookupChange;
    TOnFeatureChange OnFeatureChange;
    TOnVariationChange OnVariationChange;
    TOnDoAutoKern OnDoAutokern;
    TOnDoAutoClass OnDoAutoClass;
    TOnDoBreakClasses OnDoBreakClasses;
    TOnDoClearLookup OnDoClearLookup;
    TOnDoOpenInCodeEditor OnDoOpenInCodeEditor;
    TOnDoRebuildLookup OnDoRebuildLookup;
    TOnTreeNotify OnOpenTypeDataChange;
    TOnTreeNotify OnRebuildDone;
    TOnTreeNotify OnDoGenerateAndUpdate;

private:
    // Steps 1 to 10 of Rebuild: everything but the closing event.
    void RebuildNodes(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView);
    // The focus-change handler of the node tree.
    void FocusChanged(TFeatureTreeNode* aNode);
    void DoOpenTypeDataChange();
    // The node alone selected, in focus, and shown (scrolled into view, centred, with aScroll).
    void FocusNode(TFeatureTreeNode* aNode, bool aScroll);
    // The first node in tree order that passes the test; nullptr when none.
    TFeatureTreeNode* FindNode(const std::function<bool(const TFeatureTreeNode*)>& aTest) const;
    // The one selected node; nullptr unless exactly one is selected.
    TFeatureTreeNode* SingleSelected() const;
    // The selected node's lookup kind, 0 for none.
    uint8_t SelectedLookupKind() const;
    // The focus moves to the focused node's previous sibling, else its next one, else its parent.
    void MoveFocusAway();
    // fIgnore on aNode's subtree, and on the subtree of every node showing aObject (the freed object).
    void IgnoreNodesOf(TFeatureTreeNode* aNode, const void* aObject);
    void MoveNode(bool aUp);
    // After a deletion that freed the active item and a rebuild that focused nothing: the item is
    // forgotten with its change event (nil).
    void ForgetFreedActiveItem(const void* aFreed, const void* aActiveBefore);

    TFeatureTreeNodes fNodes;
    IFeatureTreeHost* fHost = nullptr;
    TAppSettings* fSettings;
    TOpenTypeFeatureSet* fFeatureSet = nullptr;
    TFeatureSetTreeViewList fViews;
    TScriptLangFeatLookView* fScriptLangFeatLookView;
    TFeatureView* fFeatureView;
    TLookupView* fLookupView;
    TVariationsView* fVariationsView;
    TAbstractFeatureSetLookup* fActiveLookup = nullptr;
    TOpenTypeFeature* fActiveFeature = nullptr;
    TOpenTypeFeatureVariation* fActiveVariation = nullptr;
    TOnDoTrim fOnDoTrim;
    bool fInDelete = false;
    int32_t fStoredStateOffsetY = 0;
    std::u16string fStoredStatePath;
    // Scroll offsets of the tree without a host.
    int32_t fHeadlessOffsetX = 0;
    int32_t fHeadlessOffsetY = 0;
};

} // namespace qm
