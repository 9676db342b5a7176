/*
 * Turns pipe names into Unix socket paths and opens the connecting or listening end of such a
 * socket. LocalSocketPath returns only paths that fit a socket address; ConnectLocalSocket and
 * ListenLocalSocket repeat that check because they take a path from any caller. Both return a
 * descriptor the caller must close, or -1 with an errno value in aError.
 */
#include "platform/local_socket.h"

#include "rtl/strings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm {

namespace {

// The address is zeroed and the path must leave a byte free, so the copy ends in a zero byte. With
// Linux's 108-byte sun_path, 107 bytes fit and 108 are refused.
bool FillSocketAddress(const std::string& aPath, sockaddr_un& aAddress) {
    aAddress = sockaddr_un{};
    aAddress.sun_family = AF_UNIX;
    if (aPath.empty() || aPath.size() >= sizeof(aAddress.sun_path)) {
        return false;
    }
    std::memcpy(aAddress.sun_path, aPath.data(), aPath.size());
    return true;
}

// The private folder under /tmp: made when missing, and trusted only when it is a real folder of this
// account that nobody else may enter (someone could have made it first to see or replace our sockets).
std::string PrivateTemporaryFolder() {
    const std::string folder = "/tmp/quillmoor-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at this name fails the folder test. Mode
    // 0750 leaves 050 under the mask and is refused; 0700 leaves 0.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        return {};
    }
    return folder;
}

} // namespace

std::string LocalSocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::string folder(runtime);
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        return folder;
    }
    return PrivateTemporaryFolder();
}

std::string LocalSocketPath(std::u16string_view aPipeName) {
    const std::string folder = LocalSocketFolder();
    // A zero character would end the path early in the C calls.
    if (folder.empty() || aPipeName.find(u'\0') != std::u16string_view::npos) {
        return {};
    }
    std::string path = folder + "/" + Utf16ToUtf8(aPipeName);
    sockaddr_un address;
    return FillSocketAddress(path, address) ? path : std::string();
}

int ConnectLocalSocket(const std::string& aPath, int& aError) {
    sockaddr_un address;
    if (!FillSocketAddress(aPath, address)) {
        aError = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        aError = errno;
        return -1;
    }
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved before close, which may change errno.
        aError = errno;
        ::close(fd);
        return -1;
    }
    aError = 0;
    return fd;
}

int ListenLocalSocket(const std::string& aPath, int& aError) {
    sockaddr_un address;
    if (!FillSocketAddress(aPath, address)) {
        aError = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        aError = errno;
        return -1;
    }
    struct stat info {};
    // bind fails with EADDRINUSE when the name exists, so an old socket file is removed first; a
    // file of another kind stays and makes bind fail.
    if (::lstat(aPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
        ::unlink(aPath.c_str());
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        aError = errno;
        ::close(fd);
        return -1;
    }
    aError = 0;
    return fd;
}

bool SetDescriptorNonBlocking(int aDescriptor) {
    // O_NONBLOCK and FD_CLOEXEC live in separate flag sets; each set is read first to keep its
    // other flags.
    const int flags = ::fcntl(aDescriptor, F_GETFL);
    if (flags < 0 || ::fcntl(aDescriptor, F_SETFL, flags | O_NONBLOCK) != 0) {
        return false;
    }
    const int fdFlags = ::fcntl(aDescriptor, F_GETFD);
    return fdFlags >= 0 && ::fcntl(aDescriptor, F_SETFD, fdFlags | FD_CLOEXEC) == 0;
}

} // namespace qm
