#pragma once
// The feature-file parser: turns the token list of a feature file into a feature set.
//
// Statements are dispatched through one table per kind of block (the top level, feature blocks, lookup
// blocks and table blocks): an entry per keyword and one per token type for statements that start with
// a symbol ("@" of a class definition, "#ifdef"). A statement starts on the pivot and leaves the pivot
// on its last token, normally its ";". A token without an entry is "Unexpected"; a ";" with nothing
// before it is skipped with a warning.
//
// Table blocks never change the font while the source is parsed: their edits are queued and applied by
// ApplyTableEdits, which the compiler calls once a compile (not a syntax check) has succeeded.

#include "languages/fea/fea_parser_aalt.h"
#include "languages/fea/fea_parser_bookkeeping.h"
#include "languages/fea/fea_parser_positioning.h"
#include "languages/fea/fea_parser_values.h"
#include "languages/fea/fea_token_walker.h"
#include "languages/framework/compiler_lookups.h"
#include "languages/framework/otlf_parser.h"
#include "layout/model/feature_scripts.h"
#include "variation/variation_axis.h"

#include <array>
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
class TAbstractGSUBSimpleLookupSub;
class TNameInfoList;
class TOpenTypeFeature;
enum class TGlyphOpenTypeType : uint8_t;
class TContextRule;
class TOTGPOSAnchor;
class TFontContainer;
class TFontMasters;
class TGlobalMetrics;
class TGlyphClass;
class TGlyphClassReferenceList;
class TGlyphContainer;
class TVarAnchorLayers;
class TVarInstance;

enum class TFEABlockKind : uint8_t { bkTopLevel, bkFeature, bkLookup, bkTable };
inline constexpr int32_t kFEABlockKindCount = 4;

class TFEAParser;

// Parses one statement: entered with the pivot on its first token, leaves it on its last.
using TFEAStatementHandler = void (*)(TFEAParser& aParser);

struct TFEADispatchTable {
    std::array<TFEAStatementHandler, kFEAKeywordCount> Keywords{};
    // Statements that start with a token other than a keyword.
    std::array<TFEAStatementHandler, kFEATokenTypeCount> Types{};
};

// An edit of one of the font's tables, made by a table block and held back until the compile is done.
struct TFEATableEdit {
    std::u16string Table;
    std::function<void(TFontContainer& aFont)> Apply;
    // The font the edit is made to; none: the parser's font.
    TFontContainer* Font = nullptr;
};

extern template class TAbstractOTLFParser<TFEAToken>;

class TFEAParser : public TAbstractOTLFParser<TFEAToken> {
public:
    // Frees the comment tokens of the list: no statement sees them.
    TFEAParser(TTokenList<TFEAToken>* aTokens, TCompilerOutput<TFEAToken>* aOutput);
    ~TFEAParser() override;

    // The font whose tables the source may change; without one table blocks change nothing. Setting
    // none keeps what an earlier font gave.
    void SetFontContainer(TFontContainer* aFont);
    TFontContainer* FontContainer() const { return fFontContainer; }
    bool IgnoreTables() const { return fIgnoreTables; }

    TFEATokenWalker& Walker() { return *fWalker; }
    const TLanguageSystems& LanguageSystems() const { return fLanguageSystems; }
    // Bit n: a top-level statement of the keyword with ordinal n was parsed.
    uint64_t ProcessedKeywords() const { return fProcessedKeywords; }
    bool KeywordProcessed(TFEAKeyword aKeyword) const;

    // The statement table of a kind of block; an entry left empty makes its token "Unexpected".
    void SetStatementHandler(TFEABlockKind aBlock, TFEAKeyword aKeyword, TFEAStatementHandler aHandler);
    void SetStatementHandler(TFEABlockKind aBlock, TFEATokenType aType, TFEAStatementHandler aHandler);

