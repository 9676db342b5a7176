/*
 * Sends saved error reports to a web service from a background thread and records the outcome of
 * each in a marker file beside it. Execute drives everything: under the folder's lock file it
 * lists the reports, skips those with a marker, asks the service once it finds an unmarked one,
 * and then uploads them one by one. Each request goes through PostToServer, which builds a
 * short-lived HTTP client and turns its exceptions into status 0. The marker files are the memory
 * that lasts between runs, while the service's answer and the handled count live in the thread
 * object. The process-wide options sit behind a mutex and are copied into the thread object when
 * it is constructed.
 */
#include "shell/error_uploader.h"

#include "foundation/process_lock_file.h"
#include "foundation/system_info.h"
#include "foundation/system_utils.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "shell/json_writer.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/utsname.h>

namespace qm {

namespace {

constexpr uint32_t kConnectTimeoutMs = 10000;
// Added to the connect limit for the whole transfer, as curl's total time-out includes connecting:
// 10000 + 20000 = 30000 ms.
constexpr uint32_t kResponseTimeoutMs = 20000;
// 512 * 1024 bytes; a report of exactly this size is still sent.
constexpr size_t kMaxReportBytes = 524288;
// Counts empty and oversized reports as well as uploaded ones, since those get a marker too.
constexpr int32_t kMaxHandledPerRun = 10;

// curl's global set-up has to happen once, before the first easy handle is made. The client's
// constructor calls this, so PostJson can rely on it.
void EnsureCurlInitialized() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string UploaderLowerAscii(std::string aText) {
    for (char& c : aText) {
        // tolower is undefined for negative values, so bytes above 127 must pass through unsigned
        // char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return aText;
}

// Strips control characters as well as spaces, which removes the CR LF that curl leaves on a
// header line. The unsigned comparison keeps bytes above 127, and a text of blanks only gives an
// empty string.
std::string UploaderTrimAscii(const std::string& aText) {
    size_t first = 0;
    while (first < aText.size() && static_cast<unsigned char>(aText[first]) <= ' ') {
        ++first;
    }
    size_t last = aText.size();
    while (last > first && static_cast<unsigned char>(aText[last - 1]) <= ' ') {
        --last;
    }
    return aText.substr(first, last - first);
}

// Filled by the two callbacks below during one curl_easy_perform; PostJson owns it on its stack
// and passes its address as their user pointer.
struct TUploaderResponse {
    std::string Body;
    std::string StatusText;
    std::string RetryAfter;
};

// curl may deliver the body in several pieces without a terminating zero, so each is appended by
// length. Returning any other count than the one received would make curl abort the transfer.
size_t CollectUploaderBody(char* aData, size_t aSize, size_t aCount, void* aUser) {
    static_cast<TUploaderResponse*>(aUser)->Body.append(aData, aSize * aCount);
    return aSize * aCount;
}

// curl calls this for each header line, status lines included.
size_t CollectUploaderHeader(char* aData, size_t aSize, size_t aCount, void* aUser) {
    auto* response = static_cast<TUploaderResponse*>(aUser);
    const std::string line = UploaderTrimAscii(std::string(aData, aSize * aCount));
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a 100 Continue): its status line, and no headers yet.
        const size_t code = line.find(' ');
        // The reason phrase starts after the second space: "HTTP/1.1 503 Service Unavailable"
        // gives "Service Unavailable", while "HTTP/2 200" has no second space and gives an empty
        // text.
        const size_t text = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
        response->StatusText = text == std::string::npos ? std::string() : line.substr(text + 1);
        response->RetryAfter.clear();
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
        // Header names are case-insensitive, hence the lower-casing before the comparison.
        if (UploaderLowerAscii(line.substr(0, colon)) == "retry-after") {
            response->RetryAfter = UploaderTrimAscii(line.substr(colon + 1));
        }
    }
    return aSize * aCount;
}

// The host of an URL "scheme://host[:port][/...]" (brackets of an IPv6 address kept).
std::string UploaderUrlHost(const std::string& aUrl, std::string& aScheme) {
    // An empty result means that no usable host was found, and IsAllowedUrl then refuses the URL.
    // The scheme is returned in lower case through aScheme, which stays untouched when "://" is
    // absent.
    const size_t separator = aUrl.find("://");
    if (separator == std::string::npos) {
        return {};
    }
    aScheme = UploaderLowerAscii(aUrl.substr(0, separator));
    std::string rest = aUrl.substr(separator + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Text before an '@' would be user information and not the host, so such URLs are rejected
    // instead of being split further.
    if (rest.find('@') != std::string::npos) {
        return {};
    }
    if (!rest.empty() && rest[0] == '[') {
        // Without a closing bracket find gives npos, npos + 1 wraps to 0, and the host comes out
        // empty.
        return rest.substr(0, rest.find(']') + 1);
    }
    return UploaderLowerAscii(rest.substr(0, rest.find(':')));
}

// "ok" as a boolean (absent or null: false); another type raises.
bool UploaderOkMember(const nlohmann::json& aObject) {
    const auto ok = aObject.find("ok");
    if (ok == aObject.end() || ok->is_null()) {
        return false;
    }
    if (!ok->is_boolean()) {
        throw EHttpClientError(u"The service's reply has an \"ok\" that is no boolean");
    }
    return ok->get<bool>();
}

// Function-local statics are built on first use, so options can be set even while other static
// objects are still being initialised.
std::mutex& UploaderOptionsLock() {
    static std::mutex lock;
    return lock;
}
TExceptionUploaderOptions& UploaderProcessOptions() {
    static TExceptionUploaderOptions options;
    return options;
}

} // namespace

// --- THttpJsonClient --------------------------------------------------------------------------------

THttpJsonClient::THttpJsonClient(std::u16string aBaseUrl, bool aAllowLoopbackHttp)
    : FBaseUrl(std::move(aBaseUrl)), FAllowLoopbackHttp(aAllowLoopbackHttp) {
    while (!FBaseUrl.empty() && FBaseUrl.back() == u'/') {
        FBaseUrl.pop_back();
    }
    EnsureCurlInitialized();
}

THttpJsonClient::~THttpJsonClient() = default;

std::u16string THttpJsonClient::BuildUrl(std::u16string_view aPath) const {
    if (!aPath.empty() && aPath.front() == u'/') {
        return FBaseUrl + std::u16string(aPath);
    }
    return FBaseUrl + u"/" + std::u16string(aPath);
}

// Looks at scheme and host only; port and path play no part. The host is compared whole, so a
// longer name that merely begins with "localhost" does not pass as loopback.
bool THttpJsonClient::IsAllowedUrl(std::u16string_view aUrl, bool aAllowLoopbackHttp) {
    std::string scheme;
    const std::string host = UploaderUrlHost(Utf16ToUtf8(aUrl), scheme);
    if (host.empty()) {
        return false;
    }
    if (scheme == "https") {
        return true;
    }
    return aAllowLoopbackHttp && scheme == "http" &&
           (host == "127.0.0.1" || host == "[::1]" || host == "localhost");
}

// Returns whatever HTTP status arrives, including 404 or 500; an exception means that no complete
// response was obtained. The Last... fields and aResponse are assigned only after a finished
// transfer, so after a throw they still hold their earlier values.
int32_t THttpJsonClient::PostJson(std::u16string_view aPath, const TJsonObjectWriter& aObject,
                                  std::u16string& aResponse) {
    const std::u16string url = BuildUrl(aPath);
    if (!IsAllowedUrl(url, FAllowLoopbackHttp)) {
        throw EHttpClientError(Format(u"Refused to send to %s: only https addresses are used", {url}));
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        throw EHttpClientError(u"No HTTP client");
    }
    // body must outlive curl_easy_perform, because CURLOPT_POSTFIELDS keeps the pointer and does
    // not copy the data. The header list is likewise only referenced.
    const std::string body = aObject.Text();
    const std::string urlUtf8 = Utf16ToUtf8(url);
    curl_slist* headers = nullptr;
    // "Expect:" without a value removes the header curl may add to larger posts, which would make
    // it wait for a 100 Continue before sending the body.
    for (const char* header : {"Accept: application/json", "Content-Type: application/json",
                               "Cache-Control: no-cache", "Pragma: no-cache", "Expect:"}) {
        headers = curl_slist_append(headers, header);
    }
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);
    TUploaderResponse response;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, urlUtf8.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, FAllowLoopbackHttp ? "http,https" : "https");
    // A redirect comes back as its own 3xx status, which the callers treat like any other status
    // that is not 200.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its time-outs, which matters because this runs on a worker
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Zantrel Client/1.0");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(kConnectTimeoutMs + kResponseTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectUploaderBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CollectUploaderHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response);
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        throw EHttpClientError(Format(u"%s: %s", {url, Utf8ToUtf16(curl_easy_strerror(result))}));
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    aResponse = Utf8ToUtf16(response.Body);
    FLastStatusCode = static_cast<int32_t>(status);
    FLastStatusText = Utf8ToUtf16(response.StatusText);
    FLastRetryAfter = 0;
    int32_t retryAfter = 0;
    // Retry-After may also be an HTTP date; that fails the conversion and leaves 0.
    if (!response.RetryAfter.empty() && TryStrToInt(Utf8ToUtf16(response.RetryAfter), retryAfter)) {
        FLastRetryAfter = retryAfter;
    }
    return FLastStatusCode;
}

