#include "rtl/files.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ReplacingWrite : public qm::testing::TTempFolderTest {};

// The error number of a replacing write in a child whose files may grow to at most 4 KiB (a full disk
// as the writer sees it: write fails with EFBIG once SIGXFSZ is ignored), or -1 when the child failed.
int ReplacingWriteErrorOnAFullDisk(const std::string& target, const std::string& bytes) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(255);
        }
        ::_exit(WriteFileReplacing(target, bytes) & 0xFF);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST_F(ReplacingWrite, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const fs::path file = fRoot / "settings.json";
    WriteWholeFile(file, "old content");
    EXPECT_EQ(ReplacingWriteErrorOnAFullDisk(file.string(), std::string(1 << 20, 'x')), EFBIG);
    EXPECT_EQ(qm::testing::ReadWholeFile(file), "old content");
    EXPECT_EQ(qm::testing::NamesInFolder(fRoot), std::set<std::string>{"settings.json"});

    // A content that fits is written by the same child.
    EXPECT_EQ(ReplacingWriteErrorOnAFullDisk(file.string(), "new"), 0);
    EXPECT_EQ(qm::testing::ReadWholeFile(file), "new");
    EXPECT_EQ(qm::testing::NamesInFolder(fRoot), std::set<std::string>{"settings.json"});
}

TEST_F(ReplacingWrite, ALinkStaysALinkAndItsFileIsReplaced) {
    // The link lies in one folder (as a dot-file manager leaves it), the file in another.
    const fs::path links = fRoot / "config";
    const fs::path files = fRoot / "dotfiles";
    fs::create_directories(links);
    fs::create_directories(files);
    const struct {
        const char* name;
        std::string linkText; // where the link points
        bool fileExists;
    } cases[] = {
        {"relative", "../dotfiles/relative.json", true},
        {"absolute", (files / "absolute.json").string(), true},
        {"dangling", "../dotfiles/dangling.json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = links / (std::string(c.name) + ".json");
        const fs::path file = files / (std::string(c.name) + ".json");
        if (c.fileExists) {
            WriteWholeFile(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        }
        fs::create_symlink(c.linkText, link);

        ASSERT_EQ(WriteFileReplacing(link.string(), "new", 0600), 0);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link).string(), c.linkText);
        EXPECT_EQ(qm::testing::ReadWholeFile(file), "new");
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // A replaced file keeps its permissions; a new one gets those asked for.
        EXPECT_EQ(info.st_mode & 0777, c.fileExists ? 0640u : 0600u);
    }
    // No temporary file is left beside the links or the files.
    EXPECT_EQ(qm::testing::NamesInFolder(links),
              (std::set<std::string>{"absolute.json", "dangling.json", "relative.json"}));
    EXPECT_EQ(qm::testing::NamesInFolder(files),
              (std::set<std::string>{"absolute.json", "dangling.json", "relative.json"}));
}

TEST_F(ReplacingWrite, AChainOfLinksIsFollowedAndALoopIsAnError) {
    const fs::path file = fRoot / "file.json";
    WriteWholeFile(file, "old");
    fs::create_symlink("file.json", fRoot / "second");
    fs::create_symlink("second", fRoot / "first");
    ASSERT_EQ(WriteFileReplacing((fRoot / "first").string(), "new"), 0);
    EXPECT_EQ(qm::testing::ReadWholeFile(file), "new");
    EXPECT_EQ(fs::read_symlink(fRoot / "first"), "second");
    EXPECT_EQ(fs::read_symlink(fRoot / "second"), "file.json");

    fs::create_symlink("loop-b", fRoot / "loop-a");
    fs::create_symlink("loop-a", fRoot / "loop-b");
    EXPECT_EQ(WriteFileReplacing((fRoot / "loop-a").string(), "new"), ELOOP);
    EXPECT_EQ(qm::testing::NamesInFolder(fRoot),
              (std::set<std::string>{"file.json", "first", "loop-a", "loop-b", "second"}));
}

} // namespace
} // namespace QM_UNITY_ID
