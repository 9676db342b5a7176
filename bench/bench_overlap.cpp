// Overlap removal over every glyph of a font (DejaVu Sans Bold unless QM_OVERLAP_BENCH_FONT names another),
// the glyph alone and together with its copy moved by (37, 23), beside booleanOperations' union and
// FontForge's removeOverlap() on the same glyphs, all in one run. Ours and the peers are timed glyph by
// glyph in processor time of the calls only (the peers inside their script); the glyphs whose result
// areas differ from ours by more than 0.1 % (1 unit^2 at least) are listed. Then ours runs once more on
// the whole font spread over every core (a pool of threads, each taking the next glyph not yet taken),
// timed on the wall clock from the first glyph to the last, and must give the same results.
//
// QM_OVERLAP_BENCH_SLOWEST=n lists the n glyphs that took longest (and what they take together).
// QM_OVERLAP_BENCH_RUNS=n repeats the whole (ours and the peers) n times one after another and ends with
// the medians. QM_OVERLAP_BENCH_THREADS=n sets the pool's size (default: every core).
// QM_OVERLAP_BENCH_GLYPHS=n limits the run to the first n glyphs, QM_OVERLAP_BENCH_NAMES="a b" to the glyphs
// named. QM_OVERLAP_BENCH_RESULTS=file keeps our
// results there (coordinates written in full, so two builds can be compared byte for byte), and
// QM_OVERLAP_BENCH_OURS_ONLY=1 leaves the peers out, for profiling; with it, QM_OVERLAP_BENCH_CASE=0 (alone)
// or 1 (with the copy) runs one case only, and the pool is left out too unless QM_OVERLAP_BENCH_THREADS
// is set.
#include "overlap_oracle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