// --- TExceptionUploaderInstance ---------------------------------------------------------------------

TExceptionUploaderInstance::TExceptionUploaderInstance()
    : TExceptionUploaderInstance(TExceptionUploader::Options()) {}

TExceptionUploaderInstance::TExceptionUploaderInstance(TExceptionUploaderOptions aOptions)
    : TThreadEx(u"TExceptionUploaderInstance", false, false), fOptions(std::move(aOptions)) {
    if (fOptions.ErrorFolder.empty()) {
        fOptions.ErrorFolder = TSystemUtils::ErrorFolder();
    }
}

// The thread uses fOptions and FWaitSignal, so it has to end before these members are destroyed.
TExceptionUploaderInstance::~TExceptionUploaderInstance() {
    Terminate();
    WaitFor();
}

void TExceptionUploaderInstance::DoTerminateRequest() {
    FWaitSignal.SetEvent();
    // Run on the thread itself, a wait for its end would never end.
    if (GetCurrentThreadId() != ThreadId()) {
        WaitFor();
    }
}

// The flag is read again after the wait, since the wait ends both when the time is up and when
// DoTerminateRequest sets the event.
bool TExceptionUploaderInstance::Pause(uint32_t aMs) {
    if (Terminated()) {
        return false;
    }
    FWaitSignal.WaitFor(aMs);
    return !Terminated();
}

