#pragma once
// TVOLTDecompiler: writes a feature set as VOLT project text: the font's glyph definitions, the script,
// language-system and feature tree, the glyph groups, the lookups, the anchors and the closing settings.
// Values and anchors are the default master's; feature parameters and feature variations are not
// written.
//
// VOLT holds one subtable per lookup and one context rule per lookup, so every subtable becomes a VOLT
// lookup of its own and every rule of a contextual lookup a VOLT lookup holding the rule's context and
// the rules of the lookup it calls. What VOLT cannot hold is written as a line beginning "Bummer;" (or
// the reverse chaining line) where the construct would stand: the text then fails when it is read,
// at that line.
//
// Names are written in double quotes with nothing escaped; a name holding a double quote cannot be
// written so, and gets a "Bummer;" line before the line that holds it. The glyph name of an anchor
// definition is written bare, as VOLT does, unless it holds a blank, a tab or a line break.
//
// For the length of a whole-document run the glyph classes are renamed to names unique without regard
// to case (VOLT's group names are case-insensitive); every exit restores the names.

#include "languages/writers/source_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TContextRule;
class TGlyphClass;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOTGPOSValue;

class TVOLTDecompiler : public TAbstractOpenTypeDecompiler {
    QM_CLASS(TVOLTDecompiler, TAbstractOpenTypeDecompiler)
public:
    TVOLTDecompiler(TOpenTypeFeatureSet* aFeatureSet, std::u16string aFontName, std::u16string aCopyright);
    ~TVOLTDecompiler() override;

protected:
    void EndLookup(TAbstractFeatureSetLookup* aLookup) override;
    void BeginLookup(TAbstractFeatureSetLookup* aLookup) override;
    void EndSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                     int32_t aIndex) override;
    void BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                       int32_t aIndex) override;
    bool DecompileLookupDirect(TAbstractFeatureSetLookup* aLookup) override;
    void DecompileGPOSSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSPair(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSCursive(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    // Contextual rules are written through DecompileLookupDirect: nothing here.
    void DecompileGPOSContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBSimple(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileDocument() override;

private:
    // Document sections.
    void WriteGlyphDefinitions();
    void WriteScripts();
    void WriteLanguageSystem(std::u16string_view aName, std::u16string_view aTag,
                             const TOpenTypeFeatureLanguage* aLanguage);
    void WriteFeature(const TOpenTypeFeature* aFeature);
    void WriteGroups();
    void WriteLookups();
    void WriteAnchors();

    // The names that stand for a lookup in a feature's lookup list, each as " LOOKUP " and the name.
    std::u16string LookupReferences(TAbstractFeatureSetLookup* aLookup);
    // The VOLT name of a non-contextual lookup's subtable.
    std::u16string SubTableName(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                                int32_t aIndex);
    // The rules of a contextual lookup: with aDefine the VOLT lookups, else appended to aReferences.
    void WriteContextLookups(TAbstractFeatureSetLookup* aLookup, bool aDefine, std::u16string* aReferences);
    std::u16string ContextRuleName(TAbstractFeatureSetLookup* aLookup,
                                   TAbstractFeatureSetLookupSub* aSubTable, const TContextRule* aRule);
    void WriteContextBlock(const TContextRule* aRule, bool aException);
    void WriteCalledLookup(const TContextRule* aRule);
    // The rules of a subtable by the lookup kind, without header and closing line.
    void WriteSubTableRules(uint8_t aKind, TAbstractFeatureSetLookupSub* aSubTable);

    // Text pieces.
    std::u16string LookupFlagsText(const TAbstractFeatureSetLookup* aLookup);
    std::u16string ClassReference(const TGlyphClass* aClass);
    std::u16string ValueRecord(const TOTGPOSValue* aValue);
    // The name in double quotes; a name holding a double quote is noted for a "Bummer;" line.
    std::u16string Quoted(std::u16string_view aName);
    // A line of this text, after a "Bummer;" line for every name noted since the last line.
    void Line(std::u16string_view aText);

    int32_t fSubIndex = 0;
    // The glyph class names as they were before the run, by class position.
    std::vector<std::u16string> fOrgClassNames;
    std::vector<std::u16string> fQuoteFaults;
};

} // namespace qm
