#pragma once
// The otlfd parser: turns the token list of an otlfd source into layout-model objects.
//
// A source is a sequence of statements, each introduced by a keyword: script blocks with their
// language systems and feature references, feature declarations with their lookup references, and
// glyph classes (also under the old keyword "group"). References to features, lookups and classes may
// come before their declarations; the base settles them once parsing is done and runs its checks.
//
// The parser serves one parse: ParseFeatureSet for a whole source, or ParseLookup for the source of one
// lookup edited as text.

#include "languages/framework/otlf_parser.h"
#include "languages/otlfd/otlfd_token_walker.h"
#include "languages/otlfd/otlfd_tokenizer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class TCharacterVariant;
class TContextRule;
class TFeatureParamOpticalSize;
class TGlyphClass;
class TNameInfoList;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;

class TAbstractGSUBSimpleLookupSub;
class TAnchorClass;
class TGlyphAnchors;
class TGlyphClassReferenceList;
class TGPOSMarkToXXXLookup;
class TGPOSMarkToXXXLookupSub;
class TGPOSSingleLookupSub;
class TGPOSValueLayers;
class TOTGPOSAnchor;
class TOTGPOSValue;
struct TOTLFDRunIndex;
enum class TGlyphClassSource : uint8_t;

// The anchors of the open font that the compile of one lookup changed, as they were before it: a failed
// compile puts them back. Each glyph's anchor sets are saved once, before its first change.
class TOTLFDAnchorBackup {
public:
    explicit TOTLFDAnchorBackup(TOpenTypeFeatureSet* aFeatureSet);
    ~TOTLFDAnchorBackup();
    TOTLFDAnchorBackup(const TOTLFDAnchorBackup&) = delete;
    TOTLFDAnchorBackup& operator=(const TOTLFDAnchorBackup&) = delete;

    void Note(TGlyphContainer* aGlyph);
    // Every noted glyph gets its saved anchor sets back (none when it had none); then nothing is noted.
    void Restore();
    void Clear();
    bool Empty() const { return fTouched.empty(); }

private:
    TOpenTypeFeatureSet* fFeatureSet;
    std::unique_ptr<TGlyphAnchors> fSaved;
    std::vector<TGlyphContainer*> fTouched;
    std::unordered_set<const TGlyphContainer*> fTouchedSet;
};

class TOTLFDParser : public TAbstractOTLFParser<TOTLFDToken> {
public:
    // Every comment token of the list is freed here, so the grammar never meets one.
    TOTLFDParser(TTokenList<TOTLFDToken>* aTokens, TCompilerOutput<TOTLFDToken>* aOutput);
    ~TOTLFDParser() override;

    TOTLFDTokenWalker* Walker() const { return fWalker.get(); }

protected:
    bool DoParseLookup(TTokenList<TOTLFDToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) override;
    bool DoParseFeatureSet(TTokenList<TOTLFDToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) override;
    TOTLFDToken* GetCurrentToken() override;
    // "<delete>" gives none without a message; then the glyph of that name, the glyph of a "uniXXXX"
    // code point, the glyph of a decimal index; whatever is not found is reported.
    TGlyphContainer* FindGlyph(const std::u16string& aName) override;
    // In a feature-set parse every user class is known by name from an index kept while parsing (the
    // set's own search walks the whole list).
    TGlyphClass* ClassByName(const std::u16string& aName) override;

    void ParseStatement();
    void ParseScript();
    void ParseLanguage(TOpenTypeFeatureScript* aScript);
    void ParseFeatureReference(TOpenTypeFeatureLanguage* aLanguage);
    void ParseFeature();
    void ParseLookupReference(TOpenTypeFeature* aFeature);
    void ParseClass();
    void ParseGroup();
    void ParseClassGlyphs(TGlyphClass* aClass);

