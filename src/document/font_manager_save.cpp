// Saving, exporting and testing fonts: the project save, the font exports, the desktop and web test of
// a temporary export, the installation wizard and the two undoable encoding conversions.
//
// Temporary test fonts go into one private folder per run (made with mkdtemp, so only the user can
// reach it), never straight into the shared temporary folder, where another user could have placed a
// file or link of the same name first.

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "document/project_threads.h"
#include "fontcontainer/font_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/font_export_thread.h"
#include "fontio/web_font_demo.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "foundation/undo_history.h"
#include "platform/font_tool_hooks.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/number_format.h"
#include "rtl/strings.h"
#include "sources/export/source_export_threads.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"

#include <cstdlib>
#include <mutex>
#include <random>
#include <string>

#include <unistd.h>

namespace qm {

namespace {

// Each of these records names one progress dialog caption. SnippetText turns the record into the
// text handed to RunWithProgressDialog, and the two temporary font tests share kTestPrepareFont.
constexpr TSnippetRec kSaveFontProject{u"Dialogs.SaveFontProject", u"Saving font project"};
constexpr TSnippetRec kExportFontFile{u"Dialogs.ExportFontFile", u"Exporting font"};
constexpr TSnippetRec kExportUFO{u"Dialogs.ExportUFO", u"Exporting font as UFO"};
constexpr TSnippetRec kExportDesignspace{u"Dialogs.ExportDesignspace", u"Exporting font as designspace"};
constexpr TSnippetRec kExportGlyphsFile{u"Dialogs.ExportGlyphsFile", u"Exporting font as Glyphs"};
constexpr TSnippetRec kTestPrepareFont{u"Dialogs.TestPrepareFont", u"Preparing font for testing"};

// The test family keeps this many characters of the font's family name before its number.
constexpr size_t kTestFamilyLength = 26;

// Lock guards Folder, which may be read and replaced from different threads. An empty Folder means
// that none has been chosen yet; otherwise it ends in a slash, because both writers pass it
// through WithTrailingSlash.
struct TTestFontFolder {
    std::mutex Lock;
    std::u16string Folder;
};

// The function-local static gives the whole process one state. It is built on the first call, and
// the language makes that first construction safe when several threads arrive together.
TTestFontFolder& TestFolderState() {
    static TTestFontFolder state;
    return state;
}

// An empty folder stays empty. Adding a slash to it would turn "not set" into the root folder, and
// TestFontFolder could no longer tell that it has to make one.
std::u16string WithTrailingSlash(std::u16string aFolder) {
    if (!aFolder.empty() && aFolder.back() != u'/') {
        aFolder += u'/';
    }
    return aFolder;
}

// The text for inside a single-quoted JavaScript string in a script element: backslashes, both quotes
// and every control character escaped (as JSON writes them), the line and paragraph separators too,
// and "<" as \u003C so that no name can end the script.
std::u16string ScriptStringText(std::u16string_view aText) {
    std::u16string result;
    result.reserve(aText.size() + 8);
    // The loop goes by UTF-16 unit. Both halves of a surrogate pair fall through to the default
    // case and are copied in order, so characters beyond the basic plane come out whole.
    for (const char16_t c : aText) {
        switch (c) {
        case u'\\':
            result += u"\\\\";
            break;
        case u'\'':
            result += u"\\'";
            break;
        case u'"':
            result += u"\\\"";
            break;
        case u'\n':
            result += u"\\n";
            break;
        case u'\r':
            result += u"\\r";
            break;
        case u'\t':
            result += u"\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 || c == u'<' || c == u'>') {
                result += Format(u"\\u%.4x", {static_cast<int64_t>(c)});
            } else {
                result += c;
            }
        }
    }
    return result;
}

// Up to ten decimals are written, with no trailing zeros: 400 gives 400 and 87.5 gives 87.5. The
// invariant settings keep the point as decimal separator; a locale's comma would split the value
// inside the JavaScript object.
std::u16string WebTestNumberText(double aValue) {
    return FormatFloat(u"0.##########", aValue, InvariantFormatSettings());
}

} // namespace

// ---- the project

