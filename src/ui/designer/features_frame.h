#pragma once
// TFeaturesFrame: the left column of the OpenType designer, the feature tree under a tool bar, with the
// tree's context menu and the actions on the tree's selection. Most actions pass the command on to the
// tree; the frame runs the new-item, rename, change-tag, automatic naming and clean-up steps itself and
// raises the proofing and explorer toggles, which the designer window answers.
//
// Tool bar buttons and menu items are items linked to the actions: they follow an action's enabled
// state, visibility and icon and trigger it, but keep a caption and a visibility of their own, so that
// the menu can show "&Rename" for the action "Rename" and hide items the tool bar shows.
//
// Trimming and rebuilding a lookup raise tree events that nothing in the designer answers: their menu
// items stay hidden (neither is on the tool bar), so the user is offered no command that does nothing.

#include "ui/shell/base_frame.h"

#include <QtGui/QAction>

#include <functional>

class QMenu;
class QToolBar;
class QToolButton;

namespace qm {

class TAbstractFeatureSetLookup;
class TAppSettings;
class TFeatureTreeWidget;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TVirtualKerningFeatureTree;

// A menu item or tool button that stands for an action: enabled and visible when the action is and its
// own flags allow, with the action's icon and hint, and the action's caption unless it has its own.
class TActionLinkedItem : public QAction {
    Q_OBJECT
public:
    TActionLinkedItem(QAction* aAction, const QString& aCaption, QObject* aParent);
    QAction* LinkedAction() const { return fAction; }
    bool ItemVisible() const { return fItemVisible; }
    void SetItemVisible(bool aVisible);
    void SetItemEnabled(bool aEnabled);

private:
    void FollowAction();

    QAction* fAction;
    bool fOwnCaption;
    bool fItemVisible = true;
    bool fItemEnabled = true;
};

class TFeaturesFrame : public TZtBaseFrame {
    Q_OBJECT
public:
    using TFeaturesFrameEvent = std::function<void(TFeaturesFrame* aSender)>;

    // aSettings keeps the collapsed views of the tree (none: every view starts expanded).
    explicit TFeaturesFrame(QWidget* aOwner, TAppSettings* aSettings = nullptr);
    ~TFeaturesFrame() override;

    TFeatureTreeWidget* TreeWidget() const { return fTree; }
    TVirtualKerningFeatureTree& Tree() const;

    TOpenTypeFeatureScript* GetActiveScript() const;
    TOpenTypeFeatureLanguage* GetActiveLanguage() const;
    TOpenTypeFeature* GetActiveFeature() const;
    TAbstractFeatureSetLookup* GetActiveLookup() const;

    // The tree's rebuild; a tree left without a selection gets its first visible node selected, so that
    // the designer always has a selection when the tree is not empty. Then the action states.
    void Rebuild(TOpenTypeFeatureSet* aFeatureSet, bool aStoreStates, bool aScrollIntoView);
    // The actions' enabled states from the tree's guards.
    void FeaturesUpdateActions();
    // The context menu's states for the present selection, as it opens.
    void PreparePopup();
    void ReinitDPIAwareness(int32_t aNewDPI) { (void)aNewDPI; }

    // The steps the frame carries out itself.
    void NewItem();
    void RenameItem();
    void ChangeTag();
    void AutoNaming();
    void Cleanup();

    TFeaturesFrameEvent fOnToggleProofing;
    TFeaturesFrameEvent fOnToggleExplorer;

    QAction* acNewItem;
    QAction* acDelete;
    QAction* acRename;
    QAction* acChangeTag;
    QAction* acMoveUp;
    QAction* acMoveDown;
    QAction* acAutoNaming;
    QAction* acAutoKern;
    QAction* acAutoClass;
    QAction* acBreakClasses;
    QAction* acAutoClassAll;
    QAction* acBreakClassesAll;
    QAction* acCleanup;
    QAction* acClearLookup;
    QAction* acTrim;
    QAction* acExpand;
    QAction* acCollapse;
    QAction* acCodeEditor;
    QAction* acRebuild;
    QAction* acGenerateAndUpdate;
    QAction* acProofing;
    QAction* acDuplicateLookup;
    QAction* acExplorer;
    QAction* acSettings;

    QToolBar* tbFeatures;
    QToolButton* tbAdvanced;
    QMenu* pmAdvanced;
    QMenu* pmFeatures;
    TActionLinkedItem* miNewItem;
    TActionLinkedItem* miRename;
    TActionLinkedItem* miChangeTag;
    TActionLinkedItem* miRebuild;
    TActionLinkedItem* miAutoKern;
    TActionLinkedItem* miTrim;

private:
    QAction* AddAction(const char* aName, const QString& aCaption, const QString& aHint);
    // The action runs aBody; the action states follow, and a failure goes to the exception handler.
    void Connect(QAction* aAction, std::function<void()> aBody);
    void BuildToolBar();
    void BuildPopupMenu();
    void RaiseDataChange();

    TFeatureTreeWidget* fTree;
};

} // namespace qm
