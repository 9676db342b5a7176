/*
 * Runs one read and one write at a time over a non-blocking local stream socket. ReadNP and
 * WriteNP mark their direction busy and make a first attempt through TryRead or TryWrite; what
 * cannot finish stays pending and is retried by CompleteIO. A finished attempt is noted in the
 * direction's TPendingIO and signalled by its event, while the status stays busy until
 * UpdateReadResult or UpdateWriteResult moves the outcome into it. Only a failure in the first
 * attempt reaches the status at once. The client class at the end supplies the descriptor by
 * joining a named socket.
 */
#include "fontio/named_pipe_socket.h"

#include "foundation/worker_thread.h"
#include "platform/local_socket.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {

namespace {

// Ten attempts have nine pauses between them, so a caller can be held for about 0.9 seconds before
// EOutOfMemory is thrown.
constexpr int kBufferAllocationAttempts = 10;
constexpr auto kBufferAllocationPause = std::chrono::milliseconds(100);

// A buffer of aSize bytes (at least one), asked for again after a pause while memory is short.
uint8_t* AllocatePipeBuffer(int32_t aSize) {
    const size_t size = static_cast<size_t>(std::max<int32_t>(aSize, 1));
    for (int attempt = 1;; ++attempt) {
        if (uint8_t* buffer = new (std::nothrow) uint8_t[size]) {
            return buffer;
        }
        if (attempt == kBufferAllocationAttempts) {
            throw EOutOfMemory(u"Out of memory");
        }
        std::this_thread::sleep_for(kBufferAllocationPause);
    }
}

// EWOULDBLOCK is EAGAIN on Linux.
bool CanMove(int aError) {
    // True for the error that says the socket would have to wait. The callers then leave the
    // operation pending instead of completing it with an error.
    return aError == EAGAIN;
}

} // namespace

// ---- TNamedPipeRWStatus ----

TNamedPipeRWStatus::TNamedPipeRWStatus() : fOpCompleted(CreateNamedEvent(*this, u"fOpCompleted")) {}

TNamedPipeRWStatus::~TNamedPipeRWStatus() {
    if (fOwnsBuffer) {
        delete[] fBuffer;
    }
}

void TNamedPipeRWStatus::SetBuffer(uint8_t* aBuffer, int32_t aBufferSize, bool aOwns) {
    if (aBuffer == nullptr) {
        RaiseError(u"Buffer (SetBuffer) is nil while expecting %d bytes!", {aBufferSize});
    }
    // Handing in the buffer already held must not free it, since the same pointer is stored again
    // just below.
    if (fOwnsBuffer && fBuffer != aBuffer) {
        delete[] fBuffer;
    }
    fBuffer = aBuffer;
    fBufferSize = aBufferSize;
    fOwnsBuffer = aOwns;
}

// The size returned is the one the buffer was set with, not the number of bytes that arrived.
// After a read of 4096 bytes that received 10, aSize is 4096 and BytesTransferred gives 10 once
// the result was collected.
void TNamedPipeRWStatus::GetBuffer(uint8_t*& aBuffer, int32_t& aSize, bool aTakeOwnership) {
    if (fBuffer == nullptr) {
        RaiseError(u"Buffer (GetBuffer) is nil while expecting %d bytes!", {fBufferSize});
    }
    aBuffer = fBuffer;
    aSize = fBufferSize;
    // Forgetting the pointer keeps the destructor and the next SetBuffer from freeing memory that
    // now belongs to the caller. A second GetBuffer raises until a new buffer is set.
    if (aTakeOwnership) {
        fBuffer = nullptr;
        fBufferSize = 0;
        fOwnsBuffer = false;
    }
}

// ---- TNamedPipeSocket ----

TNamedPipeSocket::TNamedPipeSocket()
    : fReadStatus(std::make_unique<TNamedPipeRWStatus>()),
      fWriteStatus(std::make_unique<TNamedPipeRWStatus>()) {}

TNamedPipeSocket::~TNamedPipeSocket() {
    if (Connected()) {
        Disconnect();
    }
}

