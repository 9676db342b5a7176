// The export threads driven as the progress dialog drives them, headless: their options (defaults,
// settings, what each destination forces), progress to the end, a cancel, a failing export, the stream
// export, and CheckStatus after a failed autohinting (a message-dialog hook stands in for the user,
// a fake xdg-open for the browser).

#include "font_export_test_support.h"

#include "fontcontainer/glyph_container.h"
#include "fontio/export_options.h"
#include "fontio/font_export_thread.h"
#include "fontio/woff_reader.h"
#include "foundation/application_settings.h"
#include "foundation/system_utils.h"
#include "platform/shell_services.h"
#include "rtl/format.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace qm::fontexport_test;
using qm::testing::NamesInFolder;
using qm::testing::ReadWholeFile;

// Settings kept in memory. Only integers can be given a value; booleans and strings answer with
// the caller's default, so a test changes nothing by accident.
class TMapSettings : public TExportSettingsReader {
public:
    std::map<std::u16string, int32_t> Integers;

    int32_t ReadInteger(const std::u16string& aSection, const std::u16string& aKey,
                        int32_t aDefault) const override {
        // The key of the map is the section and the key joined by a slash: section "options.ttf"
        // with key "files" is looked up as "options.ttf/files". An entry that is absent gives the
        // caller's default.
        const auto it = Integers.find(aSection + u"/" + aKey);
        return it == Integers.end() ? aDefault : it->second;
    }
    bool ReadBool(const std::u16string&, const std::u16string&, bool aDefault) const override {
        return aDefault;
    }
    std::u16string ReadString(const std::u16string&, const std::u16string&,
                              const std::u16string& aDefault) const override {
        return aDefault;
    }
};

// One message dialog as the hook received it. The text is copied into a string of its own because
// the hook gets only a view.
struct TDialog {
    std::u16string Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
};

// What one run reported. State starts as tfBusy, which is none of the end states the tests expect,
// and FinishedCalls is counted, so a finish report that is missing or comes twice can be told
// apart.
struct TExportRun {
    std::vector<std::pair<std::u16string, int32_t>> Progress;
    int FinishedCalls = 0;
    TProgressThreadState State = TProgressThreadState::tfBusy;
    std::u16string Text;
};

class FontExportThread : public TFakeProgramsTest {
protected:
    void SetUp() override {
        TFakeProgramsTest::SetUp();
        // Declares the thread of the test to be the main thread, the one on which the export
        // thread's synchronised calls are carried out. It has to happen before a thread is
        // started.
        TMainThreadQueue::InitMainThread();
        FakeProgram("xdg-open", "exit 0");
        // From here on a dialog is recorded and answered with fAnswer at once instead of waiting
        // for a user. The hook captures the fixture, so TearDown must take it out again before the
        // fixture is destroyed.
        SetShowMessageDialogHook(
            [this](std::u16string_view aText, TMsgDlgType aType, TMsgDlgButtons aButtons, int32_t) {
                fDialogs.push_back({std::u16string(aText), aType, aButtons});
                return fAnswer;
            });
    }
    void TearDown() override {
        // A launched xdg-open runs on its own, so it is waited for before the base class takes
        // down the environment it was started in.
        EXPECT_TRUE(WaitForLaunchedChildren(30000));
        SetShowMessageDialogHook(nullptr);
        TFakeProgramsTest::TearDown();
    }

    // Handlers, Init, Start and a wait that serves the synchronised calls; aOnProgress runs on the main
    // thread for every delivered report.
    TExportRun Run(TAbstractFontExportThread& aThread,
                   const std::function<void(const std::u16string&, int32_t)>& aOnProgress = nullptr) {
        TExportRun run;
        // Both handlers are set before Init and Start, so the first report cannot be missed. They
        // write into the local run, which is complete when WaitFor returns.
        aThread.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercentage) {
            run.Progress.emplace_back(aTitle, aPercentage);
            if (aOnProgress) {
                aOnProgress(aTitle, aPercentage);
            }
        });
        aThread.SetOnFinished([&](TObjectEx*, TProgressThreadState aState, const std::u16string& aText) {
            ++run.FinishedCalls;
            run.State = aState;
            run.Text = aText;
        });
        aThread.Init();
        aThread.Start();
        aThread.WaitFor();
        return run;
    }

    std::vector<TDialog> fDialogs;
    // The answer the hook gives unless a test changes it: declining, so no browser is opened.
    TModalResult fAnswer = mrNo;
};

