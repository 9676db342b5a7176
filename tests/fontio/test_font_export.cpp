// The exporter's entry points: which files a folder export writes and how it names them, one file
// and one stream for every ExportVar, the four policies for existing files (an installed font among
// them), WOFF and WOFF2 output judged by ots-sanitize, the autohinter (ttfautohint itself and fake ones:
// success, failure, an abort while it runs) and the temporary files, which never stay behind.

#include "font_export_test_support.h"

#include "fontio/export_options.h"
#include "fontio/sfnt_exporter.h"
#include "fontio/sfnt_importer.h"
#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

using namespace qm::fontexport_test;
using qm::testing::NamesInFolder;
using qm::testing::ReadWholeFile;

// The exit status alone decides: the shell command sends both output streams to /dev/null, so a
// refusal shows only as false, and so does a missing ots-sanitize, because the shell then ends
// with a nonzero status too. The path is quoted to reach the program as one word.
bool OtsAccepts(const std::filesystem::path& aFile) {
    const std::string command =
        "ots-sanitize " + qm::testing::ShellQuotedOracleWord(aFile.string()) + " /dev/null >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// fontTools opens the font with its checksums checked, decompiles every table without a warning and
// names the tables: an empty text when it refuses.
std::string FontToolsTables(const std::filesystem::path& aFile) {
    static constexpr const char* kScript = R"PY(
import io, logging, sys
from fontTools.ttLib import TTFont
log = io.StringIO()
logging.basicConfig(stream=log, level=logging.WARNING)
font = TTFont(sys.argv[1], checkChecksums=2)
for tag in font.keys():
    font[tag]
if log.getvalue():
    sys.exit("warnings: " + log.getvalue())
print(" ".join(sorted(font.keys())))
)PY";
    return qm::testing::RunPythonScript(kScript, {aFile.string()});
}

// Replaces whatever the file held. The stream is a temporary that is destroyed at the end of the
// statement, so the file is flushed and closed before the caller goes on to export over it.
void WriteText(const std::filesystem::path& aPath, const std::string& aText) {
    std::ofstream(aPath, std::ios::binary) << aText;
}

