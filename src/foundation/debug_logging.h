#pragma once
// Logging: the facade every class reaches through its logging hooks, and the log client thread.
//
// Message logging is inactive: TLogCollector's message operations accept their arguments and drop them
// without formatting. What works is log-tag registration (each tag name gets a stable number for the
// run, registered names from 1000 upwards, letter case ignored), the log client thread that runs from
// the first registration until shutdown, and LogFatal, which hands its text to the fatal handler (the
// error-report code installs one; until then the text goes to stderr).
//
// The client's queue, packet and socket exchange are the design for a connected log viewer; without
// the viewer's connection identifier (which nothing obtains) every queued message is dropped.

#include "foundation/base_object.h"
#include "foundation/initializer.h"
#include "foundation/singleton.h"
#include "rtl/format.h"
#include "rtl/threading.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qm {

class TPipeClient;
class TNamedPipeObjectList;
struct TNamedPipeObject;

// The log client thread: the singleton instance behind TLogCollector.
class TLogClient {
public:
    // The fixed categories announced at start.
    struct TLogCategory {
        const char16_t* Name;
        int32_t Number;
    };
    static const TLogCategory DefaultTags[16];
    static constexpr int32_t FirstRegisteredTag = 1000;

    TLogClient();
    TLogClient(const TLogClient&) = delete;
    TLogClient& operator=(const TLogClient&) = delete;
    ~TLogClient();

    // The number of a tag name: 1000 + its index among the names registered so far, letter case ignored.
    int32_t LogRegTag(std::u16string_view name);

    // Inactive: arguments are dropped, nothing is formatted.
    void LogString(std::u16string_view text) { (void)text; }
    void LogString(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    void LogAlert(std::u16string_view text) { (void)text; }
    void LogAlert(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    void LogCommand(std::u16string_view text) { (void)text; }
    void TouchCounter(std::u16string_view name) { (void)name; }
    void ReleaseCounter(std::u16string_view name) { (void)name; }
    void WatchValue(std::u16string_view name, const TVarRec& value) {
        (void)name;
        (void)value;
    }

    bool Active() const { return fActive.load(); }
    // False empties the queue.
    void SetActive(bool value);
    bool Instant() const { return fInstant.load(); }
    void SetInstant(bool value) { fInstant.store(value); }

    // Queues a message for the client thread and wakes it. Nothing in the system queues messages while
    // logging is inactive; without a connection identifier the thread drops them.
    void QueueMessage(std::unique_ptr<TNamedPipeObject> message);
    int32_t QueuedCount();
    uint32_t LogSignature() const { return fLogSignature.load(); }
    // The thread's time stamps: ticks of the monotonic clock, Frequency() per second.
    int64_t GetTimeStamp() const;
    int64_t Frequency() const { return fFrequency; }
    int64_t StartTimeStamp() const { return fStart; }
    bool IsRunning() const { return fRunning.load(); }

private:
    void Execute();
    void RegisterDefaultTags();
    void FlushMessages();
    void SendLogMessage(TNamedPipeObject& message);
    // Would obtain the viewer's connection identifier; the viewer's protocol for it is not defined, so
    // the identifier stays 0 and nothing is sent.
    void RequestLogSignature() {}
    void FinishSession() {}
    void ClearMessages();

    std::unique_ptr<TPipeClient> fPipeClient;
    std::mutex fCriticalSection;
    TEvent fEventObject{false, false};
    std::unique_ptr<TNamedPipeObjectList> fLogMessages;
    int64_t fStart = 0;
    int64_t fFrequency = 1000;
    bool fIsHighResolution = false;
    std::atomic<uint32_t> fLogSignature{0};
    std::atomic<bool> fActive{false};
    std::atomic<bool> fInstant{false};
    std::vector<std::u16string> fRegLogTags;
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fRunning{false};
    std::thread fThread;
};

// Receives the text of every TLogCollector::LogFatal, on the calling thread. Must not raise (what it
// raises is dropped).
using TLogFatalHandler = void (*)(std::u16string_view text);
// Installs the handler and returns the previous one; nullptr restores the default (the text and a line
// break to stderr).
TLogFatalHandler SetLogFatalHandler(TLogFatalHandler handler);

class TLogCollector;
using TLogCollectorSingleton = TSingleton<TLogClient, TLogCollector>;
const TClassHooks* LogCollectorClassHooks();

// The log facade. Every operation may be called from any thread and never raises.
class TLogCollector : public TLogCollectorSingleton {
    QM_CLASS(TLogCollector, TLogCollectorSingleton, .Hooks = LogCollectorClassHooks())
public:
    // The tag number of a name; creates the client thread on first use. 0 once the client has been
    // freed at shutdown.
    static int32_t RegLogTag(std::u16string_view name);

    // Hands the text to the fatal handler (an error report).
    static void LogFatal(std::u16string_view text);
    // Formats with SafeFormat first (a bad format gives an explanatory text).
    static void LogFatal(std::u16string_view format, std::initializer_list<TVarRec> args);

    // Inactive: arguments are dropped, nothing is formatted, the client thread is not started.
    static void LogError(std::u16string_view text) { (void)text; }
    static void LogError(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    static void LogWarning(std::u16string_view text) { (void)text; }
    static void LogWarning(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    static void LogCommand(std::u16string_view text, int32_t tag) {
        (void)text;
        (void)tag;
    }
    static void LogString(std::u16string_view text) { (void)text; }
    static void LogString(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    static void LogAlert(std::u16string_view text) { (void)text; }
    static void LogAlert(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    static void TouchCounter(std::u16string_view name) { (void)name; }
    static void TouchCounter(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    static void ReleaseCounter(std::u16string_view name) { (void)name; }
    static void ReleaseCounter(std::u16string_view format, std::initializer_list<TVarRec> args) {
        (void)format;
        (void)args;
    }
    // Any value: text, integer or floating point.
    static void WatchValue(std::u16string_view name, const TVarRec& value) {
        (void)name;
        (void)value;
    }
    static void CleanUp() { LogCommand(u"CleanUp", 0); }
};

// The module's start-up and shutdown work (priority 0, so it starts first and ends last): frees the log
// client thread at ieFinalize.
void DebugLoggingUnitInitializer(TInitializerEvent aEvent);

} // namespace qm
