// The idle inhibitor behind the system-awake hook: at most one cookie, Inhibit only when none is held
// or asked for, UnInhibit for the one held, nothing without a session; and the same on a real bus of the
// test's own, with a stand-in screen saver service.

#include "ui/shell/qt_system_awake.h"

#include "ui/dialogs/progress_thread.h"
#include "ui/shell/qt_test_application.h"

#include "platform/system_awake.h"
#include "rtl/threading.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Records the calls; the test answers each Inhibit when it likes.
struct TInhibitLog {
    bool Available = true;
    int Inhibits = 0;
    std::vector<uint32_t> UnInhibits;
    // Replies are kept in the order asked and stay here after being called, so an index stays
    // valid and the size equals the number of Inhibit calls so far.
    std::vector<std::function<void(std::optional<uint32_t>)>> PendingReplies;
};

// The inhibitor takes this backend by unique_ptr, so tests cannot read it afterwards. The counts
// therefore live in a log held by reference, which has to outlive the inhibitor.
class TFakeInhibitBackend : public IScreenSaverInhibitBackend {
public:
    explicit TFakeInhibitBackend(TInhibitLog& aLog) : fLog(aLog) {}
    bool Available() override { return fLog.Available; }
    // Storing the reply without calling it leaves the inhibitor in the state between asking and
    // holding, where a second Inhibit or a lost release would show.
    void Inhibit(std::function<void(std::optional<uint32_t>)> aReply) override {
        ++fLog.Inhibits;
        fLog.PendingReplies.push_back(std::move(aReply));
    }
    void UnInhibit(uint32_t aCookie) override { fLog.UnInhibits.push_back(aCookie); }

private:
    TInhibitLog& fLog;
};