    // One statement of the block kind at the pivot.
    void ParseStatement(TFEABlockKind aBlock);
    // The statements of a block, entered on its "{"; returns with the pivot on the closing "}". The end
    // of data is "Unexpected EOF".
    void ParseBlockStatements(TFEABlockKind aBlock);
    // Advances past everything up to a "}" followed on its line by aTag (as written) and ";"; the pivot
    // is left on that ";". Entered on the token before the "{".
    void SkipAnonymousBlock(const std::u16string& aTag);

    // Queues an edit of the font's tables; dropped when no font is set.
    void AddTableEdit(std::u16string_view aTable, std::function<void(TFontContainer& aFont)> aApply);
    const std::vector<TFEATableEdit>& PendingTableEdits() const { return fPendingTableEdits; }
    // Applies the queued edits to the font in their order and empties the queue.
    void ApplyTableEdits();
    void DiscardTableEdits();
    // The queued edits, each naming its font, and the queue emptied: for a font edited later.
    std::vector<TFEATableEdit> TakeTableEdits();

    // Path of the source; include statements resolve against its folder.
    std::u16string fFEAPath;

protected:
    bool DoParseLookup(TTokenList<TFEAToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) override;
    bool DoParseFeatureSet(TTokenList<TFEAToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) override;
    TFEAToken* GetCurrentToken() override { return fWalker->Pivot(); }

    void ParseAnonymousBlock();
    // Every glyph class the parse left without glyphs leaves the feature set.
    void RemoveEmptyClasses();

    // The languages declared by languagesystem statements, in declaration order.
    TLanguageSystems fLanguageSystems;
    // The walker's own handler of the parser's output.
    std::unique_ptr<TParserErrorHandler<TFEAToken>> fWalkerErrors;
    std::unique_ptr<TFEATokenWalker> fWalker;
    bool fIgnoreTables = true;
    TFontContainer* fFontContainer = nullptr;
    TGlobalMetrics* fGlobalMetrics = nullptr;
    TVarInstance* fVarInstance = nullptr;
    uint64_t fProcessedKeywords = 0;
    TDSLocations fLocationDefs;
    uint16_t fActiveFlags = 0;
    TGlyphClass* fActiveAttachClass = nullptr;
    TGlyphClass* fActiveFilterClass = nullptr;
    std::array<TFEADispatchTable, kFEABlockKindCount> fDispatch{};
    std::vector<TFEATableEdit> fPendingTableEdits;

    // Glyph references, glyph classes, markClass, class definitions and include files.
public:
    // The deepest include a source may nest: a file included by the main source is at depth 1.
    static constexpr int32_t kMaxIncludeDepth = 50;
    // The largest included file read; a larger one is refused.
    static constexpr int64_t kMaxIncludeFileSize = 64 * 1024 * 1024;
    // The most include statements one parse follows, and the most bytes they read together: a file
    // that includes itself twice would otherwise double its text at every level down to the depth
    // limit.
    static constexpr int32_t kMaxIncludeCount = 10000;
    static constexpr int64_t kMaxIncludeTotalSize = 256 * 1024 * 1024;

    // Removes one leading backslash.
    static std::u16string StripEscape(std::u16string_view aText);
    static std::u16string GetUnescapedValue(const TFEAToken* aToken) { return StripEscape(aToken->fValue); }
    // ".null" is accepted with a warning at the pivot unless aQuiet.
    bool IsValidGlyphName(std::u16string_view aName, bool aQuiet = false);
    // The glyph the text names, by name or by a code point form; none without a report.
    TGlyphContainer* FindGlyphByDefinition(const std::u16string& aText);

