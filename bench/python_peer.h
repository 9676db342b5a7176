#pragma once
// Times a Python peer (fontTools) beside our code: the peer script measures itself and prints its
// seconds per run on its first line of output.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::bench {

// The seconds the command prints on its first line; 0 when it cannot run, prints nothing or exits
// with a failure, so that a missing peer shows as 0 instead of a made-up ratio.
inline double PythonPeerSeconds(const std::string& aCommand) {
    double seconds = 0;
    if (FILE* pipe = ::popen(aCommand.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof(line), pipe)) {
            seconds = std::atof(line);
        }
        // The rest is read too: a peer that prints more would otherwise die of a closed pipe.
        while (std::fgets(line, sizeof(line), pipe)) {
        }
        if (::pclose(pipe) != 0) {
            seconds = 0;
        }
    }
    return seconds;
}

// The whole output of a command (a dump the benchmark reads); raises when it cannot run or fails.
inline std::string ReadCommandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot start " + command);
    }
    std::string text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, n);
    }
    if (::pclose(pipe) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    return text;
}

// Processor seconds of this process, so that a loaded machine counts less against our side.
inline double ProcessSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The median processor seconds of exactly five rounds (the benchmarks that quote medians of 5); untimed,
// when given, runs before each round outside the clock (putting back what a round changed, say).
inline double Median5(const std::function<void()>& work, const std::function<void()>& untimed = {}) {
    std::vector<double> rounds;
    for (int k = 0; k < 5; ++k) {
        if (untimed) {
            untimed();
        }
        const double start = ProcessSeconds();
        work();
        rounds.push_back(ProcessSeconds() - start);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[2];
}

// The median processor seconds of one round: rounds until two seconds have passed, at most 25.
inline double MedianRoundSeconds(const std::function<void()>& work) {
    std::vector<double> rounds;
    double total = 0;
    while (rounds.empty() || (total < 2.0 && rounds.size() < 25)) {
        const double start = ProcessSeconds();
        work();
        rounds.push_back(ProcessSeconds() - start);
        total += rounds.back();
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

} // namespace qm::bench