    // ---- lookup blocks, flags, sections and options (otlfd_parser_lookups.cpp)
    // The block being read, handed to every rule run: the rules of a run find or make the block's
    // lookup through PrepareLookup and name their subtable after the open section.
    struct TLookupBlock {
        TOTLFDToken* NameToken = nullptr;
        uint16_t Flags = 0;
        TGlyphClass* AttachmentClass = nullptr;
        TGlyphClass* FilterClass = nullptr;
        TAbstractFeatureSetLookup* Lookup = nullptr;
        // The class the block's lookup was asked for when it was made.
        TFeatureSetLookupClass LookupClass = nullptr;
        bool InSection = false;
        std::u16string SectionName;
    };
    // The pivot on `lookupflags`; ends on the ";".
    void ParseLookupFlags(uint16_t& aFlags, TGlyphClass*& aAttachmentClass, TGlyphClass*& aFilterClass);
    // The class after a flag word: "@" and its name; none when it does not resolve.
    TGlyphClass* ParseLookupFlagClass();
    // The pivot on the first token after the flags; ends on the block's closing "}".
    void ParseLookupBody(TLookupBlock& aBlock);
    void ParseOption();
    // Called by the first rule run of every subtable: the block's lookup is made, or found (a lookup
    // referenced before its block, whose placeholder gives way to a lookup of aLookupClass).
    void PrepareLookup(TLookupBlock& aBlock, TFeatureSetLookupClass aLookupClass);
    // A contextual run (`context`, `ignore`, `include`, `reverse`), the pivot on its first keyword.
    virtual void ParseContextRules(TLookupBlock& aBlock);
    // The lookup the parse of one lookup made, until the parse gives it to its caller.
    TAbstractFeatureSetLookup* fPendingLookup = nullptr;
    bool ParseOneLookup(TAbstractFeatureSetLookup*& aLookup);

    // ---- substitution and positioning rules (otlfd_parser_rules.cpp)
    // An element at the pivot: a class reference, or a glyph's single-glyph class; none when it does not
    // resolve.
    TGlyphClass* ParseRuleElement();
    // Elements while they follow; false when one did not resolve. The pivot ends on the last element.
    bool ParseGlyphSequence(TGlyphClassReferenceList& aList);
    void ParseSubstitutionRules(TLookupBlock& aBlock);
    // The rules of one section, each introduced by aKeyword and read by aRule, up to the section's end
    // ("}" or "subtable"); a lookup flag declaration among them is refused.
    void ParseRuleRun(TOTLFKeyword aKeyword, const std::function<void()>& aRule);
    void ParseSubstitution(TAbstractGSUBSimpleLookupSub* aSubTable);
    void ParsePos(TLookupBlock& aBlock);
    void ParsePairPosRules(TLookupBlock& aBlock);
    void ParsePairPos(TGPOSPairLookupSub* aSubTable);
    void ParseSinglePosRules(TLookupBlock& aBlock);
    void ParseSinglePos(TGPOSSingleLookupSub* aSubTable);
    // The pivot on the first token after "<"; ends on the token after the last number. aValue none:
    // the numbers are only read.
    void ParseValueRecord(TOTGPOSValue* aValue, int32_t aMinimum, int32_t aMaximum);
    // A number at the pivot (an optional "-" token before it); the pivot ends on its last token.
    int32_t ParseRuleNumber(int32_t aMinimum, int32_t aMaximum);
    // The value of the font's default master in the layers, which gets that master first.
    TOTGPOSValue* DefaultValue(TGPOSValueLayers& aLayers);
    // The duplicate index of the positioning run being read.
    TOTLFDRunIndex* fRunIndex = nullptr;

    // ---- mark and cursive attachment, anchors (otlfd_parser_anchors.cpp)
    void ParseMarkAttachment(TLookupBlock& aBlock);
    void ParseMarks(TGPOSMarkToXXXLookupSub* aSubTable, TAnchorClass* aAnchorClass);
    void ParseMarkBases(TGPOSMarkToXXXLookup* aLookup, TGPOSMarkToXXXLookupSub* aSubTable,
                        TAnchorClass* aAnchorClass, TGlyphClass* aBaseClass, bool aFirst);
    void ParseCursive(TLookupBlock& aBlock);
    // The pivot on the token before the anchor; ends on the token after it.
    void ParseAnchor(TGlyphContainer* aGlyph, bool aMark, TAnchorClass* aAnchorClass, int32_t aComponent);
    void SkipAnchor();
    // The default-master anchor of the glyph for the class, side and component, found or made.
    TOTGPOSAnchor* ForceGlyphAnchor(TGlyphContainer* aGlyph, bool aMark, TAnchorClass* aAnchorClass,
                                    int32_t aComponent);
    // The glyph of a mark or cursive entry after its keyword (the pivot), with the skip rule.
    TGlyphContainer* NextEntryGlyph();
    // A class built while reading, made final: one glyph gives the glyph's single-glyph class, more are
    // registered (an equal class already there is used) and named after aBase when new and nameless.
    TGlyphClass* FinishBuiltClass(std::unique_ptr<TGlyphClass> aClass, bool aBase);
    std::unique_ptr<TGlyphClass> NewBuiltClass(TGlyphClassSource aSource);
    // The parse of one lookup notes the anchors it changes here (the compiler may hand its own).
    TOTLFDAnchorBackup* fAnchorBackup = nullptr;
    std::unique_ptr<TOTLFDAnchorBackup> fOwnAnchorBackup;

public:
    // Where the parse of one lookup notes the anchors it changes (when none is set, the parser keeps its
    // own and restores them when the parse fails).
    void SetAnchorBackup(TOTLFDAnchorBackup* aBackup) { fAnchorBackup = aBackup; }

protected:
    // The `lookup` statement, the pivot on the keyword (otlfd_parser_lookups.cpp).
    virtual TAbstractFeatureSetLookup* ParseLookupBlock();

