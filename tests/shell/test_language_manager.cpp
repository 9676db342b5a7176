/*
 * Follows a text from its snippet record through the chosen language file, then the English file,
 * to the built-in text, and checks what surrounds that lookup: plural forms, formatting, button
 * captions, marker mode, listeners and the collector. The fixture writes a small set of language
 * files and loads them into one manager; the free functions such as SnippetText answer from that
 * manager without being handed it. A language takes effect through TrySetLang, either at once or
 * later on the main thread. The last tests cover the user's locale, default dialog buttons and new
 * XML documents.
 */
#include "shell/language_manager.h"
#include "shell/user_locale.h"
#include "shell/xml_document.h"

#include "platform/shell_services.h"
#include "platform/snippets.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

// The built-in text differs from the "Undo!" of the English file, so a result shows which of the
// two it came from.
constexpr TSnippetRec kUndo{u"GlobalText.Undo", u"Undo"};
// Present in the "en" and "pt" files but not in "de" or "pt-BR", which makes the fallback visible.
constexpr TSnippetRec kOnlyEnglish{u"GlobalText.Redo", u"Redo"};
// In none of the files, so the built-in text is the last resort.
constexpr TSnippetRec kNowhere{u"GlobalText.Nowhere", u"Open %s"};
// The German file has "%d" where a text is passed, and the English file has no entry.
constexpr TSnippetRec kBadPlaceholders{u"GlobalText.Bad", u"Open %s"};
constexpr TNumberSnippetRec kAxes{u"FontPropertiesAxesNumber", u"%d Axis", u"%d Axes"};
// The blank in the name becomes a dot in the file key, "Masters.Number".
constexpr TNumberSnippetRec kMasters{u"Masters Number", u"%d Master", u"%d Masters"};

// Changes one environment variable for the length of a scope and restores it afterwards. The
// environment belongs to the whole process, so no other thread should read it meanwhile.
class ScopedEnv {
public:
    ScopedEnv(const char* aName, const char* aValue) : fName(aName) {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(aName)) {
            fOld = old;
            fHad = true;
        }
        // A null value removes the variable while "" sets it empty; the locale cases need both.
        if (aValue != nullptr) {
            ::setenv(aName, aValue, 1);
        } else {
            ::unsetenv(aName);
        }
    }
    ~ScopedEnv() {
        if (fHad) {
            ::setenv(fName, fOld.c_str(), 1);
        } else {
            ::unsetenv(fName);
        }
    }

private:
    // Keeps the pointer, not a copy, so the name must outlive the object. The tests pass literals.
    const char* fName;
    std::string fOld;
    // Tells a variable that was set but empty from one that was not set, which fOld alone could
    // not.
    bool fHad = false;
};

class LanguageManagerTest : public TTempFolderTest {
protected:
    void SetUp() override {
        // Goes first, since Write needs the temporary folder.
        TTempFolderTest::SetUp();
        Write("lang.en", "_meta.locale = \"en\";\n_meta.language = \"English\";\n"
                         "Snippets.GlobalText.Undo = \"Undo!\";\n"
                         "Snippets.GlobalText.Redo = \"Redo (English file)\";\n"
                         "Snippets.GlobalMsgDlgYes = \"&Yes\";\n");
        // Under form2a index 0 is for a count of 1 and index 1 for all others. "Masters.Number"
        // has just Forms[0], so its plural has to come from elsewhere.
        Write("lang.de",
              "_meta.locale = \"de\";\n_meta.language = \"Deutsch\";\n_meta.pluralforms = \"form2a\";\n"
              "Snippets.GlobalText.Undo = \"Rückgängig\";\n"
              "Snippets.GlobalText.Bad = \"Öffnen %d\";\n"
              "Snippets.GlobalMsgDlgYes = \"&Ja\";\n"
              "Snippets.GlobalMsgDlgCancel = \"Abbrechen\";\n"
              "NumberSnippets.FontPropertiesAxesNumber.Forms[0] = \"%d Achse\";\n"
              "NumberSnippets.FontPropertiesAxesNumber.Forms[1] = \"%d Achsen\";\n"
              "NumberSnippets.Masters.Number.Forms[0] = \"%d Master\";\n");
        Write("lang.pt", "_meta.locale = \"pt\";\nSnippets.GlobalText.Redo = \"Refazer\";\n");
        // Lacks "Redo" although "lang.pt" has it, to show that a country file does not fall back
        // to its language's file.
        Write("lang.ptbr", "_meta.locale = \"pt-BR\";\nSnippets.GlobalText.Undo = \"Desfazer\";\n");
        Write("lang.ar", "_meta.locale = \"ar\";\n");
        Write("lang.marker", "_meta.locale = \"[--]\";\n");
        // Loading does not choose a language; the built-in texts stay in use until TrySetLang.
        fManager.Load(Utf8ToUtf16(fRoot.string()));
    }
    void Write(const std::string& aName, const std::string& aBytes) {
        std::ofstream(fRoot / aName, std::ios::binary) << aBytes;
    }

