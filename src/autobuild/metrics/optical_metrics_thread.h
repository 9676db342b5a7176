#pragma once
// Optical side bearings of a whole font in one run, under the progress dialog: lowercase letters first,
// then capitals, digits, punctuation and symbols, and finally the other Latin letters, each group spaced
// against groups spaced before it. The creator gives the engine (with its optical factor and digit
// option set) and the result list, runs the thread, then applies the side bearings to the glyphs.
//
// A stop ends the calculation under way at its next pair; every later calculation stops at its first
// pair, and the finishing rules are skipped: the entries computed so far stay in the list.

#include "ui/dialogs/progress_thread.h"

namespace qm {

class TCharMetricsObjectList;
class TOpticalMetrics;

class TOpticalMetricsThread : public TProgressThreadEx {
    QM_CLASS(TOpticalMetricsThread, TProgressThreadEx)
public:
    TOpticalMetricsThread();
    ~TOpticalMetricsThread() override;

    // Runs the procedure on the calling thread.
    void ExecuteByPennorim();

    // Set and freed by the creator.
    TOpticalMetrics* OpticalMetrics = nullptr;
    TCharMetricsObjectList* vCharMetricsList = nullptr;

protected:
    void DoWork() override;

private:
    void Run();
    // Cancelled, or the abort question (CheckAbort) says stop.
    bool StopRequested();
};

} // namespace qm
