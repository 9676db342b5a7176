/*
 * Turns awake and sleep requests into Inhibit and UnInhibit calls on D-Bus. The installed hook
 * queues each request to the application object's thread, where the session inhibitor decides from
 * its cookie and flags whether a call is due. The backend sends it, and the reply comes back
 * through InhibitReplied, which keeps the cookie or returns it. The flags need no lock because
 * requests and replies run on the main thread.
 */
#include "ui/shell/qt_system_awake.h"

#include "platform/system_awake.h"
#include "ui/shell/main_thread_check.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <utility>

namespace qm {

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// It is a QObject so that it can own the pending call watchers and serve as the context of their
// connections.
class TDBusScreenSaverBackend : public QObject, public IScreenSaverInhibitBackend {
public:
    explicit TDBusScreenSaverBackend(const QDBusConnection& aConnection) : fConnection(aConnection) {}

    bool Available() override { return fConnection.isConnected(); }

    void Inhibit(std::function<void(std::optional<uint32_t>)> aReply) override {
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                           kScreenSaverInterface, QStringLiteral("Inhibit"));
        call << QStringLiteral("Quillmoor") << QStringLiteral("Long document work is running");
        // The watcher is this backend's child: a reply after the backend went reaches no one.
        auto* watcher = new QDBusPendingCallWatcher(fConnection.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [reply = std::move(aReply)](QDBusPendingCallWatcher* aWatcher) {
                    // The watcher is still emitting its signal here, so it may only be deleted
                    // once control is back in the event loop.
                    aWatcher->deleteLater();
                    try {
                        // A reply whose type is not the expected unsigned integer counts as an
                        // error too, and so as no cookie.
                        const QDBusPendingReply<uint32_t> answer = *aWatcher;
                        reply(answer.isError() ? std::nullopt : std::optional<uint32_t>(answer.value()));
                    } catch (...) {
                        // Nothing of the reply may leave the event loop; the system may then sleep.
                    }
                });
    }

    void UnInhibit(uint32_t aCookie) override {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("UnInhibit"));
        call << aCookie;
        (void)fConnection.send(call);
    }

private:
    QDBusConnection fConnection;
};

// Null before installation and after removal; the queued requests test for that. Touch it on the
// main thread only.
std::unique_ptr<TScreenSaverInhibitor>& SessionInhibitor() {
    static std::unique_ptr<TScreenSaverInhibitor> inhibitor;
    return inhibitor;
}

} // namespace

std::unique_ptr<IScreenSaverInhibitBackend> CreateDBusScreenSaverBackend(const QDBusConnection& aConnection) {
    return std::make_unique<TDBusScreenSaverBackend>(aConnection);
}

TScreenSaverInhibitor::TScreenSaverInhibitor(std::unique_ptr<IScreenSaverInhibitBackend> aBackend)
    : fBackend(std::move(aBackend)) {}

TScreenSaverInhibitor::~TScreenSaverInhibitor() {
    if (fCookie && fBackend) {
        fBackend->UnInhibit(*fCookie);
    }
}

void TScreenSaverInhibitor::Request(bool aAwake) {
    // Recorded before any return, because a pending reply is judged by the latest wish. Awake then
    // sleep before the reply: the second request finds no cookie and sends nothing, and
    // InhibitReplied gives the cookie back. Awake once more before the reply: the cookie is kept,
    // with no second Inhibit.
    fWanted = aAwake;
    if (!fBackend || !fBackend->Available()) {
        return;
    }
    if (aAwake) {
        if (fCookie || fInhibitPending || fRefused) {
            return;
        }
        // Set before the call, so a backend that replies from within Inhibit finds the flag to
        // clear.
        fInhibitPending = true;
        // The reply may come when the inhibitor is gone; the QPointer is null then and the reply
        // is dropped.
        QPointer<TScreenSaverInhibitor> self(this);
        fBackend->Inhibit([self](std::optional<uint32_t> aCookie) {
            if (self) {
                self->InhibitReplied(aCookie);
            }
        });
        return;
    }
    if (fCookie) {
        const uint32_t cookie = *fCookie;
        // Forgotten before the call, so the destructor cannot release the same cookie twice.
        fCookie.reset();
        fBackend->UnInhibit(cookie);
    }
}

void TScreenSaverInhibitor::InhibitReplied(std::optional<uint32_t> aCookie) {
    fInhibitPending = false;
    if (!aCookie) {
        // Holds for the life of this inhibitor; one made by a later installation asks afresh.
        fRefused = true;
        return;
    }
    if (fWanted) {
        fCookie = aCookie;
    } else {
        // Asked to sleep again while the cookie was on its way.
        fBackend->UnInhibit(*aCookie);
    }
}

// With this object as the context, Qt discards requests still queued when it is destroyed. The
// caller must make sure it is alive during the call itself.
void TScreenSaverInhibitor::Post(bool aAwake) {
    QMetaObject::invokeMethod(
        this,
        [this, aAwake] {
            try {
                Request(aAwake);
            } catch (...) {
                // Keeping awake is a courtesy; a failure of it never reaches the event loop.
            }
        },
        Qt::QueuedConnection);
}

void InstallQtSystemAwakeHook() {
    AssertMainThread();
    std::unique_ptr<TScreenSaverInhibitor>& inhibitor = SessionInhibitor();
    // A repeated installation keeps the existing inhibitor, and with it a cookie already held.
    if (!inhibitor) {
        inhibitor = std::make_unique<TScreenSaverInhibitor>(
            CreateDBusScreenSaverBackend(QDBusConnection::sessionBus()));
    }
    // The request travels through the application object, which outlives every worker: the inhibitor
    // itself may go (RemoveQtSystemAwakeHook) while a worker is still inside the hook.
    SetSystemAwakeHook([](bool aAwake) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [aAwake] {
                try {
                    // Looked up when the request runs, not when it is queued: one that was queued
                    // before the removal finds null and does nothing.
                    if (const std::unique_ptr<TScreenSaverInhibitor>& session = SessionInhibitor()) {
                        session->Request(aAwake);
                    }
                } catch (...) {
                    // Keeping awake is a courtesy; a failure of it never reaches the event loop.
                }
            },
            Qt::QueuedConnection);
    });
}

void RemoveQtSystemAwakeHook() {
    // The hook goes first, so that new requests stop before the inhibitor is destroyed and
    // releases its cookie.
    SetSystemAwakeHook({});
    SessionInhibitor().reset();
}

} // namespace qm
