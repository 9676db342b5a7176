// What a save of settings.json leaves when it cannot write, and how it writes through a symbolic link.

#include "foundation/application_settings.h"

#include "rtl/strings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;

class SettingsFileSaving : public qm::testing::TTempFolderTest {};

TEST_F(SettingsFileSaving, AFullDiskKeepsTheOldFileAndTheSaveSaysSo) {
    const fs::path file = fRoot / "settings.json";
    TAppSettings settings;
    ASSERT_TRUE(settings.SaveToFile(Utf8ToUtf16(file.string())));
    const std::string old = qm::testing::ReadWholeFile(file);

    // The child's files may not grow past 1 KiB, far less than the settings need.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(2);
        }
        TAppSettings changed;
        changed.Language = u"fr";
        ::_exit(changed.SaveToFile(Utf8ToUtf16(file.string())) ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the save reported success, or the child could not limit itself";
    EXPECT_EQ(qm::testing::ReadWholeFile(file), old);
    EXPECT_EQ(qm::testing::NamesInFolder(fRoot), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsFileSaving, AFolderThatCannotExistFailsTheSave) {
    std::ofstream(fRoot / "plain") << "x";
    TAppSettings settings;
    EXPECT_FALSE(settings.SaveToFile(Utf8ToUtf16((fRoot / "plain" / "settings.json").string())));
    EXPECT_EQ(qm::testing::ReadWholeFile(fRoot / "plain"), "x");
}

TEST_F(SettingsFileSaving, ALinkedSettingsFileStaysALink) {
    // A dot-file manager keeps the file in its own folder and links it into the settings folder.
    const fs::path settingsFolder = fRoot / "settings";
    const fs::path dotfiles = fRoot / "dotfiles";
    fs::create_directories(settingsFolder);
    fs::create_directories(dotfiles);
    const fs::path link = settingsFolder / "settings.json";
    fs::create_symlink("../dotfiles/settings.json", link);

    // Dangling at first: the save creates the file the link names.
    TAppSettings settings;
    settings.Language = u"nl";
    ASSERT_TRUE(settings.SaveToFile(Utf8ToUtf16(link.string())));
    settings.Language = u"de";
    ASSERT_TRUE(settings.SaveToFile(Utf8ToUtf16(link.string())));

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../dotfiles/settings.json");
    EXPECT_EQ(qm::testing::NamesInFolder(settingsFolder), std::set<std::string>{"settings.json"});
    EXPECT_EQ(qm::testing::NamesInFolder(dotfiles), std::set<std::string>{"settings.json"});
    TAppSettings loaded;
    loaded.LoadFromFile(Utf8ToUtf16((dotfiles / "settings.json").string()));
    EXPECT_EQ(loaded.Language, u"de");
}

} // namespace
} // namespace QM_UNITY_ID
