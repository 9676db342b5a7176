#include "foundation/system_utils.h"

#include "foundation/exception_handler.h"
#include "rtl/files.h"

#include "platform/build_stamp.h"
#include "platform/child_process.h"
#include "platform/registry_store.h"
#include "rtl/format.h"
#include "rtl/streams.h"
#include "rtl/strings.h"

#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qm {

namespace {

constexpr std::u16string_view kApplicationName = u"Quillmoor";
constexpr std::u16string_view kFallbackVersionText = u"15.0";
constexpr int32_t kFallbackMajorVersion = 15;
constexpr std::u16string_view kDefaultExternalTitle = u"external application";
constexpr std::u16string_view kCannotOpenDocument = u"Can not open %s.";
constexpr std::u16string_view kCannotOpenDocumentNotFound = u"Can not open %s. File not found. %s";
constexpr std::u16string_view kManualFileName = u"QuillmoorManual.pdf";
constexpr std::u16string_view kManualTitle = u"user manual";
constexpr std::u16string_view kCannotDeleteFile = u"Cannot delete file \"%s\". %s";
constexpr std::u16string_view kFileNotFoundText = u"File not found: \"%s\"";

// Program file names of the maker's programs, as installed.
constexpr std::u16string_view kQuillmoorProgram = u"quillmoor";
constexpr std::u16string_view kQuillmoorOldProgram = u"qmp5";
constexpr std::u16string_view kTessalineProgram = u"tessaline";

// Character map programs of the desktops, in order of preference.
constexpr const char* kCharacterMapPrograms[] = {"gucharmap", "gnome-characters", "kcharselect"};

// How far up from the program file a build tree's resources folder is looked for.
constexpr int kResourceSearchDepth = 5;
constexpr int64_t kMd5BlockSize = 4096;

// --- Paths --------------------------------------------------------------------------------------------

std::u16string PathFromNative(std::string_view path) {
    return Utf8ToUtf16(path);
}

std::u16string WithTrailingSlash(std::u16string_view path) {
    std::u16string result(path);
    if (result.empty() || result.back() != u'/') {
        result += u'/';
    }
    return result;
}

std::u16string WithoutTrailingSlash(std::u16string_view path) {
    std::u16string result(path);
    while (result.size() > 1 && result.back() == u'/') {
        result.pop_back();
    }
    return result;
}

// A folder and a name below it; an empty folder gives the name alone.
std::u16string CombinePathParts(std::u16string_view folder, std::u16string_view name) {
    if (folder.empty()) {
        return std::u16string(name);
    }
    if (name.empty()) {
        return std::u16string(folder);
    }
    return WithTrailingSlash(folder) + std::u16string(name);
}

// The folder part with its trailing "/", or empty.
std::u16string PathFolder(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash + 1));
}

std::u16string PathFileName(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The extension with its dot, from the last dot of the file name; empty when it has none.
std::u16string PathExtension(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        return {};
    }
    return std::u16string(path.substr(dot));
}

// An absolute path with "." and ".." parts resolved by their text (symbolic links are kept).
std::u16string ExpandPath(std::u16string_view path) {
    std::u16string full(path);
    if (full.empty() || full[0] != u'/') {
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer) == nullptr) {
            return full;
        }
        full = CombinePathParts(PathFromNative(buffer), full);
    }
    std::vector<std::u16string> parts;
    for (const std::u16string& part : SplitString(full, u'/')) {
        if (part.empty() || part == u".") {
            continue;
        }
        if (part == u"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::u16string result;
    for (const std::u16string& part : parts) {
        result += u'/';
        result += part;
    }
    return result.empty() ? u"/" : result;
}

bool StatNative(std::u16string_view path, struct stat& info) {
    return !path.empty() && ::stat(NativePath(path).c_str(), &info) == 0;
}

// Anything under that name, a dangling link included.
bool PathIsTaken(std::u16string_view path) {
    struct stat info {};
    return !path.empty() && ::lstat(NativePath(path).c_str(), &info) == 0;
}

bool CreateFolders(std::u16string_view folder) {
    return ForceDirectories(WithoutTrailingSlash(folder));
}

// --- Base folders -------------------------------------------------------------------------------------

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// QM_HOME, set by tests to move every per-user folder.
std::u16string MovedHomeFolder() {
    return WithoutTrailingSlash(PathFromNative(EnvironmentText("QM_HOME")));
}

std::u16string UserHomeFolder() {
    std::string home = EnvironmentText("HOME");
    if (home.empty() || home[0] != '/') {
        home.clear();
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr && found->pw_dir[0] == '/') {
            home = found->pw_dir;
        }
    }
    return WithoutTrailingSlash(PathFromNative(home));
}

