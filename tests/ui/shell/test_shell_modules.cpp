// The shell's modules: the look a theme mode chooses, the icon and indicator lists and the scales they
// step at, the shared rich-text style, the taskbar progress and jump list, and the desktop file's task.

#include "ui/shell/global_module.h"
#include "ui/shell/image_module.h"
#include "ui/shell/indicator_module.h"
#include "ui/shell/media_module.h"
#include "ui/shell/resource_module.h"
#include "ui/shell/taskbar.h"

#include "support/temp_folder.h"
#include "ui/shell/qt_test_application.h"

#include "foundation/application_settings.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QtGui/QFontDatabase>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include <fstream>
#include <sstream>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TEST(ShellThemes, ThemeModeChoosesTheLook) {
    const auto light = [] { return false; };
    const auto dark = [] { return true; };
    struct TCase {
        int32_t mode;
        bool desktopDark;
        std::u16string_view style;
        std::u16string_view dock;
    };
    // Mode 0 follows the desktop, while 1, 2 and 3 fix light, dark and classic. Modes 1 and 2 run
    // against the opposite desktop answer, so a look copied from the desktop would fail. Unknown
    // modes such as 7 and -1 fall back to light even on a dark desktop.
    const TCase cases[] = {
        {0, false, kStyleLight, kDockStyleLight},    {0, true, kStyleDark, kDockStyleDark},
        {1, true, kStyleLight, kDockStyleLight},     {2, false, kStyleDark, kDockStyleDark},
        {3, true, kStyleClassic, kDockStyleClassic}, {7, true, kStyleLight, kDockStyleLight},
        {-1, true, kStyleLight, kDockStyleLight},
    };
    for (const TCase& c : cases) {
        // The two lambdas have different types; wrapping one in std::function gives the
        // conditional a common type.
        const TThemeChoice choice = ChooseTheme(c.mode, c.desktopDark ? std::function<bool()>(dark) : light);
        EXPECT_EQ(choice.Style, c.style) << c.mode;
        EXPECT_EQ(choice.DockStyle, c.dock) << c.mode;
    }
    // The setting arrives in quotes and perhaps with a line break, and both must be tolerated.
    // Empty output counts as no preference for dark.
    EXPECT_TRUE(IsPreferDarkColorScheme("'prefer-dark'\n"));
    EXPECT_FALSE(IsPreferDarkColorScheme("'default'\n"));
    EXPECT_FALSE(IsPreferDarkColorScheme("'prefer-light'"));
    EXPECT_FALSE(IsPreferDarkColorScheme(""));
}

// The look a test chooses is the application's: it is put back for the tests that follow.
class ShellMedia : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        qm::testing::TTempHomeFolderTest::SetUp();
        qm::testing::TestApplication();
        // The name is kept rather than the pointer, because QApplication owns its style and
        // deletes it when another one is set.
        fStyle = QApplication::style()->name();
        fPalette = QApplication::palette();
    }
    void TearDown() override {
        // Style first, then palette: setting a style can reset the application's palette, which
        // would undo a palette restored earlier.
        QApplication::setStyle(QStyleFactory::create(fStyle));
        QApplication::setPalette(fPalette);
        qm::testing::TTempHomeFolderTest::TearDown();
    }

    QString fStyle;
    QPalette fPalette;
};

TEST_F(ShellMedia, DarkModeSetsFusionWithADarkPaletteAndTheDarkDockStyle) {
    qm::testing::TestApplication();
    TAppSettings settings;
    settings.ThemeMode = 2;
    ASSERT_TRUE(settings.SaveToFile());
    // Left at its defaults on purpose: the mode 2 expected below can only come from the file,
    // which the TdmMedia constructor reads.
    TAppSettings loaded;
    TMediaEnvironment environment;
    environment.CtrlKeyDown = [] { return false; };
    // The desktop says light, so a dark result comes from the stored mode.
    environment.DesktopPrefersDark = [] { return false; };
    TdmMedia media(loaded, environment);
    EXPECT_EQ(loaded.ThemeMode, 2);
    EXPECT_EQ(media.fDPStyle, kDockStyleDark);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // Lightness runs from 0 to 255; the bounds 80 here and 200 below leave room for the exact
    // shades to change.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    // Light again.
    loaded.ThemeMode = 1;
    // HandleThemes applies the current setting again on the same object, so a changed mode needs
    // no new TdmMedia.
    media.HandleThemes();
    EXPECT_EQ(media.fDPStyle, kDockStyleLight);
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
    // The logos, in their four sizes.
    ASSERT_EQ(media.icLogo.size(), 4u);
    const QSize sizes[] = {{200, 44}, {250, 55}, {300, 66}, {400, 86}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(media.icLogo[i].size(), sizes[i]);
    }
    EXPECT_FALSE(media.BannerWizardImage.isNull());
}

