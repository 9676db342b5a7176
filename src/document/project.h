#pragma once
// TQuillmoorProject: what a document holds beyond its font data, and the load and save of a project
// file (.qmp) through the project container.
//
// A project file holds the blocks "META" (meta INI), "FONT" (the font container's project stream; in
// files of format major below 15 an OpenType font file), "XPRT" (export settings INI) and "PSET"
// (project settings); older files may also hold "NOTE", "PROP", "LUTL", "GLYF", "ANCH" and "KERN",
// whose content lives on in the font container once read. A save writes the first four only.
//
// Loading never leaves half a font behind a success: a damaged font-data block (FONT, PROP, LUTL, GLYF,
// ANCH, KERN) fails the load and names the block. A damaged or unreadable project block (META, XPRT,
// PSET, NOTE) only adds a warning: each is read into a fresh object that replaces the project's own
// only when the whole block was read, so the defaults stay otherwise; the first save after such a load
// keeps the old file as ".bck".
//
// Saving never writes in place: the container goes to a temporary file beside the target, which is
// forced to the disk and renamed over it (the old permission bits kept). When that fails, the old file,
// State and the modified flags stay as they were.

#include "document/project_container.h"
#include "fontdata/kinds/glyph_drawing.h"
#include "fontdata/kinds/issue_kinds.h"
#include "fontdata/kinds/view_callbacks.h"
#include "foundation/base_object.h"
#include "rtl/string_list.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TAnchorSettings;
class TFontContainer;
class TGridSettings;
class TGuideLineSettings;
class TMemIniFileEx;
class TMetricsSettings;
class TQuillmoorProjectMeta;
class TQuillmoorProjectSettings;
class TStream;

enum class TQMProjectState : uint8_t {
    psNewProject,
    psProjectFromFont,
    psSavedProject,
    psOlderProject,
    psProjectFromIges
};

using TOnFontModifiedClearNeeded = std::function<void(TObjectEx* aSender)>;

class TQuillmoorProject : public TObjectEx {
    QM_CLASS(TQuillmoorProject, TObjectEx, .Exception = &ExceptionClassOf<EQuillmoorProjectException>)
public:
    // Export settings with their defaults, default project settings, a new meta block; psNewProject.
    TQuillmoorProject();
    TQuillmoorProject(const TQuillmoorProject&) = delete;
    TQuillmoorProject& operator=(const TQuillmoorProject&) = delete;
    ~TQuillmoorProject() override;

    // Reads FileName into the font container and the project's parts. Progress goes on from Progress
    // and adds up to 100 for a whole load. An aborted load returns without error.
    void LoadFromFile();
    // The same from a whole container held in a stream (FileName only names it in messages).
    void LoadFromStream(TStream& aStream);
    // Asks a running load to stop at its next check (between blocks); any thread may call it.
    void LoadAbort();
    // Writes the project file FileName; true. Raises when the file cannot be written.
    bool SaveToFile();
    // Copies FileName, when it exists, to the same name with the extension ".bck" (replacing an older
    // backup; the project file itself stays).
    void CreateBackup();
    void FontDirtyChanged(bool aValue);
    void ClearDirtyAfterLoad();
    // Older projects: each of "options.ttf" and "options.woff" keeps only the folder of its "path" and
    // gets "components" 2, "contours" 0 and "files" 0.
    void UpgradeExportSettings();

    TAnchorSettings* Anchors() const;
    TGridSettings* Grid() const;
    TGuideLineSettings* GuideLines() const;
    TMetricsSettings* Metrics() const;
    TMemIniFileEx& ExportSettings() const { return *fExportSettings; }
    TQuillmoorProjectSettings& Settings() const { return *fSettings; }
    TQuillmoorProjectMeta& Meta() const { return *fMeta; }
    const TStringList& UserNotesLegacy() const { return fUserNotesLegacy; }

    const std::u16string& FileName() const { return fFileName; }
    // Stores a different name and calls OnNameChange.
    void SetFileName(const std::u16string& aValue);
    TFontContainer* FontContainer() const { return fFontContainer; }
    void SetFontContainer(TFontContainer* aValue) { fFontContainer = aValue; }

