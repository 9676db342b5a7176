#include "shell/shell_units.h"

#include "foundation/initializer.h"
#include "shell/error_uploader.h"
#include "shell/thread_manager.h"
#include "shell/timer_manager.h"

#include <mutex>

namespace qm {

void RegisterShellUnits() {
    static std::once_flag once;
    std::call_once(once, [] {
        ThreadManagerUnitInitializer(TInitializerEvent::ieRegister);
        TimerManagerUnitInitializer(TInitializerEvent::ieRegister);
        ExceptionUploaderUnitInitializer(TInitializerEvent::ieRegister);
    });
}

} // namespace qm
