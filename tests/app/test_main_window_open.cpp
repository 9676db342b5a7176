// Opening fonts in the main window as a user does: File > Open through the file dialog, collections
// whole or by member through the open queue, files that are no fonts, and the recent lists.

#include "app/main_form.h"
#include "app/overview_rows.h"

#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/view_states.h"
#include "foundation/application_settings.h"
#include "foundation/recent_files.h"
#include "foundation/undo_history.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Text of a status label found by its object name; a missing label gives a marker that no empty
// text can be confused with.
QString Label(TMainFormQuillmoor& aForm, const char* aName) {
    auto* label = aForm.findChild<QLabel*>(QString::fromLatin1(aName));
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

// Fixture for opening fonts by the file dialog, by a direct call or through the open queue. The
// first two are done when the call returns, while the queue is worked off by a timer and needs
// WaitForQueue before anything is checked. The form shares fSettings with the test, which is how
// the recent lists and the dialog's folder can be read back.
class MainWindowOpen : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        if (!std::filesystem::exists(qm::testing::kDejaVuSansPath)) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        QCoreApplication::processEvents();
        SetShowMessageDialogHook([this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons, int32_t) {
            fMessages.emplace_back(aText);
            return mrOk;
        });
    }
    void TearDown() override {
        SetShowMessageDialogHook({});
        SetFileDialogHook({});
        fForm.reset();
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    // Runs the event loop until the open queue is empty and its timer has stopped.
    void WaitForQueue() {
        QElapsedTimer clock;
        clock.start();
        // Both conditions count, since the queue may already be empty while the timer is still
        // active. After 20 seconds the wait gives up without a failure of its own, and the
        // caller's checks then show what is missing.
        while (clock.elapsed() < 20000 &&
               (!fForm->OpenQueue().Empty() || fForm->OpenFilesTimerObject()->isActive())) {
            // A real event loop: the window's idle check runs when it is about to block.
            QEventLoop loop;
            // Ends each round after about 20 ms; without it exec() could block for good once no
            // more events arrive.
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    std::u16string Path(const char* aName) const { return Utf8ToUtf16((fRoot / aName).string()); }

    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
    std::vector<std::u16string> fMessages;
};

TEST_F(MainWindowOpen, DejaVuSansThroughFileOpenShowsEveryGlyphInItsOrder) {
    std::vector<TFileDialogRequest> requests;
    SetFileDialogHook([&](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
        requests.push_back(aRequest);
        return Utf8ToUtf16(qm::testing::kDejaVuSansPath);
    });
    // Handled in full before the call returns, so no wait is needed before the checks.
    QTest::keyClick(fForm.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Title, u"Open file");
    EXPECT_EQ(requests[0].FilterIndex, 2);
    EXPECT_TRUE(requests[0].FileMustExist);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    EXPECT_EQ(fSettings.OpenDialogInitialDir, u"/usr/share/fonts/truetype/dejavu");

    TGlyphListView* rows = fForm->FontPanels().Items(0)->FrameFont()->GlyphListView();
    // The number belongs to the installed DejaVu Sans; a font release with other glyphs needs new
    // numbers here and in the status label below.
    ASSERT_EQ(rows->ItemCount(), 6253);
    EXPECT_EQ(app_test::RowText(*rows, 0), QStringLiteral("0\t.notdef"));
    EXPECT_EQ(Label(*fForm, "sbp3"), QStringLiteral("6253 glyphs"));
    EXPECT_TRUE(fForm->DocumentTabs()->tabText(0).contains(QStringLiteral("DejaVuSans")));
    EXPECT_TRUE(fMessages.empty());
    ASSERT_EQ(fSettings.Recents().Fonts().Count(), 1);
    EXPECT_EQ(fSettings.Recents().Fonts().Items(0)->FileName, Utf8ToUtf16(qm::testing::kDejaVuSansPath));
}

TEST_F(MainWindowOpen, TheQueueOpensFontsAndReportsTheFilesThatAreNone) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the queue reads the file.
    std::ofstream(fRoot / "picture.png") << "not a font";
    fForm->OpenQueue().Append(Path("picture.png"));
    fForm->OpenQueue().Append(Utf8ToUtf16(qm::testing::kDejaVuSansPath));
    WaitForQueue();
    EXPECT_EQ(fForm->FontPanels().Count(), 1);
    // The bad file comes first and must not stop the font behind it. It is reported in one
    // message, of which only the beginning is compared: rfind with position 0 gives 0 just when
    // the text starts with these words.
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(
        fMessages[0].rfind(u"Several files could not be identified as a font file. To import an image", 0),
        0u);
}

TEST_F(MainWindowOpen, AFailedOpenDropsTheRecentEntryAndOpensNothing) {
    const std::u16string broken = Path("broken.ttf");
    std::ofstream(fRoot / "broken.ttf") << "definitely not sfnt data";
    // The entry is put in by hand with the same file and index as the open below. The count
    // therefore starts at 1, and 0 afterwards proves a removal and not merely that nothing was
    // added.
    fSettings.Recents().Fonts().Force(broken, -1);
    fForm->OpenFontFile(broken, -1);
    EXPECT_EQ(fForm->FontPanels().Count(), 0);
    EXPECT_EQ(fSettings.Recents().Fonts().Count(), 0);
    EXPECT_EQ(fForm->DocumentTabs()->count(), 0);
}

TEST_F(MainWindowOpen, ACollectionOpensOneMemberByIndexOrEveryMember) {
    const std::string ttc = (fRoot / "pair.ttc").string();
    // The script is handed to the shell in double quotes, so its own strings use single quotes.
    // DejaVu Sans becomes member 0 and the bold face member 1.
    const std::string script = "from fontTools.ttLib import TTFont, TTCollection; c = TTCollection(); "
                               "c.fonts = [TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'), "
                               "TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf')]; c.save('" +
                               ttc + "')";
    ASSERT_EQ(std::system((std::string(QM_PYTHON) + " -c \"" + script + "\"").c_str()), 0);
    // The suffix ?1 picks a member, counted from 0, so only the bold face opens.
    fForm->OpenQueue().Append(Utf8ToUtf16(ttc) + u"?1");
    WaitForQueue();
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    EXPECT_EQ(fForm->FontPanels().Items(0)->FontManager()->FontIndex(), 1);
    ASSERT_EQ(fSettings.Recents().Fonts().Count(), 1);
    EXPECT_EQ(fSettings.Recents().Fonts().Items(0)->FontIndex, 1);

    fForm->OpenQueue().Append(Utf8ToUtf16(ttc));
    WaitForQueue();
    // The panel already open stays and both members are added, 1 + 2 = 3, although one of them is
    // open already.
    EXPECT_EQ(fForm->FontPanels().Count(), 3);
    // The latest entry stands at position 0, and -1 marks the file opened as a whole where the
    // first open had left a 1.
    EXPECT_EQ(fSettings.Recents().Fonts().Items(0)->FontIndex, -1);
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(MainWindowOpen, ARestartOpensTheFontsOfTheLastRunInTheirOrder) {
    const std::u16string bold = u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    fForm->OpenFontFile(bold, -1);
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    // Both settings are changed before the close, so that they hold while the first window shuts
    // down and when the second one starts.
    fSettings.OnStartupOpenFonts = true;
    fSettings.FactoryDefaults = false;
    // close() goes through the normal end of a run, which plain destruction would not show; the
    // panels must be gone while the form object still exists.
    fForm->close();
    EXPECT_EQ(fForm->FontPanels().Count(), 0);
    // The first form is destroyed before the second is created, so the two never exist side by
    // side.
    fForm.reset();

    fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
    fForm->show();
    // The fonts of the last run come back through the open queue, so they aren't there yet when
    // show() returns.
    WaitForQueue();
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    EXPECT_EQ(fForm->FontPanels().Items(0)->FontManager()->Filename(), bold);
    EXPECT_EQ(fForm->FontPanels().Items(1)->FontManager()->Filename(),
              Utf8ToUtf16(qm::testing::kDejaVuSansPath));
    EXPECT_TRUE(fMessages.empty());
}

// The project as it would be written, kept in memory. Comparing two such results tells whether
// anything that is stored in a project has changed.
std::vector<uint8_t> ProjectBytes(TTrueTypeFontManager& aManager) {
    TMemoryStream stream;
    aManager.FontContainer()->SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

// Names in the container's present order, so the list shows a sort as well as a lost or renamed
// glyph.
std::vector<std::u16string> GlyphNames(TTrueTypeFontManager& aManager) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < aManager.FontContainer()->Count(); ++i) {
        names.push_back(aManager.FontContainer()->Items(i)->Name());
    }
    return names;
}

TEST_F(MainWindowOpen, ASortedFontSavedAsAProjectReopensAsItWas) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TTrueTypeFontManager& manager = *fForm->FontPanels().Items(0)->FontManager();
    manager.SortGlyphs(TGlyphSortBy::gsbName);
    // The sort went straight to the manager, past the window's commands, so the window is told of
    // the change before the state of its actions is checked.
    fForm->RefreshUserInterface({TModelChange::mcAny});
    EXPECT_TRUE(fForm->Action(QStringLiteral("miFileSaveAll"))->isEnabled());
    // Bytes and names are taken after the sort and before the first save; everything later is
    // measured against these two.
    const std::vector<uint8_t> sorted = ProjectBytes(manager);
    const std::vector<std::u16string> sortedNames = GlyphNames(manager);

    // Save As with a name without extension: ".qmp" is added.
    std::vector<TFileDialogRequest> requests;
    SetFileDialogHook([&](const TFileDialogRequest& aRequest) -> std::optional<std::u16string> {
        requests.push_back(aRequest);
        return Path("x");
    });
    fForm->Action(QStringLiteral("miFileSaveProjectAs"))->trigger();
    ASSERT_EQ(requests.size(), 1u);
    // The suggestion is built from the font's own file: its name with the project extension, in
    // its own folder.
    EXPECT_EQ(requests[0].FileName, u"DejaVuSans.qmp");
    EXPECT_EQ(requests[0].InitialFolder, u"/usr/share/fonts/truetype/dejavu");
    ASSERT_TRUE(std::filesystem::exists(fRoot / "x.qmp"));
    // Save All goes from enabled to disabled, which shows that the save cleared the font's unsaved
    // state.
    EXPECT_FALSE(fForm->Action(QStringLiteral("miFileSaveAll"))->isEnabled());
    ASSERT_EQ(fSettings.Recents().Projects().Count(), 1);
    EXPECT_EQ(fSettings.Recents().Projects().Items(0)->FileName, Path("x.qmp"));

    // A second save asks no more: the project exists now.
    fForm->Action(QStringLiteral("miFileSaveProject"))->trigger();
    // The dialog hook is still in place, so a second question would have raised the count to 2.
    EXPECT_EQ(requests.size(), 1u);
    const std::vector<uint8_t> saved = ProjectBytes(manager);
    {
        // d counts the equal bytes from the start, so a failure prints the offset of the first
        // difference instead of two whole projects. If byte 12 is the first to differ, d stops at
        // 12.
        size_t d = 0;
        while (d < saved.size() && saved[d] == sorted[d]) {
            ++d;
        }
        EXPECT_EQ(d, saved.size()) << "saving changed the project";
    }

    // Closing asks nothing; reopening gives the same project.
    fForm->CloseActiveDocument();
    EXPECT_EQ(fForm->FontPanels().Count(), 0);
    // A project opens through the same call as a font file. The manager is then fetched again from
    // the new panel, as the earlier reference belongs to the closed one.
    fForm->OpenFontFile(Path("x.qmp"), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    // The glyphs come back in the saved order and the project stream byte for byte.
    TTrueTypeFontManager& reopened = *fForm->FontPanels().Items(0)->FontManager();
    // The names are compared before the bytes because a wrong order is far easier to read from
    // them.
    EXPECT_EQ(GlyphNames(reopened), sortedNames);
    EXPECT_EQ(ProjectBytes(reopened), sorted);
    EXPECT_TRUE(fMessages.empty());
}

} // namespace
} // namespace QM_UNITY_ID