    // The glyph at the pivot (names joined by unspaced hyphens first), or none (reported); aName
    // receives the name looked up. The pivot ends on the last token of the name used.
    TGlyphContainer* ParseGlyphName(std::u16string* aName = nullptr);
    // The name at the pivot continued over "-" and ":" joiners; the pivot ends on its last token.
    std::u16string ParseCompoundName();
    TGlyphClass* FindClassReference(bool aForceError);
    // Entered on aOpenToken ("["), leaves the pivot on "]".
    void ParseClassBody(const TFEAToken* aOpenToken, TGlyphClass* aClass, bool aAllowDuplicates,
                        bool aCheckEmpty);
    // A bracketed class: offered to the feature set's classes when aRegister (aClass is then the shared
    // class and nothing is returned), else returned unregistered (aClass points to it).
    std::unique_ptr<TGlyphClass> ParseBracketClass(bool aRegister, bool aAllowDuplicates,
                                                   TGlyphClass*& aClass);
    // The glyph's shared one-glyph class, or with aCopy a new one returned (aClass points to it).
    std::unique_ptr<TGlyphClass> ParseSingleGlyphClass(bool aCopy, TGlyphClass*& aClass);
    // One element: a bracketed class, a class reference, NULL or a glyph. With aCopy the class is a new
    // one that aOwned receives (required then). False when a glyph or class was not found.
    bool ParseGlyphOrClass(bool aCopy, bool aAllowClassReference, bool aAllowClass0, bool aAllowDuplicates,
                           TGlyphClass*& aClass, std::unique_ptr<TGlyphClass>* aOwned = nullptr);
    // Elements up to the first token that cannot continue the sequence, which becomes the pivot.
    bool ParseGlyphSequence(TGlyphClassReferenceList& aList, bool aAllowDuplicates);
    void ParseMarkClass();

    // "<" anchor ... ">"; the pivot ends on ">".
    void ParseAnchorElement(TVarAnchorLayers& aAnchor);
    // What follows the keyword anchor, at the pivot.
    void ParseAnchor(TVarAnchorLayers& aAnchor, bool aAllowNamed);
    // The coordinates of one anchor: "x y", or per-master lists in parentheses (of the default master
    // only "<" x y ">" pairs are read here); the pivot ends on the last token used.
    void ParseAnchorCoordinates(TVarAnchorLayers& aLayers);
    // One parenthesised list of per-master coordinates, entered on "(", left on ")".
    void ParseAnchorMasterList(TVarAnchorLayers& aLayers, TOTGPOSAnchor* aDefault, int32_t& aState);
    // The number at the pivot (a minus sign before it makes it negative), within the bounds.
    int32_t ParseInteger(int32_t aMinimum, int32_t aMaximum);
    void SetGlyphAnchor(TGlyphContainer* aGlyph, TAnchorClass* aAnchorClass, bool aMark,
                        int32_t aComponentIndex, const TVarAnchorLayers& aAnchor, bool aSilentDuplicates);

    // Entered on "@", leaves the pivot on ";".
    void ParseGlyphClassDefinition();
    // Entered on the keyword include, leaves the pivot on the ";" after ")" (or on ")").
    void ParseInclude();

protected:
    TGlyphContainer* FindGlyph(const std::u16string& aName) override;
    TGlyphClass* ClassByName(const std::u16string& aName) override;

private:
    static void RegisterGlyphStatements(TFEAParser& aParser);
    // Takes the classes added to the list since the last call into the name index and the index of
    // one-glyph classes.
    void SyncClassNameIndex();
    // The glyph's shared one-glyph class, as the class list's ForceByGlyph finds or makes it, found
    // through the index.
    TGlyphClass* SingleGlyphClassOf(TGlyphContainer* aGlyph);
    // The index starts over at the next look-up.
    void ForgetClassNameIndex();
    // The first candidate that is a file, trying a path with "\" as written and then with "/";
    // aNotFound receives the candidate the not-found error names.
    std::u16string ResolveIncludePath(const std::u16string& aPath, std::u16string& aNotFound) const;
    // The file's text (UTF-8 unless a byte-order mark says otherwise); a syntax error at aToken when it
    // cannot be read or is too large.
    std::u16string ReadIncludeFile(const std::u16string& aPath, const TFEAToken* aToken);

