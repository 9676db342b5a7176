/*
 * Maps a language type to its writer, runs that writer for one feature set or one lookup, and
 * returns the text. Both entry points create a fresh writer per call, so no text, indentation or
 * pending line break carries over from one call to the next.
 */
#include "languages/writers/source_writer_front.h"

#include "languages/writers/fea_writer.h"
#include "languages/writers/otlfd_writer.h"
#include "languages/writers/volt_writer.h"
#include "layout/model/feature_set_lookup.h"

#include <memory>

namespace qm {

namespace {

constexpr std::u16string_view kDecompilingNotSupported = u"# Decompiling not supported";

// The writer keeps the bare feature set pointer, so the feature set must outlive the call.
std::unique_ptr<TAbstractOpenTypeDecompiler> CreateDecompiler(TOpenTypeCompilerType aType,
                                                              TOpenTypeFeatureSet* aFeatureSet,
                                                              const std::u16string& aFontName,
                                                              const std::u16string& aCopyright) {
    switch (aType) {
    case TOpenTypeCompilerType::dcOTLFD:
        return std::make_unique<TOTLFDDecompiler>(aFeatureSet, aFontName, aCopyright);
    case TOpenTypeCompilerType::dcFEA:
        return std::make_unique<TFEADecompiler>(aFeatureSet, aFontName, aCopyright);
    case TOpenTypeCompilerType::dcVOLT:
        return std::make_unique<TVOLTDecompiler>(aFeatureSet, aFontName, aCopyright);
    }
    // Reached for a type without a case above; both callers turn the null into the fixed comment
    // line, so a new language needs its case here.
    return nullptr;
}

} // namespace

std::u16string TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType aType,
                                                        TOpenTypeFeatureSet* aFeatureSet,
                                                        const std::u16string& aFontName,
                                                        const std::u16string& aCopyright) {
    const std::unique_ptr<TAbstractOpenTypeDecompiler> writer =
        CreateDecompiler(aType, aFeatureSet, aFontName, aCopyright);
    if (writer == nullptr) {
        return std::u16string(kDecompilingNotSupported);
    }
    return writer->DecompileAll();
}

std::u16string TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType aType,
                                                    TAbstractFeatureSetLookup* aLookup) {
    const std::unique_ptr<TAbstractOpenTypeDecompiler> writer =
        CreateDecompiler(aType, aLookup->FeatureSet(), std::u16string(), std::u16string());
    if (writer == nullptr) {
        return std::u16string(kDecompilingNotSupported);
    }
    return writer->DecompileLookup(aLookup);
}

} // namespace qm