bool TTrueTypeFontManager::SaveFontToProject(bool aCreateBackup) {
    // A save asked to keep the old file first does not go on without that backup.
    if (aCreateBackup) {
        // The backup is made before the save thread even exists, so a failure here returns with
        // the project file untouched. The exception ends in a message and a false result and does
        // not reach the caller.
        try {
            fProject->CreateBackup();
        } catch (const Exception& e) {
            ShowMessageDialog(e.Message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
            return false;
        }
    }
    TProjectSaveThread thread(fProject.get());
    TActionStatus status;
    {
        // The inner block ends the busy state as soon as the dialog returns, before the status is
        // judged and the modified mark is cleared.
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, thread, SnippetText(kSaveFontProject));
    }
    // The project save has no point at which it stops: a Cancel that ends it as cancelled came after
    // the file was replaced, so the save succeeded.
    if (status.fResult == TActionResult::arCancelled) {
        status.Success();
    }
    if (status.Succeeded()) {
        // Only a save that succeeded clears the mark. After a failure the project still counts as
        // modified, so the unsaved work is not forgotten.
        fUndoRedoRepeat->ClearModifiedProperty();
    }
    return status.Succeeded();
}

// ---- source exports

bool TTrueTypeFontManager::SaveFontToUFO(const std::u16string& aFolder) {
    // This export is handed one master, the default one, next to the container. The designspace
    // and Glyphs exports below receive no master and work from the container alone.
    TUFOExportThread thread(fFontContainer.get(), fFontContainer->FontMasters()->DefaultMaster(),
                            &fProject->ExportSettings(), aFolder);
    // The scope is declared after the thread, so it is destroyed first: the manager stops being
    // busy before the thread object goes. The result is taken from the status before either of
    // them is destroyed.
    TFontManagerBusyScope busy(*this);
    return RunWithProgressDialog(nullptr, thread, SnippetText(kExportUFO)).Succeeded();
}

bool TTrueTypeFontManager::SaveFontToDesignspace(const std::u16string& aFileName) {
    TDesignspaceExportThread thread(fFontContainer.get(), &fProject->ExportSettings(), aFileName);
    TFontManagerBusyScope busy(*this);
    return RunWithProgressDialog(nullptr, thread, SnippetText(kExportDesignspace)).Succeeded();
}

bool TTrueTypeFontManager::SaveFontToGlyphs(const std::u16string& aFileName) {
    TGlyphsExportThread thread(fFontContainer.get(), &fProject->ExportSettings(), aFileName);
    TFontManagerBusyScope busy(*this);
    return RunWithProgressDialog(nullptr, thread, SnippetText(kExportGlyphsFile)).Succeeded();
}

// ---- font exports

namespace {

// Runs an export thread under the progress dialog with the manager marked busy; a finished run
// reports what the export wrote.
template <class TThread> bool RunFontExport(TTrueTypeFontManager& aManager, TThread& aThread) {
    // The status is declared outside the block so that it outlives the busy scope. CheckStatus
    // then runs with the manager no longer busy, and it is skipped for a failed or cancelled run,
    // which only yields false.
    TActionStatus status;
    {
        TFontManagerBusyScope busy(aManager);
        status = RunWithProgressDialog(nullptr, aThread, SnippetText(kExportFontFile));
    }
    if (status.Succeeded()) {
        aThread.CheckStatus();
    }
    return status.Succeeded();
}

} // namespace

bool TTrueTypeFontManager::ExportFontDesktop() {
    // The thread starts from the project's export settings and the application settings, and
    // nothing is overridden here. TestFontDesktop builds the same thread but replaces file name,
    // family and naming options first.
    TTrueTypeFontExportThread thread(fFontContainer.get(), &fProject->ExportSettings(), &AppSettings());
    return RunFontExport(*this, thread);
}

bool TTrueTypeFontManager::ExportFontWoff() {
    TWoffExportThread thread(fFontContainer.get(), &fProject->ExportSettings(), &AppSettings());
    return RunFontExport(*this, thread);
}

// ---- tests of temporary fonts