// An XDG base folder: the variable when it holds an absolute path, else the default under the home
// folder; under QM_HOME when that is set. Empty when there is no home folder.
std::u16string XdgFolder(const char* variable, std::u16string_view defaultBelowHome) {
    const std::u16string moved = MovedHomeFolder();
    if (!moved.empty()) {
        return CombinePathParts(moved, defaultBelowHome);
    }
    const std::string value = EnvironmentText(variable);
    if (!value.empty() && value[0] == '/') {
        return WithoutTrailingSlash(PathFromNative(value));
    }
    const std::u16string home = UserHomeFolder();
    return home.empty() ? std::u16string() : CombinePathParts(home, defaultBelowHome);
}

std::u16string ProductFolderBelow(std::u16string_view base) {
    if (base.empty()) {
        return {};
    }
    return CombinePathParts(CombinePathParts(CombinePathParts(base, kOrbMakerFolder), kOrbProductFolder),
                            kOrbVersionFolder);
}

// The data folder of a program whose file lies in the given folder.
std::u16string DataFolderFor(std::u16string_view programFolder) {
    const std::u16string folder = WithoutTrailingSlash(programFolder);
    const std::u16string beside = CombinePathParts(folder, u"resources");
    if (DirectoryExists(beside)) {
        return beside;
    }
    const std::u16string installed = ExpandPath(CombinePathParts(folder, u"../share/quillmoor"));
    if (DirectoryExists(installed)) {
        return installed;
    }
    std::u16string parent = folder;
    for (int depth = 0; depth < kResourceSearchDepth; ++depth) {
        const size_t slash = parent.rfind(u'/');
        if (slash == std::u16string::npos || slash == 0) {
            break;
        }
        parent.resize(slash);
        const std::u16string candidate = CombinePathParts(parent, u"resources");
        if (DirectoryExists(candidate)) {
            return candidate;
        }
    }
    return beside;
}

// --- Launching ----------------------------------------------------------------------------------------

// Reaps the programs this process started, so that none stays a zombie. The thread runs only while
// there are children to wait for; at exit it is stopped and joined.
class TChildProcessReaper {
public:
    ~TChildProcessReaper() {
        {
            const std::lock_guard<std::mutex> guard(fMutex);
            fStop = true;
        }
        fWake.notify_all();
        if (fThread.joinable()) {
            fThread.join();
        }
    }

    void Add(pid_t pid) {
        const std::lock_guard<std::mutex> guard(fMutex);
        fChildren.push_back(pid);
        if (!fRunning) {
            if (fThread.joinable()) {
                fThread.join(); // it has ended: fRunning was cleared as its last act under the lock
            }
            fRunning = true;
            fThread = std::thread([this] { Run(); });
        }
        fWake.notify_all();
    }

    bool WaitAll(uint32_t timeoutMs) {
        std::unique_lock<std::mutex> lock(fMutex);
        const bool done =
            fDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !fRunning; });
        if (done && fThread.joinable()) {
            fThread.join();
        }
        return done;
    }

private:
    void Run() {
        TExceptionHandler::EnsureThreadSignalStack();
        std::unique_lock<std::mutex> lock(fMutex);
        for (;;) {
            std::erase_if(fChildren, [](pid_t pid) {
                int status = 0;
                const pid_t result = ::waitpid(pid, &status, WNOHANG);
                return result == pid || (result < 0 && errno != EINTR);
            });
            if (fChildren.empty() || fStop) {
                fRunning = false;
                fDone.notify_all();
                return;
            }
            fWake.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

    std::mutex fMutex;
    std::condition_variable fWake;
    std::condition_variable fDone;
    std::vector<pid_t> fChildren;
    std::thread fThread;
    bool fRunning = false;
    bool fStop = false;
};

TChildProcessReaper& ChildReaper() {
    static TChildProcessReaper reaper;
    return reaper;
}

// Starts the program (searched on PATH when it has no "/") with the arguments, never through a shell.
// The child gets default signal handling, no blocked signals, its own process group and no stdin.
bool SpawnProcess(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (InitChildSpawnAttributes(attr) != 0) {
        return false;
    }
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attr);
        return false;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        return false;
    }
    ChildReaper().Add(pid);
    return true;
}

