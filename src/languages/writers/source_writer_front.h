#pragma once
// TOpenTypeDecompiler: the one entry point that turns layout data into source text in a layout
// language: it picks the writer of the language (otlfd, feature file, VOLT), runs it once and frees it,
// also when writing raises. A language without a writer gives the line "# Decompiling not supported".

#include "foundation/base_object.h"
#include "languages/framework/compiler_type.h"

#include <string>

namespace qm {

class TAbstractFeatureSetLookup;
class TOpenTypeFeatureSet;

class TOpenTypeDecompiler : public TObjectEx {
    QM_CLASS(TOpenTypeDecompiler, TObjectEx)
public:
    // The whole feature set.
    std::u16string DecompileFeatureSet(TOpenTypeCompilerType aType, TOpenTypeFeatureSet* aFeatureSet,
                                       const std::u16string& aFontName, const std::u16string& aCopyright);
    // One lookup of its own feature set.
    std::u16string DecompileLookup(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aLookup);
};

} // namespace qm
