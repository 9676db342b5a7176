/*
 * Turns a .glyphs source into a filled font container in two stages: the text is loaded and split
 * into tokens, then ExecuteCompile runs the parser over them and settles the status of the run.
 * Progress and abort checks reach the parser as callbacks into the compiler. The thread class
 * wraps one compiler, collects its warnings under a lock and forwards its messages and progress to
 * the owner.
 */
#include "sources/glyphs/glyphs_compiler.h"

#include "foundation/garbage_collector.h"
#include "languages/framework/parser_error_handler.h"
#include "rtl/files.h"
#include "rtl/strings.h"
#include "sources/glyphs/glyphs_parser.h"
#include "sources/glyphs/glyphs_tokenizer.h"

#include <filesystem>

namespace qm {

namespace {

// The path without its last part: "/fonts/A.glyphs" gives "/fonts", and a bare file name gives an
// empty text.
std::u16string FolderOf(const std::u16string& aFileName) {
    return Utf8ToUtf16(std::filesystem::path(NativePath(aFileName)).parent_path().string());
}

} // namespace

TGlyphsCompiler::TGlyphsCompiler(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fTokens(std::make_unique<TTokenList<TGlyphsToken>>()) {}

TGlyphsCompiler::~TGlyphsCompiler() {
    fTokens.reset();
}

void TGlyphsCompiler::DoUpdateProgress(TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercent) {
    if (fOnUpdateProgress) {
        fOnUpdateProgress(aSender, aTitle, aPercent);
    }
}

void TGlyphsCompiler::CompileFont(const std::u16string& aFileName) {
    fPath = FolderOf(aFileName);
    fFileName = aFileName;
    LoadAndTokenize(aFileName);
    ExecuteCompile();
}

// Unlike CompileFont, fPath is the given folder itself and not its parent, because the package's
// files lie inside it. The tokens made here come from fontinfo.plist alone.
void TGlyphsCompiler::CompileFontPackage(const std::u16string& aFolder) {
    fPath = aFolder;
    fAsPackage = true;
    fFileName = Utf8ToUtf16((std::filesystem::path(NativePath(aFolder)) / "fontinfo.plist").string());
    LoadAndTokenize(fFileName);
    ExecuteCompile();
}

void TGlyphsCompiler::Abort() {
    // The flag is what CheckAborted polls. Loading and tokenizing do not look at it, so an abort
    // during them takes effect at the parser's first check.
    fAborted.store(true);
    fStatus.store(TCompileStatus::csCancelled);
}

void TGlyphsCompiler::LoadAndTokenize(const std::u16string& aFileName) {
    DoUpdateProgress(this, u"Loading glyphs file...", 4);
    const std::u16string text = LoadGlyphsText(aFileName);
    DoUpdateProgress(this, u"Processing font data...", 6);
    TGlyphsTokenizer().Tokenize(text, fTokens.get());
}

void TGlyphsCompiler::ExecuteCompile() {
    StartRun();
    try {
        ParseTokens();
        fStatus.store(TCompileStatus::csSucceeded);
    } catch (const ECompilerAborted&) {
        CancelRun();
        ReportResult();
        return;
    } catch (...) {
        // The run's status line follows the messages, also of a failed run.
        if (fAborted.load()) {
            // An error can surface after an abort was requested. The run then counts as cancelled,
            // but the exception still goes on to the caller.
            fStatus.store(TCompileStatus::csCancelled);
        }
        ReportResult();
        throw;
    }
    ReportResult();
}

void TGlyphsCompiler::CheckAborted() {
    if (fAborted.load()) {
        fStatus.store(TCompileStatus::csCancelled);
        // Unwinds the parser from inside its callback; ExecuteCompile catches this type separately
        // and ends the run without passing it on.
        throw ECompilerAborted(u"");
    }
}

void TGlyphsCompiler::ParseTokens() {
    auto parser = std::make_unique<TGlyphsParser>(fTokens.get(), TypedOutput());
    parser->fOnUpdateProgress = [this](TGlyphsParser* aSender, const std::u16string& aTitle,
                                       int32_t aPercent) { DoUpdateProgress(aSender, aTitle, aPercent); };
    parser->fOnCheckAbort = [this]() { CheckAborted(); };
    parser->fPath = fPath;
    parser->fAsPackage = fAsPackage;
    parser->fFileName = fFileName;
    try {
        if (!parser->ParseFont(fFontContainer)) {
            // A parser that returns false without raising would otherwise look like a success: the
            // message goes to the output, and the raise makes the run fail.
            TypedOutput()->AddError(nullptr, u"Parser failed, but without an error message");
            throw EParserException(u"Parser failed, but without error message.");
        }
    } catch (...) {
        // Ownership of the parser passes to the collector on this path as well as after a success,
        // so it must not be used afterwards.
        TGarbageCollector::Collect(std::move(parser));
        throw;
    }
    TGarbageCollector::Collect(std::move(parser));
}

// ---- TGlyphsCompilerThread

TGlyphsCompilerThread::TGlyphsCompilerThread(TFontContainer* aFontContainer)
    : TProgressThreadEx(u"TGlyphsCompilerThread"),
      fCompiler(std::make_unique<TGlyphsCompiler>(aFontContainer)), fFontContainer(aFontContainer) {
    fCompiler->fOnUpdateProgress = [this](TObjectEx* aSender, const std::u16string& aTitle,
                                          int32_t aPercent) { CompilerProgress(aSender, aTitle, aPercent); };
    fCompiler->Output()->SetOnMessage([this](TCompilerMessageLevel aLevel, const std::u16string& aMessage,
                                             int32_t aLine, int32_t aCol, const std::u16string& aFileName) {
        if (aLevel == TCompilerMessageLevel::cmlWarning) {
            const std::lock_guard<std::mutex> lock(fWarningsLock);
            // The lock covers just this push and is released before fOnMessage is called, so a
            // handler may call Warnings() without a deadlock.
            fWarnings.push_back(aMessage);
        }
        if (fOnMessage) {
            fOnMessage(aLevel, aMessage, aLine, aCol, aFileName);
        }
    });
}

TGlyphsCompilerThread::~TGlyphsCompilerThread() {
    // The worker uses the compiler, the warnings and fOnMessage, so it is stopped before the
    // compiler is given away.
    StopThread();
    TGarbageCollector::Collect(std::move(fCompiler));
}

std::vector<std::u16string> TGlyphsCompilerThread::Warnings() const {
    const std::lock_guard<std::mutex> lock(fWarningsLock);
    // A copy made under the lock, so the caller's list does not change when the worker adds
    // another warning.
    return fWarnings;
}

void TGlyphsCompilerThread::Abort() {
    TProgressThreadEx::Abort();
    ReportProgress(u"Aborting...", 100);
    fCompiler->Abort();
}

void TGlyphsCompilerThread::DoWork() {
    // fSource names a folder when fAsPackage is set and a file otherwise.
    if (fAsPackage) {
        fCompiler->CompileFontPackage(fSource);
    } else {
        fCompiler->CompileFont(fSource);
    }
}

void TGlyphsCompilerThread::CompilerProgress(TObjectEx*, const std::u16string& aTitle, int32_t aPercent) {
    ReportProgress(aTitle, aPercent);
}

} // namespace qm
