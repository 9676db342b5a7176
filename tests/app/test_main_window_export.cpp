// The File and Font menus' commands that write the active font in a source format, print it, test it or
// install it, as a user meets them: the UFO package goes into the folder picked (asking before it
// replaces one), a folder that is none is refused, the .glyphs file gets its extension and leaves the
// project's name alone; fontTools and glyphsLib read what was written. Testing and installing run
// inside the command bracket.

#include "app/main_form.h"

#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/recent_files.h"
#include "platform/dialog_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/font_tool_hooks.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

// The glyph names as fontTools' UFO reader finds them (validating the package), in the order of the
// package's glyph order, and the family name.
constexpr char kReadUFO[] = R"(import sys
from fontTools.ufoLib import UFOReader
reader = UFOReader(sys.argv[1], validate=True)
info = type("Info", (), {})()
reader.readInfo(info)
print(info.familyName)
order = reader.readLib().get("public.glyphOrder", [])
glyphs = reader.getGlyphSet()
print(len(glyphs.keys()))
print(" ".join(order))
)";

// Prints three lines in the same order as the UFO script: family name, glyph count, then the names
// in file order, joined by spaces. The test reads them by position, so a change in one script's
// output has to be matched in the checks.
constexpr char kReadGlyphs[] = R"(import sys
import glyphsLib
font = glyphsLib.GSFont(sys.argv[1])
print(font.familyName)
print(len(font.glyphs))
print(" ".join(g.name for g in font.glyphs))
)";

// Runs the export, print, test and install commands with hooks in place of the dialogs. Messages
// are collected in fMessages and answered with fAnswer, so a test can check the wording and steer
// the outcome without a box that would wait for a user.
class MainWindowExport : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        // The form is made the active window explicitly, and pending events are worked off before
        // a test starts to send commands.
        QApplication::setActiveWindow(fForm.get());
        qm::testing::ProcessEventsUntilIdle();
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            // The member is read when the message appears, so a test can switch from No to Yes
            // between two exports without installing another hook.
            return fAnswer;
        });
    }
    // Hooks set in a test body refer to its locals, and the message hook refers to the fixture, so
    // they are all cleared before the form is destroyed. The folder and dialog hooks aren't listed
    // here because their scope objects end with the test.
    void TearDown() override {
        SetShowMessageDialogHook({});
        SetFileDialogHook({});
        SetShowFontTestFormHook(nullptr);
        SetShowFontInstallWizardHook(nullptr);
        fForm.reset();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    // A small real font: the template of File > New.
    TTrueTypeFontManager& NewFont() {
        // The form keeps the font; callers get a reference that is good as long as the font stays
        // open. EXPECT is used because ASSERT can't leave a function that returns a value.
        TTrueTypeFontManager* manager =
            fForm->NewFontFromTemplate(QStringLiteral("UnicodeRegular.ttf"), 0, true);
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    std::u16string Path(const fs::path& aPath) const { return Utf8ToUtf16(aPath.string()); }
    // Every glyph that has a name has it at its place in the written glyph order (the writers name the
    // unnamed ones themselves).
    static void ExpectNamesInOrder(TTrueTypeFontManager& aManager, const std::string& aWritten) {
        std::vector<std::string> written;
        std::istringstream in(aWritten);
        for (std::string name; in >> name;) {
            written.push_back(name);
        }
        TFontContainer& font = *aManager.FontContainer();
        // Equal sizes keep the index below within range. A failed ASSERT leaves this helper only,
        // and the calling test carries on.
        ASSERT_EQ(written.size(), static_cast<size_t>(font.Count()));
        for (int32_t i = 0; i < font.Count(); ++i) {
            const std::string name = Utf16ToUtf8(font.Items(i)->Name());
            // An unnamed glyph is skipped but still takes up its place, so the names after it are
            // compared at the right index.
            if (!name.empty()) {
                EXPECT_EQ(written[static_cast<size_t>(i)], name) << i;
            }
        }
    }
    // Compares the whole file name exactly, so callers have to pass the full path, with the
    // extension that the export added.
    bool Recent(const std::u16string& aFileName) {
        const TRecentFileList& fonts = fSettings.Recents().Fonts();
        for (int32_t i = 0; i < fonts.Count(); ++i) {
            if (fonts.Items(i)->FileName == aFileName) {
                return true;
            }
        }
        return false;
    }

    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
    std::vector<std::u16string> fMessages;
    TModalResult fAnswer = mrOk;
};

TEST_F(MainWindowExport, TheUFOPackageGoesIntoThePickedFolderAndAsksBeforeItReplacesOne) {
    TTrueTypeFontManager& manager = NewFont();
    // The folder has to exist beforehand, since the export refuses a picked folder that isn't
    // there.
    fs::create_directories(fRoot / "out");
    std::vector<TFolderDialogRequest> asked;
    // Answers each request with the same folder until the test ends, so the later exports meet the
    // package written by the first.
    const TFolderDialogHookScope picker(
        [&](const TFolderDialogRequest& aRequest) -> std::optional<std::u16string> {
            asked.push_back(aRequest);
            return Path(fRoot / "out");
        });
    // Set to the root and not to "out", so that the start folder of the dialog and the folder
    // remembered afterwards can be told apart.
    fSettings.SaveDialogInitialDirNew = Path(fRoot);
    fForm->Action(QStringLiteral("miFileExportAsUFO"))->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].InitialFolder, Path(fRoot)) << "a new font has no folder: the last save folder";
    EXPECT_TRUE(fMessages.empty());
    // The package is a folder inside the picked one, named after the font: the calculated file
    // name plus ".ufo".
    const fs::path package = fRoot / "out" / (Utf16ToUtf8(manager.FontContainer()->CalcFileName()) + ".ufo");
    ASSERT_TRUE(fs::is_directory(package)) << package;
    EXPECT_EQ(fSettings.SaveDialogInitialDirNew, Path(fRoot / "out"));
    EXPECT_TRUE(Recent(Path(package)));
    // An independent reader opens the package. ASSERT on three lines comes before they are used by
    // index: family name, number of glyphs, glyph order.
    const std::vector<std::string> read =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kReadUFO, {package.string()}));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], Utf16ToUtf8(manager.FontContainer()->GlobalMetrics()->FontName().DefaultName()));
    EXPECT_EQ(read[1], std::to_string(manager.FontContainer()->Count()));
    ExpectNamesInOrder(manager, read[2]);

    // The package is there: No keeps it as it is, Yes writes it again.
    fs::remove(package / "fontinfo.plist");
    fAnswer = mrNo;
    fForm->ExportActiveFontAsUFO();
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], u"The UFO export folder already exists. Do you want to continue?");
    EXPECT_FALSE(fs::exists(package / "fontinfo.plist"));
    fAnswer = mrYes;
    fForm->ExportActiveFontAsUFO();
    EXPECT_TRUE(fs::exists(package / "fontinfo.plist"));
}

