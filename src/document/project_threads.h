#pragma once
// The workers that load and save a project under the progress dialog. While one exists the project's
// progress reports go to it (and on to the dialog); Abort also stops a running load at its next check.
// The font manager creates one per load or save, runs it (RunWithProgressDialog) and frees it.

#include "ui/dialogs/progress_thread.h"

#include <string_view>

namespace qm {

class TQuillmoorProject;

class TProjectThread : public TProgressThreadEx {
    QM_CLASS(TProjectThread, TProgressThreadEx)
public:
    ~TProjectThread() override;

    void Abort() override;
    TQuillmoorProject* Project() const { return fProject; }

protected:
    TProjectThread(std::u16string_view aName, TQuillmoorProject* aProject);

    TQuillmoorProject* fProject;
};

class TProjectLoadThread : public TProjectThread {
    QM_CLASS(TProjectLoadThread, TProjectThread)
public:
    explicit TProjectLoadThread(TQuillmoorProject* aProject);
    ~TProjectLoadThread() override;

protected:
    void DoWork() override;
};

class TProjectSaveThread : public TProjectThread {
    QM_CLASS(TProjectSaveThread, TProjectThread)
public:
    explicit TProjectSaveThread(TQuillmoorProject* aProject);
    ~TProjectSaveThread() override;

protected:
    void DoWork() override;
};

} // namespace qm
