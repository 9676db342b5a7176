/*
 * Runs a UFO, designspace or .glyphs export on a worker thread, with one class per format and the
 * same shape in all three. The constructor hooks the exporter's progress callback to the thread's
 * report, DoWork makes a single blocking export call, and Abort tells first the thread and then
 * the exporter. The font and the layer are borrowed pointers, so they have to outlive the thread.
 */
#include "sources/export/source_export_threads.h"

#include "fontcontainer/font_container.h"
#include "sources/designspace_writer.h"
#include "sources/glyphs/glyphs_writer.h"
#include "sources/ufo_writer.h"

namespace qm {

// ---- UFO

TUFOExportThread::TUFOExportThread(TFontContainer* aFontContainer, TBaseLayer* aLayer,
                                   const TExportSettingsReader*, std::u16string aFolder)
    : TProgressThreadEx(u"TUFOExportThread"), fUFOExporter(std::make_unique<TUFOExporter>()),
      fFontContainer(aFontContainer), fLayer(aLayer), fFolder(std::move(aFolder)) {
    // The captured this stays valid because the exporter holding the callback is owned by this
    // object and is released in its destructor.
    fUFOExporter->fOnProgress = [this](const std::u16string& aActivity, int32_t aProgress) {
        ExporterProgress(aActivity, aProgress);
    };
}

TUFOExportThread::~TUFOExportThread() {
    // Has to come first: DoWork may still be inside the exporter, which reports back through this
    // object. The base destructor would be too late, as the members are gone by then.
    StopThread();
    fUFOExporter.reset();
}

void TUFOExportThread::Abort() {
    TProgressThreadEx::Abort();
    fUFOExporter->Abort();
}

void TUFOExportThread::ExporterProgress(const std::u16string& aActivity, int32_t aProgress) {
    ReportProgress(aActivity, aProgress);
}

void TUFOExportThread::DoWork() {
    fUFOExporter->ExportToFolder(*fFontContainer, fLayer, fFolder, false);
}

// ---- designspace

TDesignspaceExportThread::TDesignspaceExportThread(TFontContainer* aFontContainer,
                                                   const TExportSettingsReader*, std::u16string aFile)
    : TProgressThreadEx(u"TDesignspaceExportThread"), fExporter(std::make_unique<TDesignSpaceExporter>()),
      fFontContainer(aFontContainer), fFile(std::move(aFile)) {
    fExporter->fOnProgress = [this](const std::u16string& aActivity, int32_t aProgress) {
        ExporterProgress(aActivity, aProgress);
    };
}

TDesignspaceExportThread::~TDesignspaceExportThread() {
    StopThread();
    fExporter.reset();
}

void TDesignspaceExportThread::Abort() {
    TProgressThreadEx::Abort();
    fExporter->Abort();
}

void TDesignspaceExportThread::ExporterProgress(const std::u16string& aActivity, int32_t aProgress) {
    ReportProgress(aActivity, aProgress);
}

void TDesignspaceExportThread::DoWork() {
    // The False that ExportToFile returns for an abort can be dropped, since Abort has told the
    // thread itself; failures arrive as exceptions.
    fExporter->ExportToFile(*fFontContainer, fFile);
}

// ---- .glyphs

TGlyphsExportThread::TGlyphsExportThread(TFontContainer* aFontContainer, const TExportSettingsReader*,
                                         std::u16string aFile)
    : TProgressThreadEx(u"TGlyphsExportThread"), fExporter(std::make_unique<TGlyphsDecompiler>()),
      fFontContainer(aFontContainer), fFile(std::move(aFile)) {
    fExporter->fOnProgress = [this](const std::u16string& aActivity, int32_t aProgress) {
        ExporterProgress(aActivity, aProgress);
    };
}

TGlyphsExportThread::~TGlyphsExportThread() {
    StopThread();
    fExporter.reset();
}

void TGlyphsExportThread::Abort() {
    TProgressThreadEx::Abort();
    fExporter->Abort();
}

void TGlyphsExportThread::ExporterProgress(const std::u16string& aActivity, int32_t aProgress) {
    ReportProgress(aActivity, aProgress);
}

void TGlyphsExportThread::DoWork() {
    fExporter->ExportToFile(*fFontContainer, fFile);
}

} // namespace qm
