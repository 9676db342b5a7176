// The main window on Qt's offscreen platform, in a fresh settings folder, medians of 5 in one run:
// - DejaVu Sans from OpenFontFile to its tab shown (target: under 300 ms), beside fontTools reading the
//   same file whole (TTFont and ensureDecompiled) in the same run, both in wall-clock time;
// - the start, from the main routine's first step to the main window's first idle moment, the splash's
//   least time off (target: under 1 s), each start a process of its own;
// - ComputeCommandStates over the record of the window with DejaVu Sans and three glyphs selected
//   (target: under 2 ms a call);
// - NotoSansCJK-Regular.ttc member 0 through the open queue ("file?0"): the peak resident memory of a
//   process that only does that (target: under 1.5 GiB).
//
// Usage: bench_main_window            (the children it starts are itself with --startup or --cjk FILE)

#include "app/main_form.h"
#include "app/startup.h"

#include "document/font_manager.h"
#include "fontcontainer/font_container.h"
#include "shell/command_states.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kNotoSansCjk[] = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point aStart) {
    return std::chrono::duration<double, std::milli>(Clock::now() - aStart).count();
}

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return aValues[aValues.size() / 2];
}

// A settings folder of the run's own, removed at the end.
class TFreshHome {
public:
    TFreshHome() {
        fFolder = (fs::temp_directory_path() / "qm_bench_XXXXXX").string();
        if (::mkdtemp(fFolder.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        ::setenv("QM_HOME", fFolder.c_str(), 1);
    }
    ~TFreshHome() {
        std::error_code ec;
        fs::remove_all(fFolder, ec);
    }

private:
    std::string fFolder;
};

// Runs the program with the splash floor off; aIdle gets the main window at its first idle moment and
// the window closes afterwards.
int RunEditor(int argc, char** argv, const std::function<void(qm::TMainFormQuillmoor&)>& aIdle) {
    qm::RegisterQuillmoorUnits();
    QApplication application(argc, argv);
    qm::TStartupOptions options;
    options.SplashMinimumMs = 0;
    options.CtrlKeyDown = [] { return false; };
    options.DialogProvider = [](std::u16string_view, qm::TMsgDlgType, qm::TMsgDlgButtons, int32_t) {
        return qm::mrNo;
    };
    options.MainWindowIdle = [&](qm::TMainFormQuillmoor& aForm) {
        aIdle(aForm);
        aForm.close();
    };
    return qm::RunQuillmoor(application, {}, options);
}

// Child: the milliseconds from the first step to the first idle moment.
int StartupChild(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    TFreshHome home;
    double idleMs = -1;
    const int status = RunEditor(argc, argv, [&](qm::TMainFormQuillmoor&) { idleMs = MsSince(start); });
    std::printf("%.3f\n", idleMs);
    return status;
}

void WaitForQueue(qm::TMainFormQuillmoor& aForm) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600000 &&
           (!aForm.OpenQueue().Empty() || aForm.OpenFilesTimerObject()->isActive())) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Child: opens the collection's member 0 through the open queue; prints the panels opened, the seconds
// and the peak resident memory in MiB.
int CjkChild(int argc, char** argv, const std::string& aFile) {
    TFreshHome home;
    int32_t panels = 0;
    double ms = 0;
    const int status = RunEditor(argc, argv, [&](qm::TMainFormQuillmoor& aForm) {
        const Clock::time_point start = Clock::now();
        aForm.OpenQueue().Append(std::u16string(aFile.begin(), aFile.end()) + u"?0");
        WaitForQueue(aForm);
        ms = MsSince(start);
        panels = aForm.FontPanels().Count();
        aForm.CloseFontPanels(false, true);
    });
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %.1f %.1f\n", panels, ms, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return status;
}

// The first line a child prints; empty when it cannot run or fails.
std::string ChildLine(const std::string& aCommand) {
    std::string line;
    if (FILE* pipe = ::popen(aCommand.c_str(), "r")) {
        char buffer[256] = {};
        if (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            line = buffer;
        }
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        }
        if (::pclose(pipe) != 0) {
            line.clear();
        }
    }
    return line;
}

// fontTools reading DejaVu Sans whole: the median wall-clock milliseconds of 5 rounds; 0 when it cannot.
double FontToolsOpenMs() {
    const std::string script = "import time\n"
                               "from fontTools.ttLib import TTFont\n"
                               "rounds = []\n"
                               "for _ in range(5):\n"
                               "    start = time.perf_counter()\n"
                               "    TTFont('" +
                               std::string(kDejaVuSans) +
                               "').ensureDecompiled()\n"
                               "    rounds.append(time.perf_counter() - start)\n"
                               "rounds.sort()\n"
                               "print(rounds[2] * 1000)\n";
    const fs::path file = fs::temp_directory_path() / "qm_bench_main_window_peer.py";
    if (FILE* out = std::fopen(file.c_str(), "w")) {
        std::fputs(script.c_str(), out);
        std::fclose(out);
    }
    const std::string line = ChildLine(std::string(QM_PYTHON) + " " + file.string() + " 2>/dev/null");
    fs::remove(file);
    return line.empty() ? 0 : std::atof(line.c_str());
}

