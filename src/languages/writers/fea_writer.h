#pragma once
// TFEADecompiler: writes a feature set, or one lookup, as an OpenType feature file (the Adobe
// feature-file language) that feaLib and our own compiler read back.
//
// The document: a header with totals, the named locations of a variable font, the languagesystem
// statements, the glyph classes, the mark classes, the lookups the text names from several places
// (global lookups), the feature blocks, the feature variations and the GDEF table block. The usage
// analysis (fea_usage.h) decides which lookups a feature block names and which it holds in place, and
// the order of the definitions, so that a compiler numbers the lookups as the feature set does.
//
// Names: a glyph name that is a keyword gets a backslash; every name is trimmed and its inner blanks
// become "_". A class, mark class or lookup name that then is no valid feature-file name, or that an
// earlier one already took in its namespace (glyph and mark classes share "@"; lookups), gets the
// first free suffix "_1", "_2", ..., so that every reference meets exactly its definition.
//
// A compiler lets one mark glyph belong to one mark class per lookup and keeps each mark lookup in one
// subtable. So a mark attachment subtable whose marks of an anchor class are not all the font's marks
// of that class names a mark class of its own (the anchor class name with a suffix), and a mark lookup
// whose subtables share a mark glyph is written as consecutive lookups, one per run of subtables that
// share none; the later parts are named after the lookup with a suffix.

#include "languages/writers/fea_usage.h"
#include "languages/writers/source_writer.h"
#include "rtl/datetime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class TAnchorClass;
class TGlyphClass;
class TGlyphContainer;
class TGlyphContainerList;
class TGPOSValueLayers;
class TNameInfo;
class TOpenTypeFeatureLanguage;
class TVarAnchorLayers;
class TContextRule;

enum class TLookupExposure : uint8_t { leStandalone, leInlineSingle, leInlineMultiple };

class TFEADecompiler : public TAbstractOpenTypeDecompiler {
    QM_CLASS(TFEADecompiler, TAbstractOpenTypeDecompiler)
public:
    TFEADecompiler(TOpenTypeFeatureSet* aFeatureSet, std::u16string aFontName, std::u16string aCopyright);
    ~TFEADecompiler() override;

    // The moment and the program the header names; by default the local time now and TSystemUtils'
    // application name and version.
    void SetClock(std::function<TDateTime()> aClock) { fClock = std::move(aClock); }
    void SetApplication(std::u16string aName, std::u16string aVersion);

    TFeatureLanguageUsageList& FeaturesAll() { return fAnalysis.FeaturesAll(); }
    const TLookupList& GlobalLookups() const { return fAnalysis.GlobalLookups(); }

    // A keyword gets a leading backslash; anything else is trimmed of characters up to U+0020 and its
    // blanks become "_".
    static std::u16string EscapeName(std::u16string_view aName);
    // The language part of a languagesystem line: "languagesystem latn TRK;  # Latin Turkish".
    static std::u16string LanguageSystemText(const TOpenTypeFeatureLanguage* aLanguage);

