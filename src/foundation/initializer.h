#pragma once
// The start-up and shutdown order of the process-wide services.
//
// Each module that has such work owns one TInitializerProc. RegisterFoundationUnits (and the matching
// call of each later subsystem) sends ieRegister to those procedures, and each registers itself with its
// priority. The application shell then calls TUnitInitializer::Initialize once at start-up (ascending
// priority) and TUnitInitializer::Finalize once at shutdown (descending). A failing callback does not
// stop the others.
//
// Registration is explicit rather than done by static constructors, so that it survives static linking
// (the linker drops object files nobody references) and happens in a known order.

#include "rtl/lists.h"

#include <cstdint>
#include <memory>

namespace qm {

enum class TInitializerEvent : uint8_t { ieRegister, ieInitialize, ieFinalize };

using TInitializerProc = void (*)(TInitializerEvent aEvent);

enum class TInitializerState : uint8_t {
    isRegistering,
    isRegistered,
    isInitializing,
    isInitialized,
    isFinalizing,
    isFinalized
};

struct TInitializerEntry {
    int32_t fPriority = 0;
    TInitializerProc fProc = nullptr;
};

// Frees its entries last to first.
class TInitializerlist : public TObjectList<TInitializerEntry> {
public:
    ~TInitializerlist() override;
};

// One registry: the process has one behind TUnitInitializer; tests make their own.
class TUnitInitializerRegistry {
public:
    TUnitInitializerRegistry();
    TUnitInitializerRegistry(const TUnitInitializerRegistry&) = delete;
    TUnitInitializerRegistry& operator=(const TUnitInitializerRegistry&) = delete;
    // The end-of-process check: a registry not finalised writes "TUnitInitializer.Destroy : State !=
    // finalized" to stderr (a destructor must not throw).
    ~TUnitInitializerRegistry();

    void Register(TInitializerProc aInitializerProc, int32_t aPriority);
    void RegisterDone();
    void Initialize();
    void Finalize();

    TInitializerState State() const { return fState; }
    int32_t Count() const { return fEntries->Count(); }

private:
    void RunAll(TInitializerEvent aEvent, bool reverse);

    std::unique_ptr<TInitializerlist> fEntries;
    TInitializerState fState = TInitializerState::isRegistering;
};

// The process-wide registry. Its operations raise Exception on misuse of the order; the state is left
// unchanged by a failing call.
class TUnitInitializer {
public:
    TUnitInitializer() = delete;

    static void Register(TInitializerProc aInitializerProc, int32_t aPriority);
    static void RegisterDone();
    static void Initialize();
    static void Finalize();
    static TInitializerState State();
};

// Sends ieRegister to every foundation module with start-up or shutdown work: the log facade
// (priority 0), the performance manager (2), the garbage collector (4) and the application progress (7).
// Call it once, before Initialize; later calls do nothing.
void RegisterFoundationUnits();

} // namespace qm