    TLanguageManager fManager;
};

TEST_F(LanguageManagerTest, LookupFallsBackToTheEnglishFileThenTheBuiltInText) {
    // Until a language is chosen, the built-in texts.
    EXPECT_EQ(SnippetText(kUndo), u"Undo");
    // With false as second argument the change is complete when the call returns.
    ASSERT_TRUE(fManager.TrySetLang(u"en", false));
    EXPECT_EQ(SnippetText(kUndo), u"Undo!");
    ASSERT_TRUE(fManager.TrySetLang(u"de", false));
    EXPECT_EQ(fManager.Lang(), u"de");
    EXPECT_EQ(SnippetText(kUndo), u"Rückgängig");
    EXPECT_EQ(SnippetText(kOnlyEnglish), u"Redo (English file)");
    EXPECT_EQ(SnippetText(kNowhere), u"Open %s");
    EXPECT_EQ(fManager.GetSnippet(u"GlobalText", u"Undo"), u"Rückgängig");
    // No file has this key and GetSnippet receives no built-in text, so the name itself comes
    // back.
    EXPECT_EQ(fManager.GetSnippet(u"GlobalText", u"Paste"), u"Paste");
    // A country file lacking a key falls back to English, not to its language's file.
    ASSERT_TRUE(fManager.TrySetLang(u"pt-BR", false));
    EXPECT_EQ(SnippetText(kUndo), u"Desfazer");
    EXPECT_EQ(SnippetText(kOnlyEnglish), u"Redo (English file)");
    // An unknown code keeps the language.
    EXPECT_FALSE(fManager.TrySetLang(u"xx", false));
    EXPECT_EQ(fManager.Lang(), u"pt-BR");
}

TEST_F(LanguageManagerTest, NumberSnippetsFollowThePluralRuleOfTheFileHoldingThem) {
    EXPECT_EQ(FormatNumberSnippetCount(kAxes, 1), u"1 Axis");
    // Without a chosen language the built-in English pair applies, where 0 takes the plural.
    EXPECT_EQ(FormatNumberSnippetCount(kAxes, 0), u"0 Axes");
    ASSERT_TRUE(fManager.TrySetLang(u"de", false));
    EXPECT_EQ(FormatNumberSnippetCount(kAxes, 1), u"1 Achse");
    EXPECT_EQ(FormatNumberSnippetCount(kAxes, 7), u"7 Achsen");
    // Blanks of the key become "."; the rule's index 1 lies beyond the one form present: English.
    EXPECT_EQ(FormatNumberSnippetCount(kMasters, 1), u"1 Master");
    EXPECT_EQ(FormatNumberSnippetCount(kMasters, 3), u"3 Masters");
    // A negative count takes the item's plain text, empty for number snippets.
    EXPECT_EQ(GetNumberSnippetText(kAxes, -1), u"");
}

TEST_F(LanguageManagerTest, FormatFallsBackToEnglishThenFormatError) {
    ASSERT_TRUE(fManager.TrySetLang(u"de", false));
    // The German "Öffnen %d" cannot take a text, so the English "Open %s" is formatted with the
    // same arguments.
    EXPECT_EQ(FormatSnippet(kBadPlaceholders, {u"a.ttf"}), u"Open a.ttf");
    // With no arguments neither text can be formatted. The result is a fixed word, not an
    // exception.
    EXPECT_EQ(FormatSnippet(kBadPlaceholders, {}), u"FormatError");
    // The plural "%s many" cannot take an integer, so the singular "%d one" is used although the
    // count is 2. In the next check both fail.
    EXPECT_EQ(FormatNumberSnippet({u"N", u"%d one", u"%s many"}, 2, {int32_t{2}}), u"2 one");
    EXPECT_EQ(FormatNumberSnippet({u"N", u"%s one", u"%s many"}, 2, {int32_t{2}}), u"FormatError");
}

