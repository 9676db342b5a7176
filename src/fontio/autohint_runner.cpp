#include "fontio/autohint_runner.h"

#include "foundation/system_utils.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/ini_file.h"
#include "rtl/strings.h"

#include <unistd.h>

namespace qm {

namespace {

// The program beside ours when it is there and may be run, else its bare name, found on PATH.
std::u16string AutoHintProgramFileName() {
    const std::u16string appPath = TSystemUtils::AppPath();
    if (!appPath.empty()) {
        const std::u16string beside = appPath + std::u16string(TTTFAutoHintRunner::kProgramName);
        if (FileExists(beside) && ::access(NativePath(beside).c_str(), X_OK) == 0) {
            return beside;
        }
    }
    return std::u16string(TTTFAutoHintRunner::kProgramName);
}

bool IsWhiteSpaceByte(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

TTTFAutoHintRunner::TTTFAutoHintRunner() {
    SetFileName(AutoHintProgramFileName());
    const std::u16string settings = TSystemUtils::GetSettingsFolder();
    fCFGName = settings.empty() ? std::u16string(kOptionsFileName)
                                : settings + u"/" + std::u16string(kOptionsFileName);
}

TTTFAutoHintRunner::~TTTFAutoHintRunner() {
    Terminate();
    WaitFor();
}

void TTTFAutoHintRunner::HintFont(const std::u16string& aInputFileName,
                                  const std::u16string& aOutputFileName) {
    ReadParameters();
    Parameters().Add(aInputFileName);
    Parameters().Add(aOutputFileName);
    Start();
}

void TTTFAutoHintRunner::ReadParameters() {
    const TMemIniFile ini(fCFGName);
    const std::u16string_view section = kOptionsSection;
    const auto isTrue = [&](std::u16string_view key, std::u16string_view fallback) {
        return SameText(ini.ReadString(section, key, fallback), u"true");
    };
    const auto number = [&](std::u16string_view key, int32_t fallback) {
        return static_cast<uint32_t>(ini.ReadInteger(section, key, fallback));
    };
    TStringList& params = Parameters();
    params.Add(u"--verbose");
    if (isTrue(u"latin-fallback", u"false")) {
        params.Add(u"--latin-fallback");
    }
    params.Add(Format(u"--hinting-limit=%u", {number(u"hinting-limit", 200)}));
    if (isTrue(u"ignore-restrictions", u"true")) {
        params.Add(u"--ignore-restrictions");
    }
    params.Add(Format(u"--hinting-range-min=%u", {number(u"hinting-range-min", 8)}));
    params.Add(Format(u"--hinting-range-max=%u", {number(u"hinting-range-max", 50)}));
    if (isTrue(u"no-info", u"true")) {
        params.Add(u"--no-info");
    }
    params.Add(Format(u"--stem-width-mode=%s", {ini.ReadString(section, u"stem-width-mode", u"qsq")}));
    params.Add(Format(u"--increase-x-height=%u", {number(u"increase-x-height", 14)}));
    // No shell reads these: each blank-separated word is one argument.
    const std::u16string extra = ini.ReadString(section, u"extraparams", u"");
    std::u16string word;
    for (const char16_t c : extra) {
        if (c <= u' ') {
            if (!word.empty()) {
                params.Add(word);
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        params.Add(word);
    }
}

void TTTFAutoHintRunner::ProcessOutput(const std::string& aData) {
    for (const char c : aData) {
        if (IsWhiteSpaceByte(c)) {
            CompleteItem();
        } else {
            fWriteData += c;
        }
    }
}

void TTTFAutoHintRunner::CompleteItem() {
    if (fWriteData.empty()) {
        return;
    }
    if (OnWriteComplete) {
        OnWriteComplete(fWriteData);
    }
    if (fWriteData.size() == 3 && fWriteData[2] == '%') {
        DoHintingProgress(StrToIntDef(AsciiToUtf16(fWriteData.substr(0, 2)), 0));
    }
    fWriteData.clear();
}

void TTTFAutoHintRunner::AppTerminated(int32_t aExitCode, const std::u16string& aError) {
    // The end of the output ends its last item too.
    CompleteItem();
    if (aExitCode == 0) {
        DoHintingProgress(100);
    }
    DoHintingDone(aExitCode, aError);
}

void TTTFAutoHintRunner::DoHintingDone(int32_t aExitCode, const std::u16string& aError) {
    if (OnHintingDone) {
        OnHintingDone(aExitCode, aError);
    }
}

void TTTFAutoHintRunner::DoHintingProgress(int32_t aPercentage) {
    if (OnHintingProgress) {
        OnHintingProgress(aPercentage);
    }
}

} // namespace qm
