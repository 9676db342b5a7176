#pragma once
// The VOLT parser: turns the token list of a VOLT project into a new layout feature set.
//
// A project is a sequence of definitions: glyphs (the glyph table of the parse), scripts with their
// language systems and features, groups, anchors and lookups, closed by END. Settings (GRID_PPEM,
// CMAP_FORMAT, ...) are skipped up to the next END. VOLT knows one subtable and one context per lookup;
// the parser rebuilds what the layout model holds from VOLT's conventions: a lookup with contexts
// becomes a context lookup of the VOLT name calling the body lookup named name + "_ref" (exceptions
// first, so that they block the catch-all rule); lookups named "group\member" in a row become one
// lookup with a subtable per member; "_PPF1" / "_PPF2" name the pair positioning format. Substitution
// and context lookups get their kind after parsing. The glyph data the source declares are not written
// into the font here: the compiler takes them from the glyph table once the compile has succeeded.

#include "fontio/sfnt_importer.h"
#include "languages/framework/otlf_parser.h"
#include "languages/volt/volt_linker_data.h"
#include "languages/volt/volt_token_walker.h"
#include "rtl/sets.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace qm {

class TAbstractFeatureSetLookup;
class TContextRule;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOTGPOSValue;

using TVOLTParserOptions = TSet<TVOLTParserOption, 8>;

extern template class TAbstractOTLFParser<TVOLTToken>;

class TVOLTParser : public TAbstractOTLFParser<TVOLTToken> {
public:
    TVOLTParser(TTokenList<TVOLTToken>* aTokens, TCompilerOutput<TVOLTToken>* aOutput);
    ~TVOLTParser() override;

    TVOLTParserOptions fVOLTOptions;

    TVOLTLinkerData& LinkerData() { return *fLinkerData; }
    TVOLTTokenWalker* Walker() const { return fWalker.get(); }
    // The VOLT glyph name to the font's glyph: by the font's own name, else through the declared code
    // point (name mode), or through the declared glyph id alone (vpoUseGlyphIds). A missing glyph is
    // reported and gives none.
    TGlyphContainer* ResolveGlyph(const std::u16string& aVoltName);

protected:
    bool DoParseLookup(TTokenList<TVOLTToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) override;
    bool DoParseFeatureSet(TTokenList<TVOLTToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) override;
    TVOLTToken* GetCurrentToken() override { return fWalker->Pivot(); }
    TGlyphContainer* FindGlyph(const std::u16string& aName) override { return ResolveGlyph(aName); }
    void CheckClasses() override;
    // Then a single substitution whose items repeat an input glyph becomes an alternate substitution.
    void ResolveUnknownSimpleLookup(TAbstractFeatureSetLookup*& aLookup) override;

private:
    // Definitions; each is entered on its DEF_ keyword and reads the run of its kind.
    void ParseGlyphs();
    void ParseScript();
    void ParseLanguage(TOpenTypeFeatureScript* aScript);
    void ParseFeature(TOpenTypeFeatureLanguage* aLanguage);
    void ParseGroups();
    void ParseAnchors();
    void ParseLookups();
    void SkipSettings();

    // Glyph references: true when one was read (aClass none when its glyph is missing).
    bool ReadGlyphReference(bool aFlatten, TGlyphClass*& aClass);
    TGlyphClass* BuildRangeClass();
    TGlyphClass* BuildEnumClass(TVOLTToken* aEnumToken);
    TGlyphClass* FindGroup(const std::u16string& aName) const;
    void FlattenClass(TGlyphClass* aClass, std::unordered_set<TGlyphClass*>& aOpen);
    void FlattenAllClasses();
    void CheckGroupClasses();

    int32_t ReadBoundedInteger(const TVOLTToken* aToken, int32_t aLowest, int32_t aHighest);
    // From the token after POS up to END_POS.
    void ParseValueRecord(TOTGPOSValue& aValue);
    // POS, then the value.
    void ParsePosValue(TOTGPOSValue& aValue);
    uint32_t ReadTag(const TVOLTToken* aToken, std::u16string_view aInvalidFormat);
    void ReportUnknownTag(const TVOLTToken* aToken, std::u16string_view aFormat, const std::u16string& aText);

    // Lookups.
    void ParseLookupFlags(uint16_t& aFlags, TGlyphClass*& aFilter, bool& aReversal);
    TAbstractFeatureSetLookup* PrepareLookup(TVOLTToken* aNameToken, uint16_t aFlags,
                                             TFeatureSetLookupClass aLookupClass, bool aPlaceholder);
    TAbstractFeatureSetLookup* ParseContexts(TVOLTToken* aNameToken, const std::u16string& aName,
                                             uint16_t aFlags);
    TAbstractFeatureSetLookup* ForceRefLookup(const std::u16string& aName, uint16_t aFlags);
    void ParseContextSides(TContextRule* aRule);
    // A group referenced before its DEF_GROUP: its glyphs come later.
    bool HoldsForwardGroup(TGlyphClassReferenceList& aList);
    TAbstractFeatureSetLookup* ParseSubstitution(TVOLTToken* aNameToken, uint16_t aFlags);
    TAbstractFeatureSetLookup* ParsePositioning(TVOLTToken* aNameToken, uint16_t aFlags);
    TAbstractFeatureSetLookup* ParseAdjustSingle(TVOLTToken* aNameToken, uint16_t aFlags);
    TAbstractFeatureSetLookup* ParseAdjustPair(TVOLTToken* aNameToken, uint16_t aFlags);
    TAbstractFeatureSetLookup* ParseAttachCursive(TVOLTToken* aNameToken, uint16_t aFlags);
    TAbstractFeatureSetLookup* ParseAttach(TVOLTToken* aNameToken, uint16_t aFlags);
    void ParseAttachCaret();
    void FinishContextLookup(TAbstractFeatureSetLookup* aTarget, TAbstractFeatureSetLookup* aContext,
                             bool aReversal);
    void MergeLookupGroups();
    // Every subtable into a subtable of alternate sets; the new lookup takes the old one's place.
    TAbstractFeatureSetLookup* ConvertToAlternate(TAbstractFeatureSetLookup* aLookup);
    // aNew takes aOld's name, flags, filter class, record and places; aOld is deleted.
    void TakeOver(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);
    void RenameInOrderList(const std::u16string& aOld, const std::u16string& aNew);

    TFontMaster* DefaultMaster() const;

    int32_t fEnumCount = 0;
    int32_t fEnumLevel = 0;
    std::unique_ptr<TVOLTLinkerData> fLinkerData;
    // The walker's own handler of the parser's output.
    TParserErrorHandler<TVOLTToken> fWalkerErrors;
    std::unique_ptr<TVOLTTokenWalker> fWalker;
};

} // namespace qm
