#pragma once
// The median time of a piece of work run a number of rounds, for the benchmarks that time our code and a
// peer in one run.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace qm::bench {

// The median over aRounds runs of aRound, in milliseconds; aRound gets the round's number.
inline double MedianRoundMs(int aRounds, const std::function<void(int)>& aRound) {
    std::vector<double> times;
    for (int round = 0; round < aRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        aRound(round);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace qm::bench
