/*
 * Filters and formats compiler messages and passes them to the handler at once. Each Add method
 * ends in Deliver, the one place that calls the handler and turns a token's file index into a
 * name. Without an options object, hints, info and status lines are dropped while errors and
 * warnings still go out. FormatCompilerMessage and FormatElapsedTime stand apart: they only build
 * text from their arguments.
 */
#include "languages/framework/compiler_output.h"

#include "rtl/strings.h"

namespace qm {

namespace {

// Lives as long as the program because SourceFileName returns it by reference.
const std::u16string kNoFileName;

// At least two digits, not at most two: 7 gives 07 and 450 stays 450.
std::u16string TwoDigits(int64_t aValue) {
    return Format(u"%.2d", {aValue});
}

std::u16string Plain(int64_t aValue) {
    return Format(u"%d", {aValue});
}

void ReplaceEvery(std::u16string& aText, std::u16string_view aPlaceholder, const std::u16string& aValue) {
    size_t pos = aText.find(aPlaceholder);
    while (pos != std::u16string::npos) {
        aText.replace(pos, aPlaceholder.size(), aValue);
        // The search goes on behind the inserted value, so text just put in is not searched again.
        pos = aText.find(aPlaceholder, pos + aValue.size());
    }
}

} // namespace

TCompilerOutput<TAbstractToken>::TCompilerOutput(PBaseCompilerOptions aOptions)
    : fOptions(aOptions), fFileNames(1) {}

void TCompilerOutput<TAbstractToken>::Deliver(TCompilerMessageLevel aLevel, const TAbstractToken* aToken,
                                              const std::u16string& aMessage) {
    // Without a handler the message is lost, errors included; nothing is kept for later.
    if (!fOnMessage) {
        return;
    }
    if (aToken == nullptr) {
        fOnMessage(aLevel, aMessage, 0, 0, kNoFileName);
    } else {
        fOnMessage(aLevel, aMessage, aToken->fLine, aToken->fCol, SourceFileName(aToken->fFileIndex));
    }
}

void TCompilerOutput<TAbstractToken>::AddError(const TAbstractToken* aToken, std::u16string_view aMessage) {
    Deliver(TCompilerMessageLevel::cmlError, aToken, std::u16string(aMessage));
}

void TCompilerOutput<TAbstractToken>::AddError(const TAbstractToken* aToken, std::u16string_view aFormat,
                                               std::initializer_list<TVarRec> aArgs) {
    Deliver(TCompilerMessageLevel::cmlError, aToken, Format(aFormat, aArgs));
}

bool TCompilerOutput<TAbstractToken>::AddWarning(const TAbstractToken* aToken, std::u16string_view aMessage) {
    if (Has(TBaseCompilerOption::bcoWarningIsError)) {
        return false;
    }
    Deliver(TCompilerMessageLevel::cmlWarning, aToken, std::u16string(aMessage));
    return true;
}

bool TCompilerOutput<TAbstractToken>::AddWarning(const TAbstractToken* aToken, std::u16string_view aFormat,
                                                 std::initializer_list<TVarRec> aArgs) {
    // The view points into a temporary string that lives until the called overload has returned.
    // Storing the view in a variable first would leave it dangling.
    return AddWarning(aToken, std::u16string_view(Format(aFormat, aArgs)));
}

void TCompilerOutput<TAbstractToken>::AddHint(const TAbstractToken* aToken, std::u16string_view aMessage) {
    if (Has(TBaseCompilerOption::bcoOutputHints)) {
        Deliver(TCompilerMessageLevel::cmlHint, aToken, std::u16string(aMessage));
    }
}

void TCompilerOutput<TAbstractToken>::AddHint(const TAbstractToken* aToken, std::u16string_view aFormat,
                                              std::initializer_list<TVarRec> aArgs) {
    // Tested before formatting, so a suppressed hint costs no Format call.
    if (Has(TBaseCompilerOption::bcoOutputHints)) {
        Deliver(TCompilerMessageLevel::cmlHint, aToken, Format(aFormat, aArgs));
    }
}

void TCompilerOutput<TAbstractToken>::AddInfo(std::u16string_view aMessage) {
    if (Has(TBaseCompilerOption::bcoOutputInfo)) {
        Deliver(TCompilerMessageLevel::cmlInfo, nullptr, std::u16string(aMessage));
    }
}

void TCompilerOutput<TAbstractToken>::AddInfo(std::u16string_view aFormat,
                                              std::initializer_list<TVarRec> aArgs) {
    if (Has(TBaseCompilerOption::bcoOutputInfo)) {
        Deliver(TCompilerMessageLevel::cmlInfo, nullptr, Format(aFormat, aArgs));
    }
}

void TCompilerOutput<TAbstractToken>::AddStatus(std::u16string_view aMessage) {
    if (Has(TBaseCompilerOption::bcoOutputStatus)) {
        Deliver(TCompilerMessageLevel::cmlStatus, nullptr, std::u16string(aMessage));
    }
}

void TCompilerOutput<TAbstractToken>::AddStatus(std::u16string_view aFormat,
                                                std::initializer_list<TVarRec> aArgs) {
    if (Has(TBaseCompilerOption::bcoOutputStatus)) {
        Deliver(TCompilerMessageLevel::cmlStatus, nullptr, Format(aFormat, aArgs));
    }
}

uint16_t TCompilerOutput<TAbstractToken>::AddSourceFile(std::u16string_view aFileName) {
    // The list already holds the main source, so its size is the next index: with 65535 entries
    // index 65535 is still given, with 65536 the call raises.
    if (fFileNames.size() > UINT16_MAX) {
        RaiseError(u"Too many source files in one compile (at most %d)", {static_cast<int32_t>(UINT16_MAX)});
    }
    fFileNames.emplace_back(aFileName);
    return static_cast<uint16_t>(fFileNames.size() - 1);
}

const std::u16string& TCompilerOutput<TAbstractToken>::SourceFileName(uint16_t aIndex) const {
    // A name from the list is returned by reference, which holds only until a file is added or the
    // list is cleared.
    return aIndex < fFileNames.size() ? fFileNames[aIndex] : kNoFileName;
}

std::u16string FormatCompilerMessage(TCompilerMessageLevel aLevel, std::u16string_view aMessage,
                                     int32_t aLine, int32_t aCol, std::u16string_view aFileName) {
    std::u16string_view levelName;
    switch (aLevel) {
    // These two come back unchanged, before the level name or the position is looked at.
    case TCompilerMessageLevel::cmlInfo:
    case TCompilerMessageLevel::cmlStatus:
        return std::u16string(aMessage);
    case TCompilerMessageLevel::cmlHint:
        levelName = u"[Hint]";
        break;
    case TCompilerMessageLevel::cmlWarning:
        levelName = u"[Warning]";
        break;
    case TCompilerMessageLevel::cmlError:
        levelName = u"[Error]";
        break;
    default:
        break;
    }
    // Either value missing counts as no position. Past this test both are positive, so the casts
    // to unsigned keep their values.
    if (aLine <= 0 || aCol <= 0) {
        return Format(u"%s : %s", {levelName, aMessage});
    }
    if (aFileName.empty()) {
        return Format(u"%s (%u: %u): %s",
                      {levelName, static_cast<uint32_t>(aLine), static_cast<uint32_t>(aCol), aMessage});
    }
    return Format(u"%s %s (%u: %u): %s", {levelName, aFileName, static_cast<uint32_t>(aLine),
                                          static_cast<uint32_t>(aCol), aMessage});
}

std::u16string FormatElapsedTime(std::u16string_view aPattern, int64_t aMilliseconds) {
    const int64_t ms = aMilliseconds;
    // Each unit holds the whole duration, rounded down to that unit; a year is taken as 365 days.
    const int64_t seconds = ms / 1000;
    const int64_t minutes = seconds / 60;
    const int64_t hours = minutes / 60;
    const int64_t days = hours / 24;
    const int64_t years = days / 365;
    struct TStep {
        std::u16string_view Placeholder;
        std::u16string Value;
    };
    // From milliseconds to days, uppercase stands for the whole duration in that unit and
    // lowercase for what is left within the next larger one. The order matters: with %s replaced
    // before %ss, the latter would become a number followed by an s. For 3723450 ms,
    // %hh:%mm:%ss.%ms gives 01:02:03.450.
    const TStep steps[] = {
        {u"%MS", TwoDigits(ms)},      {u"%ms", TwoDigits(ms % 1000)},
        {u"%SS", TwoDigits(seconds)}, {u"%ss", TwoDigits(seconds % 60)},
        {u"%S", Plain(seconds)},      {u"%s", Plain(seconds % 60)},
        {u"%MM", TwoDigits(minutes)}, {u"%mm", TwoDigits(minutes % 60)},
        {u"%M", Plain(minutes)},      {u"%m", Plain(minutes % 60)},
        {u"%HH", TwoDigits(hours)},   {u"%hh", TwoDigits(hours % 24)},
        {u"%H", Plain(hours)},        {u"%h", Plain(hours % 24)},
        {u"%DD", TwoDigits(days)},    {u"%dd", TwoDigits(days % 365)},
        {u"%D", Plain(days)},         {u"%d", Plain(days % 365)},
        {u"%YY", TwoDigits(years)},   {u"%yy", TwoDigits(years % 365)},
        {u"%Y", Plain(years)},        {u"%y", Plain(years % 365)},
    };
    std::u16string text(aPattern);
    for (const TStep& step : steps) {
        ReplaceEvery(text, step.Placeholder, step.Value);
    }
    return text;
}

} // namespace qm
