#pragma once
// Reading a .glyphs file or a .glyphspackage folder into a font container: TGlyphsCompiler loads and
// tokenizes the source and runs the parser inside the compiler frame (status, elapsed time, status line);
// TGlyphsCompilerThread runs one such compile as long document work under the progress dialog.
//
// Progress seen by the owner: "Loading glyphs file..." 4, "Processing font data..." 6, then the parser's
// "Parsing" 10 to 99. A missing or unreadable source raises before the run starts (status csInit); an
// abort ends the run as csCancelled without an exception; any other error leaves csFailed and is raised.

#include "languages/framework/compiler.h"
#include "sources/glyphs/glyphs_tokenizer.h"
#include "ui/dialogs/progress_thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

class TFontContainer;

class TGlyphsCompiler : public TAbstractCompiler<TGlyphsToken> {
public:
    using TOnUpdateProgress =
        std::function<void(TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercent)>;

    // Fills aFontContainer (not owned, empty).
    explicit TGlyphsCompiler(TFontContainer* aFontContainer);
    ~TGlyphsCompiler() override;

    // A .glyphs file; its folder is where the feature code's includes are looked up.
    void CompileFont(const std::u16string& aFileName);
    // A .glyphspackage folder: its fontinfo.plist, order.plist and glyph files.
    void CompileFontPackage(const std::u16string& aFolder);
    // From any thread: the parser stops at its next checkpoint.
    void Abort();

    TCompileStatus CompileStatus() const { return Status(); }
    const std::u16string& Path() const { return fPath; }
    bool AsPackage() const { return fAsPackage; }

    TOnUpdateProgress fOnUpdateProgress;

private:
    void DoUpdateProgress(TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercent);
    void LoadAndTokenize(const std::u16string& aFileName);
    void ExecuteCompile();
    void ParseTokens();
    void CheckAborted();

    std::u16string fPath;
    std::u16string fFileName;
    bool fAsPackage = false;
    TFontContainer* fFontContainer;
    std::unique_ptr<TTokenList<TGlyphsToken>> fTokens;
    std::atomic<bool> fAborted{false};
};

class TGlyphsCompilerThread : public TProgressThreadEx {
    QM_CLASS(TGlyphsCompilerThread, TProgressThreadEx)

public:
    explicit TGlyphsCompilerThread(TFontContainer* aFontContainer);
    ~TGlyphsCompilerThread() override;

    // Reports "Aborting...", then tells the compiler.
    void Abort() override;

    TCompileStatus CompilerStatus() const { return fCompiler->CompileStatus(); }
    TGlyphsCompiler* Compiler() const { return fCompiler.get(); }
    // After the work: the warnings of the import (feature code that did not compile, glyph files left out
    // of a package's order), each naming where it comes from.
    std::vector<std::u16string> Warnings() const;

    // Set before the start.
    std::u16string fSource;
    bool fAsPackage = false;
    // Every message of the compile (errors, warnings, elapsed time, status line), on the worker thread.
    TOnCompilerMessage fOnMessage;

protected:
    void DoWork() override;

private:
    void CompilerProgress(TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercent);

    std::unique_ptr<TGlyphsCompiler> fCompiler;
    TFontContainer* fFontContainer;
    mutable std::mutex fWarningsLock;
    std::vector<std::u16string> fWarnings;
};

} // namespace qm
