#include "foundation/process_lock_file.h"
#include "rtl/files.h"

#include "platform/build_stamp.h"
#include "rtl/datetime.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// A holder that unlocks removes the file; an opener that got the old file retries on the new one.
constexpr int kLockOpenAttempts = 16;

// A JSON string: quote and backslash escaped, every code unit outside U+0020..U+007F as \u.
std::u16string JsonStringLiteral(std::u16string_view text) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string result = u"\"";
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            result += u'\\';
            result += c;
        } else if (c < 0x20 || c > 0x7F) {
            result += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                result += kHex[(c >> shift) & 15];
            }
        } else {
            result += c;
        }
    }
    result += u'"';
    return result;
}

// The local time of the clock with its offset from UTC ("Z" when there is none).
std::u16string LockStartedTimeText() {
    const TDateTime utc = ClockNowUTC();
    const TDateTime local = UniversalToLocal(utc);
    uint16_t year, month, day, hour, minute, second, msec;
    DecodeDateTime(local, year, month, day, hour, minute, second, msec);
    std::u16string text =
        Format(u"%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3d", {year, month, day, hour, minute, second, msec});
    const int64_t offsetMinutes = (MilliSecondsBetween(local, utc) + 30000) / 60000;
    if (offsetMinutes == 0) {
        return text + u"Z";
    }
    text += local > utc ? u'+' : u'-';
    return text + Format(u"%.02d:%.02d", {offsetMinutes / 60, offsetMinutes % 60});
}

bool SameFileIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void WriteLockNote(int fd, const std::string& bytes) {
    if (::ftruncate(fd, 0) != 0) {
        return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

} // namespace

TFileProcessLock::TFileProcessLock(std::u16string ABaseFolder, std::u16string ALockName,
                                   std::u16string AOwnerName)
    : FBaseFolder(std::move(ABaseFolder)), FLockName(std::move(ALockName)),
      FOwnerName(std::move(AOwnerName)) {}

TFileProcessLock::~TFileProcessLock() {
    Unlock();
}

std::shared_ptr<IProcessLock> TFileProcessLock::Create(std::u16string ABaseFolder, std::u16string ALockName,
                                                       std::u16string AOwnerName) {
    return std::make_shared<TFileProcessLock>(std::move(ABaseFolder), std::move(ALockName),
                                              std::move(AOwnerName));
}

std::u16string TFileProcessLock::LockFilePath() const {
    if (FBaseFolder.empty() || FBaseFolder.back() == u'/') {
        return FBaseFolder + FLockName;
    }
    return FBaseFolder + u'/' + FLockName;
}

bool TFileProcessLock::TryLock() {
    if (FLocked) {
        return true;
    }
    ForceDirectoriesNative(NativePath(FBaseFolder));
    const std::string path = NativePath(LockFilePath());
    for (int attempt = 0; attempt < kLockOpenAttempts; ++attempt) {
        // Never truncated at opening: the file may be another holder's until the lock is ours. A link
        // planted under the name is refused rather than followed.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(fd);
            return false;
        }
        // The holder before us may have removed the file between our open and our lock: then the lock
        // is on a file nobody else will open, and the name must be opened again.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 ||
            !SameFileIdentity(opened, named)) {
            ::close(fd);
            continue;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            return false;
        }
        const std::u16string note = u"{\"pid\":" + IntToStr(::getpid()) + u",\"owner\":" +
                                    JsonStringLiteral(FOwnerName) + u",\"started_utc\":" +
                                    JsonStringLiteral(LockStartedTimeText()) + u"}";
        WriteLockNote(fd, Utf16ToUtf8(note));
        FHandle = fd;
        FLocked = true;
        return true;
    }
    return false;
}

void TFileProcessLock::Unlock() {
    if (!FLocked) {
        return;
    }
    // Removed while still locked, so that the file removed is never a later holder's.
    const std::string path = NativePath(LockFilePath());
    struct stat opened {};
    struct stat named {};
    if (::fstat(FHandle, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        SameFileIdentity(opened, named)) {
        ::unlink(path.c_str());
    }
    ::close(FHandle);
    FHandle = -1;
    FLocked = false;
}

} // namespace qm
