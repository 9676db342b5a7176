// Opening fonts in the main window: the one open routine, File > Open, the recent lists and the open
// queue's timer.

#include "app/main_form.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontio/font_collection.h"
#include "foundation/application_settings.h"
#include "foundation/recent_files.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/strings.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <exception>
#include <memory>

namespace qm {

namespace {

// Loads font files into new font panels and keeps the recent lists in step with the result. The
// open dialog and the queue's timer both ask ConfirmOpenFonts about large batches and then hand
// over one file at a time to OpenFontFile. That routine refuses to run inside itself, gathers the
// outcome in a status, and only then updates the recent lists or shows an error.
constexpr TSnippetRec kOpenFileTitle{u"MainForm.OpenFileTitle", u"Open file"};
constexpr TSnippetRec kConfirmOpenFontsCaption{u"Dialogs.ConfirmOpenFontsCaption", u"Confirm open fonts"};
constexpr TSnippetRec kConfirmOpenFontsMessage{u"Dialogs.ConfirmOpenFontsMessage",
                                               u"You are about to open %d files. Do you want to continue?"};

// Descriptions and patterns alternate, and FilterIndex counts these pairs from 1. The order
// therefore matters: ShowOpenFontDialog picks 2, which is All Font Files. A pair inserted above it
// would shift that choice.
constexpr char16_t kOpenFilter[] =
    u"All Files (*.*)|*.*|"
    u"All Font Files (*.qmp;*.ttf;*.otf;*.woff;*.woff2;*.ttc;*.otc;*.plist;*.designspace;*.glyphs)|"
    u"*.qmp;*.ttf;*.otf;*.woff;*.woff2;*.ttc;*.otc;*.plist;*.designspace;*.glyphs|"
    u"Quillmoor Projects (*.qmp)|*.qmp|"
    u"TrueType/OpenType Fonts (*.ttf)|*.ttf|"
    u"OpenType Fonts (*.otf)|*.otf|"
    u"Web Open Font Format 1 (*.woff)|*.woff|"
    u"Web Open Font Format 2 (*.woff2)|*.woff2|"
    u"TrueType Collections (*.ttc)|*.ttc|"
    u"OpenType Font Collections (*.otc)|*.otc|"
    u"Unified Font Object (*.plist)|*.plist|"
    u"Designspace (*.designspace)|*.designspace|"
    u"Glyphs (*.glyphs)|*.glyphs|"
    u"Backup Projects (*.bck)|*.bck";

std::u16string FolderOf(const std::u16string& aFileName) {
    // Accepts both separators and drops the last one: "/fonts/a.ttf" gives "/fonts", while a bare
    // "a.ttf" gives an empty string.
    const size_t slash = aFileName.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : aFileName.substr(0, slash);
}

} // namespace

// An aFontIndex below 0 opens all members of a collection, and 0 or more opens that one member. A
// file that is not a collection ignores the index when loading, though it is still passed on to
// the recent lists.
void TMainFormQuillmoor::OpenFontFile(const std::u16string& aFileName, int32_t aFontIndex) {
    // An open requested while another is still loading is dropped with a beep, not queued.
    if (fWeAreOpeningAFontFile) {
        QApplication::beep();
        return;
    }
    TCommandBracket command(*this);
    TActionStatus status;
    bool isProject = false;
    fWeAreOpeningAFontFile = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Each member gets its own manager, which is given the settings before it loads. The
        // shared status is overwritten on each call, so after the loop it describes the last
        // member tried.
        auto loadMember = [&](int32_t aIndex) {
            auto manager = std::make_unique<TTrueTypeFontManager>();
            manager->SetAppSettings(&fSettings);
            status = manager->LoadFontFromCollection(aFileName, aIndex);
            if (status.fResult == TActionResult::arSucceeded) {
                AddFontPanel(std::move(manager), false);
            }
        };
        uint32_t members = 0;
        if (TTrueTypeCollection::IsValidTrueTypeCollection(aFileName, members)) {
            if (aFontIndex < 0) {
                for (uint32_t i = 0; i < members; ++i) {
                    loadMember(static_cast<int32_t>(i));
                    if (status.fResult != TActionResult::arSucceeded) {
                        // Stops at the first member that does not load. If member 2 of 4 fails,
                        // members 0 and 1 keep their panels, member 3 is not tried, and the whole
                        // file is treated as failed below.
                        break;
                    }
                }
            } else {
                loadMember(aFontIndex);
            }
        } else {
            auto manager = std::make_unique<TTrueTypeFontManager>();
            manager->SetAppSettings(&fSettings);
            status = manager->LoadFontFromFileEx(aFileName);
            if (status.fResult == TActionResult::arSucceeded) {
                // Has to be read before the move below empties manager. A project that was merely
                // made from a font file does not count, so such a file goes to the recent fonts
                // and not to the recent projects.
                isProject = manager->Project() != nullptr &&
                            manager->Project()->State() != TQMProjectState::psProjectFromFont;
                AddFontPanel(std::move(manager), false);
            }
        }
    } catch (const std::exception& e) {
        status.Error(Utf8ToUtf16(e.what()));
    }
    QApplication::restoreOverrideCursor();
    // Cleared before the switch, so the flag no longer blocks opens while the error message is up.
    fWeAreOpeningAFontFile = false;
    // A failure drops the file from the recent lists silently, and an error also shows its text. A
    // cancelled load leaves the lists as they were.
    switch (status.fResult) {
    case TActionResult::arSucceeded:
        AddRecentFile(aFileName, aFontIndex, isProject);
        break;
    case TActionResult::arFailed:
        RemoveRecentFile(aFileName, aFontIndex, isProject);
        break;
    case TActionResult::arError:
        RemoveRecentFile(aFileName, aFontIndex, isProject);
        ShowMessageDialog(status.fInfo, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        break;
    case TActionResult::arCancelled:
    case TActionResult::arInit:
        break;
    }
}

void TMainFormQuillmoor::ShowOpenFontDialog() {
    TFileDialogRequest request;
    request.Kind = TFileDialogKind::fdkOpen;
    request.Title = SnippetText(kOpenFileTitle);
    request.Filter = kOpenFilter;
    request.FilterIndex = 2;
    request.InitialFolder = fSettings.OpenDialogInitialDir;
    request.FileMustExist = true;
    request.AllowMultiSelect = true;
    const std::vector<std::u16string> chosen = ShowFileDialogFiles(request);
    if (chosen.empty()) {
        return;
    }
    // Stored before the question below, so the folder is remembered even when the user then
    // declines to open the files.
    fSettings.OpenDialogInitialDir = FolderOf(chosen.front());
    if (!ConfirmOpenFonts(static_cast<int32_t>(chosen.size()))) {
        return;
    }
    for (const std::u16string& file : chosen) {
        // -1 opens all members of a collection. A file that fails reports for itself in
        // OpenFontFile, and the loop goes on to the next.
        OpenFontFile(file, -1);
    }
}

bool TMainFormQuillmoor::ConfirmOpenFonts(int32_t aCount) {
    // Nine files open without a question; ten ask, unless the setting is off.
    if (aCount < 10 || !fSettings.WarnWhenOpening10OrMoreFonts) {
        return true;
    }
    TWideWarningRequest request;
    request.Caption = SnippetText(kConfirmOpenFontsCaption);
    request.Text = FormatSnippet(kConfirmOpenFontsMessage, {aCount});
    request.TwoButtons = true;
    // Any answer but Yes returns before the setting is stored, so the "don't show again" choice
    // counts only together with Yes.
    if (ShowDialogRequest(request) != mrYes) {
        return false;
    }
    // "Don't show this warning again" switches the question off for later runs.
    fSettings.WarnWhenOpening10OrMoreFonts = request.ShowAgain;
    return true;
}

void TMainFormQuillmoor::AddRecentFile(const std::u16string& aFileName, int32_t aFontIndex, bool aIsProject) {
    if (aIsProject) {
        // Projects are stored under index -1 whatever index was asked for, and RemoveRecentFile
        // has to use the same value to find the entry. Fonts keep their index, so a whole
        // collection (-1) and its member 2 are stored with different indexes.
        fSettings.Recents().Projects().Force(aFileName, -1);
    } else {
        fSettings.Recents().Fonts().Force(aFileName, aFontIndex);
    }
    UpdateReopenMenu();
}

void TMainFormQuillmoor::RemoveRecentFile(const std::u16string& aFileName, int32_t aFontIndex,
                                          bool aIsProject) {
    if (aIsProject) {
        fSettings.Recents().Projects().Remove(aFileName, -1);
    } else {
        fSettings.Recents().Fonts().Remove(aFileName, aFontIndex);
    }
    UpdateReopenMenu();
}

void TMainFormQuillmoor::OpenFilesTimer() {
    try {
        // The queue decides when to ask and what to open; the two callbacks give it the same
        // confirmation and open routine as the dialog.
        const TOpenQueue::TRunResult result = fOpenQueue.Timer(
            IgnoringControlChanges(), [this](int32_t aCount) { return ConfirmOpenFonts(aCount); },
            [this](const TOpenQueueEntry& aEntry) { OpenFontFile(aEntry.FileName, aEntry.FontIndex); });
        // The timer is left running here, so a later tick tries the queue again.
        if (result.Deferred) {
            return;
        }
        // Stopped before the message box, so that no further tick can arrive while it is open.
        fOpenFilesTimer->stop();
        const std::u16string message = UnidentifiedFilesMessage(result.Total, result.Unidentified);
        if (!message.empty()) {
            ShowMessageDialog(message, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        }
        RefreshUserInterface({TModelChange::mcMenu});
    } catch (const std::exception& e) {
        // Without this stop, a repeating error would bring up a new message on each tick.
        fOpenFilesTimer->stop();
        ShowMessageDialog(Utf8ToUtf16(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    }
}

} // namespace qm
