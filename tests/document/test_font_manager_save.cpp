// Saving, exporting and testing fonts through the font manager: the project save with its backup, the
// source exports, a failed or cancelled write that leaves the old file as it was, the desktop test's
// temporary font (registered, shown, unregistered and deleted), the web test's page and fonts in a
// private folder, and the encoding conversions with their undo.

#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/names/localized_names.h"
#include "fontdata/records/global_metrics.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "foundation/undo_history.h"
#include "platform/font_tool_hooks.h"
#include "platform/shell_services.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/dialogs/progress_thread.h"
#include "variation/named_instances.h"
#include "variation/variation_axes.h"
#include "variation/variation_axis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

std::u16string U(const fs::path& aPath) {
    return Utf8ToUtf16(aPath.string());
}

// Missing parent folders are made first, since an ofstream does not create them. The temporary
// stream is destroyed at the end of its statement, so the file is flushed and closed before the
// caller goes on.
void WriteText(const fs::path& aPath, const std::string& aText) {
    fs::create_directories(aPath.parent_path());
    std::ofstream(aPath, std::ios::binary) << aText;
}

// Loads DejaVu Sans into a fresh manager for each test and turns outside effects into something a
// test can read: opened pages go to a log file, message texts to fMessages, and test fonts to a
// folder under fRoot.
class FontManagerSave : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        // The base class supplies fRoot, which the steps below build their paths from, so its
        // SetUp runs first.
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
        const char* path = std::getenv("PATH");
        // getenv returns null for a variable that is not set, and a std::string must not be built
        // from null.
        fOldPath = path ? path : "";
        WriteText(fRoot / "bin/xdg-open",
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + (fRoot / "opened").string() + "'\n");
        ::chmod((fRoot / "bin/xdg-open").c_str(), 0755);
        ::setenv("PATH", ((fRoot / "bin").string() + ":" + fOldPath).c_str(), 1);
        // Answers mrOk at once, so no message waits for a user. The lambda captures this and has
        // to be removed in TearDown before the fixture is destroyed.
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrOk;
        });
        TTrueTypeFontManager::SetTestFontFolder(U(fRoot / "private"));
        fs::create_directories(fRoot / "private");
        fManager.SetAppSettings(&fSettings);
        // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, so the
        // hooks and PATH are put back in that case too.
        ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(testing::kDejaVuSansPath)).Succeeded());
    }
    void TearDown() override {
        // A launched xdg-open may still be writing into fRoot, so it has to finish before PATH is
        // restored and the base class ends the fixture.
        EXPECT_TRUE(WaitForLaunchedChildren(30000));
        // The switches and hooks are set through free functions and would outlast this fixture
        // object. Resetting them here also covers a test that stopped at an ASSERT before its own
        // reset.
        SetHeadlessCancelAfterReports(0);
        SetWriteFileReplacingFaults(-1, false);
        SetShowFontTestFormHook(nullptr);
        SetToggleFontResourceHook(nullptr);
        SetShowMessageDialogHook(nullptr);
        TTrueTypeFontManager::SetTestFontFolder(u"");
        ::setenv("PATH", fOldPath.c_str(), 1);
        TTempHomeFolderTest::TearDown();
    }

    // A smaller font writes faster.
    void KeepFirstGlyphs(int32_t aCount) {
        TFontContainer& font = *fManager.FontContainer();
        // Marks the glyphs from index aCount upwards within one update. With 40, glyphs 0 to 39
        // stay; a count at or above the font's size marks nothing.
        font.RunInsideUpdate(true, [&] {
            for (int32_t i = aCount; i < font.Count(); ++i) {
                font.Items(i)->MarkForDeletion();
            }
        });
    }
    // Serialises the font in memory so that two states can be compared byte for byte. Equality
    // covers what the project stream holds, not the undo history.
    std::string ProjectStream() {
        TMemoryStream stream;
        fManager.FontContainer()->SaveToProjectStreamEx(stream);
        const std::vector<uint8_t> bytes = stream.ToBytes();
        return std::string(bytes.begin(), bytes.end());
    }

    std::string fOldPath;
    // Declared before fManager, which is given its address: members are destroyed in reverse
    // order, so the settings outlive the manager.
    TAppSettings fSettings;
    TTrueTypeFontManager fManager;
    std::vector<std::u16string> fMessages;
};

