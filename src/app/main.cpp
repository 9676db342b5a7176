// The Quillmoor editor.
//
// "--screenshots=FOLDER" (scripts/screenshots.sh) runs the start-up as usual, writes a picture of each
// window as it comes up into FOLDER ("splash.png", "main-window.png") and closes the program.
#include "app/main_form.h"
#include "app/splash_form.h"
#include "app/startup.h"
#include "foundation/exception_handler.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void SaveWindowPicture(QWidget& aWindow, const QString& aFolder, const QString& aName) {
    const QString file = QDir(aFolder).filePath(aName);
    if (!aWindow.grab().save(file, "PNG")) {
        std::fprintf(stderr, "quillmoor: cannot write %s\n", qPrintable(file));
    }
}

qm::TStartupOptions ScreenshotOptions(const QString& aFolder) {
    qm::TStartupOptions options;
    options.SplashShown = [aFolder](qm::TSplashForm& splash) {
        // Once the first modules are up and the progress shows.
        QTimer::singleShot(400, &splash,
                           [aFolder, &splash] { SaveWindowPicture(splash, aFolder, "splash.png"); });
    };
    options.MainWindowIdle = [aFolder](qm::TMainFormQuillmoor& form) {
        QTimer::singleShot(300, &form, [aFolder, &form] {
            SaveWindowPicture(form, aFolder, "main-window.png");
            form.close();
        });
    };
    return options;
}

} // namespace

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
    qm::TStartupOptions options;
    const char* screenshots = "--screenshots=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], screenshots, std::strlen(screenshots)) == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i] + std::strlen(screenshots));
            if (folder.isEmpty() || !QDir().mkpath(folder)) {
                std::fprintf(stderr, "quillmoor: cannot make the folder for --screenshots\n");
                return 2;
            }
            options = ScreenshotOptions(folder);
            continue;
        }
        parameters.push_back(qm::Utf8ToUtf16(argv[i]));
    }
    return qm::RunQuillmoor(application, parameters, options);
}