TEST_F(ShellMedia, CtrlAtStartAnsweredYesSkipsTheSettingsAndTheLook) {
    qm::testing::TestApplication();
    TAppSettings stored;
    stored.ThemeMode = 2;
    stored.Language = u"de";
    ASSERT_TRUE(stored.SaveToFile());
    std::u16string asked;
    // Both answers run against the one file saved above, with Yes first. If Yes wrote its defaults
    // back, the No pass would no longer find the language "de" and the dark mode.
    for (const TModalResult answer : {mrYes, mrNo}) {
        // The question is asked inside the TdmMedia constructor, so the hook has to be set before
        // it. It captures locals of this pass by reference and is removed as soon as the
        // constructor returns.
        SetShowMessageDialogHook(
            [&](std::u16string_view text, TMsgDlgType type, TMsgDlgButtons buttons, int32_t) {
                asked = std::u16string(text);
                EXPECT_EQ(type, TMsgDlgType::mtWarning);
                EXPECT_EQ(buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
                return answer;
            });
        TAppSettings settings;
        bool languagesLoaded = false;
        TMediaEnvironment environment;
        environment.CtrlKeyDown = [] { return true; };
        environment.DesktopPrefersDark = [] { return false; };
        environment.LoadLanguages = [&](TAppSettings&) { languagesLoaded = true; };
        TdmMedia media(settings, environment);
        SetShowMessageDialogHook({});
        EXPECT_EQ(asked,
                  u"Holding down the CTRL key on starting Quillmoor allows you to reset several settings "
                  u"like window and tool bar positions and recent file lists.\r\n\r\nDo you want to "
                  u"reset these settings?");
        // The languages are loaded after either answer; Yes skips the stored settings and the
        // theme, not this step.
        EXPECT_TRUE(languagesLoaded);
        if (answer == mrYes) {
            EXPECT_TRUE(settings.FactoryDefaults);
            EXPECT_EQ(settings.Language, u"");
            // No dock style was chosen, which shows that the theme step did not run.
            EXPECT_TRUE(media.fDPStyle.empty());
        } else {
            EXPECT_FALSE(settings.FactoryDefaults);
            EXPECT_EQ(settings.Language, u"de");
            EXPECT_EQ(media.fDPStyle, kDockStyleDark);
        }
    }
}

TEST(ShellImages, ScaledListsStepAtTheirScales) {
    qm::testing::TestApplication();
    const Tdm dm;
    struct TCase {
        int32_t scale;
        int32_t menu;
        int32_t toolbar;
        int32_t indicator;
    };
    // The values sit on both sides of each step. Icons grow at 125 and 175 percent, indicators at
    // 150 and 200, so at 150 the menu has 24, the toolbar 32 and the indicators 24, while at 149
    // the indicators are still 16. Above 200 nothing grows further.
    const TCase cases[] = {{100, 16, 24, 16}, {124, 16, 24, 16}, {125, 24, 32, 16}, {149, 24, 32, 16},
                           {150, 24, 32, 24}, {174, 24, 32, 24}, {175, 32, 48, 24}, {199, 32, 48, 24},
                           {200, 32, 48, 32}, {300, 32, 48, 32}};
    for (const TCase& c : cases) {
        // The flag picks the menu size when true and the toolbar size when false; the toolbar is
        // one list larger at each scale.
        EXPECT_EQ(dm.GetScaledIcons(c.scale, true).Size(), c.menu) << c.scale;
        EXPECT_EQ(dm.GetScaledIcons(c.scale, false).Size(), c.toolbar) << c.scale;
        EXPECT_EQ(dm.GetScaledIndicators(c.scale).Size(), c.indicator) << c.scale;
    }
    // 96 dpi is 100 percent, so 144 gives 144 * 100 / 96 = 150 and 120 gives 125.
    EXPECT_EQ(ScalePercentOfDpi(96), 100);
    EXPECT_EQ(ScalePercentOfDpi(144), 150);
    EXPECT_EQ(ScalePercentOfDpi(120), 125);
}

TEST(ShellImages, NoIconIsNull) {
    qm::testing::TestApplication();
    const Tdm dm;
    for (const TImageList* list : {&dm.ilIcons16, &dm.ilIcons24, &dm.ilIcons32, &dm.ilIcons48}) {
        // Each size must cover the whole TIconIndex range, so a new index needs its image in four
        // lists.
        ASSERT_EQ(list->Count(), static_cast<int32_t>(TIconIndex::iiCount));
        for (int32_t i = 0; i < list->Count(); ++i) {
            EXPECT_FALSE(list->Icon(i).isNull()) << list->Name().toStdString() << " " << i;
            // The pixmap is checked as well, because a QIcon made from a file name is not null
            // even when the file cannot be read.
            const QPixmap pixmap = list->Pixmap(i);
            EXPECT_FALSE(pixmap.isNull()) << list->Name().toStdString() << " " << i;
        }
    }
    const TDMFMX fmx;
    for (const TImageList* list :
         {&dm.ilIndicators16, &dm.ilIndicators24, &dm.ilIndicators32, &fmx.ilIndicators}) {
        ASSERT_EQ(list->Count(), kIndicatorCount);
        for (int32_t i = 0; i < list->Count(); ++i) {
            const QImage image = list->Pixmap(i).toImage();
            ASSERT_FALSE(image.isNull()) << list->Name().toStdString() << " " << i;
            // The blank ones are transparent; every other shows something.
            bool painted = false;
            // Both loops stop at the first pixel that is not fully transparent.
            for (int y = 0; y < image.height() && !painted; ++y) {
                for (int x = 0; x < image.width() && !painted; ++x) {
                    painted = qAlpha(image.pixel(x, y)) > 0;
                }
            }
            // Indexes 12 to 14 are blank in every list, 15 and 16 only in lists larger than 16.
            // Index 15, for example, must show something in ilIndicators16 and nothing in
            // ilIndicators24. Filling or clearing one of these images means changing this
            // condition too.
            const bool blank = (i >= 12 && i <= 14) || (list->Size() > 16 && (i == 15 || i == 16));
            EXPECT_EQ(painted, !blank) << list->Name().toStdString() << " " << i;
        }
    }
    // An index just outside either end gives a null icon and no exception, unlike the jump list's
    // GetItem.
    EXPECT_TRUE(dm.ilIcons16.Icon(-1).isNull());
    EXPECT_TRUE(dm.ilIcons16.Icon(dm.ilIcons16.Count()).isNull());
}

TEST(ShellResources, EveryTextStyleTakesTheMessageFontsFace) {
    qm::testing::TestApplication();
    const TResourceModule module;
    // The expected face is asked from the system at run time, so the test does not depend on the
    // fonts of one machine.
    const QString face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const TRichTextStyle& style : module.rvStyleGlobal.TextStyles) {
        EXPECT_EQ(style.FontName, face);
    }
    EXPECT_EQ(module.rvStyleGlobal.HoverColor, QColor(221, 105, 0));
    EXPECT_EQ(module.rvStyleGlobal.TextStyles[kRichTextHeading1].Size, 16);
    EXPECT_TRUE(module.rvStyleGlobal.TextStyles[kRichTextHeading1].Bold);
    EXPECT_TRUE(module.rvStyleGlobal.TextStyles[kRichTextLink].Underline);
}

