/*
 * Runs before any derived constructor, so words added there meet case-insensitive lists.
 */
#include "languages/framework/tokenizer_settings.h"

namespace qm {

TTokenizerSettings::TTokenizerSettings() {
    fKeywords1.SetCaseSensitive(false);
    fKeywords2.SetCaseSensitive(false);
}

TTokenizerSettings::~TTokenizerSettings() = default;

} // namespace qm
