#pragma once
// Shared by the overlap-removal oracle test and benchmark: glyph outlines from overlap_oracle.py's dump,
// the combiner run over them, and the results written in the form the script judges.
//
// Cases: "union" (the glyph alone), and with the glyph's copy moved by (37, 23) added to the same list,
// "union2", "intersection2", "exclusion2".

#include "fontdata/kinds/bezier_curves.h"
#include "fontdata/kinds/outline_overlaps.h"
#include "geometry/boolean/combiner.h"
#include "geometry/outline_contours.h"
#include "geometry/outline_contours_list.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qm_oracle {

inline constexpr double kShiftX = 37.0;
inline constexpr double kShiftY = 23.0;

struct TOraclePoint {
    double X;
    double Y;
    bool OnCurve;
};

struct TOracleGlyph {
    std::string Name;
    std::vector<std::vector<TOraclePoint>> Contours;
};

struct TOracleCase {
    const char* Name;
    bool WithCopy;
    qm::TMSIOperation Operation;
};

inline constexpr TOracleCase kUnionCase{"union", false, qm::TMSIOperation::opUnion};
inline constexpr TOracleCase kPairCases[] = {
    {"union2", true, qm::TMSIOperation::opUnion},
    {"intersection2", true, qm::TMSIOperation::opIntersection},
    {"exclusion2", true, qm::TMSIOperation::opExclusion},
};

// Reads "G name" blocks of "Q x y on ..." contour lines.
inline std::vector<TOracleGlyph> LoadOracleGlyphs(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<TOracleGlyph> glyphs;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("G ", 0) == 0) {
            glyphs.push_back({line.substr(2), {}});
        } else if (line.rfind("Q ", 0) == 0 && !glyphs.empty()) {
            std::istringstream s(line.substr(2));
            std::vector<TOraclePoint> contour;
            for (TOraclePoint p{}; s >> p.X >> p.Y >> p.OnCurve;) {
                contour.push_back(p);
            }
            glyphs.back().Contours.push_back(std::move(contour));
        }
    }
    return glyphs;
}

inline void AddOracleContours(const TOracleGlyph& glyph, double dx, double dy, qm::TOutlineContours& target) {
    for (const auto& points : glyph.Contours) {
        auto* contour = new qm::TContour(qm::TBezierCurve::bcQuadraticTTF);
        target.Add(contour);
        for (const TOraclePoint& p : points) {
            contour->AddNewPointDouble(p.X + dx, p.Y + dy, p.OnCurve);
        }
    }
}

struct TOracleOutcome {
    bool Done = false;
    std::string Reason; // why the combiner refused
};

// Runs one case through a fresh manager; aResult gets the result contours when Done.
inline TOracleOutcome RunOracleCase(const TOracleGlyph& glyph, const TOracleCase& aCase, uint64_t aTimeout,
                                    qm::TOutlineContours& aResult) {
    qm::TOutlineContours source;
    AddOracleContours(glyph, 0, 0, source);
    if (aCase.WithCopy) {
        AddOracleContours(glyph, kShiftX, kShiftY, source);
    }
    TOracleOutcome outcome;
    try {
        qm::TContourMSIManager manager(qm::TBezierCurve::bcQuadraticTTF, aTimeout);
        outcome.Done = manager.OverlapAdd(source, aCase.Operation);
        if (outcome.Done) {
            aResult.AddContours(manager.OutlineContours);
        } else {
            outcome.Reason = "False";
        }
    } catch (const qm::Exception& e) {
        outcome.Reason = std::string(e.ClassName()) + ": " + qm::Utf16ToUtf8(e.Message());
    } catch (const std::exception& e) {
        outcome.Reason = std::string("std::exception: ") + e.what();
    }
    return outcome;
}

// "R name case" and the result's contours, or "X name case reason".
inline void WriteOracleResult(std::ostream& out, const TOracleGlyph& glyph, const TOracleCase& aCase,
                              const TOracleOutcome& outcome, const qm::TOutlineContours& result) {
    if (!outcome.Done) {
        out << "X " << glyph.Name << ' ' << aCase.Name << ' ' << outcome.Reason << '\n';
        return;
    }
    out << "R " << glyph.Name << ' ' << aCase.Name << '\n';
    char number[40];
    for (const qm::TContour* contour : result) {
        out << (contour->BezierCurve() == qm::TBezierCurve::bcCubicCFF ? 'C' : 'Q');
        for (const qm::TTrueTypePoint* p : *contour) {
            std::snprintf(number, sizeof number, " %.17g", p->Coordinate.X);
            out << number;
            std::snprintf(number, sizeof number, " %.17g", p->Coordinate.Y);
            out << number << (p->OnCurve ? " 1" : " 0");
        }
        out << '\n';
    }
}

// Runs one case for every glyph on aThreads threads (one glyph per call, each thread taking the next glyph
// not yet taken) and returns what WriteOracleResult writes for each, in the glyphs' order. Done gets the
// number of glyphs the combiner finished.
inline std::vector<std::string> RunOracleCaseOnThreads(const std::vector<TOracleGlyph>& glyphs,
                                                       const TOracleCase& aCase, unsigned aThreads,
                                                       size_t& aDone) {
    std::vector<std::string> results(glyphs.size());
    std::vector<char> done(glyphs.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next.fetch_add(1); i < glyphs.size(); i = next.fetch_add(1)) {
            qm::TOutlineContours result;
            const TOracleOutcome outcome = RunOracleCase(glyphs[i], aCase, 0, result);
            std::ostringstream out;
            WriteOracleResult(out, glyphs[i], aCase, outcome, result);
            results[i] = out.str();
            done[i] = outcome.Done ? 1 : 0;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < aThreads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    aDone = 0;
    for (const char d : done) {
        aDone += d != 0 ? 1 : 0;
    }
    return results;
}

// Runs a shell command and returns its standard output; rc gets its exit status. For the benchmark: the
// tests run the script through tests/support/python_oracle.h, which fails them on a non-zero exit.
inline std::string RunOracleCommand(const std::string& command, int& rc) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        rc = -1;
        return {};
    }
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    rc = ::pclose(pipe);
    return text;
}

} // namespace qm_oracle
