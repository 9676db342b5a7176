#pragma once
// The parser base of every layout source language.
//
// A language parser derives from TAbstractOTLFParser<T> over its token class and supplies the parse of
// one lookup (DoParseLookup) or of a whole feature set (DoParseFeatureSet) and its current token. The
// base ties each created model object to its source tokens (TCompilerData), settles the placeholder
// lookups once parsing is done, puts the declared lookups first in the lookup list, looks up glyphs
// and classes with their not-found reports, and runs the checks over the parsed result.
//
// The records made during a parse point at tokens that die with the compiler: whatever the mode and
// whatever the outcome, every record still attached is taken off and freed when the parse ends (after
// the checks). A parse of one lookup into the open font therefore attaches records to the font's
// objects it meets as it needs them.

#include "languages/framework/compiler_data.h"
#include "languages/framework/compiler_lookups.h"
#include "languages/framework/compiler_output.h"
#include "languages/framework/parser_error_handler.h"
#include "languages/framework/token_walker.h"
#include "languages/framework/tokenizer.h"
#include "layout/model/feature_params.h"
#include "layout/model/feature_set.h"
#include "rtl/format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

class TAbstractGSUBSimpleLookupSub;
class TFontContainer;
class TGPOSPair;
class TGPOSPairLookupSub;
class TGlyphClass;
class TGlyphContainer;
class TGSUBSimpleItem;
class TOpenTypeFeature;

// The prefix of the names the languages give anonymous lookups while parsing.
inline constexpr std::u16string_view kTempLookupPrefix = u"___TMP_PRSR_";

enum class TParseMode : uint8_t { pmFeatureSet, pmLookup };

enum class TNotFoundKind : uint8_t {
    nfInvalidClassName,
    nfClass,
    nfGlyph,
    nfInvalidCodepoint,
    nfCodepoint,
    nfGlyphIndex
};

template <class T> class TAbstractTokenParser : public TObjectEx {
public:
    // A temporary lookup name without its prefix; any other name as it is.
    static std::u16string DisplayName(std::u16string_view aName) {
        if (aName.starts_with(kTempLookupPrefix)) {
            aName.remove_prefix(kTempLookupPrefix.size());
        }
        return std::u16string(aName);
    }
};

using TFeatureFeatureParamDictionary =
    std::unordered_map<TOpenTypeFeature*, TFeatureParam*, TTOpenTypeFeatureEqualityComparer,
                       TTOpenTypeFeatureEqualityComparer>;

// The part of the parser base that does not depend on the token class. Tokens are handled as the base
// token here; the typed base hands its own.
class TOTLFParserCore : public TAbstractTokenParser<TAbstractToken> {
public:
    using TOnCheckAbort = std::function<void()>;
    using TOnUpdateProgress =
        std::function<void(TOTLFParserCore* aParser, const std::u16string& aText, int32_t aPercent)>;

    explicit TOTLFParserCore(TCompilerOutput<TAbstractToken>* aOutput);
    ~TOTLFParserCore() override;

    TOTLFCompilerOptions fOptions;
    TOnCheckAbort fOnCheckAbort;
    TOnUpdateProgress fOnUpdateProgress;

    TParseMode ParseMode() const { return fParseMode; }
    TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
    TAbstractFeatureSetLookup* Lookup() const { return fLookup; }
    TParserErrorHandler<TAbstractToken>* Errors() const { return fErrors.get(); }
    TStringList& LookupOrderList() { return fLookupOrderList; }
    TFeatureParamList& FeatureParamList() { return fFeatureParamList; }
    TFeatureFeatureParamDictionary& FeatureFeatureParamDictionary() { return fFeatureFeatureParamDictionary; }
    // The records made in this parse and not yet freed.
    int32_t CompilerDataCount() const { return fCompilerData.Count(); }

    void CheckAbort();
    // Reports "Parsing" with the percentage, clamped to 0..100, when it is higher than the last one.
    void UpdateProgress(int32_t aPercent);
    void ReportNotFound(std::u16string_view aText, TNotFoundKind aKind, bool aForceError);
    TGlyphContainer* FindGlyphByName(std::u16string_view aName);
    // The glyph class of that name; a missing one is reported (nfClass) and gives none.
    TGlyphClass* FindClass(const std::u16string& aName, bool aForceError);

