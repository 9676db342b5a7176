#include "rtl/files.h"

#include "rtl/strings.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

std::string NativePath(std::u16string_view path) {
    return path.find(u'\0') == std::u16string_view::npos ? Utf16ToUtf8(path) : std::string();
}

namespace {
bool StatPath(std::u16string_view path, struct stat& info) {
    const std::string native = NativePath(path);
    return !native.empty() && ::stat(native.c_str(), &info) == 0;
}
} // namespace

bool FileExists(std::u16string_view path) {
    struct stat info {};
    return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(std::u16string_view path) {
    struct stat info {};
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool ForceDirectoriesNative(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty()) {
        return false;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !ForceDirectoriesNative(path.substr(0, slash))) {
        return false;
    }
    return ::mkdir(path.c_str(), 0777) == 0 ||
           (errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

bool ForceDirectories(std::u16string_view folder) {
    const std::string native = NativePath(folder);
    return !native.empty() && ForceDirectoriesNative(native);
}

namespace {
int WriteAllToDescriptor(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}
} // namespace

int WriteFileReplacing(const std::string& nativeTarget, std::string_view bytes, unsigned aNewFileMode) {
    static std::atomic<uint32_t> counter{0};
    if (nativeTarget.empty()) {
        return ENOENT;
    }
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary =
            nativeTarget + ".~" + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(aNewFileMode & 07777));
        if (fd < 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (fd < 0) {
        return EEXIST;
    }
    int error = WriteAllToDescriptor(fd, bytes);
    struct stat existing {};
    if (error == 0 && ::stat(nativeTarget.c_str(), &existing) == 0 &&
        ::fchmod(fd, existing.st_mode & 07777) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), nativeTarget.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Makes the rename itself durable; a folder that cannot be synchronised does not undo the save.
    const size_t slash = nativeTarget.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : nativeTarget.substr(0, slash);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

} // namespace qm