// The bytes a plain stream export of the same font and tables gives.
std::string StreamExport(TFontContainer& aFont, const char* aTables, TAbstractTTFExportOptions aOptions) {
    // The exporter writes back into the options it is given (ExportVar changes with the font), and
    // here it works on the by-value parameter. The caller's options are therefore unchanged after
    // the call.
    TFileTablesExporter exporter(aFont, aOptions, aTables);
    TMemoryStream stream;
    exporter.ExportToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Tests in this fixture can rely on the file at kOghamPath, which most of them hand to
// TFileTablesExporter as the source of the tables. The glyph data of the font container and the
// tables that land in the file thus come from different places.
class FontExport : public TFakeProgramsTest {
protected:
    // The base set-up runs first, and a skip raised here keeps the test body from running at all.
    void SetUp() override {
        TFakeProgramsTest::SetUp();
        if (!std::filesystem::exists(kOghamPath)) {
            GTEST_SKIP() << kOghamPath << " is missing (fonts-noto-core)";
        }
    }
};

// Each case exports into a folder of its own and compares the complete set of names found there,
// so a surplus file fails the test just as a missing one does. ExportVarAfter is what the exporter
// leaves in the caller's options.
TEST_F(FontExport, FolderExportsNameEachFileAfterWhatItHolds) {
    struct TCase {
        const char* Name;
        bool Variable;
        std::u16string Family;
        TExportVar ExportVar;
        bool AsCFF;
        std::function<void(TFontContainer&)> Edit;
        std::set<std::string> Files;
        TExportVar ExportVarAfter;
    };
    // Adds four variable font definitions that go through the naming rules in turn: a file name, a
    // font name only, nothing at all, and a file name that contains a path.
    const auto definitions = [](TFontContainer& font) {
        TVFVariableFonts& fonts = *font.VariableFonts();
        auto sans = std::make_unique<TVFVariableFont>();
        // A file name wins over the font name, and the spaces around it are dropped: " Sans.ttf "
        // gives "Sans.ttf", and "ignored" appears nowhere.
        sans->fFileName = u" Sans.ttf ";
        sans->fName = u"ignored";
        fonts.Add(std::move(sans));
        auto serif = std::make_unique<TVFVariableFont>();
        // Without a file name the font name is used and the extension added: "Serif" gives
        // "Serif.ttf".
        serif->fName = u"Serif";
        fonts.Add(std::move(serif));
        // A definition with neither name falls back to "Font", hence "Font.ttf".
        fonts.Add(std::make_unique<TVFVariableFont>());
        // A name of the project never leads out of the folder.
        auto up = std::make_unique<TVFVariableFont>();
        // The slash is removed and the extension follows the exported format, so "../Up.otf"
        // becomes "..Up.ttf", an ordinary name inside the folder.
        up->fFileName = u"../Up.otf";
        fonts.Add(std::move(up));
    };
    // Spaces and hyphens leave the family name, so "My Font" and "My-Font" both give "MyFont",
    // while " - " leaves nothing and becomes "Font". AsCFF turns the extension into .otf for
    // instances and static fonts; the variable cases keep .ttf even with it set. A static font
    // ends as evSingleInstance whichever ExportVar was asked.
    const TCase cases[] = {
        {"definitions",
         true,
         u"My Font",
         TExportVar::evVariable,
         true,
         definitions,
         {"Sans.ttf", "Serif.ttf", "Font.ttf", "..Up.ttf"},
         TExportVar::evVariable},
        {"whole design space",
         true,
         u"My Font",
         TExportVar::evVariable,
         true,
         nullptr,
         {"MyFont-VF.ttf"},
         TExportVar::evVariable},
        {"no family",
         true,
         u" - ",
         TExportVar::evVariable,
         false,
         nullptr,
         {"Font-VF.ttf"},
         TExportVar::evVariable},
        {"masters",
         true,
         u"My Font",
         TExportVar::evAllMasters,
         false,
         nullptr,
         {"MyFont-LightMaster.ttf", "MyFont-BlackMaster.ttf"},
         TExportVar::evAllMasters},
        {"included instances",
         true,
         u"My Font",
         TExportVar::evAllInstances,
         true,
         nullptr,
         {"MyFont-SemiBold.otf"},
         TExportVar::evAllInstances},
        {"static font",
         false,
         u"My-Font",
         TExportVar::evAllMasters,
         false,
         nullptr,
         {"MyFont-Regular.ttf"},
         TExportVar::evSingleInstance},
        {"static CFF font",
         false,
         u"My Font",
         TExportVar::evVariable,
         true,
         nullptr,
         {"MyFont-Regular.otf"},
         TExportVar::evSingleInstance},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path folder = Out() / c.Name;
        std::filesystem::create_directories(folder);
        auto font = c.Variable ? VariableFont(c.Family) : StaticFont(c.Family);
        // An empty std::function tests false, so the cases with nullptr export the font as the
        // helper built it, without definitions.
        if (c.Edit) {
            c.Edit(*font);
        }
        TCustomTTFExportOptions options;
        options.ExportVar = c.ExportVar;
        options.ExportAsCFF = c.AsCFF;
        TFileTablesExporter exporter(*font, options, kOghamPath);
        std::vector<int32_t> progress;
        // The handler has to be in place before the export starts, since the checks below need the
        // whole run of percentages from the first report on.
        exporter.fOnProgress = [&](TObjectEx*, const std::u16string&, int32_t aPercentage, bool) {
            progress.push_back(aPercentage);
        };
        exporter.ExportToFolder(U16(folder));
        EXPECT_EQ(NamesInFolder(folder), c.Files);
        // The exporter refers to this options object, so its correction is visible here: the
        // static font that asked for evAllMasters now reads evSingleInstance.
        EXPECT_EQ(options.ExportVar, c.ExportVarAfter);
        for (const std::string& file : c.Files) {
            // The tables come from the file at kOghamPath whatever the extension says, so every
            // exported file must carry the same set of tags as that source.
            EXPECT_EQ(SfntTags(ReadWholeFile(folder / file)), SfntTags(ReadWholeFile(kOghamPath))) << file;
        }
        // One run from 0 to 100 over all files: with two files the first ends at half of it.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        // Only the masters case writes two files. A one-file export reports 90 on its way, as the
        // WOFF2 abort test below relies on; scaled to the first of two files that is 90 / 2 = 45.
        if (c.Files.size() == 2) {
            EXPECT_NE(std::find(progress.begin(), progress.end(), 45), progress.end());
        }
    }
    // Nothing lands beside the folders.
    EXPECT_FALSE(std::filesystem::exists(Out() / "Up.ttf"));
    // The definitions case exports into a folder directly below Out(), so a "../" that was
    // followed would end up in Out(); the root of the test is looked at as well.
    EXPECT_FALSE(std::filesystem::exists(fRoot / "Up.ttf"));
}

// A single target cannot take several fonts, so the exporter settles on one instead of raising: a
// variable font falls back to evVariable unless one instance was asked for, and a static font
// becomes evSingleInstance. A stream behaves differently for a variable font, as the next test
// shows.
TEST_F(FontExport, OneFileHoldsOneFontWhateverExportVarAsks) {
    struct TCase {
        bool Variable;
        TExportVar ExportVar;
        TExportVar After;
    };
    const TCase cases[] = {
        {true, TExportVar::evAllMasters, TExportVar::evVariable},
        {true, TExportVar::evFromAxisValues, TExportVar::evVariable},
        {true, TExportVar::evSingleInstance, TExportVar::evSingleInstance},
        {false, TExportVar::evVariable, TExportVar::evSingleInstance},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ExportVar));
        auto font = c.Variable ? VariableFont() : StaticFont();
        TCustomTTFExportOptions options;
        options.ExportVar = c.ExportVar;
        // Every turn writes the same One.ttf. Under the default policy the file of the previous
        // turn would be renamed and stay in the folder, and the check for a single name would fail
        // from the second turn on.
        options.ExistingFiles = TExistingFileAction::efaOverwrite;
        TFileTablesExporter exporter(*font, options, kOghamPath);
        const std::filesystem::path file = Out() / "One.ttf";
        exporter.ExportToFile(U16(file));
        EXPECT_EQ(options.ExportVar, c.After);
        EXPECT_EQ(NamesInFolder(Out()), (std::set<std::string>{"One.ttf"}));
        EXPECT_TRUE(OtsAccepts(file));
        // GlyphOrder is no table of the file: fontTools lists it among its keys as a pseudo table.
        // The names are sorted by the script, and the newline comes from its print.
        EXPECT_EQ(FontToolsTables(file),
                  "DSIG GlyphOrder OS/2 cmap glyf head hhea hmtx loca maxp name post\n");
    }
}