std::u16string TTrueTypeFontManager::TestFontFolder() {
    TTestFontFolder& state = TestFolderState();
    // The lock is held over both the check and the creation, so two threads cannot each make a
    // folder. The mutex is not recursive: code that holds it must not call this method or
    // SetTestFontFolder.
    std::lock_guard<std::mutex> guard(state.Lock);
    // The folder is tested on each call, not just the first. If something removed it during a long
    // session, a new one is made instead of handing out a path that no longer exists.
    if (state.Folder.empty() || !DirectoryExists(state.Folder)) {
        const char* base = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both fall back to /tmp. The pattern is therefore never
        // empty, which the call of back() on the next line depends on.
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp");
        if (pattern.back() != '/') {
            pattern += '/';
        }
        pattern += "quillmoor-test-XXXXXX";
        // mkdtemp needs the six X at the very end of the pattern and overwrites them in place with
        // the name it chose. That is why the writable data() is passed and why the folder is read
        // from the same string afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            // The message names only the parent folder: everything from the last slash on is cut
            // off, so a pattern that began with /tmp/ is reported as /tmp.
            throw EInOutError(Format(u"Cannot create a private folder for test fonts in %s.",
                                     {Utf8ToUtf16(pattern.substr(0, pattern.rfind('/')))}));
        }
        state.Folder = WithTrailingSlash(Utf8ToUtf16(pattern));
    }
    return state.Folder;
}

void TTrueTypeFontManager::SetTestFontFolder(const std::u16string& aFolder) {
    TTestFontFolder& state = TestFolderState();
    std::lock_guard<std::mutex> guard(state.Lock);
    // The folder is not checked here. If it is empty or does not exist, the next TestFontFolder
    // call replaces it with a new private folder.
    state.Folder = WithTrailingSlash(aFolder);
}

void TTrueTypeFontManager::ShowFontTestForm(const std::u16string& aCaption, const std::u16string& aFontName,
                                            bool aColorWarning) {
    ShowFontTestFormWindow(aCaption, aFontName, aColorWarning);
}

bool TTrueTypeFontManager::RegisterFontResource(const std::u16string& aFileName, bool aAdd) {
    // Only adding requires the file. A removal is passed on even when the file has already gone,
    // so that a registration can still be taken back.
    if (aAdd && !FileExists(aFileName)) {
        return false;
    }
    return ToggleFontResource(aFileName, aAdd);
}

void TTrueTypeFontManager::TestFontDesktop() {
    std::u16string family = fFontContainer->GlobalMetrics()->FontName().DefaultName();
    // The cut leaves room for the number added below: 26 units plus a five-digit number make at
    // most 31.
    if (family.size() > kTestFamilyLength) {
        family.resize(kTestFamilyLength);
    }
    TTrueTypeFontExportThread thread(fFontContainer.get(), &fProject->ExportSettings(), &AppSettings());
    TAbstractTTFExportOptions& options = thread.Options();
    // The extension comes from the options the export will use, so the search for a free name
    // below tests the very name that is going to be written.
    const std::u16string extension = options.FileExtension();
    const std::u16string folder = TestFontFolder();

    TAppSettings& settings = MutableAppSettings();
    std::u16string fileName;
    std::u16string testFamily;
    do {
        // The counter lives in the application settings and rises before each attempt, so every
        // test gets a new family name even after the earlier file was deleted. A counter of 4
        // becomes 5, giving the number 10005 and the file name QM10005 plus the extension. Adding
        // 10000 keeps small counters at five digits.
        ++settings.FontTestID;
        const std::u16string number = IntToStr(static_cast<int64_t>(settings.FontTestID) + 10000);
        fileName = folder + u"QM" + number + extension;
        testFamily = family + number;
    } while (FileExists(fileName));

    options.ExistingFiles = TExistingFileAction::efaRenameExisting;
    options.FileName = fileName;
    options.FontFamily = testFamily;
    options.AutoCalcs.Include(TExportAutoCalc::eacFamilyNames);
    options.AutoCalcs.Include(TExportAutoCalc::eacExtendedNames);

    TActionStatus status;
    {
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, thread, SnippetText(kTestPrepareFont));
    }
    // A cancelled or failed export may have left part of a file behind, so the name is cleared
    // before returning. Nothing has been registered yet at this point.
    if (!status.Succeeded()) {
        TSystemUtils::TryDeleteFile(fileName);
        return;
    }
    thread.CheckStatus();
    // The written container is reached through the exporter of the thread, so it may only be used
    // while the thread object lives. Names are read from it and not from the open font because it
    // is the one exported under the test family.
    TFontContainer* written = thread.Exporter().FontContainer();
    std::u16string testName;
    if (options.ExportVar == TExportVar::evVariable) {
        testName = written->GlobalMetrics()->FontName().DefaultName();
    } else if (TVarInstance* instance = written->GetDefaultVarInstance()) {
        // A static font is looked up by its default instance: by PostScript name for CFF outlines,
        // by full name otherwise. A variable font uses the family name, and without a default
        // instance the name stays empty.
        testName = options.ExportAsCFF ? instance->fNamePostScript.DefaultName()
                                       : instance->fNameFullFontName.DefaultName();
    }
    const bool colorWarning = thread.Exporter().FontTableCOLR() != nullptr;

    // A failed registration does not stop the test. The result is remembered only so that the
    // cleanup does not remove a font that was never added.
    const bool registered = RegisterFontResource(fileName, true);
    try {
        ShowFontTestForm(testName, testName, colorWarning);
    } catch (...) {
        // The same cleanup stands on the exception path and after a normal return. In both, the
        // font is unregistered before its file is deleted, and the font is available only until
        // ShowFontTestForm returns.
        if (registered) {
            RegisterFontResource(fileName, false);
        }
        TSystemUtils::TryDeleteFile(fileName);
        throw;
    }
    if (registered) {
        RegisterFontResource(fileName, false);
    }
    TSystemUtils::TryDeleteFile(fileName);
}

