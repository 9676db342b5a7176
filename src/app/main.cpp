// The Quillmoor editor. The user interface is not built yet: the program starts and ends its core
// services in their fixed order and reports its version.
#include "foundation/exception_handler.h"
#include "foundation/initializer.h"
#include "languages/volt/volt_compiler.h"
#include "rtl/threading.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Quillmoor 0.1.0\n");
        return 0;
    }
    qm::TMainThreadQueue::InitMainThread();
    // Error reports first, so that a failure anywhere in start-up leaves one.
    qm::TExceptionHandler::InstallHooks();
    qm::RegisterFoundationUnits();
    qm::RegisterVOLTCompilerUnit();
    qm::TUnitInitializer::Initialize();
    std::printf("Quillmoor 0.1.0: the font editor's core libraries are built; its window is not yet.\n");
    qm::TUnitInitializer::Finalize();
    return 0;
}
