/*
 * Runs a client socket's reads and writes against a local peer and checks the status that each one
 * leaves. ReadNP or WriteNP starts an operation; one that can't finish at once stays busy, and
 * WaitForIO carries it on until its completion event is signalled. UpdateReadResult or
 * UpdateWriteResult then settles the outcome, which has to happen before the result is looked at.
 * Reading and writing have separate statuses. The tests first adopt one end of a socketpair, then
 * handle a status without a socket, and last connect by name to a listener in a temporary folder.
 */
#include "fontio/named_pipe_socket.h"
#include "platform/local_socket.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {
namespace QM_UNITY_ID {
namespace {

// Runs f and returns the message of the E it raises. An exception of another type passes through
// and fails the test. If nothing is raised, the failure is recorded and an empty string returned,
// so the test goes on. The caller names E; F is deduced.
template <class E, class F> std::u16string RaisedMessage(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

// A socket adopting one end of a socketpair; the test keeps the other.
class TAdoptedSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        fSocket.AdoptDescriptor(pair[0]);
        fPeer = pair[1];
    }
    // A test may have closed the peer already; ClosePeer then does nothing.
    void TearDown() override { ClosePeer(); }
    void ClosePeer() {
        if (fPeer >= 0) {
            ::close(fPeer);
            // Marks the end as closed. A second close of the same number could hit a descriptor
            // opened since.
            fPeer = -1;
        }
    }
    // Takes the length from the bytes transferred and not from the buffer's size, which can be
    // larger: a read of 16 may bring 5. The false leaves the buffer with the status.
    std::string ReadBytes() {
        TNamedPipeRWStatus& status = fSocket.ReadStatus();
        uint8_t* buffer = nullptr;
        int32_t size = 0;
        status.GetBuffer(buffer, size, false);
        return std::string(reinterpret_cast<const char*>(buffer), status.BytesTransferred());
    }

    TNamedPipeClientSocket fSocket;
    int fPeer = -1;
};

TEST_F(TAdoptedSocketTest, PendingReadCompletesWhenDataArrives) {
    // Nothing has been sent yet, so the read stays pending: busy, waiting for POLLIN, its event
    // not signalled.
    fSocket.ReadNP(16);
    EXPECT_EQ(fSocket.ReadStatus().Status(), TNamedPipeSocketStatus::ssBusy);
    EXPECT_EQ(fSocket.PollEvents(), POLLIN);
    EXPECT_EQ(fSocket.ReadStatus().OpCompleted().WaitFor(0), TWaitResult::wrTimeout);
    std::thread writer([this] { EXPECT_EQ(::write(fPeer, "hello", 5), 5); });
    fSocket.WaitForIO(5000);
    writer.join();
    EXPECT_EQ(fSocket.ReadStatus().OpCompleted().WaitFor(0), TWaitResult::wrSignaled);
    fSocket.UpdateReadResult();
    EXPECT_TRUE(fSocket.ReadStatus().Result());
    EXPECT_EQ(fSocket.ReadStatus().Status(), TNamedPipeSocketStatus::ssReady);
    // Five bytes complete a read of 16; it doesn't wait for the buffer to fill.
    EXPECT_EQ(ReadBytes(), "hello");
    EXPECT_EQ(fSocket.ActiveThreadId(), GetCurrentThreadId());

    // Data already waiting completes the next read at once.
    ASSERT_EQ(::write(fPeer, "0123456789", 10), 10);
    fSocket.ReadNP(4);
    // Four of the ten waiting bytes satisfy the read, so there is nothing left to poll for.
    // UpdateReadResult is still needed to settle it.
    EXPECT_EQ(fSocket.PollEvents(), 0);
    EXPECT_EQ(fSocket.ReadStatus().OpCompleted().WaitFor(0), TWaitResult::wrSignaled);
    fSocket.UpdateReadResult();
    EXPECT_EQ(ReadBytes(), "0123");
}

TEST_F(TAdoptedSocketTest, ClosedOtherEndFailsTheReadForGood) {
    fSocket.ReadNP(16);
    ClosePeer();
    fSocket.WaitForIO(5000);
    EXPECT_EQ(fSocket.ReadStatus().OpCompleted().WaitFor(0), TWaitResult::wrSignaled);
    fSocket.UpdateReadResult();
    EXPECT_FALSE(fSocket.ReadStatus().Result());
    EXPECT_EQ(fSocket.ReadStatus().Status(), TNamedPipeSocketStatus::ssError);
    EXPECT_FALSE(fSocket.SocketError().empty());
    // On a failed status a further update is allowed and the failure stays, whereas on a socket
    // that never started a read it raises.
    fSocket.UpdateReadResult();
    EXPECT_FALSE(fSocket.ReadStatus().Result());
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { fSocket.ReadNP(16); }),
              u"Read: Socket is not idle or ready");
}

