/*
 * Checks the life cycle of a lazily created singleton: creation on first use, refusal during
 * construction and destruction, and the final state after freeing. Each service type misbehaves in
 * one particular way, and a facade class built on TSingleton gives access to it through static
 * calls. The tests drive a facade through Instance and FreeInstance, then compare its State and
 * the text of whatever was raised. Because that state lives as long as the process, a test run
 * twice in one process would start from where the first run ended.
 */
#include "foundation/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Turns the outcome of a call into text that can be compared. The fallback text makes a call that
// wrongly succeeds show up as a mismatch; exceptions not derived from Exception pass through.
std::u16string SingletonMessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

// Each test has its own facade: a singleton's state is per instantiation and freeing is final.

struct SingletonSlowService {
    static inline std::atomic<int> Constructed{0};
    SingletonSlowService() {
        ++Constructed;
        // The pause holds the constructor open long enough for the other threads to arrive while
        // the instance is still being built.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};
// The facade is a template argument of its own base class, so its name must be declared before the
// alias that the class then derives from.
class SingletonSlowFacade;
using SingletonSlowBase = TSingleton<SingletonSlowService, SingletonSlowFacade>;
class SingletonSlowFacade : public SingletonSlowBase {
    QM_CLASS(SingletonSlowFacade, SingletonSlowBase)
};

struct SingletonPlainService {
    int Value = 7;
};
class SingletonFreedFacade;
using SingletonFreedBase = TSingleton<SingletonPlainService, SingletonFreedFacade>;
class SingletonFreedFacade : public SingletonFreedBase {
    // The Exception entry selects the class in which this facade raises its refusals.
    QM_CLASS(SingletonFreedFacade, SingletonFreedBase, .Exception = &ExceptionClassOf<EThreadExException>)
};

class SingletonNeverFacade;
using SingletonNeverBase = TSingleton<SingletonPlainService, SingletonNeverFacade>;
class SingletonNeverFacade : public SingletonNeverBase {
    QM_CLASS(SingletonNeverFacade, SingletonNeverBase)
};

// The service's constructor calls the facade, so the facade must be complete before the service is
// defined; a forward declaration is enough for the template argument.
struct SingletonSelfService;
class SingletonSelfFacade;
using SingletonSelfBase = TSingleton<SingletonSelfService, SingletonSelfFacade>;
class SingletonSelfFacade : public SingletonSelfBase {
    QM_CLASS(SingletonSelfFacade, SingletonSelfBase)
};
struct SingletonSelfService {
    SingletonSelfService() { SingletonSelfFacade::Instance(); }
};

struct SingletonFailingService {
    SingletonFailingService() { throw EConvertError(u"cannot start"); }
};
class SingletonFailingFacade;
using SingletonFailingBase = TSingleton<SingletonFailingService, SingletonFailingFacade>;
class SingletonFailingFacade : public SingletonFailingBase {
    QM_CLASS(SingletonFailingFacade, SingletonFailingBase)
};

struct SingletonLeavingService;
class SingletonLeavingFacade;
using SingletonLeavingBase = TSingleton<SingletonLeavingService, SingletonLeavingFacade>;
class SingletonLeavingFacade : public SingletonLeavingBase {
    QM_CLASS(SingletonLeavingFacade, SingletonLeavingBase)
};
struct SingletonLeavingService {
    // Static, because the text is read after the object that recorded it has been destroyed.
    static inline std::u16string SeenWhileLeaving;
    ~SingletonLeavingService() {
        SeenWhileLeaving = SingletonMessageOf([] { SingletonLeavingFacade::Instance(); });
    }
};

struct SingletonRaisingDestructorService {
    // Destructors are noexcept by default; without noexcept(false) this throw would end the
    // process through std::terminate.
    ~SingletonRaisingDestructorService() noexcept(false) { throw EAbort(u"cannot stop"); }
};
class SingletonRaisingFacade;
using SingletonRaisingBase = TSingleton<SingletonRaisingDestructorService, SingletonRaisingFacade>;
class SingletonRaisingFacade : public SingletonRaisingBase {
    QM_CLASS(SingletonRaisingFacade, SingletonRaisingBase)
};

} // namespace

TEST(Singleton, ConcurrentFirstUseCreatesOneInstance) {
    std::vector<std::thread> threads;
    // Sized before any thread starts, so each thread writes only its own slot and the vector never
    // reallocates under them. The slots are read only after the joins.
    std::vector<SingletonSlowService*> seen(4, nullptr);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &SingletonSlowFacade::Instance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(SingletonSlowService::Constructed.load(), 1);
    for (SingletonSlowService* p : seen) {
        EXPECT_EQ(p, seen[0]);
    }
    EXPECT_EQ(SingletonSlowFacade::State(), TSingletonState::ssCreated);
}

TEST(Singleton, AfterFreeInstanceItIsGoneForGood) {
    EXPECT_EQ(SingletonFreedFacade::Instance().Value, 7);
    SingletonFreedFacade::FreeInstance();
    EXPECT_EQ(SingletonFreedFacade::State(), TSingletonState::ssFreed);
    EXPECT_FALSE(SingletonFreedFacade::HasInstance());
    // Raised through the facade's own exception class.
    try {
        SingletonFreedFacade::Instance();
        // FAIL records the failure and returns from the test, so it is reached only if Instance
        // raised nothing.
        FAIL();
    } catch (const EThreadExException& e) {
        EXPECT_EQ(e.Message(), u"You are too late, as I'm already gone...");
    }
    EXPECT_EQ(SingletonMessageOf([] { SingletonFreedFacade::FreeInstance(); }),
              u"This singleton has already been freed!");
}

// A free before first use leaves the state at ssNone, and Instance still creates the service
// afterwards. The early call does count, though: the next FreeInstance is expected to raise, even
// though an instance exists by then.
TEST(Singleton, FreeInstanceWithoutAnInstanceDoesNothing) {
    SingletonNeverFacade::FreeInstance();
    EXPECT_EQ(SingletonNeverFacade::State(), TSingletonState::ssNone);
    EXPECT_EQ(SingletonNeverFacade::Instance().Value, 7);
    EXPECT_EQ(SingletonMessageOf([] { SingletonNeverFacade::FreeInstance(); }),
              u"This singleton has already been freed!");
}

// The inner Instance call raises, and its message travels out through the constructor and the
// outer call. The state then stays at ssCreating.
TEST(Singleton, AConstructorAskingForItselfIsRefused) {
    EXPECT_EQ(SingletonMessageOf([] { SingletonSelfFacade::Instance(); }),
              u"It's me again, so big problem here...");
    EXPECT_EQ(SingletonSelfFacade::State(), TSingletonState::ssCreating);
    EXPECT_FALSE(SingletonSelfFacade::HasInstance());
}

// The first call lets the constructor's own exception through unchanged. The second never reaches
// the constructor: it meets the unfinished creation and gets the same refusal as a constructor
// that asks for itself.
TEST(Singleton, AFailedConstructionRefusesLaterUse) {
    EXPECT_EQ(SingletonMessageOf([] { SingletonFailingFacade::Instance(); }), u"cannot start");
    EXPECT_EQ(SingletonMessageOf([] { SingletonFailingFacade::Instance(); }),
              u"It's me again, so big problem here...");
}

TEST(Singleton, UseWhileBeingDestroyedIsRefused) {
    SingletonLeavingFacade::Instance();
    SingletonLeavingFacade::FreeInstance();
    EXPECT_EQ(SingletonLeavingService::SeenWhileLeaving,
              u"It is not wise to talk to me while I'm moving out of here!");
}

// The destructor's exception reaches the caller of FreeInstance, yet the state must still move on
// to ssFreed.
TEST(Singleton, ARaisingDestructorStillEndsTheInstance) {
    SingletonRaisingFacade::Instance();
    EXPECT_EQ(SingletonMessageOf([] { SingletonRaisingFacade::FreeInstance(); }), u"cannot stop");
    EXPECT_EQ(SingletonRaisingFacade::State(), TSingletonState::ssFreed);
}

} // namespace QM_UNITY_ID