TEST_F(MainWindowExport, AFolderThatIsNoneIsRefusedAndACancelWritesNothing) {
    NewFont();
    // A folder that doesn't exist brings a message, while an empty optional stands for Cancel and
    // stays silent. Both must leave the disk and the recent list as they were.
    const struct {
        std::optional<std::u16string> Picked;
        std::vector<std::u16string> Messages;
    } cases[] = {
        {Path(fRoot / "missing"), {u"The selected folder is not valid. Please try again."}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or the message of the first would still be there when the silent
        // cancel is checked.
        fMessages.clear();
        const TFolderDialogHookScope picker(
            [&](const TFolderDialogRequest&) -> std::optional<std::u16string> { return c.Picked; });
        fForm->ExportActiveFontAsUFO();
        EXPECT_EQ(fMessages, c.Messages);
        // The refused folder must not be created as a side effect. The recent list is still empty
        // too, which shows that a new font from the template doesn't enter it.
        EXPECT_FALSE(fs::exists(fRoot / "missing"));
        EXPECT_EQ(fSettings.Recents().Fonts().Count(), 0);
    }
}

TEST_F(MainWindowExport, TheGlyphsFileGetsItsExtensionAndTheProjectKeepsItsName) {
    TTrueTypeFontManager& manager = NewFont();
    // A copy taken before the export, to be compared with the project's name afterwards: exporting
    // isn't saving the project under a new name.
    const std::u16string projectName = manager.Project()->FileName();
    std::vector<TFileDialogRequest> asked;
    SetFileDialogHook([&](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
        asked.push_back(aRequest);
        // The bracket can be seen only while the command is running, so it is checked from inside
        // the dialog hook; after the command it has to be closed again.
        EXPECT_TRUE(fForm->IgnoringControlChanges()) << "the dialog runs inside the command bracket";
        // The name is picked without an extension on purpose: "Export" has to end up on disk as
        // "Export.glyphs".
        return Path(fRoot / "Export");
    });
    fForm->Action(QStringLiteral("miFileExportAsGlyphs"))->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, TFileDialogKind::fdkSave);
    EXPECT_EQ(asked[0].Filter, u"Glyphs (*.glyphs)|*.glyphs");
    // The proposed name is the font file's: a new font's "Font%d.ttf".
    EXPECT_EQ(manager.Filename(), u"Font1.ttf");
    EXPECT_EQ(asked[0].FileName, u"Font1.glyphs");
    const fs::path file = fRoot / "Export.glyphs";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(manager.Project()->FileName(), projectName);
    // The folder of the picked file is remembered, not the file itself.
    EXPECT_EQ(fSettings.SaveDialogInitialDirNew, Path(fRoot));
    EXPECT_TRUE(Recent(Path(file)));
    EXPECT_FALSE(fForm->IgnoringControlChanges());
    const std::vector<std::string> read =
        qm::testing::OracleOutputLines(qm::testing::RunPythonScript(kReadGlyphs, {file.string()}));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], Utf16ToUtf8(manager.FontContainer()->GlobalMetrics()->FontName().DefaultName()));
    EXPECT_EQ(read[1], std::to_string(manager.FontContainer()->Count()));
    ExpectNamesInOrder(manager, read[2]);
}

