// The contour combiner's fuzz entry in the normal build: the committed corpus (inputs libFuzzer found
// interesting, and those of past hangs) replayed, then a few seconds of random inputs from a fixed seed.
// A finding, an exception that escapes, or one input running past 2 s fails the test; the failure
// message carries the input in hex so that it can be saved and fed to the libFuzzer target.
#include "fuzz/fuzz_boolean_body.h"
#include "support/fuzz_replay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace QM_UNITY_ID {
namespace {

using qm::testing::TFuzzReplayClock;
using qm::testing::TFuzzTarget;

constexpr auto kFuzzRandomRun = std::chrono::seconds(3);
const TFuzzTarget kBooleanTarget{"boolean", qm::fuzz::FuzzBooleanInput, 700};

TEST(GeometryFuzz, CommittedCorpusReplays) {
    qm::testing::FuzzReplayCorpus(kBooleanTarget, 20);
}

// Two byte alphabets: any byte, and a few values near 0 and -1 that make repeated points, shared edges
// and collinear runs (the degenerate cases) far more likely than uniform bytes do.
TEST(GeometryFuzz, RandomInputsFromFixedSeed) {
    static constexpr uint8_t kNarrow[] = {0, 0, 1, 2, 8, 16, 0x40, 0x80, 0xfe, 0xff, 0xff};
    std::mt19937 random(0x51u);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> narrowByte(0, static_cast<int>(std::size(kNarrow)) - 1);
    std::uniform_int_distribution<int> length(2, 700);
    const auto stop = TFuzzReplayClock::now() + kFuzzRandomRun;
    int runs = 0;
    int failures = 0;
    while (TFuzzReplayClock::now() < stop && failures < 3) {
        const bool narrow = (runs & 1) != 0;
        std::vector<uint8_t> input(static_cast<size_t>(length(random)));
        for (uint8_t& b : input) {
            b = narrow ? kNarrow[narrowByte(random)] : static_cast<uint8_t>(anyByte(random));
        }
        if (!qm::testing::FuzzReplayOne(kBooleanTarget, input, "random input " + std::to_string(runs))) {
            ++failures;
        }
        ++runs;
    }
    RecordProperty("inputs", runs);
    EXPECT_GT(runs, 10);
}

} // namespace
} // namespace QM_UNITY_ID
