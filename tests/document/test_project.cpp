// The project object: real fonts saved and loaded again (judged by tests/oracles/qmp_file.py), an older
// project made by the judge, damaged blocks, saves that fail part way, the backup, and the load and save
// threads run the way the progress dialog runs them.

#include "document/project.h"
#include "document/project_meta.h"
#include "document/project_settings.h"
#include "document/project_threads.h"
#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "fontdata/records/global_metrics.h"
#include "fontio/sfnt_importer.h"
#include "outline/outline_metrics.h"
#include "rtl/datetime.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "support/python_oracle.h"
#include "support/temp_folder.h"
#include "variation/base_layers.h"
#include "variation/font_masters.h"
#include "variation/named_instances.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

const std::string kJudge = std::string(QM_TEST_DATA) + "/../oracles/qmp_file.py";
const std::string kSupport = std::string(QM_TEST_DATA) + "/../support/";
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Bytes(const fs::path& aPath) {
    return testing::ReadWholeFile(aPath);
}

void WriteBytes(const fs::path& aPath, const std::string& aBytes) {
    std::ofstream(aPath, std::ios::binary) << aBytes;
}

// A document: a font container and its project object.
struct TDocument {
    std::unique_ptr<TFontContainer> Font = std::make_unique<TFontContainer>();
    std::unique_ptr<TQuillmoorProject> Project = std::make_unique<TQuillmoorProject>();
    TDocument() { Project->SetFontContainer(Font.get()); }

    void Import(const std::string& aPath) {
        TOpenTypeImporter importer(Font.get());
        importer.ImportFromFile(Utf8ToUtf16(aPath));
    }
    void Save(const fs::path& aPath) {
        Project->SetFileName(Utf8ToUtf16(aPath.string()));
        EXPECT_TRUE(Project->SaveToFile());
    }
    void Load(const fs::path& aPath) {
        Project->SetFileName(Utf8ToUtf16(aPath.string()));
        Project->LoadFromFile();
    }
};

// The judge's digest of a file: tag -> "FLAGS crc=ok SHA", and the INI lines of META and XPRT.
struct TJudged {
    std::map<std::string, std::string> Blocks;
    std::vector<std::string> Ini;
};

TJudged Judge(const fs::path& aPath) {
    TJudged judged;
    for (const std::string& line :
         testing::OracleOutputLines(testing::RunPythonFile(kJudge, {"digest", aPath.string()}))) {
        if (line.rfind("block ", 0) == 0) {
            const std::string rest = line.substr(6);
            const std::string tag = rest.substr(0, 4);
            // Flags, crc and digest; the stored size of a paged block depends on its page order.
            const size_t size = rest.find(' ', 7);
            judged.Blocks[tag] = rest.substr(5, 2) + rest.substr(size + 1);
        } else if (line.rfind("ini ", 0) == 0) {
            judged.Ini.push_back(line);
        } else if (line.rfind("bad ", 0) == 0) {
            ADD_FAILURE() << aPath << ": " << line;
        }
    }
    return judged;
}

std::vector<std::string> WithoutSaved(const std::vector<std::string>& aLines) {
    std::vector<std::string> kept;
    for (const std::string& line : aLines) {
        if (line.find("] saved=") == std::string::npos) {
            kept.push_back(line);
        }
    }
    return kept;
}

// Flips a bit of the directory CRC of the block with the tag.
void DamageBlock(const fs::path& aPath, const std::string& aTag) {
    std::string bytes = Bytes(aPath);
    const uint32_t count = static_cast<uint8_t>(bytes[16]) | static_cast<uint8_t>(bytes[17]) << 8;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 20 + 17 * i;
        if (bytes.compare(entry, 4, aTag) == 0) {
            bytes[entry + 4] = static_cast<char>(bytes[entry + 4] ^ 1);
        }
    }
    WriteBytes(aPath, bytes);
}

class ProjectTest : public testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }
    void TearDown() override {
        SetWriteFileReplacingFaults(-1, false);
        SetHeadlessCancelAfterReports(0);
        TTempHomeFolderTest::TearDown();
    }
    // DejaVu Sans saved as a project.
    fs::path SavedDejaVu(const std::string& aName = "dejavu.qmp") {
        TDocument doc;
        doc.Import(kDejaVuSans);
        doc.Save(fRoot / aName);
        return fRoot / aName;
    }
};