    // Name index of the feature set's classes other than one-glyph classes: each name's first position.
    std::unordered_map<std::u16string, int32_t> fClassNameIndex;
    // Per glyph: the position of the first one-glyph class of it.
    std::unordered_map<const TGlyphContainer*, int32_t> fSingleClassIndex;
    int32_t fClassNameIndexCount = -1;
    // Per redefined class name: the last number its older classes were renamed with.
    std::unordered_map<std::u16string, int32_t> fRenumberedClassNames;
    // Per source file index: how deep its file is included.
    std::vector<uint8_t> fIncludeDepths{0};
    int32_t fIncludeCount = 0;
    int64_t fIncludedSize = 0;

private:
    void RemoveCommentTokens();

    // ---- features, language systems, and the bookkeeping of their lookups
public:
    TFeatureLookupProvider& Provider() { return fProvider; }
    TActiveLookupData& ActiveLookup() { return fActiveLookup; }
    TActiveLookupData& HelperLookup() { return fHelperLookup; }
    uint16_t ActiveFlags() const { return fActiveFlags; }
    void SetActiveFlags(uint16_t aFlags) { fActiveFlags = aFlags; }
    void SetActiveFilterClass(TGlyphClass* aClass) { fActiveFilterClass = aClass; }

    // A new lookup of the class for the slot, after the slot's subtable is closed: flagged with the
    // lookupflag state, named after the open lookup block or with a temporary in-line name, with its
    // first subtable started and (but for the helper slot) registered with the provider.
    void PrepareLookup(TFEAToken* aToken, TFeatureSetLookupClass aLookupClass, TActiveLookupData& aData);
    // A new subtable of the slot's lookup becomes current; with a hint token, says so there.
    void StartSubTable(TActiveLookupData& aData, TFEAToken* aHintToken);
    // Leaves the current subtable ("Useless subtable statement" when it stayed empty).
    void CloseSubTable(TActiveLookupData& aData);
    void ClearLookupData();
    void ResetLookupFlags();
    // Appends the lookup's name to the lookup order unless it is listed.
    void AddToLookupOrder(TAbstractFeatureSetLookup* aLookup);

    // The tag token after the pivot as a script tag; the pivot is left on it.
    uint32_t ParseScriptTag();
    // The pivot as a feature tag (an identifier or the keyword mark).
    uint32_t ParseFeatureTag();
    // Declares the language system (language tag "dflt" is the default language).
    void AddLanguageSystem(TFEAToken* aToken, uint32_t aScriptTag, uint32_t aLanguageTag);

protected:
    void ParseLanguageSystem();
    uint32_t ParseLanguageSystemTag();
    void ParseLanguage();
    void ParseScript();
    void ParseSubtable();
    void ParseFeature();
    // Entered on the first token after "{"; leaves the pivot on the closing "}". In the features
    // ss01-ss20 and cv01-cv99 an identifier goes to the feature table's identifier statement.
    void ParseFeatureBody(TFEAToken* aTagToken, uint32_t aTag);
    // Passes over everything from "#ifdef" or "#ifndef" to "#endif", with a warning.
    void SkipIfDefSection();

    TFeatureLookupProvider fProvider{this};
    TActiveLookupData fActiveLookup{false};
    TActiveLookupData fHelperLookup{true};

private:
    friend class TFeatureLookupProvider;
    void RegisterFeatureStatements();

    std::unordered_set<std::u16string> fLookupOrderNames;

    // ---- lookup blocks, lookup flags, and the substitution rules
public:
    // The lookup keyword: a lookup block or a reference to a declared lookup.
    void ParseLookupBlock();
    void ParseLookupFlag();
    // The label after the pivot (the pivot is left on its last token).
    std::u16string ParseLabel();
    // After the lookup keyword of a contextual rule: the declared lookup the label names.
    TAbstractFeatureSetLookup* FindLookupReference();
    // The first lookup of the feature set with that name, found through an index; none when there is
    // none.
    TAbstractFeatureSetLookup* FindLookupByName(const std::u16string& aName);