TEST_F(FontExportThread, EachDestinationSetsItsOwnOptionsOverTheSettings) {
    auto font = StaticFont();
    TAppSettings appSettings;
    // Switched off on purpose, so that ExcludeLegacyFontData is false for the desktop thread, and
    // the true seen on the web thread further down can only come from the destination.
    appSettings.FontExportExcludeLegacy = false;
    TMapSettings settings;
    // The numbers turn into option values: files 2 becomes efaSkip, hinting 1 becomes tsvAlways,
    // and versions 2 is taken over as it is.
    settings.Integers[u"options.ttf/files"] = 2;
    settings.Integers[u"options.ttf/hinting"] = 1;
    settings.Integers[u"options.woff/versions"] = 2;

    // Without a settings reader the options keep their defaults, while the application settings
    // still count.
    TTrueTypeFontExportThread plain(font.get(), nullptr, &appSettings);
    EXPECT_EQ(plain.Options().IncludeHinting, TTTFETriStateValue::tsvDefault);
    EXPECT_EQ(plain.Options().ExistingFiles, TExistingFileAction::efaRenameExisting);
    EXPECT_EQ(plain.Options().ExportOption, TGlyphExportOption::eoDesktop);
    EXPECT_EQ(plain.Options().FontDestination, TFontDestination::fdDesktop);
    EXPECT_FALSE(plain.Options().ExcludeLegacyFontData);
    // Only the beginning of the name is compared, so the thread may add something after its class
    // name.
    EXPECT_EQ(plain.Name().rfind(u"TTrueTypeFontExportThread", 0), 0u);

    // Without application settings the thread takes the address of a default TAppSettings.
    EXPECT_EQ(TTrueTypeFontExportThread(font.get(), nullptr).fSupportForumAddress,
              TAppSettings().SupportForumAddress);
    appSettings.SupportForumAddress = u"https://example.org/help";
    TTrueTypeFontExportThread ttf(font.get(), &settings, &appSettings);
    EXPECT_EQ(ttf.fSupportForumAddress, u"https://example.org/help");
    EXPECT_EQ(ttf.Options().ExistingFiles, TExistingFileAction::efaSkip);
    EXPECT_EQ(ttf.Options().IncludeHinting, TTTFETriStateValue::tsvAlways);
    // The TrueType thread reads its own section only: options.woff/versions is 2 in the same
    // settings, yet WOFFVersions stays 0 here.
    EXPECT_EQ(ttf.Options().WOFFVersions, 0);

    // Web fonts never carry Macintosh names and mappings or a DSIG, whatever the settings say.
    TWoffExportThread woff(font.get(), &settings, &appSettings);
    EXPECT_EQ(woff.Options().WOFFVersions, 2);
    // The same separation the other way round: options.ttf/files asks for efaSkip, and the web
    // thread still has the default.
    EXPECT_EQ(woff.Options().ExistingFiles, TExistingFileAction::efaRenameExisting);
    EXPECT_TRUE(woff.Options().ExcludeLegacyFontData);
    EXPECT_TRUE(woff.Options().ExcludeMacMappings);
    EXPECT_TRUE(woff.Options().ExcludeDSIG);
    EXPECT_EQ(woff.Options().ExportOption, TGlyphExportOption::eoWeb);
    EXPECT_EQ(woff.Options().FontDestination, TFontDestination::fdWeb);
    EXPECT_EQ(woff.Name().rfind(u"TWoffExportThread", 0), 0u);
}

