#include "foundation/exception_handler.h"

#include "foundation/byte_sizes.h"
#include "foundation/debug_logging.h"
#include "foundation/system_utils.h"
#include "foundation/thread_registry.h"
#include "platform/build_stamp.h"
#include "platform/shell_services.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"
#include "rtl/threading.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

constexpr int32_t kMaxErrorReportsPerRun = 10;
constexpr int32_t kMaxErrorReportAgeDays = 100;
constexpr size_t kMaxErrorTextLength = 1024;
constexpr size_t kCrashSignalStackSize = 128 * 1024;
constexpr int kMaxCallStackFrames = 64;
constexpr std::u16string_view kReportDateFormat = u"yyyy-mm-dd hh:nn:ss";
constexpr std::u16string_view kReportFileTimeFormat = u"yyyymmdd hhnnss zzz";
constexpr std::u16string_view kReportStampFormat = u"yyyy-mm-dd hh:nn:ss:zzz";
constexpr const char* kCallStackLinePrefix = "GetCallStackMadExcept:";
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

uint32_t CurrentSystemThreadId() {
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

// The process-wide state. Never destroyed: reports may be requested while static objects are torn
// down at exit.
struct TExceptionHandlerState {
    std::recursive_mutex fLock;
    TDateTime fStartDate = 0;
    TDateTime fBuildDate = 0;
    std::atomic<int32_t> fErrorCount{0};
    TInfoObjectList fInformation;
    TDBLockItemObjectList fLocks;
    TTrackItemObjectList fTracks;
    std::terminate_handler fSavedTerminate = nullptr;
    bool fHooksInstalled = false;
    std::mutex fPendingLock;
    std::u16string fPendingMessage;
    std::atomic<int32_t> fOpenDialogs{0};
    std::atomic<bool> fNoErrorMessages{false};
    std::vector<std::u16string> fParams;

    // The program file does not change while it runs: its digest is taken once.
    const std::u16string& ModuleHash() {
        std::call_once(fModuleHashOnce, [this] { fModuleHash = TSystemUtils::ModuleHash(); });
        return fModuleHash;
    }
    std::once_flag fModuleHashOnce;
    std::u16string fModuleHash;
};

std::vector<std::u16string> ReadCommandLineParams() {
    std::vector<std::u16string> params;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    bool first = true;
    while (std::getline(in, arg, '\0')) {
        if (!first) {
            params.push_back(Utf8ToUtf16(arg));
        }
        first = false;
    }
    return params;
}

TDateTime TakeBuildDate() {
    // Whole seconds, and local time as the start date is.
    return UnixToDateTime(DateTimeToUnix(TSystemUtils::LinkerTimestamp(), true), false);
}

TExceptionHandlerState& ExceptionHandlerState() {
    static TExceptionHandlerState* const state = [] {
        auto* s = new TExceptionHandlerState();
        s->fStartDate = ClockNow();
        s->fBuildDate = TakeBuildDate();
        s->fSavedTerminate = std::get_terminate();
        s->fParams = ReadCommandLineParams();
        return s;
    }();
    return *state;
}

bool ErrorReportsAllowed(const TExceptionHandlerState& s) {
    return s.fStartDate <= IncDay(s.fBuildDate, kMaxErrorReportAgeDays);
}

// ---------------------------------------------------------------------------------------------------
// The texts of a report, one function per group of lines.

std::u16string ReportHomeFolder() {
    const char* home = std::getenv("HOME");
    return Utf8ToUtf16(home != nullptr && *home != 0 ? home : "/");
}

void AddReportDiskLines(TStringList& lines) {
    uint64_t total = 0;
    uint64_t available = 0;
    struct statvfs fs {};
    if (::statvfs(Utf16ToUtf8(ReportHomeFolder()).c_str(), &fs) == 0) {
        total = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
        available = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    }
    lines.Add(u"- Computer and Operating System -");
    lines.Add(u"Total Disk C : " + FormatByteSize(total));
    lines.Add(u"Free Disk C  : " + FormatByteSize(available));
}

int64_t SystemUpTimeSeconds() {
    std::ifstream in("/proc/uptime");
    double seconds = 0;
    if (!(in >> seconds) || seconds < 0) {
        return 0;
    }
    return static_cast<int64_t>(seconds);
}

std::u16string UpTimeReportLine(int64_t seconds) {
    return u"Up Time      : " + IntToStr(seconds) + u" seconds";
}

// The language line and the monitors (lines after the system's up time) up to the build date.
void AddReportSystemAndApplicationLines(TStringList& lines, TExceptionHandlerState& s) {
    const char* lang = std::getenv("LANG");
    lines.Add(u"Language     : " + ((lang != nullptr && *lang != 0) ? Utf8ToUtf16(lang) : u"-"));
    std::vector<TMonitorInfo> monitors;
    try {
        monitors = GetMonitors();
    } catch (...) {
        monitors.clear();
    }
    lines.Add(u"Monitors     : " + IntToStr(static_cast<int64_t>(monitors.size())));
    for (const TMonitorInfo& m : monitors) {
        lines.Add(u"Monitor " + IntToStr(m.MonitorNum) + (m.Primary ? u" [Primary]" : u""));
        lines.Add(u"- PixelsPerInch " + IntToStr(m.PixelsPerInch));
    }
    lines.Add(u"");
    lines.Add(u"- Application -");
    const std::u16string name = TSystemUtils::AppName();
    lines.Add(u"Name         : " + (name.empty() ? u"-" : name) + u" (64-bit)");
    const std::u16string version = TSystemUtils::AppVersion();
    lines.Add(u"Version      : " + (version.empty() ? u"-" : version));
    lines.Add(u"Path         : " + TSystemUtils::AppFileName());
    lines.Add(u"Module Path  : " + TSystemUtils::ModuleFileName());
    lines.Add(u"Hash         : " + s.ModuleHash());
    if (!s.fParams.empty()) {
        lines.Add(u"ParamCount   : " + IntToStr(static_cast<int64_t>(s.fParams.size())));
        lines.Add(u"Param 1      : " + s.fParams.front());
    }
    lines.Add(u"Build date   : " + FormatDateTime(kReportDateFormat, s.fBuildDate));
}

TApplicationState CurrentApplicationState() {
    try {
        return GetApplicationState();
    } catch (...) {
        return TApplicationState::asNone;
    }
}

void AddReportStateLines(TStringList& lines, const TExceptionHandlerState& s) {
    switch (CurrentApplicationState()) {
    case TApplicationState::asRunning:
        lines.Add(u"State        : Running");
        break;
    case TApplicationState::asTerminating:
        lines.Add(u"State        : Terminated");
        break;
    case TApplicationState::asNone:
        lines.Add(u"State        : -");
        break;
    }
    lines.Add(u"Start Date   : " + FormatDateTime(kReportDateFormat, s.fStartDate));
}

void AddReportFormLines(TStringList& lines) {
    // A failure inside this item skips the rest of it.
    try {
        TActiveFormInfo form;
        if (!GetActiveFormInfo(form)) {
            return;
        }
        lines.Add(u"Form         : " + form.FormClassName + u" (" + form.FormName + u")");
        if (!form.Destroying) {
            lines.Add(u"Monitor      : " + IntToStr(form.MonitorNum));
        }
        if (form.HasControl) {
            lines.Add(u"Control      : " + form.ControlClassName + u" (" + form.ControlName + u")");
        }
    } catch (...) {
    }
}

bool IsDebuggerAttached() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
        }
    }
    return false;
}

