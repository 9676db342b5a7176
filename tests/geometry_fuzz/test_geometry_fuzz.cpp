// The contour combiner's fuzz entry in the normal build: the committed corpus (inputs libFuzzer found
// interesting, and those of past hangs) replayed, then a few seconds of random inputs from a fixed seed.
// A finding, an exception that escapes, or one input running past 2 s fails the test; the failure
// message carries the input in hex so that it can be saved and fed to the libFuzzer target.
#include "fuzz/fuzz_boolean_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using TFuzzClock = std::chrono::steady_clock;

constexpr auto kFuzzInputLimit = std::chrono::seconds(2);
constexpr auto kFuzzRandomRun = std::chrono::seconds(3);

std::string FuzzHex(const std::vector<uint8_t>& aInput) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : aInput) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Runs one input; false (with a test failure naming aName) on a finding or when it ran too long.
bool FuzzRunOne(const std::vector<uint8_t>& aInput, const std::string& aName) {
    const auto start = TFuzzClock::now();
    std::string finding;
    try {
        finding = qm::fuzz::FuzzBooleanInput(aInput.data(), aInput.size());
    } catch (...) {
        finding = "an exception that is not a std::exception";
    }
    const auto elapsed = TFuzzClock::now() - start;
    if (finding.empty() && elapsed > kFuzzInputLimit) {
        finding = "ran " +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
                  " ms";
    }
    if (!finding.empty()) {
        ADD_FAILURE() << aName << ": " << finding << "\n  input (hex): " << FuzzHex(aInput);
        return false;
    }
    return true;
}

TEST(GeometryFuzz, CommittedCorpusReplays) {
    const std::filesystem::path folder =
        std::filesystem::path(QM_TEST_DATA) / ".." / "fuzz" / "corpus" / "boolean";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 20u) << folder;
    for (const auto& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::vector<uint8_t> input{std::istreambuf_iterator<char>(stream),
                                         std::istreambuf_iterator<char>()};
        FuzzRunOne(input, file.filename().string());
    }
}

// Two byte alphabets: any byte, and a few values near 0 and -1 that make repeated points, shared edges
// and collinear runs (the degenerate cases) far more likely than uniform bytes do.
TEST(GeometryFuzz, RandomInputsFromFixedSeed) {
    static constexpr uint8_t kNarrow[] = {0, 0, 1, 2, 8, 16, 0x40, 0x80, 0xfe, 0xff, 0xff};
    std::mt19937 random(0x51u);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> narrowByte(0, static_cast<int>(std::size(kNarrow)) - 1);
    std::uniform_int_distribution<int> length(2, 700);
    const auto stop = TFuzzClock::now() + kFuzzRandomRun;
    int runs = 0;
    int failures = 0;
    while (TFuzzClock::now() < stop && failures < 3) {
        const bool narrow = (runs & 1) != 0;
        std::vector<uint8_t> input(static_cast<size_t>(length(random)));
        for (uint8_t& b : input) {
            b = narrow ? kNarrow[narrowByte(random)] : static_cast<uint8_t>(anyByte(random));
        }
        if (!FuzzRunOne(input, "random input " + std::to_string(runs))) {
            ++failures;
        }
        ++runs;
    }
    RecordProperty("inputs", runs);
    EXPECT_GT(runs, 10);
}

} // namespace