    // Item checks while parsing: true when the caller must not add the item.
    bool CheckEmptySubstitution(const TAbstractToken* aToken, const TGSUBSimpleItem* aItem);
    bool CheckUselessSubstitution(const TAbstractToken* aToken, const TGSUBSimpleItem* aItem);
    bool CheckSubstitution(const TAbstractToken* aToken, const TAbstractGSUBSimpleLookupSub* aSubTable,
                           const TGSUBSimpleItem* aItem, bool aAllowDuplicateSingle);
    // True when the pair's first or second class overlaps without matching one of a class-pair
    // subtable's pairs (reported as a warning).
    bool CheckPairClassOverlap(const TAbstractToken* aToken, const TGPOSPairLookupSub* aSubTable,
                               const TGPOSPair* aPair);

protected:
    virtual const TAbstractToken* CurrentTokenBase() = 0;
    // The user class of that name (or class0); a language may answer from an index of its own.
    virtual TGlyphClass* ClassByName(const std::u16string& aName);
    // Whether an item of the subtable has the item's input; a language may answer from an index of its
    // own.
    virtual bool SubTableInputExists(const TAbstractGSUBSimpleLookupSub* aSubTable,
                                     const TGSUBSimpleItem* aItem);
    virtual const TAbstractToken* RefTokenOf(TObjectExData* aObject) = 0;
    virtual const TAbstractToken* DeclTokenOf(TObjectExData* aObject) = 0;

    // The parse drivers' shared frame: mode, set, the set's update bracket (feature sets only), the
    // end-of-file translation and the release of every record at the end.
    template <class F> bool RunParse(TParseMode aMode, TOpenTypeFeatureSet* aFeatureSet, F&& aBody);

    void FeatureSetSteps();
    void ProcessUnknownLookups();
    bool ResolveUnknownLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce);
    virtual void ResolveUnknownSimpleLookup(TAbstractFeatureSetLookup*& aLookup);
    bool ResolveUnknownContextLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce);
    void ApplyLookupOrder();
    // Name, flags and filter class of the placeholder, and its record, go to aNew; then aNew takes the
    // placeholder's place everywhere and the placeholder is deleted.
    void ReplacePlaceholder(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew);

    virtual void CheckScriptFeatures();
    virtual void CheckFeatures();
    virtual void CheckFeatureParams();
    virtual void CheckLookups();
    virtual void CheckClasses();
    virtual void CheckCustomItems() {}
    void CheckPairs(TAbstractFeatureSetLookup* aLookup);
    // An unreferenced item: a warning with loUnreferencedItemIsWarning, else a hint.
    void ReportUnreferenced(const TAbstractToken* aToken, std::u16string_view aMessage);
    TCompilerDataBase* CompilerDataOf(TObjectExData* aObject);

    std::unique_ptr<TParserErrorHandler<TAbstractToken>> fErrors;
    TCompilerOutput<TAbstractToken>* fOutput;
    TOpenTypeFeatureSet* fFeatureSet = nullptr;
    TAbstractFeatureSetLookup* fLookup = nullptr;
    TParseMode fParseMode = TParseMode::pmFeatureSet;
    uint32_t fLastProgress = 0;
    TStringList fLookupOrderList;
    TFeatureParamList fFeatureParamList;
    TFeatureFeatureParamDictionary fFeatureFeatureParamDictionary;
    TCompilerDataRegistry fCompilerData;
};

template <class F>
bool TOTLFParserCore::RunParse(TParseMode aMode, TOpenTypeFeatureSet* aFeatureSet, F&& aBody) {
    fParseMode = aMode;
    fFeatureSet = aFeatureSet;
    struct TRelease {
        TOTLFParserCore* Parser;
        ~TRelease() { Parser->fCompilerData.ReleaseAll(); }
    } release{this};
    try {
        if (aMode == TParseMode::pmFeatureSet) {
            TFeatureSetUpdateGuard batch(*aFeatureSet);
            return aBody();
        }
        return aBody();
    } catch (const ETokenWalkerEOFException&) {
        fErrors->RaiseEOFError(CurrentTokenBase());
    }
}

