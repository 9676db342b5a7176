#include "rtl/files.h"

#include "rtl/strings.h"

#include <cerrno>
#include <sys/stat.h>

namespace qm {

std::string NativePath(std::u16string_view path) {
    return path.find(u'\0') == std::u16string_view::npos ? Utf16ToUtf8(path) : std::string();
}

namespace {
bool FilesStat(std::u16string_view path, struct stat& info) {
    const std::string native = NativePath(path);
    return !native.empty() && ::stat(native.c_str(), &info) == 0;
}
} // namespace

bool FileExists(std::u16string_view path) {
    struct stat info {};
    return FilesStat(path, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(std::u16string_view path) {
    struct stat info {};
    return FilesStat(path, info) && S_ISDIR(info.st_mode);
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
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && ::stat(path.c_str(), &info) == 0 &&
                                                S_ISDIR(info.st_mode));
}

bool ForceDirectories(std::u16string_view folder) {
    const std::string native = NativePath(folder);
    return !native.empty() && ForceDirectoriesNative(native);
}

} // namespace qm
