#pragma once
// Shared by the contour benchmarks: runs bench/contour_oracle.py, which dumps a font's outlines to a
// text file and times fontTools on the same outlines, and times our side the same way (rounds until
// about a second has passed, at most five, the median quoted). Both sides count the processor time of
// their process, not the wall clock: on a busy machine the wall clock mostly measures the waiting.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm_bench {

struct TOracleResult {
    double Seconds = 0;
    long Contours = 0;
    std::string Total;
    // "1" or "0" where the peer says whether it runs compiled, else empty.
    std::string Compiled;
};

// A fresh folder under /tmp, removed when the object goes.
class TScratchFolder {
public:
    TScratchFolder() {
        char pattern[] = "/tmp/qm_bench_contours_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        fPath = pattern;
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    std::string File(const std::string& name) const { return (fPath / name).string(); }

private:
    std::filesystem::path fPath;
};

inline TOracleResult RunOracle(const std::string& mode, const std::string& font, const std::string& out) {
    const std::string command = std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR + "/contour_oracle.py' " +
                                mode + " '" + font + "' '" + out + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot start " + command);
    }
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    if (::pclose(pipe) != 0) {
        throw std::runtime_error("failed: " + command + "\n" + text);
    }
    // The last line: "seconds=... contours=... total=...".
    const size_t at = text.rfind("seconds=");
    if (at == std::string::npos) {
        throw std::runtime_error("no timing from " + command + "\n" + text);
    }
    TOracleResult result;
    std::istringstream line(text.substr(at));
    std::string word;
    while (line >> word) {
        const size_t eq = word.find('=');
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        if (key == "seconds") {
            result.Seconds = std::stod(value);
        } else if (key == "contours") {
            result.Contours = std::stol(value);
        } else if (key == "total") {
            result.Total = value;
        } else if (key == "compiled") {
            result.Compiled = value;
        }
    }
    return result;
}

// The lines of a text file.
inline std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The processor time of this process so far, as Python's time.process_time() counts it for the peer.
inline double ProcessSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The median processor seconds of one round of work.
inline double TimeRounds(const std::function<void()>& work) {
    std::vector<double> rounds;
    double total = 0;
    while (rounds.empty() || (total < 1.0 && rounds.size() < 5)) {
        const double start = ProcessSeconds();
        work();
        const double seconds = ProcessSeconds() - start;
        rounds.push_back(seconds);
        total += seconds;
    }
    std::sort(rounds.begin(), rounds.end());
    const size_t n = rounds.size();
    return n % 2 == 1 ? rounds[n / 2] : (rounds[n / 2 - 1] + rounds[n / 2]) / 2;
}

inline void PrintComparison(const char* what, double ours, double fonttools) {
    std::printf("%-44s ours %9.3f ms   fontTools %9.3f ms   fontTools/ours %.2f (processor time)\n", what,
                ours * 1e3, fonttools * 1e3, fonttools / ours);
}

} // namespace qm_bench
