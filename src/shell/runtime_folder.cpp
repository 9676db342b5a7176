#include "shell/runtime_folder.h"

#include "rtl/strings.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

bool IsPrivateRuntimeFolder(const std::string& aFolder) {
    struct stat info {};
    return ::lstat(aFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::string MakePrivateRuntimeFolder(const std::string& aFolder) {
    if (::mkdir(aFolder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateRuntimeFolder(aFolder) ? aFolder : std::string();
}

std::string AbsoluteFolderVariable(const char* aVariable) {
    const char* value = std::getenv(aVariable);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    std::string folder(value);
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

} // namespace

std::string ShellRuntimeFolder() {
    const std::string home = AbsoluteFolderVariable("QM_HOME");
    if (!home.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(home + "/run", ec);
        return MakePrivateRuntimeFolder(home + "/run/quillmoor");
    }
    const std::string runtime = AbsoluteFolderVariable("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        return MakePrivateRuntimeFolder(runtime + "/quillmoor");
    }
    std::error_code ec;
    std::string temporary = std::filesystem::temp_directory_path(ec).string();
    if (ec || temporary.empty()) {
        temporary = "/tmp";
    }
    return MakePrivateRuntimeFolder(temporary + "/quillmoor-" + std::to_string(::geteuid()));
}

std::string RuntimeFileName(std::u16string_view aName) {
    std::u16string name(aName);
    for (char16_t& c : name) {
        if (c == u'/' || c == u'\\' || c < u' ') {
            c = u'_';
        }
    }
    if (name.empty() || name == u"." || name == u"..") {
        name = u"_" + name;
    }
    return Utf16ToUtf8(name);
}

} // namespace qm