    // The text of a token: a quoted text without its quotes, trimmed; else the value.
    std::u16string GetTokenText(const TOTLFDToken* aToken);
    TGlyphContainer* FindPivotGlyph();
    void RemoveEmptyClasses();
    void RemoveCommentTokens();
    void SkipCommentTokens();

    // The walker's handler: the parser's error handling over the same output.
    TParserErrorHandler<TOTLFDToken> fWalkerErrors;
    std::unique_ptr<TOTLFDTokenWalker> fWalker;
    // The user classes of the set by name during a feature-set parse, the first of a name winning.
    std::unordered_map<std::u16string, TGlyphClass*> fClassesByName;
    bool fClassIndexReady = false;
    // The per-section options of a lookup block (2: pair positioning format 1).
    uint16_t fLookupOptions = 0;

    // Feature parameter blocks (`params` Name Kind { ... } and the feature's `params` Name;). The
    // bodies are entered on their first token and end on the closing "}".
    virtual void ParseFeatureParams();
    virtual void ParseFeatureParamsReference(TOpenTypeFeature* aFeature);
    void ParseSizeParams(TFeatureParamOpticalSize* aSize);
    void ParseStylisticSetParams(TNameInfoList* aNames);
    void ParseCharacterVariantParams(TCharacterVariant* aVariant);
    // Name entries until "}", each added under aNameNumber unless its language already has one.
    void ParseNameList(TNameInfoList* aList, int32_t aNameNumber);
    // A number from the pivot on (an optional "-" before it), within the bounds; the pivot ends on its
    // last token.
    int32_t ParseParamsNumber(int32_t aMinimum, int32_t aMaximum);
    // The pivot's text: an identifier, or a quoted text without its quotes.
    std::u16string ParseParamsText();

    // Contextual, chained and reverse chaining rules (the run is ParseContextRules). Elements are entered
    // on their first token and end on their last; the parts on the token after them.
    // A class reference or a glyph's single-glyph class; none when it does not resolve.
    TGlyphClass* ParseContextElement();
    // The three parts of a rule; each gives how many elements were written and clears aComplete when one
    // did not resolve.
    int32_t ParseBacktrack(TContextRule& aRule, bool& aComplete);
    int32_t ParseInput(TContextRule& aRule, bool& aComplete);
    int32_t ParseLookAhead(TContextRule& aRule, bool& aComplete);
    // The elements after `include` backtrack|input|lookahead up to the ";", which the pivot ends on.
    void ParseExclusionList(TGlyphClassReferenceList& aList);

private:
    // Moves to the name after the pivot: a quoted text (the token becomes an identifier holding the
    // plain text) or an identifier, else the expect error naming aExpected. With aInvalidFormat set, an
    // identifier that is no valid name is that syntax error.
    std::u16string NextName(std::u16string_view aExpected, std::u16string_view aInvalidFormat);
    // The tag of a name; aFormat is the error when it converts to none.
    uint32_t TagOf(const TOTLFDToken* aToken, const std::u16string& aName, std::u16string_view aFormat);
    // An unknown tag: a hint with loUnknownTagIsHint, else a warning.
    void ReportUnknownTag(const TOTLFDToken* aToken, std::u16string_view aFormat,
                          const std::u16string& aName);
};

} // namespace qm