std::u16string CurrentThreadReportLine() {
    const TThreadObject* thread = TThreadList::GetCurrentThreadObject();
    if (thread == nullptr) {
        return {};
    }
    return u"Thread       : " + thread->ThreadName + u" " + IntToHex(thread->ThreadId, 8);
}

std::u16string InformationReportLine(const TInfoObject& info) {
    std::u16string line =
        info.fName + u": " + info.fValue + u" (" + FormatDateTime(kReportDateFormat, info.fCreated);
    if (info.fCounter >= 2) {
        line +=
            u" - [" + UIntToStr(info.fCounter) + u"] - " + FormatDateTime(kReportDateFormat, info.fModified);
    }
    return line + u")";
}

// From the empty line before the threads to the end of the report.
void AddReportTailLines(TStringList& lines, const TExceptionHandlerState& s) {
    lines.Add(u"");
    lines.Add(u"- Threads -");
    TThreadList::Output(lines);
    lines.Add(u"");
    lines.Add(u"- Info -");
    for (int32_t i = 0; i < s.fInformation.Count(); ++i) {
        lines.Add(InformationReportLine(*s.fInformation[i]));
    }
    if (!s.fLocks.IsEmpty()) {
        lines.Add(u"");
        lines.Add(u"- DBLock Items -");
        for (int32_t i = s.fLocks.Count() - 1; i >= 0; --i) {
            const TDBLockItem& item = *s.fLocks[i];
            lines.Add(IntToHex(item.fThreadId, 8) + u" : " + item.fName + u" (" + item.CreatedToString() +
                      u")" + (item.fFullAccess ? u" W - " : u" R - ") +
                      (item.fMarkedForDeletion ? u" [Marked For Deletion] since " + item.DeletedToString()
                                               : std::u16string(u" [Active]")));
        }
    }
    if (!s.fTracks.IsEmpty()) {
        lines.Add(u"");
        lines.Add(u"- Track Items -");
        for (int32_t i = 0; i < s.fTracks.Count(); ++i) {
            const TTrackItem& item = *s.fTracks[i];
            std::u16string line =
                IntToHex(item.fThreadId, 8) + u" : " + item.fName + u" (" + item.CreatedToString() + u")";
            if (item.fMarkedForFailed) {
                line += u" [Marked For Failed!!!] since " + item.TouchedToString();
            } else if (item.fMarkedForDeletion) {
                line += u" [Marked For Deletion] since " + item.TouchedToString();
            } else {
                line += u" [Active]";
            }
            line += item.fIsInLock ? u" [InLock]" : u" [OutsideLock]";
            lines.Add(line);
        }
    }
}

