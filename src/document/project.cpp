/*
 * Loads a font project from a file or a stream, saves it back, and keeps track of whether it has
 * unsaved changes. Both ways of loading pass an opener to Load, which judges damage, reads the
 * FONT block first and then the other blocks in a fixed order, with the font container held in one
 * update throughout. Font blocks must be readable or the load fails, while project blocks may be
 * lost and then leave a warning and a backup request for the next save. Saving runs the other way,
 * with SaveBlock filling four blocks on request. The container must be assigned before either
 * begins.
 */
#include "document/project.h"

#include "document/project_meta.h"
#include "document/project_settings.h"
#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "foundation/exception_handler.h"
#include "layout/model/feature_set.h"
#include "outline/anchor_manager.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "ui/dialogs/progress_thread.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"

#include <array>
#include <cmath>
#include <string_view>

#include <sys/stat.h>

namespace qm {

namespace {

constexpr std::u16string_view kOptionsTTF = u"options.ttf";
constexpr std::u16string_view kOptionsWOFF = u"options.woff";
constexpr std::u16string_view kProcessing = u"Processing";

// The blocks whose content goes into the font container: a failure there fails the load.
constexpr std::array<std::string_view, 6> kFontDataTags = {"FONT", "PROP", "LUTL", "GLYF", "ANCH", "KERN"};

bool IsFontDataTag(const TBlockTagRec& aTag) {
    for (std::string_view tag : kFontDataTags) {
        if (aTag == TBlockTagRec(tag)) {
            return true;
        }
    }
    return false;
}

// The result is a view into aPath, so the text passed in must outlive it. Only "/" separates here,
// and a path without one comes back whole.
std::u16string_view FileNameOf(std::u16string_view aPath) {
    const size_t slash = aPath.find_last_of(u'/');
    return slash == std::u16string_view::npos ? aPath : aPath.substr(slash + 1);
}

// Cuts at the last dot only, so "a.b.c" gives "a.b". Pass a bare file name: with a folder in
// front, a dot in the folder's name could be taken for the extension.
std::u16string_view WithoutExtension(std::u16string_view aName) {
    const size_t dot = aName.find_last_of(u'.');
    return dot == std::u16string_view::npos ? aName : aName.substr(0, dot);
}

// The path without its last component (and without the separator before it).
std::u16string FolderOf(std::u16string_view aPath) {
    // Unlike FileNameOf this takes either separator, whichever comes last. A bare file name has no
    // folder and gives an empty text.
    const size_t slash = aPath.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(aPath.substr(0, slash));
}

std::u16string BackupName(std::u16string_view aFileName) {
    const std::u16string_view name = FileNameOf(aFileName);
    const size_t dot = name.find_last_of(u'.');
    // The dot is looked for in the name alone, but the length kept counts from the start of the
    // path. For "/a.b/font.x" that is 11 - 6 + 4 = 9 characters, giving "/a.b/font.bck"; for
    // "/a.b/font" it is 9 - 4 + 4 = 9 and the folder's dot does no harm.
    const size_t keep =
        aFileName.size() - name.size() + (dot == std::u16string_view::npos ? name.size() : dot);
    return std::u16string(aFileName.substr(0, keep)) + u".bck";
}

} // namespace

TQuillmoorProject::TQuillmoorProject()
    : fExportSettings(std::make_unique<TMemIniFileEx>()), fMeta(std::make_unique<TQuillmoorProjectMeta>()),
      fSettings(std::make_unique<TQuillmoorProjectSettings>()), fShowCompatibility{
                                                                    TCompatibilityOption::copOffset,
                                                                    TCompatibilityOption::copIncompatible} {
    for (std::u16string_view section : {kOptionsTTF, kOptionsWOFF}) {
        fExportSettings->WriteInteger(section, u"instances", 0);
        fExportSettings->WriteInteger(section, u"psnames", section == kOptionsTTF ? 1 : 0);
        fExportSettings->WriteInteger(section, u"hinting", 2);
        fExportSettings->WriteInteger(section, u"files", 0);
    }
    // The handlers are set after the defaults above are written, so that filling in the defaults
    // does not mark a new project as changed.
    fExportSettings->SetOnChange([this](TMemIniFileEx*) {
        fExportSettingsDirty = true;
        UpdateDirty();
    });
    fSettings->SetOnChange([this](TObjectEx*) {
        fSettingsDirty = true;
        UpdateDirty();
    });
}

TQuillmoorProject::~TQuillmoorProject() = default;

TAnchorSettings* TQuillmoorProject::Anchors() const {
    return fSettings->Anchors();
}

TGridSettings* TQuillmoorProject::Grid() const {
    return fSettings->Grid();
}

TGuideLineSettings* TQuillmoorProject::GuideLines() const {
    return fSettings->GuideLines();
}

TMetricsSettings* TQuillmoorProject::Metrics() const {
    return fSettings->Metrics();
}

// Setting the name it already has raises no event. The field is changed before the event, so a
// handler that asks for Name sees the new one.
void TQuillmoorProject::SetFileName(const std::u16string& aValue) {
    if (aValue == fFileName) {
        return;
    }
    fFileName = aValue;
    if (fOnNameChange) {
        fOnNameChange(this, fFileName);
    }
}

TOpenContours TQuillmoorProject::OpenContours() const {
    // The setting is plain text that can hold any number, so it is checked against the enumeration
    // before the cast; a value outside the range counts as ocClose. A missing key reads as 0. Only
    // the TTF section is asked.
    const int32_t value = fExportSettings->TMemIniFile::ReadInteger(kOptionsTTF, u"opencontours", 0);
    return value >= 0 && value <= static_cast<int32_t>(TOpenContours::ocDoubleStroke)
               ? static_cast<TOpenContours>(value)
               : TOpenContours::ocClose;
}

// A project made from a font shows the font's file name with its extension; a saved or older
// project shows its name without it.
std::u16string TQuillmoorProject::Name() const {
    switch (fState) {
    case TQMProjectState::psProjectFromIges:
        return u"New Font Project";
    case TQMProjectState::psProjectFromFont:
        return std::u16string(FileNameOf(fFileName));
    default:
        return std::u16string(WithoutExtension(FileNameOf(fFileName)));
    }
}

// fProjectDirty is derived from the three flags and has to be worked out again after any of them
// changes. Clearing one flag leaves the project dirty while another is still set.
void TQuillmoorProject::UpdateDirty() {
    fProjectDirty = fSettingsDirty || fFontDirty || fExportSettingsDirty;
}

void TQuillmoorProject::FontDirtyChanged(bool aValue) {
    if (aValue != fFontDirty) {
        fFontDirty = aValue;
        UpdateDirty();
    }
}

// Load does not call this itself. Reading blocks changes the settings objects, whose handlers may
// raise the flags, so it belongs after Load has returned.
void TQuillmoorProject::ClearDirtyAfterLoad() {
    fSettingsDirty = false;
    fFontDirty = false;
    fExportSettingsDirty = false;
    UpdateDirty();
}

void TQuillmoorProject::ReportProgress(const std::u16string& aText, int32_t aPercentage) {
    // Kept even when nobody listens, because Step counts on from it.
    fProgress = aPercentage;
    if (fOnProgress) {
        fOnProgress(this, aText, aPercentage, false);
    }
}

// Advances from the last reported percentage. The steps in LoadBlocks are taken whether or not a
// block is present, and over a full load they add up to 100.
void TQuillmoorProject::Step(int32_t aPoints) {
    ReportProgress(std::u16string(kProcessing), fProgress + aPoints);
}

// Only raises a flag, which is looked at between blocks and by the importer of older fonts. A
// block being read otherwise runs to its end. Load lowers the flag when it starts, so a request
// made before that has no effect.
void TQuillmoorProject::LoadAbort() {
    fAborted.store(true);
}

// Turns the settings of a project older than version 15 into the present form: the path of an
// output file becomes its folder, "/out/a.ttf" giving "/out". It must run once only, as a second
// run would strip the folder's own last part, and after XPRT has been read, as it works on what
// that block brought.
void TQuillmoorProject::UpgradeExportSettings() {
    for (std::u16string_view section : {kOptionsTTF, kOptionsWOFF}) {
        const std::u16string path = fExportSettings->TMemIniFile::ReadString(section, u"path", u"");
        if (!path.empty()) {
            fExportSettings->WriteString(section, u"path", FolderOf(path));
        }
        fExportSettings->WriteInteger(section, u"components", 2);
        fExportSettings->WriteInteger(section, u"contours", 0);
        fExportSettings->WriteInteger(section, u"files", 0);
    }
}

void TQuillmoorProject::LoadFromFile() {
    Load([this](TQuillmoorProjectFile& aFile) {
        LogText(u"Opening project file: %s", {fFileName});
        TExceptionHandler::StoreInfo(u"FileOpen.Project", fFileName);
        return aFile.LoadFromFile(fFileName);
    });
}

void TQuillmoorProject::LoadFromStream(TStream& aStream) {
    Load([&aStream](TQuillmoorProjectFile& aFile) { return aFile.LoadFromStream(aStream); });
}

void TQuillmoorProject::Load(const std::function<bool(TQuillmoorProjectFile&)>& aOpen) {
    CheckCondition(fFontContainer != nullptr, u"Internal error: FontContainer not assigned");
    fProjectIsLoading = true;
    fState = TQMProjectState::psSavedProject;
    fAborted.store(false);
    fBackupBeforeSave = false;
    fWarnings.Clear();
    // Tells the handler below whether BeginUpdate was reached, so that EndUpdate is called only to
    // match it.
    bool inUpdate = false;
    TQuillmoorProjectFile file;
    file.SetInflateLimit(fInflateLimit);
    try {
        const bool loaded = aOpen(file);
        // Taken over before the result is judged, so that the warnings remain available when the
        // load fails.
        fWarnings.Assign(file.Warnings());
        if (!loaded) {
            // A false answer covers two cases: with no damaged block listed the file could not be
            // opened at all, otherwise the list decides whether the load can go on.
            const std::vector<TBlockTagRec> damaged = file.DamagedBlocks();
            if (damaged.empty()) {
                RaiseError(u"Could not open font project %s", {fFileName});
            }
            for (const TBlockTagRec& tag : damaged) {
                if (IsFontDataTag(tag)) {
                    RaiseError(u"Could not open font project %s: block \"%s\" is damaged",
                               {fFileName, tag.Text()});
                }
            }
            // Only project blocks are lost: their defaults stay, and the file is kept before it is
            // overwritten.
            fBackupBeforeSave = true;
        }
        if (!file.FileExists("FONT")) {
            RaiseError(u"Project does not contain a valid font!");
        }
        // Must be known before the first block is read: it selects the reader of FONT and later
        // the upgrade steps.
        fLoadMajor = file.Version().VerMajor;
        fFontContainer->BeginUpdate();
        inUpdate = true;
        LoadFontBlock(file);
        if (!IsAborted()) {
            LoadBlocks(file);
        }
    } catch (...) {
        if (inUpdate) {
            try {
                fFontContainer->EndUpdate(true);
            } catch (...) {
                // The first error is the one reported.
            }
        }
        file.Close();
        fProjectIsLoading = false;
        throw;
    }
    // An abort noticed between blocks also arrives here, without an exception and with only the
    // blocks read so far. A caller tells it from a full load by asking IsAborted.
    fFontContainer->EndUpdate(true);
    file.Close();
    fProjectIsLoading = false;
}

void TQuillmoorProject::LoadFontBlock(TQuillmoorProjectFile& aFile) {
    LoadFontDataBlock(aFile, "FONT", [this](TStream& aStream) {
        // From version 15 the block is in the container's own project form; before that it holds
        // an OpenType font, which goes through the importer.
        if (fLoadMajor >= 15) {
            fFontContainer->LoadFromProjectStreamEx(aStream);
            return;
        }
        TOpenTypeImporter importer(fFontContainer);
        importer.SetFixGlyphNames(TFixGlyphNames::fgnNever);
        importer.SetAllowNonZeroOffset(true);
        // An abort already requested by the importer is kept; this handler can only add one.
        importer.SetOnCheckAbortEx([this](TObjectEx*, bool& aAbort) { aAbort = aAbort || IsAborted(); });
        importer.ImportFromStream(aStream, TImportContext::FromProject);
    });
}

// Reads a block the project can do without. A missing block is no error and leaves the present
// values; one that fails to read becomes a warning.
void TQuillmoorProject::LoadProjectBlock(TQuillmoorProjectFile& aFile, const char* aTag,
                                         const std::function<void(TStream&)>& aRead) {
    TStream* stream = aFile.GetStream(aTag);
    if (stream == nullptr) {
        return;
    }
    try {
        stream->SetPosition(0);
        aRead(*stream);
    } catch (const Exception& e) {
        fWarnings.Add(Format(u"Block \"%s\" could not be read and was left out: %s",
                             {TBlockTagRec(aTag).Text(), e.Message()}));
        // The next save would replace the unreadable block with the values now in memory, so the
        // old file is to be copied first.
        fBackupBeforeSave = true;
    }
}

// Reads a block the font depends on: missing is accepted, since not every project has each of
// them, but a failed read ends the load with the block named.
void TQuillmoorProject::LoadFontDataBlock(TQuillmoorProjectFile& aFile, const char* aTag,
                                          const std::function<void(TStream&)>& aRead) {
    TStream* stream = aFile.GetStream(aTag);
    if (stream == nullptr) {
        return;
    }
    try {
        stream->SetPosition(0);
        aRead(*stream);
    } catch (const EProgressThreadAborted&) {
        // Passed on as it is, so that a requested stop is not reported as an unreadable block.
        throw;
    } catch (const Exception& e) {
        RaiseError(u"Could not open font project %s: block \"%s\": %s",
                   {fFileName, TBlockTagRec(aTag).Text(), e.Message()});
    }
}

void TQuillmoorProject::LoadBlocks(TQuillmoorProjectFile& aFile) {
    Step(5);
    LoadProjectBlock(aFile, "META", [this](TStream& aStream) {
        // Read into a new object and swapped in only on success, so a failure halfway leaves the
        // existing meta data whole. XPRT and PSET are read the same way, by way of a temporary.
        auto meta = std::make_unique<TQuillmoorProjectMeta>();
        meta->LoadFromStream(aStream);
        fMeta = std::move(meta);
    });
    LoadProjectBlock(aFile, "XPRT", [this](TStream& aStream) {
        TMemIniFile read;
        read.LoadFromStream(aStream);
        // The text is put into the existing object, not a new one, so the change handler set in
        // the constructor stays in place.
        fExportSettings->SetText(read.GetText());
    });
    Step(5);
    if (IsAborted()) {
        return;
    }
    LoadProjectBlock(aFile, "NOTE", [this](TStream& aStream) {
        TStringList notes;
        notes.LoadFromStream(aStream);
        fUserNotesLegacy.Assign(notes);
        if (TFontMaster* master = fFontContainer->FontMasters()->DefaultMaster()) {
            master->SetNote(notes.Text());
        }
    });
    Step(5);
    if (IsAborted()) {
        return;
    }
    LoadProjectBlock(aFile, "PSET", [this](TStream& aStream) {
        TQuillmoorProjectSettings read;
        read.LoadFromStream(aStream);
        fSettings->Assign(read);
    });
    Step(5);
    if (IsAborted()) {
        return;
    }
    LoadFontDataBlock(aFile, "PROP",
                      [this](TStream& aStream) { fFontContainer->LoadFontNamesFromStream(aStream); });
    Step(5);
    if (IsAborted()) {
        return;
    }
    LoadFontDataBlock(aFile, "LUTL", [this](TStream& aStream) {
        fFontContainer->LoadGlyphOutlinesFromStreamQM13(aStream, true);
    });
    Step(45);
    if (IsAborted()) {
        return;
    }
    LoadFontDataBlock(aFile, "GLYF", [this](TStream& aStream) {
        // The glyph count comes from the container, so the font's glyphs must already be loaded.
        fFontContainer->LoadGlyphPropsFromStreamQM13(aStream, fFontContainer->Count());
    });
    Step(5);
    if (IsAborted()) {
        return;
    }
    LoadFontDataBlock(aFile, "ANCH", [this](TStream& aStream) {
        TAnchorManager anchors(fFontContainer);
        anchors.LoadFromStream(aStream);
    });
    Step(5);
    if (IsAborted()) {
        return;
    }
    LoadFontDataBlock(aFile, "KERN", [this](TStream& aStream) {
        fFontContainer->FeatureSet()->LoadFromProjectStreamEx(aStream);
    });
    Step(20);
    if (IsAborted()) {
        return;
    }
    if (fLoadMajor < 15) {
        fFontContainer->FixLSB();
    }
    if (IsAborted()) {
        return;
    }
    // Reached only when no abort was seen, so a load cut short keeps the state psSavedProject.
    // Version 14 gets both this state and the export upgrade, version 16 only the state.
    if (fLoadMajor < 20) {
        fState = TQMProjectState::psOlderProject;
    }
    if (fLoadMajor < 15) {
        UpgradeExportSettings();
    }
}

// Writes one block for SaveToFile and answers false for a tag it does not know. Each new block
// needs a branch here as well as an entry in SaveToFile's list of tags.
bool TQuillmoorProject::SaveBlock(const TBlockTagRec& aTag, TStream& aStream) {
    if (aTag == TBlockTagRec("META")) {
        fMeta->SaveToStream(aStream);
        return true;
    }
    if (aTag == TBlockTagRec("PSET")) {
        fSettings->SaveToStream(aStream);
        Step(5);
        return true;
    }
    if (aTag == TBlockTagRec("FONT")) {
        // The container's own progress handler is set aside for the time of the save and put back
        // on success and on failure alike; otherwise later work on the container would go on
        // reporting here.
        const TOnExtendedProgress saved = fFontContainer->OnProgress();
        fFontContainer->SetOnProgress([this](TObjectEx*, const std::u16string&, int32_t aPercentage, bool) {
            // Scales the container's percentage to the share of the font in the whole save: 100
            // becomes 45, and the step after it makes 50.
            ReportProgress(std::u16string(kProcessing),
                           static_cast<int32_t>(std::nearbyint(aPercentage * 0.45)));
        });
        try {
            fFontContainer->SaveToProjectStreamEx(aStream);
        } catch (...) {
            fFontContainer->SetOnProgress(saved);
            throw;
        }
        fFontContainer->SetOnProgress(saved);
        Step(5);
        return true;
    }
    if (aTag == TBlockTagRec("XPRT")) {
        fExportSettings->SaveToStream(aStream);
        Step(5);
        return true;
    }
    return false;
}

bool TQuillmoorProject::SaveToFile() {
    CheckCondition(fFontContainer != nullptr, u"Internal Error: FontContainer not assigned");
    ReportProgress(u"Save", 0);
    if (fBackupBeforeSave) {
        // Comes before anything is written. If the backup fails, its exception ends the save with
        // the project file untouched.
        CreateBackup();
    }
    TQuillmoorProjectFile file;
    for (const char* tag : {"META", "FONT", "XPRT", "PSET"}) {
        file.AddFileFromCallback(TBlockTagRec(tag), [this](const TBlockTagRec& aTag, TStream& aStream) {
            return SaveBlock(aTag, aStream);
        });
    }
    // Written beside the target and renamed over it: a failure leaves the old file whole.
    file.SaveToFile(fFileName);
    file.Close();
    // Lowered only after the file is written, so a failed save asks for the backup again next
    // time. The dirty flags below likewise stay set on failure.
    fBackupBeforeSave = false;
    fState = TQMProjectState::psSavedProject;
    ReportProgress(u"Done", 100);
    fSettingsDirty = false;
    fFontDirty = false;
    fExportSettingsDirty = false;
    if (fOnFontModifiedClearNeeded) {
        fOnFontModifiedClearNeeded(this);
    }
    // Comes after the callback, so that a flag changed from within it is counted too.
    UpdateDirty();
    return true;
}

void TQuillmoorProject::CreateBackup() {
    // Without an old file, as when saving under a new name, there is nothing to keep.
    if (!FileExists(fFileName)) {
        return;
    }
    TMemoryStream content;
    content.LoadFromFile(fFileName);
    struct stat info {};
    const std::string native = NativePath(fFileName);
    // The mask keeps the permission bits and drops the file type, so 0100644 becomes 0644 and the
    // backup gets the permissions of the original. If they cannot be read, 0666 is used.
    const unsigned mode =
        ::stat(native.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0666;
    const std::u16string backup = BackupName(fFileName);
    const int error = WriteFileReplacing(NativePath(backup),
                                         std::string_view(reinterpret_cast<const char*>(content.Memory()),
                                                          static_cast<size_t>(content.Size())),
                                         mode);
    if (error != 0) {
        RaiseError(u"Could not write the backup file %s: %s", {backup, SysErrorMessage(error)});
    }
}

} // namespace qm
