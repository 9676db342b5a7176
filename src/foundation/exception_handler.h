#pragma once
// TExceptionHandler: what goes wrong in the running program becomes a plain-text error report in the
// error folder (TSystemUtils::ErrorFolder), which the error-report uploader collects later.
//
// Reports come from five roads, told apart by the "Source" line:
//   1  StoreException: explicit requests, TLogCollector::LogFatal and fatal signals (SIGSEGV, SIGBUS,
//      SIGFPE, SIGILL, SIGABRT)
//   3  an uncaught C++ exception (std::terminate); the process then ends with exit code 1
//   4  an exception that reached the application's event loop (HandleApplicationException)
//   5  a failure while reporting an uncaught exception
//   6  StoreFrozenException
// A report file is named "<application name> yyyymmdd hhnnss zzz.error", UTF-8 with a byte-order mark
// and CR LF line ends. At most 10 reports are written per run (further errors are only counted), and
// none at all when the program was started more than 100 days after it was built.
//
// A fatal signal cannot run the ordinary report writer: it may arrive while a lock or the heap is in
// use. Its handler writes with open/write alone, from texts rendered beforehand: the parts of a report
// that change slowly (disks, monitors, application state, threads, information values) are rendered
// again whenever the information values change and on RefreshCrashSnapshot. It runs on an alternate
// signal stack, so that a stack overflow is reported too. That stack is per thread and must be in place
// before the overflow (a handler cannot run without one): every thread the system starts calls
// EnsureThreadSignalStack first (TThreadEx workers through InstallCrashSignalStack, which also records
// their registry line for the report), and so does code of ours that a thread started elsewhere (a
// library's pool) runs; the main thread's is installed with the hooks. A thread without one still gets
// a report for every other fatal signal.
//
// All operations are class operations over process-wide state, safe from any thread.

#include "rtl/datetime.h"
#include "rtl/lists.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace qm {

// The number written as "Source" into a report.
enum class TReportSource : uint8_t {
    rsStoreException = 1,
    rsUncaughtException = 3,
    rsApplicationException = 4,
    rsReportFailure = 5,
    rsFrozenException = 6
};

// One named information value.
class TInfoObject {
public:
    TInfoObject(std::u16string aName, std::u16string aValue);

    // Sets the value, the modification time and counts the change.
    void SetValue(std::u16string aValue);

    std::u16string fName;
    std::u16string fValue;
    TDateTime fCreated = 0;
    TDateTime fModified = 0;
    // How many times the value was set (1 after creation).
    uint32_t fCounter = 0;
};

// One recorded lock.
class TDBLockItem {
public:
    TDBLockItem(std::u16string aName, uint32_t aThreadId, bool aFullAccess);

    bool CanBeDeleted() const;
    std::u16string CreatedToString() const;
    std::u16string DeletedToString() const;
    uint32_t ThreadId() const { return fThreadId; }
    bool MarkedForDeletion() const { return fMarkedForDeletion; }
    bool FullAccess() const { return fFullAccess; }
    void MarkForDeletion();

    std::u16string fName;
    uint32_t fThreadId = 0;
    TDateTime fCreated = 0;
    TDateTime fDeleted = 0;
    bool fMarkedForDeletion = false;
    TDateTime fDeleteAfter = 0;
    bool fFullAccess = false;
};

// One tracked activity.
class TTrackItem {
public:
    TTrackItem(std::u16string aName, uint32_t aThreadId);

    void AddLockInfo(std::u16string_view aInfo);
    void InLock() { fIsInLock = true; }
    void MarkFailed();
    void MarkForDeletion();
    bool CanBeDeleted() const;
    std::u16string CreatedToString() const;
    std::u16string TouchedToString() const;

    std::u16string fName;
    uint32_t fThreadId = 0;
    TDateTime fCreated = 0;
    TDateTime fTouched = 0;
    bool fMarkedForDeletion = false;
    bool fMarkedForFailed = false;
    TDateTime fDeleteAfter = 0;
    bool fIsInLock = false;
};