std::u16string CallStackReportText() {
    try {
        void* frames[kMaxCallStackFrames];
        const int count = ::backtrace(frames, kMaxCallStackFrames);
        char** symbols = count > 0 ? ::backtrace_symbols(frames, count) : nullptr;
        if (symbols == nullptr) {
            return u"*Failed*";
        }
        std::u16string text;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                text += u"\r\n";
            }
            text += Utf8ToUtf16(symbols[i]);
        }
        std::free(symbols);
        return text;
    } catch (...) {
        return u"*Failed*";
    }
}

std::string ReportLinesToUtf8(const TStringList& lines) {
    std::string out;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        out += Utf16ToUtf8(lines[i]);
        out += "\r\n";
    }
    return out;
}

bool WriteAllToReport(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SleepMilliseconds(long ms) {
    timespec ts{0, ms * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Creates the report file, never overwriting one: while the name is taken, the time is taken again. A
// clock that gives the same time again (a stopped test clock) makes the name unique with a counter.
int CreateErrorReportFile(const std::u16string& folder, const std::u16string& baseName) {
    std::u16string previous;
    int sameNameTries = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::u16string name = folder + baseName + u" " + FormatDateTime(kReportFileTimeFormat, ClockNow());
        if (name == previous) {
            ++sameNameTries;
            if (sameNameTries < 5) {
                SleepMilliseconds(1);
                continue;
            }
            name += u" " + IntToStr(attempt);
        } else {
            previous = name;
        }
        const std::string path = Utf16ToUtf8(name + u".error");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// The fatal-signal road. Everything the handler reads is rendered beforehand into one of two snapshot
// slots; the handler reads the published slot with plain loads and writes with open/write alone.

struct TCrashSnapshot {
    std::string fFolder;   // the error folder, ending in "/"
    std::string fBaseName; // the folder, the valid application name and a blank
    std::string fDisks;    // the first three lines, each with its CR LF
    std::string fAppHead;  // from the language line to the start date
    std::string fForm;
    std::string fTail;
    bool fAppRunning = false;
    bool fReportsAllowed = false;
    int64_t fStartUnix = 0; // the start date in seconds since 1970 (UTC)
    long fUtcOffset = 0;    // local time minus UTC, in seconds
};

TCrashSnapshot gCrashSnapshotSlots[2];
std::atomic<int> gCrashSnapshotPublished{-1};
std::atomic_flag gCrashReportGuard = ATOMIC_FLAG_INIT;
std::atomic<bool> gCrashReportDone{false};

// The calling thread's registry line, rendered when the thread got its signal stack.
thread_local char tExhThreadLine[192];
thread_local bool tExhHasAltStack = false;

struct TCrashSignalStackHolder {
    void* fStack = nullptr;
    ~TCrashSignalStackHolder() {
        if (fStack != nullptr) {
            stack_t disable{};
            disable.ss_flags = SS_DISABLE;
            ::sigaltstack(&disable, nullptr);
            std::free(fStack);
        }
    }
};
thread_local TCrashSignalStackHolder tExhAltStack;

void CaptureCurrentThreadLine() {
    try {
        const std::string line = Utf16ToUtf8(CurrentThreadReportLine());
        const size_t n = std::min(line.size(), sizeof(tExhThreadLine) - 1);
        std::memcpy(tExhThreadLine, line.data(), n);
        tExhThreadLine[n] = 0;
    } catch (...) {
        tExhThreadLine[0] = 0;
    }
}

// Called with the state's lock held.
void RenderCrashSnapshot(TExceptionHandlerState& s) {
    if (gCrashReportGuard.test()) {
        return; // a handler is reading
    }
    const int slot = gCrashSnapshotPublished.load() == 0 ? 1 : 0;
    TCrashSnapshot& snap = gCrashSnapshotSlots[slot];
    const std::u16string folder = TSystemUtils::ErrorFolder();
    const std::u16string appName = TSystemUtils::AppName();
    snap.fFolder = Utf16ToUtf8(folder);
    snap.fBaseName =
        Utf16ToUtf8(folder + TSystemUtils::GetValidFileName(appName.empty() ? u"Report" : appName) + u" ");
    TStringList lines;
    AddReportDiskLines(lines);
    snap.fDisks = ReportLinesToUtf8(lines);
    lines.Clear();
    AddReportSystemAndApplicationLines(lines, s);
    AddReportStateLines(lines, s);
    snap.fAppHead = ReportLinesToUtf8(lines);
    lines.Clear();
    AddReportFormLines(lines);
    snap.fForm = ReportLinesToUtf8(lines);
    lines.Clear();
    AddReportTailLines(lines, s);
    snap.fTail = ReportLinesToUtf8(lines);
    snap.fAppRunning = CurrentApplicationState() == TApplicationState::asRunning;
    snap.fReportsAllowed = ErrorReportsAllowed(s);
    snap.fStartUnix = DateTimeToUnix(s.fStartDate, false);
    const time_t now = ::time(nullptr);
    struct tm local {};
    snap.fUtcOffset = ::localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
    gCrashSnapshotPublished.store(slot);
}

// Only the fatal-signal handler reads the snapshot, and InstallHooks renders it when it installs that
// handler. Before that, rendering on every information change would only cost time: the first
// rendering digests the whole program file for the "Hash" line, which belongs at start-up (or in an
// actual report), not inside the first font import of a process without hooks.
void RefreshSnapshotAfterInfoChange(TExceptionHandlerState& s) {
    if (!s.fHooksInstalled) {
        return;
    }
    CaptureCurrentThreadLine();
    RenderCrashSnapshot(s);
}

// A fixed buffer that the signal handler formats into without allocating.
struct TSignalSafeText {
    char fData[1024];
    size_t fLength = 0;

    void Add(const char* text) {
        while (*text != 0 && fLength < sizeof(fData)) {
            fData[fLength++] = *text++;
        }
    }
    void AddChar(char c) {
        if (fLength < sizeof(fData)) {
            fData[fLength++] = c;
        }
    }
    void AddDec(uint64_t value, int minDigits = 1) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 24);
        for (int i = n; i < minDigits; ++i) {
            AddChar('0');
        }
        while (n > 0) {
            AddChar(digits[--n]);
        }
    }
    void AddHex(uint64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            AddChar("0123456789ABCDEF"[(value >> (i * 4)) & 0xF]);
        }
    }
    void AddLine(const char* text) {
        Add(text);
        Add("\r\n");
    }
    void Flush(int fd) {
        WriteAllToReport(fd, fData, fLength);
        fLength = 0;
    }
};

struct TCivilTime {
    int64_t fYear;
    unsigned fMonth, fDay, fHour, fMinute, fSecond, fMilli;
};

// Seconds since 1970 to a calendar date, without the C library's time zone machinery.
TCivilTime CivilTimeFromUnix(int64_t seconds, unsigned milli) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return {year,
            month,
            day,
            static_cast<unsigned>(rest / 3600),
            static_cast<unsigned>(rest % 3600 / 60),
            static_cast<unsigned>(rest % 60),
            milli};
}

