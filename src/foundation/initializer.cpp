/*
 * Modules hand in a procedure with a priority; the registry sorts them, calls them in ascending
 * order at start-up and in reverse at shutdown. The state only moves forward, and a step requested
 * in the wrong state raises Exception. TUnitInitializer forwards to one process-wide registry,
 * which RegisterFoundationUnits fills by sending ieRegister to the foundation modules.
 */
#include "foundation/initializer.h"

#include "foundation/app_progress.h"
#include "foundation/debug_logging.h"
#include "foundation/garbage_collector.h"
#include "foundation/performance_manager.h"
#include "rtl/exceptions.h"

#include <cstdio>

namespace qm {

TInitializerlist::~TInitializerlist() {
    while (Count() > 0) {
        Delete(Count() - 1);
    }
}

TUnitInitializerRegistry::TUnitInitializerRegistry() : fEntries(std::make_unique<TInitializerlist>()) {}

TUnitInitializerRegistry::~TUnitInitializerRegistry() {
    // Also reached when Initialize was never called. A destructor must not raise, so this only
    // leaves a line on stderr.
    if (fState != TInitializerState::isFinalized) {
        std::fputs("TUnitInitializer.Destroy : State != finalized\n", stderr);
    }
}

void TUnitInitializerRegistry::Register(TInitializerProc aInitializerProc, int32_t aPriority) {
    if (fState != TInitializerState::isRegistering) {
        throw Exception(u"TUnitInitializer.RegisterFinalizer : You are too late, register process already "
                        u"completed!\"");
    }
    auto entry = std::make_unique<TInitializerEntry>();
    entry->fPriority = aPriority;
    entry->fProc = aInitializerProc;
    fEntries->Add(std::move(entry));
}

void TUnitInitializerRegistry::RegisterDone() {
    if (fState != TInitializerState::isRegistering) {
        throw Exception(u"TUnitInitializer.RegisterDone : Invalid State Change!\"");
    }
    fState = TInitializerState::isRegistered;
}

void TUnitInitializerRegistry::Initialize() {
    // Both states are accepted, so RegisterDone may be left out.
    if (fState != TInitializerState::isRegistering && fState != TInitializerState::isRegistered) {
        throw Exception(u"TUnitInitializer.Initialize : Already initialized!\"");
    }
    // Changed before any procedure runs: a Register call from inside one is refused, so the list
    // cannot grow while RunAll walks it.
    fState = TInitializerState::isInitializing;
    // Compared, not subtracted, so that extreme priorities cannot overflow.
    fEntries->StableSort([](TInitializerEntry* const& a, TInitializerEntry* const& b) {
        return a->fPriority < b->fPriority ? -1 : (a->fPriority > b->fPriority ? 1 : 0);
    });
    RunAll(TInitializerEvent::ieInitialize, false);
    fState = TInitializerState::isInitialized;
}

void TUnitInitializerRegistry::Finalize() {
    if (fState != TInitializerState::isInitialized) {
        throw Exception(u"TUnitInitializer.Finalize : State != initialized!");
    }
    fState = TInitializerState::isFinalizing;
    RunAll(TInitializerEvent::ieFinalize, true);
    fState = TInitializerState::isFinalized;
}

// A, B and C registered with priorities 4, 1 and 4 start as B, A, C, the stable sort keeping A
// before C, and stop as C, A, B. Failures are not recorded, so a module whose start raised still
// receives ieFinalize and must cope with it.
void TUnitInitializerRegistry::RunAll(TInitializerEvent aEvent, bool reverse) {
    const int32_t count = fEntries->Count();
    for (int32_t n = 0; n < count; ++n) {
        const TInitializerEntry* entry = fEntries->Items(reverse ? count - 1 - n : n);
        try {
            entry->fProc(aEvent);
        } catch (...) {
            // A failing module must not keep the others from starting or stopping.
        }
    }
}

namespace {

TUnitInitializerRegistry& ProcessUnitInitializer() {
    // Built on the first call, so registering works even from another unit's static
    // initialization, whatever order those run in.
    static TUnitInitializerRegistry registry;
    return registry;
}

} // namespace

void TUnitInitializer::Register(TInitializerProc aInitializerProc, int32_t aPriority) {
    ProcessUnitInitializer().Register(aInitializerProc, aPriority);
}

void TUnitInitializer::RegisterDone() {
    ProcessUnitInitializer().RegisterDone();
}

void TUnitInitializer::Initialize() {
    ProcessUnitInitializer().Initialize();
}

void TUnitInitializer::Finalize() {
    ProcessUnitInitializer().Finalize();
}

TInitializerState TUnitInitializer::State() {
    return ProcessUnitInitializer().State();
}

void RegisterFoundationUnits() {
    static bool registered = false;
    if (registered) {
        return;
    }
    // A second pass would enter the procedures again and run them twice. The flag is set first, so
    // a pass that raised is not repeated either.
    registered = true;
    DebugLoggingUnitInitializer(TInitializerEvent::ieRegister);
    PerformanceManagerUnitInitializer(TInitializerEvent::ieRegister);
    GarbageCollectorUnitInitializer(TInitializerEvent::ieRegister);
    ApplicationProgressUnitInitializer(TInitializerEvent::ieRegister);
}

} // namespace qm
