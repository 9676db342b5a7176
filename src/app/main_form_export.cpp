// The File and Font menus' commands that write the active font in a source format (a UFO package, a
// .glyphs file), print the active document, test the font as a desktop or web font, or install it.
// Writing, testing and installing run inside the command bracket; printing does not.

#include "app/main_form.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "outline/glyph_layers.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/files.h"
#include "rtl/strings.h"
#include "shell/select_folder.h"
#include "ui/glyphedit/glyph_window.h"
#include "ui/shell/qt_text.h"

#include <QtCore/QStandardPaths>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <exception>

namespace qm {

namespace {

// Each record pairs a key with a text, and SnippetText turns it into the caption shown. An
// ampersand marks the letter that follows as the access key.
constexpr TSnippetRec kMenuExportGlyphs{u"MainForm.MenuExportAsGlyphs", u"Export Font as &Glyphs..."};
constexpr TSnippetRec kMenuExportUFO{u"MainForm.MenuExportAsUFO", u"Export Font as &UFO..."};
constexpr TSnippetRec kMenuPrint{u"MainForm.MenuPrint", u"&Print..."};
constexpr TSnippetRec kMenuFont{u"MainForm.MenuFont", u"F&ont"};
constexpr TSnippetRec kMenuTestDesktop{u"MainForm.MenuTestDesktop", u"Test &Desktop Font"};
constexpr TSnippetRec kMenuTestWeb{u"MainForm.MenuTestWeb", u"Test &Web Font"};
constexpr TSnippetRec kMenuInstall{u"MainForm.MenuInstall", u"&Install..."};
constexpr TSnippetRec kUFOFolderExists{u"MainForm.UFOFolderExists",
                                       u"The UFO export folder already exists. Do you want to continue?"};
constexpr char16_t kGlyphsFilter[] = u"Glyphs (*.glyphs)|*.glyphs";

// Both kinds of slash count and the last one decides: "C:\work/Quill.ttf" gives "C:\work". A bare
// file name gives an empty string, which ExportAsGlyphs takes as having no folder.
std::u16string FolderPartOf(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : aFileName.substr(0, slash);
}

// The counterpart of FolderPartOf; a name without a slash comes back whole.
std::u16string NamePartOf(const std::u16string& aFileName) {
    const size_t slash = aFileName.find_last_of(u"/\\");
    return slash == std::u16string::npos ? aFileName : aFileName.substr(slash + 1);
}

// An extension is a dot after the first character of the name's last part.
bool NameHasExtension(const std::u16string& aFileName) {
    // The slash is needed to leave dots in folder names out. In "fonts.v2/Quill" the dot is at 5
    // and the slash at 8, so there is no extension; in "a/b.ttf" the dot at 3 lies beyond 2, so
    // there is one.
    const size_t slash = aFileName.find_last_of(u"/\\");
    const size_t dot = aFileName.rfind(u'.');
    return dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash + 1);
}

// Replaces the last extension only, or appends when there is none: "Quill.v2.ttf" becomes
// "Quill.v2.glyphs" and "Quill" becomes "Quill.glyphs". aExtension has to bring its own dot.
std::u16string ReplacedExtension(const std::u16string& aFileName, std::u16string_view aExtension) {
    std::u16string result = aFileName;
    if (NameHasExtension(result)) {
        result.resize(result.rfind(u'.'));
    }
    result += aExtension;
    return result;
}

} // namespace

