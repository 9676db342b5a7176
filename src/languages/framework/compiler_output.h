#pragma once
// The one filter every message of a layout compile passes: it applies the compiler's base options,
// attaches the position of the token concerned and hands the message to one handler. It stores no
// message; the handler's owner (the compiler thread, the code editor, a source importer) collects.
//
// Positions name their file: the output keeps the compile's file list (index 0 is the main source,
// whose name is empty), and a message about a token of an included file carries that file's name.

#include "foundation/base_object.h"
#include "languages/framework/tokenizer.h"
#include "rtl/sets.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class TCompilerMessageLevel : uint8_t {
    cmlInfo,
    cmlHint,
    cmlWarning,
    cmlError,
    cmlStatus,
    cmlCustom1,
    cmlCustom2,
    cmlCustom3,
    cmlCustom4
};

enum class TBaseCompilerOption : uint8_t {
    bcoOutputHints,
    bcoOutputInfo,
    bcoOutputStatus,
    bcoHintIsWarning,
    bcoWarningIsError
};
using TBaseCompilerOptions = TSet<TBaseCompilerOption, 8>;
using PBaseCompilerOptions = TBaseCompilerOptions*;

// Every compiler's default options (the byte value 7).
inline TBaseCompilerOptions DefaultBaseCompilerOptions() {
    return {TBaseCompilerOption::bcoOutputHints, TBaseCompilerOption::bcoOutputInfo,
            TBaseCompilerOption::bcoOutputStatus};
}

// Line and column count from 1; 0 and 0 mean no position. The file name is empty for the main source
// and for messages without position.
using TOnCompilerMessage = std::function<void(TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                              int32_t aLine, int32_t aCol, const std::u16string& aFileName)>;

template <class T> class TCompilerOutput;

// The filter over the base token; each language's output is this with its own token class.
template <> class TCompilerOutput<TAbstractToken> : public TObjectEx {
    QM_CLASS(TCompilerOutput, TObjectEx)

public:
    // The options are read through the pointer at every call: a change of the owner's takes effect at once.
    explicit TCompilerOutput(PBaseCompilerOptions aOptions);

    // Always delivered.
    void AddError(const TAbstractToken* aToken, std::u16string_view aMessage);
    void AddError(const TAbstractToken* aToken, std::u16string_view aFormat,
                  std::initializer_list<TVarRec> aArgs);
    // With warnings counted as errors nothing is delivered and the result is false: the caller must raise.
    bool AddWarning(const TAbstractToken* aToken, std::u16string_view aMessage);
    bool AddWarning(const TAbstractToken* aToken, std::u16string_view aFormat,
                    std::initializer_list<TVarRec> aArgs);
    void AddHint(const TAbstractToken* aToken, std::u16string_view aMessage);
    void AddHint(const TAbstractToken* aToken, std::u16string_view aFormat,
                 std::initializer_list<TVarRec> aArgs);
    void AddInfo(std::u16string_view aMessage);
    void AddInfo(std::u16string_view aFormat, std::initializer_list<TVarRec> aArgs);
    void AddStatus(std::u16string_view aMessage);
    void AddStatus(std::u16string_view aFormat, std::initializer_list<TVarRec> aArgs);

    const TOnCompilerMessage& OnMessage() const { return fOnMessage; }
    void SetOnMessage(TOnCompilerMessage aHandler) { fOnMessage = std::move(aHandler); }
    PBaseCompilerOptions Options() const { return fOptions; }
    void SetOptions(PBaseCompilerOptions aOptions) { fOptions = aOptions; }

    // The compile's file list: index 0 is the main source. AddSourceFile gives a new file its index
    // (raising beyond the 65,535 a token can name).
    uint16_t AddSourceFile(std::u16string_view aFileName);
    // The file's name; empty for the main source and an unknown index.
    const std::u16string& SourceFileName(uint16_t aIndex) const;
    int32_t SourceFileCount() const { return static_cast<int32_t>(fFileNames.size()); }
    // Back to the main source alone: a compile starts its own list, so that a compiler used again and
    // again never runs out of file indexes.
    void ClearSourceFiles() { fFileNames.resize(1); }

private:
    bool Has(TBaseCompilerOption aOption) const { return fOptions != nullptr && fOptions->Contains(aOption); }
    void Deliver(TCompilerMessageLevel aLevel, const TAbstractToken* aToken, const std::u16string& aMessage);

    TOnCompilerMessage fOnMessage;
    PBaseCompilerOptions fOptions;
    std::vector<std::u16string> fFileNames;
};

template <class T> class TCompilerOutput : public TCompilerOutput<TAbstractToken> {
public:
    using TCompilerOutput<TAbstractToken>::TCompilerOutput;
};

// Holds the handler and the options for the compiler front before it knows which language compiler
// it will create.
class TCompilerOutputDing : public TCompilerOutput<TAbstractToken> {
    QM_CLASS(TCompilerOutputDing, TCompilerOutput<TAbstractToken>)

public:
    using TCompilerOutput<TAbstractToken>::TCompilerOutput;
};

// Kept beside every listed message that has a position, so that selecting it can move the caret.
class TLineColItem {
public:
    TLineColItem(int32_t aLine, int32_t aCol) : fLine(aLine), fCol(aCol) {}
    int32_t fLine;
    int32_t fCol;
};

// The one-line form of a message: info and status lines as they stand, others with the level name
// and, when positioned, "(line: col)"; a message about another file than the main source names it.
std::u16string FormatCompilerMessage(TCompilerMessageLevel aLevel, std::u16string_view aMessage,
                                     int32_t aLine, int32_t aCol, std::u16string_view aFileName = {});

// The pattern with its duration placeholders replaced ("%hh:%mm:%ss.%ms" and the others), in the
// fixed order in which the longer placeholders come before their one-letter forms.
std::u16string FormatElapsedTime(std::u16string_view aPattern, int64_t aMilliseconds);

} // namespace qm