void AddCivilDateText(TSignalSafeText& t, const TCivilTime& c) {
    t.AddDec(static_cast<uint64_t>(c.fYear), 4);
    t.AddChar('-');
    t.AddDec(c.fMonth, 2);
    t.AddChar('-');
    t.AddDec(c.fDay, 2);
    t.AddChar(' ');
    t.AddDec(c.fHour, 2);
    t.AddChar(':');
    t.AddDec(c.fMinute, 2);
    t.AddChar(':');
    t.AddDec(c.fSecond, 2);
}

const char* FatalSignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (aborted)";
    default:
        return "unknown";
    }
}

int64_t SignalSafeReadUpTime() {
    const int fd = ::open("/proc/uptime", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof(buf));
    ::close(fd);
    int64_t seconds = 0;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) {
        seconds = seconds * 10 + (buf[i] - '0');
    }
    return seconds;
}

bool SignalSafeDebuggerAttached() {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof(buf) - 1);
    ::close(fd);
    if (n <= 0) {
        return false;
    }
    buf[n] = 0;
    const char* p = std::strstr(buf, "TracerPid:");
    if (p == nullptr) {
        return false;
    }
    p += 10;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return *p != '0' && *p >= '1' && *p <= '9';
}

void SignalSafeMakeFolders(const std::string& folder) {
    char path[4096];
    const size_t n = folder.size();
    if (n == 0 || n >= sizeof(path)) {
        return;
    }
    std::memcpy(path, folder.data(), n);
    path[n] = 0;
    for (size_t i = 1; i < n; ++i) {
        if (path[i] == '/') {
            path[i] = 0;
            ::mkdir(path, 0755);
            path[i] = '/';
        }
    }
    ::mkdir(path, 0755);
}

int SignalSafeCreateReportFile(const TCrashSnapshot& snap) {
    char path[4200];
    if (snap.fBaseName.size() + 40 > sizeof(path)) {
        return -1;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const TCivilTime c =
            CivilTimeFromUnix(now.tv_sec + snap.fUtcOffset, static_cast<unsigned>(now.tv_nsec / 1000000));
        TSignalSafeText t;
        t.AddDec(static_cast<uint64_t>(c.fYear), 4);
        t.AddDec(c.fMonth, 2);
        t.AddDec(c.fDay, 2);
        t.AddChar(' ');
        t.AddDec(c.fHour, 2);
        t.AddDec(c.fMinute, 2);
        t.AddDec(c.fSecond, 2);
        t.AddChar(' ');
        t.AddDec(c.fMilli, 3);
        t.Add(".error");
        std::memcpy(path, snap.fBaseName.data(), snap.fBaseName.size());
        std::memcpy(path + snap.fBaseName.size(), t.fData, t.fLength);
        path[snap.fBaseName.size() + t.fLength] = 0;
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
        SleepMilliseconds(1);
    }
    return -1;
}