// A program rather than a document: an executable regular file that starts as a program does.
bool IsProgramFile(std::u16string_view path) {
    struct stat info {};
    const std::string native = NativePath(path);
    if (!StatNative(path, info) || !S_ISREG(info.st_mode) || ::access(native.c_str(), X_OK) != 0) {
        return false;
    }
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char magic[4] = {};
    const ssize_t n = ::read(fd, magic, sizeof magic);
    ::close(fd);
    static constexpr char kElfMagic[4] = {'\x7F', 'E', 'L', 'F'};
    return (n == 4 && std::memcmp(magic, kElfMagic, 4) == 0) ||
           (n >= 2 && magic[0] == '#' && magic[1] == '!');
}

std::u16string FindProgramOnPath(const char* program) {
    for (const std::u16string& folder : SplitString(PathFromNative(EnvironmentText("PATH")), u':')) {
        if (folder.empty()) {
            continue;
        }
        const std::u16string candidate = CombinePathParts(folder, PathFromNative(program));
        if (IsProgramFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

void ShowSystemUtilsError(std::u16string_view text) {
    ShowMessageDialog(text, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
}

// --- Files --------------------------------------------------------------------------------------------

bool WriteAllToFile(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Copies the file beside the target under a temporary name, then renames it over the target, so that
// the target is never half written. 0 or the error number.
int CopyFileOver(const std::string& from, const std::string& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(source, &info) != 0) {
        const int error = errno;
        ::close(source);
        return error;
    }
    const size_t slash = to.find_last_of('/');
    std::string temp =
        (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".qm-replace-XXXXXX";
    const int target = ::mkostemp(temp.data(), O_CLOEXEC);
    if (target < 0) {
        const int error = errno;
        ::close(source);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        if (!WriteAllToFile(target, buffer, static_cast<size_t>(n))) {
            error = errno != 0 ? errno : EIO;
            break;
        }
    }
    if (error == 0 && (::fchmod(target, info.st_mode & 07777) != 0 || ::fsync(target) != 0)) {
        error = errno;
    }
    ::close(source);
    if (::close(target) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temp.c_str(), to.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temp.c_str());
    }
    return error;
}

// Moves a file over the target: a rename within one file system, a copy and the removal of the source
// across file systems. 0 or the error number.
int MoveFileReplacing(const std::u16string& from, const std::u16string& to) {
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    if (::rename(source.c_str(), target.c_str()) == 0) {
        return 0;
    }
    if (errno != EXDEV) {
        return errno;
    }
    const int error = CopyFileOver(source, target);
    if (error == 0) {
        ::unlink(source.c_str());
    }
    return error;
}

std::u16string MoveFileErrorText(int error, const std::u16string& from, const std::u16string& to) {
    return SysErrorMessage(error) + u"\r\nMove source: [" + from + u"]\r\nMove destination: [" + to + u"]";
}

bool NotAllowedInFileName(char16_t c) {
    return c <= 0x1F || std::u16string_view(u"\"*/:<>?\\|~").find(c) != std::u16string_view::npos;
}

} // namespace

// --- Program identity ---------------------------------------------------------------------------------

std::u16string TSystemUtils::AppFileName() {
    static const std::u16string fileName = [] {
        std::vector<char> buffer(4096);
        for (;;) {
            const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (n < 0) {
                return std::u16string();
            }
            if (static_cast<size_t>(n) < buffer.size()) {
                return PathFromNative(std::string_view(buffer.data(), static_cast<size_t>(n)));
            }
            buffer.resize(buffer.size() * 2);
        }
    }();
    return fileName;
}

std::u16string TSystemUtils::AppPath() {
    return PathFolder(AppFileName());
}

std::u16string TSystemUtils::AppName() {
    return std::u16string(kApplicationName);
}

std::u16string TSystemUtils::AppVersion() {
    int32_t major = 0, minor = 0, release = 0, build = 0;
    if (!GetFileVersionEx(AppFileName(), major, minor, release, build)) {
        return std::u16string(kFallbackVersionText);
    }
    return Format(u"%d.%d.%d.%d", {major, minor, release, build});
}

void TSystemUtils::AppVersion(int32_t& aMajor, int32_t& aMinor, int32_t& aBuild) {
    int32_t release = 0;
    if (!GetFileVersionEx(AppFileName(), aMajor, aMinor, release, aBuild)) {
        aMajor = kFallbackMajorVersion;
        aMinor = 0;
        aBuild = 0;
    }
}

std::u16string TSystemUtils::AppNameVersion() {
    int32_t major = 0, minor = 0, build = 0;
    AppVersion(major, minor, build);
    if (minor != 0) {
        return Format(u"%s %d.%d", {AppName(), major, minor});
    }
    return Format(u"%s %d", {AppName(), major});
}

bool TSystemUtils::GetFileVersionEx(const std::u16string& AFileName, int32_t& AMajor, int32_t& AMinor,
                                    int32_t& ARelease, int32_t& ABuild) {
    // Only the program's own file carries a version: the build's.
    struct stat file {};
    struct stat self {};
    if (!StatNative(AFileName, file) || ::stat("/proc/self/exe", &self) != 0 || file.st_dev != self.st_dev ||
        file.st_ino != self.st_ino) {
        return false;
    }
    const TBuildVersion version = BuildVersion();
    AMajor = version.Major;
    AMinor = version.Minor;
    ARelease = version.Release;
    ABuild = version.Build;
    return true;
}

std::u16string TSystemUtils::ModuleFileName() {
    return AppFileName();
}

std::u16string TSystemUtils::ModuleHash() {
    // /proc/self/exe is the running image even when its file was replaced or removed since.
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ok = context != nullptr && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
    char block[kMd5BlockSize];
    while (ok) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = EVP_DigestUpdate(context.get(), block, static_cast<size_t>(n)) == 1;
    }
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return {};
    }
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

TDateTime TSystemUtils::LinkerTimestamp() {
    return static_cast<double>(BuildTimeUnixSeconds()) / SecsPerDay + UnixDateDelta;
}

std::u16string TSystemUtils::GetOSPlatform() {
#if defined(__ANDROID__)
    return u"android";
#elif defined(__APPLE__)
    return u"macos";
#elif defined(__linux__)
    return u"linux";
#elif defined(_WIN32)
    return u"windows";
#else
    return u"unknown";
#endif
}

std::u16string TSystemUtils::GetOSArchitecture() {
    struct utsname names {};
    if (::uname(&names) != 0) {
        return u"unknown";
    }
    const std::string_view machine(names.machine);
    if (machine == "x86_64" || machine == "amd64") {
        return u"x64";
    }
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") {
        return u"x86";
    }
    if (machine == "aarch64" || machine == "arm64") {
        return u"arm64";
    }
    if (machine.starts_with("arm")) {
        return u"arm32";
    }
    return u"unknown";
}

// --- Folders ------------------------------------------------------------------------------------------

std::u16string TSystemUtils::GetUserAppDataFolder() {
    return XdgFolder("XDG_CONFIG_HOME", u".config");
}

std::u16string TSystemUtils::GetProductDataFolder() {
    return ProductFolderBelow(GetUserAppDataFolder());
}

std::u16string TSystemUtils::GetSettingsFolder() {
    return GetProductDataFolder();
}

std::u16string TSystemUtils::GetPublicSettingsFolder() {
    return ProductFolderBelow(GetPublicPath());
}

std::u16string TSystemUtils::GetPublicPath() {
    return XdgFolder("XDG_STATE_HOME", u".local/state");
}

std::u16string TSystemUtils::ErrorFolder() {
    const std::u16string base = GetPublicPath();
    if (base.empty()) {
        return {};
    }
    return WithTrailingSlash(CombinePathParts(CombinePathParts(base, kOrbMakerFolder), u"Errors"));
}

std::u16string TSystemUtils::PersonalFontsFolder() {
    const std::u16string documents = XdgFolder("XDG_DOCUMENTS_DIR", u"Documents");
    return documents.empty() ? std::u16string() : CombinePathParts(documents, u"Fonts");
}

std::u16string TSystemUtils::FontsFolderEx() {
    const std::u16string moved = MovedHomeFolder();
    const std::u16string home = moved.empty() ? UserHomeFolder() : moved;
    return home.empty() ? std::u16string() : CombinePathParts(home, u".local/share/fonts");
}

std::u16string TSystemUtils::FontsFolderPath(const std::u16string& aFileName) {
    return CombinePathParts(FontsFolderEx(), aFileName);
}

std::u16string TSystemUtils::GetWindowsDirectory() {
    return {};
}

std::u16string TSystemUtils::GetSystemDirectory() {
    return {};
}

std::u16string TSystemUtils::ProgramDataFolder() {
    const std::u16string appPath = AppPath();
    return appPath.empty() ? std::u16string() : DataFolderFor(appPath);
}

bool TSystemUtils::GetAppResourceFolder(const std::u16string& aFolder, std::u16string& aPath) {
    const std::u16string dataFolder = ProgramDataFolder();
    aPath = dataFolder.empty() ? std::u16string() : CombinePathParts(dataFolder, aFolder);
    return DirectoryExists(aPath);
}

bool TSystemUtils::GetDataPath(const std::u16string& aFolder, const std::u16string& aFileName,
                               std::u16string& aPath, bool aCheck) {
    const std::u16string settings = GetSettingsFolder();
    const std::u16string folder = CombinePathParts(settings, aFolder);
    if (settings.empty() || !CreateFolders(folder)) {
        aPath.clear();
        return false;
    }
    aPath = CombinePathParts(folder, aFileName);
    return !aCheck || FileExists(aPath);
}

bool TSystemUtils::GetBestDataPath(const std::u16string& aFolder, const std::u16string& aFileName,
                                   std::u16string& aPath) {
    const std::u16string settings = GetSettingsFolder();
    if (!settings.empty()) {
        aPath = CombinePathParts(CombinePathParts(settings, aFolder), aFileName);
        if (FileExists(aPath)) {
            return true;
        }
    }
    return GetBestSourceDataPath(aFolder, aFileName, aPath);
}

bool TSystemUtils::GetBestSourceDataPath(const std::u16string& aFolder, const std::u16string& aFileName,
                                         std::u16string& aPath) {
    aPath = CombinePathParts(CombinePathParts(ProgramDataFolder(), aFolder), aFileName);
    if (FileExists(aPath)) {
        return true;
    }
    const std::u16string installed = GetQuillmoorExeFileName();
    if (installed.empty()) {
        return false; // no installed editor: the program's candidate stays the answer
    }
    aPath = CombinePathParts(CombinePathParts(DataFolderFor(PathFolder(installed)), aFolder), aFileName);
    return FileExists(aPath);
}

bool TSystemUtils::TryGetTempFileName(std::u16string& aFileName) {
    std::string folder = EnvironmentText("TMPDIR");
    if (folder.empty() || folder[0] != '/') {
        folder = "/tmp";
    }
    std::string name = Utf16ToUtf8(CombinePathParts(PathFromNative(folder), u"qmXXXXXX.tmp"));
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        aFileName.clear();
        return false;
    }
    ::close(fd);
    aFileName = PathFromNative(name);
    return true;
}

