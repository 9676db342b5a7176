#pragma once
// The program's taskbar button: the progress it shows and its jump list of tasks and recent files.
//
// The desktop shows neither through a common interface here, so both components hand what they hold to a
// sink the editor may install; without one (the default) they keep their state and send nothing. The
// jump list's one task, "New project", is also the "NewProject" action of resources/quillmoor.desktop.
// Main thread only.

#include "foundation/base_object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

enum class TProgressState : uint8_t { pbsNoProgress, pbsIndeterminate, pbsNormal, pbsError, pbsPaused };

// Where the taskbar progress goes: its state, and its value when the state shows one.
struct TTaskbarProgressSink {
    std::function<void(TProgressState aState)> SetState;
    std::function<void(int32_t aPosition, int32_t aMaximum)> SetValue;
};

class TTaskbarProgress {
public:
    explicit TTaskbarProgress(TTaskbarProgressSink aSink = {});

    int32_t Position() const { return fPosition; }
    int32_t MaxPos() const { return fMaxPos; }
    TProgressState State() const { return fState; }
    void SetPosition(int32_t aValue);
    void SetMaxPos(int32_t aValue);
    void SetState(TProgressState aValue);

    // State normal with the position and maximum.
    void Progress(int32_t aPosition, int32_t aMaximum);
    // A full bar in the error state.
    void SetError();

private:
    void Update();

    int32_t fPosition = 0;
    int32_t fMaxPos = 100;
    TProgressState fState = TProgressState::pbsNoProgress;
    TTaskbarProgressSink fSink;
};

class TJumpListCategory;

class TAbstractJumpListItem : public TObjectEx {
    QM_CLASS(TAbstractJumpListItem, TObjectEx)
public:
    TAbstractJumpListItem(TJumpListCategory* aParent, std::u16string aTitle)
        : fParent(aParent), fTitle(std::move(aTitle)) {}

    TJumpListCategory* fParent;
    std::u16string fTitle;
};

class TJumpListItem : public TAbstractJumpListItem {
    QM_CLASS(TJumpListItem, TAbstractJumpListItem)
public:
    using TAbstractJumpListItem::TAbstractJumpListItem;

    std::u16string fArguments;
    std::u16string fDescription;
    // The program or file the item starts.
    std::u16string fLocation;
    std::u16string fIconLocation;
    std::u16string fWorkingDirectory;
    int32_t fIconIndex = 0;
};

class TJumpListCategory : public TObjectEx {
    QM_CLASS(TJumpListCategory, TObjectEx)
public:
    explicit TJumpListCategory(std::u16string aName) : fName(std::move(aName)) {}

    const std::u16string& Name() const { return fName; }
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    // Raises EListError "List index out of bounds %d" outside the list.
    TJumpListItem* GetItem(int32_t aIndex) const;
    TJumpListItem* AddItem(const std::u16string& aTitle);

private:
    std::u16string fName;
    std::vector<std::unique_ptr<TJumpListItem>> fItems;
};

class TJumpListCategories : public TObjectEx {
    QM_CLASS(TJumpListCategories, TObjectEx)
public:
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    TJumpListCategory* GetItem(int32_t aIndex) const;
    TJumpListCategory* AddCategory(const std::u16string& aName);

private:
    std::vector<std::unique_ptr<TJumpListCategory>> fItems;
};

class TTaskBarJumpList;
// Receives the whole list at each commit.
using TJumpListSink = std::function<void(const TTaskBarJumpList& aList)>;

class TTaskBarJumpList : public TObjectEx {
    QM_CLASS(TTaskBarJumpList, TObjectEx)
public:
    // Supported exactly when a sink receives the list.
    explicit TTaskBarJumpList(TJumpListSink aSink = {});

    bool Supported() const { return fSupported; }
    const std::u16string& ApplicationId() const { return fApplicationId; }
    void SetApplicationId(const std::u16string& aValue) { fApplicationId = aValue; }
    TJumpListCategories& Categories() { return fCategories; }
    const TJumpListCategories& Categories() const { return fCategories; }
    const TJumpListCategory& RecentItems() const { return fRecentItems; }
    const TJumpListCategory& Tasks() const { return fTasks; }
    bool ShowFrequent() const { return fShowFrequent; }
    bool ShowRecent() const { return fShowRecent; }
    void SetShowFrequent(bool aValue);
    void SetShowRecent(bool aValue);

    // Nestable; the EndUpdate that closes the outermost bracket commits.
    void BeginUpdate();
    void EndUpdate();
    // A task that starts this program with the arguments.
    void AddSimpleTask(const std::u16string& aTitle, const std::u16string& aDescription,
                       const std::u16string& aArguments);
    void AddRecentItem(const std::u16string& aTitle);

    // The lines DumpCategoriesToLog writes: "+ <category>", then "  ├ <title>" per item.
    std::vector<std::u16string> CategoryDumpLines() const;
    void DumpCategoriesToLog() const;

private:
    void Commit();

    bool fSupported;
    std::u16string fApplicationId;
    TJumpListCategories fCategories;
    TJumpListCategory fRecentItems{u"<system.recent>"};
    TJumpListCategory fTasks{u"<system.tasks>"};
    bool fShowFrequent = false;
    bool fShowRecent = false;
    int32_t fUpdating = 0;
    TJumpListSink fSink;
};

// The process's application identifier, "<unknown>" until one is set; setting always succeeds here.
std::u16string GetCurrentProcessExplicitAppUserModelID();
bool SetCurrentProcessExplicitAppUserModelID(const std::u16string& aAppId);

} // namespace qm
