// The exporter's entry points: which fonts an export writes, the working copy prepared for each, and
// where their bytes go (a stream, one file, a folder of files, WOFF and WOFF2 files), with the policy
// for files that exist and the autohinter run on a written TrueType font.
//
// Every file is assembled in memory and saved in one piece through a temporary file beside it that is
// renamed over it, so a failed or aborted export leaves the old file as it was. The autohinter reads
// and writes files: both are made beside the target with exclusive creation (a name nobody else has
// taken, never one that exists) and removed again whatever the run gave.

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/autohint_runner.h"
#include "fontio/export_options.h"
#include "fontio/installed_fonts.h"
#include "fontio/raw_table_directory.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/woff_writer.h"
#include "foundation/system_utils.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/layer_instances.h"
#include "variation/named_instances.h"
#include "variation/variable_font_subsets.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr std::u16string_view kInstalledFontRenameText =
    u"You can't rename a font file that is currently installed. Uninstall the currently installed file"
    u"\r\n\r\n\"%s\"\r\n\r\nor try to save the font file under a different name.";
// Length of one wait for the hinter. Between two waits the export thread passes on progress and
// looks for an abort.
constexpr uint32_t kHinterPollMs = 10;

// Removes only the last extension, so "a.b.ttf" gives "a.b". A name that merely starts with a dot,
// such as ".ttf", has none by the rules of std::filesystem and comes back whole.
std::u16string WithoutExtension(const std::u16string& aFileName) {
    const std::filesystem::path path(aFileName);
    if (!path.has_extension()) {
        return aFileName;
    }
    return aFileName.substr(0, aFileName.size() - path.extension().u16string().size());
}

std::u16string InFolder(const std::u16string& aFolder, const std::u16string& aFileName) {
    // An empty folder leaves the name relative; adding a slash would turn it into a path at the
    // root.
    if (aFolder.empty() || aFolder.back() == u'/') {
        return aFolder + aFileName;
    }
    return aFolder + u"/" + aFileName;
}

// The hyphen separates family and style in the file names, so neither part may bring its own: "My
// Sans-Text" becomes "MySansText".
std::u16string WithoutHyphensAndBlanks(const std::u16string& aText) {
    std::u16string kept;
    for (const char16_t c : aText) {
        if (c != u'-' && c != u' ') {
            kept += c;
        }
    }
    return Trim(kept);
}

// A file of its own beside aTarget, created empty with O_EXCL, named after the target with a random
// part and aSuffix; its absolute path, so that no name of it can read as a program option.
std::u16string CreateFileBeside(const std::u16string& aTarget, const char* aSuffix) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(aTarget), ec);
    std::string name = (ec ? std::filesystem::path(aTarget) : absolute).string() + ".XXXXXX" + aSuffix;
    // mkostemps needs the length of the suffix to find the six X before it, 4 for ".tmp", and
    // writes the chosen characters into name itself.
    const int fd =
        ::mkostemps(name.data(), static_cast<int>(std::char_traits<char>::length(aSuffix)), O_CLOEXEC);
    if (fd < 0) {
        // Taken at once, because the calls that build the message could change errno.
        const int error = errno;
        throw EFCreateError(Format(SFCreateError, {Utf8ToUtf16(name), SysErrorMessage(error)}));
    }
    ::close(fd);
    // The empty file stays on disk to keep the name taken; deleting it is up to the caller.
    return Utf8ToUtf16(name);
}

void WriteWholeFile(const std::u16string& aFileName, const std::string& aBytes) {
    TFileStream file(aFileName, TFileMode::fmCreate);
    file.WriteBuffer(aBytes.data(), static_cast<int64_t>(aBytes.size()));
}

std::string ReadWholeFile(const std::u16string& aFileName) {
    TMemoryStream file;
    file.LoadFromFile(aFileName);
    return std::string(reinterpret_cast<const char*>(file.Memory()), static_cast<size_t>(file.Size()));
}

