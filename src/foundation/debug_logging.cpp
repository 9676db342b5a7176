#include "foundation/debug_logging.h"

#include "foundation/code_and_number_text.h"
#include "foundation/exception_handler.h"
#include "foundation/log_pipe_client.h"
#include "foundation/log_pipe_packets.h"
#include "rtl/strings.h"

#include <chrono>
#include <cstdio>
#include <pthread.h>

namespace qm {

// ---- TLogClient ----

const TLogClient::TLogCategory TLogClient::DefaultTags[16] = {
    {u"Info", 0},     {u"Console", 600},        {u"FontIssue", 100},   {u"Warning", 6666},
    {u"Error", 9999}, {u"Fatal", 8877},         {u"Performance", 200}, {u"Garbage", 210},
    {u"Thread", 300}, {u"SQLite", 400},         {u"Progress", 500},    {u"Object", 700},
    {u"Order", 800},  {u"Communication", 2500}, {u"Important", 2900},  {u"ObjectTrace", 1234}};

TLogClient::TLogClient()
    : fPipeClient(std::make_unique<TPipeClient>(u"", u"Zt_LogServer_1")),
      fLogMessages(std::make_unique<TNamedPipeObjectList>()) {
    fIsHighResolution = std::chrono::steady_clock::period::den >= 1000000;
    fFrequency = std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
    fStart = GetTimeStamp();
    fActive.store(true);
    // Started last: the thread body uses every field above.
    fRunning.store(true);
    fThread = std::thread([this] { Execute(); });
    LogString(u"TLogClient Created");
}

TLogClient::~TLogClient() {
    LogString(u"TLogClient Gotta go now...");
    fTerminated.store(true);
    fEventObject.SetEvent();
    if (fThread.joinable()) {
        fThread.join();
    }
    fActive.store(false);
}

int64_t TLogClient::GetTimeStamp() const {
    return static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

int32_t TLogClient::LogRegTag(std::u16string_view name) {
    std::lock_guard<std::mutex> guard(fCriticalSection);
    const int32_t count = static_cast<int32_t>(fRegLogTags.size());
    for (int32_t i = 0; i < count; ++i) {
        if (AnsiSameText(fRegLogTags[static_cast<size_t>(i)], name)) {
            return FirstRegisteredTag + i;
        }
    }
    fRegLogTags.emplace_back(name);
    const int32_t tag = FirstRegisteredTag + count;
    LogCommand(Format(u"Tag=%d:%s", {tag, name}));
    return tag;
}

void TLogClient::SetActive(bool value) {
    fActive.store(value);
    if (!value) {
        ClearMessages();
    }
    LogString(std::u16string(u"Set TLogClient.Active to ") + (value ? u"True" : u"False"));
}

void TLogClient::QueueMessage(std::unique_ptr<TNamedPipeObject> message) {
    {
        std::lock_guard<std::mutex> guard(fCriticalSection);
        fLogMessages->Add(std::move(message));
    }
    fEventObject.SetEvent();
}

int32_t TLogClient::QueuedCount() {
    std::lock_guard<std::mutex> guard(fCriticalSection);
    return fLogMessages->Count();
}

void TLogClient::ClearMessages() {
    std::lock_guard<std::mutex> guard(fCriticalSection);
    fLogMessages->Clear();
}

void TLogClient::Execute() {
    TExceptionHandler::EnsureThreadSignalStack();
    try {
        pthread_setname_np(pthread_self(), "TLogClient");
        RegisterDefaultTags();
        FlushMessages();
        for (;;) {
            fEventObject.WaitFor(INFINITE);
            FlushMessages();
            if (fTerminated.load()) {
                FinishSession();
                break;
            }
        }
    } catch (...) {
        // Ends the thread; registrations go on without it, queued messages are no longer sent.
    }
    fRunning.store(false);
}

void TLogClient::RegisterDefaultTags() {
    for (const TLogCategory& category : DefaultTags) {
        LogCommand(Format(std::u16string(u"Tag=%d:") + category.Name, {category.Number}));
    }
}

void TLogClient::FlushMessages() {
    auto taken = std::make_unique<TNamedPipeObjectList>();
    {
        std::lock_guard<std::mutex> guard(fCriticalSection);
        fLogMessages.swap(taken);
    }
    for (TNamedPipeObject* message : *taken) {
        SendLogMessage(*message);
    }
}

void TLogClient::SendLogMessage(TNamedPipeObject& message) {
    if (fLogSignature.load() == 0) {
        RequestLogSignature();
    }
    if (fLogSignature.load() == 0) {
        return;
    }
    message.ConnectID = fLogSignature.load();
    fPipeClient->SendMessage(message);
}

// ---- the fatal handler ----

namespace {

void DefaultLogFatalHandler(std::u16string_view text) {
    const std::string line = Utf16ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::atomic<TLogFatalHandler> gLogFatalHandler{&DefaultLogFatalHandler};

class TLogCollectorHooks : public TClassHooks {
public:
    void LogFatal(const TClassInfo& cls, std::u16string_view text) const override {
        (void)cls;
        TLogCollector::LogFatal(text);
    }
    void LogFatalFmt(const TClassInfo& cls, std::u16string_view format, TVarRecs args) const override {
        try {
            cls.LogFatal(SafeFormat(format, args));
        } catch (...) {
            // A log operation never raises into its caller.
        }
    }
};

} // namespace

TLogFatalHandler SetLogFatalHandler(TLogFatalHandler handler) {
    return gLogFatalHandler.exchange(handler != nullptr ? handler : &DefaultLogFatalHandler);
}

const TClassHooks* LogCollectorClassHooks() {
    // Never destroyed: classes may log while static objects are torn down at exit.
    static const TLogCollectorHooks* const hooks = new TLogCollectorHooks();
    return hooks;
}

// ---- TLogCollector ----

int32_t TLogCollector::RegLogTag(std::u16string_view name) {
    try {
        return Instance().LogRegTag(name);
    } catch (...) {
        // After shutdown freed the client there is nobody to number tags; a log operation never raises.
        return 0;
    }
}

void TLogCollector::LogFatal(std::u16string_view text) {
    try {
        gLogFatalHandler.load()(text);
    } catch (...) {
        // A log operation never raises into its caller.
    }
}

void TLogCollector::LogFatal(std::u16string_view format, std::initializer_list<TVarRec> args) {
    StaticClass().LogFatal(format, args);
}

void DebugLoggingUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        TUnitInitializer::Register(&DebugLoggingUnitInitializer, 0);
        break;
    case TInitializerEvent::ieInitialize:
        break;
    case TInitializerEvent::ieFinalize:
        TLogCollector::FreeInstance();
        break;
    }
}

} // namespace qm