// The call stack, one frame a line: backtrace_symbols_fd writes a frame per call through a pipe, so that
// each line can be ended with CR LF.
size_t SignalSafeCallStack(void* const* frames, int count, char* out, size_t capacity) {
    int fds[2];
    size_t length = 0;
    if (::pipe(fds) != 0) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        ::backtrace_symbols_fd(frames + i, 1, fds[1]);
        char line[1024];
        const ssize_t n = ::read(fds[0], line, sizeof(line));
        if (n <= 0) {
            break;
        }
        size_t used = static_cast<size_t>(n);
        while (used > 0 && (line[used - 1] == '\n' || line[used - 1] == '\r')) {
            --used;
        }
        if (length + used + 2 > capacity) {
            break;
        }
        std::memcpy(out + length, line, used);
        length += used;
        out[length++] = '\r';
        out[length++] = '\n';
    }
    ::close(fds[0]);
    ::close(fds[1]);
    return length;
}

void SignalSafeWriteReport(int sig, const siginfo_t* info, int32_t count, const TCrashSnapshot& snap) {
    void* frames[kMaxCallStackFrames];
    const int frameCount = ::backtrace(frames, kMaxCallStackFrames);
    SignalSafeMakeFolders(snap.fFolder);
    const int fd = SignalSafeCreateReportFile(snap);
    if (fd < 0) {
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    TSignalSafeText t;
    t.Add("\xEF\xBB\xBF");
    t.Flush(fd);
    WriteAllToReport(fd, snap.fDisks.data(), snap.fDisks.size());
    t.Add("Up Time      : ");
    t.AddDec(static_cast<uint64_t>(SignalSafeReadUpTime()));
    t.AddLine(" seconds");
    t.Flush(fd);
    WriteAllToReport(fd, snap.fAppHead.data(), snap.fAppHead.size());
    t.Add("Up Time      : ");
    t.AddDec(static_cast<uint64_t>(now.tv_sec > snap.fStartUnix ? now.tv_sec - snap.fStartUnix : 0));
    t.AddLine(" seconds");
    t.Flush(fd);
    WriteAllToReport(fd, snap.fForm.data(), snap.fForm.size());
    if (SignalSafeDebuggerAttached()) {
        t.AddLine("Debugger     : True");
    }
    t.AddLine("");
    t.AddLine("- Error -");
    t.Add("Date         : ");
    AddCivilDateText(t, CivilTimeFromUnix(now.tv_sec + snap.fUtcOffset, 0));
    t.AddLine("");
    // A signal sent by a process (raise, kill) carries no fault address.
    const uint64_t address =
        info != nullptr && info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    t.Add("Address      : ");
    t.AddHex(address, 16);
    t.AddLine("");
    t.Add("Source       : ");
    t.AddDec(static_cast<uint64_t>(TReportSource::rsStoreException));
    t.AddLine("");
    if (tExhThreadLine[0] != 0) {
        t.AddLine(tExhThreadLine);
    }
    t.Add("Error Count  : ");
    t.AddDec(static_cast<uint64_t>(count));
    t.AddLine("");
    t.AddLine("");
    t.AddLine("- Message -");
    t.Add("Fatal signal ");
    t.AddLine(FatalSignalName(sig));
    t.AddLine("");
    t.Flush(fd);
    static char stackText[16384];
    const size_t stackLength =
        frameCount > 0 ? SignalSafeCallStack(frames, frameCount, stackText, sizeof(stackText)) : 0;
    if (stackLength > 0) {
        t.AddLine("Additional Call Stack Information:");
        t.AddLine(kCallStackLinePrefix);
        t.Flush(fd);
        WriteAllToReport(fd, stackText, stackLength);
    }
    WriteAllToReport(fd, snap.fTail.data(), snap.fTail.size());
    ::close(fd);
}

void FatalSignalHandler(int sig, siginfo_t* info, void* context) {
    (void)context;
    const int savedErrno = errno;
    if (gCrashReportGuard.test_and_set()) {
        // Another thread is writing its report: give it time to finish before the process ends.
        for (int i = 0; i < 2000 && !gCrashReportDone.load(); ++i) {
            SleepMilliseconds(1);
        }
    } else {
        const int slot = gCrashSnapshotPublished.load();
        if (slot >= 0) {
            const TCrashSnapshot& snap = gCrashSnapshotSlots[slot];
            if (snap.fReportsAllowed && snap.fAppRunning) {
                const int32_t count = ExceptionHandlerState().fErrorCount.fetch_add(1) + 1;
                if (count <= kMaxErrorReportsPerRun) {
                    SignalSafeWriteReport(sig, info, count, snap);
                }
            }
        }
        gCrashReportDone.store(true);
    }
    errno = savedErrno;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void InstallFatalSignalHandlers() {
    struct sigaction action {};
    action.sa_sigaction = &FatalSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals) {
        ::sigaction(sig, &action, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------
// The C++ roads.

std::u16string DemangledExceptionTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::u16string name = Utf8ToUtf16(status == 0 && demangled != nullptr ? demangled : type.name());
    std::free(demangled);
    return name;
}

std::u16string ExceptionClassNameOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return Utf8ToUtf16(own->ClassName());
    }
    return DemangledExceptionTypeName(typeid(e));
}

std::u16string ExceptionMessageOf(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return own->Message();
    }
    return Utf8ToUtf16(e.what());
}

