/*
 * Runs compile jobs for one feature set and records their outcome. RunFeatureSetJob and
 * RunLookupJob have CreateCompiler build and wire a new language compiler, let it work, and copy
 * its status to the front even when it throws. Jobs of one front must not overlap, because each
 * replaces fComp. Abort may come from another thread: an atomic flag carries the request, and
 * fCompLock guards the compiler pointer.
 */
#include "languages/fea/compiler_front.h"

#include "foundation/garbage_collector.h"
#include "languages/fea/fea_compiler.h"
#include "languages/otlfd/otlfd_compiler.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"

namespace qm {

namespace {

struct TVOLTCompilerRegistration {
    std::mutex Lock;
    TOpenTypeCompiler::TVOLTCompilerFactory Factory;
};

TVOLTCompilerRegistration& VOLTCompilerRegistration() {
    static TVOLTCompilerRegistration registration;
    return registration;
}

} // namespace

TOpenTypeCompiler::TOpenTypeCompiler(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet), fOutput(std::make_unique<TCompilerOutputDing>(&fBaseOptions)) {}

TOpenTypeCompiler::~TOpenTypeCompiler() {
    std::unique_ptr<TLanguageCompiler> comp;
    {
        // Emptied under the lock that Abort also takes; the collecting waits until the lock is
        // released.
        std::lock_guard<std::mutex> guard(fCompLock);
        comp = std::move(fComp);
    }
    // The output waits in the collector after the front's options are gone.
    fOutput->SetOptions(nullptr);
    if (comp != nullptr) {
        TGarbageCollector::Collect(std::move(comp));
    }
    TGarbageCollector::Collect(std::move(fOutput));
}

// Replaces the factory for the whole process. An empty function withdraws it, and VOLT jobs then
// fail in CreateCompiler.
void TOpenTypeCompiler::SetVOLTCompilerFactory(TVOLTCompilerFactory aFactory) {
    std::lock_guard<std::mutex> guard(VOLTCompilerRegistration().Lock);
    VOLTCompilerRegistration().Factory = std::move(aFactory);
}

bool TOpenTypeCompiler::HasVOLTCompilerFactory() {
    std::lock_guard<std::mutex> guard(VOLTCompilerRegistration().Lock);
    return static_cast<bool>(VOLTCompilerRegistration().Factory);
}

void TOpenTypeCompiler::CompileFeatureSet(TOpenTypeCompilerType aType, const std::u16string& aSource,
                                          std::unique_ptr<TOpenTypeFeatureSet>& aOutput) {
    fOutput->AddStatus(u"Compile script");
    RunFeatureSetJob(static_cast<int32_t>(aType), aSource, false, aOutput);
}

TAbstractFeatureSetLookup* TOpenTypeCompiler::CompileLookup(TOpenTypeCompilerType aType,
                                                            TAbstractFeatureSetLookup* aLookup,
                                                            const std::u16string& aSource) {
    return CompileLookup(static_cast<int32_t>(aType), aLookup, aSource);
}

TAbstractFeatureSetLookup* TOpenTypeCompiler::CompileLookup(int32_t aType, TAbstractFeatureSetLookup* aLookup,
                                                            const std::u16string& aSource) {
    fOutput->AddStatus(u"Compile lookup");
    return RunLookupJob(aType, aLookup, aSource);
}

void TOpenTypeCompiler::SyntaxCheckFeatureSet(TOpenTypeCompilerType aType, const std::u16string& aSource) {
    SyntaxCheckFeatureSet(static_cast<int32_t>(aType), aSource);
}

void TOpenTypeCompiler::SyntaxCheckFeatureSet(int32_t aType, const std::u16string& aSource) {
    fOutput->AddStatus(u"Syntax check script");
    std::unique_ptr<TOpenTypeFeatureSet> featureSet;
    RunFeatureSetJob(aType, aSource, true, featureSet);
    if (featureSet != nullptr) {
        TGarbageCollector::Collect(std::move(featureSet));
    }
}

void TOpenTypeCompiler::SyntaxCheckLookup(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aLookup,
                                          const std::u16string& aSource) {
    SyntaxCheckLookup(static_cast<int32_t>(aType), aLookup, aSource);
}

void TOpenTypeCompiler::SyntaxCheckLookup(int32_t aType, TAbstractFeatureSetLookup* aLookup,
                                          const std::u16string& aSource) {
    fOutput->AddStatus(u"Syntax check lookup");
    // This run adds a real lookup to fFeatureSet, hence the deletion below; null means there is
    // nothing to remove.
    TAbstractFeatureSetLookup* lookup = RunLookupJob(aType, aLookup, aSource);
    if (lookup != nullptr) {
        fFeatureSet->DeleteLookup(lookup);
    }
}

void TOpenTypeCompiler::Abort() {
    // Set before the lock is taken, so a job that is just changing compilers still meets the flag
    // at its next CheckAbort. The flag is not cleared again, so later jobs of this front stop at
    // their first abort point too. The lock keeps CreateCompiler from swapping the compiler out
    // during CancelRun.
    fAborted.store(true);
    std::lock_guard<std::mutex> guard(fCompLock);
    if (fComp != nullptr) {
        fComp->CancelRun();
    }
}

void TOpenTypeCompiler::RunFeatureSetJob(int32_t aType, const std::u16string& aSource, bool aSyntaxCheck,
                                         std::unique_ptr<TOpenTypeFeatureSet>& aOutput) {
    // Old results are dropped before the compiler is made, so an unknown type, which raises an
    // error in CreateCompiler, leaves no stale set or edits behind.
    aOutput.reset();
    fPendingFontEdits.clear();
    TLanguageCompiler& comp = CreateCompiler(aType, aSyntaxCheck);
    try {
        comp.CompileFeatureSet(aSource, aOutput);
    } catch (...) {
        // Stored before the rethrow, so CompileStatus also tells the outcome of a job that threw.
        fCompileStatus.store(comp.Status());
        throw;
    }
    fCompileStatus.store(comp.Status());
    // Edits are taken only from a successful real compile and wait until they are fetched or the
    // next feature set job clears them. Lookup jobs leave them alone.
    if (comp.Status() == TCompileStatus::csSucceeded && !aSyntaxCheck) {
        fPendingFontEdits = std::move(comp.PendingFontEdits());
    }
}

TAbstractFeatureSetLookup* TOpenTypeCompiler::RunLookupJob(int32_t aType, TAbstractFeatureSetLookup* aLookup,
                                                           const std::u16string& aSource) {
    TLanguageCompiler& comp = CreateCompiler(aType, false);
    TAbstractFeatureSetLookup* lookup = nullptr;
    try {
        comp.CompileLookup(aSource, lookup, aLookup);
    } catch (...) {
        fCompileStatus.store(comp.Status());
        throw;
    }
    fCompileStatus.store(comp.Status());
    if (lookup != nullptr) {
        lookup->CreatePrettySubTableNames(false);
        lookup->SortItems();
    }
    return lookup;
}

std::unique_ptr<TOpenTypeCompiler::TLanguageCompiler>
TOpenTypeCompiler::NewLanguageCompiler(int32_t aType, bool aSyntaxCheck) {
    switch (aType) {
    case static_cast<int32_t>(TOpenTypeCompilerType::dcOTLFD):
        return std::make_unique<TOTLFDCompiler>(fFeatureSet);
    case static_cast<int32_t>(TOpenTypeCompilerType::dcFEA): {
        auto comp = std::make_unique<TFEACompiler>(fFeatureSet);
        comp->fFEAPath = fFEAPath;
        comp->fFontContainer = fFontContainer;
        comp->fApplyTableEdits = !aSyntaxCheck;
        return comp;
    }
    case static_cast<int32_t>(TOpenTypeCompilerType::dcVOLT): {
        TVOLTCompilerFactory factory;
        {
            // Copied under the lock and called outside it, so the factory may itself use the
            // registration functions without a deadlock.
            std::lock_guard<std::mutex> guard(VOLTCompilerRegistration().Lock);
            factory = VOLTCompilerRegistration().Factory;
        }
        if (factory) {
            return factory(fFeatureSet, fUseGlyphIds, fCaseSensitive);
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

TOpenTypeCompiler::TLanguageCompiler& TOpenTypeCompiler::CreateCompiler(int32_t aType, bool aSyntaxCheck) {
    // Built and checked before fComp is touched: null raises the error and the previous compiler
    // stays in place.
    std::unique_ptr<TLanguageCompiler> comp = NewLanguageCompiler(aType, aSyntaxCheck);
    if (comp == nullptr) {
        RaiseError(u"Unknown compiler type!");
    }
    // Both callbacks capture this, so they may run only while the front exists. The progress
    // callback looks up fOnUpdateProgress at each call, whereas the options below are handed over
    // once, when the job starts.
    comp->fOnCheckAbort = [this]() { CheckAbort(); };
    comp->fOnUpdateProgress = [this](TObjectEx* aSender, const std::u16string& aTitle, int32_t aPercent) {
        if (fOnUpdateProgress) {
            fOnUpdateProgress(aSender, aTitle, aPercent);
        }
    };
    comp->Output()->SetOnMessage(fOutput->OnMessage());
    comp->fOptions = fOptions;
    comp->fSyntaxCheck = aSyntaxCheck;
    comp->fDeferFontEdits = fDeferFontEdits;
    comp->BaseOptions() = fBaseOptions;
    TLanguageCompiler& result = *comp;
    {
        std::lock_guard<std::mutex> guard(fCompLock);
        // After the swap comp holds the previous compiler, which is why result was bound earlier.
        // The returned reference is good until the next job or the end of the front.
        std::swap(fComp, comp);
    }
    if (comp != nullptr) {
        TGarbageCollector::Collect(std::move(comp));
    }
    return result;
}

void TOpenTypeCompiler::CheckAbort() {
    // The event's answer goes into the same flag that Abort sets, so both ways of stopping end in
    // the one throw below.
    if (fOnCheckAbort) {
        bool abort = false;
        fOnCheckAbort(this, abort);
        if (abort) {
            fAborted.store(true);
        }
    }
    if (fAborted.load()) {
        fCompileStatus.store(TCompileStatus::csCancelled);
        throw ECompilerAborted(u"");
    }
}

} // namespace qm
