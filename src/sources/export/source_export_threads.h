#pragma once
// The workers that write a font as a source while the main thread shows the progress dialog: a UFO
// package (TUFOExportThread), a designspace document with its master packages (TDesignspaceExportThread)
// or a .glyphs file (TGlyphsExportThread). Each owns its exporter, forwards the exporter's progress to the
// throttled report and passes Cancel on to the exporter, which stops at its next check point.
//
// How a run ends: a Cancel gives tfAbortedByUser (arCancelled from RunWithProgressDialog) whatever the
// exporter managed to do before it noticed; an exception (a file that cannot be written) gives tfError
// with its message; otherwise tfCompleted. The exporters write through replacing files, so a failure
// or a Cancel before the last check point leaves the file that was there before.
//
// The font must not be edited while the thread runs; the export settings are accepted for the caller's
// convenience and not used.

#include "ui/dialogs/progress_thread.h"

#include <memory>
#include <string>

namespace qm {

class TBaseLayer;
class TDesignSpaceExporter;
class TExportSettingsReader;
class TFontContainer;
class TGlyphsDecompiler;
class TUFOExporter;

class TUFOExportThread : public TProgressThreadEx {
    QM_CLASS(TUFOExportThread, TProgressThreadEx, .LogTagName = u"TUFOExportThread")
public:
    // Writes aLayer (a master or an instance of aFontContainer; null: the default master) as the
    // stand-alone package aFolder.
    TUFOExportThread(TFontContainer* aFontContainer, TBaseLayer* aLayer,
                     const TExportSettingsReader* aSettings, std::u16string aFolder);
    ~TUFOExportThread() override;

    void Abort() override;
    TUFOExporter& Exporter() const { return *fUFOExporter; }

protected:
    void DoWork() override;

private:
    void ExporterProgress(const std::u16string& aActivity, int32_t aProgress);

    std::unique_ptr<TUFOExporter> fUFOExporter;
    TFontContainer* fFontContainer;
    TBaseLayer* fLayer;
    std::u16string fFolder;
};

class TDesignspaceExportThread : public TProgressThreadEx {
    QM_CLASS(TDesignspaceExportThread, TProgressThreadEx, .LogTagName = u"TDesignspaceExportThread")
public:
    // Writes the document aFile and the master packages in "masters" beside it.
    TDesignspaceExportThread(TFontContainer* aFontContainer, const TExportSettingsReader* aSettings,
                             std::u16string aFile);
    ~TDesignspaceExportThread() override;

    void Abort() override;
    TDesignSpaceExporter& Exporter() const { return *fExporter; }

protected:
    void DoWork() override;

private:
    void ExporterProgress(const std::u16string& aActivity, int32_t aProgress);

    std::unique_ptr<TDesignSpaceExporter> fExporter;
    TFontContainer* fFontContainer;
    std::u16string fFile;
};

class TGlyphsExportThread : public TProgressThreadEx {
    QM_CLASS(TGlyphsExportThread, TProgressThreadEx, .LogTagName = u"TGlyphsExportThread")
public:
    // Writes the .glyphs file aFile (format version 3).
    TGlyphsExportThread(TFontContainer* aFontContainer, const TExportSettingsReader* aSettings,
                        std::u16string aFile);
    ~TGlyphsExportThread() override;

    void Abort() override;
    TGlyphsDecompiler& Exporter() const { return *fExporter; }

protected:
    void DoWork() override;

private:
    void ExporterProgress(const std::u16string& aActivity, int32_t aProgress);

    std::unique_ptr<TGlyphsDecompiler> fExporter;
    TFontContainer* fFontContainer;
    std::u16string fFile;
};

} // namespace qm
