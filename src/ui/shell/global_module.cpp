/*
 * Sets the process's taskbar identity, builds the jump list and mirrors the application progress
 * on the taskbar button. The constructor does the first two once; after that the listener
 * callbacks only pass position and state on to TaskbarProgress1.
 */
#include "ui/shell/global_module.h"

#include "platform/snippets.h"

namespace qm {

namespace {

constexpr TSnippetRec kNewProjectTask{u"GlobalDatamodule.NewProject", u"New project"};
constexpr TSnippetRec kNewProjectTaskDescription{u"GlobalDatamodule.NewProjectDescription",
                                                 u"Start a new Quillmoor project"};

} // namespace

TdmGlobal::TdmGlobal(TTaskbarProgressSink aProgressSink, TJumpListSink aJumpListSink)
    : TaskbarProgress1(std::move(aProgressSink)) {
    // The process and the jump list must carry the same id, since the taskbar matches a list to a
    // program by it.
    SetCurrentProcessExplicitAppUserModelID(std::u16string(kApplicationUserModelId));
    fJumpList = std::make_unique<TTaskBarJumpList>(std::move(aJumpListSink));
    fJumpList->SetApplicationId(std::u16string(kApplicationUserModelId));
    fJumpList->BeginUpdate();
    fJumpList->SetShowRecent(true);
    fJumpList->AddSimpleTask(SnippetText(kNewProjectTask), SnippetText(kNewProjectTaskDescription),
                             u"/newproject");
    fJumpList->EndUpdate();
}

TdmGlobal::~TdmGlobal() = default;

void TdmGlobal::ProgressBegin(TApplicationProgress* /*sender*/) {
    // The position goes back to 0 before the state turns normal, so the bar does not start with
    // the value the last run left.
    TaskbarProgress1.SetPosition(0);
    TaskbarProgress1.SetState(TProgressState::pbsNormal);
}

// Only the state changes; the position stays until the next ProgressBegin resets it.
void TdmGlobal::ProgressEnd(TApplicationProgress* /*sender*/) {
    TaskbarProgress1.SetState(TProgressState::pbsNoProgress);
}

void TdmGlobal::ProgressChanged(TApplicationProgress* /*sender*/, const std::u16string& /*aAction*/,
                                int32_t aProgress) {
    TaskbarProgress1.SetPosition(aProgress);
}

void TdmGlobal::ProgressStateChanged(TApplicationProgress* /*sender*/, TApplicationProgressState aState) {
    // There is no default branch: a state not listed here leaves the taskbar button as it is.
    switch (aState) {
    case TApplicationProgressState::apsNormal:
        TaskbarProgress1.SetState(TProgressState::pbsNormal);
        break;
    case TApplicationProgressState::apsPause:
        TaskbarProgress1.SetState(TProgressState::pbsPaused);
        break;
    case TApplicationProgressState::apsError:
        TaskbarProgress1.SetState(TProgressState::pbsError);
        break;
    }
}

} // namespace qm