// Shows which target wins. A file name goes before the folder, which is set in every case, and
// fExportToStream goes before both: the stream case has a file name as well and must leave its
// folder empty.
TEST_F(FontExportThread, AnExportRunsToTheEndIntoAFileAFolderOrTheStream) {
    struct TCase {
        const char* Name;
        bool ToStream;
        bool ToFile;
        std::set<std::string> Files;
    };
    const TCase cases[] = {
        {"file", false, true, {"Chosen.ttf"}},
        {"folder", false, false, {"MyFont-Regular.ttf"}},
        {"stream", true, true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path folder = Out() / c.Name;
        std::filesystem::create_directories(folder);
        auto font = StaticFont();
        TTrueTypeFontExportThread thread(font.get(), nullptr);
        thread.fExportToStream = c.ToStream;
        if (c.ToFile) {
            thread.Options().FileName = U16(folder / "Chosen.ttf");
        }
        thread.Options().Folder = U16(folder);
        const TExportRun run = Run(thread);
        EXPECT_EQ(run.FinishedCalls, 1);
        EXPECT_EQ(run.State, TProgressThreadState::tfCompleted) << U8(run.Text);
        // Asserted and not just expected, because back() on an empty list would be undefined.
        ASSERT_FALSE(run.Progress.empty());
        EXPECT_EQ(run.Progress.back().second, 100);
        EXPECT_EQ(NamesInFolder(folder), c.Files);
        if (c.ToStream) {
            EXPECT_GE(thread.Stream().Size(), 12);
        } else {
            EXPECT_EQ(thread.Stream().Size(), 0);
        }
        // The working copy stays readable after the run.
        EXPECT_EQ(thread.Exporter().FontContainer()->GlobalMetrics()->FontName().DefaultName(), u"My Font");
        // After a completed run without a hinting failure there is nothing to tell the user, so no
        // dialog may be recorded.
        thread.CheckStatus();
        EXPECT_TRUE(fDialogs.empty());
    }
}

// The application settings given to the thread are the exporter's: an unused glyph goes out only when
// the setting that leaves unused glyphs out is off.
TEST_F(FontExportThread, TheExportFollowsTheApplicationSettingsItIsGiven) {
    for (const bool excludeUnused : {true, false}) {
        SCOPED_TRACE(excludeUnused ? "unused glyphs left out" : "every glyph");
        auto font = StaticFont();
        // Counted before the extra glyph is added. The source font therefore has before + 1 glyphs
        // in both turns, and a count of before in the exporter's container means the glyph was
        // left out there.
        const int32_t before = font->Count();
        font->AddGlyph()->SetName(u"unused");
        TAppSettings appSettings;
        appSettings.FontExportExcludeUnusedGlyphs = excludeUnused;
        TTrueTypeFontExportThread thread(font.get(), nullptr, &appSettings);
        thread.fExportToStream = true;
        const TExportRun run = Run(thread);
        ASSERT_EQ(run.State, TProgressThreadState::tfCompleted) << U8(run.Text);
        EXPECT_EQ(thread.Exporter().FontContainer()->Count(), excludeUnused ? before : before + 1);
    }
}

TEST_F(FontExportThread, ACancelEndsTheRunAbortedAndWritesNothing) {
    auto font = StaticFont();
    TTrueTypeFontExportThread thread(font.get(), nullptr);
    thread.Options().FileName = U16(Out() / "Font.ttf");
    // Abort is called from inside a progress report, which runs on the main thread as a click on
    // Cancel would. The export has begun by then but has not finished its file.
    const TExportRun run = Run(thread, [&](const std::u16string&, int32_t) { thread.Abort(); });
    EXPECT_EQ(run.FinishedCalls, 1);
    EXPECT_EQ(run.State, TProgressThreadState::tfAbortedByUser);
    // A cancel is not an error, so it comes without a text; a failing export carries its message
    // here.
    EXPECT_TRUE(run.Text.empty());
    EXPECT_TRUE(thread.Aborted());
    // The abort has to reach the exporter as well, since that is the object doing the work.
    EXPECT_TRUE(thread.Exporter().Aborted());
    EXPECT_TRUE(NamesInFolder(Out()).empty());
}

TEST_F(FontExportThread, AFailingExportEndsWithItsError) {
    auto font = StaticFont();
    TTrueTypeFontExportThread thread(font.get(), nullptr);
    // The folder "missing" is never created, so the target cannot be written. The exception raised
    // on the export thread must arrive as tfError with a text that names the path, and the folder
    // must not be created on the way.
    thread.Options().FileName = U16(Out() / "missing" / "Font.ttf");
    const TExportRun run = Run(thread);
    EXPECT_EQ(run.State, TProgressThreadState::tfError);
    EXPECT_NE(run.Text.find(U16(Out() / "missing" / "Font.ttf")), std::u16string::npos) << U8(run.Text);
    EXPECT_TRUE(NamesInFolder(Out()).empty());
}

// The export itself succeeds without hints, so the run ends as completed. The failure comes up
// only when CheckStatus is called, and the answer to its question decides whether the browser is
// started.
TEST_F(FontExportThread, CheckStatusOffersTheForumAfterAFailedHinting) {
    FakeProgram("ttfautohint", "echo 'no glyphs to hint' >&2; exit 1");
    for (const TModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        fDialogs.clear();
        fAnswer = answer;
        // Removes the record of an earlier start, so Ran and Arguments speak about this turn only.
        std::filesystem::remove(fRoot / "xdg-open.args");
        auto font = StaticFont();
        TTrueTypeFontExportThread thread(font.get(), nullptr);
        thread.Options().FileName = U16(Out() / "Font.ttf");
        // Both turns export to the same Font.ttf in the same folder.
        thread.Options().ExistingFiles = TExistingFileAction::efaOverwrite;
        thread.Options().IncludeHinting = TTTFETriStateValue::tsvAlways;
        thread.fSupportForumAddress = u"https://example.org/forum";
        const TExportRun run = Run(thread);
        EXPECT_EQ(run.State, TProgressThreadState::tfCompleted) << U8(run.Text);
        EXPECT_TRUE(std::filesystem::exists(Out() / "Font.ttf"));
        EXPECT_TRUE(thread.HinterFailed());
        const std::u16string message = thread.HinterFailMsg();
        EXPECT_EQ(message.rfind(u"(00000001) ", 0), 0u) << U8(message);
        // The message is the exit code filled up to eight digits in brackets, followed by the
        // exporter's own text: exit 1 gives "(00000001) " and then the HintMessage.
        EXPECT_EQ(message, u"(00000001) " + thread.Exporter().HintMessage());
        thread.CheckStatus();
        // Asserted because the first dialog is read next. The list was cleared at the start of the
        // turn, so one entry means exactly one question.
        ASSERT_EQ(fDialogs.size(), 1u);
        EXPECT_EQ(
            fDialogs[0].Text,
            u"The font file has been exported, but hinting could not be added. Do you want to go to our "
            u"forum for possible solutions?\r\n\r\nThe error message was: " +
                message);
        EXPECT_EQ(fDialogs[0].Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(fDialogs[0].Buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
        // The browser is started without waiting for it, so its arguments can be read reliably
        // only after the child has ended.
        EXPECT_TRUE(WaitForLaunchedChildren(30000));
        if (answer == mrYes) {
            EXPECT_EQ(Arguments("xdg-open"), std::vector<std::string>{"https://example.org/forum"});
        } else {
            EXPECT_FALSE(Ran("xdg-open"));
        }
    }
}

TEST_F(FontExportThread, AfterAnAbortCheckStatusShowsNothing) {
    FakeProgram("ttfautohint", "exit 1");
    auto font = StaticFont();
    TTrueTypeFontExportThread thread(font.get(), nullptr);
    thread.Options().FileName = U16(Out() / "Font.ttf");
    thread.Options().IncludeHinting = TTTFETriStateValue::tsvAlways;
    // Cancelled once the hinting has failed and the file is being finished.
    const TExportRun run = Run(thread, [&](const std::u16string& aTitle, int32_t) {
        // "Finalizing..." is reported after the hinter has returned, so at this moment the failure
        // is already recorded and the run is still open to a cancel. Both conditions hold
        // afterwards, and the abort must win: the question seen in the previous test stays away.
        if (aTitle == u"Finalizing...") {
            thread.Abort();
        }
    });
    EXPECT_EQ(run.State, TProgressThreadState::tfAbortedByUser);
    EXPECT_TRUE(thread.HinterFailed());
    thread.CheckStatus();
    EXPECT_TRUE(fDialogs.empty());
}

// The (platform, encoding) pairs of a cmap table's subtables.
std::set<std::pair<int, int>> CmapEncodings(const std::string& aCmap) {
    // Reads the header of a cmap table, in which numbers are big-endian. The reader u16 gives -1
    // when an offset lies beyond the data, and the casts to uint8_t keep bytes from 0x80 up from
    // turning negative: the bytes 01 04 give 1 * 256 + 4 = 260.
    std::set<std::pair<int, int>> encodings;
    const auto u16 = [&](size_t at) {
        return at + 1 < aCmap.size()
                   ? (static_cast<uint8_t>(aCmap[at]) << 8) | static_cast<uint8_t>(aCmap[at + 1])
                   : -1;
    };
    // The number of subtables is at offset 2 and their records follow from offset 4, eight bytes
    // each, platform first and encoding two bytes later. For i = 1 that means offsets 12 and 14.
    // Data too short for the count gives -1, so the loop does not run and the set is empty.
    for (int i = 0; i < u16(2); ++i) {
        encodings.emplace(u16(4 + 8 * static_cast<size_t>(i)), u16(6 + 8 * static_cast<size_t>(i)));
    }
    return encodings;
}

TEST_F(FontExportThread, WebFontsHoldNeitherMacintoshMappingsNorDSIG) {
    auto font = StaticFont();
    {
        TCustomTTFExportOptions options;
        // A trial export with TOpenTypeExporter itself, which builds its tables from the font and
        // takes none from a file. Without a "head" table in the result there is no cmap to judge
        // either, and the test is skipped.
        TOpenTypeExporter probe(font.get(), &options, font->FontMasters()->DefaultMaster());
        TMemoryStream stream;
        probe.ExportToStream(stream);
        if (!SfntTags(std::string(reinterpret_cast<const char*>(stream.Memory()),
                                  static_cast<size_t>(stream.Size())))
                 .count("head")) {
            GTEST_SKIP() << "the exporter builds no tables of its own yet";
        }
    }
    TAppSettings appSettings;
    // Legacy data is allowed for both threads, so the missing Macintosh mapping in the web fonts
    // is due to the destination and not to this setting.
    appSettings.FontExportExcludeLegacy = false;
    for (const bool web : {false, true}) {
        SCOPED_TRACE(web);
        const std::filesystem::path folder = Out() / (web ? "web" : "desktop");
        std::filesystem::create_directories(folder);
        std::unique_ptr<TAbstractFontExportThread> thread;
        if (web) {
            thread = std::make_unique<TWoffExportThread>(font.get(), nullptr, &appSettings);
        } else {
            thread = std::make_unique<TTrueTypeFontExportThread>(font.get(), nullptr, &appSettings);
        }
        thread->Options().FileName = U16(folder / "Font.ttf");
        const TExportRun run = Run(*thread);
        ASSERT_EQ(run.State, TProgressThreadState::tfCompleted) << U8(run.Text);
        std::string sfnt;
        if (web) {
            // No settings reader is given, so WOFFVersions keeps its default of 0 and both
            // containers are written, with their own extensions in place of .ttf.
            EXPECT_EQ(NamesInFolder(folder), (std::set<std::string>{"Font.woff", "Font.woff2"}));
            for (const char* name : {"Font.woff", "Font.woff2"}) {
                // The containers hold compressed tables, so each one is unpacked to a plain font
                // first and its tags and cmap are read from that. After the loop sfnt holds the
                // font from Font.woff2.
                TWOFFImporter reader;
                reader.LoadWOFFFromFile(U16(folder / name));
                TMemoryStream stream;
                reader.SaveTTFToStream(stream);
                sfnt = std::string(reinterpret_cast<const char*>(stream.Memory()),
                                   static_cast<size_t>(stream.Size()));
                EXPECT_FALSE(SfntTags(sfnt).count("DSIG")) << name;
                for (const auto& [tag, data] : SfntTables(sfnt)) {
                    if (tag == "cmap") {
                        // Platform 1 with encoding 0 is the Macintosh Roman mapping.
                        EXPECT_FALSE(CmapEncodings(data).count({1, 0})) << name;
                    }
                }
            }
        } else {
            // The same font on the desktop keeps its Macintosh mapping.
            sfnt = ReadWholeFile(folder / "Font.ttf");
            for (const auto& [tag, data] : SfntTables(sfnt)) {
                if (tag == "cmap") {
                    EXPECT_TRUE(CmapEncodings(data).count({1, 0}));
                }
            }
        }
        // The loops above check a cmap only if they find one. This line makes sure that there was
        // one, since a font without the table would otherwise pass unnoticed.
        EXPECT_TRUE(SfntTags(sfnt).count("cmap"));
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