TEST_F(TAdoptedSocketTest, ReadStartedOnAClosedPipeFailsAtOnce) {
    ClosePeer();
    fSocket.ReadNP(16);
    // The failure shows without WaitForIO or an update. The event is signalled all the same, so a
    // thread waiting on it wakes up.
    EXPECT_EQ(fSocket.ReadStatus().Status(), TNamedPipeSocketStatus::ssError);
    EXPECT_EQ(fSocket.ReadStatus().OpCompleted().WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { fSocket.ReadNP(16); }),
              u"Read: Socket is not idle or ready");
}

TEST_F(TAdoptedSocketTest, LargeWriteWaitsForTheReader) {
    // Four megabytes are more than the socket buffer takes at once, so the write has to stay
    // pending until the other end reads.
    const std::vector<uint8_t> data(4 << 20, 0x5A);
    fSocket.WriteNP(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(fSocket.PollEvents(), POLLOUT);
    // The reader thread changes this count and the test reads it after the join, so it needs no
    // lock.
    size_t received = 0;
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        while (received < data.size()) {
            const ssize_t n = ::read(fPeer, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            received += static_cast<size_t>(n);
        }
    });
    // One wait may move just a part of the data, so the loop goes on until the event reports the
    // whole write. WaitFor(0) looks at the event without blocking.
    while (fSocket.WriteStatus().OpCompleted().WaitFor(0) != TWaitResult::wrSignaled) {
        fSocket.WaitForIO(5000);
    }
    reader.join();
    fSocket.UpdateWriteResult();
    EXPECT_TRUE(fSocket.WriteStatus().Result());
    EXPECT_EQ(fSocket.WriteStatus().BytesTransferred(), data.size());
    EXPECT_EQ(received, data.size());
}

TEST_F(TAdoptedSocketTest, StateErrors) {
    // No operation has been started on this socket, so there is nothing to update in either
    // direction.
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { fSocket.UpdateReadResult(); }),
              u"UpdateReadResult: Socket is not in busy state!");
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { fSocket.UpdateWriteResult(); }),
              u"UpdateWriteResult: Socket is not in busy state!");
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::close(pair[1]);
    // The refused descriptor stays with the caller, which closes it below.
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { fSocket.AdoptDescriptor(pair[0]); }),
              u".Adopt: Already connected");
    ::close(pair[0]);
    // A write on a pipe nobody reads fails, and the status stays failed.
    ClosePeer();
    const uint8_t byte = 1;
    // A plain write to a closed stream socket raises SIGPIPE, which by default ends the process.
    // Here the failure has to arrive as a status.
    fSocket.WriteNP(&byte, 1);
    EXPECT_EQ(fSocket.WriteStatus().Status(), TNamedPipeSocketStatus::ssError);
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { fSocket.WriteNP(&byte, 1); }),
              u"Write: Socket is not idle or ready");
    fSocket.Disconnect();
    EXPECT_FALSE(fSocket.Connected());
    EXPECT_EQ(RaisedMessage<ENamedPipeNotConnected>([&] { fSocket.ReadNP(1); }),
              u"TNamedPipeClientSocket.Not connected");
}

TEST(NamedPipeRWStatus, BufferOwnership) {
    TNamedPipeRWStatus status;
    EXPECT_EQ(RaisedMessage<Exception>([&] { status.SetBuffer(nullptr, 7, true); }),
              u"Buffer (SetBuffer) is nil while expecting 7 bytes!");
    // The true hands the array to the status, which then has to free it.
    status.SetBuffer(new uint8_t[8], 8, true);
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    // With true the buffer leaves the status and the caller must free it, hence the unique_ptr.
    // The status's own size goes back to 0, as the next message shows.
    status.GetBuffer(buffer, size, true);
    const std::unique_ptr<uint8_t[]> taken(buffer);
    EXPECT_EQ(size, 8);
    EXPECT_FALSE(status.HasBuffer());
    EXPECT_EQ(RaisedMessage<Exception>([&] { status.GetBuffer(buffer, size, false); }),
              u"Buffer (GetBuffer) is nil while expecting 0 bytes!");
    // A buffer kept by the status is freed with it (the sanitizers' leak check sees it).
    status.SetBuffer(new uint8_t[4], 4, true);
    // Replaces a buffer the status still owns, so the 4-byte array has to be freed here and the
    // 2-byte one at the end.
    status.SetBuffer(new uint8_t[2], 2, true);
}