// With a variable font the two values that stand for several fonts are refused before a byte is
// written. With a static font evAllMasters is accepted, because there is only one location to
// write.
TEST_F(FontExport, AStreamTakesTheVariableFontOrOneLocationOnly) {
    for (const TExportVar refused : {TExportVar::evAllMasters, TExportVar::evAllInstances}) {
        auto font = VariableFont();
        TCustomTTFExportOptions options;
        options.ExportVar = refused;
        TFileTablesExporter exporter(*font, options, kOghamPath);
        TMemoryStream stream;
        // The exception is caught by hand because its message is checked too; ADD_FAILURE covers
        // the path on which nothing is raised.
        try {
            exporter.ExportToStream(stream);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"This ExportVar is not supported!");
        }
        EXPECT_EQ(stream.Size(), 0);
    }
    // A static font writes the source layer's location, from the stream's position, and ends at 100%.
    auto font = StaticFont();
    TCustomTTFExportOptions options;
    options.ExportVar = TExportVar::evAllMasters;
    options.IncludeHinting = TTTFETriStateValue::tsvAlways; // a stream is never hinted
    // The fake hinter would fail if it were started, so a stream export that ran it would show up
    // twice: in Ran and in DidHintingFail.
    FakeProgram("ttfautohint", "exit 1");
    TFileTablesExporter exporter(*font, options, kOghamPath);
    std::vector<int32_t> progress;
    exporter.fOnProgress = [&](TObjectEx*, const std::u16string&, int32_t aPercentage, bool) {
        progress.push_back(aPercentage);
    };
    TMemoryStream stream;
    // Leaves the stream at position 5. The font must begin there, which is why the first five
    // bytes are cut off before the tags are read, and offsets inside the font must count from its
    // own start.
    stream.WriteBuffer("abcde", 5);
    exporter.ExportToStream(stream);
    EXPECT_EQ(options.ExportVar, TExportVar::evSingleInstance);
    const std::string bytes(reinterpret_cast<const char*>(stream.Memory()),
                            static_cast<size_t>(stream.Size()));
    EXPECT_EQ(SfntTags(bytes.substr(5)), SfntTags(ReadWholeFile(kOghamPath)));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_FALSE(Ran("ttfautohint"));
    EXPECT_FALSE(exporter.DidHintingFail());
}

