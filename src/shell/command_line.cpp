/*
 * Turns command lines into argument lists and passes them to the one registered handler. The
 * program's parameters are stored first and sent on by ProcessDefault, while ProcessManually
 * splits a text and sends the pieces. Both end in DispatchCommandLineArgs, which takes the handler
 * from the state shared by the whole process.
 */
#include "shell/command_line.h"

#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <mutex>

namespace qm {

namespace {

struct TCommandLineProcessState {
    std::mutex Lock;
    TCommandLineArgsProcessor::TProcessArgsEvent Handler;
    std::vector<std::u16string> Parameters;
};

TCommandLineProcessState& CommandLineProcessState() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialization.
    static TCommandLineProcessState state;
    return state;
}

void DispatchCommandLineArgs(TCommandLineArgsSource aSource, const TStringList& aArgs) {
    TCommandLineArgsProcessor::TProcessArgsEvent handler;
    {
        std::lock_guard<std::mutex> guard(CommandLineProcessState().Lock);
        // The handler is copied under the lock and called after it is released. A handler that
        // calls SetOnProcessArgs would otherwise wait for a mutex its own thread holds.
        handler = CommandLineProcessState().Handler;
    }
    if (handler) {
        handler(aSource, aArgs);
    }
}

// Finishing an argument: blanks and control characters around it go; an empty one is dropped.
void FinishCommandLineArgument(std::u16string& aCurrent, TStringList& aArgs) {
    size_t first = 0;
    while (first < aCurrent.size() && aCurrent[first] <= u' ') {
        ++first;
    }
    size_t last = aCurrent.size();
    while (last > first && aCurrent[last - 1] <= u' ') {
        --last;
    }
    if (last > first) {
        aArgs.Add(std::u16string_view(aCurrent).substr(first, last - first));
    }
    aCurrent.clear();
}

} // namespace

std::u16string_view CommandLineArgsSourceName(TCommandLineArgsSource aSource) {
    switch (aSource) {
    case TCommandLineArgsSource::casShell:
        return u"Shell";
    case TCommandLineArgsSource::casOtherInstance:
        return u"Other instance";
    case TCommandLineArgsSource::casInternal:
        return u"Internal";
    default:
        return u"Unknown";
    }
}

void TCommandLineArgsProcessor::SetOnProcessArgs(TProcessArgsEvent aHandler) {
    std::lock_guard<std::mutex> guard(CommandLineProcessState().Lock);
    CommandLineProcessState().Handler = std::move(aHandler);
}

void TCommandLineArgsProcessor::SetProcessParameters(int aArgc, const char* const* aArgv) {
    std::vector<std::u16string> parameters;
    // Index 0 is the program's path and is skipped; with no arguments the list is empty.
    for (int i = 1; i < aArgc; ++i) {
        parameters.push_back(Utf8ToUtf16(aArgv[i]));
    }
    std::lock_guard<std::mutex> guard(CommandLineProcessState().Lock);
    CommandLineProcessState().Parameters = std::move(parameters);
}

const std::vector<std::u16string>& TCommandLineArgsProcessor::ProcessParameters() {
    return CommandLineProcessState().Parameters;
}

void TCommandLineArgsProcessor::ProcessDefault() {
    TStringList args;
    for (const std::u16string& parameter : ProcessParameters()) {
        // An empty parameter is neither a file nor a switch.
        if (!parameter.empty()) {
            args.Add(parameter);
        }
    }
    DispatchCommandLineArgs(TCommandLineArgsSource::casShell, args);
}

void TCommandLineArgsProcessor::SplitCommandLine(std::u16string_view aCommandLine, TStringList& aArgs) {
    std::u16string current;
    bool inQuotes = false;
    for (const char16_t c : aCommandLine) {
        if (c == u'\t' || c == u'\x14') {
            if (inQuotes) {
                current += c;
            } else {
                FinishCommandLineArgument(current, aArgs);
            }
        } else if (c == u'"') {
            // A closing quote ends the argument, an opening one does not: x"y z" gives the single
            // argument xy z. Blanks just inside the quotes are trimmed like any others.
            if (inQuotes) {
                FinishCommandLineArgument(current, aArgs);
            }
            inQuotes = !inQuotes;
        } else {
            current += c;
        }
    }
    // The last argument has no separator after it, and an unclosed quote ends here too.
    FinishCommandLineArgument(current, aArgs);
}

void TCommandLineArgsProcessor::ProcessManually(TCommandLineArgsSource aSource,
                                                std::u16string_view aCommandLine) {
    TStringList args;
    SplitCommandLine(aCommandLine, args);
    DispatchCommandLineArgs(aSource, args);
}

} // namespace qm