// --- Installed programs -------------------------------------------------------------------------------

namespace {

// The program file in the folder named by value "Path" of the key, expanded to a full path; empty when
// the key, the value or the folder name is missing.
std::u16string InstalledProgramPath(const TRegistryStore& store, std::u16string_view key,
                                    std::u16string_view programFile) {
    std::u16string folder;
    if (!store.ReadString(TRegistryRoot::rrLocalMachine, key, u"Path", folder) || Trim(folder).empty()) {
        return {};
    }
    return ExpandPath(CombinePathParts(folder, programFile));
}

std::u16string RegistryFileNameFor() {
    const std::u16string settings = TSystemUtils::GetSettingsFolder();
    return settings.empty() ? std::u16string() : CombinePathParts(settings, kRegistryStoreFileName);
}

} // namespace

std::u16string TSystemUtils::GetQuillmoorExeFileName() {
    const std::u16string registryFile = RegistryFileNameFor();
    if (registryFile.empty()) {
        return {};
    }
    const TRegistryStore store(registryFile);
    std::u16string found = InstalledProgramPath(store, u"\\SOFTWARE\\Zantrel\\Quillmoor", kQuillmoorProgram);
    if (found.empty()) {
        found = InstalledProgramPath(store, u"\\SOFTWARE\\Zantrel\\Quillmoor\\Settings", kQuillmoorProgram);
    }
    if (found.empty()) {
        found = InstalledProgramPath(store, u"\\SOFTWARE\\Zantrel\\QuillmoorPro5\\Settings",
                                     kQuillmoorOldProgram);
    }
    return found;
}

