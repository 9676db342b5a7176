/*
 * Holds the parts of a compile that do not depend on the token class: status, timing, the final
 * report and the checks on a recompiled lookup. The compile templates call StartRun, parse, set
 * the status and then call ReportResult, which reads that status. Failures are written to fOutput
 * before the parser exception is thrown, since the handlers report only the outcome.
 */
#include "languages/framework/compiler.h"

#include "fontdata/kinds/lookup_kinds.h"
#include "layout/model/feature_set.h"
#include "layout/model/feature_set_lookup.h"
#include "layout/model/lookup_lists.h"
#include "rtl/format.h"

namespace qm {

TAbstractCompiler<TAbstractToken>::TAbstractCompiler()
    : fOutput(std::make_unique<TCompilerOutput<TAbstractToken>>(&fBaseOptions)) {}

TAbstractCompiler<TAbstractToken>::~TAbstractCompiler() = default;

int64_t TAbstractCompiler<TAbstractToken>::ElapsedMilliseconds() const {
    // Whole milliseconds, rounded down; the steady clock keeps changes of the system time out of
    // the result.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 fStopwatch)
        .count();
}

void TAbstractCompiler<TAbstractToken>::ReportResult() {
    fOutput->AddInfo(u"Elapsed time: %s", {FormatElapsedTime(u"%hh:%mm:%ss.%ms", ElapsedMilliseconds())});
    switch (fStatus.load()) {
    case TCompileStatus::csSucceeded:
        fOutput->AddStatus(u"Succeeded");
        break;
    case TCompileStatus::csFailed:
        fOutput->AddStatus(u"Failed");
        break;
    case TCompileStatus::csCancelled:
        fOutput->AddStatus(u"Cancelled");
        break;
    case TCompileStatus::csInit:
        break;
    }
}

void TAbstractCompiler<TAbstractToken>::StartRun() {
    // Starting as failed lets any exception end in a "Failed" report without setting the status.
    // Tokenizing comes before this call, so the elapsed time leaves it out.
    fStatus = TCompileStatus::csFailed;
    fStopwatch = std::chrono::steady_clock::now();
}

void TAbstractCompiler<TAbstractToken>::CancelRun() {
    fStatus = TCompileStatus::csCancelled;
}

namespace {

bool IsMarkAttachmentKind(uint8_t aKind) {
    return aKind == 3 || aKind == 4;
}
bool IsSimpleSubstitutionKind(uint8_t aKind) {
    return aKind >= 11 && aKind <= 14;
}

} // namespace

void TAbstractOTLFCompiler<TAbstractToken>::RaiseParserFailed() {
    // The message must be added here, because the compile handlers catch the exception without
    // copying its text to the output.
    fOutput->AddError(nullptr, u"Parser failed, but without an error message");
    throw EParserException(u"Parser failed, but without error message.");
}

void TAbstractOTLFCompiler<TAbstractToken>::CheckRecompiledLookup(
    const TAbstractFeatureSetLookup* aLookup, const TAbstractFeatureSetLookup* aOrgLookup) {
    const uint8_t oldKind = aOrgLookup->GetLookupType();
    const uint8_t newKind = aLookup->GetLookupType();
    if (oldKind != newKind) {
        // Both kinds must lie in the same group: 3 to 4 or 11 to 14 only warns, while 4 to 11 is
        // an error.
        if ((IsMarkAttachmentKind(oldKind) && IsMarkAttachmentKind(newKind)) ||
            (IsSimpleSubstitutionKind(oldKind) && IsSimpleSubstitutionKind(newKind))) {
            fOutput->AddWarning(nullptr, u"Lookuptype has changed from \"%s\" to \"%s\"",
                                {LookupKindName(oldKind), LookupKindName(newKind)});
        } else {
            fOutput->AddError(nullptr, u"Cannot change lookuptype from \"%s\" to \"%s\"",
                              {LookupKindName(oldKind), LookupKindName(newKind)});
            // The text is empty because the error is already in the output; CompileLookup catches
            // this, reports and deletes the new lookup.
            throw EParserException(u"");
        }
    }
    // A lookup that keeps the original's name skips the uniqueness test.
    if (aLookup->Name() != aOrgLookup->Name() && !fFeatureSet->Lookups()->HasUniqueName(aLookup)) {
        fOutput->AddError(nullptr, u"Lookup name \"%s\" is not unique", {aLookup->Name()});
        throw EParserException(u"");
    }
}

void TAbstractOTLFCompiler<TAbstractToken>::DeleteLookup(TAbstractFeatureSetLookup*& aLookup) {
    if (aLookup != nullptr) {
        TAbstractFeatureSetLookup* lookup = aLookup;
        // Cleared before the deletion, so the caller's pointer never refers to a deleted lookup. A
        // null pointer is left alone, which lets the handlers call this however far the parse got.
        aLookup = nullptr;
        fFeatureSet->DeleteLookup(lookup);
    }
}

} // namespace qm
