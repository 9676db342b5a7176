#pragma once
// TThreadedConsoleAppRunner: runs one console program as a child process on a worker thread of its own,
// feeds its standard input from a pipe, reads its standard output and standard error through a
// TNamedPipeSocket on one end of a socketpair, hands every block of output to ProcessOutput and reports
// the exit code and an error text through AppTerminated when the program ends.
//
// The program is FileName (searched on PATH when it holds no folder) with Parameters, one argument
// each, passed as an argument array: no shell and no quoting. A program with a folder runs in that
// folder. The worker waits with poll on the program's end, an eventfd that Terminate sets and the
// socket. When the program ends, the output it left in the socket is still read before the end is
// reported. Terminate stops a running program with SIGKILL (its whole process group) on the worker,
// which then reaps it: no zombie is left, and a program stopped so reports exit code -2. Every
// descriptor is close-on-exec and closed when the run ends.
//
// Execute, ProcessOutput and AppTerminated run on the worker; Terminate and Write may be called from
// any thread. ExitCode and LastError are to be read once the worker has ended.

#include "foundation/worker_thread.h"
#include "rtl/string_list.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace qm {

class TChildProcess;
class TNamedPipeClientSocket;
class TPollEvent;

enum class TConsoleAppState : uint8_t { casNotRunning, casFailed, casRunning, casEnded };

class TThreadedConsoleAppRunner : public TThreadEx {
    QM_CLASS(TThreadedConsoleAppRunner, TThreadEx)
public:
    // Output is read in blocks of at most this many bytes.
    static constexpr int32_t kReadBlockSize = 2048;
    // The collected output is dropped whenever it grows beyond this many bytes.
    static constexpr size_t kMessageLimit = 1024;
    // How long a killed program is waited for.
    static constexpr uint32_t kTerminateTimeoutMs = 5000;

    // The worker, created suspended under the name "TThreadedConsoleAppRunner".
    TThreadedConsoleAppRunner();
    // Terminates, waits for the worker, then frees what it holds.
    ~TThreadedConsoleAppRunner() override;

    // Writes the bytes to the program's standard input, blocking; false when the program is not
    // running or no longer reads its input.
    bool Write(std::string_view aData);

    const std::u16string& FileName() const { return fFileName; }
    void SetFileName(std::u16string aFileName) { fFileName = std::move(aFileName); }
    TStringList& Parameters() { return fParameters; }
    TConsoleAppState AppState() const { return fAppState.load(); }
    const std::u16string& LastError() const { return fLastError; }
    int32_t ExitCode() const { return fExitCode; }

protected:
    void Execute() override;
    void DoTerminateRequest() override;

    // Each block of output as it was read; empty here.
    virtual void ProcessOutput(const std::string& aData);
    virtual void SetError(const std::u16string& aError);
    void SetErrorFmt(std::u16string_view aFormat, std::initializer_list<TVarRec> aArgs);
    // Called once when the run ends, with the exit code (-1 when the program never ran) and LastError;
    // empty here.
    virtual void AppTerminated(int32_t aExitCode, const std::u16string& aError);

    // The program's file name without its folder, as texts name it.
    std::u16string ProgramName() const;

private:
    void ReportStartFailure(int aError);
    // Collects the completed read, hands its bytes on and starts the next read; false when it failed.
    bool TakeReadResult();
    // Reads what the ended program left in the socket.
    void DrainOutput();
    void CloseStdInput();
    void CloseHandles();
    void SetExitCodeFromProcess();

    int32_t fExitCode = -1;
    std::u16string fFileName;
    TStringList fParameters;
    std::unique_ptr<TChildProcess> fProcess;
    // The write end of the program's standard input, guarded by fStdInputLock against Write.
    int fReadPipeTx = -1;
    std::mutex fStdInputLock;
    std::unique_ptr<TNamedPipeClientSocket> fWritePipe;
    std::atomic<TConsoleAppState> fAppState{TConsoleAppState::casNotRunning};
    std::unique_ptr<TPollEvent> fTermEvent;
    bool fKilled = false;
    std::u16string fLastError;
    std::string fMessage;
};

} // namespace qm
