// Replays a fuzz body in the normal build: the committed corpus of its target (tests/fuzz/corpus/<name>/)
// and then, for a fixed time, inputs made from a fixed seed by mutating those files (bytes changed,
// inserted, removed, ranges repeated, the end cut) and some of plain random bytes. A finding, an
// exception that escapes the body, or one input running past its limit fails the test; the message
// carries the input in hex so that it can be saved and fed to the libFuzzer target.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace qm::testing {

using TFuzzBody = std::string (*)(const uint8_t* data, size_t size);

struct TFuzzTarget {
    // The corpus folder's name; also names the test.
    const char* Name;
    TFuzzBody Body;
    // Inputs made from the seed grow to at most this many bytes.
    size_t MaxLength;
};

// Test names and failure messages show the target by its name.
inline void PrintTo(const TFuzzTarget& aTarget, std::ostream* aStream) {
    *aStream << aTarget.Name;
}

using TFuzzReplayClock = std::chrono::steady_clock;

inline constexpr auto kFuzzReplayInputLimit = std::chrono::seconds(2);

inline std::string FuzzReplayHex(const std::vector<uint8_t>& aInput) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : aInput) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Runs one input; false (with a test failure naming aName) on a finding or when it ran too long.
inline bool FuzzReplayOne(const TFuzzTarget& aTarget, const std::vector<uint8_t>& aInput,
                          const std::string& aName) {
    const auto start = TFuzzReplayClock::now();
    std::string finding;
    try {
        finding = aTarget.Body(aInput.data(), aInput.size());
    } catch (const std::exception& e) {
        finding = std::string("an exception escaped the body: ") + e.what();
    } catch (...) {
        finding = "an exception that is not a std::exception escaped the body";
    }
    const auto elapsed = TFuzzReplayClock::now() - start;
    if (finding.empty() && elapsed > kFuzzReplayInputLimit) {
        finding = "ran " +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
                  " ms";
    }
    if (!finding.empty()) {
        ADD_FAILURE() << aTarget.Name << ", " << aName << ": " << finding
                      << "\n  input (hex): " << FuzzReplayHex(aInput);
        return false;
    }
    return true;
}

inline std::filesystem::path FuzzCorpusFolder(const char* aName) {
    return std::filesystem::path(QM_TEST_DATA) / ".." / "fuzz" / "corpus" / aName;
}

// The corpus files of the target in name order, with their names.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> FuzzLoadCorpus(const char* aName) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = FuzzCorpusFolder(aName);
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::vector<uint8_t>>> corpus;
    for (const auto& file : files) {
        std::ifstream stream(file, std::ios::binary);
        corpus.emplace_back(
            file.filename().string(),
            std::vector<uint8_t>{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()});
    }
    return corpus;
}

// Every file of the committed corpus; there must be at least aMinFiles.
inline void FuzzReplayCorpus(const TFuzzTarget& aTarget, size_t aMinFiles) {
    const auto corpus = FuzzLoadCorpus(aTarget.Name);
    ASSERT_GE(corpus.size(), aMinFiles) << FuzzCorpusFolder(aTarget.Name);
    for (const auto& [name, input] : corpus) {
        FuzzReplayOne(aTarget, input, name);
    }
}

// One to four random edits of the kinds libFuzzer makes most often.
inline void FuzzReplayMutate(std::vector<uint8_t>& aInput, std::mt19937& aRandom, size_t aMaxLength) {
    static constexpr uint8_t kInteresting[] = {0, 1, 2, 0x7f, 0x80, 0xfe, 0xff};
    auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(aRandom() % n); };
    const int edits = 1 + static_cast<int>(aRandom() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t size = aInput.size();
        switch (aRandom() % 6) {
        case 0: // a random byte
            if (size > 0) {
                aInput[below(size)] = static_cast<uint8_t>(aRandom());
            }
            break;
        case 1: // a value at the edge of a range
            if (size > 0) {
                aInput[below(size)] = kInteresting[below(std::size(kInteresting))];
            }
            break;
        case 2: { // random bytes inserted
            const size_t at = below(size + 1);
            const size_t n = 1 + below(8);
            std::vector<uint8_t> bytes(n);
            for (uint8_t& b : bytes) {
                b = static_cast<uint8_t>(aRandom());
            }
            aInput.insert(aInput.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
            break;
        }
        case 3: // a range removed
            if (size > 0) {
                const size_t at = below(size);
                const size_t n = 1 + below(std::min<size_t>(16, size - at));
                aInput.erase(aInput.begin() + static_cast<std::ptrdiff_t>(at),
                             aInput.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        case 4: // a range repeated
            if (size > 0) {
                const size_t at = below(size);
                const size_t n = 1 + below(std::min<size_t>(32, size - at));
                const std::vector<uint8_t> range(aInput.begin() + static_cast<std::ptrdiff_t>(at),
                                                 aInput.begin() + static_cast<std::ptrdiff_t>(at + n));
                const size_t to = below(size + 1);
                aInput.insert(aInput.begin() + static_cast<std::ptrdiff_t>(to), range.begin(), range.end());
            }
            break;
        default: // the end cut
            aInput.resize(below(size + 1));
            break;
        }
    }
    if (aInput.size() > aMaxLength) {
        aInput.resize(aMaxLength);
    }
}

// Inputs from a fixed seed for aDuration, and never fewer than kFuzzReplayMinimumSeeded (a slow machine or
// a sanitizer build still runs the same first inputs): three of four mutate a corpus file, the fourth is
// plain random bytes. Stops after three failures.
inline constexpr int kFuzzReplayMinimumSeeded = 20;

inline void FuzzReplaySeeded(const TFuzzTarget& aTarget, uint32_t aSeed,
                             TFuzzReplayClock::duration aDuration) {
    const auto corpus = FuzzLoadCorpus(aTarget.Name);
    std::mt19937 random(aSeed);
    const auto stop = TFuzzReplayClock::now() + aDuration;
    int runs = 0;
    int failures = 0;
    while ((runs < kFuzzReplayMinimumSeeded || TFuzzReplayClock::now() < stop) && failures < 3) {
        std::vector<uint8_t> input;
        if (corpus.empty() || runs % 4 == 3) {
            input.resize(random() % std::min<size_t>(aTarget.MaxLength + 1, 512));
            for (uint8_t& b : input) {
                b = static_cast<uint8_t>(random());
            }
        } else {
            input = corpus[random() % corpus.size()].second;
            FuzzReplayMutate(input, random, aTarget.MaxLength);
        }
        if (!FuzzReplayOne(aTarget, input, "seeded input " + std::to_string(runs))) {
            ++failures;
        }
        ++runs;
    }
    ::testing::Test::RecordProperty("inputs", runs);
    EXPECT_GT(runs, 10);
}

} // namespace qm::testing
