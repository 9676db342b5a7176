// The editor's start: from the main routine's first step to the first idle moment of the main window,
// with the splash's least time off, on Qt's offscreen platform in a fresh settings folder. Target: under
// one second.
//
// Usage: bench_shell_startup

#include "app/main_form.h"
#include "app/startup.h"

#include <QtWidgets/QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string home = (std::filesystem::temp_directory_path() / "qm_bench_XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("QM_HOME", home.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    qm::RegisterQuillmoorUnits();
    QApplication application(argc, argv);
    qm::TStartupOptions options;
    options.SplashMinimumMs = 0;
    options.CtrlKeyDown = [] { return false; };
    double idleMs = 0;
    options.MainWindowIdle = [&](qm::TMainFormQuillmoor& form) {
        idleMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        form.close();
    };
    const int status = qm::RunQuillmoor(application, {}, options);
    std::filesystem::remove_all(home);
    std::printf("start to first idle of the main window: %.1f ms (target: under 1000 ms)\n", idleMs);
    return status != 0 || idleMs <= 0 || idleMs >= 1000 ? 1 : 0;
}
