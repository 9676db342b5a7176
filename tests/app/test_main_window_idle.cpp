// The main window between commands: a selection change waits for the event loop's idle and is shown
// once, the caption names the active document, and File > Open takes several files at once.

#include "app/main_form.h"

#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"
#include "ui/shell/qt_text.h"

#include "document/font_manager.h"
#include "foundation/application_settings.h"
#include "platform/dialog_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

constexpr char kDejaVuSerifPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// Fixture for what the main window does at idle and for its caption. SetUp lets the window settle
// before a test starts, and messages are answered with OK and kept in fMessages. Tests choose
// between processEvents, which handles events without waiting, and ProcessEventsUntilIdle, which
// lets the loop come to rest; the deferred menu update runs only in the second case.
class MainWindowIdle : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        // Both faces are needed, since one test opens the two together.
        if (!std::filesystem::exists(qm::testing::kDejaVuSansPath) ||
            !std::filesystem::exists(qm::testing::kDejaVuSansObliquePath)) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        // Start-up work that waits for idle is finished here and can't be counted in a test.
        qm::testing::ProcessEventsUntilIdle();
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
    QString Label(const char* aName) const {
        auto* label = fForm->findChild<QLabel*>(QString::fromLatin1(aName));
        // The marker tells a label that doesn't exist from one whose text is empty.
        return label != nullptr ? label->text() : QStringLiteral("<none>");
    }
    std::string Title() const { return fForm->windowTitle().toStdString(); }
    std::u16string Path(const char* aName) const { return Utf8ToUtf16((fRoot / aName).string()); }

    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
    std::vector<std::u16string> fMessages;
};

TEST_F(MainWindowIdle, ASelectionWaitsForTheLoopToBeIdleAndIsShownOnce) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TFrameFont& frame = *fForm->FontPanels().Items(0)->FrameFont();
    // Opening the font leaves updates of its own; they have to run before the count is taken as
    // the baseline.
    qm::testing::ProcessEventsUntilIdle();
    const int32_t before = fForm->MenuUpdateCount();
    // Two selections in a row must end in one update. The label then speaks of 4 items, the size
    // of the second selection, so the state is read at idle and not when the change was announced.
    frame.SelectRows({3, 4, 5});
    frame.SelectRows({3, 4, 5, 6});
    // Events handled without the loop ever waiting are no idle.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(fForm->MenuUpdateCount(), before);
    qm::testing::ProcessEventsUntilIdle();
    EXPECT_EQ(fForm->MenuUpdateCount(), before + 1);
    EXPECT_EQ(Label("sbp2"), QStringLiteral("4 items selected"));
    // Nothing is left for the next idle.
    qm::testing::ProcessEventsUntilIdle();
    EXPECT_EQ(fForm->MenuUpdateCount(), before + 1);
}

TEST_F(MainWindowIdle, TheCaptionNamesTheGlyphTheFontAndTheProjectFile) {
    const std::u16string sans = Utf8ToUtf16(qm::testing::kDejaVuSansPath);
    // No events are processed between the steps of this test, so each caption has to be right as
    // soon as the call returns; unlike the selection, it may not wait for idle.
    EXPECT_EQ(Title(), "Quillmoor");
    fForm->OpenFontFile(sans, -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TFrameFont& frame = *fForm->FontPanels().Items(0)->FrameFont();
    const std::string font = "Quillmoor - [DejaVu Sans Book - " + Utf16ToUtf8(sans) + "]";
    EXPECT_EQ(Title(), font);

    // Glyph 36 of DejaVu Sans is "A".
    fForm->OpenGlyphWindow(&frame, 36);
    EXPECT_EQ(Title(), "Quillmoor - [A - DejaVu Sans Book - " + Utf16ToUtf8(sans) + "]");
    // With just the font's tab and the glyph's tab open, one step leads back to the font.
    fForm->NextDocumentTab(false);
    EXPECT_EQ(Title(), font);

    // The chosen name is x, but the caption must show the file really written, x.qmp, in place of
    // the font's path.
    SetFileDialogHook([&](const TFileDialogRequest&) -> std::optional<std::u16string> { return Path("x"); });
    ASSERT_TRUE(fForm->SaveToProject(frame, true));
    EXPECT_EQ(Title(), "Quillmoor - [DejaVu Sans Book - " + Utf16ToUtf8(Path("x.qmp")) + "]");

    fForm->CloseFontPanels(false, true);
    EXPECT_EQ(Title(), "Quillmoor");
}

TEST_F(MainWindowIdle, FileOpenOpensEveryChosenFileInTheDialogsOrder) {
    const std::vector<std::u16string> chosen{Utf8ToUtf16(qm::testing::kDejaVuSansObliquePath),
                                             Utf8ToUtf16(qm::testing::kDejaVuSansPath)};
    std::vector<TFileDialogRequest> requests;
    // The hook is bound to this local object, so it lasts until the end of the test. Requests are
    // kept to prove that one dialog served both files.
    const TFileDialogFilesHookScope dialog([&](const TFileDialogRequest& aRequest) {
        requests.push_back(aRequest);
        return chosen;
    });
    // The key click is handled before the call returns, dialog and opening included, so the checks
    // follow without a wait.
    QTest::keyClick(fForm.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].AllowMultiSelect);
    EXPECT_TRUE(requests[0].FileMustExist);
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    // Only the start of the tab text is compared, which leaves room for anything shown after the
    // file name.
    EXPECT_TRUE(fForm->DocumentTabs()->tabText(0).startsWith(QStringLiteral("DejaVuSans-Oblique.ttf")));
    EXPECT_TRUE(fForm->DocumentTabs()->tabText(1).startsWith(QStringLiteral("DejaVuSans.ttf")));
    EXPECT_EQ(fSettings.OpenDialogInitialDir, u"/usr/share/fonts/truetype/dejavu");
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(MainWindowIdle, OpeningTenChosenFilesAsksFirstAndNoOpensNone) {
    std::vector<std::u16string> chosen;
    // Ten entries are the smallest number that brings the question. The same path serves for all
    // of them because none is to be opened.
    for (int i = 0; i < 10; ++i) {
        chosen.push_back(Utf8ToUtf16(qm::testing::kDejaVuSansPath));
    }
    const TFileDialogFilesHookScope dialog([&](const TFileDialogRequest&) { return chosen; });
    // Set after the form was created and still honoured, because the form works on this same
    // settings object.
    fSettings.WarnWhenOpening10OrMoreFonts = true;
    int32_t asked = 0;
    const TShowDialogHookScope answer([&](std::u16string_view, TDialogRequest&) {
        ++asked;
        return mrNo;
    });
    fForm->ShowOpenFontDialog();
    // One question for the whole choice, not one per file; No then drops all ten.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fForm->FontPanels().Count(), 0);
}

} // namespace
} // namespace QM_UNITY_ID