TEST(QtSystemAwake, TheInhibitorHoldsAtMostOneCookie) {
    qm::testing::TestApplication();
    // Steps: 'T' stay awake, 'F' may sleep, 'R' the session answers the oldest Inhibit with the next
    // cookie (from 7 on), 'X' it refuses it, 'D' the inhibitor goes.
    struct Case {
        const char* Name;
        bool Available;
        const char* Steps;
        int Inhibits;
        std::vector<uint32_t> UnInhibits;
    };
    // Traced for "TTFRD": the first T asks, the second T must not ask again, F finds no cookie to
    // give back, and R then delivers 7 although nobody wants it any longer, so 7 has to be
    // released. In "TFTRD" the second T must make do with the Inhibit already on its way. Each
    // string ends in D, so a release made by the destructor counts too.
    const std::vector<Case> cases = {
        {"many requests, one cookie, released", true, "TTTRTTTFD", 1, {7}},
        {"sleep asked for before the cookie came", true, "TTFRD", 1, {7}},
        {"awake again while the cookie is on its way", true, "TFTRD", 1, {7}},
        {"a second run gets a second cookie", true, "TRFTRFD", 2, {7, 8}},
        {"only sleep asked for", true, "FFD", 0, {}},
        {"the inhibitor goes holding its cookie", true, "TRD", 1, {7}},
        {"a session that refuses is not asked again", true, "TXTTFD", 1, {}},
        {"no session", false, "TTFTD", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the inhibitor, so it is destroyed after it even when an assertion leaves
        // the test early.
        TInhibitLog log;
        log.Available = c.Available;
        auto inhibitor = std::make_unique<TScreenSaverInhibitor>(std::make_unique<TFakeInhibitBackend>(log));
        uint32_t nextCookie = 7;
        // Index of the oldest reply not yet given.
        size_t answered = 0;
        for (const char* step = c.Steps; *step != 0; ++step) {
            switch (*step) {
            case 'T':
                inhibitor->Request(true);
                break;
            case 'F':
                inhibitor->Request(false);
                break;
            case 'R':
            case 'X':
                // A step string that answers more often than Inhibit was called fails here instead
                // of indexing past the end.
                ASSERT_LT(answered, log.PendingReplies.size());
                // The conditional evaluates nextCookie++ for R alone, so a refusal uses up no
                // cookie number.
                log.PendingReplies[answered++](*step == 'R' ? std::optional<uint32_t>(nextCookie++)
                                                            : std::nullopt);
                break;
            case 'D':
                inhibitor.reset();
                break;
            }
        }
        EXPECT_EQ(log.Inhibits, c.Inhibits);
        EXPECT_EQ(log.UnInhibits, c.UnInhibits);
    }
}

// A reply that comes after the inhibitor went reaches nothing.
TEST(QtSystemAwake, ALateReplyReachesNoFreedInhibitor) {
    qm::testing::TestApplication();
    TInhibitLog log;
    auto inhibitor = std::make_unique<TScreenSaverInhibitor>(std::make_unique<TFakeInhibitBackend>(log));
    inhibitor->Request(true);
    // The stored reply outlives the inhibitor that made it. Calling it below must not touch the
    // destroyed object, and cookie 7 leads to no UnInhibit.
    inhibitor.reset();
    ASSERT_EQ(log.PendingReplies.size(), 1u);
    log.PendingReplies[0](7u);
    EXPECT_TRUE(log.UnInhibits.empty());
}

class TAwakeTestThread : public TProgressThreadEx {
public:
    explicit TAwakeTestThread(int aReports) : TProgressThreadEx(u"TAwakeTestThread"), fReports(aReports) {}
    // Stopping belongs in this destructor: by the time the base destructor runs, fReports and the
    // DoWork override are already gone.
    ~TAwakeTestThread() override { StopThread(); }

protected:
    void DoWork() override {
        for (int i = 0; i < fReports; ++i) {
            ReportProgress(u"Working", i, true);
        }
    }

private:
    int fReports;
};

// A worker's many delivered reports, posted from its own thread, make one Inhibit; its end one UnInhibit.
TEST(QtSystemAwake, AWorkerWithManyReportsInhibitsOnceAndReleasesOnce) {
    qm::testing::TestApplication();
    TInhibitLog log;
    TScreenSaverInhibitor inhibitor(std::make_unique<TFakeInhibitBackend>(log));
    // The hook holds a reference to the local inhibitor, so it has to be cleared before this test
    // returns. It goes through Post, not Request, because the reports come from the worker's
    // thread.
    SetSystemAwakeHook([&inhibitor](bool aAwake) { inhibitor.Post(aAwake); });
    {
        TAwakeTestThread thread(50);
        thread.Start();
        // The main thread keeps serving its queue while the worker runs, so the delivered reports
        // can be handled here.
        while (!thread.Finished()) {
            TMainThreadQueue::CheckSynchronize(10);
        }
        thread.WaitFor();
        // Posted requests reach the inhibitor through Qt's event loop, so the loop has to run
        // before the log is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(log.Inhibits, 1);
        ASSERT_EQ(log.PendingReplies.size(), 1u);
        // The session answers after the worker has finished, yet the cookie is then held: the
        // release is expected when the thread object goes at the end of this block.
        log.PendingReplies[0](41u);
        EXPECT_TRUE(inhibitor.CookieHeld());
    }
    // Handles the release posted while the block closed; the hook may be cleared after that.
    QCoreApplication::processEvents();
    SetSystemAwakeHook({});
    EXPECT_EQ(log.Inhibits, 1);
    EXPECT_EQ(log.UnInhibits, (std::vector<uint32_t>{41}));
    EXPECT_FALSE(inhibitor.CookieHeld());
}

TEST(QtSystemAwake, WithoutASessionBusNothingIsSent) {
    qm::testing::TestApplication();
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/qm-bus"), QStringLiteral("qm-none"));
    ASSERT_FALSE(nowhere.isConnected());
    TScreenSaverInhibitor inhibitor(CreateDBusScreenSaverBackend(nowhere));
    inhibitor.Request(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(inhibitor.CookieHeld());
    inhibitor.Request(false);
    // Qt keeps a named connection in its registry until it is disconnected by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("qm-none"));
}

// The screen saver's two methods on the test's own bus, counted.
class TScreenSaverStandIn : public QDBusVirtualObject {
public:
    int Inhibits = 0;
    std::vector<uint32_t> UnInhibits;
    QString Application;

    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt that the message was handled; false leaves an unknown interface or
    // member to Qt's own error handling.
    bool handleMessage(const QDBusMessage& aMessage, const QDBusConnection& aConnection) override {
        if (aMessage.interface() != QStringLiteral("org.freedesktop.ScreenSaver")) {
            return false;
        }
        if (aMessage.member() == QStringLiteral("Inhibit")) {
            ++Inhibits;
            Application = aMessage.arguments().value(0).toString();
            // Inhibits was just incremented, so the first cookie is 1001 and a repeated Inhibit
            // would get 1002. The explicit uint32_t matters, since the plain sum is an int and
            // would travel as a signed argument.
            aConnection.send(aMessage.createReply(QVariant::fromValue<uint32_t>(1000 + Inhibits)));
            return true;
        }
        if (aMessage.member() == QStringLiteral("UnInhibit")) {
            UnInhibits.push_back(aMessage.arguments().value(0).toUInt());
            return true;
        }
        return false;
    }
};

TEST(QtSystemAwake, OnARealBusTheScreenSaverSeesOneInhibitAndOneUnInhibit) {
    qm::testing::TestApplication();
    QProcess daemon;
    // With --nofork the daemon stays the process that QProcess started, so kill() below reaches
    // it. With --print-address it writes its address to standard output, where the test reads it.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon (scripts/install-deps.sh) did not start";
    ASSERT_TRUE(daemon.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    {
        // Service and client are separate named connections in one process, so the calls really
        // cross the bus.
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("qm-service"));
        ASSERT_TRUE(service.isConnected());
        TScreenSaverStandIn standIn;
        // The object is in place before the service name is claimed, so a caller that finds the
        // name also finds the object.
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &standIn));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("qm-client"));
        ASSERT_TRUE(client.isConnected());
        {
            TScreenSaverInhibitor inhibitor(CreateDBusScreenSaverBackend(client));
            // No event loop runs between these requests, so the later ones have to rely on the
            // first Inhibit while its reply is outstanding.
            for (int i = 0; i < 20; ++i) {
                inhibitor.Request(true);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return inhibitor.CookieHeld(); }, 10000));
            inhibitor.Request(true);
            inhibitor.Request(false);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !standIn.UnInhibits.empty(); }, 10000));
            inhibitor.Request(false);
        }
        // The inhibitor is gone by now. This pause gives a surplus call time to arrive and spoil
        // the counts below.
        QTest::qWait(50);
        EXPECT_EQ(standIn.Inhibits, 1);
        EXPECT_EQ(standIn.UnInhibits, (std::vector<uint32_t>{1001}));
        EXPECT_EQ(standIn.Application, QStringLiteral("Quillmoor"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("qm-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("qm-service"));
    daemon.kill();
    daemon.waitForFinished(10000);
}

} // namespace
} // namespace QM_UNITY_ID
