/*
 * Runs the uploader against a real HTTP service in a forked Python process and judges it by what
 * reached the service and what stayed in the error folder. A service test scripts its answers with
 * StartService, drops ".error" files with Report, runs an uploader, then reads the ".prd" files
 * through Marker and the request log through Requests. StartService has to come first, because it
 * creates the folders the other helpers use and returns options that point at the chosen port. The
 * rule tests further down need no service and check reply parsing, URL checks, marker paths,
 * thread ending and JSON escaping directly.
 */
#include "shell/error_uploader.h"
#include "shell/json_writer.h"

#include "rtl/exceptions.h"
#include "rtl/strings.h"

#include "support/python_oracle.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qm::testing;

namespace QM_UNITY_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The error-collection service: answers acceptance queries and uploads from the lists in
// responses.json ({"accept": [...], "upload": [...]}, each entry [status, headers, body], the last one
// repeating) and logs every request, checked by json.loads, to requests.jsonl.
constexpr const char* kServiceScript = R"PY(
import http.server, json, os, sys
folder = sys.argv[1]
with open(os.path.join(folder, 'responses.json')) as f:
    responses = json.load(f)
served = {'accept': 0, 'upload': 0}
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        text = body.decode('ascii')
        payload = json.loads(text)
        kind = 'accept' if payload.get('accept_check') is True else 'upload'
        with open(os.path.join(folder, 'requests.jsonl'), 'a') as log:
            log.write(json.dumps({'kind': kind, 'path': self.path, 'headers': dict(self.headers),
                                  'body': text, 'content': payload.get('content')}) + '\n')
        answers = responses[kind]
        status, headers, reply = answers[min(served[kind], len(answers) - 1)]
        served[kind] += 1
        data = reply.encode('utf-8')
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_port, flush=True)
server.serve_forever()
)PY";

// The member order matters: Requests fills this by aggregate initialization from four consecutive
// output lines and adds the headers afterwards.
struct TLoggedRequest {
    std::string Kind;
    std::string Path;
    std::string Body;
    // Holds the content as JSON text, quotes included. A report "first" reads "\"first\"" here,
    // and an acceptance query, which has no content, reads "\"\"".
    std::string Content;
    // Has the five headers Requests asks for. One that the client did not send is present with an
    // empty value, so at() does not throw for it.
    std::map<std::string, std::string> Headers;
};

class ErrorUploaderTest : public TTempHomeFolderTest {
protected:
    void TearDown() override {
        // The test for a positive id is essential: kill with -1 would signal every process the
        // user may signal, and -1 is the value both before a start and after a failed fork.
        // waitpid then reaps the child so that no zombie remains.
        if (fServer > 0) {
            ::kill(fServer, SIGTERM);
            ::waitpid(fServer, nullptr, 0);
        }
        // Comes last because a running service can still append to its log below fRoot.
        TTempHomeFolderTest::TearDown();
    }