    // The slot's current subtable when it is of the kind, else a new lookup of that kind for the slot.
    void ForceSingleLookup(TActiveLookupData& aData);
    void ForcePairLookup(TActiveLookupData& aData);
    void ForceCursiveLookup(TActiveLookupData& aData);
    void ForceMarkToBaseLookup(TActiveLookupData& aData);
    void ForceMarkToLigatureLookup(TActiveLookupData& aData);
    void ForceMarkToMarkLookup(TActiveLookupData& aData);
    // Each reverse rule gets a subtable of its own.
    void ForceReverseLookup(TActiveLookupData& aData);
    void ForceContextLookup(TActiveLookupData& aData, TContextRule* aRule, TLookupContextType aKind);
    void ForceSimpleSubstLookup(TActiveLookupData& aData, const TGSUBSimpleItem* aItem);
    // Strict: the kinds merge; loose: the same kind, or single and multiple in either order.
    static bool AreItemTypesCompatible(TGSUBSimpleItemType aCurrent, TGSUBSimpleItemType aNew, bool aStrict);

    // sub and substitute; rsub and reversesub; ignore.
    void ParseSubstitution();
    // Entered on the keyword from with the input read: the alternate substitution of the input.
    std::unique_ptr<TGSUBSimpleItem> ParseAlternates(const TGlyphClassReferenceList& aInput);
    // Entered on the first "'" with the sequence read so far.
    void ParseContextSubstitution(const TGlyphClassReferenceList& aSequence, bool aAllFound);
    void ParseIgnore();
    void ParseIgnoreRules(TLookupContextType aKind);
    void ParseReverseSubstitution();
    void AddSubstItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem);
    void AddHelperSubstItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem);
    void AddContextRule(std::unique_ptr<TContextRule> aRule, TLookupContextType aKind);
    // A contextual rule begun from the sequence read before the first marked glyph: its last element is
    // the first input, the ones before it the backtrack, nearest first.
    static void StartContextRule(TContextRule& aRule, const TGlyphClassReferenceList& aSequence);

protected:
    bool SubTableInputExists(const TAbstractGSUBSimpleLookupSub* aSubTable,
                             const TGSUBSimpleItem* aItem) override;

private:
    static void RegisterLookupStatements(TFEAParser& aParser);
    static void RegisterSubstitutionStatements(TFEAParser& aParser);
    // The statements of a lookup block's body, entered on "{"; the pivot ends on "}".
    void ParseLookupBody();
    // A script or language statement inside a lookup block: the block's label stays with the slot.
    void ParseInLookupBlock(const std::function<void()>& aStatement);
    // The referenced lookup joins the lookup order, with the lookups its rules call (and theirs) around
    // it in the order they were made.
    void AddReferencedLookupToOrder(TAbstractFeatureSetLookup* aLookup,
                                    std::unordered_set<const TAbstractFeatureSetLookup*>& aSeen);
    // The lookup's place in the feature set's list while parsing, which is the order lookups were made.
    int32_t LookupPosition(TAbstractFeatureSetLookup* aLookup);
    // The class after UseMarkFilteringSet or MarkAttachmentType.
    TGlyphClass* ParseLookupFlagClass();
    void PrepareContextLookup(TFEAToken* aToken, TActiveLookupData& aData, TLookupContextType aKind);

    // Per lookup name, its first lookup's position; the first fIndexedLookups lookups are indexed.
    std::unordered_map<std::u16string, int32_t> fLookupNameIndex;
    int32_t fIndexedLookups = 0;

    // ---- value records, anchors, named definitions and positioning rules
public:
    const TAnchorDefs& AnchorDefs() const { return fAnchorDefs; }
    const TValueRecordDefs& ValueRecordDefs() const { return fValueRecordDefs; }
    TConditionSets& ConditionSets() { return fConditionSets; }
    // The value record at the pivot into aLayers (emptied first); the pivot ends on its last token.
    void ParseValueRecord(TGPOSValueLayers& aLayers);
    // The pivot's text starts with a digit or "-".
    bool IsNumberToken() const;
    // The pivot is "(", a minus sign without a space after it, or text starting with a digit.
    bool IsValueToken() const;

