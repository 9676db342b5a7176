#include "fontio/console_app_runner.h"

#include "fontio/named_pipe_socket.h"
#include "platform/child_process.h"
#include "rtl/files.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {

namespace {

// Without a pidfd the program's end is looked for this often.
constexpr int kProcessLookMs = 10;
// Output an ended program left behind is read for at most this long (a program it started may still
// hold the socket and write on).
constexpr auto kDrainTime = std::chrono::seconds(1);

void CloseDescriptor(int& aDescriptor) {
    if (aDescriptor >= 0) {
        ::close(aDescriptor);
        aDescriptor = -1;
    }
}

// A relative program path names a file from the current folder, before the child changes into the
// program's own folder.
std::string ProgramPath(const std::u16string& aFileName) {
    std::string path = NativePath(aFileName);
    if (path.empty() || path.front() == '/' || path.find('/') == std::string::npos) {
        return path;
    }
    std::vector<char> cwd(4096);
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        return path;
    }
    return std::string(cwd.data()) + "/" + path;
}

std::string FolderOf(const std::string& aPath) {
    const size_t slash = aPath.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : aPath.substr(0, slash);
}

// Writes all bytes to a pipe whose reader may be gone: SIGPIPE is held back on this thread, and one it
// raised is taken, so that a closed pipe ends in EPIPE rather than in the end of the program.
bool WriteAllToPipe(int aDescriptor, std::string_view aData) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    const bool wasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    size_t written = 0;
    bool ok = true;
    while (written < aData.size()) {
        const ssize_t n = ::write(aDescriptor, aData.data() + written, aData.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno == EPIPE && !wasPending) {
                const timespec noWait{};
                (void)::sigtimedwait(&pipeSignal, nullptr, &noWait);
            }
            ok = false;
            break;
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

} // namespace

TThreadedConsoleAppRunner::TThreadedConsoleAppRunner()
    : TThreadEx(u"TThreadedConsoleAppRunner", true, false), fProcess(std::make_unique<TChildProcess>()),
      fWritePipe(std::make_unique<TNamedPipeClientSocket>()), fTermEvent(std::make_unique<TPollEvent>()) {}

TThreadedConsoleAppRunner::~TThreadedConsoleAppRunner() {
    Terminate();
    WaitFor();
}

bool TThreadedConsoleAppRunner::Write(std::string_view aData) {
    int descriptor = -1;
    {
        const std::lock_guard<std::mutex> guard(fStdInputLock);
        if (fReadPipeTx < 0) {
            return false;
        }
        // A copy of our own, so that the worker may close the pipe while this write waits.
        descriptor = ::fcntl(fReadPipeTx, F_DUPFD_CLOEXEC, 3);
    }
    if (descriptor < 0) {
        return false;
    }
    const bool ok = WriteAllToPipe(descriptor, aData);
    ::close(descriptor);
    return ok;
}

void TThreadedConsoleAppRunner::DoTerminateRequest() {
    // The worker stops the program: only the thread that reaps it may signal its id.
    fTermEvent->SetEvent();
}

void TThreadedConsoleAppRunner::ProcessOutput(const std::string&) {}

void TThreadedConsoleAppRunner::SetError(const std::u16string& aError) {
    fLastError = aError;
}

void TThreadedConsoleAppRunner::SetErrorFmt(std::u16string_view aFormat,
                                            std::initializer_list<TVarRec> aArgs) {
    SetError(Format(aFormat, aArgs));
}

void TThreadedConsoleAppRunner::AppTerminated(int32_t, const std::u16string&) {}

std::u16string TThreadedConsoleAppRunner::ProgramName() const {
    const size_t slash = fFileName.rfind(u'/');
    return slash == std::u16string::npos ? fFileName : fFileName.substr(slash + 1);
}

void TThreadedConsoleAppRunner::CloseStdInput() {
    const std::lock_guard<std::mutex> guard(fStdInputLock);
    CloseDescriptor(fReadPipeTx);
}

void TThreadedConsoleAppRunner::CloseHandles() {
    if (fWritePipe->Connected()) {
        fWritePipe->Disconnect();
    }
    CloseStdInput();
}

void TThreadedConsoleAppRunner::ReportStartFailure(int aError) {
    if (aError == ENOENT || aError == ENOTDIR) {
        SetErrorFmt(u"%s not found", {ProgramName()});
    } else if (aError == ENOEXEC) {
        SetErrorFmt(u"%s: %s", {ProgramName(), SysErrorMessage(aError)});
    } else {
        SetErrorFmt(u"(%d) %s", {aError, SysErrorMessage(aError)});
    }
    Terminate();
    AppTerminated(-1, fLastError);
    CloseHandles();
}

bool TThreadedConsoleAppRunner::TakeReadResult() {
    fWritePipe->UpdateReadResult();
    TNamedPipeRWStatus& status = fWritePipe->ReadStatus();
    if (!status.Result()) {
        return false;
    }
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    status.GetBuffer(buffer, size, false);
    const std::string data(reinterpret_cast<const char*>(buffer), status.BytesTransferred());
    fMessage += data;
    if (fMessage.size() > kMessageLimit) {
        fMessage.clear();
    }
    ProcessOutput(data);
    fWritePipe->ReadNP(kReadBlockSize);
    return true;
}

