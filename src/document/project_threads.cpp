/*
 * Runs a project's load or save on a worker thread and routes the project's progress reports to
 * that thread for as long as the thread object exists.
 */
#include "document/project_threads.h"

#include "document/project.h"

namespace qm {

TProjectThread::TProjectThread(std::u16string_view aName, TQuillmoorProject* aProject)
    : TProgressThreadEx(aName), fProject(aProject) {
    fProject->SetOnProgress([this](TObjectEx*, const std::u16string& aText, int32_t aPercentage, bool) {
        ReportProgress(aText, aPercentage, false);
    });
}

TProjectThread::~TProjectThread() {
    StopThread();
    // The handler captures this thread object, so the project must let go of it before the
    // object's memory is gone.
    fProject->SetOnProgress(nullptr);
}

void TProjectThread::Abort() {
    TProgressThreadEx::Abort();
    fProject->LoadAbort();
}

TProjectLoadThread::TProjectLoadThread(TQuillmoorProject* aProject)
    : TProjectThread(u"TProjectLoadThread", aProject) {}

TProjectLoadThread::~TProjectLoadThread() {
    // Stopping again in the base destructor would come too late for this class, because by then
    // the DoWork override no longer exists.
    StopThread();
}

void TProjectLoadThread::DoWork() {
    fProject->LoadFromFile();
}

TProjectSaveThread::TProjectSaveThread(TQuillmoorProject* aProject)
    : TProjectThread(u"TProjectSaveThread", aProject) {}

TProjectSaveThread::~TProjectSaveThread() {
    StopThread();
}

void TProjectSaveThread::DoWork() {
    fProject->SaveToFile();
}

} // namespace qm
