#pragma once
// The VOLT compiler: the compiler base with the VOLT tokenizer and parser.
//
// The glyph data a source declares (types, ligature component counts and, with vpoCopyGlyphNames, the
// VOLT names) reach the font only after a compile that succeeded with at least one script: written at
// once when fApplyGlyphData is set and the run is no syntax check, otherwise kept in GlyphEdits for the
// font's owner to apply (ApplyVOLTGlyphData). Registering installs the compiler as the compiler
// front's VOLT language and as the font importer's compiler of TSIV sources.

#include "languages/framework/compiler.h"
#include "languages/volt/volt_linker_data.h"
#include "languages/volt/volt_parser.h"
#include "languages/volt/volt_tokenizer.h"

#include "foundation/initializer.h"

#include <memory>

namespace qm {

class TVOLTCompiler : public TAbstractOTLFCompiler<TVOLTToken> {
public:
    using TAbstractOTLFCompiler<TVOLTToken>::TAbstractOTLFCompiler;

    TVOLTParserOptions fVOLTOptions;
    // Whether a compile that succeeded writes the declared glyph data into the font itself.
    bool fApplyGlyphData = true;

    // The glyph data of the last compile that succeeded with a script and did not apply them.
    const TVOLTGlyphEdits& GlyphEdits() const { return fGlyphEdits; }
    bool CopyGlyphNames() const { return fVOLTOptions.Contains(TVOLTParserOption::vpoCopyGlyphNames); }

protected:
    std::unique_ptr<TTokenizer<TVOLTToken>> CreateTokenizer() override;
    std::unique_ptr<TAbstractOTLFParser<TVOLTToken>> CreateParser() override;
    void FeatureSetParsed(TAbstractOTLFParser<TVOLTToken>& aParser) override;

private:
    TVOLTGlyphEdits fGlyphEdits;
};

// Installs the compiler front's VOLT factory and the importer's TSIV hook.
void RegisterVOLTCompiler();
// Removes both again.
void UnregisterVOLTCompiler();
// Sends ieRegister to the VOLT compiler's start-up procedure (priority 14): its initialisation installs
// the factory and the hook, its finalisation removes them. Call once, before Initialize.
void RegisterVOLTCompilerUnit();

} // namespace qm
