/*
 * Stores the font tools' hooks behind one mutex, together with the list of font files that stands
 * in for the system's when no resource hook is installed. The setters replace a hook under the
 * lock; the functions that use one take a copy through CopyHook and call it unlocked. Without a
 * hook, the test window and the wizard do nothing, while ToggleFontResource works on the list.
 */
#include "platform/font_tool_hooks.h"

#include "rtl/files.h"

#include <algorithm>
#include <mutex>

namespace qm {

namespace {

struct TFontToolHooks {
    std::mutex Lock;
    TShowFontTestFormHook ShowFontTestForm;
    TToggleFontResourceHook ToggleFontResource;
    TShowFontInstallWizardHook ShowFontInstallWizard;
    TTransformationDialogHook TransformationDialog;
    std::vector<std::u16string> HeadlessResources;
};

TFontToolHooks& Hooks() {
    static TFontToolHooks hooks;
    return hooks;
}

// Adding a file twice succeeds but keeps one entry, so a single removal takes it out and a second
// removal returns false. Removal does not look at the disk, so a file deleted meanwhile can still
// be taken off the list.
bool HeadlessToggleFontResource(const std::u16string& aFileName, bool aAdd) {
    TFontToolHooks& hooks = Hooks();
    std::lock_guard<std::mutex> guard(hooks.Lock);
    std::vector<std::u16string>& list = hooks.HeadlessResources;
    const auto found = std::find(list.begin(), list.end(), aFileName);
    if (aAdd) {
        if (!FileExists(aFileName)) {
            return false;
        }
        if (found == list.end()) {
            list.push_back(aFileName);
        }
        return true;
    }
    if (found == list.end()) {
        return false;
    }
    list.erase(found);
    return true;
}

// The argument is only a reference to the stored hook; the read happens here, under the lock. The
// lock is gone before the caller runs the copy, so a hook may itself install hooks or ask for
// HeadlessFontResources without deadlocking.
template <class T> T CopyHook(const T& aHook) {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    return aHook;
}

} // namespace

void SetShowFontTestFormHook(TShowFontTestFormHook aHook) {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().ShowFontTestForm = std::move(aHook);
}

void ShowFontTestFormWindow(const std::u16string& aCaption, const std::u16string& aFontName,
                            bool aColorWarning) {
    if (const TShowFontTestFormHook hook = CopyHook(Hooks().ShowFontTestForm)) {
        hook(aCaption, aFontName, aColorWarning);
    }
}

void SetToggleFontResourceHook(TToggleFontResourceHook aHook) {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().ToggleFontResource = std::move(aHook);
}

bool ToggleFontResource(const std::u16string& aFileName, bool aAdd) {
    // An installed hook takes over completely: its result is returned as it is, and the headless
    // list is neither changed nor consulted.
    if (const TToggleFontResourceHook hook = CopyHook(Hooks().ToggleFontResource)) {
        return hook(aFileName, aAdd);
    }
    return HeadlessToggleFontResource(aFileName, aAdd);
}

std::vector<std::u16string> HeadlessFontResources() {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    return Hooks().HeadlessResources;
}

void SetShowFontInstallWizardHook(TShowFontInstallWizardHook aHook) {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().ShowFontInstallWizard = std::move(aHook);
}

void ShowFontInstallWizard(TQuillmoorProject* aProject) {
    if (const TShowFontInstallWizardHook hook = CopyHook(Hooks().ShowFontInstallWizard)) {
        hook(aProject);
    }
}

void SetTransformationDialogHook(TTransformationDialogHook aHook) {
    std::lock_guard<std::mutex> guard(Hooks().Lock);
    Hooks().TransformationDialog = std::move(aHook);
}

const TTransformationDialogHook& TransformationDialogHook() {
    return Hooks().TransformationDialog;
}

} // namespace qm
