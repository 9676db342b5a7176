#include "foundation/log_pipe_client.h"

#include "foundation/log_pipe_packets.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm {

namespace {

using TLogPipeClock = std::chrono::steady_clock;

struct TLogPipeSocket {
    int fd = -1;
    TLogPipeSocket() = default;
    TLogPipeSocket(const TLogPipeSocket&) = delete;
    TLogPipeSocket& operator=(const TLogPipeSocket&) = delete;
    ~TLogPipeSocket() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

int MillisecondsUntil(TLogPipeClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TLogPipeClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until the socket is ready for the events or the deadline has passed.
bool WaitForLogPipe(int fd, short events, TLogPipeClock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MillisecondsUntil(deadline));
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Connects to the viewer's socket, retrying while it is not (yet) listening, as waiting for a pipe
// instance does.
bool ConnectLogPipe(TLogPipeSocket& sock, const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const auto deadline = TLogPipeClock::now() + std::chrono::milliseconds(TPipeClient::ConnectTimeoutMs);
    for (;;) {
        sock.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (sock.fd < 0) {
            return false;
        }
        if (::connect(sock.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            return true;
        }
        const int error = errno;
        if (error == EINPROGRESS || error == EAGAIN) {
            int soError = 0;
            socklen_t soLength = sizeof(soError);
            if (WaitForLogPipe(sock.fd, POLLOUT, deadline) &&
                ::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &soError, &soLength) == 0 && soError == 0) {
                return true;
            }
        } else if (error != ENOENT && error != ECONNREFUSED) {
            return false;
        }
        ::close(sock.fd);
        sock.fd = -1;
        if (MillisecondsUntil(deadline) == 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, MillisecondsUntil(deadline))));
    }
}

bool SendAllToLogPipe(int fd, const std::vector<uint8_t>& bytes, TLogPipeClock::time_point deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitForLogPipe(fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Reads one reply packet: its header, then as many code units as its length field announces (at most
// 8096). A viewer that closes the connection early has sent what it meant to; only a reply shorter
// than the header, or one still incomplete at the deadline, is a failure.
bool ReceiveLogPipeReply(int fd, std::vector<uint8_t>& reply, TLogPipeClock::time_point deadline) {
    reply.assign(sizeof(TNamedPipePacket), 0);
    size_t received = 0;
    size_t wanted = NamedPipeHeaderSize;
    while (received < wanted) {
        const ssize_t n = ::recv(fd, reply.data() + received, reply.size() - received, 0);
        if (n > 0) {
            received += static_cast<size_t>(n);
            if (received >= NamedPipeHeaderSize) {
                const uint8_t* field = reply.data() + offsetof(TNamedPipePacket, length);
                uint32_t length = uint32_t(field[0]) | uint32_t(field[1]) << 8 | uint32_t(field[2]) << 16 |
                                  uint32_t(field[3]) << 24;
                length = std::min(length, NamedPipeMaxTextLength);
                wanted = NamedPipeHeaderSize + 2 * size_t(length);
            }
        } else if (n == 0) {
            return received >= NamedPipeHeaderSize;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            if (!WaitForLogPipe(fd, POLLIN, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

std::u16string LogPipeRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return Utf8ToUtf16(runtime != nullptr && runtime[0] != '\0' ? runtime : "/tmp");
}

} // namespace

TPipeClient::TPipeClient(std::u16string_view aServer, std::u16string_view aPipe) {
    if (aServer.empty() || aServer == u".") {
        fPipeName = LogPipeRuntimeFolder() + u"/" + std::u16string(aPipe);
    }
}

std::u16string TPipeClient::SendMessage(TNamedPipeObject& message) {
    try {
        auto packet = std::make_unique<TNamedPipePacket>();
        FillNamedPipePacket(message, *packet);
        const std::vector<uint8_t> request = NamedPipePacketBytes(*packet);

        TLogPipeSocket sock;
        if (!ConnectLogPipe(sock, Utf16ToUtf8(fPipeName))) {
            return {};
        }
        const auto deadline = TLogPipeClock::now() + std::chrono::milliseconds(TransactionTimeoutMs);
        std::vector<uint8_t> reply;
        if (!SendAllToLogPipe(sock.fd, request, deadline) || !ReceiveLogPipeReply(sock.fd, reply, deadline)) {
            return {};
        }
        return NamedPipeReplyText(reply);
    } catch (...) {
        return {};
    }
}

} // namespace qm