// A release of "6.8.0-45-generic" gives "6.8". If uname fails or the text does not start with a
// number, both parts stay 0 and the result is "0.0".
std::u16string TExceptionUploaderInstance::OSVersion() {
    struct utsname names {};
    int major = 0;
    int minor = 0;
    if (::uname(&names) == 0) {
        std::sscanf(names.release, "%d.%d", &major, &minor);
    }
    return Format(u"%d.%d", {major, minor});
}

// Callers begin with a new writer and append their own members afterwards: size and accept_check
// for the query, content for an upload.
void TExceptionUploaderInstance::AddBasePayload(TJsonObjectWriter& aObject) {
    aObject.AddString("actor_type", u"app");
    aObject.AddString("actor_id", u"");
    aObject.AddString("os", TSystemUtils::GetOSPlatform());
    aObject.AddString("os_version", OSVersion());
    aObject.AddString("os_architecture", TSystemUtils::GetOSArchitecture());
    aObject.AddString("product", TSystemUtils::AppName());
    aObject.AddString("app_ver", TSystemUtils::AppVersion());
    aObject.AddString("device_id", GetMachineGuid());
    aObject.AddString("build_target", GetPlatformName());
}

// Does not let a failed request escape as an exception. Status 0 cannot be confused with a real
// reply: AcceptStateOfReply reads it as saiUnknown and IsConfirmed as false.
int32_t TExceptionUploaderInstance::PostToServer(const TJsonObjectWriter& aObject, std::u16string& aText) {
    try {
        THttpJsonClient client(fOptions.ServiceUrl, fOptions.AllowLoopbackHttp);
        return client.PostJson(u"/error.php", aObject, aText);
    } catch (const std::exception&) {
        aText = u"No connection";
        return 0;
    }
}