// Each policy meets the same situation, a Font.ttf holding "old", and the contents tell which of
// the two files was moved or left alone.
TEST_F(FontExport, ExistingFilesAreRenamedOverwrittenSkippedOrLeftBesideAUniqueName) {
    struct TCase {
        TExistingFileAction Action;
        std::string Target; // what the requested name holds afterwards
        std::string Unique; // what "Font(1).ttf" holds; empty: it does not exist
    };
    auto font = StaticFont();
    TCustomTTFExportOptions plain;
    // The expected bytes come from a stream export, which knows no policy for existing files, so
    // the comparison covers the complete content and not just the presence of a file.
    const std::string exported = StreamExport(*font, kOghamPath, plain);
    // Renaming moves the old content to "Font(1).ttf" and gives the new font the requested name;
    // forcing a unique name does the reverse, so the old content stays and the export goes to
    // "Font(1).ttf". Overwriting and skipping leave one file, with the new and the old content
    // respectively.
    const TCase cases[] = {
        {TExistingFileAction::efaRenameExisting, exported, "old"},
        {TExistingFileAction::efaOverwrite, exported, ""},
        {TExistingFileAction::efaSkip, "old", ""},
        {TExistingFileAction::efaForceUnique, "old", exported},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Action));
        // One folder per policy, named after its number, keeps a "Font(1).ttf" of one turn from
        // influencing the names chosen in the next.
        const std::filesystem::path folder = Out() / std::to_string(static_cast<int>(c.Action));
        std::filesystem::create_directories(folder);
        WriteText(folder / "Font.ttf", "old");
        TCustomTTFExportOptions options;
        options.ExistingFiles = c.Action;
        TFileTablesExporter exporter(*font, options, kOghamPath);
        exporter.ExportToFile(U16(folder / "Font.ttf"));
        EXPECT_EQ(ReadWholeFile(folder / "Font.ttf"), c.Target);
        std::set<std::string> names{"Font.ttf"};
        if (!c.Unique.empty()) {
            names.insert("Font(1).ttf");
            EXPECT_EQ(ReadWholeFile(folder / "Font(1).ttf"), c.Unique);
        }
        EXPECT_EQ(NamesInFolder(folder), names);
    }
}

