#pragma once
// The feature-file compiler: the compiler base with the feature-file tokenizer and parser, the folder
// include statements are looked for in, and the font the source is compiled against.

#include "languages/fea/fea_tokenizer.h"
#include "languages/framework/compiler.h"

#include <memory>
#include <string>

namespace qm {

class TFontContainer;

class TFEACompiler : public TAbstractOTLFCompiler<TFEAToken> {
public:
    using TAbstractOTLFCompiler<TFEAToken>::TAbstractOTLFCompiler;

    // The path include statements resolve against.
    std::u16string fFEAPath;
    // The font whose glyphs, metrics and tables the source refers to; not owned.
    TFontContainer* fFontContainer = nullptr;
    // Whether the table blocks of a compile that succeeded change the font; a syntax check clears it.
    bool fApplyTableEdits = true;

protected:
    std::unique_ptr<TTokenizer<TFEAToken>> CreateTokenizer() override;
    std::unique_ptr<TAbstractOTLFParser<TFEAToken>> CreateParser() override;
    void FeatureSetParsed(TAbstractOTLFParser<TFEAToken>& aParser) override;
};

} // namespace qm