    bool MaskVisible() const { return fMaskVisible; }
    void SetMaskVisible(bool aValue) { fMaskVisible = aValue; }
    bool MaskSnapTo() const { return fMaskSnapTo; }
    void SetMaskSnapTo(bool aValue) { fMaskSnapTo = aValue; }
    bool ElementsSnapTo() const { return fElementsSnapTo; }
    void SetElementsSnapTo(bool aValue) { fElementsSnapTo = aValue; }
    TCompatibilityOptions ShowCompatibility() const { return fShowCompatibility; }
    void SetShowCompatibility(TCompatibilityOptions aValue) { fShowCompatibility = aValue; }
    // "opencontours" of "options.ttf".
    TOpenContours OpenContours() const;

    bool HasWarnings() const { return fWarnings.Count() > 0; }
    const TStringList& Warnings() const { return fWarnings; }
    bool IsDirty() const { return fProjectDirty; }
    bool FontDirty() const { return fFontDirty; }
    bool SettingsDirty() const { return fSettingsDirty; }
    bool ExportSettingsDirty() const { return fExportSettingsDirty; }
    // "New Font Project" for a document from IGES; the file name for one opened from a font file; else
    // the file name without folder and extension.
    std::u16string Name() const;
    int32_t Progress() const { return fProgress; }
    bool ProjectIsLoading() const { return fProjectIsLoading; }
    void SetProjectIsLoading(bool aValue) { fProjectIsLoading = aValue; }
    TQMProjectState State() const { return fState; }
    void SetState(TQMProjectState aValue) { fState = aValue; }
    // The last load found a damaged or unreadable project block: the next save first keeps the old
    // file as ".bck".
    bool BackupBeforeSave() const { return fBackupBeforeSave; }
    // The most bytes one compressed block may inflate to (default 2 GiB).
    void SetInflateLimit(int64_t aLimit) { fInflateLimit = aLimit; }

    const TOnFontModifiedClearNeeded& OnFontModifiedClearNeeded() const { return fOnFontModifiedClearNeeded; }
    void SetOnFontModifiedClearNeeded(TOnFontModifiedClearNeeded aValue) {
        fOnFontModifiedClearNeeded = std::move(aValue);
    }
    const TUpdateFileName& OnNameChange() const { return fOnNameChange; }
    void SetOnNameChange(TUpdateFileName aValue) { fOnNameChange = std::move(aValue); }
    const TOnExtendedProgress& OnProgress() const { return fOnProgress; }
    void SetOnProgress(TOnExtendedProgress aValue) { fOnProgress = std::move(aValue); }

private:
    void ReportProgress(const std::u16string& aText, int32_t aPercentage);
    void Step(int32_t aPoints);
    bool IsAborted() const { return fAborted.load(); }
    void UpdateDirty();
    // Opens the container by aOpen, then reads its blocks.
    void Load(const std::function<bool(TQuillmoorProjectFile&)>& aOpen);
    void LoadBlocks(TQuillmoorProjectFile& aFile);
    void LoadFontBlock(TQuillmoorProjectFile& aFile);
    // A project block read into a fresh object, taken over when the whole block was read.
    void LoadProjectBlock(TQuillmoorProjectFile& aFile, const char* aTag,
                          const std::function<void(TStream&)>& aRead);
    // A font-data block; a failure names the block.
    void LoadFontDataBlock(TQuillmoorProjectFile& aFile, const char* aTag,
                           const std::function<void(TStream&)>& aRead);
    bool SaveBlock(const TBlockTagRec& aTag, TStream& aStream);

    std::unique_ptr<TMemIniFileEx> fExportSettings;
    bool fExportSettingsDirty = false;
    std::u16string fFileName;
    TFontContainer* fFontContainer = nullptr;
    bool fFontDirty = false;
    std::unique_ptr<TQuillmoorProjectMeta> fMeta;
    TOnFontModifiedClearNeeded fOnFontModifiedClearNeeded;
    TUpdateFileName fOnNameChange;
    TOnExtendedProgress fOnProgress;
    int32_t fProgress = 0;
    bool fProjectDirty = false;
    bool fProjectIsLoading = false;
    std::unique_ptr<TQuillmoorProjectSettings> fSettings;
    bool fSettingsDirty = false;
    TQMProjectState fState = TQMProjectState::psNewProject;
    TStringList fUserNotesLegacy;
    TStringList fWarnings;
    bool fMaskVisible = false;
    bool fMaskSnapTo = false;
    bool fElementsSnapTo = false;
    TCompatibilityOptions fShowCompatibility;
    std::atomic<bool> fAborted{false};
    bool fBackupBeforeSave = false;
    // The format major version of the file being loaded.
    uint16_t fLoadMajor = 0;
    int64_t fInflateLimit = int64_t(2) << 30;
};

} // namespace qm