TEST_F(ProjectTest, NameFollowsTheStateAndASameNameIsNoChange) {
    struct Case {
        TQMProjectState State;
        std::u16string FileName;
        std::u16string Name;
    };
    const std::vector<Case> cases = {
        {TQMProjectState::psSavedProject, u"/some/folder/My Font.qmp", u"My Font"},
        {TQMProjectState::psOlderProject, u"/some/folder/My Font.qmp", u"My Font"},
        {TQMProjectState::psProjectFromFont, u"/fonts/Arial.ttf", u"Arial.ttf"},
        {TQMProjectState::psNewProject, u"", u""},
        {TQMProjectState::psProjectFromIges, u"/x/part.igs", u"New Font Project"},
    };
    for (const Case& c : cases) {
        TQuillmoorProject project;
        int changes = 0;
        project.SetOnNameChange([&](TObjectEx*, const std::u16string&) { ++changes; });
        project.SetFileName(c.FileName);
        project.SetFileName(c.FileName);
        project.SetState(c.State);
        EXPECT_EQ(project.Name(), c.Name);
        EXPECT_EQ(changes, c.FileName.empty() ? 0 : 1);
    }
}

// A font imported and saved, loaded into a fresh document and saved again gives the same blocks; the
// meta block differs only in the time of saving.
class ProjectRoundTripTest : public ProjectTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProjectRoundTripTest, SavedLoadedAndSavedAgainGivesTheSameBlocks) {
    std::string font = GetParam();
    if (font == "cantarell-vf.otf") {
        testing::RunPythonFile(kSupport + "cff2_variable_font.py", {fRoot.string()});
        font = (fRoot / font).string();
    }
    if (font.find("CJK") != std::string::npos) {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the CJK member is saved and loaded in the build without sanitizers";
#endif
    }
    ASSERT_TRUE(fs::exists(font)) << font;
    TDocument first;
    first.Import(font);
    // An imported glyph was never changed; the glyph record holds times from 1904 on only.
    for (int32_t i = 0; i < first.Font->Count(); ++i) {
        first.Font->Items(i)->fLastChange = EncodeDateTime(2024, 3, 1, 12, 0, 0, 0);
    }
    first.Project->FontDirtyChanged(true);
    first.Save(fRoot / "first.qmp");
    EXPECT_EQ(first.Project->State(), TQMProjectState::psSavedProject);
    EXPECT_FALSE(first.Project->IsDirty());

    TDocument second;
    second.Load(fRoot / "first.qmp");
    EXPECT_FALSE(second.Project->HasWarnings()) << Utf16ToUtf8(second.Project->Warnings().Text());
    EXPECT_EQ(second.Project->State(), TQMProjectState::psSavedProject);
    EXPECT_EQ(second.Font->Count(), first.Font->Count());
    second.Save(fRoot / "second.qmp");

    const TJudged a = Judge(fRoot / "first.qmp");
    const TJudged b = Judge(fRoot / "second.qmp");
    ASSERT_EQ(a.Blocks.size(), 4u);
    for (const char* tag : {"FONT", "XPRT", "PSET"}) {
        EXPECT_EQ(a.Blocks.at(tag), b.Blocks.at(tag)) << tag;
        EXPECT_NE(a.Blocks.at(tag).find("crc=ok"), std::string::npos) << tag;
    }
    EXPECT_EQ(WithoutSaved(a.Ini), WithoutSaved(b.Ini));
    EXPECT_NE(std::find(a.Ini.begin(), a.Ini.end(), "ini XPRT [options.ttf] psnames=1"), a.Ini.end());
}

