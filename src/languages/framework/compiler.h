#pragma once
// The compiler base of every layout source language.
//
// A compile tokenizes the source, times the run, creates the language parser, hands it the options and
// the abort and progress events, parses, and reports the outcome after the messages: the line
// "Elapsed time: ..." and then "Succeeded", "Failed" or "Cancelled". A whole source goes into a new
// feature set for the same font; the source of one lookup goes into the compiler's feature set.
// A language compiler only says which tokenizer and which parser to create.
//
// The typed compilers derive from the TAbstractToken instances, which the compiler front holds.

#include "foundation/base_object.h"
#include "languages/framework/compiler_data.h"
#include "languages/framework/compiler_output.h"
#include "languages/framework/otlf_parser.h"
#include "languages/framework/tokenizer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeatureSet;

enum class TCompileStatus : uint8_t { csInit, csSucceeded, csFailed, csCancelled };

QM_DECLARE_EXCEPTION(EAbstractCompilerError, Exception)
// Stops a run on the user's request; the abort handler raises it.
QM_DECLARE_EXCEPTION(ECompilerAborted, Exception)

template <class T> class TAbstractCompiler;

template <> class TAbstractCompiler<TAbstractToken> : public TObjectEx {
    QM_CLASS(TAbstractCompiler, TObjectEx, .Exception = &ExceptionClassOf<EAbstractCompilerError>)

public:
    TAbstractCompiler();
    ~TAbstractCompiler() override;

    TCompileStatus Status() const { return fStatus.load(); }
    TCompilerOutput<TAbstractToken>* Output() const { return fOutput.get(); }
    TBaseCompilerOptions& BaseOptions() { return fBaseOptions; }

    // The elapsed time, then the status line (none for csInit).
    virtual void ReportResult();
    // Failed until the run succeeds; the stopwatch restarts from zero.
    virtual void StartRun();
    // Also called from another thread to cancel.
    virtual void CancelRun();

protected:
    int64_t ElapsedMilliseconds() const;

    std::chrono::steady_clock::time_point fStopwatch = std::chrono::steady_clock::now();
    TBaseCompilerOptions fBaseOptions = DefaultBaseCompilerOptions();
    // Created by the typed compiler for its token class, on fBaseOptions.
    std::unique_ptr<TCompilerOutput<TAbstractToken>> fOutput;
    std::atomic<TCompileStatus> fStatus{TCompileStatus::csInit};
};

template <class T> class TAbstractCompiler : public TAbstractCompiler<TAbstractToken> {
public:
    TAbstractCompiler() { fOutput = std::make_unique<TCompilerOutput<T>>(&fBaseOptions); }
    TCompilerOutput<T>* TypedOutput() const { return static_cast<TCompilerOutput<T>*>(fOutput.get()); }
};

template <class T> class TAbstractOTLFCompiler;

// The layout compiler as the compiler front sees it, whatever the token class.
template <> class TAbstractOTLFCompiler<TAbstractToken> : public TAbstractCompiler<TAbstractToken> {
public:
    using TOnCheckAbort = std::function<void()>;
    using TOnUpdateProgress =
        std::function<void(TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercent)>;

    explicit TAbstractOTLFCompiler(TOpenTypeFeatureSet* aFeatureSet) : fFeatureSet(aFeatureSet) {}

    // The whole source into a new set for the font of the compiler's set: aFeatureSet is that set on
    // success, else none. A syntax error or an abort ends the call normally; see Status.
    virtual void CompileFeatureSet(const std::u16string& aInput,
                                   std::unique_ptr<TOpenTypeFeatureSet>& aFeatureSet) = 0;
    // The source of one lookup, made from aOrgLookup (required), into the compiler's set: aLookup is the
    // new lookup on success, else none and the half-made lookup is deleted.
    virtual void CompileLookup(const std::u16string& aInput, TAbstractFeatureSetLookup*& aLookup,
                               TAbstractFeatureSetLookup* aOrgLookup) = 0;

    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

    TOTLFCompilerOptions fOptions;
    // A syntax check: the compile is thrown away, so nothing of it may reach the font.
    bool fSyntaxCheck = false;
    // An edit of the font that a compile which succeeded leaves to be made (the glyph names and types a
    // VOLT source declares).
    using TFontEdit = std::function<void()>;
    // When set, such edits wait in PendingFontEdits for the font's owner, on the font's own thread,
    // instead of being made at the end of the compile.
    bool fDeferFontEdits = false;
    std::vector<TFontEdit>& PendingFontEdits() { return fPendingFontEdits; }
    TOnCheckAbort fOnCheckAbort;
    TOnUpdateProgress fOnUpdateProgress;

protected:
    void DoCheckAbort() {
        if (fOnCheckAbort) {
            fOnCheckAbort();
        }
    }
    void DoUpdateProgress(TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercent) {
        if (fOnUpdateProgress) {
            fOnUpdateProgress(aSender, aTitle, aPercent);
        }
    }
    // The lookup-type and name checks of a lookup compile; each failure is an error without position
    // and the parser exception.
    void CheckRecompiledLookup(const TAbstractFeatureSetLookup* aLookup,
                               const TAbstractFeatureSetLookup* aOrgLookup);
    // aLookup leaves the compiler's set and becomes none.
    void DeleteLookup(TAbstractFeatureSetLookup*& aLookup);
    [[noreturn]] void RaiseParserFailed();

    TOpenTypeFeatureSet* fFeatureSet;
    std::vector<TFontEdit> fPendingFontEdits;
};