std::u16string TTrueTypeFontManager::WebTestDisplayName() const {
    std::u16string name;
    TVarInstance* instance = fFontContainer->GetDefaultVarInstance();
    // The full name is used only when automatic naming is on, which is also the default passed for
    // a missing setting. If it is off, or the full name is blank, the name is built from family
    // and style below.
    if (instance != nullptr && fProject->ExportSettings().ReadBool(u"options", u"autocalcnaming", true)) {
        name = Trim(instance->fNameFullFontName.DefaultName());
    }
    if (name.empty()) {
        const std::u16string style = instance != nullptr ? Trim(instance->fStyleName.DefaultName()) : u"";
        // The outer Trim removes the joining space when one part is missing: family "Sample" with
        // no style gives "Sample", and with style "Bold" it gives "Sample Bold". Two empty parts
        // leave an empty name, which becomes "Font".
        name = Trim(Trim(fFontContainer->GlobalMetrics()->FontName().DefaultName()) + u" " + style);
    }
    return name.empty() ? u"Font" : name;
}

std::u16string TTrueTypeFontManager::WebTestAxesText(TFontContainer& aFont) {
    TVariationAxes& axes = *aFont.VariationAxes();
    if (axes.Count() == 0) {
        return u"{}";
    }
    std::u16string text = u"{\r\n";
    // The comma depends on this flag and not on the index, because unused axes are skipped. If
    // axis 0 is unused, axis 1 is the first one written and must not follow a comma.
    bool first = true;
    for (int32_t i = 0; i < axes.Count(); ++i) {
        TVariationAxis* axis = axes.Items(i);
        if (!axis->axisUsed) {
            continue;
        }
        if (!first) {
            text += u",\r\n";
        }
        first = false;
        // One entry reads, for instance, 'wght': {name: 'Weight', value: 400, min: 100, max: 900}.
        // The tag and the name go through ScriptStringText since they stand inside quotes; the
        // numbers are written bare.
        text += Format(u"        '%s': {name: '%s', value: %s, min: %s, max: %s}",
                       {ScriptStringText(TagToString(axis->AxisTag)),
                        ScriptStringText(axis->Names.DefaultName()), WebTestNumberText(axis->defaultValue),
                        WebTestNumberText(axis->minValue), WebTestNumberText(axis->maxValue)});
    }
    text += u"\r\n      }";
    return text;
}