// What the hinter's events reported; they come on the hinter's thread.
struct THinterReport {
    // Guards the fields below, which the hinter's thread writes while the export thread reads
    // them.
    std::mutex Lock;
    // Negative until the first progress event, so that the waiting loop does not report a value
    // the hinter never sent.
    int32_t Percentage = -1;
    bool Done = false;
    int32_t ExitCode = -1;
    std::u16string Message;
};

} // namespace

// ---- entry points

void TOpenTypeExporter::ExportToFile(const std::u16string& aFileName) {
    InitVariableFonts();
    // One file takes one font, so modes that would give several become a variable font, or a
    // single instance when the project does not vary. The change is made in fOptions itself and is
    // still there after the call.
    if (fFontContainerOrg->IsVariable()) {
        switch (fOptions->ExportVar) {
        case TExportVar::evAllMasters:
        case TExportVar::evAllInstances:
        case TExportVar::evFromAxisValues:
            fOptions->ExportVar = TExportVar::evVariable;
            break;
        default:
            break;
        }
    } else {
        fOptions->ExportVar = TExportVar::evSingleInstance;
    }
    // Has to follow the switch above: it turns CFF off only for a mode that already is evVariable.
    NormalizeOptions();
    fNumberOfExports = 1;
    fCurrentExport = 0;
    if (fOptions->ExportVar == TExportVar::evVariable) {
        // Only the first definition fits into the one file; -1 says that there is none to go by.
        // ExportToFolder writes all of them.
        PrepareVariableFont(fVariableFonts->Count() > 0 ? 0 : -1);
    } else {
        PrepareSingleInstance();
    }
    ExportFile(aFileName);
}

// Each output takes two steps: a Prepare call sets up the font to write, then the export call
// names and writes what was just prepared. The loops must keep these pairs together, or a file
// would get the font of another entry.
void TOpenTypeExporter::ExportToFolder(const std::u16string& aFolder) {
    InitVariableFonts();
    NormalizeOptions();
    fCurrentExport = 0;
    switch (fOptions->ExportVar) {
    case TExportVar::evVariable:
        if (fVariableFonts->Count() > 0) {
            fNumberOfExports = fVariableFonts->Count();
            for (int32_t i = 0; i < fVariableFonts->Count(); ++i) {
                PrepareVariableFont(i);
                const TVFVariableFont& definition = *fVariableFonts->Items(i);
                // The definition's file name comes first, then its own name, then "Font". The
                // outer Trim catches a blank left before the extension: "Sans .ttf" gives "Sans",
                // to which the extension of the chosen format is added.
                std::u16string name = Trim(WithoutExtension(Trim(definition.fFileName)));
                if (name.empty()) {
                    name = Trim(definition.fName);
                }
                if (name.empty()) {
                    name = u"Font";
                }
                // A name from the project never leads out of the folder.
                ExportFile(
                    InFolder(aFolder, TSystemUtils::GetValidFileName(name + fOptions->FileExtension())));
                ++fCurrentExport;
            }
        } else {
            fNumberOfExports = 1;
            // Without definitions the design space goes into one font, which
            // ExportInstanceToFolder names with the style "VF".
            PrepareVariableFont(-1);
            ExportInstanceToFolder(aFolder);
        }
        break;
    case TExportVar::evAllMasters: {
        TFontMasters& masters = *fFontContainerOrg->FontMasters();
        fNumberOfExports = masters.Count();
        for (int32_t i = 0; i < masters.Count(); ++i) {
            PrepareMaster(masters.Items(i));
            ExportInstanceToFolder(aFolder);
            ++fCurrentExport;
        }
        break;
    }
    // Serves evFromAxisValues as well, which NormalizeOptions has turned into this mode, with the
    // generated instances in fVarInstances.
    case TExportVar::evAllInstances:
        fNumberOfExports = fVarInstances->Count();
        for (int32_t i = 0; i < fVarInstances->Count(); ++i) {
            TVarInstance* instance = fVarInstances->Instances(i);
            if (instance->fInclude) {
                PrepareInstance(instance);
                ExportInstanceToFolder(aFolder);
            }
            // Excluded instances count too, because fNumberOfExports is the length of the whole
            // list: with five instances, two of them excluded, the counter still ends at 5.
            ++fCurrentExport;
        }
        break;
    case TExportVar::evFromAxisValues:
    case TExportVar::evSingleInstance:
        PrepareSingleInstance();
        ExportInstanceToFolder(aFolder);
        break;
    }
}

