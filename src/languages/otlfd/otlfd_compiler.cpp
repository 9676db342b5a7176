#include "languages/otlfd/otlfd_compiler.h"

#include "languages/otlfd/otlfd_parser.h"

namespace qm {

std::unique_ptr<TTokenizer<TOTLFDToken>> TOTLFDCompiler::CreateTokenizer() {
    return std::make_unique<TOTLFDTokenizer>();
}

std::unique_ptr<TAbstractOTLFParser<TOTLFDToken>> TOTLFDCompiler::CreateParser() {
    return std::make_unique<TOTLFDParser>(&fTokens, TypedOutput());
}

} // namespace qm
