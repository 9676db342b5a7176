/*
 * Checks the logging chain from the collector down to the packets sent over a Unix socket. The
 * collector numbers tags and passes fatal texts to a replaceable handler; the log client queues
 * messages for its own thread; the pipe client sends one packet and returns the text of the reply.
 * LogViewerStub plays the receiving side on a thread of its own, so a test must call Serve before
 * sending and Join before it looks at Request.
 */
#include "foundation/debug_logging.h"
#include "foundation/log_pipe_client.h"
#include "foundation/log_pipe_packets.h"
#include "rtl/strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// A handler receives nothing but the text, so what it records has to live in shared storage.
// LogFatalHandlerScope empties the list at the start of each use.
std::vector<std::u16string>& LogFatalTexts() {
    static std::vector<std::u16string> texts;
    return texts;
}

void LogRecordFatal(std::u16string_view text) {
    LogFatalTexts().emplace_back(text);
}

void LogRaisingFatal(std::u16string_view) {
    throw Exception(u"handler failed");
}

// Installs a fatal handler for one test and puts the previous one back.
struct LogFatalHandlerScope {
    explicit LogFatalHandlerScope(TLogFatalHandler handler) : Previous(SetLogFatalHandler(handler)) {
        LogFatalTexts().clear();
    }
    ~LogFatalHandlerScope() { SetLogFatalHandler(Previous); }
    TLogFatalHandler Previous;
};

