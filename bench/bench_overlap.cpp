// Overlap removal over every glyph of DejaVu Sans Bold, the glyph alone and together with its copy moved
// by (37, 23), beside booleanOperations' union and FontForge's removeOverlap() on the same glyphs, all
// in one run. The peers are timed inside their script (processor time of the calls only); the glyphs
// whose result areas differ from ours by more than 0.1 % (1 unit^2 at least) are listed.
//
// QM_OVERLAP_BENCH_GLYPHS=n limits the run to the first n glyphs, QM_OVERLAP_BENCH_NAMES="a b" to the glyphs
// named. QM_OVERLAP_BENCH_RESULTS=file keeps our
// results there (coordinates written in full, so two builds can be compared byte for byte), and
// QM_OVERLAP_BENCH_OURS_ONLY=1 leaves the peers out, for profiling; with it, QM_OVERLAP_BENCH_CASE=0 (alone)
// or 1 (with the copy) runs one case only.
#include "overlap_oracle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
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
};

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

    // Our side: every glyph alone, then every glyph with its moved copy; only the combiner is timed.
    const qm_oracle::TOracleCase cases[] = {qm_oracle::kUnionCase, qm_oracle::kPairCases[0]};
    TOverlapTiming timings[2];
    const char* oursOnly = std::getenv("QM_OVERLAP_BENCH_OURS_ONLY");
    const bool peersLeftOut = oursOnly != nullptr && std::string(oursOnly) == "1";
    const char* onlyCase = std::getenv("QM_OVERLAP_BENCH_CASE");
    const int firstCase = peersLeftOut && onlyCase != nullptr && std::string(onlyCase) == "1" ? 1 : 0;
    const int lastCase = peersLeftOut && onlyCase != nullptr && std::string(onlyCase) == "0" ? 0 : 1;
    {
        std::ofstream out(results);
        for (int c = firstCase; c <= lastCase; ++c) {
            for (const qm_oracle::TOracleGlyph& glyph : glyphs) {
                qm::TOutlineContours result;
                const double start = ProcessSeconds();
                const qm_oracle::TOracleOutcome outcome =
                    qm_oracle::RunOracleCase(glyph, cases[c], 0, result);
                timings[c].Seconds += ProcessSeconds() - start;
                if (outcome.Done) {
                    ++timings[c].Done;
                } else {
                    timings[c].Refusals[outcome.Reason].push_back(glyph.Name);
                }
                qm_oracle::WriteOracleResult(out, glyph, cases[c], outcome, result);
            }
        }
    }

    if (const char* keep = std::getenv("QM_OVERLAP_BENCH_RESULTS")) {
        std::filesystem::copy_file(results, keep, std::filesystem::copy_options::overwrite_existing);
    }
    if (peersLeftOut) {
        std::filesystem::remove_all(dir);
        const char* labels[] = {"union, glyph alone", "union, glyph + copy moved (37, 23)"};
        std::printf("%zu glyphs of %s (processor time)\n", glyphs.size(), kOverlapFont);
        for (int c = firstCase; c <= lastCase; ++c) {
            std::printf("%-36s ours %9.3f s (%d done)\n", labels[c], timings[c].Seconds, timings[c].Done);
        }
        return 0;
    }

    const std::string peers = qm_oracle::RunOracleCommand(
        std::string(QM_PYTHON) + " " + Quoted(OverlapScript()) + " bench " + Quoted(kOverlapFont) + " " +
            Quoted(input) + " " + Quoted(results) + " 2>/dev/null",
        rc);
    std::filesystem::remove_all(dir);
    if (rc != 0) {
        std::fprintf(stderr, "the peer script failed:\n%s", peers.c_str());
        return 1;
    }

    std::map<std::string, double> peerSeconds;
    std::istringstream lines(peers);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("SECONDS ", 0) == 0) {
            std::istringstream words(line.substr(8));
            for (std::string word; words >> word;) {
                const size_t eq = word.find('=');
                peerSeconds[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
            }
        } else {
            std::cout << line << '\n';
        }
    }

    std::printf("%zu glyphs of %s (processor time)\n", glyphs.size(), kOverlapFont);
    const char* labels[] = {"union, glyph alone", "union, glyph + copy moved (37, 23)"};
    const char* boKeys[] = {"bo_plain", "bo_shifted"};
    const char* ffKeys[] = {"ff_plain", "ff_shifted"};
    for (int c = 0; c < 2; ++c) {
        std::printf("%-36s ours %9.3f s (%d done)   booleanOperations %9.3f s   FontForge %9.3f s\n",
                    labels[c], timings[c].Seconds, timings[c].Done, peerSeconds[boKeys[c]],
                    peerSeconds[ffKeys[c]]);
        for (const auto& [reason, names] : timings[c].Refusals) {
            std::printf("    refused %5zu: %s:", names.size(), reason.c_str());
            for (size_t i = 0; i < names.size() && i < 20; ++i) {
                std::printf(" %s", names[i].c_str());
            }
            std::printf("%s\n", names.size() > 20 ? " ..." : "");
        }
    }
    return 0;
}
