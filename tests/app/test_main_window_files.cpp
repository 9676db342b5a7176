// The main window's file commands as a user meets them: the Reopen submenu over the recent lists, files
// dropped on the window (refused under a modal dialog), new fonts from the built-in templates, the
// desktop and web exports judged by OTS and fontTools, WOFF 2 fonts, backups on save and File > Close.

#include "app/main_form.h"
#include "app/overview_rows.h"

#include "support/python_oracle.h"
#include "support/system_font_paths.h"
#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "document/dialog_requests.h"
#include "document/font_manager.h"
#include "document/project.h"
#include "document/project_meta.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/kinds/view_states.h"
#include "foundation/application_settings.h"
#include "foundation/recent_files.h"
#include "platform/dialog_hooks.h"
#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "ui/glyphedit/glyph_window.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

// Kept as UTF-16, the form in which the window takes and returns file names; it is converted to
// UTF-8 for Python. SetUp looks for DejaVu Sans alone, so this second face is taken to be
// installed with it.
const std::u16string kDejaVuBold = u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Holds a real main window on a temporary home folder and replaces its dialogs by hooks. The
// message hook is set for every test and answers fAnswer; a test adds file or dialog hooks as it
// needs them, triggers menu actions, keys or drops, and then looks at the panels, the settings,
// the recorded messages and the files under fRoot.
class MainWindowFiles : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        if (!fs::exists(qm::testing::kDejaVuSansPath)) {
            // A skip leaves SetUp here and the test body does not run, but TearDown still does. It
            // must therefore cope with a form that was not created.
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        qm::testing::TestApplication();
        fSettings.FactoryDefaults = true;
        fForm = CreateZtForm<TMainFormQuillmoor>(fSettings);
        fForm->resize(1200, 800);
        fForm->show();
        QCoreApplication::processEvents();
        // fAnswer is read at the time of the question, so a test can change its reply between two
        // steps. The buttons are kept next to the text because one test checks which answers were
        // offered.
        SetShowMessageDialogHook(
            [this](std::u16string_view aText, TMsgDlgType, TMsgDlgButtons aButtons, int32_t) {
                fMessages.emplace_back(aText);
                fButtons.push_back(aButtons);
                return fAnswer;
            });
    }
    void TearDown() override {
        // The form goes while the message hook is still in place: destroying it with a modified
        // font asks a question, which then gets fAnswer instead of opening a box. The reset does
        // nothing if the test has destroyed the form already.
        fForm.reset();
        SetShowMessageDialogHook({});
        // These two are set by single tests, often with references to their locals, so they are
        // cleared here for the next test.
        SetFileDialogHook({});
        SetShowDialogHook({});
        qm::testing::TTempHomeFolderTest::TearDown();
    }
    void WaitForQueue() {
        QElapsedTimer clock;
        clock.start();
        // The queue is worked off by a timer, so the event loop has to run, here in slices of 20
        // ms. An empty queue is not enough, since the timer may still be active after the last
        // name was taken. After 20 seconds the wait simply ends and the caller's checks decide.
        while (clock.elapsed() < 20000 &&
               (!fForm->OpenQueue().Empty() || fForm->OpenFilesTimerObject()->isActive())) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    std::u16string Path(const fs::path& aName) const { return Utf8ToUtf16((fRoot / aName).string()); }
    // The visible captions of the Reopen submenu, separators as "-".
    QStringList ReopenCaptions() const {
        QStringList captions;
        for (QAction* action : fForm->ReopenMenu()->actions()) {
            // Slots without an entry stay in the menu as hidden actions, so they have to be passed
            // over.
            if (action->isVisible()) {
                captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
        }
        return captions;
    }
    // Slots are found by object name and count from 0: miReopenFont0 is the newest font,
    // miReopenProject0 the newest project. The result is null if no action bears the name.
    QAction* ReopenSlot(const char* aName) const {
        return fForm->ReopenMenu()->findChild<QAction*>(QString::fromLatin1(aName));
    }
    // Sends a drop of the files on the main window; true when the window took it.
    bool Drop(const std::vector<fs::path>& aFiles) {
        QMimeData data;
        QList<QUrl> urls;
        for (const fs::path& file : aFiles) {
            urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
        }
        data.setUrls(urls);
        const QPointF at(600, 400);
        // sendEvent delivers at once, so the MIME data on the stack lives long enough for both
        // events. Drop events start out ignored, which means that isAccepted is true only if the
        // window agreed to the enter as well as to the drop.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fForm.get(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fForm.get(), &drop);
        return enter.isAccepted() && drop.isAccepted();
    }

    // Stands before fForm, so the settings the form was built from are destroyed after it.
    TAppSettings fSettings;
    std::unique_ptr<TMainFormQuillmoor> fForm;
    std::vector<std::u16string> fMessages;
    std::vector<TMsgDlgButtons> fButtons;
    TModalResult fAnswer = mrOk;
};

TEST_F(MainWindowFiles, TheReopenMenuFollowsTheRecentListsAndOpensItsEntries) {
    // With nothing remembered, the command to clear the lists is the one visible entry, without a
    // separator.
    EXPECT_EQ(ReopenCaptions(), QStringList{QStringLiteral("Clear recent file lists")});

    const std::string ttc = (fRoot / "pair.ttc").string();
    // Builds a collection with DejaVu Sans as member 0 and the bold face as member 1.
    qm::testing::RunPythonScript("import sys\n"
                                 "from fontTools.ttLib import TTFont, TTCollection\n"
                                 "c = TTCollection()\n"
                                 "c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]\n"
                                 "c.save(sys.argv[3])\n",
                                 {qm::testing::kDejaVuSansPath, Utf16ToUtf8(kDejaVuBold), ttc});
    // Index 1 opens the bold member alone, while -1 in the next call asks for the whole file.
    fForm->OpenFontFile(Utf8ToUtf16(ttc), 1);
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    const QString sans = QString::fromStdString(qm::testing::kDejaVuSansPath);
    // The newest entry comes first. A member is shown as the path, a blank and its index; an entry
    // stored with -1 shows the path alone.
    EXPECT_EQ(ReopenCaptions(), (QStringList{QStringLiteral("Clear recent file lists"), QStringLiteral("-"),
                                             sans, QString::fromStdString(ttc) + QStringLiteral(" 1")}));

    // The second slot is the collection's member 1: it opens that member again, and moves to the top.
    ReopenSlot("miReopenFont1")->trigger();
    ASSERT_EQ(fForm->FontPanels().Count(), 3);
    EXPECT_EQ(fForm->FontPanels().Items(2)->FontManager()->FontIndex(), 1);
    // Caption 0 is the clear command and 1 the separator, so 2 is the newest font.
    EXPECT_EQ(ReopenCaptions()[2], QString::fromStdString(ttc) + QStringLiteral(" 1"));

    // The whole collection is listed under its plain name and reopens whole.
    fForm->OpenFontFile(Utf8ToUtf16(ttc), -1);
    // The whole collection brings two panels, 3 + 2 = 5, and reopening it below brings two more,
    // 7.
    ASSERT_EQ(fForm->FontPanels().Count(), 5);
    EXPECT_EQ(ReopenCaptions()[2], QString::fromStdString(ttc));
    ReopenSlot("miReopenFont0")->trigger();
    EXPECT_EQ(fForm->FontPanels().Count(), 7);
    fAnswer = mrNo;
    // Closes the four panels that came from the whole collection, 7 - 4 = 3. The check for a
    // single message further down also shows that none of these closes asked anything.
    for (int i = 0; i < 4; ++i) {
        fForm->CloseActiveFont();
    }
    ASSERT_EQ(fForm->FontPanels().Count(), 3);
    // Takes out the entry for the whole collection, which leaves the one for member 1 in slot 0
    // for the missing-file step. The list was changed behind the window's back, so the menu has to
    // be rebuilt by hand.
    fSettings.Recents().Fonts().Remove(Utf8ToUtf16(ttc), -1);
    fForm->UpdateReopenMenu();

    // A saved project is listed above the fonts.
    SetFileDialogHook(
        [&](const TFileDialogRequest&) -> std::optional<std::u16string> { return Path("p.qmp"); });
    fForm->Action(QStringLiteral("miFileSaveProjectAs"))->trigger();
    // The first four captions are the clear command, a separator, the project and another
    // separator that divides projects from fonts.
    EXPECT_EQ(ReopenCaptions().mid(0, 4),
              (QStringList{QStringLiteral("Clear recent file lists"), QStringLiteral("-"),
                           QString::fromStdString((fRoot / "p.qmp").string()), QStringLiteral("-")}));

    // An entry whose file is gone disappears when it is clicked, its error shown.
    fs::remove(ttc);
    ReopenSlot("miReopenFont0")->trigger();
    EXPECT_EQ(fForm->FontPanels().Count(), 3);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_NE(fMessages[0].find(u"pair.ttc"), std::u16string::npos);
    // Both the stored list and the menu have to lose the entry; looking at the menu alone would
    // miss a stale record in the settings.
    EXPECT_EQ(fSettings.Recents().Fonts().IndexOfFile(Utf8ToUtf16(ttc), 1), -1);
    EXPECT_FALSE(ReopenCaptions().contains(QString::fromStdString(ttc) + QStringLiteral(" 1")));

    // One command empties the project list and the font list together, so the menu is back to its
    // first state.
    fForm->Action(QStringLiteral("miFileReopenClear"))->trigger();
    EXPECT_EQ(ReopenCaptions(), QStringList{QStringLiteral("Clear recent file lists")});
}

TEST_F(MainWindowFiles, AFontThatFailsToLoadLeavesTheReopenMenuSilently) {
    const std::u16string broken = Path("broken.ttf");
    // The file exists but holds no font. Unlike a file that is gone, which reports an error, this
    // entry is to vanish without a message.
    std::ofstream(fRoot / "broken.ttf") << "definitely not sfnt data";
    // Force puts the entry on the list without opening the file, something a font that cannot be
    // loaded would not achieve by itself.
    fSettings.Recents().Fonts().Force(broken, -1);
    fForm->UpdateReopenMenu();
    ReopenSlot("miReopenFont0")->trigger();
    EXPECT_EQ(fForm->FontPanels().Count(), 0);
    EXPECT_TRUE(fMessages.empty());
    EXPECT_EQ(fSettings.Recents().Fonts().Count(), 0);
    EXPECT_EQ(ReopenCaptions(), QStringList{QStringLiteral("Clear recent file lists")});
}

TEST_F(MainWindowFiles, DroppedFilesAreQueuedInTheirOrderUnlessAModalDialogIsUp) {
    const fs::path sans = qm::testing::kDejaVuSansPath;
    {
        // The inner block ends the modal dialog before the drops that have to be accepted.
        QDialog modal(fForm.get());
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QCoreApplication::processEvents();
        // Makes sure that the dialog really counts as modal; otherwise the refusal below would
        // prove nothing.
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(Drop({sans}));
        EXPECT_TRUE(fForm->OpenQueue().Empty());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(Drop({fs::path(Utf16ToUtf8(kDejaVuBold)), sans}));
    // No event has been processed since the drop, so both names still wait in the queue. This
    // shows that a drop queues files and does not open them on the spot.
    EXPECT_EQ(fForm->OpenQueue().Count(), 2);
    WaitForQueue();
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    // The bold face was dropped first and has to sit in the first panel, although its name sorts
    // after that of the other file.
    EXPECT_EQ(fForm->FontPanels().Items(0)->FontManager()->Filename(), kDejaVuBold);
    EXPECT_EQ(fForm->FontPanels().Items(1)->FontManager()->Filename(), Utf8ToUtf16(sans.string()));

    // One dropped picture: the one-file text with the hint about images.
    std::ofstream(fRoot / "picture.png") << "png";
    EXPECT_TRUE(Drop({fRoot / "picture.png"}));
    WaitForQueue();
    // The two fonts before raised no message, so the picture's is the first one.
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0],
              u"The file could not be identified as a font file. To import an image, drag and drop "
              u"it onto a cell in the font overview panel or in a glyph panel.");
}