TEST_F(MainWindowExport, PrintTestAndInstallReachTheActiveFont) {
    std::vector<std::u16string> dialogs;
    // Notes which dialog was requested and cancels it, so nothing gets printed. The scope object
    // removes the hook at the end of the test.
    const TShowDialogHookScope dialog([&](std::u16string_view aClass, TDialogRequest&) {
        dialogs.emplace_back(aClass);
        return mrCancel;
    });
    int32_t tests = 0;
    TQuillmoorProject* installed = nullptr;
    bool bracketed = false;
    SetShowFontTestFormHook([&](const std::u16string&, const std::u16string&, bool) {
        ++tests;
        // Sampled during the call, since the bracket is closed again by the time trigger()
        // returns.
        bracketed = fForm->IgnoringControlChanges();
    });
    SetShowFontInstallWizardHook([&](TQuillmoorProject* aProject) { installed = aProject; });

    // Without a font nothing happens.
    fForm->PrintActiveDocument();
    fForm->InstallActiveFont();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(installed, nullptr);

    TTrueTypeFontManager& manager = NewFont();
    EXPECT_EQ(fForm->Action(QStringLiteral("miFilePrint"))->shortcut(), QKeySequence(QKeySequence::Print));
    fForm->Action(QStringLiteral("miFilePrint"))->trigger();
    // The glyph window becomes the active document, so the same Print action now asks for the
    // glyph form. The list below holds the two dialogs in the order they were requested.
    fForm->OpenGlyphWindow(fForm->ActiveFormInfo().FrameFont(), 3);
    fForm->Action(QStringLiteral("miFilePrint"))->trigger();
    EXPECT_EQ(dialogs, (std::vector<std::u16string>{u"TPrintFontForm", u"TPrintGlyphForm"}));

    // From the glyph window too: its font is tested and installed.
    EXPECT_EQ(fForm->Action(QStringLiteral("miFontTestTTFOTF"))->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(fForm->Action(QStringLiteral("miFontTestWOFF"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_F5));
    fForm->Action(QStringLiteral("miFontTestTTFOTF"))->trigger();
    EXPECT_EQ(tests, 1);
    EXPECT_TRUE(bracketed);
    fForm->Action(QStringLiteral("miFontInstall"))->trigger();
    // The glyph window is still active here, so the project passed on has to be found through the
    // font that the glyph belongs to.
    EXPECT_EQ(installed, manager.Project());
    EXPECT_FALSE(fForm->IgnoringControlChanges());
    EXPECT_TRUE(fMessages.empty()) << Utf16ToUtf8(fMessages.empty() ? u"" : fMessages[0]);
}

} // namespace
} // namespace QM_UNITY_ID