// With the default options an existing file is to be renamed, and for a font that fontconfig lists
// as installed the exporter must raise before it touches the file.
TEST_F(FontExport, AnInstalledFontIsNeverRenamed) {
    if (!std::filesystem::exists(kDejaVuPath)) {
        GTEST_SKIP() << kDejaVuPath << " is missing";
    }
    // A font folder of this test, known to fontconfig, holds the file to be replaced.
    const std::filesystem::path installed = fRoot / "fonts";
    std::filesystem::create_directories(installed);
    std::filesystem::copy_file(kDejaVuPath, installed / "Installed.ttf");
    ASSERT_TRUE(FcInit());
    // Passing nullptr adds the folder to the current configuration of this process. The copy has
    // to be in the folder before this call, because fontconfig scans the directory here.
    ASSERT_TRUE(FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(installed.c_str())));
    // The installed copy is a different font from the one exported, so comparing the bytes
    // afterwards would reveal a replaced file as well as a damaged one.
    const std::string before = ReadWholeFile(installed / "Installed.ttf");
    auto font = StaticFont();
    TCustomTTFExportOptions options;
    TFileTablesExporter exporter(*font, options, kOghamPath);
    const std::u16string target = U16(installed / "Installed.ttf");
    try {
        exporter.ExportToFile(target);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"You can't rename a font file that is currently installed. Uninstall the "
                               u"currently installed file\r\n\r\n\"" +
                                   target +
                                   u"\"\r\n\r\nor try to save the font file under a different name.");
    }
    EXPECT_EQ(ReadWholeFile(installed / "Installed.ttf"), before);
    EXPECT_EQ(NamesInFolder(installed), (std::set<std::string>{"Installed.ttf"}));
}