TEST_F(MainWindowFiles, TwelveDroppedFilesAskOnceAndTheAnswerCanSwitchTheQuestionOff) {
    fSettings.WarnWhenOpening10OrMoreFonts = true;
    std::vector<fs::path> files;
    for (int i = 0; i < 12; ++i) {
        // Twelve files pass the limit of ten, and none of them is a font. If they are let through,
        // they must end in the message for several unidentified files.
        files.push_back(fRoot / ("f" + std::to_string(i) + ".txt"));
        std::ofstream(files.back()) << "x";
    }
    std::vector<std::u16string> asked;
    TModalResult answer = mrNo;
    bool tick = false;
    // answer and tick are taken by reference, so one hook serves both rounds. The cast relies on
    // the class name compared just before it.
    SetShowDialogHook([&](std::u16string_view aClass, TDialogRequest& aRequest) {
        EXPECT_EQ(aClass, TWideWarningRequest::kDialogClass);
        auto& warning = static_cast<TWideWarningRequest&>(aRequest);
        asked.push_back(warning.Caption + u"|" + warning.Text);
        // The box says "show again", so a tick to stop the question is passed on as false.
        warning.ShowAgain = !tick;
        return answer;
    });
    ASSERT_TRUE(Drop(files));
    WaitForQueue();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"Confirm open fonts|You are about to open 12 files. Do you want to continue?");
    EXPECT_TRUE(fMessages.empty()) << "No opens nothing and reports nothing";
    EXPECT_TRUE(fSettings.WarnWhenOpening10OrMoreFonts);

    answer = mrYes;
    tick = true;
    // The same twelve files are dropped again. This question still appears, because the setting is
    // switched off by its answer and not before.
    ASSERT_TRUE(Drop(files));
    WaitForQueue();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(fSettings.WarnWhenOpening10OrMoreFonts);
    // Twelve failures are gathered into a single message.
    ASSERT_EQ(fMessages.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this is a starts-with
    // test that leaves the rest of the text open.
    EXPECT_EQ(fMessages[0].rfind(u"Several files could not be identified as a font file.", 0), 0u);
}

