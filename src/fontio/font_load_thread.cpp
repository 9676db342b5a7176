/*
 * Runs one font import on a worker thread: the constructor connects the importer's abort query and
 * progress to the base thread, and DoWork then reads the stream into the container.
 */
#include "fontio/font_load_thread.h"

namespace qm {

TFontLoadThread::TFontLoadThread(TStream* aStream, TFontContainer* aFontContainer,
                                 TFixGlyphNames aFixGlyphNames)
    : TProgressThreadEx(u"TFontLoadThread"), fStream(aStream),
      fOpenTypeImporter(std::make_unique<TOpenTypeImporter>(aFontContainer)) {
    fOpenTypeImporter->SetOnCheckAbortEx(
        [this](TObjectEx* aSender, bool& aAbort) { CheckAbort(aSender, aAbort); });
    fOpenTypeImporter->SetOnProgress([this](TObjectEx*, const std::u16string& aActivity, int32_t aPercentage,
                                            bool) { ReportProgress(aActivity, aPercentage, false); });
    fOpenTypeImporter->SetFixGlyphNames(aFixGlyphNames);
}

TFontLoadThread::~TFontLoadThread() {
    StopThread();
}

void TFontLoadThread::DoWork() {
    // Nothing is caught here, so a failed import leaves DoWork by its exception.
    fOpenTypeImporter->ImportFromStream(*fStream, TImportContext::Normal);
}

} // namespace qm
