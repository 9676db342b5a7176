// The headless clipboard: nested opens, one open's writes replacing the content together, formats by
// name, pictures, the retries of the first open, and the MIME types the editor's clipboard uses.

#include "platform/clipboard.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The clipboard is shared by the whole process, so each test starts and ends with a reset.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // A test may stop early inside nested opens, hence the loop. The hooks refer to local
    // variables of the tests and must not stay installed; clearing comes last and so runs without
    // them.
    static void Reset() {
        while (ClipboardOpenCount() > 0) {
            ClipboardClose();
        }
        SetClipboardHooks({});
        SetClipboardSleepHook({});
        ClipboardClear();
    }
};

TEST_F(Clipboard, OneOpenReplacesTheWholeContentWhenTheOutermostCloseComes) {
    ClipboardSetFormat(u"Old", {1});
    SetClipboardText(u"old text");
    EXPECT_FALSE(ClipboardHasFormat(u"Old")) << "a text written outside an open is a content of its own";
    // Placed again because the text replaced it; the nested opens below need earlier content that
    // can survive until the end.
    ClipboardSetFormat(u"Old", {1});

    ClipboardOpen();
    ClipboardOpen();
    EXPECT_EQ(ClipboardOpenCount(), 2);
    ClipboardSetFormat(u"Zt Selection", {7, 0, 0, 0});
    SetClipboardText(u"A\r\n");
    // Brings the count from 2 to 1, so the writes so far are only held back.
    ClipboardClose();
    EXPECT_TRUE(ClipboardHasFormat(u"Old")) << "nothing is placed before the outermost close";
    // Written after the inner close, yet it still joins the selection and the text in one content.
    ClipboardSetFormat(u"Zt Glyph Data", {9});
    ClipboardClose();

    EXPECT_EQ(ClipboardOpenCount(), 0);
    EXPECT_FALSE(ClipboardHasFormat(u"Old"));
    EXPECT_EQ(ClipboardGetFormat(u"Zt Selection"), (std::vector<uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(ClipboardGetFormat(u"Zt Glyph Data"), (std::vector<uint8_t>{9}));
    EXPECT_EQ(GetClipboardText(), u"A\r\n");
    // A format that is absent reads as empty bytes, not as an error.
    EXPECT_TRUE(ClipboardGetFormat(u"Missing").empty());
    ClipboardClose(); // a close without an open does nothing
    EXPECT_EQ(ClipboardOpenCount(), 0);
}

TEST_F(Clipboard, AnOpenWithoutWritesKeepsTheContent) {
    ClipboardSetFormat(u"Keep", {5});
    ClipboardOpen();
    EXPECT_TRUE(ClipboardHasFormat(u"Keep"));
    // Nothing was written, so nothing is placed; placing an empty content here would erase Keep.
    ClipboardClose();
    EXPECT_EQ(ClipboardGetFormat(u"Keep"), (std::vector<uint8_t>{5}));
}

TEST_F(Clipboard, PicturesArePlacedAndReadBack) {
    TClipboardPicture picture;
    EXPECT_FALSE(ClipboardHasPicture());
    EXPECT_FALSE(ClipboardGetPicture(picture));
    // Width 2 and height 1, so two pixels of 32 bits each.
    ClipboardSetPicture({2, 1, {0xFFFF0000u, 0x80000000u}});
    ASSERT_TRUE(ClipboardHasPicture());
    ASSERT_TRUE(ClipboardGetPicture(picture));
    EXPECT_EQ(picture.Width, 2);
    EXPECT_EQ(picture.Height, 1);
    EXPECT_EQ(picture.Pixels, (std::vector<uint32_t>{0xFFFF0000u, 0x80000000u}));
}

TEST_F(Clipboard, TheFirstOpenRetriesWithGrowingWaitsAndThenRaisesTheSystemError) {
    std::vector<int32_t> waits;
    // Records the waits in place of sleeping, so the 1500 ms of the longest case take no real
    // time.
    SetClipboardSleepHook([&](int32_t ms) { waits.push_back(ms); });
    struct TCase {
        int32_t Failures;
        bool Opens;
        std::vector<int32_t> Waits;
    };
    // There are six tries at most, with a wait after each of the first five failures. Five
    // failures still open on the sixth try; a sixth failure raises the error without another wait.
    const TCase cases[] = {
        {0, true, {}},
        {1, true, {100}},
        {5, true, {100, 200, 300, 400, 500}},
        {6, false, {100, 200, 300, 400, 500}},
    };
    for (const TCase& c : cases) {
        int32_t tries = 0;
        TClipboardHooks hooks;
        hooks.TryOpen = [&](std::u16string& error) {
            // Counts each call and fails the first c.Failures of them, so an open that succeeds
            // takes one try more than that.
            if (tries++ < c.Failures) {
                error = u"Access is denied.";
                return false;
            }
            return true;
        };
        SetClipboardHooks(hooks);
        waits.clear();
        if (c.Opens) {
            ClipboardOpen();
            ClipboardOpen(); // a nested open does not try again
            EXPECT_EQ(tries, c.Failures + 1);
            ClipboardClose();
            ClipboardClose();
        } else {
            try {
                ClipboardOpen();
                ADD_FAILURE() << "opened";
            } catch (const EClipboardException& e) {
                EXPECT_EQ(e.Message(), u"Cannot open clipboard: Access is denied.");
            }
            // A failed open must not stay counted, or the next one would pass for nested and skip
            // its tries.
            EXPECT_EQ(ClipboardOpenCount(), 0);
        }
        EXPECT_EQ(waits, c.Waits) << c.Failures;
    }
}

TEST_F(Clipboard, InstalledHooksReceiveTheWholeContentOfOneOpen) {
    std::vector<TClipboardContent> placed;
    int32_t closes = 0;
    TClipboardHooks hooks;
    // Keeps a copy, as the reference is only certain to be valid during the call.
    hooks.SetContent = [&](const TClipboardContent& content) { placed.push_back(content); };
    hooks.Close = [&] { ++closes; };
    SetClipboardHooks(hooks);
    ClipboardOpen();
    ClipboardSetFormat(u"Zt Contour Data", {8});
    SetClipboardText(u"Font Data");
    ClipboardClose();
    // Both writes arrive in one call. The text has a field of its own, which is why Formats holds
    // just one entry.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].Text, std::optional<std::u16string>(u"Font Data"));
    EXPECT_EQ(placed[0].Formats.size(), 1u);
    EXPECT_EQ(closes, 1);
}

TEST_F(Clipboard, MimeTypesOfTheFormatNames) {
    EXPECT_EQ(ClipboardMimeTypes(u"Zt Glyph Data"),
              (std::vector<std::string>{"application/x-quillmoor-glyph-data"}));
    EXPECT_EQ(ClipboardMimeTypes(u"Encapsulated PostScript"),
              (std::vector<std::string>{"application/postscript"}));
    // One format can stand for several types, and their order is compared too.
    EXPECT_EQ(ClipboardMimeTypes(u"Scalable Vector Graphics"),
              (std::vector<std::string>{"image/svg+xml", "image/x-inkscape-svg"}));
    EXPECT_EQ(ClipboardMimeTypes(u"com.adobe.pdf"), (std::vector<std::string>{"application/pdf"}));
    EXPECT_TRUE(ClipboardMimeTypes(u"Unknown").empty());
    // Each name in the table must also be found by the lookup, so an entry added later is covered
    // here.
    for (const TClipboardMimeEntry& entry : ClipboardMimeTable()) {
        EXPECT_FALSE(ClipboardMimeTypes(entry.Format).empty());
    }
}

} // namespace
} // namespace QM_UNITY_ID