namespace {

constexpr char kDefaultOverlapFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string OverlapScript() {
    return std::string(QM_OVERLAP_ORACLE_DIR) + "/overlap_oracle.py";
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

double ProcessSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct TOverlapTiming {
    double Seconds = 0;
    int Done = 0;
    std::map<std::string, std::vector<std::string>> Refusals; // reason -> glyphs
    std::vector<std::pair<double, std::string>> PerGlyph;     // seconds, glyph
};

// The figures of one run; index 0 is the glyph alone, 1 the glyph with its copy.
struct TRunFigures {
    double Ours[2] = {0, 0};
    double Pool[2] = {0, 0};
    double BooleanOperations[2] = {0, 0};
    double FontForge[2] = {0, 0};
};

template <typename F> double Median(const std::vector<TRunFigures>& aFigures, F aFigure) {
    std::vector<double> values;
    for (const TRunFigures& figure : aFigures) {
        values.push_back(aFigure(figure));
    }
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main() {
    char pattern[] = "/tmp/qm_bench_overlap_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir(pattern);
    const std::string input = (dir / "input.txt").string();
    const std::string results = (dir / "results.txt").string();
    int rc = 0;
    const char* fontChoice = std::getenv("QM_OVERLAP_BENCH_FONT");
    const std::string fontPath = fontChoice != nullptr && *fontChoice != 0 ? fontChoice : kDefaultOverlapFont;
    const char* kOverlapFont = fontPath.c_str();

    qm_oracle::RunOracleCommand(std::string(QM_PYTHON) + " " + Quoted(OverlapScript()) + " dump " +
                                    Quoted(kOverlapFont) + " " + Quoted(input),
                                rc);
    if (rc != 0) {
        std::fprintf(stderr, "the outline dump failed\n");
        return 1;
    }
    std::vector<qm_oracle::TOracleGlyph> glyphs = qm_oracle::LoadOracleGlyphs(input);
    const char* limit = std::getenv("QM_OVERLAP_BENCH_GLYPHS");
    const char* names = std::getenv("QM_OVERLAP_BENCH_NAMES");
    if (limit != nullptr || names != nullptr) {
        const size_t before = glyphs.size();
        if (names != nullptr) {
            std::istringstream words(names);
            std::vector<std::string> wanted{std::istream_iterator<std::string>(words), {}};
            std::erase_if(glyphs, [&](const qm_oracle::TOracleGlyph& g) {
                return std::find(wanted.begin(), wanted.end(), g.Name) == wanted.end();
            });
        }
        const size_t n = limit != nullptr ? std::strtoul(limit, nullptr, 10) : 0;
        if (n > 0 && n < glyphs.size()) {
            glyphs.resize(n);
        }
        if (glyphs.size() < before) {
            std::ofstream cut(input);
            for (const auto& glyph : glyphs) {
                cut << "G " << glyph.Name << '\n';
                for (const auto& contour : glyph.Contours) {
                    cut << 'Q';
                    for (const auto& p : contour) {
                        cut << ' ' << p.X << ' ' << p.Y << ' ' << (p.OnCurve ? 1 : 0);
                    }
                    cut << '\n';
                }
            }
        }
    }

    const qm_oracle::TOracleCase cases[] = {qm_oracle::kUnionCase, qm_oracle::kPairCases[0]};
    const char* labels[] = {"union, glyph alone", "union, glyph + copy moved (37, 23)"};
    const char* oursOnly = std::getenv("QM_OVERLAP_BENCH_OURS_ONLY");
    const bool peersLeftOut = oursOnly != nullptr && std::string(oursOnly) == "1";
    const char* onlyCase = std::getenv("QM_OVERLAP_BENCH_CASE");
    const int firstCase = peersLeftOut && onlyCase != nullptr && std::string(onlyCase) == "1" ? 1 : 0;
    const int lastCase = peersLeftOut && onlyCase != nullptr && std::string(onlyCase) == "0" ? 0 : 1;
    const char* threadsChoice = std::getenv("QM_OVERLAP_BENCH_THREADS");
    const bool poolLeftOut = peersLeftOut && threadsChoice == nullptr;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (threadsChoice != nullptr && std::strtoul(threadsChoice, nullptr, 10) > 0) {
        threads = static_cast<unsigned>(std::strtoul(threadsChoice, nullptr, 10));
    }
    const char* slowestChoice = std::getenv("QM_OVERLAP_BENCH_SLOWEST");
    const size_t slowest = slowestChoice != nullptr ? std::strtoul(slowestChoice, nullptr, 10) : 0;
    const char* runsChoice = std::getenv("QM_OVERLAP_BENCH_RUNS");
    const int runs = runsChoice != nullptr && std::atoi(runsChoice) > 0 ? std::atoi(runsChoice) : 1;

    std::vector<TRunFigures> figures;
    for (int run = 0; run < runs; ++run) {
        TRunFigures figure;
        // Our side: every glyph alone, then every glyph with its moved copy; only the combiner is timed.
        TOverlapTiming timings[2];
        std::vector<std::string> written[2];
        {
            std::ofstream out(results);
            for (int c = firstCase; c <= lastCase; ++c) {
                for (const qm_oracle::TOracleGlyph& glyph : glyphs) {
                    qm::TOutlineContours result;
                    const double start = ProcessSeconds();
                    const qm_oracle::TOracleOutcome outcome =
                        qm_oracle::RunOracleCase(glyph, cases[c], 0, result);
                    const double spent = ProcessSeconds() - start;
                    timings[c].Seconds += spent;
                    timings[c].PerGlyph.emplace_back(spent, glyph.Name);
                    if (outcome.Done) {
                        ++timings[c].Done;
                    } else {
                        timings[c].Refusals[outcome.Reason].push_back(glyph.Name);
                    }
                    std::ostringstream one;
                    qm_oracle::WriteOracleResult(one, glyph, cases[c], outcome, result);
                    written[c].push_back(one.str());
                    out << written[c].back();
                }
            }
        }
        if (const char* keep = std::getenv("QM_OVERLAP_BENCH_RESULTS")) {
            std::filesystem::copy_file(results, keep, std::filesystem::copy_options::overwrite_existing);
        }

        // The whole font on every core, checked against the results glyph by glyph.
        double poolSeconds[2] = {0, 0};
        size_t poolDone[2] = {0, 0};
        size_t poolDiffering[2] = {0, 0};
        if (!poolLeftOut) {
            for (int c = firstCase; c <= lastCase; ++c) {
                const auto start = std::chrono::steady_clock::now();
                const std::vector<std::string> shared =
                    qm_oracle::RunOracleCaseOnThreads(glyphs, cases[c], threads, poolDone[c]);
                poolSeconds[c] =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                for (size_t i = 0; i < shared.size(); ++i) {
                    poolDiffering[c] += shared[i] != written[c][i] ? 1 : 0;
                }
            }
        }

        std::map<std::string, double> peerSeconds;
        if (!peersLeftOut) {
            const std::string peers = qm_oracle::RunOracleCommand(
                std::string(QM_PYTHON) + " " + Quoted(OverlapScript()) + " bench " + Quoted(kOverlapFont) +
                    " " + Quoted(input) + " " + Quoted(results) + " 2>/dev/null",
                rc);
            if (rc != 0) {
                std::filesystem::remove_all(dir);
                std::fprintf(stderr, "the peer script failed:\n%s", peers.c_str());
                return 1;
            }
            std::istringstream lines(peers);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("SECONDS ", 0) == 0) {
                    std::istringstream words(line.substr(8));
                    for (std::string word; words >> word;) {
                        const size_t eq = word.find('=');
                        peerSeconds[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
                    }
                } else if (run == 0) {
                    std::cout << line << '\n';
                }
            }
        }

        std::printf("run %d of %d: %zu glyphs of %s\n", run + 1, runs, glyphs.size(), kOverlapFont);
        const char* boKeys[] = {"bo_plain", "bo_shifted"};
        const char* ffKeys[] = {"ff_plain", "ff_shifted"};
        for (int c = firstCase; c <= lastCase; ++c) {
            figure.Ours[c] = timings[c].Seconds;
            figure.Pool[c] = poolSeconds[c];
            figure.BooleanOperations[c] = peerSeconds[boKeys[c]];
            figure.FontForge[c] = peerSeconds[ffKeys[c]];
            std::printf("  %-36s glyph by glyph (processor time): ours %8.3f s (%d done)", labels[c],
                        timings[c].Seconds, timings[c].Done);
            if (!peersLeftOut) {
                std::printf("   booleanOperations %8.3f s   FontForge %8.3f s", figure.BooleanOperations[c],
                            figure.FontForge[c]);
            }
            std::printf("\n");
            if (slowest > 0) {
                std::vector<std::pair<double, std::string>> sorted = timings[c].PerGlyph;
                std::sort(sorted.begin(), sorted.end(), std::greater<>());
                double share = 0;
                for (size_t i = 0; i < sorted.size() && i < slowest; ++i) {
                    share += sorted[i].first;
                }
                std::printf("      the %zu slowest glyphs take %.3f s:", std::min(slowest, sorted.size()),
                            share);
                for (size_t i = 0; i < sorted.size() && i < slowest && i < 20; ++i) {
                    std::printf(" %s %.1f ms", sorted[i].second.c_str(), sorted[i].first * 1000);
                }
                std::printf("\n");
            }
            for (const auto& [reason, glyphNames] : timings[c].Refusals) {
                std::printf("      refused %5zu: %s:", glyphNames.size(), reason.c_str());
                for (size_t i = 0; i < glyphNames.size() && i < 20; ++i) {
                    std::printf(" %s", glyphNames[i].c_str());
                }
                std::printf("%s\n", glyphNames.size() > 20 ? " ..." : "");
            }
            if (!poolLeftOut) {
                std::printf(
                    "  %-36s whole font on %u threads (wall clock): ours %8.3f s (%zu done), %zu results "
                    "differ from glyph by glyph\n",
                    labels[c], threads, poolSeconds[c], poolDone[c], poolDiffering[c]);
            }
        }
        std::fflush(stdout);
        figures.push_back(figure);
    }
    std::filesystem::remove_all(dir);

    if (runs > 1 || !peersLeftOut) {
        std::printf("medians of %d run(s), %s:\n", runs, kOverlapFont);
        for (int c = firstCase; c <= lastCase; ++c) {
            const double ours = Median(figures, [&](const TRunFigures& f) { return f.Ours[c]; });
            const double pool = Median(figures, [&](const TRunFigures& f) { return f.Pool[c]; });
            const double bo = Median(figures, [&](const TRunFigures& f) { return f.BooleanOperations[c]; });
            const double ff = Median(figures, [&](const TRunFigures& f) { return f.FontForge[c]; });
            std::printf("  %-36s ours %8.3f s", labels[c], ours);
            if (!peersLeftOut) {
                std::printf("   booleanOperations %8.3f s   FontForge %8.3f s   FontForge / ours %.2fx", bo,
                            ff, ours > 0 ? ff / ours : 0.0);
            }
            std::printf("\n");
            if (!poolLeftOut) {
                std::printf("  %-36s ours on %u threads %8.3f s", labels[c], threads, pool);
                if (!peersLeftOut) {
                    std::printf("   FontForge (one thread) / ours on %u threads %.2fx", threads,
                                pool > 0 ? ff / pool : 0.0);
                }
                std::printf("\n");
            }
        }
    }
    return 0;
}