// The two export entries go into the miFileExportAs submenu, which BuildFileCommands creates, so
// that method has to run first.
void TMainFormQuillmoor::BuildExportCommands() {
    // Shows an exception as a message box, since none may escape from a slot into Qt's event loop.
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
    auto* exportAs = menuBar()->findChild<QMenu*>(QStringLiteral("miFileExportAs"));
    QAction* glyphs = AddAction(exportAs, "miFileExportAsGlyphs", ToQString(SnippetText(kMenuExportGlyphs)),
                                QKeySequence());
    QObject::connect(glyphs, &QAction::triggered, this, guarded([this] { ExportActiveFontAsGlyphs(); }));
    QAction* ufo =
        AddAction(exportAs, "miFileExportAsUFO", ToQString(SnippetText(kMenuExportUFO)), QKeySequence());
    QObject::connect(ufo, &QAction::triggered, this, guarded([this] { ExportActiveFontAsUFO(); }));

    // Print comes before Exit.
    auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("miFile"));
    QAction* print =
        AddAction(nullptr, "miFilePrint", ToQString(SnippetText(kMenuPrint)), QKeySequence::Print);
    if (file != nullptr) {
        QAction* exit = Action(QStringLiteral("acExit"));
        // Both insertions use Exit as their anchor, so the later one lands closer to it: Print,
        // separator, Exit.
        file->insertAction(exit, print);
        file->insertSeparator(exit);
    }
    QObject::connect(print, &QAction::triggered, this, guarded([this] { PrintActiveDocument(); }));

    auto* font = menuBar()->findChild<QMenu*>(QStringLiteral("miFont"));
    // An existing Font menu is reused, so the menu bar never gets a second one from here.
    if (font == nullptr) {
        font = new QMenu(ToQString(SnippetText(kMenuFont)), menuBar());
        font->setObjectName(QStringLiteral("miFont"));
        auto* view = menuBar()->findChild<QMenu*>(QStringLiteral("miView"));
        // The menu goes before View; with a null anchor Qt appends it at the end of the bar.
        menuBar()->insertMenu(view != nullptr ? view->menuAction() : nullptr, font);
    }
    QAction* testDesktop = AddAction(font, "miFontTestTTFOTF", ToQString(SnippetText(kMenuTestDesktop)),
                                     QKeySequence(Qt::Key_F5));
    QObject::connect(testDesktop, &QAction::triggered, this, guarded([this] { TestActiveFontDesktop(); }));
    QAction* testWeb = AddAction(font, "miFontTestWOFF", ToQString(SnippetText(kMenuTestWeb)),
                                 QKeySequence(Qt::CTRL | Qt::Key_F5));
    QObject::connect(testWeb, &QAction::triggered, this, guarded([this] { TestActiveFontWOFF(); }));
    QAction* install = AddAction(font, "miFontInstall", ToQString(SnippetText(kMenuInstall)), QKeySequence());
    QObject::connect(install, &QAction::triggered, this, guarded([this] { InstallActiveFont(); }));
}

// Null when there is no font frame, and then the export, test and install commands do nothing.
// Printing asks for FontManager instead, because it serves glyph windows too.
TTrueTypeFontManager* TMainFormQuillmoor::ActiveFrameFontManager() const {
    const TFrameFont* frame = fActiveFormInfo.FrameFont();
    return frame != nullptr ? frame->fFontManager : nullptr;
}

// Asks for a parent folder and writes the package below it. A UFO is itself a folder, so choosing
// the parent cannot warn about an existing one; the method has to ask that question itself.
void TMainFormQuillmoor::ExportAsUFO(TTrueTypeFontManager& aManager) {
    std::u16string folder = GetExportFolder(aManager.Filename());
    // The folder goes in as the starting point and is read back as the choice. A cancel ends the
    // export before the setting is touched.
    if (!SelectExistingFolder(folder, {})) {
        return;
    }
    fSettings.SaveDialogInitialDirNew = folder;
    // With "/work" chosen and "Quill" as the calculated name, the target is "/work/Quill.ufo".
    const std::u16string target = folder + u"/" + aManager.FontContainer()->CalcFileName() + u".ufo";
    // Any answer but Yes stops here, including closing the box.
    if (DirectoryExists(target) &&
        ShowMessageDialog(SnippetText(kUFOFolderExists), TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) != mrYes) {
        return;
    }
    bool written = false;
    {
        // The inner block closes the bracket before the recent list and the caption are updated.
        // Both questions come before it opens, so cancelling either opens no bracket.
        TCommandBracket command(*this);
        written = aManager.SaveFontToUFO(target);
    }
    if (written) {
        // The -1 says that no font index belongs to the name; UpdateReopenMenu then shows the name
        // alone.
        AddRecentFile(target, -1, false);
        UpdateCaption();
    }
}