TEST_F(LanguageManagerTest, MarkerModeAndButtonCaptions) {
    ASSERT_TRUE(fManager.TrySetLang(u"de", false));
    // The captions come back in the order Yes, No, Cancel, not in the order asked for. "No" is in
    // neither file and takes the built-in text.
    EXPECT_EQ(fManager.GetCustomButtonCaptions({TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              (TButtonCaptions{u"&Ja", u"&No", u"Abbrechen"}));
    ASSERT_TRUE(fManager.TrySetLang(std::u16string(kMarkerLang), false));
    // Square brackets mark a text found in the English file, exclamation marks one that exists
    // only as built-in text.
    EXPECT_EQ(SnippetText(kUndo), u"[Undo!]");
    EXPECT_EQ(SnippetText(kNowhere), u"!Open %s!");
    // Marker mode shows the singular, even for a count of 5.
    EXPECT_EQ(GetNumberSnippetText(kAxes, 5), u"!%d Axis!");
    EXPECT_EQ(fManager.GetCustomButtonCaptions({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbOK}),
              (TButtonCaptions{u"[&Yes]", u"!OK!"}));
}

TEST_F(LanguageManagerTest, AutoResolvesTheUserLocaleAndOnlyArAndHeAreRightToLeft) {
    std::vector<bool> directions;
    TLanguageManagerHooks hooks;
    // Records each direction the manager reports, so both the values and their number can be
    // checked.
    hooks.SetRightToLeft = [&](bool aRightToLeft) { directions.push_back(aRightToLeft); };
    fManager.SetHooks(hooks);
    fManager.SetUpdateBiDi(true);
    {
        // LC_ALL outranks LC_MESSAGES, so a value set on the test machine would hide the one
        // below.
        const ScopedEnv all("LC_ALL", nullptr);
        const ScopedEnv messages("LC_MESSAGES", "de_CH.UTF-8");
        ASSERT_TRUE(fManager.TrySetLang(u"auto", false));
        // The code stays "auto" while the texts come from the resolved "de" file, reached through
        // "de_CH".
        EXPECT_EQ(fManager.Lang(), u"auto");
        EXPECT_EQ(SnippetText(kUndo), u"Rückgängig");
    }
    ASSERT_TRUE(fManager.TrySetLang(u"ar", false));
    // ar-SA finds the "ar" file but is no right-to-left code.
    EXPECT_TRUE(fManager.TrySetLang(u"ar-SA", false));
    EXPECT_EQ(directions, (std::vector<bool>{false, true, false}));
}

TEST_F(LanguageManagerTest, SubscribersHearTheCodeAndAsyncApplyRunsOnTheMainThreadLater) {
    struct TListener {
        std::vector<std::u16string> heard;
        void LanguageChanged(const std::u16string& aLang) { heard.push_back(aLang); }
    } listener;
    // Binds the object and its member function into one value, so that Unsubscribe can find the
    // entry again.
    const auto method = TLanguageManager::ListenerMethod(&listener, &TListener::LanguageChanged);
    fManager.Subscribe(method);
    // A second subscription is kept as a second entry: the listener hears "de" twice, and one
    // Unsubscribe removes just one of them.
    fManager.Subscribe(method);
    ASSERT_TRUE(fManager.TrySetLang(u"de", false));
    EXPECT_EQ(listener.heard, (std::vector<std::u16string>{u"de", u"de"}));
    fManager.Unsubscribe(method);
    // Makes the current thread the main one, so that the queued change is carried out by the loop
    // below.
    TMainThreadQueue::InitMainThread();
    ASSERT_TRUE(fManager.TrySetLang(u"pt", true));
    // The call has returned but the change is still queued, so nothing new has been heard.
    EXPECT_EQ(listener.heard.size(), 2u);
    // Runs queued calls until none is left.
    while (TMainThreadQueue::CheckSynchronize(0)) {
    }
    EXPECT_EQ(listener.heard, (std::vector<std::u16string>{u"de", u"de", u"pt"}));
    // The listener is a local variable and is gone before the fixture's manager, so its last entry
    // must be removed here.
    fManager.Unsubscribe(method);
}

TEST_F(LanguageManagerTest, CollectorRecordsSnippetsFromWorkersUnderItsLock) {
    // Declares the snippet without looking it up, so it must appear among the declared records but
    // not among the collected ones.
    RegisterSnippet(kUndo);
    std::vector<std::thread> workers;
    // Four threads look up the same two snippets 200 times each, so they compete for the same
    // entries.
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([] {
            for (int j = 0; j < 200; ++j) {
                (void)SnippetText(kNowhere);
                (void)GetNumberSnippetText(kMasters, j);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(fManager.Collector().HasElement(u"Snippets.GlobalText.Nowhere"));
    EXPECT_TRUE(fManager.Collector().HasElement(u"NumberSnippets.Masters.Number"));
    // The 1600 lookups leave two entries, since repeats and different counts do not add new ones.
    EXPECT_EQ(fManager.Collector().CollectedElements().size(), 2u);
    const auto declared = fManager.Collector().SnippetRecs();
    ASSERT_EQ(declared.size(), 13u);
    EXPECT_EQ(declared.front().Name, u"GlobalMsgDlgYes");
    EXPECT_EQ(declared.back().Name, u"GlobalText.Undo");
    // Lookups go on working, but no longer leave a record.
    fManager.SetCollect(false);
    (void)SnippetText(kUndo);
    EXPECT_FALSE(fManager.Collector().HasElement(u"Snippets.GlobalText.Undo"));
}

TEST(LanguageManagerLifetime, ADestroyedManagerLeavesEnglish) {
    {
        TLanguageManager manager;
        // An empty folder name still gives two entries, as a missing folder does.
        manager.Load(u"");
        EXPECT_EQ(manager.Translations().Count(), 2);
        EXPECT_EQ(SnippetText(kUndo), u"Undo");
    }
    // The manager is gone, so the lookup has to manage without it and use the built-in text.
    EXPECT_EQ(SnippetText(kUndo), u"Undo");
    // The plural is chosen but its placeholder is left in; filling it is the task of the Format
    // functions.
    EXPECT_EQ(GetNumberSnippetText(kAxes, 2), u"%d Axes");
}

TEST(UserLocale, FromTheEnvironmentWithoutEncoding) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        std::u16string_view expected;
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG; an empty value counts as not set.
    // Encoding and modifier are cut off, so "sr_RS@latin" gives "sr_RS". "C" and "POSIX" give an
    // empty name and end the search, even if a later variable names a real locale.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", u"de_DE"},
        {nullptr, "sr_RS@latin", "de_DE", u"sr_RS"},
        {"fr_FR", "de_DE", "de_DE", u"fr_FR"},
        {"", "", "pt_BR.utf8", u"pt_BR"},
        {nullptr, nullptr, "C", u""},
        {"POSIX", nullptr, "de_DE", u""},
        {nullptr, nullptr, nullptr, u""},
        {nullptr, nullptr, "C.UTF-8", u""},
    };
    for (const Case& c : cases) {
        // The three objects restore the environment at the end of each round, so no case sees the
        // values of the one before.
        const ScopedEnv all("LC_ALL", c.all);
        const ScopedEnv messages("LC_MESSAGES", c.messages);
        const ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(UserLocaleName(), c.expected) << (c.lang ? c.lang : "-");
    }
}

TEST(MessageDialogDefault, OkElseYesElseRetry) {
    // Yes is chosen here because OK is not offered; the third check has neither and ends at Retry.
    EXPECT_EQ(MessageDialogDefaultButton({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}),
              TMsgDlgBtn::mbYes);
    EXPECT_EQ(MessageDialogDefaultButton({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}), TMsgDlgBtn::mbOK);
    EXPECT_EQ(MessageDialogDefaultButton({TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}),
              TMsgDlgBtn::mbRetry);
}

TEST(NewXmlDocument, EmptyVersion10DocumentThatRoundTrips) {
    const auto document = NewXMLDocument();
    EXPECT_EQ(document->Version(), u"1.0");
    // A new document has no root element yet; ForceDocumentElement creates it.
    EXPECT_FALSE(document->DocumentElement());
    TXmlNode root = document->ForceDocumentElement("program");
    // The ampersand and angle brackets have to be escaped on saving and restored on loading, or
    // the text could not be read back.
    root.SetAttribute("name", u"Grüße & <more>");
    root.AppendElement("step").AppendText(u"a < b");
    const std::string text = document->SaveToString();
    // rfind with position 0 looks at the very start alone, so this means "begins with".
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    TXmlDocument reread;
    reread.LoadFromBytes(text, u"mem.xml");
    EXPECT_EQ(reread.DocumentElement().Attribute("name"), u"Grüße & <more>");
    EXPECT_EQ(reread.DocumentElement().ChildByName("step").Text(), u"a < b");
}

} // namespace
} // namespace QM_UNITY_ID