TEST_F(FontManagerSave, ProjectSaveKeepsABackupAndMarksTheHistoryUnmodified) {
    const fs::path project = fRoot / "Font.qmp";
    // SaveFontToProject takes no path; it writes to the file name held by the project, which
    // therefore has to be set first.
    fManager.Project()->SetFileName(U(project));
    ASSERT_TRUE(fManager.SaveFontToProject(false));
    const std::string first = testing::ReadWholeFile(project);
    // Changes the font between the two saves. Without a change both saves could write the same
    // bytes, and the checks on the backup and the new file would tell nothing apart.
    fManager.ConvertToSymbol();
    EXPECT_TRUE(fManager.UndoRedoRepeat()->Modified());
    ASSERT_TRUE(fManager.SaveFontToProject(true));
    EXPECT_FALSE(fManager.UndoRedoRepeat()->Modified());
    // The backup sits beside the project, with .bck in place of .qmp, and holds what the previous
    // save wrote.
    EXPECT_EQ(testing::ReadWholeFile(fRoot / "Font.bck"), first);
    EXPECT_NE(testing::ReadWholeFile(project), first);
}

// A write that fails, or a Cancel before the last point at which a writer stops, leaves the file that
// was there byte for byte; a failed project save with a backup leaves both files.
TEST_F(FontManagerSave, FailedAndCancelledSavesLeaveTheOldFiles) {
    KeepFirstGlyphs(40);
    const fs::path project = fRoot / "Font.qmp";
    fManager.Project()->SetFileName(U(project));
    ASSERT_TRUE(fManager.SaveFontToProject(false));
    ASSERT_TRUE(fManager.SaveFontToGlyphs(U(fRoot / "Font.glyphs")));
    ASSERT_TRUE(fManager.SaveFontToUFO(U(fRoot / "Font.ufo")));
    ASSERT_TRUE(fManager.SaveFontToDesignspace(U(fRoot / "ds" / "Font.designspace")));
    // Read before the font is changed, so these are the bytes that each later failure has to leave
    // in place.
    const std::string oldProject = testing::ReadWholeFile(project);
    const std::string oldGlyphs = testing::ReadWholeFile(fRoot / "Font.glyphs");
    const std::string oldFontinfo = testing::ReadWholeFile(fRoot / "Font.ufo" / "fontinfo.plist");
    const std::string oldDesignspace = testing::ReadWholeFile(fRoot / "ds" / "Font.designspace");
    // The font now differs from what is on disk, so a save that wrote despite reporting failure
    // would show up in the comparisons.
    fManager.ConvertToSymbol();

    // With 0 the replacing writes below fail; -1 switches the fault off again.
    SetWriteFileReplacingFaults(0, false);
    EXPECT_FALSE(fManager.SaveFontToProject(true));
    EXPECT_FALSE(fManager.SaveFontToGlyphs(U(fRoot / "Font.glyphs")));
    EXPECT_FALSE(fManager.SaveFontToUFO(U(fRoot / "Font.ufo")));
    EXPECT_FALSE(fManager.SaveFontToDesignspace(U(fRoot / "ds" / "Font.designspace")));
    SetWriteFileReplacingFaults(-1, false);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(testing::ReadWholeFile(project) == oldProject);
    EXPECT_TRUE(testing::ReadWholeFile(fRoot / "Font.glyphs") == oldGlyphs);
    EXPECT_TRUE(testing::ReadWholeFile(fRoot / "Font.ufo" / "fontinfo.plist") == oldFontinfo);
    EXPECT_TRUE(testing::ReadWholeFile(fRoot / "ds" / "Font.designspace") == oldDesignspace);
    // A failed save must not mark the history unmodified, or the user could close the font and
    // lose the change.
    EXPECT_TRUE(fManager.UndoRedoRepeat()->Modified());

    // The project save has no point at which it stops: cancelled, it has replaced the file and says so.
    // The source writers stop before they write.
    SetHeadlessCancelAfterReports(1);
    EXPECT_TRUE(fManager.SaveFontToProject(false));
    EXPECT_FALSE(fManager.UndoRedoRepeat()->Modified());
    // The file now holds the symbol version, so it differs from the bytes read before the
    // conversion.
    EXPECT_FALSE(testing::ReadWholeFile(project) == oldProject);
    EXPECT_FALSE(fManager.SaveFontToGlyphs(U(fRoot / "Font.glyphs")));
    EXPECT_FALSE(fManager.SaveFontToUFO(U(fRoot / "Font.ufo")));
    SetHeadlessCancelAfterReports(0);
    EXPECT_TRUE(testing::ReadWholeFile(fRoot / "Font.glyphs") == oldGlyphs);
    EXPECT_TRUE(testing::ReadWholeFile(fRoot / "Font.ufo" / "fontinfo.plist") == oldFontinfo);

    // A folder that cannot hold the file.
    WriteText(fRoot / "plain", "");
    // "plain" is a regular file, so nothing can be created beneath it. Unlike a folder without
    // write permission, this also fails for a privileged user.
    EXPECT_FALSE(fManager.SaveFontToGlyphs(U(fRoot / "plain" / "Font.glyphs")));
    fManager.Project()->SetFileName(U(fRoot / "plain" / "Font.qmp"));
    EXPECT_FALSE(fManager.SaveFontToProject(false));
}