TServerAcceptInfo TExceptionUploaderInstance::AcceptStateOfReply(int32_t aStatus,
                                                                 const std::u16string& aBody) {
    if (aStatus != 200) {
        return TServerAcceptInfo::saiUnknown;
    }
    const std::string body = Utf16ToUtf8(aBody);
    // With exceptions switched off, text that is not JSON parses to a discarded value, which is no
    // object and so falls through to the plain-text search below.
    const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_object()) {
        // A JSON object is judged by its members alone: {"ok":true,"data":{"status":"Discard"}}
        // gives saiDiscard, and the same data with "ok" false gives saiUnknown.
        if (!UploaderOkMember(reply)) {
            return TServerAcceptInfo::saiUnknown;
        }
        const auto data = reply.find("data");
        if (data == reply.end() || data->is_null()) {
            return TServerAcceptInfo::saiUnknown;
        }
        if (!data->is_object()) {
            throw EHttpClientError(u"The service's reply has a \"data\" that is no object");
        }
        std::string status;
        if (const auto member = data->find("status"); member != data->end() && !member->is_null()) {
            if (!member->is_string()) {
                throw EHttpClientError(u"The service's reply has a \"status\" that is no string");
            }
            status = UploaderLowerAscii(member->get<std::string>());
        }
        if (status == "accept") {
            return TServerAcceptInfo::saiAccept;
        }
        if (status == "discard") {
            return TServerAcceptInfo::saiDiscard;
        }
        if (status == "not_this_session" || status == "notthissession") {
            return TServerAcceptInfo::saiNotThisSession;
        }
        return TServerAcceptInfo::saiUnknown;
    }
    const std::string text = UploaderTrimAscii(UploaderLowerAscii(body));
    // The first match in this order wins, so a text holding both "accept" and "discard" gives
    // saiAccept.
    if (text.find("accept") != std::string::npos) {
        return TServerAcceptInfo::saiAccept;
    }
    if (text.find("notthissession") != std::string::npos ||
        text.find("not_this_session") != std::string::npos) {
        return TServerAcceptInfo::saiNotThisSession;
    }
    if (text.find("discard") != std::string::npos) {
        return TServerAcceptInfo::saiDiscard;
    }
    return TServerAcceptInfo::saiUnknown;
}

// A body that is not a JSON object counts as unconfirmed, but an "ok" of another type throws from
// UploaderOkMember.
bool TExceptionUploaderInstance::IsConfirmed(int32_t aStatus, const std::u16string& aBody) {
    if (aStatus != 200) {
        return false;
    }
    const nlohmann::json reply = nlohmann::json::parse(Utf16ToUtf8(aBody), nullptr, false);
    return reply.is_object() && UploaderOkMember(reply);
}

TServerAcceptInfo TExceptionUploaderInstance::QueryAcceptState(int64_t aSize) {
    TJsonObjectWriter query;
    AddBasePayload(query);
    query.AddString("size", IntToStr(aSize));
    query.AddBoolean("accept_check", true);
    std::u16string reply;
    const int32_t status = PostToServer(query, reply);
    return AcceptStateOfReply(status, reply);
}

// Returns the stored answer once there is one, without a further request. saiUnknown is returned
// but not stored, so the next call asks again; any other state is stored and ends the loop, whose
// body therefore runs at most once per call.
TServerAcceptInfo TExceptionUploaderInstance::GetAcceptState(int64_t aSize) {
    while (FAcceptState.load() == TServerAcceptInfo::saiUnknown) {
        TServerAcceptInfo state;
        try {
            state = QueryAcceptState(aSize);
        } catch (const std::exception&) {
            // Reached when a reply has a member of the wrong type, for example; a failed request
            // arrives as status 0 and gives saiUnknown instead.
            state = TServerAcceptInfo::saiNoConnection;
        }
        if (state == TServerAcceptInfo::saiUnknown) {
            return state;
        }
        FAcceptState = state;
    }
    return FAcceptState.load();
}