    // Starts the service with the responses; the uploader's options to reach it.
    TExceptionUploaderOptions StartService(const std::string& aResponses) {
        fs::create_directories(fRoot / "service");
        fs::create_directories(fRoot / "errors");
        // The temporary stream closes at the end of the statement, so the answers are on disk
        // before the child process starts and reads them.
        std::ofstream(fRoot / "service" / "responses.json") << aResponses;
        std::ofstream(fRoot / "service" / "service.py") << kServiceScript;
        RecordOracleUse();
        // Carries the port back from the child. The service binds port 0, which lets the system
        // pick a free one, and prints the number as its first output line.
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        fServer = ::fork();
        // The child turns its standard output into the pipe's write end and becomes Python. If
        // exec fails, _exit leaves at once, without running the test program's exit handlers a
        // second time.
        if (fServer == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string script = (fRoot / "service" / "service.py").string();
            const std::string folder = (fRoot / "service").string();
            ::execl(QM_PYTHON, QM_PYTHON, script.c_str(), folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string port;
        char c;
        // Blocks until the service has printed its port, which it does after binding and
        // listening, so a client may connect as soon as this method returns. The parent has closed
        // its own write end; if the child dies early, read therefore reports the end of the pipe
        // and the port stays empty instead of the loop hanging.
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
            port += c;
        }
        ::close(out[0]);
        EXPECT_FALSE(port.empty()) << "the service did not start";
        TExceptionUploaderOptions options;
        // The two trailing slashes are part of the checks: requests must still arrive at
        // "/error.php", and the BuildUrl expectations cut exactly these two characters off.
        options.ServiceUrl = Utf8ToUtf16("http://127.0.0.1:" + port + "//");
        options.ErrorFolder = Utf8ToUtf16((fRoot / "errors").string());
        // The service speaks plain http, which the client refuses without this allowance.
        options.AllowLoopbackHttp = true;
        // The zero pauses keep the tests short. The termination test raises AfterFailurePauseMs
        // again, since it needs a pause to interrupt.
        options.FirstPauseMs = 0;
        options.AfterUploadPauseMs = 0;
        options.AfterFailurePauseMs = 0;
        options.PassPauseMs = 20;
        return options;
    }

    // Writes "<name>.error" in binary, so byte-order marks and CR LF reach the uploader unchanged.
    // Call it after StartService: without the folder the stream fails silently and no report
    // exists.
    void Report(const std::string& aName, const std::string& aBytes) {
        std::ofstream(fRoot / "errors" / (aName + ".error"), std::ios::binary) << aBytes;
    }
    // Returns "(none)" for a missing marker, which keeps it apart from a marker that exists but is
    // empty.
    std::string Marker(const std::string& aName) {
        std::ifstream in(fRoot / "errors" / (aName + ".prd"), std::ios::binary);
        if (!in) {
            return "(none)";
        }
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Polls every 5 ms until each name has a marker or the time is up, with at least one look even
    // for a zero timeout. It proves existence, not complete text, so the tests read the markers
    // after the uploader's scope has ended.
    bool WaitForMarkers(const std::vector<std::string>& aNames,
                        std::chrono::milliseconds aTimeout = 10000ms) {
        const auto end = std::chrono::steady_clock::now() + aTimeout;
        for (;;) {
            bool all = true;
            for (const std::string& name : aNames) {
                all = all && fs::exists(fRoot / "errors" / (name + ".prd"));
            }
            if (all) {
                return true;
            }
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    // Lets Python decode the log and print five lines per request: kind, path, body, content,
    // headers. The framing holds because line breaks inside body and content stay JSON-escaped,
    // and the headers are joined by tabs on one line.
    std::vector<TLoggedRequest> Requests() {
        // The service creates the log at its first request, so a missing file means that nothing
        // has arrived yet. The termination test polls in that state.
        if (!fs::exists(fRoot / "service" / "requests.jsonl")) {
            return {};
        }
        const std::string lines =
            RunPythonScript("import json, sys\n"
                            "for line in open(sys.argv[1]):\n"
                            "    r = json.loads(line)\n"
                            "    print(r['kind']); print(r['path']); print(r['body'])\n"
                            "    print(json.dumps(r['content'] or '', ensure_ascii=False))\n"
                            "    h = r['headers']\n"
                            "    print('\\t'.join(k + '=' + h.get(k, '') for k in "
                            "['User-Agent', 'Content-Type', 'Accept', 'Cache-Control', "
                            "'Pragma']))\n",
                            {(fRoot / "service" / "requests.jsonl").string()});
        const std::vector<std::string> out = OracleOutputLines(lines);
        std::vector<TLoggedRequest> requests;
        // Takes complete groups of five. With 15 lines, i runs through 0, 5 and 10 and gives three
        // requests; an incomplete tail would be dropped.
        for (size_t i = 0; i + 4 < out.size(); i += 5) {
            TLoggedRequest request{out[i], out[i + 1], out[i + 2], out[i + 3], {}};
            std::stringstream headers(out[i + 4]);
            std::string header;
            while (std::getline(headers, header, '\t')) {
                // Splits at the first "=", so a value may itself contain one:
                // "Accept=application/json" gives the key "Accept" and the value
                // "application/json".
                request.Headers[header.substr(0, header.find('='))] = header.substr(header.find('=') + 1);
            }
            requests.push_back(request);
        }
        return requests;
    }

    // Stays -1 until StartService forks, which tells TearDown that there is nothing to stop.
    pid_t fServer = -1;
};

TEST_F(ErrorUploaderTest, AcceptedReportsAreUploadedOnceAsAsciiJsonInMemberOrder) {
    auto options = StartService(R"({"accept": [[200, {}, "{\"ok\":true,\"data\":{\"status\":\"ACCEPT\"}}"]],
                                    "upload": [[200, {}, "{\"ok\":true}"]]})");
    // The literal is split before the "e" because a hex escape takes every hex digit that follows:
    // "\x9Fe" would be read as one escape.
    const std::string text = "Fehler: Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC\r\n\x01\ttab \"q\" \\ /";
    // The four reports cover text behind a byte-order mark, a mark with nothing behind it, and
    // both sides of the size limit: 524288 bytes are still uploaded, 524289 are not.
    Report("20260101 120000 001", "\xEF\xBB\xBF" + text);
    Report("20260101 120000 002", "\xEF\xBB\xBF");
    Report("20260101 120000 003", std::string(524288, 'x'));
    Report("20260101 120000 004", std::string(524289, 'y'));
    {
        TExceptionUploaderInstance uploader(options);
        uploader.AfterConstruction();
        ASSERT_TRUE(WaitForMarkers(
            {"20260101 120000 001", "20260101 120000 002", "20260101 120000 003", "20260101 120000 004"}));
    }
    // A report that is not sent gets a marker as well, with the reason, so both ignored files
    // count as handled just like the uploaded ones.
    EXPECT_EQ(Marker("20260101 120000 001"), "Uploaded OK");
    EXPECT_EQ(Marker("20260101 120000 002"), "Ignored - Empty");
    EXPECT_EQ(Marker("20260101 120000 003"), "Uploaded OK");
    EXPECT_EQ(Marker("20260101 120000 004"), "Ignored - Too Large");
    EXPECT_FALSE(fs::exists(fRoot / "errors" / "error_uploader.lock"));

    const std::vector<TLoggedRequest> requests = Requests();
    // One acceptance query plus the uploads of 001 and 003. The empty and the oversized report
    // cause no request, and one accepting answer serves the whole run.
    ASSERT_EQ(requests.size(), 3u);
    // Matching the whole body against one pattern fixes the order of the members as well as their
    // values. The device id may be empty; the system version needs two numbers joined by a dot.
    const std::string common = R"(\{"actor_type":"app","actor_id":"","os":"linux","os_version":"\d+\.\d+",)"
                               R"("os_architecture":"[a-z0-9]+","product":"Quillmoor","app_ver":"[0-9.]+",)"
                               R"("device_id":"[0-9a-f-]*","build_target":"x64",)";
    EXPECT_EQ(requests[0].Kind, "accept");
    // The size is the string "0", while accept_check is a real boolean; the service tells queries
    // from uploads by that boolean.
    EXPECT_TRUE(
        std::regex_match(requests[0].Body, std::regex(common + R"("size":"0","accept_check":true\})")))
        << requests[0].Body;
    EXPECT_EQ(requests[1].Kind, "upload");
    EXPECT_TRUE(std::regex_match(requests[1].Body, std::regex(common + R"("content":".*"\})")))
        << requests[1].Body;
    EXPECT_NE(requests[1].Body.find(R"(Gr\u00FC\u00DFe \u20AC\r\n\u0001\ttab \"q\" \\ /)"), std::string::npos)
        << requests[1].Body;
    EXPECT_FALSE(std::regex_search(requests[1].Body, std::regex(R"(\\u[0-9A-F]{0,3}[a-f])")));
    // json.loads gives back the report's text.
    EXPECT_EQ(requests[1].Content, "\"" +
                                       std::string("Fehler: Gr\xC3\xBC\xC3\x9F"
                                                   "e \xE2\x82\xAC\\r\\n\\u0001\\ttab "
                                                   "\\\"q\\\" \\\\ /") +
                                       "\"");
    // The two extra characters are the quotes that json.dumps puts around the content.
    EXPECT_EQ(requests[2].Content.size(), 524288u + 2);
    for (const TLoggedRequest& request : requests) {
        // Queries and uploads go to the same path, with a single slash although the service URL
        // ends in two.
        EXPECT_EQ(request.Path, "/error.php");
        EXPECT_EQ(request.Headers.at("User-Agent"), "Zantrel Client/1.0");
        EXPECT_EQ(request.Headers.at("Content-Type"), "application/json");
        EXPECT_EQ(request.Headers.at("Accept"), "application/json");
        EXPECT_EQ(request.Headers.at("Cache-Control"), "no-cache");
        EXPECT_EQ(request.Headers.at("Pragma"), "no-cache");
    }
}

TEST_F(ErrorUploaderTest, AnUnusableAnswerAsksAgainAndAnUnconfirmedUploadStaysUnmarked) {
    // The service picks answers by the number of requests of a kind, not by report. The first
    // upload, that of b, gets ok false; the second takes entry 1, and the third repeats it because
    // min(2, 1) is 1.
    auto options = StartService(
        R"({"accept": [[200, {}, "{\"ok\":false}"], [200, {}, "{\"ok\":true,\"data\":{\"status\":\"accept\"}}"]],
                                    "upload": [[200, {}, "{\"ok\":false}"], [200, {}, "{\"ok\":true}"]]})");
    Report("a", "first");
    Report("b", "second");
    {
        TExceptionUploaderInstance uploader(options);
        uploader.AfterConstruction();
        // Neither report gets a marker in the first pass, so this wait succeeds only when the
        // uploader goes through the folder again.
        ASSERT_TRUE(WaitForMarkers({"a", "b"}));
    }
    const std::vector<TLoggedRequest> requests = Requests();
    std::vector<std::string> seen;
    for (const TLoggedRequest& request : requests) {
        seen.push_back(request.Kind + ":" + request.Content);
    }
    // Report a asks (not usable), b asks again (accept) and fails; the next pass uploads both.
    EXPECT_EQ(seen, (std::vector<std::string>{"accept:\"\"", "accept:\"\"", "upload:\"second\"",
                                              "upload:\"first\"", "upload:\"second\""}));
    EXPECT_EQ(Marker("a"), "Uploaded OK");
    EXPECT_EQ(Marker("b"), "Uploaded OK");
}

