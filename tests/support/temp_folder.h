#pragma once
// A fresh folder for each test that writes files, removed afterwards, and the two looks at it that such
// tests keep taking: a file's whole bytes and the names a folder holds.

#include "support/whole_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace qm::testing {

inline std::set<std::string> NamesInFolder(const std::filesystem::path& aFolder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(aFolder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class TTempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }

    std::filesystem::path fRoot;
};

// The fresh folder also serves as QM_HOME (where error reports and settings go) for the test's length;
// the caller's QM_HOME comes back afterwards.
class TTempHomeFolderTest : public TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        const char* old = std::getenv("QM_HOME");
        fHadHome = old != nullptr;
        if (fHadHome) {
            fOldHome = old;
        }
        ::setenv("QM_HOME", fRoot.c_str(), 1);
    }
    void TearDown() override {
        if (fHadHome) {
            ::setenv("QM_HOME", fOldHome.c_str(), 1);
        } else {
            ::unsetenv("QM_HOME");
        }
        TTempFolderTest::TearDown();
    }

private:
    bool fHadHome = false;
    std::string fOldHome;
};

} // namespace qm::testing