// The text of the exception in flight: its class and message.
std::u16string UncaughtExceptionText() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return {};
    }
    std::u16string text;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        text = ExceptionClassNameOf(e) + u": " + ExceptionMessageOf(e);
    } catch (...) {
        text = u"Unknown exception";
    }
    if (text.size() > kMaxErrorTextLength) {
        text.resize(kMaxErrorTextLength);
        if (IsHighSurrogate(text.back())) {
            text.pop_back();
        }
    }
    return text;
}

[[noreturn]] void HandleUncaughtException() {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::set_terminate(s.fSavedTerminate);
    try {
        const std::u16string text = UncaughtExceptionText();
        TExceptionHandler::WriteErrorReport(TReportSource::rsUncaughtException,
                                            text.empty() ? u"Error without message." : text);
    } catch (const std::exception& e) {
        TExceptionHandler::WriteErrorReport(TReportSource::rsReportFailure,
                                            u"Severe error: " + Utf8ToUtf16(e.what()));
    } catch (...) {
        TExceptionHandler::WriteErrorReport(TReportSource::rsReportFailure, u"Severe error: ");
    }
    ::_exit(1);
}

void ReportLogFatal(std::u16string_view text) {
    TExceptionHandler::StoreException(text);
}

std::atomic<TApplicationExceptionEvent> gApplicationOnException{nullptr};