std::u16string TSystemUtils::GetTessalineExeFileName() {
    const std::u16string registryFile = RegistryFileNameFor();
    if (registryFile.empty()) {
        return {};
    }
    const TRegistryStore store(registryFile);
    std::u16string found = InstalledProgramPath(store, u"\\SOFTWARE\\Zantrel\\Tessaline", kTessalineProgram);
    if (found.empty()) {
        found = InstalledProgramPath(store, u"\\SOFTWARE\\Zantrel\\Tessaline\\Settings", kTessalineProgram);
    }
    return found;
}

// --- Launching ----------------------------------------------------------------------------------------

bool TSystemUtils::LaunchFile(const std::u16string& aFilePath) {
    // A relative name that starts with "-" would be read as an option.
    const std::string target =
        NativePath(!aFilePath.empty() && aFilePath[0] == u'-' ? u"./" + aFilePath : aFilePath);
    return !target.empty() && SpawnProcess("xdg-open", {"xdg-open", target});
}

bool TSystemUtils::ExecuteApplication(const std::u16string& aFilePath,
                                      const std::vector<std::u16string>& aParams) {
    std::vector<std::string> args{NativePath(aFilePath)};
    if (args.front().empty()) {
        return false;
    }
    for (const std::u16string& param : aParams) {
        // An argument cut at a NUL would say something else.
        if (param.find(u'\0') != std::u16string::npos) {
            return false;
        }
        args.push_back(Utf16ToUtf8(param));
    }
    return SpawnProcess(args.front(), args);
}