TEST_F(MainWindowFiles, NewFontsComeFromTheTemplatesAndAreNotRememberedAtClose) {
    int32_t subfamily = 3;
    const bool quadratic = false;
    // Stands in for the New Font dialog. It reads subfamily by reference, so changing that
    // variable later changes what the dialog returns: 3 gives the bold template.
    SetShowDialogHook([&](std::u16string_view aClass, TDialogRequest& aRequest) {
        EXPECT_EQ(aClass, TNewTrueTypeFontRequest::kDialogClass);
        auto& request = static_cast<TNewTrueTypeFontRequest&>(aRequest);
        request.FontSubfamily = subfamily;
        request.OutlineFormatQuadratic = quadratic;
        request.IncludeOutlines = true;
        request.GeneratedFontFamilyName = u"Untitled";
        return mrOk;
    });
    QTest::keyClick(fForm.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TTrueTypeFontManager& bold = *fForm->FontPanels().Items(0)->FontManager();
    // Named Font1.ttf, then after the family the dialog made up.
    EXPECT_EQ(fForm->TemplateCount(), 1);
    EXPECT_EQ(bold.Filename(), u"Untitled Bold.ttf");
    EXPECT_TRUE(fForm->FontPanels().Items(0)->FrameFont()->fIsTemplate);
    // The bold template, as fontTools counts its glyphs.
    const std::string templates = std::string(QM_TEST_DATA) + "/../../resources/templates/";
    const std::string count =
        qm::testing::RunPythonScript("import sys\nfrom fontTools.ttLib import TTFont\n"
                                     "print(len(TTFont(sys.argv[1]).getGlyphOrder()))\n",
                                     {templates + "UnicodeBold.ttf"});
    // Python's print ends the number with a line break, so one is added to our count as well.
    EXPECT_EQ(std::to_string(bold.FontContainer()->Count()) + "\n", count);
    EXPECT_TRUE(fMessages.empty());

    // The second template font of the run is Font2.ttf.
    ASSERT_NE(fForm->NewFontFromTemplate(QStringLiteral("UnicodeItalic.ttf"), 0, false), nullptr);
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    // This font came without the dialog and so has no family name to take over; it keeps the
    // numbered name, with the count raised from 1 to 2.
    EXPECT_EQ(fForm->FontPanels().Items(1)->FontManager()->Filename(), u"Font2.ttf");
    EXPECT_EQ(fForm->DocumentTabs()->count(), 2);
    // A template that is not there is reported.
    EXPECT_EQ(fForm->NewFontFromTemplate(QStringLiteral("Missing.ttf"), 1, true), nullptr);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], u"The specified file cannot be identified as a font file.");
    // The failed template must not use up a number: the count stays at 2.
    EXPECT_EQ(fForm->TemplateCount(), 2);
    // Another style number makes nothing.
    subfamily = 5;
    fForm->Action(QStringLiteral("miFileNewProject"))->trigger();
    // Style 5 matches no template, so the accepted dialog adds no panel.
    EXPECT_EQ(fForm->FontPanels().Count(), 2);

    // A real font between them is the only one remembered.
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    fAnswer = mrNo;
    EXPECT_TRUE(fForm->CloseFontPanels(true, false));
    // Three fonts were open, two of them from templates. The string holds one path, since the
    // template fonts are left out.
    EXPECT_EQ(fSettings.FilesFromLastTime2, Utf8ToUtf16(qm::testing::kDejaVuSansPath));
}