void TMainFormQuillmoor::ExportActiveFontAsUFO() {
    if (TTrueTypeFontManager* manager = ActiveFrameFontManager()) {
        ExportAsUFO(*manager);
    }
}

void TMainFormQuillmoor::ExportAsGlyphs(TTrueTypeFontManager& aManager) {
    bool written = false;
    std::u16string target;
    {
        // The dialog too: a pending panel edit is committed before the name is asked.
        TCommandBracket command(*this);
        std::u16string folder = FolderPartOf(aManager.Filename());
        // The font's own folder comes first, and the last save folder replaces it when it is empty
        // or gone. The fonts-folder test below applies to either result and moves the dialog to
        // the desktop.
        if (folder.empty() || !DirectoryExists(folder)) {
            folder = fSettings.SaveDialogInitialDirNew;
        }
        if (!folder.empty() && TSystemUtils::IsFontsFolder(folder)) {
            folder = FromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        }
        TFileDialogRequest request;
        request.Kind = TFileDialogKind::fdkSave;
        request.Filter = kGlyphsFilter;
        request.InitialFolder = folder;
        // A font without a file name is offered its calculated name; one loaded from
        // "/work/Quill.ttf" is offered "Quill.glyphs".
        request.FileName = aManager.Filename().empty()
                               ? aManager.FontContainer()->CalcFileName() + u".glyphs"
                               : ReplacedExtension(NamePartOf(aManager.Filename()), u".glyphs");
        request.OverwritePrompt = true;
        const std::optional<std::u16string> chosen = ShowFileDialog(request);
        // A cancel returns from inside the block, so the bracket's destructor still closes it.
        if (!chosen || chosen->empty()) {
            return;
        }
        // The extension is added only when the chosen name has none; a name with another extension
        // is kept as typed.
        target = NameHasExtension(*chosen) ? *chosen : *chosen + u".glyphs";
        fSettings.SaveDialogInitialDirNew = FolderPartOf(target);
        written = aManager.SaveFontToGlyphs(target);
    }
    if (written) {
        AddRecentFile(target, -1, false);
        UpdateCaption();
    }
}

void TMainFormQuillmoor::ExportActiveFontAsGlyphs() {
    if (TTrueTypeFontManager* manager = ActiveFrameFontManager()) {
        ExportAsGlyphs(*manager);
    }
}

void TMainFormQuillmoor::PrintActiveDocument() {
    TTrueTypeFontManager* manager = fActiveFormInfo.FontManager();
    if (!fActiveFormInfo.IsAvailable() || manager == nullptr) {
        return;
    }
    // A font prints as a whole and returns here, so the code below deals with glyph windows only.
    if (fActiveFormInfo.IsFont()) {
        manager->PrintFont();
        return;
    }
    // A glyph window prints the glyph it shows, as its default master draws it.
    const TFrameGlyph* glyph = fActiveFormInfo.FrameGlyph();
    TFontContainer* font = manager->FontContainer();
    // The index must be below Count, so with 10 glyphs the last one printed is 9. When a condition
    // fails, nothing is printed and no message appears.
    if (glyph != nullptr && glyph->GetValidGlyph() && font != nullptr &&
        glyph->GetGlyphIndex() < font->Count()) {
        manager->PrintGlyph(font->Items(glyph->GetGlyphIndex())->DefaultMaster());
    }
}

void TMainFormQuillmoor::TestActiveFontDesktop() {
    // The bracket opens only once a manager is found, and it spans the whole test; the web test
    // and the installation below are built the same way.
    if (TTrueTypeFontManager* manager = ActiveFrameFontManager()) {
        TCommandBracket command(*this);
        manager->TestFontDesktop();
    }
}

void TMainFormQuillmoor::TestActiveFontWOFF() {
    if (TTrueTypeFontManager* manager = ActiveFrameFontManager()) {
        TCommandBracket command(*this);
        manager->TestFontWOFF();
    }
}

void TMainFormQuillmoor::InstallActiveFont() {
    if (TTrueTypeFontManager* manager = ActiveFrameFontManager()) {
        TCommandBracket command(*this);
        manager->InstallFont();
    }
}

} // namespace qm
