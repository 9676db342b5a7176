/*
 * Runs a compiler front as a progress thread's work. DoWork copies the job fields into the front,
 * runs the chosen action and keeps its result in the output fields; messages go through
 * PassMessage to the main thread one at a time. The constructor and destructor frame all this with
 * an update bracket on the feature set's font, and font edits wait until ApplyFontEdits is called.
 */
#include "ui/dialogs/compiler_thread.h"

#include "fontcontainer/font_container.h"
#include "foundation/garbage_collector.h"
#include "layout/model/feature_set.h"

namespace qm {

TOpenTypeCompilerThread::TOpenTypeCompilerThread(TOpenTypeFeatureSet* aFeatureSet,
                                                 TFontContainer* aFontContainer)
    : TProgressThreadEx(u"TOpenTypeCompilerThread"),
      fOpenTypeCompiler(std::make_unique<TOpenTypeCompiler>(aFeatureSet)), fFontContainer(aFontContainer),
      fFeatureSetInput(aFeatureSet) {
    fOpenTypeCompiler->fOnUpdateProgress = [this](TObjectEx*, const std::u16string& aTitle,
                                                  int32_t aPercent) { ReportProgress(aTitle, aPercent); };
    fOpenTypeCompiler->fOnCheckAbort = [this](TObjectEx* aSender, bool& aAbort) {
        CheckAbort(aSender, aAbort);
    };
    // The bracket is on the feature set's own font, which need not be aFontContainer. fUpdatedFont
    // remembers it, so the destructor closes exactly the bracket opened here, or none.
    if (aFeatureSet != nullptr && aFeatureSet->FontContainer() != nullptr) {
        fUpdatedFont = aFeatureSet->FontContainer();
        fUpdatedFont->BeginUpdate();
    }
}

// The thread is stopped first because DoWork uses both the front and the font; only then may the
// bracket close and the front be given away.
TOpenTypeCompilerThread::~TOpenTypeCompilerThread() {
    StopThread();
    if (fUpdatedFont != nullptr) {
        fUpdatedFont->EndUpdate();
    }
    TGarbageCollector::Collect(std::move(fOpenTypeCompiler));
}

void TOpenTypeCompilerThread::Abort() {
    ReportProgress(u"Aborting...", 100);
    fOpenTypeCompiler->Abort();
}

void TOpenTypeCompilerThread::PassMessage(TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                          int32_t aLine, int32_t aCol, const std::u16string& aFileName) {
    // DoOnMessage takes no arguments, so the message travels in these fields and they must be
    // filled before Synchronize.
    fMsgLevel = aLevel;
    fMsgMessage = aMessage;
    fMsgLine = aLine;
    fMsgCol = aCol;
    fMsgFileName = aFileName;
    Synchronize([this] { DoOnMessage(); }, u"DoOnMessage");
}

void TOpenTypeCompilerThread::DoOnMessage() {
    if (fOnMessage) {
        fOnMessage(fMsgLevel, fMsgMessage, fMsgLine, fMsgCol, fMsgFileName);
    }
}

void TOpenTypeCompilerThread::DoWork() {
    TOpenTypeCompiler& front = *fOpenTypeCompiler;
    front.Output()->SetOnMessage(
        [this](TCompilerMessageLevel aLevel, const std::u16string& aMessage, int32_t aLine, int32_t aCol,
               const std::u16string& aFileName) { PassMessage(aLevel, aMessage, aLine, aCol, aFileName); });
    // The option is only added here; a false flag leaves the front's options as they are.
    if (fIgnoreUnknownGlyphs) {
        front.fOptions.Include(TOTLFCompilerOption::loMissingGlyphIsWarning);
    }
    front.fUseGlyphIds = fUseGlyphIds;
    front.fCaseSensitive = fCaseSensitive;
    front.fFEAPath = fFEAPath;
    front.fFontContainer = fFontContainer;
    // The worker must not edit the font itself: the front collects the edits, and the script
    // action hands them over below.
    front.fDeferFontEdits = true;
    try {
        switch (fCompilerAction) {
        case TCompilerAction::caCompileScript:
            ReportProgress(u"Compiling script...", 0);
            front.CompileFeatureSet(fCompilerType, fScript, fFeatureSetOutput);
            fFontEditsOutput = front.TakePendingFontEdits();
            break;
        case TCompilerAction::caCompileLookup:
            ReportProgress(u"Compiling lookup...", 0);
            fLookupOutput = front.CompileLookup(fCompilerType, fLookupInput, fScript);
            break;
        case TCompilerAction::caSyntaxCheckScript:
            ReportProgress(u"Syntax check script...", 0);
            front.SyntaxCheckFeatureSet(fCompilerType, fScript);
            break;
        case TCompilerAction::caSyntaxCheckLookup:
            ReportProgress(u"Syntax check lookup...", 0);
            front.SyntaxCheckLookup(fCompilerType, fLookupInput, fScript);
            break;
        }
    } catch (const ECompilerAborted&) {
        RaiseAborted();
    }
    ReportProgress(u"Done.", 100);
}

void TOpenTypeCompilerThread::ApplyFontEdits() {
    // The list is emptied before the first edit runs, so a second call makes no edit twice.
    std::vector<TOpenTypeCompiler::TLanguageCompiler::TFontEdit> edits = std::move(fFontEditsOutput);
    fFontEditsOutput.clear();
    for (const auto& edit : edits) {
        edit();
    }
}

} // namespace qm