// The oracle: the font's glyph order and best cmap as fontTools reads them, one line each. The cmap
// leaves out the control codes below U+0020, which a desktop export maps to .null and nonmarkingreturn
// as TrueType fonts do.
constexpr char kGlyphOrderAndCmap[] =
    "import sys\n"
    "from fontTools.ttLib import TTFont\n"
    "f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))\n"
    "print(' '.join(f.getGlyphOrder()))\n"
    "print(' '.join('%X=%s' % kv for kv in sorted(f.getBestCmap().items()) if kv[0] >= 0x20))\n";

// A single font ignores the member number, so the default of -1 suits it; a collection needs a
// real index. A good run gives two lines, glyph order and then cmap, which is why callers check
// for a size of 2.
std::vector<std::string> GlyphOrderAndCmap(const std::string& aFile, int aMember = -1) {
    return qm::testing::OracleOutputLines(
        qm::testing::RunPythonScript(kGlyphOrderAndCmap, {aFile, std::to_string(aMember)}));
}

// "" when the two blank-separated lists agree, else their lengths and the first word that differs.
std::string FirstDifference(const std::string& aLeft, const std::string& aRight) {
    // Empty parts are kept, so a doubled blank or an empty name shows up as a difference instead
    // of shifting the words.
    const QStringList left = QString::fromStdString(aLeft).split(QLatin1Char(' '));
    const QStringList right = QString::fromStdString(aRight).split(QLatin1Char(' '));
    // Runs to the end of the longer list, with <end> standing in for the shorter one, so a list
    // that merely stops early is reported too.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const QString a = i < left.size() ? left[i] : QStringLiteral("<end>");
        const QString b = i < right.size() ? right[i] : QStringLiteral("<end>");
        if (a != b) {
            // For "a b" and "a c" this gives "2 vs 2 words, at 1: b vs c". The two words are
            // filled in by one call, so a percent sign in a glyph name is not taken for a place
            // marker.
            return QStringLiteral("%1 vs %2 words, at %3: %4 vs %5")
                .arg(left.size())
                .arg(right.size())
                .arg(i)
                .arg(a, b)
                .toStdString();
        }
    }
    return {};
}

