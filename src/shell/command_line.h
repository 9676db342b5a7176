#pragma once
// Command lines as argument lists for the one handler the main window registers.
//
// The program's own parameters are taken as they are (one parameter is one argument, blanks and all);
// a text handed over by another instance is split at TAB and at character 20 (hexadecimal 14), never at
// blanks, with double quotes grouping and vanishing.

#include "foundation/base_object.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TStringList;

enum class TCommandLineArgsSource : uint8_t { casUnknown, casShell, casOtherInstance, casInternal };

// "Unknown", "Shell", "Other instance", "Internal".
std::u16string_view CommandLineArgsSourceName(TCommandLineArgsSource aSource);

class TCommandLineArgsProcessor : public TObjectEx {
    QM_CLASS(TCommandLineArgsProcessor, TObjectEx, .LogTagName = u"CommandLineArgs")
public:
    // The list is the handler's for the call only.
    using TProcessArgsEvent = std::function<void(TCommandLineArgsSource aSource, const TStringList& aArgs)>;

    // The process-wide handler; while it is unset, processing builds the list and drops it. Main thread.
    static void SetOnProcessArgs(TProcessArgsEvent aHandler);
    // The program's parameters after its path, as main received them.
    static void SetProcessParameters(int aArgc, const char* const* aArgv);
    static const std::vector<std::u16string>& ProcessParameters();

    // The program's own parameters, unchanged, with casShell.
    static void ProcessDefault();
    // The split text with the source.
    static void ProcessManually(TCommandLineArgsSource aSource, std::u16string_view aCommandLine);
    // The splitting of ProcessManually.
    static void SplitCommandLine(std::u16string_view aCommandLine, TStringList& aArgs);
};

} // namespace qm
