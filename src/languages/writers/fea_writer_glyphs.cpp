// The feature code of a .glyphs file, piece by piece: the prefixes (locations, language systems, global
// classes, mark classes, global lookups), one piece per glyph class and one per feature.

#include "languages/writers/fea_writer.h"
#include "layout/model/glyph_class.h"

namespace qm {

// Run this before the other pieces are requested. The usage analysis comes first, then class and
// lookup names are claimed, then the mark sets and lookup parts are settled, so that every piece
// spells a shared name alike.
void TFEADecompiler::GlyphsPrepare() {
    fDecompilerMode = TDecompilerMode::dmFeatureSet;
    fOutput.clear();
    fAnalysis.PrepareUsage(fFeatureSet);
    AssignNames();
    PrepareMarkSets();
}

void TFEADecompiler::GlyphsDecompileLocations(std::u16string& aCode) {
    fOutput.clear();
    SetActiveFeature(0);
    WriteLocations(false);
    aCode = fOutput;
}

// Builds the text directly, without fOutput, one CRLF-ended line per language system.
void TFEADecompiler::GlyphsDecompileLanguagesystems(std::u16string& aCode) {
    aCode.clear();
    for (const TOpenTypeFeatureLanguage* language : fAnalysis.LanguageSystems()) {
        aCode += LanguageSystemText(language);
        aCode += u"\r\n";
    }
}

void TFEADecompiler::GlyphsDecompileGlobalClasses(std::u16string& aCode) {
    fOutput.clear();
    SetActiveFeature(0);
    WriteGlobalClasses();
    aCode = fOutput;
}

void TFEADecompiler::GlyphsDecompileGlobalMarks(std::u16string& aCode) {
    fOutput.clear();
    SetActiveFeature(0);
    WriteGlobalMarks();
    aCode = fOutput;
}

void TFEADecompiler::GlyphsDecompileGlobalLookups(std::u16string& aCode) {
    fOutput.clear();
    SetActiveFeature(0);
    WriteGlobalLookups();
    aCode = fOutput;
}

// Returns false, with both strings empty, for a class whose name and glyphs match a mark class.
bool TFEADecompiler::GlyphsDecompileClass(const TGlyphClass* aClass, std::u16string& aName,
                                          std::u16string& aCode) {
    aName.clear();
    aCode.clear();
    if (OwnMarkClass(aClass) != nullptr) {
        return false;
    }
    aName = ClassName(aClass);
    // The glyph list carries no brackets, unlike WriteClassDefinition's.
    aCode = ClassGlyphsText(aClass->Glyphs());
    return true;
}

void TFEADecompiler::GlyphsDecompileFeature(TFeatureUsage* aUsage, std::u16string& aCode) {
    fOutput.clear();
    WriteFeatureBody(aUsage);
    aCode = fOutput;
}

} // namespace qm