// Closing does not touch the statuses: a cancelled direction is still busy, and the next
// UpdateReadResult or UpdateWriteResult reports ECANCELED for it. An operation that had already
// completed keeps its own outcome.
void TNamedPipeSocket::Disconnect() {
    // Pending operations end as cancelled, so that a waiter wakes.
    if (fReadIO.Pending && !fReadIO.Done) {
        Complete(*fReadStatus, fReadIO, ECANCELED);
    }
    if (fWriteIO.Pending && !fWriteIO.Done) {
        Complete(*fWriteStatus, fWriteIO, ECANCELED);
    }
    if (fHandle >= 0) {
        ::close(fHandle);
    }
    // The system may give the closed number to another file, so it must not be kept. The negative
    // value also makes Connected false, and a second Disconnect closes nothing.
    fHandle = -1;
}

// From the non-blocking step on the socket owns the descriptor and closes it on failure. When the
// socket is already connected, the descriptor is left open and remains the caller's.
void TNamedPipeSocket::AdoptDescriptor(int aDescriptor) {
    if (Connected()) {
        RaiseError(u".Adopt: Already connected");
    }
    if (!SetDescriptorNonBlocking(aDescriptor)) {
        // The error is saved first because close may overwrite errno.
        const int error = errno;
        ::close(aDescriptor);
        RaiseError(SysErrorMessage(error));
    }
    SetConnected(aDescriptor, TNamedPipeConfig::kAccessReadWrite);
}

void TNamedPipeSocket::SetConnected(int aDescriptor, int32_t aAccess) {
    fHandle = aDescriptor;
    fAccess = aAccess;
    fReadIO = {};
    fWriteIO = {};
}

void TNamedPipeSocket::CheckConnected() const {
    if (!Connected()) {
        RaiseErrorAs(u"Not connected", ExceptionClassOf<ENamedPipeNotConnected>());
    }
}

void TNamedPipeSocket::RecordActiveThread() {
    // Zero means that no thread is recorded yet; later operations leave the first thread's id in
    // place.
    if (fActiveThreadId == 0) {
        fActiveThreadId = GetCurrentThreadId();
    }
}

// The outcome is stored before the event is set, so that a woken waiter finds it there. An aError
// of 0 means success. The status itself is left alone, which is why it stays busy until the result
// is collected.
void TNamedPipeSocket::Complete(TNamedPipeRWStatus& aStatus, TPendingIO& aIO, int aError) {
    aIO.Done = true;
    aIO.Error = aError;
    aStatus.fOpCompleted->SetEvent();
}

// A failure when the operation is started: the status is an error at once.
void TNamedPipeSocket::FailAtStart(TNamedPipeRWStatus& aStatus, int aError) {
    fSocketError = SysErrorMessage(aError);
    aStatus.fErrorCode = aError;
    aStatus.fErrorMsg = fSocketError;
    aStatus.fStatus = TNamedPipeSocketStatus::ssError;
    // The direction is recognised by the address of its status. Clearing its operation takes it
    // out of PollEvents and CompleteIO, so a failed start is not tried again.
    TPendingIO& io = &aStatus == fReadStatus.get() ? fReadIO : fWriteIO;
    io = {};
    aStatus.fOpCompleted->SetEvent();
}

