#pragma once
// TOpenTypeCompilerThread runs one job of the compiler front as long document work: under the progress
// dialog on a worker thread, or at once on the caller's thread (ExecuteDirect). Every message reaches
// the caller's handler on the main thread.
//
// Use: create it on the feature set and the font, set the job fields (and fLookupInput for the lookup
// actions, fFEAPath for feature files), run it, read CompilerStatus and on csSucceeded take
// fFeatureSetOutput or fLookupOutput. While the object exists the font of the feature set holds an
// update bracket open, so it sends no change events until the thread is freed.
//
// A cancelled compile finishes the run normally: Abort reaches the compiler, not the base's own flag,
// and the compile ends with csCancelled and its status line "Cancelled".
//
// The thread lives with the dialogs' progress-thread base, the one folder that may include both that base
// and the compiler front.

#include "languages/fea/compiler_front.h"
#include "languages/framework/compiler_output.h"
#include "ui/dialogs/progress_thread.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TFontContainer;
class TOpenTypeFeatureSet;

enum class TCompilerAction : uint8_t {
    caCompileScript,
    caCompileLookup,
    caSyntaxCheckScript,
    caSyntaxCheckLookup
};

class TOpenTypeCompilerThread : public TProgressThreadEx {
    QM_CLASS(TOpenTypeCompilerThread, TProgressThreadEx)

public:
    // Works for aFeatureSet and, in feature files, against aFontContainer (neither owned).
    TOpenTypeCompilerThread(TOpenTypeFeatureSet* aFeatureSet, TFontContainer* aFontContainer);
    // Closes the update bracket and hands the front to the garbage collector.
    ~TOpenTypeCompilerThread() override;

    // Reports "Aborting..." and tells the front; the base's aborted flag stays clear.
    void Abort() override;

    TCompileStatus CompilerStatus() const { return fOpenTypeCompiler->CompileStatus(); }
    TOpenTypeCompiler* OpenTypeCompiler() const { return fOpenTypeCompiler.get(); }
    TFontContainer* FontContainer() const { return fFontContainer; }
    TOpenTypeFeatureSet* FeatureSetInput() const { return fFeatureSetInput; }

    // The job.
    TCompilerAction fCompilerAction = TCompilerAction::caCompileScript;
    TOpenTypeCompilerType fCompilerType = TOpenTypeCompilerType::dcOTLFD;
    std::u16string fScript;
    // The lookup whose source is compiled or checked by the lookup actions.
    TAbstractFeatureSetLookup* fLookupInput = nullptr;
    // Called on the main thread; without one the messages are dropped.
    TOnCompilerMessage fOnMessage;
    // VOLT sources name glyphs by index; VOLT names compare with letter case.
    bool fUseGlyphIds = false;
    bool fCaseSensitive = false;
    // The folder of a feature file's includes (the code editor passes the edited file's).
    std::u16string fFEAPath;
    // A glyph the font lacks is a warning, not an error.
    bool fIgnoreUnknownGlyphs = false;

    // The results: the new set of caCompileScript (the caller takes it), the new lookup of
    // caCompileLookup (in the feature set).
    std::unique_ptr<TOpenTypeFeatureSet> fFeatureSetOutput;
    TAbstractFeatureSetLookup* fLookupOutput = nullptr;
    // The font edits of caCompileScript (a VOLT source's glyph names and types), handed back with the
    // set: the owner makes them on the font's thread once it takes the set.
    std::vector<TOpenTypeCompiler::TLanguageCompiler::TFontEdit> fFontEditsOutput;
    // Makes the handed-back font edits, in their order, and empties the list.
    void ApplyFontEdits();

    // The message being handed to the main thread.
    TCompilerMessageLevel fMsgLevel = TCompilerMessageLevel::cmlInfo;
    std::u16string fMsgMessage;
    int32_t fMsgLine = 0;
    int32_t fMsgCol = 0;
    std::u16string fMsgFileName;

protected:
    void DoWork() override;

private:
    void PassMessage(TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t aLine,
                     int32_t aCol, const std::u16string& aFileName);
    // On the main thread.
    void DoOnMessage();

    std::unique_ptr<TOpenTypeCompiler> fOpenTypeCompiler;
    TFontContainer* fFontContainer;
    TOpenTypeFeatureSet* fFeatureSetInput;
    // The font whose update bracket the thread holds open.
    TFontContainer* fUpdatedFont = nullptr;
};

} // namespace qm
