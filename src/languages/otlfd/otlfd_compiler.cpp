/*
 * Supplies the compiler base with the otlfd tokenizer and parser, and ties the anchor backup to
 * one lookup compile: CompileLookup clears it, ExecuteLookupParser makes it and hands it to the
 * parser, and a guard puts the anchors back on failure.
 */
#include "languages/otlfd/otlfd_compiler.h"

#include "languages/otlfd/otlfd_parser.h"

namespace qm {

TOTLFDCompiler::TOTLFDCompiler(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractOTLFCompiler<TOTLFDToken>(aFeatureSet) {}

TOTLFDCompiler::~TOTLFDCompiler() = default;

std::unique_ptr<TTokenizer<TOTLFDToken>> TOTLFDCompiler::CreateTokenizer() {
    return std::make_unique<TOTLFDTokenizer>();
}

std::unique_ptr<TAbstractOTLFParser<TOTLFDToken>> TOTLFDCompiler::CreateParser() {
    return std::make_unique<TOTLFDParser>(&fTokens, TypedOutput());
}

void TOTLFDCompiler::ExecuteLookupParser(TAbstractFeatureSetLookup*& aLookup) {
    auto parser = std::make_unique<TOTLFDParser>(&fTokens, TypedOutput());
    parser->fOptions = fOptions;
    // The compiler owns the backup because the parser dies when this method returns, before
    // CompileLookup judges the status.
    fAnchorBackup = std::make_unique<TOTLFDAnchorBackup>(fFeatureSet);
    parser->SetAnchorBackup(fAnchorBackup.get());
    parser->ParseLookup(&fTokens, fFeatureSet, aLookup);
}

void TOTLFDCompiler::CompileLookup(const std::u16string& aInput, TAbstractFeatureSetLookup*& aLookup,
                                   TAbstractFeatureSetLookup* aOrgLookup) {
    fAnchorBackup.reset();
    // The destructor runs on return and on a throw alike; the backup is still null if
    // ExecuteLookupParser was never reached.
    struct TRestore {
        TOTLFDCompiler* Compiler;
        ~TRestore() {
            if (Compiler->fAnchorBackup != nullptr && Compiler->fStatus != TCompileStatus::csSucceeded) {
                Compiler->fAnchorBackup->Restore();
            }
            Compiler->fAnchorBackup.reset();
        }
    } restore{this};
    TAbstractOTLFCompiler<TOTLFDToken>::CompileLookup(aInput, aLookup, aOrgLookup);
}

} // namespace qm
