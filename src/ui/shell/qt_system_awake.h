#pragma once
// Keeping the desktop session from going idle while long document work runs: the freedesktop idle
// inhibitor, org.freedesktop.ScreenSaver's Inhibit and UnInhibit on the session bus, behind the core's
// system-awake hook.
//
// Workers ask from their own threads at every delivered progress report; the requests are carried to
// the main thread, where one inhibitor holds at most one cookie: a request to stay awake sends Inhibit
// only when no cookie is held or asked for, a request to sleep again sends UnInhibit for the cookie held.
// Every call is asynchronous. Without a session bus nothing is sent; a session that refuses Inhibit (no
// screen saver service) is not asked again.

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;

namespace qm {

// The calls the inhibitor makes. Replies come on the main thread's event loop.
class IScreenSaverInhibitBackend {
public:
    virtual ~IScreenSaverInhibitBackend() = default;
    // False when there is no session to ask: nothing is ever sent then.
    virtual bool Available() = 0;
    // Sends Inhibit; aReply gets the cookie, or nothing when the call failed. It is not called when the
    // backend goes before the reply comes.
    virtual void Inhibit(std::function<void(std::optional<uint32_t> aCookie)> aReply) = 0;
    // Sends UnInhibit without waiting for a reply.
    virtual void UnInhibit(uint32_t aCookie) = 0;
};

// The backend on a D-Bus connection (the session bus, or a test's own).
std::unique_ptr<IScreenSaverInhibitBackend> CreateDBusScreenSaverBackend(const QDBusConnection& aConnection);

class TScreenSaverInhibitor : public QObject {
public:
    explicit TScreenSaverInhibitor(std::unique_ptr<IScreenSaverInhibitBackend> aBackend);
    // Releases a cookie held.
    ~TScreenSaverInhibitor() override;

    // On the main thread.
    void Request(bool aAwake);
    // From any thread: the request runs on the main thread's event loop, in the order posted.
    void Post(bool aAwake);

    bool CookieHeld() const { return fCookie.has_value(); }

private:
    void InhibitReplied(std::optional<uint32_t> aCookie);

    std::unique_ptr<IScreenSaverInhibitBackend> fBackend;
    std::optional<uint32_t> fCookie;
    bool fInhibitPending = false;
    bool fWanted = false;
    // The session refused Inhibit once: it has no idle inhibitor to ask.
    bool fRefused = false;
};

// Installs the system-awake hook on the session bus's inhibitor (made here, on the main thread, once a
// QApplication exists); Remove puts the headless default back and releases a cookie held.
void InstallQtSystemAwakeHook();
void RemoveQtSystemAwakeHook();

} // namespace qm
