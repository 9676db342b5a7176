#pragma once
// The otlfd compiler: the compiler base with the otlfd tokenizer and parser.

#include "languages/framework/compiler.h"
#include "languages/otlfd/otlfd_tokenizer.h"

#include <memory>

namespace qm {

class TOTLFDCompiler : public TAbstractOTLFCompiler<TOTLFDToken> {
public:
    using TAbstractOTLFCompiler<TOTLFDToken>::TAbstractOTLFCompiler;

protected:
    std::unique_ptr<TTokenizer<TOTLFDToken>> CreateTokenizer() override;
    std::unique_ptr<TAbstractOTLFParser<TOTLFDToken>> CreateParser() override;
};

} // namespace qm