protected:
    void ParseValueRecordDef();
    void ParseAnchorDef();
    // Unreferenced named anchors and value records.
    void CheckCustomItems() override;

private:
    static void RegisterValueStatements(TFEAParser& aParser);
    static void RegisterPositionStatements(TFEAParser& aParser);
    TFontMaster* DefaultValueMaster();
    // A rule of a feature whose lone numbers adjust the vertical advance.
    bool InVerticalFeature() const;
    // "(" entries ")": the default master's value and the values at locations.
    void ParseVariableValue(TGPOSValueLayers& aLayers, TOTGPOSValue& aDefault, TValueFormat aAdvance);
    // One of the four numbers of "<" ... ">", plain or as a parenthesised list.
    void ParseValueField(TGPOSValueLayers& aLayers, TOTGPOSValue& aDefault, TValueFormat aField);
    // The first use of a named definition.
    void NoteNamedReference(TObjectExData* aDefinition, TFEAToken* aToken);

    void ParsePosition();
    void ParseEnumPosition();
    // Entered on the first element; aRuleToken is the token messages about the rule point at.
    void ParseSingleOrPairPosition(TFEAToken* aRuleToken, bool aEnumerated);
    // Elements up to the first token that cannot continue the sequence (the pivot then); aWritten
    // counts the elements written, aLost tells whether one of them gave no glyph class.
    void ParsePositionSequence(TGlyphClassReferenceList& aList, int32_t& aWritten, bool& aLost);
    // One element (a class reference allowed, never copied); false when it gives no class.
    bool ParsePositionElement(TGlyphClass*& aClass, bool aAllowDuplicates);
    void ParseCursive();
    // After base, ligature or mark; the slot already holds a lookup of that kind.
    void ParseMarkAttachment();
    void AddMarkAttachment(TFEAToken* aBasesToken, TGlyphClass* aBases, TGlyphClass* aMarks,
                           TAnchorClass* aAnchorClass, int32_t aComponent, const TVarAnchorLayers& aAnchor);
    void AddSingle(TFEAToken* aToken, TGlyphClass* aClass, const TGPOSValueLayers& aValue, bool aEnumerated);
    void AddPair(TFEAToken* aToken, TGlyphClass* aFirst, TGlyphClass* aSecond,
                 const TGPOSValueLayers& aFirstValue, const TGPOSValueLayers& aSecondValue, bool aEnumerated);
    // Entered on the first "'" with the sequence read so far (aLost: an element of it gave no class).
    void ParseContextPosition(const TGlyphClassReferenceList& aSequence, bool aLost);
    // The single of an in-line value of a contextual rule, in the helper slot; returns the helper
    // lookup the rule's lookup record names.
    TAbstractFeatureSetLookup* AddHelperSingle(TFEAToken* aToken, TGlyphClass* aClass,
                                               const TGPOSValueLayers& aValue);
    // The subtable of the active pair lookup that takes its glyph pairs: the lookup's first subtable.
    TGPOSPairLookupSub* GlyphPairSubTable(TGPOSPairLookupSub* aCurrent);
    TFEAPositionIndexes fPositionIndexes;

    // Per mark class: its glyphs, for the markClass statements that add to it.
    std::unordered_map<const TGlyphClass*, std::unordered_set<const TGlyphContainer*>> fMarkClassMembers;
    TAnchorDefs fAnchorDefs;
    TValueRecordDefs fValueRecordDefs;
    TConditionSets fConditionSets;

    // ---- variable-font statements, locations, STAT statements and per-master metric values