uint32_t LogLE32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A reply packet with the given text and length field.
std::vector<uint8_t> LogReplyBytes(std::u16string_view text, uint32_t length) {
    // The header stays zero except for the length at offset 26, lowest byte first. The length is
    // written as given and may disagree with the text, which the reply tests rely on.
    std::vector<uint8_t> bytes(NamedPipeHeaderSize, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[26 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

// A one-shot log viewer on a socket in a temporary folder.
class LogViewerStub {
public:
    LogViewerStub() {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/qm_logpipe_XXXXXX";
        Folder = ::mkdtemp(pattern);
        Path = Folder + "/Zt_LogServer_1";
        fListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed structure supplies the NUL after the copied path. The path is short, 37
        // characters, and so fits sun_path.
        std::memcpy(address.sun_path, Path.data(), Path.size());
        // Listening starts in the constructor, so a client can connect even before the server
        // thread reaches accept. Failure is reported through Ready, which the test has to check.
        Ready = ::bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                ::listen(fListener, 1) == 0;
    }
    ~LogViewerStub() {
        // The thread still uses the listener and this object, so it must end before either goes
        // away. The socket file is removed before its folder, since rmdir needs an empty one.
        Join();
        ::close(fListener);
        ::unlink(Path.c_str());
        ::rmdir(Folder.c_str());
    }
    void Join() {
        // A second call does nothing, so the destructor can join again after a test already has.
        if (fServer.joinable()) {
            fServer.join();
        }
    }
    // Accepts one connection, reads one request and answers with the reply.
    void Serve(std::vector<uint8_t> reply) {
        // The reply is copied into the thread, while the stub itself is captured by pointer and
        // must stay in place until Join.
        fServer = std::thread([this, reply] {
            pollfd ready{fListener, POLLIN, 0};
            // The wait is limited to five seconds, so that Join returns even if no client
            // connects.
            if (::poll(&ready, 1, 5000) != 1) {
                return;
            }
            const int client = ::accept(fListener, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            std::vector<uint8_t> buffer(sizeof(TNamedPipePacket));
            size_t got = 0;
            while (got < buffer.size()) {
                const ssize_t n = ::recv(client, buffer.data() + got, buffer.size() - got, 0);
                if (n <= 0) {
                    break;
                }
                got += static_cast<size_t>(n);
                // The first four bytes hold the size of the whole packet, so they must have
                // arrived before they are compared. Stopping at that size matters because the
                // client may keep the connection open while it waits for the reply, and waiting
                // for the end of the stream would then block both sides.
                if (got >= 4 && got >= LogLE32(buffer, 0)) {
                    break;
                }
            }
            Request.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        });
    }

    std::string Folder;
    std::string Path;
    bool Ready = false;
    std::vector<uint8_t> Request;

private:
    int fListener = -1;
    std::thread fServer;
};

} // namespace

TEST(LogCollector, TagNamesGetStableNumbersIgnoringLetterCase) {
    const int32_t first = TLogCollector::RegLogTag(u"Default");
    // The collector is shared by the whole process and other code may have registered tags before,
    // so only the lower bound is checked and not an exact number.
    EXPECT_GE(first, TLogClient::FirstRegisteredTag);
    EXPECT_EQ(TLogCollector::RegLogTag(u"Default"), first);
    EXPECT_EQ(TLogCollector::RegLogTag(u"default"), first);
    const int32_t next = TLogCollector::RegLogTag(u"LogTestNewTagName");
    EXPECT_NE(next, first);
    EXPECT_EQ(TLogCollector::RegLogTag(u"logtestnewtagname"), next);
}

TEST(LogClient, NumbersNamesFrom1000InOrderOfFirstRegistration) {
    TLogClient client;
    EXPECT_TRUE(client.Active());
    // This client is new and has its own table, so exact numbers can be expected. The repeated
    // name in capitals uses up no number: "Third" gets 1002.
    EXPECT_EQ(client.LogRegTag(u"Default"), 1000);
    EXPECT_EQ(client.LogRegTag(u"TThreadEx"), 1001);
    EXPECT_EQ(client.LogRegTag(u"DEFAULT"), 1000);
    EXPECT_EQ(client.LogRegTag(u"Third"), 1002);
}

TEST(LogClient, ItsThreadDropsQueuedMessagesWithoutAConnectionIdentifier) {
    TLogClient client;
    auto message = std::make_unique<TNamedPipeObject>();
    message->LogMessage = u"hello";
    client.QueueMessage(std::move(message));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The queue is emptied on the client's own thread, so the test polls for up to five seconds
    // instead of checking at once.
    while (client.QueuedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.QueuedCount(), 0);
    EXPECT_EQ(client.LogSignature(), 0u);
    EXPECT_TRUE(client.IsRunning());
    client.SetActive(false);
    EXPECT_FALSE(client.Active());
}

TEST(LogCollector, InactiveOperationsHaveNoEffect) {
    // An earlier test may already have created the client, so the state is compared with the one
    // found here, not with a fixed value.
    const bool hadClient = TLogCollector::HasInstance();
    TLogCollector::LogError(u"x");
    // The argument doesn't match %d. No exception may come out of the call.
    TLogCollector::LogError(u"%d", {u"not formatted"});
    TLogCollector::LogWarning(u"x");
    TLogCollector::StaticClass().LogWarning(u"%s", {1});
    TLogCollector::StaticClass().LogError(u"x");
    TLogCollector::LogString(u"x");
    TLogCollector::WatchValue(u"n", 3.5);
    TLogCollector::CleanUp();
    EXPECT_EQ(TLogCollector::HasInstance(), hadClient);
}

TEST(LogCollector, LogFatalHandsTheTextToTheFatalHandler) {
    LogFatalHandlerScope scope(&LogRecordFatal);
    TLogCollector::LogFatal(u"Disk on fire");
    TLogCollector::LogFatal(u"Glyph %s: %d", {u"a", 3});
    TLogCollector::StaticClass().LogFatal(u"through the class");
    TLogCollector::StaticClass().LogFatal(u"%d", {u"bad"});
    // Other classes' hooks do nothing.
    TObjectEx::StaticClass().LogFatal(u"dropped");
    // Four calls went to the collector and one to TObjectEx, whose text must not arrive.
    ASSERT_EQ(LogFatalTexts().size(), 4u);
    EXPECT_EQ(LogFatalTexts()[0], u"Disk on fire");
    EXPECT_EQ(LogFatalTexts()[1], u"Glyph a: 3");
    EXPECT_EQ(LogFatalTexts()[2], u"through the class");
    // The bad argument must not lose the message: the recorded text still contains the format
    // string.
    EXPECT_NE(LogFatalTexts()[3].find(u"%d"), std::u16string::npos);
}

TEST(LogCollector, LogFatalNeverRaisesAndDefaultsToStderr) {
    {
        LogFatalHandlerScope scope(&LogRaisingFatal);
        EXPECT_NO_THROW(TLogCollector::LogFatal(u"x"));
    }
    // Without a handler the text goes to stderr as UTF-8 with a newline, so é comes out as the
    // bytes C3 A9.
    LogFatalHandlerScope scope(nullptr);
    ::testing::internal::CaptureStderr();
    TLogCollector::LogFatal(u"fatal \u00e9");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fatal \xc3\xa9\n");
}

TEST(NamedPipePacket, LongTextIsCutTo8096UnitsAndFillsTheWholePacket) {
    TNamedPipeObject message;
    message.ConnectID = 0x01020304;
    message.ThreadID = 77;
    message.Time = -2;
    message.MessageType = TMessageType::mtAlert;
    message.Tag = 1001;
    message.LogMessage.assign(9000, u'\u20AC');
    auto packet = std::make_unique<TNamedPipePacket>();
    FillNamedPipePacket(message, *packet);
    // Filling the packet also shortens the message object itself. The size is the 30-byte header
    // plus two bytes per unit: 30 + 2 * 8096 = 16222.
    EXPECT_EQ(message.LogMessage.size(), 8096u);
    EXPECT_EQ(uint32_t(packet->length), 8096u);
    EXPECT_EQ(uint32_t(packet->size), 16222u);

    const std::vector<uint8_t> bytes = NamedPipePacketBytes(*packet);
    ASSERT_EQ(bytes.size(), 16222u);
    EXPECT_EQ(LogLE32(bytes, 0), 16222u);
    EXPECT_EQ(LogLE32(bytes, 4), 0x01020304u);
    EXPECT_EQ(LogLE32(bytes, 8), 77u);
    // The time is a signed 64-bit value over bytes 12 to 19, so -2 gives FE FF FF FF and then four
    // FF bytes.
    EXPECT_EQ(LogLE32(bytes, 12), 0xFFFFFFFEu);
    EXPECT_EQ(LogLE32(bytes, 16), 0xFFFFFFFFu);
    EXPECT_EQ(bytes[20], 6);
    EXPECT_EQ(bytes[21], 0);
    EXPECT_EQ(LogLE32(bytes, 22), 1001u);
    EXPECT_EQ(LogLE32(bytes, 26), 8096u);
    EXPECT_EQ(bytes[30], 0xAC);
    EXPECT_EQ(bytes[31], 0x20);
    EXPECT_EQ(bytes[16220], 0xAC);
    EXPECT_EQ(bytes[16221], 0x20);
}

TEST(NamedPipePacket, LengthStopsAtTheFirstNul) {
    TNamedPipeObject message;
    // The explicit length 11 keeps the NUL and "World" in the string; otherwise there would be
    // nothing after the NUL to cut.
    message.LogMessage = std::u16string(u"Hello\0World", 11);
    auto packet = std::make_unique<TNamedPipePacket>();
    FillNamedPipePacket(message, *packet);
    EXPECT_EQ(uint32_t(packet->length), 5u);
    // 30 header bytes and 5 units of two bytes make 40, which puts the "o" at offset 38.
    EXPECT_EQ(uint32_t(packet->size), 40u);
    const std::vector<uint8_t> bytes = NamedPipePacketBytes(*packet);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(bytes[38], u'o');
}

TEST(NamedPipePacket, ReplyTextStopsAtNulAndIsCutToItsLength) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::u16string expected;
    } cases[] = {
        {LogReplyBytes(u"abc", 3), u"abc"},
        {LogReplyBytes(u"abc", 2), u"ab"},
        {LogReplyBytes(std::u16string(u"ab\0cd", 5), 5), u"ab"},
        {LogReplyBytes(u"abc", 0xFFFFFFFFu), u"abc"},
        {LogReplyBytes(std::u16string(9000, u'x'), 9000), std::u16string(8096, u'x')},
        {std::vector<uint8_t>{1, 2, 3}, u""},
        {std::vector<uint8_t>{}, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NamedPipeReplyText(c.bytes), c.expected);
    }
    // An odd trailing byte is no code unit.
    std::vector<uint8_t> odd = LogReplyBytes(u"ab", 2);
    odd.pop_back();
    EXPECT_EQ(NamedPipeReplyText(odd), u"a");
}

TEST(PipeClient, ExchangesOnePacketWithTheViewer) {
    LogViewerStub viewer;
    ASSERT_TRUE(viewer.Ready);
    viewer.Serve(LogReplyBytes(u"OK", 2));
    TPipeClient client(u"", u"Zt_LogServer_1");
    client.SetPipeName(Utf8ToUtf16(viewer.Path));
    TNamedPipeObject message;
    message.Tag = 5;
    message.LogMessage = u"Tag=1000:Default";
    EXPECT_EQ(client.SendMessage(message), u"OK");
    viewer.Join();

    // SendMessage should send exactly the bytes that these two functions build from the same
    // message. The text has 16 units, hence 30 + 2 * 16 bytes.
    auto packet = std::make_unique<TNamedPipePacket>();
    FillNamedPipePacket(message, *packet);
    EXPECT_EQ(viewer.Request, NamedPipePacketBytes(*packet));
    EXPECT_EQ(viewer.Request.size(), 30u + 2 * 16);
}

TEST(PipeClient, PipeNameIsInTheRuntimeFolderAndRemoteServersAreUnreachable) {
    TPipeClient local(u"", u"Zt_LogServer_1");
    EXPECT_TRUE(EndsText(u"/Zt_LogServer_1", local.PipeName()));
    EXPECT_EQ(TPipeClient(u".", u"P").PipeName().back(), u'P');
    TPipeClient remote(u"otherhost", u"Zt_LogServer_1");
    // Another host has no local socket path, so the name stays empty and a send returns an empty
    // reply.
    EXPECT_EQ(remote.PipeName(), u"");
    TNamedPipeObject message;
    EXPECT_EQ(remote.SendMessage(message), u"");
}

TEST(PipeClient, WithNoViewerASendGivesUpAfterAboutASecond) {
    char pattern[] = "/tmp/qm_nopipe_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    // The folder exists but holds no socket, so connecting can't succeed. The lower bound shows
    // that the client keeps trying for a while before giving up; the wide upper bound leaves room
    // for a slow machine.
    TPipeClient client(u"", u"Zt_LogServer_1");
    client.SetPipeName(Utf8ToUtf16(folder + "/Zt_LogServer_1"));
    TNamedPipeObject message;
    message.LogMessage = u"lost";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.SendMessage(message), u"");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    ::rmdir(folder.c_str());
}

} // namespace QM_UNITY_ID