bool TNamedPipeSocket::TryRead() {
    if ((fAccess & TNamedPipeConfig::kAccessRead) == 0) {
        Complete(*fReadStatus, fReadIO, EBADF);
        return true;
    }
    const size_t wanted = fReadStatus->fBytesRequested;
    // A recv of zero bytes returns 0, which the code below would take for a closed connection, so
    // an empty read succeeds before it is reached.
    if (wanted == 0) {
        Complete(*fReadStatus, fReadIO, 0);
        return true;
    }
    for (;;) {
        const ssize_t n = ::recv(fHandle, fReadStatus->fBuffer, wanted, MSG_DONTWAIT);
        // Whatever has arrived completes the read; it does not wait for the full size. With 4096
        // bytes wanted and 10 available, Count becomes 10 and the read is done.
        if (n > 0) {
            fReadIO.Count = static_cast<uint32_t>(n);
            Complete(*fReadStatus, fReadIO, 0);
            return true;
        }
        if (n == 0) {
            // The other end has closed: as a broken pipe.
            Complete(*fReadStatus, fReadIO, EPIPE);
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (CanMove(errno)) {
            return false;
        }
        Complete(*fReadStatus, fReadIO, errno);
        return true;
    }
}

// Unlike a read, a write completes only when all its bytes are sent. Count keeps the progress
// between attempts: if 6000 of 10000 bytes go out before the socket is full, the next attempt
// sends the last 4000 from offset 6000. An empty write skips the loop and succeeds.
bool TNamedPipeSocket::TryWrite() {
    if ((fAccess & TNamedPipeConfig::kAccessWrite) == 0) {
        Complete(*fWriteStatus, fWriteIO, EBADF);
        return true;
    }
    const size_t total = fWriteStatus->fBytesRequested;
    while (fWriteIO.Count < total) {
        // Without MSG_NOSIGNAL a write to a closed connection would raise SIGPIPE, which ends the
        // process by default; with it the call just fails with EPIPE.
        const ssize_t n = ::send(fHandle, fWriteStatus->fBuffer + fWriteIO.Count, total - fWriteIO.Count,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            fWriteIO.Count += static_cast<uint32_t>(n);
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (CanMove(errno)) {
            return false;
        }
        Complete(*fWriteStatus, fWriteIO, errno);
        return true;
    }
    Complete(*fWriteStatus, fWriteIO, 0);
    return true;
}

// A direction that is busy or in error refuses a new read, so each result has to be collected
// before the next start.
void TNamedPipeSocket::ReadNP(int32_t aSize) {
    CheckConnected();
    TNamedPipeRWStatus& status = *fReadStatus;
    if (status.fStatus != TNamedPipeSocketStatus::ssIdle &&
        status.fStatus != TNamedPipeSocketStatus::ssReady) {
        RaiseError(u"Read: Socket is not idle or ready");
    }
    RecordActiveThread();
    status.fStatus = TNamedPipeSocketStatus::ssBusy;
    const int32_t size = std::max<int32_t>(aSize, 0);
    // This frees the buffer of the previous read unless GetBuffer handed over its ownership, so a
    // pointer obtained without ownership is invalid from here on.
    status.SetBuffer(AllocatePipeBuffer(size), size, true);
    status.fBytesRequested = static_cast<uint32_t>(size);
    fReadIO = {};
    fReadIO.Pending = true;
    // A read that succeeds at once is still left busy with its event set, so the caller collects
    // it in the same way as one that finishes later.
    if (TryRead() && fReadIO.Error != 0) {
        FailAtStart(status, fReadIO.Error);
    }
}

// The bytes are not copied, and later attempts made by CompleteIO or UpdateWriteResult read them
// again from the caller's memory.
void TNamedPipeSocket::WriteNP(const uint8_t* aBuffer, int32_t aSize) {
    CheckConnected();
    TNamedPipeRWStatus& status = *fWriteStatus;
    if (status.fStatus != TNamedPipeSocketStatus::ssIdle &&
        status.fStatus != TNamedPipeSocketStatus::ssReady) {
        RaiseError(u"Write: Socket is not idle or ready");
    }
    RecordActiveThread();
    status.fStatus = TNamedPipeSocketStatus::ssBusy;
    const int32_t size = std::max<int32_t>(aSize, 0);
    // The caller's bytes are only read; the status never frees them.
    status.SetBuffer(const_cast<uint8_t*>(aBuffer), size, false);
    status.fBytesRequested = static_cast<uint32_t>(size);
    fWriteIO = {};
    fWriteIO.Pending = true;
    if (TryWrite() && fWriteIO.Error != 0) {
        FailAtStart(status, fWriteIO.Error);
    }
}

void TNamedPipeSocket::CollectResult(TNamedPipeRWStatus& aStatus, TPendingIO& aIO,
                                     bool (TNamedPipeSocket::*aTry)()) {
    // The result is asked for without waiting: an operation that cannot complete now fails.
    if (aIO.Pending && !aIO.Done && Connected()) {
        (void)(this->*aTry)();
    }
    // An operation still unfinished after the last attempt is given up with EAGAIN, not resumed. A
    // write that got 6000 of 10000 bytes out then has a false result and 6000 as its bytes
    // transferred.
    const int error = aIO.Done ? aIO.Error : EAGAIN;
    aStatus.fResult = error == 0;
    aStatus.fBytesTransferred = aIO.Count;
    aStatus.fStatus = TNamedPipeSocketStatus::ssReady;
    aIO = {};
    if (!aStatus.fResult) {
        fSocketError = SysErrorMessage(error);
        aStatus.fErrorCode = error;
        aStatus.fErrorMsg = fSocketError;
        aStatus.fStatus = TNamedPipeSocketStatus::ssError;
    }
}

void TNamedPipeSocket::UpdateReadResult() {
    TNamedPipeRWStatus& status = *fReadStatus;
    // A failed start has already filled in the error, so collecting it just confirms the false
    // result instead of raising.
    if (status.fStatus == TNamedPipeSocketStatus::ssError) {
        status.fResult = false;
        return;
    }
    if (status.fStatus != TNamedPipeSocketStatus::ssBusy) {
        RaiseError(u"UpdateReadResult: Socket is not in busy state!");
    }
    CollectResult(status, fReadIO, &TNamedPipeSocket::TryRead);
}

void TNamedPipeSocket::UpdateWriteResult() {
    TNamedPipeRWStatus& status = *fWriteStatus;
    if (status.fStatus == TNamedPipeSocketStatus::ssError) {
        status.fResult = false;
        return;
    }
    if (status.fStatus != TNamedPipeSocketStatus::ssBusy) {
        RaiseError(u"UpdateWriteResult: Socket is not in busy state!");
    }
    CollectResult(status, fWriteIO, &TNamedPipeSocket::TryWrite);
}

short TNamedPipeSocket::PollEvents() const {
    if (!Connected()) {
        return 0;
    }
    short events = 0;
    if (fReadIO.Pending && !fReadIO.Done) {
        events |= POLLIN;
    }
    if (fWriteIO.Pending && !fWriteIO.Done) {
        events |= POLLOUT;
    }
    return events;
}

// An error met here is kept in the pending operation and shows in the status only when the result
// is collected.
void TNamedPipeSocket::CompleteIO() {
    if (!Connected()) {
        return;
    }
    if (fReadIO.Pending && !fReadIO.Done) {
        (void)TryRead();
    }
    if (fWriteIO.Pending && !fWriteIO.Done) {
        (void)TryWrite();
    }
}

void TNamedPipeSocket::WaitForIO(uint32_t aTimeoutMs) {
    const short events = PollEvents();
    // With nothing pending, poll would have no readiness to wait for and could sleep for the whole
    // timeout, or forever with INFINITE.
    if (events == 0) {
        return;
    }
    pollfd p{fHandle, events, 0};
    // poll takes a signed int and reads a negative value as no limit. A timeout of 3000000000 is
    // therefore cut to 2147483647 instead of turning negative.
    const int timeout =
        aTimeoutMs == INFINITE ? -1 : static_cast<int>(std::min<uint32_t>(aTimeoutMs, INT32_MAX));
    (void)::poll(&p, 1, timeout);
    // The poll result is not needed: after a timeout the attempts find the socket not ready and
    // stay pending, and after a hang-up or error they pick up the error themselves.
    CompleteIO();
}

// ---- TNamedPipeClientSocket ----

TNamedPipeClientSocket::TNamedPipeClientSocket() = default;

bool TNamedPipeClientSocket::Connect(std::u16string_view aName) {
    if (Connected()) {
        RaiseError(u".Connect: Already connected");
    }
    // The pipe namespace is flat: a folder separator would name a socket outside the runtime folder.
    if (aName.empty() || aName.find_first_of(u"\\/") != std::u16string_view::npos) {
        RaiseError(u".Connect: Invalid pipe name \"%s\"", {aName});
    }
    const std::string path = LocalSocketPath(aName);
    // The path is stored before connecting, so PipeName also tells which socket was tried when
    // Connect returns false.
    fPipeName = Utf8ToUtf16(path);
    int error = 0;
    const int fd = path.empty() ? -1 : ConnectLocalSocket(path, error);
    if (fd < 0) {
        return false;
    }
    // The configuration starts in message read mode, so a caller has to set pmByte before
    // connecting. The test follows the connection attempt, so a pipe nobody listens on gives false
    // rather than this exception.
    if (fConfig.ReadMode() == TPipeMode::pmMessage) {
        // A stream socket is a byte pipe, which refuses message read mode.
        ::close(fd);
        RaiseError(u"Connect: Failed to set pipe read mode: %s", {SysErrorMessage(EPROTOTYPE)});
    }
    SetConnected(fd, fConfig.Access());
    return true;
}

} // namespace qm