// WOFFVersions selects the containers: 0 writes both, 1 only WOFF and 2 only WOFF2. The requested
// name ends in .ttf, yet the exporter puts the container's extension in its place and leaves no
// .ttf behind.
TEST_F(FontExport, WebExportsWriteTheAskedContainersOnly) {
    struct TCase {
        int32_t Versions;
        std::set<std::string> Files;
    };
    const TCase cases[] = {
        {0, {"Web.woff", "Web.woff2"}},
        {1, {"Web.woff"}},
        {2, {"Web.woff2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Versions);
        const std::filesystem::path folder = Out() / std::to_string(c.Versions);
        std::filesystem::create_directories(folder);
        auto font = StaticFont();
        TCustomTTFExportOptions options;
        options.FontDestination = TFontDestination::fdWeb;
        options.WOFFVersions = c.Versions;
        TFileTablesExporter exporter(*font, options, kDejaVuPath);
        exporter.ExportToFile(U16(folder / "Web.ttf"));
        EXPECT_EQ(NamesInFolder(folder), c.Files);
        for (const std::string& file : c.Files) {
            EXPECT_TRUE(OtsAccepts(folder / file)) << file;
        }
    }
}

// An abort while the WOFF2 data is compressed stops the WOFF writer too: the old file stays.
TEST_F(FontExport, AnAbortDuringTheWOFF2CompressionWritesNothing) {
    if (!std::filesystem::exists(kDejaVuPath)) {
        GTEST_SKIP() << kDejaVuPath << " is missing";
    }
    auto font = StaticFont();
    TCustomTTFExportOptions options;
    options.FontDestination = TFontDestination::fdWeb;
    // With WOFF2 as the only container, the old Web.woff2 is the one file the export could
    // replace, and the compression of that one is what the abort has to interrupt.
    options.WOFFVersions = 2;
    options.ExistingFiles = TExistingFileAction::efaOverwrite;
    WriteText(Out() / "Web.woff2", "old");
    TFileTablesExporter exporter(*font, options, kDejaVuPath);
    // Set by the progress handler and polled by the cancelling thread, so it has to be atomic.
    std::atomic<bool> written{false};
    exporter.fOnProgress = [&](TObjectEx*, const std::u16string&, int32_t aPercentage, bool) {
        if (aPercentage == 90) {
            written = true;
        }
    };
    // The thread waits for the report of 90 and then another 30 milliseconds, so that Abort
    // arrives while the compression is at work and not before it has begun.
    std::thread canceller([&] {
        while (!written) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        exporter.Abort();
    });
    EXPECT_THROW(exporter.ExportToFile(U16(Out() / "Web.ttf")), ETTFExportAborted);
    // The thread uses the exporter and the flag by reference, so it is joined while both still
    // exist.
    canceller.join();
    // Even with efaOverwrite the old file may be given up only once the new data is complete, so
    // an abort at this point finds it unchanged.
    EXPECT_EQ(ReadWholeFile(Out() / "Web.woff2"), "old");
    EXPECT_EQ(NamesInFolder(Out()), (std::set<std::string>{"Web.woff2"}));
}

// No fake program is set up here, so the real ttfautohint does the work, and its result has to
// pass both ots-sanitize and fontTools.
TEST_F(FontExport, TheAutohinterAddsItsTablesAndWorksOnTemporariesBesideTheTarget) {
    // No glyph for U+006F: ttfautohint needs "--symbol" to hint the font at all.
    auto font = StaticFont();
    TCustomTTFExportOptions options;
    options.IncludeHinting = TTTFETriStateValue::tsvAlways;
    TFileTablesExporter exporter(*font, options, kOghamPath);
    const std::filesystem::path file = Out() / "Hinted.ttf";
    exporter.ExportToFile(U16(file));
    EXPECT_FALSE(exporter.DidHintingFail()) << U8(exporter.HintMessage());
    const std::set<std::string> tags = SfntTags(ReadWholeFile(file));
    // These three tables are absent from the unhinted tag list expected further up, so they show
    // that the hinted output replaced the plain one. Tags have four characters, hence the space in
    // "cvt ".
    for (const char* tag : {"fpgm", "prep", "cvt "}) {
        EXPECT_TRUE(tags.count(tag)) << tag;
    }
    EXPECT_TRUE(OtsAccepts(file));
    // A refused font gives an empty text, so this search fails for a broken font as well as for a
    // missing table.
    const std::string judged = FontToolsTables(file);
    EXPECT_NE(judged.find("fpgm"), std::string::npos) << judged;
    EXPECT_EQ(NamesInFolder(Out()), (std::set<std::string>{"Hinted.ttf"}));
}

// A hinter that fails does not fail the export: the file is written without hints, and the failure
// is kept in DidHintingFail and HintExitCode for the caller to ask about.
TEST_F(FontExport, AFailedHintingKeepsTheUnhintedFontAndSaysSo) {
    struct TCase {
        const char* Name;
        const char* Body;
        bool Fails;
        uint32_t ExitCode;
        std::string Appended; // what the hinted file holds beyond the unhinted one
    };
    // The bodies are shell code that finds its files in $in and $out. The first prints a progress
    // line, "  50%", and copies the input with HINT appended, so its result differs from the
    // unhinted bytes by exactly four. The second writes no output and exits with 3.
    const TCase cases[] = {
        {"success", "printf '  50%%\\n'; { cat \"$in\"; printf HINT; } > \"$out\"", false, 0, "HINT"},
        {"failure", "echo 'hinter broke' >&2; exit 3", true, 3, ""},
    };
    auto font = StaticFont();
    TCustomTTFExportOptions plain;
    // Reference bytes without hinting. The failing case must match them exactly, the successful
    // one must match them plus "HINT".
    const std::string unhinted = StreamExport(*font, kOghamPath, plain);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path folder = Out() / c.Name;
        std::filesystem::create_directories(folder);
        FakeProgram("ttfautohint", c.Body);
        TCustomTTFExportOptions options;
        options.IncludeHinting = TTTFETriStateValue::tsvAlways;
        TFileTablesExporter exporter(*font, options, kOghamPath);
        std::vector<std::pair<std::u16string, int32_t>> progress;
        exporter.fOnProgress = [&](TObjectEx*, const std::u16string& aText, int32_t aPercentage, bool) {
            progress.emplace_back(aText, aPercentage);
        };
        exporter.ExportToFile(U16(folder / "Font.ttf"));
        EXPECT_EQ(exporter.DidHintingFail(), c.Fails);
        EXPECT_EQ(exporter.HintExitCode(), c.ExitCode);
        EXPECT_EQ(ReadWholeFile(folder / "Font.ttf"), unhinted + c.Appended);
        EXPECT_EQ(NamesInFolder(folder), (std::set<std::string>{"Font.ttf"}));
        // "--symbol" first (no "o"), the hinter's own options, then a temporary input and output beside
        // the target, given as absolute paths.
        const std::vector<std::string> args = Arguments("ttfautohint");
        // The first and the last two arguments are read below, so fewer than three would make the
        // indexing invalid; the assertion stops the test before that.
        ASSERT_GE(args.size(), 3u);
        EXPECT_EQ(args.front(), "--symbol");
        const std::filesystem::path input = args[args.size() - 2];
        const std::filesystem::path output = args.back();
        EXPECT_EQ(input.parent_path(), folder);
        EXPECT_EQ(output.parent_path(), folder);
        EXPECT_EQ(input.extension(), ".tmp");
        EXPECT_EQ(output.extension(), ".hnt");
        // A rfind that starts at position 0 can match only there, so the result 0 means the name
        // begins with "Font.ttf.". The temporary input is named after its target, with something
        // added before the .tmp extension.
        EXPECT_EQ(input.filename().string().rfind("Font.ttf.", 0), 0u);
        bool hinting = false;
        for (const auto& [text, percentage] : progress) {
            if (text == u"Generating hinting information...") {
                hinting = true;
                // The hinter's own percentage is squeezed into the range from 91 to 99: the 50%
                // printed by the success script must not make the progress jump back, and 100 is
                // left for the final step.
                EXPECT_GE(percentage, 91);
                EXPECT_LE(percentage, 99);
            }
        }
        EXPECT_TRUE(hinting);
        EXPECT_EQ(progress.back(), std::make_pair(std::u16string(u"Finalizing..."), 100));
    }
}

// An "o" between 0.3 and 0.8 em tall makes a text font; without one, or in a symbol font, the hinter
// treats the font as symbols.
TEST_F(FontExport, AnOOfTextHeightHintsTheFontAsText) {
    if (!std::filesystem::exists(kDejaVuPath)) {
        GTEST_SKIP() << kDejaVuPath << " is missing";
    }
    // The fake copies its input unchanged, so the hinting counts as successful and only the
    // arguments matter.
    FakeProgram("ttfautohint", "cp \"$in\" \"$out\"");
    for (const bool symbol : {false, true}) {
        SCOPED_TRACE(symbol);
        TFontContainer font;
        TOpenTypeImporter importer(&font);
        importer.ImportFromFile(U16(kDejaVuPath));
        if (symbol) {
            font.fIsSymbol = true;
        }
        TCustomTTFExportOptions options;
        options.IncludeHinting = TTTFETriStateValue::tsvAlways;
        // Both turns export to the same Font.ttf, so the file of the first one is simply replaced.
        options.ExistingFiles = TExistingFileAction::efaOverwrite;
        TFileTablesExporter exporter(font, options, kOghamPath);
        exporter.ExportToFile(U16(Out() / "Font.ttf"));
        EXPECT_FALSE(exporter.DidHintingFail());
        const std::vector<std::string> args = Arguments("ttfautohint");
        EXPECT_EQ(std::count(args.begin(), args.end(), "--symbol"), symbol ? 1 : 0);
    }
}

// The hinter is stopped at once on an abort; a failed or aborted export leaves the old file where it
// was, whatever the policy for existing files, and no temporary file.
TEST_F(FontExport, AFailedOrAbortedExportLeavesTheOldFile) {
    // The hinter sleeps far longer than the 10 seconds allowed below. An export that waited for it
    // to end by itself would exceed that limit.
    FakeProgram("ttfautohint", "sleep 30");
    for (const bool abort : {true, false}) {
        // efaSkip is not in the list: it keeps the old file in a successful export too, so an
        // unchanged file would prove nothing about it.
        for (const TExistingFileAction action :
             {TExistingFileAction::efaRenameExisting, TExistingFileAction::efaOverwrite,
              TExistingFileAction::efaForceUnique}) {
            SCOPED_TRACE(std::to_string(abort) + " " + std::to_string(static_cast<int>(action)));
            const std::filesystem::path folder =
                Out() / (std::to_string(abort) + std::to_string(static_cast<int>(action)));
            std::filesystem::create_directories(folder);
            WriteText(folder / "Font.ttf", "old");
            // Removes the record of the previous turn. If it stayed, Ran would be true at once and
            // Abort would come before the hinter of this turn had started.
            std::filesystem::remove(fRoot / "ttfautohint.args");
            auto font = StaticFont();
            TCustomTTFExportOptions options;
            options.IncludeHinting = TTTFETriStateValue::tsvAlways;
            options.ExistingFiles = action;
            TFileTablesExporter exporter(*font, options, kOghamPath);
            // In the second half the test exporter raises an error of its own, which must surface
            // as FontException and clean up in the same way as an abort.
            exporter.Fail = !abort;
            const auto start = std::chrono::steady_clock::now();
            if (abort) {
                // Aborted once the hinter runs (it notes its arguments first), as a user's Cancel would.
                std::thread canceller([&] {
                    // The limit of 20 seconds ends the polling if the hinter never starts. Abort
                    // is called in that case too, and the check of Ran after the join then reports
                    // what went wrong.
                    while (!Ran("ttfautohint") &&
                           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                    exporter.Abort();
                });
                EXPECT_THROW(exporter.ExportToFile(U16(folder / "Font.ttf")), ETTFExportAborted);
                canceller.join();
                EXPECT_TRUE(Ran("ttfautohint"));
            } else {
                EXPECT_THROW(exporter.ExportToFile(U16(folder / "Font.ttf")), FontException);
            }
            // Holds for both halves: neither the abort nor the failure may wait for the 30 seconds
            // of the sleeping hinter.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
            EXPECT_EQ(ReadWholeFile(folder / "Font.ttf"), "old");
            EXPECT_EQ(NamesInFolder(folder), (std::set<std::string>{"Font.ttf"}));
        }
    }
}

// Hinting is asked for with tsvAlways, but ExportAsCFF takes precedence. That the hinter is left
// out is not a failure, so DidHintingFail stays false although the fake one would exit with 1.
TEST_F(FontExport, ACFFExportNeverRunsTheHinter) {
    FakeProgram("ttfautohint", "exit 1");
    auto font = StaticFont();
    TCustomTTFExportOptions options;
    options.IncludeHinting = TTTFETriStateValue::tsvAlways;
    options.ExportAsCFF = true;
    TFileTablesExporter exporter(*font, options, kOghamPath);
    exporter.ExportToFolder(U16(Out()));
    EXPECT_FALSE(Ran("ttfautohint"));
    EXPECT_FALSE(exporter.DidHintingFail());
    EXPECT_EQ(NamesInFolder(Out()), (std::set<std::string>{"MyFont-Regular.otf"}));
}

TEST_F(FontExport, SavingInAFormatWithoutWriterRaisesAndWritesNothing) {
    auto font = StaticFont();
    TCustomTTFExportOptions options;
    TFileTablesExporter exporter(*font, options, kOghamPath);
    TMemoryStream stream;
    // The file and the stream variant are put in one list so that both go through the same check
    // of the message; afterwards neither the folder nor the stream may hold anything.
    for (const auto& save :
         std::vector<std::function<void()>>{[&] { exporter.SaveToFileSH(U16(Out() / "Font.sh")); },
                                            [&] { exporter.SaveToStreamSH(stream); }}) {
        try {
            save();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"Saving in this format is not supported.");
        }
    }
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_TRUE(NamesInFolder(Out()).empty());
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
