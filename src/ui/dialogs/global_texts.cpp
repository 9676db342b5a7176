/*
 * Hands the shared texts to the translation core, the plain ones first and then those with a
 * singular and a plural form.
 */
#include "ui/dialogs/global_texts.h"

#include <atomic>

namespace qm {

void RegisterGlobalTexts() {
    static std::atomic<bool> registered{false};
    // exchange sets the flag and returns its old value in one step, so two simultaneous first
    // calls cannot both register.
    if (registered.exchange(true)) {
        return;
    }
    // A text added to the header is registered only if it is also listed here.
    for (const TSnippetRec& snippet :
         {kGlobalTextCancelling, kGlobalTextLoadingData, kGlobalTextDone, kGlobalTextOperationFailed,
          kGlobalTextError, kGlobalTextExport, kGlobalTextUndo, kGlobalTextRedo, kGlobalTextNext,
          kGlobalTextFinish, kImportFromImage, kMetricsGeneratingMetrics, kMetricsGeneratingKerning,
          kMetricsPreviewBasedOn, kValidationProgress, kValidationNoProblems, kValidationNotValidated,
          kMetricsAnalyzingProgress}) {
        RegisterSnippet(snippet);
    }
    for (const TNumberSnippetRec& snippet :
         {kGlobalTextUndoNumber, kGlobalTextRedoNumber, kGlobalTextGlyphsNumber, kGlobalTextItemsSelected}) {
        RegisterNumberSnippet(snippet);
    }
}

} // namespace qm
