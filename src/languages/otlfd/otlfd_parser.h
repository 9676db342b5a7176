#pragma once
// The otlfd parser: turns the token list of an otlfd source into layout-model objects.
//
// A source is a sequence of statements, each introduced by a keyword: script blocks with their
// language systems and feature references, feature declarations with their lookup references, and
// glyph classes (also under the old keyword "group"). References to features, lookups and classes may
// come before their declarations; the base settles them once parsing is done and runs its checks.
//
// The parser serves one parse: ParseFeatureSet for a whole source, or ParseLookup for the source of one
// lookup edited as text. Lookup blocks and feature parameter blocks are not read by this parser yet: at
// those statements it stops with the unexpected-token error.

#include "languages/framework/otlf_parser.h"
#include "languages/otlfd/otlfd_token_walker.h"
#include "languages/otlfd/otlfd_tokenizer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace qm {

class TCharacterVariant;
class TFeatureParamOpticalSize;
class TGlyphClass;
class TNameInfoList;
class TOpenTypeFeature;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;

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
    // Not read yet: each stops with the unexpected-token error at its keyword.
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