std::string RowNames(TGlyphListView& aRows) {
    std::string names;
    for (int row = 0; row < aRows.ItemCount(); ++row) {
        const QString text = app_test::RowText(aRows, row);
        // A row's text holds the glyph name after its first tab. Without a tab indexOf gives -1,
        // the start becomes 0 and the whole text is taken. Blanks between the names match the line
        // that the Python script prints.
        names += (row > 0 ? " " : "") + text.mid(text.indexOf(QLatin1Char('\t')) + 1).toStdString();
    }
    return names;
}

TEST_F(MainWindowFiles, DejaVuSansOpensInFontToolsGlyphOrderAndExportsAsOTSAndFontToolsAccept) {
    // Answers the Open dialog of the menu command, so the font takes the same way in as a user's
    // choice.
    SetFileDialogHook([&](const TFileDialogRequest&) -> std::optional<std::u16string> {
        return Utf8ToUtf16(qm::testing::kDejaVuSansPath);
    });
    fForm->Action(QStringLiteral("miFileOpenFont"))->trigger();
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    const std::vector<std::string> original = GlyphOrderAndCmap(qm::testing::kDejaVuSansPath);
    ASSERT_EQ(original.size(), 2u);
    TGlyphListView& rows = *fForm->FontPanels().Items(0)->FrameFont()->GlyphListView();
    // Fixes the glyph count first. The test is thereby tied to a DejaVu Sans with 6253 glyphs, and
    // another build of the font stops here.
    ASSERT_EQ(rows.ItemCount(), 6253);
    EXPECT_EQ(FirstDifference(RowNames(rows), original[0]), "");

    // The export path is preset: Export Desktop Font asks nothing.
    TTrueTypeFontManager& manager = *fForm->FontPanels().Items(0)->FontManager();
    fs::create_directories(fRoot / "out");
    manager.Project()->ExportSettings().WriteString(u"options.ttf", u"path", Path("out"));
    // With the glyph names in post, fontTools reads the names the list shows; every glyph goes out, also
    // those that only the MATH table uses.
    manager.Project()->ExportSettings().WriteString(u"options.ttf", u"psnames", u"2");
    fSettings.FontExportExcludeUnusedGlyphs = false;
    std::vector<int32_t> styles;
    TModalResult settingsAnswer = mrCancel;
    // Records which page of the settings dialog was asked for, 0 for desktop and 1 for web. With
    // settingsAnswer at mrCancel the export must stop there; the variable is switched to mrOk
    // later for the same hook.
    SetShowDialogHook([&](std::u16string_view aClass, TDialogRequest& aRequest) {
        EXPECT_EQ(aClass, TExportSettingsRequest::kDialogClass);
        auto& request = static_cast<TExportSettingsRequest&>(aRequest);
        EXPECT_EQ(request.FontManager, &manager);
        styles.push_back(request.Style);
        return settingsAnswer;
    });
    QTest::keyClick(fForm.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // An empty list means that the dialog was not requested, as the folder was preset.
    EXPECT_TRUE(styles.empty());
    const std::set<std::string> written = qm::testing::NamesInFolder(fRoot / "out");
    ASSERT_EQ(written.size(), 1u);
    const std::string exported = (fRoot / "out" / *written.begin()).string();
    EXPECT_EQ(std::system(("ots-sanitize '" + exported + "' > /dev/null").c_str()), 0) << exported;
    const std::vector<std::string> result = GlyphOrderAndCmap(exported);
    ASSERT_EQ(result.size(), 2u);
    // The export has to keep the order and the names shown in the list, and its cmap has to agree
    // with the original file from U+0020 upwards.
    EXPECT_EQ(FirstDifference(result[0], RowNames(rows)), "");
    EXPECT_EQ(FirstDifference(result[1], original[1]), "");
    EXPECT_TRUE(fMessages.empty());

    // Export As always shows the desktop page first; its Cancel writes nothing.
    fs::remove(exported);
    fForm->Action(QStringLiteral("miFileExportAsTTF"))->trigger();
    EXPECT_EQ(styles, std::vector<int32_t>{0});
    EXPECT_TRUE(qm::testing::NamesInFolder(fRoot / "out").empty());
    // The web export has no folder yet: the web page comes first.
    fForm->Action(QStringLiteral("miFileExportWoff"))->trigger();
    // The list now reads desktop, then web. The answer is still Cancel, so this command writes
    // nothing either.
    EXPECT_EQ(styles, (std::vector<int32_t>{0, 1}));
    // Its OK goes on to write the web fonts where the settings now say.
    settingsAnswer = mrOk;
    // The web options have a section of their own; the desktop path and glyph name setting above
    // do not serve them. Without the names in the font, fontTools could not give back those of the
    // list.
    manager.Project()->ExportSettings().WriteString(u"options.woff", u"path", Path("out"));
    manager.Project()->ExportSettings().WriteString(u"options.woff", u"psnames", u"2");
    fForm->Action(QStringLiteral("miFileExportAsWOFF"))->trigger();
    EXPECT_EQ(styles, (std::vector<int32_t>{0, 1, 1}));
    const std::set<std::string> web = qm::testing::NamesInFolder(fRoot / "out");
    // Checked first, because the loop below would pass without doing anything on an empty folder.
    ASSERT_FALSE(web.empty());
    // fontTools reads each web font with the glyphs of the list.
    for (const std::string& name : web) {
        const std::vector<std::string> read = GlyphOrderAndCmap((fRoot / "out" / name).string());
        ASSERT_EQ(read.size(), 2u) << name;
        EXPECT_EQ(FirstDifference(read[0], RowNames(rows)), "") << name;
    }
}

TEST_F(MainWindowFiles, OpenInstalledFontOpensTheChosenFontsInListOrder) {
    const std::string ttc = (fRoot / "pair.ttc").string();
    qm::testing::RunPythonScript("import sys\n"
                                 "from fontTools.ttLib import TTFont, TTCollection\n"
                                 "c = TTCollection()\n"
                                 "c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]\n"
                                 "c.save(sys.argv[3])\n",
                                 {qm::testing::kDejaVuSansPath, Utf16ToUtf8(kDejaVuBold), ttc});
    SetShowDialogHook([&](std::u16string_view aClass, TDialogRequest& aRequest) {
        EXPECT_EQ(aClass, TInstalledFontsRequest::kDialogClass);
        // The cast relies on the class name just compared. A chosen font is a file name with a
        // member index, and -1 stands for a file opened as a whole.
        auto& request = static_cast<TInstalledFontsRequest&>(aRequest);
        request.ChosenFonts = {{Utf8ToUtf16(ttc), 1}, {kDejaVuBold, -1}};
        return mrOk;
    });
    QTest::keyClick(fForm.get(), Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    // The collection's member was chosen first and has to be in the first panel; its index 1 shows
    // that member 0 was not opened in its place.
    EXPECT_EQ(fForm->FontPanels().Items(0)->FontManager()->FontIndex(), 1);
    EXPECT_EQ(fForm->FontPanels().Items(1)->FontManager()->Filename(), kDejaVuBold);
    EXPECT_TRUE(fMessages.empty());
}

// Turns the font's project state into bytes, so that two states can be compared as a whole instead
// of property by property. The comparison counts on equal states giving equal bytes.
std::vector<uint8_t> ProjectStreamBytes(TTrueTypeFontManager& aManager) {
    TMemoryStream stream;
    aManager.FontContainer()->SaveToProjectStreamEx(stream);
    return stream.ToBytes();
}

TEST_F(MainWindowFiles, ASavedProjectClosesWithoutAQuestionAndReopensFromTheMenuAsItWas) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TTrueTypeFontManager& manager = *fForm->FontPanels().Items(0)->FontManager();
    // Sorting gives the project something the font file does not hold. Had the reopening gone back
    // to the TTF, the order and with it the bytes would differ.
    manager.SortGlyphs(TGlyphSortBy::gsbName);
    const std::vector<uint8_t> sorted = ProjectStreamBytes(manager);
    SetFileDialogHook([&](const TFileDialogRequest&) -> std::optional<std::u16string> { return Path("x"); });
    fForm->Action(QStringLiteral("miFileSaveProjectAs"))->trigger();
    // The dialog returned the name "x", so saving has to add the extension itself.
    ASSERT_TRUE(fs::exists(fRoot / "x.qmp"));

    fForm->Action(QStringLiteral("miFileClose"))->trigger();
    EXPECT_EQ(fForm->FontPanels().Count(), 0);
    EXPECT_TRUE(fMessages.empty()) << "a saved project closes without a question";
    ReopenSlot("miReopenProject0")->trigger();
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    // Compares against the bytes taken before the save, so a loss in writing or in reading shows
    // up here.
    EXPECT_TRUE(ProjectStreamBytes(*fForm->FontPanels().Items(0)->FontManager()) == sorted);
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(MainWindowFiles, AFontToolsWoff2OpensWithEveryGlyph) {
    const std::string woff2 = (fRoot / "DejaVuSans.woff2").string();
    // Has fontTools write the WOFF 2 file, so the reader is tested on another program's output.
    // Python needs its Brotli module for this.
    qm::testing::RunPythonScript("import sys\nfrom fontTools.ttLib import TTFont\n"
                                 "f = TTFont(sys.argv[1])\nf.flavor = 'woff2'\nf.save(sys.argv[2])\n",
                                 {qm::testing::kDejaVuSansPath, woff2});
    // Goes in through the queue, as a dropped file does, and is opened by the timer while
    // WaitForQueue runs.
    fForm->OpenQueue().Append(Utf8ToUtf16(woff2));
    WaitForQueue();
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TGlyphListView& rows = *fForm->FontPanels().Items(0)->FrameFont()->GlyphListView();
    // The expected order is read from the WOFF 2 file itself and not from the TTF it was made
    // from.
    EXPECT_EQ(FirstDifference(RowNames(rows), GlyphOrderAndCmap(woff2)[0]), "");
    EXPECT_TRUE(fMessages.empty());
}

TEST_F(MainWindowFiles, SavingAnExistingProjectMakesABackupOnlyWhenTheSettingSaysSo) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    TFrameFont& frame = *fForm->FontPanels().Items(0)->FrameFont();
    SetFileDialogHook(
        [&](const TFileDialogRequest&) -> std::optional<std::u16string> { return Path("x.qmp"); });
    // The first save creates the project and takes its name from the hook. The saves in the loop
    // then meet an existing file.
    ASSERT_TRUE(fForm->SaveToProject(frame, false));
    // The order matters: a backup left by a run with true would still be there when false is
    // checked.
    for (const bool backup : {false, true}) {
        fSettings.AlwaysCreateBackupCopy = backup;
        SetFileDialogHook([&](const TFileDialogRequest&) -> std::optional<std::u16string> {
            // The project knows its file by now, so a request for a name is itself the failure.
            ADD_FAILURE() << "a saved project asks no name";
            return std::nullopt;
        });
        ASSERT_TRUE(fForm->SaveToProject(frame, false));
        EXPECT_EQ(fs::exists(fRoot / "x.bck"), backup);
    }
}

TEST_F(MainWindowFiles, TheExportFolderIsTheFilesOwnOrElseTheLastSaveFolder) {
    // "gone" is deliberately not created. The font files do not exist in either folder, so it is
    // the folder that decides.
    fs::create_directories(fRoot / "fonts");
    fSettings.SaveDialogInitialDirNew = Path("last");
    // A font in an existing folder exports there. One in a missing folder, or one like Font1.ttf
    // that has no folder, falls back to the last save folder, which is returned even though it was
    // not created here.
    const struct {
        std::u16string FileName;
        std::u16string Folder;
    } cases[] = {
        {Path("fonts/A.ttf"), Path("fonts")},
        {Path("gone/A.ttf"), Path("last")},
        {u"Font1.ttf", Path("last")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fForm->GetExportFolder(c.FileName), c.Folder) << Utf16ToUtf8(c.FileName);
    }
}

TEST_F(MainWindowFiles, FileCloseClosesTheActiveFontWithItsGlyphWindows) {
    fForm->OpenFontFile(kDejaVuBold, -1);
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 2);
    fForm->OpenGlyphWindow(fForm->FontPanels().Items(1)->FrameFont(), 36);
    // Two font tabs and the new glyph tab make three.
    ASSERT_EQ(fForm->DocumentTabs()->count(), 3);
    // The glyph window has to be the active one, so that Close is given from there and must find
    // the font that it belongs to.
    ASSERT_TRUE(fForm->ActiveFormInfo().IsGlyph());
    fForm->Action(QStringLiteral("miFileClose"))->trigger();
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    // The font and its glyph window go together, 3 - 2 = 1 tab, which leaves the bold font that
    // was opened first.
    EXPECT_EQ(fForm->DocumentTabs()->count(), 1);
    EXPECT_EQ(fForm->FontPanels().Items(0)->FontManager()->Filename(), kDejaVuBold);
}