public:
    const TDSLocations& LocationDefs() const { return fLocationDefs; }
    // The masters values at new locations were given for: the font adds them once the compile
    // succeeded.
    const std::vector<TFontMaster*>& NewMasters() const { return fNewMasters; }
    // A decimal number at aToken (the pivot); a minus sign without a space after it makes it negative
    // and the number is the token after it. The pivot ends on the number.
    double ParseDecimal(TFEAToken* aToken);
    // ParseDecimal with a warning (the value kept) when it lies outside the bounds.
    double ParseBoundedDecimal(TFEAToken* aToken, double aMinimum, double aMaximum);
    // The pivot's text without one leading backslash, cut to four characters; does not advance.
    TTag ReadTagValue();
    // A location expression starting on its first axis tag; the pivot ends on its last value.
    std::unique_ptr<TDSLocation> ParseLocation();
    // One axis value at the pivot: number, unit letter and position specifier.
    void ParseLocationValue(TAxisValue& aValue);
    std::u16string ParseLocationName();
    // The named location at the pivot; a syntax error when there is none.
    TDSLocation* FindLocation();
    // The features of that tag some language of some script lists, each once.
    void CollectFeaturesByTag(std::vector<TOpenTypeFeature*>& aList, uint32_t aTag);
    // A metric of every master, or a parenthesised per-master list, then ";"; entered on the field name.
    // Metric numbers 0 .. 28 (see the table in the source).
    void ParseMetricValue(TFEAToken* aToken, int32_t aMetric);
    // The body of table STAT, entered on the tag; leaves the pivot on the closing tag.
    void ParseTableSTAT();
    void ParseStatDesignAxis();
    void ParseStatAxisValue();
    uint16_t ParseStatAxisValueFlags();
    void ParseStatElidedFallbackName();

protected:
    void ParseConditionSet();
    void ParseVariation();
    void ParseLocationDef();

private:
    static void RegisterVariationStatements(TFEAParser& aParser);
    // The used axis of the feature set's font with the tag, or none.
    TVariationAxis* FindFontAxis(const TTag& aTag) const;
    // The master a located value belongs to: "@" and a location name, or a location expression, then
    // ":"; the pivot ends on the first token of the value. None (with a warning) when the value cannot
    // be stored: the location names an axis the font lacks, or a new master is needed and the font's
    // tables are not to be changed.
    TFontMaster* ParseLocatedMaster();
    TFontMaster* MasterAtLocation(const TDSLocation& aLocation, TFEAToken* aToken);
    // Fields of the value record being read that a located entry set, per master layer's value.
    void NoteLocatedField(TOTGPOSValue* aValue, TValueFormat aField);
    // Every located value of the record takes the default's value for the fields it was not given.
    void FillLocatedFields(const TOTGPOSValue& aDefault);
    // The coordinates (bit 0 x, bit 1 y) a located entry gave the master's anchor.
    void NoteLocatedCoordinates(TOTGPOSAnchor* aAnchor, uint8_t aGiven);

    // The new masters leave the font's list again; their table edits (and this parser) hold them.
    void WithdrawNewMasters();

    std::vector<TFontMaster*> fNewMasters;
    // Per new master not yet withdrawn: where it goes when it leaves the font's list.
    std::vector<std::shared_ptr<std::unique_ptr<TFontMaster>>> fNewMasterHolders;
    std::vector<std::shared_ptr<std::unique_ptr<TFontMaster>>> fWithdrawnMasters;
    // The font's master list the new masters were added to.
    TFontMasters* fNewMastersOf = nullptr;
    std::vector<std::pair<TOTGPOSValue*, uint8_t>> fLocatedFields;
    std::vector<std::pair<TOTGPOSAnchor*, uint8_t>> fLocatedCoordinates;
    // The axis tags of this parse's DesignAxis statements: AxisValue statements may name them.
    std::vector<TTag> fDesignAxisTags;

    // ---- feature parameters, name records, table blocks and the aalt feature
