#pragma once
// Child programs whose standard streams are descriptors of ours, and a flag that can be waited on beside
// descriptors: the stand-ins for processes started with redirected handles and for waiting on a process,
// events and pipes at once.
//
// A program starts through posix_spawnp from an argument array, never through a shell, in a process group
// of its own, with default signal handling and no blocked signals. It inherits exactly the three
// descriptors given as its standard input, output and error: every other descriptor is closed in the
// child, whatever flags it carries. Killing sends SIGKILL to the whole group, so that programs it started
// end with it; the program's status is reaped by this object, so no zombie stays.
//
// Both classes belong to one thread, except TPollEvent::SetEvent, which any thread may call.

#include "rtl/exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

namespace qm {

// Initialises aAttributes for a child of ours: default handling of the signals we handle or ignore, no
// blocked signals, a process group of its own. Returns 0, or the error with aAttributes left destroyed.
int InitChildSpawnAttributes(posix_spawnattr_t& aAttributes);

// A call of the operating system failed; the message is the system's text.
QM_DECLARE_EXCEPTION(EOSError, Exception)

// An eventfd: set by any thread, readable by poll while it is set, cleared by ResetEvent.
class TPollEvent {
public:
    // Raises EOSError with the system's text when the system has no descriptor left.
    TPollEvent();
    TPollEvent(const TPollEvent&) = delete;
    TPollEvent& operator=(const TPollEvent&) = delete;
    ~TPollEvent();

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // For poll (POLLIN while the event is set).
    int Descriptor() const { return fDescriptor; }

private:
    int fDescriptor = -1;
};

class TChildProcess {
public:
    TChildProcess() = default;
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    // A program still running is killed and reaped.
    ~TChildProcess();

    // Starts aArguments[0] (searched on PATH when it holds no "/") with the arguments, in aWorkingFolder
    // when that is not empty. Returns 0 or the error number: ENOENT for a program or folder that does not
    // exist, ENOEXEC for a file that is no program, EACCES, ...
    int Start(const std::vector<std::string>& aArguments, const std::string& aWorkingFolder, int aStdInput,
              int aStdOutput, int aStdError);

    bool Started() const { return fPid > 0; }
    pid_t Pid() const { return fPid; }
    // A descriptor that becomes readable when the program has ended (a pidfd); -1 when the system has
    // none, then callers look with TryReap at short intervals.
    int EndDescriptor() const { return fEndDescriptor; }

    // Reaps the program when it has ended, without waiting; true once it is reaped.
    bool TryReap();
    // Waits up to aTimeoutMs for the program's end and reaps it; true once it is reaped.
    bool WaitForEnd(uint32_t aTimeoutMs);
    bool Reaped() const { return fReaped; }
    // SIGKILL to the program's process group while the program is not reaped.
    void Kill();

    // After the reap: whether the program exited (else a signal ended it), its exit status and the
    // signal that ended it. The error number when waiting for it failed (then Reaped is true too).
    bool Exited() const { return fExited; }
    int ExitStatus() const { return fExitStatus; }
    int TerminationSignal() const { return fSignal; }
    int WaitError() const { return fWaitError; }

private:
    void CloseEndDescriptor();

    pid_t fPid = -1;
    int fEndDescriptor = -1;
    bool fReaped = false;
    bool fExited = false;
    int fExitStatus = 0;
    int fSignal = 0;
    int fWaitError = 0;
};

} // namespace qm
