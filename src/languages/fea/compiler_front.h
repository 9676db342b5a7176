#pragma once
// TOpenTypeCompiler, the one entry through which the rest of the system compiles layout source: it
// creates the compiler of the source's language for each job, hands it the options, the message handler,
// the progress event and its own abort query, and keeps the outcome. A job compiles a whole source into
// a new feature set, or the source of one lookup into the front's feature set, or checks either and
// throws the result away.
//
// It lives beside the feature-file compiler, the highest of the language compilers it creates. The VOLT
// compiler sits above it and registers a factory instead (SetVOLTCompilerFactory); until one is
// registered a VOLT job fails with "Unknown compiler type!".

#include "foundation/base_object.h"
#include "foundation/progress_results.h"
#include "languages/framework/compiler.h"
#include "languages/framework/compiler_type.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TFontContainer;
class TOpenTypeFeatureSet;

class TOpenTypeCompiler : public TObjectEx {
    QM_CLASS(TOpenTypeCompiler, TObjectEx)

public:
    using TLanguageCompiler = TAbstractOTLFCompiler<TAbstractToken>;
    // Creates the VOLT compiler on the feature set, told whether the source names glyphs by index and
    // whether names compare with letter case.
    using TVOLTCompilerFactory = std::function<std::unique_ptr<TLanguageCompiler>(
        TOpenTypeFeatureSet* aFeatureSet, bool aUseGlyphIds, bool aCaseSensitive)>;

    // Works for aFeatureSet (not owned).
    explicit TOpenTypeCompiler(TOpenTypeFeatureSet* aFeatureSet);
    TOpenTypeCompiler(const TOpenTypeCompiler&) = delete;
    TOpenTypeCompiler& operator=(const TOpenTypeCompiler&) = delete;
    // The language compiler and the output go to the garbage collector.
    ~TOpenTypeCompiler() override;

    // The whole source into a new feature set for the font of the front's set: aOutput is that set when
    // the compile succeeded, else none.
    void CompileFeatureSet(TOpenTypeCompilerType aType, const std::u16string& aSource,
                           std::unique_ptr<TOpenTypeFeatureSet>& aOutput);
    // The source of aLookup (the lookup being edited) into the front's set: the new lookup, with its
    // subtables named and its items sorted, or none. The integer form takes the language's ordinal.
    TAbstractFeatureSetLookup* CompileLookup(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aLookup,
                                             const std::u16string& aSource);
    TAbstractFeatureSetLookup* CompileLookup(int32_t aType, TAbstractFeatureSetLookup* aLookup,
                                             const std::u16string& aSource);
    // Compiles as CompileFeatureSet and throws the set away; table blocks never change the font.
    void SyntaxCheckFeatureSet(TOpenTypeCompilerType aType, const std::u16string& aSource);
    void SyntaxCheckFeatureSet(int32_t aType, const std::u16string& aSource);
    // Compiles as CompileLookup and deletes the new lookup from the set again.
    void SyntaxCheckLookup(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aLookup,
                           const std::u16string& aSource);
    void SyntaxCheckLookup(int32_t aType, TAbstractFeatureSetLookup* aLookup, const std::u16string& aSource);

    // From any thread: the running job stops at its next abort point. A lookup compile has none; its
    // status is only marked cancelled, and a successful end marks it succeeded again.
    void Abort();

    // The outcome of the last job; csInit before the first.
    TCompileStatus CompileStatus() const { return fCompileStatus.load(); }
    bool Aborted() const { return fAborted.load(); }
    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    // Every job's messages go to this output's handler.
    TCompilerOutputDing* Output() const { return fOutput.get(); }

    static void SetVOLTCompilerFactory(TVOLTCompilerFactory aFactory);
    static bool HasVOLTCompilerFactory();

    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    TOTLFCompilerOptions fOptions = {
        TOTLFCompilerOption::loUnreferencedItemIsWarning, TOTLFCompilerOption::loKeepUnreferencedLookups,
        TOTLFCompilerOption::loKeepUnreferencedFeatures, TOTLFCompilerOption::loKeepUnreferencedGroups};
    TLanguageCompiler::TOnUpdateProgress fOnUpdateProgress;
    // Asked at every abort point of a job; setting the flag aborts it.
    TOnCheckAbortEx fOnCheckAbort;
    // For the VOLT compiler.
    bool fUseGlyphIds = false;
    bool fCaseSensitive = false;
    // When set, the font edits of a compile that succeeded are kept for TakePendingFontEdits instead of
    // being made by the compile (a job on a worker thread: the font belongs to the main thread).
    bool fDeferFontEdits = false;
    std::vector<TLanguageCompiler::TFontEdit> TakePendingFontEdits() { return std::move(fPendingFontEdits); }
    // For the feature-file compiler: the folder of include files, and the font the source refers to.
    std::u16string fFEAPath;
    TFontContainer* fFontContainer = nullptr;

private:
    void RunFeatureSetJob(int32_t aType, const std::u16string& aSource, bool aSyntaxCheck,
                          std::unique_ptr<TOpenTypeFeatureSet>& aOutput);
    TAbstractFeatureSetLookup* RunLookupJob(int32_t aType, TAbstractFeatureSetLookup* aLookup,
                                            const std::u16string& aSource);
    // The language compiler of a new job, wired to the front; the one before goes to the collector.
    TLanguageCompiler& CreateCompiler(int32_t aType, bool aSyntaxCheck);
    std::unique_ptr<TLanguageCompiler> NewLanguageCompiler(int32_t aType, bool aSyntaxCheck);
    // The language compiler's abort points.
    void CheckAbort();

    // Guards the pointer, which Abort reads from another thread while a job replaces it.
    std::mutex fCompLock;
    std::unique_ptr<TLanguageCompiler> fComp;
    TOpenTypeFeatureSet* fFeatureSet;
    std::unique_ptr<TCompilerOutputDing> fOutput;
    std::atomic<TCompileStatus> fCompileStatus{TCompileStatus::csInit};
    std::atomic<bool> fAborted{false};
    std::vector<TLanguageCompiler::TFontEdit> fPendingFontEdits;
};

} // namespace qm