    // The feature code cut into the pieces a .glyphs file keeps: GlyphsPrepare runs the analysis once,
    // before any piece. The section pieces share the line state: a piece may begin with the line break
    // (and empty line) its predecessor left pending and never ends with a line break. Each section
    // piece starts outside any feature, with no lookup flags in force.
    void GlyphsPrepare();
    // The named locations of a variable font (empty otherwise), so that the pieces never need a
    // fallback name for a master.
    void GlyphsDecompileLocations(std::u16string& aCode);
    // One languagesystem statement a line, each ending with CR LF; empty without language systems.
    void GlyphsDecompileLanguagesystems(std::u16string& aCode);
    void GlyphsDecompileGlobalClasses(std::u16string& aCode);
    // The mark classes; the mark attachment statements of the later pieces name only these.
    void GlyphsDecompileGlobalMarks(std::u16string& aCode);
    void GlyphsDecompileGlobalLookups(std::u16string& aCode);
    // The name (without "@") and the glyph list (without brackets) of a class; false, and both empty,
    // for a class the mark classes define already.
    bool GlyphsDecompileClass(const TGlyphClass* aClass, std::u16string& aName, std::u16string& aCode);
    // The feature's body, without its "feature" and closing lines.
    void GlyphsDecompileFeature(TFeatureUsage* aUsage, std::u16string& aCode);

protected:
    void EndLookup(TAbstractFeatureSetLookup* aLookup) override;
    void BeginLookup(TAbstractFeatureSetLookup* aLookup) override;
    void BeginSubTable(TAbstractFeatureSetLookup* aLookup, TAbstractFeatureSetLookupSub* aSubTable,
                       int32_t aIndex) override;
    // Writes a mark lookup split into parts itself; false for every other lookup.
    bool DecompileLookupDirect(TAbstractFeatureSetLookup* aLookup) override;
    void DecompileGPOSSingle(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSPair(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSCursive(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSMarkToXXX(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGPOSContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBAlternate(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBSimple(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBContext(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileGSUBReverseChaining(TAbstractFeatureSetLookupSub* aSubTable, int32_t aIndex) override;
    void DecompileDocument() override;

private:
    // A mark class written for the marks of one anchor class that one subtable attaches.
    struct TMarkSet {
        const TAnchorClass* AnchorClass = nullptr;
        std::vector<const TGlyphContainer*> Glyphs;
        std::u16string Name;
        // The anchor class's own mark class (every glyph with a mark anchor of it).
        bool IsGlobal = false;
    };

    // ---- document
    void WriteHeader();
    void WriteTableTotals(std::u16string_view aTable, const TOpenTypeFeatureTagRecList& aFeatures,
                          const TLookupList& aLookups);
    void WriteBanner(std::u16string_view aTitle);
    void WriteLocations(bool aBanner);
    void WriteLanguageSystems();
    void WriteGlobalClasses();
    void WriteGlobalMarks();
    void WriteGlobalLookups();
    void WriteFeatures();
    void WriteFeature(TFeatureUsage* aUsage);
    void WriteFeatureBody(TFeatureUsage* aUsage);
    void SetActiveFeature(uint32_t aTag);
    void ResetActiveFlags();
    void OpenScriptBlock(uint32_t aScript);
    // The language system of the entry has a feature of that tag as its required feature.
    bool IsRequiredFeature(const TScriptLanguageUsage* aEntry, uint32_t aTag) const;
    void CloseScriptBlock();
    void WriteLookupList(const TLookupList& aLookups);
    void WriteLookupReferences(const TAbstractFeatureSetLookup* aLookup);
    void WriteFeatureParameters(uint32_t aTag);
    void WriteFeatureNames(uint32_t aTag);
    void WriteCvParameters(uint32_t aTag);
    void WriteSizeParameters();
    void WriteNameRecord(std::u16string_view aKeyword, const TNameInfo& aName);
    void WriteFeatureVariations();
    void WriteGDEFTable();

    // ---- names
    std::u16string UniqueName(std::unordered_set<std::u16string>& aTaken, std::u16string_view aName,
                              bool aLookup);
    std::u16string ClassName(const TGlyphClass* aClass);
    std::u16string AnchorClassName(const TAnchorClass* aClass);
    // The mark class whose "markClass" lines define aClass as well: a glyph class of the name of an
    // anchor class and of its marks (the compiler keeps one for each mark class it reads), or none.
    const TAnchorClass* OwnMarkClass(const TGlyphClass* aClass);
    std::u16string LookupName(const TAbstractFeatureSetLookup* aLookup);
    // Every name the text gives the lookup (or its copy): one per part of a split lookup.
    std::vector<std::u16string> LookupNames(const TAbstractFeatureSetLookup* aLookup, bool aCopy);
    void AssignNames();

    // ---- statements
    void WriteLookupFlag(const TAbstractFeatureSetLookup* aLookup);
    std::u16string GlyphClassReference(const TGlyphClass* aClass, bool aNamed = false);
    std::u16string GlyphName(const TGlyphContainer* aGlyph) const;
    std::u16string ClassGlyphsText(const TGlyphContainerList& aGlyphs) const;
    void WriteClassDefinition(std::u16string_view aReference, const TGlyphContainerList& aGlyphs);
    std::u16string ValueRecordText(const TGPOSValueLayers& aLayers) const;
    std::u16string VarValueText(const TGPOSValueLayers& aLayers, int32_t aField) const;
    std::u16string MasterLocationName(const TFontMaster* aMaster) const;
    std::u16string AnchorText(const TVarAnchorLayers* aLayers, int32_t aComponent) const;
    std::u16string VarAnchorText(const TVarAnchorLayers& aLayers, int32_t aComponent, int32_t aPart) const;
    void WriteMarkClass(const TAnchorClass* aClass);
    void WriteMarkSet(const TMarkSet* aSet);
    void WriteDerivedMarkClasses();
    const TMarkSet* GlobalMarkSet(const TAnchorClass* aClass);
    void OpenLookupBlock(const TAbstractFeatureSetLookup* aLookup, const std::u16string& aName);
    void WriteContextRule(std::u16string_view aKeyword, const TContextRule& aRule);
    // The anchor class's marks in that subtable, each with the class name the statements use.
    const std::vector<const TMarkSet*>& SubTableMarkSets(TAbstractFeatureSetLookupSub* aSubTable);
    // Runs of consecutive subtables of a mark lookup that share no mark glyph.
    const std::vector<std::pair<int32_t, int32_t>>& MarkLookupParts(const TAbstractFeatureSetLookup* aLookup);
    void PrepareMarkSets();

    TFEAUsageAnalysis fAnalysis;
    TFontLocations fLocations;
    std::function<TDateTime()> fClock;
    std::u16string fAppName;
    std::u16string fAppVersion;
    bool fAppSet = false;

    uint32_t fActiveFeature = 0;
    bool fIsVertical = false;
    TLookupExposure fInline = TLookupExposure::leStandalone;
    uint16_t fActiveFlags = 0;
    const TGlyphClass* fActiveFilterClass = nullptr;
    // False where the compiler's flags in force are not known (after a script statement): the next
    // lookup states its flags, " 0" included.
    bool fActiveFlagsKnown = true;
    // The anchor classes whose own mark classes are written.
    std::unordered_set<const TAnchorClass*> fActiveMarkClasses;
    uint32_t fOpenScript = 0;
    bool fScriptOpen = false;

    // The lookup being written, whether as its copy, and which part of a split lookup.
    const TAbstractFeatureSetLookup* fCurrentLookup = nullptr;
    bool fCurrentIsCopy = false;
    int32_t fCurrentPart = 0;
    // A class pair (not enumerated) stands in the pair positioning lookup being written.
    bool fClassPairsWritten = false;

    std::unordered_set<std::u16string> fClassNamesTaken;
    std::unordered_set<std::u16string> fLookupNamesTaken;
    std::unordered_map<const void*, std::u16string> fClassNames;
    // Per lookup, the names of its parts (one unless the lookup is split), and of its copy's parts.
    std::unordered_map<const TAbstractFeatureSetLookup*, std::vector<std::u16string>> fPartNames;
    std::unordered_map<const TAbstractFeatureSetLookup*, std::vector<std::u16string>> fCopyNames;

    std::vector<std::unique_ptr<TMarkSet>> fMarkSets;
    std::unordered_map<const TAnchorClass*, const TMarkSet*> fGlobalMarkSets;
    std::unordered_map<const TGlyphClass*, const TAnchorClass*> fOwnMarkClasses;
    std::unordered_set<const TMarkSet*> fWrittenMarkSets;
    std::unordered_map<const TAbstractFeatureSetLookupSub*, std::vector<const TMarkSet*>> fSubTableMarks;
    std::unordered_map<const TAbstractFeatureSetLookup*, std::vector<std::pair<int32_t, int32_t>>> fParts;
};

} // namespace qm
