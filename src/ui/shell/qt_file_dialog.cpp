/*
 * Shows Qt's file and folder dialogs for the core's requests and returns the chosen paths as
 * UTF-16 strings. The two file functions share ConfigureQtFileDialog, which turns a request into
 * dialog settings and builds the name filters; they differ only in returning one path or all. The
 * folder dialog sets itself up, as it needs neither filters nor a suffix. Each dialog lives for
 * one call, and a cancelled one gives an empty result.
 */
#include "ui/shell/qt_file_dialog.h"

#include "ui/shell/main_thread_check.h"
#include "ui/shell/qt_text.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace qm {

namespace {

// The description without a trailing group in parentheses, which Qt would read as its patterns.
QString DescriptionWithoutPatterns(QString aDescription) {
    aDescription = aDescription.trimmed();
    if (aDescription.endsWith(u')')) {
        // The last opening parenthesis is used, so "Fonts (old) (*.ttf)" keeps "Fonts (old)".
        const qsizetype open = aDescription.lastIndexOf(u'(');
        if (open >= 0) {
            aDescription = aDescription.left(open).trimmed();
        }
    }
    return aDescription;
}

} // namespace

QStringList QtFileNameFilters(const std::vector<TFileDialogFilterEntry>& aEntries) {
    QStringList filters;
    // Each entry yields exactly one filter, even without usable patterns; ConfigureQtFileDialog
    // relies on this when it uses FilterIndex as a position in the list.
    for (const TFileDialogFilterEntry& entry : aEntries) {
        QStringList patterns;
        for (const std::u16string& pattern : entry.Patterns) {
            // Qt separates patterns by blanks; a pattern keeps none of its own.
            const QString text = ToQString(pattern).trimmed();
            if (!text.isEmpty() && !text.contains(u' ')) {
                patterns << text;
            }
        }
        // With no pattern left the filter accepts every file.
        if (patterns.isEmpty()) {
            patterns << QStringLiteral("*");
        }
        QString description = DescriptionWithoutPatterns(ToQString(entry.Description));
        // An entry with only patterns shows them as its description, as in "*.ttf *.otf (*.ttf
        // *.otf)".
        if (description.isEmpty()) {
            description = patterns.join(u' ');
        }
        // Both values go into one arg call, so a "%2" inside a description is not taken for a
        // placeholder.
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return filters;
}

void ConfigureQtFileDialog(QFileDialog& aDialog, const TFileDialogRequest& aRequest) {
    aDialog.setObjectName(QStringLiteral("FileDialog"));
    aDialog.setWindowTitle(ToQString(aRequest.Title));
    const bool save = aRequest.Kind == TFileDialogKind::fdkSave;
    aDialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Multiple selection counts only when opening; a save request with the flag set still picks a
    // single name.
    if (!save && aRequest.AllowMultiSelect) {
        aDialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        // Saving uses AnyFile, since the file need not exist yet.
        aDialog.setFileMode(!save && aRequest.FileMustExist ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
    }
    // Qt's option is the negative of the request's: the overwrite question appears only for a save
    // that asks for it.
    aDialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && aRequest.OverwritePrompt));
    const QStringList filters = QtFileNameFilters(ParseFileDialogFilter(aRequest.Filter));
    if (!filters.isEmpty()) {
        aDialog.setNameFilters(filters);
        // FilterIndex counts from 1, so 2 selects filters[1]; 0 or a number past the end falls
        // back to the first filter.
        const qsizetype index = aRequest.FilterIndex >= 1 && aRequest.FilterIndex <= filters.size()
                                    ? aRequest.FilterIndex - 1
                                    : 0;
        aDialog.selectNameFilter(filters[index]);
    }
    if (!aRequest.DefaultExtension.empty()) {
        aDialog.setDefaultSuffix(ToQString(aRequest.DefaultExtension));
    }
    // The folder is set before the name, so that a bare file name is then selected within that
    // folder.
    if (!aRequest.InitialFolder.empty()) {
        aDialog.setDirectory(ToQString(aRequest.InitialFolder));
    }
    if (!aRequest.FileName.empty()) {
        aDialog.selectFile(ToQString(aRequest.FileName));
    }
}

// Returns only the first path, even if the request allowed several; ShowQtFileDialogFiles returns
// them all.
std::optional<std::u16string> ShowQtFileDialog(const TFileDialogRequest& aRequest) {
    AssertMainThread();
    QFileDialog dialog(QApplication::activeWindow());
    ConfigureQtFileDialog(dialog, aRequest);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog without a usable path is treated like a cancelled one.
    if (files.isEmpty() || files.front().isEmpty()) {
        return std::nullopt;
    }
    return FromQString(files.front());
}

std::vector<std::u16string> ShowQtFileDialogFiles(const TFileDialogRequest& aRequest) {
    AssertMainThread();
    QFileDialog dialog(QApplication::activeWindow());
    ConfigureQtFileDialog(dialog, aRequest);
    std::vector<std::u16string> files;
    if (dialog.exec() != QDialog::Accepted) {
        return files;
    }
    for (const QString& file : dialog.selectedFiles()) {
        // Empty paths are dropped, so the result can be empty after acceptance too.
        if (!file.isEmpty()) {
            files.push_back(FromQString(file));
        }
    }
    return files;
}

std::optional<std::u16string> ShowQtFolderDialog(const TFolderDialogRequest& aRequest) {
    AssertMainThread();
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    // Hides files, as only a folder can be chosen.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // An empty title leaves Qt's own caption in place, whereas the file dialogs set the title in
    // any case.
    if (!aRequest.Title.empty()) {
        dialog.setWindowTitle(ToQString(aRequest.Title));
    }
    if (!aRequest.InitialFolder.empty()) {
        dialog.setDirectory(ToQString(aRequest.InitialFolder));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList folders = dialog.selectedFiles();
    if (folders.isEmpty() || folders.front().isEmpty()) {
        return std::nullopt;
    }
    return FromQString(folders.front());
}

} // namespace qm
