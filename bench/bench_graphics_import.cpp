// Graphics import beside its outside peers, one run, medians of five rounds of processor time.
//
// SVG path data: the outline of every glyph of DejaVu Sans as path data (fontTools' SVGPathPen), and each
// again with a circle of two arcs behind it, read by our converter (a fresh one per path, as a document
// import makes) and by svgLib's parse_path into a RecordingPen (bench/svg_path_peer.py).
#include "python_peer.h"

#include "geometry/outline_contours_list.h"
#include "graphicsimport/svg_converter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Path data times, in seconds of processor time: ours and the peer's; 0 for the peer when it could not run.
struct TPathDataTimes {
    double Ours = 0;
    double Peer = 0;
    size_t Paths = 0;
    size_t Points = 0;
};

TPathDataTimes TimePathData() {
    TPathDataTimes times;
    const std::string list = "/tmp/qm_bench_svg_paths_" + std::to_string(::getpid()) + ".txt";
    times.Peer = qm::bench::PythonPeerSeconds(std::string(QM_PYTHON) + " '" + QM_BENCH_SOURCE_DIR +
                                              "/svg_path_peer.py' '" + kDejaVuSans + "' '" + list + "'");
    std::vector<std::string> paths;
    {
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);) {
            paths.push_back(line);
        }
    }
    std::remove(list.c_str());
    times.Paths = paths.size();
    times.Ours = qm::bench::Median5([&] {
        size_t points = 0;
        for (const std::string& d : paths) {
            qm::TSVGConverter converter;
            converter.ParsePathData(d);
            for (const qm::TContour* contour : converter.Contours()) {
                points += static_cast<size_t>(contour->Count());
            }
        }
        times.Points = points;
    });
    return times;
}

} // namespace

int main() {
    const TPathDataTimes pathData = TimePathData();
    std::printf("SVG path data, %zu paths of DejaVu Sans (%zu points): ours %9.3f ms   parse_path %9.3f ms   "
                "parse_path/ours %.1f\n",
                pathData.Paths, pathData.Points, pathData.Ours * 1e3, pathData.Peer * 1e3,
                pathData.Ours > 0 ? pathData.Peer / pathData.Ours : 0.0);
    return pathData.Peer > 0 && pathData.Paths > 0 ? 0 : 1;
}