// Writes the bare sfnt font: AddHinting and the WOFF writer are used only by the exports to files.
// A stream takes one font, so the modes for all masters or all instances raise, and so does
// evFromAxisValues, which has become evAllInstances by then. A project that does not vary gets
// through in any mode, since NormalizeOptions has set it to a single instance.
void TOpenTypeExporter::ExportToStream(TStream& aStream) {
    InitVariableFonts();
    NormalizeOptions();
    fNumberOfExports = 1;
    fCurrentExport = 0;
    switch (fOptions->ExportVar) {
    case TExportVar::evVariable:
        PrepareVariableFont(fVariableFonts->Count() > 0 ? 0 : -1);
        break;
    case TExportVar::evSingleInstance:
        PrepareSingleInstance();
        break;
    default:
        throw Exception(u"This ExportVar is not supported!");
    }
    SaveToStream(aStream);
    DoProgressPercent(100);
}

// A failed hinter does not stop an export, because BuildFontFile then keeps the unhinted font;
// this is how a caller learns of it. The exit code is the one the last hinter run left behind.
bool TOpenTypeExporter::DidHintingFail() const {
    return fOptions != nullptr && fOptions->IncludeHinting == TTTFETriStateValue::tsvAlways &&
           fHintExitCode != 0;
}

void TOpenTypeExporter::SaveToFileSH(const std::u16string&) {
    throw Exception(u"Saving in this format is not supported.");
}

void TOpenTypeExporter::SaveToStreamSH(TStream&) {
    throw Exception(u"Saving in this format is not supported.");
}

// ---- what is exported

void TOpenTypeExporter::InitVariableFonts() {
    // The definitions are taken into the exporter's own list, so one that is made up below is not
    // added to the project's.
    fVariableFonts->Assign(*fFontContainerOrg->VariableFonts());
    // Definitions from the project win; one is made up only when there are none.
    if (fVariableFonts->Count() > 0) {
        return;
    }
    // A discrete axis cannot vary inside one font: the design space then needs a definition that names
    // the other axes.
    auto definition = std::make_unique<TVFVariableFont>();
    definition->fFileName = fFontContainerOrg->GlobalMetrics()->FontName().DefaultName();
    bool needed = false;
    const TVariationAxes& axes = *fFontContainerOrg->VariationAxes();
    for (int32_t i = 0; i < axes.Count(); ++i) {
        const TVariationAxis& axis = *axes.Axes(i);
        // Axes that are not used neither call for a definition nor appear in it.
        if (!axis.axisUsed) {
            continue;
        }
        if (axis.axisDiscrete) {
            needed = true;
        } else {
            // With Weight and Width continuous and Italic discrete, the definition gets the
            // subsets Weight and Width. Without the discrete axis it is dropped, the list stays
            // empty and the callers pass -1.
            definition->AddSubset()->fName = axis.Names.DefaultName();
        }
    }
    if (needed) {
        fVariableFonts->Add(std::move(definition));
    }
}

void TOpenTypeExporter::NormalizeOptions() {
    // Comes first, so that the tests for the variable modes below cannot apply to a project that
    // does not vary.
    if (!fFontContainerOrg->IsVariable()) {
        fOptions->ExportVar = TExportVar::evSingleInstance;
    }
    // Must stay ahead of the evFromAxisValues step, which switches to this same mode: run after
    // it, Assign would replace the generated instances with the project's own.
    if (fOptions->ExportVar == TExportVar::evAllInstances) {
        fVarInstances->Assign(*fFontContainerOrg->VarInstances());
    }
    if (fOptions->ExportVar == TExportVar::evFromAxisValues) {
        fOptions->ExportVar = TExportVar::evAllInstances;
        fFontContainerOrg->GenerateInstancesFromAxisValues(*fVarInstances);
    }
    // Variable fonts are written with TrueType outlines (gvar); there is no CFF2 writer.
    if (fOptions->ExportVar == TExportVar::evVariable) {
        fOptions->ExportAsCFF = false;
    }
}

