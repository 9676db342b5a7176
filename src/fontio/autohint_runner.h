#pragma once
// TTTFAutoHintRunner: adds TrueType hinting to an exported font by running ttfautohint on the runner's
// worker thread.
//
// The program is "ttfautohint" beside our own program when it is there, else the one on PATH. Its
// options come from "ttfautohint.ini" in the settings folder, section "autohinting", read anew by every
// HintFont; a missing file or key gives the default. "extraparams" holds further options separated by
// blanks, each passed as an argument of its own.
//
// The program's output is cut into items at white space, wherever the reads of the pipe happen to split
// it; each item goes to OnWriteComplete, and an item of two digits and "%" reports that percentage.
// ttfautohint writes its progress as "  10% 20% ... 90%". A run that ends with exit code 0 reports 100.
//
// The events are called on the runner's thread: handlers only record what they are given.

#include "fontio/console_app_runner.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class TTTFAutoHintRunner : public TThreadedConsoleAppRunner {
    QM_CLASS(TTTFAutoHintRunner, TThreadedConsoleAppRunner, .LogTagName = u"TTFAutoHint")
public:
    using TWriteCompleteEvent = std::function<void(const std::string& aData)>;
    using THintingDoneEvent = std::function<void(int32_t aExitCode, const std::u16string& aError)>;
    using THintingProgressEvent = std::function<void(int32_t aPercentage)>;

    static constexpr std::u16string_view kProgramName = u"ttfautohint";
    static constexpr std::u16string_view kOptionsFileName = u"ttfautohint.ini";
    static constexpr std::u16string_view kOptionsSection = u"autohinting";

    TTTFAutoHintRunner();
    ~TTTFAutoHintRunner() override;

    // ReadParameters, then the input and the output file as the last two parameters, and starts the
    // worker. The parameters are not cleared first: a caller may add its own before.
    void HintFont(const std::u16string& aInputFileName, const std::u16string& aOutputFileName);
    // Appends "--verbose" and the options of the options file.
    void ReadParameters();

    const std::u16string& CFGName() const { return fCFGName; }
    void SetCFGName(std::u16string aFileName) { fCFGName = std::move(aFileName); }

    TWriteCompleteEvent OnWriteComplete;
    THintingDoneEvent OnHintingDone;
    THintingProgressEvent OnHintingProgress;

protected:
    void ProcessOutput(const std::string& aData) override;
    void AppTerminated(int32_t aExitCode, const std::u16string& aError) override;
    virtual void DoHintingDone(int32_t aExitCode, const std::u16string& aError);
    virtual void DoHintingProgress(int32_t aPercentage);

private:
    void CompleteItem();

    std::string fWriteData;
    std::u16string fCFGName;
};

} // namespace qm
