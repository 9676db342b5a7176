#pragma once
// The client end of a named pipe for asynchronous reading and writing: one outstanding read and one
// outstanding write, each with a completion event, so that a worker can wait for pipe data beside other
// things.
//
// A pipe here is a local stream socket (platform/local_socket.h): Connect joins the socket of the pipe
// name in the user's runtime folder, AdoptDescriptor takes one end of a socketpair. The descriptor is
// non-blocking. ReadNP and WriteNP start an operation and complete it at once when the socket can move;
// otherwise it stays pending until CompleteIO (or WaitForIO, or UpdateReadResult/UpdateWriteResult)
// finds the socket ready. A waiter that polls the socket itself asks PollEvents which readiness the
// pending operations wait for, and calls CompleteIO when poll reports it. The completion event of a
// direction is set when its operation completes or fails.
//
// A stream socket has byte read mode only: connecting in message read mode fails as a byte pipe
// refuses it, with "Connect: Failed to set pipe read mode: %s".
//
// A socket belongs to one thread, the one that issues its first read or write; only the completion
// events are shared, for waiting.

#include "foundation/base_object.h"
#include "rtl/exceptions.h"
#include "rtl/threading.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

QM_DECLARE_EXCEPTION(ENamedPipeSocketException, Exception)
QM_DECLARE_EXCEPTION(ENamedPipeNotConnected, ENamedPipeSocketException)

enum class TPipeMode : uint8_t { pmMessage, pmByte };
enum class TPipeBlockingMode : uint8_t { pbmBlocking, pbmNonBlocking };
enum class TPipeOpMode : uint8_t { pomAsynchronous, pomSynchronous };
enum class TNamedPipeSocketStatus : uint8_t { ssIdle, ssReady, ssBusy, ssError };

// The settings of a client connection. Only the access and the read mode take effect (on connecting).
class TNamedPipeConfig {
public:
    static constexpr int32_t kAccessRead = 1;
    static constexpr int32_t kAccessWrite = 2;
    static constexpr int32_t kAccessReadWrite = 3;

    void Assign(const TNamedPipeConfig& aSource) { *this = aSource; }

    int32_t Access() const { return fAccess; }
    void SetAccess(int32_t aValue) { fAccess = aValue; }
    TPipeBlockingMode BlockMode() const { return fBlockMode; }
    void SetBlockMode(TPipeBlockingMode aValue) { fBlockMode = aValue; }
    int32_t DefaultWait() const { return fDefaultWait; }
    void SetDefaultWait(int32_t aValue) { fDefaultWait = aValue; }
    TPipeOpMode OpMode() const { return fOpMode; }
    void SetOpMode(TPipeOpMode aValue) { fOpMode = aValue; }
    TPipeMode ReadMode() const { return fReadMode; }
    void SetReadMode(TPipeMode aValue) { fReadMode = aValue; }
    int32_t ReadSize() const { return fReadSize; }
    void SetReadSize(int32_t aValue) { fReadSize = aValue; }
    TPipeMode WriteMode() const { return fWriteMode; }
    void SetWriteMode(TPipeMode aValue) { fWriteMode = aValue; }
    int32_t WriteSize() const { return fWriteSize; }
    void SetWriteSize(int32_t aValue) { fWriteSize = aValue; }

private:
    int32_t fAccess = kAccessReadWrite;
    TPipeBlockingMode fBlockMode = TPipeBlockingMode::pbmBlocking;
    int32_t fDefaultWait = 0;
    TPipeOpMode fOpMode = TPipeOpMode::pomAsynchronous;
    TPipeMode fReadMode = TPipeMode::pmMessage;
    int32_t fReadSize = 0;
    TPipeMode fWriteMode = TPipeMode::pmMessage;
    int32_t fWriteSize = 0;
};

// The state of one direction of a socket.
class TNamedPipeRWStatus : public TObjectEx {
    QM_CLASS(TNamedPipeRWStatus, TObjectEx)
public:
    TNamedPipeRWStatus();
    TNamedPipeRWStatus(const TNamedPipeRWStatus&) = delete;
    TNamedPipeRWStatus& operator=(const TNamedPipeRWStatus&) = delete;
    // Frees an owned buffer.
    ~TNamedPipeRWStatus() override;

    // Takes the buffer (an owned one comes from new uint8_t[] and is freed with delete[]), freeing the
    // previous one when it was owned. A null buffer raises "Buffer (SetBuffer) is nil while expecting %d
    // bytes!".
    void SetBuffer(uint8_t* aBuffer, int32_t aBufferSize, bool aOwns);
    // The buffer and its size; with aTakeOwnership the status forgets it and the caller frees it with
    // delete[]. No buffer raises "Buffer (GetBuffer) is nil while expecting %d bytes!".
    void GetBuffer(uint8_t*& aBuffer, int32_t& aSize, bool aTakeOwnership);

