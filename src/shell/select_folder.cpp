#include "shell/select_folder.h"

#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/files.h"

#include <optional>

namespace qm {

namespace {

constexpr TSnippetRec kInvalidFolder{u"Dialogs.InvalidFolder",
                                     u"The selected folder is not valid. Please try again."};

} // namespace

bool SelectExistingFolder(std::u16string& aPath, const std::u16string& aTitle) {
    TFolderDialogRequest request;
    request.Title = aTitle;
    request.InitialFolder = aPath;
    const std::optional<std::u16string> chosen = ShowFolderDialog(request);
    if (!chosen) {
        return false;
    }
    aPath = *chosen;
    if (!aPath.empty() && DirectoryExists(aPath)) {
        return true;
    }
    ShowMessageDialog(SnippetText(kInvalidFolder), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    return false;
}

} // namespace qm
