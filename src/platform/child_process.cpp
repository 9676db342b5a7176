#include "platform/child_process.h"

#include "rtl/exceptions.h"
#include "rtl/streams.h"

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qm {

namespace {

// A descriptor that stays open after a spawn's first redirections would be overwritten by them: the
// three standard slots are taken in order, so a source below 3 is first moved out of their way.
class TSpawnDescriptor {
public:
    explicit TSpawnDescriptor(int aDescriptor) : fDescriptor(aDescriptor) {
        if (aDescriptor >= 0 && aDescriptor < 3) {
            fCopy = ::fcntl(aDescriptor, F_DUPFD_CLOEXEC, 3);
        }
    }
    TSpawnDescriptor(const TSpawnDescriptor&) = delete;
    TSpawnDescriptor& operator=(const TSpawnDescriptor&) = delete;
    ~TSpawnDescriptor() {
        if (fCopy >= 0) {
            ::close(fCopy);
        }
    }
    int Descriptor() const { return fCopy >= 0 ? fCopy : fDescriptor; }

private:
    int fDescriptor;
    int fCopy = -1;
};

int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        // A pidfd is created close-on-exec.
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

} // namespace

// ---- TPollEvent ----

TPollEvent::TPollEvent() {
    fDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fDescriptor < 0) {
        throw EOSError(SysErrorMessage(errno));
    }
}

TPollEvent::~TPollEvent() {
    ::close(fDescriptor);
}

void TPollEvent::SetEvent() {
    const uint64_t one = 1;
    // The counter cannot overflow from ones added now and then; EAGAIN would mean it is set anyway.
    while (::write(fDescriptor, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void TPollEvent::ResetEvent() {
    uint64_t count = 0;
    while (::read(fDescriptor, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool TPollEvent::IsSet() const {
    pollfd p{fDescriptor, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// ---- TChildProcess ----

TChildProcess::~TChildProcess() {
    if (Started() && !fReaped) {
        Kill();
        // A program that SIGKILL cannot end (stuck in the kernel) is left rather than waited for forever.
        (void)WaitForEnd(5000);
    }
    CloseEndDescriptor();
}

int InitChildSpawnAttributes(posix_spawnattr_t& aAttributes) {
    if (const int failed = posix_spawnattr_init(&aAttributes); failed != 0) {
        return failed;
    }
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) {
        sigaddset(&defaults, sig);
    }
    int result = posix_spawnattr_setsigmask(&aAttributes, &noSignals);
    if (result == 0) {
        result = posix_spawnattr_setsigdefault(&aAttributes, &defaults);
    }
    if (result == 0) {
        result = posix_spawnattr_setpgroup(&aAttributes, 0);
    }
    if (result == 0) {
        result = posix_spawnattr_setflags(&aAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                            POSIX_SPAWN_SETPGROUP);
    }
    if (result != 0) {
        posix_spawnattr_destroy(&aAttributes);
    }
    return result;
}

int TChildProcess::Start(const std::vector<std::string>& aArguments, const std::string& aWorkingFolder,
                         int aStdInput, int aStdOutput, int aStdError) {
    if (Started() || aArguments.empty()) {
        return EINVAL;
    }
    std::vector<char*> argv;
    argv.reserve(aArguments.size() + 1);
    for (const std::string& argument : aArguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    const TSpawnDescriptor input(aStdInput);
    const TSpawnDescriptor output(aStdOutput);
    const TSpawnDescriptor error(aStdError);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (const int failed = InitChildSpawnAttributes(attr); failed != 0) {
        return failed;
    }
    int result = posix_spawn_file_actions_init(&actions);
    if (result != 0) {
        posix_spawnattr_destroy(&attr);
        return result;
    }
    result = posix_spawn_file_actions_adddup2(&actions, input.Descriptor(), STDIN_FILENO);
    if (result == 0) {
        result = posix_spawn_file_actions_adddup2(&actions, output.Descriptor(), STDOUT_FILENO);
    }
    if (result == 0) {
        result = posix_spawn_file_actions_adddup2(&actions, error.Descriptor(), STDERR_FILENO);
    }
    if (result == 0) {
        // Whatever other threads opened without close-on-exec stays out of the child.
        result = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    if (result == 0 && !aWorkingFolder.empty()) {
        result = posix_spawn_file_actions_addchdir_np(&actions, aWorkingFolder.c_str());
    }
    pid_t pid = -1;
    if (result == 0) {
        result = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (result != 0) {
        return result;
    }
    fPid = pid;
    fEndDescriptor = OpenProcessDescriptor(pid);
    return 0;
}

bool TChildProcess::TryReap() {
    if (!Started() || fReaped) {
        return fReaped;
    }
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(fPid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        return false;
    }
    fReaped = true;
    if (result < 0) {
        fWaitError = errno;
    } else if (WIFEXITED(status)) {
        fExited = true;
        fExitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        fSignal = WTERMSIG(status);
    }
    CloseEndDescriptor();
    return true;
}

bool TChildProcess::WaitForEnd(uint32_t aTimeoutMs) {
    // Without a pidfd the status is looked at every 10 ms.
    constexpr int kSliceMs = 10;
    int64_t left = aTimeoutMs;
    while (!TryReap()) {
        if (left <= 0) {
            return false;
        }
        const int slice = fEndDescriptor >= 0 ? static_cast<int>(left < INT32_MAX ? left : INT32_MAX)
                                              : static_cast<int>(left < kSliceMs ? left : kSliceMs);
        if (fEndDescriptor >= 0) {
            pollfd p{fEndDescriptor, POLLIN, 0};
            if (::poll(&p, 1, slice) < 0 && errno != EINTR) {
                return TryReap();
            }
        } else {
            ::usleep(static_cast<useconds_t>(slice) * 1000u);
        }
        left -= slice;
    }
    return true;
}

void TChildProcess::Kill() {
    if (Started() && !fReaped) {
        // The group is the program's own; an unreaped program keeps its id, so the group id is its.
        if (::kill(-fPid, SIGKILL) != 0) {
            ::kill(fPid, SIGKILL);
        }
    }
}

void TChildProcess::CloseEndDescriptor() {
    if (fEndDescriptor >= 0) {
        ::close(fEndDescriptor);
        fEndDescriptor = -1;
    }
}

} // namespace qm
