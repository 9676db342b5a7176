#pragma once
// The error-report uploader: a background thread that sends each error report of the error folder
// once, as JSON over HTTPS, to the error-collection service, marks it handled with a ".prd" file beside
// it, and never sends it again. Before its first upload in a run it asks the service whether it wants
// reports at all. Copies of the program share the folder; the lock file "error_uploader.lock" lets one
// of them upload at a time.
//
// There is no service by default: while ErrorReportUrl is empty the thread ends at once. Only https
// addresses are used (plain http to the loopback interface only when the options allow it, for tests);
// certificates are verified and redirects are not followed.

#include "foundation/initializer.h"
#include "foundation/singleton.h"
#include "foundation/worker_thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class TJsonObjectWriter;

// The small JSON-over-HTTP client of the uploader (libcurl).
class THttpJsonClient {
public:
    // The base URL without its trailing "/" characters; the fixed request settings: user agent
    // "Zantrel Client/1.0", connection time-out 10 s, response time-out 20 s, Accept application/json.
    // With aAllowLoopbackHttp plain http is allowed to 127.0.0.1, ::1 and localhost.
    explicit THttpJsonClient(std::u16string aBaseUrl, bool aAllowLoopbackHttp = false);
    ~THttpJsonClient();
    THttpJsonClient(const THttpJsonClient&) = delete;
    THttpJsonClient& operator=(const THttpJsonClient&) = delete;

    // The base URL and the path with exactly one "/" between them.
    std::u16string BuildUrl(std::u16string_view aPath) const;
    // POSTs the object's text; the HTTP status, and the response body as UTF-8 text. Raises
    // EHttpClientError when there is no response (no network, time-out, refused, an address refused).
    int32_t PostJson(std::u16string_view aPath, const TJsonObjectWriter& aObject, std::u16string& aResponse);

    int32_t LastStatusCode() const { return FLastStatusCode; }
    const std::u16string& LastStatusText() const { return FLastStatusText; }
    // The "Retry-After" header of the last response in whole seconds; 0 when absent or no integer.
    int32_t LastRetryAfter() const { return FLastRetryAfter; }

    // Whether the client would send to the URL: https, or loopback http when allowed.
    static bool IsAllowedUrl(std::u16string_view aUrl, bool aAllowLoopbackHttp);

private:
    std::u16string FBaseUrl;
    bool FAllowLoopbackHttp;
    int32_t FLastStatusCode = 0;
    std::u16string FLastStatusText;
    int32_t FLastRetryAfter = 0;
};

QM_DECLARE_EXCEPTION(EHttpClientError, Exception)

enum class TServerAcceptInfo : uint8_t {
    saiUnknown,
    saiNoConnection,
    saiAccept,
    saiNotThisSession,
    saiDiscard
};

// The uploader's settings; the pauses are injectable for tests.
struct TExceptionUploaderOptions {
    // The service's origin ("https://host"); empty: no uploads.
    std::u16string ServiceUrl;
    // Empty: TSystemUtils::ErrorFolder.
    std::u16string ErrorFolder;
    bool AllowLoopbackHttp = false;
    uint32_t FirstPauseMs = 20000;
    uint32_t AfterUploadPauseMs = 100;
    uint32_t AfterFailurePauseMs = 60000;
    uint32_t PassPauseMs = 600000;
};

class TExceptionUploaderInstance : public TThreadEx {
    QM_CLASS(TExceptionUploaderInstance, TThreadEx)
public:
    // The process's options (TExceptionUploader::Options).
    TExceptionUploaderInstance();
    explicit TExceptionUploaderInstance(TExceptionUploaderOptions aOptions);
    ~TExceptionUploaderInstance() override;

    // The nine members every request starts with.
    static void AddBasePayload(TJsonObjectWriter& aObject);
    // The reply to the acceptance query, from its status and body; raises on a member of the wrong type.
    static TServerAcceptInfo AcceptStateOfReply(int32_t aStatus, const std::u16string& aBody);
    // Whether an upload's reply confirms it: status 200 and a JSON object whose "ok" is true.
    static bool IsConfirmed(int32_t aStatus, const std::u16string& aBody);
    // "%d.%d" of the running kernel's release.
    static std::u16string OSVersion();

    TServerAcceptInfo AcceptState() const { return FAcceptState.load(); }
    // Reports handled in this run.
    int32_t HandledCount() const { return fHandled.load(); }

    int32_t PostToServer(const TJsonObjectWriter& aObject, std::u16string& aText);
    TServerAcceptInfo QueryAcceptState(int64_t aSize);
    TServerAcceptInfo GetAcceptState(int64_t aSize);
    bool UploadReport(const std::u16string& aPath, std::u16string& aStatus);
    static void WriteMarker(const std::u16string& aPath, std::u16string_view aText);
    static void MarkAllDiscarded(const std::u16string& aFolder, std::u16string_view aText);
    // The marker file of a report: its extension replaced by ".prd".
    static std::u16string MarkerPath(const std::u16string& aReportPath);

protected:
    // Ends a pause; waits for the thread unless called on it.
    void DoTerminateRequest() override;
    void Execute() override;

private:
    // False when termination was requested (the pause ended early or never began).
    bool Pause(uint32_t aMs);

    TExceptionUploaderOptions fOptions;
    TEvent FWaitSignal{false, false};
    std::atomic<TServerAcceptInfo> FAcceptState{TServerAcceptInfo::saiUnknown};
    std::atomic<int32_t> fHandled{0};
};

class TExceptionUploader;
using TExceptionUploaderSingleton = TSingleton<TExceptionUploaderInstance, TExceptionUploader>;

class TExceptionUploader : public TExceptionUploaderSingleton {
    QM_CLASS(TExceptionUploader, TExceptionUploaderSingleton)
public:
    // The options the process's uploader starts with; set them before the unit initialiser runs.
    static void SetOptions(TExceptionUploaderOptions aOptions);
    static TExceptionUploaderOptions Options();
};

// Registers with priority 9: initialise creates and starts the uploader, finalise frees it.
void ExceptionUploaderUnitInitializer(TInitializerEvent aEvent);

} // namespace qm
