// Choosing an existing folder: the picker opens in the given folder with the given title; a chosen
// folder that exists is the answer, one that does not is refused with the error, and a cancel changes
// nothing.

#include "shell/select_folder.h"

#include "support/temp_folder.h"

#include "platform/file_dialogs.h"
#include "platform/shell_services.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

class SelectFolder : public qm::testing::TTempFolderTest {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        SetShowMessageDialogHook(
            [this](std::u16string_view aText, TMsgDlgType aType, TMsgDlgButtons, int32_t) {
                fMessages.emplace_back(aText);
                EXPECT_EQ(aType, TMsgDlgType::mtError);
                return mrOk;
            });
    }
    void TearDown() override {
        SetShowMessageDialogHook({});
        TTempFolderTest::TearDown();
    }
    std::u16string Path(const char* aName) const { return Utf8ToUtf16((fRoot / aName).string()); }

    std::vector<std::u16string> fMessages;
};

TEST_F(SelectFolder, AnExistingChoiceIsTakenAnotherRefusedACancelChangesNothing) {
    std::filesystem::create_directories(fRoot / "fonts");
    const struct {
        std::optional<std::u16string> Chosen;
        bool Result;
        std::u16string Path;
        size_t Messages;
    } cases[] = {
        {Path("fonts"), true, Path("fonts"), 0},
        {Path("gone"), false, Path("gone"), 1},
        {u"", false, u"", 1},
        {std::nullopt, false, Path("start"), 0},
    };
    for (const auto& c : cases) {
        fMessages.clear();
        TFolderDialogRequest asked;
        const TFolderDialogHookScope picker([&](const TFolderDialogRequest& aRequest) {
            asked = aRequest;
            return c.Chosen;
        });
        std::u16string path = Path("start");
        EXPECT_EQ(SelectExistingFolder(path, u"Destination"), c.Result) << Utf16ToUtf8(path);
        EXPECT_EQ(asked.InitialFolder, Path("start"));
        EXPECT_EQ(asked.Title, u"Destination");
        EXPECT_EQ(path, c.Path);
        ASSERT_EQ(fMessages.size(), c.Messages);
        if (c.Messages > 0) {
            EXPECT_EQ(fMessages[0], u"The selected folder is not valid. Please try again.");
        }
    }
    // Headless there is no picker: a cancel.
    std::u16string path = Path("start");
    EXPECT_FALSE(SelectExistingFolder(path, {}));
    EXPECT_EQ(path, Path("start"));
}

} // namespace
} // namespace QM_UNITY_ID
