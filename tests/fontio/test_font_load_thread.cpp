// The font load thread driven as the progress dialog drives it: the import's progress as it reaches the
// main thread, a cancel during the table directory, a failing import and freeing a thread at work.

#include "fontio/font_load_thread.h"

#include "sfnt_import_test_support.h"
#include "support/font_outline_fixture.h"
#include "support/temp_folder.h"

#include "fontcontainer/font_container.h"
#include "rtl/streams.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

struct TDelivered {
    int32_t Percentage;
    std::chrono::steady_clock::time_point At;
};

struct TLoadRun {
    std::vector<TDelivered> Progress;
    std::vector<std::u16string> Titles;
    int FinishedCalls = 0;
    TProgressThreadState State = TProgressThreadState::tfBusy;
    std::u16string Text;
};

// Error reports of failed imports go to a folder of the test's own.
class FontLoadThreadTest : public qm::testing::TTempHomeFolderTest {
protected:
    void SetUp() override {
        TTempHomeFolderTest::SetUp();
        TMainThreadQueue::InitMainThread();
    }

    // Handlers, Init, Start and a wait that serves the synchronised calls; aOnProgress runs on the main
    // thread for every delivered report.
    TLoadRun Run(TFontLoadThread& aThread, const std::function<void(int32_t)>& aOnProgress = nullptr) {
        TLoadRun run;
        aThread.SetOnProgress([&](TObjectEx*, const std::u16string& aTitle, int32_t aPercentage) {
            run.Progress.push_back({aPercentage, std::chrono::steady_clock::now()});
            run.Titles.push_back(aTitle);
            if (aOnProgress) {
                aOnProgress(aPercentage);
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
};

TEST_F(FontLoadThreadTest, AnImportCompletesAndItsProgressArrivesInStepsOfMoreThanFourPoints) {
    auto stream = qm::fontio_test::FileStream(qm::testing::kDejaVuSansPath);
    TFontContainer font;
    TFontLoadThread thread(stream.get(), &font, TFixGlyphNames::fgnNever);
    const TLoadRun run = Run(thread);
    EXPECT_EQ(run.FinishedCalls, 1);
    EXPECT_EQ(run.State, TProgressThreadState::tfCompleted) << Utf16ToUtf8(run.Text);
    EXPECT_GT(font.Count(), 0);
    EXPECT_EQ(thread.OpenTypeImporter().FixGlyphNames(), TFixGlyphNames::fgnNever);
    ASSERT_FALSE(run.Progress.empty());
    for (const std::u16string& title : run.Titles) {
        EXPECT_EQ(title, u"Loading Font...");
    }
    for (size_t i = 1; i < run.Progress.size(); ++i) {
        const int32_t step = std::abs(run.Progress[i].Percentage - run.Progress[i - 1].Percentage);
        // A smaller step only after the 100 ms of the throttle (the worker restarts its stopwatch once
        // the main thread has taken the previous report).
        if (step <= 4) {
            EXPECT_GE(run.Progress[i].At - run.Progress[i - 1].At, std::chrono::milliseconds(100))
                << "report " << i << ": " << run.Progress[i].Percentage;
        }
    }
}

TEST_F(FontLoadThreadTest, ACancelDuringTheTableDirectoryEndsAbortedWithoutGlyphs) {
    auto stream = qm::fontio_test::FileStream(qm::testing::kDejaVuSansPath);
    TFontContainer font;
    TFontLoadThread thread(stream.get(), &font, TFixGlyphNames::fgnAuto);
    // Cancel in the dialog at the first report, while the directory is read (1 to 20 percent).
    const TLoadRun run = Run(thread, [&](int32_t aPercentage) {
        EXPECT_LE(aPercentage, 20);
        thread.Abort();
    });
    ASSERT_FALSE(run.Progress.empty());
    EXPECT_EQ(run.FinishedCalls, 1);
    EXPECT_EQ(run.State, TProgressThreadState::tfAbortedByUser);
    EXPECT_TRUE(run.Text.empty());
    // The check point after the directory comes before the glyphs are made.
    EXPECT_EQ(font.Count(), 0);
    EXPECT_FALSE(font.IsUpdating());
}

// An offset table with one record of a table nobody interprets, and no head.
std::unique_ptr<TMemoryStream> FontWithoutHead() {
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x10,
                                        0x00, 0x00, 0x00, 0x00,                         // offset table
                                        'z',  'z',  'z',  'z',  0x00, 0x00, 0x00, 0x00, // tag, checksum
                                        0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x04, // offset 28, length 4
                                        0x01, 0x02, 0x03, 0x04};
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

TEST_F(FontLoadThreadTest, AFontWithoutHeadEndsInErrorWithTheImportersMessage) {
    auto stream = FontWithoutHead();
    TFontContainer font;
    TFontLoadThread thread(stream.get(), &font, TFixGlyphNames::fgnAlways);
    const TLoadRun run = Run(thread);
    EXPECT_EQ(run.FinishedCalls, 1);
    EXPECT_EQ(run.State, TProgressThreadState::tfError);
    EXPECT_EQ(run.Text, u"The font is not valid, as the head table is missing.");
    EXPECT_EQ(thread.FinishedText(), run.Text);
    EXPECT_FALSE(font.IsUpdating());
}

TEST_F(FontLoadThreadTest, FreeingAThreadAtWorkWaitsForTheImportBeforeFreeingTheImporter) {
    auto stream = qm::fontio_test::FileStream(qm::testing::kDejaVuSansPath);
    TFontContainer font;
    auto thread = std::make_unique<TFontLoadThread>(stream.get(), &font, TFixGlyphNames::fgnNever);
    TEvent asked(true, false);
    std::atomic<int> questions{0};
    // The importer's check point takes a while: the thread is freed meanwhile.
    // The unique pointer is already empty while the thread is destroyed: ask the raw importer.
    const TOpenTypeImporter* importer = &thread->OpenTypeImporter();
    thread->SetOnCheckAbortEx([&, importer](TObjectEx* aSender, bool&) {
        EXPECT_EQ(aSender, importer);
        ++questions;
        asked.SetEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    thread->Start();
    // The worker's progress reports wait for the main thread: keep serving them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (asked.WaitFor(10) != TWaitResult::wrSignaled) {
        TMainThreadQueue::CheckSynchronize(0);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    }
    thread.reset();
    EXPECT_GE(questions.load(), 1);
    // The import got to its end on a live importer: the font is complete and closed.
    EXPECT_GT(font.Count(), 0);
    EXPECT_FALSE(font.IsUpdating());
}

} // namespace
} // namespace QM_UNITY_ID