template <class T> class TAbstractOTLFParser : public TOTLFParserCore {
public:
    TAbstractOTLFParser(TTokenList<T>* aTokens, TCompilerOutput<T>* aOutput)
        : TOTLFParserCore(aOutput), fTokens(aTokens) {}

    bool ParseLookup(TTokenList<T>* aTokens, TOpenTypeFeatureSet* aFeatureSet,
                     TAbstractFeatureSetLookup*& aLookup) {
        return RunParse(TParseMode::pmLookup, aFeatureSet, [&]() {
            const bool result = DoParseLookup(aTokens, aLookup);
            fLookup = aLookup;
            if (aLookup != nullptr && aLookup->GetLookupType() == 0) {
                ResolveUnknownLookup(aLookup, true);
                fLookup = aLookup;
            }
            if (aLookup != nullptr && aLookup->GetLookupType() == 2) {
                CheckPairs(aLookup);
            }
            return result;
        });
    }

    bool ParseFeatureSet(TTokenList<T>* aTokens, TOpenTypeFeatureSet* aFeatureSet) {
        return RunParse(TParseMode::pmFeatureSet, aFeatureSet, [&]() {
            if (!DoParseFeatureSet(aTokens, aFeatureSet)) {
                return false;
            }
            FeatureSetSteps();
            return true;
        });
    }

    // A record of the object's declaration or first reference, stored as its user data.
    TCompilerData<T>* AttachDeclaration(TObjectExData* aObject, T* aToken) {
        return Attach(aObject, aToken, TCompilerDataState::udsDeclared);
    }
    TCompilerData<T>* AttachReference(TObjectExData* aObject, T* aToken) {
        return Attach(aObject, aToken, TCompilerDataState::udsReference);
    }
    TCompilerData<T>* GetCompilerData(TObjectExData* aObject) {
        return static_cast<TCompilerData<T>*>(CompilerDataOf(aObject));
    }
    // The object's record; an object met without one (one of the open font's, made before this parse)
    // gets an empty one, freed with the others when the parse ends.
    TCompilerData<T>* EnsureCompilerData(TObjectExData* aObject) {
        if (aObject != nullptr && aObject->UserData() == nullptr) {
            auto* data =
                new TCompilerData<T>(&fCompilerData, nullptr, TCompilerDataState::udsReference, aObject);
            aObject->SetUserData(data);
            return data;
        }
        return GetCompilerData(aObject);
    }

    // The text of a quoted-text token without its quotes, trimmed.
    std::u16string GetQuotedText(const T* aToken) {
        const std::u16string text = aToken->Value();
        if (text.size() == 1) {
            fErrors->RaiseUnExpectError(aToken);
        }
        if (text.empty() || text.back() != u'"') {
            fErrors->RaiseSyntaxError(aToken, u"Unterminated string");
        }
        std::u16string result = Trim(std::u16string_view(text).substr(1, text.size() - 2));
        if (result.empty()) {
            fErrors->RaiseWarning(aToken, u"Empty string");
        }
        return result;
    }

    // The one-glyph class of a glyph of that name; none (reported) when there is no such glyph.
    TGlyphClass* FindGlyphClass(const std::u16string& aName);

    TTokenList<T>* Tokens() const { return fTokens; }

protected:
    virtual bool DoParseLookup(TTokenList<T>* aTokens, TAbstractFeatureSetLookup*& aLookup) {
        (void)aTokens;
        (void)aLookup;
        return false;
    }
    virtual bool DoParseFeatureSet(TTokenList<T>* aTokens, TOpenTypeFeatureSet* aFeatureSet) {
        (void)aTokens;
        (void)aFeatureSet;
        return false;
    }
    virtual T* GetCurrentToken() = 0;
    virtual TGlyphContainer* FindGlyph(const std::u16string& aName) { return FindGlyphByName(aName); }

    const TAbstractToken* CurrentTokenBase() override { return GetCurrentToken(); }
    const TAbstractToken* RefTokenOf(TObjectExData* aObject) override {
        return GetCompilerData(aObject)->fRefToken;
    }
    const TAbstractToken* DeclTokenOf(TObjectExData* aObject) override {
        return GetCompilerData(aObject)->fDeclToken;
    }

    TTokenList<T>* fTokens;

private:
    TCompilerData<T>* Attach(TObjectExData* aObject, T* aToken, TCompilerDataState aState) {
        if (aObject->UserData() != nullptr) {
            fErrors->RaiseInternalError(
                u"Object already has userdata assigned! Assigning it again will cause a memory leak!");
        }
        auto* data = new TCompilerData<T>(&fCompilerData, aToken, aState, aObject);
        aObject->SetUserData(data);
        return data;
    }
};

// The one-glyph class lookup needs the class list; kept out of line of the class body.
TGlyphClass* ForceSingleGlyphClass(TOpenTypeFeatureSet* aFeatureSet, TGlyphContainer* aGlyph);

template <class T> TGlyphClass* TAbstractOTLFParser<T>::FindGlyphClass(const std::u16string& aName) {
    TGlyphContainer* glyph = FindGlyph(aName);
    return glyph != nullptr ? ForceSingleGlyphClass(fFeatureSet, glyph) : nullptr;
}

} // namespace qm
