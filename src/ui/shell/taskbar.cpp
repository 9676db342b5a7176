/*
 * Keeps the progress and jump list state and pushes it to callbacks that may be absent. Every
 * progress setter ends in Update, which sends the state and then, where it applies, the value. The
 * jump list counts nested update brackets and passes itself to its sink when the count returns to
 * zero. The application id is a mutex-guarded string for the whole process, which a jump list
 * copies once, at construction.
 */
#include "ui/shell/taskbar.h"

#include "foundation/system_utils.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

#include <mutex>

namespace qm {

TTaskbarProgress::TTaskbarProgress(TTaskbarProgressSink aSink) : fSink(std::move(aSink)) {}

void TTaskbarProgress::SetPosition(int32_t aValue) {
    fPosition = aValue;
    Update();
}

void TTaskbarProgress::SetMaxPos(int32_t aValue) {
    fMaxPos = aValue;
    Update();
}

void TTaskbarProgress::SetState(TProgressState aValue) {
    fState = aValue;
    Update();
}

void TTaskbarProgress::Progress(int32_t aPosition, int32_t aMaximum) {
    // All three fields change before the single Update, so the sink never gets the new position
    // paired with the old maximum, as it would from SetPosition followed by SetMaxPos.
    fState = TProgressState::pbsNormal;
    fPosition = aPosition;
    fMaxPos = aMaximum;
    Update();
}

void TTaskbarProgress::SetError() {
    fState = TProgressState::pbsError;
    fPosition = 100;
    fMaxPos = 100;
    Update();
}

void TTaskbarProgress::Update() {
    if (fSink.SetState) {
        fSink.SetState(fState);
    }
    // The two states without a measurable amount send no value; normal, error and paused do.
    if (fState != TProgressState::pbsNoProgress && fState != TProgressState::pbsIndeterminate &&
        fSink.SetValue) {
        fSink.SetValue(fPosition, fMaxPos);
    }
}

namespace {

[[noreturn]] void RaiseJumpListIndex(int32_t aIndex) {
    throw EListError(Format(u"List index out of bounds %d", {aIndex}));
}

} // namespace

TJumpListItem* TJumpListCategory::GetItem(int32_t aIndex) const {
    // The negative test has to come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (aIndex < 0 || aIndex >= Count()) {
        RaiseJumpListIndex(aIndex);
    }
    return fItems[static_cast<size_t>(aIndex)].get();
}

TJumpListItem* TJumpListCategory::AddItem(const std::u16string& aTitle) {
    // The vector holds pointers to items, not the items, so the returned pointer stays valid when
    // later additions make the vector grow. The category keeps ownership.
    fItems.push_back(std::make_unique<TJumpListItem>(this, aTitle));
    return fItems.back().get();
}

TJumpListCategory* TJumpListCategories::GetItem(int32_t aIndex) const {
    if (aIndex < 0 || aIndex >= Count()) {
        RaiseJumpListIndex(aIndex);
    }
    return fItems[static_cast<size_t>(aIndex)].get();
}

TJumpListCategory* TJumpListCategories::AddCategory(const std::u16string& aName) {
    fItems.push_back(std::make_unique<TJumpListCategory>(aName));
    return fItems.back().get();
}

// fSupported is declared ahead of fSink and so is initialised first, while aSink still holds its
// target. In the opposite order it would test a moved-from function.
TTaskBarJumpList::TTaskBarJumpList(TJumpListSink aSink) : fSupported(bool(aSink)), fSink(std::move(aSink)) {
    fApplicationId = GetCurrentProcessExplicitAppUserModelID();
}

void TTaskBarJumpList::SetShowFrequent(bool aValue) {
    if (aValue != fShowFrequent) {
        fShowFrequent = aValue;
        Commit();
    }
}

void TTaskBarJumpList::SetShowRecent(bool aValue) {
    if (aValue != fShowRecent) {
        fShowRecent = aValue;
        Commit();
    }
}

void TTaskBarJumpList::BeginUpdate() {
    ++fUpdating;
}

void TTaskBarJumpList::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing, so the count cannot go below zero.
    // After two BeginUpdate calls the first EndUpdate leaves 1 and sends nothing; the second
    // reaches 0 and commits.
    if (fUpdating > 0 && --fUpdating == 0) {
        Commit();
    }
}

void TTaskBarJumpList::AddSimpleTask(const std::u16string& aTitle, const std::u16string& aDescription,
                                     const std::u16string& aArguments) {
    // AddItem sends nothing by itself; the closing EndUpdate commits, once the fields are filled.
    // Inside a caller's own bracket the commit waits for the outer end.
    BeginUpdate();
    TJumpListItem* item = fTasks.AddItem(aTitle);
    item->fDescription = aDescription;
    item->fArguments = aArguments;
    item->fLocation = TSystemUtils::AppFileName();
    item->fIconIndex = 0;
    EndUpdate();
}

void TTaskBarJumpList::AddRecentItem(const std::u16string& aTitle) {
    BeginUpdate();
    fRecentItems.AddItem(aTitle);
    EndUpdate();
}

std::vector<std::u16string> TTaskBarJumpList::CategoryDumpLines() const {
    std::vector<std::u16string> lines;
    for (int32_t c = 0; c < fCategories.Count(); ++c) {
        const TJumpListCategory* category = fCategories.GetItem(c);
        lines.push_back(Format(u"+ %s", {category->Name()}));
        for (int32_t i = 0; i < category->Count(); ++i) {
            lines.push_back(Format(u"  \u251C %s", {category->GetItem(i)->fTitle}));
        }
    }
    return lines;
}

void TTaskBarJumpList::DumpCategoriesToLog() const {
    for (const std::u16string& line : CategoryDumpLines()) {
        LogText(line);
    }
}

void TTaskBarJumpList::Commit() {
    // Without a sink this return also prevents a call through an empty std::function, which would
    // throw.
    if (fUpdating > 0 || !fSupported) {
        return;
    }
    fSink(*this);
}

namespace {

std::mutex gAppIdMutex;
std::u16string gAppId;

} // namespace

std::u16string GetCurrentProcessExplicitAppUserModelID() {
    const std::lock_guard lock(gAppIdMutex);
    // The returned copy is made while the lock is still held. Setting an empty id brings
    // "<unknown>" back.
    return gAppId.empty() ? std::u16string(u"<unknown>") : gAppId;
}

bool SetCurrentProcessExplicitAppUserModelID(const std::u16string& aAppId) {
    const std::lock_guard lock(gAppIdMutex);
    gAppId = aAppId;
    return true;
}

} // namespace qm