using TInfoObjectList = TObjectList<TInfoObject>;
using TDBLockItemObjectList = TObjectList<TDBLockItem>;
using TTrackItemObjectList = TObjectList<TTrackItem>;

// The application's exception event: the editor's event loop calls it with every exception that
// reaches it. sender is the object whose handler raised (may be null).
using TApplicationExceptionEvent = void (*)(const void* sender, const std::exception& e);
TApplicationExceptionEvent GetApplicationOnException();
void SetApplicationOnException(TApplicationExceptionEvent event);

class TExceptionHandler {
public:
    TExceptionHandler() = delete;

    // Report with source 1, respectively 6.
    static void StoreException(std::u16string_view aMessage);
    static void StoreFrozenException(std::u16string_view aMessage);
    // Sets the value of the entry of that name (letter case counts), or appends a new entry.
    static void StoreInfo(std::u16string_view aName, std::u16string_view aValue);
    // Appends a new entry even when the name exists.
    static void StoreInfoAlways(std::u16string_view aName, std::u16string_view aValue);
    // Appends the line "Info:" and one line per information entry, each ended by CR LF.
    static void ExportInfo(std::u16string& aBuilder);
    // Shows the message in an error dialog when called for the main thread and messages are allowed.
    static void ShowError(std::u16string_view aMessage, uint32_t aThreadId);
    // Installs the hooks again, for code that replaced them.
    static void ReInit();
    // Raises Exception when the application's exception event is not HandleApplicationException.
    static void CheckCorrectExceptionHandlers();
    static void BeginDBLock(std::u16string_view aName, bool aFullAccess);
    // True when a lock of the calling thread with that name was marked for deletion.
    static bool EndDBLock(std::u16string_view aName);

    // The application's exception event: a report with source 4, then the exception's message in an
    // error dialog.
    static void HandleApplicationException(const void* aSender, const std::exception& e);

    // Writes one report. Never raises: a failure loses that report only.
    static void WriteErrorReport(TReportSource aSource, std::u16string_view aMessage);

    // Installs the signal handlers, the terminate handler, the fatal hook of the log collector and the
    // application's exception event; idempotent. The unit's start-up calls it.
    static void InstallHooks();
    // The thread-start hook: gives the calling thread its alternate signal stack (freed when the thread
    // ends). Only the first call on a thread acts, later ones cost a test; never raises. Works before
    // InstallHooks too (the handler then finds the stack in place).
    static void EnsureThreadSignalStack() noexcept;
    // EnsureThreadSignalStack, and records the calling thread's registry line for its reports (call it
    // again once the thread is registered).
    static void InstallCrashSignalStack();
    // Renders again the texts a fatal-signal report is written from.
    static void RefreshCrashSnapshot();

    // The state of the run: its start date, the build date and the number of reports requested.
    static TDateTime StartDate();
    static TDateTime BuildDate();
    static int32_t ErrorCount();
    // Begins the run anew: takes the start date again from the clock, sets the error count to 0 and
    // empties the three lists (tests, and a process that restarts its work).
    static void ResetRun();

    // Message dialogs of this handler being shown right now.
    static int32_t OpenDialogCount();
    // The message thread's road: the text becomes the pending message, and the main thread is asked to
    // show it. Nothing when error messages are switched off.
    static void ShowMessageInThread(std::u16string_view aText);
    // Switches the handler's own message dialogs off or on (the runtime's error-message switch).
    static void SetNoErrorMessages(bool aValue);
};

// Runs an event handler of a window: what it raises goes to the application's exception event, so that no
// exception leaves the handler for the event loop.
template <class F> void RunReportingExceptions(F&& aBody) noexcept {
    try {
        aBody();
    } catch (const std::exception& e) {
        TExceptionHandler::HandleApplicationException(nullptr, e);
    } catch (...) {
        TExceptionHandler::HandleApplicationException(nullptr, Exception(u"Unknown error"));
    }
}

} // namespace qm