const char* Verdict(bool aMet) {
    return aMet ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 2 && std::string(argv[1]) == "--startup") {
        return StartupChild(1, argv);
    }
    if (argc >= 3 && std::string(argv[1]) == "--cjk") {
        return CjkChild(1, argv, argv[2]);
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    bool ran = true;

    // In this process: the font opens and the command states.
    std::vector<double> openMs;
    std::vector<double> statesMs;
    int32_t glyphs = 0;
    {
        TFreshHome home;
        RunEditor(argc, argv, [&](qm::TMainFormQuillmoor& aForm) {
            for (int round = 0; round < 5; ++round) {
                const Clock::time_point start = Clock::now();
                aForm.OpenFontFile(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", -1);
                // Shown: the tab is current and painted.
                QCoreApplication::processEvents();
                openMs.push_back(MsSince(start));
                if (aForm.FontPanels().Count() != 1) {
                    return;
                }
                glyphs = aForm.FontPanels().Items(0)->FontManager()->FontContainer()->Count();
                if (round < 4) {
                    aForm.CloseFontPanels(false, true);
                    QCoreApplication::processEvents();
                }
            }
            qm::TFrameFont* frame = aForm.FontPanels().Items(0)->FrameFont();
            frame->fSelection = 3;
            const qm::TCommandStateInput input = aForm.CommandStateInput();
            constexpr int kCalls = 200;
            for (int round = 0; round < 5; ++round) {
                const Clock::time_point start = Clock::now();
                size_t sink = 0;
                for (int call = 0; call < kCalls; ++call) {
                    sink += qm::ComputeCommandStates(input).Commands.size();
                }
                statesMs.push_back(MsSince(start) / kCalls);
                if (sink == 0) {
                    statesMs.back() = -1;
                }
            }
        });
    }
    const double peerMs = FontToolsOpenMs();
    if (openMs.size() == 5 && !statesMs.empty()) {
        const double open = Median(openMs);
        std::printf(
            "DejaVu Sans (%d glyphs), OpenFontFile to the shown tab: %.1f ms (target: under 300 ms): %s\n",
            glyphs, open, Verdict(open < 300));
        if (peerMs > 0) {
            std::printf("  fontTools TTFont + ensureDecompiled(): %.1f ms; ours / fontTools = %.2f\n", peerMs,
                        open / peerMs);
        } else {
            std::printf("  fontTools peer: could not run\n");
        }
        const double states = Median(statesMs);
        std::printf("ComputeCommandStates, DejaVu Sans with 3 glyphs selected: %.4f ms a call (target: under "
                    "2 ms): %s\n",
                    states, Verdict(states >= 0 && states < 2));
    } else {
        std::printf("DejaVu Sans did not open\n");
        ran = false;
    }

    // Each start in a process of its own.
    std::vector<double> startMs;
    for (int round = 0; round < 5; ++round) {
        const std::string line = ChildLine("'" + self + "' --startup 2>/dev/null");
        if (line.empty()) {
            break;
        }
        startMs.push_back(std::atof(line.c_str()));
    }
    if (startMs.size() == 5) {
        const double start = Median(startMs);
        std::printf(
            "start to first idle of the main window, splash floor off: %.1f ms (target: under 1000 ms): "
            "%s\n",
            start, Verdict(start > 0 && start < 1000));
    } else {
        std::printf("the start could not be measured\n");
        ran = false;
    }

    // The collection member, in processes of their own for their peak memory.
    if (fs::exists(kNotoSansCjk)) {
        std::vector<double> rssMiB;
        std::vector<double> cjkMs;
        for (int round = 0; round < 5; ++round) {
            const std::string line =
                ChildLine("'" + self + "' --cjk '" + std::string(kNotoSansCjk) + "' 2>/dev/null");
            int panels = 0;
            double ms = 0;
            double rss = 0;
            if (line.empty() || std::sscanf(line.c_str(), "%d %lf %lf", &panels, &ms, &rss) != 3 ||
                panels != 1) {
                break;
            }
            cjkMs.push_back(ms);
            rssMiB.push_back(rss);
        }
        if (rssMiB.size() == 5) {
            const double rss = Median(rssMiB);
            std::printf(
                "NotoSansCJK-Regular.ttc?0 through the open queue: %.0f ms, peak resident memory %.0f MiB "
                "(target: under 1536 MiB): %s\n",
                Median(cjkMs), rss, Verdict(rss < 1536));
        } else {
            std::printf("NotoSansCJK-Regular.ttc?0 did not open\n");
            ran = false;
        }
    } else {
        std::printf("NotoSansCJK-Regular.ttc is not installed: skipped\n");
    }
    return ran ? 0 : 1;
}