void TThreadedConsoleAppRunner::DrainOutput() {
    const auto deadline = std::chrono::steady_clock::now() + kDrainTime;
    while (fWritePipe->Connected() && std::chrono::steady_clock::now() < deadline) {
        fWritePipe->CompleteIO();
        if (fWritePipe->ReadStatus().OpCompleted().WaitFor(0) != TWaitResult::wrSignaled ||
            !TakeReadResult()) {
            return;
        }
    }
}

void TThreadedConsoleAppRunner::SetExitCodeFromProcess() {
    if (const int error = fProcess->WaitError(); error != 0) {
        SetErrorFmt(u"(%d) %s", {error, SysErrorMessage(error)});
        return;
    }
    if (fKilled) {
        fExitCode = -2;
    } else if (fProcess->Exited()) {
        fExitCode = fProcess->ExitStatus();
    } else {
        // Ended by a signal: the shells' number for it.
        fExitCode = 128 + fProcess->TerminationSignal();
    }
    if (fExitCode != 0 && fLastError.empty()) {
        if (!fMessage.empty()) {
            SetError(Utf8ToUtf16(fMessage));
        } else {
            SetErrorFmt(u"%s terminated with errorcode %d", {ProgramName(), fExitCode});
        }
    }
}

void TThreadedConsoleAppRunner::Execute() {
    // Whatever ends the run, the program is stopped and reaped and every descriptor closed.
    struct TRunCleanup {
        TThreadedConsoleAppRunner& fRunner;
        ~TRunCleanup() {
            if (fRunner.fProcess->Started() && !fRunner.fProcess->Reaped()) {
                fRunner.fProcess->Kill();
                (void)fRunner.fProcess->WaitForEnd(kTerminateTimeoutMs);
            }
            fRunner.CloseHandles();
        }
    } cleanup{*this};

    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        ReportStartFailure(errno);
        return;
    }
    int childOutput = pair[1];
    try {
        fWritePipe->AdoptDescriptor(pair[0]);
    } catch (...) {
        CloseDescriptor(childOutput);
        throw;
    }
    int input[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0) {
        const int error = errno;
        CloseDescriptor(childOutput);
        ReportStartFailure(error);
        return;
    }
    int childInput = input[0];
    {
        const std::lock_guard<std::mutex> guard(fStdInputLock);
        fReadPipeTx = input[1];
    }

    fAppState = TConsoleAppState::casFailed;
    const std::string program = ProgramPath(fFileName);
    std::vector<std::string> arguments{program};
    for (int32_t i = 0; i < fParameters.Count(); ++i) {
        arguments.push_back(Utf16ToUtf8(fParameters[i]));
    }
    const int startError =
        fProcess->Start(arguments, FolderOf(program), childInput, childOutput, childOutput);
    // The child holds its own copies; ours would keep its input open after it ended and its output
    // from ever reaching its end.
    CloseDescriptor(childInput);
    CloseDescriptor(childOutput);
    if (startError != 0) {
        ReportStartFailure(startError);
        return;
    }
    fAppState = TConsoleAppState::casRunning;
    fWritePipe->ReadNP(kReadBlockSize);

    bool timedOut = false;
    for (;;) {
        const int endDescriptor = fProcess->EndDescriptor();
        const short socketEvents = fWritePipe->PollEvents();
        pollfd fds[3] = {{endDescriptor, POLLIN, 0},
                         {fTermEvent->Descriptor(), POLLIN, 0},
                         {socketEvents != 0 ? fWritePipe->Handle() : -1, socketEvents, 0}};
        // A read that completed at once has set its event already.
        const bool readWaiting =
            socketEvents == 0 && fWritePipe->ReadStatus().Status() == TNamedPipeSocketStatus::ssBusy;
        const int timeout = readWaiting ? 0 : (endDescriptor < 0 ? kProcessLookMs : -1);
        if (::poll(fds, 3, timeout) < 0 && errno != EINTR) {
            break;
        }
        if ((endDescriptor < 0 || fds[0].revents != 0) && fProcess->TryReap()) {
            DrainOutput();
            break;
        }
        if (fds[1].revents != 0) {
            fProcess->Kill();
            fKilled = true;
            timedOut = !fProcess->WaitForEnd(kTerminateTimeoutMs);
            break;
        }
        if (fds[2].revents != 0) {
            fWritePipe->CompleteIO();
        }
        if (fWritePipe->ReadStatus().OpCompleted().WaitFor(0) == TWaitResult::wrSignaled) {
            (void)TakeReadResult();
        }
    }
    if (timedOut) {
        RaiseError(u"Failed to terminate process (timeout)");
    }
    if (!fProcess->Reaped()) {
        // The wait itself failed: the program is stopped rather than left behind.
        fProcess->Kill();
        fKilled = true;
        if (!fProcess->WaitForEnd(kTerminateTimeoutMs)) {
            RaiseError(u"Failed to terminate process (timeout)");
        }
    }
    SetExitCodeFromProcess();
    AppTerminated(fExitCode, fLastError);
    Terminate();
    CloseHandles();
}

} // namespace qm