TEST_F(MainWindowFiles, DestroyingTheWindowAsksOnlyYesOrNoForAModifiedFont) {
    fForm->OpenFontFile(Utf8ToUtf16(qm::testing::kDejaVuSansPath), -1);
    ASSERT_EQ(fForm->FontPanels().Count(), 1);
    // Sorting marks the font as modified, without which the window would close with no question.
    fForm->FontPanels().Items(0)->FontManager()->SortGlyphs(TGlyphSortBy::gsbName);
    fAnswer = mrNo;
    // Destroyed inside the test, while the message hook still records, so the question can be
    // examined below.
    fForm.reset();
    ASSERT_EQ(fButtons.size(), 1u);
    EXPECT_TRUE(fButtons[0].Contains(TMsgDlgBtn::mbYes));
    EXPECT_TRUE(fButtons[0].Contains(TMsgDlgBtn::mbNo));
    // A window that is already being destroyed cannot be kept open, so Cancel must not be offered.
    EXPECT_FALSE(fButtons[0].Contains(TMsgDlgBtn::mbCancel));
    // The global pointer to the main window has to be cleared along with the window, or later code
    // would reach a dead object.
    EXPECT_EQ(MainFormQuillmoor, nullptr);
}

TEST_F(MainWindowFiles, TheFileMenuHoldsTheNewReopenAndExportCommandsInTheirPlaces) {
    // Found by object name, so a changed caption does not hide the menu from the test.
    auto* file = fForm->menuBar()->findChild<QMenu*>(QStringLiteral("miFile"));
    ASSERT_NE(file, nullptr);
    QStringList captions;
    for (QAction* action : file->actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    // Joined into one string, so that order, separators and the & of the shortcut letters are
    // compared in one go, and a failure shows the whole menu.
    EXPECT_EQ(
        captions.join(QLatin1Char('|')),
        QStringLiteral("&New...|&Open...|Open &Installed Font...|&Reopen|&Close|Close A&ll|&Save Project|"
                       "Save Project &As...|Save A&ll|-|&Export Font|Export Font A&s|Export All Fonts|"
                       "Export Se&ttings...|-|&Print...|-|E&xit"));
    // The exports wait for a font.
    EXPECT_FALSE(fForm->Action(QStringLiteral("miFileExportTTF"))->isEnabled());
    EXPECT_FALSE(fForm->Action(QStringLiteral("miFileExportAllFontsWoff"))->isEnabled());
    // The same commands are checked again with a font open, which shows that it is the font that
    // enables them.
    ASSERT_NE(fForm->NewFontFromTemplate(QStringLiteral("UnicodeRegular.ttf"), 1, true), nullptr);
    EXPECT_TRUE(fForm->Action(QStringLiteral("miFileExportTTF"))->isEnabled());
    EXPECT_TRUE(fForm->Action(QStringLiteral("miFileExportAllFontsWoff"))->isEnabled());
    EXPECT_TRUE(fForm->Action(QStringLiteral("miFileNewProject"))->isEnabled());
}

} // namespace
} // namespace QM_UNITY_ID
