/*
 * Fits the VOLT tokenizer and parser into the shared compiler and passes the glyph data found by
 * the parser on to the font. After a parse, FeatureSetParsed collects the edits and then applies
 * them, queues them or leaves them in fGlyphEdits. The rest makes the compiler reachable from
 * outside: a factory that returns a configured compiler, and a hook that compiles one source on
 * the spot and returns its feature set.
 */
#include "languages/volt/volt_compiler.h"

#include "fontcontainer/font_container.h"
#include "fontio/sfnt_importer.h"
#include "languages/fea/compiler_front.h"
#include "layout/model/feature_scripts.h"
#include "layout/model/feature_set.h"

namespace qm {

std::unique_ptr<TTokenizer<TVOLTToken>> TVOLTCompiler::CreateTokenizer() {
    return std::make_unique<TVOLTTokenizer>();
}

std::unique_ptr<TAbstractOTLFParser<TVOLTToken>> TVOLTCompiler::CreateParser() {
    // The parser gets a pointer to this compiler's own token list, so it must not outlive the
    // compiler. The options are handed over once, so they have to be set before the compile
    // starts.
    auto parser = std::make_unique<TVOLTParser>(&fTokens, TypedOutput());
    parser->fVOLTOptions = fVOLTOptions;
    return parser;
}

void TVOLTCompiler::FeatureSetParsed(TAbstractOTLFParser<TVOLTToken>& aParser) {
    // Cleared before any return, so that a syntax check or a source without scripts does not leave
    // the previous run's edits readable through GlyphEdits.
    fGlyphEdits.clear();
    // The cast relies on CreateParser making a TVOLTParser; another parser class there would make
    // it undefined behaviour.
    auto& parser = static_cast<TVOLTParser&>(aParser);
    if (fSyntaxCheck || parser.FeatureSet() == nullptr || parser.FeatureSet()->Scripts()->Count() == 0) {
        return;
    }
    fGlyphEdits = CollectVOLTGlyphEdits(parser.LinkerData());
    TFontContainer* font = fFeatureSet->FontContainer();
    // Returning here keeps fGlyphEdits filled, for the caller to fetch and apply.
    if (!fApplyGlyphData || font == nullptr) {
        return;
    }
    // The closure owns the edits and its copy of the name flag, but holds the font and its glyphs
    // by pointer; these must still exist when it runs.
    if (fDeferFontEdits) {
        // Made by the font's owner on its own thread.
        fPendingFontEdits.push_back([font, edits = std::move(fGlyphEdits), copyNames = CopyGlyphNames()]() {
            ApplyVOLTGlyphData(*font, edits, copyNames);
        });
    } else {
        ApplyVOLTGlyphData(*font, fGlyphEdits, CopyGlyphNames());
    }
    // A moved-from container has no specified content, and applied edits must not be offered a
    // second time; clearing settles both.
    fGlyphEdits.clear();
}

void RegisterVOLTCompiler() {
    TOpenTypeCompiler::SetVOLTCompilerFactory(
        [](TOpenTypeFeatureSet* aFeatureSet, bool aUseGlyphIds,
           bool aCaseSensitive) -> std::unique_ptr<TOpenTypeCompiler::TLanguageCompiler> {
            auto compiler = std::make_unique<TVOLTCompiler>(aFeatureSet);
            if (aUseGlyphIds) {
                compiler->fVOLTOptions.Include(TVOLTParserOption::vpoUseGlyphIds);
            }
            if (aCaseSensitive) {
                compiler->fVOLTOptions.Include(TVOLTParserOption::vpoCaseSensitive);
            }
            return compiler;
        });
    TOpenTypeImporter::SetVOLTSourceCompileHook(
        [](TOpenTypeFeatureSet& aFeatureSet, const std::u16string& aSource,
           uint32_t aOptions) -> std::unique_ptr<TOpenTypeFeatureSet> {
            TVOLTCompiler compiler(&aFeatureSet);
            // Bit n of aOptions stands for the option with ordinal n: the value 5 includes options
            // 0 and 2. Bits from 3 upwards are ignored.
            for (uint32_t bit = 0; bit < 3; ++bit) {
                if ((aOptions & (1u << bit)) != 0) {
                    compiler.fVOLTOptions.Include(static_cast<TVOLTParserOption>(bit));
                }
            }
            compiler.fOptions = TOTLFCompilerOptions();
            // The hook runs on the load thread, which owns the font: the names and types go in only
            // when the compile succeeded.
            std::unique_ptr<TOpenTypeFeatureSet> result;
            compiler.CompileFeatureSet(aSource, result);
            // A compile that succeeded without producing a script also counts as no result. The
            // null test must come before Scripts is called.
            if (compiler.Status() != TCompileStatus::csSucceeded || result == nullptr ||
                result->Scripts()->Count() == 0) {
                return nullptr;
            }
            return result;
        });
}

void UnregisterVOLTCompiler() {
    TOpenTypeCompiler::SetVOLTCompilerFactory(nullptr);
    TOpenTypeImporter::SetVOLTSourceCompileHook(nullptr);
}

namespace {

void VOLTCompilerUnitInitializer(TInitializerEvent aEvent) {
    switch (aEvent) {
    case TInitializerEvent::ieRegister:
        TUnitInitializer::Register(&VOLTCompilerUnitInitializer, 14);
        break;
    case TInitializerEvent::ieInitialize:
        RegisterVOLTCompiler();
        break;
    case TInitializerEvent::ieFinalize:
        UnregisterVOLTCompiler();
        break;
    }
}

} // namespace

void RegisterVOLTCompilerUnit() {
    static bool registered = false;
    // The flag is set before the call, so further calls do not register the procedure twice.
    if (!registered) {
        registered = true;
        VOLTCompilerUnitInitializer(TInitializerEvent::ieRegister);
    }
}

} // namespace qm