// Builds the name from the font last prepared, so a Prepare call has to come before it. "My Sans"
// with the style "Semi Bold" gives "MySans-SemiBold" plus the extension.
void TOpenTypeExporter::ExportInstanceToFolder(const std::u16string& aFolder) {
    std::u16string family = fFontContainer->GlobalMetrics()->FontName().DefaultName();
    std::u16string style;
    switch (fOptions->ExportVar) {
    case TExportVar::evVariable:
        style = u"VF";
        break;
    case TExportVar::evAllMasters:
        style = fMasterDst != nullptr ? fMasterDst->Name() : std::u16string();
        break;
    case TExportVar::evAllInstances:
        if (TVarInstance* instance = fFontContainer->GetDefaultVarInstance()) {
            style = instance->fStyleName.DefaultName();
        }
        break;
    case TExportVar::evFromAxisValues:
    case TExportVar::evSingleInstance:
        if (fMasterDst != nullptr) {
            TVarInstance* instance = nullptr;
            // A named instance at the master's coordinates gives the better style name. If the
            // master has no tuple or no instance is found there, the master's own name is used.
            if (const TVarTuple* tuple = fMasterDst->Tuple()) {
                TVarCoordinates coordinates;
                fFontContainer->VariationAxes()->SetCoordinates(coordinates, *tuple, true);
                fFontContainer->VarInstances()->FindByCoordinates(coordinates, instance);
            }
            style = instance != nullptr ? instance->fStyleName.DefaultName() : fMasterDst->Name();
        }
        break;
    }
    // Cleaned before the tests for empty text, since a name of nothing but hyphens and blanks
    // becomes empty only here and then needs the fallback.
    family = WithoutHyphensAndBlanks(family);
    style = WithoutHyphensAndBlanks(style);
    if (family.empty()) {
        family = u"Font";
    }
    if (style.empty()) {
        style = u"Regular";
    }
    ExportFile(
        InFolder(aFolder, TSystemUtils::GetValidFileName(family + u"-" + style + fOptions->FileExtension())));
}

// ---- output files

void TOpenTypeExporter::ExportFile(const std::u16string& aPath) {
    if (fOptions->FontDestination == TFontDestination::fdDesktop) {
        // The font is made before an existing file is moved aside, so a failed or aborted export leaves
        // it where it was.
        if (fOptions->ExistingFiles == TExistingFileAction::efaSkip && FileExists(aPath)) {
            return;
        }
        const std::string font = BuildFontFile(aPath);
        CheckAbort();
        // A copy, because efaForceUnique puts a different name into it.
        std::u16string path = aPath;
        // The policy is applied again right before writing, so under efaSkip a file that appeared
        // during the build is still left alone.
        if (CheckExistingFile(path)) {
            SaveToFile(path, font);
        }
        return;
    }
    // Web fonts: the sfnt font (hinted when asked for) stays in memory, and both containers are made
    // from it.
    const std::string font = BuildFontFile(aPath);
    TWOFFExporter woff;
    {
        // An abort from now on also stops the WOFF writer, which then writes nothing more.
        const std::lock_guard<std::mutex> guard(fWOFFLock);
        fActiveWOFF = &woff;
    }
    // Has to run on every way out: woff lives in this call, and fActiveWOFF would otherwise point
    // to a destroyed object. Taking the lock keeps the pointer from changing while another thread
    // holds it.
    const auto detach = [this] {
        const std::lock_guard<std::mutex> guard(fWOFFLock);
        fActiveWOFF = nullptr;
    };
    try {
        // An abort that came before fActiveWOFF was set could not reach the writer, so it is
        // looked for once more.
        CheckAbort();
        {
            TMemoryStream stream;
            stream.WriteBuffer(font.data(), static_cast<int64_t>(font.size()));
            // Writing left the position at the end, while the loader has to start at the first
            // byte.
            stream.SetPosition(0);
            woff.LoadTTFFromStream(stream);
        }
        const std::u16string stem = WithoutExtension(aPath);
        // 0 asks for both containers, 1 for WOFF alone and 2 for WOFF2 alone. The policy for
        // existing files is applied to each by itself, so one may be skipped and the other
        // written.
        if (fOptions->WOFFVersions == 0 || fOptions->WOFFVersions == 1) {
            std::u16string path = stem + u".woff";
            if (CheckExistingFile(path)) {
                woff.SaveWOFFToFileWoff(path);
            }
        }
        if (fOptions->WOFFVersions == 0 || fOptions->WOFFVersions == 2) {
            CheckAbort();
            std::u16string path = stem + u".woff2";
            if (CheckExistingFile(path)) {
                woff.SaveWOFFToFileWoff2(path);
            }
        }
    } catch (const EWOFFExportAborted&) {
        detach();
        // The writer's own abort exception is replaced by the exporter's, so that callers need to
        // know only one.
        throw ETTFExportAborted(u"");
    } catch (...) {
        detach();
        throw;
    }
    detach();
    DoProgress(u"Finalizing...", 100, true);
}

