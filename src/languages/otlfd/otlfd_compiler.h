#pragma once
// The otlfd compiler: the compiler base with the otlfd tokenizer and parser.
//
// The compile of one lookup writes the anchors of its mark and cursive entries into the open font as it
// reads them; when the compile fails, the anchors it changed are put back as they were.

#include "languages/framework/compiler.h"
#include "languages/otlfd/otlfd_tokenizer.h"

#include <memory>

namespace qm {

class TOTLFDAnchorBackup;

class TOTLFDCompiler : public TAbstractOTLFCompiler<TOTLFDToken> {
public:
    explicit TOTLFDCompiler(TOpenTypeFeatureSet* aFeatureSet);
    ~TOTLFDCompiler() override;

    void CompileLookup(const std::u16string& aInput, TAbstractFeatureSetLookup*& aLookup,
                       TAbstractFeatureSetLookup* aOrgLookup) override;

protected:
    std::unique_ptr<TTokenizer<TOTLFDToken>> CreateTokenizer() override;
    std::unique_ptr<TAbstractOTLFParser<TOTLFDToken>> CreateParser() override;
    void ExecuteLookupParser(TAbstractFeatureSetLookup*& aLookup) override;

private:
    std::unique_ptr<TOTLFDAnchorBackup> fAnchorBackup;
};

} // namespace qm