TEST_F(ErrorUploaderTest, NotThisSessionInPlainTextEndsTheThread) {
    auto options = StartService(
        R"({"accept": [[200, {}, "  The answer is: NotThisSession  "]], "upload": [[200, {}, "{}"]]})");
    Report("a", "first");
    TExceptionUploaderInstance uploader(options);
    uploader.AfterConstruction();
    // Nobody calls Terminate here: the thread has to end by itself after the answer.
    ASSERT_TRUE(uploader.WaitFor(5000));
    EXPECT_EQ(uploader.AcceptState(), TServerAcceptInfo::saiNotThisSession);
    EXPECT_EQ(Marker("a"), "(none)");
    // The single request is the acceptance query, so the report was not sent and stays unmarked.
    EXPECT_EQ(Requests().size(), 1u);
    // The uploader object is still alive at this point, so the lock file has to go with the end of
    // the thread, not with the destructor.
    EXPECT_FALSE(fs::exists(fRoot / "errors" / "error_uploader.lock"));
}

TEST_F(ErrorUploaderTest, DiscardMarksEveryWaitingReport) {
    auto options = StartService(
        R"({"accept": [[200, {}, "{\"ok\":true,\"data\":{\"status\":\"Discard\"}}"]], "upload": [[500, {}, ""]]})");
    Report("a", "first");
    Report("b", "second");
    Report("c", "handled before");
    // A report that already has a marker counts as handled. The discard must leave this text as it
    // is, which the check of c below confirms.
    std::ofstream(fRoot / "errors" / "c.prd") << "Uploaded OK";
    {
        TExceptionUploaderInstance uploader(options);
        uploader.AfterConstruction();
        ASSERT_TRUE(WaitForMarkers({"a", "b"}));
        // Markers of a discard do not count.
        EXPECT_EQ(uploader.HandledCount(), 0);
    }
    EXPECT_EQ(Marker("a"), "Ignored - Server Discard");
    EXPECT_EQ(Marker("b"), "Ignored - Server Discard");
    EXPECT_EQ(Marker("c"), "Uploaded OK");
    for (const TLoggedRequest& request : Requests()) {
        EXPECT_EQ(request.Kind, "accept");
    }
}