// Tells whether to write, and may change both aPath and the disk, so it belongs directly before
// the write. Under efaRenameExisting the old file is moved during this call; under efaForceUnique
// the caller must go on with the changed aPath.
bool TOpenTypeExporter::CheckExistingFile(std::u16string& aPath) {
    if (!FileExists(aPath)) {
        return true;
    }
    switch (fOptions->ExistingFiles) {
    case TExistingFileAction::efaRenameExisting:
        // Asked before the move, so an installed font file stays in place when this raises.
        if (TInstalledFonts::InFontsRegistry(aPath)) {
            throw Exception(Format(kInstalledFontRenameText, {aPath}));
        }
        TSystemUtils::ReplaceFile(aPath, TSystemUtils::ForceUniqueFileName(aPath));
        return true;
    case TExistingFileAction::efaOverwrite:
        return true;
    case TExistingFileAction::efaSkip:
        return false;
    case TExistingFileAction::efaForceUnique:
        aPath = TSystemUtils::ForceUniqueFileName(aPath);
        return true;
    }
    return false;
}

void TOpenTypeExporter::SaveToFile(const std::u16string& aPath, const std::string& aFont) {
    SaveBytesToFileReplacing(aPath, reinterpret_cast<const uint8_t*>(aFont.data()),
                             static_cast<int64_t>(aFont.size()));
    DoProgress(u"Finalizing...", 100, true);
    LogText(u"End SaveToFile");
}

