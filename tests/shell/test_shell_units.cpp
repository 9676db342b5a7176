/*
 * Checks two services of the shell: the language manager with the translation files in the program
 * data folder, and the timer manager's start and stop through its unit initialiser. The first test
 * needs those files in place, the second needs the timer service to be stopped when it begins.
 */
#include "shell/language_manager.h"
#include "shell/timer_manager.h"

#include "foundation/system_utils.h"
#include "platform/shell_services.h"

#include <gtest/gtest.h>

#include <string>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

TEST(ShippedLanguageFiles, EnglishAndGermanCarryEveryButtonCaption) {
    TLanguageManager manager;
    manager.Load(TSystemUtils::ProgramDataFolder() + u"/localization");
    // The captions come back in this order, so index 0 below is Yes and index 11 is Close.
    const TMsgDlgButtons all = {TMsgDlgBtn::mbYes,      TMsgDlgBtn::mbNo,    TMsgDlgBtn::mbOK,
                                TMsgDlgBtn::mbCancel,   TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry,
                                TMsgDlgBtn::mbIgnore,   TMsgDlgBtn::mbAll,   TMsgDlgBtn::mbNoToAll,
                                TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp,  TMsgDlgBtn::mbClose};
    ASSERT_NE(manager.Translations().FindByLanguage(u"en"), nullptr);
    // Asserted, not just expected, because the pointer for German is used further down.
    ASSERT_NE(manager.Translations().FindByLanguage(u"de"), nullptr);
    ASSERT_TRUE(manager.TrySetLang(u"en", false));
    EXPECT_EQ(manager.GetCustomButtonCaptions(all),
              (TButtonCaptions{u"&Yes", u"&No", u"OK", u"Cancel", u"&Abort", u"&Retry", u"&Ignore", u"&All",
                               u"N&o to All", u"Yes to &All", u"&Help", u"&Close"}));
    // A regional tag is accepted and gives the captions of plain German.
    ASSERT_TRUE(manager.TrySetLang(u"de-AT", false));
    const TButtonCaptions german = manager.GetCustomButtonCaptions(all);
    ASSERT_EQ(german.size(), 12u);
    EXPECT_EQ(german[0], u"&Ja");
    EXPECT_EQ(german[11], u"&Schließen");
    // Every German caption comes from the file, none falls back to English.
    const TTranslation* file = manager.Translations().FindByLanguage(u"de");
    // One entry for each of the twelve buttons above; a new button needs its caption in the file
    // and a new count here.
    EXPECT_EQ(file->Count(), 12);
    EXPECT_DOUBLE_EQ(file->Progress(), 1.0);
}

TEST(ShellUnits, TheTimerManagerLivesBetweenInitialiseAndFinalise) {
    EXPECT_FALSE(TTimerManager::Running());
    TimerManagerUnitInitializer(TInitializerEvent::ieInitialize);
    EXPECT_TRUE(TTimerManager::Running());
    TimerManagerUnitInitializer(TInitializerEvent::ieFinalize);
    EXPECT_FALSE(TTimerManager::Running());
}

} // namespace
} // namespace QM_UNITY_ID