TEST_F(FontManagerSave, DesktopExportWritesTheFontWhereTheSettingsSay) {
    fManager.Project()->ExportSettings().WriteString(u"options.ttf", u"path", U(fRoot / "out"));
    fs::create_directories(fRoot / "out");
    ASSERT_TRUE(fManager.ExportFontDesktop());
    // Checks that something arrived in the chosen folder and leaves the file's name open.
    EXPECT_FALSE(testing::NamesInFolder(fRoot / "out").empty());
}

// The desktop test: a test family of the family's first 26 characters and the number, the next free
// number in the private folder, the file registered while the test window shows it, then unregistered
// and deleted.
TEST_F(FontManagerSave, DesktopTestRegistersShowsUnregistersAndDeletesItsFont) {
    ASSERT_TRUE(fManager.LoadFontFromFileEx(Utf8ToUtf16(testing::kCantarellPath)).Succeeded());
    // The name has 30 characters. Cutting it to 26 drops "1234", and adding the number 10006 gives
    // the Abcdefghijklmnopqrstuvwxyz10006 expected below.
    fManager.FontContainer()->GlobalMetrics()->FontName().SetDefaultName(u"Abcdefghijklmnopqrstuvwxyz1234");
    // The last number used is 4, so 5 is tried first. QM10005.otf is already there, so the test
    // moves on to QM10006.otf and leaves 6 in the settings.
    fSettings.FontTestID = 4;
    WriteText(fRoot / "private" / "QM10005.otf", "taken");
    std::vector<std::string> log;
    SetToggleFontResourceHook([&](const std::u16string& aFile, bool aAdd) {
        // Noting whether the file exists at the moment of the call pins the order: it has to be
        // written before it is registered, and deleted only after it is unregistered.
        log.push_back(std::string(aAdd ? "add " : "remove ") + Utf16ToUtf8(aFile) +
                      (FileExists(aFile) ? " exists" : " missing"));
        return true;
    });
    SetShowFontTestFormHook([&](const std::u16string& aCaption, const std::u16string& aName, bool aColor) {
        log.push_back("show " + Utf16ToUtf8(aCaption) + " " + Utf16ToUtf8(aName) + (aColor ? " colour" : ""));
    });
    fManager.TestFontDesktop();
    const std::string file = (fRoot / "private" / "QM10006.otf").string();
    const std::vector<std::string> expected = {
        "add " + file + " exists", "show Abcdefghijklmnopqrstuvwxyz10006 Abcdefghijklmnopqrstuvwxyz10006",
        "remove " + file + " exists"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(fSettings.FontTestID, 6);
    EXPECT_FALSE(fs::exists(file));
    // The file that was there beforehand is not the test's own and has to survive the clean-up.
    EXPECT_TRUE(fs::exists(fRoot / "private" / "QM10005.otf"));

    // Headless, the resource is held while the window shows and let go afterwards.
    SetToggleFontResourceHook(nullptr);
    // With the hook gone, registrations show up in HeadlessFontResources. The list is copied while
    // the window is showing, because it is empty again once TestFontDesktop returns.
    std::vector<std::u16string> held;
    SetShowFontTestFormHook(
        [&](const std::u16string&, const std::u16string&, bool) { held = HeadlessFontResources(); });
    fManager.TestFontDesktop();
    // An ASSERT, since held[0] is read next. The number carries on from the 6 stored by the first
    // run, which gives QM10007.otf.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0], U(fRoot / "private" / "QM10007.otf"));
    EXPECT_TRUE(HeadlessFontResources().empty());
    EXPECT_FALSE(fs::exists(fRoot / "private" / "QM10007.otf"));

    // A window that raises still lets the font go.
    SetShowFontTestFormHook(
        [&](const std::u16string&, const std::u16string&, bool) { throw EAbort(u"closed"); });
    // The exception has to reach the caller, with the font unregistered and its file deleted on
    // the way out. This third run uses number 10008.
    EXPECT_THROW(fManager.TestFontDesktop(), EAbort);
    EXPECT_TRUE(HeadlessFontResources().empty());
    EXPECT_FALSE(fs::exists(fRoot / "private" / "QM10008.otf"));
}

TEST_F(FontManagerSave, WebTestWritesPageAndFontsInItsPrivateFolder) {
    KeepFirstGlyphs(40);
    fManager.TestFontWOFF();
    const std::set<std::string> names = testing::NamesInFolder(fRoot / "private");
    std::string page;
    for (const std::string& name : names) {
        // The length check comes first: for a name shorter than five characters the subtraction
        // would wrap round and substr would throw. It also passes over a file called just ".html".
        if (name.size() > 5 && name.substr(name.size() - 5) == ".html") {
            page = name;
        }
    }
    ASSERT_FALSE(page.empty());
    // Page and fonts share a base name, so the font names follow from the page found. The script's
    // name is fixed.
    const std::string base = page.substr(0, page.size() - 5);
    EXPECT_TRUE(names.count(base + ".woff"));
    EXPECT_TRUE(names.count(base + ".woff2"));
    EXPECT_TRUE(names.count("wofftest.js"));
    const std::string text = testing::ReadWholeFile(fRoot / "private" / page);
    EXPECT_NE(text.find("DejaVu Sans"), std::string::npos);
    // The page is opened by a separate process, so its log can be read only after that process has
    // ended.
    EXPECT_TRUE(WaitForLaunchedChildren(30000));
    EXPECT_NE(testing::ReadWholeFile(fRoot / "opened").find(page), std::string::npos);
}

TEST_F(FontManagerSave, WebTestTextsEscapeNamesForTheScript) {
    TFontContainer font;
    font.Init(false, 0);
    // A font without axes or instances still gives an empty object, which keeps the script valid.
    EXPECT_EQ(TTrueTypeFontManager::WebTestAxesText(font), u"{}");
    EXPECT_EQ(TTrueTypeFontManager::WebTestInstancesText(font), u"{}");
    TVariationAxes& axes = *font.VariationAxes();
    TVariationAxis* axis = axes.AddVariationAxis(-1);
    axis->AxisTag = TTag::FromBytes("wght");
    axis->Names.SetDefaultName(u"We'ight\\</script>\t\x01");
    axis->minValue = 100;
    axis->defaultValue = 400;
    // A fractional limit keeps its decimal point, while the whole numbers 100 and 400 are written
    // without one.
    axis->maxValue = 900.5;
    EXPECT_EQ(
        TTrueTypeFontManager::WebTestAxesText(font),
        u"{\r\n        'wght': {name: 'We\\'ight\\\\\\u003C/script\\u003E\\t\\u0001', value: 400, min: 100, "
        u"max: 900.5}\r\n      }");
}

// The conversion and its undo leave the font as it was; a font that already is a symbol font opens no
// group.
TEST_F(FontManagerSave, ConvertToSymbolAndUndoGiveTheSameProjectStream) {
    const std::string before = ProjectStream();
    fManager.ConvertToSymbol();
    EXPECT_TRUE(fManager.FontContainer()->IsSymbol());
    EXPECT_NE(ProjectStream(), before);
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 1);
    fManager.ConvertToSymbol();
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 1);
    fManager.PerformUndo();
    EXPECT_FALSE(fManager.FontContainer()->IsSymbol());
    EXPECT_EQ(ProjectStream(), before);
    // After the undo the font is no longer a symbol font, so this call does nothing. It must leave
    // the history alone, because the redo that follows still needs its entry.
    fManager.ConvertToUnicode();
    EXPECT_EQ(fManager.UndoRedoRepeat()->UndoCount(), 0);
    fManager.PerformRedo();
    EXPECT_TRUE(fManager.FontContainer()->IsSymbol());
    fManager.ConvertToUnicode();
    EXPECT_FALSE(fManager.FontContainer()->IsSymbol());
    // Two groups are on the history now, the redone conversion to symbol and the conversion back,
    // so two undos are needed to reach the starting state.
    fManager.PerformUndo();
    fManager.PerformUndo();
    EXPECT_EQ(ProjectStream(), before);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
