#pragma once
// The workers that export a font while the main thread shows the progress dialog or goes on with a
// wizard: TAbstractFontExportThread runs one export request of TOpenTypeExporter; TTrueTypeFontExportThread
// writes desktop font files (TTF/OTF), TWoffExportThread web fonts (WOFF/WOFF2, without Macintosh names
// and mappings and without DSIG, whatever the settings say).
//
// The thread owns the options and the exporter. The owner may change the options after construction and
// before the start (FileName, Folder, ExistingFiles, ExportVar, ...); with ExportToStream set the font goes
// into Stream() instead of files, else to FileName when it is set, else into Folder. The exporter's
// progress goes unchanged to the throttled progress report; Abort (from the main thread) tells the
// exporter, whose abort ends the run as aborted. After a successful run the owner calls CheckStatus on the
// main thread, which offers help when the autohinter failed. The font must not be edited while the
// thread runs.

#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "rtl/streams.h"
#include "ui/dialogs/progress_thread.h"

#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TAppSettings;
class TFontContainer;

class TAbstractFontExportThread : public TProgressThreadEx {
    QM_CLASS(TAbstractFontExportThread, TProgressThreadEx, .LogTagName = u"TAbstractFontExportThread")
public:
    TAbstractFontExportThread(const TAbstractFontExportThread&) = delete;
    TAbstractFontExportThread& operator=(const TAbstractFontExportThread&) = delete;
    // Joins the thread first: the exporter may still be at work in it.
    ~TAbstractFontExportThread() override;

    // Tells the exporter, which stops at its next check (the hinter is terminated).
    void Abort() override;
    // On the main thread, after a run that completed: when the autohinter failed, asks whether to go
    // to the support forum, and opens it on Yes.
    void CheckStatus();

    bool HinterFailed() const { return fExporter->DidHintingFail(); }
    // "(%.8x) %s": the hinter's exit code in eight hexadecimal digits and its message.
    std::u16string HinterFailMsg() const;

    TOpenTypeExporter& Exporter() const { return *fExporter; }
    TAbstractTTFExportOptions& Options() const { return *fOptions; }
    TMemoryStream& Stream() const { return *fStream; }

    bool fExportToStream = false;
    // Where CheckStatus sends a user whose font could not be hinted: the application setting
    // SupportForumAddress (its default when no settings are given).
    std::u16string fSupportForumAddress;

protected:
    // The options from aSection of aSettings when they are given, else the defaults; the exporter works
    // on the font's current layer.
    TAbstractFontExportThread(std::u16string_view aName, TFontContainer* aFontContainer,
                              const TExportSettingsReader* aSettings, const std::u16string& aSection,
                              const TAppSettings* aAppSettings);

    void DoWork() override;

private:
    std::unique_ptr<TOpenTypeExporter> fExporter;
    std::unique_ptr<TAbstractTTFExportOptions> fOptions;
    std::unique_ptr<TMemoryStream> fStream;
    TFontContainer* fFontContainer;
};

// Settings section "options.ttf"; glyphs exported to desktop fonts, written as sfnt files.
class TTrueTypeFontExportThread : public TAbstractFontExportThread {
    QM_CLASS(TTrueTypeFontExportThread, TAbstractFontExportThread, .LogTagName = u"TTrueTypeFontExportThread")
public:
    TTrueTypeFontExportThread(TFontContainer* aFontContainer, const TExportSettingsReader* aSettings,
                              const TAppSettings* aAppSettings = nullptr);
};

// Settings section "options.woff"; glyphs exported to web fonts, written as WOFF and WOFF2 files.
class TWoffExportThread : public TAbstractFontExportThread {
    QM_CLASS(TWoffExportThread, TAbstractFontExportThread, .LogTagName = u"TWoffExportThread")
public:
    TWoffExportThread(TFontContainer* aFontContainer, const TExportSettingsReader* aSettings,
                      const TAppSettings* aAppSettings = nullptr);
};

} // namespace qm