// True means that the report is finished with and should get a marker holding aStatus, even if
// nothing was sent. False leaves it unmarked for a later pass. A file that cannot be opened
// throws.
bool TExceptionUploaderInstance::UploadReport(const std::u16string& aPath, std::u16string& aStatus) {
    std::string bytes;
    {
        std::ifstream in(NativePath(aPath), std::ios::binary);
        if (!in.is_open()) {
            throw EHttpClientError(Format(u"Cannot read the error report %s", {aPath}));
        }
        std::ostringstream content;
        content << in.rdbuf();
        bytes = content.str();
    }
    // Drops a UTF-8 byte order mark, so that a file holding nothing else counts as empty.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        bytes.erase(0, 3);
    }
    if (bytes.empty()) {
        aStatus = u"Ignored - Empty";
        return true;
    }
    const std::u16string text = Utf8ToUtf16(bytes);
    // Measures the text re-encoded as UTF-8, before it is wrapped in JSON, and not the size of the
    // file.
    if (Utf16ToUtf8(text).size() > kMaxReportBytes) {
        aStatus = u"Ignored - Too Large";
        return true;
    }
    TJsonObjectWriter upload;
    AddBasePayload(upload);
    upload.AddString("content", text);
    std::u16string reply;
    const int32_t status = PostToServer(upload, reply);
    if (IsConfirmed(status, reply)) {
        aStatus = u"Uploaded OK";
        return true;
    }
    aStatus = Format(u"HTTP %d", {status});
    return false;
}

// A dot counts only within the file name: "/a/b.error" gives "/a/b.prd", but in "/a.d/b" the dot
// precedes the last slash, so the suffix is appended to give "/a.d/b.prd".
std::u16string TExceptionUploaderInstance::MarkerPath(const std::u16string& aReportPath) {
    const size_t slash = aReportPath.find_last_of(u'/');
    const size_t dot = aReportPath.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
        return aReportPath + u".prd";
    }
    return aReportPath.substr(0, dot) + u".prd";
}

// The text is a note of the outcome; Execute tests only whether the marker exists and does not
// read it back.
void TExceptionUploaderInstance::WriteMarker(const std::u16string& aPath, std::u16string_view aText) {
    (void)WriteFileReplacing(NativePath(aPath), Utf16ToUtf8(aText));
}

namespace {

// The reports of the folder itself, in name order.
std::vector<std::u16string> UploaderReportFiles(const std::u16string& aFolder) {
    // The list is completed before any report is handled, so markers written to the folder later
    // cannot disturb the iteration. File system errors go to ec and end the listing; a folder that
    // cannot be opened gives an empty list.
    std::vector<std::u16string> reports;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(NativePath(aFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // More than six characters are required, so a file named just ".error" is ignored. The
        // comparison is case-sensitive.
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".error") == 0 && it->is_regular_file(ec)) {
            reports.push_back(Utf8ToUtf16(it->path().string()));
        }
    }
    // directory_iterator promises no order.
    std::sort(reports.begin(), reports.end());
    return reports;
}

bool UploaderMarkerExists(const std::u16string& aReport) {
    return FileExists(TExceptionUploaderInstance::MarkerPath(aReport));
}

} // namespace

// Reports that already have a marker keep it, so an earlier "Uploaded OK" is not overwritten.
void TExceptionUploaderInstance::MarkAllDiscarded(const std::u16string& aFolder, std::u16string_view aText) {
    for (const std::u16string& report : UploaderReportFiles(aFolder)) {
        if (!UploaderMarkerExists(report)) {
            WriteMarker(MarkerPath(report), aText);
        }
    }
}