TEST_F(ErrorUploaderTest, TenReportsPerRun) {
    auto options =
        StartService(R"({"accept": [[200, {}, "accept"]], "upload": [[200, {}, "{\"ok\":true}"]]})");
    for (int i = 0; i < 11; ++i) {
        // Starting at 10 keeps all names at two digits, r10 to r20, so text order equals number
        // order. With r0 to r10, "r10" would sort before "r2" and the one left over would be a
        // different report.
        Report("r" + std::to_string(10 + i), "report " + std::to_string(i));
    }
    {
        TExceptionUploaderInstance uploader(options);
        uploader.AfterConstruction();
        // The thread ends by itself once ten reports are handled; r20, the eleventh, stays
        // unmarked for a later run.
        ASSERT_TRUE(uploader.WaitFor(10000));
        EXPECT_EQ(uploader.HandledCount(), 10);
    }
    EXPECT_EQ(Marker("r19"), "Uploaded OK");
    EXPECT_EQ(Marker("r20"), "(none)");
}

TEST_F(ErrorUploaderTest, TerminationEndsThePauseAfterAFailedUploadAtOnce) {
    // The body says ok true but the status is 500, so the upload counts as failed and the long
    // pause begins.
    auto options =
        StartService(R"({"accept": [[200, {}, "accept"]], "upload": [[500, {}, "{\"ok\":true}"]]})");
    options.AfterFailurePauseMs = 60000;
    Report("a", "first");
    Report("b", "second");
    TExceptionUploaderInstance uploader(options);
    uploader.AfterConstruction();
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Waits for the query and the upload of a. Each round starts a Python process to read the log,
    // so the loop is limited by time and not by a number of rounds.
    while (Requests().size() < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(Requests().size(), 2u);
    const auto start = std::chrono::steady_clock::now();
    uploader.Terminate();
    // WaitFor gives up after two seconds, far less than the 60 second pause, so it returns true
    // only if Terminate wakes the sleeping thread.
    EXPECT_TRUE(uploader.WaitFor(2000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_EQ(Marker("a"), "(none)");
    // Still two requests: after the termination neither a is repeated nor b begun.
    EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(ErrorUploaderTest, TheClientReadsRetryAfterAndTheStatusText) {
    // The object posted below has no accept_check, so the service takes both posts for uploads and
    // answers 503 first, then 200.
    auto options = StartService(R"({"accept": [[200, {}, ""]],
                                    "upload": [[503, {"Retry-After": " 7 "}, "busy"], [200, {"Retry-After": "soon"}, "{}"]]})");
    THttpJsonClient client(options.ServiceUrl, true);
    // BuildUrl drops the trailing slashes of the base and puts exactly one before the path,
    // whether or not the path brings its own.
    EXPECT_EQ(client.BuildUrl(u"/error.php"),
              options.ServiceUrl.substr(0, options.ServiceUrl.size() - 2) + u"/error.php");
    EXPECT_EQ(client.BuildUrl(u"x"), options.ServiceUrl.substr(0, options.ServiceUrl.size() - 2) + u"/x");
    TJsonObjectWriter object;
    object.AddString("content", u"x");
    std::u16string reply;
    // An error status is returned as a value, not thrown, and the reply text is filled in all the
    // same.
    EXPECT_EQ(client.PostJson(u"/error.php", object, reply), 503);
    EXPECT_EQ(reply, u"busy");
    EXPECT_EQ(client.LastRetryAfter(), 7);
    EXPECT_EQ(client.LastStatusText(), u"Service Unavailable");
    EXPECT_EQ(client.PostJson(u"error.php", object, reply), 200);
    // "soon" is not a number of seconds and gives 0, which also shows that the 7 of the previous
    // answer does not linger.
    EXPECT_EQ(client.LastRetryAfter(), 0);
    // Without the loopback allowance plain http is refused before anything is sent.
    THttpJsonClient strict(options.ServiceUrl);
    EXPECT_THROW(strict.PostJson(u"/error.php", object, reply), EHttpClientError);
    EXPECT_EQ(Requests().size(), 2u);
}

TEST(ErrorUploaderRules, AcceptanceReplies) {
    using S = TServerAcceptInfo;
    // A JSON reply needs status 200, ok true and a known status word, compared without regard to
    // case; missing or null parts give saiUnknown. Other text is searched for the word, so "we
    // accept" counts, while "not this session" with blanks does not.
    const std::vector<std::tuple<int32_t, std::u16string, S>> cases = {
        {200, uR"({"ok":true,"data":{"status":"ACCEPT"}})", S::saiAccept},
        {200, uR"({"ok":true,"data":{"status":"not_this_session"}})", S::saiNotThisSession},
        {200, uR"({"ok":true,"data":{"status":"NotThisSession"}})", S::saiNotThisSession},
        {200, uR"({"ok":true,"data":{"status":"discard"}})", S::saiDiscard},
        {200, uR"({"ok":true,"data":{"status":"later"}})", S::saiUnknown},
        {200, uR"({"ok":true,"data":null})", S::saiUnknown},
        {200, uR"({"ok":true,"data":{"status":null}})", S::saiUnknown},
        {200, uR"({"ok":false,"data":{"status":"accept"}})", S::saiUnknown},
        {200, uR"({"data":{"status":"accept"}})", S::saiUnknown},
        {200, u"  NotThisSession  ", S::saiNotThisSession},
        {200, u"not this session", S::saiUnknown},
        {200, u"please DISCARD", S::saiDiscard},
        {200, u"we accept", S::saiAccept},
        {500, uR"({"ok":true,"data":{"status":"accept"}})", S::saiUnknown},
    };
    for (const auto& [status, body, expected] : cases) {
        EXPECT_EQ(TExceptionUploaderInstance::AcceptStateOfReply(status, body), expected)
            << Utf16ToUtf8(body);
    }
    // A member of the wrong type is an error and throws, unlike a missing or null one. Callers
    // have to expect both outcomes.
    for (const std::u16string body :
         {uR"({"ok":"yes"})", uR"({"ok":true,"data":[1]})", uR"({"ok":true,"data":{"status":3}})"}) {
        EXPECT_THROW(TExceptionUploaderInstance::AcceptStateOfReply(200, body), Exception)
            << Utf16ToUtf8(body);
    }
    EXPECT_TRUE(TExceptionUploaderInstance::IsConfirmed(200, uR"({"ok":true})"));
    EXPECT_FALSE(TExceptionUploaderInstance::IsConfirmed(200, u"ok"));
    // Confirmation needs exactly 200; another success status such as 201 does not count.
    EXPECT_FALSE(TExceptionUploaderInstance::IsConfirmed(201, uR"({"ok":true})"));
    EXPECT_EQ(TExceptionUploaderInstance::MarkerPath(u"/e/r 1.error"), u"/e/r 1.prd");
    // The dot belongs to the folder name, so the file has no extension to replace and ".prd" is
    // appended.
    EXPECT_EQ(TExceptionUploaderInstance::MarkerPath(u"/e.d/r"), u"/e.d/r.prd");
}

TEST(ErrorUploaderRules, OnlyHttpsOrLoopbackHttp) {
    EXPECT_TRUE(THttpJsonClient::IsAllowedUrl(u"https://errors.example.org/error.php", false));
    EXPECT_FALSE(THttpJsonClient::IsAllowedUrl(u"http://errors.example.org/error.php", false));
    EXPECT_FALSE(THttpJsonClient::IsAllowedUrl(u"http://127.0.0.1:8/error.php", false));
    EXPECT_TRUE(THttpJsonClient::IsAllowedUrl(u"http://127.0.0.1:8/error.php", true));
    EXPECT_TRUE(THttpJsonClient::IsAllowedUrl(u"http://[::1]:8/error.php", true));
    // The host has to match as a whole. This one merely begins with the loopback address and is an
    // ordinary name.
    EXPECT_FALSE(THttpJsonClient::IsAllowedUrl(u"http://127.0.0.1.example.org/error.php", true));
    // Everything before the "@" is user information; the host is what follows it, so this is not a
    // loopback URL.
    EXPECT_FALSE(THttpJsonClient::IsAllowedUrl(u"http://localhost@evil.example.org/", true));
    EXPECT_FALSE(THttpJsonClient::IsAllowedUrl(u"ftp://127.0.0.1/", true));
    EXPECT_FALSE(THttpJsonClient::IsAllowedUrl(u"/error.php", true));
}

TEST(ErrorUploaderRules, WithoutAServiceTheThreadEnds) {
    TExceptionUploaderOptions options;
    // ServiceUrl keeps its default here. The thread must end without asking anyone and without
    // creating the folder.
    options.ErrorFolder = u"/nonexistent-folder-of-qm-tests";
    TExceptionUploaderInstance uploader(options);
    uploader.AfterConstruction();
    EXPECT_TRUE(uploader.WaitFor(2000));
    EXPECT_EQ(uploader.AcceptState(), TServerAcceptInfo::saiUnknown);
    EXPECT_FALSE(fs::exists("/nonexistent-folder-of-qm-tests"));
}

// A termination requested on the uploader's own thread does not wait for that thread's end.
class TSelfTerminatingUploader : public TExceptionUploaderInstance {
public:
    using TExceptionUploaderInstance::TExceptionUploaderInstance;
    // Written on the uploader's thread and read on the test's thread, hence atomic.
    std::atomic<bool> returned{false};

protected:
    // Replaces the upload work. If Terminate waited for the thread that is running this very
    // method, it would not return, the flag would stay false and WaitFor would time out.
    void Execute() override {
        Terminate();
        returned = true;
    }
};

TEST(ErrorUploaderRules, TerminateOnTheThreadItselfDoesNotWaitForIt) {
    TSelfTerminatingUploader uploader(TExceptionUploaderOptions{});
    uploader.AfterConstruction();
    EXPECT_TRUE(uploader.WaitFor(2000));
    EXPECT_TRUE(uploader.returned.load());
}

TEST(JsonObjectWriter, EscapesToAsciiWithUpperCaseHex) {
    TJsonObjectWriter object;
    // U+1F600 lies beyond 16 bits and is written as its two surrogates, D83D and DE00. The control
    // character 7F and the slash pass through unescaped.
    object.AddString("s", u"\"\\\b\t\n\f\r\x01\x1F\x7F\u00E9\u20AC\U0001F600/");
    object.AddBoolean("b", false);
    EXPECT_EQ(object.Text(), R"({"s":"\"\\\b\t\n\f\r\u0001\u001F)"
                             "\x7F"
                             R"(\u00E9\u20AC\uD83D\uDE00/","b":false})");
}

} // namespace
} // namespace QM_UNITY_ID