void TSystemUtils::LaunchExternal(const std::u16string& aFileName, const std::u16string& aTitle) {
    const std::u16string title = aTitle.empty() ? std::u16string(kDefaultExternalTitle) : aTitle;
    if (!FileExists(aFileName)) {
        ShowSystemUtilsError(Format(kCannotOpenDocumentNotFound, {title, aFileName}));
        return;
    }
    const bool launched =
        IsProgramFile(aFileName) ? ExecuteApplication(aFileName, {}) : LaunchFile(aFileName);
    if (!launched) {
        ShowSystemUtilsError(Format(kCannotOpenDocument, {title}));
    }
}

void TSystemUtils::LaunchCharMap() {
    for (const char* program : kCharacterMapPrograms) {
        const std::u16string found = FindProgramOnPath(program);
        if (!found.empty()) {
            LaunchExternal(found);
            return;
        }
    }
    LaunchExternal(PathFromNative(kCharacterMapPrograms[0]));
}

void TSystemUtils::LaunchWindowsFontsFolder() {
    LaunchFile(FontsFolderEx());
}

void TSystemUtils::LaunchTessaline() {
    LaunchExternal(GetTessalineExeFileName());
}

void TSystemUtils::OpenUserManualPDF() {
    // Beside the program, or in an installation's data folder.
    std::u16string manual = AppPath() + std::u16string(kManualFileName);
    if (!FileExists(manual)) {
        const std::u16string inData = CombinePathParts(ProgramDataFolder(), kManualFileName);
        if (FileExists(inData)) {
            manual = inData;
        }
    }
    LaunchExternal(manual, std::u16string(kManualTitle));
}

