#pragma once
// TUFOImporterThread: opening a UFO package as long document work, under the progress dialog. The work
// imports the package into the given (new, empty) font container; the container's progress reaches the
// dialog and Cancel stops the import between steps.

#include "ui/dialogs/progress_thread.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;
class TUFOImporter;

class TUFOImporterThread : public TProgressThreadEx {
    QM_CLASS(TUFOImporterThread, TProgressThreadEx)
public:
    // Imports the package in aFolder into aFontContainer (not owned).
    TUFOImporterThread(TFontContainer* aFontContainer, std::u16string aFolder);
    ~TUFOImporterThread() override;

    TUFOImporter* Importer() const { return fImporter.get(); }
    // After the work: whether the package's outlines were cubic.
    bool FontWasCFF() const { return fFontWasCFF; }
    // After the work: what compiling the package's feature file reported (empty without one).
    const std::vector<std::u16string>& FeatureMessages() const { return fFeatureMessages; }

protected:
    void DoWork() override;

private:
    void ThreadProgress(const std::u16string& aActivity, int32_t aPercentage, bool aForced);

    TFontContainer* fFontContainer;
    std::u16string fFolder;
    std::unique_ptr<TUFOImporter> fImporter;
    bool fFontWasCFF = false;
    std::vector<std::u16string> fFeatureMessages;
};

} // namespace qm
