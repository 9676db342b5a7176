#pragma once
// The core's file-open and file-save requests as a QFileDialog: its filter entries become the dialog's
// name filters, the suggested folder and name are selected, and the path the user accepts is the answer.

#include "platform/file_dialogs.h"

#include <QtCore/QStringList>

#include <optional>
#include <string>
#include <vector>

class QFileDialog;

namespace qm {

// The name filters of a filter's entries, "Description (pattern pattern)". A description that already
// ends in its patterns in parentheses ("Fonts (*.ttf)") keeps its own text before them only.
QStringList QtFileNameFilters(const std::vector<TFileDialogFilterEntry>& aEntries);
// Sets up the dialog as the request asks (the kind, title, filters, folder, name and checks).
void ConfigureQtFileDialog(QFileDialog& aDialog, const TFileDialogRequest& aRequest);
// Shows the dialog modally on the main thread; none when the user cancels.
std::optional<std::u16string> ShowQtFileDialog(const TFileDialogRequest& aRequest);
// The same, answering every chosen file in the dialog's order (several when the request allows it);
// empty when the user cancels.
std::vector<std::u16string> ShowQtFileDialogFiles(const TFileDialogRequest& aRequest);
// The folder picker: existing folders only, none when the user cancels.
std::optional<std::u16string> ShowQtFolderDialog(const TFolderDialogRequest& aRequest);

} // namespace qm
