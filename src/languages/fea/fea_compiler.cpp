/*
 * Supplies the feature-file tokenizer and parser to the compiler base and, once a feature set is
 * parsed, decides whether the queued table edits are dropped, deferred or applied at once.
 */
#include "languages/fea/fea_compiler.h"

#include "languages/fea/fea_parser.h"

namespace qm {

std::unique_ptr<TTokenizer<TFEAToken>> TFEACompiler::CreateTokenizer() {
    return std::make_unique<TFEATokenizer>();
}

std::unique_ptr<TAbstractOTLFParser<TFEAToken>> TFEACompiler::CreateParser() {
    auto parser = std::make_unique<TFEAParser>(&fTokens, TypedOutput());
    parser->fFEAPath = fFEAPath;
    parser->SetFontContainer(fFontContainer);
    return parser;
}

void TFEACompiler::FeatureSetParsed(TAbstractOTLFParser<TFEAToken>& aParser) {
    auto& parser = static_cast<TFEAParser&>(aParser);
    // Tested first, so a syntax check drops the edits even when fDeferFontEdits is set.
    if (!fApplyTableEdits || fSyntaxCheck) {
        parser.DiscardTableEdits();
    } else if (fDeferFontEdits) {
        // Made by the font's owner on its own thread.
        std::vector<TFEATableEdit> edits = parser.TakeTableEdits();
        if (!edits.empty()) {
            // The closure owns the edits, and TakeTableEdits has removed those without a font, so
            // Font can be dereferenced.
            fPendingFontEdits.push_back([edits = std::move(edits)]() {
                for (const TFEATableEdit& edit : edits) {
                    edit.Apply(*edit.Font);
                }
            });
        }
    } else {
        parser.ApplyTableEdits();
    }
}

} // namespace qm