public:
    // The body of the size feature, entered on the first token after "{", left on "}".
    void ParseSizeFeature();
    // Entered on the identifier featureNames (cvParameters); the pivot ends on the block's ";".
    void ParseFeatureNames(const std::u16string& aTagText);
    void ParseCvParameters(const std::u16string& aTagText);
    // A braced list of name statements into aList under aNameIndex; the pivot ends on the ";" after "}".
    void ParseFeatureParamNames(TNameInfoList& aList, int32_t aNameIndex);
    // What follows the keyword of a name statement, from the pivot up to and including ";".
    TFEANameRecord ParseNameRecord();
    // The text of a quoted name string with its escapes resolved.
    std::u16string ParseNameString(const TFEAToken* aToken);
    // The parameters of that name (made of the kind when new) become the feature block's.
    TFeatureParam* ForceFeatureParam(TFEAToken* aToken, std::u16string_view aName, TFeatureParamType aKind);
    // Integers (decimal or "0x" hexadecimal) up to ";", each once; the pivot ends on ";".
    void ParseIntegerList(std::vector<int32_t>& aList);

    // The pivot as an integer ("0x" hexadecimal, a leading 0 octal, else decimal) within the bounds
    // (else a syntax error at aToken); advances.
    int32_t ParseBoundedInteger(const TFEAToken* aToken, int32_t aMin, int32_t aMax);
    // The pivot as an integer, "0x" hexadecimal or the standard conversion; does not advance.
    int32_t ParseHexInteger();
    // The pivot through the standard conversion; does not advance.
    int32_t ReadPlainInteger();
    // aCount integers, one per token; the pivot ends on the token after the last.
    void ReadIntegers(std::vector<int32_t>& aList, int32_t aCount);
    // Bit numbers up to ";" as four 32-bit words; the pivot ends on ";".
    std::array<uint32_t, 4> ParseBitList(int32_t aMin, int32_t aMax);

    // The table statement, entered on the keyword, left on the final ";".
    void ParseTable();
    void ParseTableGDEF();
    void ParseTableName();
    void ParseTableHead();
    void ParseTableHhea();
    void ParseTableVhea();
    void ParseTableOS2();
    // Whether the glyph is of the type: the type GlyphClassDef gave it in this parse, else its own.
    TGlyphOpenTypeType EffectiveGlyphType(const TGlyphContainer* aGlyph) const;

    // The aalt feature's body, entered on the first token after "{", left on "}".
    void ParseAaltFeature();
    void PrepareAaltFeature();
    void ParseAaltSubstitution();
    void AddAaltEntry(TFEAToken* aToken, const TGSUBSimpleItem* aItem);
    void AddAaltFeature(uint32_t aTag);
    // The lookup joins the aalt collection when the tag was named in the aalt block so far.
    void AddAaltLookup(uint32_t aTag, TAbstractFeatureSetLookup* aLookup);
    // The aalt feature's single and alternate lookups from the collected substitutions.
    void BuildAaltLookups();
    const TAaltGroups& AaltGroups() const { return *fAaltGroups; }

private:
    static void RegisterParameterAndTableStatements(TFEAParser& aParser);
    // Queues a table edit made while aTable's block was read, with the warning when no font is set.
    void ParseTableBody(const std::function<void(const TFEAToken* aField)>& aField);
    void ParseOS2Field(const TFEAToken* aField);
    // Queues the glyph types of the last GlyphClassDef for the feature set's font (the others get none).
    void AddGlyphTypeEdit();
    // One ligature caret position into aLayers' default master (a per-master list: into each master
    // named); the pivot ends on its last token.
    void ParseCaretValue(TVarAnchorLayers& aLayers);

    TOpenTypeFeature* fOpenTypeFeatureAalt = nullptr;
    TAbstractFeatureSetLookup* fLookupAaltSingle = nullptr;
    TAbstractGSUBSimpleLookupSub* fLookupAaltSingleSub = nullptr;
    TAbstractFeatureSetLookup* fLookupAaltAlternate = nullptr;
    TAbstractGSUBSimpleLookupSub* fLookupAaltAlternateSub = nullptr;
    std::vector<uint32_t> fAaltFeatures;
    std::unique_ptr<TAaltGroups> fAaltGroups = std::make_unique<TAaltGroups>();
    // The glyph types the GlyphClassDef statements of this parse give, applied with the table edits.
    std::unordered_map<const TGlyphContainer*, TGlyphOpenTypeType> fPendingGlyphTypes;
    bool fGlyphClassDefSeen = false;
};

} // namespace qm
