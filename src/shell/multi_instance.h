#pragma once
// Single-instance hand-over: a later start with arguments gives them to the primary instance and ends.
//
// Each running instance whose main window exists listens on a socket of its own in the user's runtime
// folder (shell/runtime_folder.h), named after the unique identifier and its process id. A starting
// instance connects to each of them: it asks whether the instance is primary (reply 2, else 1; a
// socket nobody answers within 2000 ms counts as 0), asks one to become primary when none is, and sends
// the target its parameters as a copy-data record (code 700000 and a block of zero-terminated UTF-16
// parameters ending in an empty one, at most 1 MiB). The primary hands the parameters, each preceded by
// TAB, to the command-line processing on its main thread, brings its window to the front and replies 1.
// Only processes of the same user are answered; a hand-over that gets no reply within 10 s fails, and
// the new instance starts normally.

#include "foundation/base_object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qm {

class TNamedMutex;

// The kinds of request between instances: the question, the request to become primary, copy data.
inline constexpr uint32_t kInstanceAskPrimary = 1;
inline constexpr uint32_t kInstanceBecomePrimary = 2;
inline constexpr uint32_t kInstanceCopyData = 74;
// The copy-data record's code for command-line arguments, and the largest block accepted.
inline constexpr uint64_t kCopyDataCommandLine = 700000;
inline constexpr uint32_t kMaxCopyDataSize = 1u << 20;
inline constexpr uint32_t kAskTimeoutMs = 2000;
inline constexpr uint32_t kCopyDataTimeoutMs = 10000;

class TOtherInstance {
public:
    TOtherInstance(std::string aSocketPath, bool aIsPrimary)
        : fSocketPath(std::move(aSocketPath)), fIsPrimary(aIsPrimary) {}
    const std::string& WindowHandle() const { return fSocketPath; }
    bool IsPrimary() const { return fIsPrimary; }

private:
    std::string fSocketPath;
    bool fIsPrimary;
};

class TOtherInstanceList : public std::vector<std::unique_ptr<TOtherInstance>> {
public:
    // The first primary entry, or none.
    TOtherInstance* GetPrimary() const;
};

class TMultiInstanceHandler : public TObjectEx {
    QM_CLASS(TMultiInstanceHandler, TObjectEx, .LogTagName = u"MultiInstanceHandler")
public:
    using TBringToFrontProc = std::function<void()>;

    // Creates the named mutex "Global\" + the identifier; primary when this process created it first.
    explicit TMultiInstanceHandler(std::u16string aUniqueId);
    // Stops answering and removes this instance's socket, then frees the mutex.
    ~TMultiInstanceHandler() override;

    bool PrimaryInstance() const { return fPrimaryInstance.load(); }
    // Hands the parameters (the program's own when none are given) to the primary instance; true when
    // it accepted them.
    bool SendArgsToPrimaryInstance();
    bool SendArgsToPrimaryInstance(const std::vector<std::u16string>& aParameters);
    // From now on this instance answers others; a hand-over it accepts ends in aBringToFront on the main
    // thread. False when the socket cannot be made.
    bool SetMainWindow(TBringToFrontProc aBringToFront);

    // The other instances that answer, in the order of their sockets' names.
    TOtherInstanceList FindOtherInstances() const;
    // This instance's socket (empty before SetMainWindow).
    const std::string& SocketPath() const { return fSocketPath; }

private:
    void Listen();
    void Answer(int aConnection);

    std::u16string fUniqueId;
    std::unique_ptr<TNamedMutex> fMutex;
    std::atomic<bool> fPrimaryInstance{false};
    TBringToFrontProc fBringToFront;
    std::string fSocketPath;
    int fListener = -1;
    int fStopPipe[2] = {-1, -1};
    std::thread fListenThread;
    std::atomic<bool> fListenDone{false};
};

// The argument block of the parameters: each one's UTF-16 code units and a zero, then one more zero.
// Empty parameters are left out (one would end the block).
std::vector<uint8_t> BuildArgumentBlock(const std::vector<std::u16string>& aParameters);
// The text of a block: every parameter preceded by TAB; never reads beyond the block.
std::u16string ArgumentBlockText(const std::vector<uint8_t>& aBlock);
// One request to the instance at the socket; the int32 reply, 0 when it fails or times out.
int32_t SendInstanceRequest(const std::string& aSocketPath, uint32_t aKind, uint32_t aTimeoutMs,
                            uint64_t aData = 0, const std::vector<uint8_t>& aBlock = {});

} // namespace qm
