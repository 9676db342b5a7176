#include "shell/thread_manager.h"

#include "foundation/initializer.h"
#include "rtl/strings.h"
#include "shell/runtime_folder.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qm {

// --- Thread manager ---------------------------------------------------------------------------------

int32_t TThreadManager::RegisterObject(const TObjectEx*, std::u16string_view) {
    return Instance().RegisterObject();
}

void ThreadManagerUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        TUnitInitializer::Register(&ThreadManagerUnitInitializer, 1);
        break;
    case TInitializerEvent::ieInitialize:
        break;
    case TInitializerEvent::ieFinalize:
        TThreadManager::FreeInstance();
        break;
    }
}

TThreadSynchronisationObject::TThreadSynchronisationObject(std::u16string aDebugName)
    : fDebugName(std::move(aDebugName)) {
    fDebugId = TThreadManager::RegisterObject(this, fDebugName);
}

// --- The handle -------------------------------------------------------------------------------------

class TMutexHandle {
public:
    // aHoldFile: the open lock file of a named mutex's holds, or -1.
    explicit TMutexHandle(int aHoldFile = -1, int aNameFile = -1)
        : fHoldFile(aHoldFile), fNameFile(aNameFile) {}
    TMutexHandle(const TMutexHandle&) = delete;
    TMutexHandle& operator=(const TMutexHandle&) = delete;
    ~TMutexHandle() {
        // Closing the files gives back whatever this process held of them.
        if (fHoldFile >= 0) {
            ::close(fHoldFile);
        }
        if (fNameFile >= 0) {
            ::close(fNameFile);
        }
    }

    // One more hold of the calling thread: at once when it owns the mutex, else after the owner (in this
    // process, then in others) has let go; with aTest only when that needs no waiting.
    bool Wait(bool aTest) {
        const std::thread::id me = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(fLock);
        if (fRecursion > 0 && fOwner == me) {
            ++fRecursion;
            return true;
        }
        while (fRecursion > 0 || fTaking) {
            if (aTest) {
                return false;
            }
            fFree.wait(lock);
        }
        if (fHoldFile >= 0) {
            // The file lock is taken outside the in-process lock, which stays reserved meanwhile.
            fTaking = true;
            lock.unlock();
            int result;
            do {
                result = ::flock(fHoldFile, aTest ? LOCK_EX | LOCK_NB : LOCK_EX);
            } while (result != 0 && errno == EINTR);
            lock.lock();
            fTaking = false;
            if (result != 0) {
                fFree.notify_all();
                return false;
            }
        }
        fOwner = me;
        fRecursion = 1;
        return true;
    }

    // Gives one hold of the owner back.
    void ReleaseOne() {
        std::lock_guard<std::mutex> lock(fLock);
        if (fRecursion == 0 || --fRecursion > 0) {
            return;
        }
        fOwner = {};
        if (fHoldFile >= 0) {
            ::flock(fHoldFile, LOCK_UN);
        }
        fFree.notify_all();
    }

private:
    std::mutex fLock;
    std::condition_variable fFree;
    std::thread::id fOwner;
    int32_t fRecursion = 0;
    bool fTaking = false;
    int fHoldFile;
    int fNameFile;
};

// --- TCustomMutex -----------------------------------------------------------------------------------

TCustomMutex::TCustomMutex(std::u16string aDebugName)
    : TCustomMutex(std::move(aDebugName), std::make_unique<TMutexHandle>()) {}

TCustomMutex::TCustomMutex(std::u16string aDebugName, std::unique_ptr<TMutexHandle> aHandle)
    : TThreadSynchronisationObject(std::move(aDebugName)), fHandle(std::move(aHandle)) {}

TCustomMutex::~TCustomMutex() {
    const int32_t holds = fLockCount.load();
    if (holds > 0) {
        LogError(u"Destroy: Mutex was not released! %d", {holds});
    }
}

void TCustomMutex::SetHandle(std::unique_ptr<TMutexHandle> aHandle) {
    fHandle = std::move(aHandle);
}

bool TCustomMutex::TryAcquire() {
    if (fHandle == nullptr || !fHandle->Wait(true)) {
        return false;
    }
    ++fLockCount;
    return true;
}

void TCustomMutex::Acquire() {
    if (fHandle == nullptr || !fHandle->Wait(false)) {
        RaiseError(u"Aquire: Failed to aquire mutex");
    }
    ++fLockCount;
}

void TCustomMutex::Release() {
    if (fHandle == nullptr || !fHandle->Wait(true)) {
        RaiseError(u"Release: Thread not owning the mutex is trying to release it!");
    }
    if (fLockCount.load() == 0) {
        fHandle->ReleaseOne();
        RaiseError(u"Release: Thread is trying to release an unlocked mutex!");
    }
    fHandle->ReleaseOne();
    --fLockCount;
    fHandle->ReleaseOne();
}

bool TCustomMutex::CallerAcquired() {
    if (!TryAcquire()) {
        return false;
    }
    const int32_t noted = fLockCount.load();
    Release();
    return noted > 1;
}

// --- TNamedMutex ------------------------------------------------------------------------------------

namespace {

int OpenMutexLockFile(const std::string& aPath, int aFlags) {
    int fd;
    do {
        fd = ::open(aPath.c_str(), aFlags | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int FlockMutexFile(int aFile, int aOperation) {
    int result;
    do {
        result = ::flock(aFile, aOperation);
    } while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

TNamedMutex::TNamedMutex(const std::u16string& aName, std::u16string aDebugName)
    : TCustomMutex(std::move(aDebugName), nullptr) {
    const std::string folder = ShellRuntimeFolder();
    if (folder.empty()) {
        // Like a creation failing for another reason than access: no handle, and first.
        return;
    }
    const std::string base = folder + "/" + RuntimeFileName(aName);
    int nameFile = OpenMutexLockFile(base + ".mutex", O_RDWR | O_CREAT);
    if (nameFile < 0 && errno == EACCES) {
        // Made by someone stricter: open the existing one to wait on it only.
        nameFile = OpenMutexLockFile(base + ".mutex", O_RDONLY);
        if (nameFile < 0) {
            RaiseError(u"Create: Failed to create mutex: %s", {Utf8ToUtf16(std::strerror(errno))});
        }
        FlockMutexFile(nameFile, LOCK_SH);
        fFirstInstance = false;
        SetHandle(std::make_unique<TMutexHandle>(OpenMutexLockFile(base + ".hold", O_RDONLY), nameFile));
        return;
    }
    int holdFile = nameFile >= 0 ? OpenMutexLockFile(base + ".hold", O_RDWR | O_CREAT) : -1;
    if (holdFile < 0 && nameFile >= 0 && errno == EACCES) {
        holdFile = OpenMutexLockFile(base + ".hold", O_RDONLY);
    }
    if (nameFile < 0 || holdFile < 0) {
        // Like a creation failing for another reason than access: no handle, and first.
        if (nameFile >= 0) {
            ::close(nameFile);
        }
        return;
    }
    // The creators take turns, so that nobody finds the name free between another's exclusive test and
    // its shared hold.
    const int guardFile = OpenMutexLockFile(base + ".guard", O_RDWR | O_CREAT);
    if (guardFile >= 0) {
        FlockMutexFile(guardFile, LOCK_EX);
    }
    fFirstInstance = FlockMutexFile(nameFile, LOCK_EX | LOCK_NB) == 0;
    FlockMutexFile(nameFile, LOCK_SH);
    if (guardFile >= 0) {
        ::close(guardFile);
    }
    SetHandle(std::make_unique<TMutexHandle>(holdFile, nameFile));
}

} // namespace qm