// Makes passes over the folder until termination is requested, the limit is reached or the service
// answers saiNotThisSession.
void TExceptionUploaderInstance::Execute() {
    SetCurrentThreadName(u"TExceptionUploaderInstance");
    if (!THttpJsonClient::IsAllowedUrl(fOptions.ServiceUrl + u"/error.php", fOptions.AllowLoopbackHttp)) {
        // No service (or one that is not used): nothing to do in this run.
        return;
    }
    const std::u16string folder = fOptions.ErrorFolder;
    TFileProcessLock lock(folder, u"error_uploader.lock", u"Quillmoor");
    // Declared outside the loop so that a definite answer also serves the later passes.
    TServerAcceptInfo answer = TServerAcceptInfo::saiUnknown;
    if (!Pause(fOptions.FirstPauseMs)) {
        return;
    }
    while (!CheckTerminated() && fHandled.load() < kMaxHandledPerRun) {
        // When another process holds the lock, this pass is skipped and tried again after
        // PassPauseMs.
        if (lock.TryLock()) {
            if (DirectoryExists(folder)) {
                for (const std::u16string& report : UploaderReportFiles(folder)) {
                    if (CheckTerminated()) {
                        break;
                    }
                    // Tested before the service is asked, so a folder with only handled reports
                    // causes no request.
                    if (UploaderMarkerExists(report)) {
                        continue;
                    }
                    if (answer == TServerAcceptInfo::saiUnknown) {
                        answer = GetAcceptState(0);
                    }
                    // Leaves the report unmarked and goes on; the next unmarked report asks the
                    // service again.
                    if (answer == TServerAcceptInfo::saiUnknown) {
                        continue;
                    }
                    if (answer == TServerAcceptInfo::saiNoConnection) {
                        break;
                    }
                    if (answer == TServerAcceptInfo::saiNotThisSession) {
                        lock.Unlock();
                        return;
                    }
                    if (answer == TServerAcceptInfo::saiDiscard) {
                        // Marks the whole folder at once without raising fHandled. Reports that
                        // appear later are marked in the same way by the next pass.
                        MarkAllDiscarded(folder, u"Ignored - Server Discard");
                        break;
                    }
                    std::u16string status;
                    if (UploadReport(report, status)) {
                        // The marker is written before the pause, so a termination during the
                        // pause does not cause a second upload.
                        ++fHandled;
                        WriteMarker(MarkerPath(report), status);
                        Pause(fOptions.AfterUploadPauseMs);
                        if (fHandled.load() >= kMaxHandledPerRun) {
                            break;
                        }
                    } else {
                        // The report stays unmarked and is tried again in a later pass; this
                        // longer pause, 60 s by default, comes before the next report.
                        Pause(fOptions.AfterFailurePauseMs);
                    }
                }
            }
            lock.Unlock();
        }
        // Testing the limit first ends the thread at once instead of after one more PassPauseMs,
        // 10 minutes by default.
        if (fHandled.load() >= kMaxHandledPerRun || !Pause(fOptions.PassPauseMs)) {
            break;
        }
    }
}

// --- The process's uploader -------------------------------------------------------------------------

void TExceptionUploader::SetOptions(TExceptionUploaderOptions aOptions) {
    std::lock_guard<std::mutex> guard(UploaderOptionsLock());
    UploaderProcessOptions() = std::move(aOptions);
}

// Returns a copy made under the lock. An uploader takes its copy when constructed, so a later
// SetOptions does not reach one that already exists.
TExceptionUploaderOptions TExceptionUploader::Options() {
    std::lock_guard<std::mutex> guard(UploaderOptionsLock());
    return UploaderProcessOptions();
}

void ExceptionUploaderUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        // Registers this same function, which then handles the other two events.
        TUnitInitializer::Register(&ExceptionUploaderUnitInitializer, 9);
        break;
    case TInitializerEvent::ieInitialize:
        TExceptionUploader::Instance().AfterConstruction();
        break;
    case TInitializerEvent::ieFinalize:
        TExceptionUploader::FreeInstance();
        break;
    }
}

} // namespace qm