// Connect joins the socket of the pipe name in the runtime folder.
class TPipeServerTest : public qm::testing::TTempFolderTest {
protected:
    // The base class goes first because fRoot is needed below.
    void SetUp() override {
        TTempFolderTest::SetUp();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        fHadRuntime = old != nullptr;
        // Copied, since the pointer from getenv may no longer hold after setenv.
        fOldRuntime = fHadRuntime ? old : "";
        ::setenv("XDG_RUNTIME_DIR", fRoot.c_str(), 1);
    }
    // A variable that was unset is removed again and not left empty, so later tests find the
    // environment as it was.
    void TearDown() override {
        if (fHadRuntime) {
            ::setenv("XDG_RUNTIME_DIR", fOldRuntime.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        TTempFolderTest::TearDown();
    }

    bool fHadRuntime = false;
    std::string fOldRuntime;
};

TEST_F(TPipeServerTest, ConnectChecksTheNameAndTheReadMode) {
    TNamedPipeClientSocket socket;
    // An empty name or one with either slash raises, so a name can't lead out of the runtime
    // folder.
    for (const std::u16string name : {u"", u"a\\b", u"a/b", u"../x"}) {
        EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { socket.Connect(name); }),
                  u".Connect: Invalid pipe name \"" + name + u"\"");
    }
    // A valid name without a listener gives false and no exception.
    EXPECT_FALSE(socket.Connect(u"nobody-listens"));
    int error = 0;
    const int listener = ListenLocalSocket((fRoot / "viewer").string(), error);
    ASSERT_GE(listener, 0) << error;
    // The default read mode is message mode, which a stream socket refuses.
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { socket.Connect(u"viewer"); }),
              u"Connect: Failed to set pipe read mode: Protocol wrong type for socket");
    EXPECT_FALSE(socket.Connected());
    // The refused connection was closed at once.
    const int refused = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // This connection is first in the listener's queue. If it weren't accepted here, the later
    // accept would return it in place of the good one.
    ASSERT_GE(refused, 0);
    char none = 0;
    EXPECT_EQ(::read(refused, &none, 1), 0);
    ::close(refused);
    // The same socket object can connect after the refusal, once byte mode is set.
    socket.Config().SetReadMode(TPipeMode::pmByte);
    ASSERT_TRUE(socket.Connect(u"viewer"));
    EXPECT_EQ(socket.PipeName(), fRoot.u16string() + u"/viewer");
    // The refused second call leaves the connection working, as the write below shows.
    EXPECT_EQ(RaisedMessage<ENamedPipeSocketException>([&] { socket.Connect(u"viewer"); }),
              u".Connect: Already connected");
    const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(server, 0);
    const std::string text = "ping";
    socket.WriteNP(reinterpret_cast<const uint8_t*>(text.data()), 4);
    // Four bytes fit the socket buffer, so the write is complete without WaitForIO.
    socket.UpdateWriteResult();
    EXPECT_TRUE(socket.WriteStatus().Result());
    char buffer[8] = {};
    EXPECT_EQ(::read(server, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    ::close(server);
    ::close(listener);
}

TEST_F(TPipeServerTest, AccessLimitsTheDirections) {
    int error = 0;
    const int listener = ListenLocalSocket((fRoot / "p").string(), error);
    ASSERT_GE(listener, 0) << error;
    TNamedPipeClientSocket socket;
    socket.Config().SetReadMode(TPipeMode::pmByte);
    // Set before Connect, which opens the socket for reading alone. The listener never accepts;
    // its queue is enough for the connection to succeed.
    socket.Config().SetAccess(TNamedPipeConfig::kAccessRead);
    ASSERT_TRUE(socket.Connect(u"p"));
    const uint8_t byte = 1;
    socket.WriteNP(&byte, 1);
    // A write against the access mode fails through the status and doesn't raise.
    EXPECT_EQ(socket.WriteStatus().Status(), TNamedPipeSocketStatus::ssError);
    ::close(listener);
}

} // namespace
} // namespace QM_UNITY_ID
} // namespace qm
