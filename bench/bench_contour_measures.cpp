// Contour measures over every glyph outline of DejaVu Sans: visual bounding box, drawn length and
// turning angle of each contour, beside fontTools' BoundsPen, calcQuadraticArcLength per segment and
// AreaPen over the same decomposed outlines, timed in the same run.
#include "bench_contour_oracle.h"

#include "geometry/contour_measures.h"
#include "geometry/outline_contours.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kMeasuresFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One contour a line of "x y on" triples.
std::vector<std::unique_ptr<qm::TContour>> LoadQuadraticContours(const std::string& path) {
    std::vector<std::unique_ptr<qm::TContour>> contours;
    for (const std::string& line : qm_bench::ReadLines(path)) {
        // An empty line still adds a contour, one without points, so the count printed in main
        // equals the number of lines in the dump.
        auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
        const char* p = line.c_str();
        char* end = nullptr;
        // The line "10 20 1 30 40 0" gives an on-curve point (10, 20) and an off-curve point (30,
        // 40). strtod leaves end at p when no number is left, and that ends the loop.
        while (true) {
            const double x = std::strtod(p, &end);
            if (end == p) {
                break;
            }
            const double y = std::strtod(end, &end);
            const long on = std::strtol(end, &end, 10);
            contour->AddNewPointDouble(x, y, on != 0);
            p = end;
        }
        contours.push_back(std::move(contour));
    }
    return contours;
}

} // namespace

int main() {
    qm_bench::TScratchFolder scratch;
    const std::string dump = scratch.File("outlines.txt");
    const qm_bench::TOracleResult oracle = qm_bench::RunOracle("measures", kMeasuresFont, dump);
    // The dump exists only once RunOracle has returned, and it is parsed here so that reading text
    // stays out of the timed rounds.
    const std::vector<std::unique_ptr<qm::TContour>> contours = LoadQuadraticContours(dump);

    double boxes = 0;
    double lengths = 0;
    double angles = 0;
    const double boxSeconds = qm_bench::TimeRounds([&] {
        // TimeRounds may call this up to five times, so the sum restarts in each round; otherwise
        // the checksum would grow with the number of rounds.
        boxes = 0;
        for (const auto& contour : contours) {
            const qm::TDoubleRect box = qm::CalculateVisualBoundingBox(*contour);
            // Absolute differences make the sum independent of whether Top or Bottom is the larger
            // coordinate.
            boxes += std::abs(box.Right - box.Left) + std::abs(box.Top - box.Bottom);
        }
    });
    const double lengthSeconds = qm_bench::TimeRounds([&] {
        lengths = 0;
        for (const auto& contour : contours) {
            lengths += qm::CalcContourLength(*contour);
        }
    });
    const double angleSeconds = qm_bench::TimeRounds([&] {
        angles = 0;
        for (const auto& contour : contours) {
            angles += qm::CalcContourAngleInternal(*contour);
        }
    });
    // The three medians are added because the peer reports a single time for all its measures.
    const double ours = boxSeconds + lengthSeconds + angleSeconds;

    std::printf("DejaVu Sans: %zu contours here, %ld in fontTools\n", contours.size(), oracle.Contours);
    std::printf("  CalculateVisualBoundingBox %9.3f ms   CalcContourLength %9.3f ms   "
                "CalcContourAngleInternal %9.3f ms\n",
                boxSeconds * 1e3, lengthSeconds * 1e3, angleSeconds * 1e3);
    // The two checksums are printed to be compared by eye; no code here tests them. The angles are
    // left out of the sum and get their own line below.
    std::printf("  checksum (box width + height + length): ours %.3f, fontTools %s\n", boxes + lengths,
                oracle.Total.c_str());
    std::printf("  (sum of turning angles %.1f degrees)\n", angles);
    qm_bench::PrintComparison("box + length + angle, all contours", ours, oracle.Seconds);
    return 0;
}
