// Saving fonts in the main window: Save Project, Save Project As and Save All, with the folder a save
// dialog opens in.

#include "app/main_form.h"

#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "platform/file_dialogs.h"
#include "platform/snippets.h"
#include "rtl/files.h"
#include "rtl/strings.h"

#include <QtCore/QStandardPaths>

namespace qm {

namespace {

// Writes a font's project to disk, asking for a file name when there is no usable one yet.
// SaveToProject does the work for a single font and SaveAll runs it over the open font panels. The
// recent list, the caption and the modified state are updated only after a successful write.
constexpr TSnippetRec kSaveProjectTitle{u"MainForm.SaveProjectTitle", u"Save project"};
constexpr char16_t kProjectFilter[] = u"Quillmoor Project (*.qmp)|*.qmp";

// An empty result means the name has no folder part; both callers that choose a folder test for
// that.
std::u16string ProjectFolderOf(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : aFileName.substr(0, slash);
}

// The name with its extension (after the last dot of the last part) replaced.
std::u16string WithExtension(const std::u16string& aFileName, std::u16string_view aExtension) {
    // A dot counts only after the last separator: "Sans.ttf" becomes "Sans.qmp", but "/v1.0/Sans"
    // keeps its folder and becomes "/v1.0/Sans.qmp".
    const size_t slash = aFileName.find_last_of(u"/\\");
    const size_t dot = aFileName.rfind(u'.');
    std::u16string result = aFileName;
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) {
        result.resize(dot);
    }
    result += aExtension;
    return result;
}

// After a folder, a leading dot is not an extension: in "/x/.qmp" the slash is at 2 and the dot at
// 3, which is not above 3.
bool HasExtension(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u"/\\");
    const size_t dot = aFileName.rfind(u'.');
    return dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash + 1);
}

} // namespace

// Prefers the font's own folder, then the one last used for saving. The fonts folder check comes
// last so that it covers both, and sends the user to Documents instead.
std::u16string TMainFormQuillmoor::GetExportFolder(const std::u16string& aFileName) const {
    std::u16string folder = ProjectFolderOf(aFileName);
    if (folder.empty() || !DirectoryExists(folder)) {
        folder = fSettings.SaveDialogInitialDirNew;
    }
    if (!folder.empty() && TSystemUtils::IsFontsFolder(folder)) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdU16String();
    }
    return folder;
}

// Returns true only once the project is written; a missing project, a cancelled dialog and a
// failed write all give false.
bool TMainFormQuillmoor::SaveToProject(TFrameFont& aFrame, bool aForceDialog) {
    TTrueTypeFontManager* manager = aFrame.fFontManager;
    if (manager == nullptr || manager->Project() == nullptr) {
        return false;
    }
    TQuillmoorProject& project = *manager->Project();
    bool written = false;
    {
        TCommandBracket command(*this);
        const std::u16string folder = ProjectFolderOf(project.FileName());
        // A project saved before is written without asking only while its folder still exists.
        const bool ask = aForceDialog || project.State() != TQMProjectState::psSavedProject ||
                         folder.empty() || !DirectoryExists(folder);
        if (ask) {
            TFileDialogRequest request;
            request.Kind = TFileDialogKind::fdkSave;
            request.Title = SnippetText(kSaveProjectTitle);
            request.Filter = kProjectFilter;
            request.FilterIndex = 1;
            // Folder and suggested name come from the font's file, not the project's: "Sans.ttf"
            // offers "Sans.qmp". A font without a file gets a name worked out by its container.
            request.InitialFolder = GetExportFolder(manager->Filename());
            if (!manager->Filename().empty()) {
                const size_t slash = manager->Filename().find_last_of(u"/\\");
                request.FileName =
                    WithExtension(slash == std::u16string::npos ? manager->Filename()
                                                                : manager->Filename().substr(slash + 1),
                                  u".qmp");
            } else if (manager->FontContainer() != nullptr) {
                request.FileName = manager->FontContainer()->CalcFileName() + u".qmp";
            }
            request.OverwritePrompt = true;
            std::optional<std::u16string> chosen = ShowFileDialog(request);
            if (!chosen || chosen->empty()) {
                return false;
            }
            // Any extension the user typed is kept; only a name without one gets .qmp.
            if (!HasExtension(*chosen)) {
                *chosen += u".qmp";
            }
            // SaveFontToProject is given no path, so the project must carry the new name before
            // the write.
            project.SetFileName(*chosen);
            fSettings.SaveDialogInitialDirNew = ProjectFolderOf(*chosen);
            written = manager->SaveFontToProject(false);
        } else {
            // The backup setting applies only to this save without a dialog; the branch above
            // passes false.
            written = manager->SaveFontToProject(fSettings.AlwaysCreateBackupCopy);
        }
    }
    if (!written) {
        return false;
    }
    aFrame.fIsTemplate = false;
    AddRecentFile(project.FileName(), -1, true);
    aFrame.InvalidateCaption();
    aFrame.InvalidateFontModified();
    RefreshUserInterface({TModelChange::mcMenu});
    return true;
}

void TMainFormQuillmoor::SaveAll() {
    for (int32_t i = 0; i < fFontPanels.Count(); ++i) {
        if (TFrameFont* frame = fFontPanels.Items(i)->FrameFont()) {
            // The result is ignored, so cancelling the dialog for one font moves on to the next.
            SaveToProject(*frame, false);
        }
    }
}

} // namespace qm