template <class T> class TAbstractOTLFCompiler : public TAbstractOTLFCompiler<TAbstractToken> {
public:
    explicit TAbstractOTLFCompiler(TOpenTypeFeatureSet* aFeatureSet)
        : TAbstractOTLFCompiler<TAbstractToken>(aFeatureSet) {
        fOutput = std::make_unique<TCompilerOutput<T>>(&fBaseOptions);
    }
    ~TAbstractOTLFCompiler() override { fTokens.Clear(); }

    TCompilerOutput<T>* TypedOutput() const { return static_cast<TCompilerOutput<T>*>(fOutput.get()); }
    TTokenList<T>& Tokens() { return fTokens; }

    void CompileFeatureSet(const std::u16string& aInput,
                           std::unique_ptr<TOpenTypeFeatureSet>& aFeatureSet) override {
        aFeatureSet.reset();
        TokenizeInput(aInput);
        StartRun();
        try {
            ExecuteFeatureSetParser(aFeatureSet);
            fStatus = TCompileStatus::csSucceeded;
        } catch (const EParserException&) {
            ReportResult();
            return;
        } catch (const ECompilerAborted&) {
            // Cancelled before the report, so an abort through the query reads "Cancelled".
            CancelRun();
            ReportResult();
            return;
        } catch (...) {
            ReportResult();
            throw;
        }
        ReportResult();
    }

    void CompileLookup(const std::u16string& aInput, TAbstractFeatureSetLookup*& aLookup,
                       TAbstractFeatureSetLookup* aOrgLookup) override {
        aLookup = nullptr;
        if (aOrgLookup == nullptr) {
            RaiseError(u"CompileLookup: the original lookup is required");
        }
        TokenizeInput(aInput);
        StartRun();
        try {
            ExecuteLookupParser(aLookup);
            if (aLookup == nullptr) {
                RaiseParserFailed();
            }
            CheckRecompiledLookup(aLookup, aOrgLookup);
            fStatus = TCompileStatus::csSucceeded;
        } catch (const EParserException&) {
            ReportResult();
            DeleteLookup(aLookup);
            return;
        } catch (...) {
            // Whatever stops the run, the half-made lookup does not stay in the set.
            DeleteLookup(aLookup);
            try {
                throw;
            } catch (const ECompilerAborted&) {
                CancelRun();
                ReportResult();
                throw;
            } catch (...) {
                ReportResult();
                throw;
            }
        }
        ReportResult();
    }

protected:
    virtual std::unique_ptr<TTokenizer<T>> CreateTokenizer() = 0;
    virtual std::unique_ptr<TAbstractOTLFParser<T>> CreateParser() = 0;

    virtual void ExecuteFeatureSetParser(std::unique_ptr<TOpenTypeFeatureSet>& aFeatureSet) {
        auto featureSet = std::make_unique<TOpenTypeFeatureSet>(fFeatureSet->FontContainer());
        std::unique_ptr<TAbstractOTLFParser<T>> parser = CreateParser();
        parser->fOnUpdateProgress = [this](TOTLFParserCore* aParser, const std::u16string& aTitle,
                                           int32_t aPercent) { DoUpdateProgress(aParser, aTitle, aPercent); };
        parser->fOnCheckAbort = [this]() { DoCheckAbort(); };
        parser->fOptions = fOptions;
        if (!parser->ParseFeatureSet(&fTokens, featureSet.get())) {
            RaiseParserFailed();
        }
        featureSet->PrepareAfterCompile();
        FeatureSetParsed(*parser);
        parser.reset();
        aFeatureSet = std::move(featureSet);
    }

    // After a whole source parsed without error, before the parser goes; empty in the base.
    virtual void FeatureSetParsed(TAbstractOTLFParser<T>& aParser) { (void)aParser; }

    virtual void ExecuteLookupParser(TAbstractFeatureSetLookup*& aLookup) {
        std::unique_ptr<TAbstractOTLFParser<T>> parser = CreateParser();
        parser->fOptions = fOptions;
        parser->ParseLookup(&fTokens, fFeatureSet, aLookup);
    }

    // Every compile reads its own source alone: the tokens of the one before (kept until now for
    // whoever looked at them after it) go, and so does its file list.
    void TokenizeInput(const std::u16string& aInput) {
        fTokens.Clear();
        fOutput->ClearSourceFiles();
        std::unique_ptr<TTokenizer<T>> tokenizer = CreateTokenizer();
        tokenizer->Tokenize(aInput, &fTokens);
    }

    TTokenList<T> fTokens;
};

} // namespace qm
