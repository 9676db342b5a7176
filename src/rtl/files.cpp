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
std::atomic<int64_t> gFailAfterBytes{-1};
std::atomic<bool> gFailRename{false};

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

// The folder part of a path ("." for a bare name, "/" for a name in the root).
std::string FolderOfNativePath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

// The file a path names once every symbolic link on its last part is followed (a link's relative target
// lies beside the link); a dangling link gives the file it would name. 0 or the error number (ELOOP after
// as many links as the system itself follows).
int FollowFileLinks(const std::string& path, std::string& file) {
    constexpr int kMaxLinksFollowed = 40;
    file = path;
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0) {
            return errno == ENOENT ? 0 : errno;
        }
        if (!S_ISLNK(info.st_mode)) {
            return 0;
        }
        if (followed == kMaxLinksFollowed) {
            return ELOOP;
        }
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(file.c_str(), link.data(), link.size());
        if (n < 0) {
            return errno;
        }
        if (static_cast<size_t>(n) >= link.size()) {
            return ENAMETOOLONG;
        }
        link.resize(static_cast<size_t>(n));
        file = link.starts_with('/') ? link : FolderOfNativePath(file) + "/" + link;
    }
}
} // namespace

int WriteFileReplacing(const std::string& nativePath, std::string_view bytes, unsigned aNewFileMode) {
    static std::atomic<uint32_t> counter{0};
    if (nativePath.empty()) {
        return ENOENT;
    }
    // A link (a dot-file manager's settings.json) stays a link: its file is replaced, beside which the
    // temporary file must lie for the rename to stay on one file system.
    std::string nativeTarget;
    if (const int linkError = FollowFileLinks(nativePath, nativeTarget); linkError != 0) {
        return linkError;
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
    const int64_t failAfter = gFailAfterBytes.load();
    int error = 0;
    if (failAfter >= 0 && static_cast<uint64_t>(failAfter) < bytes.size()) {
        error = WriteAllToDescriptor(fd, bytes.substr(0, static_cast<size_t>(failAfter)));
        if (error == 0) {
            error = ENOSPC;
        }
    } else {
        error = WriteAllToDescriptor(fd, bytes);
    }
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
    if (error == 0 && gFailRename.load()) {
        error = EIO;
    }
    if (error == 0 && ::rename(temporary.c_str(), nativeTarget.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Makes the rename itself durable; a folder that cannot be synchronised does not undo the save.
    const std::string folder = FolderOfNativePath(nativeTarget);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}

void SetWriteFileReplacingFaults(int64_t aFailAfterBytes, bool aFailRename) {
    gFailAfterBytes.store(aFailAfterBytes);
    gFailRename.store(aFailRename);
}

} // namespace qm
