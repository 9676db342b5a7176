/*
 * Checks a registry that runs callbacks by priority at the start and in reverse at the end. The
 * callbacks write their name with "+" or "-" to a common call list, which the tests compare with
 * the expected order. Most tests build a registry of their own and can walk it through its states.
 * The process-wide registry is started by a global test environment before the first test, so it
 * can be tested only as already initialized.
 */
#include "foundation/initializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// The foundation's services start before the tests and stop after them, as in the program.
class InitFoundationUnitsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        RegisterFoundationUnits();
        TUnitInitializer::Initialize();
    }
    void TearDown() override { TUnitInitializer::Finalize(); }
};

// Set at namespace scope because the environment has to be known before the tests are run.
// GoogleTest takes ownership of the object and deletes it.
const ::testing::Environment* const gInitFoundationEnvironment =
    ::testing::AddGlobalTestEnvironment(new InitFoundationUnitsEnvironment);

std::vector<std::string>& InitCalls() {
    // Created on first use and shared by the tests of this program, so a test that reads the list
    // clears it first.
    static std::vector<std::string> calls;
    return calls;
}

void InitRecord(const char* who, TInitializerEvent aEvent) {
    // Priority 4, for example, leaves "4+" when initialized and "4-" when finalized.
    InitCalls().push_back(std::string(who) + (aEvent == TInitializerEvent::ieInitialize ? "+" : "-"));
}

void InitProc0(TInitializerEvent aEvent) {
    InitRecord("0", aEvent);
}
void InitProc4(TInitializerEvent aEvent) {
    InitRecord("4", aEvent);
}
void InitProc9(TInitializerEvent aEvent) {
    InitRecord("9", aEvent);
}
void InitProcRaising(TInitializerEvent aEvent) {
    // Recorded before the throw, so the list shows that the callback was reached.
    InitRecord("x", aEvent);
    throw Exception(u"module failed");
}
void InitProcForeign(TInitializerEvent) {
    // An int is no Exception and no std::exception, so only a catch-all handler stops it. This
    // callback leaves no entry in the call list.
    throw 42;
}

// Turns a missing exception into a text that matches no expected message. An exception of another
// type passes through and fails the test.
std::u16string InitMessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(nothing raised)";
}

} // namespace

TEST(UnitInitializer, RunsByAscendingPriorityAndFinalizesInReverse) {
    InitCalls().clear();
    TUnitInitializerRegistry registry;
    // Registered as 9, 0, 4 so that neither registration order nor its reverse gives the expected
    // result.
    registry.Register(&InitProc9, 9);
    registry.Register(&InitProc0, 0);
    registry.Register(&InitProc4, 4);
    registry.Initialize();
    EXPECT_EQ(registry.State(), TInitializerState::isInitialized);
    registry.Finalize();
    EXPECT_EQ(registry.State(), TInitializerState::isFinalized);
    EXPECT_EQ(InitCalls(), (std::vector<std::string>{"0+", "4+", "9+", "9-", "4-", "0-"}));
}

TEST(UnitInitializer, AFailingCallbackDoesNotStopTheOthers) {
    InitCalls().clear();
    TUnitInitializerRegistry registry;
    registry.Register(&InitProc4, 4);
    // Priorities 1 and 2 put both failing callbacks before InitProc4, so "4+" proves that
    // initializing went on. In reverse, "x-" comes after the int was thrown and proves the same
    // for finalizing.
    registry.Register(&InitProcRaising, 1);
    registry.Register(&InitProcForeign, 2);
    // Closing the registration by hand is optional: the test above goes straight from Register to
    // Initialize.
    registry.RegisterDone();
    EXPECT_EQ(registry.State(), TInitializerState::isRegistered);
    EXPECT_NO_THROW(registry.Initialize());
    EXPECT_EQ(registry.State(), TInitializerState::isInitialized);
    EXPECT_NO_THROW(registry.Finalize());
    EXPECT_EQ(registry.State(), TInitializerState::isFinalized);
    EXPECT_EQ(InitCalls(), (std::vector<std::string>{"x+", "4+", "4-", "x-"}));
}

TEST(UnitInitializer, MisuseOfTheOrderRaisesAndKeepsTheState) {
    TUnitInitializerRegistry registry;
    EXPECT_EQ(InitMessageOf([&] { registry.Finalize(); }),
              u"TUnitInitializer.Finalize : State != initialized!");
    EXPECT_EQ(registry.State(), TInitializerState::isRegistering);
    registry.RegisterDone();
    EXPECT_EQ(InitMessageOf([&] { registry.RegisterDone(); }),
              u"TUnitInitializer.RegisterDone : Invalid State Change!\"");
    EXPECT_EQ(
        InitMessageOf([&] { registry.Register(&InitProc0, 0); }),
        u"TUnitInitializer.RegisterFinalizer : You are too late, register process already completed!\"");
    // The refused registration has added nothing.
    EXPECT_EQ(registry.Count(), 0);
    registry.Initialize();
    EXPECT_EQ(InitMessageOf([&] { registry.Initialize(); }),
              u"TUnitInitializer.Initialize : Already initialized!\"");
    EXPECT_EQ(registry.State(), TInitializerState::isInitialized);
    registry.Finalize();
    EXPECT_EQ(InitMessageOf([&] { registry.Finalize(); }),
              u"TUnitInitializer.Finalize : State != initialized!");
}

TEST(UnitInitializer, AnUnfinalizedRegistryComplainsOnStderrAtItsEnd) {
    ::testing::internal::CaptureStderr();
    { TUnitInitializerRegistry registry; }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TUnitInitializer.Destroy : State != finalized\n");

    ::testing::internal::CaptureStderr();
    {
        TUnitInitializerRegistry registry;
        registry.Initialize();
        registry.Finalize();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Relies on the environment above, whose SetUp has already registered the foundation units and
// initialized the process registry.
TEST(UnitInitializer, TheProcessRegistryHasRunTheFoundationUnits) {
    EXPECT_EQ(TUnitInitializer::State(), TInitializerState::isInitialized);
    // Registering the foundation again does nothing (a second registration would come too late).
    EXPECT_NO_THROW(RegisterFoundationUnits());
    EXPECT_EQ(
        InitMessageOf([] { TUnitInitializer::Register(&InitProc0, 0); }),
        u"TUnitInitializer.RegisterFinalizer : You are too late, register process already completed!\"");
    EXPECT_EQ(InitMessageOf([] { TUnitInitializer::Initialize(); }),
              u"TUnitInitializer.Initialize : Already initialized!\"");
}

} // namespace QM_UNITY_ID
