#pragma once
// A lock file that one process of several running copies of the program holds while it owns a piece
// of work, with a note of who holds it.
//
// The lock is an exclusive flock on the open file, so it works between processes and ends with the
// process that holds it, however that ends. The holder writes one compact JSON object into the file:
// {"pid":<process id>,"owner":"<owner>","started_utc":"<local time with its UTC offset>"}.
//
// A lock is used through IProcessLock and shared with std::shared_ptr (it is freed, and so unlocked,
// when the last reference goes). Within a process an object belongs to one thread at a time; two
// objects on the same file exclude each other as two processes do.

#include <memory>
#include <string>

namespace qm {

class IProcessLock {
public:
    virtual ~IProcessLock() = default;
    // True when this object holds the lock, now or already; false when another holder has it or the
    // file cannot be opened.
    virtual bool TryLock() = 0;
    // Releases the lock and removes the file; nothing when not locked.
    virtual void Unlock() = 0;
    virtual bool IsLocked() const = 0;
    virtual std::u16string LockFilePath() const = 0;
};

class TFileProcessLock : public IProcessLock {
public:
    // Nothing is opened yet.
    TFileProcessLock(std::u16string ABaseFolder, std::u16string ALockName, std::u16string AOwnerName);
    // Unlocks.
    ~TFileProcessLock() override;
    TFileProcessLock(const TFileProcessLock&) = delete;
    TFileProcessLock& operator=(const TFileProcessLock&) = delete;

    static std::shared_ptr<IProcessLock> Create(std::u16string ABaseFolder, std::u16string ALockName,
                                                std::u16string AOwnerName);

    bool TryLock() override;
    void Unlock() override;
    bool IsLocked() const override { return FLocked; }
    std::u16string LockFilePath() const override;

private:
    std::u16string FBaseFolder;
    std::u16string FLockName;
    std::u16string FOwnerName;
    // The open lock file while locked, else -1.
    int FHandle = -1;
    bool FLocked = false;
};

} // namespace qm
