/*
 * Finds the other running instances by their socket files, asks them who is primary and hands over
 * command-line parameters; the same code also answers such requests. Both ends share the byte
 * helpers at the top, so the layout written by SendInstanceRequest has to match what Answer reads.
 * The asking side runs in the caller's thread, while SetMainWindow starts a thread that runs
 * Listen and calls Answer for one connection at a time. That thread and the main thread share the
 * atomic primary flag, and the destructor stops the thread before it closes any descriptor the
 * thread uses.
 */
#include "shell/multi_instance.h"

#include "platform/local_socket.h"
#include "rtl/strings.h"
#include "rtl/threading.h"
#include "shell/command_line.h"
#include "shell/runtime_folder.h"
#include "shell/thread_manager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {

namespace {

using THandOverClock = std::chrono::steady_clock;

// Clamped to zero because poll takes a negative timeout as "wait forever". Fractions are cut off,
// so 0.9 ms left counts as 0.
int HandOverRemainingMs(THandOverClock::time_point aDeadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(aDeadline - THandOverClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitForSocket(int aFd, short aEvents, THandOverClock::time_point aDeadline) {
    pollfd p{aFd, aEvents, 0};
    for (;;) {
        // The remaining time is computed anew in each round, so a wait interrupted by a signal
        // does not start its full timeout again.
        const int result = ::poll(&p, 1, HandOverRemainingMs(aDeadline));
        // Also true for an error or hang-up on the socket; the caller's next send or recv then
        // reports it.
        if (result > 0) {
            return true;
        }
        if (result == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Sends the whole buffer or fails: a partial send advances the pointer and goes on, and a full
// socket buffer waits for the time left until the deadline.
bool WriteHandOverBytes(int aFd, const uint8_t* aData, size_t aSize, THandOverClock::time_point aDeadline) {
    while (aSize > 0) {
        // Without MSG_NOSIGNAL a peer that has already closed would raise SIGPIPE, which ends the
        // process by default; with it send fails and the function returns false.
        const ssize_t written = ::send(aFd, aData, aSize, MSG_NOSIGNAL);
        if (written > 0) {
            aData += written;
            aSize -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            if (!WaitForSocket(aFd, POLLOUT, aDeadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool ReadHandOverBytes(int aFd, uint8_t* aData, size_t aSize, THandOverClock::time_point aDeadline) {
    while (aSize > 0) {
        const ssize_t got = ::recv(aFd, aData, aSize, 0);
        if (got > 0) {
            aData += got;
            aSize -= static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && errno == EAGAIN) {
            if (!WaitForSocket(aFd, POLLIN, aDeadline)) {
                return false;
            }
        } else {
            // Reached on errors and also when recv returns 0: the peer closed before all expected
            // bytes came, so the data is incomplete.
            return false;
        }
    }
    return true;
}

// Writes the low byte first whatever the machine's byte order: the kind 74 with width 4 becomes 4A
// 00 00 00. GetHandOverUInt is the exact reverse.
void PutHandOverUInt(std::vector<uint8_t>& aBytes, uint64_t aValue, int aWidth) {
    for (int i = 0; i < aWidth; ++i) {
        aBytes.push_back(static_cast<uint8_t>(aValue >> (8 * i)));
    }
}

uint64_t GetHandOverUInt(const uint8_t* aBytes, int aWidth) {
    uint64_t value = 0;
    for (int i = 0; i < aWidth; ++i) {
        value |= static_cast<uint64_t>(aBytes[i]) << (8 * i);
    }
    return value;
}

// The kernel supplies the peer's user id, so it does not depend on anything the peer sends. A
// failed query counts as a different user.
bool SameUserPeer(int aConnection) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(aConnection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

// SetMainWindow names its socket with this prefix and FindOtherInstances searches for it, so both
// must go on using the same function. The process id and ".sock" follow the dot.
std::string InstanceSocketPrefix(std::u16string_view aUniqueId) {
    return RuntimeFileName(aUniqueId) + ".";
}

} // namespace

// The parameters "a" and "bc" give the units a, 0, b, c, 0, 0, which is 12 bytes. Without
// parameters the block is just the closing zero, 2 bytes.
std::vector<uint8_t> BuildArgumentBlock(const std::vector<std::u16string>& aParameters) {
    std::vector<uint8_t> block;
    for (const std::u16string& parameter : aParameters) {
        if (parameter.empty()) {
            continue;
        }
        for (const char16_t unit : parameter) {
            PutHandOverUInt(block, unit, 2);
        }
        PutHandOverUInt(block, 0, 2);
    }
    PutHandOverUInt(block, 0, 2);
    return block;
}

std::u16string ArgumentBlockText(const std::vector<uint8_t>& aBlock) {
    std::u16string text;
    // An odd last byte is ignored. Both loops check this limit before they read a unit, so a block
    // without its closing zeros simply ends there.
    const size_t units = aBlock.size() / 2;
    size_t i = 0;
    // A zero where a parameter would start ends the block. The units a, 0, b, c, 0, 0 become TAB a
    // TAB bc.
    while (i < units && GetHandOverUInt(&aBlock[2 * i], 2) != 0) {
        text += u'\t';
        while (i < units) {
            const auto unit = static_cast<char16_t>(GetHandOverUInt(&aBlock[2 * i], 2));
            ++i;
            if (unit == 0) {
                break;
            }
            text += unit;
        }
    }
    return text;
}

int32_t SendInstanceRequest(const std::string& aSocketPath, uint32_t aKind, uint32_t aTimeoutMs,
                            uint64_t aData, const std::vector<uint8_t>& aBlock) {
    // One deadline covers sending and receiving together, so a slow send leaves less time for the
    // reply.
    const THandOverClock::time_point deadline = THandOverClock::now() + std::chrono::milliseconds(aTimeoutMs);
    int error = 0;
    const int fd = ConnectLocalSocket(aSocketPath, error);
    if (fd < 0) {
        return 0;
    }
    std::vector<uint8_t> request;
    PutHandOverUInt(request, aKind, 4);
    // Only copy data carries more than the 4-byte kind: 8 bytes of code, 4 bytes of size, then the
    // block. A 12-byte block makes a request of 28 bytes; for other kinds aData and aBlock are
    // ignored.
    if (aKind == kInstanceCopyData) {
        PutHandOverUInt(request, aData, 8);
        PutHandOverUInt(request, aBlock.size(), 4);
        request.insert(request.end(), aBlock.begin(), aBlock.end());
    }
    uint8_t reply[4] = {};
    const bool answered = WriteHandOverBytes(fd, request.data(), request.size(), deadline) &&
                          ReadHandOverBytes(fd, reply, sizeof(reply), deadline);
    ::close(fd);
    return answered ? static_cast<int32_t>(GetHandOverUInt(reply, 4)) : 0;
}

TOtherInstance* TOtherInstanceList::GetPrimary() const {
    for (const auto& instance : *this) {
        if (instance->IsPrimary()) {
            return instance.get();
        }
    }
    return nullptr;
}

TMultiInstanceHandler::TMultiInstanceHandler(std::u16string aUniqueId) : fUniqueId(std::move(aUniqueId)) {
    fMutex = std::make_unique<TNamedMutex>(u"Global\\" + fUniqueId);
    // Only the starting value: Answer can set the flag later when another instance asks this one
    // to become primary.
    fPrimaryInstance = fMutex->FirstInstance();
}

TMultiInstanceHandler::~TMultiInstanceHandler() {
    if (fListenThread.joinable()) {
        // The byte makes the pipe readable, which ends the endless poll in Listen. A request
        // already being answered is finished first.
        const char stop = 1;
        (void)!::write(fStopPipe[1], &stop, 1);
        // A hand-over being answered may wait for the main thread: keep its queue moving meanwhile.
        while (!fListenDone.load()) {
            if (TMainThreadQueue::IsMainThread()) {
                TMainThreadQueue::CheckSynchronize(10);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // Joining without the loop above could deadlock, with this thread waiting for the listener
        // and the listener waiting for the main thread.
        fListenThread.join();
    }
    // Only after the join, since the thread polls these descriptors until it ends. Removing the
    // socket file keeps later starts from finding this instance.
    if (fListener >= 0) {
        ::close(fListener);
        ::unlink(fSocketPath.c_str());
    }
    for (int& fd : fStopPipe) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

TOtherInstanceList TMultiInstanceHandler::FindOtherInstances() const {
    TOtherInstanceList list;
    const std::string folder = ShellRuntimeFolder();
    if (folder.empty()) {
        return list;
    }
    const std::string prefix = InstanceSocketPrefix(fUniqueId);
    std::vector<std::string> sockets;
    std::error_code ec;
    // The error-code overloads make an unreadable folder end the search instead of throwing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string path = it->path().string();
        // The length test comes before the subtraction, which would wrap around for names shorter
        // than the suffix. This instance's own socket is skipped.
        if (name.rfind(prefix, 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0 &&
            path != fSocketPath && it->is_socket(ec)) {
            sockets.push_back(path);
        }
    }
    // Directory order is unspecified; sorting makes the choice of a target repeatable. The order
    // is that of text, so process id 1000 comes before 999.
    std::sort(sockets.begin(), sockets.end());
    for (const std::string& path : sockets) {
        // Only reply 2 means primary. An instance that fails to reply is still listed, as not
        // primary.
        const bool primary = SendInstanceRequest(path, kInstanceAskPrimary, kAskTimeoutMs) == 2;
        list.push_back(std::make_unique<TOtherInstance>(path, primary));
    }
    return list;
}

bool TMultiInstanceHandler::SendArgsToPrimaryInstance() {
    return SendArgsToPrimaryInstance(TCommandLineArgsProcessor::ProcessParameters());
}

bool TMultiInstanceHandler::SendArgsToPrimaryInstance(const std::vector<std::u16string>& aParameters) {
    const TOtherInstanceList list = FindOtherInstances();
    if (list.empty()) {
        return false;
    }
    const TOtherInstance* target = list.GetPrimary();
    // Skipped when a primary was found; otherwise the instances are asked in list order until the
    // first one agrees, so at most one that confirms is chosen.
    for (size_t i = 0; target == nullptr && i < list.size(); ++i) {
        if (SendInstanceRequest(list[i]->WindowHandle(), kInstanceBecomePrimary, kAskTimeoutMs) == 2) {
            target = list[i].get();
        }
    }
    if (target == nullptr) {
        return false;
    }
    // The longer timeout is needed because the primary replies only after its main thread has
    // processed the parameters. Any reply but 1 counts as not accepted.
    return SendInstanceRequest(target->WindowHandle(), kInstanceCopyData, kCopyDataTimeoutMs,
                               kCopyDataCommandLine, BuildArgumentBlock(aParameters)) == 1;
}

bool TMultiInstanceHandler::SetMainWindow(TBringToFrontProc aBringToFront) {
    // A second call changes nothing: the listener goes on with the first callback.
    if (fListenThread.joinable()) {
        return true;
    }
    const std::string folder = ShellRuntimeFolder();
    if (folder.empty() || ::pipe2(fStopPipe, O_CLOEXEC) != 0) {
        return false;
    }
    // The callback must be in place before the thread starts, because Answer reads it without a
    // lock.
    fBringToFront = std::move(aBringToFront);
    fSocketPath = folder + "/" + InstanceSocketPrefix(fUniqueId) + std::to_string(::getpid()) + ".sock";
    int error = 0;
    fListener = ListenLocalSocket(fSocketPath, error);
    if (fListener < 0) {
        // An empty path tells callers of SocketPath that this instance has no socket.
        fSocketPath.clear();
        return false;
    }
    fListenThread = std::thread([this] { Listen(); });
    return true;
}

void TMultiInstanceHandler::Listen() {
    // Sets the flag on every way out of Listen, including the return after a failed poll; the
    // destructor's waiting loop relies on it.
    struct TDone {
        std::atomic<bool>& done;
        ~TDone() { done = true; }
    } done{fListenDone};
    for (;;) {
        pollfd fds[2] = {{fListener, POLLIN, 0}, {fStopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the listener, so a stop request wins over connections that are still
        // waiting.
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        // Non-blocking, so that reads and writes in Answer return EAGAIN and wait with the
        // deadline instead of hanging on a silent peer.
        const int connection = ::accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            continue;
        }
        if (SameUserPeer(connection)) {
            Answer(connection);
        }
        ::close(connection);
    }
}

// Reads one request and sends one 4-byte reply. An incomplete header or record returns without a
// reply; a refusal or an unknown kind breaks out of the switch and sends 0.
void TMultiInstanceHandler::Answer(int aConnection) {
    const THandOverClock::time_point deadline =
        THandOverClock::now() + std::chrono::milliseconds(kCopyDataTimeoutMs);
    uint8_t header[4];
    if (!ReadHandOverBytes(aConnection, header, sizeof(header), deadline)) {
        return;
    }
    int32_t reply = 0;
    switch (GetHandOverUInt(header, 4)) {
    case kInstanceAskPrimary:
        reply = PrimaryInstance() ? 2 : 1;
        break;
    case kInstanceBecomePrimary:
        // Changes only the flag; the named mutex is not touched.
        fPrimaryInstance = true;
        reply = 2;
        break;
    case kInstanceCopyData: {
        uint8_t record[12];
        if (!ReadHandOverBytes(aConnection, record, sizeof(record), deadline)) {
            return;
        }
        const uint64_t data = GetHandOverUInt(record, 8);
        const auto size = static_cast<uint32_t>(GetHandOverUInt(record + 8, 4));
        // Tested before the buffer is allocated, so the size a peer states cannot claim more than
        // the limit; exactly 1 MiB is still accepted.
        if (size > kMaxCopyDataSize) {
            break;
        }
        std::vector<uint8_t> block(size);
        if (!ReadHandOverBytes(aConnection, block.data(), block.size(), deadline) || !PrimaryInstance()) {
            break;
        }
        const std::u16string text =
            data == kCopyDataCommandLine ? ArgumentBlockText(block) : std::u16string();
        try {
            // The text is captured by reference, so the call has to finish before Synchronize
            // returns. The reply therefore also waits for the main thread.
            TMainThreadQueue::Synchronize([this, &text] {
                TCommandLineArgsProcessor::ProcessManually(TCommandLineArgsSource::casOtherInstance, text);
                if (fBringToFront) {
                    fBringToFront();
                }
            });
        } catch (const std::exception& e) {
            LogError(u"Processing handed-over arguments failed: " + Utf8ToUtf16(e.what()));
        }
        // Also reached after a logged exception, so the sender still sees the hand-over as
        // accepted.
        reply = 1;
        break;
    }
    default:
        break;
    }
    uint8_t answer[4];
    for (int i = 0; i < 4; ++i) {
        answer[i] = static_cast<uint8_t>(static_cast<uint32_t>(reply) >> (8 * i));
    }
    WriteHandOverBytes(aConnection, answer, sizeof(answer), deadline);
}

} // namespace qm