INSTANTIATE_TEST_SUITE_P(Fonts, ProjectRoundTripTest,
                         ::testing::Values(kDejaVuSans,
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf",
                                           "cantarell-vf.otf",
                                           "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));

// A project of format 14 as the judge writes it: the font file itself in "FONT", names, note, grid and
// export settings in their own blocks.
TEST_F(ProjectTest, AnOlderProjectReadsItsFontFileAndItsBlocksAndIsUpgraded) {
    const fs::path path = fRoot / "older.qmp";
    std::map<std::string, std::string> expect;
    for (const std::string& line : testing::OracleOutputLines(
             testing::RunPythonFile(kJudge, {"legacy", path.string(), kDejaVuSans, "5"}))) {
        const size_t key = line.find(' ', 7);
        expect[line.substr(7, key - 7)] = line.substr(key + 1);
    }
    ASSERT_EQ(expect.size(), 7u);
    TDocument doc;
    doc.Load(path);
    TQuillmoorProject& project = *doc.Project;
    EXPECT_EQ(project.State(), TQMProjectState::psOlderProject);
    EXPECT_FALSE(project.HasWarnings()) << Utf16ToUtf8(project.Warnings().Text());
    const TVarInstance* instance = doc.Font->GetDefaultVarInstance();
    // The names of the block, the font and style names taken from the family and subfamily.
    EXPECT_EQ(Utf16ToUtf8(doc.Font->GlobalMetrics()->FontName().DefaultName()), expect["family"]);
    EXPECT_EQ(Utf16ToUtf8(instance->fStyleName.DefaultName()), expect["subfamily"]);
    EXPECT_EQ(Utf16ToUtf8(instance->fNameFullFontName.DefaultName()),
              expect["family"] + " " + expect["subfamily"]);
    EXPECT_EQ(project.UserNotesLegacy().Count(), 2);
    std::string note = Utf16ToUtf8(doc.Font->FontMasters()->DefaultMaster()->Note());
    while (!note.empty() && (note.back() == '\n' || note.back() == '\r')) {
        note.pop_back();
    }
    EXPECT_EQ(note, "First note line\r\nSecond note line") << expect["note"];
    EXPECT_EQ(std::to_string(project.Grid()->MinGridUnits()), expect["gridunits"]);
    EXPECT_EQ(std::to_string(project.Grid()->LineColor()), expect["gridcolor"]);
    // The outline moved to the side bearing the older program kept apart.
    EXPECT_EQ(std::to_string(doc.Font->Items(36)->DefaultMetrics()->IntValueLSB()), expect["lsb36"]);
    // Upgraded: the folder of the output file, the settings the older program lacked.
    TMemIniFile& settings = project.ExportSettings();
    EXPECT_EQ(Utf16ToUtf8(settings.ReadString(u"options.ttf", u"path", u"")), expect["ttfpath"]);
    EXPECT_EQ(settings.ReadString(u"options.woff", u"path", u"x"), u"");
    for (const char16_t* section : {u"options.ttf", u"options.woff"}) {
        EXPECT_EQ(settings.ReadInteger(section, u"components", -1), 2);
        EXPECT_EQ(settings.ReadInteger(section, u"contours", -1), 0);
        EXPECT_EQ(settings.ReadInteger(section, u"files", -1), 0);
    }
    EXPECT_TRUE(project.ExportSettingsDirty());
    // Saving makes it a project of the current format.
    doc.Save(fRoot / "upgraded.qmp");
    EXPECT_EQ(project.State(), TQMProjectState::psSavedProject);
    const std::vector<std::string> lines = testing::OracleOutputLines(
        testing::RunPythonFile(kJudge, {"digest", (fRoot / "upgraded.qmp").string()}));
    EXPECT_EQ(lines.at(0), "version 20 0");
}

// A damaged font-data block fails the load and names it; a damaged project block only warns, keeps the
// defaults, and the next save keeps the old file as ".bck".
TEST_F(ProjectTest, ADamagedBlockFailsTheLoadOnlyWhenItHoldsFontData) {
    struct Case {
        const char* Tag;
        bool Fails;
    };
    for (const Case& c :
         {Case{"FONT", true}, Case{"PSET", false}, Case{"XPRT", false}, Case{"META", false}}) {
        SCOPED_TRACE(c.Tag);
        const fs::path path = fRoot / (std::string(c.Tag) + ".qmp");
        {
            TDocument doc;
            doc.Import(kDejaVuSans);
            doc.Project->Grid()->SetMinGridUnits(77);
            doc.Project->ExportSettings().WriteString(u"options.ttf", u"path", u"/out");
            doc.Save(path);
        }
        DamageBlock(path, c.Tag);
        const std::string damaged = Bytes(path);
        TDocument doc;
        if (c.Fails) {
            try {
                doc.Load(path);
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(Utf16ToUtf8(e.Message()),
                          "Could not open font project " + path.string() + ": block \"FONT\" is damaged");
            }
            EXPECT_FALSE(doc.Project->ProjectIsLoading());
            continue;
        }
        doc.Load(path);
        ASSERT_TRUE(doc.Project->HasWarnings());
        EXPECT_EQ(Utf16ToUtf8(doc.Project->Warnings()[0]),
                  std::string("Block \"") + c.Tag + "\" is damaged and was not read");
        EXPECT_EQ(doc.Project->Grid()->MinGridUnits(), std::string(c.Tag) == "PSET" ? 100 : 77);
        EXPECT_EQ(doc.Project->ExportSettings().ReadString(u"options.ttf", u"path", u""),
                  std::string(c.Tag) == "XPRT" ? u"" : u"/out");
        EXPECT_TRUE(doc.Project->BackupBeforeSave());
        EXPECT_EQ(doc.Font->Count(), 6253);
        doc.Save(path);
        EXPECT_EQ(Bytes(fRoot / (std::string(c.Tag) + ".bck")), damaged);
        EXPECT_FALSE(doc.Project->BackupBeforeSave());
        TDocument again;
        again.Load(path);
        EXPECT_FALSE(again.Project->HasWarnings());
    }
}

// A save that fails while writing or at the rename leaves the old file as it was, no temporary file, and
// the state and modified flags of before; a save that succeeds keeps the file's permission bits.
TEST_F(ProjectTest, AFailedSaveLeavesTheOldFileStateAndFlags) {
    const fs::path path = SavedDejaVu();
    ::chmod(path.c_str(), 0640);
    const std::string old = Bytes(path);
    TDocument doc;
    doc.Load(path);
    doc.Project->SetState(TQMProjectState::psOlderProject);
    doc.Project->FontDirtyChanged(true);
    doc.Project->Grid()->SetMinGridUnits(55);
    struct Case {
        int64_t AfterBytes;
        bool AtRename;
    };
    for (const Case& c : {Case{0, false}, Case{100, false}, Case{20000, false}, Case{-1, true}}) {
        SCOPED_TRACE(c.AfterBytes);
        SetWriteFileReplacingFaults(c.AfterBytes, c.AtRename);
        EXPECT_THROW(doc.Project->SaveToFile(), EQuillmoorProjectException);
        SetWriteFileReplacingFaults(-1, false);
        EXPECT_EQ(Bytes(path), old);
        EXPECT_EQ(testing::NamesInFolder(fRoot), std::set<std::string>{"dejavu.qmp"});
        EXPECT_EQ(doc.Project->State(), TQMProjectState::psOlderProject);
        EXPECT_TRUE(doc.Project->FontDirty());
        EXPECT_TRUE(doc.Project->SettingsDirty());
        EXPECT_TRUE(doc.Project->IsDirty());
    }
    EXPECT_TRUE(doc.Project->SaveToFile());
    EXPECT_FALSE(doc.Project->IsDirty());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_NE(Bytes(path), old);
}

TEST_F(ProjectTest, ABackupIsACopyAndTheProjectStays) {
    const fs::path path = SavedDejaVu("My Font.qmp");
    const std::string bytes = Bytes(path);
    WriteBytes(fRoot / "My Font.bck", "older backup");
    TQuillmoorProject project;
    project.SetFileName(Utf8ToUtf16(path.string()));
    project.CreateBackup();
    EXPECT_EQ(Bytes(path), bytes);
    EXPECT_EQ(Bytes(fRoot / "My Font.bck"), bytes);
    // No file, no backup.
    project.SetFileName(Utf8ToUtf16((fRoot / "none.qmp").string()));
    project.CreateBackup();
    EXPECT_FALSE(fs::exists(fRoot / "none.bck"));
}

// A file with a valid font, an empty older outline block, and older property and layout blocks that
// cannot be read.
fs::path FileWithUnreadableOlderBlocks(const fs::path& aRoot, const fs::path& aSaved) {
    std::string input;
    for (const std::string& line :
         testing::OracleOutputLines(testing::RunPythonFile(kJudge, {"read", aSaved.string()}))) {
        if (line.rfind("block FONT ", 0) == 0) {
            input += "block FONT 1 " + line.substr(line.rfind(' ') + 1) + "\n";
        }
    }
    // LUTL: version 1 without outlines; GLYF and KERN: garbage.
    input += "block LUTL 0 0000000100000000\nblock GLYF 0 ffffffffffffffff\nblock KERN 0 ffffffffffffffff\n";
    const fs::path path = aRoot / "older-blocks.qmp";
    testing::RunPythonFile(kJudge, {"write", path.string(), "9"}, input);
    return path;
}

// The threads as the progress dialog runs them, headless: each load step reported in order up to 100, a
// cancel while the older outlines are read leaves the later blocks unread, and failures come back as
// arFailed with their message.
TEST_F(ProjectTest, TheThreadsReportTheStepsCancelAndFail) {
    const fs::path saved = SavedDejaVu();
    {
        TDocument doc;
        doc.Project->SetFileName(Utf8ToUtf16(saved.string()));
        std::vector<int32_t> percentages;
        TProjectLoadThread thread(doc.Project.get());
        thread.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercentage) {
            EXPECT_EQ(aTitle, u"Processing");
            percentages.push_back(aPercentage);
        });
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Open");
        EXPECT_EQ(status.fResult, TActionResult::arSucceeded);
        EXPECT_EQ(percentages, (std::vector<int32_t>{5, 10, 15, 20, 25, 70, 75, 80, 100}));
        EXPECT_EQ(doc.Font->Count(), 6253);
        EXPECT_FALSE(doc.Project->ProjectIsLoading());
    }
    const fs::path older = FileWithUnreadableOlderBlocks(fRoot, saved);
    {
        TDocument doc;
        doc.Project->SetFileName(Utf8ToUtf16(older.string()));
        TProjectLoadThread thread(doc.Project.get());
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Open");
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_EQ(status.fInfo.rfind(u"Could not open font project " + Utf8ToUtf16(older.string()) +
                                         u": block \"GLYF\": ",
                                     0),
                  0u)
            << Utf16ToUtf8(status.fInfo);
    }
    {
        // Cancelled at the report of the outlines: nothing after them is read, so nothing fails.
        SetHeadlessCancelAfterReports(6);
        TDocument doc;
        doc.Project->SetFileName(Utf8ToUtf16(older.string()));
        TProjectLoadThread thread(doc.Project.get());
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Open");
        SetHeadlessCancelAfterReports(0);
        EXPECT_EQ(status.fResult, TActionResult::arCancelled);
        EXPECT_EQ(doc.Project->Progress(), 70);
        EXPECT_FALSE(doc.Project->ProjectIsLoading());
        EXPECT_EQ(doc.Font->Count(), 6253);
        EXPECT_EQ(doc.Font->UpdateCount(), 0);
    }
    {
        // A container without blocks.
        const fs::path empty = fRoot / "empty.qmp";
        WriteBytes(empty,
                   std::string("\x89QMP\r\n\x1a\n\x01\x00\x02\x00\x14\x00\x00\x00\x00\x00\x00\x00", 20));
        TDocument doc;
        doc.Project->SetFileName(Utf8ToUtf16(empty.string()));
        TProjectLoadThread thread(doc.Project.get());
        const TActionStatus status = RunWithProgressDialog(nullptr, thread, u"Open");
        EXPECT_EQ(status.fResult, TActionResult::arFailed);
        EXPECT_EQ(status.fInfo, u"Could not open font project " + Utf8ToUtf16(empty.string()));
    }
    {
        TDocument doc;
        doc.Import(kDejaVuSans);
        doc.Project->SetFileName(Utf8ToUtf16((fRoot / "threaded.qmp").string()));
        std::vector<std::u16string> titles;
        TProjectSaveThread thread(doc.Project.get());
        thread.SetOnProgress(
            [&](TObjectEx*, const std::u16string& aTitle, int32_t) { titles.push_back(aTitle); });
        EXPECT_EQ(RunWithProgressDialog(nullptr, thread, u"Save").fResult, TActionResult::arSucceeded);
        ASSERT_FALSE(titles.empty());
        EXPECT_EQ(titles.back(), u"Done");
        EXPECT_EQ(thread.ProgressPercentage(), 100);
        EXPECT_TRUE(fs::exists(fRoot / "threaded.qmp"));
    }
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