void ShowPendingErrorMessage() {
    TExceptionHandlerState& s = ExceptionHandlerState();
    if (CurrentApplicationState() == TApplicationState::asTerminating) {
        return;
    }
    std::u16string text;
    {
        std::lock_guard<std::mutex> guard(s.fPendingLock);
        text = s.fPendingMessage;
    }
    if (s.fOpenDialogs.fetch_add(1) + 1 == 1) {
        try {
            ShowMessageDialog(text, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
        } catch (...) {
            s.fOpenDialogs.fetch_sub(1);
            throw;
        }
    }
    s.fOpenDialogs.fetch_sub(1);
}

TInfoObject* FindInformationValue(TExceptionHandlerState& s, std::u16string_view name) {
    for (int32_t i = 0; i < s.fInformation.Count(); ++i) {
        if (s.fInformation[i]->fName == name) {
            return s.fInformation[i];
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

TInfoObject::TInfoObject(std::u16string aName, std::u16string aValue)
    : fName(std::move(aName)), fValue(std::move(aValue)) {
    fCreated = ClockNow();
    fModified = fCreated;
    fCounter = 1;
}

void TInfoObject::SetValue(std::u16string aValue) {
    fValue = std::move(aValue);
    fModified = ClockNow();
    ++fCounter;
}

TDBLockItem::TDBLockItem(std::u16string aName, uint32_t aThreadId, bool aFullAccess)
    : fName(std::move(aName)), fThreadId(aThreadId), fCreated(ClockNow()), fFullAccess(aFullAccess) {}

bool TDBLockItem::CanBeDeleted() const {
    return fMarkedForDeletion && ClockNow() > fDeleteAfter;
}
std::u16string TDBLockItem::CreatedToString() const {
    return FormatDateTime(kReportStampFormat, fCreated);
}
std::u16string TDBLockItem::DeletedToString() const {
    return FormatDateTime(kReportStampFormat, fDeleted);
}

void TDBLockItem::MarkForDeletion() {
    fDeleted = ClockNow();
    fMarkedForDeletion = true;
    fDeleteAfter = IncMilliSecond(fDeleted, 1000);
}

TTrackItem::TTrackItem(std::u16string aName, uint32_t aThreadId)
    : fName(std::move(aName)), fThreadId(aThreadId), fCreated(ClockNow()) {
    fTouched = fCreated;
}

void TTrackItem::AddLockInfo(std::u16string_view aInfo) {
    fName = std::u16string(aInfo) + u" --<> " + fName;
}

void TTrackItem::MarkFailed() {
    fTouched = ClockNow();
    fMarkedForFailed = true;
}

void TTrackItem::MarkForDeletion() {
    fTouched = ClockNow();
    fMarkedForDeletion = true;
    fDeleteAfter = IncMilliSecond(fTouched, fIsInLock ? 50 : 200);
}

bool TTrackItem::CanBeDeleted() const {
    return fMarkedForDeletion && ClockNow() > fDeleteAfter;
}
std::u16string TTrackItem::CreatedToString() const {
    return FormatDateTime(kReportStampFormat, fCreated);
}
std::u16string TTrackItem::TouchedToString() const {
    return FormatDateTime(kReportStampFormat, fTouched);
}

TApplicationExceptionEvent GetApplicationOnException() {
    return gApplicationOnException.load();
}
void SetApplicationOnException(TApplicationExceptionEvent event) {
    gApplicationOnException.store(event);
}

// ---------------------------------------------------------------------------------------------------

void TExceptionHandler::StoreException(std::u16string_view aMessage) {
    WriteErrorReport(TReportSource::rsStoreException, aMessage);
}

void TExceptionHandler::StoreFrozenException(std::u16string_view aMessage) {
    WriteErrorReport(TReportSource::rsFrozenException, aMessage);
}

void TExceptionHandler::StoreInfo(std::u16string_view aName, std::u16string_view aValue) {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    if (TInfoObject* info = FindInformationValue(s, aName)) {
        info->SetValue(std::u16string(aValue));
    } else {
        s.fInformation.Add(std::make_unique<TInfoObject>(std::u16string(aName), std::u16string(aValue)));
    }
    RefreshSnapshotAfterInfoChange(s);
}

void TExceptionHandler::StoreInfoAlways(std::u16string_view aName, std::u16string_view aValue) {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    s.fInformation.Add(std::make_unique<TInfoObject>(std::u16string(aName), std::u16string(aValue)));
    RefreshSnapshotAfterInfoChange(s);
}

void TExceptionHandler::ExportInfo(std::u16string& aBuilder) {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    aBuilder += u"Info:\r\n";
    for (int32_t i = 0; i < s.fInformation.Count(); ++i) {
        aBuilder += InformationReportLine(*s.fInformation[i]) + u"\r\n";
    }
}

void TExceptionHandler::ShowError(std::u16string_view aMessage, uint32_t aThreadId) {
    // The main thread's id is the process id.
    if (aThreadId == static_cast<uint32_t>(::getpid())) {
        ShowMessageInThread(aMessage);
    }
}

void TExceptionHandler::ShowMessageInThread(std::u16string_view aText) {
    TExceptionHandlerState& s = ExceptionHandlerState();
    if (s.fNoErrorMessages.load()) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(s.fPendingLock);
        s.fPendingMessage = aText;
    }
    try {
        TMainThreadQueue::Queue(&ShowPendingErrorMessage);
    } catch (...) {
        // Without a main thread there is nobody to show it.
    }
}

void TExceptionHandler::SetNoErrorMessages(bool aValue) {
    ExceptionHandlerState().fNoErrorMessages.store(aValue);
}

int32_t TExceptionHandler::OpenDialogCount() {
    return ExceptionHandlerState().fOpenDialogs.load();
}

void TExceptionHandler::ReInit() {
    InstallHooks();
}

void TExceptionHandler::CheckCorrectExceptionHandlers() {
    if (GetApplicationOnException() != &TExceptionHandler::HandleApplicationException) {
        throw Exception(u"Application.OnException is not set correclty for our ExceptionHandler!");
    }
}

void TExceptionHandler::BeginDBLock(std::u16string_view aName, bool aFullAccess) {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    s.fLocks.Add(std::make_unique<TDBLockItem>(std::u16string(aName), CurrentSystemThreadId(), aFullAccess));
}

bool TExceptionHandler::EndDBLock(std::u16string_view aName) {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    const uint32_t self = CurrentSystemThreadId();
    bool marked = false;
    for (int32_t i = s.fLocks.Count() - 1; i >= 0; --i) {
        TDBLockItem& item = *s.fLocks[i];
        if (!marked && item.fThreadId == self && !item.fMarkedForDeletion) {
            if (item.fName == aName) {
                item.MarkForDeletion();
                marked = true;
            }
        } else if (item.CanBeDeleted()) {
            s.fLocks.Delete(i);
        }
    }
    return marked;
}

void TExceptionHandler::HandleApplicationException(const void* aSender, const std::exception& e) {
    (void)aSender;
    WriteErrorReport(TReportSource::rsApplicationException, u"Exception " + ExceptionClassNameOf(e) +
                                                                u"\r\n" + ExceptionMessageOf(e) +
                                                                u" at address " + IntToHex(0, 8));
    try {
        ShowMessageDialog(ExceptionMessageOf(e), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    } catch (...) {
    }
}

void TExceptionHandler::WriteErrorReport(TReportSource aSource, std::u16string_view aMessage) {
    try {
        TExceptionHandlerState& s = ExceptionHandlerState();
        std::lock_guard<std::recursive_mutex> guard(s.fLock);
        if (!ErrorReportsAllowed(s)) {
            return;
        }
        const int32_t count = s.fErrorCount.fetch_add(1) + 1;
        if (count > kMaxErrorReportsPerRun) {
            return;
        }
        const std::u16string callStack = u"GetCallStackMadExcept:\r\n" + CallStackReportText();

        TStringList lines;
        AddReportDiskLines(lines);
        lines.Add(UpTimeReportLine(SystemUpTimeSeconds()));
        AddReportSystemAndApplicationLines(lines, s);
        AddReportStateLines(lines, s);
        lines.Add(UpTimeReportLine(SecondsBetween(ClockNow(), s.fStartDate)));
        AddReportFormLines(lines);
        if (IsDebuggerAttached()) {
            lines.Add(u"Debugger     : True");
        }
        lines.Add(u"");
        lines.Add(u"- Error -");
        lines.Add(u"Date         : " + FormatDateTime(kReportDateFormat, ClockNow()));
        lines.Add(u"Address      : " + IntToHex(0, 16));
        lines.Add(u"Source       : " + IntToStr(static_cast<int32_t>(aSource)));
        const std::u16string threadLine = CurrentThreadReportLine();
        if (!threadLine.empty()) {
            lines.Add(threadLine);
        }
        lines.Add(u"Error Count  : " + IntToStr(count));
        lines.Add(u"");
        lines.Add(u"- Message -");
        lines.Add(aMessage);
        lines.Add(u"");
        if (callStack.size() > 64) {
            lines.Add(u"Additional Call Stack Information:");
            lines.Add(callStack);
        }
        AddReportTailLines(lines, s);

        const std::u16string folder = TSystemUtils::ErrorFolder();
        if (folder.empty()) {
            return;
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(Utf16ToUtf8(folder)), ec);
        const std::u16string appName = TSystemUtils::AppName();
        const int fd = CreateErrorReportFile(
            folder, TSystemUtils::GetValidFileName(appName.empty() ? u"Report" : appName));
        if (fd < 0) {
            return;
        }
        const std::string text = "\xEF\xBB\xBF" + ReportLinesToUtf8(lines);
        WriteAllToReport(fd, text.data(), text.size());
        ::close(fd);
    } catch (...) {
        // A failure loses this report only.
    }
}

void TExceptionHandler::InstallHooks() {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    // Loads the unwinder now: the first backtrace allocates, which a signal handler must not.
    void* warmUp[2];
    ::backtrace(warmUp, 2);
    InstallCrashSignalStack();
    InstallFatalSignalHandlers();
    if (std::get_terminate() != &HandleUncaughtException) {
        s.fSavedTerminate = std::get_terminate();
        std::set_terminate(&HandleUncaughtException);
    }
    SetLogFatalHandler(&ReportLogFatal);
    SetApplicationOnException(&TExceptionHandler::HandleApplicationException);
    s.fHooksInstalled = true;
    RenderCrashSnapshot(s);
}

void TExceptionHandler::EnsureThreadSignalStack() noexcept {
    if (tExhHasAltStack) {
        return;
    }
    // A sanitizer's runtime may have given the thread a smaller stack of its own: this one replaces it,
    // since the report writer needs more room than a sanitizer's handler.
    void* stack = std::malloc(kCrashSignalStackSize);
    if (stack == nullptr) {
        return;
    }
    stack_t alt{};
    alt.ss_sp = stack;
    alt.ss_size = kCrashSignalStackSize;
    if (::sigaltstack(&alt, nullptr) == 0) {
        tExhAltStack.fStack = stack;
        tExhHasAltStack = true;
    } else {
        std::free(stack);
    }
}

void TExceptionHandler::InstallCrashSignalStack() {
    EnsureThreadSignalStack();
    CaptureCurrentThreadLine();
}

void TExceptionHandler::RefreshCrashSnapshot() {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    CaptureCurrentThreadLine();
    RenderCrashSnapshot(s);
}

TDateTime TExceptionHandler::StartDate() {
    return ExceptionHandlerState().fStartDate;
}
TDateTime TExceptionHandler::BuildDate() {
    return ExceptionHandlerState().fBuildDate;
}
int32_t TExceptionHandler::ErrorCount() {
    return ExceptionHandlerState().fErrorCount.load();
}

void TExceptionHandler::ResetRun() {
    TExceptionHandlerState& s = ExceptionHandlerState();
    std::lock_guard<std::recursive_mutex> guard(s.fLock);
    s.fStartDate = ClockNow();
    s.fErrorCount.store(0);
    s.fInformation.Clear();
    s.fLocks.Clear();
    s.fTracks.Clear();
    if (s.fHooksInstalled) {
        RenderCrashSnapshot(s);
    }
}

} // namespace qm
