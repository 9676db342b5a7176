#pragma once
// TBaseExporter: what every writer of a font-source format shares: a cancel flag the writer polls
// between its steps, and progress reports (an activity text and a whole percentage) for whoever runs
// the export, normally an export thread that forwards them to the progress dialog.

#include "foundation/base_object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qm {

using TOnExportProgress = std::function<void(const std::u16string& aActivity, int32_t aProgress)>;

class TBaseExporter : public TObjectEx {
    QM_CLASS(TBaseExporter, TObjectEx)
public:
    TBaseExporter() = default;
    TBaseExporter(const TBaseExporter&) = delete;
    TBaseExporter& operator=(const TBaseExporter&) = delete;
    ~TBaseExporter() override;

    // Asks the running export to stop at its next check; safe from any thread. Never cleared.
    void Abort() { fAbort.store(true); }
    bool Aborted() const { return fAbort.load(); }

    // Records the activity (also without a handler, for later sub-range reports) and reports it.
    void DoProgress(const std::u16string& aActivity, int32_t aProgress);
    // Reports item aIndex of aCount inside the band aStart .. aEnd with the last activity text:
    // aStart + (aEnd - aStart) * aIndex / aCount, rounded half to even. Nothing for a count below 1.
    void DoSubProgress(int32_t aStart, int32_t aEnd, int32_t aIndex, int32_t aCount);

    const std::u16string& CurrentActivity() const { return fCurrentActivity; }

    // Written by the export thread while the worker polls it.
    std::atomic<bool> fAbort{false};
    TOnExportProgress fOnProgress;
    std::u16string fCurrentActivity;
};

} // namespace qm