TEST(ShellTaskbar, ProgressSendsItsValueOnlyInStatesThatShowOne) {
    // States and values go into one list, so their order is checked too: the state is sent before
    // its value.
    std::vector<std::string> sent;
    TTaskbarProgressSink sink;
    sink.SetState = [&](TProgressState state) { sent.push_back("state " + std::to_string(int(state))); };
    sink.SetValue = [&](int32_t position, int32_t maximum) {
        sent.push_back("value " + std::to_string(position) + "/" + std::to_string(maximum));
    };
    TTaskbarProgress progress(sink);
    progress.Progress(5, 10);
    progress.SetError();
    progress.SetState(TProgressState::pbsIndeterminate);
    progress.SetState(TProgressState::pbsNoProgress);
    // Progress(5, 10) sends state 2 and then 5/10. SetError sends state 3 with a full 100/100,
    // whatever the position was before. The indeterminate and the empty state send no value.
    EXPECT_EQ(sent, (std::vector<std::string>{"state 2", "value 5/10", "state 3", "value 100/100", "state 1",
                                              "state 0"}));
}

TEST(ShellTaskbar, JumpListCommitsOncePerOutermostBracket) {
    int commits = 0;
    TTaskBarJumpList list([&](const TTaskBarJumpList&) { ++commits; });
    EXPECT_TRUE(list.Supported());
    // Two brackets are open. The inner EndUpdate leaves one, so even the recent item added after
    // it waits, and the outer EndUpdate sends the three changes as one commit.
    list.BeginUpdate();
    list.BeginUpdate();
    list.SetShowRecent(true);
    list.AddSimpleTask(u"A", u"a", u"/a");
    list.EndUpdate();
    list.AddRecentItem(u"font.ufo");
    EXPECT_EQ(commits, 0);
    list.EndUpdate();
    EXPECT_EQ(commits, 1);
    // The same value again commits nothing.
    list.SetShowRecent(true);
    EXPECT_EQ(commits, 1);
    // Outside a bracket, a real change commits at once.
    list.SetShowFrequent(true);
    EXPECT_EQ(commits, 2);
    // Without a sink nothing is sent.
    TTaskBarJumpList inert;
    EXPECT_FALSE(inert.Supported());
    // The list still keeps its tasks without a sink; they are just not sent anywhere.
    inert.AddSimpleTask(u"A", u"a", u"/a");
    EXPECT_EQ(inert.Tasks().Count(), 1);
}