    bool HasBuffer() const { return fBuffer != nullptr; }
    uint32_t BytesTransferred() const { return fBytesTransferred; }
    bool Result() const { return fResult; }
    TNamedPipeSocketStatus Status() const { return fStatus; }
    // Set when the operation completes or fails (auto-reset).
    TEvent& OpCompleted() const { return *fOpCompleted; }
    // The system's error number and text of the last failure (kept, not consulted).
    int32_t ErrorCode() const { return fErrorCode; }
    const std::u16string& ErrorMsg() const { return fErrorMsg; }

private:
    friend class TNamedPipeSocket;

    uint8_t* fBuffer = nullptr;
    int32_t fBufferSize = 0;
    bool fOwnsBuffer = false;
    uint32_t fBytesTransferred = 0;
    std::unique_ptr<TEvent> fOpCompleted;
    bool fResult = false;
    TNamedPipeSocketStatus fStatus = TNamedPipeSocketStatus::ssIdle;
    uint32_t fBytesRequested = 0;
    int32_t fErrorCode = 0;
    std::u16string fErrorMsg;
};

class TNamedPipeSocket : public TObjectEx {
    QM_CLASS(TNamedPipeSocket, TObjectEx, .LogTagName = u"PipeSocket",
             .Exception = &ExceptionClassOf<ENamedPipeSocketException>)
public:
    TNamedPipeSocket();
    TNamedPipeSocket(const TNamedPipeSocket&) = delete;
    TNamedPipeSocket& operator=(const TNamedPipeSocket&) = delete;
    // Disconnects first when still connected.
    ~TNamedPipeSocket() override;

    bool Connected() const { return fHandle >= 0; }
    // Drops the pending operations, closes the descriptor and marks the socket unconnected.
    void Disconnect();
    // Takes the descriptor (one end of a socketpair, say) as the connected socket, read and write.
    // A connected socket raises ".Adopt: Already connected"; a descriptor that cannot be made
    // non-blocking is closed and raises with the system's text.
    void AdoptDescriptor(int aDescriptor);

    // Starts a read of up to aSize bytes into a buffer of the read status.
    void ReadNP(int32_t aSize);
    // Collects the result of the read once its completion event was set.
    void UpdateReadResult();
    // Starts a write of the caller's buffer, which must live until the write completed.
    void WriteNP(const uint8_t* aBuffer, int32_t aSize);
    void UpdateWriteResult();

    // The socket's descriptor (-1 when unconnected) and the poll events its pending operations wait for
    // (0 when none is pending).
    int Handle() const { return fHandle; }
    short PollEvents() const;
    // Moves the pending operations as far as the socket allows now, without waiting.
    void CompleteIO();
    // Waits up to aTimeoutMs for a pending operation to be able to move, then CompleteIO.
    void WaitForIO(uint32_t aTimeoutMs);

    TNamedPipeRWStatus& ReadStatus() const { return *fReadStatus; }
    TNamedPipeRWStatus& WriteStatus() const { return *fWriteStatus; }
    const std::u16string& SocketError() const { return fSocketError; }
    uint32_t ActiveThreadId() const { return fActiveThreadId; }

protected:
    // The access of the connection (TNamedPipeConfig's values).
    void SetConnected(int aDescriptor, int32_t aAccess);

private:
    struct TPendingIO {
        bool Pending = false;
        bool Done = false;
        uint32_t Count = 0;
        int Error = 0;
    };

    void CheckConnected() const;
    void RecordActiveThread();
    // One attempt of the pending read or write; true when it completed (or failed).
    bool TryRead();
    bool TryWrite();
    void Complete(TNamedPipeRWStatus& aStatus, TPendingIO& aIO, int aError);
    void FailAtStart(TNamedPipeRWStatus& aStatus, int aError);
    void CollectResult(TNamedPipeRWStatus& aStatus, TPendingIO& aIO, bool (TNamedPipeSocket::*aTry)());

    int fHandle = -1;
    int32_t fAccess = TNamedPipeConfig::kAccessReadWrite;
    TPendingIO fReadIO;
    TPendingIO fWriteIO;
    std::unique_ptr<TNamedPipeRWStatus> fReadStatus;
    std::unique_ptr<TNamedPipeRWStatus> fWriteStatus;
    std::u16string fSocketError;
    uint32_t fActiveThreadId = 0;
};

class TNamedPipeClientSocket : public TNamedPipeSocket {
    QM_CLASS(TNamedPipeClientSocket, TNamedPipeSocket)
public:
    TNamedPipeClientSocket();

    // Connects to the pipe aName: the socket of that name in the runtime folder. An empty name or one
    // holding a "\" or a "/" raises ".Connect: Invalid pipe name "%s""; connected already raises
    // ".Connect: Already connected". False when nobody listens there.
    bool Connect(std::u16string_view aName);

    TNamedPipeConfig& Config() { return fConfig; }
    // The socket path joined by Connect.
    const std::u16string& PipeName() const { return fPipeName; }

private:
    std::u16string fPipeName;
    TNamedPipeConfig fConfig;
};

} // namespace qm
