#pragma once
// TOTLFDDecompiler: writes a feature set, or one lookup, as otlfd text that the otlfd compiler reads
// back. The document holds the scripts with their language systems, the glyph class definitions, the
// features, the feature parameter blocks and the lookups with their flags and subtables, indented by
// two blanks a level. Values and anchors are the default master's; per-master values, feature
// variations and the mark attachment type of a lookup are not written.
//
// A name (of a lookup, subtable, feature, class, anchor class, glyph, script or name string) is written
// bare when it is a valid otlfd name and no keyword, otherwise in double quotes with every inner double
// quote doubled; glyph and class operands of rules follow the same rule, so that a glyph named like a
// keyword ("NULL") still reads back as that glyph.

#include "languages/writers/source_writer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TNameInfo;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;

// The name bare, or quoted with inner double quotes doubled.
std::u16string OTLFDNameText(std::u16string_view aName);

class TOTLFDDecompiler : public TAbstractOpenTypeDecompiler {
    QM_CLASS(TOTLFDDecompiler, TAbstractOpenTypeDecompiler)
public:
    TOTLFDDecompiler(TOpenTypeFeatureSet* aFeatureSet, std::u16string aFontName, std::u16string aCopyright);
    ~TOTLFDDecompiler() override;

protected:
    void EndLookup(TAbstractFeatureSetLookup* aLookup) override;
    void EndSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                     int32_t aIndex) override;
    void BeginLookup(TAbstractFeatureSetLookup* aLookup) override;
    void BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                       int32_t aIndex) override;
    void DecompileGPOSSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSPair(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSCursive(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBSimple(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    // Both context kinds share the positioning writer.
    void DecompileGSUBContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileDocument() override;

private:
    void WriteScript(const TOpenTypeFeatureScript* aScript);
    void WriteLanguage(const TOpenTypeFeatureLanguage* aLanguage);
    void WriteClasses();
    void WriteFeatures();
    void WriteFeatureParams();
    void WriteSizeParams();
    void WriteStylisticSetParams();
    void WriteCharacterVariantParams();
    void WriteNameLine(const TNameInfo& aName);

    bool fSubSyntaxAdded = false;
};

} // namespace qm