// Returns the finished font as bytes. The hinter works on files, so a font to be hinted goes to
// disk and back; aTargetPath only decides where these temporary files are made and is not written
// itself. When AddHinting gives false, the unhinted bytes already in memory are returned.
std::string TOpenTypeExporter::BuildFontFile(const std::u16string& aTargetPath) {
    TMemoryStream stream;
    SaveToStream(stream);
    std::string font(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    if (fOptions->IncludeHinting != TTTFETriStateValue::tsvAlways || fOptions->ExportAsCFF) {
        return font;
    }
    LogText(u"  Begin AddHinting");
    // Made before the try block: if this raises, there is no temporary file to remove yet.
    const std::u16string input = CreateFileBeside(aTargetPath, ".tmp");
    std::u16string output;
    // Captures output by reference, because its name is set only later; while it is empty there is
    // no second file to delete.
    const auto removeTemporaries = [&] {
        TSystemUtils::TryDeleteFile(input);
        if (!output.empty()) {
            TSystemUtils::TryDeleteFile(output);
        }
    };
    try {
        WriteWholeFile(input, font);
        output = CreateFileBeside(aTargetPath, ".hnt");
        if (AddHinting(input, output)) {
            font = ReadWholeFile(output);
        }
    } catch (...) {
        removeTemporaries();
        throw;
    }
    removeTemporaries();
    LogText(u"  End AddHinting");
    return font;
}

// Decides whether the hinter is told to treat the font as a symbol font. Besides the font's own
// flag it looks at the letter o (U+006F): a font without it, or with one of unusual height, counts
// as a symbol font.
bool TOpenTypeExporter::HintAsSymbolFont() const {
    if (fFontContainer->IsSymbol()) {
        return true;
    }
    TGlyphContainer* glyph = nullptr;
    if (!fFontContainer->GlyphByCodepoint(0x006F, glyph) || glyph == nullptr) {
        return true;
    }
    // Measures in the master being exported when there is one, so the answer fits the outlines
    // that are written.
    TBaseLayer* layer = fMasterDst != nullptr ? fMasterDst : fFontContainer->FontMasters()->DefaultMaster();
    const TDoubleRect bounds = glyph->BoundingBoxInk(layer);
    const double height = std::abs(bounds.Top - bounds.Bottom);
    const double unitsPerEm = fFontContainer->GlobalMetrics()->fUnitsPerEm;
    // With 1000 units per em, an o 500 units high means a text font, while heights of 250 or 850
    // mean symbols.
    return !(height > 0.3 * unitsPerEm && height < 0.8 * unitsPerEm);
}

// Runs the hinter to its end and gives true only for exit code 0. The result is also kept in
// fHintExitCode and fHintMessage.
bool TOpenTypeExporter::AddHinting(const std::u16string& aInputFileName,
                                   const std::u16string& aOutputFileName) {
    CheckAbort();
    DoProgress(u"Generating hinting information...", 91, true);
    // Declared before the runner and so destroyed after it, because the handlers below keep a
    // reference to it.
    THinterReport report;
    auto runner = std::make_unique<TTTFAutoHintRunner>();
    if (HintAsSymbolFont()) {
        runner->Parameters().Add(u"--symbol");
    }
    // The events come on the hinter's thread; the export thread reports what they recorded.
    runner->OnHintingProgress = [&report](int32_t aPercentage) {
        const std::lock_guard<std::mutex> guard(report.Lock);
        report.Percentage = aPercentage;
    };
    runner->OnHintingDone = [&report](int32_t aExitCode, const std::u16string& aMessage) {
        const std::lock_guard<std::mutex> guard(report.Lock);
        report.Done = true;
        report.ExitCode = aExitCode;
        report.Message = aMessage;
    };
    LogText(u"Hinting font start");
    runner->HintFont(aInputFileName, aOutputFileName);
    // The last percentage passed on; without it an unchanged value would be reported again after
    // every short wait.
    int32_t reported = -1;
    while (!runner->WaitFor(kHinterPollMs)) {
        int32_t percentage = -1;
        {
            // Only the copy is made under the lock. Progress is reported after its release, so a
            // slow progress handler does not hold up the hinter's thread.
            const std::lock_guard<std::mutex> guard(report.Lock);
            percentage = report.Percentage;
        }
        if (percentage != reported && percentage >= 0) {
            reported = percentage;
            // The hinter's own 0 to 100 is mapped to the range from 91 to 99 of the export; the
            // clamp keeps a larger value from leaving it.
            DoProgressRange(91, 99, std::clamp(percentage, 0, 100));
        }
        if (Aborted()) {
            LogText(u"Abort requested! Terminating hinter!");
            runner->Terminate();
            LogText(u"Abort requested! Waiting for hinter to abort!");
            // The hinter must have ended before CheckAbort leaves this method, because
            // BuildFontFile then deletes the files it works on.
            runner->WaitFor();
            LogText(u"Abort requested! Hinter aborted!");
            CheckAbort();
        }
    }
    LogText(u"Hinting font done");
    runner.reset();
    {
        // The code is stored unsigned, so -1 becomes 4294967295, which is still not zero and
        // counts as a failure below and in DidHintingFail.
        const std::lock_guard<std::mutex> guard(report.Lock);
        // A run that never reported its end failed.
        fHintExitCode = static_cast<uint32_t>(report.Done ? report.ExitCode : -1);
        fHintMessage = report.Message;
    }
    LogText(u"HINTING DONE!");
    // Catches an abort that came as the hinter was finishing, when the loop had already ended.
    CheckAbort();
    return fHintExitCode == 0;
}

} // namespace qm