TEST(ShellTaskbar, CategoriesDumpAndRaiseOutsideTheirItems) {
    TTaskBarJumpList list;
    TJumpListCategory* fonts = list.Categories().AddCategory(u"Fonts");
    fonts->AddItem(u"Sans");
    fonts->AddItem(u"Serif");
    list.Categories().AddCategory(u"Empty");
    // A category gives a line with a plus sign, its items follow indented, and a category without
    // items still gets its own line.
    EXPECT_EQ(list.CategoryDumpLines(),
              (std::vector<std::u16string>{u"+ Fonts", u"  \u251C Sans", u"  \u251C Serif", u"+ Empty"}));
    try {
        // Two items make 0 and 1 valid, so 2 is the first index past the end, and the message has
        // to name it.
        fonts->GetItem(2);
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds 2");
    }
    EXPECT_THROW(list.Categories().GetItem(-1), EListError);
}

TEST(ShellTaskbar, GlobalModuleSetsTheIdentityTheTaskAndFollowsTheProgress) {
    std::vector<std::u16string> committedTasks;
    std::vector<TProgressState> states;
    TTaskbarProgressSink progressSink;
    progressSink.SetState = [&](TProgressState state) { states.push_back(state); };
    // The commit happens while TdmGlobal is being constructed, so the vectors it fills are
    // declared first. Tasks are appended at each commit, so the exact comparison below would also
    // notice a second commit carrying the same task.
    TdmGlobal global(progressSink, [&](const TTaskBarJumpList& list) {
        for (int32_t i = 0; i < list.Tasks().Count(); ++i) {
            committedTasks.push_back(list.Tasks().GetItem(i)->fTitle + u" " +
                                     list.Tasks().GetItem(i)->fArguments);
        }
        // Recent files must already be switched on when the list is committed.
        EXPECT_TRUE(list.ShowRecent());
    });
    // The process and the jump list must carry the same identity.
    EXPECT_EQ(GetCurrentProcessExplicitAppUserModelID(), u"Zantrel.Quillmoor.15");
    EXPECT_EQ(global.fJumpList->ApplicationId(), u"Zantrel.Quillmoor.15");
    EXPECT_EQ(committedTasks, (std::vector<std::u16string>{u"New project /newproject"}));
    const TJumpListItem* task = global.fJumpList->Tasks().GetItem(0);
    EXPECT_EQ(task->fDescription, u"Start a new Quillmoor project");
    EXPECT_EQ(task->fIconIndex, 0);
    EXPECT_TRUE(task->fIconLocation.empty());

    // The progress sink has no SetValue here, so reporting 40 must work without one.
    global.ProgressBegin(nullptr);
    global.ProgressChanged(nullptr, u"x", 40);
    global.ProgressStateChanged(nullptr, TApplicationProgressState::apsPause);
    global.ProgressStateChanged(nullptr, TApplicationProgressState::apsError);
    global.ProgressEnd(nullptr);
    // Ending the progress clears the state but leaves the last position.
    EXPECT_EQ(global.TaskbarProgress1.Position(), 40);
    // The states are checked from the end backwards, so what ProgressBegin and ProgressChanged
    // send is left open. The last three must be paused, error and none, one for each closing call.
    EXPECT_EQ(states.back(), TProgressState::pbsNoProgress);
    EXPECT_EQ(states[states.size() - 2], TProgressState::pbsError);
    EXPECT_EQ(states[states.size() - 3], TProgressState::pbsPaused);
}

TEST(ShellTaskbar, DesktopFileOffersTheNewProjectTask) {
    std::ifstream in(std::string(QM_TEST_DATA) + "/../../resources/quillmoor.desktop");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string desktop = text.str();
    // A desktop file offers an action only if its identifier is listed under Actions and has a
    // group of the same name.
    EXPECT_NE(desktop.find("Actions=NewProject;"), std::string::npos);
    // Matched as one piece, so the order of these lines counts. Name, comment and argument repeat
    // the task that the global module commits, so a change to one has to be made in the other.
    EXPECT_NE(desktop.find("[Desktop Action NewProject]\nName=New project\nComment=Start a new Quillmoor "
                           "project\nExec=quillmoor /newproject\n"),
              std::string::npos);
}

} // namespace
} // namespace QM_UNITY_ID
