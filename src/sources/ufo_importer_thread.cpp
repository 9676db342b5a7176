/*
 * Runs the import inside DoWork and copies its results into the thread object. Progress and abort
 * callbacks capture this object, so the destructor order matters.
 */
#include "sources/ufo_importer_thread.h"

#include "fontcontainer/font_container.h"
#include "sources/ufo_importer.h"

namespace qm {

// fFolder is declared before fImporter, so it already holds the moved text when the importer
// copies it.
TUFOImporterThread::TUFOImporterThread(TFontContainer* aFontContainer, std::u16string aFolder)
    : TProgressThreadEx(u"TUFOImporterThread"), fFontContainer(aFontContainer), fFolder(std::move(aFolder)),
      fImporter(std::make_unique<TUFOImporter>(aFontContainer, fFolder)) {
    fFontContainer->SetOnProgress([this](TObjectEx*, const std::u16string& aActivity, int32_t aPercentage,
                                         bool aForced) { ThreadProgress(aActivity, aPercentage, aForced); });
    fImporter->fOnCheckAbort = [this](TObjectEx* aSender, bool& aAbort) { CheckAbort(aSender, aAbort); };
}

TUFOImporterThread::~TUFOImporterThread() {
    // The work uses the importer and the callbacks, so it must stop before either goes.
    StopThread();
    fImporter.reset();
    fFontContainer->SetOnProgress(nullptr);
}

void TUFOImporterThread::ThreadProgress(const std::u16string& aActivity, int32_t aPercentage, bool aForced) {
    ReportProgress(aActivity, aPercentage, aForced);
}

void TUFOImporterThread::DoWork() {
    fImporter->Import(false, false);
    fFontWasCFF = fImporter->fFontWasCFF;
    fFeatureMessages = fImporter->fFeatureMessages;
}

} // namespace qm
