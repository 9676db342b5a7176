// The main window's file commands besides opening and saving: File > New from the built-in templates,
// Open Installed Font, the Reopen submenu over the recent lists, files dropped on the window, the
// export commands and File > Close.

#include "app/main_form.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "foundation/app_progress.h"
#include "foundation/application_settings.h"
#include "foundation/recent_files.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "shell/open_queue.h"
#include "ui/designer/open_type_designer_form.h"
#include "ui/dialogs/export_settings_form.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <exception>
#include <memory>

namespace qm {

namespace {

// The ampersand in these texts marks a menu access key, so they are captions and not plain text.
constexpr TSnippetRec kMenuNew{u"MainForm.MenuNew", u"&New..."};
constexpr TSnippetRec kMenuOpenInstalled{u"MainForm.MenuOpenInstalled", u"Open &Installed Font..."};
constexpr TSnippetRec kMenuReopen{u"MainForm.MenuReopen", u"&Reopen"};
constexpr TSnippetRec kMenuReopenClear{u"MainForm.MenuReopenClear", u"Clear recent file lists"};
constexpr TSnippetRec kMenuExportFont{u"MainForm.MenuExportFont", u"&Export Font"};
constexpr TSnippetRec kMenuExportDesktop{u"MainForm.MenuExportDesktop", u"Export &Desktop Font"};
constexpr TSnippetRec kMenuExportWeb{u"MainForm.MenuExportWeb", u"Export &Web Font"};
constexpr TSnippetRec kMenuExportAllFormats{u"MainForm.MenuExportAllFormats", u"Export &All Formats"};
constexpr TSnippetRec kMenuExportFontAs{u"MainForm.MenuExportFontAs", u"Export Font A&s"};
constexpr TSnippetRec kMenuExportDesktopAs{u"MainForm.MenuExportDesktopAs", u"Desktop Font..."};
constexpr TSnippetRec kMenuExportWebAs{u"MainForm.MenuExportWebAs", u"Web Font..."};
constexpr TSnippetRec kMenuExportAllFonts{u"MainForm.MenuExportAllFonts", u"Export All Fonts"};
constexpr TSnippetRec kMenuExportAllDesktop{u"MainForm.MenuExportAllDesktop", u"Desktop Fonts"};
constexpr TSnippetRec kMenuExportAllWeb{u"MainForm.MenuExportAllWeb", u"Web Fonts"};
constexpr TSnippetRec kMenuExportAllAll{u"MainForm.MenuExportAllAll", u"All Formats"};
constexpr TSnippetRec kMenuExportSettings{u"MainForm.MenuExportSettings", u"Export Se&ttings..."};
constexpr TSnippetRec kNoFontFile{u"MainForm.NoFontFile",
                                  u"The specified file cannot be identified as a font file."};

// The template of each style of the new-font dialog (1 Regular ... 4 Bold Italic).
const char* TemplateResource(int32_t aSubfamily) {
    switch (aSubfamily) {
    case 1:
        return "UnicodeRegular.ttf";
    case 2:
        return "UnicodeItalic.ttf";
    case 3:
        return "UnicodeBold.ttf";
    case 4:
        return "UnicodeBoldItalic.ttf";
    // Any other style number gives null, and NewFontProject then stops without loading a template.
    default:
        return nullptr;
    }
}

// The local files a drag carries, in its order.
std::vector<std::u16string> DroppedFiles(const QMimeData* aData) {
    std::vector<std::u16string> files;
    if (aData == nullptr || !aData->hasUrls()) {
        return files;
    }
    for (const QUrl& url : aData->urls()) {
        // Web addresses in the drag are skipped, since toLocalFile has no path for them. A mixed
        // drag keeps its local files, and one with web addresses alone gives an empty list, which
        // the drop handlers refuse.
        if (url.isLocalFile()) {
            files.push_back(FromQString(url.toLocalFile()));
        }
    }
    return files;
}

// A font without a project and a project without a stored path both give an empty string; the
// export methods treat the two alike and show the settings dialog.
std::u16string ExportPath(TTrueTypeFontManager& aManager, const std::u16string& aSection) {
    if (aManager.Project() == nullptr) {
        return {};
    }
    return aManager.Project()->ExportSettings().ReadString(aSection, u"path", u"");
}

} // namespace

// Builds the File menu's entries around those already there. The File menu, its Open entry and its
// Save All entry have to exist by now, because they serve as anchors for the positions.
// BuildExportCommands later fills the Export Font As submenu made here.
void TMainFormQuillmoor::BuildFileCommands() {
    // The registrations and the drop setting come before the File menu is looked up, so the
    // dialogs and drops work even when there is no such menu. The window owns the registrations
    // through fDialogForms.
    fDialogForms.push_back(std::make_unique<TQtDialogRegistration>(TExportSettingsRequest::kDialogClass,
                                                                   ShowExportSettingsForm));
    fDialogForms.push_back(std::make_unique<TQtDialogRegistration>(TOpenTypeDesignerRequest::kDialogClass,
                                                                   ShowOpenTypeDesignerForm));
    setAcceptDrops(true);
    auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("miFile"));
    if (file == nullptr) {
        return;
    }
    QAction* open = Action(QStringLiteral("miFileOpenFont"));
    // Every slot that runs a command goes through this wrapper: Qt does not support exceptions
    // leaving a slot, so they end in a message box. The command is copied, as it is called long
    // after this method has returned.
    auto guarded = [this](auto aCommand) {
        return [this, aCommand] {
            try {
                aCommand();
            } catch (const std::exception& e) {
                ShowMessageDialog(Utf8ToUtf16(e.what()), TMsgDlgType::mtError,
                                  TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
            }
        };
    };

    QAction* newFont =
        AddAction(nullptr, "miFileNewProject", ToQString(SnippetText(kMenuNew)), QKeySequence::New);
    // Inserting before Open puts New above it.
    file->insertAction(open, newFont);
    QObject::connect(newFont, &QAction::triggered, this, guarded([this] { NewFontProject(); }));

    QAction* installed =
        AddAction(nullptr, "miFileOpenInstalledFont", ToQString(SnippetText(kMenuOpenInstalled)),
                  QKeySequence(Qt::CTRL | Qt::Key_I));
    // A menu can only insert before an action, so "after Open" means before the one that follows
    // it. With Open at 2 of five entries the anchor is the entry at 3; with Open last the anchor
    // stays null and Qt appends.
    QAction* afterOpen = nullptr;
    const QList<QAction*> items = file->actions();
    const qsizetype openAt = items.indexOf(open);
    if (openAt >= 0 && openAt + 1 < items.size()) {
        afterOpen = items[openAt + 1];
    }
    file->insertAction(afterOpen, installed);
    QObject::connect(installed, &QAction::triggered, this, guarded([this] { OpenInstalledFont(); }));

    fReopenMenu = new QMenu(ToQString(SnippetText(kMenuReopen)), file);
    fReopenMenu->setObjectName(QStringLiteral("miFileReopen"));
    // The same anchor as for the installed fonts, so the order becomes Open, Open Installed Font,
    // Reopen.
    file->insertMenu(afterOpen, fReopenMenu);
    QAction* clear =
        AddAction(fReopenMenu, "miFileReopenClear", ToQString(SnippetText(kMenuReopenClear)), QKeySequence());
    QObject::connect(clear, &QAction::triggered, this, guarded([this] { ClearRecentFiles(); }));
    // Creates the entries once and hidden; UpdateReopenMenu later only changes their text and
    // visibility. Slot k stands for whatever entry k of its list is at the time of the click,
    // which is why the connection holds the position and not a file name. The names count from
    // zero: miReopenFont0, miReopenFont1 and so on.
    auto makeSlots = [&](bool aProject, int32_t aCount, std::vector<QAction*>& aSlots) {
        for (int32_t k = 0; k < aCount; ++k) {
            auto* slot = new QAction(fReopenMenu);
            slot->setObjectName(
                QStringLiteral("%1%2").arg(aProject ? "miReopenProject" : "miReopenFont").arg(k));
            slot->setVisible(false);
            fReopenMenu->addAction(slot);
            QObject::connect(slot, &QAction::triggered, this,
                             guarded([this, aProject, k] { ReopenItemClick(aProject, k); }));
            aSlots.push_back(slot);
        }
    };
    // A limit of 12 gives 12 slots; a limit of zero or less falls back to the default, as there
    // would be no slots otherwise. The number is fixed here, so a limit raised later shows no more
    // entries until the menu is built again.
    const auto capacity = [](const TRecentFileList& aList, int32_t aDefault) {
        return aList.Max() > 0 ? aList.Max() : aDefault;
    };
    // Each group starts with its own separator, kept in a field so that it can be hidden while the
    // group is empty.
    fReopenProjects = fReopenMenu->addSeparator();
    fReopenProjects->setObjectName(QStringLiteral("miFileReopenProjects"));
    makeSlots(true, capacity(fSettings.Recents().Projects(), TRecentFiles::kMaxRecentProjects),
              fProjectSlots);
    fReopenFonts = fReopenMenu->addSeparator();
    fReopenFonts->setObjectName(QStringLiteral("miFileReopenFonts"));
    makeSlots(false, capacity(fSettings.Recents().Fonts(), TRecentFiles::kMaxRecentFonts), fFontSlots);

    // The export commands follow Save All.
    QAction* saveAll = Action(QStringLiteral("miFileSaveAll"));
    QAction* afterSaveAll = nullptr;
    {
        // The actions are read again because the menu has grown since the first list was taken.
        // The anchor is found as for Open: the entry after Save All, or null to append.
        const QList<QAction*> all = file->actions();
        const qsizetype at = all.indexOf(saveAll);
        if (at >= 0 && at + 1 < all.size()) {
            afterSaveAll = all[at + 1];
        }
    }
    auto* exportFont = new QMenu(ToQString(SnippetText(kMenuExportFont)), file);
    exportFont->setObjectName(QStringLiteral("miFileExport"));
    auto* exportFontAs = new QMenu(ToQString(SnippetText(kMenuExportFontAs)), file);
    exportFontAs->setObjectName(QStringLiteral("miFileExportAs"));
    auto* exportAllFonts = new QMenu(ToQString(SnippetText(kMenuExportAllFonts)), file);
    exportAllFonts->setObjectName(QStringLiteral("miFileExportAllFonts"));
    // Everything in this group goes before one anchor, so it appears in the order of the calls:
    // separator, Export Font, Export Font As, Export All Fonts, Export Settings. Reordering the
    // calls reorders the menu.
    QAction* separator = file->insertSeparator(afterSaveAll);
    file->insertMenu(afterSaveAll, exportFont);
    file->insertMenu(afterSaveAll, exportFontAs);
    file->insertMenu(afterSaveAll, exportAllFonts);
    (void)separator;
    QAction* settings =
        AddAction(nullptr, "miFileExportSettings", ToQString(SnippetText(kMenuExportSettings)),
                  QKeySequence(Qt::CTRL | Qt::Key_E));
    file->insertAction(afterSaveAll, settings);
    QObject::connect(settings, &QAction::triggered, this, guarded([this] {
                         // Without a font frame the command does nothing. The style 2 belongs to
                         // this entry alone; the desktop and web exports pass 0 and 1.
                         if (TFrameFont* frame = fActiveFormInfo.FrameFont()) {
                             ShowExportSettings(*frame, 2);
                         }
                     }));

    QAction* desktop = AddAction(exportFont, "miFileExportTTF", ToQString(SnippetText(kMenuExportDesktop)),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QObject::connect(desktop, &QAction::triggered, this, guarded([this] { ExportActiveFontDesktop(false); }));
    QAction* web = AddAction(exportFont, "miFileExportWoff", ToQString(SnippetText(kMenuExportWeb)),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    QObject::connect(web, &QAction::triggered, this, guarded([this] { ExportActiveFontWeb(false); }));
    QAction* both =
        AddAction(exportFont, "miFileExportExportAll", ToQString(SnippetText(kMenuExportAllFormats)),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // Not wrapped, because the two actions it triggers already are. An error in the desktop export
    // is therefore shown by that action's own wrapper, and the web export still runs.
    QObject::connect(both, &QAction::triggered, this, [desktop, web] {
        desktop->trigger();
        web->trigger();
    });
    QAction* desktopAs = AddAction(exportFontAs, "miFileExportAsTTF",
                                   ToQString(SnippetText(kMenuExportDesktopAs)), QKeySequence());
    QObject::connect(desktopAs, &QAction::triggered, this,
                     guarded([this] { ExportActiveFontDesktop(true); }));
    QAction* webAs = AddAction(exportFontAs, "miFileExportAsWOFF", ToQString(SnippetText(kMenuExportWebAs)),
                               QKeySequence());
    QObject::connect(webAs, &QAction::triggered, this, guarded([this] { ExportActiveFontWeb(true); }));
    // The two flags of ExportAllFonts choose the formats, desktop first and web second; this group
    // uses one flag, the other, then both.
    QAction* allDesktop = AddAction(exportAllFonts, "miFileExportAllFontsTTF",
                                    ToQString(SnippetText(kMenuExportAllDesktop)), QKeySequence());
    QObject::connect(allDesktop, &QAction::triggered, this, guarded([this] { ExportAllFonts(true, false); }));
    QAction* allWeb = AddAction(exportAllFonts, "miFileExportAllFontsWoff",
                                ToQString(SnippetText(kMenuExportAllWeb)), QKeySequence());
    QObject::connect(allWeb, &QAction::triggered, this, guarded([this] { ExportAllFonts(false, true); }));
    QAction* allBoth = AddAction(exportAllFonts, "miFileExportAllFontsAllFormats",
                                 ToQString(SnippetText(kMenuExportAllAll)), QKeySequence());
    QObject::connect(allBoth, &QAction::triggered, this, guarded([this] { ExportAllFonts(true, true); }));

    // The slots were created hidden, so this first update makes the stored entries visible.
    UpdateReopenMenu();
}

// ---- the Reopen submenu

void TMainFormQuillmoor::UpdateReopenMenu() {
    // The menu is null when BuildFileCommands has not run or found no File menu. The separators
    // used below are created together with it, so this one test covers them as well.
    if (fReopenMenu == nullptr) {
        return;
    }
    auto show = [](const TRecentFileList& aList, std::vector<QAction*>& aSlots) {
        for (size_t k = 0; k < aSlots.size(); ++k) {
            QAction* slot = aSlots[k];
            // With 3 entries and 10 slots, slots 0 to 2 are filled and 3 to 9 hidden. Entries
            // beyond the last slot are not shown.
            if (static_cast<int32_t>(k) < aList.Count()) {
                const TRecentFile* entry = aList.Items(static_cast<int32_t>(k));
                QString caption = ToQString(entry->FileName);
                // Index 0 is a real one, hence the test for zero or more. It keeps two fonts of
                // the same file apart in the menu, while the -1 passed by the source exports adds
                // nothing.
                if (entry->FontIndex >= 0) {
                    caption += QStringLiteral(" %1").arg(entry->FontIndex);
                }
                // A file name is no accelerator text.
                caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
                slot->setText(caption);
                slot->setVisible(true);
            } else {
                // The text is emptied too, so a hidden slot does not hold on to an old file name.
                slot->setText(QString());
                slot->setVisible(false);
            }
        }
    };
    const TRecentFileList& projects = fSettings.Recents().Projects();
    const TRecentFileList& fonts = fSettings.Recents().Fonts();
    fReopenProjects->setVisible(projects.Count() > 0);
    fReopenFonts->setVisible(fonts.Count() > 0);
    show(projects, fProjectSlots);
    show(fonts, fFontSlots);
}

void TMainFormQuillmoor::ClearRecentFiles() {
    fSettings.Recents().Clear();
    // Without this the menu would go on showing the names just removed.
    UpdateReopenMenu();
}

void TMainFormQuillmoor::ReopenItemClick(bool aProject, int32_t aSlot) {
    const TRecentFileList& list = aProject ? fSettings.Recents().Projects() : fSettings.Recents().Fonts();
    // The list may have become shorter since the menu was last updated, so the slot is checked
    // against its present length.
    if (aSlot < 0 || aSlot >= list.Count()) {
        return;
    }
    // Opening reorders the list: the entry is copied first.
    const std::u16string fileName = list.Items(aSlot)->FileName;
    // The index is a plain value copy for the same reason, and both are read before the file is
    // opened.
    const int32_t fontIndex = list.Items(aSlot)->FontIndex;
    OpenFontFile(fileName, fontIndex);
}

// ---- drops

bool TMainFormQuillmoor::AcceptsFileDrops() const {
    // While a modal dialog is open the window takes no files, so a drop cannot change the open
    // documents beneath it.
    return QApplication::activeModalWidget() == nullptr;
}

// Only hands the names to the open queue, in the order of the drag, and opens no file itself.
void TMainFormQuillmoor::DropFiles(const std::vector<std::u16string>& aFileNames) {
    for (const std::u16string& file : aFileNames) {
        fOpenQueue.Append(file);
    }
}

void TMainFormQuillmoor::dragEnterEvent(QDragEnterEvent* aEvent) {
    if (AcceptsFileDrops() && !DroppedFiles(aEvent->mimeData()).empty()) {
        // The action is set to copy because a source that offered a move might remove its files
        // afterwards. accept keeps this choice, whereas acceptProposedAction would go back to the
        // one proposed.
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    } else {
        aEvent->ignore();
    }
}

void TMainFormQuillmoor::dragMoveEvent(QDragMoveEvent* aEvent) {
    // Qt sends move events only after the enter event was accepted, so the files need no second
    // look here. A modal dialog may have opened in the meantime, so that is tested again.
    if (AcceptsFileDrops()) {
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    } else {
        aEvent->ignore();
    }
}

void TMainFormQuillmoor::dropEvent(QDropEvent* aEvent) {
    // Qt calls this handler from its event dispatch, which an exception must not cross, so the
    // whole body is guarded.
    try {
        if (!AcceptsFileDrops()) {
            aEvent->ignore();
            return;
        }
        // The files are read from the drop itself, as the enter event kept none of them.
        const std::vector<std::u16string> files = DroppedFiles(aEvent->mimeData());
        if (files.empty()) {
            aEvent->ignore();
            return;
        }
        DropFiles(files);
        aEvent->setDropAction(Qt::CopyAction);
        aEvent->accept();
    } catch (const std::exception& e) {
        // Ignoring the event tells the drag's source that the drop was not taken.
        aEvent->ignore();
        ShowMessageDialog(Utf8ToUtf16(e.what()), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    }
}

// ---- new fonts

void TMainFormQuillmoor::NewFontProject() {
    TNewTrueTypeFontRequest request;
    // The dialog fills the request in place, so its fields count only after OK.
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    const char* resource = TemplateResource(request.FontSubfamily);
    if (resource == nullptr) {
        return;
    }
    // The outline choice becomes the loader's conversion number: 0 for quadratic outlines, 1
    // otherwise. The resource name is plain ASCII, so the Latin-1 conversion loses nothing.
    TTrueTypeFontManager* manager = NewFontFromTemplate(
        QString::fromLatin1(resource), request.OutlineFormatQuadratic ? 0 : 1, request.IncludeOutlines);
    // On null the failure has already been reported by OpenFontFromStream, so nothing more is said
    // here. Otherwise the font already has its panel, and the refresh makes the interface follow
    // the names set on it.
    if (manager != nullptr) {
        manager->InitializeNewProjectProperties(request.GeneratedFontFamilyName, request.FontSubfamily);
        RefreshUserInterface({TModelChange::mcAny});
    }
}

TTrueTypeFontManager* TMainFormQuillmoor::NewFontFromTemplate(const QString& aResourceName, int32_t aConvert,
                                                              bool aIncludeOutlines) {
    // The leading colon makes this a path into the resources built into the program, not one on
    // the disk.
    QFile file(QStringLiteral(":/qm/templates/") + aResourceName);
    TMemoryStream stream;
    // If the template cannot be opened the stream stays empty, and OpenFontFromStream turns that
    // into its error message.
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        stream.Write(bytes.constData(), bytes.size());
    }
    // Writing leaves the position at the end; without the step back the loader would find nothing
    // to read.
    stream.SetPosition(0);
    return OpenFontFromStream(stream, aConvert, aIncludeOutlines);
}

TTrueTypeFontManager* TMainFormQuillmoor::OpenFontFromStream(TStream& aStream, int32_t aConvert,
                                                             bool aIncludeOutlines) {
    // Override cursors form a stack, so this call needs exactly one restore. The catch below lets
    // a failed load reach it too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The status bar's progress follows the load; a bracket already open (a nested call) is left alone.
    const bool progress = TApplicationProgressManager::HasApplicationProgress() &&
                          !TApplicationProgressManager::ApplicationProgress().InProgress();
    // The decision is made once and held in a constant, so EndProgress runs exactly when this
    // method began the progress, whatever the load did to its state.
    if (progress) {
        TApplicationProgressManager::BeginProgress();
    }
    std::unique_ptr<TTrueTypeFontManager> manager;
    try {
        if (aStream.Size() == 0) {
            // Sends an empty stream down the same path as a failed load. The text is not shown,
            // because the handler drops the exception and the general message appears instead.
            throw std::runtime_error("empty template");
        }
        manager = std::make_unique<TTrueTypeFontManager>();
        // Set before the load, so the manager has the settings while it reads the font.
        manager->SetAppSettings(&fSettings);
        manager->LoadFontFromStream(aStream, aConvert, aIncludeOutlines);
    } catch (const std::exception&) {
        // Destroys a half-loaded manager; from here on null is the mark of failure. The handler
        // does nothing else, which leaves the clean-up below common to both outcomes.
        manager.reset();
    }
    if (progress) {
        TApplicationProgressManager::EndProgress();
    }
    QApplication::restoreOverrideCursor();
    // The message comes after the cursor is restored, or the user would answer it under a wait
    // cursor.
    if (manager == nullptr) {
        ShowMessageDialog(SnippetText(kNoFontFile), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK},
                          0);
        return nullptr;
    }
    // Counted only after a successful load, so a failed one uses up no number, and raised before
    // use, so each new font gets a file name of its own.
    ++fTemplateCount;
    manager->SetFilename(TemplateFontFileName(fTemplateCount));
    // Taken before the move, which leaves the unique_ptr empty. The manager then belongs to the
    // panel, and callers hold this pointer without owning it.
    TTrueTypeFontManager* result = manager.get();
    AddFontPanel(std::move(manager), true);
    return result;
}

void TMainFormQuillmoor::OpenInstalledFont() {
    TInstalledFontsRequest request;
    if (ShowDialogRequest(request) != mrOk) {
        return;
    }
    // Asks with the number of fonts chosen; a refusal opens none of them.
    if (!ConfirmOpenFonts(static_cast<int32_t>(request.ChosenFonts.size()))) {
        return;
    }
    for (const TInstalledFontsRequest::TChosenFont& font : request.ChosenFonts) {
        // One file can hold several fonts, so the index has to travel with the name.
        OpenFontFile(font.FileName, font.FontIndex);
    }
}

// ---- exports

bool TMainFormQuillmoor::ShowExportSettings(TFrameFont& aFrame, int32_t aStyle) {
    // False means that there is no manager or that the dialog was not confirmed. The exports take
    // it as a sign to stop.
    if (aFrame.fFontManager == nullptr) {
        return false;
    }
    TExportSettingsRequest request;
    request.FontManager = aFrame.fFontManager;
    request.Style = aStyle;
    if (ShowDialogRequest(request) != mrOk) {
        return false;
    }
    // Runs for a confirmed dialog only. All frames are updated, not just aFrame, before the
    // interface is refreshed.
    fFontPanels.UpdateFrameFonts();
    RefreshUserInterface({TModelChange::mcAny});
    return true;
}

// Exports to the stored folder, and shows the settings first when asked to, when no folder is
// stored or when it no longer exists. With aAsk false and an existing "/out" the dialog is
// skipped; with aAsk true it always appears.
void TMainFormQuillmoor::ExportFontDesktop(TFrameFont& aFrame, bool aAsk) {
    TTrueTypeFontManager* manager = aFrame.fFontManager;
    if (manager == nullptr) {
        return;
    }
    const std::u16string path = ExportPath(*manager, u"options.ttf");
    // The order of the conditions matters: the dialog is the right-hand side of the &&, so it
    // opens only when the left side calls for it, and a dialog left without OK ends the export.
    if ((aAsk || path.empty() || !DirectoryExists(path)) && !ShowExportSettings(aFrame, 0)) {
        return;
    }
    // Opened after the dialog, so a cancelled export opens no bracket. The path is not passed on:
    // it was read only to decide whether to ask.
    TCommandBracket command(*this);
    manager->ExportFontDesktop();
}

// The same steps as the desktop export, with a section and a dialog style of its own. The two
// folders are stored apart, so one format may ask while the other does not.
void TMainFormQuillmoor::ExportFontWeb(TFrameFont& aFrame, bool aAsk) {
    TTrueTypeFontManager* manager = aFrame.fFontManager;
    if (manager == nullptr) {
        return;
    }
    const std::u16string path = ExportPath(*manager, u"options.woff");
    if ((aAsk || path.empty() || !DirectoryExists(path)) && !ShowExportSettings(aFrame, 1)) {
        return;
    }
    TCommandBracket command(*this);
    manager->ExportFontWoff();
}

void TMainFormQuillmoor::ExportActiveFontDesktop(bool aAsk) {
    if (TFrameFont* frame = fActiveFormInfo.FrameFont()) {
        ExportFontDesktop(*frame, aAsk);
    }
}

void TMainFormQuillmoor::ExportActiveFontWeb(bool aAsk) {
    if (TFrameFont* frame = fActiveFormInfo.FrameFont()) {
        ExportFontWeb(*frame, aAsk);
    }
}

// Exports every open font in the chosen formats, going through the panels in the order they had at
// the start. Fonts opened while it runs are not included.
void TMainFormQuillmoor::ExportAllFonts(bool aDesktop, bool aWeb) {
    // A copy: an export's dialogs may pump events.
    std::vector<TDockPanelFont*> panels;
    for (int32_t i = 0; i < fFontPanels.Count(); ++i) {
        panels.push_back(fFontPanels.Items(i));
    }
    for (TDockPanelFont* panel : panels) {
        // The membership test has to come first: an earlier export may have closed this panel, and
        // || then stops before the pointer is used.
        if (fFontPanels.IndexOf(panel) < 0 || panel->FrameFont() == nullptr) {
            continue;
        }
        if (aDesktop) {
            // False means that the dialog appears only for a font whose folder is missing;
            // cancelling it skips this one export and the loop goes on.
            ExportFontDesktop(*panel->FrameFont(), false);
        }
        // Looked up again because the desktop export just above may have shown a dialog, during
        // which the panel can have been closed.
        if (aWeb && fFontPanels.IndexOf(panel) >= 0) {
            ExportFontWeb(*panel->FrameFont(), false);
        }
    }
}

// ---- closing

void TMainFormQuillmoor::CloseActiveFont() {
    if (TFrameFont* frame = fActiveFormInfo.FrameFont()) {
        // Closing works on the dock panel, so the panel that holds the active frame is looked up
        // first.
        CloseFontPanel(fFontPanels.FindByFrame(frame), false);
    }
}

} // namespace qm