std::u16string TTrueTypeFontManager::WebTestInstancesText(TFontContainer& aFont) {
    TVariationAxes& axes = *aFont.VariationAxes();
    if (axes.Count() == 0) {
        return u"{}";
    }
    TVarInstances& instances = *aFont.VarInstances();
    // Sorting changes the order of the instance list in the container passed in. TestFontWOFF
    // passes the exported font, not the one open in the project.
    instances.SortByTags();
    std::u16string text = u"{\r\n";
    bool firstInstance = true;
    for (int32_t i = 0; i < instances.Count(); ++i) {
        TVarInstance* instance = instances.Items(i);
        if (!instance->fInclude) {
            continue;
        }
        if (!firstInstance) {
            text += u",\r\n";
        }
        firstInstance = false;
        text += Format(u"        '%s': {", {ScriptStringText(instance->fStyleName.DefaultName())}) + u"\r\n";
        bool firstAxis = true;
        for (int32_t a = 0; a < axes.Count(); ++a) {
            TVariationAxis* axis = axes.Items(a);
            if (!axis->axisUsed) {
                continue;
            }
            if (!firstAxis) {
                text += u",\r\n";
            }
            firstAxis = false;
            // Coordinates are looked up by the axis's own location index, not by the loop counter.
            const int32_t location = axis->LocationIndex();
            const double design = instance->fCoordinates.ValidIndex(location)
                                      ? instance->fCoordinates.Items(location)
                                      : axis->defaultValue;
            // Instance coordinates are held on the design scale, so each is converted to the user
            // scale before it is written.
            text += Format(u"          '%s': %s", {ScriptStringText(TagToString(axis->AxisTag)),
                                                   WebTestNumberText(axis->DesignSpaceToUser(design))});
        }
        text += u"\r\n        }";
    }
    text += u"\r\n      }";
    return text;
}

void TTrueTypeFontManager::TestFontWOFF() {
    const std::u16string folder = TestFontFolder();
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int32_t> numbers(10000, 89999);
    std::u16string woff;
    do {
        const std::u16string base = folder + u"QM" + IntToStr(numbers(random));
        woff = base + u".woff";
        // Both names have to be free, because the export may write either format or both,
        // depending on the WOFF versions chosen in its options. The loop draws new five-digit
        // numbers until it finds such a pair.
        if (!FileExists(woff) && !FileExists(base + u".woff2")) {
            break;
        }
    } while (true);
    // The display name comes from the open font, while the axes, instances and feature tags
    // further down come from the exported one, so that the page describes what the files really
    // contain.
    const std::u16string displayName = WebTestDisplayName();

    TWoffExportThread thread(fFontContainer.get(), &fProject->ExportSettings(), &AppSettings());
    thread.Options().ExistingFiles = TExistingFileAction::efaRenameExisting;
    thread.Options().FileName = woff;
    TActionStatus status;
    {
        TFontManagerBusyScope busy(*this);
        status = RunWithProgressDialog(nullptr, thread, SnippetText(kTestPrepareFont));
    }
    if (!status.Succeeded()) {
        return;
    }
    thread.CheckStatus();
    TOpenTypeExporter& exporter = thread.Exporter();
    // Either a COLR or an SVG table makes it a colour font here. The desktop test looks at COLR
    // alone for its warning.
    const bool colorFont = exporter.FontTableCOLR() != nullptr || exporter.FontTableSVG() != nullptr;
    TFontContainer& written = *exporter.FontContainer();
    const std::u16string axesText = WebTestAxesText(written);
    const std::u16string instancesText = WebTestInstancesText(written);
    TWebFontDemo demo;
    demo.CreateDemo(woff, displayName, thread.Options().WOFFVersions, fFontContainer->IsSymbol(), axesText,
                    instancesText, exporter.FeatureTags(), colorFont);
}

void TTrueTypeFontManager::InstallFont() {
    ShowFontInstallWizard(fProject.get());
}

// ---- encoding conversions

void TTrueTypeFontManager::ConvertToSymbol() {
    // A font that is already a symbol font returns before the undo group is opened, so the history
    // gains no empty step.
    if (fFontContainer->IsSymbol()) {
        return;
    }
    UndoBeginUpdate(u"Convert to Symbol font");
    CloseUndoGroupAfter([&] {
        // The undo item is added before the conversion touches the font. Both calls lie in one
        // group and are undone as a single step.
        AddSymbolConversionItem();
        fFontContainer->ConvertToSymbolEx();
    });
}

void TTrueTypeFontManager::ConvertToUnicode() {
    // The reverse guard of ConvertToSymbol: only a symbol font is converted, and any other leaves
    // the history alone.
    if (!fFontContainer->IsSymbol()) {
        return;
    }
    UndoBeginUpdate(u"Convert to Unicode font");
    CloseUndoGroupAfter([&] {
        AddSymbolConversionItem();
        fFontContainer->ConvertToUnicodeEx();
    });
}

} // namespace qm
