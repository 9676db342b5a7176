/*
 * Prepares and runs one font export on a worker thread. The base constructor builds the options,
 * then an exporter that holds a pointer to them, and links the exporter's progress to the thread;
 * the derived constructors then fix some options for desktop or web fonts. DoWork sends the font
 * to the stream, a file or a folder and turns the exporter's abort exception into the thread's
 * own. CheckStatus reads the exporter's result, so it must follow the run.
 */
#include "fontio/font_export_thread.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "platform/shell_services.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "variation/layer_instances.h"

namespace qm {

namespace {

// The %s takes the text of HinterFailMsg, so the wording must keep this one placeholder.
constexpr std::u16string_view kHintingFailedQuestion =
    u"The font file has been exported, but hinting could not be added. Do you want to go to our forum for "
    u"possible solutions?\r\n\r\nThe error message was: %s";

std::unique_ptr<TAbstractTTFExportOptions> MakeOptions(const TExportSettingsReader* aSettings,
                                                       const std::u16string& aSection,
                                                       const TAppSettings* aAppSettings) {
    if (aSettings != nullptr) {
        return std::make_unique<TIniFileTTFExportOptions>(*aSettings, aSection, aAppSettings);
    }
    return std::make_unique<TCustomTTFExportOptions>(aAppSettings);
}

} // namespace

TAbstractFontExportThread::TAbstractFontExportThread(std::u16string_view aName,
                                                     TFontContainer* aFontContainer,
                                                     const TExportSettingsReader* aSettings,
                                                     const std::u16string& aSection,
                                                     const TAppSettings* aAppSettings)
    : TProgressThreadEx(aName), fOptions(MakeOptions(aSettings, aSection, aAppSettings)),
      fStream(std::make_unique<TMemoryStream>()), fFontContainer(aFontContainer) {
    // Copied into a member string, so the address outlives both the temporary TAppSettings and the
    // caller's settings.
    fSupportForumAddress =
        aAppSettings != nullptr ? aAppSettings->SupportForumAddress : TAppSettings().SupportForumAddress;
    TBaseLayer* layer =
        aFontContainer->LayerInstance() != nullptr ? aFontContainer->LayerInstance()->Layer() : nullptr;
    // Created in the body and not in the initializer list: fExporter is declared before fOptions,
    // so there it would be initialized while fOptions did not exist yet.
    fExporter = std::make_unique<TOpenTypeExporter>(aFontContainer, fOptions.get(), layer);
    // The user's export settings (unused glyphs, .notdef, ...) hold for the export, not the defaults.
    fExporter->SetAppSettings(aAppSettings);
    fExporter->fOnProgress = [this](TObjectEx*, const std::u16string& aActivity, int32_t aPercentage,
                                    bool aForce) { ReportProgress(aActivity, aPercentage, aForce); };
}

TAbstractFontExportThread::~TAbstractFontExportThread() {
    StopThread();
    fStream.reset();
    // The exporter goes before the options because it was given a raw pointer to them. Implicit
    // destruction runs against the declaration order and would destroy fOptions first.
    fExporter.reset();
    fOptions.reset();
}

void TAbstractFontExportThread::Abort() {
    TProgressThreadEx::Abort();
    fExporter->Abort();
}

void TAbstractFontExportThread::DoWork() {
    try {
        if (fExportToStream) {
            fExporter->ExportToStream(*fStream);
        } else if (!fOptions->FileName.empty()) {
            fExporter->ExportToFile(fOptions->FileName);
        } else {
            fExporter->ExportToFolder(fOptions->Folder);
        }
    } catch (const ETTFExportAborted&) {
        // Just the abort is translated, so that a cancelled run does not count as a failure; other
        // exceptions leave DoWork unchanged.
        RaiseAborted();
    }
}

std::u16string TAbstractFontExportThread::HinterFailMsg() const {
    // An exit code of 5 gives (00000005), a space and the message.
    return Format(u"(%.8x) %s", {static_cast<int64_t>(fExporter->HintExitCode()), fExporter->HintMessage()});
}

void TAbstractFontExportThread::CheckStatus() {
    // A cancelled export stays silent even if the hinter has reported a failure as well.
    if (fExporter->Aborted() || !HinterFailed()) {
        return;
    }
    const TModalResult answer =
        ShowMessageDialog(Format(kHintingFailedQuestion, {HinterFailMsg()}), TMsgDlgType::mtWarning,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
    if (answer == mrYes) {
        TSystemUtils::LaunchFile(fSupportForumAddress);
    }
}

TTrueTypeFontExportThread::TTrueTypeFontExportThread(TFontContainer* aFontContainer,
                                                     const TExportSettingsReader* aSettings,
                                                     const TAppSettings* aAppSettings)
    : TAbstractFontExportThread(u"TTrueTypeFontExportThread", aFontContainer, aSettings, u"options.ttf",
                                aAppSettings) {
    // Set after the base constructor has made the options, so these values replace what the
    // settings section gave.
    Options().ExportOption = TGlyphExportOption::eoDesktop;
    Options().FontDestination = TFontDestination::fdDesktop;
}

TWoffExportThread::TWoffExportThread(TFontContainer* aFontContainer, const TExportSettingsReader* aSettings,
                                     const TAppSettings* aAppSettings)
    : TAbstractFontExportThread(u"TWoffExportThread", aFontContainer, aSettings, u"options.woff",
                                aAppSettings) {
    Options().ExcludeLegacyFontData = true;
    Options().ExcludeMacMappings = true;
    Options().ExcludeDSIG = true;
    Options().ExportOption = TGlyphExportOption::eoWeb;
    Options().FontDestination = TFontDestination::fdWeb;
}

} // namespace qm
