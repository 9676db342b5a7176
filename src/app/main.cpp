// The Quillmoor editor.
#include "app/startup.h"
#include "foundation/exception_handler.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Quillmoor 0.1.0\n");
        return 0;
    }
    qm::TMainThreadQueue::InitMainThread();
    // Error reports first, so that a failure anywhere in start-up leaves one.
    qm::TExceptionHandler::InstallHooks();
    qm::RegisterQuillmoorUnits();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmoor"));
    QApplication::setDesktopFileName(QStringLiteral("quillmoor"));
    std::vector<std::u16string> parameters;
    for (int i = 1; i < argc; ++i) {
        parameters.push_back(qm::Utf8ToUtf16(argv[i]));
    }
    return qm::RunQuillmoor(application, parameters);
}
