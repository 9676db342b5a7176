// Cubic-to-quadratic conversion of every glyph of Cantarell Regular (CFF) at a tolerance of 1 font
// unit, beside fontTools' Cu2QuPen (max_err 1.0) over the same outlines, timed in the same run.
#include "bench_contour_oracle.h"

#include "geometry/curve_approximation.h"
#include "geometry/outline_contours.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kCu2quFont[] = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";
constexpr double kCu2quTolerance = 1.0;

struct TCu2quCommand {
    char Op = 'M';
    qm::TCoordinatePoint Points[3];
};

// One contour a line of "M x y", "L x y" and "C x1 y1 x2 y2 x3 y3".
std::vector<std::vector<TCu2quCommand>> LoadCubicContours(const std::string& path) {
    std::vector<std::vector<TCu2quCommand>> contours;
    for (const std::string& line : qm_bench::ReadLines(path)) {
        std::vector<TCu2quCommand> contour;
        const char* p = line.c_str();
        char* end = nullptr;
        while (*p != '\0') {
            while (*p == ' ') {
                ++p;
            }
            if (*p == '\0') {
                break;
            }
            TCu2quCommand command;
            command.Op = *p++;
            const int count = command.Op == 'C' ? 3 : 1;
            for (int i = 0; i < count; ++i) {
                command.Points[i].X = std::strtod(p, &end);
                command.Points[i].Y = std::strtod(end, &end);
                p = end;
            }
            contour.push_back(command);
        }
        contours.push_back(std::move(contour));
    }
    return contours;
}

// The quadratic contour of one cubic contour: lines keep their on-curve points, each curve becomes the
// pieces AppendCubicAsQuadratics gives; a closing point on the start is not repeated.
std::unique_ptr<qm::TContour> ConvertContour(const std::vector<TCu2quCommand>& commands) {
    auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
    qm::TCoordinatePoint start;
    qm::TCoordinatePoint current;
    for (const TCu2quCommand& command : commands) {
        switch (command.Op) {
        case 'M':
            start = current = command.Points[0];
            break;
        case 'L':
            contour->AddNewCoordinatePoint(current, true, {});
            current = command.Points[0];
            break;
        default:
            qm::AppendCubicAsQuadratics(
                *contour, qm::TBezierCubic{current, command.Points[0], command.Points[1], command.Points[2]},
                kCu2quTolerance);
            current = command.Points[2];
            break;
        }
    }
    if (current.X != start.X || current.Y != start.Y) {
        contour->AddNewCoordinatePoint(current, true, {});
    }
    return contour;
}

} // namespace

int main() {
    qm_bench::TScratchFolder scratch;
    const std::string dump = scratch.File("outlines.txt");
    const qm_bench::TOracleResult oracle = qm_bench::RunOracle("cu2qu", kCu2quFont, dump);
    const std::vector<std::vector<TCu2quCommand>> contours = LoadCubicContours(dump);

    long curves = 0;
    for (const auto& contour : contours) {
        for (const TCu2quCommand& command : contour) {
            curves += command.Op == 'C' ? 1 : 0;
        }
    }
    long pieces = 0;
    const double seconds = qm_bench::TimeRounds([&] {
        pieces = 0;
        for (const auto& commands : contours) {
            const std::unique_ptr<qm::TContour> contour = ConvertContour(commands);
            for (int32_t i = 0; i < contour->Count(); ++i) {
                pieces += contour->Items(i)->OnCurve ? 0 : 1;
            }
        }
    });

    std::printf("Cantarell Regular: %zu contours here, %ld in fontTools, %ld cubic curves\n", contours.size(),
                oracle.Contours, curves);
    std::printf("  quadratic pieces at tolerance 1.0: ours %ld, fontTools Cu2QuPen %s\n", pieces,
                oracle.Total.c_str());
    // The plain Python cu2qu is several times slower than the compiled one: a ratio against it says little.
    std::printf("  fontTools cu2qu: %s\n", oracle.Compiled == "1"   ? "compiled"
                                           : oracle.Compiled == "0" ? "plain Python (not compiled)"
                                                                    : "unknown");
    qm_bench::PrintComparison("cubic to quadratic, all contours", seconds, oracle.Seconds);
    return 0;
}