// --- Files and names ----------------------------------------------------------------------------------

int64_t TSystemUtils::GetFileSize(const std::u16string& aFileName) {
    struct stat info {};
    return StatNative(aFileName, info) ? static_cast<int64_t>(info.st_size) : -1;
}

void TSystemUtils::DeleteFile(const std::u16string& aPath) {
    if (aPath.empty() || ::unlink(NativePath(aPath).c_str()) != 0) {
        const int error = aPath.empty() ? ENOENT : errno;
        throw EInOutError(Format(kCannotDeleteFile, {aPath, SysErrorMessage(error)}));
    }
}

bool TSystemUtils::TryDeleteFile(const std::u16string& aPath) {
    try {
        DeleteFile(aPath);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

void TSystemUtils::DeleteFileEx(const std::u16string& aPath) {
    for (int attempt = 1; attempt <= 5; ++attempt) {
        if (TryDeleteFile(aPath)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    }
    DeleteFile(aPath);
}

void TSystemUtils::ReplaceFile(const std::u16string& aFrom, const std::u16string& aTo) {
    // rename(2) replaces the target in one step: there is no moment without it.
    const int error = MoveFileReplacing(aFrom, aTo);
    if (error != 0) {
        throw EInOutError(MoveFileErrorText(error, aFrom, aTo));
    }
}

void TSystemUtils::ReplaceFileEx(const std::u16string& aFrom, const std::u16string& aTo) {
    if (!FileExists(aFrom)) {
        throw EFileNotFoundException(Format(kFileNotFoundText, {aFrom}));
    }
    const int error = MoveFileReplacing(aFrom, aTo);
    if (error != 0) {
        throw Exception(MoveFileErrorText(error, aFrom, aTo));
    }
}

std::u16string TSystemUtils::GetValidFileName(std::u16string_view aFileName) {
    std::u16string kept;
    for (char16_t c : Trim(aFileName)) {
        if (!NotAllowedInFileName(c)) {
            kept += c;
        }
    }
    kept = Trim(kept);
    return kept.empty() ? u"file" : kept;
}

std::u16string TSystemUtils::ForceUniqueFileName(const std::u16string& aFileName) {
    if (!PathIsTaken(aFileName)) {
        return aFileName;
    }
    const std::u16string ext = PathExtension(aFileName);
    const std::u16string stem = aFileName.substr(0, aFileName.size() - ext.size());
    for (int64_t n = 1;; ++n) {
        std::u16string candidate = stem + u"(" + IntToStr(n) + u")" + ext;
        if (!PathIsTaken(candidate)) {
            return candidate;
        }
    }
}

std::u16string TSystemUtils::ExcludeFontsFolder(const std::u16string& aFileName) {
    const std::u16string fonts = FontsFolderEx();
    if (!fonts.empty() && SameText(PathFolder(aFileName), WithTrailingSlash(fonts))) {
        return PathFileName(aFileName);
    }
    return aFileName;
}

std::u16string TSystemUtils::IncludeFontsFolder(const std::u16string& aValue) {
    const std::u16string trimmed = Trim(aValue);
    const std::u16string fonts = FontsFolderEx();
    if (!trimmed.empty() && trimmed[0] != u'/' && !fonts.empty()) {
        return TrimRight(WithTrailingSlash(fonts) + aValue);
    }
    return TrimRight(aValue);
}

bool TSystemUtils::IsFontsFolder(const std::u16string& aFolder) {
    const std::u16string fonts = FontsFolderEx();
    return !fonts.empty() && !aFolder.empty() &&
           SameText(WithTrailingSlash(aFolder), WithTrailingSlash(fonts));
}

std::u16string TSystemUtils::ExtractFileNameFromURL(std::u16string_view aURL) {
    const size_t slash = aURL.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? aURL : aURL.substr(slash + 1));
}

bool TSystemUtils::IncludesCtrlCommand(TShiftState aShift) {
    return aShift.Contains(TShiftStateItem::ssCtrl);
}

bool WaitForLaunchedChildren(uint32_t timeoutMs) {
    return ChildReaper().WaitAll(timeoutMs);
}

} // namespace qm
